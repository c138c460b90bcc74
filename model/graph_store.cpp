// Graph store: the current graph and the overlay slots, each a GRAPHINFO record with its data
// sets, and the display state (screen area, current graph type) the main window redraws from,
// all kept in the project record.
#include <cstdio>

#include "model/model.h"
#include "model/project_state.h"
#include "platform/windows.h"

namespace {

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
    ProjectState.ScreenArea = NewArea;
    return 0;
}

UINT GetScreenArea() { return ProjectState.ScreenArea; }

ERR SetCurGraphType(DWORD NewType) {
    ProjectState.dwCurGraphType = NewType;
    return 0;
}

DWORD GetCurGraphType() { return ProjectState.dwCurGraphType; }

// ---- Slots --------------------------------------------------------------------------------------------

ERR SetupGraphInfoHndl(UINT uGraphNum, DWORD dwType, UINT uNumDataSets, DWORD dwFlags) {
    QV_ASSERT(uGraphNum <= MAXOVERLAYS);
    QV_ASSERT((uNumDataSets > 0) && (uNumDataSets <= MAXDATASETS));
    if (ProjectState.GraphInfoHndl[uGraphNum] != 0) return ERR_GRAPHNOTFREE;

    // Checked before anything is allocated, so that nothing is held when it fails.
    const DWORD BytesToAllocPerDataSet = DataSetBytes(dwType);
    QV_ASSERT(BytesToAllocPerDataSet > 0);

    // Zero-filled: a name the creator has not written yet reads as empty, not as garbage.
    const HGLOBAL hGraphInfo = GlobalAlloc(GHND, sizeof(GRAPHINFO));
    if (hGraphInfo == 0) return ERR_GRAPHALLOC;
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        GlobalFree(hGraphInfo);
        return ERR_GRAPHLOCK;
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
            return ERR_DATASETALLOC;
        }
        lpGraphInfo->fCurveInfo[n][0] = 0.0f;
        lpGraphInfo->fCurveInfo[n][1] = 0.0f;
    }

    GlobalUnlock(hGraphInfo);
    ProjectState.GraphInfoHndl[uGraphNum] = hGraphInfo;
    return 0;
}

ERR FreeGraphInfoHndl(UINT uGraphNum) {
    QV_ASSERT(uGraphNum <= MAXOVERLAYS);
    const HGLOBAL hGraphInfo = ProjectState.GraphInfoHndl[uGraphNum];
    if (hGraphInfo == 0) return 0;
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) {
        // The data sets cannot be reached without the record; the slot is emptied all the same
        // so that it can be used again.
        GlobalFree(hGraphInfo);
        ProjectState.GraphInfoHndl[uGraphNum] = 0;
        return ERR_GRAPHLOCK;
    }
    QV_ASSERT(lpGraphInfo->uNumDataSets <= MAXDATASETS);
    for (UINT n = 0; n < lpGraphInfo->uNumDataSets; ++n) {
        if (lpGraphInfo->hDataSet[n] != 0) GlobalFree(lpGraphInfo->hDataSet[n]);
        lpGraphInfo->hDataSet[n] = 0;
    }
    GlobalUnlock(hGraphInfo);
    GlobalFree(hGraphInfo);
    ProjectState.GraphInfoHndl[uGraphNum] = 0;
    return 0;
}

ERR CopyGraphHndlToHndl(UINT From, UINT To) {
    QV_ASSERT(From <= MAXOVERLAYS);
    QV_ASSERT(To <= MAXOVERLAYS);
    if (ProjectState.GraphInfoHndl[From] == 0) return ERR_OLAYSLOTEMPTY;
    if (ProjectState.GraphInfoHndl[To] != 0) return ERR_OLAYSLOTTAKEN;
    ProjectState.GraphInfoHndl[To] = ProjectState.GraphInfoHndl[From];
    ProjectState.GraphInfoHndl[From] = 0;
    return 0;
}

HGLOBAL GetGraphInfoHndl(UINT uGraphNum) {
    QV_ASSERT(uGraphNum <= MAXOVERLAYS);
    return ProjectState.GraphInfoHndl[uGraphNum];
}

ERR FreeAllMemoryForGraphs() {
    for (UINT uGraphNum = 0; uGraphNum <= MAXOVERLAYS; ++uGraphNum) {
        const ERR Result = FreeGraphInfoHndl(uGraphNum);
        if (Result != 0) return Result;
    }
    return 0;
}
