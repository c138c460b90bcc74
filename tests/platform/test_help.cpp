// The help window behind WinHelp: one window, the guide's pages from docs/, links between them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

// Visible help windows of the program.
QList<QWidget*> HelpWindows() {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Quorvel Help") found << w;
    return found;
}

QTextBrowser* Browser() {
    QList<QWidget*> windows = HelpWindows();
    return windows.size() == 1 ? windows[0]->findChild<QTextBrowser*>() : nullptr;
}

// The title of a page of the guide: its first "# " line, so the test follows the guide's text.
QString PageTitle(const char* page) {
    QFile file(QString(QUORVEL_SOURCE_DIR "/docs/") + page);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith("# ")) return line.mid(2);
    }
    return QString();
}

class HelpTest : public testing::Test {
protected:
    void TearDown() override { WinHelp(0, "QUORVEL.HLP", HELP_QUIT, 0); }
};

TEST_F(HelpTest, IndexOpensOneWindowAtTheContentsAndIsRecorded) {
    const QString index = PageTitle("index.md"), helpOnHelp = PageTitle("help-on-help.md");
    ASSERT_FALSE(index.isEmpty());
    ASSERT_FALSE(helpOnHelp.isEmpty());

    EXPECT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
    ASSERT_NE(Browser(), nullptr);
    EXPECT_TRUE(Browser()->toPlainText().contains(index));
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].kind, "Help");
    EXPECT_EQ(ShownModals()[0].caption, "QUORVEL.HLP");
    EXPECT_EQ(ShownModals()[0].text, "index.md");
    EXPECT_EQ(ShownModals()[0].style, UINT(HELP_INDEX));

    EXPECT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_HELPONHELP, 0));
    EXPECT_EQ(HelpWindows().size(), 1) << "help raises its one window";
    ASSERT_NE(Browser(), nullptr);
    EXPECT_TRUE(Browser()->toPlainText().contains(helpOnHelp));
    EXPECT_EQ(ShownModals().back().text, "help-on-help.md");

    Browser()->backward();
    EXPECT_TRUE(Browser()->toPlainText().contains(index));
}

TEST_F(HelpTest, LinksBetweenPagesAreFollowedAsMarkdown) {
    ASSERT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
    QTextBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    // What a click on the link does: the relative name against the page shown.
    browser->setSource(QUrl("help-on-help.md"));
    EXPECT_TRUE(browser->toPlainText().contains(PageTitle("help-on-help.md")));
    EXPECT_FALSE(browser->toPlainText().contains("# ")) << "shown as plain text, not Markdown";
}

TEST_F(HelpTest, QuitClosesTheWindowAndUnknownCommandsFail) {
    ASSERT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
    EXPECT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_QUIT, 0));
    EXPECT_TRUE(HelpWindows().isEmpty());
    EXPECT_EQ(ShownModals().size(), 1u) << "quitting shows nothing";

    EXPECT_FALSE(WinHelp(0, "QUORVEL.HLP", 0x77, 0));
    EXPECT_TRUE(HelpWindows().isEmpty());

    // Opens again after a quit.
    EXPECT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
    EXPECT_EQ(HelpWindows().size(), 1);
}

LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// A main window of the given place on the screen, with the program's menu bar.
class HelpPlaceTest : public HelpTest {
protected:
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.lpszClassName = "HelpOwner";
        ASSERT_NE(RegisterClass(&wc), 0);
        Screen = QGuiApplication::primaryScreen()->availableGeometry();
        if (Screen.width() < 800 || Screen.height() < 560) GTEST_SKIP() << "a screen too small";
    }
    HWND Owner(int x, int width, bool bMenu) {
        const HMENU hMenu = bMenu ? LoadMenu(PLATFORM_HINSTANCE, "MainWndClosedPrjMenu") : 0;
        const HWND h = CreateWindow("HelpOwner", "Owner", WS_OVERLAPPEDWINDOW, x, Screen.top(), width,
                                    Screen.height() * 2 / 3, 0, hMenu, PLATFORM_HINSTANCE, nullptr);
        ShowWindow(h, SW_SHOWNORMAL);
        return h;
    }
    static QWidget* Frame(HWND h) { return qvp::FindWindowObj(h)->frame.data(); }
    QRect Screen;
};

// Right of the main window where the screen has room, else left, else against the screen's
// edge that covers less of it, below its menu bar; a help window already open stays put.
TEST_F(HelpPlaceTest, OpensBesideTheMainWindowAndNeverOverItsMenuBar) {
    const int W = Screen.width();
    const struct {
        const char* What;
        int x, width;
        bool bMenu;
    } Cases[] = {
        {"room on the right", Screen.left(), W - 700, false},
        {"room on the left only", Screen.left() + 700, W - 700, false},
        {"no room, more of it on the right", Screen.left() + W / 10, W - W / 5, true},
        {"no room, more of it on the left", Screen.left() + W / 10, W - W / 10, true},
        {"the whole screen", Screen.left(), W, true},
    };
    for (const auto& c : Cases) {
        SCOPED_TRACE(c.What);
        const HWND hOwner = Owner(c.x, c.width, c.bMenu);
        ASSERT_TRUE(WinHelp(hOwner, "QUORVEL.HLP", HELP_INDEX, 0));
        ASSERT_EQ(HelpWindows().size(), 1);
        const QRect Help = HelpWindows()[0]->frameGeometry(), Main = Frame(hOwner)->frameGeometry();
        EXPECT_TRUE(Screen.contains(Help));
        auto* Bar = qobject_cast<QMainWindow*>(Frame(hOwner))->menuWidget();
        if (c.bMenu) {
            ASSERT_NE(Bar, nullptr);
            EXPECT_FALSE(Help.intersects(QRect(Bar->mapToGlobal(QPoint(0, 0)), Bar->size())));
        }
        if (std::string(c.What) == "room on the right") {
            EXPECT_EQ(Help.left(), Main.right() + 1);
            EXPECT_EQ(Help.top(), Main.top());
        } else if (std::string(c.What) == "room on the left only") {
            EXPECT_EQ(Help.right(), Main.left() - 1);
        } else if (std::string(c.What) == "no room, more of it on the left") {
            EXPECT_EQ(Help.left(), Screen.left()) << "the left edge covers less";
        } else {
            EXPECT_EQ(Help.right(), Screen.right());
        }
        // Asked again while open, it stays where it is (and where the user may have moved it).
        MoveWindow(hOwner, Screen.left() + 5, Screen.top() + 5, 200, 200, TRUE);
        ASSERT_TRUE(WinHelp(hOwner, "QUORVEL.HLP", HELP_HELPONHELP, 0));
        EXPECT_EQ(HelpWindows()[0]->frameGeometry(), Help);
        WinHelp(hOwner, "QUORVEL.HLP", HELP_QUIT, 0);
        DestroyWindow(hOwner);
    }
}

// Esc closes the guide wherever the keyboard is in it; the next Help command opens it again.
TEST_F(HelpTest, EscClosesTheWindow) {
    ASSERT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
    ASSERT_NE(Browser(), nullptr);
    QWidget* Window = HelpWindows()[0];
    for (QWidget* Target : {static_cast<QWidget*>(Browser()), Window}) {
        ASSERT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
        QKeyEvent Press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(Target, &Press);
        EXPECT_TRUE(HelpWindows().isEmpty());
    }
    QKeyEvent Other(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
    ASSERT_TRUE(WinHelp(0, "QUORVEL.HLP", HELP_INDEX, 0));
    QApplication::sendEvent(Browser(), &Other);
    EXPECT_EQ(HelpWindows().size(), 1) << "only Esc itself";
}

}  // namespace
