// Live Update: the Graph menu's check item and its memory in the user's settings, a drag that
// redraws the graph (or, with the item off, computes nothing), moves coalesced into one frame,
// and undo, saved files, results and a cancelled dialog left as they would be without it.
#include "shell_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/internal.h"
#include "platform/settings_file.h"
#include "resources/control_ids.h"

using namespace shelltest;

namespace {

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream s;
    s << In.rdbuf();
    return s.str();
}

class LiveUpdate : public ShellTest {
public:
    void SetUp() override {
        ShellTest::SetUp();
        NewProject();
        AddDriver("Woofer", 0.25f, 0.3f);
        AddDriver("Tweeter", 0.25f, 0.7f, true, 0.05f, 0.04f);
        RunQueue();
    }

    // The current graph's values, every data set in order.
    static std::vector<float> GraphValues() {
        std::vector<float> Out;
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(0));
        if (!Graph) return Out;
        for (UINT n = 0; n < Graph->uNumDataSets; ++n) {
            const HGLOBAL hSet = Graph->hDataSet[n];
            const auto* Values = static_cast<const float*>(GlobalLock(hSet));
            if (Values == nullptr) continue;
            Out.insert(Out.end(), Values, Values + GlobalSize(hSet) / sizeof(float));
            GlobalUnlock(hSet);
        }
        return Out;
    }

    QAction* LiveItem() const {
        qvp::WindowObj* w = qvp::FindWindowObj(hMain);
        auto* Frame = w ? qobject_cast<QMainWindow*>(w->frame.data()) : nullptr;
        auto* Bar = Frame ? qobject_cast<QMenuBar*>(Frame->menuWidget()) : nullptr;
        if (!Bar) return nullptr;
        for (QAction* Menu : Bar->actions())
            if (Menu->menu())
                for (QAction* a : Menu->menu()->actions())
                    if (a->text() == "&Live Update") return a;
        return nullptr;
    }

    // The layout pixel of a driver's centre, found through the window's own hit test.
    POINT DriverPixel(UINT Driver) {
        const RECT Client = ClientRect(hBaf);
        const POSITION Centre = DriverPosition(Driver);
        POINT Best{0, 0};
        float BestDistance = 1e9f;
        for (int16_t y = 0; y < Client.bottom; ++y)
            for (int16_t x = 0; x < Client.right; ++x) {
                const POSITION p = ConvertMouseCoordToMeters(POINT{x, y});
                const float d = std::hypot(p.fX - Centre.fX, p.fY - Centre.fY);
                if (d < BestDistance) {
                    BestDistance = d;
                    Best = POINT{x, y};
                }
            }
        return Best;
    }

    // Presses on the driver, moves the mouse Steps times by (dx, dy) pixels and lets go. With
    // bTogether the moves all wait in the queue before the loop takes them, as moves that
    // arrive while a frame is computed do.
    void DragDriver(UINT Driver, int Steps, int dx, int dy, bool bTogether = false) {
        const POINT From = DriverPixel(Driver);
        SimulateMouse(hBaf, WM_LBUTTONDOWN, From.x, From.y);
        RunQueue();
        for (int i = 1; i <= Steps; ++i) {
            SimulateMouse(hBaf, WM_MOUSEMOVE, From.x + i * dx, From.y + i * dy, MK_LBUTTON);
            if (!bTogether) RunQueue();
        }
        RunQueue();
        SimulateMouse(hBaf, WM_LBUTTONUP, From.x + Steps * dx, From.y + Steps * dy);
        RunQueue();
    }

    // The project as Save As writes it; the current graph's handle number says only that there
    // is one, and which number the blocks drew depends on how often graphs were made.
    std::string SaveAs(const std::string& Name) {
        ScriptFileDialogPath(TempPath(Name));
        Command(IDM_SAVEAS);
        std::istringstream In(ReadFile(TempPath(Name)));
        std::string Out, Line;
        while (std::getline(In, Line))
            Out += (Line.rfind("CURGRAPHHNDL: ", 0) == 0 ? std::string("CURGRAPHHNDL: ") +
                                                               (Line == "CURGRAPHHNDL: 0" ? "0" : "n")
                                                         : Line) + "\n";
        return Out;
    }
};

}  // namespace

