// Project files: the whole design (drivers, the current graph and the overlays with their
// check boxes, the baffle, the microphone presets and the polar and directivity setups) saved
// to and opened from one text file.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/files.h"
#include "files/text_rules.h"
#include "include/valuebounds.h"
#include "model/model.h"
#include "platform/windows.h"

namespace {

const FILEDIALOGSETUP OpenProjectSetup = {
    FALSE, "Open Project", "Project Files (*.prj)\0*.prj\0All Files (*.*)\0*.*\0", "*.prj", "prj",
    "project"};
const FILEDIALOGSETUP SaveProjectSetup = {
    TRUE, "Save Project", "Project Files (*.prj)\0*.prj\0All Files (*.*)\0*.*\0", "*.prj", "prj",
    "project"};

void PutUnsignedLine(FILE* File, const char* Key, unsigned long Value) {
    std::string Line = Key;
    AppendUnsigned(Line, Value);
    PutFileLine(File, Line);
}

void PutSignedLine(FILE* File, const char* Key, long Value) {
    std::string Line = Key;
    AppendSigned(Line, Value);
    PutFileLine(File, Line);
}

void PutFixedLine(FILE* File, const char* Key, float Value) {
    std::string Line = Key;
    AppendFixed(Line, Value);
    PutFileLine(File, Line);
}

void PutMicInfo(FILE* File, const MICINFO& Mic) {
    std::string Line = "MICNAME: ";
    AppendField(Line, Mic.cName, sizeof Mic.cName);
    PutFileLine(File, Line);
    PutFixedLine(File, "HORZANGLE: ", Mic.fHorzAngle);
    PutFixedLine(File, "VERTANGLE: ", Mic.fVertAngle);
    PutFixedLine(File, "DISTANCE: ", Mic.fDistance);
    PutFixedLine(File, "RELATIVEX: ", Mic.fRelativeX);
    PutFixedLine(File, "RELATIVEY: ", Mic.fRelativeY);
    PutFixedLine(File, "PHASECORRECTION: ", Mic.fPhaseCorrection);
    // A 16-bit flag written as "%u", as the 16-bit unsigned it is on the file's first platform.
    PutUnsignedLine(File, "SPATIALAVG: ", static_cast<uint16_t>(Mic.bSpatialAvg));
    PutUnsignedLine(File, "DIRECTION: ", Mic.dwDirection);
    PutSignedLine(File, "STARTDEG: ", Mic.iStartDeg);
    PutSignedLine(File, "ENDDEG: ", Mic.iEndDeg);
}

BOOL ReadMicInfo(FILE* File, MICINFO* lpMic) {
    UINT SpatialAvg = static_cast<uint16_t>(lpMic->bSpatialAvg);
    if (!ReadWordLine(File, "MICNAME:", lpMic->cName, sizeof lpMic->cName)) return FALSE;
    if (!ReadFloatLine(File, "HORZANGLE:", &lpMic->fHorzAngle)) return FALSE;
    if (!ReadFloatLine(File, "VERTANGLE:", &lpMic->fVertAngle)) return FALSE;
    if (!ReadFloatLine(File, "DISTANCE:", &lpMic->fDistance)) return FALSE;
    // The store has no range of its own for these three, so the reader holds them to the
    // dialog's bounds here and says so, rather than letting 1e38 through.
    if (!ReadFloatLine(File, "RELATIVEX:", &lpMic->fRelativeX) ||
        CheckReadValue(lpMic->fRelativeX, ReferencePointBounds) != 0)
        return FALSE;
    if (!ReadFloatLine(File, "RELATIVEY:", &lpMic->fRelativeY) ||
        CheckReadValue(lpMic->fRelativeY, ReferencePointBounds) != 0)
        return FALSE;
    if (!ReadFloatLine(File, "PHASECORRECTION:", &lpMic->fPhaseCorrection) ||
        CheckReadValue(lpMic->fPhaseCorrection, PhaseCorrectionBounds) != 0)
        return FALSE;
    if (!ReadUintLine(File, "SPATIALAVG:", &SpatialAvg)) return FALSE;
    lpMic->bSpatialAvg = static_cast<int16_t>(SpatialAvg);
    if (!ReadDwordLine(File, "DIRECTION:", &lpMic->dwDirection)) return FALSE;
    if (!ReadInt16Line(File, "STARTDEG:", &lpMic->iStartDeg)) return FALSE;
    if (!ReadInt16Line(File, "ENDDEG:", &lpMic->iEndDeg)) return FALSE;
    return TRUE;
}

// The presets are numbered 1..MAXNUMMICS; the calculations look a preset up by this number.
bool ValidMicNum(UINT MicNum) { return MicNum >= 1 && MicNum <= MAXNUMMICS; }

// "%u" lines of a 16-bit flag and of a preset number; a preset outside the range keeps the
// value it had.
BOOL ReadUseMicPreset(FILE* File, const char* UseKey, const char* PresetKey, int16_t* lpbUse,
                      UINT* lpuPreset) {
    UINT Use = static_cast<uint16_t>(*lpbUse);
    UINT Preset = *lpuPreset;
    if (!ReadUintLine(File, UseKey, &Use)) return FALSE;
    *lpbUse = static_cast<int16_t>(Use);
    if (!ReadUintLine(File, PresetKey, &Preset)) return FALSE;
    if (ValidMicNum(Preset)) *lpuPreset = Preset;
    return TRUE;
}

ERR ReadDriverGroups(FILE* File) {
    UINT DriverCount = 0;
    if (!ReadUintLine(File, "CURDRIVERCOUNT:", &DriverCount)) return ERR_FILEFORMAT;
    // The slots hold DRIVERS drivers; the one after them is the Edit Driver dialog's own.
    if (DriverCount > DRIVERS) {
        NoteReadFault(std::to_string(DriverCount) + " drivers; a project holds at most 8");
        return ERR_FILEFORMAT;
    }
    for (unsigned Driver = 1; Driver <= DriverCount; ++Driver) {
        IncCurDriverCount();
        const ERR Alloc = AllocNewDriverInfoHndl(Driver);
        if (Alloc != 0) return Alloc;
        const HGLOBAL hDriverInfo = GetDriverInfoHndl(Driver);
        auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
        if (lpDriverInfo == nullptr) return ERR_DRIVERLOCK;
        const ERR Result = TransferDriverInfoFromFileToMem(File, lpDriverInfo);
        GlobalUnlock(hDriverInfo);
        if (Result != 0) return Result;
        UINT Status = 0;
        if (!ReadUintLine(File, "CHECKBOXSTATUS:", &Status)) return ERR_FILEFORMAT;
        SetDriverCheckBoxStatus(Driver, Status);
    }
    return 0;
}

ERR ReadGraphGroups(FILE* File) {
    UINT OverlayCount = 0;
    UINT CurGraphHndl = 0;
    DWORD CurGraphType = GetCurGraphType();
    if (!ReadUintLine(File, "OVERLAYCOUNT:", &OverlayCount)) return ERR_FILEFORMAT;
    // Refused before any graph is read, in plain words: the eleventh would only meet the
    // occupied top slot.
    if (OverlayCount > MAXOVERLAYS) {
        NoteReadFault(std::to_string(OverlayCount) + " overlays; a project holds at most 10");
        return ERR_TOOMANYOLAYS;
    }
    if (!ReadUintLine(File, "CURGRAPHHNDL:", &CurGraphHndl)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "CURGRAPHTYPE:", &CurGraphType)) return ERR_FILEFORMAT;
    SetCurGraphType(CurGraphType);

