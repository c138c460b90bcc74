// Windows and the message queue: creation messages, child frames with title bars, input
// turned into posted messages, capture, painting order and quitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

struct Logged {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Logged> g_log;
LRESULT g_createResult = 0;
// When set, WM_MOVE of this window puts it back here, as the program's panes do.
HWND g_snapBack = 0;
RECT g_snapRect;

LRESULT CALLBACK LoggingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    g_log.push_back({h, m, w, l});
    if (m == WM_CREATE) return g_createResult;
    if (m == WM_MOVE && h == g_snapBack)
        MoveWindow(h, g_snapRect.left, g_snapRect.top, g_snapRect.right, g_snapRect.bottom, TRUE);
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

std::vector<UINT> MessagesOf(HWND h) {
    std::vector<UINT> r;
    for (auto& e : g_log)
        if (e.hwnd == h) r.push_back(e.msg);
    return r;
}

class Windows : public testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_createResult = 0;
        g_snapBack = 0;
        Register("TestMain", CS_HREDRAW | CS_VREDRAW);
        Register("TestPane", CS_OWNDC | CS_DBLCLKS);
        Register("TestPlain", 0);
    }
    static void Register(const char* name, UINT style) {
        WNDCLASS wc{};
        wc.style = style;
        wc.lpfnWndProc = LoggingProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClass(&wc), 0) << name;
    }
    static HWND Main() {
        return CreateWindow("TestMain", "Main", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, 0, 0,
                            PLATFORM_HINSTANCE, nullptr);
    }
    static void Drain() {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            DispatchMessage(&msg);
        }
    }
};

TEST_F(Windows, ClassesAreRegisteredOnceAndNeedAProcedure) {
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = "TestMain";
    EXPECT_EQ(RegisterClass(&wc), 0) << "a second registration of a name fails";
    wc.lpszClassName = "button";
    EXPECT_EQ(RegisterClass(&wc), 0) << "built-in control names are taken";
    wc.lpszClassName = "NoProc";
    wc.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_TRUE(IsClassRegistered("TestMain"));
    EXPECT_EQ(CreateWindow("Unregistered", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, 0), 0);
}

TEST_F(Windows, CreationSendsCreateSizeMoveInOrderWithTheClientSize) {
    HWND main = Main();
    ASSERT_NE(main, 0);
    std::vector<UINT> msgs = MessagesOf(main);
    ASSERT_GE(msgs.size(), 3u);
    EXPECT_EQ(msgs[0], WM_CREATE);
    EXPECT_EQ(msgs[1], WM_SIZE);
    EXPECT_EQ(msgs[2], WM_MOVE);
    RECT r;
    GetClientRect(main, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_GT(r.right, 0);
    EXPECT_EQ(LOWORD(g_log[1].lParam), r.right);
    EXPECT_EQ(HIWORD(g_log[1].lParam), r.bottom);
    EXPECT_EQ(GetWindowWord(main, GWW_HINSTANCE), PLATFORM_HINSTANCE);
}

TEST_F(Windows, CreateReturningMinusOneDestroysTheWindow) {
    g_createResult = -1;
    EXPECT_EQ(Main(), 0);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back().msg, WM_DESTROY);
}

