// Fuzz target: the driver block reader. A block that reads must write back and read again to
// the same text, with its names inside their fields.
#include "fuzz_common.h"
#include "model/model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    FILE* Input = fuzz::OpenInput(Data, Size);
    if (Input == nullptr) return 0;
    // Slot 1 holds the block read from the input, slot 2 the one read from slot 1's written text.
    fuzz::Check(AllocNewDriverInfoHndl(1) == 0 && AllocNewDriverInfoHndl(2) == 0, "slots");
    auto* First = static_cast<DRIVERINFO*>(GlobalLock(GetDriverInfoHndl(1)));
    const ERR Result = TransferDriverInfoFromFileToMem(Input, First);
    std::fclose(Input);
    // Checked for a refused input too, since a read that stops part way may already have filled a
    // name; a field of n characters holds at most n - 1 and its 0.
    fuzz::Check(fuzz::Terminated(First->cName, sizeof First->cName), "name in its field");
    fuzz::Check(fuzz::Terminated(First->cXOverImpTitle, sizeof First->cXOverImpTitle), "title");
    fuzz::Check(fuzz::Terminated(First->cDriverImpTitle, sizeof First->cDriverImpTitle), "title");

    if (Result == 0) {
        fuzz::MEMORYFILE Written;
        fuzz::BeginMemoryFile(&Written);
        fuzz::Check(TransferDriverInfoFromMemToFile(Written.File, First) == 0, "write");
        const std::string Text = fuzz::EndMemoryFile(&Written);

        auto* Second = static_cast<DRIVERINFO*>(GlobalLock(GetDriverInfoHndl(2)));
        FILE* Again = fuzz::OpenText(Text);
        fuzz::Check(TransferDriverInfoFromFileToMem(Again, Second) == 0, "written block reads");
        std::fclose(Again);
        // Written can be used again: EndMemoryFile has copied the text out and freed the buffer,
        // and opening a new stream sets Text and Size afresh.
        fuzz::BeginMemoryFile(&Written);
        TransferDriverInfoFromMemToFile(Written.File, Second);
        const std::string TextAgain = fuzz::EndMemoryFile(&Written);
        GlobalUnlock(GetDriverInfoHndl(2));
        fuzz::Check(Text == TextAgain, "written block reads back to the same text");
    }
    // Reached whether or not the block read; the lock and both slots must go before
    // CheckNoBlocksLeft, which counts them.
    GlobalUnlock(GetDriverInfoHndl(1));
    fuzz::Check(FreeDriverInfoHndl(1) == 0 && FreeDriverInfoHndl(2) == 0, "free");
    fuzz::CheckNoBlocksLeft();
    return 0;
}
