// Measured response import: a "Hz,dB,Degrees" measurement file resampled onto the frequency
// grid, normalised over a band the user confirms, and stored as a driver's crossover or driver
// response in place of the one its filter sections give.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dialogs/dialogs.h"
#include "engine/engine.h"
#include "files/files.h"
#include "files/text_rules.h"
#include "include/valuebounds.h"
#include "model/model.h"
#include "platform/windows.h"
#include "resources/control_ids.h"
#include "resources/strings.h"

namespace {

constexpr double PI = 3.141592653589793;

const FILEDIALOGSETUP RespFileSetup = {
    FALSE, "Import Response File",
    "Data Files (*.dat)\0*.dat\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", "*.dat",
    nullptr, "response"};

// Bins below this level of the normalised amplitude, and angles nearer 0 than this, are raised
// to it: the calculations take logarithms and phases of the stored values.
constexpr double RESPFLOOR = 0.001;
// What the bins above the last measured point hold: practically nothing.
constexpr double TAILAMPLITUDE = 1e-7;
constexpr double TAILANGLE = 0.001;

constexpr DWORD TOPBIN = FREQDIVISIONS - 1;

// A block held locked for as long as the guard lives; nothing to unlock when the lock failed.
class BlockLock {
public:
    explicit BlockLock(HGLOBAL hBlock) : hBlock_(hBlock), lpData_(GlobalLock(hBlock)) {}
    ~BlockLock() {
        if (lpData_ != nullptr) GlobalUnlock(hBlock_);
    }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    template <typename T>
    T* As() const {
        return static_cast<T*>(lpData_);
    }

private:
    HGLOBAL hBlock_;
    void* lpData_;
};

// The first three fields of a line, as strtok with "," finds them: runs of commas are one
// separator and leading commas are skipped. Line is cut into the fields; returns their count.
int SplitRespFields(char* Line, char* Fields[3]) {
    int Count = 0;
    char* p = Line;
    while (Count < 3) {
        while (*p == ',') ++p;
        if (*p == '\0') break;
        Fields[Count++] = p;
        while (*p != ',' && *p != '\0') ++p;
        if (*p == ',') *p++ = '\0';
    }
    return Count;
}

}  // namespace

// ---- The steps of the import -------------------------------------------------------------------------

ERR CheckRespFileFormat(FILE* RespFile) {
    char Line[LINECHARS];
    for (int n = 0; n < 3; ++n)
        if (!ReadFileLine(RespFile, Line, sizeof Line)) return ERR_RESPFORMAT;
    char* Fields[3] = {};
    if (SplitRespFields(Line, Fields) < 3) return ERR_RESPFORMAT;
    // A field with no number at all (a blank one included) cannot be a measured point.
    float Value = 0.0f;
    for (char* Field : Fields)
        if (!ScanRespField(Field, &Value)) return ERR_RESPFORMAT;
    return 0;
}

