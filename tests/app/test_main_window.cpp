// The main window: start-up, the panes' places, the logo, the keys, closing with the save
// question, and the panes staying where they belong.
#include "shell_fixture.h"

#include <fstream>

#include "app/app.h"
#include "engine/engine.h"
#include "model/model.h"
#include "resources/strings.h"

using namespace shelltest;

namespace {

struct PANECASE {
    const char* name;
    HWND ShellTest::*hPane;
    // Expected outer rectangle from the main window's client width W and height H.
    RECT (*expected)(double W, double H);
};

RECT Place(double x, double y, double cx, double cy) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    return RECT{static_cast<int16_t>(ix), static_cast<int16_t>(iy),
                static_cast<int16_t>(ix + static_cast<int>(cx)),
                static_cast<int16_t>(iy + static_cast<int>(cy))};
}

const PANECASE kPanes[] = {
    {"Drivers", &ShellTest::hPrj, [](double W, double H) { return Place(0, H - H / 3, W, H / 3); }},
    {"Overlays", &ShellTest::hOlay,
     [](double W, double H) { return Place(W - W / 5.7, 0, W / 5.7, H / 3); }},
    {"Driver Layout", &ShellTest::hBaf,
     [](double W, double H) { return Place(W - W / 5.7, H / 3, W / 5.7, H / 3); }},
};

void ExpectRect(const RECT& Want, const RECT& Got, const char* What) {
    EXPECT_EQ(Got.left, Want.left) << What;
    EXPECT_EQ(Got.top, Want.top) << What;
    EXPECT_EQ(Got.right, Want.right) << What;
    EXPECT_EQ(Got.bottom, Want.bottom) << What;
}

// Counts pixels of one colour inside a rectangle of the image.
int CountPixels(const PIXELIMAGE& Image, int Left, int Top, int Right, int Bottom, COLORREF c) {
    int n = 0;
    for (int y = std::max(0, Top); y < std::min(Image.height, Bottom); ++y)
        for (int x = std::max(0, Left); x < std::min(Image.width, Right); ++x)
            if (Image.at(x, y) == c) ++n;
    return n;
}

}  // namespace

TEST_F(ShellTest, StartsWithTheLogoTheClosedMenuAndThreeHiddenPanesInTheirPlaces) {
    char szCaption[32];
    GetWindowText(hMain, szCaption, sizeof szCaption);
    EXPECT_STREQ(szCaption, "Quorvel");
    const RECT Main = GetMainRect();
    EXPECT_EQ(Main.right, GetSystemMetrics(SM_CXSCREEN)) << "the main window covers the screen";
    // The closed-project menu offers New Project and no Close Project.
    EXPECT_NE(GetMenuState(GetMenu(hMain), IDM_NEWPROJECT, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_CLOSEPROJECT, MF_BYCOMMAND), static_cast<UINT>(-1));

    for (const PANECASE& Pane : kPanes) {
        const HWND h = this->*Pane.hPane;
        char szPane[32];
        GetWindowText(h, szPane, sizeof szPane);
        EXPECT_STREQ(szPane, Pane.name);
        EXPECT_FALSE(IsWindowVisible(h)) << Pane.name;
        ExpectRect(Pane.expected(Main.right, Main.bottom), WindowRect(h), Pane.name);
    }

    // The 300 x 400 logo, white on black, centred in the client area.
    const PIXELIMAGE Image = GetWindowImage(hMain);
    const int Left = static_cast<int>(Image.width / 2.0 - 150);
    const int Top = static_cast<int>(Image.height / 2.0 - 200);
    EXPECT_GT(CountPixels(Image, Left, Top, Left + 300, Top + 400, RGB(255, 255, 255)), 1000);
    EXPECT_EQ(CountPixels(Image, 0, 0, Left, Image.height, RGB(255, 255, 255)), 0);
    EXPECT_EQ(CountPixels(Image, Left + 300, 0, Image.width, Image.height, RGB(255, 255, 255)), 0);
}

