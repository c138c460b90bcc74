// Driver and overlay panes: their controls, fonts and mappings, the driver list and its hit test.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/app.h"
#include "include/test_hooks.h"
#include "model/model.h"
#include "platform/windows.h"
#include "resources/control_ids.h"

namespace {

// ---- The plot buttons ---------------------------------------------------------------------------
struct PLOTBUTTON {
    int x;              // pane pixels, y is 0
    UINT uControlId;
    const char* lpszUpIcon;
    const char* lpszPressedIcon;
    UINT uCommand;      // sent to the main window on release
};

constexpr int PLOTBUTTONSIZE = 32;

// In the order they are created, left to right.
constexpr PLOTBUTTON PlotButtons[] = {
    {0, 63, "PlotRespAmpOffIcon", "PlotRespAmpOnIcon", IDM_PLOTAMPRESP},
    {32, 64, "PlotRespPhaseOffIcon", "PlotRespPhaseOnIcon", IDM_PLOTPHASERESP},
    {64, 62, "PlotPolarOffIcon", "PlotPolarOnIcon", IDM_PLOTPOLAR},
    {96, 65, "PlotDirOffIcon", "PlotDirOnIcon", IDM_PLOTDIR},
    {128, 66, "PlotOffIcon", "PlotOnIcon", IDM_PLOTSELECTED},
};
constexpr size_t PLOTBUTTONCOUNT = std::size(PlotButtons);

// The calculation status box beside the buttons.
constexpr int STATUSLEFT = 160;
constexpr int STATUSWIDTH = 200;
constexpr int STATUSHEIGHT = 32;

// Driver check boxes: 2 pixels in, 16 high, on the top of their line.
constexpr int CHECKBOXLEFT = 2;
constexpr int DRIVERBOXHEIGHT = 16;

// The smallest clients that hold the panes' contents; a pane given less room scrolls them. The
// driver pane: the buttons and the status box across, eight lines each as tall as a check box.
// The overlay pane: eleven lines of more than 12 pixels, as tall as its font (90 of the 1000
// units), and room for a short graph name.
constexpr int PRJMINWIDTH = STATUSLEFT + STATUSWIDTH;
constexpr int PRJMINHEIGHT = PRJLISTTOP + DRIVERS * DRIVERBOXHEIGHT;
constexpr int OLAYMINWIDTH = 120;
constexpr int OLAYMINHEIGHT = 140;

// Driver line layout, logical units of the 1000 x 1000 list.
constexpr int LISTUNITS = 1000;
constexpr int LINELEFT = 22;
constexpr int NUMBERLEFT = 25;
constexpr int RULELEFT = 25;
constexpr int DIVIDERX = 40;
constexpr int NAMELEFT = 45;

constexpr COLORREF FOCUSTEXT = RGB(255, 255, 255);
constexpr COLORREF FOCUSBACK = RGB(0, 128, 0);
constexpr COLORREF LINETEXT = RGB(0, 0, 0);
constexpr COLORREF DRIVERBACK = RGB(255, 255, 255);
constexpr COLORREF EMPTYBACK = RGB(128, 128, 128);

// Variable pitch, roman family.
constexpr BYTE LISTPITCHANDFAMILY = 0x12;
constexpr int PRJFONTHEIGHT = 111;
constexpr int OLAYFONTHEIGHT = 90;

// ---- Module state --------------------------------------------------------------------------------
HFONT hPrjFont = 0;
HFONT hOLayFont = 0;
// Icon windows of each plot button, in the order of PlotButtons: [n][0] up, [n][1] pressed.
HWND hPlotIcons[PLOTBUTTONCOUNT][2] = {};

// The check box of driver slot Driver in a pane of client height H: its top and its width
// (floating point, truncated toward zero); 16 pixels high.
int DriverCheckBoxTop(UINT Driver, int H) {
    return static_cast<int>((Driver - 1) * (H - 32.0) / 8.0 + 32.0);
}
int DriverCheckBoxWidth(int H) { return static_cast<int>(H / 14.0 + 2.0); }

// The check box of graph slot OLay in a pane of client height H: k * H / OLAYLINES + 2 pixels
// from the top (the product taken as an integer), H / 12 pixels square.
int OLayCheckBoxTop(UINT OLay, int H) {
    return static_cast<int>(static_cast<int>(OLay * H) / static_cast<double>(OLAYLINES) + 2.0);
}
int OLayCheckBoxSize(int H) { return static_cast<int>(H / 12.0); }

// A registered box that is still this pane's (a handle of an earlier pane may name another
// window by now).
HWND PaneCheckBox(HWND hPane, HWND hBox) {
    return hBox != 0 && IsWindow(hBox) && GetParent(hBox) == hPane ? hBox : 0;
}

HFONT CreateListFont(int Height) {
    return CreateFont(Height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, LISTPITCHANDFAMILY, "Roman");
}

// A font selected into a pane's own context cannot be deleted; the stock font takes its place.
void DeleteListFont(HWND hWnd, HFONT& hFont) {
    if (hFont == 0) return;
    if (IsWindow(hWnd)) SelectObject(GetDC(hWnd), GetStockObject(SYSTEM_FONT));
    DeleteObject(hFont);
    hFont = 0;
}

}  // namespace

