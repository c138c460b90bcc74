// Driver slots: the eight driver records with their response arrays, the scratch slot of the
// Edit Driver dialog, the driver count, the driver in focus and the on/off check boxes.
#include <cstdio>
#include <cstring>

#include "include/baffle.h"
#include "include/valuebounds.h"
#include "platform/windows.h"

// The checks compare 16-bit handles with NULL, as their texts read; the compiler's NULL is a
// pointer constant and would be reported as arithmetic on it.
#pragma GCC diagnostic ignored "-Wpointer-arith"

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
HGLOBAL DriverInfoHndl[TEMPDRIVER] = {};           // slot n is element n - 1
HWND hDriverCheckBoxWndHndl[DRIVERS] = {};         // check box of slot n is element n - 1
UINT CurDriverCount = 0;
UINT DriverInFocus = 1;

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
    if (DriverInfoHndl[Driver - 1] != 0) return 5;

    // Zero-filled, so that no byte of a new record or array is left undefined.
    const HGLOBAL hDriverInfo = GlobalAlloc(GHND, sizeof(DRIVERINFO));
    if (hDriverInfo == 0) return 2;
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    if (lpDriverInfo == nullptr) {
        GlobalFree(hDriverInfo);
        return 3;
    }

    HGLOBAL hResp[3] = {};  // crossover, driver, total
    for (HGLOBAL& h : hResp) {
        h = GlobalAlloc(GHND, RESPONSEBYTES);
        if (h == 0) {
            for (HGLOBAL hObtained : hResp)
                if (hObtained != 0) GlobalFree(hObtained);
            GlobalUnlock(hDriverInfo);
            GlobalFree(hDriverInfo);
            return 4;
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
    DriverInfoHndl[Driver - 1] = hDriverInfo;
    return 0;
}

ERR FreeDriverInfoHndl(unsigned Driver) {
    CheckDriverSlot(Driver);
    const HGLOBAL hDriverInfo = DriverInfoHndl[Driver - 1];
    if (hDriverInfo == 0) return 0;
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    if (lpDriverInfo == nullptr) return 3;
    for (HGLOBAL* h : {&lpDriverInfo->hXOverFreqResp, &lpDriverInfo->hDriverFreqResp,
                       &lpDriverInfo->hTotalFreqResp}) {
        if (*h != 0) GlobalFree(*h);
        *h = 0;
    }
    GlobalUnlock(hDriverInfo);
    GlobalFree(hDriverInfo);
    DriverInfoHndl[Driver - 1] = 0;
    return 0;
}

HGLOBAL GetDriverInfoHndl(unsigned Driver) {
    CheckDriverSlot(Driver);
    return DriverInfoHndl[Driver - 1];
}

UINT GetDriverSlotStatus(unsigned Driver) {
    CheckDriverSlot(Driver);
    return DriverInfoHndl[Driver - 1] != 0 ? 1 : 0;
}

ERR DeleteDriver(unsigned Driver) {
    // The shift below only makes sense for a real slot; the scratch slot is never deleted.
    CheckCheckBoxSlot(Driver);
    if (DriverInfoHndl[Driver - 1] == 0) return 0;
    FreeDriverInfoHndl(Driver);
    for (unsigned n = Driver; n < CurDriverCount; ++n) {
        DriverInfoHndl[n - 1] = DriverInfoHndl[n];
        DriverInfoHndl[n] = 0;
        SetDriverCheckBoxStatus(n, GetDriverCheckBoxStatus(n + 1));
    }
    SetDriverCheckBoxStatus(CurDriverCount, 0);
    --CurDriverCount;
    return 0;
}

ERR FreeAllMemoryForDrivers() {
    for (unsigned Driver = 1; Driver <= DRIVERS; ++Driver) {
        const ERR Result = FreeDriverInfoHndl(Driver);
        if (Result != 0) return Result;
    }
    return 0;
}

ERR CopyTempDriverInfoToDriver(unsigned Driver) {
    CheckDriverSlot(Driver);
    QV_ASSERT(DriverInfoHndl[TEMPDRIVER - 1] != NULL);
    // The scratch slot onto itself: nothing to copy, and locking it twice is not allowed.
    if (Driver == TEMPDRIVER) return 0;

    const HGLOBAL hTarget = DriverInfoHndl[Driver - 1];
    const HGLOBAL hTemp = DriverInfoHndl[TEMPDRIVER - 1];
    auto* lpTarget = static_cast<DRIVERINFO*>(GlobalLock(hTarget));
    if (lpTarget == nullptr) return 3;
    auto* lpTemp = static_cast<DRIVERINFO*>(GlobalLock(hTemp));
    if (lpTemp == nullptr) {
        GlobalUnlock(hTarget);
        return 3;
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
        if (lpFrom[i] == nullptr) Result = 101;
        else if ((lpTo[i] = static_cast<COMPLEX*>(GlobalLock(hTo[i]))) == nullptr) Result = 101;
    }

    if (Result == 0) {
        std::memcpy(lpTarget->cName, lpTemp->cName, sizeof lpTarget->cName);
        std::memcpy(lpTarget->cXOverImpTitle, lpTemp->cXOverImpTitle,
                    sizeof lpTarget->cXOverImpTitle);
        std::memcpy(lpTarget->cDriverImpTitle, lpTemp->cDriverImpTitle,
                    sizeof lpTarget->cDriverImpTitle);
        lpTarget->posPosition = lpTemp->posPosition;
        lpTarget->diamDiameter = lpTemp->diamDiameter;
        lpTarget->fRelEfficiency = lpTemp->fRelEfficiency;
        lpTarget->filtXOverLo = lpTemp->filtXOverLo;
        lpTarget->filtXOverHi = lpTemp->filtXOverHi;
        lpTarget->filtDriverLo = lpTemp->filtDriverLo;
        lpTarget->filtDriverHi = lpTemp->filtDriverHi;
        lpTarget->dwFlags = lpTemp->dwFlags;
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
    DriverInfoHndl[TEMPDRIVER - 1] = 0;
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

UINT GetCurDriverCount() { return CurDriverCount; }

ERR IncCurDriverCount() {
    if (CurDriverCount >= DRIVERS) return 6;
    ++CurDriverCount;
    return 0;
}

ERR DecCurDriverCount() {
    if (CurDriverCount == 0) return 7;
    --CurDriverCount;
    return 0;
}

ERR ResetCurDriverCount() {
    CurDriverCount = 0;
    return 0;
}

ERR SetDriverInFocus(unsigned Driver) {
    if (Driver < 1 || Driver > DRIVERS) return 20;
    DriverInFocus = static_cast<UINT>(Driver);
    return 0;
}

UINT GetDriverInFocus() { return DriverInFocus; }

UINT GetDriverSelectStatus(unsigned DriverSelect) {
    QV_ASSERT((DriverSelect - 1) < DRIVERS);
    return DriverSelect == DriverInFocus ? 1 : 0;
}

// ---- Check boxes ------------------------------------------------------------------------------------

ERR SetDriverCheckBoxWndHndl(HWND hNewWndHndl, unsigned Driver) {
    CheckCheckBoxSlot(Driver);
    QV_ASSERT(hNewWndHndl != NULL);
    hDriverCheckBoxWndHndl[Driver - 1] = hNewWndHndl;
    return 0;
}

ERR SetDriverCheckBoxStatus(unsigned Driver, int Status) {
    CheckCheckBoxSlot(Driver);
    SendMessage(hDriverCheckBoxWndHndl[Driver - 1], BM_SETCHECK, static_cast<WPARAM>(Status), 0);
    return 0;
}

BOOL GetDriverCheckBoxStatus(unsigned Driver) {
    CheckCheckBoxSlot(Driver);
    return SendMessage(hDriverCheckBoxWndHndl[Driver - 1], BM_GETCHECK, 0, 0) != 0;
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
