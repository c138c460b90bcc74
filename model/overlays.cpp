// Overlays: the overlay count and naming, saving and deleting overlays in the graph store, the
// on/off state of every graph slot with the check box that shows it, the selected line and the
// lines of the overlay pane. The values are kept in the project record.
#include <cstdio>
#include <cstring>

#include "graphs/graphs.h"
#include "model/model.h"
#include "model/project_state.h"
#include "platform/windows.h"

// The checks compare 16-bit handles with NULL, as their texts read; the compiler's NULL is a
// pointer constant and would be reported as arithmetic on it.
#pragma GCC diagnostic ignored "-Wpointer-arith"

namespace {

// Line colours of the overlay pane.
constexpr COLORREF HIGHLIGHTTEXT = RGB(255, 255, 255);
constexpr COLORREF HIGHLIGHTBACK = RGB(0, 128, 0);
constexpr COLORREF LINETEXT = RGB(0, 0, 0);
constexpr COLORREF GRAPHBACK = RGB(255, 255, 255);
constexpr COLORREF EMPTYBACK = RGB(128, 128, 128);

// Logical x positions within a line, and the width of the curve sample.
constexpr int LINELEFT = 150;
constexpr int LINERIGHT = 1000;
constexpr int SAMPLELEFT = 210;
constexpr int SAMPLERIGHT = 300;
constexpr int SAMPLEPENWIDTH = 50;
constexpr int NAMELEFT = 350;

constexpr DWORD POLARGRAPHTYPE = 4;

int OLayLineTop(UINT OLay) { return static_cast<int>(OLay * OLAYPOINTSPERLINE); }

}  // namespace

// ---- Count ------------------------------------------------------------------------------------------

UINT GetOverlayCount() { return ProjectState.OverlayCount; }

ERR IncOverlayCount() {
    if (ProjectState.OverlayCount >= MAXOVERLAYS) return ERR_OLAYSFULL;
    ++ProjectState.OverlayCount;
    return 0;
}

ERR DecOverlayCount() {
    UINT& OverlayCount = ProjectState.OverlayCount;
    --OverlayCount;
    QV_ASSERT(OverlayCount <= MAXOVERLAYS);
    return 0;
}

ERR ResetOverlays() {
    ProjectState.OverlayCount = 0;
    for (UINT OLay = 1; OLay <= MAXOVERLAYS; ++OLay) {
        // A record that cannot be locked is freed regardless; there is nothing else to do.
        FreeGraphInfoHndl(OLay);
        SetOLayCheckBoxStatus(OLay, 0);
    }
    return 0;
}

ERR SaveCurrentGraphAsOverlay() {
    if (ProjectState.OverlayCount >= MAXOVERLAYS) return ERR_OLAYSFULL;
    const ERR Result = CopyGraphHndlToHndl(0, ProjectState.OverlayCount + 1);
    if (Result != 0) return Result;
    ++ProjectState.OverlayCount;
    ++ProjectState.TotalOverlayCount;

    const HGLOBAL hGraphInfo = GetGraphInfoHndl(ProjectState.OverlayCount);
    auto* lpGraphInfo = static_cast<GRAPHINFO*>(GlobalLock(hGraphInfo));
    if (lpGraphInfo == nullptr) return ERR_GRAPHLOCK;
    std::snprintf(lpGraphInfo->cName, sizeof lpGraphInfo->cName, "Overlay%u",
                  static_cast<unsigned>(ProjectState.TotalOverlayCount));
    GlobalUnlock(hGraphInfo);
    return 0;
}

ERR DeleteOverlay(UINT Overlay) {
    // Slot 0 is the current graph, not an overlay: closing a gap there would corrupt the count.
    QV_ASSERT((Overlay > 0) && (Overlay <= MAXOVERLAYS));
    if (GetGraphInfoHndl(Overlay) == 0) return 0;
    FreeGraphInfoHndl(Overlay);
    SetOLayCheckBoxStatus(Overlay, 0);
    for (UINT n = Overlay; n < ProjectState.OverlayCount; ++n) CopyGraphHndlToHndl(n + 1, n);
    --ProjectState.OverlayCount;
    return 0;
}

// ---- Check boxes ------------------------------------------------------------------------------------

// The state is the record's; a box, where one is registered, only shows it.
static void ShowOLayCheckBox(UINT OLay) {
    const HWND hBox = ProjectState.hOLayCheckBoxWndHndl[OLay];
    const BOOL bOn = ProjectState.bOLayOn[OLay];
    if (hBox != 0) SendMessage(hBox, BM_SETCHECK, bOn ? BST_CHECKED : BST_UNCHECKED, 0);
}

ERR SetOLayCheckBoxWndHndl(HWND hNewWndHndl, UINT OLay) {
    QV_ASSERT(OLay <= MAXOVERLAYS);
    QV_ASSERT(hNewWndHndl != NULL);
    ProjectState.hOLayCheckBoxWndHndl[OLay] = hNewWndHndl;
    ShowOLayCheckBox(OLay);
    return 0;
}

HWND GetOLayCheckBoxWndHndl(UINT OLay) {
    QV_ASSERT(OLay <= MAXOVERLAYS);
    return ProjectState.hOLayCheckBoxWndHndl[OLay];
}

