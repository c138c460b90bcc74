// Window classes and windows: top-level frames with a menu bar, child windows with a title
// bar inside their parent, dialogs; each client area shows a persistent backing image and
// turns Qt's input into posted messages.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWindow>
#include <map>
#include <new>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace qvp {
namespace {

constexpr int kChildCaptionHeight = 18;
const char* const kHwndProperty = "qv_hwnd";

struct ClassInfo {
    WNDCLASS wc;
    std::string name;
    std::string menuName;
};

std::map<std::string, ClassInfo>& Classes() {
    static std::map<std::string, ClassInfo> classes;
    return classes;
}

HWND g_capture = 0;

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

QColor ClassBrushColor(const WindowObj* w) {
    QColor c = w->classBrush ? BrushColor(w->classBrush) : QColor();
    return c.isValid() ? c : QColor(Qt::white);
}

void MarkWidget(QWidget* widget, HWND hwnd) { widget->setProperty(kHwndProperty, int(hwnd)); }

// Mouse keys and modifiers as the MK_ flags of a mouse message's wParam.
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    WPARAM f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// A mouse message for hwnd at a point of widget `from`; while a window has the capture,
// the message goes to it in its own client coordinates.
void PostMouse(HWND hwnd, QWidget* from, UINT msg, const QPointF& pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
    HWND target = hwnd;
    QPoint p = pos.toPoint();
    if (g_capture && g_capture != hwnd) {
        if (QWidget* cap = ClientWidget(g_capture)) {
            p = cap->mapFromGlobal(from->mapToGlobal(p));
            target = g_capture;
        }
    }
    PostInputMessage(target, msg, MouseKeyFlags(buttons, mods),
                     MAKELPARAM(static_cast<int16_t>(p.x()), static_cast<int16_t>(p.y())), mods);
}

// The client area of every window that is not a built-in control.
class ClientArea : public QWidget {
public:
    ClientArea(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        MarkWidget(this, hwnd);
        setMouseTracking(true);
        // A child window never takes the keyboard by being clicked, as on the original
        // platform: the main window keeps its keys unless the program calls SetFocus.
        setFocusPolicy(parent && parent->isWindow() ? Qt::StrongFocus : Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        WindowObj* w = FindWindowObj(hwnd_);
        if (!w || w->backing.isNull()) return;
        QPainter p(this);
        // The picture holds the device pixel ratio of pixels per client pixel.
        const qreal r = w->backing.devicePixelRatio();
        p.drawImage(QRectF(e->rect()), w->backing, QRectF(QPointF(e->rect().topLeft()) * r, QSizeF(e->rect().size()) * r));
    }
    void resizeEvent(QResizeEvent*) override { SyncClientSize(hwnd_, false); }
    // Shown on a screen, or moved to one of another density: the picture is made again at its
    // ratio (its size follows the resize events alone).
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ScreenChangeInternal || e->type() == QEvent::Show) SyncClientRatio(hwnd_);
        return QWidget::event(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        UINT m = e->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            PostMouse(hwnd_, this, m, e->position(), e->buttons(), e->modifiers());
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        WindowObj* w = FindWindowObj(hwnd_);
        bool dbl = w && (w->classStyle & CS_DBLCLKS);
        UINT m;
        if (e->button() == Qt::LeftButton) m = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
        else if (e->button() == Qt::RightButton) m = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        else return;
        PostMouse(hwnd_, this, m, e->position(), e->buttons(), e->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        UINT m = e->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton)
            PostMouse(hwnd_, this, m, e->position(), e->buttons(), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        MouseMovedOverWindow(hwnd_);
        PostMouse(hwnd_, this, WM_MOUSEMOVE, e->position(), e->buttons(), e->modifiers());
    }
    // Keys are posted by the application's key routing (KeyRoutingApplication); accepting
    // them here keeps Qt from handing them on to the parent window.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void keyReleaseEvent(QKeyEvent* e) override { e->accept(); }

private:
    HWND hwnd_;

public:
    static void SyncClientSize(HWND hwnd, bool sendNow);
    static void SyncClientRatio(HWND hwnd);
};

void PostOrSend(bool sendNow, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (sendNow) SendMessage(hwnd, msg, wParam, lParam);
    else PostMessage(hwnd, msg, wParam, lParam);
}

// Keeps the backing image the size of the client area at the screen's device pixel ratio: old
// pixels stay, new ones take the class brush; a class with CS_HREDRAW/CS_VREDRAW is repainted
// whole, and so is every window whose ratio changed (another screen).
void ClientArea::SyncClientSize(HWND hwnd, bool sendNow) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->client || w->isControl) return;
    QSize size = w->client->size();
    const qreal ratio = BackingRatioOf(w->client, w->backing);
    const bool ratioChanged = !w->backing.isNull() && w->backing.devicePixelRatio() != ratio;
    if (!w->backing.isNull() && DeviceSizeOf(w->backing) == size && !ratioChanged) return;
    QSize old = DeviceSizeOf(w->backing);
    FitPicture(w->backing, size, ratio, ClassBrushColor(w));
    if (ratioChanged) {
        InvalidateRect(hwnd, nullptr, TRUE);
        w->client->update();
    }
    if (old.isValid() && !old.isEmpty() && old != size) {
        bool redrawAll = (w->classStyle & CS_HREDRAW && old.width() != size.width()) ||
                         (w->classStyle & CS_VREDRAW && old.height() != size.height());
        if (redrawAll) InvalidateRect(hwnd, nullptr, TRUE);
        PostOrSend(sendNow, hwnd, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
    }
}

// Keeps the backing image at the device pixel ratio of the screen showing the window, at the
// size it has; a window whose ratio changed is repainted whole.
void ClientArea::SyncClientRatio(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->client || w->isControl || w->backing.isNull()) return;
    if (FitPicture(w->backing, DeviceSizeOf(w->backing), BackingRatioOf(w->client, w->backing), ClassBrushColor(w))) {
        InvalidateRect(hwnd, nullptr, TRUE);
        w->client->update();
    }
}