UINT WhichDriverSelected(HWND hWnd, LPARAM lParam) {
    RECT Client;
    GetClientRect(hWnd, &Client);
    const double PixelsPerLine = (Client.bottom - static_cast<double>(PRJLISTTOP)) / 8.0;
    // A pane too short to hold the list has no lines to hit.
    if (!(PixelsPerLine > 0.0)) return 0;
    const int nYpos = static_cast<int>(static_cast<unsigned>(HIWORD(lParam)) - 32.0);
    const int VertLine = static_cast<int>(nYpos / PixelsPerLine);
    // The mouse stays inside the pane, but a position from elsewhere must not name a slot
    // past the list (slot 9 is the Edit Driver dialog's scratch copy).
    if (VertLine < 0 || VertLine >= DRIVERS) return 0;
    return static_cast<UINT>(VertLine + 1);
}

ERR UpdatePrjGraphics(HWND hWnd) {
    const HDC hDC = GetDC(hWnd);
    for (UINT Driver = 1; Driver <= DRIVERS; ++Driver)
        PaintDriverTextLine(hDC, Driver, GetDriverSelectStatus(Driver));
    ReleaseDC(hWnd, hDC);
    return 0;
}

ERR PaintDriverTextLine(HDC hDC, UINT Driver, BOOL Highlight) {
    const int pos = static_cast<int>((Driver - 1) * PRJPOINTSPERLINE);
    const BOOL bHoldsDriver = GetDriverSlotStatus(Driver) == 1;

    COLORREF Text = LINETEXT;
    COLORREF Back = bHoldsDriver ? DRIVERBACK : EMPTYBACK;
    if (Highlight) {
        Text = FOCUSTEXT;
        Back = FOCUSBACK;
    }
    SetTextColor(hDC, Text);
    SetBkColor(hDC, Back);
    const HBRUSH hBrush = CreateSolidBrush(Back);
    const HGDIOBJ hOldBrush = SelectObject(hDC, hBrush);

    Rectangle(hDC, LINELEFT, pos, LISTUNITS, pos + PRJPOINTSPERLINE);

    char szNumber[8];
    const int nNumber = std::snprintf(szNumber, sizeof szNumber, "%u", static_cast<unsigned>(Driver));
    TextOut(hDC, NUMBERLEFT, pos, szNumber, nNumber);

    if (bHoldsDriver) {
        const HGLOBAL hDriverInfo = GetDriverInfoHndl(Driver);
        const auto* lpDriverInfo = static_cast<const DRIVERINFO*>(GlobalLock(hDriverInfo));
        if (lpDriverInfo != nullptr) {
            // A name read from a file need not be terminated within its field.
            TextOut(hDC, NAMELEFT, pos, lpDriverInfo->cName,
                    static_cast<int>(strnlen(lpDriverInfo->cName, sizeof lpDriverInfo->cName)));
            GlobalUnlock(hDriverInfo);
        }
    } else {
        TextOut(hDC, NAMELEFT, pos, "Empty", 5);
    }

    MoveTo(hDC, RULELEFT, pos);
    LineTo(hDC, LISTUNITS, pos);
    MoveTo(hDC, RULELEFT, pos + PRJPOINTSPERLINE);
    LineTo(hDC, LISTUNITS, pos + PRJPOINTSPERLINE);
    MoveTo(hDC, DIVIDERX, pos);
    LineTo(hDC, DIVIDERX, pos + PRJPOINTSPERLINE);

    SelectObject(hDC, hOldBrush);
    DeleteObject(hBrush);
    return 0;
}

