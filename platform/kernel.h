// KERNEL: movable memory blocks, the system directory, the tick count and driver modules.
//
// Implements: GlobalAlloc (GMEM_ZEROINIT honoured), GlobalLock, GlobalUnlock, GlobalFree,
// GlobalSize, GlobalFlags. Leaves out: discardable blocks, GlobalReAlloc, selectors.
// Blocks never move while locked; a block is locked by one operation at a time, so a second
// lock of a locked block, or a free of a locked one, is a programming error that stops the
// program with the layer's assertion text. This part links without Qt.
#pragma once

#include "wintypes.h"

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_DISCARDABLE 0x0100
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A new block of dwBytes (zero-filled with GMEM_ZEROINIT); 0 when no memory or a fault is injected.
HGLOBAL GlobalAlloc(UINT uFlags, DWORD dwBytes);
// The block's contents until GlobalUnlock; NULL for handle 0, an unknown handle or an injected fault.
void* GlobalLock(HGLOBAL hMem);
// Ends the lock; TRUE while the block is still locked (never, since one lock at a time), else FALSE.
BOOL GlobalUnlock(HGLOBAL hMem);
// Frees an unlocked block and returns 0; returns hMem when the handle is unknown.
HGLOBAL GlobalFree(HGLOBAL hMem);
// The size asked for at allocation, 0 for an unknown handle.
DWORD GlobalSize(HGLOBAL hMem);
// The lock count of the block in the low byte (0 or 1).
UINT GlobalFlags(HGLOBAL hMem);

// The directory the printer driver set-up looks in (a fixed, harmless path of the layer).
UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize);

// Milliseconds since the layer's first use, from a steady clock (wraps after 49 days).
DWORD GetTickCount();

// Layer-only: number of live blocks and locked blocks, for leak checks in tests.
int KernelLiveBlockCount();
int KernelLockedBlockCount();
