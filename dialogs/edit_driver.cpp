// Edit Driver dialog: a driver's name, position, diameters, sensitivity, filter sections and
// measured responses edited on the scratch slot, checked, previewed and committed; and the
// number fields every dialog of the program reads.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "dialogs/dialogs.h"
#include "engine/engine.h"
#include "files/files.h"
#include "graphs/graphs.h"
#include "include/test_hooks.h"
#include "include/valuebounds.h"
#include "model/model.h"
#include "platform/windows.h"
#include "resources/control_ids.h"
#include "resources/strings.h"

namespace {

constexpr DWORD LOWPASSSECTION = 0x20;
constexpr DWORD HIGHPASSSECTION = 0x10;

// The response selectors of the measured-response buttons.
constexpr DWORD XOVERRESP = 2;
constexpr DWORD DRIVERRESP = 1;

constexpr int FILTFIELDCHARS = 128;  // filter fields are read with up to 127 characters
constexpr int DRIVERFIELDCHARS = 128;
constexpr int TITLECHARS = 16;       // a response file title, and the preview's driver name

const char* const FilterKinds[] = {"Butterworth", "Dial-A-Q", "Flat Response"};

// The scratch slot is allocated by the first opening of the dialog in a run.
BOOL bTempDriverPending = TRUE;

// ---- Reading number fields ------------------------------------------------------------------------

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
    return p;
}

// A real as "%f" takes it: an optional sign, digits with an optional point and exponent.
// Infinities and NaN, and values beyond a double, are not numbers a user means.
bool ScanReal(const char* Text, double* lpValue) {
    const char* p = SkipBlanks(Text);
    bool Negative = false;
    if (*p == '+' || *p == '-') Negative = *p++ == '-';
    if (!(*p >= '0' && *p <= '9') && !(*p == '.' && p[1] >= '0' && p[1] <= '9')) return false;
    // from_chars reads the same digits in every locale, as the files are read.
    double Value = 0.0;
    const auto Result = std::from_chars(p, p + std::strlen(p), Value, std::chars_format::general);
    if (Result.ec != std::errc() || !std::isfinite(Value)) return false;
    *lpValue = Negative ? -Value : Value;
    return true;
}

// A whole number as "%d" or "%lu" takes it, held to [Min, Max]. A count or a frequency field
// refuses a minus sign instead of letting "%lu" wrap it: -5 Hz would pass as 4294967291 Hz.
bool ScanWhole(const char* Text, long long Min, long long Max, bool AllowMinus,
               long long* lpValue) {
    const char* p = SkipBlanks(Text);
    bool Negative = false;
    if (*p == '+' || *p == '-') {
        Negative = *p++ == '-';
        if (Negative && !AllowMinus) return false;
    }
    if (*p < '0' || *p > '9') return false;
    constexpr long long Cap = 1LL << 40;  // far beyond every field, far below overflow
    long long Value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        Value = Value * 10 + (*p - '0');
        if (Value > Cap) Value = Cap;
    }
    if (Negative) Value = -Value;
    *lpValue = Value < Min ? Min : Value > Max ? Max : Value;
    return true;
}

// A number typed with a decimal comma ("12,5", "0,25") or a thousands comma ("1,000"): read as
// scanf reads it, it would silently be 12, 0 or 1.
bool CommaInNumber(const char* Text) {
    const char* p = SkipBlanks(Text);
    if (*p == '+' || *p == '-') ++p;
    if (!(*p >= '0' && *p <= '9')) return false;
    while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
    return *p == ',' && p[1] >= '0' && p[1] <= '9';
}

constexpr char COMMAREFUSAL[] = "a number written with a decimal point (0.25, not 0,25)";

void ReadField(HWND hDlg, int idControl, int cchMax, char* Text, int cbText) {
    GetDlgItemText(hDlg, idControl, Text, cchMax < cbText ? cchMax : cbText);
}

BOOL Refuse(HWND hDlg, LPCSTR lpszField, const char* Wanted) {
    if (lpszField != nullptr) {
        char szText[256];
        std::snprintf(szText, sizeof szText, "The field \"%s\" must hold %s.", lpszField, Wanted);
        ShowInvalidEntry(hDlg, szText);
    }
    return FALSE;
}

BOOL GetWhole(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, long long Min,
              long long Max, bool AllowMinus, long long* lpValue) {
    char Text[256];
    ReadField(hDlg, idControl, cchMax, Text, sizeof Text);
    if (CommaInNumber(Text)) return Refuse(hDlg, lpszField, "a whole number without a comma");
    if (ScanWhole(Text, Min, Max, AllowMinus, lpValue)) return TRUE;
    return Refuse(hDlg, lpszField, AllowMinus ? "a whole number" : "a whole number of 0 or more");
}

// ---- Edit Driver fields ----------------------------------------------------------------------------

// What the "Invalid Entry" box calls a filter group's fields.
const char* GroupName(UINT uBaseID) {
    switch (uBaseID) {
        case XOVERLOBASE: return "XOver low-pass";
        case XOVERHIBASE: return "XOver high-pass";
        case DRIVERLOBASE: return "Driver low-pass";
        default: return "Driver high-pass";
    }
}

