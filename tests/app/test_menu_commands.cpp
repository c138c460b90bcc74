// The menus and keys as the user meets them on the main window: the texts of the bar the window
// shows, which items are grayed in each state of a project, what each item does when chosen,
// and which key does the same. These are the tests of the tables in resources/menus.cpp, read
// through the window that shows them rather than compared with a copy.
#include "shell_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app.h"
#include "model/model.h"
#include "platform/internal.h"
#include "resources/strings.h"

using namespace shelltest;

namespace {

const std::string kExamples = std::string(QUORVEL_SOURCE_DIR) + "/examples/";

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path);
    std::stringstream s;
    s << In.rdbuf();
    return s.str();
}

// A key as the menu names it ("Ctrl+N", "Shift+Ctrl+O", "F11", "Delete").
struct KEYPRESS {
    int VirtualKey = 0;
    bool bCtrl = false;
    bool bShift = false;
};
KEYPRESS ParseKey(const std::string& Name) {
    KEYPRESS k;
    std::string Rest = Name;
    for (size_t Plus; (Plus = Rest.find('+')) != std::string::npos; Rest = Rest.substr(Plus + 1)) {
        const std::string Modifier = Rest.substr(0, Plus);
        k.bCtrl |= Modifier == "Ctrl";
        k.bShift |= Modifier == "Shift";
    }
    if (Rest == "Delete") k.VirtualKey = VK_DELETE;
    else if (Rest == "Up") k.VirtualKey = VK_UP;
    else if (Rest == "Down") k.VirtualKey = VK_DOWN;
    else if (Rest.size() > 1 && Rest[0] == 'F') k.VirtualKey = VK_F1 + std::stoi(Rest.substr(1)) - 1;
    else k.VirtualKey = Rest[0];
    return k;
}

class MainMenu : public ShellTest {
public:
    QMenuBar* Bar() const {
        qvp::WindowObj* w = qvp::FindWindowObj(hMain);
        auto* Frame = w ? qobject_cast<QMainWindow*>(w->frame.data()) : nullptr;
        return Frame ? qobject_cast<QMenuBar*>(Frame->menuWidget()) : nullptr;
    }

    // The bar as the user reads it: one line per item, the items of a pop-up indented by two
    // blanks, a separator as "-".
    std::vector<std::string> Outline() const {
        std::vector<std::string> Out;
        if (QMenuBar* b = Bar()) AddLines(b->actions(), "", Out);
        return Out;
    }

    // The texts of the grayed items, pop-ups included, in the order they are shown.
    std::vector<std::string> GrayedItems() const {
        std::vector<std::string> Out;
        if (QMenuBar* b = Bar()) AddGrayed(b->actions(), Out);
        return Out;
    }

    QAction* Item(const std::string& Text) const {
        QMenuBar* b = Bar();
        return b ? Find(b->actions(), QString::fromStdString(Text)) : nullptr;
    }

    // A click on the item, then the message loop, as the user's choice runs.
    void Choose(const std::string& Text) {
        QAction* Action = Item(Text);
        ASSERT_NE(Action, nullptr) << "no item \"" << Text << "\" in the bar";
        Action->trigger();
        RunQueue();
    }

    void Press(const std::string& KeyName) {
        const KEYPRESS k = ParseKey(KeyName);
        Key(k.VirtualKey, k.bCtrl, k.bShift);
    }

