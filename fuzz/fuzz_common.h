// Shared by the fuzz targets: the input as an open text file, the model put back to a new
// project's state between inputs, and the checks that no block leaks or stays locked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/text_rules.h"
#include "include/baffle.h"
#include "model/model.h"
#include "platform/windows.h"

namespace fuzz {

// The input as a file open for reading; nullptr for an empty input (fmemopen wants a byte).
inline FILE* OpenInput(const uint8_t* Data, size_t Size) {
    if (Size == 0) return nullptr;
    return fmemopen(const_cast<uint8_t*>(Data), Size, "r");
}

// What a writer put into a memory file.
struct MEMORYFILE {
    char* Text = nullptr;
    size_t Size = 0;
    FILE* File = nullptr;
};

inline void BeginMemoryFile(MEMORYFILE* m) { m->File = open_memstream(&m->Text, &m->Size); }

inline std::string EndMemoryFile(MEMORYFILE* m) {
    std::fclose(m->File);
    std::string Text(m->Text, m->Size);
    std::free(m->Text);
    return Text;
}

// A text read back from memory.
inline FILE* OpenText(const std::string& Text) {
    return Text.empty() ? nullptr : fmemopen(const_cast<char*>(Text.data()), Text.size(), "r");
}

[[noreturn]] inline void Fail(const char* What) {
    std::fprintf(stderr, "fuzz check failed: %s\n", What);
    std::abort();
}

inline void Check(bool Ok, const char* What) {
    if (!Ok) Fail(What);
}

// The project model as New Project leaves it after a program start, with every block freed.
inline void ResetModel() {
    Check(ResetProjectState(RESET_PROGRAMSTART) == 0, "every block freed");
    Check(ResetProjectState(RESET_NEWPROJECT) == 0, "a new project");
}

inline void CheckNoBlocksLeft() {
    Check(KernelLockedBlockCount() == 0, "no block left locked");
    Check(KernelLiveBlockCount() == 0, "no block left allocated");
}

inline bool Terminated(const char* Field, size_t Size) { return strnlen(Field, Size) < Size; }

}  // namespace fuzz
