// The program's two menus and its accelerator table: every item's text, command number and
// grayed state where the user sees them, and every key arriving as its command.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

// One item as the user finds it: the pop-up it sits in, its text, its command number and
// whether it is grayed. A separator has no text and number 0.
struct Item {
    std::string popup;
    std::string text;
    UINT id;
    bool grayed;
    bool operator==(const Item&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << "[" << i.popup << "] \"" << i.text << "\" " << i.id << (i.grayed ? " grayed" : "");
}

const char* const kSep = "";

const Item kClosedMenu[] = {
    {"", "&File", 0, false},
    {"&File", "&New Project...", 1, false},
    {"&File", "&Open Project... ", 2, false},
    {"&File", kSep, 0, false},
    {"&File", "About &Quorvel...", 36, false},
    {"&File", kSep, 0, false},
    {"&File", "E&xit", 3, false},
    {"", "&Help", 0, false},
    {"&Help", "&Help Index...", 37, false},
    {"&Help", "Help &on Help...", 38, false},
};

const Item kOpenMenu[] = {
    {"", "&File", 0, false},
    {"&File", "&New Project...", 1, true},
    {"&File", "&OpenProject...", 2, true},
    {"&File", "&Close Project", 5, false},
    {"&File", kSep, 0, false},
    {"&File", "&Save\tCtrl+S", 4, false},
    {"&File", "Save &As...", 43, false},
    {"&File", kSep, 0, false},
    {"&File", "&Print....", 0, false},
    {"&Print....", "Print &Graph", 40, false},
    {"&Print....", "Print &Driver Data", 41, true},
    {"&File", "Printer Set&up....", 39, false},
    {"&File", kSep, 0, false},
    {"&File", "About &Quorvel...", 36, false},
    {"&File", kSep, 0, false},
    {"&File", "E&xit", 3, false},
    {"", "&Driver", 0, false},
    {"&Driver", "&Create New Driver\tCtrl+N", 8, false},
    {"&Driver", "&Edit Selected Driver...", 10, false},
    {"&Driver", "&Delete Selected Driver", 9, false},
    {"&Driver", kSep, 0, false},
    {"&Driver", "&Import Driver...", 6, false},
    {"&Driver", "E&xport Selected Driver...", 7, false},
    {"", "&Setup", 0, false},
    {"&Setup", "&Baffle Setup\tCtrl+B", 20, false},
    {"&Setup", kSep, 0, false},
    {"&Setup", "&Frequency and Phase Setup\tCtrl+F", 21, false},
    {"&Setup", kSep, 0, false},
    {"&Setup", "&Polar Directivity Setup\tCtrl+P", 22, false},
    {"&Setup", "&Directivity Vs. Frequency Setup\tCtrl+D", 23, false},
    {"&Setup", kSep, 0, false},
    {"&Setup", "&Undo Last Driver Move\tCtrl+Z", 42, false},
    {"", "&Graph", 0, false},
    {"&Graph", "Plot Frequency &Amp Response\tF1", 11, false},
    {"&Graph", "Plot Frequency P&hase Response\tF2", 12, false},
    {"&Graph", kSep, 0, false},
    {"&Graph", "Plot &Polar Directivity\tF3", 13, false},
    {"&Graph", "Plot &Directivity Vs. Frequency\tF4", 14, false},
    {"&Graph", kSep, 0, false},
    {"&Graph", "Plot &Selected Graphs\tF5", 15, false},
    {"&Graph", kSep, 0, false},
    {"&Graph", "Pa&rtial Screen Plotting Area\tF11", 30, true},
    {"&Graph", "&Full Screen Plotting Area\tF12", 31, false},
    {"", "&Overlay", 0, false},
    {"&Overlay", "&Save Current Graph As Overlay\tCtrl+O", 32, false},
    {"&Overlay", "&Delete Selected Overlay\tShift+Ctrl+O", 33, false},
    {"&Overlay", kSep, 0, false},
    {"&Overlay", "&Import Overlay...", 34, false},
    {"&Overlay", "&Export Selected Graph...", 35, false},
    {"", "&Help", 0, false},
    {"&Help", "&Help Index...", 37, false},
    {"&Help", "Help &on Help...", 38, false},
};

// One level of the template from item i on, as the user finds it: items up to the one marked
// MF_END, each pop-up followed by its own level.
void ReadLevel(const MENUTEMPLATE& menu, int& i, const std::string& popup, std::vector<Item>& out) {
    while (i < menu.cItems) {
        const MENUITEMTEMPLATE& t = menu.items[i++];
        std::string text = t.mtString ? t.mtString : "";
        out.push_back({popup, text, UINT((t.mtOption & MF_POPUP) ? 0 : t.mtID),
                       (t.mtOption & MF_GRAYED) != 0});
        if (t.mtOption & MF_POPUP) ReadLevel(menu, i, text, out);
        if (t.mtOption & MF_END) return;
    }
}

class MenuResources : public testing::TestWithParam<const char*> {};

template <size_t N>
std::vector<Item> Expected(const Item (&items)[N]) {
    return std::vector<Item>(items, items + N);
}

std::vector<Item> ExpectedFor(const std::string& name) {
    return name == "MainWndOpenPrjMenu" ? Expected(kOpenMenu) : Expected(kClosedMenu);
}

TEST_P(MenuResources, TemplateHoldsEveryItemWithItsTextNumberAndState) {
    const MENUTEMPLATE* menu = FindMenuTemplate(GetParam());
    ASSERT_NE(menu, nullptr);
    std::vector<Item> want = ExpectedFor(GetParam());
    std::vector<Item> got;
    int next = 0;
    ReadLevel(*menu, next, "", got);
    EXPECT_EQ(next, menu->cItems) << "items after the bar's last pop-up are never shown";
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "item " << i;
}

TEST_P(MenuResources, LoadedMenuHasThePopupsItemsAndGrayedStates) {
    HMENU menu = LoadMenu(PLATFORM_HINSTANCE, GetParam());
    ASSERT_NE(menu, 0);
    std::vector<Item> want = ExpectedFor(GetParam());

    // The bar: each pop-up with the number of its entries (separators and nested pop-ups
    // included), which a misplaced MF_END would change.
    std::vector<std::string> bar;
    for (const Item& i : want)
        if (i.popup.empty()) bar.push_back(i.text);
    for (size_t pos = 0; pos < bar.size(); ++pos) {
        UINT entries = 0;
        for (const Item& i : want) entries += i.popup == bar[pos];
        EXPECT_EQ(GetMenuState(menu, UINT(pos), MF_BYPOSITION), UINT(MF_POPUP | (entries << 8)))
            << bar[pos];
    }
    EXPECT_EQ(GetMenuState(menu, UINT(bar.size()), MF_BYPOSITION), UINT(-1));

    for (const Item& i : want) {
        if (i.id == 0) continue;
        EXPECT_EQ(GetMenuState(menu, i.id, MF_BYCOMMAND), i.grayed ? UINT(MF_GRAYED) : 0u) << i;
    }
    EXPECT_TRUE(DestroyMenu(menu));
}

INSTANTIATE_TEST_SUITE_P(BothMenus, MenuResources,
                         testing::Values("MainWndClosedPrjMenu", "MainWndOpenPrjMenu"));

TEST(Menus, OpenProjectMenuReachesEveryCommandNumberAndNothingElse) {
    const std::set<UINT> commands = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     20, 21, 22, 23, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
                                     41, 42, 43};
    HMENU open = LoadMenu(PLATFORM_HINSTANCE, "MainWndOpenPrjMenu");
    HMENU closed = LoadMenu(PLATFORM_HINSTANCE, "MainWndClosedPrjMenu");
    ASSERT_NE(open, 0);
    ASSERT_NE(closed, 0);
    for (UINT id = 0; id <= 120; ++id) {
        EXPECT_EQ(GetMenuState(open, id, MF_BYCOMMAND) != UINT(-1), commands.count(id) == 1)
            << "command " << id;
    }
    // Without a project only the project, about, exit and help items exist.
    for (UINT id : commands) {
        bool inClosed = id == 1 || id == 2 || id == 3 || id == 36 || id == 37 || id == 38;
        EXPECT_EQ(GetMenuState(closed, id, MF_BYCOMMAND) != UINT(-1), inClosed) << "command " << id;
    }
    DestroyMenu(open);
    DestroyMenu(closed);
}

