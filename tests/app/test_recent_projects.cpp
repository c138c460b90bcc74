// The comforts of the File menu and the caption: Recent Projects (kept in the user's settings,
// eight at most, one entry per file, a file that has gone taken off with a message, the save
// question before one replaces an open project), the caption's " *" while changes are unsaved,
// and Ctrl+Q, which quits as Exit does.
#include "shell_fixture.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>
#include <functional>

#include "platform/internal.h"
#include "platform/settings_file.h"
#include "resources/control_ids.h"
#include "resources/strings.h"

using namespace shelltest;

namespace {

class RecentProjects : public ShellTest {
public:
    // The items of the Recent Projects pop-up of the bar on the main window, as the user reads them.
    std::vector<std::string> RecentItems() const {
        std::vector<std::string> Out;
        qvp::WindowObj* w = qvp::FindWindowObj(hMain);
        auto* Frame = w ? qobject_cast<QMainWindow*>(w->frame.data()) : nullptr;
        auto* Bar = Frame ? qobject_cast<QMenuBar*>(Frame->menuWidget()) : nullptr;
        if (!Bar) return Out;
        for (QAction* Menu : Bar->actions())
            if (Menu->menu())
                for (QAction* Item : Menu->menu()->actions())
                    if (Item->menu() && Item->text() == "&Recent Projects")
                        for (QAction* Entry : Item->menu()->actions())
                            Out.push_back(Entry->text().toStdString() +
                                          (Entry->isEnabled() ? "" : " (grayed)"));
        return Out;
    }

    // What the pop-up shows for these paths, most recent first.
    static std::vector<std::string> ItemsFor(const std::vector<std::string>& Paths) {
        std::vector<std::string> Out;
        for (size_t n = 0; n < Paths.size(); ++n)
            Out.push_back(RecentProjectMenuText(static_cast<UINT>(n + 1), Paths[n]));
        return Out;
    }

    std::string Caption() const {
        char Text[256] = {};
        GetWindowText(hMain, Text, sizeof Text);
        return Text;
    }

    // The path as the list keeps it.
    std::string Listed(const std::string& Name) const {
        return RecentProjectPathOf(TempPath(Name).c_str());
    }

    // Saves the open project under a new name, as Save As does.
    void SaveAs(const std::string& Name) {
        ScriptFileDialogPath(TempPath(Name));
        Command(IDM_SAVEAS);
    }

    void CloseWithoutSaving() {
        ScriptMessageBoxAnswer(IDNO);
        Command(IDM_CLOSEPROJECT);
        ASSERT_FALSE(IsProjectOpen());
    }

