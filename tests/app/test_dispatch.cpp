// The command dispatcher: what each command checks first, what it calls, what it shows and
// what it leaves behind when a step fails or the user cancels.
#include "shell_fixture.h"

#include <fstream>
#include <sstream>

#include "app/app.h"
#include "graphs/graphs.h"
#include "model/model.h"
#include "resources/strings.h"

using namespace shelltest;

namespace {

// Returns the whole file as one string. A file that cannot be opened gives an empty string, so a
// search for a name in it finds nothing and the calling test fails on its own check.
std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path);
    std::stringstream s;
    s << In.rdbuf();
    return s.str();
}

// The example projects and drivers of the source tree, whose root the build passes in as a macro.
// Tests only read from here; whatever a command will write to is copied to TempDir first.
const std::string kExamples = std::string(QUORVEL_SOURCE_DIR) + "/examples/";

}  // namespace

// With no project open these commands do nothing at all: no box, no dialog, no change.
TEST_F(ShellTest, ProjectCommandsDoNothingWithNoProjectOpen) {
    // New, Open and Help are left out because they do act without a project. Full Screen comes
    // after Partial Screen on purpose: if it took effect, the area would still be FULLSCREEN at
    // the check below.
    const UINT Commands[] = {IDM_SAVE,          IDM_IMPORTDRIVER,  IDM_EXPORTDRIVER, IDM_CREATEDRIVER,
                             IDM_DELETEDRIVER,  IDM_EDITDRIVER,    IDM_PLOTAMPRESP,  IDM_PLOTPHASERESP,
                             IDM_PLOTPOLAR,     IDM_PLOTDIR,       IDM_PLOTSELECTED, IDM_BAFFLESETUP,
                             IDM_FREQRESPSETUP, IDM_POLARSETUP,    IDM_DIRSETUP,     IDM_PARTSCREEN,
                             IDM_FULLSCREEN,    IDM_SAVEOVERLAY,   IDM_DELETEOVERLAY, IDM_IMPORTOVERLAY,
                             IDM_EXPORTGRAPH,   IDM_PRINTERSETUP,  IDM_PRINTGRAPH,   IDM_UNDODRIVERMOVE,
                             IDM_SAVEAS};
    // No dialog or box answer is scripted, since none of these commands may get far enough to need
    // one.
    for (UINT c : Commands) Command(c);
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_FALSE(IsProjectOpen());
    EXPECT_EQ(GetCurDriverCount(), 0u);
    EXPECT_EQ(GetScreenArea(), static_cast<UINT>(PARTSCREEN));
    EXPECT_FALSE(IsWindowVisible(hPrj));
}

// A project with a driver is open, so a number that did reach a command would have something to
// change.
TEST_F(ShellTest, UnusedNumbersAndPrintDriverDataDoNothing) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    for (UINT c : {16, 19, 24, 29, 41, 44, 100, 1000}) Command(c);
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_EQ(GetCurDriverCount(), 1u);
    // GetMenuState returns -1, all bits set, for an item the menu lacks, so this test of one bit
    // means something only while the open-project menu, which has the item, is attached.
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_PRINTDRIVERDATA, MF_BYCOMMAND) & MF_GRAYED,
              static_cast<UINT>(MF_GRAYED));
}

// The values set before the command differ from those a new project starts with, so each check
// below shows a real reset: microphone 3 becomes 1, graph type 4 becomes 0, focus 5 becomes 1. The
// baffle width must survive.
TEST_F(ShellTest, NewProjectShowsTheOpenMenuAndPanesAndResetsTheProjectButNotTheBaffle) {
    SetBaffleWidth(0.8f);
    SetCurMicNum(3);
    SetScreenArea(FULLSCREEN);
    SetCurGraphType(4);
    SetDriverInFocus(5);
    NewProject();
    // A clear bit also proves that the item exists, because a missing item would return all bits
    // set.
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_CLOSEPROJECT, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_NEWPROJECT, MF_BYCOMMAND) & MF_GRAYED,
              static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_PARTSCREEN, MF_BYCOMMAND) & MF_GRAYED,
              static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_FULLSCREEN, MF_BYCOMMAND) & MF_GRAYED, 0u);
    for (HWND h : {hPrj, hOlay, hBaf}) EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_EQ(GetCurMicNum(), 1u);
    EXPECT_EQ(GetScreenArea(), static_cast<UINT>(PARTSCREEN));
    EXPECT_EQ(GetCurGraphType(), 0u);
    EXPECT_EQ(GetDriverInFocus(), 1u);
    EXPECT_TRUE(GetOLayCheckBoxStatus(0)) << "the current graph's box is on";
    EXPECT_FLOAT_EQ(GetBaffleWidth(), 0.8f) << "the baffle size is kept";
    // The project has no file until the first Save or Open, which is why that Save has to ask for
    // a name.
    EXPECT_FALSE(HasValidProjectPath());
}