// ---- Accelerators ------------------------------------------------------------------------------

std::vector<WPARAM> g_commands;

LRESULT AccelTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_commands.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class AcceleratorTest : public testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = AccelTestProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.lpszMenuName = "MainWndClosedPrjMenu";  // as the main window starts
        wc.lpszClassName = "AccelTestWnd";
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd = CreateWindow("AccelTestWnd", "Quorvel", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0,
                            PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hwnd, 0);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        accel = LoadAccelerators(PLATFORM_HINSTANCE, "OpenPrjAccelerators");
        ASSERT_NE(accel, 0);
        PumpMessages();
        g_commands.clear();
    }

    // Presses the key as a person would and runs the message loop's accelerator step on it;
    // returns the commands it sent, or {} when the key was not an accelerator.
    std::vector<WPARAM> Press(int vk, bool ctrl, bool shift, bool* handled = nullptr) {
        g_commands.clear();
        SimulateKey(hwnd, vk, ctrl, shift);
        MSG msg{};
        bool sawKey = false, used = false;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && !sawKey) {
                sawKey = true;
                if (TranslateAccelerator(hwnd, accel, &msg)) {
                    used = true;
                    continue;
                }
            }
            DispatchMessage(&msg);
        }
        EXPECT_TRUE(sawKey) << "no key-down for key " << vk;
        if (handled) *handled = used;
        return g_commands;
    }

    HWND hwnd = 0;
    HACCEL accel = 0;
};

