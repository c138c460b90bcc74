// The real modal loop that dialogs, message boxes and file dialogs run for a person: the same
// input once through the scripted user and once through the loop gives the same outcome; a quit
// request or the owner's close while a modal is open; where the focus goes when a modal closes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kName = 310, kAsk = 311, kOwnerCheck = 50;

// The order matters: the edit field is the first tab stop and gets the initial focus, and OK is
// the default button that Enter presses from there.
const DLGITEMTEMPLATE kItems[] = {
    {"EDIT", "", kName, WS_BORDER | WS_TABSTOP, 4, 4, 60, 12},
    {"BUTTON", "Ask", kAsk, BS_PUSHBUTTON | WS_TABSTOP, 70, 4, 30, 12},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 4, 24, 30, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 40, 24, 30, 14},
};
const DLGTEMPLATE kDialogs[] = {
    {"ModalLoopDlg", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 10, 10, 110, 44, "Modal Loop",
     "System", 10, kItems, static_cast<int>(std::size(kItems))},
};
const RESOURCETABLE kTable{nullptr, 0, nullptr, 0, kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0};

// What the dialog procedure and the owner saw.
struct Seen {
    // In order of arrival, so that a test can tell the cancel path from a dialog that just
    // vanished.
    std::vector<WPARAM> commands;
    std::string name;       // the name field when OK ended the dialog
    // No button has the id 0, so 0 means that the box never returned.
    int boxAnswer = 0;      // the answer of the box that Ask shows
    int ownerClicks = 0;
    int ownerCloses = 0;
    bool quitOnDestroy = false;  // the owner ends the program as the main window does
    int ownerEnters = 0;         // Enter opens the dialog, as Enter on a driver line does
} g_seen;

BOOL CALLBACK DlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg != WM_COMMAND) return FALSE;
    // Recorded before the switch, so ids the dialog does not handle are listed too.
    g_seen.commands.push_back(wParam);
    switch (wParam) {
        case IDOK: {
            char text[32];
            // Read before the dialog is ended, while the edit field is sure to exist.
            GetDlgItemText(hDlg, kName, text, sizeof text);
            g_seen.name = text;
            // 7 differs from the 0 of a cancel, the -1 of a destroyed dialog and the id of OK
            // itself, so the result shows which way the dialog ended.
            EndDialog(hDlg, 7);
            return TRUE;
        }
        case IDCANCEL: EndDialog(hDlg, 0); return TRUE;  // as the program's dialogs cancel
        case kAsk:
            // The box runs its own loop inside this call, with the dialog as its owner. The
            // dialog's handling of Ask is not finished until the box is answered.
            g_seen.boxAnswer = MessageBox(hDlg, "Replace the response?", "Ask", MB_YESNO);
            return TRUE;
        default: return FALSE;
    }
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_LBUTTONDOWN: ++g_seen.ownerClicks; return 0;
        case WM_KEYDOWN:
            if (w != VK_RETURN) break;
            ++g_seen.ownerEnters;
            // The whole dialog runs inside the handling of this key. Any further Enter that
            // reached the owner meanwhile would enter this case again and open a second dialog.
            DialogBox(PLATFORM_HINSTANCE, "ModalLoopDlg", h, DlgProc);
            return 0;
        // Only counted here; the break leads to the default handling, which destroys the window.
        case WM_CLOSE: ++g_seen.ownerCloses; break;
        case WM_DESTROY:
            // Off unless a test asks for it, so that closing the owner does not leave a quit in
            // the queue.
            if (g_seen.quitOnDestroy) PostQuitMessage(0);
            return 0;
        default: break;
    }
    return DefWindowProc(h, m, w, l);
}

void FailUnscripted(const char* what) {
    ADD_FAILURE() << "a modal was shown that the test did not script: " << what;
}