// The group as DlgGetFiltInfo reads it; with bTell, a field that is not a number is refused.
BOOL ReadFiltInfo(HWND hDlg, UINT uBaseID, BOOL bTell, FILTER* lpFilter) {
    FILTER Filter{};
    switch (SendDlgItemMessage(hDlg, static_cast<int>(uBaseID), CB_GETCURSEL, 0, 0)) {
        case 1: Filter.dwType = 2; break;
        case 2: Filter.dwType = 4; break;
        default: Filter.dwType = 1; break;
    }
    char szCutoff[64], szOrder[64], szQ[64];
    std::snprintf(szCutoff, sizeof szCutoff, "%s Cutoff (Hz)", GroupName(uBaseID));
    std::snprintf(szOrder, sizeof szOrder, "%s Order", GroupName(uBaseID));
    std::snprintf(szQ, sizeof szQ, "%s Q", GroupName(uBaseID));
    // Unread fields stay 0, which the filter checks refuse.
    const int Base = static_cast<int>(uBaseID);
    if (!GetDlgCountField(hDlg, Base + CUTOFFOFFSET, FILTFIELDCHARS, bTell ? szCutoff : nullptr,
                          &Filter.dwCutOffFreq) && bTell)
        return FALSE;
    if (!GetDlgCountField(hDlg, Base + ORDEROFFSET, FILTFIELDCHARS, bTell ? szOrder : nullptr,
                          &Filter.uOrder) && bTell)
        return FALSE;
    if (!GetDlgRealField(hDlg, Base + QOFFSET, FILTFIELDCHARS, bTell ? szQ : nullptr,
                         &Filter.fQ) && bTell)
        return FALSE;
    Filter.dwFlags = IsDlgButtonChecked(hDlg, Base + FLAGOFFSET) ? 1 : 0;
    *lpFilter = Filter;
    return TRUE;
}

// Reads a filter pair, checks both sections and computes their response into hResp.
ERR StoreFilterPair(HWND hDlg, UINT uLoBase, UINT uHiBase, HGLOBAL hResp) {
    FILTER filtLo{}, filtHi{};
    if (!ReadFiltInfo(hDlg, uLoBase, TRUE, &filtLo) || !ReadFiltInfo(hDlg, uHiBase, TRUE, &filtHi))
        return ERR_SHOWN;
    filtLo.dwType |= LOWPASSSECTION;
    filtHi.dwType |= HIGHPASSSECTION;
    ERR Result = CheckFilterInfo(filtLo);
    if (Result == 0) Result = CheckFilterInfo(filtHi);
    if (Result == 0) Result = CalcRespOfFilters(filtLo, filtHi, hResp);
    return Result;
}

bool CopyResponse(HGLOBAL hFrom, HGLOBAL hTo) {
    auto* lpFrom = static_cast<const COMPLEX*>(GlobalLock(hFrom));
    if (lpFrom == nullptr) return false;
    auto* lpTo = static_cast<COMPLEX*>(GlobalLock(hTo));
    if (lpTo == nullptr) {
        GlobalUnlock(hFrom);
        return false;
    }
    std::memcpy(lpTo, lpFrom, FREQDIVISIONS * sizeof(COMPLEX));
    GlobalUnlock(hTo);
    GlobalUnlock(hFrom);
    return true;
}

void SetFieldText(HWND hDlg, int idControl, const char* Format, double Value) {
    char Text[64];
    std::snprintf(Text, sizeof Text, Format, Value);
    SetDlgItemText(hDlg, idControl, Text);
}

// The first blank-delimited word of Text, at most cbWord - 1 characters; false for none.
bool FirstWord(const char* Text, char* Word, size_t cbWord) {
    const char* p = SkipBlanks(Text);
    size_t n = 0;
    while (p[n] != '\0' && p[n] != ' ' && p[n] != '\t' && p[n] != '\n' && p[n] != '\r' &&
           p[n] != '\v' && p[n] != '\f')
        ++n;
    if (n == 0) return false;
    if (n > cbWord - 1) n = cbWord - 1;
    std::memcpy(Word, p, n);
    Word[n] = '\0';
    return true;
}

// ---- Live Update --------------------------------------------------------------------------------

// The dialog whose fields are on show: the dialog filling them is not the user changing them.
HWND hShownDriverDlg = 0;

// The response on show in the preview, drawn again for the new size when the dialog is resized.
bool bPreviewShown = false;
UINT uPreviewResp = RESP_TOTAL;
void LayOutPreview(HWND hDlg);

void FieldChanged(HWND hDlg) {
    if (hDlg == hShownDriverDlg)
        SendMessage(GetMainWndHndl(), WM_COMMAND, IDM_LIVEUPDATE, MAKELPARAM(hDlg, LIVE_FIELDCHANGED));
}

// A driver's record and its three responses, as they were before a frame.
struct SAVEDDRIVER {
    DRIVERINFO Record;
    COMPLEX Resp[3][FREQDIVISIONS];
};