    // Exit with no project, then a new start of the program (a second instance: the classes
    // stay registered), which reads the user's settings file again.
    void Restart() {
        ASSERT_FALSE(IsProjectOpen());
        Command(IDM_EXIT);
        ASSERT_FALSE(IsWindow(hMain));
        ReloadUserSettingsForTest();
        PostQuitMessage(0);
        ASSERT_EQ(WINMAIN(PLATFORM_HINSTANCE, PLATFORM_HINSTANCE, const_cast<LPSTR>(""), SW_SHOWNORMAL),
                  0);
        hMain = GetMainWndHndl();
        hPrj = GetPrjWndHndl();
        hOlay = GetOlayWndHndl();
        hBaf = GetBafWndHndl();
        ASSERT_TRUE(IsWindow(hMain));
        RunQueue();
        KeepEditDriverScratchSlot();
    }
};

// Open and save put a project on top; the ninth pushes the oldest off; a file reached by
// another spelling of its path (a "..", a link) is the entry it already has; a restart reads
// the list back, and entries a damaged settings file holds that are no paths are passed over.
TEST_F(RecentProjects, OpenAndSaveKeepTheLastEightOncePerFileAcrossARestart) {
    EXPECT_EQ(RecentItems(), std::vector<std::string>{"(none) (grayed)"});
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    for (int n = 1; n <= 9; ++n) SaveAs("p" + std::to_string(n) + ".prj");
    std::vector<std::string> Expected;
    for (int n = 9; n >= 2; --n) Expected.push_back(Listed("p" + std::to_string(n) + ".prj"));
    EXPECT_EQ(GetRecentProjects(), Expected);
    EXPECT_EQ(RecentItems(), ItemsFor(Expected)) << "the open-project menu";
    CloseWithoutSaving();
    EXPECT_EQ(RecentItems(), ItemsFor(Expected)) << "the closed-project menu";

    std::filesystem::create_directories(TempPath("sub"));
    std::filesystem::create_symlink(TempPath("p4.prj"), TempPath("link.prj"));
    const struct {
        const char* Typed;
        const char* File;  // the entry that comes to the top
    } Opens[] = {
        {"sub/../p5.prj", "p5.prj"},
        {"link.prj", "p4.prj"},
        {"p4.prj", "p4.prj"},
    };
    for (const auto& o : Opens) {
        SCOPED_TRACE(o.Typed);
        ScriptFileDialogPath(TempPath(o.Typed));
        Command(IDM_OPENPROJECT);
        ASSERT_TRUE(IsProjectOpen());
        std::erase(Expected, Listed(o.File));
        Expected.insert(Expected.begin(), Listed(o.File));
        EXPECT_EQ(GetRecentProjects(), Expected);
        CloseWithoutSaving();
    }
    ASSERT_EQ(Expected.size(), 8u);

    // A hand-edited file: a relative path and a repeated entry say nothing.
    SetUserSetting("recent-project-2", "relative.prj");
    SetUserSetting("recent-project-3", Expected[0].c_str());
    Restart();
    const std::vector<std::string> AfterRestart = {Expected[0], Expected[3], Expected[4],
                                                   Expected[5], Expected[6], Expected[7]};
    EXPECT_EQ(GetRecentProjects(), AfterRestart);
    EXPECT_EQ(RecentItems(), ItemsFor(AfterRestart));
    char Value[256];
    ASSERT_TRUE(GetUserSetting("recent-project-1", Value, sizeof Value));
    EXPECT_EQ(Value, Expected[0]) << "kept under recent-project-1 to -8";
}

// A file that has gone is taken off the list with the message naming it, before any question:
// the project that is open stays open; choosing one that is there opens it.
TEST_F(RecentProjects, AFileThatHasGoneIsTakenOffWithTheMessage) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    SaveAs("gone.prj");
    SaveAs("kept.prj");
    std::filesystem::remove(TempPath("gone.prj"));
    ClearShownModals();

    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_RECENTPROJECT1 + 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{CatalogueText(ERR_RECENTPROJECTGONE) +
                                                   "\nFile: " + Listed("gone.prj")});
    EXPECT_TRUE(IsProjectOpen()) << "no question, nothing closed";
    EXPECT_EQ(GetRecentProjects(), std::vector<std::string>{Listed("kept.prj")});
    EXPECT_EQ(RecentItems(), ItemsFor({Listed("kept.prj")}));

    CloseWithoutSaving();
    std::filesystem::remove(TempPath("kept.prj"));
    ClearShownModals();
    ScriptMessageBoxAnswer(IDOK);
    Command(IDM_RECENTPROJECT1);
    EXPECT_EQ(BoxTexts().size(), 1u);
    EXPECT_FALSE(IsProjectOpen());
    EXPECT_EQ(RecentItems(), std::vector<std::string>{"(none) (grayed)"});
    Command(IDM_RECENTPROJECT1);
    EXPECT_EQ(BoxTexts().size(), 1u) << "the grayed item's number does nothing";
}

