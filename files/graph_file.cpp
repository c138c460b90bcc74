// Graph files: the graph block, written and read by the same two routines that project files
// embed, and the export and import of a single graph.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "files/files.h"
#include "files/text_rules.h"
#include "include/valuebounds.h"
#include "model/model.h"
#include "platform/windows.h"

namespace {

// A name typed without extension gets grf, so the first filter shows every extension a graph
// is written with; an exported graph must not seem missing when it is imported again.
constexpr char GraphFileFilter[] =
    "Graph Files (*.ovl;*.grf;*.txt)\0*.ovl;*.grf;*.txt\0Overlay Files (*.ovl)\0*.ovl\0"
    "Exported Graphs (*.grf)\0*.grf\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0";
const FILEDIALOGSETUP ImportGraphSetup = {FALSE, "Import Graph", GraphFileFilter,
                                          "*.ovl;*.grf;*.txt", "grf", "graph"};
const FILEDIALOGSETUP ExportGraphSetup = {TRUE, "Export Graph", GraphFileFilter,
                                          "*.ovl;*.grf;*.txt", "grf", "graph"};

// The graph name "Current Graph" belongs to the current graph's line; an imported graph of that
// name is called after its file.
constexpr char szCurrentGraphName[] = "Current Graph";

// A graph name as the reader keeps it: 15 characters and the terminator.
constexpr size_t GRAPHNAMECHARS = 16;

// The kinds of graph a calculation makes; the graph store accepts no other.
bool KnownGraphType(DWORD dwType) {
    return dwType == 1 || dwType == 2 || dwType == 4 || dwType == 8;
}

// Values per data set: one per degree of a polar sweep, else one per frequency bin.
int DataPoints(DWORD dwType) { return dwType == 4 ? 180 : FREQDIVISIONS; }

// The x value of line j, for the reader of the file only.
double XValue(DWORD dwType, int j) {
    if (dwType == 4) return j * 180.0 / 180 + (-90.0);
    return GetBinFreq(static_cast<DWORD>(j));
}

// The name line as the writer writes it: the key, one blank, then the name whole, blanks
// included, up to the line end; cut to the field. FALSE for a missing line or another key.
BOOL ReadGraphNameLine(FILE* File, char* lpName, size_t cbName) {
    char Line[LINECHARS];
    LINESCAN Scan;
    if (!ReadScanLine(File, Line, "GRAPHNAME:", &Scan) || Scan.iState == SCAN_FAILED)
        return FALSE;
    const char* Name = Scan.lpNext;
    if (*Name == ' ') ++Name;
    const size_t Length = std::min(std::strcspn(Name, "\r\n"), cbName - 1);
    std::memcpy(lpName, Name, Length);
    lpName[Length] = '\0';
    return TRUE;
}

// Unlocks and frees what the reader obtained, so that a failed read leaves the slot empty.
ERR DiscardGraph(UINT OLay, HGLOBAL hGraphInfo, HGLOBAL hDataSet, ERR Result) {
    if (hDataSet != 0) GlobalUnlock(hDataSet);
    if (hGraphInfo != 0) GlobalUnlock(hGraphInfo);
    FreeGraphInfoHndl(OLay);
    return Result;
}

// An imported graph named "Current Graph" would stand beside the current graph's line under the
// same name: it takes its file's name without folder and extension instead, cut to what the
// reader keeps of a name. 0, or 203 with the slot freed.
ERR NameAfterFileIfCurrent(UINT OLay, const char* lpszPath) {
    const HGLOBAL hGraphInfo = GetGraphInfoHndl(OLay);
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) return DiscardGraph(OLay, 0, 0, ERR_GRAPHLOCK);
    if (std::strcmp(lpGraphInfo->cName, szCurrentGraphName) == 0) {
        std::string_view Base(lpszPath);
        const size_t Folder = Base.find_last_of('/');
        if (Folder != std::string_view::npos) Base.remove_prefix(Folder + 1);
        const size_t Dot = Base.find_last_of('.');
        if (Dot != std::string_view::npos && Dot > 0) Base = Base.substr(0, Dot);
        Base = Base.substr(0, GRAPHNAMECHARS - 1);
        std::memcpy(lpGraphInfo->cName, Base.data(), Base.size());
        lpGraphInfo->cName[Base.size()] = '\0';
    }
    GlobalUnlock(hGraphInfo);
    return 0;
}

}  // namespace

// ---- The graph block ---------------------------------------------------------------------------------