    // A drag of driver 1 in the layout window, which Undo Last Driver Move takes back.
    void DragFirstDriver() {
        const RECT Client = ClientRect(hBaf);
        for (int16_t y = 0; y < Client.bottom; y += 2)
            for (int16_t x = 0; x < Client.right; x += 2)
                if (DriverInSights(ConvertMouseCoordToMeters(POINT{x, y})) == 1) {
                    const struct {
                        UINT Message;
                        int d;
                        UINT Keys;
                    } Steps[] = {{WM_LBUTTONDOWN, 0, 0}, {WM_MOUSEMOVE, 30, MK_LBUTTON}, {WM_LBUTTONUP, 30, 0}};
                    for (const auto& s : Steps) {
                        SimulateMouse(hBaf, s.Message, x + s.d, y + s.d, s.Keys);
                        RunQueue();
                    }
                    return;
                }
        ADD_FAILURE() << "driver 1 is not in the layout";
    }

private:
    static void AddLines(const QList<QAction*>& Actions, const std::string& Indent,
                         std::vector<std::string>& Out) {
        for (QAction* a : Actions) {
            Out.push_back(Indent + (a->isSeparator() ? "-" : a->text().toStdString()));
            if (a->menu()) AddLines(a->menu()->actions(), Indent + "  ", Out);
        }
    }
    static void AddGrayed(const QList<QAction*>& Actions, std::vector<std::string>& Out) {
        for (QAction* a : Actions) {
            if (!a->isSeparator() && !a->isEnabled()) Out.push_back(a->text().toStdString());
            if (a->menu()) AddGrayed(a->menu()->actions(), Out);
        }
    }
    static QAction* Find(const QList<QAction*>& Actions, const QString& Text) {
        for (QAction* a : Actions) {
            if (!a->menu() && a->text() == Text) return a;
            if (a->menu())
                if (QAction* Found = Find(a->menu()->actions(), Text)) return Found;
        }
        return nullptr;
    }
};

// Character for character as the user has always seen them, the odd ones included: the blank
// after "Open Project... ", "&OpenProject..." run together, the four dots of "Print...." and
// "Printer Set&up....".
const std::vector<std::string> kClosedPrjBar = {
    "&File",
    "  &New Project...",
    "  &Open Project... ",
    "  &Recent Projects",
    "    (none)",
    "  -",
    "  About &Quorvel...",
    "  -",
    "  E&xit\tCtrl+Q",
    "&Help",
    "  &Help Index...",
    "  Help &on Help...",
};
const std::vector<std::string> kOpenPrjBar = {
    "&File",
    "  &New Project...",
    "  &OpenProject...",
    "  &Recent Projects",
    "    (none)",
    "  &Close Project",
    "  -",
    "  &Save\tCtrl+S",
    "  Save &As...",
    "  -",
    "  &Print....",
    "    Print &Graph",
    "    Print &Driver Data",
    "  Printer Set&up....",
    "  -",
    "  About &Quorvel...",
    "  -",
    "  E&xit\tCtrl+Q",
    "&Driver",
    "  &Create New Driver\tCtrl+N",
    "  &Edit Selected Driver...",
    "  &Delete Selected Driver",
    "  -",
    "  &Import Driver...",
    "  E&xport Selected Driver...",
    "&Setup",
    "  &Baffle Setup\tCtrl+B",
    "  -",
    "  &Frequency and Phase Setup\tCtrl+F",
    "  -",
    "  &Polar Directivity Setup\tCtrl+P",
    "  &Directivity Vs. Frequency Setup\tCtrl+D",
    "  -",
    "  &Undo Last Driver Move\tCtrl+Z",
    "&Graph",
    "  Plot Frequency &Amp Response\tF1",
    "  Plot Frequency P&hase Response\tF2",
    "  -",
    "  Plot &Polar Directivity\tF3",
    "  Plot &Directivity Vs. Frequency\tF4",
    "  -",
    "  Plot &Selected Graphs\tF5",
    "  -",
    "  Pa&rtial Screen Plotting Area\tF11",
    "  &Full Screen Plotting Area\tF12",
    "  -",
    "  &Live Update",
    "&Overlay",
    "  &Save Current Graph As Overlay\tCtrl+O",
    "  &Delete Selected Overlay\tShift+Ctrl+O",
    "  -",
    "  &Import Overlay...",
    "  &Export Selected Graph...",
    "&Help",
    "  &Help Index...",
    "  Help &on Help...",
};