ERR CreatePrjWndControls(HWND hWnd) {
    // Before the client is measured: a pane created smaller than its contents scrolls them.
    SetScrollClientMin(hWnd, PRJMINWIDTH, PRJMINHEIGHT);
    RECT Client;
    GetClientRect(hWnd, &Client);
    const HINSTANCE hInstance = GetWindowWord(hWnd, GWW_HINSTANCE);
    const int H = Client.bottom;
    const int W = Client.right;

    for (UINT Driver = 1; Driver <= DRIVERS; ++Driver) {
        const HWND hBox = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, CHECKBOXLEFT,
                                       DriverCheckBoxTop(Driver, H), DriverCheckBoxWidth(H),
                                       DRIVERBOXHEIGHT, hWnd, IDC_PANECHECKBOX, hInstance, nullptr);
        if (SetDriverCheckBoxWndHndl(hBox, Driver) == 0) ShowWindow(hBox, SW_SHOWNORMAL);
    }

    const HWND hStatus = CreateWindow("STATIC", "", WS_CHILD | WS_BORDER, STATUSLEFT, 0,
                                      STATUSWIDTH, STATUSHEIGHT, hWnd, 0, hInstance, nullptr);
    ShowWindow(hStatus, SW_SHOWNORMAL);
    SetCalcStatusWndHndl(hStatus);

    for (size_t n = 0; n < PLOTBUTTONCOUNT; ++n) {
        const PLOTBUTTON& Button = PlotButtons[n];
        const HWND hButton = CreateWindow("BUTTON", "", WS_CHILD | BS_OWNERDRAW, Button.x, 0,
                                          PLOTBUTTONSIZE, PLOTBUTTONSIZE, hWnd, Button.uControlId,
                                          hInstance, nullptr);
        ShowWindow(hButton, SW_SHOWNORMAL);
        // Size 0 x 0: an icon window takes the size of its icon. They lie on the button and
        // let its clicks through.
        for (int State = 0; State < 2; ++State) {
            hPlotIcons[n][State] = CreateWindow(
                "STATIC", State == 0 ? Button.lpszUpIcon : Button.lpszPressedIcon,
                WS_CHILD | SS_ICON, Button.x, 0, 0, 0, hWnd, 0, hInstance, nullptr);
            ShowWindow(hPlotIcons[n][State], SW_HIDE);
        }
    }

    // The pane's own context keeps the font and the list's mapping for its whole life.
    const HDC hDC = GetDC(hWnd);
    hPrjFont = CreateListFont(PRJFONTHEIGHT);
    SelectObject(hDC, hPrjFont);
    SetBkMode(hDC, OPAQUE);
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetWindowExt(hDC, LISTUNITS, LISTUNITS);
    SetViewportExt(hDC, W, H - PRJLISTTOP);
    SetViewportOrg(hDC, 0, PRJLISTTOP);
    ReleaseDC(hWnd, hDC);
    return 0;
}

ERR LayOutPrjWndControls(HWND hWnd) {
    RECT Client;
    GetClientRect(hWnd, &Client);
    const int H = Client.bottom;
    for (UINT Driver = 1; Driver <= DRIVERS; ++Driver)
        if (const HWND hBox = PaneCheckBox(hWnd, GetDriverCheckBoxWndHndl(Driver)))
            MoveWindow(hBox, CHECKBOXLEFT, DriverCheckBoxTop(Driver, H), DriverCheckBoxWidth(H),
                       DRIVERBOXHEIGHT, TRUE);
    // The list keeps its 1000 x 1000 units over whatever room is below the buttons.
    const HDC hDC = GetDC(hWnd);
    SetViewportExt(hDC, Client.right, H - PRJLISTTOP);
    ReleaseDC(hWnd, hDC);
    return 0;
}

UINT GetPlotButtonCommand(UINT ControlId) {
    for (const PLOTBUTTON& Button : PlotButtons)
        if (Button.uControlId == ControlId) return Button.uCommand;
    return 0;
}