// Fills each kind of state a project holds, namely drivers, an overlay, check boxes and the
// caption, so that the teardown has something to remove in each.
TEST_F(ShellTest, CloseProjectAsksTearsDownAndShowsTheLogoAgain) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    AddDriver("Tweeter", 0.25f, 0.8f);
    // Makes a graph of type 1 in slot 0, the current graph. Saving it as an overlay moves it to
    // slot 1, which is the slot checked after closing.
    ASSERT_EQ(SetupGraphInfoHndl(0, 1, 1, 0), 0);
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    // Stands in for a project path, so that the return to the plain program name can be seen.
    SetWindowText(hMain, "C:\\PROJECTS\\TWOWAY.PRJ");
    // Answers are queued before the command that asks, because the box is modal and the command
    // returns only after it has been answered. No closes the project without saving.
    ScriptMessageBoxAnswer(IDNO);
    Command(IDM_CLOSEPROJECT);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{szSaveBeforeClosing});
    EXPECT_FALSE(IsProjectOpen());
    EXPECT_EQ(GetCurDriverCount(), 0u);
    EXPECT_EQ(GetDriverInfoHndl(1), 0);
    EXPECT_EQ(GetGraphInfoHndl(1), 0);
    EXPECT_EQ(GetOverlayCount(), 0u);
    EXPECT_FALSE(GetDriverCheckBoxStatus(1));
    for (HWND h : {hPrj, hOlay, hBaf}) EXPECT_FALSE(IsWindowVisible(h));
    // The menu without a project has no Close Project item, so the full return value is -1. This
    // is how the test sees that the menus were exchanged.
    EXPECT_EQ(GetMenuState(GetMenu(hMain), IDM_CLOSEPROJECT, MF_BYCOMMAND), static_cast<UINT>(-1));
    char szCaption[64];
    GetWindowText(hMain, szCaption, sizeof szCaption);
    EXPECT_STREQ(szCaption, "Quorvel");
    EXPECT_GT(WhitePixels(GetWindowImage(hMain)), 1000) << "the logo is back";

    // Cancel keeps the project as it is.
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    // Cancel has to stop the command before anything is freed, so the driver added above must
    // still be counted.
    ScriptMessageBoxAnswer(IDCANCEL);
    Command(IDM_CLOSEPROJECT);
    EXPECT_TRUE(IsProjectOpen());
    EXPECT_EQ(GetCurDriverCount(), 1u);
}

// Save reuses the project's file once it has one; Save As always asks.
TEST_F(ShellTest, SaveAsksForANameOnlyUntilTheProjectHasOne) {
    const std::string Path = TempPath("save-once.prj");
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    // With no path known, Save goes to the file dialog. Cancelling it ends in a silent result, so
    // neither an error box nor a path may follow.
    ScriptFileDialogCancel();
    Command(IDM_SAVE);
    EXPECT_TRUE(BoxTexts().empty()) << "a cancelled file dialog shows no error";
    EXPECT_FALSE(HasValidProjectPath());

    ScriptFileDialogPath(Path);
    Command(IDM_SAVE);
    EXPECT_TRUE(HasValidProjectPath());
    EXPECT_NE(ReadFile(Path).find("Woofer"), std::string::npos);

    ClearShownModals();
    // The second driver is new since the first Save, so finding its name in the file proves that
    // the file was written again.
    AddDriver("Tweeter", 0.25f, 0.8f);
    Command(IDM_SAVE);
    EXPECT_TRUE(ShownModals().empty()) << "the second Save writes without asking";
    EXPECT_NE(ReadFile(Path).find("Tweeter"), std::string::npos);

    ScriptFileDialogCancel();
    Command(IDM_SAVEAS);
    // The list was cleared before the second Save, which added nothing, so the one entry is the
    // dialog of Save As.
    EXPECT_EQ(ModalKinds(), std::vector<std::string>{"GetSaveFileName"});
    EXPECT_TRUE(HasValidProjectPath()) << "a cancelled Save As keeps the known file";
}