// Copies the driver's record and responses into or out of Saved; false (nothing copied into the
// driver) when a block cannot be locked.
bool KeepDriver(HGLOBAL hDriver, SAVEDDRIVER* lpSaved, bool bRestore) {
    auto* lpDriver = static_cast<DRIVERINFO*>(GlobalLock(hDriver));
    if (lpDriver == nullptr) return false;
    const DRIVERINFO& Handles = bRestore ? lpSaved->Record : *lpDriver;
    const HGLOBAL hResp[3] = {Handles.hXOverFreqResp, Handles.hDriverFreqResp, Handles.hTotalFreqResp};
    COMPLEX* lpResp[3] = {};
    bool bLocked = true;
    for (int i = 0; i < 3 && bLocked; ++i)
        bLocked = (lpResp[i] = static_cast<COMPLEX*>(GlobalLock(hResp[i]))) != nullptr;
    if (bLocked) {
        if (bRestore) *lpDriver = lpSaved->Record;
        else lpSaved->Record = *lpDriver;
        for (int i = 0; i < 3; ++i)
            if (bRestore) std::memcpy(lpResp[i], lpSaved->Resp[i], sizeof lpSaved->Resp[i]);
            else std::memcpy(lpSaved->Resp[i], lpResp[i], sizeof lpSaved->Resp[i]);
    }
    for (int i = 0; i < 3; ++i)
        if (lpResp[i] != nullptr) GlobalUnlock(hResp[i]);
    GlobalUnlock(hDriver);
    return bLocked;
}

// Every number field holds a number, so that storing them shows no box.
bool DriverFieldsHoldNumbers(HWND hDlg) {
    float fValue = 0.0f;
    for (int id : {IDC_POSX, IDC_POSY, IDC_POSZ, IDC_TRUEDIAM, IDC_EFFDIAM, IDC_EFFICIENCY})
        if (!GetDlgRealField(hDlg, id, DRIVERFIELDCHARS, nullptr, &fValue)) return false;
    for (UINT uBase : {XOVERLOBASE, XOVERHIBASE, DRIVERLOBASE, DRIVERHIBASE}) {
        const int Base = static_cast<int>(uBase);
        DWORD dwCutoff = 0;
        UINT uOrder = 0;
        if (!GetDlgCountField(hDlg, Base + CUTOFFOFFSET, FILTFIELDCHARS, nullptr, &dwCutoff) ||
            !GetDlgCountField(hDlg, Base + ORDEROFFSET, FILTFIELDCHARS, nullptr, &uOrder) ||
            !GetDlgRealField(hDlg, Base + QOFFSET, FILTFIELDCHARS, nullptr, &fValue))
            return false;
    }
    return true;
}

ERR StoreDriverFields(HWND hDlg);

// Live Update: the fields as OK would store them, in the driver in focus for one frame; then the
// driver gets its own record and responses back byte for byte, so Cancel leaves it as it was.
void LiveDriverFrame(HWND hDlg) {
    if (!DriverFieldsHoldNumbers(hDlg)) return;
    const UINT Driver = GetDriverInFocus();
    if (GetDriverSlotStatus(Driver) != 1) return;
    const HGLOBAL hDriver = GetDriverInfoHndl(Driver);
    static SAVEDDRIVER Saved;  // 12 KB: kept off the stack
    if (!KeepDriver(hDriver, &Saved, false)) return;
    if (StoreDriverFields(hDlg) != 0 || CopyTempDriverInfoToDriver(Driver) != 0) return;
    SendMessage(GetMainWndHndl(), WM_COMMAND, IDM_LIVEUPDATE, MAKELPARAM(hDlg, LIVE_COMPUTENOW));
    KeepDriver(hDriver, &Saved, true);
}

}  // namespace

// ---- Number fields of the dialogs ------------------------------------------------------------------

BOOL GetDlgRealField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, double* lpValue) {
    char Text[256];
    ReadField(hDlg, idControl, cchMax, Text, sizeof Text);
    if (CommaInNumber(Text)) return Refuse(hDlg, lpszField, COMMAREFUSAL);
    if (ScanReal(Text, lpValue)) return TRUE;
    return Refuse(hDlg, lpszField, "a number");
}

BOOL GetDlgRealField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, float* lpValue) {
    char Text[256];
    ReadField(hDlg, idControl, cchMax, Text, sizeof Text);
    if (CommaInNumber(Text)) return Refuse(hDlg, lpszField, COMMAREFUSAL);
    double Value = 0.0;
    if (!GetDlgRealField(hDlg, idControl, cchMax, nullptr, &Value) ||
        !std::isfinite(static_cast<float>(Value)))
        return Refuse(hDlg, lpszField, "a number");
    *lpValue = static_cast<float>(Value);
    return TRUE;
}

BOOL GetDlgWholeField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, int16_t* lpValue) {
    long long Value = 0;
    if (!GetWhole(hDlg, idControl, cchMax, lpszField, INT16_MIN, INT16_MAX, true, &Value))
        return FALSE;
    *lpValue = static_cast<int16_t>(Value);
    return TRUE;
}

BOOL GetDlgWholeField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, long* lpValue) {
    long long Value = 0;
    if (!GetWhole(hDlg, idControl, cchMax, lpszField, INT32_MIN, INT32_MAX, true, &Value))
        return FALSE;
    *lpValue = static_cast<long>(Value);
    return TRUE;
}

BOOL GetDlgCountField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, DWORD* lpValue) {
    long long Value = 0;
    if (!GetWhole(hDlg, idControl, cchMax, lpszField, 0, UINT32_MAX, false, &Value)) return FALSE;
    *lpValue = static_cast<DWORD>(Value);
    return TRUE;
}

BOOL GetDlgCountField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, UINT* lpValue) {
    long long Value = 0;
    if (!GetWhole(hDlg, idControl, cchMax, lpszField, 0, UINT16_MAX, false, &Value)) return FALSE;
    *lpValue = static_cast<UINT>(Value);
    return TRUE;
}