    // With more than MAXOVERLAYS overlays the count stops rising, the next block meets the
    // occupied top slot and the graph store refuses it.
    for (unsigned OLay = 0; OLay <= OverlayCount; ++OLay) {
        if (OLay == 0) {
            if (CurGraphHndl != 0) {
                const ERR Result = TransferGraphInfoFromFileToMem(File, GetOverlayCount());
                if (Result != 0) return Result;
            }
        } else {
            IncOverlayCount();
            const ERR Result = TransferGraphInfoFromFileToMem(File, GetOverlayCount());
            if (Result != 0) return Result;
        }
        UINT Status = 0;
        if (!ReadUintLine(File, "CHECKBOXSTATUS:", &Status)) return ERR_FILEFORMAT;
        if (OLay <= MAXOVERLAYS) SetOLayCheckBoxStatus(static_cast<UINT>(OLay), Status);
    }
    return 0;
}

// ---- Lines after the directivity setup --------------------------------------------------------------
// Older readers stop after DIRMICPRESET and never see these lines. Each is "KEY: value", in any
// order; the last of a repeated key counts. A line with no key known here (a blank line, a later
// version's addition) is skipped, so that such a project still opens; a known key with a value
// that is not a number or is outside its bounds refuses the file. A setting stored this way
// adds one row: its key, its bounds, and how it is taken from and given to its module.
struct tagTRAILINGKEY {
    const char* lpszKey;
    const VALUEBOUNDS* lpBounds;
    float (*Load)();
    void (*Store)(float Value);  // the value is within lpBounds
    bool bWhole;                 // written and read as an unsigned whole number ("%u")
};

