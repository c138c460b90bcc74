// Driver files: the driver block, written and read by the same two routines that project files
// embed, and the import and export of a single driver.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "files/files.h"
#include "files/text_rules.h"
#include "include/valuebounds.h"
#include "platform/windows.h"

// Stores drivers as plain text, one keyed line per setting, and rebuilds their frequency responses
// on reading. A writer and a reader walk the same fixed sequence of lines, so a change to one
// needs the matching change in the other. The flags line tells the reader whether unkeyed response
// lines follow the four filter groups; a response not stored as measured is calculated from its
// filters instead, and the two are then combined into the total. Import and export wrap these
// routines with the file dialog, the opening and closing of the file and the lock on the driver
// record. They share the last chosen path in szName with the graph import and export.
char szName[128] = "";
char szProjName[128] = "";
char szTitle[16] = "";

namespace {

// The first value, FALSE here and TRUE for export, separates opening from saving. The filter text
// is label and pattern pairs, each part ended by a zero byte; the literal's own terminator
// supplies the second zero that closes the list.
const FILEDIALOGSETUP ImportDriverSetup = {
    FALSE, "Import Driver", "Driver Files (*.drv)\0*.drv\0All Files (*.*)\0*.*\0", "*.drv", "drv",
    "driver"};
const FILEDIALOGSETUP ExportDriverSetup = {
    TRUE, "Export Driver", "Driver Files (*.drv)\0*.drv\0All Files (*.*)\0*.*\0", "*.drv", "drv",
    "driver"};

// Which responses a driver carries as measured ones, and so stores in its block.
bool XOverRespMeasured(DWORD dwFlags) { return (dwFlags & 0x0F) == 2; }
// The two nibbles are independent. With flags 0x21 the low nibble is 1, so the crossover is not
// measured, while the high nibble is 2, so the driver is; with 0x22 both are.
bool DriverRespMeasured(DWORD dwFlags) { return (dwFlags & 0xF0) == 0x20; }

// Key comes with its colon and trailing blank, since the value is appended directly behind it. The
// readers are given the same key without the blank.
void PutUnsignedLine(FILE* File, const char* Key, unsigned long Value) {
    std::string Line = Key;
    AppendUnsigned(Line, Value);
    PutFileLine(File, Line);
}

void PutFixedLine(FILE* File, const char* Key, float Value) {
    std::string Line = Key;
    AppendFixed(Line, Value);
    PutFileLine(File, Line);
}

// The keys carry no hint of which filter they belong to, so a filter is identified only by its
// place in the block. The line order here is the one ReadFilter expects.
void PutFilter(FILE* File, const FILTER& Filter) {
    PutUnsignedLine(File, "FILTERTYPE: ", Filter.dwType);
    PutUnsignedLine(File, "CUTOFFFREQ: ", Filter.dwCutOffFreq);
    PutUnsignedLine(File, "ORDER: ", Filter.uOrder);
    PutFixedLine(File, "Q: ", Filter.fQ);
    PutUnsignedLine(File, "FLAGS: ", Filter.dwFlags);
}

// A failure inside the group leaves the section as it was. Cutoff, order and Q are held to
// the bounds the Edit Driver dialog holds them to: a cutoff of 0 or an order the filters do
// not define would make every level of the driver NaN.
BOOL ReadFilter(FILE* File, FILTER* lpFilter) {
    // Working on a copy is what keeps a half-read group out of the record: the copy goes back only
    // after the fifth line has been accepted.
    FILTER Scratch = *lpFilter;
    if (!ReadDwordLine(File, "FILTERTYPE:", &Scratch.dwType)) return FALSE;
    // The bounds are tested only once the line has been read, because || stops at the first
    // failure.
    if (!ReadDwordLine(File, "CUTOFFFREQ:", &Scratch.dwCutOffFreq) ||
        CheckReadValue(Scratch.dwCutOffFreq, CutOffBounds) != 0)
        return FALSE;
    if (!ReadUintLine(File, "ORDER:", &Scratch.uOrder) ||
        CheckReadValue(Scratch.uOrder, OrderBounds) != 0)
        return FALSE;
    if (!ReadFloatLine(File, "Q:", &Scratch.fQ) || CheckReadValue(Scratch.fQ, QBounds) != 0)
        return FALSE;
    if (!ReadDwordLine(File, "FLAGS:", &Scratch.dwFlags)) return FALSE;
    *lpFilter = Scratch;
    return TRUE;
}

ERR PutResponse(FILE* File, HGLOBAL hResp) {
    const auto* Resp = static_cast<const COMPLEX*>(GlobalLock(hResp));
    // Returns before a line is written and with no lock held, so there is nothing to undo.
    if (Resp == nullptr) return ERR_RESPLOCK;
    std::string Line;
    for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin) {
        // The string is reused for the next bin; without emptying it, each line would also contain
        // all the bins before it.
        Line.clear();
        AppendFixed(Line, Resp[Bin].real());
        Line += ',';
        AppendFixed(Line, Resp[Bin].imag());
        PutFileLine(File, Line);
    }
    GlobalUnlock(hResp);
    return 0;
}

