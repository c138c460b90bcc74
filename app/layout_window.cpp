// Baffle layout window: the baffle and its drivers to scale, the microphone cross, dragging.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "graphs/graphs.h"
#include "include/test_hooks.h"
#include "model/model.h"
#include "platform/windows.h"

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
// The baffle point, metres, for which the last graph was drawn; the cross starts at the
// bottom-left corner of the baffle.
float MicX = 0.0f;
float MicY = 0.0f;

HDC hDC = 0;            // the window's own context
HDC hMemDC = 0;         // off-screen context and bitmap, alive during one redraw
HBITMAP hBitMap = 0;
float WinWidth = 0.0f;  // client size in pixels, taken at creation and at each resize
float WinHeight = 0.0f;
float xscale = 0.0f;    // pixels per metre, the same on both axes
float bafright = 0.0f;  // baffle width and height in pixels
float bafbot = 0.0f;
POSITION MousePos = {0.0f, 0.0f, 0.0f, 0};  // the last mouse position in baffle metres
int DragStatus = 0;                         // 1 while a driver is being dragged
UINT SelectedDriver = 0;                    // the driver being dragged
UINT LastSelectedDriver = 0;                // the driver whose position can be undone
POSITION PosOfLastSelDrvr = {0.0f, 0.0f, 0.0f, 0};
// The driver under the last press, for a double click that follows; kept after the release.
UINT PressedDriver = 0;

// The larger baffle side times LAYOUTSPAN spans the client width; the baffle's top-left
// corner lies LAYOUTMARGIN client widths in from the window's corner on both axes.
constexpr double LAYOUTSPAN = 1.122;
constexpr double LAYOUTMARGIN = 0.061;
constexpr int CROSSARM = 10;     // pixels each way from the microphone point
constexpr double READOUTX = 0.05;  // start of the read-out's baseline, parts of the client
constexpr double READOUTY = 0.95;
constexpr COLORREF LAYOUTGREY = RGB(200, 200, 200);
constexpr COLORREF FOCUSFILL = RGB(0, 128, 0);
// With edge diffraction on, the baffle's outline is drawn this wide and in this colour: its
// edges take part in every graph.
constexpr int EDGEPENWIDTH = 3;
constexpr COLORREF EDGECOLOUR = RGB(0, 0, 160);
constexpr int EDGELABELRISE = 16;  // pixels from the read-out's baseline up to the label's
// The smallest client that holds the drawing and the read-out ("x: 0.00M y: 0.00M" at 0.05 of
// the width); a window given less room scrolls it.
constexpr int LAYOUTMINSIZE = 128;

// Positions come from files and dialogs unchecked: a far-off one is drawn on the edge of the
// coordinate range, never converted past it.
int Trunc(double Value) { return TruncToCoord(Value); }

// A drag ends without writing to the record; the mouse is let go here, and the release that
// follows finds nothing left to end.
void EndDrag() {
    DragStatus = 0;
    SelectedDriver = 0;
    if (GetCapture() != 0 && GetCapture() == GetBafWndHndl()) {
        ReleaseCapture();
        SetCursor(LoadCursor(0, IDC_CROSS));
    }
}

void DrawDriver(UINT Driver, BOOL bInFocus) {
    const HGLOBAL hDriverInfo = GetDriverInfoHndl(Driver);
    if (hDriverInfo == 0) return;
    HBRUSH hFocusBrush = 0;
    HGDIOBJ hOldBrush = 0;
    if (bInFocus) {
        hFocusBrush = CreateSolidBrush(FOCUSFILL);
        hOldBrush = SelectObject(hMemDC, hFocusBrush);
    }
    if (const auto* lpDriverInfo = static_cast<const DRIVERINFO*>(GlobalLock(hDriverInfo))) {
        const float xpos = lpDriverInfo->posPosition.fX * xscale;
        const float ypos = lpDriverInfo->posPosition.fY * xscale;
        const float trad = xscale * 0.5f * lpDriverInfo->diamDiameter.fTrue;
        const float erad = xscale * 0.5f * lpDriverInfo->diamDiameter.fEffective;
        GlobalUnlock(hDriverInfo);
        for (const float Radius : {trad, erad})
            Ellipse(hMemDC, Trunc(xpos - Radius), Trunc(bafbot - ypos - Radius),
                    Trunc(xpos + Radius), Trunc(bafbot - ypos + Radius));
    }
    if (bInFocus) {
        SelectObject(hMemDC, hOldBrush);
        DeleteObject(hFocusBrush);
    }
}

}  // namespace