template <float POLARINFO::*Field>
float LoadPolar() { return GetPolarInfo().*Field; }
template <float POLARINFO::*Field>
void StorePolar(float Value) {
    POLARINFO Polar = GetPolarInfo();
    Polar.*Field = Value;
    SetPolarInfo(Polar);
}
template <float DIRINFO::*Field>
float LoadDir() { return GetDirInfo().*Field; }
template <float DIRINFO::*Field>
void StoreDir(float Value) {
    DIRINFO Dir = GetDirInfo();
    Dir.*Field = Value;
    SetDirInfo(Dir);
}

// A whole-number line holds the key, blanks, digits and blanks, nothing else: "1.5" must not
// read as 1.
bool OnlyWholeValue(const char* Line, const char* Key) {
    const char* p = Line + std::strlen(Key);
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    return *p == '\0';
}

float LoadEdgeDiffraction() { return GetEdgeDiffraction() ? 1.0f : 0.0f; }
void StoreEdgeDiffraction(float Value) { SetEdgeDiffraction(Value != 0.0f ? TRUE : FALSE); }
float LoadCabinetDepth() { return GetCabinetDepth(); }
void StoreCabinetDepth(float Value) { SetCabinetDepth(Value); }

const tagTRAILINGKEY TrailingKeys[] = {
    {"POLARDISTANCE:", &SweepDistanceBounds, LoadPolar<&POLARINFO::fDistance>,
     StorePolar<&POLARINFO::fDistance>, false},
    {"POLARONAXISX:", &OnAxisBounds, LoadPolar<&POLARINFO::fOnAxisX>,
     StorePolar<&POLARINFO::fOnAxisX>, false},
    {"POLARONAXISY:", &OnAxisBounds, LoadPolar<&POLARINFO::fOnAxisY>,
     StorePolar<&POLARINFO::fOnAxisY>, false},
    {"DIRDISTANCE:", &SweepDistanceBounds, LoadDir<&DIRINFO::fDistance>,
     StoreDir<&DIRINFO::fDistance>, false},
    {"DIRONAXISX:", &OnAxisBounds, LoadDir<&DIRINFO::fOnAxisX>, StoreDir<&DIRINFO::fOnAxisX>,
     false},
    {"DIRONAXISY:", &OnAxisBounds, LoadDir<&DIRINFO::fOnAxisY>, StoreDir<&DIRINFO::fOnAxisY>,
     false},
    {"EDGEDIFFRACTION:", &EdgeDiffractionBounds, LoadEdgeDiffraction, StoreEdgeDiffraction, true},
    {"CABINETDEPTH:", &CabinetDepthBounds, LoadCabinetDepth, StoreCabinetDepth, false},
};
constexpr int TRAILINGKEYS = sizeof TrailingKeys / sizeof TrailingKeys[0];

