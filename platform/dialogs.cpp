// Modal dialogs from registered templates: the controls in template order, WM_INITDIALOG, the
// owner disabled while the dialog runs and given its focus back after, the modal loop, and the
// scripted user's turn in tests; and where every modal of the layer opens.
#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <string>

#include "platform/internal.h"
#include "platform/placement.h"

namespace qvp {
namespace {

bool Ended(HWND hDlg) {
    WindowObj* w = FindWindowObj(hDlg);
    return !w || !w->isDialog || w->dialogEnded;
}

// Enter and Escape typed in a control would stop at the dialog's client area, which takes
// every key; they are the dialog's own keys, so they go on to its frame (which turns them
// into the default button's or IDCANCEL's command). Enter on a focused push button presses
// that button, as on the original platform.
class DialogKeys : public QObject {
public:
    DialogKeys(HWND hDlg, QObject* parent) : QObject(parent), hDlg_(hDlg) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override {
        if (ev->type() != QEvent::KeyPress) return false;
        auto* ke = static_cast<QKeyEvent*>(ev);
        int key = ke->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
        WindowObj* dlg = FindWindowObj(hDlg_);
        if (!dlg || !dlg->frame) return false;
        if (key != Qt::Key_Escape) {
            auto* push = qobject_cast<QPushButton*>(dlg->frame->focusWidget());
            WindowObj* c = push ? FindWindowObj(WindowOfWidget(push)) : nullptr;
            if (c && c->parent == hDlg_ && c->frame == push && push->isEnabled()) {
                push->click();
                return true;
            }
        }
        QCoreApplication::sendEvent(dlg->frame, ev);
        return true;
    }

private:
    HWND hDlg_;
};

// Removes the dialog, also when a script throws.
struct DialogRun {
    HWND hDlg = 0;
    ~DialogRun() {
        if (IsWindow(hDlg)) DestroyWindow(hDlg);
    }
};

// A quit request ends the dialog the way Escape would, so its procedure's own cancel path runs;
// a procedure that stays open even so is ended with IDCANCEL.
void CancelDialog(HWND hDlg) {
    if (Ended(hDlg)) return;
    SendMessage(hDlg, WM_COMMAND, IDCANCEL, 0);
    if (!Ended(hDlg)) EndDialog(hDlg, IDCANCEL);
}

// Where the focus may go back to: a live, shown window that takes input.
bool CanTakeFocus(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w && !w->destroying && w->client && IsWindowVisible(hwnd) &&
           IsWindowEnabled(TopLevelOf(hwnd)) && (!w->frame || w->frame->isEnabled());
}

// The program's main window: the first shown top-level window it made.
QWidget* MainFrame() {
    QWidget* main = nullptr;
    ForEachObject([&](HANDLE, Object* o) {
        if (main || o->kind != Kind::Window) return;
        auto* w = static_cast<WindowObj*>(o);
        if (!w->isDialog && !w->isControl && !(w->style & WS_CHILD) && w->frame &&
            w->frame->isWindow() && w->frame->isVisible())
            main = w->frame;
    });
    return main;
}

}  // namespace

void CentreOnOwner(QWidget* window, HWND owner) {
    if (!window) return;
    QWidget* around = owner ? OwnerWidget(owner) : nullptr;
    if (!around || !around->isVisible() || around == window) around = MainFrame();
    if (around == window) around = nullptr;
    QScreen* screen = around ? around->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    const QRect on = around ? around->frameGeometry() : avail;
    // A window may get its frame from the window system only once it is on the screen: until
    // then its frame is taken to be as wide as the shown owner's.
    QSize size = window->frameGeometry().size();
    if (around && size == window->size())
        size += around->frameGeometry().size() - around->geometry().size();
    QPoint topLeft = on.center() - QPoint(size.width() / 2, size.height() / 2);
    // Right and bottom edges first, so that a window larger than the screen keeps its title
    // bar and its top left corner on it.
    topLeft.setX(std::min(topLeft.x(), avail.x() + avail.width() - size.width()));
    topLeft.setY(std::min(topLeft.y(), avail.y() + avail.height() - size.height()));
    topLeft.setX(std::max(topLeft.x(), avail.x()));
    topLeft.setY(std::max(topLeft.y(), avail.y()));
    window->move(topLeft);
}

ModalOwner::ModalOwner(HWND ownerWindow)
    : owner(ownerWindow), topLevel(ownerWindow ? TopLevelOf(ownerWindow) : 0), focus(GetFocus()) {}

void ModalOwner::Disable() {
    if (topLevel && !reenable) reenable = !EnableWindow(topLevel, FALSE);
}

// As on the original platform the owner is enabled before the focus is given back, and the
// focus returns to where it was in the owner's window; Qt on its own would leave it to the
// window system, which may give it to no window of the program at all.
ModalOwner::~ModalOwner() {
    if (reenable && IsWindow(topLevel)) EnableWindow(topLevel, TRUE);
    if (focus && CanTakeFocus(focus) && (!topLevel || TopLevelOf(focus) == topLevel))
        SetFocus(focus);
    else if (owner && CanTakeFocus(owner))
        SetFocus(owner);
}

}  // namespace qvp

