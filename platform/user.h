// USER: window classes, windows, the message queue, input, menus, accelerators, controls,
// modal dialogs, message boxes, strings, icons, bitmaps, cursors and the help viewer.
//
// Implements the subset the program uses, with the 16-bit message numbers and styles:
// - top-level WS_OVERLAPPEDWINDOW windows with a menu bar; WS_CHILD windows, optionally with
//   a WS_CAPTION title bar drawn inside the parent that the user can drag (the window moves
//   when the drag ends and receives WM_MOVE); WS_BORDER; scroll bars inside such a child's
//   frame once its client is given a smallest size (SetScrollClientMin).
// - a top-level window's placement (GetWindowPlacement, IsZoomed) and whether a rectangle
//   lies on one of the screens, for a program that puts its window back where it was.
// - every window of an application class owns a backing image of its client area: drawing
//   through GetDC or BeginPaint lands in it and stays until painted over, as on the original
//   screen, so code may draw outside WM_PAINT. Qt's repaint only shows the image.
// - built-in controls "BUTTON", "STATIC", "EDIT", "COMBOBOX" are real Qt widgets.
// - input arrives as posted messages; lParam packs x in the low word and y in the high word.
// Leaves out: non-client messages, scroll bars of top-level windows and controls, MDI,
// clipboard, timers, hooks, DDE.
#pragma once

#include "wintypes.h"

// ---- Window messages -------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETCURSOR 0x0020
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_USER 0x0400

// Mouse key flags in wParam of mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// WM_SIZE wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// ---- Class and window styles -------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define CW_USEDEFAULT ((int16_t)0x8000)

#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L

// Button styles, messages, states and notifications.
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_OWNERDRAW 0x0BL
#define BS_LEFTTEXT 0x20L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5

// Static styles.
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_BLACKRECT 0x04L
#define SS_GRAYRECT 0x05L
#define SS_WHITERECT 0x06L
#define SS_BLACKFRAME 0x07L
#define SS_GRAYFRAME 0x08L
#define SS_WHITEFRAME 0x09L
#define SS_SIMPLE 0x0BL
#define SS_LEFTNOWORDWRAP 0x0CL
#define SS_NOPREFIX 0x80L

// Edit styles, messages and notifications.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_AUTOHSCROLL 0x0080L
#define ES_READONLY 0x0800L
#define EM_GETSEL (WM_USER + 0)
#define EM_SETSEL (WM_USER + 1)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETREADONLY (WM_USER + 31)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400

// Combo box styles, messages and notifications.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0003L
#define CB_ERR (-1)
#define CB_ADDSTRING (WM_USER + 3)
#define CB_DELETESTRING (WM_USER + 4)
#define CB_GETCOUNT (WM_USER + 6)
#define CB_GETCURSEL (WM_USER + 7)
#define CB_GETLBTEXT (WM_USER + 8)
#define CB_GETLBTEXTLEN (WM_USER + 9)
#define CB_INSERTSTRING (WM_USER + 10)
#define CB_RESETCONTENT (WM_USER + 11)
#define CB_SETCURSEL (WM_USER + 14)
#define CBN_SELCHANGE 1

// Owner-drawn controls (WM_DRAWITEM; lParam points at a DRAWITEMSTRUCT).
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODA_SELECT 0x0002
#define ODA_FOCUS 0x0004
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010

struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    DWORD itemData;
};
typedef tagDRAWITEMSTRUCT DRAWITEMSTRUCT;
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// ---- ShowWindow, GetWindowWord, system metrics ----------------------------------------------
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9

// Scroll bars (GetScrollPos, SetScrollPos, GetScrollRange).
#define SB_HORZ 0
#define SB_VERT 1

#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CYMENU 15
#define SM_CXFRAME 32
#define SM_CYFRAME 33

// ---- Virtual keys --------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// Letters and digits are their upper-case ASCII codes ('A', '0').

// ---- Menus and accelerators -----------------------------------------------------------------
#define MF_BYCOMMAND 0x0000
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_END 0x0080
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800

