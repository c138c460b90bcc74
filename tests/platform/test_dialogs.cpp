// Modal dialogs from templates, driven by the scripted user: controls made in template order,
// WM_INITDIALOG, the dialog procedure's own radio handling, EN_CHANGE, drop-down lists, the
// owner disabled while the dialog runs, Enter and Escape, unscripted and nested dialogs,
// scripted dialogs among ones that run for real, and where every kind of modal opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

// Several template items share this id, so a lookup by it cannot single out one control. It is
// used just for items that no test addresses.
constexpr UINT kNoId = 0xFFFF;
constexpr DWORD kTab = WS_TABSTOP;

// The order of the rows is part of the tests: 210 is the first row with WS_TABSTOP, and after 251
// the tab stops run 200, 242, 150. Positions and sizes are dialog units of two pixels, so the row
// for 210 at 40, 4 with width 50 lies at pixel 80, 8 and is 100 wide. Moving or reordering rows
// breaks the expected numbers further down.
const DLGITEMTEMPLATE kItems[] = {
    {"STATIC", "Name:", kNoId, SS_LEFT, 4, 4, 30, 8},
    {"EDIT", "", 210, WS_BORDER | kTab, 40, 4, 50, 12},
    {"EDIT", "0", 251, WS_BORDER | ES_READONLY | kTab, 100, 4, 46, 12},
    {"BUTTON", "1", 200, BS_RADIOBUTTON | WS_GROUP | kTab, 4, 20, 20, 10},
    {"BUTTON", "2", 201, BS_RADIOBUTTON, 30, 20, 20, 10},
    {"BUTTON", "Use Spatial Averaging", 242, BS_AUTOCHECKBOX | WS_GROUP | kTab, 60, 20, 90, 10},
    {"COMBOBOX", "", 150, CBS_DROPDOWNLIST | WS_VSCROLL | kTab, 4, 34, 83, 37},
    {"BUTTON", "Load", 192, BS_PUSHBUTTON | kTab, 100, 34, 29, 11},
    {"BUTTON", "Unload", 193, BS_PUSHBUTTON | WS_DISABLED | kTab, 130, 34, 29, 11},
    {"BUTTON", "Filters", kNoId, BS_GROUPBOX, 2, 16, 160, 32},
    {"STATIC", "", kNoId, SS_BLACKRECT, 0, 90, 200, 30},
    {"BUTTON", "OK", 240, BS_DEFPUSHBUTTON | kTab, 100, 60, 25, 14},
    {"BUTTON", "Cancel", 241, BS_PUSHBUTTON | kTab, 140, 60, 25, 14},
};
const DLGITEMTEMPLATE kInnerItems[] = {
    {"EDIT", "", 345, WS_BORDER | kTab, 4, 4, 40, 12},
    {"BUTTON", "OK", 350, BS_DEFPUSHBUTTON | kTab, 4, 20, 25, 14},
};
// The first string is the name that DialogBox looks up and that ShownModals() reports as the
// caption; the window title is reported as the text. Item counts come from std::size, so rows can
// be added to the item arrays freely.
const DLGTEMPLATE kDialogs[] = {
    {"CtlTestDlg", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 10, 10, 200, 120, "Control Test",
     "System", 10, kItems, static_cast<int>(std::size(kItems))},
    {"CtlInnerDlg", DS_MODALFRAME | WS_CAPTION, 20, 20, 80, 40, "Import Response", "System", 10,
     kInnerItems, static_cast<int>(std::size(kInnerItems))},
};
// The 2 is the number of templates in kDialogs and is written by hand, so it has to grow with that
// array.
const RESOURCETABLE kTable{nullptr, 0, nullptr, 0, kDialogs, 2, nullptr, 0, nullptr, 0, nullptr, 0};

// What the test dialog's procedure saw.
struct Seen {
    WPARAM initFocus = 0;
    LPARAM initParam = 0;
    int enChanges = 0;
    int selChanges = 0;
    // Ids of all WM_COMMAND messages in order of arrival, including those that TestProc then
    // leaves unhandled.
    std::vector<UINT> commands;
    // This flag and the next are inputs, not observations. A test sets them in its body before
    // Run(), because SetUp() clears the whole struct.
    bool endInInit = false;
    bool failCheckOnLoad = false;
    // Stays 0 unless the message box is answered with IDOK and the inner dialog then returns its
    // own result.
    int innerResult = 0;
} g_seen;

