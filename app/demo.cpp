// A small demonstration of the platform layer, shown until the application shell exists:
// a main window with a menu, a graph drawn through an anisotropic mapping, a child pane with
// a title bar and check boxes, and a dialog from a template.
#include <cmath>
#include <cstring>
#include <iterator>
#include <cstdio>

#include "include/baffle.h"
#include "platform/windows.h"
#include "resources/strings.h"

namespace {

enum : UINT {
    IDM_DEMODIALOG = 100,
    IDM_EXIT = 101,
    IDM_HELPINDEX = 102,
    IDM_ERRORBOX = 103,
    IDC_DEMONAME = 200,
    IDC_DEMOCUTOFF = 201,
    IDC_DEMOINVERT = 202,
    IDC_DEMOTYPE = 203,
    IDC_DEMOHORZ = 204,
    IDC_DEMOVERT = 205,
};

const MENUITEMTEMPLATE kDemoMenuItems[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, IDM_DEMODIALOG, "&Dialog...\tCtrl+D"},
    {MF_STRING, IDM_ERRORBOX, "&Error Box..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING | MF_END, IDM_HELPINDEX, "&Help Index..."},
};
const MENUTEMPLATE kDemoMenus[] = {
    {"DemoMenu", kDemoMenuItems, static_cast<int>(std::size(kDemoMenuItems))}};

const ACCELENTRY kDemoAccelEntries[] = {{FVIRTKEY | FCONTROL, 'D', IDM_DEMODIALOG}};
const ACCELTABLE kDemoAccels[] = {{"DemoAccelerators", kDemoAccelEntries, 1}};

const DLGITEMTEMPLATE kDemoDialogItems[] = {
    {"STATIC", "Name", 0, SS_LEFT, 8, 10, 40, 8},
    {"EDIT", "Woofer", IDC_DEMONAME, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 50, 8, 80, 12},
    {"STATIC", "Cutoff (Hz)", 0, SS_LEFT, 8, 28, 40, 8},
    {"EDIT", "2500", IDC_DEMOCUTOFF, WS_BORDER | WS_TABSTOP, 50, 26, 40, 12},
    {"COMBOBOX", "", IDC_DEMOTYPE, CBS_DROPDOWNLIST | WS_TABSTOP, 100, 26, 80, 40},
    {"BUTTON", "Invert Phase", IDC_DEMOINVERT, BS_AUTOCHECKBOX | WS_TABSTOP, 8, 46, 70, 10},
    {"BUTTON", "Direction", 0, BS_GROUPBOX, 90, 42, 90, 36},
    {"BUTTON", "Horizontal", IDC_DEMOHORZ, BS_RADIOBUTTON | WS_TABSTOP, 96, 52, 70, 10},
    {"BUTTON", "Vertical", IDC_DEMOVERT, BS_RADIOBUTTON, 96, 64, 70, 10},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 40, 88, 40, 14},
    {"BUTTON", "&Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 110, 88, 40, 14},
};
const DLGTEMPLATE kDemoDialogs[] = {{"DemoDlg", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 20, 20,
                                     190, 110, "Filter Section", "System", 10, kDemoDialogItems,
                                     static_cast<int>(std::size(kDemoDialogItems))}};

const RESOURCETABLE kDemoResources = {kDemoMenus, 1, kDemoAccels, 1, kDemoDialogs, 1,
                                      nullptr, 0, nullptr, 0, nullptr, 0};

HWND g_hMainWnd = 0;
HWND g_hPaneWnd = 0;

BOOL CALLBACK DemoDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
        case WM_INITDIALOG:
            for (const char* kind : {"Butterworth", "Dial-A-Q", "Flat Response"})
                SendDlgItemMessage(hDlg, IDC_DEMOTYPE, CB_ADDSTRING, 0,
                                   reinterpret_cast<LPARAM>(kind));
            SendDlgItemMessage(hDlg, IDC_DEMOTYPE, CB_SETCURSEL, 0, 0);
            CheckRadioButton(hDlg, IDC_DEMOHORZ, IDC_DEMOVERT, IDC_DEMOHORZ);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDC_DEMOHORZ:
                case IDC_DEMOVERT:
                    CheckRadioButton(hDlg, IDC_DEMOHORZ, IDC_DEMOVERT, wParam);
                    return TRUE;
                case IDOK: EndDialog(hDlg, 1); return TRUE;
                case IDCANCEL: EndDialog(hDlg, 0); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

// The magnitude of a second-order Butterworth low-pass at 2 kHz, drawn on the logarithmic
// frequency axis the program's graphs use (8192 units for 20 Hz to 20 kHz, 1000 units high).
void PaintDemoGraph(HDC hDC, const RECT& client) {
    int W = client.right, H = client.bottom;
    SetMapMode(hDC, MM_ANISOTROPIC);
    SetWindowExt(hDC, 8192, -1000);
    SetViewportExt(hDC, static_cast<int>(W * 0.65), static_cast<int>(H * 0.5));
    SetViewportOrg(hDC, static_cast<int>(W * 0.04), static_cast<int>(H * 0.5 + H * 0.04));
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, RGB(0, 255, 0));

