// Printer: the default printer from the system profile, its driver's set-up dialog, the
// settings chosen there kept for the run, and one printer surface at a time for the graphs.
#include <cstdio>
#include <cstring>

#include "include/baffle.h"
#include "platform/windows.h"

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
HDC hPrinterDC = 0;       // the surface handed out, 0 when none
BOOL bFirstTime = 1;      // until a set-up has run, the first print opens it
char szPrinter[64];       // "device,driver,port", split in place
char* szDevice = nullptr;
char* szDriver = nullptr;
char* szOutput = nullptr;
char szSysDir[128];
char szFullDriver[256];
HMODULE hDriver = 0;
LPFNDEVMODE lpfnDevMode = nullptr;
DEVMODE DevMode{};        // the user's choices; all zero until the first set-up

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

}  // namespace

ERR SetupPrinterGlobals() {
    hDriver = 0;
    if (!ReadPrinterEntry()) return 600;
    GetSystemDirectory(szSysDir, sizeof szSysDir);
    std::snprintf(szFullDriver, sizeof szFullDriver, "%s\\%s.DRV", szSysDir, szDriver);
    const HMODULE hLoaded = LoadLibrary(szFullDriver);
    if (hLoaded < 32) return 600;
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

    if (bFirstTime) {
        bFirstTime = 0;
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
    if (bFirstTime) RunPrinterSetup(hWnd);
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
    bFirstTime = 1;
    DevMode = DEVMODE{};
    return 0;
}