// 256 lines "%f,%f", bin 0 first. A missing part repeats the line before, which for the first
// line of the driver response is the last crossover line; Real and Imag carry it from one array
// to the next and start at 0.
ERR ReadResponse(FILE* File, HGLOBAL hResp, float& Real, float& Imag) {
    auto* Resp = static_cast<COMPLEX*>(GlobalLock(hResp));
    if (Resp == nullptr) return ERR_RESPLOCK;
    ERR Result = 0;
    char Line[LINECHARS];
    LINESCAN Scan;
    // The array is filled in place, so a failure at bin 10 leaves bins 0 to 9 already replaced.
    // Failures leave the loop by break rather than return, so that the unlock below still runs.
    for (int Bin = 0; Bin < FREQDIVISIONS; ++Bin) {
        if (!ReadScanLine(File, Line, "", &Scan)) {
            Result = ERR_FILEFORMAT;
            break;
        }
        // Real and Imag are not reset per line. After "0.5,-0.25", a line holding only "0.75"
        // gives 0.75 and -0.25.
        ScanFloat(&Scan, &Real);
        ScanLiteral(&Scan, ',');
        ScanFloat(&Scan, &Imag);
        if (!ScanNumbersAccepted(&Scan, Line, 1) ||
            CheckReadValue(Real, ResponsePartBounds) != 0 ||
            CheckReadValue(Imag, ResponsePartBounds) != 0) {
            Result = ERR_FILEFORMAT;
            break;
        }
        Resp[Bin] = COMPLEX(Real, Imag);
    }
    GlobalUnlock(hResp);
    return Result;
}

}  // namespace

// ---- The driver block -------------------------------------------------------------------------------

ERR TransferDriverInfoFromMemToFile(FILE* SaveFile, DRIVERINFO* lpDriverInfo) {
    std::string Line = "DRIVERNAME: ";
    AppendField(Line, lpDriverInfo->cName, sizeof lpDriverInfo->cName);
    PutFileLine(SaveFile, Line);

    Line = "POSITION: ";
    AppendFixed(Line, lpDriverInfo->posPosition.fX);
    Line += ' ';
    AppendFixed(Line, lpDriverInfo->posPosition.fY);
    Line += ' ';
    AppendFixed(Line, lpDriverInfo->posPosition.fZ);
    PutFileLine(SaveFile, Line);

    Line = "DIAMETER: ";
    AppendFixed(Line, lpDriverInfo->diamDiameter.fTrue);
    Line += ' ';
    AppendFixed(Line, lpDriverInfo->diamDiameter.fEffective);
    PutFileLine(SaveFile, Line);

    PutFixedLine(SaveFile, "RELEFFICIENCY: ", lpDriverInfo->fRelEfficiency);
    // Must come before the responses: the reader decides from this value how many response lines
    // to expect.
    PutUnsignedLine(SaveFile, "DRIVERFLAGS: ", lpDriverInfo->dwFlags);

    Line = "XOVERIMPTITLE: ";
    AppendField(Line, lpDriverInfo->cXOverImpTitle, sizeof lpDriverInfo->cXOverImpTitle);
    PutFileLine(SaveFile, Line);
    Line = "DRIVERIMPTITLE: ";
    AppendField(Line, lpDriverInfo->cDriverImpTitle, sizeof lpDriverInfo->cDriverImpTitle);
    PutFileLine(SaveFile, Line);

    // Crossover low, crossover high, driver low, driver high: the reader fills its filters in this
    // same order.
    PutFilter(SaveFile, lpDriverInfo->filtXOverLo);
    PutFilter(SaveFile, lpDriverInfo->filtXOverHi);
    PutFilter(SaveFile, lpDriverInfo->filtDriverLo);
    PutFilter(SaveFile, lpDriverInfo->filtDriverHi);

    ERR Result = 0;
    // Response lines have no key, so only the flags and this order, crossover before driver, tell
    // the two arrays apart. With both measured, 512 lines follow the filters.
    if (XOverRespMeasured(lpDriverInfo->dwFlags))
        Result = PutResponse(SaveFile, lpDriverInfo->hXOverFreqResp);
    // A crossover response that could not be locked wrote no lines; adding the driver's lines
    // after it would put them where the crossover's belong.
    if (Result == 0 && DriverRespMeasured(lpDriverInfo->dwFlags))
        Result = PutResponse(SaveFile, lpDriverInfo->hDriverFreqResp);
    return Result;
}