// A child window's title bar: draggable; the window moves when the drag ends and is told
// with WM_MOVE, as a title-bar drag ends on the original platform.
class TitleBar : public QWidget {
public:
    TitleBar(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {}
    QString title;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Highlight));
        p.setPen(palette().color(QPalette::HighlightedText));
        p.drawText(rect(), Qt::AlignCenter, title);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        dragging_ = true;
        grabOffset_ = e->globalPosition().toPoint() - parentWidget()->pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (dragging_) parentWidget()->move(e->globalPosition().toPoint() - grabOffset_);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!dragging_ || e->button() != Qt::LeftButton) return;
        dragging_ = false;
        WindowObj* w = FindWindowObj(hwnd_);
        if (!w || !w->client) return;
        QPoint c = w->client->mapTo(w->client->window(), QPoint(0, 0));
        if (QWidget* parentClient = ClientWidget(w->parent))
            c = w->client->mapTo(parentClient, QPoint(0, 0));
        PostMessage(hwnd_, WM_MOVE, 0,
                    MAKELPARAM(static_cast<int16_t>(c.x()), static_cast<int16_t>(c.y())));
    }

private:
    HWND hwnd_;
    bool dragging_ = false;
    QPoint grabOffset_;
};

// A child window with a title bar and/or a border around its client area. The client lies in
// a view that shows the part the frame has room for: with no smallest client size set the
// client is the view, as on the original platform; with one (SetScrollClientMin) the client
// never gets smaller than it, and scroll bars inside the frame move it under the view, the way
// WS_HSCROLL / WS_VSCROLL bars scroll a window's contents. The client's own coordinates (its
// mouse positions, its drawing) do not change with scrolling.
class ChildFrame : public QFrame {
public:
    ChildFrame(HWND hwnd, QWidget* parent, bool caption) : QFrame(parent) {
        MarkWidget(this, hwnd);
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        if (caption) bar = new TitleBar(hwnd, this);
        view = new QWidget(this);
        client = new ClientArea(hwnd, view);
        for (QScrollBar** sb : {&hbar, &vbar}) {
            *sb = new QScrollBar(sb == &hbar ? Qt::Horizontal : Qt::Vertical, this);
            // Clicking a bar must not take the keys from the main window, as no click on a
            // child window does.
            (*sb)->setFocusPolicy(Qt::NoFocus);
            (*sb)->hide();
            QObject::connect(*sb, &QScrollBar::valueChanged, view, [this] { PlaceClient(); });
        }
    }
    void LayoutInside() {
        int b = 1;
        int cap = bar ? kChildCaptionHeight : 0;
        if (bar) bar->setGeometry(b, b, std::max(0, width() - 2 * b), cap);
        const QRect area(b, b + cap, std::max(0, width() - 2 * b), std::max(0, height() - 2 * b - cap));
        // A bar takes room from the other direction, which may then need its bar too.
        const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        bool needH = minClient.width() > area.width();
        bool needV = minClient.height() > area.height();
        if (needH && !needV) needV = minClient.height() > area.height() - extent;
        if (needV && !needH) needH = minClient.width() > area.width() - extent;
        const int vw = std::max(0, area.width() - (needV ? extent : 0));
        const int vh = std::max(0, area.height() - (needH ? extent : 0));
        const QSize size(std::max(vw, minClient.width()), std::max(vh, minClient.height()));
        laying_ = true;
        view->setGeometry(area.x(), area.y(), vw, vh);
        client->resize(size);
        hbar->setRange(0, size.width() - vw);
        hbar->setPageStep(std::max(1, vw));
        hbar->setSingleStep(kScrollStep);
        hbar->setGeometry(area.x(), area.y() + vh, vw, extent);
        hbar->setVisible(needH);
        vbar->setRange(0, size.height() - vh);
        vbar->setPageStep(std::max(1, vh));
        vbar->setSingleStep(kScrollStep);
        vbar->setGeometry(area.x() + vw, area.y(), extent, vh);
        vbar->setVisible(needV);
        laying_ = false;
        PlaceClient();
    }
    void PlaceClient() {
        if (!laying_) client->move(-hbar->value(), -vbar->value());
    }
    QScrollBar* Bar(int nBar) const { return nBar == SB_HORZ ? hbar : nBar == SB_VERT ? vbar : nullptr; }
    TitleBar* bar = nullptr;
    QWidget* view = nullptr;
    ClientArea* client = nullptr;
    QScrollBar* hbar = nullptr;
    QScrollBar* vbar = nullptr;
    QSize minClient;  // 0 x 0: the client is the view

protected:
    void resizeEvent(QResizeEvent*) override { LayoutInside(); }
    // The wheel over the client scrolls what is hidden, the vertical way first.
    void wheelEvent(QWheelEvent* e) override {
        QScrollBar* sb = vbar->isVisible() ? vbar : hbar->isVisible() ? hbar : nullptr;
        if (sb) QCoreApplication::sendEvent(sb, e);
        else e->ignore();
    }

private:
    static constexpr int kScrollStep = 16;  // pixels per arrow click, about a driver line
    bool laying_ = false;
};

// The frame of a top-level window: closing it asks the program (WM_CLOSE) instead of
// closing at once.
class TopFrame : public QMainWindow {
public:
    explicit TopFrame(HWND hwnd) : hwnd_(hwnd) { MarkWidget(this, hwnd); }

protected:
    // A window that a modal it owns disables keeps its close button out of use, as on the
    // original platform: closing it would destroy the modal's owner under the modal.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (FindWindowObj(hwnd_) && IsWindowEnabled(hwnd_)) PostMessage(hwnd_, WM_CLOSE, 0, 0);
    }

