// The help viewer behind WinHelp: one window of the program showing the user guide in docs/,
// Markdown pages with links between them, and Back, Forward and Contents buttons.
//
// The help file named by the program is only recorded: the guide is the docs folder, the
// installed copy first, else the source tree's, else a short built-in page. The window opens
// beside the window that asked for help, so the guide and the graph can be read side by side,
// and Esc closes it.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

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

constexpr int kHelpWidth = 640;
constexpr int kHelpHeight = 520;

class HelpWindow : public QWidget {
public:
    HelpWindow() : QWidget(nullptr, Qt::Window) {}

protected:
    // Esc closes the guide as it closes a dialog; the page stays for the next Help command.
    // The browser and the buttons leave Esc to their window.
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            hide();
            return;
        }
        QWidget::keyPressEvent(e);
    }
};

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
    auto* window = new HelpWindow;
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
    window->resize(kHelpWidth, kHelpHeight);
    g_window = window;
    g_browser = browser;
}

int Overlap(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : both.width() * both.height();
}

// The help window's frame, of the given size, beside the owner's frame on the screen's free
// area (all in global pixels).
QRect HelpWindowPlace(const QRect& owner, const QRect& menuBar, const QRect& screen, QSize size) {
    size = size.boundedTo(screen.size());
    const int w = size.width(), h = size.height();
    const int top = std::clamp(owner.top(), screen.top(), screen.bottom() + 1 - h);
    if (owner.right() + 1 + w <= screen.right() + 1) return QRect(owner.right() + 1, top, w, h);
    if (owner.left() - w >= screen.left()) return QRect(owner.left() - w, top, w, h);
    // No room on either side: against the screen's right or left edge, whichever covers less
    // of the window (the right on a tie, where the panes are rather than the graph), and below
    // its menu bar, which must stay in reach.
    QRect place(screen.right() + 1 - w, top, w, h);
    const QRect left(screen.left(), top, w, h);
    if (Overlap(left, owner) < Overlap(place, owner)) place = left;
    if (!menuBar.isEmpty() && place.intersects(menuBar)) {
        place.moveTop(menuBar.bottom() + 1);
        if (place.bottom() > screen.bottom()) place.setBottom(screen.bottom());
    }
    return place;
}

// Beside the top-level window of hOwner, as HelpWindowPlace says; where the program has no
// window to put it beside, wherever the window system puts a new window.
void PlaceBeside(HWND hOwner) {
    WindowObj* w = FindWindowObj(hOwner);
    QWidget* owner = w && w->frame ? w->frame->window() : nullptr;
    if (!owner || !owner->isVisible()) return;
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The help window has no frame before it is first shown: it gets the one the owner has.
    const QSize frameExtra = owner->frameGeometry().size() - owner->geometry().size();
    QRect menuBar;
    if (auto* main = qobject_cast<QMainWindow*>(owner))
        if (QWidget* bar = main->menuWidget(); bar && bar->isVisible())
            menuBar = QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QRect place = HelpWindowPlace(owner->frameGeometry(), menuBar,
                                        screen->availableGeometry(),
                                        QSize(kHelpWidth, kHelpHeight) + frameExtra);
    g_window->resize(place.size() - frameExtra);
    // A top-level window's position is its frame's.
    g_window->move(place.topLeft());
}

}  // namespace
}  // namespace qvp

BOOL WinHelp(HWND hWnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD) {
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
    // A window the user has open stays where they put it.
    if (!g_window->isVisible()) PlaceBeside(hWnd);
    ShowPage(page);
    // Not modal: the program goes on while the guide is open.
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
    return TRUE;
}
