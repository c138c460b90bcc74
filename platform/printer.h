// Printer configuration: the default-printer entry of the profile, printer driver modules
// with their "ExtDeviceMode" set-up entry, and the DEVMODE record they work on.
//
// The profile entry (section "windows", key "device") reads "device,driver,port". It names the
// system's default printer (driver "QTPRINT", port the printer's name), or, when the system
// has none, a PDF file printer ("PDF File,PDFFILE,FILE:") that asks for the file name when a job
// starts. A driver module is "<system directory>\<driver>.DRV"; LoadLibrary gives a handle
// of 32 or more for a known driver. Its "ExtDeviceMode" shows Qt's printer set-up dialog
// working on the DEVMODE (orientation, copies, and the PDF file of the PDF printer).
// Nothing is written to the system's configuration.
//
// A printer context draws at 300 dpi, or at the dmPrintQuality of its DEVMODE (dots per inch,
// 72 to 1200, when DM_PRINTQUALITY is set); pixels are square. A PDF job writes a temporary file
// beside the chosen one and puts it in place only at ENDDOC, once the file is complete: a job
// that fails (a full disk) or is abandoned leaves the old file as it was, and ENDDOC says so.
#pragma once

#include "wintypes.h"

#define CCHDEVICENAME 32

#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY

#define DM_ORIENTATION 0x0000001L
#define DM_COPIES 0x0000100L
#define DM_PRINTQUALITY 0x0000400L
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

struct tagDEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    UINT dmSpecVersion;
    UINT dmDriverVersion;
    UINT dmSize;
    UINT dmDriverExtra;
    DWORD dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
};
typedef tagDEVMODE DEVMODE;
typedef DEVMODE* LPDEVMODE;

// The driver's set-up entry: shows the set-up for device/port starting from lpdmInput and
// writes the choices into lpdmOutput (modes DM_PROMPT | DM_COPY | DM_MODIFY); IDOK or IDCANCEL.
typedef int (*LPFNDEVMODE)(HWND hwnd, HMODULE hDriver, LPDEVMODE lpdmOutput, LPSTR lpszDevice,
                           LPSTR lpszPort, LPDEVMODE lpdmInput, LPSTR lpszProfile, UINT wMode);

// Copies the entry (or lpszDefault when there is none) into lpszReturnBuffer, at most cbReturnBuffer - 1
// characters and a 0; returns the length.
int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault,
                     LPSTR lpszReturnBuffer, int cbReturnBuffer);
// A printer driver module: >= 32 on success, 2 (file not found) for an unknown driver.
HMODULE LoadLibrary(LPCSTR lpszLibFileName);
void FreeLibrary(HMODULE hModule);
// "ExtDeviceMode" of a loaded driver (cast to LPFNDEVMODE), NULL otherwise.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpszProcName);
// The file that the PDF file printer's "Print to File" question proposes (its folder and
// name) for the jobs that follow; NULL or "" proposes none.
void SetPrintFileProposal(LPCSTR lpszPath);