private:
    HWND hwnd_;
};

// The frame of a dialog: Enter, Escape and the close button become the dialog's commands.
class DialogFrame : public QWidget {
public:
    DialogFrame(HWND hwnd, QWidget* owner) : QWidget(owner, Qt::Dialog), hwnd_(hwnd) {
        MarkWidget(this, hwnd);
    }

protected:
    // Disabled while a nested modal runs: see TopFrame.
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        if (FindWindowObj(hwnd_) && IsWindowEnabled(hwnd_)) PostMessage(hwnd_, WM_CLOSE, 0, 0);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            HWND def = 0;
            ForEachObject([&](HANDLE h, Object* o) {
                if (def || o->kind != Kind::Window) return;
                auto* c = static_cast<WindowObj*>(o);
                if (c->parent == hwnd_ && c->isControl && Lower(c->className) == "button" &&
                    (c->style & 0x0F) == BS_DEFPUSHBUTTON && c->frame && c->frame->isEnabled())
                    def = h;
            });
            UINT id = def ? FindWindowObj(def)->id : IDOK;
            PostMessage(hwnd_, WM_COMMAND, id, MAKELPARAM(def, BN_CLICKED));
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            PostMessage(hwnd_, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        QWidget::keyPressEvent(e);
    }
    // A dialog that may be resized (WS_THICKFRAME) keeps its client the size of the frame;
    // the client tells the procedure with WM_SIZE.
    void resizeEvent(QResizeEvent*) override {
        if (WindowObj* w = FindWindowObj(hwnd_); w && w->client) w->client->resize(size());
    }

private:
    HWND hwnd_;
};

LPARAM KeyLParam(const QKeyEvent* e, bool up) {
    DWORD l = 1;  // repeat count
    l |= (static_cast<DWORD>(e->nativeScanCode()) & 0xFF) << 16;
    if (e->isAutoRepeat() || up) l |= 1u << 30;
    if (up) l |= 1u << 31;
    if (e->modifiers() & Qt::AltModifier) l |= 1u << 29;
    return static_cast<LPARAM>(l);
}

// Posts a key press or release on one of the program's windows or controls as WM_KEYDOWN or
// WM_KEYUP (WM_SYSKEY... with Alt) to the window the widget stands for, so the message loop's
// accelerators see keys wherever the focus is. Qt's own dialogs stand for no window: their
// keys stay with them. Controls still get the key natively; client areas swallow it.
void PostKeyOf(QWidget* widget, const QKeyEvent* ke) {
    HWND hwnd = WindowOfWidget(widget);
    if (!hwnd) return;
    int vk = VirtualKeyOf(ke->key());
    if (!vk) return;
    bool up = ke->type() == QEvent::KeyRelease;
    bool alt = ke->modifiers() & Qt::AltModifier;
    UINT msg = up ? (alt ? WM_SYSKEYUP : WM_KEYUP) : (alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
    PostKeyMessage(hwnd, msg, static_cast<WPARAM>(vk), KeyLParam(ke, up), ke->modifiers(),
                   up ? QString() : ke->text());
}

// Key deliveries under way, innermost last: the event and whether its key has been posted.
struct KeyDelivery {
    const QEvent* event;
    bool posted;
};
std::vector<KeyDelivery> g_keyDeliveries;

// Every key is posted once, at the first widget it is delivered to. What this relies on in Qt:
// - notify(receiver, event) runs once for each delivery of a key event; a key the receiver
//   ignores travels on to its parent widgets inside that same call (QApplication's propagation
//   loop calls the parents' handlers and the application's event filters directly, never
//   notify). An event filter sees every step of that walk and cannot tell a parent's turn from
//   a new key; notify sees the start of each delivery only.
// - A key from the window system goes first to the top-level QWindow, which hands it on to the
//   focus widget (or the keyboard grabber, or the popup) by a nested delivery: Qt 6 passes the
//   same event object (a copy would simply be a delivery of its own). A handler may also send
//   the key it is handling on to another widget (a dialog's Enter and Escape go on to its
//   frame). Such nested deliveries happen while the outer one is under way, so the event is
//   alive and no other event can share its address: it is recognised on the stack of
//   deliveries under way, never against an event that has gone.
class KeyRoutingApplication : public QApplication {
public:
    KeyRoutingApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* ev) override {
        if (!ev || (ev->type() != QEvent::KeyPress && ev->type() != QEvent::KeyRelease))
            return QApplication::notify(receiver, ev);
        bool posted = false;
        for (const KeyDelivery& d : g_keyDeliveries) posted |= d.event == ev && d.posted;
        // A QWindow only hands the key on; the widget it chooses is where the key is posted.
        if (!posted && receiver && receiver->isWidgetType()) {
            PostKeyOf(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(ev));
            posted = true;
        }
        g_keyDeliveries.push_back({ev, posted});
        struct Pop {
            ~Pop() { g_keyDeliveries.pop_back(); }
        } pop;
        return QApplication::notify(receiver, ev);
    }
};

QPoint ClientOriginInParent(const WindowObj* w) {
    if (!w->client) return QPoint();
    if (QWidget* parentClient = ClientWidget(w->parent))
        return w->client->mapTo(parentClient->window(), QPoint(0, 0)) -
               parentClient->mapTo(parentClient->window(), QPoint(0, 0));
    return w->client->mapToGlobal(QPoint(0, 0));
}