ERR ReadTrailingLines(FILE* File) {
    const char* Keys[TRAILINGKEYS];
    for (int n = 0; n < TRAILINGKEYS; ++n) Keys[n] = TrailingKeys[n].lpszKey;
    char Line[LINECHARS];
    LINESCAN Scan;
    int Which = -1;
    while (ReadAnyKeyLine(File, Line, Keys, TRAILINGKEYS, &Which, &Scan)) {
        if (Which < 0) continue;
        const tagTRAILINGKEY& Key = TrailingKeys[Which];
        float Value = Key.Load();
        if (Key.bWhole) {
            UINT Whole = 0;
            ScanUint(&Scan, &Whole);
            Value = static_cast<float>(Whole);
        } else {
            ScanFloat(&Scan, &Value);
        }
        if (!ScanNumbersAccepted(&Scan, Line, 0) || CheckReadValue(Value, *Key.lpBounds) != 0 ||
            (Key.bWhole && !OnlyWholeValue(Line, Key.lpszKey)))
            return ERR_FILEFORMAT;
        Key.Store(Value);
    }
    return 0;
}

void PutTrailingLines(FILE* File) {
    for (const tagTRAILINGKEY& Key : TrailingKeys) {
        std::string Line = Key.lpszKey;
        Line += ' ';
        if (Key.bWhole)
            AppendUnsigned(Line, static_cast<unsigned long>(Key.Load()));
        else
            AppendFixed(Line, Key.Load());
        PutFileLine(File, Line);
    }
}

ERR ReadSettings(FILE* File) {
    char Line[LINECHARS];
    LINESCAN Scan;

    float Width = GetBaffleWidth();
    float Height = GetBaffleHeight();
    if (!ReadScanLine(File, Line, "BAFFLEDIMENSIONS:", &Scan)) return ERR_FILEFORMAT;
    ScanFloat(&Scan, &Width);
    ScanFloat(&Scan, &Height);
    if (!ScanNumbersAccepted(&Scan, Line, 0)) return ERR_FILEFORMAT;
    // A side the settings store refuses keeps its value, without a message.
    SetBaffleWidth(Width);
    SetBaffleHeight(Height);

    UINT MicNum = GetCurMicNum();
    if (!ReadUintLine(File, "CURMICNUM:", &MicNum)) return ERR_FILEFORMAT;
    if (ValidMicNum(MicNum)) SetCurMicNum(MicNum);

    for (unsigned Mic = 1; Mic <= MAXNUMMICS; ++Mic) {
        MICINFO MicInfo = GetMicInfo(Mic);
        if (!ReadMicInfo(File, &MicInfo)) return ERR_FILEFORMAT;
        SetMicInfo(Mic, MicInfo);
    }

    POLARINFO Polar = GetPolarInfo();
    for (DWORD& Freq : Polar.dwFreq)
        if (!ReadDwordLine(File, "POLARSINGLEFREQ:", &Freq)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "POLARSTARTFREQ:", &Polar.dwStartFreq)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "POLARBANDWIDTH:", &Polar.dwBandwidth)) return ERR_FILEFORMAT;
    if (!ReadUintLine(File, "POLARNUMCURVES:", &Polar.uNumCurves)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "POLARCURVEBANDWIDTH:", &Polar.dwCurveBandwidth))
        return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "POLARDIRECTION:", &Polar.dwDirection)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "POLARCALCMETHOD:", &Polar.dwCalcMethod)) return ERR_FILEFORMAT;
    if (!ReadUseMicPreset(File, "POLARUSEMICPRESET:", "POLARMICPRESET:", &Polar.bUseMicPreset,
                          &Polar.uMicPreset))
        return ERR_FILEFORMAT;
    // The sweep radius and its origin come from the lines after the directivity setup; a project
    // without them opens with the defaults.
    Polar.fDistance = 10.0f;
    Polar.fOnAxisX = 0.0f;
    Polar.fOnAxisY = 0.0f;
    SetPolarInfo(Polar);

    DIRINFO Dir = GetDirInfo();
    if (!ReadDwordLine(File, "DIRTYPE:", &Dir.dwType)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(File, "DIRRESOLUTION:", &Dir.dwResolution)) return ERR_FILEFORMAT;
    if (!ReadUseMicPreset(File, "DIRUSEMICPRESET:", "DIRMICPRESET:", &Dir.bUseMicPreset,
                          &Dir.uMicPreset))
        return ERR_FILEFORMAT;
    Dir.fDistance = 10.0f;
    Dir.fOnAxisX = 0.0f;
    Dir.fOnAxisY = 0.0f;
    SetDirInfo(Dir);
    return ReadTrailingLines(File);
}

}  // namespace

