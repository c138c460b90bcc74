// Movable memory blocks with lock counts, and the fault hooks that tests use to reach the
// program's out-of-memory and lock-failure messages.
#include "platform/kernel.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/check.h"
#include "platform/seams.h"

namespace {

struct Block {
    std::unique_ptr<unsigned char[]> bytes;
    DWORD size = 0;
    int locks = 0;
};

// Index = handle; slot 0 is never used so that 0 means "no block".
std::vector<std::unique_ptr<Block>> g_blocks(1);
std::vector<HGLOBAL> g_freeHandles;
int g_failAllocIn = 0;
int g_failLockIn = 0;

Block* FindBlock(HGLOBAL h) {
    if (h == 0 || h >= g_blocks.size()) return nullptr;
    return g_blocks[h].get();
}

// Counts down an armed fault; true when this call is the one that must fail.
bool FaultNow(int& countdown) {
    if (countdown <= 0) return false;
    return --countdown == 0;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes) {
    if (FaultNow(g_failAllocIn)) return 0;
    HGLOBAL h = 0;
    if (!g_freeHandles.empty()) {
        h = g_freeHandles.front();
        g_freeHandles.erase(g_freeHandles.begin());
    } else {
        if (g_blocks.size() > 0xFFFF) return 0;
        h = static_cast<HGLOBAL>(g_blocks.size());
        g_blocks.emplace_back();
    }
    auto block = std::make_unique<Block>();
    // Zero-sized blocks are legal; give them one byte so the pointer is valid.
    block->bytes.reset(new (std::nothrow) unsigned char[dwBytes ? dwBytes : 1]);
    if (!block->bytes) {
        g_freeHandles.push_back(h);
        return 0;
    }
    if (uFlags & GMEM_ZEROINIT) std::memset(block->bytes.get(), 0, dwBytes ? dwBytes : 1);
    block->size = dwBytes;
    g_blocks[h] = std::move(block);
    return h;
}

void* GlobalLock(HGLOBAL hMem) {
    Block* b = FindBlock(hMem);
    if (!b) return nullptr;
    if (FaultNow(g_failLockIn)) return nullptr;
    // One operation at a time owns a block; a nested lock means a missing unlock.
    QV_ASSERT(b->locks == 0);
    ++b->locks;
    return b->bytes.get();
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    Block* b = FindBlock(hMem);
    if (!b) return FALSE;
    QV_ASSERT(b->locks > 0);
    --b->locks;
    return b->locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    Block* b = FindBlock(hMem);
    if (!b) return hMem;
    // Freeing a block someone still holds would leave a dangling pointer.
    QV_ASSERT(b->locks == 0);
    g_blocks[hMem].reset();
    g_freeHandles.push_back(hMem);
    return 0;
}

DWORD GlobalSize(HGLOBAL hMem) {
    Block* b = FindBlock(hMem);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL hMem) {
    Block* b = FindBlock(hMem);
    return b ? static_cast<UINT>(b->locks & 0xFF) : 0;
}

UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize) {
    static const char kDir[] = "C:\\QUORVEL\\SYSTEM";
    if (!lpBuffer || uSize == 0) return sizeof kDir - 1;
    std::snprintf(lpBuffer, uSize, "%s", kDir);
    return sizeof kDir - 1 < uSize ? sizeof kDir - 1 : 0;
}

int KernelLiveBlockCount() {
    int n = 0;
    for (auto& b : g_blocks) n += b ? 1 : 0;
    return n;
}

int KernelLockedBlockCount() {
    int n = 0;
    for (auto& b : g_blocks) n += (b && b->locks) ? 1 : 0;
    return n;
}

void FailNthGlobalAlloc(int n) { g_failAllocIn = n; }
void FailNthGlobalLock(int n) { g_failLockIn = n; }

DWORD GetTickCount() {
    static const auto Start = std::chrono::steady_clock::now();
    const auto Elapsed = std::chrono::steady_clock::now() - Start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count());
}