ERR TransferGraphInfoFromMemToFile(FILE* SaveFile, GRAPHINFO* lpGraphInfo) {
    // An infinity or a NaN would be written as "inf" or "nan", which no reader takes back:
    // every value is checked before its line is written, and the graph is refused whole.
    const UINT Sets = lpGraphInfo->uNumDataSets < MAXDATASETS ? lpGraphInfo->uNumDataSets
                                                              : MAXDATASETS;
    if (!std::isfinite(lpGraphInfo->fMin) || !std::isfinite(lpGraphInfo->fMax))
        return ERR_GRAPHNOTFINITE;
    for (UINT n = 0; n < Sets; ++n)
        if (!std::isfinite(lpGraphInfo->fCurveInfo[n][0]) ||
            !std::isfinite(lpGraphInfo->fCurveInfo[n][1]))
            return ERR_GRAPHNOTFINITE;

    std::string Line = "GRAPHNAME: ";
    AppendField(Line, lpGraphInfo->cName, sizeof lpGraphInfo->cName);
    PutFileLine(SaveFile, Line);
    Line = "TYPE: ";
    AppendUnsigned(Line, lpGraphInfo->dwType);
    PutFileLine(SaveFile, Line);
    Line = "FLAGS: ";
    AppendUnsigned(Line, lpGraphInfo->dwFlags);
    PutFileLine(SaveFile, Line);
    Line = "MIN: ";
    AppendFixed(Line, lpGraphInfo->fMin);
    PutFileLine(SaveFile, Line);
    Line = "MAX: ";
    AppendFixed(Line, lpGraphInfo->fMax);
    PutFileLine(SaveFile, Line);
    Line = "NUMDATASETS: ";
    AppendUnsigned(Line, lpGraphInfo->uNumDataSets);
    PutFileLine(SaveFile, Line);

    const int Points = DataPoints(lpGraphInfo->dwType);
    for (UINT n = 0; n < lpGraphInfo->uNumDataSets && n < MAXDATASETS; ++n) {
        const HGLOBAL hDataSet = lpGraphInfo->hDataSet[n];
        const auto* Data = static_cast<const float*>(GlobalLock(hDataSet));
        if (Data == nullptr) return ERR_GRAPHDATALOCK;
        for (int j = 0; j < Points; ++j) {
            if (!std::isfinite(Data[j])) {
                GlobalUnlock(hDataSet);
                return ERR_GRAPHNOTFINITE;
            }
        }
        for (int j = 0; j < Points; ++j) {
            Line.clear();
            AppendFixed(Line, XValue(lpGraphInfo->dwType, j), 1);
            Line += ',';
            AppendFixed(Line, Data[j]);
            PutFileLine(SaveFile, Line);
        }
        GlobalUnlock(hDataSet);
        Line = "CURVEINFO: ";
        AppendFixed(Line, lpGraphInfo->fCurveInfo[n][0]);
        Line += ' ';
        AppendFixed(Line, lpGraphInfo->fCurveInfo[n][1]);
        PutFileLine(SaveFile, Line);
    }
    return 0;
}