// ---- Reading ------------------------------------------------------------------------------------------

ERR GetProjectInfoFromFileToMem(FILE* OpenFile) {
    ERR Result = ReadDriverGroups(OpenFile);
    if (Result == 0) Result = ReadGraphGroups(OpenFile);
    if (Result == 0) Result = ReadSettings(OpenFile);
    return Result;
}

ERR ReadProjectFile(LPCSTR lpszPath) {
    ERR Result = 0;
    FILE* OpenFile = OpenReadFile(lpszPath, &Result);
    if (OpenFile == nullptr) return Result;
    BeginReadPlace(OpenFile, lpszPath);
    Result = EndReadPlace(GetProjectInfoFromFileToMem(OpenFile));
    std::fclose(OpenFile);
    return Result;
}

ERR OpenProject(HWND hWnd) {
    char szChosen[FILENAMECHARS];
    const ERR Step = RunFileDialogStep(hWnd, OpenProjectSetup, szChosen, nullptr, 0);
    if (Step != 0) return Step;  // cancelled, or the failure was shown
    return OpenProjectFile(hWnd, szChosen);
}

ERR OpenProjectFile(HWND hWnd, const char* lpszPath) {
    // Save writes back to szProjName: a path it cannot hold whole would save somewhere else.
    if (lpszPath == nullptr || lpszPath[0] == 0) return ERR_FILEOPEN;
    if (std::strlen(lpszPath) >= sizeof szProjName) {
        NoteFileDetail(ERR_FILEOPEN, lpszPath, "The path is longer than 127 characters.");
        return ERR_FILEOPEN;
    }
    std::memcpy(szProjName, lpszPath, std::strlen(lpszPath) + 1);
    SetCursor(LoadCursor(0, IDC_WAIT));
    const ERR Result = ReadProjectFile(szProjName);
    SetCursor(LoadCursor(0, IDC_ARROW));
    if (Result == 0) SetWindowText(hWnd, szProjName);
    return Result;
}

// ---- Writing ------------------------------------------------------------------------------------------