// Off at the first start; the item toggles with its check mark, and the choice is in the
// settings file that the next start reads.
TEST_F(LiveUpdate, TheMenuItemTogglesShowsItsCheckMarkAndIsRememberedAcrossARestart) {
    ASSERT_NE(LiveItem(), nullptr);
    EXPECT_FALSE(IsLiveUpdateOn());
    EXPECT_FALSE(LiveItem()->isChecked());
    LiveItem()->trigger();
    RunQueue();
    EXPECT_TRUE(IsLiveUpdateOn());
    EXPECT_TRUE(LiveItem()->isChecked());
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_LIVEUPDATE, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_NE(ReadFile(GetUserSettingsPath()).find("live-update: on\n"), std::string::npos);

    // A restart: the program closed, what it read forgotten, the program started again.
    ScriptMessageBoxAnswer(IDNO);
    SendMessage(hMain, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindow(hMain));
    ReloadUserSettingsForTest();
    PostQuitMessage(0);
    // The window classes outlive the window in this process, as a second instance finds them.
    ASSERT_EQ(WINMAIN(PLATFORM_HINSTANCE, PLATFORM_HINSTANCE, const_cast<LPSTR>(""), SW_SHOWNORMAL), 0);
    hMain = GetMainWndHndl();
    hBaf = GetBafWndHndl();
    RunQueue();
    KeepEditDriverScratchSlot();
    NewProject();
    EXPECT_TRUE(IsLiveUpdateOn());
    ASSERT_NE(LiveItem(), nullptr);
    EXPECT_TRUE(LiveItem()->isChecked());

    Command(IDM_LIVEUPDATE);
    EXPECT_FALSE(IsLiveUpdateOn());
    EXPECT_FALSE(LiveItem()->isChecked());
    EXPECT_NE(ReadFile(GetUserSettingsPath()).find("live-update: off\n"), std::string::npos);
}

// Each move of the drag recomputes the graph: the values follow the driver and the main
// window's picture changes. The last frame holds exactly what F1 gives at the driver's place.
TEST_F(LiveUpdate, ADragRedrawsTheGraphAtEveryMoveWithTheValuesAPlotCommandGives) {
    Key(VK_F1);
    Command(IDM_LIVEUPDATE);
    const std::vector<float> Before = GraphValues();
    const PIXELIMAGE PictureBefore = GetWindowImage(hMain);
    const UINT FramesBefore = GetLiveFrameCount();

    DragDriver(2, 5, 4, 0);
    EXPECT_EQ(GetLiveFrameCount() - FramesBefore, 5u);
    EXPECT_NE(DriverPosition(2).fX, 0.25f);
    const std::vector<float> Live = GraphValues();
    EXPECT_NE(Live, Before);
    EXPECT_NE(GetWindowImage(hMain).pixels, PictureBefore.pixels);
    EXPECT_TRUE(ShownModals().empty());

    Key(VK_F1);
    EXPECT_EQ(GraphValues(), Live);
}

// Moves that wait in the queue share one frame, computed at the newest position.
TEST_F(LiveUpdate, MovesThatArriveTogetherAreComputedOnceAtTheNewestPosition) {
    Key(VK_F3);
    Command(IDM_LIVEUPDATE);
    const UINT FramesBefore = GetLiveFrameCount();
    DragDriver(1, 12, 3, -2, true);
    EXPECT_EQ(GetLiveFrameCount() - FramesBefore, 1u);
    const std::vector<float> Live = GraphValues();
    Key(VK_F3);
    EXPECT_EQ(GraphValues(), Live);
}

