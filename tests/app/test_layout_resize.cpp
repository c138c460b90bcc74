// The main window at the sizes people give it: the panes in the start's proportions of the new
// client area, their contents laid out for their new size, scroll bars where a pane is smaller
// than its contents, the graph drawn again for the new size in part- and full-screen plotting;
// and the window's place kept in the user's settings file from one run to the next.
#include "shell_fixture.h"

#include <algorithm>
#include <string>

#include "platform/settings_file.h"

using namespace shelltest;

namespace {

struct SIZECASE {
    const char* name;
    int cx, cy;     // the main window's outer size
    bool bScrolls;  // some pane is smaller than its contents
};

const SIZECASE kSizes[] = {
    {"1024 x 600, the smallest that holds every pane", 1024, 600, false},
    {"1100 x 700, beside a datasheet", 1100, 700, false},
    {"1366 x 768", 1366, 768, false},
    {"1920 x 1080", 1920, 1080, false},
    {"3840 x 2160", 3840, 2160, false},
    {"640 x 400, below the smallest", 640, 400, true},
};

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& Inner, const RECT& Outer) {
    return Inner.left >= Outer.left && Inner.top >= Outer.top && Inner.right <= Outer.right &&
           Inner.bottom <= Outer.bottom;
}

::testing::AssertionResult SameRect(const RECT& Want, const RECT& Got) {
    if (Want.left == Got.left && Want.top == Got.top && Want.right == Got.right &&
        Want.bottom == Got.bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "want (" << Want.left << ", " << Want.top << ")-(" << Want.right << ", " << Want.bottom
           << "), got (" << Got.left << ", " << Got.top << ")-(" << Got.right << ", " << Got.bottom << ")";
}

RECT Rect(double x, double y, double cx, double cy) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    return RECT{static_cast<int16_t>(ix), static_cast<int16_t>(iy),
                static_cast<int16_t>(ix + static_cast<int>(cx)), static_cast<int16_t>(iy + static_cast<int>(cy))};
}