ERR TransferProjectInfoFromMemToFile(FILE* SaveFile) {
    const UINT DriverCount = GetCurDriverCount();
    PutUnsignedLine(SaveFile, "CURDRIVERCOUNT: ", DriverCount);
    for (unsigned Driver = 1; Driver <= DriverCount; ++Driver) {
        const HGLOBAL hDriverInfo = GetDriverInfoHndl(Driver);
        auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
        if (lpDriverInfo == nullptr) return ERR_DRIVERLOCK;
        const ERR Result = TransferDriverInfoFromMemToFile(SaveFile, lpDriverInfo);
        GlobalUnlock(hDriverInfo);
        if (Result != 0) return Result;
        PutUnsignedLine(SaveFile, "CHECKBOXSTATUS: ", GetDriverCheckBoxStatus(Driver) ? 1 : 0);
    }

    const UINT OverlayCount = GetOverlayCount();
    PutUnsignedLine(SaveFile, "OVERLAYCOUNT: ", OverlayCount);
    // The reader only asks whether this is 0.
    PutUnsignedLine(SaveFile, "CURGRAPHHNDL: ", GetGraphInfoHndl(0));
    PutUnsignedLine(SaveFile, "CURGRAPHTYPE: ", GetCurGraphType());
    for (UINT OLay = 0; OLay <= OverlayCount && OLay <= MAXOVERLAYS; ++OLay) {
        const HGLOBAL hGraphInfo = GetGraphInfoHndl(OLay);
        if (hGraphInfo != 0) {
            auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
            if (lpGraphInfo == nullptr) return ERR_GRAPHLOCK;
            const ERR Result = TransferGraphInfoFromMemToFile(SaveFile, lpGraphInfo);
            GlobalUnlock(hGraphInfo);
            if (Result != 0) return Result;
        }
        PutUnsignedLine(SaveFile, "CHECKBOXSTATUS: ", GetOLayCheckBoxStatus(OLay) ? 1 : 0);
    }

    std::string Line = "BAFFLEDIMENSIONS: ";
    AppendFixed(Line, GetBaffleWidth());
    Line += ' ';
    AppendFixed(Line, GetBaffleHeight());
    PutFileLine(SaveFile, Line);

    PutUnsignedLine(SaveFile, "CURMICNUM: ", GetCurMicNum());
    for (unsigned Mic = 1; Mic <= MAXNUMMICS; ++Mic) PutMicInfo(SaveFile, GetMicInfo(Mic));

    const POLARINFO Polar = GetPolarInfo();
    for (DWORD Freq : Polar.dwFreq) PutUnsignedLine(SaveFile, "POLARSINGLEFREQ: ", Freq);
    PutUnsignedLine(SaveFile, "POLARSTARTFREQ: ", Polar.dwStartFreq);
    PutUnsignedLine(SaveFile, "POLARBANDWIDTH: ", Polar.dwBandwidth);
    PutUnsignedLine(SaveFile, "POLARNUMCURVES: ", Polar.uNumCurves);
    PutUnsignedLine(SaveFile, "POLARCURVEBANDWIDTH: ", Polar.dwCurveBandwidth);
    PutUnsignedLine(SaveFile, "POLARDIRECTION: ", Polar.dwDirection);
    PutUnsignedLine(SaveFile, "POLARCALCMETHOD: ", Polar.dwCalcMethod);
    PutUnsignedLine(SaveFile, "POLARUSEMICPRESET: ", static_cast<uint16_t>(Polar.bUseMicPreset));
    PutUnsignedLine(SaveFile, "POLARMICPRESET: ", Polar.uMicPreset);

    const DIRINFO Dir = GetDirInfo();
    PutUnsignedLine(SaveFile, "DIRTYPE: ", Dir.dwType);
    PutUnsignedLine(SaveFile, "DIRRESOLUTION: ", Dir.dwResolution);
    PutUnsignedLine(SaveFile, "DIRUSEMICPRESET: ", static_cast<uint16_t>(Dir.bUseMicPreset));
    PutUnsignedLine(SaveFile, "DIRMICPRESET: ", Dir.uMicPreset);
    PutTrailingLines(SaveFile);
    return 0;
}

ERR SaveProject(HWND hWnd, BOOL bOverwrite) {
    // The project keeps its known path until a save to another one has succeeded: a cancelled
    // or failed Save As must not send the next Save somewhere else.
    char szChosen[FILENAMECHARS];
    if (bOverwrite) {
        std::memcpy(szChosen, szProjName, sizeof szChosen);
    } else {
        const ERR Step = RunFileDialogStep(hWnd, SaveProjectSetup, szChosen, nullptr, 0);
        if (Step != 0) return Step;  // cancelled, or the failure was shown
    }
    szChosen[sizeof szChosen - 1] = '\0';

    SAVEFILE Save;
    if (BeginSaveFile(szChosen, &Save) != 0) return ERR_FILEOPEN;
    const ERR Result = EndSaveFile(&Save, TransferProjectInfoFromMemToFile(Save.File));
    if (Result != 0) return Result;
    std::memcpy(szProjName, szChosen, sizeof szProjName);
    SetWindowText(hWnd, szProjName);
    return 0;
}
