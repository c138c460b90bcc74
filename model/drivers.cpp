// Driver slots: the eight driver records with their response arrays, the scratch slot of the
// Edit Driver dialog, the driver count, the driver in focus and the drivers' on/off states with
// the check boxes that show them, all kept in the project record.
#include <cstdio>

#include "include/valuebounds.h"
#include "model/model.h"
#include "model/project_state.h"
#include "platform/windows.h"

// The checks compare 16-bit handles with NULL, as their texts read; the compiler's NULL is a
// pointer constant and would be reported as arithmetic on it.
#pragma GCC diagnostic ignored "-Wpointer-arith"

namespace {

// One complex response array: a value per frequency bin.
constexpr DWORD RESPONSEBYTES = FREQDIVISIONS * sizeof(COMPLEX);
static_assert(RESPONSEBYTES == 4096, "a response array is 256 complex values");

FILTER DefaultFilter(DWORD dwType, DWORD dwCutOffFreq) {
    FILTER Filter{};
    Filter.dwType = dwType;
    Filter.dwCutOffFreq = dwCutOffFreq;
    Filter.uOrder = 2;
    Filter.fQ = 0.7f;
    Filter.dwFlags = 0;
    return Filter;
}

void CheckDriverSlot(unsigned Driver) {
    QV_ASSERT(((Driver - 1) < DRIVERS) || (Driver == TEMPDRIVER));
}

void CheckCheckBoxSlot(unsigned Driver) { QV_ASSERT((Driver - 1) < DRIVERS); }

}  // namespace

// ---- Slots ------------------------------------------------------------------------------------------

ERR AllocNewDriverInfoHndl(unsigned Driver) {
    CheckDriverSlot(Driver);
    if (ProjectState.DriverInfoHndl[Driver - 1] != 0) return ERR_DRIVERNOTFREE;

    // Zero-filled, so that no byte of a new record or array is left undefined.
    const HGLOBAL hDriverInfo = GlobalAlloc(GHND, sizeof(DRIVERINFO));
    if (hDriverInfo == 0) return ERR_DRIVERALLOC;
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    if (lpDriverInfo == nullptr) {
        GlobalFree(hDriverInfo);
        return ERR_DRIVERLOCK;
    }

    HGLOBAL hResp[3] = {};  // crossover, driver, total
    for (HGLOBAL& h : hResp) {
        h = GlobalAlloc(GHND, RESPONSEBYTES);
        if (h == 0) {
            for (HGLOBAL hObtained : hResp)
                if (hObtained != 0) GlobalFree(hObtained);
            GlobalUnlock(hDriverInfo);
            GlobalFree(hDriverInfo);
            return ERR_RESPALLOC;
        }
    }

    std::snprintf(lpDriverInfo->cName, sizeof lpDriverInfo->cName, "drv%u", Driver);
    std::snprintf(lpDriverInfo->cXOverImpTitle, sizeof lpDriverInfo->cXOverImpTitle, "None");
    std::snprintf(lpDriverInfo->cDriverImpTitle, sizeof lpDriverInfo->cDriverImpTitle, "None");
    lpDriverInfo->posPosition = POSITION{0.0f, 0.0f, 0.0f, 2};
    lpDriverInfo->diamDiameter = DIAMETER{0.25f, 0.2f, 2};
    lpDriverInfo->fRelEfficiency = 80.0f;
    // Corners far outside 20 Hz..20 kHz: a new driver is practically unfiltered.
    lpDriverInfo->filtXOverLo = DefaultFilter(0x21, 50000);
    lpDriverInfo->filtDriverLo = DefaultFilter(0x21, 50000);
    lpDriverInfo->filtXOverHi = DefaultFilter(0x11, 1);
    lpDriverInfo->filtDriverHi = DefaultFilter(0x11, 1);
    lpDriverInfo->dwFlags = 0x11;
    lpDriverInfo->hXOverFreqResp = hResp[0];
    lpDriverInfo->hDriverFreqResp = hResp[1];
    lpDriverInfo->hTotalFreqResp = hResp[2];

    GlobalUnlock(hDriverInfo);
    ProjectState.DriverInfoHndl[Driver - 1] = hDriverInfo;
    return 0;
}

ERR FreeDriverInfoHndl(unsigned Driver) {
    CheckDriverSlot(Driver);
    const HGLOBAL hDriverInfo = ProjectState.DriverInfoHndl[Driver - 1];
    if (hDriverInfo == 0) return 0;
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    if (lpDriverInfo == nullptr) return ERR_DRIVERLOCK;
    for (HGLOBAL* h : {&lpDriverInfo->hXOverFreqResp, &lpDriverInfo->hDriverFreqResp,
                       &lpDriverInfo->hTotalFreqResp}) {
        if (*h != 0) GlobalFree(*h);
        *h = 0;
    }
    GlobalUnlock(hDriverInfo);
    GlobalFree(hDriverInfo);
    ProjectState.DriverInfoHndl[Driver - 1] = 0;
    return 0;
}