    HPEN grid = CreatePen(PS_DOT, 1, RGB(194, 194, 194));
    HPEN old = static_cast<HPEN>(SelectObject(hDC, grid));
    SetTextAlign(hDC, TA_LEFT | TA_BASELINE);
    char label[16];
    for (int i = 0; i <= 5; ++i) {
        MoveTo(hDC, 0, 200 * i);
        LineTo(hDC, 8192, 200 * i);
        std::snprintf(label, sizeof label, i == 5 ? "%.1f dB" : "%.1f", -40.0 + 10.0 * i);
        TextOut(hDC, 8256, 200 * i, label, static_cast<int>(std::strlen(label)));
    }
    HPEN frame = CreatePen(PS_SOLID, 1, RGB(220, 0, 0));
    SelectObject(hDC, frame);
    MoveTo(hDC, 0, 0);
    LineTo(hDC, 8192, 0);
    LineTo(hDC, 8192, 1000);
    LineTo(hDC, 0, 1000);
    LineTo(hDC, 0, 0);
    HPEN curve = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SelectObject(hDC, curve);
    for (int i = 0; i < FREQDIVISIONS; ++i) {
        double f = std::exp(std::log(20.0) + i * (std::log(20000.0) - std::log(20.0)) / 255);
        double r = f / 2000.0;
        double db = -10.0 * std::log10(1.0 + r * r * r * r);
        int y = static_cast<int>((db + 40.0) / 50.0 * 1000.0);
        if (i == 0) MoveTo(hDC, 32 * i, y);
        else LineTo(hDC, 32 * i, y);
    }
    SelectObject(hDC, old);
    DeleteObject(grid);
    DeleteObject(frame);
    DeleteObject(curve);

    SetTextAlign(hDC, TA_CENTER | TA_TOP);
    HFONT font = CreateFont(60, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN,
                            "Roman");
    HFONT oldFont = static_cast<HFONT>(SelectObject(hDC, font));
    const char title[] = "2nd-order Butterworth low-pass, 2 kHz";
    TextOut(hDC, 4096, -60, title, static_cast<int>(std::strlen(title)));
    SelectObject(hDC, oldFont);
    DeleteObject(font);
}

LRESULT CALLBACK DemoMainProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hDC = BeginPaint(hWnd, &ps);
            RECT client;
            GetClientRect(hWnd, &client);
            PaintDemoGraph(hDC, client);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_COMMAND:
            switch (wParam) {
                case IDM_DEMODIALOG:
                    DialogBox(GetWindowWord(hWnd, GWW_HINSTANCE), "DemoDlg", hWnd, DemoDlgProc);
                    return 0;
                case IDM_ERRORBOX: StdErr(hWnd, 205); return 0;
                case IDM_HELPINDEX: WinHelp(hWnd, "QUORVEL.HLP", HELP_INDEX, 0); return 0;
                case IDM_EXIT: PostMessage(hWnd, WM_CLOSE, 0, 0); return 0;
                default: return 0;
            }
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProc(hWnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK DemoPaneProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        for (int d = 0; d < 4; ++d) {
            char name[16];
            std::snprintf(name, sizeof name, "Driver %d", d + 1);
            HWND box = CreateWindow("BUTTON", name, WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 8,
                                    8 + 22 * d, 120, 18, hWnd, static_cast<HMENU>(100), 0,
                                    nullptr);
            SendMessage(box, BM_SETCHECK, d % 2 == 0, 0);
        }
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

}  // namespace

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int nCmdShow) {
    RegisterQuorvelResources();
    RegisterResources(&kDemoResources);
    if (!hPrevInstance) {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = DemoMainProc;
        wc.hInstance = hInstance;
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszMenuName = "DemoMenu";
        wc.lpszClassName = "DemoMainClass";
        if (!RegisterClass(&wc)) return 0;
        wc.style = CS_OWNDC | CS_DBLCLKS;
        wc.lpfnWndProc = DemoPaneProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszMenuName = nullptr;
        wc.lpszClassName = "DemoPaneClass";
        if (!RegisterClass(&wc)) return 0;
    }
    g_hMainWnd = CreateWindow("DemoMainClass", "Quorvel", WS_OVERLAPPEDWINDOW, 0, 0,
                              GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 0, 0,
                              hInstance, nullptr);
    if (!g_hMainWnd) return 0;
    RECT r;
    GetClientRect(g_hMainWnd, &r);
    g_hPaneWnd = CreateWindow("DemoPaneClass", "Drivers", WS_CHILD | WS_CAPTION,
                              static_cast<int>(r.right - r.right / 5.7), 0,
                              static_cast<int>(r.right / 5.7), static_cast<int>(r.bottom / 3.0),
                              g_hMainWnd, 0, hInstance, nullptr);
    ShowWindow(g_hPaneWnd, SW_SHOWNORMAL);
    ShowWindow(g_hMainWnd, nCmdShow);
    HACCEL hAccel = LoadAccelerators(hInstance, "DemoAccelerators");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        if (TranslateAccelerator(g_hMainWnd, hAccel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
