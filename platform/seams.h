// Test seams of the layer: the scripted user, fault injection, backing images and the GDI
// call recorder. The program never calls these; tests do, through the same message paths
// as a person at the keyboard.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wintypes.h"

// ---- Scripted user -----------------------------------------------------------------------------
// In scripted mode every modal (message box, file dialog, dialog box, printer set-up) takes
// the next entry of one queue, in the order the program shows them. A modal whose entry is
// missing or of another kind calls the unscripted-modal handler (tests fail there) and is
// answered with Cancel.
void SetScriptedUser(bool on);
bool IsScriptedUser();
typedef void (*UNSCRIPTEDHANDLER)(const char* what);
void SetUnscriptedModalHandler(UNSCRIPTEDHANDLER handler);

// The next message box answers with id (IDOK, IDCANCEL, IDYES, IDNO).
void ScriptMessageBoxAnswer(int id);
// The next file dialog returns this path (as if typed in its name field: the default
// extension, must-exist and overwrite checks apply; an overwrite question is answered yes).
void ScriptFileDialogPath(const std::string& path);
void ScriptFileDialogCancel();
// The next file dialog fails with this extended error code.
void ScriptFileDialogError(DWORD code);
// The next DialogBox runs script(hDlg) after WM_INITDIALOG. The script drives controls by id
// (ScriptSetText, ScriptClick...); if the dialog is still open when the script returns and no
// message is waiting, the handler is called and the dialog ends with IDCANCEL.
void ScriptDialog(std::function<void(HWND hDlg)> script);
// The next printer set-up dialog answers IDOK after script(devmode) may change the record
// (orientation, copies), or IDCANCEL.
void ScriptPrinterSetup(std::function<void(void* lpDevMode)> script, int answer);
// The next PDF file printer job writes to this file.
void ScriptPrintToFile(const std::string& path);
// The next modal (dialog box, message box or file dialog) runs for real: it is shown and the
// layer's own modal loop runs it, as for a person, with its ShownModals() entry as usual. Once
// it is showing, input(hDlg) is called from inside that loop (hDlg: the dialog box; 0 for a
// message box or file dialog) and gives the modal its input with SimulateKey, SimulateClickAt,
// SimulateModalKey, SimulateModalButton... or PostQuitMessage. A real modal that is still open
// 30 seconds after it was shown is reported to the unscripted-modal handler and cancelled, so
// a test that gave too little input fails instead of waiting for a person.
void ScriptRealModal(std::function<void(HWND hDlg)> input);
// Entries not yet used (a test ends with none left).
int ScriptedEntriesLeft();
void ClearScript();

// What the user was shown: every modal in order, with its kind, caption, text and style.
struct SHOWNMODAL {
    std::string kind;     // "MessageBox", "GetOpenFileName", "GetSaveFileName", "DialogBox",
                          // "PrinterSetup", "Help"
    std::string caption;  // box caption, dialog title or template name
    std::string text;     // box text; file dialog filter pattern list
    UINT style = 0;       // MB_ flags or OFN_ flags
};
const std::vector<SHOWNMODAL>& ShownModals();
void ClearShownModals();

// Driving controls from a script, through the control's own behaviour (a click toggles an
// auto check box and sends its BN_CLICKED; typing sends EN_CHANGE).
void ScriptSetText(HWND hDlg, int id, const char* text);
void ScriptClick(HWND hDlg, int id);
void ScriptSelectCombo(HWND hDlg, int id, int index);
// Simulated input: delivers to the window's widget the Qt events a person's mouse or keys
// would (message WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE, WM_RBUTTONDOWN,
// WM_RBUTTONUP at client pixel (x, y)); the layer turns them into posted messages as usual.
void SimulateMouse(HWND hwnd, UINT message, int x, int y, UINT keyFlags = 0);
// A key press and release on the window's widget (a control or a client area).
void SimulateKey(HWND hwnd, int virtualKey, bool ctrl = false, bool shift = false);
// A key typed on the keyboard: a press and release given to the active top-level window, which
// hands them to the widget that has the focus, as the window system delivers real keys.
void SimulateTypedKey(int virtualKey, bool ctrl = false, bool shift = false);
// Input for a real message box or file dialog (ScriptRealModal), which has no handle: a key
// press and release on the control that has the focus in the active modal; typing text there;
// a click on the message box's button that answers id (FALSE when the box has no such button).
void SimulateModalKey(int virtualKey);
void SimulateModalText(const char* text);
BOOL SimulateModalButton(int id);
// The close button of a top-level window or dialog, as the window system delivers it.
void SimulateCloseButton(HWND hwnd);
// Drags a child window's title bar by (dx, dy) pixels and lets go.
void SimulateTitleBarDrag(HWND hwnd, int dx, int dy);
// A left click (press and release) at client pixel (x, y) of a shown window, routed as the
// window system routes a real one: to the topmost child there that takes the mouse (statics
// and group boxes let it through to what lies beneath).
void SimulateClickAt(HWND hwnd, int x, int y);
// Dispatches every waiting message (paints included) and returns; never blocks.
void PumpMessages();