ERR StoreCheckBoxClick(HWND hBox) {
    if (hBox == 0) return 0;
    // An auto check box has already turned over when its click arrives: what it shows now is
    // what the user asked for.
    const BOOL bOn = SendMessage(hBox, BM_GETCHECK, 0, 0) != 0;
    for (UINT Driver = 1; Driver <= DRIVERS; ++Driver)
        if (GetDriverCheckBoxWndHndl(Driver) == hBox) return SetDriverCheckBoxStatus(Driver, bOn);
    for (UINT OLay = 0; OLay <= MAXOVERLAYS; ++OLay)
        if (GetOLayCheckBoxWndHndl(OLay) == hBox) return SetOLayCheckBoxStatus(OLay, bOn);
    return 0;
}

ERR DrawPlotButtonFace(const tagDRAWITEMSTRUCT* lpDrawItem) {
    if (lpDrawItem == nullptr) return ERR_NOTHINGTODO;
    for (size_t n = 0; n < PLOTBUTTONCOUNT; ++n) {
        if (PlotButtons[n].uControlId != lpDrawItem->CtlID) continue;
        // The button draws nothing itself: the icon window lying on it is its face.
        const bool bPressed = (lpDrawItem->itemState & ODS_SELECTED) != 0;
        ShowWindow(hPlotIcons[n][bPressed ? 0 : 1], SW_HIDE);
        ShowWindow(hPlotIcons[n][bPressed ? 1 : 0], SW_SHOWNORMAL);
        return 0;
    }
    return ERR_NOTHINGTODO;  // another control's item
}

HWND GetPlotButtonIconWnd(UINT ControlId, BOOL bPressed) {
    for (size_t n = 0; n < PLOTBUTTONCOUNT; ++n)
        if (PlotButtons[n].uControlId == ControlId) return hPlotIcons[n][bPressed ? 1 : 0];
    return 0;
}

ERR FreePrjWndResources(HWND hWnd) {
    DeleteListFont(hWnd, hPrjFont);
    for (auto& Icons : hPlotIcons) Icons[0] = Icons[1] = 0;
    return 0;
}

ERR CreateOLayWndControls(HWND hWnd) {
    SetScrollClientMin(hWnd, OLAYMINWIDTH, OLAYMINHEIGHT);
    RECT Client;
    GetClientRect(hWnd, &Client);
    const HINSTANCE hInstance = GetWindowWord(hWnd, GWW_HINSTANCE);
    const int H = Client.bottom;

    // Eleven lines share the client height; each box sits 2 pixels below its line's top, as
    // the painting and the click test place the lines.
    for (UINT OLay = 0; OLay <= MAXOVERLAYS; ++OLay) {
        const int Size = OLayCheckBoxSize(H);
        const HWND hBox = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, CHECKBOXLEFT,
                                       OLayCheckBoxTop(OLay, H), Size, Size, hWnd,
                                       IDC_PANECHECKBOX, hInstance, nullptr);
        if (SetOLayCheckBoxWndHndl(hBox, OLay) == 0) ShowWindow(hBox, SW_SHOWNORMAL);
    }

    const HDC hDC = GetDC(hWnd);
    hOLayFont = CreateListFont(OLAYFONTHEIGHT);
    SelectObject(hDC, hOLayFont);
    SetBkMode(hDC, OPAQUE);
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetWindowExt(hDC, LISTUNITS, LISTUNITS);
    SetViewportExt(hDC, Client.right, Client.bottom);
    ReleaseDC(hWnd, hDC);
    return 0;
}

ERR LayOutOLayWndControls(HWND hWnd) {
    RECT Client;
    GetClientRect(hWnd, &Client);
    const int H = Client.bottom;
    const int Size = OLayCheckBoxSize(H);
    for (UINT OLay = 0; OLay <= MAXOVERLAYS; ++OLay)
        if (const HWND hBox = PaneCheckBox(hWnd, GetOLayCheckBoxWndHndl(OLay)))
            MoveWindow(hBox, CHECKBOXLEFT, OLayCheckBoxTop(OLay, H), Size, Size, TRUE);
    const HDC hDC = GetDC(hWnd);
    SetViewportExt(hDC, Client.right, Client.bottom);
    ReleaseDC(hWnd, hDC);
    return 0;
}

ERR FreeOLayWndResources(HWND hWnd) {
    DeleteListFont(hWnd, hOLayFont);
    return 0;
}
