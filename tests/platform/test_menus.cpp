// Menus on a top-level window and the accelerator table: template texts and states in the Qt
// menu bar, items kept in step with EnableMenuItem, chosen items and keys arriving as WM_COMMAND.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/seams.h"

namespace {

// Loads menus and accelerators from static templates, attaches them to a real top-level window,
// and checks both the Win32 answers and the Qt actions behind them. The fixture finds the actions
// through the window's frame, while the window procedure stores each WM_COMMAND in a shared list
// that tests clear before they count. Menu choices are posted, so they show up in that list only
// after the queue is pumped; accelerator commands are there as soon as the translation returns. In
// a template, a pop-up entry opens a level and the next entry marked MF_END closes it.
const MENUITEMTEMPLATE kOpenItems[] = {
    {MF_POPUP, 0, "&File"},
    {MF_GRAYED, 1, "&New Project..."},
    {0, 2, "&Open Project... "},
    {MF_SEPARATOR, 0, nullptr},
    {0, 4, "&Save\tCtrl+S"},
    {MF_POPUP, 0, "&Print...."},
    {0, 40, "Print &Graph"},
    {MF_GRAYED | MF_END, 41, "Print &Driver Data"},
    {MF_END, 3, "E&xit"},
    {MF_POPUP | MF_END, 0, "&Graph"},
    {0, 11, "Plot Frequency &Amp Response\tF1"},
    {MF_GRAYED, 30, "Pa&rtial Screen Plotting Area\tF11"},
    {MF_END, 31, "&Full Screen Plotting Area\tF12"},
};
// MF_END on a pop-up entry ends the level the entry itself stands in, here the bar. The one on the
// item below ends the pop-up, so this bar has one entry with one item.
const MENUITEMTEMPLATE kClosedItems[] = {
    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_END, 37, "&Help Index..."},
};
// A damaged template: the pop-up's level never ends.
const MENUITEMTEMPLATE kUnendedItems[] = {
    {MF_POPUP, 0, "&Broken"},
    {0, 5, "Item"},
};
// The entry counts come from the arrays, so adding an item needs no second edit. For the unended
// template the count is the only thing that marks where the data stops.
const MENUTEMPLATE kMenus[] = {
    {"MenuTestOpen", kOpenItems, int(std::size(kOpenItems))},
    {"MenuTestClosed", kClosedItems, int(std::size(kClosedItems))},
    {"MenuTestUnended", kUnendedItems, int(std::size(kUnendedItems))},
};
// Ctrl+O and Ctrl+Shift+O share a key and differ only in FSHIFT, so a match that ignored extra
// modifiers would send 32 for both. Id 30 belongs to an item that starts grayed, which the last
// test relies on.
const ACCELENTRY kAccels[] = {
    {FVIRTKEY | FCONTROL, 'S', 4},
    {FVIRTKEY | FCONTROL, 'O', 32},
    {FVIRTKEY | FCONTROL | FSHIFT, 'O', 33},
    {FVIRTKEY, VK_F1, 11},
    {FVIRTKEY, VK_DELETE, 9},
    {FVIRTKEY, VK_F11, 30},
    {FVIRTKEY | FALT, VK_F4, 3},
};
const ACCELTABLE kAccelTables[] = {{"MenuTestAccels", kAccels, int(std::size(kAccels))}};
// Pairs of pointer and count; kinds of resource not used here are null with a count of 0.
const RESOURCETABLE kTable = {kMenus, int(std::size(kMenus)), kAccelTables, 1, nullptr, 0,
                              nullptr, 0, nullptr, 0, nullptr, 0};