// New and Open wait for the project to be closed, Print Driver Data has no handler, and one of
// the two plotting-area items is the area in use.
// The list of recent projects is empty at the first start.
const std::vector<std::string> kGrayedInPartialScreen = {"&New Project...", "&OpenProject...",
    "(none)", "Print &Driver Data", "Pa&rtial Screen Plotting Area\tF11"};
const std::vector<std::string> kGrayedInFullScreen = {"&New Project...", "&OpenProject...",
    "(none)", "Print &Driver Data", "&Full Screen Plotting Area\tF12"};

// A bar whose list of recent projects holds this one project.
std::vector<std::string> WithRecentProject(std::vector<std::string> Bar, const std::string& Path) {
    for (std::string& Line : Bar)
        if (Line == "    (none)")
            Line = "    " + RecentProjectMenuText(1, RecentProjectPathOf(Path.c_str()));
    return Bar;
}
std::vector<std::string> Without(std::vector<std::string> Items, const std::string& Item) {
    std::erase(Items, Item);
    return Items;
}

// Each step goes on from the one before, as a user's session would.
TEST_F(MainMenu, TheBarAndItsGrayedItemsFollowTheProject) {
    const std::vector<std::string> OpenedBar =
        WithRecentProject(kOpenPrjBar, kExamples + "two-way.prj");
    const struct {
        const char* Name;
        std::function<void()> Step;
        const std::vector<std::string>& Bar;
        std::vector<std::string> Grayed;
    } Steps[] = {
        {"program start", [] {}, kClosedPrjBar, {"(none)"}},
        {"new project", [&] { Choose("&New Project..."); }, kOpenPrjBar, kGrayedInPartialScreen},
        {"a graph plotted",
         [&] {
             AddDriver("Woofer", 0.25f, 0.3f);
             Press("F1");
             ASSERT_EQ(GetCurGraphType(), 1u);
         },
         kOpenPrjBar, kGrayedInPartialScreen},
        {"an overlay saved and selected",
         [&] {
             Press("Ctrl+O");
             SetOLayInFocus(1);
             ASSERT_EQ(GetOverlayCount(), 1u);
         },
         kOpenPrjBar, kGrayedInPartialScreen},
        {"full screen", [&] { Press("F12"); }, kOpenPrjBar, kGrayedInFullScreen},
        {"partial screen again", [&] { Press("F11"); }, kOpenPrjBar, kGrayedInPartialScreen},
        {"closed in full screen",
         [&] {
             Press("F12");
             ScriptMessageBoxAnswer(IDNO);
             Choose("&Close Project");
         },
         kClosedPrjBar, {"(none)"}},
        // The project starts in partial-screen plotting, whatever the last one ended in.
        {"a new project after that", [&] { Choose("&New Project..."); }, kOpenPrjBar, kGrayedInPartialScreen},
        {"opened from a file",
         [&] {
             Press("F12");
             ScriptMessageBoxAnswer(IDNO);
             Choose("&Close Project");
             ScriptFileDialogPath(kExamples + "two-way.prj");
             Choose("&Open Project... ");
             ASSERT_TRUE(IsProjectOpen());
         },
         OpenedBar, Without(kGrayedInPartialScreen, "(none)")},
    };
    for (const auto& s : Steps) {
        SCOPED_TRACE(s.Name);
        s.Step();
        EXPECT_EQ(Outline(), s.Bar);
        EXPECT_EQ(GrayedItems(), s.Grayed);
    }
    EXPECT_EQ(ScriptedEntriesLeft(), 0);
    ClearShownModals();
}

// ---- Choosing an item, and its key ----------------------------------------------------------------

// One item of the bar: the state it is chosen in, what the user did before and the answers to
// what it shows, and what it leaves behind. Rows chosen with a project open start from a new
// project holding one driver, "Woofer", in focus.
struct CHOICE {
    const char* Item;
    bool bProject;
    const char* Key;  // its accelerator, nullptr when it has none
    void (*Prepare)(MainMenu&);
    void (*Check)(MainMenu&);
};

