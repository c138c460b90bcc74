// Built-in controls on a plain window: button kinds and their checks, radio groups, edits and
// EN_CHANGE, drop-down lists, owner-drawn buttons with WM_DRAWITEM, icon windows lying on a
// button, and the dialog-item helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

// Plays a user's actions on real child windows and checks what their parent is told. ParentProc
// appends each WM_COMMAND to g_commands and each WM_DRAWITEM to g_draws, and the tests compare
// those logs with the state read back from the controls. The fixture empties both logs and makes a
// new parent for each test; a test clears them again when creation or earlier steps would blur a
// count. Acts the script cannot carry out go to the unscripted-modal handler, which some tests
// swap for a counter.
struct Command {
    UINT id;
    HWND control;
    WORD code;
};
// Copied field by field because the structure behind the message is only good while the message is
// handled.
struct Draw {
    UINT ctlType, ctlId, action, state;
    HWND item;
    RECT rc;
    size_t commandsBefore;  // how many WM_COMMANDs had arrived when it was drawn
};
// Global because a window procedure is a plain function and cannot reach the fixture.
std::vector<Command> g_commands;
std::vector<Draw> g_draws;

LRESULT CALLBACK ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) {
        // Uses the 16-bit packing: the control id fills wParam, while lParam holds the window
        // handle in its low word and the notification code in its high word.
        g_commands.push_back({w, static_cast<HWND>(LOWORD(l)), HIWORD(l)});
        return 0;
    }
    if (m == WM_DRAWITEM) {
        auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
        // The number of commands so far ties the two logs together, which lets a test tell whether
        // a drawing came before or after a click was reported.
        g_draws.push_back({dis->CtlType, dis->CtlID, dis->itemAction, dis->itemState,
                           dis->hwndItem, dis->rcItem, g_commands.size()});
        // A pressed face is painted red, a released one blue, through the context given.
        HBRUSH brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(255, 0, 0)
                                                                        : RGB(0, 0, 255));
        FillRect(dis->hDC, &dis->rcItem, brush);
        // The brush belongs to this procedure, and one is made for each drawing.
        DeleteObject(brush);
        return TRUE;
    }
    return DefWindowProc(h, m, w, l);
}

// A 32 x 32 icon, all green.
const char* const* GreenIcon() {
    // Both vectors are static and built once. The second holds pointers into the strings of the
    // first, so the rows must not change afterwards.
    static std::vector<std::string> rows = [] {
        // The XPM header gives width, height, one colour and one character per pixel; the next
        // line makes "." green. With the 32 rows that is 34 strings.
        std::vector<std::string> r{"32 32 1 1", ". c #00FF00"};
        for (int i = 0; i < 32; ++i) r.push_back(std::string(32, '.'));
        return r;
    }();
    static std::vector<const char*> xpm = [] {
        std::vector<const char*> p;
        for (auto& s : rows) p.push_back(s.c_str());
        return p;
    }();
    return xpm.data();
}

int g_unscripted = 0;
std::string g_lastUnscripted;
void CountUnscripted(const char* what) {
    ++g_unscripted;
    g_lastUnscripted = what;
}
void FailUnscripted(const char* what) {
    ADD_FAILURE() << "a modal was shown that the test did not script: " << what;
}

