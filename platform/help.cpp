// The help viewer behind WinHelp: one window of the program showing the user guide in docs/,
// Markdown pages with links between them, and Back, Forward and Contents buttons.
//
// The help file named by the program is only recorded: the guide is the docs folder, the
// installed copy first, else the source tree's, else a short built-in page.
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/internal.h"

namespace qvp {
namespace {

constexpr const char* kIndexPage = "index.md";
constexpr const char* kHelpOnHelpPage = "help-on-help.md";

const char* const kNotInstalled =
    "# Quorvel Help\n\n"
    "The Quorvel user guide is not installed on this computer.\n";

// The docs folder that holds the guide, or an empty string when neither copy is there.
QString DocsFolder() {
    for (const char* dir : {QUORVEL_DOCS_INSTALL_DIR, QUORVEL_DOCS_SOURCE_DIR}) {
        QString folder = QString::fromUtf8(dir);
        if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(kIndexPage)).isFile())
            return folder;
    }
    return QString();
}

// The one help window; a QPointer so that nothing dangles if Qt deletes it first.
QPointer<QWidget> g_window;
QPointer<QTextBrowser> g_browser;

void ShowPage(const char* page) {
    QString folder = DocsFolder();
    QString path = folder.isEmpty() ? QString() : QDir(folder).filePath(page);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        g_browser->setMarkdown(QString::fromUtf8(kNotInstalled));
        return;
    }
    g_browser->setSource(QUrl::fromLocalFile(path), QTextDocument::MarkdownResource);
}

void MakeWindow() {
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setWindowTitle(QStringLiteral("Quorvel Help"));
    window->setObjectName(QStringLiteral("QuorvelHelp"));
    auto* contents = new QPushButton(QStringLiteral("&Contents"), window);
    auto* back = new QPushButton(QStringLiteral("&Back"), window);
    auto* forward = new QPushButton(QStringLiteral("&Forward"), window);
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(true);
    back->setEnabled(false);
    forward->setEnabled(false);
    QObject::connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QObject::connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    QObject::connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    QObject::connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    QObject::connect(contents, &QPushButton::clicked, browser, [] { ShowPage(kIndexPage); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(buttons);
    layout->addWidget(browser, 1);
    window->resize(640, 520);
    g_window = window;
    g_browser = browser;
}

}  // namespace
}  // namespace qvp

BOOL WinHelp(HWND, LPCSTR lpszHelpFile, UINT fuCommand, DWORD) {
    using namespace qvp;
    const char* page = nullptr;
    switch (fuCommand) {
    case HELP_QUIT:
        if (g_window) {
            g_window->hide();
            g_window->deleteLater();
        }
        g_window.clear();
        g_browser.clear();
        return TRUE;
    case HELP_INDEX:
    case HELP_CONTEXT:  // the guide has no numbered topics: its contents page serves
        page = kIndexPage;
        break;
    case HELP_HELPONHELP:
        page = kHelpOnHelpPage;
        break;
    default:
        return FALSE;
    }
    RecordShownModal("Help", lpszHelpFile ? lpszHelpFile : "", page, fuCommand);
    if (!g_window || !g_browser) MakeWindow();
    ShowPage(page);
    // Not modal: the program goes on while the guide is open.
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return TRUE;
}
