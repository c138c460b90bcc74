// Fixed-width types, handles and small records shared by every area of the platform layer.
//
// The program was designed against the 16-bit Windows API; this layer keeps the names and
// widths the program relies on: UINT, WORD, ERR and every handle are 16-bit unsigned,
// DWORD 32-bit unsigned. Handles are indices into the layer's tables, 0 meaning none.
// Nothing here includes Qt.
#pragma once

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint16_t UINT;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef int BOOL;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef int16_t* LPINT16;

// lParam carried two 16-bit words or a far pointer on the original platform; it is as wide
// as a pointer here so that pointer-carrying messages (WM_DRAWITEM, WM_CREATE) keep working.
// The program only packs words with MAKELONG and reads them with LOWORD/HIWORD.
typedef intptr_t LPARAM;
typedef UINT WPARAM;
typedef intptr_t LRESULT;

typedef uint16_t HANDLE;
typedef HANDLE HWND;
typedef HANDLE HDC;
typedef HANDLE HGDIOBJ;
typedef HANDLE HPEN;
typedef HANDLE HBRUSH;
typedef HANDLE HFONT;
typedef HANDLE HBITMAP;
typedef HANDLE HMENU;
typedef HANDLE HACCEL;
typedef HANDLE HCURSOR;
typedef HANDLE HICON;
typedef HANDLE HINSTANCE;
typedef HANDLE HGLOBAL;
typedef HANDLE HMODULE;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef NULL
#define NULL 0
#endif

// Calling-convention words of the original sources; they mean nothing here.
#define FAR
#define NEAR
#define PASCAL
#define WINAPI
#define CALLBACK
#define EXPORT

struct tagPOINT { int16_t x; int16_t y; };
typedef tagPOINT POINT;
typedef POINT* LPPOINT;

struct tagRECT { int16_t left; int16_t top; int16_t right; int16_t bottom; };
typedef tagRECT RECT;
typedef RECT* LPRECT;

struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef tagMSG MSG;
typedef MSG* LPMSG;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef int (*FARPROC)();

#define LOWORD(l) ((WORD)((DWORD)(l) & 0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w) & 0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELONG(lo, hi) ((LONG)(((DWORD)(WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) ((LPARAM)MAKELONG(lo, hi))
#define MAKEPOINT(l) (POINT{(int16_t)LOWORD(l), (int16_t)HIWORD(l)})

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)((c) & 0xFF))
#define GetGValue(c) ((BYTE)(((c) >> 8) & 0xFF))
#define GetBValue(c) ((BYTE)(((c) >> 16) & 0xFF))

// A resource named by number instead of by text, as LoadCursor(0, IDC_WAIT) expects.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) <= 0xFFFF)