ERR TransferDriverInfoFromFileToMem(FILE* OpenFile, DRIVERINFO* lpDriverInfo) {
    // Values go straight into the caller's record as they are read, and only the filter groups are
    // buffered. The three response handles must already refer to allocated arrays, as nothing here
    // allocates them.
    DRIVERINFO& Info = *lpDriverInfo;
    char Line[LINECHARS];
    LINESCAN Scan;

    if (!ReadWordLine(OpenFile, "DRIVERNAME:", Info.cName, sizeof Info.cName))
        return ERR_FILEFORMAT;

    if (!ReadScanLine(OpenFile, Line, "POSITION:", &Scan)) return ERR_FILEFORMAT;
    ScanFloat(&Scan, &Info.posPosition.fX);
    ScanFloat(&Scan, &Info.posPosition.fY);
    ScanFloat(&Scan, &Info.posPosition.fZ);
    if (!ScanNumbersAccepted(&Scan, Line, 0)) return ERR_FILEFORMAT;
    // Checked after the whole line has been accepted, so a malformed line is refused as such
    // before its values are judged. The loop runs over copies; the record already holds the
    // numbers.
    for (float Coordinate : {Info.posPosition.fX, Info.posPosition.fY, Info.posPosition.fZ})
        if (CheckReadValue(Coordinate, DriverPositionBounds) != 0) return ERR_FILEFORMAT;

    if (!ReadScanLine(OpenFile, Line, "DIAMETER:", &Scan)) return ERR_FILEFORMAT;
    ScanFloat(&Scan, &Info.diamDiameter.fTrue);
    ScanFloat(&Scan, &Info.diamDiameter.fEffective);
    if (!ScanNumbersAccepted(&Scan, Line, 0)) return ERR_FILEFORMAT;
    for (float Diameter : {Info.diamDiameter.fTrue, Info.diamDiameter.fEffective})
        if (CheckReadValue(Diameter, DiameterBounds) != 0) return ERR_FILEFORMAT;

    if (!ReadFloatLine(OpenFile, "RELEFFICIENCY:", &Info.fRelEfficiency) ||
        CheckReadValue(Info.fRelEfficiency, SensitivityBounds) != 0)
        return ERR_FILEFORMAT;
    // A value of 33 is 0x21: the crossover response is calculated below and the driver response is
    // read from 256 lines. It is stored before the filters but acted on only after them, because
    // the calculation needs their settings.
    if (!ReadDwordLine(OpenFile, "DRIVERFLAGS:", &Info.dwFlags)) return ERR_FILEFORMAT;
    if (!ReadWordLine(OpenFile, "XOVERIMPTITLE:", Info.cXOverImpTitle, sizeof Info.cXOverImpTitle))
        return ERR_FILEFORMAT;
    if (!ReadWordLine(OpenFile, "DRIVERIMPTITLE:", Info.cDriverImpTitle,
                      sizeof Info.cDriverImpTitle))
        return ERR_FILEFORMAT;

    for (FILTER* lpFilter :
         {&Info.filtXOverLo, &Info.filtXOverHi, &Info.filtDriverLo, &Info.filtDriverHi})
        if (!ReadFilter(OpenFile, lpFilter)) return ERR_FILEFORMAT;

    ERR Result = 0;
    // Calculation uses the filters just read and does not touch the file, so the position stays at
    // the first measured line, if there is one.
    if (!XOverRespMeasured(Info.dwFlags)) {
        Result = CalcRespOfFilters(Info.filtXOverLo, Info.filtXOverHi, Info.hXOverFreqResp);
        if (Result != 0) return Result;
    }
    if (!DriverRespMeasured(Info.dwFlags)) {
        Result = CalcRespOfFilters(Info.filtDriverLo, Info.filtDriverHi, Info.hDriverFreqResp);
        if (Result != 0) return Result;
    }
    // Declared outside both reads so that the driver response continues from the last crossover
    // values.
    float Real = 0.0f;
    float Imag = 0.0f;
    if (XOverRespMeasured(Info.dwFlags)) {
        Result = ReadResponse(OpenFile, Info.hXOverFreqResp, Real, Imag);
        if (Result != 0) return Result;
    }
    if (DriverRespMeasured(Info.dwFlags)) {
        Result = ReadResponse(OpenFile, Info.hDriverFreqResp, Real, Imag);
        if (Result != 0) return Result;
    }
    // Has to be last: it combines the driver and crossover arrays, and both are complete only now,
    // whether calculated or read.
    return Convolve(Info.hDriverFreqResp, Info.hXOverFreqResp, Info.hTotalFreqResp);
}