void ApplyText(WindowObj* w) {
    QString t = QString::fromLatin1(w->text.c_str());
    if (!w->frame) return;
    if (auto* cf = dynamic_cast<ChildFrame*>(w->frame.data())) {
        if (cf->bar) {
            cf->bar->title = t;
            cf->bar->update();
        }
    } else if (w->frame->isWindow()) {
        w->frame->setWindowTitle(t);
    }
}

// Default dialog handling when the dialog procedure returns FALSE.
LRESULT DefDialogHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostMessage(hwnd, WM_COMMAND, IDCANCEL, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---- Shared internals ---------------------------------------------------------------------------

WindowObj* FindWindowObj(HWND hwnd) { return Find<WindowObj>(hwnd); }

QApplication* NewApplication(int& argc, char** argv) { return new KeyRoutingApplication(argc, argv); }

QWidget* ClientWidget(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w ? w->client.data() : nullptr;
}

void BackingChanged(HWND hwnd, const QRect& deviceRect) {
    WindowObj* w = FindWindowObj(hwnd);
    if (w && w->client) w->client->update(deviceRect);
}

HWND TopLevelOf(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        WindowObj* p = FindWindowObj(w->parent);
        if (!p) break;
        hwnd = w->parent;
        w = p;
    }
    return w ? hwnd : 0;
}

LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return 0;
    if (w->isDialog) {
        BOOL handled = w->dlgProc ? w->dlgProc(hwnd, msg, wParam, lParam) : FALSE;
        if (handled) return handled;
        if (!FindWindowObj(hwnd)) return 0;
        return DefDialogHandling(hwnd, msg, wParam, lParam);
    }
    if (!w->proc) return DefWindowProc(hwnd, msg, wParam, lParam);
    return w->proc(hwnd, msg, wParam, lParam);
}

QWidget* OwnerWidget(HWND hwnd) {
    WindowObj* w = FindWindowObj(TopLevelOf(hwnd));
    return w ? w->frame.data() : nullptr;
}

HWND WindowOfWidget(const QWidget* widget) {
    for (const QWidget* p = widget; p; p = p->parentWidget()) {
        QVariant v = p->property(kHwndProperty);
        if (v.isValid()) {
            HWND h = static_cast<HWND>(v.toInt());
            return FindWindowObj(h) ? h : 0;
        }
        // Qt's own dialogs (file dialogs, message boxes) sit on the program's windows but are
        // not part of them: their keys must not reach the window below.
        if (p->isWindow()) return 0;
    }
    return 0;
}

HWND CreateDialogWindow(const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc) {
    if (!tmpl) return 0;
    auto obj = std::make_unique<WindowObj>();
    WindowObj* w = obj.get();
    HWND hwnd = AddObject(std::move(obj));
    if (!hwnd) return 0;
    w->hwnd = hwnd;
    w->className = "#32770";
    w->isDialog = true;
    w->dlgProc = proc;
    w->style = tmpl->style;
    w->parent = owner;
    w->instance = PLATFORM_HINSTANCE;
    w->text = tmpl->lpszCaption ? tmpl->lpszCaption : "";
    auto* frame = new DialogFrame(hwnd, OwnerWidget(owner));
    frame->setWindowModality(Qt::ApplicationModal);
    auto* client = new ClientArea(hwnd, frame);
    client->setFocusPolicy(Qt::NoFocus);
    RECT r{0, 0, tmpl->cx, tmpl->cy};
    MapDialogRect(hwnd, &r);
    // The template's size is the smallest a sizeable dialog gets; any other keeps it.
    if (tmpl->style & WS_THICKFRAME) {
        frame->setMinimumSize(r.right, r.bottom);
        frame->resize(r.right, r.bottom);
    } else {
        frame->setFixedSize(r.right, r.bottom);
    }
    client->setGeometry(0, 0, r.right, r.bottom);
    w->frame = frame;
    w->client = client;
    QColor face = frame->palette().color(QPalette::Window);
    w->classBrush = CreateSolidBrush(ColorRefOf(face));
    ClientArea::SyncClientSize(hwnd, true);
    ApplyText(w);
    return hwnd;
}

}  // namespace qvp

using namespace qvp;

// ---- Classes ------------------------------------------------------------------------------------------

UINT RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string key = Lower(wc->lpszClassName);
    if (Classes().count(key) || IsBuiltInClass(key)) return 0;
    ClassInfo info{*wc, wc->lpszClassName, wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)
                                               ? wc->lpszMenuName
                                               : ""};
    info.wc.lpszClassName = nullptr;
    info.wc.lpszMenuName = nullptr;
    Classes().emplace(key, info);
    return static_cast<UINT>(0xC000 + Classes().size());
}

BOOL IsClassRegistered(LPCSTR name) { return name && Classes().count(Lower(name)) ? TRUE : FALSE; }

// ---- Windows ----------------------------------------------------------------------------------------------

