// Key routing: every key typed reaches the message queue exactly once, whichever widget holds
// the focus, so the accelerator table works in every focus state a program like ours reaches
// (a pane's check box, a pane whose focused box was hidden, the layout window after a drag,
// after a dialog); typing into edit controls keeps working, and Qt's own dialogs keep their keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

// Commands of the test table, one per key of the sequences that once went dead.
enum : UINT { kF1 = 11, kF2 = 12, kF3 = 13, kCtrlB = 20, kCtrlP = 22, kCtrlZ = 42, kCtrlS = 4, kF11 = 16, kF12 = 17 };
const ACCELENTRY kAccelEntries[] = {
    {FVIRTKEY, VK_F1, kF1},
    {FVIRTKEY, VK_F2, kF2},
    {FVIRTKEY, VK_F3, kF3},
    {FVIRTKEY, VK_F11, kF11},
    {FVIRTKEY, VK_F12, kF12},
    {FVIRTKEY | FCONTROL, 'B', kCtrlB},
    {FVIRTKEY | FCONTROL, 'P', kCtrlP},
    {FVIRTKEY | FCONTROL, 'Z', kCtrlZ},
    {FVIRTKEY | FCONTROL, 'S', kCtrlS},
};
const ACCELTABLE kAccels[] = {{"KeyTestAccelerators", kAccelEntries, 9}};

const DLGITEMTEMPLATE kDlgItems[] = {
    {"EDIT", "", 210, WS_BORDER | WS_TABSTOP, 4, 4, 60, 12},
    {"BUTTON", "OK", 240, BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 20, 25, 14},
};
const DLGTEMPLATE kDialogs[] = {
    {"KeyTestDlg", DS_MODALFRAME | WS_CAPTION, 10, 10, 100, 40, "Keys", "System", 10, kDlgItems, 2},
};
const RESOURCETABLE kTable{nullptr, 0, kAccels, 1, kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0};

struct Key {
    int vk;
    bool ctrl;
    UINT command;  // 0: not in the table
    const char* name;
};
// The keys that stopped working after a key had passed from an overlay check box to its pane.
const Key kSequence[] = {
    {VK_F2, false, kF2, "F2"},        {VK_F3, false, kF3, "F3"},
    {'B', true, kCtrlB, "Ctrl+B"},    {'P', true, kCtrlP, "Ctrl+P"},
    {'Z', true, kCtrlZ, "Ctrl+Z"},    {VK_DOWN, false, 0, "Down"},
    {'S', true, kCtrlS, "Ctrl+S"},
};

struct KeyDown {
    HWND hwnd;
    WPARAM vk;
    bool ctrl;
};
std::vector<KeyDown> g_keyDowns;  // as the message loop takes them
std::vector<UINT> g_commands;     // WM_COMMAND that reached the main window
HWND g_main = 0;

LRESULT CALLBACK KeyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && h == g_main) g_commands.push_back(static_cast<UINT>(w));
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

BOOL CALLBACK KeyDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (wParam == 240 || wParam == IDCANCEL)) {
        EndDialog(hDlg, static_cast<int>(wParam));
        return TRUE;
    }
    return FALSE;
}

