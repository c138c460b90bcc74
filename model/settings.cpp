// Settings store: the window handles others reach, the baffle, the microphone presets, the
// polar and directivity setups and the measured-response file being imported.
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
HWND MainWndHndl = 0;
HWND CalcStatusWndHndl = 0;
float BaffleHeight = 1.0f;
float BaffleWidth = 0.5f;
MICINFO MicInfo[MAXNUMMICS] = {};
UINT CurMicNum = 0;
POLARINFO PolarInfo = {};
DIRINFO DirInfo = {};
RESPFILEINFO CurRespFileInfo = {};

// Inclusive range tests against the floats nearest to the bounds, as a user types them. Written
// as "inside" tests so that a NaN read from a file is refused too.
bool WithinFloat(float Value, float Low, float High) { return Value >= Low && Value <= High; }
bool WithinDword(DWORD Value, DWORD Low, DWORD High) { return Value >= Low && Value <= High; }

// A name field is shown and written to files as a C string; a record built from a damaged
// file must not carry an unterminated one into the store.
template <size_t N>
void TerminateField(char (&Field)[N]) {
    Field[N - 1] = '\0';
}

}  // namespace

// ---- Window handles ----------------------------------------------------------------------------

ERR SetMainWndHndl(HWND hNewHndl) {
    QV_ASSERT(hNewHndl != NULL);
    MainWndHndl = hNewHndl;
    return 0;
}

HWND GetMainWndHndl() { return MainWndHndl; }

ERR SetCalcStatusWndHndl(HWND hNewHndl) {
    QV_ASSERT(hNewHndl != NULL);
    CalcStatusWndHndl = hNewHndl;
    return 0;
}

HWND GetCalcStatusWndHndl() { return CalcStatusWndHndl; }

// ---- Baffle ---------------------------------------------------------------------------------------

ERR SetBaffleHeight(float NewHeight) {
    if (!WithinFloat(NewHeight, 0.01f, 5.0f)) return 40;
    BaffleHeight = NewHeight;
    return 0;
}

float GetBaffleHeight() { return BaffleHeight; }

ERR SetBaffleWidth(float NewWidth) {
    if (!WithinFloat(NewWidth, 0.01f, 5.0f)) return 40;
    BaffleWidth = NewWidth;
    return 0;
}

float GetBaffleWidth() { return BaffleWidth; }

// ---- Microphone presets ---------------------------------------------------------------------------

ERR ResetAllMics() {
    for (unsigned n = 1; n <= MAXNUMMICS; ++n) {
        MICINFO& Mic = MicInfo[n - 1];
        Mic = MICINFO{};
        std::snprintf(Mic.cName, sizeof Mic.cName, "Mic%u", n);
        Mic.bSpatialAvg = 0;
        Mic.iStartDeg = -90;
        Mic.iEndDeg = 90;
        Mic.dwDirection = 1;
        Mic.fHorzAngle = 0.0f;
        Mic.fVertAngle = 0.0f;
        Mic.fDistance = 1.0f;
        Mic.fRelativeX = 0.0f;
        Mic.fRelativeY = 0.0f;
        Mic.fPhaseCorrection = 0.0f;
    }
    return 0;
}

ERR SetMicInfo(unsigned MicNum, MICINFO NewMicInfo) {
    // A preset number past the table would write over the neighbouring settings.
    QV_ASSERT((MicNum - 1) < MAXNUMMICS);
    if (!WithinFloat(NewMicInfo.fHorzAngle, -89.99f, 89.99f)) return 50;
    if (!WithinFloat(NewMicInfo.fVertAngle, -89.99f, 89.99f)) return 50;
    if (!WithinFloat(NewMicInfo.fDistance, 0.001f, 1000.0f)) return 51;
    const int Start = NewMicInfo.iStartDeg;
    const int End = NewMicInfo.iEndDeg;
    if (Start > End || Start < -90 || End > 90 || End - Start < 5) return 52;
    // Bounds the design left open: a reference point or an offset of 1e38 m gives no level.
    if (!WithinBounds(NewMicInfo.fRelativeX, ReferencePointBounds) ||
        !WithinBounds(NewMicInfo.fRelativeY, ReferencePointBounds))
        return ReferencePointBounds.errMessage;
    if (!WithinBounds(NewMicInfo.fPhaseCorrection, PhaseCorrectionBounds))
        return PhaseCorrectionBounds.errMessage;
    TerminateField(NewMicInfo.cName);
    MicInfo[MicNum - 1] = NewMicInfo;
    return 0;
}

MICINFO GetMicInfo(unsigned MicNum) {
    QV_ASSERT((MicNum - 1) < MAXNUMMICS);
    return MicInfo[MicNum - 1];
}