void SetDlgMillimetres(HWND hDlg, int idControl, float fMetres) {
    // Truncated toward zero like the integer conversion of the display, but never past int.
    const float Millimetres = fMetres * 1000.0f;
    long Shown = 0;
    if (std::isfinite(Millimetres))
        Shown = Millimetres >= 2147483647.0f    ? 2147483647L
                : Millimetres <= -2147483648.0f ? -2147483647L - 1
                                                : static_cast<long>(Millimetres);
    char Text[32];
    std::snprintf(Text, sizeof Text, "%ld", Shown);
    SetDlgItemText(hDlg, idControl, Text);
}

BOOL GetDlgMillimetres(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, float* lpMetres) {
    float Millimetres = 0.0f;
    if (!GetDlgRealField(hDlg, idControl, cchMax, lpszField, &Millimetres)) return FALSE;
    *lpMetres = Millimetres / 1000.0f;
    return TRUE;
}

void ShowInvalidEntry(HWND hDlg, LPCSTR lpszText) {
    MessageBox(hDlg, lpszText, "Invalid Entry", MB_OK | MB_ICONEXCLAMATION);
}

// ---- Edit Driver dialog -------------------------------------------------------------------------------

BOOL EDITDRIVERDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam) {
    switch (wMessage) {
        case WM_INITDIALOG: {
            hShownDriverDlg = 0;
            bPreviewShown = false;
            // The scratch slot is allocated once; a failed allocation is not tried again, so
            // every later opening of the run reports the lock failure and closes.
            ERR Result = 0;
            if (bTempDriverPending) {
                bTempDriverPending = FALSE;
                Result = AllocNewDriverInfoHndl(TEMPDRIVER);
            }
            if (Result == 0) Result = InitEditDriverDlg(hDlg);
            if (Result != 0) {
                StdErr(hDlg, Result);
                SendMessage(hDlg, WM_COMMAND, IDC_DRIVERCANCEL, 0);
            } else {
                hShownDriverDlg = hDlg;
            }
            return TRUE;
        }
        case WM_SIZE:
            LayOutPreview(hDlg);
            return TRUE;
        case WM_COMMAND: {
            // The main window's request for a frame has lParam 0; a dialog's notice never has.
            if (wParam == IDM_LIVEUPDATE && lParam == 0) {
                LiveDriverFrame(hDlg);
                return TRUE;
            }
            const bool bFilterKind = wParam == XOVERLOBASE || wParam == XOVERHIBASE ||
                                     wParam == DRIVERLOBASE || wParam == DRIVERHIBASE;
            const bool bInvert = wParam == XOVERLOBASE + FLAGOFFSET || wParam == XOVERHIBASE + FLAGOFFSET ||
                                 wParam == DRIVERLOBASE + FLAGOFFSET || wParam == DRIVERHIBASE + FLAGOFFSET;
            if (HIWORD(lParam) == EN_CHANGE || (bFilterKind && HIWORD(lParam) == CBN_SELCHANGE) || bInvert)
                FieldChanged(hDlg);
            ERR Result = 0;
            const HGLOBAL hTemp = GetDriverInfoHndl(TEMPDRIVER);
            switch (wParam) {
                case IDC_SHOWXOVER: Result = ShowRespInDriverDlg(hDlg, RESP_XOVER); break;
                case IDC_SHOWDRIVER: Result = ShowRespInDriverDlg(hDlg, RESP_DRIVER); break;
                case IDC_SHOWTOTAL: Result = ShowRespInDriverDlg(hDlg, RESP_TOTAL); break;
                case IDC_LOADXOVER: Result = LoadRespFile(hDlg, hTemp, XOVERRESP); break;
                case IDC_UNLOADXOVER: Result = UnloadResp(hDlg, hTemp, XOVERRESP); break;
                case IDC_LOADDRIVER: Result = LoadRespFile(hDlg, hTemp, DRIVERRESP); break;
                case IDC_UNLOADDRIVER: Result = UnloadResp(hDlg, hTemp, DRIVERRESP); break;
                case IDC_DRIVEROK:
                    Result = DlgSetDriverInfo(hDlg);
                    if (Result == 0) EndDialog(hDlg, 1);
                    break;
                // Escape and the close box cancel too.
                case IDC_DRIVERCANCEL:
                case IDCANCEL: EndDialog(hDlg, 0); break;
                default: return FALSE;
            }
            // A measured response loaded or unloaded changes the driver as a field does.
            if (Result == 0 && (wParam == IDC_LOADXOVER || wParam == IDC_UNLOADXOVER ||
                                wParam == IDC_LOADDRIVER || wParam == IDC_UNLOADDRIVER))
                FieldChanged(hDlg);
            if (Result != 0 && Result != ERR_SHOWN) StdErr(hDlg, Result);
            return TRUE;
        }
        default: return FALSE;
    }
}