// Ends with 1 so that the outer procedure can store a value different from the initial 0. Changes
// in edit 345 fall through to FALSE.
BOOL CALLBACK InnerProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && wParam == 350) {
        EndDialog(hDlg, 1);
        return TRUE;
    }
    return FALSE;
}

BOOL CALLBACK TestProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            g_seen.initFocus = wParam;
            g_seen.initParam = lParam;
            // The combo box has no CBS_SORT, so the strings keep this order and index 2 is "Flat
            // Response".
            for (const char* s : {"Butterworth", "Dial-A-Q", "Flat Response"})
                SendDlgItemMessage(hDlg, 150, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
            // Selecting by message sends no CBN_SELCHANGE, which is why the first test counts one
            // change and not two.
            SendDlgItemMessage(hDlg, 150, CB_SETCURSEL, 0, 0);
            // Plain BS_RADIOBUTTON controls do not switch by themselves. This call checks 200 and
            // clears the rest of the range, and the command case for 200 and 201 does the same
            // after a click.
            CheckRadioButton(hDlg, 200, 201, 200);
            if (g_seen.endInInit) EndDialog(hDlg, 5);
            return TRUE;
        case WM_COMMAND:
            g_seen.commands.push_back(wParam);
            switch (wParam) {
                case 200:
                case 201: CheckRadioButton(hDlg, 200, 201, wParam); return TRUE;
                case 210:
                    // The control id fills wParam and the notification code sits in the high word
                    // of lParam, so both have to be checked.
                    if (HIWORD(lParam) == EN_CHANGE) {
                        ++g_seen.enChanges;
                        // As the polar dialog recomputes its read-only fields on every change.
                        char text[16];
                        // The buffer holds 15 characters and the terminator, so the length written
                        // to 251 can never exceed 15. "Mid" gives 3.
                        GetDlgItemText(hDlg, 210, text, sizeof text);
                        // The result goes to 251, not back into 210. A change notice from 251
                        // would land in the default case, so the update cannot set itself off
                        // again.
                        SetDlgItemInt(hDlg, 251, static_cast<UINT>(std::string(text).size()), FALSE);
                    }
                    return TRUE;
                case 150:
                    if (HIWORD(lParam) == CBN_SELCHANGE) ++g_seen.selChanges;
                    return TRUE;
                case 192:
                    // With a throwing assert handler the exception leaves from here, through the
                    // click and the modal loop, up to the caller of Run().
                    QV_ASSERT(!g_seen.failCheckOnLoad);
                    // Both modals open inside this one command, so the click that caused it
                    // returns only after they have closed. Any answer but IDOK skips the inner
                    // dialog, while 193 is enabled either way.
                    if (MessageBox(hDlg, "Are you sure?", "Import Response", MB_OKCANCEL) == IDOK)
                        g_seen.innerResult =
                            DialogBox(PLATFORM_HINSTANCE, "CtlInnerDlg", hDlg, InnerProc);
                    EnableWindow(GetDlgItem(hDlg, 193), TRUE);
                    return TRUE;
                case 240: EndDialog(hDlg, 7); return TRUE;
                // The Cancel button gives 0 and the IDCANCEL command gives IDCANCEL, so a test can
                // tell a click on 241 from Escape.
                case 241: EndDialog(hDlg, 0); return TRUE;
                case IDCANCEL: EndDialog(hDlg, IDCANCEL); return TRUE;
                default: return FALSE;
            }
        default: return FALSE;
    }
}