// A file dialog that fails shows its own warning, and no error box after it.
TEST_F(ShellTest, AFailedFileDialogShowsOnlyItsWarning) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    ClearShownModals();
    ScriptFileDialogError(FNERR_BUFFERTOOSMALL);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_SAVEAS);
    // Exactly two entries in this order: the dialog that failed, then its warning. A third would
    // mean that the dispatcher reported the same failure again.
    EXPECT_EQ(ModalKinds(), (std::vector<std::string>{"GetSaveFileName", "MessageBox"}));
    EXPECT_EQ(ShownModals().back().caption, "WARNING");
    EXPECT_FALSE(HasValidProjectPath());
}

TEST_F(ShellTest, SaveAfterOpenWritesToTheOpenedFileWithoutAsking) {
    // Save will overwrite the file that was opened, so the test opens a copy and leaves the
    // example as it is.
    const std::string Path = TempPath("reopen.prj");
    {
        // The streams live in their own block: leaving it closes the copy and flushes it before
        // Open reads it.
        std::ifstream In(kExamples + "two-way.prj");
        std::ofstream Out(Path);
        Out << In.rdbuf();
    }
    ScriptFileDialogPath(Path);
    Command(IDM_OPENPROJECT);
    ASSERT_TRUE(IsProjectOpen());
    EXPECT_TRUE(HasValidProjectPath());
    EXPECT_EQ(GetCurDriverCount(), 2u);
    for (HWND h : {hPrj, hOlay, hBaf}) EXPECT_TRUE(IsWindowVisible(h));
    char szCaption[256];
    GetWindowText(hMain, szCaption, sizeof szCaption);
    EXPECT_EQ(std::string(szCaption), Path);

    ClearShownModals();
    {
        // The name is changed directly in the record, to give Save something new to write. The
        // block ends before the command so that the record is unlocked again by then.
        Locked<DRIVERINFO> Info(GetDriverInfoHndl(1));
        std::snprintf(Info->cName, sizeof Info->cName, "Renamed");
    }
    Command(IDM_SAVE);
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_NE(ReadFile(Path).find("Renamed"), std::string::npos);
}

// A failed Open ends with no project, whatever it had read; a cancelled one shows nothing.
TEST_F(ShellTest, AFailedOpenLeavesNoProject) {
    ScriptFileDialogCancel();
    Command(IDM_OPENPROJECT);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(IsProjectOpen());

    const std::string Path = TempPath("damaged.prj");
    {
        std::ifstream In(kExamples + "two-way.prj");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        // Keeps the first half of the text, so reading starts well and breaks off partway. The
        // temporary stream closes at the end of the statement, so the file is complete on disk
        // before Open.
        std::ofstream(Path) << Text.substr(0, Text.size() / 2);
    }
    ScriptFileDialogPath(Path);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_OPENPROJECT);
    // The text, then where the file broke off.
    ASSERT_EQ(BoxTexts().size(), 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test. The line number
    // and the reason after it depend on where the cut fell and are left open.
    EXPECT_EQ(BoxTexts()[0].rfind(CatalogueText(ERR_FILEFORMAT) + "\nFile: " + Path + "\nLine ", 0), 0u)
        << BoxTexts()[0];
    EXPECT_FALSE(IsProjectOpen());
    EXPECT_EQ(GetCurDriverCount(), 0u);
    EXPECT_EQ(GetDriverInfoHndl(1), 0) << "the half-loaded drivers are freed";
    for (HWND h : {hPrj, hOlay, hBaf}) EXPECT_FALSE(IsWindowVisible(h));
}