#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// ---- Cursors and icons ------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// ---- Message boxes --------------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// ---- Help -----------------------------------------------------------------------------------
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_HELPONHELP 0x0004

// ---- Records ----------------------------------------------------------------------------------
struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
typedef tagWNDCLASS WNDCLASS;

struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy, cx, y, x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};
typedef tagCREATESTRUCT CREATESTRUCT;

struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};
typedef tagPAINTSTRUCT PAINTSTRUCT;
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// ---- Classes and windows ------------------------------------------------------------------------
// Registers a class; 0 when the name is taken or the record is incomplete, else a nonzero atom.
UINT RegisterClass(const WNDCLASS* lpWndClass);
// TRUE when the class is registered (by any earlier call in this process).
BOOL IsClassRegistered(LPCSTR lpszClassName);
// Creates a window; WM_CREATE (lParam -> CREATESTRUCT), then WM_SIZE and WM_MOVE are sent
// before it returns. A WM_CREATE result of -1 destroys it and returns 0. For a WS_CHILD
// window hMenu is the control id. Position and size are in the parent's client pixels for
// children and in screen pixels for top-level windows; they include the title bar.
HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                  LPVOID lpParam);
// Sends WM_DESTROY to the window and then to each child (children after their parent) and
// frees them; TRUE on success.
BOOL DestroyWindow(HWND hwnd);
// TRUE for a live window handle.
BOOL IsWindow(HWND hwnd);
// Shows, hides or normalises; returns TRUE when the window was visible before.
BOOL ShowWindow(HWND hwnd, int nCmdShow);
// TRUE when the window and all its parents are shown.
BOOL IsWindowVisible(HWND hwnd);
// Moves and sizes (parent client pixels for children, outer size); sends WM_MOVE when the
// position changed and WM_SIZE when the client size changed; repaints when bRepaint.
BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint);
// Client rectangle in pixels: left = top = 0, right = width, bottom = height.
void GetClientRect(HWND hwnd, LPRECT lpRect);
// Outer rectangle: screen pixels for top-level windows, parent client pixels for children.
void GetWindowRect(HWND hwnd, LPRECT lpRect);

// ---- Scroll bars of a child window's client area ----------------------------------------------
// A child with a title bar or a border can be given the smallest client its contents need
// (0 x 0, the default: the client fits the frame as it always did). Where the frame leaves less
// room, the client keeps that size and scroll bars inside the frame (below and at the right,
// as WS_HSCROLL and WS_VSCROLL bars) show the rest; GetClientRect, drawing and mouse positions
// stay in the whole client's pixels wherever it is scrolled. WM_SIZE is sent when the client's
// size changes. FALSE for a window without such a frame.
BOOL SetScrollClientMin(HWND hwnd, int cxMin, int cyMin);
// SB_HORZ or SB_VERT: the range of the bar, 0 to the pixels of the client it hides (0 and 0
// while the bar is not shown), and its position, the first client pixel shown.
void GetScrollRange(HWND hwnd, int nBar, int* lpMinPos, int* lpMaxPos);
int GetScrollPos(HWND hwnd, int nBar);
// Scrolls to nPos (held to the range); returns the previous position.
int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL bRedraw);