int g_unscripted = 0;
// Replaces the failing handler in the one test that expects unscripted modals.
void CountUnscripted(const char*) { ++g_unscripted; }
// ADD_FAILURE marks the test as failed but does not leave the function, so the modal can still be
// cancelled and the test can finish.
void FailUnscripted(const char* what) {
    ADD_FAILURE() << "a modal was shown that the test did not script: " << what;
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class Dialogs : public testing::Test {
protected:
    // The resource table is registered once per process, guarded by the static flag, while the
    // window class and the owner are made anew for each test. The globals are cleared here because
    // they outlive the fixture object.
    void SetUp() override {
        static bool registered = false;
        if (!registered) RegisterResources(&kTable);
        registered = true;
        g_seen = Seen{};
        g_unscripted = 0;
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.lpszClassName = "DlgTestOwner";
        ASSERT_NE(RegisterClass(&wc), 0u);
        owner = CreateWindow("DlgTestOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                             480, 0, 0, PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(owner, 0);
    }
    // Puts the failing handler back after every test, so a test that installed CountUnscripted
    // cannot silence the next one.
    void TearDown() override { SetUnscriptedModalHandler(FailUnscripted); }
    // Returns only when the dialog has ended, so scripts have to be queued before the call.
    int Run(LPARAM init = 0) {
        return DialogBoxParam(PLATFORM_HINSTANCE, "CtlTestDlg", owner, TestProc, init);
    }
    static std::string TextOf(HWND hDlg, int id) {
        char buf[64];
        GetDlgItemText(hDlg, id, buf, sizeof buf);
        return buf;
    }
    HWND owner = 0;
};

TEST_F(Dialogs, ScriptFillsEveryKindOfControlAndOkEndsTheDialog) {
    HWND dialog = 0;
    bool ownerEnabled = true, okEnabled = false, unloadEnabled = true;
    RECT nameRect{};
    COLORREF previewPixel = 0, besidePixel = 0;
    // The script runs inside Run(), while the dialog exists. Values needed afterwards are copied
    // into locals captured by reference, because the window and its controls are gone by then.
    ScriptDialog([&](HWND d) {
        dialog = d;
        ownerEnabled = IsWindowEnabled(owner);
        okEnabled = IsWindowEnabled(GetDlgItem(d, 240));
        unloadEnabled = IsWindowEnabled(GetDlgItem(d, 193));
        GetWindowRect(GetDlgItem(d, 210), &nameRect);
        PIXELIMAGE image = GetWindowImage(d);
        previewPixel = image.at(200, 200);  // inside the black rectangle (y 180..240)
        // Row 170 lies between the bottom of the OK button at (60 + 14) * 2 = 148 and the top of
        // the rectangle at 90 * 2 = 180.
        besidePixel = image.at(200, 170);

        ScriptSetText(d, 210, "Mid");
        EXPECT_EQ(TextOf(d, 251), "3");
        ScriptClick(d, 201);
        EXPECT_EQ(IsDlgButtonChecked(d, 200), 0u);
        EXPECT_EQ(IsDlgButtonChecked(d, 201), 1u);
        ScriptClick(d, 242);
        EXPECT_EQ(IsDlgButtonChecked(d, 242), 1u);
        ScriptSelectCombo(d, 150, 2);
        EXPECT_EQ(SendDlgItemMessage(d, 150, CB_GETCURSEL, 0, 0), 2);
        // Has to come last, since this click ends the dialog.
        ScriptClick(d, 240);
    });
    EXPECT_EQ(Run(1234), 7);

    EXPECT_EQ(g_seen.initParam, 1234);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(okEnabled);
    EXPECT_FALSE(unloadEnabled) << "WS_DISABLED in the template";
    // 40, 4 and width 50 in units become 80, 8 and 100 pixels. The dialog's own template position
    // 10, 10 does not enter into it.
    EXPECT_EQ(nameRect.left, 80);
    EXPECT_EQ(nameRect.top, 8);
    EXPECT_EQ(nameRect.right - nameRect.left, 100);
    EXPECT_EQ(previewPixel, RGB(0, 0, 0));
    EXPECT_NE(besidePixel, RGB(0, 0, 0));
    EXPECT_EQ(g_seen.enChanges, 1);
    EXPECT_EQ(g_seen.selChanges, 1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dialog));
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].kind, "DialogBox");
    EXPECT_EQ(ShownModals()[0].caption, "CtlTestDlg");
    EXPECT_EQ(ShownModals()[0].text, "Control Test");
}