ERR TransferGraphInfoFromFileToMem(FILE* OpenFile, UINT OLay) {
    char Name[GRAPHNAMECHARS] = "";
    DWORD dwType = 0;
    DWORD dwFlags = 0;
    float fMin = 0.0f;
    float fMax = 0.0f;
    UINT uNumDataSets = 0;
    if (!ReadGraphNameLine(OpenFile, Name, sizeof Name)) return ERR_FILEFORMAT;
    if (!ReadDwordLine(OpenFile, "TYPE:", &dwType)) return ERR_FILEFORMAT;
    // The graph store takes only what a calculation could have made.
    if (!KnownGraphType(dwType)) {
        NoteReadFault(std::to_string(dwType) + " is not a graph type: 1, 2, 4 or 8");
        return ERR_FILEFORMAT;
    }
    if (!ReadDwordLine(OpenFile, "FLAGS:", &dwFlags)) return ERR_FILEFORMAT;
    if (!ReadFloatLine(OpenFile, "MIN:", &fMin) || CheckReadValue(fMin, GraphValueBounds) != 0)
        return ERR_FILEFORMAT;
    if (!ReadFloatLine(OpenFile, "MAX:", &fMax) || CheckReadValue(fMax, GraphValueBounds) != 0)
        return ERR_FILEFORMAT;
    if (!ReadUintLine(OpenFile, "NUMDATASETS:", &uNumDataSets)) return ERR_FILEFORMAT;
    if (uNumDataSets < 1 || uNumDataSets > MAXDATASETS) {
        NoteReadFault(std::to_string(uNumDataSets) + " is out of range: 1 to 8");
        return ERR_FILEFORMAT;
    }

    const ERR Setup = SetupGraphInfoHndl(OLay, dwType, uNumDataSets, dwFlags);
    if (Setup != 0) return Setup;
    const HGLOBAL hGraphInfo = GetGraphInfoHndl(OLay);
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) return DiscardGraph(OLay, 0, 0, ERR_GRAPHLOCK);
    std::memcpy(lpGraphInfo->cName, Name, sizeof Name);
    lpGraphInfo->dwType = dwType;
    lpGraphInfo->dwFlags = dwFlags;
    lpGraphInfo->fMin = fMin;
    lpGraphInfo->fMax = fMax;
    lpGraphInfo->uNumDataSets = uNumDataSets;

    const int Points = DataPoints(dwType);
    char Line[LINECHARS];
    LINESCAN Scan;
    // A line without its data value stores the data line's value before it, across the sets
    // too; the block's first line without one stores 0.
    float XRead = 0.0f;
    float Value = 0.0f;
    for (UINT n = 0; n < uNumDataSets; ++n) {
        const HGLOBAL hDataSet = lpGraphInfo->hDataSet[n];
        auto* Data = static_cast<float*>(GlobalLock(hDataSet));
        if (Data == nullptr) return DiscardGraph(OLay, hGraphInfo, 0, ERR_GRAPHDATALOCK);
        for (int j = 0; j < Points; ++j) {
            if (!ReadScanLine(OpenFile, Line, "", &Scan))
                return DiscardGraph(OLay, hGraphInfo, hDataSet, ERR_FILEFORMAT);
            ScanFloat(&Scan, &XRead);
            ScanLiteral(&Scan, ',');
            ScanFloat(&Scan, &Value);
            if (!ScanNumbersAccepted(&Scan, Line, 1) ||
                CheckReadValue(Value, GraphValueBounds) != 0)
                return DiscardGraph(OLay, hGraphInfo, hDataSet, ERR_FILEFORMAT);
            Data[j] = Value;
        }
        if (!ReadScanLine(OpenFile, Line, "CURVEINFO:", &Scan))
            return DiscardGraph(OLay, hGraphInfo, hDataSet, ERR_FILEFORMAT);
        ScanFloat(&Scan, &lpGraphInfo->fCurveInfo[n][0]);
        ScanFloat(&Scan, &lpGraphInfo->fCurveInfo[n][1]);
        if (!ScanNumbersAccepted(&Scan, Line, 0) ||
            CheckReadValue(lpGraphInfo->fCurveInfo[n][0], GraphValueBounds) != 0 ||
            CheckReadValue(lpGraphInfo->fCurveInfo[n][1], GraphValueBounds) != 0)
            return DiscardGraph(OLay, hGraphInfo, hDataSet, ERR_FILEFORMAT);
        GlobalUnlock(hDataSet);
    }
    GlobalUnlock(hGraphInfo);
    return 0;
}

// ---- Export and import --------------------------------------------------------------------------------

ERR ExportGraphToFile(HWND hWnd, HGLOBAL hGraphInfo) {
    const ERR Step = RunFileDialogStep(hWnd, ExportGraphSetup, szName, nullptr, 0);
    if (Step != 0) return Step;  // cancelled, or the failure was shown
    SAVEFILE Save;
    if (BeginSaveFile(szName, &Save) != 0) return ERR_FILEOPEN;
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) return EndSaveFile(&Save, ERR_GRAPHLOCK);
    const ERR Result = TransferGraphInfoFromMemToFile(Save.File, lpGraphInfo);
    GlobalUnlock(hGraphInfo);
    return EndSaveFile(&Save, Result);
}

ERR ImportGraphFromFile(HWND hWnd, UINT OLay) {
    const ERR Step = RunFileDialogStep(hWnd, ImportGraphSetup, szName, nullptr, 0);
    if (Step != 0) return Step;  // cancelled, or the failure was shown
    ERR Result = 0;
    FILE* OpenFile = OpenReadFile(szName, &Result);
    if (OpenFile == nullptr) return Result;
    BeginReadPlace(OpenFile, szName);
    Result = EndReadPlace(TransferGraphInfoFromFileToMem(OpenFile, OLay));
    std::fclose(OpenFile);
    if (Result == 0) Result = NameAfterFileIfCurrent(OLay, szName);
    return Result;
}