// With a project open, choosing a recent one asks the question of Close Project first: Cancel
// keeps the open project, Yes saves it (and it goes on the list), No drops it; then the chosen
// file opens as Open Project opens it. With none open it opens at once.
TEST_F(RecentProjects, ChoosingOneAsksToSaveTheOpenProjectFirst) {
    NewProject();
    AddDriver("Woofer", 0.25f, 0.3f);
    SaveAs("two.prj");
    AddDriver("Tweeter", 0.25f, 0.8f);
    SaveAs("three.prj");
    CloseWithoutSaving();
    ClearShownModals();

    Command(IDM_RECENTPROJECT1 + 1);  // two.prj, no question
    EXPECT_TRUE(ShownModals().empty());
    ASSERT_TRUE(IsProjectOpen());
    EXPECT_EQ(GetCurDriverCount(), 1u);
    EXPECT_EQ(Caption(), Listed("two.prj")) << "the path as the list keeps it";
    EXPECT_TRUE(HasValidProjectPath());
    EXPECT_EQ(GetRecentProjects().front(), Listed("two.prj"));

    ScriptMessageBoxAnswer(IDCANCEL);
    Command(IDM_RECENTPROJECT1 + 1);  // three.prj
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{szSaveBeforeClosing});
    EXPECT_EQ(GetCurDriverCount(), 1u) << "Cancel keeps the project";

    ClearShownModals();
    ScriptMessageBoxAnswer(IDYES);
    ScriptFileDialogPath(TempPath("saved-first.prj"));
    Command(IDM_RECENTPROJECT1 + 1);
    EXPECT_EQ(ModalKinds(), (std::vector<std::string>{"MessageBox", "GetSaveFileName"}));
    EXPECT_EQ(GetCurDriverCount(), 2u) << "three.prj is open";
    EXPECT_TRUE(std::filesystem::exists(TempPath("saved-first.prj")));
    EXPECT_EQ(GetRecentProjects(),
              (std::vector<std::string>{Listed("three.prj"), Listed("saved-first.prj"),
                                        Listed("two.prj")}));

    ClearShownModals();
    ScriptMessageBoxAnswer(IDNO);
    Command(IDM_RECENTPROJECT1 + 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{szSaveBeforeClosing});
    EXPECT_EQ(GetCurDriverCount(), 1u) << "two.prj is open";
    EXPECT_EQ(GetRecentProjects().front(), Listed("two.prj"));
}

// The item shows the whole path up to 60 characters; a longer one keeps its start and its file
// name. "&" is doubled so that it is not taken for the mnemonic, a tab would start the key column.
TEST_F(RecentProjects, TheItemTextNumbersAndShortensThePath) {
    const std::string Deep = "/home/engineer/projects/loudspeakers/2026/three-way/revisions/final/";
    const struct {
        UINT n;
        std::string Path;
        std::string Text;
    } Cases[] = {
        {1, "/home/a/two-way.prj", "&1 /home/a/two-way.prj"},
        {8, "/home/a/R&D/tab\there.prj", "&8 /home/a/R&&D/tab here.prj"},
        {2, Deep + "woofer.prj", "&2 /home/engineer/projects/loudspeakers/2026/thre.../woofer.prj"},
        {3, "/" + std::string(70, 'n') + ".prj", "&3 ..." + std::string(53, 'n') + ".prj"},
        // The cut falls inside "ü" (two bytes): the whole letter goes.
        {4, "/" + std::string(45, 'a') + "\xC3\xBC" + std::string(10, 'b') + "/abcde.prj",
         "&4 /" + std::string(45, 'a') + ".../abcde.prj"},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(RecentProjectMenuText(c.n, c.Path), c.Text);
        EXPECT_LE(c.Text.size(), 3u + 60u + 1u);
    }
}