// The main loop's share: what is waiting up to the quit; its code, or -1 when none came.
int RunToQuit() {
    // Peeking returns at once on an empty queue, so a quit that was lost shows up as -1 instead of
    // a test that hangs. The tests therefore post codes other than -1.
    MSG msg;
    for (int i = 0; i < 1000; ++i) {
        if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) return -1;
        if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
        DispatchMessage(&msg);
    }
    return -1;
}

// A click in the middle of a dialog's control, through the window system's routing.
void ClickControl(HWND hDlg, UINT id) {
    // The rectangle is in screen coordinates, and its middle is passed on as such.
    RECT r;
    GetWindowRect(GetDlgItem(hDlg, id), &r);
    SimulateClickAt(hDlg, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class ModalLoop : public testing::Test {
protected:
    void SetUp() override {
        static bool registered = false;
        if (!registered) RegisterResources(&kTable);
        registered = true;
        // Cleared before the window exists, because the owner's procedure writes to the record.
        g_seen = Seen{};
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.lpszClassName = "ModalLoopOwner";
        ASSERT_NE(RegisterClass(&wc), 0u);
        owner = CreateWindow("ModalLoopOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             640, 480, 0, 0, PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(owner, 0);
        // A child that can take the focus, so that the focus tests have a place in the owner other
        // than the owner itself.
        check = CreateWindow("BUTTON", "Overlay", WS_CHILD | WS_VISIBLE | WS_TABSTOP |
                             BS_AUTOCHECKBOX, 10, 10, 100, 20, owner,
                             reinterpret_cast<HMENU>(kOwnerCheck), PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(check, 0);
        // Messages from creating the windows are handled now, so they do not mix with the input of
        // the test.
        PumpMessages();
    }
    void TearDown() override { SetUnscriptedModalHandler(FailUnscripted); }
    // Gives 7 for OK, 0 for a cancel and -1 when the dialog was destroyed without being ended.
    int Run() { return DialogBox(PLATFORM_HINSTANCE, "ModalLoopDlg", owner, DlgProc); }
    HWND owner = 0;
    HWND check = 0;
};

// ---- Both paths, one recording ------------------------------------------------------------------

TEST_F(ModalLoop, DialogInputGivesTheSameOutcomeScriptedAndThroughTheLoop) {
    struct Case {
        const char* what;
        std::function<void(HWND)> input;
        int result;
        const char* name;
    } cases[] = {
        {"typed name, Enter",
         [](HWND d) {
             // These are key codes, not characters. Without Shift they type lower case, so M, I, D
             // give the expected "mid".
             for (int vk : {'M', 'I', 'D'}) SimulateKey(GetDlgItem(d, kName), vk);
             SimulateKey(GetDlgItem(d, kName), VK_RETURN);
         },
         7, "mid"},
        {"Escape", [](HWND d) { SimulateKey(GetDlgItem(d, kName), VK_ESCAPE); }, 0, ""},
        {"click on Cancel", [](HWND d) { ClickControl(d, IDCANCEL); }, 0, ""},
        {"click on OK", [](HWND d) { ClickControl(d, IDOK); }, 7, ""},
        {"title bar's close button", [](HWND d) { SimulateCloseButton(d); }, 0, ""},
    };
    for (const Case& c : cases) {
        struct Outcome {
            int result;
            std::vector<WPARAM> commands;
            std::string name;
        } outcome[2];
        // Index 0 holds the scripted run and index 1 the one through the real loop; record and
        // list of shown modals are emptied before each.
        for (int real = 0; real < 2; ++real) {
            g_seen = Seen{};
            ClearShownModals();
            if (real) ScriptRealModal(c.input);
            else ScriptDialog(c.input);
            // The order inside the braces matters: a braced list is evaluated from left to right,
            // so the dialog has run before its commands and name are copied.
            outcome[real] = {Run(), g_seen.commands, g_seen.name};
            ASSERT_EQ(ShownModals().size(), 1u) << c.what;
            EXPECT_EQ(ShownModals()[0].caption, "ModalLoopDlg");
            EXPECT_EQ(ShownModals()[0].text, "Modal Loop");
            EXPECT_TRUE(IsWindowEnabled(owner)) << c.what;
        }
        // The loop's outcome is held against fixed values first and the scripted one against the
        // loop's. Comparing only the two with each other would pass if both were wrong alike.
        EXPECT_EQ(outcome[1].result, c.result) << c.what;
        EXPECT_EQ(outcome[1].name, c.name) << c.what;
        EXPECT_EQ(outcome[0].result, outcome[1].result) << c.what;
        EXPECT_EQ(outcome[0].commands, outcome[1].commands) << c.what;
        EXPECT_EQ(outcome[0].name, outcome[1].name) << c.what;
    }
}

TEST_F(ModalLoop, MessageBoxInputGivesTheSameAnswerScriptedAndThroughTheLoop) {
    struct Case {
        UINT style;
        std::function<void(HWND)> input;
        int answer;
    } cases[] = {
        // a click on a button answers with it
        {MB_YESNOCANCEL | MB_ICONQUESTION, [](HWND) { EXPECT_TRUE(SimulateModalButton(IDNO)); },
         IDNO},
        {MB_ABORTRETRYIGNORE, [](HWND) { EXPECT_TRUE(SimulateModalButton(IDRETRY)); }, IDRETRY},
        // Enter takes the default button, the first unless the style names another
        {MB_OK | MB_ICONHAND, [](HWND) { SimulateModalKey(VK_RETURN); }, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, [](HWND) { SimulateModalKey(VK_RETURN); }, IDNO},
        {MB_OKCANCEL | MB_ICONQUESTION, [](HWND) { SimulateModalKey(VK_RETURN); }, IDOK},
        // Escape gives what closing the box gives
        {MB_OKCANCEL, [](HWND) { SimulateModalKey(VK_ESCAPE); }, IDCANCEL},
        // no button of the box answers Yes; the box stays until it is answered
        {MB_OKCANCEL,
         [](HWND) {
             // A button the box does not have is reported as false and leaves the box open, so the
             // next line can still answer it.
             EXPECT_FALSE(SimulateModalButton(IDYES));
             EXPECT_TRUE(SimulateModalButton(IDOK));
         },
         IDOK},
    };
    for (const Case& c : cases) {
        ClearShownModals();
        // The scripted user is given the answer itself, while the loop has to arrive at it from
        // keys or clicks. Both boxes use the same texts and style, and the recorded modals must
        // agree as well.
        ScriptMessageBoxAnswer(c.answer);
        int scripted = MessageBox(owner, "Print in black and white?", "Print Graph", c.style);
        ScriptRealModal(c.input);
        int real = MessageBox(owner, "Print in black and white?", "Print Graph", c.style);
        EXPECT_EQ(real, c.answer) << "style " << c.style;
        EXPECT_EQ(scripted, real) << "style " << c.style;
        ASSERT_EQ(ShownModals().size(), 2u);
        EXPECT_EQ(ShownModals()[0].text, ShownModals()[1].text);
        EXPECT_EQ(ShownModals()[0].style, ShownModals()[1].style);
        EXPECT_TRUE(IsWindowEnabled(owner));
    }
}

// A file dialog set up as the driver import sets its own.
struct OpenDriver {
    char file[256] = "*.drv";
    char title[16] = "";
    OPENFILENAME ofn{};
    // The structure points into this very object: the two buffers and the directory string. It
    // must stay where it is while the structure is in use, as a copy would still point to the old
    // buffers.
    explicit OpenDriver(HWND owner, const std::string& dir) : initialDir(dir) {
        ofn.lStructSize = sizeof(OPENFILENAME);
        ofn.hwndOwner = owner;
        // Pairs of label and pattern, each ended by a null. The literal's own final null adds the
        // second one that closes the list.
        ofn.lpstrFilter = "Driver Files (*.drv)\0*.drv\0All Files (*.*)\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = sizeof title;
        ofn.lpstrInitialDir = initialDir.c_str();
        ofn.lpstrTitle = "Import Driver";
        ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        ofn.lpstrDefExt = "drv";
    }
    std::string initialDir;
};

TEST_F(ModalLoop, FileDialogGivesTheSamePathScriptedAndThroughTheLoop) {
    // The process id keeps test processes that run at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("qv_modal_" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The file has to be there, since the dialog is opened with OFN_FILEMUSTEXIST.
    std::ofstream(dir / "Woofer.drv") << "x\n";

    OpenDriver scripted(owner, dir.string());
    // Given without its extension, while the real dialog below is typed the full name. Both must
    // end in the same path, so the default extension has to be added here.
    ScriptFileDialogPath("Woofer");
    ASSERT_TRUE(GetOpenFileName(&scripted.ofn));

    OpenDriver real(owner, dir.string());
    ScriptRealModal([](HWND) {
        SimulateModalText("Woofer.drv");
        SimulateModalKey(VK_RETURN);
    });
    ASSERT_TRUE(GetOpenFileName(&real.ofn));
    EXPECT_STREQ(real.file, scripted.file);
    EXPECT_STREQ(real.title, "Woofer.drv");
    EXPECT_EQ(real.ofn.nFileOffset, scripted.ofn.nFileOffset);
    EXPECT_EQ(real.ofn.nFileExtension, scripted.ofn.nFileExtension);

    OpenDriver cancelled(owner, dir.string());
    ScriptRealModal([](HWND) { SimulateModalKey(VK_ESCAPE); });
    EXPECT_FALSE(GetOpenFileName(&cancelled.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";
    ASSERT_EQ(ShownModals().size(), 3u);
    EXPECT_EQ(ShownModals()[0].text, ShownModals()[1].text);
    EXPECT_EQ(ShownModals()[0].style, ShownModals()[1].style);
    fs::remove_all(dir);
}

// ---- While a modal is open ----------------------------------------------------------------------

TEST_F(ModalLoop, OwnerTakesNoClickWhileItsModalRuns) {
    // Starts as TRUE, so the check below fails if the callback never runs.
    BOOL enabledDuringBox = TRUE;
    ScriptRealModal([&](HWND) {
        enabledDuringBox = IsWindowEnabled(owner);
        // The click comes before the key that ends the box, so it falls in the time when the owner
        // is disabled.
        SimulateClickAt(owner, 300, 300);
        SimulateModalKey(VK_RETURN);
    });
    EXPECT_EQ(MessageBox(owner, "Are you sure?", "Delete Driver", MB_OKCANCEL), IDOK);
    ScriptRealModal([&](HWND d) {
        SimulateClickAt(owner, 300, 300);
        SimulateKey(GetDlgItem(d, kName), VK_ESCAPE);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(enabledDuringBox) << "a message box disables its owner as a dialog does";
    EXPECT_EQ(g_seen.ownerClicks, 0);
    // The same point once more, now with no modal open. Without this, a click that simply missed
    // the owner would pass the check above.
    SimulateClickAt(owner, 300, 300);
    PumpMessages();
    EXPECT_EQ(g_seen.ownerClicks, 1) << "the owner takes clicks again";
}

// Two Enters typed while the program was busy are both queued for the owner: the first opens
// the dialog, the second must not open another inside it.
TEST_F(ModalLoop, KeysTypedAheadForTheOwnerDoNotReachItWhileItsDialogRuns) {
    PostMessage(owner, WM_KEYDOWN, VK_RETURN, 0);
    PostMessage(owner, WM_KEYDOWN, VK_RETURN, 0);
    ScriptRealModal([&](HWND d) {
        // Handles what is waiting while the dialog is open, which gives the second Enter every
        // chance to reach the owner.
        PumpMessages();
        SimulateKey(GetDlgItem(d, kName), VK_ESCAPE);
    });
    ClearShownModals();
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
    // Dispatches only the first Enter. It returns when the dialog has closed, with the second one
    // having been queued all along.
    DispatchMessage(&msg);
    EXPECT_EQ(g_seen.ownerEnters, 1);
    EXPECT_EQ(ShownModals().size(), 1u);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(ModalLoop, QuitWhileADialogIsOpenCancelsItAndReachesTheMainLoop) {
    HWND dialog = 0;
    ScriptRealModal([&](HWND d) {
        dialog = d;
        // The loop finds the quit and ends the dialog through its Cancel command, giving 0. The
        // code 3 must not be used up by that, so it is read from the queue at the end.
        PostQuitMessage(3);
    });
    EXPECT_EQ(Run(), 0) << "the dialog's own cancel result";
    EXPECT_EQ(g_seen.commands, std::vector<WPARAM>{IDCANCEL}) << "its cancel path ran";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(RunToQuit(), 3) << "the quit is kept for the main loop";
}

TEST_F(ModalLoop, QuitInsideNestedModalsEndsEachOneInnermostFirst) {
    // The first script goes to the dialog, and its click on Ask opens the box that takes the
    // second. The quit is posted in the box, which ends first; then the dialog gets its IDCANCEL,
    // as the order of the commands shows.
    ScriptRealModal([](HWND d) { ClickControl(d, kAsk); });
    ScriptRealModal([](HWND) { PostQuitMessage(4); });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_seen.boxAnswer, IDNO) << "the box gives what closing it gives";
    EXPECT_EQ(g_seen.commands, (std::vector<WPARAM>{kAsk, IDCANCEL}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(RunToQuit(), 4);
}

TEST_F(ModalLoop, ModalShownWhileAQuitIsWaitingEndsAtOnce) {
    PostQuitMessage(5);
    struct Case {
        UINT style;
        int answer;
    } boxes[] = {
        {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_OK, IDOK},
    };
    // The answer is Cancel where the box has that button, No for a Yes/No box and OK where it is
    // the only one.
    for (const Case& c : boxes) {
        // This callback is there to fail: the modal must close before it asks for input.
        ScriptRealModal([](HWND) { ADD_FAILURE() << "no input is taken after a quit"; });
        EXPECT_EQ(MessageBox(owner, "Save before closing?", "Quorvel", c.style), c.answer);
    }
    OpenDriver open(owner, fs::temp_directory_path().string());
    ScriptRealModal([](HWND) { ADD_FAILURE() << "no input is taken after a quit"; });
    EXPECT_FALSE(GetOpenFileName(&open.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    ScriptRealModal([](HWND) { ADD_FAILURE() << "no input is taken after a quit"; });
    EXPECT_EQ(Run(), 0);
    // Four boxes, the file dialog and the dialog make six. The one quit posted at the start ends
    // them all and is still there for the main loop.
    EXPECT_EQ(ShownModals().size(), std::size(boxes) + 2) << "each was shown";
    EXPECT_EQ(RunToQuit(), 5);
}

TEST_F(ModalLoop, OwnersCloseButtonIsOutOfUseWhileItsDialogRuns) {
    ScriptRealModal([&](HWND d) {
        // The dialog has disabled its owner, so the close button does nothing. The press is not
        // saved up either: the count is still 0 after the dialog has gone.
        SimulateCloseButton(owner);
        SimulateKey(GetDlgItem(d, kName), VK_ESCAPE);
    });
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_seen.ownerCloses, 0);
    EXPECT_TRUE(IsWindow(owner));
    SimulateCloseButton(owner);
    PumpMessages();
    EXPECT_EQ(g_seen.ownerCloses, 1) << "closing works again once the dialog has gone";
    EXPECT_FALSE(IsWindow(owner));
}

TEST_F(ModalLoop, OwnerClosedByTheProgramWhileItsDialogRunsTakesTheDialogAlong) {
    g_seen.quitOnDestroy = true;
    HWND dialog = 0;
    ScriptRealModal([&](HWND d) {
        dialog = d;
        // A posted WM_CLOSE reaches the owner even though it is disabled, unlike its close button.
        // The default handling destroys the owner and with it the dialog, which never called
        // EndDialog, hence -1.
        PostMessage(owner, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(Run(), -1) << "a dialog destroyed instead of ended";
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(owner));
    // The owner posts its quit with code 0 while being destroyed, and the dialog's loop must leave
    // it in the queue.
    EXPECT_EQ(RunToQuit(), 0);
}

TEST_F(ModalLoop, FailedCheckInTheInputReachesTheTestAfterTheDialogIsGone) {
    // Turns a failed assertion into an exception, which has to pass out through the running modal
    // to the caller.
    SetAssertHandler([](const char* message) { throw std::runtime_error(message); });
    HWND dialog = 0;
    ScriptRealModal([&](HWND d) {
        dialog = d;
        // The handle of an open dialog is not 0, so this fails on purpose.
        QV_ASSERT(d == 0);
    });
    EXPECT_THROW(Run(), std::runtime_error);
    // Put back before the remaining checks, so that later assertions do not throw.
    SetAssertHandler(nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// ---- Focus after a modal ------------------------------------------------------------------------

TEST_F(ModalLoop, FocusGoesBackToWhereItWasInTheOwner) {
    struct Modal {
        const char* what;
        std::function<void(HWND)> input;  // ends the modal
        std::function<void()> run;
    } modals[] = {
        {"dialog box", [](HWND d) { SimulateKey(GetDlgItem(d, kName), VK_ESCAPE); },
         [this] { Run(); }},
        {"message box", [](HWND) { SimulateModalKey(VK_RETURN); },
         [this] { MessageBox(owner, "The selected driver slot is empty!", "ERROR!", MB_OK); }},
        {"file dialog", [](HWND) { SimulateModalKey(VK_ESCAPE); },
         [this] {
             OpenDriver open(owner, fs::temp_directory_path().string());
             GetOpenFileName(&open.ofn);
         }},
    };
    // Each of the three kinds of modal is run with the focus on the owner and then on its check
    // box, six cases in all.
    for (HWND before : {owner, check}) {
        for (const Modal& m : modals) {
            SetFocus(before);
            PumpMessages();
            ASSERT_EQ(GetFocus(), before);
            // Set to the old focus, so the comparison below fails if the callback never ran.
            HWND during = before;
            ScriptRealModal([&](HWND d) {
                // Read before the input, because the input ends the modal.
                during = GetFocus();
                m.input(d);
            });
            m.run();
            PumpMessages();
            EXPECT_NE(during, before) << m.what << ": the modal has the focus while it runs";
            EXPECT_EQ(GetFocus(), before) << m.what << " closed, focus was on " << before;
        }
    }
}

TEST_F(ModalLoop, FocusGoesBackToTheDialogControlAfterItsBox) {
    // Put on the check box rather than the owner, so that the last check can tell a restored focus
    // from one merely given to the owner.
    SetFocus(check);
    HWND ask = 0, focusInBox = 0, focusAfterBox = 0;
    ScriptRealModal([&](HWND d) {
        EXPECT_EQ(GetFocus(), GetDlgItem(d, kName)) << "the first tab stop";
        ask = GetDlgItem(d, kAsk);
        ClickControl(d, kAsk);  // the click gives the button the focus, then its box shows
        // When this returns, the box has been shown, answered by the second script and closed, so
        // the focus read next is the one after the box.
        PumpMessages();
        focusAfterBox = GetFocus();
        SimulateKey(GetDlgItem(d, kName), VK_ESCAPE);
    });
    ScriptRealModal([&](HWND) {
        focusInBox = GetFocus();
        SimulateModalKey(VK_RETURN);
    });
    EXPECT_EQ(Run(), 0);
    PumpMessages();
    // Enter pressed the default button, the first of Yes and No.
    EXPECT_EQ(g_seen.boxAnswer, IDYES);
    EXPECT_EQ(focusInBox, 0) << "the box, not a window of the program, has the focus";
    EXPECT_EQ(focusAfterBox, ask) << "back on the dialog's button";
    EXPECT_EQ(GetFocus(), check) << "and after the dialog, back in the owner";
}

}  // namespace
