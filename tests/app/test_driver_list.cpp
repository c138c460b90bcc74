// The driver and overlay panes: controls and their places, the plot buttons, the driver list's
// painting and hit test, the overlay lines and their check boxes.
#include "app/app.h"
#include "model/model.h"
#include "shell_fixture.h"

using namespace shelltest;

namespace {

int PrjListHeight(HWND hPrj) {
    RECT r;
    GetClientRect(hPrj, &r);
    return r.bottom - PRJLISTTOP;
}

// The client y of the middle of driver line d.
int LineMiddle(HWND hPrj, UINT d) {
    return static_cast<int>(PRJLISTTOP + (d - 0.5) * PrjListHeight(hPrj) / 8.0);
}

}  // namespace

TEST_F(ShellTest, TheDriverPaneHoldsItsCheckBoxesStatusBoxAndPlotButtonsWhereTheyBelong) {
    for (UINT d = 1; d <= DRIVERS; ++d) {
        // The registered check box of slot d is the one a click toggles.
        SetDriverCheckBoxStatus(d, 1);
        EXPECT_TRUE(GetDriverCheckBoxStatus(d));
    }
    const struct {
        UINT Id;
        int x;
    } Buttons[] = {{63, 0}, {64, 32}, {62, 64}, {65, 96}, {66, 128}};
    for (const auto& Button : Buttons) {
        const HWND h = GetDlgItem(hPrj, Button.Id);
        ASSERT_NE(h, 0) << Button.Id;
        const RECT r = WindowRect(h);
        EXPECT_EQ(r.left, Button.x);
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.right - r.left, 32);
        EXPECT_EQ(r.bottom - r.top, 32);
    }
    const RECT Status = WindowRect(GetCalcStatusWndHndl());
    EXPECT_EQ(Status.left, 160);
    EXPECT_EQ(Status.top, 0);
    EXPECT_EQ(Status.right, 360);
    EXPECT_EQ(Status.bottom, 32);
    EXPECT_EQ(GetParent(GetCalcStatusWndHndl()), hPrj);
}

TEST_F(ShellTest, ThePlotButtonsShowThePressedIconWhileHeldAndSendTheirCommandOnRelease) {
    NewProject();
    struct {
        UINT Id;
        bool bPlots;  // a plot command: with no drivers it shows 205
    } const Buttons[] = {{63, true}, {64, true}, {62, true}, {65, true}, {66, false}};
    for (const auto& Button : Buttons) {
        SCOPED_TRACE(Button.Id);
        ClearShownModals();
        const HWND hButton = GetDlgItem(hPrj, Button.Id);
        const HWND hUp = GetPlotButtonIconWnd(Button.Id, FALSE);
        const HWND hPressed = GetPlotButtonIconWnd(Button.Id, TRUE);
        RunQueue();
        EXPECT_TRUE(IsWindowVisible(hUp));
        EXPECT_FALSE(IsWindowVisible(hPressed));

        SimulateMouse(hButton, WM_LBUTTONDOWN, 10, 10);
        RunQueue();
        EXPECT_FALSE(IsWindowVisible(hUp));
        EXPECT_TRUE(IsWindowVisible(hPressed));
        EXPECT_TRUE(ShownModals().empty()) << "nothing is sent before the release";

        if (Button.bPlots) ScriptMessageBoxAnswer(IDOK);
        SimulateMouse(hButton, WM_LBUTTONUP, 10, 10);
        RunQueue();
        EXPECT_TRUE(IsWindowVisible(hUp));
        EXPECT_FALSE(IsWindowVisible(hPressed));
        if (Button.bPlots) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_NODRIVERSON)});
        } else {
            EXPECT_TRUE(ShownModals().empty());
        }
    }
}

