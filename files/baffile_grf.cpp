// Graph files: the graph block, written and read by the same two routines that project files
// embed, and the export and import of a single graph.
#include <cstdio>
#include <cstring>
#include <string>

#include "files/baffile_text.h"
#include "include/baffle.h"
#include "platform/windows.h"

namespace {

const FILEDIALOGSETUP ImportGraphSetup = {
    FALSE, "Import Graph",
    "Overlay Files (*.ovl)\0*.ovl\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", "*.ovl",
    "grf"};
const FILEDIALOGSETUP ExportGraphSetup = {
    TRUE, "Export Graph",
    "Overlay Files (*.ovl)\0*.ovl\0Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0", "*.ovl",
    "grf"};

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

// Unlocks and frees what the reader obtained, so that a failed read leaves the slot empty.
ERR DiscardGraph(UINT OLay, HGLOBAL hGraphInfo, HGLOBAL hDataSet, ERR Result) {
    if (hDataSet != 0) GlobalUnlock(hDataSet);
    if (hGraphInfo != 0) GlobalUnlock(hGraphInfo);
    FreeGraphInfoHndl(OLay);
    return Result;
}

}  // namespace

// ---- The graph block ---------------------------------------------------------------------------------

ERR TransferGraphInfoFromMemToFile(FILE* SaveFile, GRAPHINFO* lpGraphInfo) {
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
        if (Data == nullptr) return 200;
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
    char Name[16] = "";
    DWORD dwType = 0;
    DWORD dwFlags = 0;
    float fMin = 0.0f;
    float fMax = 0.0f;
    UINT uNumDataSets = 0;
    if (!ReadWordLine(OpenFile, "GRAPHNAME:", Name, sizeof Name)) return 501;
    if (!ReadDwordLine(OpenFile, "TYPE:", &dwType)) return 501;
    if (!ReadDwordLine(OpenFile, "FLAGS:", &dwFlags)) return 501;
    if (!ReadFloatLine(OpenFile, "MIN:", &fMin)) return 501;
    if (!ReadFloatLine(OpenFile, "MAX:", &fMax)) return 501;
    if (!ReadUintLine(OpenFile, "NUMDATASETS:", &uNumDataSets)) return 501;
    // The graph store takes only what a calculation could have made.
    if (!KnownGraphType(dwType) || uNumDataSets < 1 || uNumDataSets > MAXDATASETS) return 501;

    const ERR Setup = SetupGraphInfoHndl(OLay, dwType, uNumDataSets, dwFlags);
    if (Setup != 0) return Setup;
    const HGLOBAL hGraphInfo = GetGraphInfoHndl(OLay);
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) return DiscardGraph(OLay, 0, 0, 203);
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
        if (Data == nullptr) return DiscardGraph(OLay, hGraphInfo, 0, 200);
        for (int j = 0; j < Points; ++j) {
            if (!ReadScanLine(OpenFile, Line, "", &Scan))
                return DiscardGraph(OLay, hGraphInfo, hDataSet, 501);
            ScanFloat(&Scan, &XRead);
            ScanLiteral(&Scan, ',');
            ScanFloat(&Scan, &Value);
            if (!ScanAccepted(&Scan)) return DiscardGraph(OLay, hGraphInfo, hDataSet, 501);
            Data[j] = Value;
        }
        if (!ReadScanLine(OpenFile, Line, "CURVEINFO:", &Scan))
            return DiscardGraph(OLay, hGraphInfo, hDataSet, 501);
        ScanFloat(&Scan, &lpGraphInfo->fCurveInfo[n][0]);
        ScanFloat(&Scan, &lpGraphInfo->fCurveInfo[n][1]);
        if (!ScanAccepted(&Scan)) return DiscardGraph(OLay, hGraphInfo, hDataSet, 501);
        GlobalUnlock(hDataSet);
    }
    GlobalUnlock(hGraphInfo);
    return 0;
}

// ---- Export and import --------------------------------------------------------------------------------

ERR ExportGraphToFile(HWND hWnd, HGLOBAL hGraphInfo) {
    if (RunFileDialogStep(hWnd, ExportGraphSetup, szName, nullptr, 0) != 0) return 1;
    SAVEFILE Save;
    if (BeginSaveFile(szName, &Save) != 0) return 500;
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) return EndSaveFile(&Save, 203);
    const ERR Result = TransferGraphInfoFromMemToFile(Save.File, lpGraphInfo);
    GlobalUnlock(hGraphInfo);
    return EndSaveFile(&Save, Result);
}

ERR ImportGraphFromFile(HWND hWnd, UINT OLay) {
    if (RunFileDialogStep(hWnd, ImportGraphSetup, szName, nullptr, 0) != 0) return 1;
    FILE* OpenFile = std::fopen(szName, "r");
    if (OpenFile == nullptr) return 500;
    const ERR Result = TransferGraphInfoFromFileToMem(OpenFile, OLay);
    std::fclose(OpenFile);
    return Result;
}