// The plot commands' first test counts the check boxes of all eight slots.
TEST_F(ShellTest, PlotCommandsNeedADriverSwitchedOn) {
    // The third case fixes the rule: the command looks at check boxes, not at whether a driver
    // stands behind them. With two drivers switched off and only the box of empty slot 8 on, the
    // plot still runs.
    struct CASE {
        const char* name;
        int Drivers;        // how many drivers exist
        bool bDriversOn;
        bool bEmptySlotOn;  // the check box of slot 8 (empty) is on
        bool bRuns;
    } const Cases[] = {
        {"no drivers", 0, false, false, false},
        {"all switched off", 2, false, false, false},
        {"only an empty slot's box on", 2, false, true, true},
        {"a driver on", 2, true, false, true},
    };
    for (const CASE& Case : Cases) {
        SCOPED_TRACE(Case.name);
        // Every case starts from a fresh project. From the second round on, the one left by the
        // previous case is closed first, with No to the save question.
        if (IsProjectOpen()) {
            ScriptMessageBoxAnswer(IDNO);
            Command(IDM_CLOSEPROJECT);
        }
        NewProject();
        // Drops the save question of the close above, so that the box list holds only what the
        // plot command shows.
        ClearShownModals();
        for (int d = 0; d < Case.Drivers; ++d) AddDriver("drv", 0.25f, 0.2f + 0.3f * d, Case.bDriversOn);
        SetDriverCheckBoxStatus(8, Case.bEmptySlotOn);
        // An answer is queued only when a box is expected, so none is left over for the next
        // round.
        if (!Case.bRuns) ScriptMessageBoxAnswer(IDOK);
        Command(IDM_PLOTAMPRESP);
        if (Case.bRuns) {
            EXPECT_TRUE(BoxTexts().empty());
            EXPECT_EQ(GetCurGraphType(), 1u);
            EXPECT_NE(GetGraphInfoHndl(0), 0);
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_NODRIVERSON)});
            EXPECT_EQ(GetCurGraphType(), 0u);
            EXPECT_EQ(GetGraphInfoHndl(0), 0) << "nothing was calculated";
        }
    }
    ClearShownModals();
}

TEST_F(ShellTest, EachPlotCommandCalculatesDrawsAndRemembersItsKind) {
    struct {
        UINT Command;
        DWORD Type;
    } const Cases[] = {{IDM_PLOTAMPRESP, 1}, {IDM_PLOTPHASERESP, 2}, {IDM_PLOTPOLAR, 4}, {IDM_PLOTDIR, 8}};
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    for (const auto& Case : Cases) {
        // Switched off and erased before every round, so that the check box and the green pixels
        // found below come from this command and not from the one before.
        SetOLayCheckBoxStatus(0, 0);
        EraseMainWndGraphArea(1);
        Command(Case.Command);
        EXPECT_EQ(GetCurGraphType(), Case.Type);
        EXPECT_TRUE(GetOLayCheckBoxStatus(0)) << "the current graph is switched on";
        // Unlocks at the end of each round, before the next command makes a new current graph.
        Locked<GRAPHINFO> Graph(GetGraphInfoHndl(0));
        ASSERT_TRUE(Graph);
        EXPECT_EQ(Graph->dwType, Case.Type);
        // The graph procedure drew in colour: green text and curve pixels in the plotting area.
        const PIXELIMAGE Image = GetWindowImage(hMain);
        int Green = 0;
        for (COLORREF c : Image.pixels) Green += c == RGB(0, 255, 0);
        EXPECT_GT(Green, 100) << "command " << Case.Command;
    }
    EXPECT_TRUE(ShownModals().empty());
    // The wait cursor is gone again.
    const HCURSOR hArrow = LoadCursor(0, IDC_ARROW);
    // SetCursor returns the cursor that was set before, so getting the arrow back shows that the
    // wait cursor had already been replaced.
    EXPECT_EQ(SetCursor(hArrow), hArrow);
}