struct Key {
    int vk;
    bool ctrl, shift;
    WPARAM command;
    const char* name;
};
const Key kAccelerators[] = {
    {'N', true, false, 8, "Ctrl+N"},       {VK_DELETE, false, false, 9, "Delete"},
    {VK_F1, false, false, 11, "F1"},       {VK_F2, false, false, 12, "F2"},
    {VK_F3, false, false, 13, "F3"},       {VK_F4, false, false, 14, "F4"},
    {VK_F5, false, false, 15, "F5"},       {VK_F11, false, false, 30, "F11"},
    {VK_F12, false, false, 31, "F12"},     {'S', true, false, 4, "Ctrl+S"},
    {'B', true, false, 20, "Ctrl+B"},      {'F', true, false, 21, "Ctrl+F"},
    {'P', true, false, 22, "Ctrl+P"},      {'D', true, false, 23, "Ctrl+D"},
    {'Z', true, false, 42, "Ctrl+Z"},      {'O', true, false, 32, "Ctrl+O"},
    {'O', true, true, 33, "Ctrl+Shift+O"},
};

TEST_F(AcceleratorTest, EveryKeyOfTheTableSendsItsCommandWithNoProjectOpen) {
    const ACCELTABLE* table = FindAccelTable("OpenPrjAccelerators");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cEntries, int(std::size(kAccelerators))) << "keys beyond the table";
    for (const Key& k : kAccelerators) {
        bool handled = false;
        EXPECT_EQ(Press(k.vk, k.ctrl, k.shift, &handled), std::vector<WPARAM>{k.command}) << k.name;
        EXPECT_TRUE(handled) << k.name;
    }
}

TEST_F(AcceleratorTest, KeysTheMainWindowOrAFieldNeedAreNotTaken) {
    // Arrows and Enter move and open drivers in the main window; plain letters are typing;
    // Shift+F1 is no help key either.
    const Key others[] = {
        {VK_UP, false, false, 0, "Up"},         {VK_DOWN, false, false, 0, "Down"},
        {VK_RETURN, false, false, 0, "Enter"},  {'N', false, false, 0, "N"},
        {'O', false, true, 0, "Shift+O"},       {VK_F1, false, true, 0, "Shift+F1"},
        {VK_F6, false, false, 0, "F6"},         {'S', true, true, 0, "Ctrl+Shift+S"},
    };
    for (const Key& k : others) {
        bool handled = true;
        EXPECT_TRUE(Press(k.vk, k.ctrl, k.shift, &handled).empty()) << k.name;
        EXPECT_FALSE(handled) << k.name;
    }
}

TEST_F(AcceleratorTest, WithTheProjectMenuF11WaitsForItsItemToBeEnabled) {
    HMENU open = LoadMenu(PLATFORM_HINSTANCE, "MainWndOpenPrjMenu");
    ASSERT_NE(open, 0);
    ASSERT_TRUE(SetMenu(hwnd, open));
    // A project opens in partial-screen plotting: F11 is grayed there, F12 is not.
    bool handled = false;
    EXPECT_TRUE(Press(VK_F11, false, false, &handled).empty());
    EXPECT_TRUE(handled) << "a grayed item's key is used up";
    EXPECT_EQ(Press(VK_F12, false, false), std::vector<WPARAM>{31});
    EnableMenuItem(open, 30, MF_BYCOMMAND | MF_ENABLED);
    EnableMenuItem(open, 31, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(Press(VK_F11, false, false), std::vector<WPARAM>{30});
    EXPECT_TRUE(Press(VK_F12, false, false).empty());
    // Keys of items that are always enabled work as before.
    EXPECT_EQ(Press(VK_F1, false, false), std::vector<WPARAM>{11});
}

}  // namespace