void PrintTo(const CHOICE& c, std::ostream* os) { *os << "\"" << c.Item << "\""; }

void Nothing(MainMenu&) {}

void CancelDialog(MainMenu&) {
    ScriptDialog([](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0); });
}

// The one modal shown, by kind and caption (a template name for a dialog box).
template <const char* Kind, const char* Caption>
void ShowedOnly(MainMenu&) {
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].kind, Kind);
    EXPECT_EQ(ShownModals()[0].caption, Caption);
}

constexpr char kDialogBox[] = "DialogBox";
constexpr char kBaffleSetup[] = "BaffleSetupDlg";
constexpr char kFreqRespSetup[] = "FreqRespSetupDlg";
constexpr char kPolarSetup[] = "PolarSetupDlg";
constexpr char kDirSetup[] = "DirSetupDlg";
constexpr char kAbout[] = "AboutQuorvelDlg";

// A grayed item does nothing: the project, its driver and its graphs are as they were.
void NothingChanged(MainMenu& t) {
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_TRUE(IsProjectOpen());
    EXPECT_EQ(GetCurDriverCount(), 1u);
    EXPECT_EQ(GetCurGraphType(), 0u);
    EXPECT_EQ(GetScreenArea(), UINT(PARTSCREEN));
    EXPECT_TRUE(IsWindow(t.hMain));
}

template <UINT Type>
void Plotted(MainMenu&) {
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_EQ(GetCurGraphType(), Type);
    EXPECT_NE(GetGraphInfoHndl(0), 0);
}

template <UINT HelpCommand>
void OpenedHelp(MainMenu& t) {
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].kind, "Help");
    EXPECT_EQ(ShownModals()[0].caption, "QUORVEL.HLP");
    EXPECT_EQ(ShownModals()[0].style, HelpCommand);
    WinHelp(t.hMain, "QUORVEL.HLP", HELP_QUIT, 0);
}

void ScriptPrinterCancel(MainMenu&) {
    ResetPrinterSetup();
    SetProfileDeviceForTest("PDF File,PDFFILE,FILE:");
    ScriptPrinterSetup(nullptr, IDCANCEL);
}