// The default-printer entry ("device,driver,port") tests see; nullptr returns to the system's.
void SetProfileDeviceForTest(const char* entry);

// ---- Fault injection ------------------------------------------------------------------------------
// The nth GlobalAlloc (or GlobalLock) from now on fails (1 = the next one); 0 switches off.
void FailNthGlobalAlloc(int n);
void FailNthGlobalLock(int n);

// ---- Backing images ---------------------------------------------------------------------------------
// The client-area picture of a window as 0x00BBGGRR colours, row by row; empty when none.
struct PIXELIMAGE {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
PIXELIMAGE GetWindowImage(HWND hwnd);
// Saves the backing image as PNG; FALSE when it cannot be written.
BOOL SaveWindowImage(HWND hwnd, const char* pngPath);
// The picture of a bitmap object.
PIXELIMAGE GetBitmapImage(HANDLE hBitmap);
// High-density screens: each picture holds the window's device pixel ratio of pixels per client
// pixel (GetWindowImage and SaveWindowImage give those pixels; the program's coordinates stay in
// client pixels). The offscreen platform has one ratio for the whole run, so a test sets the
// ratio every window's picture is kept at (0, or anything outside 1 to 16, returns to the
// screens'); windows whose picture changes are repainted.
void SetDevicePixelRatioForTest(double ratio);
// The ratio a window's picture is kept at; 0 when it has none.
double GetWindowPixelRatio(HWND hwnd);

// ---- GDI recorder -------------------------------------------------------------------------------------
struct GDICALL {
    std::string op;              // "MoveTo", "LineTo", "Rectangle", "Ellipse", "Arc", "TextOut",
                                 // "BitBlt", "FillRect", "SetPixel"
    std::vector<int> logical;    // the arguments as passed (x, y pairs and extents)
    std::vector<int> device;     // the same points mapped to device pixels
    std::string text;            // TextOut's text
    int penStyle = 0;
    int penWidth = 1;            // device pixels the pen draws with
    std::vector<int> penDashes;  // its on/off lengths in device pixels; empty when solid
    COLORREF penColor = 0;       // SetPixel: the pixel's colour
    COLORREF brushColor = 0;     // 0xFFFFFFFF for a hollow brush; FillRect: the brush passed
    COLORREF textColor = 0;
    int bkMode = 0;
    UINT textAlign = 0;
    int fontHeight = 0;          // logical height of the selected font
    HDC hdc = 0;                 // the context the call was made on
};
// Starts recording the calls on hdc (replacing an earlier recording of it). Memory contexts
// made compatible with a recorded context record into the same recording.
void StartGdiRecording(HDC hdc);
// The calls since StartGdiRecording; the recording goes on.
const std::vector<GDICALL>& GdiRecording(HDC hdc);
void StopGdiRecording(HDC hdc);
// One recording for every context of a window, also those made later (GetDC, BeginPaint, its
// own context, and memory contexts compatible with them), until the window is destroyed:
// for code that takes and releases its context inside one call.
void StartGdiWindowRecording(HWND hwnd);
const std::vector<GDICALL>& GdiWindowRecording(HWND hwnd);
void StopGdiWindowRecording(HWND hwnd);
// The same for every printer context made after the call (CreateDC).
void StartGdiPrinterRecording();
const std::vector<GDICALL>& GdiPrinterRecording();
void StopGdiPrinterRecording();
// Live pens, brushes, fonts and bitmaps made by the program (stock objects excluded): a
// routine that deletes what it creates leaves this unchanged.
int GdiLiveObjectCount();
