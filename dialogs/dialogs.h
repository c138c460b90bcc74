// Dialogs: Baffle, Frequency and Phase, Polar, Directivity and About set-up dialogs, the Import
// Response dialog, and the Edit Driver dialog with its response preview; the number fields they
// share.
//
// Owns: whether the Edit Driver dialog has allocated its scratch slot (the slot itself is the
// model's). Calls: the model (what a dialog shows and what OK stores), the engine (the
// preview's responses), graphs (the preview's curves), files (import and export from the
// dialog), the platform layer's dialogs and controls, the error box.
#pragma once

#include "include/baffle.h"

// ================================================================================================
// dialogs/setup_dialogs.cpp: baffle, microphone, polar, directivity, import and about dialogs
// ================================================================================================

// The Import Response dialog ("ImportRespDlg"): the normalisation band of the response import.
// Ends with 1 after OK stored a valid band (502 and 503 are shown and keep it open), 0 after
// Cancel.
BOOL IMPORTRESPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Shows the current band in edits 345 and 346; 0.
ERR InitImportRespDlg(HWND hDlg);
// Scans both edits into a copy of the current settings (a text that does not scan keeps the
// value) and stores it: 0, 502 or 503.
ERR SetImportRespInfo(HWND hDlg);

// The setup dialogs below show lengths in whole millimetres (truncated) where the store holds
// metres, read every field before storing anything, and leave the range checks to the store,
// whose message they show with the dialog kept open. A field that does not hold a number (or a
// question left unanswered, such as no direction chosen) is refused with a box that names it,
// captioned "Invalid Entry"; their Set functions then return 1 with nothing stored. Cancel,
// Escape and the close box all cancel.

// Baffle Setup ("BaffleSetupDlg"): ends with 0 after OK stored both sizes or after Cancel.
BOOL BAFFLESETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Shows the height and width (edits 300 and 301, units "mm"); 0.
ERR InitBaffleSetupDlg(HWND hDlg);
// Stores the height, then the width: 0, 40 (a height that passed stays applied when the width
// fails), or 1 (a field is not a number; nothing stored).
ERR SetBaffleSetupInfo(HWND hDlg);

// Frequency and Phase Setup ("FreqRespSetupDlg"): the six microphone presets are edited in
// working copies while the dialog is open. OK applies presets 1..6 in order; the first one the
// store refuses is shown with its message and the dialog switches to it (the presets before it
// stay applied). When all are applied the preset shown becomes the current microphone and the
// dialog ends with 1; Cancel applies nothing and ends with 0.
BOOL FREQRESPSETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Checks preset radio button 199 + MicNum (1..MAXNUMMICS) and shows MicInfo in the fields; 0.
ERR SetFieldsInFreqRespSetupDlg(HWND hDlg, MICINFO MicInfo, UINT MicNum);
// The fields read over the working copy of the preset shown: the name is its first word, cut to
// 9 characters (no word: the name stays); a field that is not a number keeps its value (the
// dialog refuses such a field before it takes the settings).
MICINFO GetCurMicSettings(HWND hDlg);

// Polar Directivity Setup ("PolarSetupDlg"): ends with 0 after OK stored the setup or after
// Cancel. Total bandwidth and end frequency follow the start, the number of curves and the
// curve bandwidth as they are typed.
BOOL POLARSETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Fills the controls from the stored setup; 0.
ERR InitPolarSetupDlg(HWND hDlg);
// Total bandwidth (251) and end frequency (255) from the start (250), the number of curves
// (252, at least 1) and the curve bandwidth, held to 32 bits; both are left empty while the
// start or the number of curves is not a number. 0.
ERR SetEndFreqField(HWND hDlg);
// 0, the store's 60..65 and 78, or 1 (a field is not a number; nothing stored).
ERR SetPolarSetupInfo(HWND hDlg);

// Directivity Setup ("DirSetupDlg"): ends with 0 after OK stored the setup or after Cancel.
BOOL DIRSETUPDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Fills the controls from the stored setup (a plane other than 1 or 2 checks no direction); 0.
ERR InitDirSetupDlg(HWND hDlg);
// 0, the store's 65 and 78, or 1 when a field is not a number or no direction is chosen
// (nothing stored).
ERR SetDirSetupInfo(HWND hDlg);

// About Quorvel ("AboutQuorvelDlg"): OK ends it with 0.
BOOL ABOUTQUORVELDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);