class Controls : public testing::Test {
protected:
    void SetUp() override {
        g_commands.clear();
        g_draws.clear();
        g_unscripted = 0;
        // The resources are registered once per process, and the table, its icons and their pixels
        // are static so the registered pointer stays good in later tests. The window class, by
        // contrast, is registered for every test.
        static bool registered = false;
        if (!registered) {
            static IMAGERESOURCE icons[] = {{"CtlTestIcon", nullptr}};
            icons[0].xpm = GreenIcon();
            static RESOURCETABLE table{};
            table.icons = icons;
            table.cIcons = 1;
            RegisterResources(&table);
            registered = true;
        }
        WNDCLASS wc{};
        wc.lpfnWndProc = ParentProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        // A stock brush, so nothing has to delete it.
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "CtlTestParent";
        ASSERT_NE(RegisterClass(&wc), 0u);
        parent = CreateWindow("CtlTestParent", "Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              400, 300, 0, 0, PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(parent, 0);
    }
    // Undoes ExpectUnscripted, so a test that counted refusals does not silence the next one.
    void TearDown() override { SetUnscriptedModalHandler(FailUnscripted); }

    // Controls made with the default position lie on top of each other, which does no harm while
    // they are reached by id. Tests that make several usually pass their own places.
    HWND Make(const char* cls, const char* text, DWORD style, int id, int x = 10, int y = 10,
              int w = 80, int h = 20) {
        // For a child window the menu argument carries the control id.
        HWND c = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                              static_cast<HMENU>(id), PLATFORM_HINSTANCE, nullptr);
        EXPECT_NE(c, 0) << cls;
        return c;
    }
    // Reads into 256 bytes, so a longer text comes back cut to 255 characters.
    static std::string TextOf(HWND h) {
        char buf[256];
        GetWindowText(h, buf, sizeof buf);
        return buf;
    }
    void ExpectUnscripted() { SetUnscriptedModalHandler(CountUnscripted); }

    HWND parent = 0;
};

// Only the automatic kinds change their own check: the check box goes to 1 and back to 0, the
// radio button to 1 and stays there. The plain kinds report the click and leave the check to the
// program.
TEST_F(Controls, ButtonKindsClickAndCheckAsTheirStyleSays) {
    struct Case {
        DWORD style;
        UINT checkAfterOneClick;
        UINT checkAfterTwoClicks;
    } cases[] = {
        {BS_PUSHBUTTON, 0, 0},      {BS_DEFPUSHBUTTON, 0, 0}, {BS_CHECKBOX, 0, 0},
        {BS_AUTOCHECKBOX, 1, 0},    {BS_RADIOBUTTON, 0, 0},   {BS_AUTORADIOBUTTON, 1, 1},
    };
    int id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style);
        // WS_GROUP starts a new group at each button, so no radio button in the loop shares a
        // group with another.
        HWND b = Make("BUTTON", "Press", c.style | WS_GROUP, ++id);
        g_commands.clear();
        ScriptClick(parent, id);
        ASSERT_EQ(g_commands.size(), 1u);
        EXPECT_EQ(g_commands[0].id, static_cast<UINT>(id));
        EXPECT_EQ(g_commands[0].control, b);
        EXPECT_EQ(g_commands[0].code, BN_CLICKED);
        EXPECT_EQ(IsDlgButtonChecked(parent, id), c.checkAfterOneClick);
        ScriptClick(parent, id);
        EXPECT_EQ(IsDlgButtonChecked(parent, id), c.checkAfterTwoClicks);
    }
}

TEST_F(Controls, TheProgramSetsChecksWithoutAClickBeingReported) {
    Make("BUTTON", "a", BS_RADIOBUTTON, 200, 10, 10);
    Make("BUTTON", "b", BS_RADIOBUTTON, 201, 10, 40);
    Make("BUTTON", "c", BS_RADIOBUTTON, 202, 10, 70);
    Make("BUTTON", "check", BS_CHECKBOX, 242, 10, 100);
    // The first two numbers give the range to clear and the last the button to check. Moving from
    // 201 to 202 therefore has to clear 201 as well.
    CheckRadioButton(parent, 200, 202, 201);
    EXPECT_EQ(IsDlgButtonChecked(parent, 200), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 201), 1u);
    CheckRadioButton(parent, 200, 202, 202);
    EXPECT_EQ(IsDlgButtonChecked(parent, 201), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 202), 1u);
    CheckDlgButton(parent, 242, 1);
    // The helper sets and the message reads, then the other way round, so both must work on the
    // same state.
    EXPECT_EQ(SendDlgItemMessage(parent, 242, BM_GETCHECK, 0, 0), 1);
    SendDlgItemMessage(parent, 242, BM_SETCHECK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(parent, 242), 0u);
    // Covers all the changes above: checks set by the program must not look like clicks.
    EXPECT_TRUE(g_commands.empty());
    // No such control: nothing checked, nothing broken.
    EXPECT_EQ(IsDlgButtonChecked(parent, 999), 0u);
}