// A main window with the program's shape: two panes with a check box each (as the driver and
// overlay lines have) and a layout window whose client never takes the focus.
class Keys : public testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) RegisterResources(&kTable);
        registered = true;
        g_keyDowns.clear();
        g_commands.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = KeyProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        for (const char* name : {"KeyMain", "KeyPane"}) {
            wc.lpszClassName = name;
            ASSERT_NE(RegisterClass(&wc), 0u);
        }
        main = g_main = CreateWindow("KeyMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, 0, 0,
                                     PLATFORM_HINSTANCE, nullptr);
        drivers = Pane("Drivers", 0, 400, 600, 180);
        overlays = Pane("Overlays", 600, 0, 180, 200);
        layout = Pane("Driver Layout", 600, 200, 180, 200);
        driverBox = Box(drivers);
        overlayBox = Box(overlays);
        ShowWindow(main, SW_SHOWNORMAL);
        accel = LoadAccelerators(PLATFORM_HINSTANCE, "KeyTestAccelerators");
        ASSERT_NE(accel, 0);
        Loop();
        SetFocus(main);
        Loop();
        ASSERT_EQ(GetFocus(), main);
        g_keyDowns.clear();
    }

    HWND Pane(const char* caption, int x, int y, int cx, int cy) {
        HWND h = CreateWindow("KeyPane", caption, WS_CHILD | WS_CAPTION | WS_VISIBLE, x, y, cx, cy,
                              main, 0, PLATFORM_HINSTANCE, nullptr);
        EXPECT_NE(h, 0);
        return h;
    }
    static HWND Box(HWND pane) {
        HWND h = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX | WS_VISIBLE, 2, 2, 16, 16,
                              pane, static_cast<HMENU>(100), PLATFORM_HINSTANCE, nullptr);
        EXPECT_NE(h, 0);
        return h;
    }

    // The program's message loop, until the queue is empty.
    void Loop() {
        MSG msg;
        for (int guard = 0; guard < 10000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++guard) {
            if (msg.message == WM_QUIT) continue;
            if (msg.message == WM_KEYDOWN)
                g_keyDowns.push_back({msg.hwnd, msg.wParam, GetKeyState(VK_CONTROL) < 0});
            if (TranslateAccelerator(main, accel, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    // Types each key; each must come out of the queue once, to `to` (0: whatever has the
    // focus as the key is typed), and run its command.
    void ExpectEachKeyOnce(const char* state, HWND to = 0) {
        for (const Key& k : kSequence) {
            g_keyDowns.clear();
            g_commands.clear();
            HWND focus = to ? to : GetFocus();
            SimulateTypedKey(k.vk, k.ctrl);
            Loop();
            ASSERT_EQ(g_keyDowns.size(), 1u) << state << ": " << k.name;
            EXPECT_EQ(g_keyDowns[0].vk, static_cast<WPARAM>(k.vk)) << state << ": " << k.name;
            EXPECT_EQ(g_keyDowns[0].ctrl, k.ctrl) << state << ": " << k.name;
            EXPECT_EQ(g_keyDowns[0].hwnd, focus) << state << ": " << k.name;
            EXPECT_EQ(g_commands, k.command ? std::vector<UINT>{k.command} : std::vector<UINT>{})
                << state << ": " << k.name;
        }
    }

    HWND main = 0, drivers = 0, overlays = 0, layout = 0, driverBox = 0, overlayBox = 0;
    HACCEL accel = 0;
};

TEST_F(Keys, EveryKeyOnTheMainWindowArrivesOnce) { ExpectEachKeyOnce("main window", main); }

TEST_F(Keys, EveryKeyArrivesOnceWhileAPaneCheckBoxHasTheFocus) {
    // A click on the box leaves the focus there; its keys go to the box, the commands still run.
    SetFocus(overlayBox);
    Loop();
    ASSERT_EQ(GetFocus(), overlayBox);
    ExpectEachKeyOnce("overlay check box");
}

// The fault once seen: F1 on a focused check box travels on to its pane, the plot gives the
// focus back to the main window, and every later key was taken for F1 passing on and dropped.
TEST_F(Keys, KeysAfterOneThatPassedFromACheckBoxToItsPaneStillArrive) {
    for (HWND box : {overlayBox, driverBox}) {
        SetFocus(box);
        Loop();
        g_keyDowns.clear();
        g_commands.clear();
        SimulateTypedKey(VK_F1);
        Loop();
        ASSERT_EQ(g_keyDowns.size(), 1u);
        EXPECT_EQ(g_keyDowns[0].hwnd, box);
        EXPECT_EQ(g_commands, std::vector<UINT>{kF1});
        SetFocus(main);  // as drawing a graph does
        Loop();
        ExpectEachKeyOnce("after F1 on a check box", main);
    }
}

TEST_F(Keys, KeysArriveAfterThePaneWithTheFocusedBoxIsHidden) {
    SetFocus(overlayBox);
    Loop();
    SimulateTypedKey(VK_F12);
    Loop();
    ShowWindow(overlays, SW_HIDE);  // what F12 does to the panes
    ShowWindow(drivers, SW_HIDE);
    Loop();
    g_keyDowns.clear();
    g_commands.clear();
    SimulateTypedKey(VK_F11);
    Loop();
    ASSERT_EQ(g_keyDowns.size(), 1u) << "F11 after F12";
    EXPECT_EQ(g_commands, std::vector<UINT>{kF11});
    ShowWindow(overlays, SW_SHOWNORMAL);
    ShowWindow(drivers, SW_SHOWNORMAL);
    Loop();
    ExpectEachKeyOnce("after the panes came back");
}

TEST_F(Keys, KeysArriveDuringAndAfterADragInTheLayoutWindow) {
    // A key typed on an overlay check box first, then the press in the layout window, which
    // gives the keyboard to the main window.
    SetFocus(overlayBox);
    Loop();
    SimulateTypedKey(VK_F5);
    SimulateMouse(layout, WM_LBUTTONDOWN, 50, 50);
    SetFocus(main);
    Loop();
    SetCapture(layout);
    SimulateMouse(layout, WM_MOUSEMOVE, 70, 60, MK_LBUTTON);
    Loop();
    ExpectEachKeyOnce("during a drag");
    SimulateMouse(layout, WM_LBUTTONUP, 70, 60);
    ReleaseCapture();
    Loop();
    ExpectEachKeyOnce("after a drag");
}

// Keys sent straight to a widget (not through the window) count once too, releases included,
// also when each press reuses the place of the one before.
TEST_F(Keys, KeysSentStraightToAWidgetArriveOnceWithTheirReleases) {
    for (HWND to : {overlayBox, main, driverBox, overlayBox, main}) {
        std::vector<UINT> seen;
        SimulateKey(to, VK_F3);
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) {
                EXPECT_EQ(msg.hwnd, to);
                seen.push_back(msg.message);
            }
            DispatchMessage(&msg);
        }
        EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
    }
}

TEST_F(Keys, TypingIntoADialogsEditWorksAndEnterEndsItThenTheMainWindowHasItsKeys) {
    ScriptDialog([](HWND hDlg) {
        HWND edit = GetDlgItem(hDlg, 210);
        SetFocus(edit);
        PumpMessages();
        std::vector<WPARAM> downs;
        for (int vk : {int('A'), int('B'), int('1'), int(VK_RETURN)}) {
            SimulateTypedKey(vk);
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_KEYDOWN) {
                    EXPECT_EQ(msg.hwnd, edit);
                    downs.push_back(msg.wParam);
                }
                DispatchMessage(&msg);
            }
            if (vk == '1') {
                char text[16];
                GetWindowText(edit, text, sizeof text);
                EXPECT_STREQ(text, "ab1");
            }
        }
        EXPECT_EQ(downs, (std::vector<WPARAM>{'A', 'B', '1', VK_RETURN}))
            << "Enter goes on to the dialog's frame without being posted again";
    });
    EXPECT_EQ(DialogBox(PLATFORM_HINSTANCE, "KeyTestDlg", main, KeyDlgProc), 240);
    SetFocus(main);
    Loop();
    ExpectEachKeyOnce("after a dialog", main);
}

TEST_F(Keys, KeysTypedInAMessageBoxStayThere) {
    ScriptRealModal([](HWND) { SimulateTypedKey(VK_RETURN); });
    EXPECT_EQ(MessageBox(main, "Save the project?", "Save Project.", MB_OK), IDOK);
    Loop();
    for (const KeyDown& k : g_keyDowns) EXPECT_NE(k.vk, static_cast<WPARAM>(VK_RETURN));
    EXPECT_TRUE(g_commands.empty());
    ExpectEachKeyOnce("after a message box");
}

}  // namespace