// Both parameters are kept because lParam tells the source apart: 0 for a chosen menu item,
// MAKELONG(0, 1) for a key.
struct Command {
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Command> g_commands;

// Commands are recorded and go no further; every other message gets the default handling.
LRESULT MenuTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_commands.push_back({wParam, lParam});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class MenuTest : public testing::Test {
protected:
    void SetUp() override {
        // The resource table is registered once for all tests that use this fixture, while the
        // window class and window are made anew for each.
        static bool registered = false;
        if (!registered) RegisterResources(&kTable);
        registered = true;
        g_commands.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = MenuTestProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        // The class names the menu, so CreateWindow attaches it although its own menu argument is
        // 0. GetMenu below then yields the handle the tests change.
        wc.lpszMenuName = "MenuTestOpen";
        wc.lpszClassName = "MenuTestWnd";
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd = CreateWindow("MenuTestWnd", "Menus", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0,
                            PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hwnd, 0);
        menu = GetMenu(hwnd);
        ASSERT_NE(menu, 0);
    }

    // Looked up afresh on each call, because SetMenu can replace the bar or remove it. A window
    // without a menu gives null, which the swap test checks for.
    QMenuBar* Bar() {
        auto* frame = qobject_cast<QMainWindow*>(qvp::FindWindowObj(hwnd)->frame.data());
        return frame ? qobject_cast<QMenuBar*>(frame->menuWidget()) : nullptr;
    }
    // The action of the bar whose text is `text`, searched through every pop-up.
    static QAction* FindAction(const QList<QAction*>& actions, const QString& text) {
        // Depth first, and an entry's own text is compared before its pop-up is searched. The
        // whole text must match, including ampersands, tab and trailing blanks; the first match
        // wins.
        for (QAction* a : actions) {
            if (a->text() == text) return a;
            if (a->menu())
                if (QAction* found = FindAction(a->menu()->actions(), text)) return found;
        }
        return nullptr;
    }
    // Null means no bar or no such text. Callers that use the result at once depend on the item
    // being there.
    QAction* Action(const char* text) {
        QMenuBar* bar = Bar();
        return bar ? FindAction(bar->actions(), QString::fromUtf8(text)) : nullptr;
    }

    HWND hwnd = 0;
    HMENU menu = 0;
};

TEST_F(MenuTest, BarShowsTheTemplateWithItsTextsAndStates) {
    QMenuBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");
    EXPECT_EQ(bar->actions()[1]->text(), "&Graph");

    QMenu* file = bar->actions()[0]->menu();
    ASSERT_NE(file, nullptr);
    // Separators have no text to compare, so they are listed as "-" to check their place as well.
    QStringList texts;
    for (QAction* a : file->actions()) texts << (a->isSeparator() ? "-" : a->text());
    // The blank after "Project..." is part of the text.
    EXPECT_EQ(texts, QStringList({"&New Project...", "&Open Project... ", "-", "&Save\tCtrl+S",
                                  "&Print....", "E&xit"}));

    EXPECT_FALSE(Action("&New Project...")->isEnabled());
    EXPECT_TRUE(Action("&Open Project... ")->isEnabled());
    ASSERT_NE(Action("&Print....")->menu(), nullptr);
    EXPECT_TRUE(Action("Print &Graph")->isEnabled());
    EXPECT_FALSE(Action("Print &Driver Data")->isEnabled());
    EXPECT_FALSE(Action("Pa&rtial Screen Plotting Area\tF11")->isEnabled());
    // The accelerator table handles keys; the menu only shows their names.
    EXPECT_TRUE(Action("&Save\tCtrl+S")->shortcut().isEmpty());
}

TEST_F(MenuTest, EnableMenuItemFindsCommandsInsidePopupsAndUpdatesTheBar) {
    // The return value is the state before the change. Item 41 lies two levels down, in Print
    // inside File, so the search by command has to go through nested pop-ups.
    EXPECT_EQ(EnableMenuItem(menu, 41, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(menu, 41, MF_BYCOMMAND), 0u);
    EXPECT_TRUE(Action("Print &Driver Data")->isEnabled());

    EXPECT_EQ(EnableMenuItem(menu, 31, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_FALSE(Action("&Full Screen Plotting Area\tF12")->isEnabled());
    EXPECT_TRUE(Action("Pa&rtial Screen Plotting Area\tF11")->isEnabled());

    // By position: the pop-ups of the bar.
    EXPECT_EQ(EnableMenuItem(menu, 1, MF_BYPOSITION | MF_GRAYED), MF_ENABLED);
    EXPECT_FALSE(Bar()->actions()[1]->isEnabled());
    // For a pop-up, the state holds its number of entries in the high byte. File has 6: the
    // separator and the Print pop-up count as one each, and the items inside Print are not added.
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), UINT(MF_POPUP | (6 << 8)));

    // Id 99 is nowhere in the menu, and position 2 is one past the last of the two pop-ups. Both
    // answer -1, as does a null menu.
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(EnableMenuItem(menu, 2, MF_BYPOSITION | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), UINT(-1));
    EXPECT_EQ(EnableMenuItem(0, 4, MF_GRAYED), -1);
}

TEST_F(MenuTest, ChosenItemArrivesAsPostedCommand) {
    Action("&Save\tCtrl+S")->trigger();
    EXPECT_TRUE(g_commands.empty()) << "a menu command is posted, not sent";
    PumpMessages();
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].wParam, 4u);
    EXPECT_EQ(g_commands[0].lParam, 0);