// Lines are (H - 32) / 8 pixels tall below y = 32; the strip above truncates toward line 1.
TEST_F(ShellTest, WhichDriverSelectedMapsPanePixelsToLines) {
    const double PixelsPerLine = PrjListHeight(hPrj) / 8.0;
    ASSERT_LT(PixelsPerLine, 32.0);
    const int Bottom = ClientRect(hPrj).bottom;
    struct {
        int y;
        UINT Driver;
    } const Cases[] = {
        {32, 1},
        {static_cast<int>(32 + PixelsPerLine) - 1, 1},
        {static_cast<int>(32 + PixelsPerLine) + 1, 2},
        {static_cast<int>(32 + 4.5 * PixelsPerLine), 5},
        {Bottom - 1, 8},
        {31, 1},                                          // just above the list
        {static_cast<int>(32 - PixelsPerLine) + 1, 1},    // less than a line above it
        {static_cast<int>(32 - PixelsPerLine) - 1, 0},    // higher up: nothing
        {0, 0},
        {Bottom + 400, 0},                                // never past slot 8
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(WhichDriverSelected(hPrj, MAKELPARAM(300, Case.y)), Case.Driver) << "y " << Case.y;
}

TEST_F(ShellTest, AClickSelectsADriverAndAClickHighAboveTheListChangesNothing) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    SimulateMouse(hPrj, WM_LBUTTONDOWN, 500, LineMiddle(hPrj, 6));
    SimulateMouse(hPrj, WM_LBUTTONUP, 500, LineMiddle(hPrj, 6));
    RunQueue();
    EXPECT_EQ(GetDriverInFocus(), 6u) << "an empty slot can be in focus";

    // Beside the buttons and the status box, just above the list: driver 1.
    SimulateMouse(hPrj, WM_LBUTTONDOWN, 500, 30);
    RunQueue();
    EXPECT_EQ(GetDriverInFocus(), 1u);
    SetDriverInFocus(4);
    SimulateMouse(hPrj, WM_LBUTTONDOWN, 500, 2);
    RunQueue();
    EXPECT_EQ(GetDriverInFocus(), 4u);
}

// A double click edits the driver of its line, or creates a driver from an empty line: the new
// one goes into the first free slot, not necessarily the clicked one.
TEST_F(ShellTest, ADoubleClickEditsADriverLineOrCreatesADriverFromAnEmptyLine) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    ScriptDialog([](HWND hDlg) { ScriptClick(hDlg, EDITDRIVEROK); });
    SimulateMouse(hPrj, WM_LBUTTONDOWN, 500, LineMiddle(hPrj, 5));
    SimulateMouse(hPrj, WM_LBUTTONUP, 500, LineMiddle(hPrj, 5));
    SimulateMouse(hPrj, WM_LBUTTONDBLCLK, 500, LineMiddle(hPrj, 5));
    SimulateMouse(hPrj, WM_LBUTTONUP, 500, LineMiddle(hPrj, 5));
    RunQueue();
    ASSERT_EQ(ModalKinds(), std::vector<std::string>{"DialogBox"});
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_NE(GetDriverInfoHndl(2), 0);
    EXPECT_EQ(GetDriverInfoHndl(5), 0);

    ClearShownModals();
    HWND hEditing = 0;
    ScriptDialog([&](HWND hDlg) {
        hEditing = hDlg;
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    SimulateMouse(hPrj, WM_LBUTTONDOWN, 500, LineMiddle(hPrj, 1));
    SimulateMouse(hPrj, WM_LBUTTONUP, 500, LineMiddle(hPrj, 1));
    SimulateMouse(hPrj, WM_LBUTTONDBLCLK, 500, LineMiddle(hPrj, 1));
    SimulateMouse(hPrj, WM_LBUTTONUP, 500, LineMiddle(hPrj, 1));
    RunQueue();
    EXPECT_EQ(ModalKinds(), std::vector<std::string>{"DialogBox"});
    EXPECT_NE(hEditing, 0);
    EXPECT_EQ(GetDriverInFocus(), 1u);
    EXPECT_EQ(GetCurDriverCount(), 2u) << "editing adds nothing";
}

TEST_F(ShellTest, ADriverCheckBoxClickHandsTheKeyboardBackToTheMainWindow) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f, false);
    AddDriver("Tweeter", 0.25f, 0.8f, false);
    const int y = static_cast<int>(1 * PrjListHeight(hPrj) / 8.0 + 32) + 8;
    SimulateClickAt(hPrj, 6, y);
    RunQueue();
    EXPECT_TRUE(GetDriverCheckBoxStatus(2));
    EXPECT_FALSE(GetDriverCheckBoxStatus(1));
    EXPECT_EQ(GetFocus(), hMain);
    SetDriverInFocus(3);
    Key(VK_UP);
    EXPECT_EQ(GetDriverInFocus(), 2u) << "the arrow keys work at once";
}