HGLOBAL GetDriverInfoHndl(unsigned Driver) {
    CheckDriverSlot(Driver);
    return ProjectState.DriverInfoHndl[Driver - 1];
}

UINT GetDriverSlotStatus(unsigned Driver) {
    CheckDriverSlot(Driver);
    return ProjectState.DriverInfoHndl[Driver - 1] != 0 ? 1 : 0;
}

ERR DeleteDriver(unsigned Driver) {
    // The shift below only makes sense for a real slot; the scratch slot is never deleted.
    CheckCheckBoxSlot(Driver);
    if (ProjectState.DriverInfoHndl[Driver - 1] == 0) return 0;
    FreeDriverInfoHndl(Driver);
    for (unsigned n = Driver; n < ProjectState.CurDriverCount; ++n) {
        ProjectState.DriverInfoHndl[n - 1] = ProjectState.DriverInfoHndl[n];
        ProjectState.DriverInfoHndl[n] = 0;
        SetDriverCheckBoxStatus(n, GetDriverCheckBoxStatus(n + 1));
    }
    SetDriverCheckBoxStatus(ProjectState.CurDriverCount, 0);
    --ProjectState.CurDriverCount;
    return 0;
}

ERR FreeAllMemoryForDrivers() {
    for (unsigned Driver = 1; Driver <= DRIVERS; ++Driver) {
        const ERR Result = FreeDriverInfoHndl(Driver);
        if (Result != 0) return Result;
    }
    return 0;
}

void CopyDriverRecord(DRIVERINFO* lpTo, const DRIVERINFO* lpFrom) {
    // Each slot owns its arrays: only what they hold may be copied, never the handles.
    const HGLOBAL hXOver = lpTo->hXOverFreqResp;
    const HGLOBAL hDriver = lpTo->hDriverFreqResp;
    const HGLOBAL hTotal = lpTo->hTotalFreqResp;
    *lpTo = *lpFrom;
    lpTo->hXOverFreqResp = hXOver;
    lpTo->hDriverFreqResp = hDriver;
    lpTo->hTotalFreqResp = hTotal;
    // The texts are shown and written as C strings; a damaged record must not pass on an
    // unterminated one.
    lpTo->cName[sizeof lpTo->cName - 1] = '\0';
    lpTo->cXOverImpTitle[sizeof lpTo->cXOverImpTitle - 1] = '\0';
    lpTo->cDriverImpTitle[sizeof lpTo->cDriverImpTitle - 1] = '\0';
}

ERR CopyTempDriverInfoToDriver(unsigned Driver) {
    CheckDriverSlot(Driver);
    const HGLOBAL* const DriverInfoHndl = ProjectState.DriverInfoHndl;
    QV_ASSERT(DriverInfoHndl[TEMPDRIVER - 1] != NULL);
    // The scratch slot onto itself: nothing to copy, and locking it twice is not allowed.
    if (Driver == TEMPDRIVER) return 0;

    const HGLOBAL hTarget = ProjectState.DriverInfoHndl[Driver - 1];
    const HGLOBAL hTemp = ProjectState.DriverInfoHndl[TEMPDRIVER - 1];
    auto* lpTarget = static_cast<DRIVERINFO*>(GlobalLock(hTarget));
    if (lpTarget == nullptr) return ERR_DRIVERLOCK;
    auto* lpTemp = static_cast<DRIVERINFO*>(GlobalLock(hTemp));
    if (lpTemp == nullptr) {
        GlobalUnlock(hTarget);
        return ERR_DRIVERLOCK;
    }

    // Lock all six arrays before anything is written, so that a failed lock leaves the driver
    // exactly as it was rather than half edited.
    const HGLOBAL hFrom[3] = {lpTemp->hXOverFreqResp, lpTemp->hDriverFreqResp,
                              lpTemp->hTotalFreqResp};
    const HGLOBAL hTo[3] = {lpTarget->hXOverFreqResp, lpTarget->hDriverFreqResp,
                            lpTarget->hTotalFreqResp};
    const COMPLEX* lpFrom[3] = {};
    COMPLEX* lpTo[3] = {};
    ERR Result = 0;
    for (int i = 0; i < 3 && Result == 0; ++i) {
        lpFrom[i] = static_cast<const COMPLEX*>(GlobalLock(hFrom[i]));
        if (lpFrom[i] == nullptr) Result = ERR_RESPLOCK;
        else if ((lpTo[i] = static_cast<COMPLEX*>(GlobalLock(hTo[i]))) == nullptr)
            Result = ERR_RESPLOCK;
    }

    if (Result == 0) {
        CopyDriverRecord(lpTarget, lpTemp);
        for (int i = 0; i < 3; ++i)
            for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin) lpTo[i][Bin] = lpFrom[i][Bin];
    }

    for (int i = 2; i >= 0; --i) {
        if (lpTo[i] != nullptr) GlobalUnlock(hTo[i]);
        if (lpFrom[i] != nullptr) GlobalUnlock(hFrom[i]);
    }
    GlobalUnlock(hTemp);
    GlobalUnlock(hTarget);
    return Result;
}