ERR SetMicPosOnBaffle(float x, float y) {
    // Nothing is redrawn here: the cross moves at the window's next redraw.
    MicX = x;
    MicY = y;
    return 0;
}

POSITION GetMicPosOnBaffle() {
    POSITION Pos{};
    Pos.fX = MicX;
    Pos.fY = MicY;
    return Pos;
}

ERR SetBafWndDC(HDC newhDC) {
    hDC = newhDC;
    return 0;
}

ERR InitBaffleSettings(HWND hWnd) {
    RECT Client;
    GetClientRect(hWnd, &Client);
    WinHeight = Client.bottom;
    WinWidth = Client.right;
    MicX = MicY = 0.0f;
    return 0;
}

ERR UpdateBaffleWndSize(HWND hWnd) {
    RECT Client;
    GetClientRect(hWnd, &Client);
    WinHeight = Client.bottom;
    WinWidth = Client.right;
    return 0;
}

ERR UpdateBaffleWndMetrics(HDC hTargetDC) {
    const float w = GetBaffleWidth();
    const float h = GetBaffleHeight();
    const double dim = (w > h ? w : h) * LAYOUTSPAN;
    xscale = static_cast<float>(WinWidth / dim);
    SetViewportOrg(hTargetDC, Trunc(LAYOUTMARGIN * WinWidth), Trunc(LAYOUTMARGIN * WinWidth));
    return 0;
}

ERR UpdateBaffleWndGraphics(HWND hWnd) {
    // Composed off screen and copied in one step, so that a dragged driver does not flicker.
    hMemDC = CreateCompatibleDC(hDC);
    hBitMap = CreateCompatibleBitmap(hDC, Trunc(WinWidth), Trunc(WinWidth));
    const HGDIOBJ hOldBitmap = SelectObject(hMemDC, hBitMap);

    const HPEN hGreyPen = CreatePen(PS_SOLID, 1, LAYOUTGREY);
    const HGDIOBJ hOldPen = SelectObject(hMemDC, hGreyPen);
    SetViewportOrg(hMemDC, 0, 0);
    const HGDIOBJ hOldBrush = SelectObject(hMemDC, GetStockObject(LTGRAY_BRUSH));
    Rectangle(hMemDC, 0, 0, Trunc(WinWidth), Trunc(WinHeight));
    SelectObject(hMemDC, hOldPen);
    DeleteObject(hGreyPen);

    UpdateBaffleWndMetrics(hDC);
    bafright = GetBaffleWidth() * xscale;
    bafbot = GetBaffleHeight() * xscale;

    SelectObject(hMemDC, GetStockObject(WHITE_BRUSH));
    if (GetEdgeDiffraction()) {
        const HPEN hEdgePen = CreatePen(PS_SOLID, EDGEPENWIDTH, EDGECOLOUR);
        const HGDIOBJ hPlainPen = SelectObject(hMemDC, hEdgePen);
        Rectangle(hMemDC, 0, 0, Trunc(bafright), Trunc(bafbot));
        SelectObject(hMemDC, hPlainPen);
        DeleteObject(hEdgePen);
    } else {
        Rectangle(hMemDC, 0, 0, Trunc(bafright), Trunc(bafbot));
    }

    const UINT DriverInFocus = GetDriverInFocus();
    for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver)
        DrawDriver(Driver, Driver == DriverInFocus);

    const float mx = xscale * MicX;
    const float my = bafbot - xscale * MicY;
    MoveTo(hMemDC, Trunc(mx - CROSSARM), Trunc(my));
    LineTo(hMemDC, Trunc(mx + CROSSARM), Trunc(my));
    MoveTo(hMemDC, Trunc(mx), Trunc(my - CROSSARM));
    LineTo(hMemDC, Trunc(mx), Trunc(my + CROSSARM));

    // Through the window context's origin the baffle's corner lands on the margin.
    BitBlt(hDC, 0, 0, Trunc(WinWidth), Trunc(WinWidth), hMemDC, 0, 0, SRCCOPY);
    UpdateBaffleWndPositionDisplay(hWnd);

    SelectObject(hMemDC, hOldBrush);
    SelectObject(hMemDC, hOldBitmap);
    DeleteDC(hMemDC);
    DeleteObject(hBitMap);
    hMemDC = 0;
    hBitMap = 0;
    return 0;
}

