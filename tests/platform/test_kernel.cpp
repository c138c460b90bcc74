// Memory blocks: zero-fill, contents kept between locks, lock discipline, fault injection.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/kernel.h"
#include "platform/seams.h"

namespace {

// Drives the handle-based memory calls directly, with no window or message loop. A block goes
// through allocate, lock, use, unlock and free in that order, and two seams make a chosen
// allocation or lock fail. Each test frees what it allocated, since the live-block count it may be
// measured against outlasts a single test.
TEST(MemoryBlocks, ZeroFilledBlockKeepsItsContentsBetweenLocks) {
    HGLOBAL h = GlobalAlloc(GHND, 256 * 16);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 256u * 16);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 256 * 16; ++i) ASSERT_EQ(p[i], 0) << "byte " << i;
    std::memset(p, 0xAB, 16);
    // The flags carry the lock count, 1 while held. GlobalUnlock then returns false because the
    // count has dropped to zero, not because it failed.
    EXPECT_EQ(GlobalFlags(h), 1u);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFlags(h), 0u);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(p[15], 0xAB);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), 0);
}

TEST(MemoryBlocks, HandlesAreDistinctNonZeroAndBadHandlesAreRefused) {
    // Counted as a difference, so blocks still held elsewhere do not matter.
    int before = KernelLiveBlockCount();
    std::set<HGLOBAL> handles;
    for (int i = 0; i < 50; ++i) handles.insert(GlobalAlloc(GMEM_MOVEABLE, 8));
    EXPECT_EQ(handles.size(), 50u);
    EXPECT_EQ(handles.count(0), 0u);
    EXPECT_EQ(KernelLiveBlockCount(), before + 50);
    for (HGLOBAL h : handles) GlobalFree(h);
    EXPECT_EQ(KernelLiveBlockCount(), before);
    EXPECT_EQ(GlobalLock(0), nullptr);
    EXPECT_EQ(GlobalLock(*handles.begin()), nullptr) << "a freed handle locks nothing";
    EXPECT_EQ(GlobalFree(0xFFF0), 0xFFF0) << "an unknown handle comes back";
}

TEST(MemoryBlocks, InjectedFaultsHitExactlyTheNthCall) {
    // Counting starts at this call: of the next three allocations only the second returns 0.
    FailNthGlobalAlloc(2);
    HGLOBAL first = GlobalAlloc(GHND, 4);
    HGLOBAL second = GlobalAlloc(GHND, 4);
    HGLOBAL third = GlobalAlloc(GHND, 4);
    EXPECT_NE(first, 0);
    EXPECT_EQ(second, 0);
    EXPECT_NE(third, 0);

    FailNthGlobalLock(1);
    EXPECT_EQ(GlobalLock(first), nullptr);
    EXPECT_EQ(GlobalFlags(first), 0u) << "a failed lock holds nothing";
    EXPECT_NE(GlobalLock(first), nullptr);
    GlobalUnlock(first);
    GlobalFree(first);
    GlobalFree(third);
    FailNthGlobalAlloc(0);
    FailNthGlobalLock(0);
}

TEST(MemoryBlocksDeathTest, LockingALockedBlockIsCaught) {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    GlobalLock(h);
    // The statement runs in a child process, so here the block is still locked just once and a
    // single unlock allows the free.
    EXPECT_DEATH(GlobalLock(h), "Assertion failed: b->locks == 0, file kernel.cpp, line [0-9]+");
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(MemoryBlocksDeathTest, FreeingALockedBlockIsCaught) {
    HGLOBAL h = GlobalAlloc(GHND, 4);
    GlobalLock(h);
    EXPECT_DEATH(GlobalFree(h), "Assertion failed: b->locks == 0, file kernel.cpp");
    GlobalUnlock(h);
    GlobalFree(h);
}

}  // namespace