// The caption ends in " *" after every change Save would write, and loses it when the project
// is saved or opened; what a project file does not keep (the driver in focus, the plotting
// area, a dialog cancelled or left as it was) changes nothing.
TEST_F(RecentProjects, TheCaptionMarksUnsavedChanges) {
    NewProject();
    EXPECT_EQ(Caption(), "Quorvel");
    AddDriver("Woofer", 0.25f, 0.3f);
    AddDriver("Tweeter", 0.25f, 0.8f);
    SaveAs("marked.prj");
    const std::string Saved = TempPath("marked.prj");
    ASSERT_EQ(Caption(), Saved);

    const auto ClickDriverBox = [&](UINT Driver) {
        RECT r;
        GetWindowRect(GetDriverCheckBoxWndHndl(Driver), &r);
        SimulateClickAt(hPrj, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        RunQueue();
    };
    const auto Baffle = [&](const char* WidthMm, int Button) {
        ScriptDialog([=](HWND hDlg) {
            if (WidthMm) ScriptSetText(hDlg, IDC_BAFFLEWIDTH, WidthMm);
            ScriptClick(hDlg, Button);
        });
        Command(IDM_BAFFLESETUP);
    };
    const auto Drag = [&] {
        const RECT Client = ClientRect(hBaf);
        for (int16_t y = 0; y < Client.bottom; y += 2)
            for (int16_t x = 0; x < Client.right; x += 2)
                if (DriverInSights(ConvertMouseCoordToMeters(POINT{x, y})) == 1) {
                    SimulateMouse(hBaf, WM_LBUTTONDOWN, x, y);
                    SimulateMouse(hBaf, WM_MOUSEMOVE, x + 20, y + 20, MK_LBUTTON);
                    SimulateMouse(hBaf, WM_LBUTTONUP, x + 20, y + 20);
                    RunQueue();
                    return;
                }
        ADD_FAILURE() << "driver 1 is not in the layout";
    };
    const struct {
        const char* What;
        std::function<void()> Do;
        bool bChanges;
    } Steps[] = {
        {"the focus moved", [&] { Key(VK_DOWN); }, false},
        {"full screen and back", [&] { Key(VK_F12); Key(VK_F11); }, false},
        {"baffle setup cancelled after typing", [&] { Baffle("400", IDC_BAFFLECANCEL); }, false},
        {"baffle setup OK as it was", [&] { Baffle(nullptr, IDC_BAFFLEOK); }, false},
        {"edit driver cancelled", [&] {
             ScriptDialog([](HWND hDlg) { SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0); });
             Command(IDM_EDITDRIVER);
         }, false},
        {"baffle setup OK with a new width", [&] { Baffle("400", IDC_BAFFLEOK); }, true},
        {"edit driver OK", [&] {
             ScriptDialog([](HWND hDlg) { ScriptClick(hDlg, EDITDRIVEROK); });
             Command(IDM_EDITDRIVER);
         }, true},
        {"a driver switched off", [&] { ClickDriverBox(2); }, true},
        {"a driver dragged", Drag, true},
        {"undo", [&] { Drag(); Command(IDM_SAVE); Key('Z', true); }, true},
        {"a graph plotted", [&] { Key(VK_F1); }, true},
        {"saved as an overlay", [&] { Key(VK_F1); Command(IDM_SAVE); Key('O', true); }, true},
        {"the driver deleted", [&] { ScriptMessageBoxAnswer(IDOK); Key(VK_DELETE); }, true},
    };
    for (const auto& s : Steps) {
        SCOPED_TRACE(s.What);
        Command(IDM_SAVE);
        ASSERT_FALSE(HasUnsavedChanges());
        ASSERT_EQ(Caption(), Saved);
        s.Do();
        EXPECT_EQ(HasUnsavedChanges(), s.bChanges);
        EXPECT_EQ(Caption(), s.bChanges ? Saved + " *" : Saved);
    }

    // Save clears it; so does opening the file again, and a new project starts without it.
    Command(IDM_SAVE);
    EXPECT_EQ(Caption(), Saved);
    ClickDriverBox(1);
    ASSERT_EQ(Caption(), Saved + " *");
    CloseWithoutSaving();
    EXPECT_EQ(Caption(), "Quorvel");
    Command(IDM_RECENTPROJECT1);
    EXPECT_EQ(Caption(), Listed("marked.prj"));
    CloseWithoutSaving();
    NewProject();
    EXPECT_EQ(Caption(), "Quorvel");
    AddDriver("Woofer", 0.25f, 0.3f);
    Key(VK_F1);
    EXPECT_EQ(Caption(), "Quorvel *") << "no file yet";
    ClearShownModals();
}

// Ctrl+Q is Exit: the save question with a project open (Cancel stays, No quits), and none
// without one.
TEST_F(RecentProjects, CtrlQQuitsAsExitDoes) {
    NewProject();
    ScriptMessageBoxAnswer(IDCANCEL);
    Key('Q', true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{szSaveBeforeClosing});
    EXPECT_TRUE(IsWindow(hMain));
    EXPECT_TRUE(IsProjectOpen());
    ScriptMessageBoxAnswer(IDNO);
    Key('Q', true);
    EXPECT_FALSE(IsWindow(hMain));
    hMain = 0;
}

}  // namespace