ERR UpdateBaffleWndPositionDisplay(HWND) {
    // The origin stays here until the next redraw puts it back on the margin.
    SetViewportOrg(hDC, Trunc(READOUTX * WinWidth), Trunc(READOUTY * WinHeight));
    SetTextAlign(hDC, TA_BASELINE | TA_LEFT);
    SetBkColor(hDC, LAYOUTGREY);
    char szReadOut[64];
    const int nReadOut =
        std::snprintf(szReadOut, sizeof szReadOut, "x: %.2fM y: %.2fM", MousePos.fX, MousePos.fY);
    TextOut(hDC, 0, 0, szReadOut, nReadOut);
    // With the edges on, the body they belong to is named on the line above, where the baffle
    // leaves room for it.
    const double BaffleBottom = LAYOUTMARGIN * WinWidth + GetBaffleHeight() * xscale;
    const double LabelBaseline = READOUTY * WinHeight - EDGELABELRISE;
    // In a pane taller than wide the label's line lies below the square picture, which is all
    // a redraw paints: a label no longer wanted (the edges switched off, or another body) is
    // wiped there first.
    const int OriginY = Trunc(READOUTY * WinHeight);
    const int LabelTop = -EDGELABELRISE - static_cast<int>(HIWORD(GetTextExtent(hDC, "Edges", 5)));
    const int SquareBottom = Trunc(WinWidth) - OriginY;
    if (SquareBottom < -EDGELABELRISE + 4) {
        const RECT Line{static_cast<int16_t>(-Trunc(READOUTX * WinWidth)),
                        static_cast<int16_t>(std::max(LabelTop, SquareBottom)),
                        static_cast<int16_t>(Trunc(WinWidth)),
                        static_cast<int16_t>(-EDGELABELRISE + 4)};
        FillRect(hDC, &Line, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    }
    if (GetEdgeDiffraction() && BaffleBottom < LabelBaseline - EDGELABELRISE) {
        const float Depth = GetCabinetDepth();
        char szBody[40];
        if (Depth <= 0.0f)
            std::snprintf(szBody, sizeof szBody, "Edges: thin plate");
        else
            std::snprintf(szBody, sizeof szBody, "Edges: box %.0f mm",
                          static_cast<double>(Depth) * 1000.0);
        SetTextColor(hDC, EDGECOLOUR);
        TextOut(hDC, 0, -EDGELABELRISE, szBody, static_cast<int>(std::strlen(szBody)));
        SetTextColor(hDC, RGB(0, 0, 0));
    }
    return 0;
}

POSITION ConvertMouseCoordToMeters(POINT Point) {
    const float Margin = static_cast<float>(LAYOUTMARGIN * WinWidth);
    float X = Point.x - Margin;
    if (X < 0) X = 0;
    if (X > bafright) X = bafright;
    // The margin of the x axis serves both axes.
    float Y = Point.y - Margin;
    if (Y < 0) Y = 0;
    if (Y > bafbot) Y = bafbot;
    Y = bafbot - Y;
    POSITION Pos{};
    // Before the first redraw there is no scale yet: every point is the corner.
    if (xscale > 0.0f) {
        Pos.fX = X / xscale;
        Pos.fY = Y / xscale;
    }
    return Pos;
}

int Nearby(POSITION MousePos, POSITION DriverPos, float threshold) {
    return DriverPos.fX > MousePos.fX - threshold && DriverPos.fX < MousePos.fX + threshold &&
                   DriverPos.fY > MousePos.fY - threshold && DriverPos.fY < MousePos.fY + threshold
               ? 1
               : 0;
}

UINT DriverInSights(POSITION Pos) {
    for (UINT Driver = 1; Driver <= GetCurDriverCount(); ++Driver) {
        const HGLOBAL hDriverInfo = GetDriverInfoHndl(Driver);
        const auto* lpDriverInfo = static_cast<const DRIVERINFO*>(GlobalLock(hDriverInfo));
        if (lpDriverInfo == nullptr) continue;
        if (Nearby(Pos, lpDriverInfo->posPosition, lpDriverInfo->diamDiameter.fTrue / 2.0f)) {
            PosOfLastSelDrvr = lpDriverInfo->posPosition;
            GlobalUnlock(hDriverInfo);
            return Driver;
        }
        GlobalUnlock(hDriverInfo);
    }
    return 0;
}

UINT MouseDownInBafWnd(HWND, POINT Point) {
    MousePos = ConvertMouseCoordToMeters(Point);
    SelectedDriver = DriverInSights(MousePos);
    if (SelectedDriver != 0) {
        LastSelectedDriver = SelectedDriver;
        DragStatus = 1;
    }
    return SelectedDriver;
}

ERR MouseMovedInBafWnd(HWND hWnd, POINT Point) {
    MousePos = ConvertMouseCoordToMeters(Point);
    if (DragStatus == 1) {
        QV_ASSERT(SelectedDriver);
        const HGLOBAL hDriverInfo = GetDriverInfoHndl(SelectedDriver);
        if (auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo))) {
            // The centre jumps to the mouse point; z and the unit field stay.
            lpDriverInfo->posPosition.fX = MousePos.fX;
            lpDriverInfo->posPosition.fY = MousePos.fY;
            GlobalUnlock(hDriverInfo);
        }
        UpdateBaffleWndGraphics(hWnd);
        // Never computed here: the frame runs once the moves already queued are taken.
        RequestLiveFrame();
    }
    UpdateBaffleWndPositionDisplay(hWnd);
    return 0;
}