ERR SetCurMicNum(UINT NewMicNum) {
    QV_ASSERT(NewMicNum > 0);
    QV_ASSERT(NewMicNum <= MAXNUMMICS);
    CurMicNum = NewMicNum;
    return 0;
}

UINT GetCurMicNum() { return CurMicNum; }

// ---- Polar directivity setup ------------------------------------------------------------------------

ERR ResetPolarInfo() {
    PolarInfo = POLARINFO{};
    for (int i = 0; i < 8; ++i) PolarInfo.dwFreq[i] = 40u << i;
    PolarInfo.dwStartFreq = 500;
    PolarInfo.dwBandwidth = 1000;
    PolarInfo.uNumCurves = 1;
    PolarInfo.dwCurveBandwidth = 1;
    PolarInfo.dwDirection = 1;
    PolarInfo.dwCalcMethod = 2;
    PolarInfo.fDistance = 10.0f;
    PolarInfo.bUseMicPreset = 0;
    PolarInfo.uMicPreset = 1;
    PolarInfo.fOnAxisX = 0.0f;
    PolarInfo.fOnAxisY = 0.0f;
    return 0;
}

ERR SetPolarInfo(POLARINFO NewPolarInfo) {
    // Every single frequency is checked, used or not: the record is saved and read back whole.
    for (DWORD Freq : NewPolarInfo.dwFreq)
        if (!WithinDword(Freq, 20, 20000)) return 60;
    if (!WithinDword(NewPolarInfo.dwStartFreq, 20, 20000)) return 61;
    if (!WithinDword(NewPolarInfo.dwBandwidth, 1, 19980)) return 62;
    // Both terms are bounded above, so the sum cannot wrap.
    if (!WithinDword(NewPolarInfo.dwStartFreq + NewPolarInfo.dwBandwidth, 20, 20000)) return 64;
    if (NewPolarInfo.uNumCurves < 1 || NewPolarInfo.uNumCurves > 8) return 63;
    if (!WithinBounds(NewPolarInfo.fDistance, SweepDistanceBounds))
        return SweepDistanceBounds.errMessage;
    if (!WithinBounds(NewPolarInfo.fOnAxisX, OnAxisBounds) ||
        !WithinBounds(NewPolarInfo.fOnAxisY, OnAxisBounds))
        return OnAxisBounds.errMessage;
    PolarInfo = NewPolarInfo;
    return 0;
}

POLARINFO GetPolarInfo() { return PolarInfo; }

// ---- Directivity versus frequency setup ---------------------------------------------------------

ERR ResetDirInfo() {
    DirInfo = DIRINFO{};
    DirInfo.dwType = 1;
    DirInfo.bUseMicPreset = 0;
    DirInfo.uMicPreset = 1;
    DirInfo.fOnAxisX = 0.0f;
    DirInfo.fOnAxisY = 0.0f;
    DirInfo.fDistance = 10.0f;
    DirInfo.dwResolution = 1;
    return 0;
}

ERR SetDirInfo(DIRINFO NewDirInfo) {
    if (!WithinBounds(NewDirInfo.fDistance, SweepDistanceBounds))
        return SweepDistanceBounds.errMessage;
    if (!WithinBounds(NewDirInfo.fOnAxisX, OnAxisBounds) ||
        !WithinBounds(NewDirInfo.fOnAxisY, OnAxisBounds))
        return OnAxisBounds.errMessage;
    DirInfo = NewDirInfo;
    return 0;
}

DIRINFO GetDirInfo() { return DirInfo; }

// ---- Measured-response import -------------------------------------------------------------------

ERR ResetCurResponseFileInfo() {
    // The file name stays, so that the next import offers the last one.
    CurRespFileInfo.dwType = 1;
    CurRespFileInfo.dwStartFreq = 2000;
    CurRespFileInfo.dwEndFreq = 3000;
    return 0;
}

ERR SetCurRespFileInfo(RESPFILEINFO NewRespFileInfo) {
    if (!WithinDword(NewRespFileInfo.dwStartFreq, 20, 20000) ||
        NewRespFileInfo.dwStartFreq >= NewRespFileInfo.dwEndFreq)
        return 502;
    if (!WithinDword(NewRespFileInfo.dwEndFreq, 20, 20000)) return 503;
    TerminateField(NewRespFileInfo.cFileName);
    CurRespFileInfo = NewRespFileInfo;
    return 0;
}

RESPFILEINFO GetCurRespFileInfo() { return CurRespFileInfo; }

ERR SetCurRespFileName(LPCSTR cFileName) {
    // A path longer than the field is cut rather than run past it; opening the cut path then
    // fails with the file message.
    std::snprintf(CurRespFileInfo.cFileName, sizeof CurRespFileInfo.cFileName, "%s",
                  cFileName ? cFileName : "");
    return 0;
}