// ================================================================================================
// dialogs/edit_driver.cpp: Edit Driver dialog and its response preview
// ================================================================================================
// The dialog edits the driver in focus in the scratch slot TEMPDRIVER, which its first opening
// in the run allocates and which is kept from then on. Lengths are shown in whole millimetres
// (truncated) and entered in millimetres. A field that does not hold a number is refused with a
// box that names it, captioned "Invalid Entry"; the functions that read fields then return 1
// (the user has been told; nothing more is shown).

// "EditDriverDlg": OK stores the fields, rebuilds the responses and copies the scratch slot
// over the driver in focus (result 1); a refused field keeps the dialog open with the entries.
// Cancel (196), Escape and the close box leave the driver as it was (result 0). A failure while
// opening is shown and ends the dialog with 0. The dialog may be enlarged: on WM_SIZE the preview
// band takes the client area under the controls and a preview on show is drawn again (nothing
// is shown when a field does not read).
BOOL EDITDRIVERDLGPROC(HWND hDlg, UINT wMessage, WPARAM wParam, LPARAM lParam);
// Copies the driver in focus into the scratch slot (its measured responses included) and fills
// the fields; both Unload buttons stay disabled. 0, 3, or 101 when a response cannot be locked.
ERR InitEditDriverDlg(HWND hDlg);
// Shows a filter in the group at uBaseID (120, 130, 140, 150): kind list, cutoff, order, Q and,
// when bit 0 of its flags is set, ticks base + 4 ("Invert Phase" of the crossover low-pass); 0.
ERR DlgSetFiltInfo(HWND hDlg, FILTER filtFilter, UINT uBaseID);
// The group at uBaseID: kind 1, 2 or 4 (no selection: 1) with no section bits, dwFlags 1 when
// base + 4 is ticked; a field that is not a number reads as 0.
FILTER DlgGetFiltInfo(HWND hDlg, UINT uBaseID);
// OK: the fields into the scratch slot, its responses rebuilt, then copied over the driver in
// focus. 0; 3; 1 (a field is not a number); 74 position, 75 diameter, 73 sensitivity outside
// the bounds of include/valuebounds.h (nothing stored); 70..72 or a calculation error, the
// driver unchanged.
ERR DlgSetDriverInfo(HWND hDlg);
// Rebuilds, from the filter fields, the crossover and driver responses of the locked scratch
// record whose responses are computed (a measured one stays as loaded), then the total.
// 0, 1 (a field is not a number), 70..72 from the checks, 100 or 101 from the calculation.
ERR StoreFreqResps(HWND hDlg, DRIVERINFO* lpTempDriverInfo);
// The Unload button of the crossover (dwType 2) or driver (1) response of the scratch slot:
// once the user confirms, the response is computed again from the filters (title "None", Load
// enabled, Unload disabled). 0 (also when the user declines), or 3.
ERR UnloadResp(HWND hDlg, HGLOBAL hTempDriverInfo, DWORD dwType);
// Draws the amplitude and phase of one response of the scratch slot (RESP_XOVER, RESP_DRIVER,
// RESP_TOTAL; anything else asserted) as the fields stand, over the dialog's lower band, for the
// dialog's present size; each title keeps clear of the scale labels, cut with an ellipsis where
// it has no room. 0, 3, or a result of StoreFreqResps (then nothing is drawn).
ERR ShowRespInDriverDlg(HWND hDlg, UINT Resp);

// Number fields of the dialogs, read as scanf reads them: blanks, the number, anything after it
// ignored; at most cchMax - 1 characters of the field are read. A comma right after the digits
// followed by a digit ("0,25", "1,000") refuses the field rather than reading the digits before
// it. A real must be finite; a whole
// number beyond its type is held at the type's nearest limit; a count (unsigned) takes no
// minus sign. When the field holds no such number the value is left as it was and FALSE is
// returned, after a box naming lpszField ("Invalid Entry") unless lpszField is nullptr.
BOOL GetDlgRealField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, float* lpValue);
BOOL GetDlgRealField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, double* lpValue);
BOOL GetDlgWholeField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, int16_t* lpValue);
BOOL GetDlgWholeField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, long* lpValue);
BOOL GetDlgCountField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, DWORD* lpValue);
BOOL GetDlgCountField(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, UINT* lpValue);
// A length field in millimetres: shown as the whole millimetres of fMetres (truncated toward
// zero), read as a real divided by 1000.
void SetDlgMillimetres(HWND hDlg, int idControl, float fMetres);
BOOL GetDlgMillimetres(HWND hDlg, int idControl, int cchMax, LPCSTR lpszField, float* lpMetres);
// The "Invalid Entry" box with lpszText (OK, exclamation icon).
void ShowInvalidEntry(HWND hDlg, LPCSTR lpszText);