TEST_F(ShellTest, AFailedCalculationRestoresTheCursorShowsItsMessageAndKeepsTheGraphType) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    // Leaves graph type 2 behind. The amplitude plot would make it 1, so the value shows
    // afterwards whether the failed command touched it.
    Command(IDM_PLOTPHASERESP);
    ASSERT_EQ(GetCurGraphType(), 2u);
    // Makes the next allocation fail. The message expected below shows that this is the graph
    // record; 0 turns the failure off again.
    FailNthGlobalAlloc(1);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_PLOTAMPRESP);
    FailNthGlobalAlloc(0);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], CatalogueText(ERR_GRAPHALLOC));
    EXPECT_EQ(GetCurGraphType(), 2u);
    const HCURSOR hArrow = LoadCursor(0, IDC_ARROW);
    EXPECT_EQ(SetCursor(hArrow), hArrow);
}

// Plot Selected Graphs draws the first switched-on graph's kind from what is stored.
TEST_F(ShellTest, PlotSelectedGraphsDrawsAnOverlaysKindWithoutRecalculating) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    // Builds a stored graph of type 2 without a plot command and moves it to overlay 1. Slot 0 is
    // then empty, so a graph found there later could only come from a new calculation.
    ASSERT_EQ(SetupGraphInfoHndl(0, 2, 1, 0), 0);
    ASSERT_EQ(SaveCurrentGraphAsOverlay(), 0);
    SetOLayCheckBoxStatus(0, 0);
    SetOLayCheckBoxStatus(1, 1);
    Command(IDM_PLOTSELECTED);
    EXPECT_EQ(GetCurGraphType(), 2u);
    EXPECT_EQ(GetGraphInfoHndl(0), 0) << "no calculation made a current graph";

    // Nothing switched on: nothing happens.
    SetOLayCheckBoxStatus(1, 0);
    // Type 8 is set by hand, and since no graph of that type exists, it stays only if the command
    // leaves the type alone.
    SetCurGraphType(8);
    Command(IDM_PLOTSELECTED);
    EXPECT_EQ(GetCurGraphType(), 8u);
    EXPECT_TRUE(ShownModals().empty());
}

TEST_F(ShellTest, ANinthDriverShowsMessage6AndLeavesTheEightUntouched) {
    NewProject();
    // Fills all eight slots with distinct names, drv11 to drv88, so that a driver overwritten or
    // moved by the refused command would show.
    for (int d = 1; d <= DRIVERS; ++d) AddDriver(("drv" + std::to_string(d * 11)).c_str(), 0.25f, 0.1f * d);
    SetDriverInFocus(3);
    // Both commands need a free slot and must refuse before they open their dialog, so only the
    // message box gets an answer.
    for (UINT c : {IDM_CREATEDRIVER, IDM_IMPORTDRIVER}) {
        ClearShownModals();
        ScriptMessageBoxAnswer(IDOK);
        Command(c);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_DRIVERSFULL)});
        EXPECT_EQ(GetCurDriverCount(), 8u);
        EXPECT_EQ(GetDriverInFocus(), 3u);
        for (UINT d = 1; d <= DRIVERS; ++d) EXPECT_EQ(DriverName(d), "drv" + std::to_string(d * 11));
    }
}

// The driver is counted and allocated before the dialog runs. Cancel therefore has to undo the
// count, the record of slot 2 and the focus, while OK keeps all three and switches the driver on.
TEST_F(ShellTest, CreateDriverKeepsTheDialogsDriverOrUndoesEverythingOnCancel) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    SetDriverInFocus(1);
    ScriptDialog([](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0); });
    Command(IDM_CREATEDRIVER);
    EXPECT_EQ(ModalKinds(), std::vector<std::string>{"DialogBox"});
    EXPECT_EQ(GetCurDriverCount(), 1u);
    EXPECT_EQ(GetDriverInfoHndl(2), 0);
    EXPECT_EQ(GetDriverInFocus(), 1u) << "the list is as it was";

    ScriptDialog([](HWND hDlg) { ScriptClick(hDlg, EDITDRIVEROK); });
    Command(IDM_CREATEDRIVER);
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_NE(GetDriverInfoHndl(2), 0);
    EXPECT_EQ(GetDriverInFocus(), 2u);
    EXPECT_TRUE(GetDriverCheckBoxStatus(2)) << "the new driver is switched on";
}