ERR SetOLayCheckBoxStatus(UINT OLay, int Status) {
    QV_ASSERT(OLay <= MAXOVERLAYS);
    ProjectState.bOLayOn[OLay] = Status != 0;
    ShowOLayCheckBox(OLay);
    return 0;
}

BOOL GetOLayCheckBoxStatus(UINT OLay) {
    QV_ASSERT(OLay <= MAXOVERLAYS);
    return ProjectState.bOLayOn[OLay];
}

ERR ResetAllOLayCheckBoxes() {
    for (UINT OLay = 1; OLay <= MAXOVERLAYS; ++OLay) SetOLayCheckBoxStatus(OLay, 0);
    return 0;
}

BOOL AreThereAnyOLaysOn() {
    for (UINT OLay = 1; OLay <= MAXOVERLAYS; ++OLay)
        if (GetOLayCheckBoxStatus(OLay)) return 1;
    return 0;
}

// ---- Selection and painting ------------------------------------------------------------------------

ERR SetOLayInFocus(UINT OLay) {
    ProjectState.OLayInFocus = OLay;
    return 0;
}

UINT GetOLayInFocus() { return ProjectState.OLayInFocus; }

UINT GetOLaySelectStatus(UINT OLaySelect) {
    QV_ASSERT(OLaySelect <= MAXOVERLAYS);
    return OLaySelect == ProjectState.OLayInFocus ? 1 : 0;
}

UINT WhichOLaySelected(HWND hWnd, LPARAM lParam) {
    RECT Client;
    GetClientRect(hWnd, &Client);
    // A pane squeezed to no height has no lines to hit.
    if (Client.bottom <= 0) return 0;
    const double PixelsPerLine = Client.bottom / static_cast<double>(OLAYLINES);
    const unsigned Line = static_cast<unsigned>(HIWORD(lParam) / PixelsPerLine);
    return Line > MAXOVERLAYS ? 0 : static_cast<UINT>(Line);
}

ERR UpdateOLayGraphics(HDC hDC) {
    ERR Result = 0;
    for (UINT OLay = 0; OLay <= MAXOVERLAYS; ++OLay) {
        const ERR LineResult = PaintOLayTextLine(hDC, OLay, GetOLaySelectStatus(OLay));
        if (Result == 0) Result = LineResult;
    }
    return Result;
}

ERR PaintOLayTextLine(HDC hDC, UINT OLay, BOOL Highlight) {
    const int Top = OLayLineTop(OLay);
    const int Bottom = OLayLineTop(OLay + 1);
    const HGLOBAL hGraphInfo = GetGraphInfoHndl(OLay);
    ERR Result = 0;

    const COLORREF Text = Highlight ? HIGHLIGHTTEXT : LINETEXT;
    const COLORREF Back = Highlight ? HIGHLIGHTBACK : (hGraphInfo != 0 ? GRAPHBACK : EMPTYBACK);
    SetTextColor(hDC, Text);
    SetBkColor(hDC, Back);
    const HBRUSH hBrush = CreateSolidBrush(Back);
    const HGDIOBJ hOldBrush = SelectObject(hDC, hBrush);

    Rectangle(hDC, LINELEFT, Top, LINERIGHT, Bottom);

    if (hGraphInfo != 0) {
        DWORD dwType = 0;  // unknown: the frequency graphs' pen of the slot
        auto* lpGraphInfo = static_cast<const GRAPHINFO*>(GlobalLock(hGraphInfo));
        if (lpGraphInfo != nullptr) {
            // The name may come from a file: never read past its field.
            TextOut(hDC, NAMELEFT, Top, lpGraphInfo->cName,
                    static_cast<int>(strnlen(lpGraphInfo->cName, sizeof lpGraphInfo->cName)));
            dwType = lpGraphInfo->dwType;
            GlobalUnlock(hGraphInfo);
        } else {
            Result = ERR_GRAPHLOCK;
        }
        // The sample is drawn with the pen the graph procedures draw the slot's curve with.
        // The current polar graph has a colour per curve, named in its legend, and the first,
        // white, would not show on the line: its sample keeps the current graph's green.
        if (OLay == 0 && dwType == POLARGRAPHTYPE) dwType = 0;
        const CURVEPEN Sample = SelectCurvePen(OLay, dwType, 0);
        const HPEN hPen = CreatePen(Sample.iStyle, SAMPLEPENWIDTH, Sample.Colour);
        const HGDIOBJ hOldPen = SelectObject(hDC, hPen);
        const int Middle = Top + static_cast<int>(OLAYPOINTSPERLINE / 2);
        MoveTo(hDC, SAMPLELEFT, Middle);
        LineTo(hDC, SAMPLERIGHT, Middle);
        SelectObject(hDC, hOldPen);
        DeleteObject(hPen);
    } else {
        TextOut(hDC, NAMELEFT, Top, "Empty", 5);
    }

    MoveTo(hDC, LINELEFT, Top);
    LineTo(hDC, LINERIGHT, Top);
    MoveTo(hDC, LINELEFT, Bottom);
    LineTo(hDC, LINERIGHT, Bottom);

    SelectObject(hDC, hOldBrush);
    DeleteObject(hBrush);
    return Result;
}
