// Graph store: the current graph and the overlay slots, each a GRAPHINFO record with its data
// sets, and the display state (screen area, current graph type) the main window redraws from.
#include <cstdio>

#include "include/baffle.h"
#include "platform/windows.h"

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
HGLOBAL GraphInfoHndl[MAXOVERLAYS + 1] = {};  // slot 0 the current graph, 1..10 the overlays
UINT ScreenArea = PARTSCREEN;
DWORD dwCurGraphType = 0;

// Bytes of one data set: 180 angles of a polar graph, else one value per frequency bin; 0 for
// a type that no calculation makes.
DWORD DataSetBytes(DWORD dwType) {
    switch (dwType) {
        case 1:
        case 2:
        case 8:
            return FREQDIVISIONS * sizeof(float);
        case 4:
            return 180 * sizeof(float);
        default:
            return 0;
    }
}

}  // namespace

// ---- Display state ------------------------------------------------------------------------------

ERR SetScreenArea(UINT NewArea) {
    QV_ASSERT((NewArea == PARTSCREEN) || (NewArea == FULLSCREEN));
    ScreenArea = NewArea;
    return 0;
}

UINT GetScreenArea() { return ScreenArea; }

ERR SetCurGraphType(DWORD NewType) {
    dwCurGraphType = NewType;
    return 0;
}

DWORD GetCurGraphType() { return dwCurGraphType; }

// ---- Slots --------------------------------------------------------------------------------------------

ERR SetupGraphInfoHndl(UINT uGraphNum, DWORD dwType, UINT uNumDataSets, DWORD dwFlags) {
    QV_ASSERT(uGraphNum <= MAXOVERLAYS);
    QV_ASSERT((uNumDataSets > 0) && (uNumDataSets <= MAXDATASETS));
    if (GraphInfoHndl[uGraphNum] != 0) return 201;

    // Checked before anything is allocated, so that nothing is held when it fails.
    const DWORD BytesToAllocPerDataSet = DataSetBytes(dwType);
    QV_ASSERT(BytesToAllocPerDataSet > 0);

    // Zero-filled: a name the creator has not written yet reads as empty, not as garbage.
    const HGLOBAL hGraphInfo = GlobalAlloc(GHND, sizeof(GRAPHINFO));
    if (hGraphInfo == 0) return 202;
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        GlobalFree(hGraphInfo);
        return 203;
    }

    if (uGraphNum == 0)
        std::snprintf(lpGraphInfo->cName, sizeof lpGraphInfo->cName, "Current Graph");
    lpGraphInfo->dwType = dwType;
    lpGraphInfo->uNumDataSets = uNumDataSets;
    lpGraphInfo->dwFlags = dwFlags;
    // Min above max: the first value the calculation writes sets both.
    lpGraphInfo->fMax = -100000.0f;
    lpGraphInfo->fMin = 100000.0f;

    for (UINT n = 0; n < MAXDATASETS; ++n) {
        if (n >= uNumDataSets) {
            lpGraphInfo->hDataSet[n] = 0;
            continue;
        }
        lpGraphInfo->hDataSet[n] = GlobalAlloc(GHND, BytesToAllocPerDataSet);
        if (lpGraphInfo->hDataSet[n] == 0) {
            for (UINT k = 0; k < n; ++k) GlobalFree(lpGraphInfo->hDataSet[k]);
            GlobalUnlock(hGraphInfo);
            GlobalFree(hGraphInfo);
            return 204;
        }
        lpGraphInfo->fCurveInfo[n][0] = 0.0f;
        lpGraphInfo->fCurveInfo[n][1] = 0.0f;
    }

    GlobalUnlock(hGraphInfo);
    GraphInfoHndl[uGraphNum] = hGraphInfo;
    return 0;
}

ERR FreeGraphInfoHndl(UINT uGraphNum) {
    QV_ASSERT(uGraphNum <= MAXOVERLAYS);
    const HGLOBAL hGraphInfo = GraphInfoHndl[uGraphNum];
    if (hGraphInfo == 0) return 0;
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        // The data sets cannot be reached without the record; the slot is emptied all the same
        // so that it can be used again.
        GlobalFree(hGraphInfo);
        GraphInfoHndl[uGraphNum] = 0;
        return 203;
    }
    QV_ASSERT(lpGraphInfo->uNumDataSets <= MAXDATASETS);
    for (UINT n = 0; n < lpGraphInfo->uNumDataSets; ++n) {
        if (lpGraphInfo->hDataSet[n] != 0) GlobalFree(lpGraphInfo->hDataSet[n]);
        lpGraphInfo->hDataSet[n] = 0;
    }
    GlobalUnlock(hGraphInfo);
    GlobalFree(hGraphInfo);
    GraphInfoHndl[uGraphNum] = 0;
    return 0;
}

ERR CopyGraphHndlToHndl(UINT From, UINT To) {
    QV_ASSERT(From <= MAXOVERLAYS);
    QV_ASSERT(To <= MAXOVERLAYS);
    if (GraphInfoHndl[From] == 0) return 220;
    if (GraphInfoHndl[To] != 0) return 221;
    GraphInfoHndl[To] = GraphInfoHndl[From];
    GraphInfoHndl[From] = 0;
    return 0;
}

HGLOBAL GetGraphInfoHndl(UINT uGraphNum) {
    QV_ASSERT(uGraphNum <= MAXOVERLAYS);
    return GraphInfoHndl[uGraphNum];
}

ERR FreeAllMemoryForGraphs() {
    for (UINT uGraphNum = 0; uGraphNum <= MAXOVERLAYS; ++uGraphNum) {
        const ERR Result = FreeGraphInfoHndl(uGraphNum);
        if (Result != 0) return Result;
    }
    return 0;
}