ERR InitEditDriverDlg(HWND hDlg) {
    const HGLOBAL hDriver = GetDriverInfoHndl(GetDriverInFocus());
    auto* lpDriver = static_cast<DRIVERINFO*>(GlobalLock(hDriver));
    if (lpDriver == nullptr) return ERR_DRIVERLOCK;
    const HGLOBAL hTemp = GetDriverInfoHndl(TEMPDRIVER);
    auto* lpTemp = static_cast<DRIVERINFO*>(GlobalLock(hTemp));
    if (lpTemp == nullptr) {
        GlobalUnlock(hDriver);
        return ERR_DRIVERLOCK;
    }

    // The whole record, name included: an emptied name field must give back the driver's own
    // name, not one left in the scratch slot by an earlier edit. The fields carry the texts
    // from here on; the arrays stay the scratch slot's own.
    CopyDriverRecord(lpTemp, lpDriver);
    ERR Result = 0;
    if ((lpDriver->dwFlags & 0x0F) == 2 &&
        !CopyResponse(lpDriver->hXOverFreqResp, lpTemp->hXOverFreqResp))
        Result = ERR_RESPLOCK;
    if (Result == 0 && (lpDriver->dwFlags & 0xF0) == 0x20 &&
        !CopyResponse(lpDriver->hDriverFreqResp, lpTemp->hDriverFreqResp))
        Result = ERR_RESPLOCK;

    if (Result == 0) {
        SetDlgItemText(hDlg, IDC_POSUNITS, "mm");
        SetDlgItemText(hDlg, IDC_DIAMUNITS, "mm");
        // Bounded reads: a record from a damaged file need not end its texts.
        char szName[sizeof lpDriver->cName];
        std::snprintf(szName, sizeof szName, "%.*s", int(sizeof szName - 1), lpDriver->cName);
        SetDlgItemText(hDlg, IDC_NAME, szName);
        SetDlgMillimetres(hDlg, IDC_POSX, lpDriver->posPosition.fX);
        SetDlgMillimetres(hDlg, IDC_POSY, lpDriver->posPosition.fY);
        SetDlgMillimetres(hDlg, IDC_POSZ, lpDriver->posPosition.fZ);
        SetDlgMillimetres(hDlg, IDC_TRUEDIAM, lpDriver->diamDiameter.fTrue);
        SetDlgMillimetres(hDlg, IDC_EFFDIAM, lpDriver->diamDiameter.fEffective);
        SetFieldText(hDlg, IDC_EFFICIENCY, "%.2f", lpDriver->fRelEfficiency);
        DlgSetFiltInfo(hDlg, lpDriver->filtXOverLo, XOVERLOBASE);
        DlgSetFiltInfo(hDlg, lpDriver->filtXOverHi, XOVERHIBASE);
        DlgSetFiltInfo(hDlg, lpDriver->filtDriverLo, DRIVERLOBASE);
        DlgSetFiltInfo(hDlg, lpDriver->filtDriverHi, DRIVERHIBASE);
        char szTitle[TITLECHARS];
        std::snprintf(szTitle, sizeof szTitle, "%.*s", TITLECHARS - 1, lpDriver->cXOverImpTitle);
        SetDlgItemText(hDlg, IDC_XOVERTITLE, szTitle);
        std::snprintf(szTitle, sizeof szTitle, "%.*s", TITLECHARS - 1, lpDriver->cDriverImpTitle);
        SetDlgItemText(hDlg, IDC_DRIVERTITLE, szTitle);
    }
    GlobalUnlock(hTemp);
    GlobalUnlock(hDriver);
    return Result;
}

ERR DlgSetFiltInfo(HWND hDlg, FILTER filtFilter, UINT uBaseID) {
    const int Base = static_cast<int>(uBaseID);
    SendDlgItemMessage(hDlg, Base, CB_RESETCONTENT, 0, 0);
    for (const char* Kind : FilterKinds)
        SendDlgItemMessage(hDlg, Base, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Kind));
    WPARAM Entry = 0;
    switch (filtFilter.dwType & 0x0F) {
        case 2: Entry = 1; break;
        case 4: Entry = 2; break;
        default: Entry = 0; break;
    }
    SendDlgItemMessage(hDlg, Base, CB_SETCURSEL, Entry, 0);
    char Text[32];
    std::snprintf(Text, sizeof Text, "%lu", static_cast<unsigned long>(filtFilter.dwCutOffFreq));
    SetDlgItemText(hDlg, Base + CUTOFFOFFSET, Text);
    std::snprintf(Text, sizeof Text, "%u", static_cast<unsigned>(filtFilter.uOrder));
    SetDlgItemText(hDlg, Base + ORDEROFFSET, Text);
    SetFieldText(hDlg, Base + QOFFSET, "%.3f", filtFilter.fQ);
    if (filtFilter.dwFlags & 1) CheckDlgButton(hDlg, Base + FLAGOFFSET, 1);
    return 0;
}

FILTER DlgGetFiltInfo(HWND hDlg, UINT uBaseID) {
    FILTER Filter{};
    ReadFiltInfo(hDlg, uBaseID, FALSE, &Filter);
    return Filter;
}

ERR DlgSetDriverInfo(HWND hDlg) {
    const ERR Result = StoreDriverFields(hDlg);
    if (Result != 0) return Result;
    return CopyTempDriverInfoToDriver(GetDriverInFocus());
}