HWND CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance,
                  LPVOID lpParam) {
    if (!lpszClassName) return 0;
    std::string key = Lower(lpszClassName);
    bool builtIn = IsBuiltInClass(key);
    auto cls = Classes().find(key);
    if (!builtIn && cls == Classes().end()) return 0;
    bool child = (dwStyle & WS_CHILD) != 0;
    if (child && !FindWindowObj(hwndParent)) return 0;

    auto obj = std::make_unique<WindowObj>();
    WindowObj* w = obj.get();
    HWND hwnd = AddObject(std::move(obj));
    if (!hwnd) return 0;
    w->hwnd = hwnd;
    w->className = lpszClassName;
    w->style = dwStyle;
    w->parent = hwndParent;
    w->instance = hInstance;
    w->text = lpszWindowName ? lpszWindowName : "";
    if (child) w->id = static_cast<UINT>(hMenu);

    if (builtIn) {
        w->isControl = true;
        w->proc = ControlWindowProc;
        if (!CreateControlWidget(w, ClientWidget(hwndParent))) {
            RemoveObject(hwnd);
            return 0;
        }
        MarkWidget(w->frame, hwnd);
        w->frame->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    } else {
        const WNDCLASS& wc = cls->second.wc;
        w->classStyle = wc.style;
        w->proc = wc.lpfnWndProc;
        w->classBrush = wc.hbrBackground;
        w->classCursor = wc.hCursor;
        w->classIcon = wc.hIcon;
        if (child) {
            bool caption = (dwStyle & WS_CAPTION) == WS_CAPTION;
            if (caption || (dwStyle & WS_BORDER)) {
                auto* frame = new ChildFrame(hwnd, ClientWidget(hwndParent), caption);
                w->frame = frame;
                w->client = frame->client;
                frame->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
                frame->LayoutInside();
            } else {
                auto* client = new ClientArea(hwnd, ClientWidget(hwndParent));
                w->frame = client;
                w->client = client;
                client->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
            }
        } else {
            auto* frame = new TopFrame(hwnd);
            auto* client = new ClientArea(hwnd, frame);
            frame->setCentralWidget(client);
            w->frame = frame;
            w->client = client;
            if (wc.hIcon) {
                // Both sizes, so a high-density title bar or task bar picks the sharp one.
                const QPixmap plain = IconPixmap(wc.hIcon);
                const QPixmap sharp = IconPixmapAt(wc.hIcon, 2.0);
                QIcon icon(plain);
                if (sharp.size() != plain.size()) icon.addPixmap(sharp);
                frame->setWindowIcon(icon);
            }
            HMENU menu = hMenu;
            if (!menu && !cls->second.menuName.empty())
                menu = LoadMenu(hInstance, cls->second.menuName.c_str());
            if (menu) {
                w->menu = menu;
                AttachMenuBar(hwnd, menu);
            }
            // A window asked to cover the screen fills the screen's working area.
            QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
            QRect want(x == CW_USEDEFAULT ? avail.x() : x, y == CW_USEDEFAULT ? avail.y() : y,
                       nWidth == CW_USEDEFAULT ? avail.width() * 3 / 4 : nWidth,
                       nHeight == CW_USEDEFAULT ? avail.height() * 3 / 4 : nHeight);
            // One put back where it was (the program remembers its place) fits the screen it is
            // on: no larger than its working area, and moved into it rather than cut, so a window
            // half off the screen comes back whole.
            if (QScreen* on = QGuiApplication::screenAt(want.center())) avail = on->availableGeometry();
            if (!want.intersected(avail).isEmpty()) {
                want.setSize(want.size().boundedTo(avail.size()));
                want.moveLeft(std::clamp(want.left(), avail.left(), avail.left() + avail.width() - want.width()));
                want.moveTop(std::clamp(want.top(), avail.top(), avail.top() + avail.height() - want.height()));
            }
            frame->setGeometry(want);
            if (frame->layout()) frame->layout()->activate();
        }
        if (w->classCursor) ApplyCursor(w->client, w->classCursor);
        ClientArea::SyncClientSize(hwnd, true);
    }
    ApplyText(w);
    if (!w->isControl) {
        w->update = QRect(QPoint(0, 0), w->client->size());
        w->erase = true;
    }

    CREATESTRUCT cs{lpParam, hInstance, hMenu, hwndParent, static_cast<int16_t>(nHeight),
                    static_cast<int16_t>(nWidth), static_cast<int16_t>(y), static_cast<int16_t>(x),
                    static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName};
    if (SendMessage(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (!FindWindowObj(hwnd)) return 0;
    QSize cs2 = w->client ? w->client->size() : QSize();
    SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                MAKELPARAM(static_cast<WORD>(cs2.width()), static_cast<WORD>(cs2.height())));
    QPoint org = ClientOriginInParent(w);
    SendMessage(hwnd, WM_MOVE, 0,
                MAKELPARAM(static_cast<int16_t>(org.x()), static_cast<int16_t>(org.y())));
    if (!FindWindowObj(hwnd)) return 0;
    if (dwStyle & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    else if (w->frame && child) w->frame->hide();
    return hwnd;
}

namespace {

void DestroyTree(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || w->destroying) return;
    w->destroying = true;
    if (g_capture == hwnd) ReleaseCapture();
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind == Kind::Window && static_cast<WindowObj*>(o)->parent == hwnd &&
            (static_cast<WindowObj*>(o)->style & WS_CHILD))
            children.push_back(h);
    });
    for (HWND c : children) DestroyTree(c);
    // Owned dialogs and other top-level windows of this owner go too.
    std::vector<HWND> owned;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind == Kind::Window && static_cast<WindowObj*>(o)->parent == hwnd &&
            !(static_cast<WindowObj*>(o)->style & WS_CHILD))
            owned.push_back(h);
    });
    for (HWND c : owned) DestroyTree(c);
    w = FindWindowObj(hwnd);
    if (!w) return;
    ReleaseWindowDCs(hwnd);
    if (w->menu && !(w->style & WS_CHILD)) {
        AttachMenuBar(hwnd, 0);
        DestroyMenu(w->menu);
        w->menu = 0;
    }
    if (w->isDialog && w->classBrush) DeleteObject(w->classBrush);
    if (w->frame) {
        QWidget* f = w->frame;
        f->hide();
        f->setProperty(kHwndProperty, QVariant());
        f->deleteLater();
    }
    RemoveObject(hwnd);
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
    if (!FindWindowObj(hwnd)) return FALSE;
    DestroyTree(hwnd);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return FindWindowObj(hwnd) ? TRUE : FALSE; }