TEST_F(Controls, AnAutoRadioButtonUnchecksOnlyItsOwnGroup) {
    Make("BUTTON", "1", BS_AUTORADIOBUTTON | WS_GROUP, 1, 10, 10);
    Make("BUTTON", "2", BS_AUTORADIOBUTTON, 2, 10, 40);
    Make("BUTTON", "3", BS_AUTORADIOBUTTON, 3, 10, 70);
    // WS_GROUP ends the group of 1, 2 and 3 and begins one of 4 and 5.
    Make("BUTTON", "H", BS_AUTORADIOBUTTON | WS_GROUP, 4, 150, 10);
    Make("BUTTON", "V", BS_AUTORADIOBUTTON, 5, 150, 40);
    ScriptClick(parent, 1);
    ScriptClick(parent, 4);
    // Clicked after 4 on purpose: it must uncheck 1 in its own group and pass over the more recent
    // check in the other.
    ScriptClick(parent, 3);
    EXPECT_EQ(IsDlgButtonChecked(parent, 1), 0u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), 1u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 4), 1u);
    ScriptClick(parent, 5);
    EXPECT_EQ(IsDlgButtonChecked(parent, 3), 1u);
    EXPECT_EQ(IsDlgButtonChecked(parent, 4), 0u);
}

TEST_F(Controls, EditReportsEveryChangeWithEnChange) {
    HWND e = Make("EDIT", "100", ES_LEFT, 250);
    SetDlgItemText(parent, 250, "300");
    ScriptSetText(parent, 250, "1000");
    // Two changes, two reports: one by the program and one by the user. The "100" given at
    // creation is not reported.
    ASSERT_EQ(g_commands.size(), 2u);
    for (const Command& c : g_commands) {
        EXPECT_EQ(c.id, 250u);
        EXPECT_EQ(c.control, e);
        EXPECT_EQ(c.code, 0x0300);
    }
    EXPECT_EQ(TextOf(e), "1000");
    EXPECT_EQ(GetWindowTextLength(e), 4);
    char small[3];
    // Three bytes hold two characters and the 0, and the return value counts what was copied, not
    // the full length of 4.
    EXPECT_EQ(GetDlgItemText(parent, 250, small, sizeof small), 2);
    EXPECT_STREQ(small, "10");
}

TEST_F(Controls, EditLimitAndReadOnlyApplyToTheUserButNotToTheProgram) {
    ExpectUnscripted();
    Make("EDIT", "", 0, 100);
    SendDlgItemMessage(parent, 100, EM_LIMITTEXT, 9, 0);
    // Twelve characters against a limit of 9: the text is cut after "Tweeter 2" and not refused.
    ScriptSetText(parent, 100, "Tweeter 25mm");
    EXPECT_EQ(TextOf(GetDlgItem(parent, 100)), "Tweeter 2");

    HWND ro = Make("EDIT", "None", ES_READONLY, 51, 10, 40);
    // Drops the report of the first edit, so that an empty log below speaks for the read-only one.
    g_commands.clear();
    ScriptSetText(parent, 51, "typed");
    EXPECT_EQ(g_unscripted, 1);
    EXPECT_EQ(TextOf(ro), "None");
    EXPECT_TRUE(g_commands.empty());
    // The program may still write to a read-only edit; only the user's typing is refused.
    SetWindowText(ro, "resp.dat");
    EXPECT_EQ(TextOf(ro), "resp.dat");
    SendMessage(ro, EM_SETREADONLY, FALSE, 0);
    ScriptSetText(parent, 51, "typed");
    EXPECT_EQ(TextOf(ro), "typed");
    // Still 1, so typing was accepted once the read-only state was lifted.
    EXPECT_EQ(g_unscripted, 1);
}

