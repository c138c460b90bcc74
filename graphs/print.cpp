// Printer: the default printer from the system profile, its driver's set-up dialog, the
// settings chosen there kept for the run, one printer surface at a time for the graphs, and
// what a printed graph carries besides: its job name, the page's corner note, paper colours.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "graphs/graphs.h"
#include "include/test_hooks.h"
#include "platform/windows.h"

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
HDC hPrinterDC = 0;       // the surface handed out, 0 when none
BOOL bPrinterSetupPending = 1;  // until a set-up has run, the first print opens it
char szPrinter[64];       // "device,driver,port", split in place
char* szDevice = nullptr;
char* szDriver = nullptr;
char* szOutput = nullptr;
char szSysDir[128];
char szFullDriver[256];
HMODULE hDriver = 0;
LPFNDEVMODE lpfnDevMode = nullptr;
DEVMODE DevMode{};        // the user's choices; all zero until the first set-up

std::string PrintedProjectFile;  // "" for a project not saved yet

// The set-up entry, asked to prompt, copy the result out and start from the record given.
constexpr UINT SETUPMODE = DM_PROMPT | DM_COPY | DM_MODIFY;

// Reads the default printer entry and splits it at its commas. An entry without a device,
// driver or port (none set, or cut short by the buffer) cannot name a printer: false.
bool ReadPrinterEntry() {
    szDevice = szDriver = szOutput = nullptr;
    GetProfileString("windows", "device", "", szPrinter, sizeof szPrinter);
    char* Comma = std::strchr(szPrinter, ',');
    if (Comma == nullptr) return false;
    *Comma = 0;
    char* Driver = Comma + 1;
    Comma = std::strchr(Driver, ',');
    if (Comma == nullptr) return false;
    *Comma = 0;
    char* Output = Comma + 1;
    // A port list ("LPT1:,LPT2:") names the first port.
    Comma = std::strchr(Output, ',');
    if (Comma != nullptr) *Comma = 0;
    if (szPrinter[0] == 0 || Driver[0] == 0 || Output[0] == 0) return false;
    szDevice = szPrinter;
    szDriver = Driver;
    szOutput = Output;
    return true;
}

// The project's name: its file name without folder and extension.
std::string ProjectName() {
    std::string Name = PrintedProjectFile;
    const size_t Slash = Name.find_last_of('/');
    if (Slash != std::string::npos) Name.erase(0, Slash + 1);
    const size_t Dot = Name.find_last_of('.');
    if (Dot != std::string::npos && Dot > 0) Name.erase(Dot);
    return Name.empty() ? "Untitled" : Name;
}

const char* GraphKindTitle(DWORD dwType) {
    switch (dwType) {
        case 1: return "Amplitude Response";
        case 2: return "Phase Response";
        case 4: return "Polar Directivity";
        default: return "Directivity Vs. Frequency";
    }
}

const char* GraphKindWord(DWORD dwType) {
    switch (dwType) {
        case 1: return "amplitude";
        case 2: return "phase";
        case 4: return "polar";
        default: return "directivity";
    }
}

void CopyCut(const std::string& Text, char* lpszOut, int cbOut) {
    if (lpszOut == nullptr || cbOut <= 0) return;
    std::snprintf(lpszOut, static_cast<size_t>(cbOut), "%s", Text.c_str());
}

// Relative luminance of an sRGB colour, 0 black to 1 white.
double Luminance(int r, int g, int b) {
    auto Linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * Linear(r) + 0.7152 * Linear(g) + 0.0722 * Linear(b);
}

// The contrast that text needs to be read easily; lines get the same, so that a curve is as
// clear as its label.
constexpr double PAPERCONTRAST = 4.5;

bool ReadsOnWhite(int r, int g, int b) {
    return 1.05 / (Luminance(r, g, b) + 0.05) >= PAPERCONTRAST;
}

}  // namespace

ERR SetPrintedProjectFile(LPCSTR lpszPath) {
    PrintedProjectFile = lpszPath != nullptr ? lpszPath : "";
    return 0;
}

void GetPrintJobName(DWORD dwType, char* lpszName, int cbName) {
    CopyCut(ProjectName() + " - " + GraphKindTitle(dwType), lpszName, cbName);
}

void GetPrintFileProposal(DWORD dwType, char* lpszPath, int cbPath) {
    std::string Folder;
    const size_t Slash = PrintedProjectFile.find_last_of('/');
    if (Slash != std::string::npos) Folder = PrintedProjectFile.substr(0, Slash + 1);
    CopyCut(Folder + ProjectName() + "-" + GraphKindWord(dwType) + ".pdf", lpszPath, cbPath);
}

int StartGraphPrintJob(HDC hDC, DWORD dwType) {
    char szDocName[160];
    GetPrintJobName(dwType, szDocName, sizeof szDocName);
    char szProposal[1024];
    GetPrintFileProposal(dwType, szProposal, sizeof szProposal);
    SetPrintFileProposal(szProposal);
    return Escape(hDC, STARTDOC, static_cast<int>(std::strlen(szDocName)), szDocName, nullptr);
}

