// The help window behind WinHelp: one window, the guide's pages from docs/, links between them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/seams.h"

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

}  // namespace