TEST_F(Controls, EditSelectionUsesTheWordsOfLParam) {
    HWND e = Make("EDIT", "250.000", 0, 101);
    // Start in the low word, end in the high word, and the end is not included: 2 to 5 covers
    // three characters.
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(2, 5));
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(2, 5));
    // An end of -1 means the end of the text, which reads back as 7, the length of "250.000".
    SendMessage(e, EM_SETSEL, 0, MAKELPARAM(0, -1));
    EXPECT_EQ(SendMessage(e, EM_GETSEL, 0, 0), MAKELONG(0, 7));
}

TEST_F(Controls, DropDownListKeepsEntriesAndReportsOnlyTheUsersChoice) {
    // The height of 74 includes the list when dropped, so the closed box must measure less.
    HWND c = Make("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 120, 10, 10, 166, 74);
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_LT(r.bottom - r.top, 74) << "the closed box shows without its list";
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Butterworth")), 0);
    EXPECT_EQ(SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Flat Response")), 1);
    // Inserted at 1, it pushes "Flat Response" to 2, which is why selecting 2 below shows that
    // text.
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Dial-A-Q")), 1);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 2);
    // The length leaves out the 0, so a caller needs one byte more than this for the text.
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 1, 0), 8);
    char buf[32];
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(buf)), 8);
    EXPECT_STREQ(buf, "Dial-A-Q");
    EXPECT_EQ(TextOf(c), "Flat Response");
    EXPECT_TRUE(g_commands.empty()) << "CB_SETCURSEL is silent";

    ScriptSelectCombo(parent, 120, 1);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].code, CBN_SELCHANGE);
    EXPECT_EQ(g_commands[0].control, c);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), 1);

    // Clearing the selection returns CB_ERR although it works, so the selection is read back to
    // tell it from a failure.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETCURSEL, 0, 0), CB_ERR);
    // With three entries the last index is 2, so 3 is the first one out of range.
    EXPECT_EQ(SendMessage(c, CB_SETCURSEL, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buf)), CB_ERR);
    // Returns how many entries remain, not the index removed.
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(Controls, OwnerDrawnButtonIsDrawnByItsParentWhilePressedAndAfter) {
    HWND b = Make("BUTTON", "", BS_OWNERDRAW, 63, 0, 0, 32, 32);
    // Painting waits for the message loop; without this the first drawing would not be in the log
    // yet.
    PumpMessages();
    ASSERT_EQ(g_draws.size(), 1u) << "drawn once when made";
    EXPECT_EQ(g_draws[0].action, static_cast<UINT>(ODA_DRAWENTIRE));
    EXPECT_EQ(g_draws[0].ctlType, static_cast<UINT>(ODT_BUTTON));
    EXPECT_EQ(g_draws[0].ctlId, 63u);
    EXPECT_EQ(g_draws[0].item, b);
    EXPECT_EQ(g_draws[0].rc.right, 32);
    EXPECT_EQ(g_draws[0].rc.bottom, 32);

    g_draws.clear();
    // A click is a press and a release, so it must give one drawing with the selected state and
    // one without.
    ScriptClick(parent, 63);
    ASSERT_EQ(g_draws.size(), 2u);
    EXPECT_TRUE(g_draws[0].state & ODS_SELECTED);
    EXPECT_FALSE(g_draws[1].state & ODS_SELECTED);
    EXPECT_EQ(g_draws[1].commandsBefore, 0u) << "the release is drawn before the click is told";
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, 63u);
    EXPECT_EQ(g_commands[0].code, BN_CLICKED);
    // Reads the pixels back: blue is what ParentProc paints for a released button, so the last
    // drawing has reached the window.
    PIXELIMAGE face = GetWindowImage(b);
    ASSERT_EQ(face.width, 32);
    EXPECT_EQ(face.at(16, 16), RGB(0, 0, 255)) << "the parent's drawing is the button's face";

    // A pushed state set by the program is drawn too.
    g_draws.clear();
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    ASSERT_EQ(g_draws.size(), 1u);
    EXPECT_TRUE(g_draws[0].state & ODS_SELECTED);
    // Bit 0x0004 is the pushed state, apart from the check held in the low bits.
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & 0x0004);
}