// With the item off a drag computes nothing: the graph and its picture stay as plotted.
TEST_F(LiveUpdate, WithTheItemOffADragComputesNothing) {
    Key(VK_F2);
    const std::vector<float> Before = GraphValues();
    const PIXELIMAGE PictureBefore = GetWindowImage(hMain);
    const UINT FramesBefore = GetLiveFrameCount();
    DragDriver(2, 5, 4, 0);
    Command(IDM_UNDODRIVERMOVE);
    EXPECT_EQ(GetLiveFrameCount(), FramesBefore);
    EXPECT_EQ(GraphValues(), Before);
    EXPECT_EQ(GetWindowImage(hMain).pixels, PictureBefore.pixels);
}

// Undo and the saved project are those of the same drag without Live Update followed by F1; the
// undo itself redraws the graph, back to what was plotted before the drag.
TEST_F(LiveUpdate, UndoAndTheSavedProjectAreAsWithoutLiveUpdate) {
    Key(VK_F1);
    const std::vector<float> Plotted = GraphValues();
    std::string Saved[2][2];
    for (int Live = 0; Live < 2; ++Live) {
        SCOPED_TRACE(Live ? "Live Update on" : "Live Update off");
        if (Live) Command(IDM_LIVEUPDATE);
        DragDriver(2, 4, 5, 3);
        if (!Live) Key(VK_F1);
        Saved[Live][0] = SaveAs("dragged.prj");
        Command(IDM_UNDODRIVERMOVE);
        EXPECT_EQ(DriverPosition(2).fX, 0.25f);
        EXPECT_EQ(DriverPosition(2).fY, 0.7f);
        if (!Live) Key(VK_F1);
        Saved[Live][1] = SaveAs("undone.prj");
        EXPECT_EQ(GraphValues(), Plotted);
    }
    EXPECT_EQ(Saved[1][0], Saved[0][0]);
    EXPECT_EQ(Saved[1][1], Saved[0][1]);
}