// The bounding box of the pixels that are not black in a part of a window's picture.
RECT DrawnBox(const PIXELIMAGE& Image) {
    RECT Box{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
    for (int y = 0; y < Image.height; ++y)
        for (int x = 0; x < Image.width; ++x)
            if (Image.at(x, y) != RGB(0, 0, 0)) {
                Box.left = std::min<int16_t>(Box.left, static_cast<int16_t>(x));
                Box.top = std::min<int16_t>(Box.top, static_cast<int16_t>(y));
                Box.right = std::max<int16_t>(Box.right, static_cast<int16_t>(x + 1));
                Box.bottom = std::max<int16_t>(Box.bottom, static_cast<int16_t>(y + 1));
            }
    return Box;
}

bool HasScrollBar(HWND hWnd, int nBar) {
    int Min = 0, Max = 0;
    GetScrollRange(hWnd, nBar, &Min, &Max);
    return Max > Min;
}

class LayoutResize : public ShellTest {
public:
    void Resize(int cx, int cy) {
        ASSERT_TRUE(MoveWindow(hMain, 0, 0, cx, cy, TRUE));
        RunQueue();
    }

    // A project with two drivers and its amplitude response on the screen.
    void PlottedProject() {
        NewProject();
        AddDriver("Woofer", 0.25f, 0.3f);
        AddDriver("Tweeter", 0.25f, 0.6f);
        Command(IDM_PLOTAMPRESP);
        ASSERT_EQ(GetCurGraphType(), 1u);
    }

    // Closes the program (no project: no question) and starts it again, as the user's next run.
    void Restart() {
        SendMessage(hMain, WM_CLOSE, 0, 0);
        ASSERT_FALSE(IsWindow(hMain));
        RunQueue();
        ReloadUserSettingsForTest();  // the next run reads the file afresh
        PostQuitMessage(0);
        ASSERT_EQ(WINMAIN(PLATFORM_HINSTANCE, 1, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
        hMain = GetMainWndHndl();
        hPrj = GetPrjWndHndl();
        hOlay = GetOlayWndHndl();
        hBaf = GetBafWndHndl();
        ASSERT_TRUE(IsWindow(hMain));
        RunQueue();
    }

    // The first screen's working area, which a window wider than it is fitted to.
    static RECT ScreenRect() {
        return RECT{0, 0, static_cast<int16_t>(GetSystemMetrics(SM_CXSCREEN)),
                    static_cast<int16_t>(GetSystemMetrics(SM_CYSCREEN))};
    }
};

// At every size: the panes at the start's proportions of the client area, inside it and apart,
// the plotting area clear of them and the graph drawn in it; the panes' contents spread over
// their new size (check boxes, the list's lines, the baffle's scale); F12 and F11 at that size.
TEST_F(LayoutResize, PanesKeepTheirProportionsAndTheGraphFollowsAtEverySize) {
    PlottedProject();
    for (const SIZECASE& Size : kSizes) {
        SCOPED_TRACE(Size.name);
        Resize(Size.cx, Size.cy);
        const RECT Client = ClientRect(hMain);
        ASSERT_TRUE(SameRect(Client, GetMainRect())) << "MainRect follows the client";
        const double W = Client.right, H = Client.bottom;
        ASSERT_GT(H, Size.cy - 60) << "the menu bar takes a strip only";

        const struct {
            HWND h;
            RECT Want;
        } Panes[] = {
            {hPrj, Rect(0, H - H / 3, W, H / 3)},
            {hOlay, Rect(W - W / 5.7, 0, W / 5.7, H / 3)},
            {hBaf, Rect(W - W / 5.7, H / 3, W / 5.7, H / 3)},
        };
        const RECT PlottingArea = Rect(0, 0, W - W / 5.6, H - H / 3);
        for (size_t i = 0; i < std::size(Panes); ++i) {
            EXPECT_TRUE(IsWindowVisible(Panes[i].h));
            const RECT Got = WindowRect(Panes[i].h);
            EXPECT_TRUE(SameRect(Panes[i].Want, Got)) << "pane " << i;
            EXPECT_TRUE(Inside(Got, Client)) << "pane " << i;
            EXPECT_FALSE(Overlap(Got, PlottingArea)) << "pane " << i;
            for (size_t j = i + 1; j < std::size(Panes); ++j)
                EXPECT_FALSE(Overlap(Got, WindowRect(Panes[j].h))) << "panes " << i << " and " << j;
            // Scroll bars only where the pane is smaller than its contents.
            if (!Size.bScrolls) {
                EXPECT_FALSE(HasScrollBar(Panes[i].h, SB_HORZ)) << "pane " << i;
                EXPECT_FALSE(HasScrollBar(Panes[i].h, SB_VERT)) << "pane " << i;
            } else {
                EXPECT_TRUE(HasScrollBar(Panes[i].h, SB_VERT)) << "pane " << i;
            }
        }

        // The graph was drawn again for this size: inside the plotting area, and filling it.
        const RECT Drawn = DrawnBox(GetWindowImage(hMain));
        EXPECT_TRUE(Inside(Drawn, PlottingArea));
        EXPECT_GT(Drawn.right, PlottingArea.right * 0.8);
        EXPECT_GT(Drawn.bottom, PlottingArea.bottom * 0.8);

        // The driver pane's check boxes and lines spread over its client height.
        const RECT List = ClientRect(hPrj);
        for (UINT Driver = 1; Driver <= DRIVERS; ++Driver) {
            const RECT Box = WindowRect(GetDriverCheckBoxWndHndl(Driver));
            EXPECT_EQ(Box.top, static_cast<int>((Driver - 1) * (List.bottom - 32.0) / 8.0 + 32.0)) << Driver;
            EXPECT_EQ(Box.right - Box.left, static_cast<int>(List.bottom / 14.0 + 2.0)) << Driver;
        }
        StartGdiWindowRecording(hPrj);
        UpdatePrjGraphics(hPrj);
        int Bottom = 0, Right = 0;
        for (const GDICALL& c : GdiWindowRecording(hPrj))
            if (c.op == "LineTo") {
                Bottom = std::max(Bottom, c.device[1]);
                Right = std::max(Right, c.device[0]);
            }
        StopGdiWindowRecording(hPrj);
        EXPECT_NEAR(Bottom, List.bottom, 1) << "the eighth line ends at the pane's bottom";
        EXPECT_NEAR(Right, List.right, 1);

        // The overlay pane's boxes, at the spacing of its lines.
        const RECT Olay = ClientRect(hOlay);
        for (UINT OLay = 0; OLay <= MAXOVERLAYS; ++OLay) {
            const RECT Box = WindowRect(GetOLayCheckBoxWndHndl(OLay));
            EXPECT_EQ(Box.top, static_cast<int>(static_cast<int>(OLay * Olay.bottom) / double(OLAYLINES) + 2.0)) << OLay;
            EXPECT_EQ(Box.bottom - Box.top, static_cast<int>(Olay.bottom / 12.0)) << OLay;
        }

        // The layout scales the baffle to its new width: the picture it copies is that wide.
        StartGdiWindowRecording(hBaf);
        UpdateBaffleWndGraphics(hBaf);
        int Blitted = 0;
        for (const GDICALL& c : GdiWindowRecording(hBaf))
            if (c.op == "BitBlt") Blitted = c.logical[2];
        StopGdiWindowRecording(hBaf);
        EXPECT_EQ(Blitted, ClientRect(hBaf).right);

        // Full-screen plotting at this size: the panes go and the graph takes the window.
        Key(VK_F12);
        for (const auto& Pane : Panes) EXPECT_FALSE(IsWindowVisible(Pane.h));
        const RECT Full = DrawnBox(GetWindowImage(hMain));
        EXPECT_TRUE(Inside(Full, Client));
        EXPECT_GT(Full.right, PlottingArea.right) << "wider than the part-screen area";
        Key(VK_F11);
        for (const auto& Pane : Panes) {
            EXPECT_TRUE(IsWindowVisible(Pane.h));
            EXPECT_TRUE(SameRect(Pane.Want, WindowRect(Pane.h)));
        }
        EXPECT_TRUE(Inside(DrawnBox(GetWindowImage(hMain)), PlottingArea));
    }
}

// Below the smallest size the panes keep their contents at the size that holds them and scroll
// them: the last driver line, hidden at first, is brought into view and clicked.
TEST_F(LayoutResize, APaneSmallerThanItsContentsScrollsThemIntoReach) {
    PlottedProject();
    const RECT Before = ClientRect(hPrj);
    Resize(640, 400);
    const RECT List = ClientRect(hPrj);
    const RECT Frame = WindowRect(hPrj);
    ASSERT_LT(Frame.bottom - Frame.top, List.bottom) << "the frame is lower than its client";
    EXPECT_GT(List.bottom, 150) << "the client keeps room for eight lines";
    EXPECT_LT(List.bottom, Before.bottom);
    int Min = 0, Max = 0;
    GetScrollRange(hPrj, SB_VERT, &Min, &Max);
    EXPECT_EQ(Min, 0);
    EXPECT_GT(Max, 0);
    EXPECT_FALSE(HasScrollBar(hPrj, SB_HORZ)) << "as wide as the buttons and the status box";
    for (const HWND h : {hOlay, hBaf}) EXPECT_TRUE(HasScrollBar(h, SB_VERT));

    // Line 8, in client pixels; the mouse reaches it only once it is scrolled into view.
    const int x = List.right / 2;
    const int y = static_cast<int>(32 + 7.5 * (List.bottom - 32) / 8.0);
    SetDriverInFocus(1);
    SimulateClickAt(hPrj, x, y);
    RunQueue();
    EXPECT_EQ(GetDriverInFocus(), 1u) << "hidden below the pane";
    EXPECT_EQ(SetScrollPos(hPrj, SB_VERT, 10000, TRUE), 0);
    EXPECT_EQ(GetScrollPos(hPrj, SB_VERT), Max) << "held to the range";
    SimulateClickAt(hPrj, x, y);
    RunQueue();
    EXPECT_EQ(GetDriverInFocus(), 8u) << "scrolled into view, in the same client pixels";

    // Made large again, the bars go and the client fits the frame once more.
    Resize(1366, 768);
    EXPECT_FALSE(HasScrollBar(hPrj, SB_VERT));
    EXPECT_EQ(GetScrollPos(hPrj, SB_VERT), 0);
    EXPECT_GT(ClientRect(hPrj).bottom, List.bottom);
}

// Resized while the panes are hidden (full-screen plotting), they come back with F11 in the
// places of the new size, their contents laid out for it.
TEST_F(LayoutResize, PanesHiddenInFullScreenComeBackInTheirNewPlaces) {
    PlottedProject();
    Key(VK_F12);
    Resize(1366, 768);
    Key(VK_F11);
    const RECT Client = ClientRect(hMain);
    const double W = Client.right, H = Client.bottom;
    EXPECT_TRUE(SameRect(Rect(0, H - H / 3, W, H / 3), WindowRect(hPrj)));
    EXPECT_TRUE(SameRect(Rect(W - W / 5.7, 0, W / 5.7, H / 3), WindowRect(hOlay)));
    EXPECT_TRUE(SameRect(Rect(W - W / 5.7, H / 3, W / 5.7, H / 3), WindowRect(hBaf)));
    const RECT List = ClientRect(hPrj);
    EXPECT_EQ(WindowRect(GetDriverCheckBoxWndHndl(DRIVERS)).top,
              static_cast<int>((DRIVERS - 1) * (List.bottom - 32.0) / 8.0 + 32.0));
    EXPECT_TRUE(Inside(DrawnBox(GetWindowImage(hMain)), Rect(0, 0, W - W / 5.6, H - H / 3)));
}

// The place goes to the settings file when the window goes and comes back at the next start;
// maximized comes back maximized.
TEST_F(LayoutResize, TheWindowComesBackWhereItWasLeft) {
    ASSERT_TRUE(MoveWindow(hMain, 30, 20, 1100, 700, TRUE));
    RunQueue();
    Restart();
    char szValue[64];
    ASSERT_TRUE(GetUserSetting(szWindowGeometryKey, szValue, sizeof szValue));
    EXPECT_STREQ(szValue, "30 20 1100 700");
    EXPECT_FALSE(GetUserSettingFlag(szWindowMaximizedKey, TRUE));
    // On a screen smaller than the window it comes back as large as the screen has room for,
    // moved onto it rather than cut (the test platform draws a 2-pixel frame round it).
    const RECT Screen = ScreenRect();
    const RECT Back = WindowRect(hMain);
    EXPECT_EQ(Back.right - Back.left, std::min(1100, static_cast<int>(Screen.right)));
    EXPECT_EQ(Back.bottom - Back.top, std::min(700, static_cast<int>(Screen.bottom)));
    EXPECT_EQ(Back.top, 20);
    EXPECT_LE(Back.right, Screen.right + 2);
    EXPECT_FALSE(IsZoomed(hMain));

    ShowWindow(hMain, SW_SHOWMAXIMIZED);
    RunQueue();
    ASSERT_TRUE(IsZoomed(hMain));
    Restart();
    EXPECT_TRUE(GetUserSettingFlag(szWindowMaximizedKey, FALSE));
    EXPECT_TRUE(IsZoomed(hMain));
    EXPECT_TRUE(SameRect(GetMainRect(), ClientRect(hMain))) << "laid out for the maximized size";
}

// A remembered place that cannot be put back reads as none: the window covers the screen.
TEST_F(LayoutResize, APlaceOffEveryScreenTooSmallOrDamagedIsNotUsed) {
    const char* const Values[] = {
        "5000 5000 1100 700",     // off every screen
        "-3000 20 1100 700",      // off to the left
        "30 20 1000 700",         // narrower than 1024
        "30 20 1100 599",         // lower than 600
        "30 20 1100",             // a number missing
        "30 20 1100 700 1",       // one too many
        "30 20 1100 700px",       // not a number
        "30 20 99999999999 700",  // past every screen's pixels
        "30 20 32760 700",        // its right edge past 16 bits
        "geometry",
    };
    const RECT Start = WindowRect(hMain);  // as a first start puts it
    for (const char* Value : Values) {
        SCOPED_TRACE(Value);
        SendMessage(hMain, WM_CLOSE, 0, 0);
        RunQueue();
        ASSERT_TRUE(SetUserSetting(szWindowGeometryKey, Value));
        PostQuitMessage(0);
        ASSERT_EQ(WINMAIN(PLATFORM_HINSTANCE, 1, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
        hMain = GetMainWndHndl();
        RunQueue();
        EXPECT_TRUE(SameRect(Start, WindowRect(hMain)));
    }
}

}  // namespace