// ---- Where a top-level window is --------------------------------------------------------------
struct tagWINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;               // SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED or SW_SHOWNORMAL
    POINT ptMinPosition;        // not kept: 0, 0
    POINT ptMaxPosition;        // not kept: 0, 0
    RECT rcNormalPosition;      // the rectangle it has when neither maximized nor minimized
};
typedef tagWINDOWPLACEMENT WINDOWPLACEMENT;
// FALSE for a window that is not top-level.
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* lpwndpl);
// TRUE while the window is maximized.
BOOL IsZoomed(HWND hwnd);
// TRUE when enough of the rectangle (screen pixels) lies on one of the screens to take hold of
// it: 100 pixels across and 20 down of its top edge, where a window has its title and menu bars.
BOOL IsRectOnAScreen(const RECT* lpRect);
// Sets the caption or the control text (sends WM_SETTEXT; DefWindowProc keeps the text).
void SetWindowText(HWND hwnd, LPCSTR lpsz);
// Copies the text (WM_GETTEXT: at most cbMax - 1 characters and a 0); returns its length.
int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
int GetWindowTextLength(HWND hwnd);
// GWW_HINSTANCE, GWW_HWNDPARENT or GWW_ID of the window.
WORD GetWindowWord(HWND hwnd, int nIndex);
HWND GetParent(HWND hwnd);
// Enables or disables input; returns TRUE when it was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL bEnable);
BOOL IsWindowEnabled(HWND hwnd);
// Adds lpRect (NULL: the whole client area) to the update region; WM_PAINT follows when the
// queue is empty. With bErase the class brush erases it at BeginPaint.
void InvalidateRect(HWND hwnd, const RECT* lpRect, BOOL bErase);
// Sends WM_PAINT at once when the window has an update region.
void UpdateWindow(HWND hwnd);
// Keyboard focus; returns the window that had it.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// All mouse input goes to hwnd until ReleaseCapture; returns the previous capture window.
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
// The procedure of a window's class (or of its dialog for a dialog).
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Default handling: WM_CLOSE destroys the window, WM_ERASEBKGND fills with the class brush,
// WM_PAINT validates, WM_SETTEXT/WM_GETTEXT handle the text; others return 0.
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int GetSystemMetrics(int nIndex);

// ---- The message queue ---------------------------------------------------------------------------
// Waits for the next message (pumping Qt's event loop); WM_PAINT is made when nothing else is
// queued and a window needs painting. Returns 0 for WM_QUIT, else nonzero.
BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
// Takes a waiting message without blocking; PM_REMOVE removes it. FALSE when none.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT uMin, UINT uMax, UINT uRemove);
// Posts WM_CHAR for a key message that produces a character.
BOOL TranslateMessage(const MSG* lpMsg);
// Calls the window's procedure with the message and returns its result.
LRESULT DispatchMessage(const MSG* lpMsg);
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once and returns its result (0 for a dead window).
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT with nExitCode as wParam.
void PostQuitMessage(int nExitCode);
// State of a key when the current message was made: high bit set when down.
int16_t GetKeyState(int nVirtKey);

// ---- Menus and accelerators ----------------------------------------------------------------------
// Builds a menu from a registered menu template; 0 when there is none of that name.
HMENU LoadMenu(HINSTANCE hInstance, LPCSTR lpszMenuName);
// Shows hmenu as the menu bar of a top-level window (0 removes the bar).
BOOL SetMenu(HWND hwnd, HMENU hmenu);
HMENU GetMenu(HWND hwnd);
// MF_ENABLED or MF_GRAYED (| MF_BYCOMMAND or MF_BYPOSITION); returns the previous state or -1.
int EnableMenuItem(HMENU hmenu, UINT idItem, UINT uEnable);
// MF_CHECKED or MF_UNCHECKED (| MF_BYCOMMAND or MF_BYPOSITION): shows or takes away the item's
// check mark; returns the previous state (MF_CHECKED or MF_UNCHECKED) or -1.
int CheckMenuItem(HMENU hmenu, UINT idItem, UINT uCheck);
// The state flags of an item (MF_GRAYED...), or (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU hmenu, UINT idItem, UINT uFlags);
// Changing a menu after it is loaded, by command only (MF_BYCOMMAND; FALSE for MF_BYPOSITION,
// MF_POPUP or an unknown item). InsertMenu puts a new item (text, or MF_SEPARATOR; MF_GRAYED,
// MF_CHECKED) just before the item uPosition, in that item's pop-up; ModifyMenu gives the item
// a new id, text and state; DeleteMenu takes it away. A bar showing the menu is rebuilt.
BOOL InsertMenu(HMENU hmenu, UINT uPosition, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem);
BOOL ModifyMenu(HMENU hmenu, UINT uPosition, UINT uFlags, UINT uIDNewItem, LPCSTR lpNewItem);
BOOL DeleteMenu(HMENU hmenu, UINT uPosition, UINT uFlags);
// Copies the item's text (at most nMaxCount - 1 characters and a 0); its length, 0 for none.
int GetMenuString(HMENU hmenu, UINT uIDItem, LPSTR lpString, int nMaxCount, UINT uFlag);
BOOL DestroyMenu(HMENU hmenu);
// A menu command reaches its window as WM_COMMAND with the item id in wParam and lParam 0.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpszTableName);
// When lpMsg is a key-down that matches an entry, sends WM_COMMAND (wParam = command,
// lParam = MAKELONG(0, 1)) to hwnd and returns nonzero; else 0.
int TranslateAccelerator(HWND hwnd, HACCEL haccl, LPMSG lpMsg);