// ---- Import and export --------------------------------------------------------------------------------

ERR ImportDriverFromFile(HWND hWnd, HGLOBAL hDriverInfo) {
    const ERR Step = RunFileDialogStep(hWnd, ImportDriverSetup, szName, nullptr, 0);
    if (Step != 0) return Step;  // cancelled, or the failure was shown
    ERR Result = 0;
    // Opened before the record is locked, so a file that cannot be opened leaves the driver
    // untouched and no lock to release.
    FILE* OpenFile = OpenReadFile(szName, &Result);
    if (OpenFile == nullptr) return Result;
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    if (lpDriverInfo == nullptr) {
        std::fclose(OpenFile);
        return ERR_DRIVERLOCK;
    }
    // The read runs between BeginReadPlace and EndReadPlace, so that a refusal can be reported
    // with its file, line and key. EndReadPlace takes the reader's code and returns the one passed
    // on to the caller.
    BeginReadPlace(OpenFile, szName);
    Result = EndReadPlace(TransferDriverInfoFromFileToMem(OpenFile, lpDriverInfo));
    GlobalUnlock(hDriverInfo);
    std::fclose(OpenFile);
    return Result;
}

ERR ExportDriverToFile(HWND hWnd, HGLOBAL hDriverInfo) {
    const ERR Step = RunFileDialogStep(hWnd, ExportDriverSetup, szName, nullptr, 0);
    if (Step != 0) return Step;  // cancelled, or the failure was shown
    SAVEFILE Save;
    // Whatever code BeginSaveFile gives, the caller sees ERR_FILEOPEN.
    if (BeginSaveFile(szName, &Save) != 0) return ERR_FILEOPEN;
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    // Once the save has begun, each way out goes through EndSaveFile with the outcome so far; a
    // plain return would leave the temporary file unfinished.
    if (lpDriverInfo == nullptr) return EndSaveFile(&Save, ERR_DRIVERLOCK);
    const ERR Result = TransferDriverInfoFromMemToFile(Save.File, lpDriverInfo);
    // The record is needed only while its lines are written, so it is unlocked before the file is
    // completed. EndSaveFile has the final word, since a write error shows up only there.
    GlobalUnlock(hDriverInfo);
    return EndSaveFile(&Save, Result);
}
