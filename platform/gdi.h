// GDI: device contexts of windows, memory and the printer; mapping; pens, brushes, fonts,
// bitmaps; lines, rectangles, ellipses, arcs, aligned text; bit-block copies; print jobs.
//
// Mapping: per axis device = origin + logical * viewport extent / window extent, truncated
// toward zero (window origin always 0). MM_TEXT maps 1:1. Coordinates are 16-bit signed.
// Pens are 1-pixel cosmetic lines on pictures; on the printer a 1-pixel pen is drawn 0.25 mm
// wide with its dashes measured in millimetres, so that every style looks the same at any
// resolution, and a MoveTo to where the pen already stands carries the dash pattern on (a curve
// drawn as separate segments keeps its pattern). In OPAQUE mode the gaps of styled lines are filled with
// the background colour, as on the original platform. Rectangle and Ellipse exclude the right
// and bottom edge. Arc runs counter-clockwise as seen on the device from the start ray to the
// end ray. Text is never mirrored by a negative extent. A font's height is in logical units
// (positive: cell height, negative: character height) and is realised at each TextOut under
// the mapping in force; face "Roman" falls back to a serif face.
// A window DC draws into the window's backing image; CS_OWNDC windows keep one DC with its
// state for their whole life. On a high-density screen that image holds the screen's device
// pixel ratio of pixels per device pixel: every coordinate, extent, text size and recording the
// program sees stays in device pixels as on any screen, while lines, curves, text and copies are
// drawn at the image's own resolution (1-pixel pens one image pixel thin), and memory bitmaps
// made compatible with such a window have the same ratio. Leaves out: regions, palettes, raster ops other than SRCCOPY,
// paths, metafiles.
#pragma once

#include "wintypes.h"

// Mapping modes.
#define MM_TEXT 1
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16

// Text alignment.
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Fonts.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0

// Raster operation.
#define SRCCOPY 0x00CC0020L

// Device capabilities.
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
// TECHNOLOGY answers.
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2

// Printer escapes.
#define NEWFRAME 1
#define ABORTDOC 2
#define STARTDOC 10
#define ENDDOC 11
#define SP_ERROR (-1)

struct tagPAINTSTRUCT;

// ---- Contexts ---------------------------------------------------------------------------------------
// The window's client-area context: the window's own one for CS_OWNDC classes (same handle,
// state kept), else a fresh context with default state to be given back with ReleaseDC.
HDC GetDC(HWND hwnd);
// Gives back a context from GetDC (nothing happens for an own context); returns 1.
int ReleaseDC(HWND hwnd, HDC hdc);
// Starts painting the update region: erases it with the class brush when asked, clips to
// it, fills the record and returns the context; the region is valid afterwards.
HDC BeginPaint(HWND hwnd, tagPAINTSTRUCT* lpps);
void EndPaint(HWND hwnd, const tagPAINTSTRUCT* lpps);
// A memory context with a 1 x 1 bitmap; select a bitmap into it to draw there.
HDC CreateCompatibleDC(HDC hdc);
// A printer context for the printer the layer's printer entry names (see printer.h); lpInitData
// points at a DEVMODE or is NULL. 0 when there is no such printer.
HDC CreateDC(LPCSTR lpszDriver, LPCSTR lpszDevice, LPCSTR lpszOutput, const void* lpInitData);
BOOL DeleteDC(HDC hdc);
// HORZRES, VERTRES (pixels of the printable area or the client area), LOGPIXELSX/Y,
// TECHNOLOGY (DT_RASPRINTER for a printer, DT_RASDISPLAY otherwise), ...
int GetDeviceCaps(HDC hdc, int iCapability);
// Printer jobs: STARTDOC (lpInData: document name, cbInput its length; > 0 when the job
// started, negative when it did not), NEWFRAME (ends the page), ENDDOC, ABORTDOC.
int Escape(HDC hdc, int nEscape, int cbInput, LPCSTR lpInData, void* lpOutData);

// ---- Mapping ---------------------------------------------------------------------------------------
// Each returns the previous value (extents and origins as MAKELONG(x, y)).
int SetMapMode(HDC hdc, int fnMapMode);
int GetMapMode(HDC hdc);
DWORD SetWindowExt(HDC hdc, int nXExtent, int nYExtent);
DWORD SetViewportExt(HDC hdc, int nXExtent, int nYExtent);
DWORD SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin);
DWORD GetViewportOrg(HDC hdc);
DWORD GetViewportExt(HDC hdc);
DWORD GetWindowExt(HDC hdc);
// Converts in place with the context's mapping (truncating); TRUE.
BOOL LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount);
BOOL DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount);

// ---- Objects -----------------------------------------------------------------------------------------
HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF crColor);
HBRUSH CreateSolidBrush(COLORREF crColor);
// Font height in logical units; width 0 lets the face choose; the face name may be NULL.
HFONT CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                 BYTE fbItalic, BYTE fbUnderline, BYTE fbStrikeOut, BYTE fbCharSet,
                 BYTE fbOutputPrecision, BYTE fbClipPrecision, BYTE fbQuality,
                 BYTE fbPitchAndFamily, LPCSTR lpszFace);
// A bitmap of the given size in pixels, black, that can be selected into a memory context.
HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight);
// Stock objects are never deleted (DeleteObject on them does nothing).
HGDIOBJ GetStockObject(int fnObject);
// Selects a pen, brush, font or (memory contexts only) bitmap; returns the previous object
// of that kind, 0 on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj);
// Deletes a pen, brush, font or bitmap that no context has selected; FALSE otherwise.
BOOL DeleteObject(HGDIOBJ hgdiobj);

// ---- Attributes ------------------------------------------------------------------------------------------
UINT SetTextAlign(HDC hdc, UINT fuAlign);
UINT GetTextAlign(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF cr);
COLORREF SetBkColor(HDC hdc, COLORREF cr);
int SetBkMode(HDC hdc, int fnBkMode);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
int GetBkMode(HDC hdc);

// ---- Drawing ----------------------------------------------------------------------------------------------
// Moves the current position; returns the old one as MAKELONG(x, y).
DWORD MoveTo(HDC hdc, int x, int y);
// A line from the current position to (x, y) (the end pixel excluded); the position moves there.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Rectangle(HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
BOOL Ellipse(HDC hdc, int nLeft, int nTop, int nRight, int nBottom);
BOOL Arc(HDC hdc, int nLeft, int nTop, int nRight, int nBottom, int nXStart, int nYStart,
         int nXEnd, int nYEnd);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpszString, int cbString);
// Width and height of the text in logical units as MAKELONG(cx, cy).
DWORD GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString);
// Fills a rectangle (logical units) with a brush, no outline; returns 1.
int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr);
COLORREF GetPixel(HDC hdc, int x, int y);
// Copies a block from the source context to this one (logical units of each); SRCCOPY only.
BOOL BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc,
            int nXSrc, int nYSrc, DWORD dwRop);