BOOL ShowWindow(HWND hwnd, int nCmdShow) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->frame) return FALSE;
    bool wasVisible = !w->frame->isHidden();
    QWidget* f = w->frame;
    switch (nCmdShow) {
        case SW_HIDE: f->hide(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            if (f->isWindow()) f->showMinimized();
            else f->show();
            break;
        case SW_SHOWMAXIMIZED:
        default:
            if (f->isWindow()) {
                // A window that covers the screen's working area is shown maximized: a window
                // manager then fits its frame, title bar included, into the screen, where a
                // frame around a client at the screen's corner would put the title bar above
                // the top edge, out of the mouse's reach. Without a window manager, and on
                // the offscreen platform, it stays as it is.
                const bool coversScreen =
                    nCmdShow == SW_SHOWNORMAL && !wasVisible && f->screen() &&
                    f->geometry() == f->screen()->availableGeometry() &&
                    QGuiApplication::platformName() != "offscreen";
                // Maximized, the window is shown and takes the keys as a normal one does.
                if (nCmdShow == SW_SHOWMAXIMIZED || coversScreen) f->showMaximized();
                else f->show();
                // The offscreen platform used by the tests has no stacking to change.
                if (QGuiApplication::platformName() != "offscreen") f->raise();
                f->activateWindow();
                if (w->client && !w->isDialog) w->client->setFocus(Qt::ActiveWindowFocusReason);
            } else {
                f->show();
            }
            break;
    }
    if (nCmdShow != SW_HIDE) {
        w->style |= WS_VISIBLE;
        if (!w->isControl && !w->update.isEmpty()) QAbstractEventDispatcher::instance()->wakeUp();
    } else {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->frame) return FALSE;
    for (WindowObj* p = w; p; p = (p->style & WS_CHILD) ? FindWindowObj(p->parent) : nullptr)
        if (!p->frame || p->frame->isHidden()) return FALSE;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->frame) return FALSE;
    QRect before = w->frame->geometry();
    QSize clientBefore = w->client ? w->client->size() : QSize();
    w->frame->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    if (auto* cf = dynamic_cast<ChildFrame*>(w->frame.data())) cf->LayoutInside();
    if (w->frame->isWindow() && w->frame->layout()) w->frame->layout()->activate();
    QRect after = w->frame->geometry();
    if (!w->isControl) ClientArea::SyncClientSize(hwnd, true);
    if (!FindWindowObj(hwnd)) return TRUE;
    if (w->isControl && w->client && w->client->size() != clientBefore)
        SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                    MAKELPARAM(static_cast<WORD>(after.width()), static_cast<WORD>(after.height())));
    if (after.topLeft() != before.topLeft()) {
        QPoint org = ClientOriginInParent(w);
        SendMessage(hwnd, WM_MOVE, 0,
                    MAKELPARAM(static_cast<int16_t>(org.x()), static_cast<int16_t>(org.y())));
    }
    if (bRepaint && FindWindowObj(hwnd)) {
        if (w->isControl) w->frame->update();
        else InvalidateRect(hwnd, nullptr, TRUE);
    }
    return TRUE;
}

void GetClientRect(HWND hwnd, LPRECT r) {
    if (!r) return;
    *r = RECT{0, 0, 0, 0};
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->client) return;
    r->right = static_cast<int16_t>(w->client->width());
    r->bottom = static_cast<int16_t>(w->client->height());
}

void GetWindowRect(HWND hwnd, LPRECT r) {
    if (!r) return;
    *r = RECT{0, 0, 0, 0};
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->frame) return;
    QRect g = w->frame->geometry();
    *r = RECT{static_cast<int16_t>(g.left()), static_cast<int16_t>(g.top()),
              static_cast<int16_t>(g.left() + g.width()), static_cast<int16_t>(g.top() + g.height())};
}

namespace {
ChildFrame* ChildFrameOf(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w && w->frame ? dynamic_cast<ChildFrame*>(w->frame.data()) : nullptr;
}
}  // namespace

BOOL SetScrollClientMin(HWND hwnd, int cxMin, int cyMin) {
    ChildFrame* cf = ChildFrameOf(hwnd);
    if (!cf) return FALSE;
    const QSize min(std::max(0, cxMin), std::max(0, cyMin));
    if (cf->minClient == min) return TRUE;
    cf->minClient = min;
    cf->LayoutInside();
    // As MoveWindow: a hidden client's resize waits for its showing, so the size is told here.
    ClientArea::SyncClientSize(hwnd, true);
    return TRUE;
}

void GetScrollRange(HWND hwnd, int nBar, int* lpMinPos, int* lpMaxPos) {
    ChildFrame* cf = ChildFrameOf(hwnd);
    QScrollBar* sb = cf ? cf->Bar(nBar) : nullptr;
    const bool shown = sb && !sb->isHidden();
    if (lpMinPos) *lpMinPos = shown ? sb->minimum() : 0;
    if (lpMaxPos) *lpMaxPos = shown ? sb->maximum() : 0;
}

int GetScrollPos(HWND hwnd, int nBar) {
    ChildFrame* cf = ChildFrameOf(hwnd);
    QScrollBar* sb = cf ? cf->Bar(nBar) : nullptr;
    return sb ? sb->value() : 0;
}

int SetScrollPos(HWND hwnd, int nBar, int nPos, BOOL) {
    ChildFrame* cf = ChildFrameOf(hwnd);
    QScrollBar* sb = cf ? cf->Bar(nBar) : nullptr;
    if (!sb) return 0;
    const int old = sb->value();
    sb->setValue(nPos);  // held to the range by the bar itself
    return old;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* lpwndpl) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!lpwndpl || !w || !w->frame || !w->frame->isWindow()) return FALSE;
    QWidget* f = w->frame;
    // Qt keeps the rectangle of the normal state while the window is maximized.
    QRect n = f->normalGeometry().isValid() ? f->normalGeometry() : f->geometry();
    *lpwndpl = WINDOWPLACEMENT{};
    lpwndpl->length = sizeof(WINDOWPLACEMENT);
    lpwndpl->showCmd = f->isMaximized() ? SW_SHOWMAXIMIZED
                       : f->isMinimized() ? SW_SHOWMINIMIZED
                                          : SW_SHOWNORMAL;
    auto clamp = [](int v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
    lpwndpl->rcNormalPosition = RECT{clamp(n.left()), clamp(n.top()), clamp(n.left() + n.width()),
                                     clamp(n.top() + n.height())};
    return TRUE;
}