namespace {

// OK's first part: the fields into the scratch slot and its responses rebuilt; the driver in
// focus is not touched.
ERR StoreDriverFields(HWND hDlg) {
    const HGLOBAL hTemp = GetDriverInfoHndl(TEMPDRIVER);
    auto* lpTemp = static_cast<DRIVERINFO*>(GlobalLock(hTemp));
    if (lpTemp == nullptr) return ERR_DRIVERLOCK;

    // Every field is read before anything is stored, so that a refused one changes nothing.
    POSITION Position = lpTemp->posPosition;
    DIAMETER Diameter = lpTemp->diamDiameter;
    float fRelEfficiency = lpTemp->fRelEfficiency;
    FILTER Filters[4]{};
    const UINT Bases[4] = {XOVERLOBASE, XOVERHIBASE, DRIVERLOBASE, DRIVERHIBASE};
    bool Read = GetDlgMillimetres(hDlg, IDC_POSX, DRIVERFIELDCHARS, "X", &Position.fX) &&
                GetDlgMillimetres(hDlg, IDC_POSY, DRIVERFIELDCHARS, "Y", &Position.fY) &&
                GetDlgMillimetres(hDlg, IDC_POSZ, DRIVERFIELDCHARS, "Z", &Position.fZ) &&
                GetDlgMillimetres(hDlg, IDC_TRUEDIAM, DRIVERFIELDCHARS, "True", &Diameter.fTrue) &&
                GetDlgMillimetres(hDlg, IDC_EFFDIAM, DRIVERFIELDCHARS, "Effective",
                                  &Diameter.fEffective) &&
                GetDlgRealField(hDlg, IDC_EFFICIENCY, DRIVERFIELDCHARS, "SPL at 1M,2.83V",
                                &fRelEfficiency);
    for (int n = 0; Read && n < 4; ++n) Read = ReadFiltInfo(hDlg, Bases[n], TRUE, &Filters[n]);
    if (!Read) {
        GlobalUnlock(hTemp);
        return ERR_SHOWN;
    }
    // The bounds the readers hold a driver to, so that what OK accepts can be saved and opened
    // again; a refused value changes nothing.
    ERR Bound = 0;
    for (float Coordinate : {Position.fX, Position.fY, Position.fZ})
        if (Bound == 0 && !WithinBounds(Coordinate, DriverPositionBounds))
            Bound = DriverPositionBounds.errMessage;
    for (float Size : {Diameter.fTrue, Diameter.fEffective})
        if (Bound == 0 && !WithinBounds(Size, DiameterBounds)) Bound = DiameterBounds.errMessage;
    if (Bound == 0 && !WithinBounds(fRelEfficiency, SensitivityBounds))
        Bound = SensitivityBounds.errMessage;
    if (Bound != 0) {
        GlobalUnlock(hTemp);
        return Bound;
    }

    char Text[DRIVERFIELDCHARS];
    GetDlgItemText(hDlg, IDC_NAME, Text, sizeof Text);
    char szName[sizeof lpTemp->cName];
    if (FirstWord(Text, szName, sizeof szName)) std::memcpy(lpTemp->cName, szName, sizeof szName);
    lpTemp->posPosition = Position;
    lpTemp->diamDiameter = Diameter;
    lpTemp->fRelEfficiency = fRelEfficiency;
    GetDlgItemText(hDlg, IDC_XOVERTITLE, lpTemp->cXOverImpTitle, TITLECHARS);
    GetDlgItemText(hDlg, IDC_DRIVERTITLE, lpTemp->cDriverImpTitle, TITLECHARS);
    lpTemp->filtXOverLo = Filters[0];
    lpTemp->filtXOverLo.dwType |= LOWPASSSECTION;
    lpTemp->filtXOverHi = Filters[1];
    lpTemp->filtXOverHi.dwType |= HIGHPASSSECTION;
    lpTemp->filtDriverLo = Filters[2];
    lpTemp->filtDriverLo.dwType |= LOWPASSSECTION;
    lpTemp->filtDriverHi = Filters[3];
    lpTemp->filtDriverHi.dwType |= HIGHPASSSECTION;

    const ERR Result = StoreFreqResps(hDlg, lpTemp);
    GlobalUnlock(hTemp);
    return Result;
}

}  // namespace

ERR StoreFreqResps(HWND hDlg, DRIVERINFO* lpTempDriverInfo) {
    ERR Result = 0;
    if ((lpTempDriverInfo->dwFlags & 0x0F) != 2)
        Result = StoreFilterPair(hDlg, XOVERLOBASE, XOVERHIBASE, lpTempDriverInfo->hXOverFreqResp);
    if (Result == 0 && (lpTempDriverInfo->dwFlags & 0xF0) != 0x20)
        Result = StoreFilterPair(hDlg, DRIVERLOBASE, DRIVERHIBASE,
                                 lpTempDriverInfo->hDriverFreqResp);
    if (Result != 0) return Result;
    return Convolve(lpTempDriverInfo->hDriverFreqResp, lpTempDriverInfo->hXOverFreqResp,
                    lpTempDriverInfo->hTotalFreqResp);
}