void ReadRespPoints(FILE* RespFile, COMPLEX* Working) {
    char Line[RESPLINECHARS];
    ReadFileLine(RespFile, Line, sizeof Line);
    ReadFileLine(RespFile, Line, sizeof Line);

    // A field that is missing or unreadable keeps the value of the line before.
    float Freq = 0.0f;
    float dB = 0.0f;
    float Phase = 0.0f;
    DWORD LastRespBin = 0;
    while (ReadFileLine(RespFile, Line, sizeof Line)) {
        char* Fields[3] = {};
        const int Count = SplitRespFields(Line, Fields);
        if (Count > 0) ScanRespField(Fields[0], &Freq);
        if (Count > 1) ScanRespField(Fields[1], &dB);
        if (Count > 2) ScanRespField(Fields[2], &Phase);

        const double V = std::pow(10.0, static_cast<double>(dB) / 20.0);
        const DWORD CurRespBin = GetNearestFreqBinToFreq(Freq);
        Working[CurRespBin] = COMPLEX(V, Phase);

        // A point more than one bin above the last: fill the bins between, linear in frequency.
        if (static_cast<long>(CurRespBin) - static_cast<long>(LastRespBin) > 1) {
            const float LastRespFreq = GetBinFreq(LastRespBin);
            const float HzFromLastBin = GetBinFreq(CurRespBin) - LastRespFreq;
            const double LastRespAmp = Working[LastRespBin].real();
            const double LastRespPhase = Working[LastRespBin].imag();
            const double CurRespAmp = Working[CurRespBin].real();
            double CurRespPhase = Working[CurRespBin].imag();
            const double VPerHz = (CurRespAmp - LastRespAmp) / HzFromLastBin;
            double DegPerHz = (CurRespPhase - LastRespPhase) / HzFromLastBin;
            // Phases of opposite sign: take the shorter way round the circle.
            if ((LastRespPhase > 0 && CurRespPhase < 0) || (LastRespPhase < 0 && CurRespPhase > 0)) {
                const double AltDegPerHz1 = (CurRespPhase + 360 - LastRespPhase) / HzFromLastBin;
                if (std::fabs(AltDegPerHz1) < std::fabs(DegPerHz)) {
                    DegPerHz = AltDegPerHz1;
                    CurRespPhase += 360;
                }
                const double AltDegPerHz2 = (CurRespPhase - (LastRespPhase + 360)) / HzFromLastBin;
                if (std::fabs(AltDegPerHz2) < std::fabs(DegPerHz)) DegPerHz = AltDegPerHz2;
            }
            for (DWORD Bin = LastRespBin; Bin < CurRespBin; ++Bin) {
                const double d = GetBinFreq(Bin) - LastRespFreq;
                Working[Bin] = COMPLEX(LastRespAmp + d * VPerHz, LastRespPhase + d * DegPerHz);
            }
        }

        LastRespBin = CurRespBin;
        if (LastRespBin == TOPBIN) break;
    }

    // From the last point's own bin up; the pair is in the (amplitude, degrees) layout.
    for (DWORD Bin = LastRespBin; Bin <= TOPBIN; ++Bin)
        Working[Bin] = COMPLEX(TAILAMPLITUDE * std::cos(TAILANGLE), TAILAMPLITUDE * std::sin(TAILANGLE));
}

void StoreNormalisedResp(const COMPLEX* Working, DWORD dwStartFreq, DWORD dwEndFreq,
                         COMPLEX* Resp) {
    DWORD StartBin = GetNearestFreqBinToFreq(static_cast<float>(dwStartFreq));
    DWORD EndBin = GetNearestFreqBinToFreq(static_cast<float>(dwEndFreq));
    if (StartBin == TOPBIN) StartBin = TOPBIN - 1;
    if (EndBin == TOPBIN) EndBin = TOPBIN - 1;
    if (StartBin == EndBin) EndBin = StartBin + 1;

    double VSum = 0.0;
    for (DWORD Bin = StartBin; Bin < EndBin; ++Bin) VSum += Working[Bin].real();
    // A band that no point reached (only bin 0 can be such a band) has no level to normalise
    // to; the response is then stored as measured rather than as infinities.
    double VNormScale = 1.0;
    if (EndBin > StartBin) {
        const double Mean = VSum / static_cast<double>(EndBin - StartBin);
        const double Scale = 1.0 / Mean;
        if (Mean > 0.0 && std::isfinite(Scale)) VNormScale = Scale;
    }

    for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin) {
        double Amp = Working[Bin].real() * VNormScale;
        double Angle = Working[Bin].imag() / 180 * PI;
        // Levels beyond any double (from absurd dB values) are treated like the floor too.
        if (!std::isfinite(Amp) || std::fabs(Amp) < RESPFLOOR) Amp = RESPFLOOR;
        if (!std::isfinite(Angle) || std::fabs(Angle) < RESPFLOOR) Angle = RESPFLOOR;
        Resp[Bin] = Amp * COMPLEX(std::cos(Angle), std::sin(Angle));
    }
}

// ---- The import ----------------------------------------------------------------------------------------

ERR GetRespFileName(HWND hWnd) {
    const ERR Step = RunFileDialogStep(hWnd, RespFileSetup, szName, szTitle, sizeof szTitle);
    if (Step != 0) return Step;  // cancelled, or the failure was shown
    SetCurRespFileName(szName);
    return 0;
}