TEST_F(ShellTest, AFailedAllocationForANewDriverTakesTheCountBack) {
    NewProject();
    // Armed only after NewProject, so the first allocation of Create Driver is the one that fails.
    // The count has already been raised by then and must drop from 1 back to 0.
    FailNthGlobalAlloc(1);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_CREATEDRIVER);
    FailNthGlobalAlloc(0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_DRIVERALLOC)});
    EXPECT_EQ(GetCurDriverCount(), 0u);
    EXPECT_EQ(GetDriverInFocus(), 1u);
}

TEST_F(ShellTest, ImportDriverReadsAFileIntoTheNextSlotOrUndoesTheSlot) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    ScriptFileDialogCancel();
    Command(IDM_IMPORTDRIVER);
    EXPECT_TRUE(BoxTexts().empty()) << "a cancelled file dialog shows no error";
    EXPECT_EQ(GetCurDriverCount(), 1u);
    EXPECT_EQ(GetDriverInfoHndl(2), 0);

    const std::string Bad = TempPath("bad.drv");
    std::ofstream(Bad) << "DRIVERNAME: half a driver\nPOSITION: 0.1\n";
    ScriptFileDialogPath(Bad);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_IMPORTDRIVER);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_FILEFORMAT) + "\nFile: " + Bad +
                                                   "\nLine 3: missing line (DIAMETER expected)"});
    EXPECT_EQ(GetCurDriverCount(), 1u);
    EXPECT_EQ(GetDriverInfoHndl(2), 0);

    ScriptFileDialogPath(kExamples + "woofer-6in.drv");
    Command(IDM_IMPORTDRIVER);
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_EQ(GetDriverInFocus(), 2u);
    EXPECT_TRUE(GetDriverCheckBoxStatus(2));
    EXPECT_NE(DriverName(2), "drv2");
}

TEST_F(ShellTest, ExportEditAndDeleteOnAnEmptySlot) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    // Only slot 1 holds a driver. Two answers serve three commands: Export and Delete each report
    // the empty slot, while Edit stays silent.
    SetDriverInFocus(4);
    ScriptMessageBoxAnswer(IDOK);
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_EXPORTDRIVER);
    Command(IDM_DELETEDRIVER);
    Command(IDM_EDITDRIVER);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{CatalogueText(ERR_EMPTYDRIVERSLOT), CatalogueText(ERR_EMPTYDRIVERSLOT)}))
        << "Edit on an empty slot shows nothing";
    EXPECT_EQ(GetCurDriverCount(), 1u);
}

TEST_F(ShellTest, DeleteDriverAsksAndMovesTheLaterDriversDown) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    AddDriver("Mid", 0.25f, 0.6f);
    AddDriver("Tweeter", 0.25f, 0.8f);
    // The middle driver is chosen so that deleting it has to move the Tweeter from slot 3 to slot
    // 2.
    SetDriverInFocus(2);
    ScriptMessageBoxAnswer(IDCANCEL);
    Command(IDM_DELETEDRIVER);
    EXPECT_EQ(GetCurDriverCount(), 3u);
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].text, szDeleteDriver);
    EXPECT_EQ(ShownModals()[0].caption, szDeleteDriverCaption);
    EXPECT_EQ(ShownModals()[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));

    ScriptMessageBoxAnswer(IDOK);
    // The second attempt goes through the Delete key, so it also covers the entry in the
    // accelerator table.
    Key(VK_DELETE);
    EXPECT_EQ(GetCurDriverCount(), 2u);
    EXPECT_EQ(DriverName(2), "Tweeter");
}

TEST_F(ShellTest, ExportDriverWritesTheDriverInFocus) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    const std::string Path = TempPath("export.drv");
    ScriptFileDialogPath(Path);
    Command(IDM_EXPORTDRIVER);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_NE(ReadFile(Path).find("Woofer"), std::string::npos);
}