ERR MouseUpInBafWnd(HWND, POINT) {
    DragStatus = 0;
    SelectedDriver = 0;
    return 0;
}

ERR UndoLastDriverMove() {
    if (LastSelectedDriver == 0 || LastSelectedDriver > GetCurDriverCount()) return ERR_NOUNDO;
    const HGLOBAL hDriverInfo = GetDriverInfoHndl(LastSelectedDriver);
    auto* lpDriverInfo = static_cast<DRIVERINFO*>(GlobalLock(hDriverInfo));
    if (lpDriverInfo == nullptr) return ERR_NOUNDO;  // the undo point stays for another try
    lpDriverInfo->posPosition = PosOfLastSelDrvr;
    GlobalUnlock(hDriverInfo);
    LastSelectedDriver = 0;
    return 0;
}

ERR ForgetDriverMovesFrom(UINT Driver) {
    if (DragStatus == 1 && SelectedDriver >= Driver) EndDrag();
    if (LastSelectedDriver >= Driver) LastSelectedDriver = 0;
    if (PressedDriver >= Driver) PressedDriver = 0;
    return 0;
}

UINT GetDraggedDriver() { return DragStatus == 1 ? SelectedDriver : 0; }

LRESULT BAFWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam) {
    switch (unMessage) {
        case WM_CREATE:
            // Before the client is measured: a window created smaller than that scrolls.
            SetScrollClientMin(hWnd, LAYOUTMINSIZE, LAYOUTMINSIZE);
            InitBaffleSettings(hWnd);
            SetBafWndDC(GetDC(hWnd));
            PressedDriver = 0;
            DragStatus = 0;
            SelectedDriver = 0;
            LastSelectedDriver = 0;
            MousePos = POSITION{0.0f, 0.0f, 0.0f, 0};
            return 0;
        case WM_MOVE: {
            // Dragged by its title bar, the window goes straight back.
            const RECT Main = GetMainRect();
            const double R = Main.right, B = Main.bottom;
            MoveWindow(hWnd, Trunc(R - R / 5.7), Trunc(B / 3.0), Trunc(R / 5.7), Trunc(B / 3.0),
                       TRUE);
            return 0;
        }
        // The class redraws the whole window after a size change; the drawing scales to it.
        case WM_SIZE: UpdateBaffleWndSize(hWnd); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            UpdateBaffleWndGraphics(hWnd);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_MOUSEMOVE: MouseMovedInBafWnd(hWnd, MAKEPOINT(lParam)); return 0;
        case WM_LBUTTONDOWN:
            PressedDriver = MouseDownInBafWnd(hWnd, MAKEPOINT(lParam));
            if (PressedDriver != 0) {
                SetCursor(LoadCursor(0, IDC_SIZE));
                SetCapture(hWnd);
                SetDriverInFocus(PressedDriver);
                UpdatePrjGraphics(GetPrjWndHndl());
            }
            return 0;
        case WM_LBUTTONUP:
            MouseUpInBafWnd(hWnd, MAKEPOINT(lParam));
            SetCursor(LoadCursor(0, IDC_CROSS));
            ReleaseCapture();
            return 0;
        case WM_LBUTTONDBLCLK:
            if (PressedDriver != 0) SendMessage(GetMainWndHndl(), WM_COMMAND, IDM_EDITDRIVER, 0);
            return 0;
        default: return DefWindowProc(hWnd, unMessage, wParam, lParam);
    }
}