    g_commands.clear();
    // Qt does not trigger a disabled action, so nothing is posted and the list stays empty after
    // pumping.
    Action("Print &Driver Data")->trigger();  // grayed
    PumpMessages();
    EXPECT_TRUE(g_commands.empty());
}

TEST_F(MenuTest, SetMenuSwapsBarsAndTheDetachedMenuKeepsItsState) {
    HMENU closed = LoadMenu(PLATFORM_HINSTANCE, "MenuTestClosed");
    ASSERT_NE(closed, 0);
    // The first menu is only detached, not destroyed: its handle is used again below, both to
    // change an item and to put it back.
    ASSERT_TRUE(SetMenu(hwnd, closed));
    EXPECT_EQ(GetMenu(hwnd), closed);
    ASSERT_EQ(Bar()->actions().size(), 1);
    EXPECT_EQ(Bar()->actions()[0]->text(), "&Help");

    // Changed while not shown, seen when shown again.
    EXPECT_EQ(EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    ASSERT_TRUE(SetMenu(hwnd, menu));
    EXPECT_TRUE(Action("Pa&rtial Screen Plotting Area\tF11")->isEnabled());
    EXPECT_EQ(Action("&Help Index..."), nullptr) << "the old bar is still shown";

    // Items of the menu now shown still post to the window.
    Action("E&xit")->trigger();
    PumpMessages();
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].wParam, 3u);

    // Destroying works once. After that the handle is dead, and both a second destroy and
    // attaching it are refused.
    EXPECT_TRUE(DestroyMenu(closed));
    EXPECT_FALSE(DestroyMenu(closed));
    EXPECT_FALSE(SetMenu(hwnd, closed));
    // Setting menu 0 takes the bar away. The menu then belongs to no window, so the test destroys
    // it itself.
    ASSERT_TRUE(SetMenu(hwnd, 0));
    EXPECT_EQ(Bar(), nullptr);
    EXPECT_EQ(GetMenu(hwnd), 0);
    DestroyMenu(menu);
}