TEST_F(Windows, ChildWithCaptionHasItsTitleBarInsideAndStaysHiddenUntilShown) {
    HWND main = Main();
    HWND pane = CreateWindow("TestPane", "Drivers", WS_CHILD | WS_CAPTION, 10, 20, 300, 200, main,
                             0, PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(pane, 0);
    ShowWindow(main, SW_SHOWNORMAL);
    RECT client, outer;
    GetClientRect(pane, &client);
    GetWindowRect(pane, &outer);
    EXPECT_EQ(outer.left, 10);
    EXPECT_EQ(outer.top, 20);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(client.right, 300 - 2);
    EXPECT_EQ(client.bottom, 200 - 2 - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_FALSE(IsWindowVisible(pane));
    EXPECT_FALSE(ShowWindow(pane, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(pane));
    EXPECT_TRUE(ShowWindow(pane, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(pane));
    char text[16];
    EXPECT_EQ(GetWindowText(pane, text, sizeof text), 7);
    EXPECT_STREQ(text, "Drivers");
    EXPECT_EQ(GetWindowText(pane, text, 4), 3) << "cut to the buffer";
    EXPECT_STREQ(text, "Dri");
}

TEST_F(Windows, MoveWindowTellsOnlyRealChanges) {
    HWND main = Main();
    HWND pane = CreateWindow("TestPane", "P", WS_CHILD | WS_CAPTION, 0, 0, 100, 100, main, 0,
                             PLATFORM_HINSTANCE, nullptr);
    g_log.clear();
    MoveWindow(pane, 0, 0, 100, 100, FALSE);
    EXPECT_TRUE(MessagesOf(pane).empty()) << "same place and size: nothing to tell";
    MoveWindow(pane, 5, 0, 100, 100, FALSE);
    EXPECT_EQ(MessagesOf(pane), std::vector<UINT>{WM_MOVE});
    g_log.clear();
    MoveWindow(pane, 5, 0, 120, 100, FALSE);
    EXPECT_EQ(MessagesOf(pane), std::vector<UINT>{WM_SIZE});
}

TEST_F(Windows, DraggedPaneThatPutsItselfBackStaysWhereItWas) {
    HWND main = Main();
    HWND pane = CreateWindow("TestPane", "Overlays", WS_CHILD | WS_CAPTION, 40, 30, 150, 120,
                             main, 0, PLATFORM_HINSTANCE, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    ShowWindow(pane, SW_SHOWNORMAL);
    g_snapBack = pane;
    g_snapRect = RECT{40, 30, 150, 120};
    SimulateTitleBarDrag(pane, 25, 17);
    Drain();
    RECT r;
    GetWindowRect(pane, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    bool moved = false;
    for (auto& e : g_log) moved |= e.hwnd == pane && e.msg == WM_MOVE;
    EXPECT_TRUE(moved) << "the drag ends with WM_MOVE";
}

TEST_F(Windows, DestroySendsDestroyToParentThenChildren) {
    HWND main = Main();
    HWND a = CreateWindow("TestPlain", "", WS_CHILD, 0, 0, 10, 10, main, 0, 0, nullptr);
    HWND b = CreateWindow("TestPlain", "", WS_CHILD, 0, 0, 10, 10, a, 0, 0, nullptr);
    g_log.clear();
    EXPECT_TRUE(DestroyWindow(main));
    std::vector<HWND> order;
    for (auto& e : g_log)
        if (e.msg == WM_DESTROY) order.push_back(e.hwnd);
    EXPECT_EQ(order, (std::vector<HWND>{main, a, b}));
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(SendMessage(main, WM_USER, 0, 0), 0) << "a dead window answers nothing";
}

TEST_F(Windows, PostedMessagesComeInOrderThenPaintThenQuit) {
    HWND main = Main();
    ShowWindow(main, SW_SHOWNORMAL);
    Drain();
    g_log.clear();
    InvalidateRect(main, nullptr, TRUE);
    PostMessage(main, WM_USER + 1, 1, 0);
    PostMessage(main, WM_USER + 2, 2, 0);
    PostQuitMessage(7);
    std::vector<UINT> seen;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        seen.push_back(msg.message);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(msg.wParam, 7);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_PAINT}));
}

TEST_F(Windows, SendMessageRunsAtOnce) {
    HWND main = Main();
    g_log.clear();
    SendMessage(main, WM_USER + 5, 3, 4);
    ASSERT_EQ(g_log.size(), 1u);
    EXPECT_EQ(g_log[0].msg, WM_USER + 5);
    EXPECT_EQ(g_log[0].lParam, 4);
}

TEST_F(Windows, MouseInputArrivesWithPackedCoordinatesAndDoubleClicksOnlyWhereAsked) {
    HWND main = Main();
    HWND pane = CreateWindow("TestPane", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, main, 0, 0,
                             nullptr);
    HWND plain = CreateWindow("TestPlain", "", WS_CHILD | WS_VISIBLE, 200, 0, 100, 100, main, 0, 0,
                              nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    Drain();
    g_log.clear();
    SimulateMouse(pane, WM_LBUTTONDOWN, 12, 34);
    SimulateMouse(pane, WM_LBUTTONUP, 12, 34);
    SimulateMouse(pane, WM_LBUTTONDBLCLK, 12, 34);
    SimulateMouse(plain, WM_LBUTTONDBLCLK, 5, 6);
    Drain();
    std::vector<UINT> pm, qm;
    for (auto& e : g_log) {
        if (e.hwnd == pane && e.msg != WM_PAINT && e.msg != WM_ERASEBKGND) pm.push_back(e.msg);
        if (e.hwnd == plain && e.msg != WM_PAINT && e.msg != WM_ERASEBKGND) qm.push_back(e.msg);
    }
    EXPECT_EQ(pm, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}));
    EXPECT_EQ(qm, (std::vector<UINT>{WM_LBUTTONDOWN})) << "no CS_DBLCLKS: a second press";
    for (auto& e : g_log)
        if (e.hwnd == pane && e.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(LOWORD(e.lParam), 12);
            EXPECT_EQ(HIWORD(e.lParam), 34);
            EXPECT_TRUE(e.wParam & MK_LBUTTON);
        }
}

TEST_F(Windows, CaptureSendsTheMouseToTheCapturingWindowInItsCoordinates) {
    HWND main = Main();
    HWND a = CreateWindow("TestPlain", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, main, 0, 0,
                          nullptr);
    HWND b = CreateWindow("TestPlain", "", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, main, 0, 0,
                          nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    Drain();
    EXPECT_EQ(SetCapture(a), 0);
    EXPECT_EQ(GetCapture(), a);
    g_log.clear();
    SimulateMouse(b, WM_MOUSEMOVE, 10, 20, MK_LBUTTON);
    Drain();
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), 0);
    bool found = false;
    for (auto& e : g_log)
        if (e.msg == WM_MOUSEMOVE) {
            EXPECT_EQ(e.hwnd, a);
            EXPECT_EQ(static_cast<int16_t>(LOWORD(e.lParam)), 110);
            EXPECT_EQ(static_cast<int16_t>(HIWORD(e.lParam)), 20);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(Windows, KeysArriveAsVirtualKeysWithTheirModifierState) {
    HWND main = Main();
    ShowWindow(main, SW_SHOWNORMAL);
    Drain();
    g_log.clear();
    SimulateKey(main, VK_DOWN);
    SimulateKey(main, 'S', true);
    MSG msg;
    std::vector<std::pair<WPARAM, bool>> downs;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN) downs.push_back({msg.wParam, GetKeyState(VK_CONTROL) < 0});
        DispatchMessage(&msg);
    }
    EXPECT_EQ(downs, (std::vector<std::pair<WPARAM, bool>>{{VK_DOWN, false}, {'S', true}}));
}

TEST_F(Windows, BackingImageShowsTheClassBrushAfterCreation) {
    HWND main = Main();
    ShowWindow(main, SW_SHOWNORMAL);
    PumpMessages();
    PIXELIMAGE img = GetWindowImage(main);
    ASSERT_GT(img.width, 0);
    EXPECT_EQ(img.at(img.width / 2, img.height / 2), RGB(192, 192, 192));
}

}  // namespace