ERR LoadRespFile(HWND hWnd, HGLOBAL hTempDriverInfo, DWORD dwType) {
    QV_ASSERT((dwType == 1) || (dwType == 2));
    const bool XOver = dwType == 2;

    // Locked for the whole import and unlocked on every way out, after what it obtained below.
    const BlockLock DriverLock(hTempDriverInfo);
    auto* lpDriverInfo = DriverLock.As<DRIVERINFO>();
    if (lpDriverInfo == nullptr) return ERR_DRIVERLOCK;

    // A question answered with Cancel is no failure: the dialog goes on as it was.
    const bool Measured = XOver ? (lpDriverInfo->dwFlags & 0x0F) == 2
                                : (lpDriverInfo->dwFlags & 0xF0) == 0x20;
    if (Measured &&
        MessageBox(hWnd, XOver ? szReplaceXOverResp : szReplaceDriverResp, szReplaceRespCaption,
                   MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;

    if (GetRespFileName(hWnd) != 0) return 0;
    const RESPFILEINFO ChosenFile = GetCurRespFileInfo();

    FILE* RespFile = std::fopen(ChosenFile.cFileName, "r");
    if (RespFile == nullptr) return ERR_FILEOPEN;
    const ERR Format = CheckRespFileFormat(RespFile);
    std::fclose(RespFile);
    if (Format != 0) return Format;

    // Anything but OK (a closed dialog included) cancels.
    if (DialogBox(GetWindowWord(hWnd, GWW_HINSTANCE), "ImportRespDlg", hWnd,
                  IMPORTRESPDLGPROC) != 1)
        return 0;
    const RESPFILEINFO Band = GetCurRespFileInfo();

    ERR Result = 0;
    HGLOBAL hWorking = 0;
    COMPLEX* Working = nullptr;
    RespFile = std::fopen(ChosenFile.cFileName, "r");
    if (RespFile == nullptr) {
        Result = ERR_FILEOPEN;
    } else if ((hWorking = GlobalAlloc(GHND, FREQDIVISIONS * sizeof(COMPLEX))) == 0) {
        Result = ERR_IMPORTALLOC;
    } else if ((Working = static_cast<COMPLEX*>(GlobalLock(hWorking))) == nullptr) {
        Result = ERR_IMPORTLOCK;
    } else {
        ReadRespPoints(RespFile, Working);
        // Normalised aside first: a response the driver reader would refuse (a level far above
        // the band's) is not stored, so that the project it goes into can be opened again.
        COMPLEX Normalised[FREQDIVISIONS];
        StoreNormalisedResp(Working, Band.dwStartFreq, Band.dwEndFreq, Normalised);
        for (const COMPLEX& Value : Normalised)
            if (!WithinBounds(Value.real(), ResponsePartBounds) ||
                !WithinBounds(Value.imag(), ResponsePartBounds))
                Result = ERR_RESPTOOLOUD;
        const HGLOBAL hResp = XOver ? lpDriverInfo->hXOverFreqResp : lpDriverInfo->hDriverFreqResp;
        auto* Resp = Result == 0 ? static_cast<COMPLEX*>(GlobalLock(hResp)) : nullptr;
        if (Result == 0 && Resp == nullptr) {
            Result = ERR_RESPLOCK;
        } else if (Result == 0) {
            std::memcpy(Resp, Normalised, sizeof Normalised);
            GlobalUnlock(hResp);
        }
    }

    // The title and the buttons follow the response only once it is stored, so that a failed
    // import does not show a file that was never loaded.
    if (Result == 0) {
        char* lpTitle = XOver ? lpDriverInfo->cXOverImpTitle : lpDriverInfo->cDriverImpTitle;
        std::snprintf(lpTitle, sizeof lpDriverInfo->cXOverImpTitle, "%s", szTitle);
        if (XOver) lpDriverInfo->dwFlags = (lpDriverInfo->dwFlags & ~DWORD(0x0F)) | 0x02;
        else lpDriverInfo->dwFlags = (lpDriverInfo->dwFlags & ~DWORD(0xF0)) | 0x20;
        SetDlgItemText(hWnd, XOver ? IDC_XOVERTITLE : IDC_DRIVERTITLE, lpTitle);
        EnableWindow(GetDlgItem(hWnd, XOver ? IDC_LOADXOVER : IDC_LOADDRIVER), FALSE);
        EnableWindow(GetDlgItem(hWnd, XOver ? IDC_UNLOADXOVER : IDC_UNLOADDRIVER), TRUE);
    }

    if (Working != nullptr) GlobalUnlock(hWorking);
    if (hWorking != 0) GlobalFree(hWorking);
    if (RespFile != nullptr) std::fclose(RespFile);
    return Result;
}