// Items put in, changed and taken out by command, inside pop-ups: the bar shows each change at
// once, the other items keep their views and states, and what cannot be found is refused.
TEST_F(MenuTest, InsertModifyAndDeleteByCommandInsidePopups) {
    // Kept to compare by address later. The same pointer proves that the File pop-up was not
    // rebuilt when Print inside it changed.
    QAction* save = Action("&Save\tCtrl+S");
    // Each insert goes directly before item 41, so the later one lands closer to it: 40, 41
    // becomes 40, 42, 41 and then 40, 42, separator, 41. The modify then replaces both text and id
    // of 40.
    ASSERT_TRUE(InsertMenu(menu, 41, MF_BYCOMMAND | MF_GRAYED, 42, "Print &Overlays"));
    ASSERT_TRUE(InsertMenu(menu, 41, MF_BYCOMMAND | MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(ModifyMenu(menu, 40, MF_BYCOMMAND | MF_STRING, 43, "Print && &Graph"));
    QStringList texts;
    for (QAction* a : Action("&Print....")->menu()->actions())
        texts << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(texts, QStringList({"Print && &Graph", "Print &Overlays", "-", "Print &Driver Data"}));
    EXPECT_FALSE(Action("Print &Overlays")->isEnabled());
    EXPECT_EQ(Action("&Save\tCtrl+S"), save) << "only the changed pop-up is built again";

    char text[64];
    // The length is that of the raw text, with the doubled ampersand and the mnemonic mark
    // counted: 15 characters. With a buffer of 6 one place goes to the terminator, leaving the 5
    // of "Print".
    EXPECT_EQ(GetMenuString(menu, 43, text, sizeof text, MF_BYCOMMAND), 15);
    EXPECT_STREQ(text, "Print && &Graph");
    EXPECT_EQ(GetMenuString(menu, 43, text, 6, MF_BYCOMMAND), 5);
    EXPECT_STREQ(text, "Print");
    EXPECT_EQ(GetMenuState(menu, 40, MF_BYCOMMAND), UINT(-1)) << "the id changed with it";
    Action("Print && &Graph")->trigger();
    PumpMessages();
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].wParam, 43u);

    EXPECT_TRUE(DeleteMenu(menu, 42, MF_BYCOMMAND));
    EXPECT_EQ(Action("Print &Overlays"), nullptr);
    // File still counts 6 entries, since the changes were made one level below it.
    EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), UINT(MF_POPUP | (6 << 8)));

    EXPECT_FALSE(DeleteMenu(menu, 42, MF_BYCOMMAND)) << "gone already";
    EXPECT_FALSE(InsertMenu(menu, 99, MF_BYCOMMAND, 5, "x"));
    // Refused although position 1 exists on the bar; the inserts that succeed here all go by
    // command.
    EXPECT_FALSE(InsertMenu(menu, 1, MF_BYPOSITION, 5, "x"));
    EXPECT_FALSE(ModifyMenu(menu, 4, MF_BYCOMMAND | MF_POPUP, 5, "x"));
    EXPECT_FALSE(DeleteMenu(0, 4, MF_BYCOMMAND));
    // The buffer still held "Print", so the empty string shows that a failed lookup clears it.
    EXPECT_EQ(GetMenuString(menu, 99, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "");
}

TEST(Menus, LoadMenuRejectsUnknownNamesAndSurvivesAnUnendedTemplate) {
    static bool registered = false;
    if (!registered) RegisterResources(&kTable);
    registered = true;
    EXPECT_EQ(LoadMenu(PLATFORM_HINSTANCE, "NoSuchMenu"), 0);
    // A numeric resource id is an integer packed into a pointer, so it must be turned down without
    // being read as a string.
    EXPECT_EQ(LoadMenu(PLATFORM_HINSTANCE, MAKEINTRESOURCE(7)), 0);
    HMENU broken = LoadMenu(PLATFORM_HINSTANCE, "MenuTestUnended");
    ASSERT_NE(broken, 0);
    // The pop-up keeps the one item that was read before the entries ran out, and that item can be
    // found by its id.
    EXPECT_EQ(GetMenuState(broken, 0, MF_BYPOSITION), UINT(MF_POPUP | (1 << 8)));
    EXPECT_EQ(GetMenuState(broken, 5, MF_BYCOMMAND), 0u);
    EXPECT_TRUE(DestroyMenu(broken));
}

// ---- Accelerators -----------------------------------------------------------------------------------

