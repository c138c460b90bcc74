// Fuzz target: the graph block reader. A failed read leaves its slot empty; a block that reads
// writes back and reads again to the same text.
#include "fuzz_common.h"
#include "model/model.h"

namespace {

std::string WriteGraph(UINT Slot) {
    auto* Info = static_cast<GRAPHINFO*>(GlobalLock(GetGraphInfoHndl(Slot)));
    fuzz::Check(Info != nullptr, "graph locks");
    fuzz::Check(fuzz::Terminated(Info->cName, sizeof Info->cName), "name in its field");
    fuzz::MEMORYFILE Written;
    fuzz::BeginMemoryFile(&Written);
    fuzz::Check(TransferGraphInfoFromMemToFile(Written.File, Info) == 0, "write");
    GlobalUnlock(GetGraphInfoHndl(Slot));
    return fuzz::EndMemoryFile(&Written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FILE* Input = fuzz::OpenInput(Data, Size);
    if (Input == nullptr) return 0;
    const ERR Result = TransferGraphInfoFromFileToMem(Input, 1);
    std::fclose(Input);
    if (Result != 0) {
        fuzz::Check(GetGraphInfoHndl(1) == 0, "a failed read leaves the slot empty");
    } else {
        const std::string Text = WriteGraph(1);
        FILE* Again = fuzz::OpenText(Text);
        fuzz::Check(TransferGraphInfoFromFileToMem(Again, 2) == 0, "written block reads");
        std::fclose(Again);
        fuzz::Check(WriteGraph(2) == Text, "written block reads back to the same text");
    }
    fuzz::Check(FreeAllMemoryForGraphs() == 0, "free");
    fuzz::CheckNoBlocksLeft();
    return 0;
}