// ---- Cursors, icons, bitmaps, strings --------------------------------------------------------------
// Stock cursors (IDC_ARROW, IDC_WAIT, IDC_CROSS, IDC_SIZE) with hInstance 0.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor);
// Sets the mouse cursor over the program's windows; returns the previous one.
HCURSOR SetCursor(HCURSOR hcur);
// A registered icon by name, or a stock icon (IDI_*) with hInstance 0; 0 when unknown.
HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon);
// A registered bitmap by name; delete it with DeleteObject. 0 when unknown.
HBITMAP LoadBitmap(HINSTANCE hInstance, LPCSTR lpszBitmap);
// Copies string idResource of the string table (at most cbBuffer - 1 characters and a 0);
// returns the length, 0 (and an empty text) when there is no such string.
int LoadString(HINSTANCE hInstance, UINT idResource, LPSTR lpszBuffer, int cbBuffer);

// ---- Dialogs and controls ------------------------------------------------------------------------
// Runs a modal dialog from a registered template: WM_INITDIALOG (wParam = control to focus,
// lParam 0) after its controls exist, then its own message loop, the owner disabled, until
// EndDialog; returns the EndDialog result, or -1 when there is no such template.
int DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc);
int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc,
                   LPARAM lParamInit);
// Ends the dialog after the current message; DialogBox returns nResult.
void EndDialog(HWND hdlg, int nResult);
HWND GetDlgItem(HWND hdlg, int idControl);
int GetDlgCtrlID(HWND hwnd);
void SetDlgItemText(HWND hdlg, int idControl, LPCSTR lpsz);
int GetDlgItemText(HWND hdlg, int idControl, LPSTR lpsz, int cbMax);
void SetDlgItemInt(HWND hdlg, int idControl, UINT uValue, BOOL fSigned);
// The number in the control; *lpfTranslated FALSE (and 0) when the text is not a number.
UINT GetDlgItemInt(HWND hdlg, int idControl, BOOL* lpfTranslated, BOOL fSigned);
// BM_SETCHECK on the control: 0 unchecked, 1 checked.
void CheckDlgButton(HWND hdlg, int idButton, UINT uCheck);
// BM_GETCHECK of the control.
UINT IsDlgButtonChecked(HWND hdlg, int idButton);
// Checks idCheck and unchecks every other button idFirst..idLast.
void CheckRadioButton(HWND hdlg, int idFirst, int idLast, int idCheck);
LRESULT SendDlgItemMessage(HWND hdlg, int idControl, UINT msg, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels for a dialog (x and y of the rectangle are converted).
void MapDialogRect(HWND hdlg, LPRECT lpRect);

// ---- Message boxes ---------------------------------------------------------------------------------
// A modal box owned by hwndParent with the buttons and icon of fuStyle; returns IDOK, IDCANCEL,
// IDYES or IDNO. Closing the box with the window's close button answers Cancel (or OK when it
// has only an OK button). In tests the scripted user answers it.
int MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);
void MessageBeep(UINT uAlert);

// ---- Help --------------------------------------------------------------------------------------------
// Opens the user guide in the program's help window: HELP_INDEX at its contents,
// HELP_HELPONHELP at the page that explains the help window; HELP_QUIT closes it.
BOOL WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData);