TEST_F(Dialogs, InitDialogIsToldTheFirstTabStopControl) {
    HWND first = 0;
    ScriptDialog([&](HWND d) {
        // The handle is taken while the dialog is open and compared later as a plain value. The
        // first row, a STATIC without WS_TABSTOP, is passed over.
        first = GetDlgItem(d, 210);
        ScriptClick(d, 241);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_seen.initFocus, first);
}

TEST_F(Dialogs, MissingTemplateGivesMinusOneAndShowsNothing) {
    // An unknown name and a null name fail alike, before the owner is disabled for good or
    // anything is recorded as shown.
    EXPECT_EQ(DialogBox(PLATFORM_HINSTANCE, "NoSuchDlg", owner, TestProc), -1);
    EXPECT_EQ(DialogBox(PLATFORM_HINSTANCE, nullptr, owner, TestProc), -1);
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, UnscriptedOrUnfinishedDialogIsReportedAndCancelled) {
    SetUnscriptedModalHandler(CountUnscripted);
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(g_unscripted, 1);
    EXPECT_TRUE(IsWindowEnabled(owner));

    // This script returns without ending the dialog, which is reported like a missing script and
    // brings the count to 2.
    ScriptDialog([](HWND d) { ScriptSetText(d, 210, "left open"); });
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(g_unscripted, 2);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, EnterPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
    ScriptDialog([](HWND d) { SimulateKey(GetDlgItem(d, 210), VK_RETURN); });
    EXPECT_EQ(Run(), 7);
    ScriptDialog([](HWND d) {
        // With the focus on 241, Enter presses that button and gives 0, although 240 is the
        // default button and would give 7.
        SetFocus(GetDlgItem(d, 241));
        SimulateKey(GetDlgItem(d, 241), VK_RETURN);
    });
    EXPECT_EQ(Run(), 0);
    ScriptDialog([](HWND d) { SimulateKey(GetDlgItem(d, 210), VK_ESCAPE); });
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(Dialogs, DialogThatEndsWhileItIsSetUpIsNeverShown) {
    // No script is queued, because a dialog that ends during WM_INITDIALOG never gets to use one.
    g_seen.endInInit = true;
    EXPECT_EQ(Run(), 5);
    EXPECT_TRUE(ShownModals().empty());
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, NestedModalsTakeTheirScriptedAnswersInOrder) {
    bool outerEnabledDuringInner = true;
    HWND outer = 0;
    ScriptDialog([&](HWND d) {
        outer = d;
        // Returns after the message box and the inner dialog have both closed, so the next checks
        // see the state left by the whole command.
        ScriptClick(d, 192);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, 193)));
        EXPECT_TRUE(IsWindowEnabled(d)) << "the outer dialog has its input back";
        ScriptClick(d, 240);
    });
    // Answers are used up in the order in which modals open: outer dialog, message box, inner
    // dialog. Swapping these calls would hand an answer to the wrong modal.
    ScriptMessageBoxAnswer(IDOK);
    ScriptDialog([&](HWND inner) {
        outerEnabledDuringInner = IsWindowEnabled(outer);
        ScriptSetText(inner, 345, "200");
        ScriptClick(inner, 350);
    });
    EXPECT_EQ(Run(), 7);
    EXPECT_EQ(g_seen.innerResult, 1);
    EXPECT_FALSE(outerEnabledDuringInner);
    ASSERT_EQ(ShownModals().size(), 3u);
    EXPECT_EQ(ShownModals()[1].kind, "MessageBox");
    EXPECT_EQ(ShownModals()[2].caption, "CtlInnerDlg");
}

TEST_F(Dialogs, ScriptedAndRealModalsTakeTheirTurnsFromOneQueue) {
    // The outer dialog and the box run for real, the inner dialog is scripted.
    ScriptRealModal([](HWND d) {
        ScriptClick(d, 192);
        ScriptClick(d, 240);
    });
    ScriptRealModal([](HWND) { SimulateModalButton(IDOK); });
    ScriptDialog([](HWND inner) { ScriptClick(inner, 350); });
    EXPECT_EQ(Run(), 7);
    EXPECT_EQ(g_seen.innerResult, 1);
    // The list is exact: the inner dialog's click on 350 goes to InnerProc and must not show up
    // here.
    EXPECT_EQ(g_seen.commands, (std::vector<UINT>{192, 240}));
    ASSERT_EQ(ShownModals().size(), 3u);
    EXPECT_EQ(ShownModals()[1].kind, "MessageBox");
    EXPECT_EQ(ShownModals()[2].caption, "CtlInnerDlg");
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(Dialogs, TabFollowsTemplateOrderThroughTabStopsOnly) {
    std::vector<HWND> order;
    ScriptDialog([&](HWND d) {
        SetFocus(GetDlgItem(d, 251));
        PumpMessages();
        // Three steps go from 251 to 200, 242 and 150, which is enough to cross 201 in the middle
        // of the radio group.
        for (int i = 0; i < 3; ++i) {
            SimulateKey(GetFocus(), VK_TAB);
            order.push_back(GetFocus());
        }
        std::vector<HWND> expected{GetDlgItem(d, 200), GetDlgItem(d, 242), GetDlgItem(d, 150)};
        EXPECT_EQ(order, expected) << "201 has no WS_TABSTOP";
        ScriptClick(d, 241);
    });
    EXPECT_EQ(Run(), 0);
}

TEST_F(Dialogs, FailedCheckInAScriptedDialogReachesTheTestAndFreesTheOwner) {
    // Turns a failed QV_ASSERT into a C++ exception, so the test can see whether it passes cleanly
    // through the modal code.
    SetAssertHandler([](const char* message) { throw std::runtime_error(message); });
    g_seen.failCheckOnLoad = true;
    HWND dialog = 0;
    ScriptDialog([&](HWND d) {
        dialog = d;
        ScriptClick(d, 192);
        ADD_FAILURE() << "the failed check should have ended the script";
    });
    EXPECT_THROW(Run(), std::runtime_error);
    // Comes before the remaining checks, so that the throwing handler does not stay installed for
    // later tests.
    SetAssertHandler(nullptr);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(dialog));
}