BOOL IsZoomed(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w && w->frame && w->frame->isWindow() && w->frame->isMaximized() ? TRUE : FALSE;
}

BOOL IsRectOnAScreen(const RECT* lpRect) {
    if (!lpRect || lpRect->right <= lpRect->left || lpRect->bottom <= lpRect->top) return FALSE;
    const QRect topEdge(QPoint(lpRect->left, lpRect->top), QSize(lpRect->right - lpRect->left, 20));
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect on = topEdge.intersected(screen->availableGeometry());
        if (on.width() >= 100 && on.height() >= 20) return TRUE;
    }
    return FALSE;
}

void SetWindowText(HWND hwnd, LPCSTR lpsz) {
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpsz ? lpsz : ""));
}

int GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax) {
    if (!lpsz || cbMax <= 0) return 0;
    lpsz[0] = 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(cbMax),
                                        reinterpret_cast<LPARAM>(lpsz)));
}

int GetWindowTextLength(HWND hwnd) {
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

WORD GetWindowWord(HWND hwnd, int nIndex) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return 0;
    switch (nIndex) {
        case GWW_HINSTANCE: return w->instance;
        case GWW_HWNDPARENT: return w->parent;
        case GWW_ID: return static_cast<WORD>(w->id);
        default: return 0;
    }
}

HWND GetParent(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w ? w->parent : 0;
}

// Top-level windows are not greyed when disabled: a modal dialog blocks their input instead,
// which is how a disabled owner looks on today's desktops.
BOOL EnableWindow(HWND hwnd, BOOL bEnable) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->frame) return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (bEnable) w->style &= ~static_cast<DWORD>(WS_DISABLED);
    else w->style |= WS_DISABLED;
    if (!w->frame->isWindow()) w->frame->setEnabled(bEnable != 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

void InvalidateRect(HWND hwnd, const RECT* lpRect, BOOL bErase) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->client) return;
    if (w->isControl) {
        w->frame->update();
        return;
    }
    QRect all(QPoint(0, 0), w->client->size());
    QRect r = lpRect ? QRect(QPoint(lpRect->left, lpRect->top),
                             QPoint(lpRect->right - 1, lpRect->bottom - 1))
                           .intersected(all)
                     : all;
    if (r.isEmpty()) return;
    w->update = w->update.united(r);
    if (bErase) w->erase = true;
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

void UpdateWindow(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    if (w && !w->update.isEmpty() && w->frame && w->frame->isVisible()) {
        SendMessage(hwnd, WM_PAINT, 0, 0);
        if ((w = FindWindowObj(hwnd))) {
            w->update = QRect();
            w->erase = false;
        }
    }
}

HWND SetFocus(HWND hwnd) {
    HWND old = GetFocus();
    WindowObj* w = FindWindowObj(hwnd);
    if (w && w->client) {
        QWidget* target = w->isControl ? w->frame.data() : w->client.data();
        if (target->window()) target->window()->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

HWND GetFocus() { return WindowOfWidget(QApplication::focusWidget()); }

HWND SetCapture(HWND hwnd) {
    HWND old = g_capture;
    g_capture = FindWindowObj(hwnd) ? hwnd : 0;
    return old;
}

void ReleaseCapture() { g_capture = 0; }

HWND GetCapture() { return FindWindowObj(g_capture) ? g_capture : 0; }

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_ERASEBKGND: {
            if (!w->classBrush) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(static_cast<HDC>(wParam), &r, w->classBrush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETTEXT:
            w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
            ApplyText(w);
            return TRUE;
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<char*>(lParam);
            int max = static_cast<int>(wParam);
            if (!buf || max <= 0) return 0;
            int n = std::min<int>(max - 1, static_cast<int>(w->text.size()));
            std::copy_n(w->text.data(), n, buf);
            buf[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
        default: return 0;
    }
}

int GetSystemMetrics(int nIndex) {
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect g = screen ? screen->geometry() : QRect(0, 0, 640, 480);
    switch (nIndex) {
        case SM_CXSCREEN: return g.width();
        case SM_CYSCREEN: return g.height();
        case SM_CYCAPTION: return kChildCaptionHeight;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 4;
        case SM_CXICON:
        case SM_CYICON: return 32;
        case SM_CYMENU: return 20;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        default: return 0;
    }
}

namespace qvp {

// ---- Keys --------------------------------------------------------------------------------------------

int VirtualKeyOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        default: return 0;
    }
}

int QtKeyOf(int vk) {
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_BACK: return Qt::Key_Backspace;
        case VK_TAB: return Qt::Key_Tab;
        case VK_RETURN: return Qt::Key_Return;
        case VK_SHIFT: return Qt::Key_Shift;
        case VK_CONTROL: return Qt::Key_Control;
        case VK_MENU: return Qt::Key_Alt;
        case VK_ESCAPE: return Qt::Key_Escape;
        case VK_SPACE: return Qt::Key_Space;
        case VK_PRIOR: return Qt::Key_PageUp;
        case VK_NEXT: return Qt::Key_PageDown;
        case VK_END: return Qt::Key_End;
        case VK_HOME: return Qt::Key_Home;
        case VK_LEFT: return Qt::Key_Left;
        case VK_UP: return Qt::Key_Up;
        case VK_RIGHT: return Qt::Key_Right;
        case VK_DOWN: return Qt::Key_Down;
        case VK_INSERT: return Qt::Key_Insert;
        case VK_DELETE: return Qt::Key_Delete;
        default: return 0;
    }
}

void ResetWindowsForTest() {
    std::vector<HWND> tops;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind == Kind::Window && !(static_cast<WindowObj*>(o)->style & WS_CHILD))
            tops.push_back(h);
    });
    for (HWND h : tops) DestroyWindow(h);
    std::vector<HWND> rest;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind == Kind::Window) rest.push_back(h);
    });
    for (HWND h : rest) DestroyWindow(h);
    g_capture = 0;
    Classes().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace qvp

