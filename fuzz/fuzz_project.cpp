// Fuzz target: the project reader, on a model just reset as Open Project has it. No input may
// reach an internal-consistency check; a project that opens saves, opens again and saves to
// the same text (but for the current graph's handle number).
#include "fuzz_common.h"
#include "model/model.h"

namespace {

std::string SaveToText() {
    fuzz::MEMORYFILE Written;
    fuzz::BeginMemoryFile(&Written);
    fuzz::Check(TransferProjectInfoFromMemToFile(Written.File) == 0, "write");
    return fuzz::EndMemoryFile(&Written);
}

// The text without the current graph's handle number, which is whatever the memory blocks
// gave it; only whether it is 0 counts.
std::string WithoutHandle(std::string Text) {
    const std::string Key = "\nCURGRAPHHNDL: ";
    const size_t At = Text.find(Key);
    if (At == std::string::npos) return Text;
    const size_t Number = At + Key.size();
    const size_t End = Text.find('\n', Number);
    const bool Zero = Text.compare(Number, End - Number, "0") == 0;
    return Text.replace(Number, End - Number, Zero ? "0" : "n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FILE* Input = fuzz::OpenInput(Data, Size);
    if (Input == nullptr) return 0;
    fuzz::ResetModel();
    const ERR Result = GetProjectInfoFromFileToMem(Input);
    std::fclose(Input);
    fuzz::Check(GetCurDriverCount() <= DRIVERS, "driver count within the slots");
    fuzz::Check(GetOverlayCount() <= MAXOVERLAYS, "overlay count within the slots");
    fuzz::Check(GetCurMicNum() >= 1 && GetCurMicNum() <= MAXNUMMICS, "microphone number");
    fuzz::Check(GetPolarInfo().uMicPreset >= 1 && GetPolarInfo().uMicPreset <= MAXNUMMICS,
                "polar preset");
    fuzz::Check(GetDirInfo().uMicPreset >= 1 && GetDirInfo().uMicPreset <= MAXNUMMICS,
                "directivity preset");
    if (Result == 0) {
        const std::string Text = SaveToText();
        fuzz::ResetModel();
        FILE* Again = fuzz::OpenText(Text);
        fuzz::Check(GetProjectInfoFromFileToMem(Again) == 0, "a saved project opens");
        std::fclose(Again);
        fuzz::Check(WithoutHandle(SaveToText()) == WithoutHandle(Text),
                    "a saved project opens and saves to the same text");
    }
    fuzz::ResetModel();
    fuzz::CheckNoBlocksLeft();
    return 0;
}