const CHOICE kChoices[] = {
    // Without a project.
    {"&New Project...", false, nullptr, Nothing,
     [](MainMenu& t) {
         EXPECT_TRUE(IsProjectOpen());
         for (HWND h : {t.hPrj, t.hOlay, t.hBaf}) EXPECT_TRUE(IsWindowVisible(h));
     }},
    {"&Open Project... ", false, nullptr,
     [](MainMenu&) { ScriptFileDialogPath(kExamples + "two-way.prj"); },
     [](MainMenu&) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"GetOpenFileName"});
         EXPECT_TRUE(IsProjectOpen());
         EXPECT_EQ(GetCurDriverCount(), 2u);
     }},
    {"About &Quorvel...", false, nullptr, CancelDialog, ShowedOnly<kDialogBox, kAbout>},
    {"(none)", false, nullptr, Nothing,
     [](MainMenu&) {
         EXPECT_TRUE(ShownModals().empty());
         EXPECT_FALSE(IsProjectOpen());
     }},
    {"E&xit\tCtrl+Q", false, "Ctrl+Q", Nothing,
     [](MainMenu& t) {
         EXPECT_TRUE(ShownModals().empty()) << "no project, no question";
         EXPECT_FALSE(IsWindow(t.hMain));
     }},
    {"&Help Index...", false, nullptr, Nothing, OpenedHelp<HELP_INDEX>},
    {"Help &on Help...", false, nullptr, Nothing, OpenedHelp<HELP_HELPONHELP>},

    // File.
    {"&New Project...", true, nullptr, Nothing, NothingChanged},
    {"&OpenProject...", true, nullptr, Nothing, NothingChanged},
    {"(none)", true, nullptr, Nothing, NothingChanged},
    {"&Close Project", true, nullptr, [](MainMenu&) { ScriptMessageBoxAnswer(IDNO); },
     [](MainMenu& t) {
         EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{szSaveBeforeClosing});
         EXPECT_FALSE(IsProjectOpen());
         EXPECT_TRUE(IsWindow(t.hMain));
     }},
    // Save asks only until the project has a file; Save As always asks.
    {"&Save\tCtrl+S", true, "Ctrl+S",
     [](MainMenu& t) {
         ScriptFileDialogPath(t.TempPath("menu.prj"));
         t.Command(IDM_SAVE);
         ClearShownModals();
         t.AddDriver("Tweeter", 0.25f, 0.8f);
     },
     [](MainMenu& t) {
         EXPECT_TRUE(ShownModals().empty());
         EXPECT_NE(ReadFile(t.TempPath("menu.prj")).find("Tweeter"), std::string::npos);
     }},
    {"Save &As...", true, nullptr,
     [](MainMenu& t) {
         ScriptFileDialogPath(t.TempPath("menu.prj"));
         t.Command(IDM_SAVE);
         ClearShownModals();
         ScriptFileDialogPath(t.TempPath("menu-as.prj"));
     },
     [](MainMenu& t) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"GetSaveFileName"});
         EXPECT_NE(ReadFile(t.TempPath("menu-as.prj")).find("Woofer"), std::string::npos);
     }},
    {"Print &Graph", true, nullptr,
     [](MainMenu& t) {
         t.Command(IDM_PLOTAMPRESP);
         ScriptMessageBoxAnswer(IDCANCEL);
     },
     [](MainMenu& t) { EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{szConvertToBW}); }},
    {"Print &Driver Data", true, nullptr, Nothing, NothingChanged},
    {"Printer Set&up....", true, nullptr, ScriptPrinterCancel,
     [](MainMenu&) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"PrinterSetup"});
         SetProfileDeviceForTest(nullptr);
         ResetPrinterSetup();
     }},
    {"About &Quorvel...", true, nullptr, CancelDialog, ShowedOnly<kDialogBox, kAbout>},
    {"E&xit\tCtrl+Q", true, "Ctrl+Q", [](MainMenu&) { ScriptMessageBoxAnswer(IDNO); },
     [](MainMenu& t) {
         EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{szSaveBeforeClosing});
         EXPECT_FALSE(IsWindow(t.hMain));
     }},

    // Driver. Create and Edit run the same dialog; only Create adds a slot.
    {"&Create New Driver\tCtrl+N", true, "Ctrl+N",
     [](MainMenu&) { ScriptDialog([](HWND hDlg) { ScriptClick(hDlg, EDITDRIVEROK); }); },
     [](MainMenu&) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"DialogBox"});
         EXPECT_EQ(GetCurDriverCount(), 2u);
         EXPECT_EQ(GetDriverInFocus(), 2u);
     }},
    {"&Edit Selected Driver...", true, nullptr,
     [](MainMenu&) { ScriptDialog([](HWND hDlg) { ScriptClick(hDlg, EDITDRIVEROK); }); },
     [](MainMenu& t) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"DialogBox"});
         EXPECT_EQ(GetCurDriverCount(), 1u);
         EXPECT_EQ(t.DriverName(1), "Woofer");
     }},
    {"&Delete Selected Driver", true, "Delete", [](MainMenu&) { ScriptMessageBoxAnswer(IDOK); },
     [](MainMenu& t) {
         EXPECT_EQ(t.BoxTexts(), std::vector<std::string>{szDeleteDriver});
         EXPECT_EQ(GetCurDriverCount(), 0u);
     }},
    {"&Import Driver...", true, nullptr,
     [](MainMenu&) { ScriptFileDialogPath(kExamples + "woofer-6in.drv"); },
     [](MainMenu&) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"GetOpenFileName"});
         EXPECT_EQ(GetCurDriverCount(), 2u);
     }},
    {"E&xport Selected Driver...", true, nullptr,
     [](MainMenu& t) { ScriptFileDialogPath(t.TempPath("menu.drv")); },
     [](MainMenu& t) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"GetSaveFileName"});
         EXPECT_NE(ReadFile(t.TempPath("menu.drv")).find("Woofer"), std::string::npos);
     }},

    // Setup.
    {"&Baffle Setup\tCtrl+B", true, "Ctrl+B", CancelDialog, ShowedOnly<kDialogBox, kBaffleSetup>},
    {"&Frequency and Phase Setup\tCtrl+F", true, "Ctrl+F", CancelDialog,
     ShowedOnly<kDialogBox, kFreqRespSetup>},
    {"&Polar Directivity Setup\tCtrl+P", true, "Ctrl+P", CancelDialog,
     ShowedOnly<kDialogBox, kPolarSetup>},
    {"&Directivity Vs. Frequency Setup\tCtrl+D", true, "Ctrl+D", CancelDialog,
     ShowedOnly<kDialogBox, kDirSetup>},
    {"&Undo Last Driver Move\tCtrl+Z", true, "Ctrl+Z",
     [](MainMenu& t) {
         t.DragFirstDriver();
         EXPECT_NE(t.DriverPosition(1).fY, 0.3f) << "the drag moved the driver";
     },
     [](MainMenu& t) {
         EXPECT_FLOAT_EQ(t.DriverPosition(1).fX, 0.25f);
         EXPECT_FLOAT_EQ(t.DriverPosition(1).fY, 0.3f);
     }},

    // Graph.
    {"Plot Frequency &Amp Response\tF1", true, "F1", Nothing, Plotted<1>},
    {"Plot Frequency P&hase Response\tF2", true, "F2", Nothing, Plotted<2>},
    {"Plot &Polar Directivity\tF3", true, "F3", Nothing, Plotted<4>},
    {"Plot &Directivity Vs. Frequency\tF4", true, "F4", Nothing, Plotted<8>},
    // A phase overlay switched on and the current graph off: drawn from the store.
    {"Plot &Selected Graphs\tF5", true, "F5",
     [](MainMenu&) {
         ASSERT_EQ(SetupGraphInfoHndl(0, 2, 1, 0), 0);
         ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
         SetOLayCheckBoxStatus(0, 0);
         SetOLayCheckBoxStatus(1, 1);
     },
     [](MainMenu&) {
         EXPECT_EQ(GetCurGraphType(), 2u);
         EXPECT_EQ(GetGraphInfoHndl(0), 0) << "nothing was calculated";
     }},
    {"Pa&rtial Screen Plotting Area\tF11", true, "F11", [](MainMenu& t) { t.Command(IDM_FULLSCREEN); },
     [](MainMenu& t) {
         EXPECT_EQ(GetScreenArea(), UINT(PARTSCREEN));
         for (HWND h : {t.hPrj, t.hOlay, t.hBaf}) EXPECT_TRUE(IsWindowVisible(h));
     }},
    {"&Full Screen Plotting Area\tF12", true, "F12", Nothing,
     [](MainMenu& t) {
         EXPECT_EQ(GetScreenArea(), UINT(FULLSCREEN));
         for (HWND h : {t.hPrj, t.hOlay, t.hBaf}) EXPECT_FALSE(IsWindowVisible(h));
     }},
    // Off at the first start, so the first choice puts the check mark on; it has no key.
    {"&Live Update", true, nullptr, Nothing,
     [](MainMenu& t) {
         EXPECT_TRUE(ShownModals().empty());
         EXPECT_TRUE(IsLiveUpdateOn());
         EXPECT_TRUE(t.Item("&Live Update")->isChecked());
         EXPECT_EQ(GetCurGraphType(), 0u) << "turning it on computes nothing";
     }},

    // Overlay.
    {"&Save Current Graph As Overlay\tCtrl+O", true, "Ctrl+O",
     [](MainMenu& t) { t.Command(IDM_PLOTAMPRESP); },
     [](MainMenu&) {
         EXPECT_TRUE(ShownModals().empty());
         EXPECT_EQ(GetOverlayCount(), 1u);
     }},
    {"&Delete Selected Overlay\tShift+Ctrl+O", true, "Shift+Ctrl+O",
     [](MainMenu& t) {
         t.Command(IDM_PLOTAMPRESP);
         t.Command(IDM_SAVEOVERLAY);
         ASSERT_EQ(GetOverlayCount(), 1u);
         SetOLayInFocus(1);
     },
     [](MainMenu&) {
         EXPECT_TRUE(ShownModals().empty());
         EXPECT_EQ(GetOverlayCount(), 0u);
     }},
    {"&Import Overlay...", true, nullptr,
     [](MainMenu& t) {
         t.Command(IDM_PLOTDIR);
         SetOLayInFocus(0);
         ScriptFileDialogPath(t.TempPath("menu.ovl"));
         t.Command(IDM_EXPORTGRAPH);
         ClearShownModals();
         ScriptFileDialogPath(t.TempPath("menu.ovl"));
     },
     [](MainMenu&) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"GetOpenFileName"});
         ASSERT_EQ(GetOverlayCount(), 1u);
         Locked<GRAPHINFO> Graph(GetGraphInfoHndl(1));
         ASSERT_TRUE(Graph);
         EXPECT_EQ(Graph->dwType, 8u);
     }},
    {"&Export Selected Graph...", true, nullptr,
     [](MainMenu& t) {
         t.Command(IDM_PLOTAMPRESP);
         SetOLayInFocus(0);
         ScriptFileDialogPath(t.TempPath("menu.ovl"));
     },
     [](MainMenu& t) {
         EXPECT_EQ(MainMenu::ModalKinds(), std::vector<std::string>{"GetSaveFileName"});
         EXPECT_TRUE(std::filesystem::file_size(t.TempPath("menu.ovl")) > 0);
     }},

    // Help.
    {"&Help Index...", true, nullptr, Nothing, OpenedHelp<HELP_INDEX>},
    {"Help &on Help...", true, nullptr, Nothing, OpenedHelp<HELP_HELPONHELP>},
};

