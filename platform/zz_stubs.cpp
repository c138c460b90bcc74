// Placeholders while the areas of the layer are written in parallel; each real definition
// replaces its weak placeholder. Deleted once every area is in.
#include <cstdio>
#include <cstdlib>
#include "platform/internal.h"
#include "platform/platform.h"
// Lets callers link against the platform functions below before their real bodies exist, by giving
// them weak bodies that stop the process. A call lands here just when no ordinary definition was
// linked over the weak one; the body then hands its own name to NotYet, which prints one line to
// stderr and aborts. Stopping is clearer than returning a made-up value, since a caller could take
// 0 for a real answer. As NotYet is noreturn, bodies with a result type need no return statement.
// abort runs no destructors or atexit handlers, so output still buffered elsewhere can be lost.
[[noreturn]] static void NotYet(const char* f) { std::fprintf(stderr, "platform: %s not implemented yet\n", f); std::abort(); }
#pragma GCC diagnostic ignored "-Wunused-parameter"
// A weak definition gives way to an ordinary one of the same symbol without a duplicate-definition
// error, so a finished area can be linked in with no edit here. The attribute is GCC and Clang
// syntax. A linker normally does not search a static archive for a symbol that already has a weak
// definition, so a real area is best linked as object files. The macro comes after the includes so
// that the headers are not rewritten by such a short name.
#define W __attribute__((weak))
// Replacement goes by linker symbol, and for C++ functions the symbol includes the parameter
// types. A real definition with a different parameter list is a separate overload: both link, and
// callers using the declaration matched here still abort. The quoted name is plain text that
// nothing checks against the function, so change both together when copying a line.
W UINT RegisterClass(const WNDCLASS* lpWndClass) { NotYet("RegisterClass"); }
W BOOL IsClassRegistered(LPCSTR lpszClassName) { NotYet("IsClassRegistered"); }
W HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) { NotYet("CreateWindow"); }
W BOOL DestroyWindow(HWND hwnd) { NotYet("DestroyWindow"); }
W BOOL IsWindow(HWND hwnd) { NotYet("IsWindow"); }
W BOOL ShowWindow(HWND hwnd, int nCmdShow) { NotYet("ShowWindow"); }
W BOOL IsWindowVisible(HWND hwnd) { NotYet("IsWindowVisible"); }
W BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) { NotYet("MoveWindow"); }
W void GetClientRect(HWND hwnd, LPRECT lpRect) { NotYet("GetClientRect"); }
W void GetWindowRect(HWND hwnd, LPRECT lpRect) { NotYet("GetWindowRect"); }
W void SetWindowText(HWND hwnd, LPCSTR lpsz) { NotYet("SetWindowText"); }
// In the Windows API cbMax counts the terminating zero, so a 10-byte buffer takes at most 9
// characters of text.
W int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax) { NotYet("GetWindowText"); }
W int GetWindowTextLength(HWND hwnd) { NotYet("GetWindowTextLength"); }
W WORD GetWindowWord(HWND hwnd, int nIndex) { NotYet("GetWindowWord"); }
W HWND GetParent(HWND hwnd) { NotYet("GetParent"); }
W BOOL EnableWindow(HWND hwnd, BOOL bEnable) { NotYet("EnableWindow"); }
W BOOL IsWindowEnabled(HWND hwnd) { NotYet("IsWindowEnabled"); }
W void InvalidateRect(HWND hwnd, const RECT* lpRect, BOOL bErase) { NotYet("InvalidateRect"); }
W void UpdateWindow(HWND hwnd) { NotYet("UpdateWindow"); }
W HWND SetFocus(HWND hwnd) { NotYet("SetFocus"); }
W HWND GetFocus() { NotYet("GetFocus"); }
W HWND SetCapture(HWND hwnd) { NotYet("SetCapture"); }
W void ReleaseCapture() { NotYet("ReleaseCapture"); }
W HWND GetCapture() { NotYet("GetCapture"); }
// WNDPROC is a plain function pointer, so a lambda with captures or a std::function cannot be
// passed as proc. ControlWindowProc in namespace qvp has the matching signature and can be.
W LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { NotYet("CallWindowProc"); }
W LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { NotYet("DefWindowProc"); }
W int GetSystemMetrics(int nIndex) { NotYet("GetSystemMetrics"); }
// A message loop normally runs until GetMessage returns 0, so a placeholder returning 0 would end
// the program as if it had quit normally. The abort keeps the two cases apart.
W BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax) { NotYet("GetMessage"); }
W BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT uMin, UINT uMax, UINT uRemove) { NotYet("PeekMessage"); }
W BOOL TranslateMessage(const MSG* lpMsg) { NotYet("TranslateMessage"); }
W LRESULT DispatchMessage(const MSG* lpMsg) { NotYet("DispatchMessage"); }
W BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { NotYet("PostMessage"); }
// The two parameters differ in width: wParam is 16 bits, lParam is as wide as a pointer. A value
// of 70000 passed in wParam arrives as 70000 - 65536 = 4464, while a pointer survives only in
// lParam.
W LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { NotYet("SendMessage"); }
W void PostQuitMessage(int nExitCode) { NotYet("PostQuitMessage"); }
W int16_t GetKeyState(int nVirtKey) { NotYet("GetKeyState"); }
W HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName) { NotYet("LoadMenu"); }
W BOOL SetMenu(HWND hwnd, HMENU hmenu) { NotYet("SetMenu"); }
W HMENU GetMenu(HWND hwnd) { NotYet("GetMenu"); }
W int EnableMenuItem(HMENU hmenu, UINT idItem, UINT uEnable) { NotYet("EnableMenuItem"); }
W UINT GetMenuState(HMENU hmenu, UINT idItem, UINT uFlags) { NotYet("GetMenuState"); }
W BOOL DestroyMenu(HMENU hmenu) { NotYet("DestroyMenu"); }
W HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpszTableName) { NotYet("LoadAccelerators"); }
W int TranslateAccelerator(HWND hwnd, HACCEL haccl, LPMSG lpMsg) { NotYet("TranslateAccelerator"); }
// lpszCursor may be a number rather than text: MAKEINTRESOURCE(5) yields a pointer whose value is
// 5. A definition must test IS_INTRESOURCE before reading any characters, because dereferencing
// such a pointer would crash.
W HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor) { NotYet("LoadCursor"); }
W HCURSOR SetCursor(HCURSOR hcur) { NotYet("SetCursor"); }
W HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon) { NotYet("LoadIcon"); }
W HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpszBitmap) { NotYet("LoadBitmap"); }
W int LoadString(HINSTANCE hInstance, UINT idResource, LPSTR lpszBuffer, int cbBuffer) { NotYet("LoadString"); }
// DLGPROC returns BOOL and WNDPROC returns LRESULT, so they are distinct pointer types and a
// window procedure cannot be passed as dlgprc without a cast.
W int DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc) { NotYet("DialogBox"); }
W int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc, LPARAM lParamInit) { NotYet("DialogBoxParam"); }
W void EndDialog(HWND hdlg, int nResult) { NotYet("EndDialog"); }
W HWND GetDlgItem(HWND hdlg, int idControl) { NotYet("GetDlgItem"); }
W int GetDlgCtrlID(HWND hwnd) { NotYet("GetDlgCtrlID"); }
W void SetDlgItemText(HWND hdlg, int idControl, LPCSTR lpsz) { NotYet("SetDlgItemText"); }
W int GetDlgItemText(HWND hdlg, int idControl, LPSTR lpsz, int cbMax) { NotYet("GetDlgItemText"); }
W void SetDlgItemInt(HWND hdlg, int idControl, UINT uValue, BOOL fSigned) { NotYet("SetDlgItemInt"); }
// The result is a 16-bit unsigned value even when fSigned is set. A signed -1 can only come back
// as 65535, and the caller has to cast it to int16_t to see -1 again.
W UINT GetDlgItemInt(HWND hdlg, int idControl, BOOL* lpfTranslated, BOOL fSigned) { NotYet("GetDlgItemInt"); }
W void CheckDlgButton(HWND hdlg, int idButton, UINT uCheck) { NotYet("CheckDlgButton"); }
W UINT IsDlgButtonChecked(HWND hdlg, int idButton) { NotYet("IsDlgButtonChecked"); }
W void CheckRadioButton(HWND hdlg, int idFirst, int idLast, int idCheck) { NotYet("CheckRadioButton"); }
W LRESULT SendDlgItemMessage(HWND hdlg, int idControl, UINT msg, WPARAM wParam, LPARAM lParam) { NotYet("SendDlgItemMessage"); }
W void MapDialogRect(HWND hdlg, LPRECT lpRect) { NotYet("MapDialogRect"); }
W int MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) { NotYet("MessageBox"); }
W void MessageBeep(UINT uAlert) { NotYet("MessageBeep"); }
// dwData is 32 bits wide, so on a 64-bit build it cannot carry a pointer the way an LPARAM can.
W BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData) { NotYet("WinHelp"); }
W HDC GetDC(HWND hwnd) { NotYet("GetDC"); }
W int ReleaseDC(HWND hwnd, HDC hdc) { NotYet("ReleaseDC"); }
W HDC BeginPaint(HWND hwnd, tagPAINTSTRUCT* lpps) { NotYet("BeginPaint"); }
W void EndPaint(HWND hwnd, const tagPAINTSTRUCT* lpps) { NotYet("EndPaint"); }
W HDC CreateCompatibleDC(HDC hdc) { NotYet("CreateCompatibleDC"); }
W HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpInitData) { NotYet("CreateDC"); }
W BOOL DeleteDC(HDC hdc) { NotYet("DeleteDC"); }
W int GetDeviceCaps(HDC hdc, int iCapability) { NotYet("GetDeviceCaps"); }
W int Escape(HDC hdc, int nEscape, int cbInput, LPCSTR lpInData, void* lpOutData) { NotYet("Escape"); }
W int SetMapMode(HDC hdc, int fnMapMode) { NotYet("SetMapMode"); }
W int GetMapMode(HDC hdc) { NotYet("GetMapMode"); }
W DWORD SetWindowExt(HDC hdc, int nXExtent, int nYExtent) { NotYet("SetWindowExt"); }
W DWORD SetViewportExt(HDC hdc, int nXExtent, int nYExtent) { NotYet("SetViewportExt"); }
W DWORD SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin) { NotYet("SetViewportOrg"); }
W DWORD SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin) { NotYet("SetWindowOrg"); }
W DWORD GetViewportOrg(HDC hdc) { NotYet("GetViewportOrg"); }
W DWORD GetViewportExt(HDC hdc) { NotYet("GetViewportExt"); }
W DWORD GetWindowExt(HDC hdc) { NotYet("GetWindowExt"); }
// lpPoints is not const because the points are converted in place; a caller that still needs the
// old coordinates must copy them first. The fields are int16_t, so results are limited to -32768
// to 32767.
W BOOL LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount) { NotYet("LPtoDP"); }
W BOOL DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount) { NotYet("DPtoLP"); }
W HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF crColor) { NotYet("CreatePen"); }
// Colours are packed with red in the lowest byte: RGB(255, 128, 0) is 255 + 128 * 256 = 33023, or
// 0x0080FF. Hex written in the usual web order would swap red and blue.
W HBRUSH CreateSolidBrush(COLORREF crColor) { NotYet("CreateSolidBrush"); }
// Five int parameters are followed by eight BYTE ones, and a shifted argument still compiles. A
// weight of 700 that slid into a BYTE position would become 700 - 2 * 256 = 188.
W HFONT CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight, BYTE fbItalic, BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet, BYTE fbOutputPrecision, BYTE fbClipPrecision, BYTE fbQuality, BYTE fbPitchAndFamily, LPCSTR lpszFace) { NotYet("CreateFont"); }
W HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) { NotYet("CreateCompatibleBitmap"); }
W HGDIOBJ GetStockObject(int fnObject) { NotYet("GetStockObject"); }
W HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj) { NotYet("SelectObject"); }
W BOOL DeleteObject(HGDIOBJ hgdiobj) { NotYet("DeleteObject"); }
W UINT SetTextAlign(HDC hdc, UINT fuAlign) { NotYet("SetTextAlign"); }
W UINT GetTextAlign(HDC hdc) { NotYet("GetTextAlign"); }
W COLORREF SetTextColor(HDC hdc, COLORREF cr) { NotYet("SetTextColor"); }
W COLORREF SetBkColor(HDC hdc, COLORREF cr) { NotYet("SetBkColor"); }
W int SetBkMode(HDC hdc, int fnBkMode) { NotYet("SetBkMode"); }
W COLORREF GetTextColor(HDC hdc) { NotYet("GetTextColor"); }
W COLORREF GetBkColor(HDC hdc) { NotYet("GetBkColor"); }
W int GetBkMode(HDC hdc) { NotYet("GetBkMode"); }
W DWORD MoveTo(HDC hdc, int x, int y) { NotYet("MoveTo"); }
W BOOL LineTo(HDC hdc, int x, int y) { NotYet("LineTo"); }
W BOOL Rectangle(HDC hdc, int nLeft, int nTop, int nRight, int nBottom) { NotYet("Rectangle"); }
W BOOL Ellipse(HDC hdc, int nLeft, int nTop, int nRight, int nBottom) { NotYet("Ellipse"); }
W BOOL Arc(HDC hdc, int nLeft, int nTop, int nRight, int nBottom, int nXStart, int nYStart, int nXEnd, int nYEnd) { NotYet("Arc"); }
W BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpszString, int cbString) { NotYet("TextOut"); }
// The 16-bit API returns both sizes in one DWORD, width in the low word and height in the high
// word. Text 100 wide and 20 high gives 20 * 65536 + 100 = 1310820, which LOWORD and HIWORD split
// again.
W DWORD GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString) { NotYet("GetTextExtent"); }
W int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) { NotYet("FillRect"); }
W COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr) { NotYet("SetPixel"); }
W COLORREF GetPixel(HDC hdc, int x, int y) { NotYet("GetPixel"); }
// The handle typedefs are all the same uint16_t, so swapping hdcDest and hdcSrc, or passing an
// HWND for either, compiles without complaint. The size is a width and height, unlike Rectangle,
// which takes right and bottom edges.
W BOOL BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc, DWORD dwRop) { NotYet("BitBlt"); }
W BOOL GetOpenFileName(LPOPENFILENAME lpofn) { NotYet("GetOpenFileName"); }
W BOOL GetSaveFileName(LPOPENFILENAME lpofn) { NotYet("GetSaveFileName"); }
W DWORD CommDlgExtendedError() { NotYet("CommDlgExtendedError"); }
W int GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault, LPSTR lpszReturnBuffer, int cbReturnBuffer) { NotYet("GetProfileString"); }
W HMODULE LoadLibrary(LPCSTR lpszLibFileName) { NotYet("LoadLibrary"); }
W void FreeLibrary(HMODULE hModule) { NotYet("FreeLibrary"); }
// FARPROC is a pointer to a function without parameters, so the caller must cast the result to the
// function's true type before calling it.
W FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpszProcName) { NotYet("GetProcAddress"); }
W void RegisterResources(const RESOURCETABLE* table) { NotYet("RegisterResources"); }
W const MENUTEMPLATE* FindMenuTemplate(LPCSTR name) { NotYet("FindMenuTemplate"); }
W const ACCELTABLE* FindAccelTable(LPCSTR name) { NotYet("FindAccelTable"); }
W const DLGTEMPLATE* FindDialogTemplate(LPCSTR name) { NotYet("FindDialogTemplate"); }
W const STRINGENTRY* FindString(UINT id) { NotYet("FindString"); }
W const IMAGERESOURCE* FindIcon(LPCSTR name) { NotYet("FindIcon"); }
W const IMAGERESOURCE* FindBitmap(LPCSTR name) { NotYet("FindBitmap"); }
W void SetScriptedUser(bool on) { NotYet("SetScriptedUser"); }
W bool IsScriptedUser() { NotYet("IsScriptedUser"); }
W void SetUnscriptedModalHandler(UNSCRIPTEDHANDLER handler) { NotYet("SetUnscriptedModalHandler"); }
W void ScriptMessageBoxAnswer(int id) { NotYet("ScriptMessageBoxAnswer"); }
W void ScriptFileDialogPath(const std::string& path) { NotYet("ScriptFileDialogPath"); }
W void ScriptFileDialogCancel() { NotYet("ScriptFileDialogCancel"); }
W void ScriptFileDialogError(DWORD code) { NotYet("ScriptFileDialogError"); }
// The callback is taken by value, so it can be kept after this call returns. Whatever it captures
// by reference must still be alive when it runs.
W void ScriptDialog(std::function<void(HWND hDlg)> script) { NotYet("ScriptDialog"); }
W void ScriptPrinterSetup(std::function<void(void* lpDevMode)> script, int answer) { NotYet("ScriptPrinterSetup"); }
W void ScriptPrintToFile(const std::string& path) { NotYet("ScriptPrintToFile"); }
W int ScriptedEntriesLeft() { NotYet("ScriptedEntriesLeft"); }
W void ClearScript() { NotYet("ClearScript"); }
W const std::vector<SHOWNMODAL>& ShownModals() { NotYet("ShownModals"); }
W void ClearShownModals() { NotYet("ClearShownModals"); }
W void ScriptSetText(HWND hDlg, int id, const char* text) { NotYet("ScriptSetText"); }
W void ScriptClick(HWND hDlg, int id) { NotYet("ScriptClick"); }
W void ScriptSelectCombo(HWND hDlg, int id, int index) { NotYet("ScriptSelectCombo"); }
W void SimulateMouse(HWND hwnd, UINT message, int x, int y, UINT keyFlags) { NotYet("SimulateMouse"); }
W void SimulateKey(HWND hwnd, int virtualKey, bool ctrl, bool shift) { NotYet("SimulateKey"); }
W void SimulateTitleBarDrag(HWND hwnd, int dx, int dy) { NotYet("SimulateTitleBarDrag"); }
W void PumpMessages() { NotYet("PumpMessages"); }
W void SetProfileDeviceForTest(const char* entry) { NotYet("SetProfileDeviceForTest"); }
W void FailNthGlobalAlloc(int n) { NotYet("FailNthGlobalAlloc"); }
W void FailNthGlobalLock(int n) { NotYet("FailNthGlobalLock"); }
// The image is returned by value, and defining such a function needs the complete type, so the
// includes above must supply PIXELIMAGE in full and not just a forward declaration.
W PIXELIMAGE GetWindowImage(HWND hwnd) { NotYet("GetWindowImage"); }
W BOOL SaveWindowImage(HWND hwnd, const char* pngPath) { NotYet("SaveWindowImage"); }
W PIXELIMAGE GetBitmapImage(HANDLE hBitmap) { NotYet("GetBitmapImage"); }
W void StartGdiRecording(HDC hdc) { NotYet("StartGdiRecording"); }
// The result is a reference and not a copy, so a caller that wants a lasting snapshot should copy
// the vector.
W const std::vector<GDICALL>& GdiRecording(HDC hdc) { NotYet("GdiRecording"); }
W void StopGdiRecording(HDC hdc) { NotYet("StopGdiRecording"); }
W int GdiLiveObjectCount() { NotYet("GdiLiveObjectCount"); }
W int PlatformMain(int argc, char** argv, WINMAINPROC winMain) { NotYet("PlatformMain"); }
W void PlatformInit(int argc, char** argv) { NotYet("PlatformInit"); }
W void PlatformResetForTest() { NotYet("PlatformResetForTest"); }
namespace qvp {
// The functions from here on are members of namespace qvp. A real definition must sit in the same
// namespace, or it becomes an unrelated global function and the placeholder stays in force.
W bool CreateControlWidget(WindowObj*, QWidget*) { NotYet("CreateControlWidget"); }
// The parameter is a std::string, so a null LPCSTR must be caught before the call; building a
// string from a null pointer is undefined.
W bool IsBuiltInClass(const std::string&) { NotYet("IsBuiltInClass"); }
W LRESULT ControlWindowProc(HWND, UINT, WPARAM, LPARAM) { NotYet("ControlWindowProc"); }
W QColor ColorOf(COLORREF) { NotYet("ColorOf"); }
W COLORREF ColorRefOf(const QColor&) { NotYet("ColorRefOf"); }
W QColor BrushColor(HBRUSH) { NotYet("BrushColor"); }
W HBITMAP NewBitmap(const QImage&) { NotYet("NewBitmap"); }
W QImage* BitmapImage(HBITMAP) { NotYet("BitmapImage"); }
W HDC NewWindowDC(HWND, bool) { NotYet("NewWindowDC"); }
W void SetDCClip(HDC, const QRect&) { NotYet("SetDCClip"); }
W void ReleaseWindowDCs(HWND) { NotYet("ReleaseWindowDCs"); }
W QPixmap IconPixmap(HICON) { NotYet("IconPixmap"); }
W void ApplyCursor(QWidget*, HCURSOR) { NotYet("ApplyCursor"); }
W void AttachMenuBar(HWND, HMENU) { NotYet("AttachMenuBar"); }
// The unique_ptr is taken by value, so the caller has to std::move it in and gives up ownership
// with the call. As handles are 16 bits and 0 means none, at most 65535 objects can have distinct
// handles at once.
W HANDLE AddObject(std::unique_ptr<Object>) { NotYet("AddObject"); }
W Object* FindObject(HANDLE) { NotYet("FindObject"); }
W void RemoveObject(HANDLE) { NotYet("RemoveObject"); }
// The callback is borrowed by const reference, so a definition that kept it beyond the call would
// have to copy it.
W void ForEachObject(const std::function<void(HANDLE, Object*)>&) { NotYet("ForEachObject"); }
W WindowObj* FindWindowObj(HWND) { NotYet("FindWindowObj"); }
W QWidget* ClientWidget(HWND) { NotYet("ClientWidget"); }
W void BackingChanged(HWND, const QRect&) { NotYet("BackingChanged"); }
W HWND TopLevelOf(HWND) { NotYet("TopLevelOf"); }
W LRESULT CallProc(HWND, UINT, WPARAM, LPARAM) { NotYet("CallProc"); }
W void RunModalLoop(const std::function<bool()>&) { NotYet("RunModalLoop"); }
W QWidget* OwnerWidget(HWND) { NotYet("OwnerWidget"); }
W HWND CreateDialogWindow(const DLGTEMPLATE*, HWND, DLGPROC) { NotYet("CreateDialogWindow"); }
W void PostInputMessage(HWND, UINT, WPARAM, LPARAM, Qt::KeyboardModifiers) { NotYet("PostInputMessage"); }
// The outcome comes back through two channels, the bool result and the ScriptEntry the caller
// provides, so the result should be tested before the entry is read.
W bool TakeScript(ScriptKind, const char*, ScriptEntry*) { NotYet("TakeScript"); }
W void RecordShownModal(const char*, const std::string&, const std::string&, UINT) { NotYet("RecordShownModal"); }
W void ReportUnscripted(const char*) { NotYet("ReportUnscripted"); }
}  // namespace qvp