TEST_F(Controls, IconWindowOnAButtonTakesTheIconSizeAndLetsClicksThrough) {
    HWND b = Make("BUTTON", "", BS_OWNERDRAW, 64, 32, 0, 32, 32);
    // The text names the icon resource registered in SetUp. The width and height are 0, so the 32
    // x 32 must come from the icon itself.
    HWND icon = Make("STATIC", "CtlTestIcon", SS_ICON, 0, 32, 0, 0, 0);
    RECT r;
    GetWindowRect(icon, &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    PumpMessages();
    g_commands.clear();
    // The middle of both windows, which cover 32 to 63 across and 0 to 31 down. The click must
    // pass through the icon to the button beneath.
    SimulateClickAt(parent, 48, 16);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].control, b);
    EXPECT_EQ(g_commands[0].code, BN_CLICKED);

    // A status box shows what it is told, and clicks on it reach its parent, not a button.
    HWND status = Make("STATIC", "", WS_BORDER, 0, 160, 0, 200, 32);
    SetWindowText(status, "Driver: 3");
    EXPECT_EQ(TextOf(status), "Driver: 3");
}

TEST_F(Controls, ScriptsCannotUseWhatAPersonCouldNot) {
    ExpectUnscripted();
    HWND unload = Make("BUTTON", "Unload", BS_PUSHBUTTON | WS_DISABLED, 191);
    EXPECT_FALSE(IsWindowEnabled(unload));
    ScriptClick(parent, 191);
    ScriptClick(parent, 4242);
    Make("STATIC", "Units", SS_LEFT, 197, 10, 40);
    ScriptSetText(parent, 197, "mm");
    // One for each attempt: a disabled button, an id that no control has, and a static text that
    // cannot be typed into.
    EXPECT_EQ(g_unscripted, 3);
    EXPECT_TRUE(g_commands.empty());
    EnableWindow(unload, TRUE);
    // The same click as before, now on an enabled button, shows that the disabled state alone had
    // stopped it.
    ScriptClick(parent, 191);
    EXPECT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_unscripted, 3);
}

// Spaces around a number are allowed, but trailing letters, fractions and empty text are not. The
// range is 16 bits: 65535 is the highest unsigned value and 32767 the highest signed one. Negative
// values come back in two's complement, so -5 is 65536 - 5, or 0xFFFB.
TEST_F(Controls, DialogItemNumbersAreReadStrictly) {
    Make("EDIT", "", 0, 300);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL translated;
        UINT value;
    } cases[] = {
        {"1000", FALSE, TRUE, 1000},   {"  42  ", FALSE, TRUE, 42},   {"-5", TRUE, TRUE, 0xFFFB},
        {"-5", FALSE, FALSE, 0},       {"12mm", FALSE, FALSE, 0},     {"", FALSE, FALSE, 0},
        {"65535", FALSE, TRUE, 65535}, {"65536", FALSE, FALSE, 0},    {"32768", TRUE, FALSE, 0},
        {"-32768", TRUE, TRUE, 0x8000}, {"0.5", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(parent, 300, c.text);
        // Neither TRUE nor FALSE, so a call that never sets the flag fails the comparison.
        BOOL ok = -1;
        UINT v = GetDlgItemInt(parent, 300, &ok, c.isSigned);
        EXPECT_EQ(ok, c.translated) << '"' << c.text << '"';
        EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
    SetDlgItemInt(parent, 300, static_cast<UINT>(-12), TRUE);
    EXPECT_EQ(TextOf(GetDlgItem(parent, 300)), "-12");
    // Above 32767 the flag decides the text: read as signed 16 bits, 65000 would be -536.
    SetDlgItemInt(parent, 300, 65000, FALSE);
    EXPECT_EQ(TextOf(GetDlgItem(parent, 300)), "65000");
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(parent, 300)), 300);
    // An id without a control gives 0, not some neighbouring window.
    EXPECT_EQ(GetDlgItem(parent, 301), 0);
}

}  // namespace