TEST_F(ShellTest, ASecondInstanceRegistersNothingAndStillOpensItsMainWindow) {
    DestroyWindow(hMain);
    RunQueue();
    ASSERT_EQ(GetPrjWndHndl(), 0);
    // The classes are still there from the first instance: registering them again fails.
    PostQuitMessage(0);
    EXPECT_EQ(WINMAIN(PLATFORM_HINSTANCE, 0, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
    EXPECT_EQ(GetPrjWndHndl(), 0) << "a failed registration ends before any window";
    RunQueue();
    PostQuitMessage(0);
    EXPECT_EQ(WINMAIN(PLATFORM_HINSTANCE, 1, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
    hMain = GetMainWndHndl();
    EXPECT_TRUE(IsWindow(hMain));
    EXPECT_TRUE(IsWindow(GetPrjWndHndl()));
}

// The panes follow the main window's size (test_layout_resize.cpp has the sizes); a pane dragged
// by its title bar goes back to its place in the new size.
TEST_F(ShellTest, ResizingTheMainWindowMovesThePanesWithItButDraggingAPaneDoesNot) {
    NewProject();
    MoveWindow(hMain, 0, 0, 500, 400, TRUE);
    RunQueue();
    const RECT Main = GetMainRect();
    ExpectRect(ClientRect(hMain), Main, "MainRect follows the client");
    for (const PANECASE& Pane : kPanes) {
        const HWND h = this->*Pane.hPane;
        const RECT Home = Pane.expected(Main.right, Main.bottom);
        ExpectRect(Home, WindowRect(h), Pane.name);
        SimulateTitleBarDrag(h, -40, 30);
        RunQueue();
        ExpectRect(Home, WindowRect(h), Pane.name);
    }
}

TEST_F(ShellTest, AProjectBeforeAnyPlotLeavesThePlottingAreaBlack) {
    NewProject();
    InvalidateRect(hMain, nullptr, TRUE);
    RunQueue();
    const PIXELIMAGE Image = GetWindowImage(hMain);
    EXPECT_EQ(CountPixels(Image, 0, 0, Image.width, Image.height, RGB(255, 255, 255)), 0)
        << "no logo and no graph";
}

// The arrow keys move the focus within 1..8 and repaint the list and the layout either way.
TEST_F(ShellTest, ArrowKeysMoveTheDriverFocusWithinTheEightSlots) {
    struct {
        UINT From;
        int Key;
        UINT To;
    } const Cases[] = {{1, VK_UP, 1}, {3, VK_UP, 2}, {3, VK_DOWN, 4}, {7, VK_DOWN, 8}, {8, VK_DOWN, 8}};
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    for (const auto& Case : Cases) {
        SetDriverInFocus(Case.From);
        StartGdiWindowRecording(hPrj);
        Key(Case.Key);
        EXPECT_EQ(GetDriverInFocus(), Case.To) << "from " << Case.From;
        size_t Texts = 0;
        for (const GDICALL& c : GdiWindowRecording(hPrj)) Texts += c.op == "TextOut";
        EXPECT_EQ(Texts, 16u) << "eight numbers and eight names repainted";
        StopGdiWindowRecording(hPrj);
    }
}

TEST_F(ShellTest, TheKeysWorkWithNoProjectOpen) {
    SetDriverInFocus(4);
    Key(VK_DOWN);
    EXPECT_EQ(GetDriverInFocus(), 5u);
}

// Enter double clicks the driver pane at (0, 0): that is line 1 only when a line is taller
// than the 32 pixels above the list.
TEST_F(ShellTest, EnterEditsTheDriverInFocusOnlyWhenLinesAreTallerThan32Pixels) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    ASSERT_LT((ClientRect(hPrj).bottom - 32) / 8.0, 32.0) << "the test screen has short lines";
    Key(VK_RETURN);
    EXPECT_TRUE(ShownModals().empty());

    // The same pane made taller (a size change alone does not send it home).
    const RECT r = WindowRect(hPrj);
    MoveWindow(hPrj, r.left, r.top, r.right - r.left, 420, FALSE);
    ASSERT_GT((ClientRect(hPrj).bottom - 32) / 8.0, 32.0);
    bool bEdited = false;
    ScriptDialog([&](HWND hDlg) {
        bEdited = true;
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    Key(VK_RETURN);
    ASSERT_EQ(ModalKinds(), std::vector<std::string>{"DialogBox"});
    EXPECT_EQ(ShownModals()[0].caption, "EditDriverDlg");
    EXPECT_TRUE(bEdited);
    EXPECT_EQ(GetCurDriverCount(), 1u);
}

TEST_F(ShellTest, ClosingWithNoProjectAsksNothingAndEndsTheProgram) {
    SendMessage(hMain, WM_CLOSE, 0, 0);
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_FALSE(IsWindow(hMain));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    hMain = 0;
}

// The save question's answers, and what a save that does not happen does to the window.
TEST_F(ShellTest, TheSaveQuestionOnClosingKeepsTheProjectUnlessItMayGo) {
    struct CASE {
        const char* name;
        int Answer;
        int FileStep;  // 0 no file dialog, 1 a good path, 2 cancelled, 3 a path that cannot be written
        bool bWindowGoes;
        bool bErrorBox;
    } const Cases[] = {
        {"Cancel", IDCANCEL, 0, false, false},
        {"No", IDNO, 0, true, false},
        {"Yes, saved", IDYES, 1, true, false},
        {"Yes, file dialog cancelled", IDYES, 2, false, false},
        {"Yes, save failed", IDYES, 3, false, true},
    };
    for (const CASE& Case : Cases) {
        SCOPED_TRACE(Case.name);
        if (!IsWindow(hMain)) {
            PostQuitMessage(0);
            ASSERT_EQ(WINMAIN(PLATFORM_HINSTANCE, 1, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
            hMain = GetMainWndHndl();
            hPrj = GetPrjWndHndl();
            RunQueue();
        }
        ClearShownModals();
        NewProject();
        AddDriver("Woofer", 0.25f, 0.3f);
        const std::string Path = TempPath(std::string("close-") + std::to_string(Case.FileStep) + ".prj");
        std::remove(Path.c_str());
        ScriptMessageBoxAnswer(Case.Answer);
        if (Case.FileStep == 1) ScriptFileDialogPath(Path);
        if (Case.FileStep == 2) ScriptFileDialogCancel();
        if (Case.FileStep == 3) ScriptFileDialogPath("/proc/quorvel-close.prj");
        if (Case.bErrorBox) ScriptMessageBoxAnswer(IDOK);
        SendMessage(hMain, WM_CLOSE, 0, 0);

        ASSERT_FALSE(ShownModals().empty());
        EXPECT_EQ(ShownModals()[0].text, szSaveBeforeClosing);
        EXPECT_EQ(ShownModals()[0].caption, szSaveBeforeClosingCaption);
        EXPECT_EQ(ShownModals()[0].style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
        const std::vector<std::string> Boxes = BoxTexts();
        EXPECT_EQ(Boxes.size(), Case.bErrorBox ? 2u : 1u);
        if (Case.bErrorBox && Boxes.size() > 1) {
            // The text, then the file it could not write, then why.
            EXPECT_EQ(Boxes[1].rfind(CatalogueText(ERR_FILEOPEN) + "\nFile: /proc/quorvel-close.prj\n", 0),
                      0u)
                << Boxes[1];
        }
        EXPECT_EQ(!IsWindow(hMain), Case.bWindowGoes);
        if (Case.FileStep == 1) {
            EXPECT_TRUE(std::ifstream(Path).good()) << "the project was written";
        }
        if (!Case.bWindowGoes) {
            EXPECT_TRUE(IsProjectOpen());
            EXPECT_EQ(GetCurDriverCount(), 1u);
            EXPECT_EQ(DriverName(1), "Woofer");
            // Put it away for the next case.
            ScriptMessageBoxAnswer(IDNO);
            SendMessage(hMain, WM_CLOSE, 0, 0);
            ASSERT_FALSE(IsWindow(hMain));
        }
        RunQueue();
    }
    hMain = 0;
}

TEST_F(ShellTest, ExitClosesTheWindowThroughTheSaveQuestion) {
    NewProject();
    ScriptMessageBoxAnswer(IDCANCEL);
    Command(IDM_EXIT);
    EXPECT_TRUE(IsWindow(hMain));
    ScriptMessageBoxAnswer(IDNO);
    Command(IDM_EXIT);
    EXPECT_FALSE(IsWindow(hMain));
    hMain = 0;
}

// The main window is the engine's host while a plot command calculates: the status box names
// each driver as it is taken up, reads "" after a success and keeps the last text after a
// failure; afterwards the engine is back on the null host.
TEST_F(ShellTest, ThePlotCommandsShowTheirProgressInTheStatusBox) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    AddDriver("Tweeter", 0.25f, 0.6f);
    auto StatusText = [] {
        char Text[64] = {};
        GetWindowText(GetCalcStatusWndHndl(), Text, sizeof Text);
        return std::string(Text);
    };
    SetWindowText(GetCalcStatusWndHndl(), "before");
    Command(IDM_PLOTAMPRESP);
    EXPECT_EQ(StatusText(), "");
    EXPECT_EQ(GetEngineHost(), &NullEngineHost);

    // Lock 1 frees the previous graph, 2 and 3 are the graph record, 4 the data set, 5 the sum,
    // 6 and 7 the first driver, 8 the second driver's record.
    FailNthGlobalLock(8);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_PLOTAMPRESP);
    FailNthGlobalLock(0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(3)});
    EXPECT_EQ(StatusText(), "Driver: 2");
    EXPECT_EQ(GetEngineHost(), &NullEngineHost);
    ClearShownModals();
}