using namespace qvp;

int DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    return DialogBoxParam(hInstance, lpszTemplate, hwndOwner, dlgprc, 0);
}

int DialogBoxParam(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc,
                   LPARAM lParamInit) {
    if (!lpszTemplate || IS_INTRESOURCE(lpszTemplate)) return -1;
    const DLGTEMPLATE* tmpl = FindDialogTemplate(lpszTemplate);
    if (!tmpl || tmpl->cItems < 0 || (tmpl->cItems > 0 && !tmpl->items)) return -1;
    const std::string name = lpszTemplate;

    // Declared first, so the owner gets its input and focus back after the dialog is gone.
    ModalOwner owner(hwndOwner);
    DialogRun run;
    run.hDlg = CreateDialogWindow(tmpl, hwndOwner, dlgprc);
    if (!run.hDlg) return -1;
    HWND hDlg = run.hDlg;

    HWND firstTabStop = 0;
    for (int i = 0; i < tmpl->cItems; ++i) {
        const DLGITEMTEMPLATE& item = tmpl->items[i];
        if (!item.lpszClass) return -1;
        RECT r{item.x, item.y, static_cast<int16_t>(item.x + item.cx),
               static_cast<int16_t>(item.y + item.cy)};
        MapDialogRect(hDlg, &r);
        HWND h = CreateWindow(item.lpszClass, item.lpszText ? item.lpszText : "",
                              item.style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, hDlg, static_cast<HMENU>(item.id), hInstance,
                              nullptr);
        if (!h) return -1;
        if (!firstTabStop && (item.style & WS_TABSTOP) && !(item.style & WS_DISABLED))
            firstTabStop = h;
    }
    if (WindowObj* dlg = FindWindowObj(hDlg); dlg && dlg->client)
        dlg->client->installEventFilter(new DialogKeys(hDlg, dlg->client));

    // The owner takes no input while the dialog runs (the top-level window, for a child).
    owner.Disable();

    if (SendMessage(hDlg, WM_INITDIALOG, firstTabStop, lParamInit) && IsWindow(firstTabStop))
        SetFocus(firstTabStop);

    // A dialog that ended itself while it was set up is never shown.
    if (!Ended(hDlg)) {
        WindowObj* dlg = FindWindowObj(hDlg);
        CentreOnOwner(dlg->frame, hwndOwner);
        ShowWindow(hDlg, SW_SHOWNORMAL);
        RecordShownModal("DialogBox", name, dlg->text, 0);
        RealModal real;
        if (real.Take(("dialog box \"" + name + "\"").c_str())) {
            real.Arm(hDlg, [hDlg] { CancelDialog(hDlg); });
            if (!RunModalLoop([hDlg] { return Ended(hDlg); })) CancelDialog(hDlg);
            real.Finish();
        } else {
            ScriptEntry entry;
            if (TakeScript(ScriptKind::Dialog, name.c_str(), &entry)) {
                if (entry.dialogScript) entry.dialogScript(hDlg);
                PumpMessages();
                if (!Ended(hDlg)) {
                    ReportUnscripted(("dialog box \"" + name +
                                      "\" was still open when its script had run")
                                         .c_str());
                    EndDialog(hDlg, IDCANCEL);
                }
            } else {
                EndDialog(hDlg, IDCANCEL);
            }
        }
    }
    WindowObj* dlg = FindWindowObj(hDlg);
    // A dialog destroyed by its own procedure instead of ended gives the failure result.
    return dlg && dlg->isDialog && dlg->dialogEnded ? dlg->dialogResult : -1;
}

void EndDialog(HWND hdlg, int nResult) {
    WindowObj* w = FindWindowObj(hdlg);
    if (!w || !w->isDialog) return;
    w->dialogEnded = true;
    w->dialogResult = nResult;
    // A modal loop asleep in Qt's event wait must look at the flag again.
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}