class AccelTest : public MenuTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as it makes the window that Press posts to. Messages left
        // from creation are pumped out and their commands dropped, so each test starts empty.
        MenuTest::SetUp();
        accel = LoadAccelerators(PLATFORM_HINSTANCE, "MenuTestAccels");
        ASSERT_NE(accel, 0);
        PumpMessages();
        g_commands.clear();
    }
    // A key as the message loop sees it: queued with its modifiers, then taken.
    int Press(UINT message, int vk, Qt::KeyboardModifiers mods) {
        qvp::PostInputMessage(hwnd, message, WPARAM(vk), 0, mods);
        MSG msg{};
        // Other messages on the way are dispatched as usual. The awaited one goes only to
        // TranslateAccelerator and is not dispatched, so a recorded command can only come from the
        // table. The limit of 100 stops an endless loop.
        for (int i = 0; i < 100 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); ++i) {
            if (msg.message == message) return TranslateAccelerator(hwnd, accel, &msg);
            DispatchMessage(&msg);
        }
        ADD_FAILURE() << "the key message never came";
        return 0;
    }
    HACCEL accel = 0;
};

TEST_F(AccelTest, KeysWithExactlyTheirModifiersSendTheirCommand) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // The rows with command 0 are near misses: a modifier too many, one missing, or the right key
    // going up instead of down.
    struct Case {
        UINT message;
        int vk;
        Qt::KeyboardModifiers mods;
        WPARAM command;  // 0: not an accelerator
    } cases[] = {
        {WM_KEYDOWN, 'S', ctrl, 4},
        {WM_KEYDOWN, 'O', ctrl | shift, 33},
        {WM_KEYDOWN, 'O', ctrl, 32},
        {WM_KEYDOWN, VK_F1, none, 11},
        {WM_KEYDOWN, VK_DELETE, none, 9},  // in no menu: still sent
        {WM_SYSKEYDOWN, VK_F4, alt, 3},
        {WM_KEYDOWN, 'S', ctrl | shift, 0},
        {WM_KEYDOWN, 'S', none, 0},
        {WM_KEYDOWN, VK_F1, shift, 0},
        {WM_KEYDOWN, VK_F4, none, 0},
        {WM_KEYUP, 'S', ctrl, 0},
    };
    for (const Case& c : cases) {
        g_commands.clear();
        int handled = Press(c.message, c.vk, c.mods);
        SCOPED_TRACE(testing::Message() << "key " << c.vk << " mods " << int(c.mods));
        if (c.command) {
            EXPECT_EQ(handled, 1);
            ASSERT_EQ(g_commands.size(), 1u) << "the command is sent before it returns";
            EXPECT_EQ(g_commands[0].wParam, c.command);
            // MAKELONG(0, 1) is 65536, a 1 in the high word, where a menu choice has 0.
            EXPECT_EQ(g_commands[0].lParam, MAKELONG(0, 1));
        } else {
            EXPECT_EQ(handled, 0);
            EXPECT_TRUE(g_commands.empty());
        }
    }
    // Loading the same table again gives the same handle, and an unknown name gives 0.
    EXPECT_EQ(LoadAccelerators(PLATFORM_HINSTANCE, "MenuTestAccels"), accel);
    EXPECT_EQ(LoadAccelerators(PLATFORM_HINSTANCE, "NoSuchTable"), 0);
}

TEST_F(AccelTest, KeyOfAGrayedItemIsSwallowedUntilTheItemIsEnabled) {
    // The result is 1 although no command was sent. The message loop therefore treats the key as
    // used and does not pass it on to the focused window.
    EXPECT_EQ(Press(WM_KEYDOWN, VK_F11, Qt::NoModifier), 1);
    EXPECT_TRUE(g_commands.empty());

    EnableMenuItem(menu, 30, MF_BYCOMMAND | MF_ENABLED);
    EXPECT_EQ(Press(WM_KEYDOWN, VK_F11, Qt::NoModifier), 1);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].wParam, 30u);
}

}  // namespace