class MenuChoice : public MainMenu, public testing::WithParamInterface<CHOICE> {
public:
    void SetUp() override {
        MainMenu::SetUp();
        if (GetParam().bProject) {
            NewProject();
            AddDriver("Woofer", 0.25f, 0.3f);
            SetDriverInFocus(1);
        }
        GetParam().Prepare(*this);
        if (HasFatalFailure()) return;
        ClearShownModals();
        ASSERT_EQ(IsProjectOpen(), GetParam().bProject);
    }
    void TearDown() override {
        EXPECT_EQ(ScriptedEntriesLeft(), 0) << "an answer was never asked for";
        ClearScript();
        ClearShownModals();
        MainMenu::TearDown();
    }
};

TEST_P(MenuChoice, ChosenFromTheMenu) {
    Choose(GetParam().Item);
    GetParam().Check(*this);
}

// The key gives the same command as the item, and is the one the item names after its tab.
class KeyChoice : public MenuChoice {};

TEST_P(KeyChoice, TypedAsItsKey) {
    const CHOICE& c = GetParam();
    const std::string Text = c.Item;
    if (Text.find('\t') != std::string::npos) {
        EXPECT_EQ(Text.substr(Text.find('\t') + 1), c.Key);
    }
    Press(c.Key);
    c.Check(*this);
}