TEST_F(ShellTest, DriverLinesShowFocusDriversAndEmptySlotsInTheirColours) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    AddDriver("", 0.25f, 0.6f);
    AddDriver("Tweeter", 0.25f, 0.8f);
    SetDriverInFocus(3);
    const HDC hDC = GetDC(hPrj);
    StartGdiRecording(hDC);
    ASSERT_EQ(UpdatePrjGraphics(hPrj), 0);

    std::vector<std::string> Texts;
    for (const GDICALL& c : GdiRecording(hDC)) {
        if (c.op == "TextOut") Texts.push_back(c.text);
        if (c.op == "TextOut" && c.text == "Tweeter") {
            EXPECT_EQ(c.logical, (std::vector<int>{45, 250}));
            EXPECT_EQ(c.textColor, RGB(255, 255, 255));
            EXPECT_EQ(c.fontHeight, 111);
            EXPECT_EQ(c.bkMode, OPAQUE);
        }
        if (c.op == "Rectangle" && c.logical[1] == 0) {
            EXPECT_EQ(c.logical, (std::vector<int>{22, 0, 1000, 125}));
            EXPECT_EQ(c.brushColor, RGB(255, 255, 255));
        }
        if (c.op == "Rectangle" && c.logical[1] == 250) {
            EXPECT_EQ(c.brushColor, RGB(0, 128, 0));
        }
        if (c.op == "Rectangle" && c.logical[1] == 375) {
            EXPECT_EQ(c.brushColor, RGB(128, 128, 128));
        }
    }
    // Slot 2's empty name shows only its number.
    const std::vector<std::string> Want = {"1", "Woofer", "2", "", "3", "Tweeter", "4", "Empty",
                                           "5", "Empty",  "6", "Empty", "7", "Empty", "8", "Empty"};
    EXPECT_EQ(Texts, Want);
    StopGdiRecording(hDC);

    // On the screen: line 8 is grey, with the list mapped below the buttons.
    const PIXELIMAGE Image = GetWindowImage(hPrj);
    const int y8 = LineMiddle(hPrj, 8);
    EXPECT_EQ(Image.at(Image.width - 5, y8), RGB(128, 128, 128));
    EXPECT_EQ(Image.at(Image.width - 5, LineMiddle(hPrj, 3)), RGB(0, 128, 0));
    EXPECT_EQ(Image.at(Image.width - 5, LineMiddle(hPrj, 1)), RGB(255, 255, 255));
}

// Eleven overlay lines: the check boxes, the painting and the click test share one spacing,
// and every line shows inside the pane.
TEST_F(ShellTest, TheOverlayPaneShowsElevenSelectableLinesWithTheirCheckBoxes) {
    NewProject();
    const int H = ClientRect(hOlay).bottom;
    for (UINT k = 0; k <= MAXOVERLAYS; ++k) {
        const int LineTop = static_cast<int>(static_cast<int>(k * OLAYPOINTSPERLINE) * H / 1000.0);
        const int BoxTop = static_cast<int>(static_cast<int>(k * H) / 11.0 + 2);
        EXPECT_LE(std::abs(BoxTop - 2 - LineTop), 1) << "line " << k;
        EXPECT_LE(BoxTop + H / 12, H) << "box " << k << " shows whole";
        SimulateMouse(hOlay, WM_LBUTTONDOWN, 60, BoxTop + 3);
        RunQueue();
        EXPECT_EQ(GetOLayInFocus(), k);
        // The box at that place is slot k's.
        SimulateClickAt(hOlay, 5, BoxTop + 3);
        RunQueue();
        EXPECT_EQ(GetOLayCheckBoxStatus(k), k != 0) << "slot 0 was on and is now off";
    }
    EXPECT_NE(GetFocus(), hMain) << "the overlay pane keeps the focus on its box";

    const PIXELIMAGE Image = GetWindowImage(hOlay);
    const int y10 = static_cast<int>((10 * OLAYPOINTSPERLINE + 45) * H / 1000.0);
    EXPECT_NE(Image.at(Image.width - 3, y10), RGB(192, 192, 192)) << "line 10 is painted";
}