// A field that reads and passes the store's checks is drawn while the dialog is open; Cancel
// leaves the store as it was and the graph as it was plotted. A field that does not read
// computes nothing and shows no box.
TEST_F(LiveUpdate, ASetupDialogFieldIsDrawnAndCancelLeavesTheStoreAsItWas) {
    Key(VK_F1);
    Command(IDM_LIVEUPDATE);
    const std::vector<float> Plotted = GraphValues();
    const MICINFO MicBefore = GetMicInfo(1);
    std::vector<float> Typed;
    UINT FramesTyped = 0, FramesRefused = 0;
    ScriptDialog([&](HWND hDlg) {
        UINT Start = GetLiveFrameCount();
        ScriptSetText(hDlg, IDC_HORZANGLE, "40");
        PumpMessages();
        FramesTyped = GetLiveFrameCount() - Start;
        Typed = GraphValues();
        EXPECT_EQ(GetMicInfo(1).fHorzAngle, MicBefore.fHorzAngle) << "nothing stored before OK";
        Start = GetLiveFrameCount();
        ScriptSetText(hDlg, IDC_HORZANGLE, "forty");
        PumpMessages();
        FramesRefused = GetLiveFrameCount() - Start;
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDM_FREQRESPSETUP);
    EXPECT_EQ(FramesTyped, 1u);
    EXPECT_NE(Typed, Plotted);
    EXPECT_EQ(FramesRefused, 0u);
    const MICINFO MicAfter = GetMicInfo(1);
    EXPECT_EQ(std::memcmp(&MicAfter, &MicBefore, sizeof MicBefore), 0);
    EXPECT_EQ(GraphValues(), Plotted);
    EXPECT_EQ(ModalKinds(), std::vector<std::string>{"DialogBox"});
}

// A value the store refuses computes nothing; one it takes is drawn; Cancel keeps the store's.
TEST_F(LiveUpdate, ABaffleTheStoreRefusesComputesNothing) {
    Key(VK_F1);
    Command(IDM_LIVEUPDATE);
    const float Width = GetBaffleWidth();
    UINT FramesRefused = 0, FramesTaken = 0;
    ScriptDialog([&](HWND hDlg) {
        UINT Start = GetLiveFrameCount();
        ScriptSetText(hDlg, IDC_BAFFLEWIDTH, "5");  // 5 mm: below the smallest baffle
        PumpMessages();
        FramesRefused = GetLiveFrameCount() - Start;
        Start = GetLiveFrameCount();
        ScriptSetText(hDlg, IDC_BAFFLEWIDTH, "400");
        PumpMessages();
        FramesTaken = GetLiveFrameCount() - Start;
        EXPECT_EQ(GetBaffleWidth(), Width);
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    Command(IDM_BAFFLESETUP);
    EXPECT_EQ(FramesRefused, 0u);
    EXPECT_EQ(FramesTaken, 1u);
    EXPECT_EQ(GetBaffleWidth(), Width);
    EXPECT_TRUE(BoxTexts().empty());
}

// The Edit Driver dialog draws the driver as its fields stand; Cancel leaves the driver's record
// and responses byte for byte as they were.
TEST_F(LiveUpdate, AnEditDriverFieldIsDrawnAndCancelLeavesTheDriverAsItWas) {
    Key(VK_F1);
    Command(IDM_LIVEUPDATE);
    const std::vector<float> Plotted = GraphValues();
    DRIVERINFO RecordBefore;
    {
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(1));
        RecordBefore = *Info.operator->();
    }
    std::vector<float> Typed;
    ScriptDialog([&](HWND hDlg) {
        ScriptSetText(hDlg, IDC_POSX, "100");
        ScriptSelectCombo(hDlg, XOVERLOBASE, 0);
        PumpMessages();
        Typed = GraphValues();
        SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    });
    SetDriverInFocus(1);
    Command(IDM_EDITDRIVER);
    EXPECT_NE(Typed, Plotted);
    Locked<DRIVERINFO> Info(GetDriverInfoHndl(1));
    EXPECT_EQ(std::memcmp(Info.operator->(), &RecordBefore, sizeof RecordBefore), 0);
    EXPECT_EQ(GraphValues(), Plotted);
}

// A driver's check box, a new driver and a deletion change the sum as a drag does: each draws
// one frame with what F1 then gives; with no driver left on, the overlays alone stay.
TEST_F(LiveUpdate, DriverCheckBoxesAndDeletionRedrawTheGraph) {
    Key(VK_F1);
    Command(IDM_LIVEUPDATE);
    const auto ClickDriverBox = [&](UINT Driver) {
        RECT r;
        GetWindowRect(GetDriverCheckBoxWndHndl(Driver), &r);
        SimulateClickAt(hPrj, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        RunQueue();
    };

    UINT Frames = GetLiveFrameCount();
    ClickDriverBox(2);
    ASSERT_FALSE(GetDriverCheckBoxStatus(2));
    EXPECT_EQ(GetLiveFrameCount() - Frames, 1u);
    const std::vector<float> WooferOnly = GraphValues();
    Key(VK_F1);
    EXPECT_EQ(GraphValues(), WooferOnly);

    Frames = GetLiveFrameCount();
    ClickDriverBox(1);
    EXPECT_EQ(GetLiveFrameCount() - Frames, 1u);
    EXPECT_EQ(GetGraphInfoHndl(0), 0);
    EXPECT_TRUE(ShownModals().empty());

    ClickDriverBox(1);
    ClickDriverBox(2);
    const std::vector<float> Both = GraphValues();
    SetDriverInFocus(2);
    Frames = GetLiveFrameCount();
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_DELETEDRIVER);
    EXPECT_EQ(GetLiveFrameCount() - Frames, 1u);
    EXPECT_NE(GraphValues(), Both);
    EXPECT_EQ(GraphValues(), WooferOnly);
}
