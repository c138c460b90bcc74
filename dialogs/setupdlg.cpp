// Setup dialogs: the Import Response dialog, which sets the band over which a measured response
// is normalised.
#include <cstdio>
#include <string>

#include "include/baffle.h"
#include "platform/windows.h"

namespace {

// Controls of "ImportRespDlg".
constexpr int IDC_RESPSTARTFREQ = 345;
constexpr int IDC_RESPENDFREQ = 346;
constexpr int IDC_RESPOK = 350;
constexpr int IDC_RESPCANCEL = 351;

// A frequency field as "%lu" scans it: blanks, an optional sign, then digits; anything after
// them is ignored. A value past 32 bits saturates rather than wrapping into the valid range.
// FALSE, and the value unchanged, when there is no number.
BOOL ScanFreqField(HWND hDlg, int idControl, DWORD* lpdwFreq) {
    char Text[16];
    GetDlgItemText(hDlg, idControl, Text, sizeof Text);
    const char* p = Text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    bool Negative = false;
    if (*p == '+' || *p == '-') Negative = *p++ == '-';
    if (*p < '0' || *p > '9') return FALSE;
    uint64_t Value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if ((Value = Value * 10 + static_cast<uint64_t>(*p - '0')) > 0xFFFFFFFFu) Value = 0x100000000u;
    if (Value > 0xFFFFFFFFu) Value = 0xFFFFFFFFu;
    else if (Negative && Value != 0) Value = 0x100000000u - Value;
    *lpdwFreq = static_cast<DWORD>(Value);
    return TRUE;
}

void ShowFreqField(HWND hDlg, int idControl, DWORD dwFreq) {
    SetDlgItemText(hDlg, idControl, std::to_string(dwFreq).c_str());
}

}  // namespace

// ---- Import Response ------------------------------------------------------------------------------

BOOL IMPORTRESPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM) {
    switch (wMessage) {
        case WM_INITDIALOG: {
            const ERR Result = InitImportRespDlg(hDlg);
            if (Result != 0) StdErr(hDlg, Result);
            return TRUE;
        }
        case WM_COMMAND:
            switch (wParam) {
                case IDC_RESPOK: {
                    // An out-of-range band is shown and the user corrects it in place.
                    const ERR Result = SetImportRespInfo(hDlg);
                    if (Result != 0) StdErr(hDlg, Result);
                    else EndDialog(hDlg, 1);
                    return TRUE;
                }
                case IDC_RESPCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
                default:
                    return FALSE;
            }
        default:
            return FALSE;
    }
}

ERR InitImportRespDlg(HWND hDlg) {
    const RESPFILEINFO Info = GetCurRespFileInfo();
    ShowFreqField(hDlg, IDC_RESPSTARTFREQ, Info.dwStartFreq);
    ShowFreqField(hDlg, IDC_RESPENDFREQ, Info.dwEndFreq);
    return 0;
}

ERR SetImportRespInfo(HWND hDlg) {
    RESPFILEINFO Info = GetCurRespFileInfo();
    ScanFreqField(hDlg, IDC_RESPSTARTFREQ, &Info.dwStartFreq);
    ScanFreqField(hDlg, IDC_RESPENDFREQ, &Info.dwEndFreq);
    return SetCurRespFileInfo(Info);
}