std::string ChoiceName(const testing::TestParamInfo<CHOICE>& Info) {
    std::string Name = Info.param.bProject ? "Open_" : "Closed_";
    for (const char* p = Info.param.Item; *p && *p != '\t'; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) Name += *p;
    return Name;
}

std::vector<CHOICE> ChoicesWithKeys() {
    std::vector<CHOICE> Out;
    for (const CHOICE& c : kChoices)
        if (c.Key != nullptr) Out.push_back(c);
    return Out;
}

INSTANTIATE_TEST_SUITE_P(EveryItem, MenuChoice, testing::ValuesIn(kChoices), ChoiceName);
INSTANTIATE_TEST_SUITE_P(EveryKey, KeyChoice, testing::ValuesIn(ChoicesWithKeys()), ChoiceName);

// Every item of both bars has its row above: a new item needs a check of what it does.
TEST_F(MainMenu, EveryItemOfBothBarsIsChosenAbove) {
    for (bool bProject : {false, true}) {
        const std::vector<std::string>& Bar = bProject ? kOpenPrjBar : kClosedPrjBar;
        for (const std::string& Line : Bar) {
            if (Line.rfind("  ", 0) != 0 || Line.back() == '-') continue;
            const std::string Text = Line.substr(Line.find_first_not_of(' '));
            if (Text == "&Print...." || Text == "&Recent Projects") continue;  // pop-ups
            bool bFound = false;
            for (const CHOICE& c : kChoices) bFound |= c.bProject == bProject && Text == c.Item;
            EXPECT_TRUE(bFound) << Text;
        }
    }
}