ERR EndGraphPrintJob(HDC hDC) {
    // Which design and when, for a page found on the printer later.
    std::string File = PrintedProjectFile;
    const size_t Slash = File.find_last_of('/');
    if (Slash != std::string::npos) File.erase(0, Slash + 1);
    if (File.empty()) File = "Untitled";
    char szDate[32] = "";
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    if (localtime_r(&Now, &Local) != nullptr) std::strftime(szDate, sizeof szDate, "%Y-%m-%d", &Local);
    const std::string Note = File + "   " + szDate;
    SetMapMode(hDC, MM_TEXT);
    SetViewportOrg(hDC, 0, 0);
    SetTextAlign(hDC, TA_RIGHT | TA_BOTTOM);
    SetTextColor(hDC, RGB(0, 0, 0));
    TextOut(hDC, GetDeviceCaps(hDC, HORZRES), GetDeviceCaps(hDC, VERTRES), Note.c_str(),
            static_cast<int>(Note.size()));
    const bool bPaged = Escape(hDC, NEWFRAME, 0, nullptr, nullptr) >= 0;
    const bool bWritten = Escape(hDC, ENDDOC, 0, nullptr, nullptr) >= 0;
    return bPaged && bWritten ? 0 : ERR_PRINTWRITE;
}

COLORREF PaperColor(COLORREF Colour) {
    const int r = GetRValue(Colour), g = GetGValue(Colour), b = GetBValue(Colour);
    if (ReadsOnWhite(r, g, b)) return Colour;
    // Scaled towards black, channel ratios (the hue) kept, to the lightest shade that reads.
    for (int Shade = 254; Shade > 0; --Shade) {
        const int rs = r * Shade / 255, gs = g * Shade / 255, bs = b * Shade / 255;
        if (ReadsOnWhite(rs, gs, bs)) return RGB(rs, gs, bs);
    }
    return RGB(0, 0, 0);
}

BOOL IsPaperDC(HDC hDC) { return GetDeviceCaps(hDC, TECHNOLOGY) == DT_RASPRINTER; }

ERR SetupPrinterGlobals() {
    hDriver = 0;
    if (!ReadPrinterEntry()) return ERR_PRINTERDRIVER;
    GetSystemDirectory(szSysDir, sizeof szSysDir);
    std::snprintf(szFullDriver, sizeof szFullDriver, "%s\\%s.DRV", szSysDir, szDriver);
    const HMODULE hLoaded = LoadLibrary(szFullDriver);
    if (hLoaded < 32) return ERR_PRINTERDRIVER;
    hDriver = hLoaded;
    return 0;
}

ERR FreePrinterGlobals() {
    if (hDriver >= 32) FreeLibrary(hDriver);
    hDriver = 0;
    lpfnDevMode = nullptr;
    return 0;
}

ERR RunPrinterSetup(HWND hWnd) {
    const ERR Result = SetupPrinterGlobals();
    if (Result != 0) return Result;

    if (bPrinterSetupPending) {
        bPrinterSetupPending = 0;
        // What the graphs need: landscape, one copy.
        DevMode = DEVMODE{};
        std::strncpy(DevMode.dmDeviceName, szDevice, sizeof DevMode.dmDeviceName - 1);
        DevMode.dmSpecVersion = 0x030A;
        DevMode.dmDriverVersion = 0;
        DevMode.dmSize = sizeof(DEVMODE);
        DevMode.dmDriverExtra = 0;
        DevMode.dmFields = 0x7F1F;
        DevMode.dmOrientation = DMORIENT_LANDSCAPE;
        DevMode.dmCopies = 1;
    }

    // Through the generic function pointer type: the entry's own type is not the one
    // GetProcAddress is declared with.
    lpfnDevMode = reinterpret_cast<LPFNDEVMODE>(
        reinterpret_cast<void (*)()>(GetProcAddress(hDriver, "ExtDeviceMode")));
    if (lpfnDevMode != nullptr) {
        // Cancel leaves the record as it was; the answer needs no handling.
        lpfnDevMode(hWnd, hDriver, &DevMode, szDevice, szOutput, &DevMode, nullptr, SETUPMODE);
    }
    FreePrinterGlobals();
    return 0;
}

HDC GetPrinterDC(HWND hWnd) {
    QV_ASSERT(!hPrinterDC);
    if (bPrinterSetupPending) RunPrinterSetup(hWnd);
    if (!ReadPrinterEntry()) return 0;
    hPrinterDC = CreateDC(szDriver, szDevice, szOutput, &DevMode);
    return hPrinterDC;
}

ERR FreePrinterDC() {
    if (hPrinterDC != 0) DeleteDC(hPrinterDC);
    hPrinterDC = 0;
    return 0;
}

ERR ResetPrinterSetup() {
    QV_ASSERT(!hPrinterDC);
    bPrinterSetupPending = 1;
    DevMode = DEVMODE{};
    return 0;
}