ERR UnloadResp(HWND hDlg, HGLOBAL hTempDriverInfo, DWORD dwType) {
    auto* lpTemp = static_cast<DRIVERINFO*>(GlobalLock(hTempDriverInfo));
    if (lpTemp == nullptr) return ERR_DRIVERLOCK;
    const bool XOver = dwType == XOVERRESP;
    const bool Loaded = XOver ? (lpTemp->dwFlags & 0x0F) == 2 : (lpTemp->dwFlags & 0xF0) == 0x20;
    if (Loaded && MessageBox(hDlg, XOver ? szUnloadXOverResp : szUnloadDriverResp,
                             XOver ? szUnloadXOverRespCaption : szUnloadDriverRespCaption,
                             MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        GlobalUnlock(hTempDriverInfo);
        return 0;
    }
    // The values stay in the array; the next StoreFreqResps computes them from the filters.
    if (XOver) {
        lpTemp->dwFlags = (lpTemp->dwFlags & ~DWORD(0x0F)) | 0x01;
        std::snprintf(lpTemp->cXOverImpTitle, sizeof lpTemp->cXOverImpTitle, "None");
        SetDlgItemText(hDlg, IDC_XOVERTITLE, "None");
        EnableWindow(GetDlgItem(hDlg, IDC_LOADXOVER), TRUE);
        EnableWindow(GetDlgItem(hDlg, IDC_UNLOADXOVER), FALSE);
    } else {
        lpTemp->dwFlags = (lpTemp->dwFlags & ~DWORD(0xF0)) | 0x10;
        std::snprintf(lpTemp->cDriverImpTitle, sizeof lpTemp->cDriverImpTitle, "None");
        SetDlgItemText(hDlg, IDC_DRIVERTITLE, "None");
        EnableWindow(GetDlgItem(hDlg, IDC_LOADDRIVER), TRUE);
        EnableWindow(GetDlgItem(hDlg, IDC_UNLOADDRIVER), FALSE);
    }
    GlobalUnlock(hTempDriverInfo);
    return 0;
}

ERR ResetEditDriverDlg() {
    bTempDriverPending = TRUE;
    return 0;
}

// ---- Response preview ----------------------------------------------------------------------------------

namespace {

// The band the preview is drawn on starts under the controls (dialog unit 128). At the dialog's
// own size the graphs' black ground covers its bottom 35 %, from pixel 260 down; an enlarged
// dialog gives the band everything it adds, and the graphs keep their proportions in the band.
constexpr int BANDTOP = 256;
constexpr int PREVIEWTOP = 260;
constexpr int TITLEMARGIN = 2;  // pixels kept free between a title and the dialog's edges
constexpr int TITLEGAP = 4;     // ... and between a title and a scale label
constexpr char ELLIPSIS[] = "\xE2\x80\xA6";

// Where the two graphs lie in the client area, in pixels.
struct PREVIEWLAYOUT {
    int cxGraph, cyGraph;  // each graph's viewport extent
    int xAmp, xPhase, yBase;  // the graphs' origins (their lower left corners)
};

PREVIEWLAYOUT PreviewLayout(const RECT& Client) {
    const double W = Client.right;
    const int H = Client.bottom;
    // Band height 140 at the dialog's own 400: the graphs 100 high, their base 25 above the
    // bottom, as they have always been drawn. Integer steps keep those exact.
    const int Band = H > PREVIEWTOP ? H - PREVIEWTOP : 0;
    PREVIEWLAYOUT L{};
    L.cxGraph = static_cast<int>(W / 2.5);
    L.cyGraph = Band * 5 / 7;
    L.xAmp = static_cast<int>(W / 32);
    L.xPhase = static_cast<int>(W / 1.85);
    L.yBase = H - Band * 5 / 28;
    return L;
}

// A graph's logical x (0..256 across) in pixels, as the mapping truncates it.
int GraphX(int xOrigin, int cxGraph, int x) { return xOrigin + x * cxGraph / 256; }

int TextWidth(HDC hDC, const std::string& Text) {
    return LOWORD(GetTextExtent(hDC, Text.c_str(), static_cast<int>(Text.size())));
}

// The top label of the amplitude graph's dB scale, as GraphFreqAmpResp writes it: its width
// decides where the phase graph's title may begin.
std::string TopdBLabel(HGLOBAL hResp) {
    const auto* lpResp = static_cast<const COMPLEX*>(GlobalLock(hResp));
    if (lpResp == nullptr) return std::string();
    float MaxdB = 0.0f, MindB = 0.0f;
    bool bAnyLevel = false;
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        const double Magnitude =
            std::sqrt(lpResp[i].real() * lpResp[i].real() + lpResp[i].imag() * lpResp[i].imag());
        const float dB = static_cast<float>(20.0 * std::log10(Magnitude / 1.0));
        if (!std::isfinite(dB)) continue;
        if (!bAnyLevel || dB > MaxdB) MaxdB = dB;
        if (!bAnyLevel || dB < MindB) MindB = dB;
        bAnyLevel = true;
    }
    GlobalUnlock(hResp);
    ApplydBScaleRule(&MaxdB, &MindB);
    const float dBStepSize = (MaxdB - MindB) / 5.0f;
    float TopdB = MindB;
    for (int k = 0; k < 5; ++k) TopdB += dBStepSize;
    char szLabel[64];
    std::snprintf(szLabel, sizeof szLabel, "%.1f dB", TopdB);
    return szLabel;
}

// Draws a title with its bottom on y between xLeft and xRight (pixels, MM_TEXT): centred on
// xCentre where it fits there, moved inside the bounds where it does not, and cut at its end
// with an ellipsis where it is wider than they are, so that it never runs into a scale label.
void DrawTitle(HDC hDC, const char* Title, int xCentre, int y, int xLeft, int xRight) {
    const int cxRoom = xRight - xLeft;
    std::string Text = Title;
    if (TextWidth(hDC, Text) > cxRoom) {
        const std::string Shown = Text;
        Text.clear();
        for (size_t n = Shown.size(); n > 0; --n) {
            // A cut never splits a character of a UTF-8 name, nor leaves a blank before the
            // ellipsis.
            if ((static_cast<unsigned char>(Shown[n]) & 0xC0) == 0x80 || Shown[n - 1] == ' ')
                continue;
            const std::string Cut = Shown.substr(0, n) + ELLIPSIS;
            if (TextWidth(hDC, Cut) <= cxRoom) {
                Text = Cut;
                break;
            }
        }
        if (Text.empty()) return;  // not even the ellipsis has room
    }
    const int cx = TextWidth(hDC, Text);
    // TA_CENTER puts the text's left at x - cx / 2.
    int x = xCentre;
    if (x - cx / 2 < xLeft) x = xLeft + cx / 2;
    if (x - cx / 2 + cx > xRight) x = xRight - cx + cx / 2;
    SetTextAlign(hDC, TA_CENTER | TA_BOTTOM);
    TextOut(hDC, x, y, Text.c_str(), static_cast<int>(Text.size()));
}

// The band takes the whole client area under the controls, and a preview on show is drawn
// again for the new size (quietly: with a field that does not read, the band stays black).
void LayOutPreview(HWND hDlg) {
    RECT Client{};
    GetClientRect(hDlg, &Client);
    MoveWindow(GetDlgItem(hDlg, IDC_PREVIEWBAND), 0, BANDTOP, Client.right,
               Client.bottom > BANDTOP ? Client.bottom - BANDTOP : 0, TRUE);
    if (bPreviewShown && hDlg == hShownDriverDlg && DriverFieldsHoldNumbers(hDlg))
        ShowRespInDriverDlg(hDlg, uPreviewResp);
}

}  // namespace