// ---- Keys --------------------------------------------------------------------------------------

// The key table stays loaded with no project open; every command it gives then does nothing,
// but Exit's, which needs no project (its row above checks it).
TEST_F(MainMenu, KeysDoNothingWithNoProjectOpen) {
    for (const CHOICE& c : kChoices) {
        if (c.Key == nullptr || c.Item == std::string("E&xit\tCtrl+Q")) continue;
        SCOPED_TRACE(c.Key);
        Press(c.Key);
        EXPECT_TRUE(ShownModals().empty());
        EXPECT_FALSE(IsProjectOpen());
        EXPECT_EQ(Outline(), kClosedPrjBar);
    }
}

// The arrows and Enter belong to the main window (the driver in focus), plain and shifted
// letters to typing; none of these, nor near misses of the table's keys, gives a command.
TEST_F(MainMenu, KeysOutsideTheTableReachTheWindowAndGiveNoCommand) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    AddDriver("Tweeter", 0.25f, 0.8f);
    SetDriverInFocus(1);
    for (const char* KeyName : {"N", "Shift+O", "Shift+F1", "F6", "Ctrl+Shift+S", "S", "Shift+Delete"}) {
        SCOPED_TRACE(KeyName);
        Press(KeyName);
        EXPECT_TRUE(ShownModals().empty());
        EXPECT_EQ(GetCurDriverCount(), 2u);
        EXPECT_EQ(GetCurGraphType(), 0u);
        EXPECT_EQ(GetOverlayCount(), 0u);
        EXPECT_EQ(GetDriverInFocus(), 1u);
    }
    Press("Down");
    EXPECT_EQ(GetDriverInFocus(), 2u);
    Press("Up");
    EXPECT_EQ(GetDriverInFocus(), 1u);
    EXPECT_TRUE(ShownModals().empty());
}

// The key of a grayed item does nothing until the item is enabled again: the window is not even
// erased, as a plotting-area change erases it with its class brush.
TEST_F(MainMenu, TheKeyOfAGrayedPlottingAreaItemDoesNothing) {
    NewProject();
    const struct {
        const char* Key;
        UINT Area;     // the area after the key
        bool bErased;  // the command ran and the window was erased
    } Presses[] = {
        {"F11", PARTSCREEN, false},
        {"F12", FULLSCREEN, true},
        {"F12", FULLSCREEN, false},
        {"F11", PARTSCREEN, true},
    };
    for (const auto& p : Presses) {
        SCOPED_TRACE(p.Key);
        StartGdiWindowRecording(hMain);
        Press(p.Key);
        bool bErased = false;
        for (const GDICALL& c : GdiWindowRecording(hMain)) bErased |= c.op == "FillRect";
        StopGdiWindowRecording(hMain);
        EXPECT_EQ(GetScreenArea(), p.Area);
        EXPECT_EQ(bErased, p.bErased);
    }
}

}  // namespace