TEST_F(ShellTest, FullScreenHidesThePanesAndPartialScreenBringsThemBack) {
    NewProject();
    // Fetched after NewProject, because opening a project puts a different menu on the window.
    const HMENU hMenu = GetMenu(hMain);
    auto Grayed = [&](UINT Item) { return (GetMenuState(hMenu, Item, MF_BYCOMMAND) & MF_GRAYED) != 0; };
    Key(VK_F12);
    EXPECT_EQ(GetScreenArea(), static_cast<UINT>(FULLSCREEN));
    for (HWND h : {hPrj, hOlay, hBaf}) EXPECT_FALSE(IsWindowVisible(h));
    EXPECT_FALSE(Grayed(IDM_PARTSCREEN));
    EXPECT_TRUE(Grayed(IDM_FULLSCREEN));
    Key(VK_F11);
    EXPECT_EQ(GetScreenArea(), static_cast<UINT>(PARTSCREEN));
    for (HWND h : {hPrj, hOlay, hBaf}) EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(Grayed(IDM_PARTSCREEN));
    EXPECT_FALSE(Grayed(IDM_FULLSCREEN));
}

TEST_F(ShellTest, OverlayCommandsCheckTheSelectedLine) {
    NewProject();
    ScriptMessageBoxAnswer(IDOK);
    Key('O', true);  // Save Current Graph As Overlay with no current graph
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_OLAYSLOTEMPTY)});

    ClearShownModals();
    SetOLayInFocus(0);
    ScriptMessageBoxAnswer(IDOK);
    ScriptMessageBoxAnswer(IDOK);
    Key('O', true, true);  // Delete Selected Overlay on the current graph's line
    Command(IDM_EXPORTGRAPH);  // the current graph's slot is empty
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{CatalogueText(ERR_EMPTYGRAPH), CatalogueText(ERR_EMPTYGRAPH)}));

    ClearShownModals();
    ASSERT_EQ(SetupGraphInfoHndl(0, 1, 1, 0), 0);
    Command(IDM_SAVEOVERLAY);
    EXPECT_EQ(GetOverlayCount(), 1u);
    SetOLayInFocus(3);
    Command(IDM_DELETEOVERLAY);  // an empty overlay line: nothing
    EXPECT_EQ(GetOverlayCount(), 1u);
    SetOLayInFocus(1);
    Command(IDM_DELETEOVERLAY);
    EXPECT_EQ(GetOverlayCount(), 0u);
    EXPECT_TRUE(ShownModals().empty());
}

TEST_F(ShellTest, ImportOverlayTakesTheCountBackWhenTheImportFails) {
    NewProject();
    ScriptFileDialogCancel();
    Command(IDM_IMPORTOVERLAY);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(GetOverlayCount(), 0u);

    // An exported graph comes back as overlay 1.
    ASSERT_EQ(SetupGraphInfoHndl(0, 8, 1, 0), 0);
    SetOLayInFocus(0);
    const std::string Path = TempPath("graph.ovl");
    ScriptFileDialogPath(Path);
    Command(IDM_EXPORTGRAPH);
    ScriptFileDialogPath(Path);
    Command(IDM_IMPORTOVERLAY);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(GetOverlayCount(), 1u);
    Locked<GRAPHINFO> Graph(GetGraphInfoHndl(1));
    ASSERT_TRUE(Graph);
    EXPECT_EQ(Graph->dwType, 8u);
}

TEST_F(ShellTest, PrintGraphDoesNothingBeforeAPlotAndCancelPrintsNothing) {
    NewProject();
    Command(IDM_PRINTGRAPH);
    EXPECT_TRUE(ShownModals().empty()) << "not even the question";
    AddDriver("Woofer", 0.25f, 0.3f);
    Command(IDM_PLOTAMPRESP);
    // Recording starts before the command so that any drawing on the printer would be caught;
    // after Cancel it must be empty.
    StartGdiPrinterRecording();
    ScriptMessageBoxAnswer(IDCANCEL);
    Command(IDM_PRINTGRAPH);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{szConvertToBW});
    EXPECT_EQ(ShownModals()[0].caption, szConvertToBWCaption);
    EXPECT_TRUE(GdiPrinterRecording().empty());
    StopGdiPrinterRecording();
}