ERR ClearTempDriverInfoHndl() {
    ProjectState.DriverInfoHndl[TEMPDRIVER - 1] = 0;
    return 0;
}

// The bounds the driver reader holds a file's sections to, so that both refuse the same.
ERR CheckFilterInfo(FILTER Filter) {
    if (!WithinBounds(Filter.dwCutOffFreq, CutOffBounds)) return CutOffBounds.errMessage;
    if (!WithinBounds(Filter.uOrder, OrderBounds)) return OrderBounds.errMessage;
    // A NaN Q is outside every bound.
    if (!WithinBounds(Filter.fQ, QBounds)) return QBounds.errMessage;
    return 0;
}

// ---- Count and focus ----------------------------------------------------------------------------

UINT GetCurDriverCount() { return ProjectState.CurDriverCount; }

ERR IncCurDriverCount() {
    if (ProjectState.CurDriverCount >= DRIVERS) return ERR_DRIVERSFULL;
    ++ProjectState.CurDriverCount;
    return 0;
}

ERR DecCurDriverCount() {
    if (ProjectState.CurDriverCount == 0) return ERR_NODRIVERSOPEN;
    --ProjectState.CurDriverCount;
    return 0;
}

ERR ResetCurDriverCount() {
    ProjectState.CurDriverCount = 0;
    return 0;
}

ERR SetDriverInFocus(unsigned Driver) {
    if (Driver < 1 || Driver > DRIVERS) return ERR_BADFOCUSDRIVER;
    ProjectState.DriverInFocus = static_cast<UINT>(Driver);
    return 0;
}

UINT GetDriverInFocus() { return ProjectState.DriverInFocus; }

UINT GetDriverSelectStatus(unsigned DriverSelect) {
    QV_ASSERT((DriverSelect - 1) < DRIVERS);
    return DriverSelect == ProjectState.DriverInFocus ? 1 : 0;
}

// ---- Check boxes ------------------------------------------------------------------------------------

// The state is the record's; a box, where one is registered, only shows it.
static void ShowDriverCheckBox(unsigned Driver) {
    const HWND hBox = ProjectState.hDriverCheckBoxWndHndl[Driver - 1];
    const BOOL bOn = ProjectState.bDriverOn[Driver - 1];
    if (hBox != 0) SendMessage(hBox, BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
}

ERR SetDriverCheckBoxWndHndl(HWND hNewWndHndl, unsigned Driver) {
    CheckCheckBoxSlot(Driver);
    QV_ASSERT(hNewWndHndl != NULL);
    ProjectState.hDriverCheckBoxWndHndl[Driver - 1] = hNewWndHndl;
    ShowDriverCheckBox(Driver);
    return 0;
}

HWND GetDriverCheckBoxWndHndl(unsigned Driver) {
    CheckCheckBoxSlot(Driver);
    return ProjectState.hDriverCheckBoxWndHndl[Driver - 1];
}

ERR SetDriverCheckBoxStatus(unsigned Driver, int Status) {
    CheckCheckBoxSlot(Driver);
    ProjectState.bDriverOn[Driver - 1] = Status != 0;
    ShowDriverCheckBox(Driver);
    return 0;
}

BOOL GetDriverCheckBoxStatus(unsigned Driver) {
    CheckCheckBoxSlot(Driver);
    return ProjectState.bDriverOn[Driver - 1];
}

ERR ResetAllDriverCheckBoxes() {
    for (unsigned Driver = 1; Driver <= DRIVERS; ++Driver) SetDriverCheckBoxStatus(Driver, 0);
    return 0;
}

BOOL AreThereAnyDriversOn() {
    for (unsigned Driver = 1; Driver <= DRIVERS; ++Driver)
        if (GetDriverCheckBoxStatus(Driver)) return 1;
    return 0;
}