using qvp::FindWindowObj;
using qvp::OwnerWidget;

// Where each kind of modal opens: its frame on the screen, taken while it is showing.
struct PLACED {
    QRect dialog, box, file;
};
// Queues each script right before the modal it belongs to. Every script first stores the frame and
// then closes its modal, since the geometry can be read only while the window is up.
PLACED OpenEachModal(HWND owner) {
    PLACED at;
    ScriptDialog([&](HWND d) {
        at.dialog = FindWindowObj(d)->frame->frameGeometry();
        ScriptClick(d, 241);
    });
    DialogBox(PLATFORM_HINSTANCE, "CtlTestDlg", owner, TestProc);
    ScriptRealModal([&](HWND) {
        at.box = QApplication::activeModalWidget()->frameGeometry();
        SimulateModalButton(IDOK);
    });
    MessageBox(owner, "Where am I?", "Placement", MB_OK);
    char name[128] = "*.drv";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hwndOwner = owner;
    // Filter entries are pairs of description and pattern, and the list ends with two NULs. The
    // literal's own terminator supplies the second one.
    ofn.lpstrFilter = "Driver Files (*.drv)\0*.drv\0";
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrTitle = "Import Driver";
    ScriptRealModal([&](HWND) {
        at.file = QApplication::activeModalWidget()->frameGeometry();
        // Escape leaves the file dialog without a choice, so no matching file has to exist.
        SimulateModalKey(VK_ESCAPE);
    });
    GetOpenFileName(&ofn);
    return at;
}

TEST_F(Dialogs, EveryModalOpensCentredOnItsOwnerAndStaysOnTheOwnersScreen) {
    const QRect screen = OwnerWidget(owner)->screen()->availableGeometry();
    // Owners: well inside the screen, and hanging over its lower right corner.
    const QPoint Corners[] = {screen.topLeft() + QPoint(40, 30),
                              screen.bottomRight() - QPoint(200, 150)};
    for (const QPoint& corner : Corners) {
        SCOPED_TRACE(std::to_string(corner.x()) + ", " + std::to_string(corner.y()));
        MoveWindow(owner, corner.x(), corner.y(), 640, 480, TRUE);
        // Read after the move, because the expected centre is that of the owner's new frame.
        const QRect around = OwnerWidget(owner)->frameGeometry();
        const PLACED at = OpenEachModal(owner);
        for (const QRect& r : {at.dialog, at.box, at.file}) {
            ASSERT_FALSE(r.isEmpty());
            EXPECT_TRUE(screen.contains(r))
                << r.x() << ", " << r.y() << " " << r.width() << " x " << r.height();
            // With the second corner the 640 x 480 owner reaches past the screen edge. Staying on
            // the screen then wins over centring, so only containment is checked.
            if (screen.contains(around)) {
                // One pixel of slack covers the rounding of centres when widths or heights differ
                // in parity.
                EXPECT_LE(std::abs(r.center().x() - around.center().x()), 1);
                EXPECT_LE(std::abs(r.center().y() - around.center().y()), 1);
            }
        }
    }
    // A box without an owner opens on the program's main window (here the only window).
    MoveWindow(owner, screen.x() + 40, screen.y() + 30, 640, 480, TRUE);
    QRect box;
    ScriptRealModal([&](HWND) {
        box = QApplication::activeModalWidget()->frameGeometry();
        SimulateModalButton(IDOK);
    });
    MessageBox(0, "Where am I?", "Placement", MB_OK);
    EXPECT_LE(std::abs(box.center().x() - OwnerWidget(owner)->frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(box.center().y() - OwnerWidget(owner)->frameGeometry().center().y()), 1);
}

TEST_F(Dialogs, DialogUnitsAreTwoPixels) {
    // Each edge is doubled: 7, 14, 322, 214 become 14, 28, 644, 428. No dialog is needed, hence
    // the handle 0.
    RECT r{7, 14, 322, 214};
    MapDialogRect(0, &r);
    EXPECT_EQ(r.left, 14);
    EXPECT_EQ(r.top, 28);
    EXPECT_EQ(r.right, 644);
    EXPECT_EQ(r.bottom, 428);
}

}  // namespace