ERR ShowRespInDriverDlg(HWND hDlg, UINT Resp) {
    QV_ASSERT((Resp == RESP_XOVER) || (Resp == RESP_DRIVER) || (Resp == RESP_TOTAL));
    const HGLOBAL hTemp = GetDriverInfoHndl(TEMPDRIVER);
    auto* lpTemp = static_cast<DRIVERINFO*>(GlobalLock(hTemp));
    if (lpTemp == nullptr) return ERR_DRIVERLOCK;
    const ERR Result = StoreFreqResps(hDlg, lpTemp);
    if (Result != 0) {
        GlobalUnlock(hTemp);
        return Result;
    }
    const HGLOBAL hResp = Resp == RESP_XOVER    ? lpTemp->hXOverFreqResp
                          : Resp == RESP_DRIVER ? lpTemp->hDriverFreqResp
                                                : lpTemp->hTotalFreqResp;
    GlobalUnlock(hTemp);

    const char* Kind = Resp == RESP_XOVER ? "XOver" : Resp == RESP_DRIVER ? "Driver" : "Total";
    char szName[TITLECHARS];
    GetDlgItemText(hDlg, IDC_NAME, szName, sizeof szName);
    char szAmpTitle[80], szPhaseTitle[80];
    std::snprintf(szAmpTitle, sizeof szAmpTitle, "%s Amp. Response for Driver %s", Kind, szName);
    std::snprintf(szPhaseTitle, sizeof szPhaseTitle, "%s Phase Response for Driver %s", Kind,
                  szName);

    // Each graph is 40 % of the width wide; the black band under them fills the client area
    // from PREVIEWTOP down.
    const HDC hDC = GetDC(hDlg);
    RECT Client{};
    GetClientRect(hDlg, &Client);
    const PREVIEWLAYOUT L = PreviewLayout(Client);
    const HBRUSH hBlackBrush = CreateSolidBrush(RGB(0, 0, 0));
    const HGDIOBJ hOldBrush = SelectObject(hDC, hBlackBrush);
    Rectangle(hDC, 0, Client.bottom, Client.right, PREVIEWTOP);
    SetTextColor(hDC, RGB(0, 255, 0));
    SetBkMode(hDC, TRANSPARENT);

    SetMapMode(hDC, MM_ANISOTROPIC);
    SetWindowExt(hDC, 256, -1000);
    SetViewportExt(hDC, L.cxGraph, L.cyGraph);
    SetViewportOrg(hDC, L.xAmp, L.yBase);
    GraphFreqAmpResp(hDC, hResp);
    SetViewportOrg(hDC, L.xPhase, L.yBase);
    GraphFreqPhaseResp(hDC, hResp);

    // The titles stand on the graphs' top lines, where the amplitude graph's top scale label
    // stands too: each title keeps clear of it sideways.
    SetMapMode(hDC, MM_TEXT);
    SetViewportOrg(hDC, 0, 0);
    const int yTop = L.yBase - L.cyGraph;
    const int xAmpLabels = GraphX(L.xAmp, L.cxGraph, 258);
    // Should the label not be known (a failed lock), the phase graph's own left edge bounds it.
    const std::string TopLabel = TopdBLabel(hResp);
    const int xPhaseLeft =
        TopLabel.empty() ? L.xPhase : xAmpLabels + TextWidth(hDC, TopLabel) + TITLEGAP;
    DrawTitle(hDC, szAmpTitle, GraphX(L.xAmp, L.cxGraph, 128), yTop, TITLEMARGIN,
              xAmpLabels - TITLEGAP);
    DrawTitle(hDC, szPhaseTitle, GraphX(L.xPhase, L.cxGraph, 128), yTop, xPhaseLeft,
              Client.right - TITLEMARGIN);

    SelectObject(hDC, hOldBrush);
    DeleteObject(hBlackBrush);
    ReleaseDC(hDlg, hDC);
    bPreviewShown = true;
    uPreviewResp = Resp;
    return 0;
}