// ---- Simulated input (test seams) ----------------------------------------------------------------

void SimulateMouse(HWND hwnd, UINT message, int x, int y, UINT keyFlags) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->client) return;
    QWidget* target = w->isControl ? w->frame.data() : w->client.data();
    QEvent::Type type;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
        case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
        case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
        case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
        case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
        case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
        case WM_MOUSEMOVE: type = QEvent::MouseMove; break;
        default: return;
    }
    Qt::MouseButtons held;
    if (keyFlags & MK_LBUTTON) held |= Qt::LeftButton;
    if (keyFlags & MK_RBUTTON) held |= Qt::RightButton;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) held |= button;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(button);
    Qt::KeyboardModifiers mods;
    if (keyFlags & MK_SHIFT) mods |= Qt::ShiftModifier;
    if (keyFlags & MK_CONTROL) mods |= Qt::ControlModifier;
    QPointF local(x, y);
    QMouseEvent e(type, local, target->mapToGlobal(local), button, held, mods);
    QCoreApplication::sendEvent(target, &e);
}

namespace {
void SendKeyEvent(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                  const QString& text) {
    QKeyEvent e(type, key, mods, text);
    QCoreApplication::sendEvent(target, &e);
}
}  // namespace

namespace {
// What a key types, as a keyboard with no dead keys types it.
QString TypedText(int virtualKey, bool ctrl, bool shift) {
    if (ctrl) return QString();
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return QChar(shift ? virtualKey : virtualKey + ('a' - 'A'));
    if ((virtualKey >= '0' && virtualKey <= '9') || virtualKey == VK_SPACE) return QChar(virtualKey);
    if (virtualKey == VK_RETURN) return "\r";
    return QString();
}

// Every typed key is made in the same place, as the window system's keys practically are:
// successive keys share an address, which the key routing must not take for one event. A key
// typed while another is being delivered (by a script a nested modal runs) gets its own place.
void SendTypedEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers mods,
                    const QString& text) {
    alignas(QKeyEvent) static unsigned char place[sizeof(QKeyEvent)];
    static bool inUse = false;
    if (inUse) {
        QKeyEvent e(type, key, mods, text);
        QCoreApplication::sendEvent(window, &e);
        return;
    }
    struct Held {
        QKeyEvent* e;
        ~Held() {
            e->~QKeyEvent();
            inUse = false;
        }
    } held{new (place) QKeyEvent(type, key, mods, text)};
    inUse = true;
    QCoreApplication::sendEvent(window, held.e);
}

Qt::KeyboardModifiers KeyModifiers(bool ctrl, bool shift) {
    Qt::KeyboardModifiers mods;
    if (ctrl) mods |= Qt::ControlModifier;
    if (shift) mods |= Qt::ShiftModifier;
    return mods;
}
}  // namespace

void SimulateKey(HWND hwnd, int virtualKey, bool ctrl, bool shift) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->client) return;
    QWidget* target = w->isControl ? w->frame.data() : w->client.data();
    int key = QtKeyOf(virtualKey);
    QString text = TypedText(virtualKey, ctrl, shift);
    // One event at a time from the same place, as Qt delivers real keys: successive events
    // then share an address, which the key routing must not mistake for one event.
    SendKeyEvent(target, QEvent::KeyPress, key, KeyModifiers(ctrl, shift), text);
    SendKeyEvent(target, QEvent::KeyRelease, key, KeyModifiers(ctrl, shift), text);
}

void SimulateTypedKey(int virtualKey, bool ctrl, bool shift) {
    QWidget* top = QApplication::activeWindow();
    if (!top && QApplication::focusWidget()) top = QApplication::focusWidget()->window();
    QPointer<QWindow> window = top ? top->windowHandle() : nullptr;
    if (!window) return;
    int key = QtKeyOf(virtualKey);
    QString text = TypedText(virtualKey, ctrl, shift);
    // To the top-level QWindow, which hands the key to whatever Qt gives it to (the focus
    // widget, or nothing while a modal blocks the window), one event at a time from the same
    // place, as the window system delivers keys.
    SendTypedEvent(window, QEvent::KeyPress, key, KeyModifiers(ctrl, shift), text);
    if (window) SendTypedEvent(window, QEvent::KeyRelease, key, KeyModifiers(ctrl, shift), text);
}

void SimulateTitleBarDrag(HWND hwnd, int dx, int dy) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return;
    auto* cf = dynamic_cast<ChildFrame*>(w->frame.data());
    if (!cf || !cf->bar) return;
    QWidget* bar = cf->bar;
    QPointF start(bar->width() / 2.0, bar->height() / 2.0);
    QPointF end = start + QPointF(dx, dy);
    QMouseEvent press(QEvent::MouseButtonPress, start, bar->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QMouseEvent move(QEvent::MouseMove, end, bar->mapToGlobal(start) + QPointF(dx, dy),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, end,
                        bar->mapToGlobal(start) + QPointF(dx, dy), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &release);
}