TEST_F(ShellTest, HelpOpensTheGuideAtItsIndexOrAtHelpOnHelp) {
    // Runs with no project open, since both menus offer Help.
    Command(IDM_HELPINDEX);
    Command(IDM_HELPONHELP);
    ASSERT_EQ(ModalKinds(), (std::vector<std::string>{"Help", "Help"}));
    EXPECT_EQ(ShownModals()[0].caption, "QUORVEL.HLP");
    EXPECT_EQ(ShownModals()[0].style, static_cast<UINT>(HELP_INDEX));
    EXPECT_EQ(ShownModals()[1].style, static_cast<UINT>(HELP_HELPONHELP));
    WinHelp(hMain, "QUORVEL.HLP", HELP_QUIT, 0);
}

// The setup dialogs and the About box run modal to the main window by template name.
TEST_F(ShellTest, SetupDialogsAndAboutRunTheirTemplates) {
    NewProject();
    const struct {
        UINT Command;
        const char* Template;
    } Cases[] = {{IDM_BAFFLESETUP, "BaffleSetupDlg"},
                 {IDM_FREQRESPSETUP, "FreqRespSetupDlg"},
                 {IDM_POLARSETUP, "PolarSetupDlg"},
                 {IDM_DIRSETUP, "DirSetupDlg"},
                 {IDM_ABOUT, "AboutQuorvelDlg"}};
    for (const auto& Case : Cases) {
        ClearShownModals();
        // A modal dialog returns only when it is ended, so each one gets a script that cancels it
        // at once.
        ScriptDialog([](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0); });
        Command(Case.Command);
        ASSERT_EQ(ShownModals().size(), 1u) << Case.Template;
        EXPECT_EQ(ShownModals()[0].caption, Case.Template);
    }
}

// Yes to the black and white question prints with every line black, No in colour; the printer
// set-up's failure is shown.
TEST_F(ShellTest, PrintGraphPrintsInTheColourModeTheUserChoseAndPrinterSetupShowsAFailure) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    Command(IDM_PLOTAMPRESP);
    // Forgets any earlier printer choice, so that the first print below goes through the printer
    // set-up.
    ResetPrinterSetup();
    SetProfileDeviceForTest("PDF File,PDFFILE,FILE:");
    struct {
        int Answer;
        bool bColour;
    } const Cases[] = {{IDNO, true}, {IDYES, false}};
    bool bFirst = true;
    for (const auto& Case : Cases) {
        ClearShownModals();
        StartGdiPrinterRecording();
        ScriptMessageBoxAnswer(Case.Answer);
        // Only the first print is given a set-up answer; the second uses the printer already
        // chosen.
        if (bFirst) ScriptPrinterSetup(nullptr, IDOK);
        bFirst = false;
        ScriptPrintToFile(TempPath("print-" + std::to_string(Case.Answer) + ".pdf"));
        Command(IDM_PRINTGRAPH);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{szConvertToBW});
        bool bColouredLine = false;
        size_t Lines = 0;
        for (const GDICALL& c : GdiPrinterRecording()) {
            if (c.op != "LineTo") continue;
            ++Lines;
            // One line in another colour is enough to count as a colour print, while a black and
            // white print must have none.
            bColouredLine |= c.penColor != RGB(0, 0, 0);
        }
        // Without this check, an empty page would pass as black and white.
        EXPECT_GT(Lines, 255u) << "a curve was printed";
        EXPECT_EQ(bColouredLine, Case.bColour) << "answer " << Case.Answer;
        StopGdiPrinterRecording();
    }

    ClearShownModals();
    // This entry lacks the driver and port parts that the one above has, so the set-up fails and
    // its message is shown.
    SetProfileDeviceForTest("NoSuchPrinter");
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_PRINTERSETUP);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_PRINTERDRIVER)});
    // The device and the printer choice outlive a single test, so both are put back for those that
    // follow.
    SetProfileDeviceForTest(nullptr);
    ResetPrinterSetup();
}
