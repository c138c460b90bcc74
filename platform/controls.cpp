// Built-in controls: push, check, radio, group and owner-drawn buttons, static texts, icons and
// rectangles, single-line edits and drop-down lists as Qt widgets that tell their parent with
// WM_COMMAND; the dialog-item helpers; the scripted user's control drivers.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/internal.h"

namespace qvp {
namespace {

// Asks an owner-drawn button to have its parent draw it (wParam: the ODA_ action). Posted, so
// that the face is drawn from the message loop, never from inside Qt's painting.
constexpr UINT kDrawOwnerMsg = WM_USER + 0x3F0;

// The closed height of a drop-down list: a template's height includes the open list.
constexpr int kClosedComboHeight = 24;  // 12 dialog units, the height of an edit beside it

const char* const kSeqProperty = "qv_seq";  // creation order, for WS_GROUP groups
int g_nextSeq = 0;

// Script* calls drive Qt widgets whose signals call the program; an exception the program
// throws there (tests turn failed checks into exceptions) waits here until Qt has returned.
int g_scriptDepth = 0;
std::exception_ptr g_pending;

QString Text(const char* s) { return QString::fromLatin1(s ? s : ""); }
std::string Bytes(const QString& s) { return s.toLatin1().toStdString(); }

std::string Lower(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

DWORD ButtonType(const WindowObj* w) { return w->style & 0x0F; }
DWORD StaticType(const WindowObj* w) { return w->style & 0x0F; }
bool IsButton(const WindowObj* w) { return Lower(w->className) == "button"; }
bool IsStatic(const WindowObj* w) { return Lower(w->className) == "static"; }

// The control a widget is the widget of (not a widget inside one).
WindowObj* ControlOf(const QWidget* widget) {
    WindowObj* w = FindWindowObj(WindowOfWidget(widget));
    return w && w->isControl && w->frame == widget ? w : nullptr;
}

// Sends to the control's parent; inside a Script* call an exception is kept for later.
void SendToParent(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || w->destroying || !w->parent) return;
    HWND parent = w->parent;
    if (g_scriptDepth == 0) {
        SendMessage(parent, msg, wParam, lParam);
        return;
    }
    try {
        SendMessage(parent, msg, wParam, lParam);
    } catch (...) {
        if (!g_pending) g_pending = std::current_exception();
    }
}

void Notify(const QWidget* widget, WORD code) {
    if (WindowObj* w = ControlOf(widget))
        SendToParent(w->hwnd, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(w->hwnd, code));
}

// Static texts show '&' as the underline of the next letter unless SS_NOPREFIX; Qt labels
// have no such rule, so the marks are taken out ("&&" stays one '&').
QString LabelText(const WindowObj* w) {
    QString t = Text(w->text.c_str());
    if (w->style & SS_NOPREFIX) return t;
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&' && i + 1 < t.size()) ++i;
        else if (t[i] == '&') continue;
        out += t[i];
    }
    return out;
}

// ---- Buttons ---------------------------------------------------------------------------------------

// BS_CHECKBOX and BS_RADIOBUTTON: a click only tells the parent; the program sets the check.
class ManualCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override {}
};

class ManualRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {}
};

void UncheckGroupOf(QWidget* radio);

// BS_AUTORADIOBUTTON: checks itself and unchecks the other radio buttons of its group (the
// controls from the nearest WS_GROUP before it up to the next WS_GROUP), not of its parent
// as Qt's own exclusivity would.
class AutoRadio : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override {
        setChecked(true);
        UncheckGroupOf(this);
    }
};

// Sibling controls of a control, in creation order.
std::vector<WindowObj*> SiblingsOf(const WindowObj* w) {
    std::vector<WindowObj*> list;
    ForEachObject([&](HANDLE, Object* o) {
        if (o->kind != Kind::Window) return;
        auto* c = static_cast<WindowObj*>(o);
        if (c->isControl && c->parent == w->parent && c->frame) list.push_back(c);
    });
    std::stable_sort(list.begin(), list.end(), [](const WindowObj* a, const WindowObj* b) {
        return a->frame->property(kSeqProperty).toInt() < b->frame->property(kSeqProperty).toInt();
    });
    return list;
}

void UncheckGroupOf(QWidget* radio) {
    WindowObj* self = ControlOf(radio);
    if (!self) return;
    std::vector<WindowObj*> list = SiblingsOf(self);
    auto at = std::find(list.begin(), list.end(), self);
    if (at == list.end()) return;
    auto first = at;
    while (first != list.begin() && !((*first)->style & WS_GROUP)) --first;
    auto last = at + 1;
    while (last != list.end() && !((*last)->style & WS_GROUP)) ++last;
    for (auto it = first; it != last; ++it) {
        WindowObj* c = *it;
        if (c == self || !IsButton(c)) continue;
        DWORD type = ButtonType(c);
        if (type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c->frame.data())) b->setChecked(false);
    }
}

// BS_OWNERDRAW: shows its backing image, which the parent paints on WM_DRAWITEM.
class OwnerDrawButton : public QAbstractButton {
public:
    explicit OwnerDrawButton(QWidget* parent) : QAbstractButton(parent) {}
    QSize sizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent* e) override {
        WindowObj* w = ControlOf(this);
        if (!w || w->backing.isNull()) return;
        QPainter p(this);
        const qreal r = w->backing.devicePixelRatio();
        p.drawImage(QRectF(e->rect()), w->backing, QRectF(QPointF(e->rect().topLeft()) * r, QSizeF(e->rect().size()) * r));
    }
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::EnabledChange) PostDraw(ODA_DRAWENTIRE);
        QAbstractButton::changeEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        PostDraw(ODA_FOCUS);
        QAbstractButton::focusInEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        PostDraw(ODA_FOCUS);
        QAbstractButton::focusOutEvent(e);
    }

private:
    void PostDraw(UINT action) {
        if (WindowObj* w = ControlOf(this)) PostMessage(w->hwnd, kDrawOwnerMsg, action, 0);
    }
};

// The backing image of an owner-drawn button follows its size and its screen's device pixel
// ratio (grey where nothing is drawn).
void EnsureBacking(WindowObj* w) {
    if (!w->frame) return;
    QSize size = w->frame->size().expandedTo(QSize(1, 1));
    qreal ratio = BackingRatioOf(w->frame, w->backing);
    if (!w->backing.isNull() && DeviceSizeOf(w->backing) == size && w->backing.devicePixelRatio() == ratio)
        return;
    QImage image;
    if (FitPicture(image, size, ratio, w->frame->palette().color(QPalette::Button))) w->backing = image;
}

// WM_DRAWITEM to the parent, drawing through a context on the button's backing image.
void DrawOwner(HWND hwnd, UINT action) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || w->destroying || !w->frame) return;
    auto* b = dynamic_cast<OwnerDrawButton*>(w->frame.data());
    if (!b) return;
    EnsureBacking(w);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = w->id;
    dis.itemAction = action;
    dis.itemState = (b->isDown() ? ODS_SELECTED : 0) | (b->isEnabled() ? 0 : ODS_DISABLED) |
                    (b->hasFocus() ? ODS_FOCUS : 0);
    dis.hwndItem = hwnd;
    dis.hDC = NewWindowDC(hwnd, false);
    const QSize face = DeviceSizeOf(w->backing);
    dis.rcItem = RECT{0, 0, static_cast<int16_t>(face.width()), static_cast<int16_t>(face.height())};
    SendToParent(hwnd, WM_DRAWITEM, static_cast<WPARAM>(w->id), reinterpret_cast<LPARAM>(&dis));
    if (dis.hDC && FindWindowObj(hwnd)) ReleaseDC(hwnd, dis.hDC);
    if ((w = FindWindowObj(hwnd)) && w->frame) w->frame->update();
}

QWidget* MakeButton(WindowObj* w, QWidget* parent) {
    QString text = Text(w->text.c_str());
    QAbstractButton* b = nullptr;
    switch (ButtonType(w)) {
        case BS_CHECKBOX:
        case BS_3STATE: b = new ManualCheckBox(text, parent); break;
        case BS_AUTOCHECKBOX:
        case BS_AUTO3STATE: b = new QCheckBox(text, parent); break;
        case BS_RADIOBUTTON: b = new ManualRadio(text, parent); break;
        case BS_AUTORADIOBUTTON: b = new AutoRadio(text, parent); break;
        case BS_GROUPBOX: {
            auto* g = new QGroupBox(text, parent);
            // A group box lies over the controls it frames; clicks must reach them.
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            g->setFocusPolicy(Qt::NoFocus);
            return g;
        }
        case BS_OWNERDRAW: b = new OwnerDrawButton(parent); break;
        default: {
            auto* p = new QPushButton(text, parent);
            // Enter is the dialog's business (the default button's id), not the focused Qt
            // button's, whatever kind of widget the dialog frame is.
            p->setAutoDefault(false);
            p->setDefault(ButtonType(w) == BS_DEFPUSHBUTTON);
            b = p;
            break;
        }
    }
    if (auto* radio = qobject_cast<QRadioButton*>(b)) radio->setAutoExclusive(false);
    if (auto* check = qobject_cast<QCheckBox*>(b)) {
        DWORD type = ButtonType(w);
        check->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
    }
    if (w->style & BS_LEFTTEXT) b->setLayoutDirection(Qt::RightToLeft);
    // Owner-drawn faces follow the press as it happens (ODS_SELECTED while held down).
    if (dynamic_cast<OwnerDrawButton*>(b)) {
        QObject::connect(b, &QAbstractButton::pressed, b, [b] {
            if (WindowObj* c = ControlOf(b)) DrawOwner(c->hwnd, ODA_SELECT);
        });
        QObject::connect(b, &QAbstractButton::released, b, [b] {
            if (WindowObj* c = ControlOf(b)) DrawOwner(c->hwnd, ODA_SELECT);
        });
    }
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { Notify(b, BN_CLICKED); });
    return b;
}

// ---- Statics ------------------------------------------------------------------------------------------

// Texts, icons, filled rectangles and outline frames. A filled rectangle is painted into the
// parent's backing image instead of over it, so that whatever the program later draws there
// through the parent's context shows (the original screen drew dialogs' children and their
// drawing on one surface).
class StaticControl : public QLabel {
public:
    StaticControl(DWORD type, QWidget* parent) : QLabel(parent), type_(type) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    bool IsFilled() const {
        return type_ == SS_BLACKRECT || type_ == SS_GRAYRECT || type_ == SS_WHITERECT;
    }
    bool IsOutline() const {
        return type_ == SS_BLACKFRAME || type_ == SS_GRAYFRAME || type_ == SS_WHITEFRAME;
    }
    QColor Shade() const {
        switch (type_) {
            case SS_GRAYRECT:
            case SS_GRAYFRAME: return QColor(128, 128, 128);
            case SS_WHITERECT:
            case SS_WHITEFRAME: return QColor(255, 255, 255);
            default: return QColor(0, 0, 0);
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (IsOutline()) {
            QPainter p(this);
            p.setPen(Shade());
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        } else if (IsFilled()) {
            if (!ParentBacking()) QPainter(this).fillRect(rect(), Shade());
        } else if (type_ == SS_ICON && icon_) {
            // The icon's picture for this screen's density: its 2x image on a high-density
            // screen, placed in the 32 x 32 pixels the icon takes.
            const qreal ratio = BackingRatioOf(this, QImage());
            QPixmap shown = IconPixmapAt(icon_, ratio);
            if (!shown.isNull()) {
                QPainter p(this);
                // Between the two sizes (1.5) the nearer picture is reduced smoothly.
                p.setRenderHint(QPainter::SmoothPixmapTransform, shown.devicePixelRatio() != ratio);
                p.drawPixmap(QRectF(QPointF(0, 0), shown.deviceIndependentSize()), shown, QRectF(shown.rect()));
            }
        } else {
            QLabel::paintEvent(e);
        }
    }
    void showEvent(QShowEvent* e) override {
        FillParent();
        QLabel::showEvent(e);
    }
    void moveEvent(QMoveEvent* e) override {
        if (isVisible()) FillParent();
        QLabel::moveEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        if (isVisible()) FillParent();
        QLabel::resizeEvent(e);
    }

private:
    WindowObj* ParentBacking() const {
        WindowObj* w = ControlOf(this);
        WindowObj* p = w ? FindWindowObj(w->parent) : nullptr;
        return p && !p->backing.isNull() && p->client == parentWidget() ? p : nullptr;
    }
    void FillParent() {
        if (!IsFilled()) return;
        WindowObj* p = ParentBacking();
        if (!p) return;
        QRect r = geometry().intersected(QRect(QPoint(0, 0), DeviceSizeOf(p->backing)));
        if (r.isEmpty()) return;
        QPainter(&p->backing).fillRect(r, Shade());
        BackingChanged(p->hwnd, r);
    }
    DWORD type_;

public:
    HICON icon_ = 0;  // SS_ICON: the icon shown
};

void ShowIcon(WindowObj* w) {
    auto* label = dynamic_cast<StaticControl*>(w->frame.data());
    if (!label) return;
    HICON icon = LoadIcon(w->instance, w->text.c_str());
    label->icon_ = icon;
    // The 1x picture gives the label its size; the paint chooses the picture for the screen.
    label->setPixmap(icon ? IconPixmap(icon) : QPixmap());
    label->update();
}

QWidget* MakeStatic(WindowObj* w, QWidget* parent) {
    DWORD type = StaticType(w);
    auto* s = new StaticControl(type, parent);
    if (w->style & WS_BORDER) {
        s->setFrameStyle(QFrame::Box | QFrame::Plain);
        s->setLineWidth(1);
    }
    switch (type) {
        case SS_ICON: s->setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
        case SS_CENTER: s->setAlignment(Qt::AlignHCenter | Qt::AlignTop); break;
        case SS_RIGHT: s->setAlignment(Qt::AlignRight | Qt::AlignTop); break;
        default: s->setAlignment(Qt::AlignLeft | Qt::AlignTop); break;
    }
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) s->setWordWrap(true);
    s->setTextFormat(Qt::PlainText);
    if (type != SS_ICON && !s->IsFilled() && !s->IsOutline()) s->setText(LabelText(w));
    return s;
}

// ---- Edits -------------------------------------------------------------------------------------------------

class EditControl : public QLineEdit {
public:
    explicit EditControl(QWidget* parent) : QLineEdit(parent) {}
    bool settingText = false;  // WM_SETTEXT sends its own EN_CHANGE
};

QWidget* MakeEdit(WindowObj* w, QWidget* parent) {
    auto* e = new EditControl(parent);
    e->setText(Text(w->text.c_str()));
    e->setReadOnly(w->style & ES_READONLY);
    DWORD align = w->style & 0x03;
    e->setAlignment((align == ES_CENTER ? Qt::AlignHCenter
                     : align == ES_RIGHT ? Qt::AlignRight
                                         : Qt::AlignLeft) |
                    Qt::AlignVCenter);
    QObject::connect(e, &QLineEdit::textChanged, e, [e] {
        if (!e->settingText) Notify(e, EN_CHANGE);
    });
    return e;
}

// ---- Combo boxes ---------------------------------------------------------------------------------------------

QWidget* MakeCombo(WindowObj* w, QWidget* parent) {
    auto* c = new QComboBox(parent);
    DWORD type = w->style & 0x03;
    c->setEditable(type == CBS_DROPDOWN || type == CBS_SIMPLE);
    // Only a choice the user makes is a selection change; CB_SETCURSEL stays silent.
    QObject::connect(c, &QComboBox::activated, c, [c] { Notify(c, CBN_SELCHANGE); });
    return c;
}

void FitClosedCombo(WindowObj* w) {
    if (auto* c = dynamic_cast<QComboBox*>(w->frame.data()); c && c->height() > kClosedComboHeight)
        c->resize(c->width(), kClosedComboHeight);
}

// ---- Text of a control ------------------------------------------------------------------------------------------

QString WidgetText(WindowObj* w) {
    if (auto* e = dynamic_cast<QLineEdit*>(w->frame.data())) return e->text();
    if (auto* c = dynamic_cast<QComboBox*>(w->frame.data())) return c->currentText();
    return Text(w->text.c_str());
}

void SetControlText(WindowObj* w, const char* text) {
    w->text = text ? text : "";
    QWidget* widget = w->frame;
    QString t = Text(w->text.c_str());
    if (auto* e = dynamic_cast<EditControl*>(widget)) {
        e->settingText = true;
        e->setText(t);
        e->settingText = false;
        // The original edit control reports every WM_SETTEXT as a change.
        SendToParent(w->hwnd, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(w->hwnd, EN_CHANGE));
    } else if (auto* c = dynamic_cast<QComboBox*>(widget)) {
        if (c->isEditable()) c->setEditText(t);
        else if (int i = c->findText(t, Qt::MatchFixedString); i >= 0) c->setCurrentIndex(i);
    } else if (auto* s = dynamic_cast<StaticControl*>(widget)) {
        if (StaticType(w) == SS_ICON) ShowIcon(w);
        else if (!s->IsFilled() && !s->IsOutline()) s->setText(LabelText(w));
        // Progress texts are written during long calculations that keep the loop busy.
        if (s->isVisible()) s->repaint();
    } else if (auto* g = dynamic_cast<QGroupBox*>(widget)) {
        g->setTitle(t);
    } else if (auto* b = dynamic_cast<QAbstractButton*>(widget)) {
        b->setText(t);
    }
}

LRESULT CopyText(const QString& text, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    std::string s = Bytes(text);
    int n = std::min<int>(size - 1, static_cast<int>(s.size()));
    std::memcpy(buf, s.data(), static_cast<size_t>(n));
    buf[n] = 0;
    return n;
}

// ---- Messages by kind -----------------------------------------------------------------------------------------

LRESULT ButtonMessage(WindowObj* w, UINT msg, WPARAM wParam, bool* handled) {
    *handled = true;
    auto* b = qobject_cast<QAbstractButton*>(w->frame.data());
    auto* check = qobject_cast<QCheckBox*>(w->frame.data());
    bool checkable = b && b->isCheckable() && !dynamic_cast<OwnerDrawButton*>(b);
    switch (msg) {
        case BM_GETCHECK:
            if (check && check->checkState() == Qt::PartiallyChecked) return 2;
            return checkable && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            if (check && check->isTristate() && wParam == 2) check->setCheckState(Qt::PartiallyChecked);
            else if (checkable) b->setChecked(wParam != 0);
            return 0;
        case BM_GETSTATE: {
            LRESULT state = checkable && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
            if (b && b->isDown()) state |= 0x0004;
            if (b && b->hasFocus()) state |= 0x0008;
            return state;
        }
        case BM_SETSTATE:
            if (b) {
                b->setDown(wParam != 0);
                if (dynamic_cast<OwnerDrawButton*>(b)) DrawOwner(w->hwnd, ODA_SELECT);
            }
            return 0;
        default: break;
    }
    *handled = false;
    return 0;
}

LRESULT EditMessage(WindowObj* w, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    auto* e = dynamic_cast<QLineEdit*>(w->frame.data());
    if (!e) {
        *handled = false;
        return 0;
    }
    switch (msg) {
        case EM_LIMITTEXT: e->setMaxLength(wParam ? static_cast<int>(wParam) : 32767); return 0;
        case EM_SETREADONLY: e->setReadOnly(wParam != 0); return TRUE;
        case EM_SETSEL: {
            // The 16-bit form: start in the low word, end in the high word of lParam; a start
            // of -1 removes the selection, an end of -1 means the end of the text.
            int len = static_cast<int>(e->text().size());
            int start = static_cast<int16_t>(LOWORD(lParam));
            int end = static_cast<int16_t>(HIWORD(lParam));
            if (start < 0) {
                e->deselect();
                return TRUE;
            }
            if (end < 0 || end > len) end = len;
            start = std::min(start, len);
            e->setSelection(start, end - start);
            return TRUE;
        }
        case EM_GETSEL: {
            int start = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
            int end = e->hasSelectedText() ? e->selectionEnd() : e->cursorPosition();
            return MAKELONG(start, end);
        }
        default: break;
    }
    *handled = false;
    return 0;
}

LRESULT ComboMessage(WindowObj* w, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    auto* c = dynamic_cast<QComboBox*>(w->frame.data());
    if (!c) {
        *handled = false;
        return 0;
    }
    int index = static_cast<int16_t>(wParam);  // (WPARAM)-1 means none or the end
    int count = c->count();
    switch (msg) {
        case CB_RESETCONTENT: c->clear(); return 0;
        case CB_ADDSTRING:
            c->addItem(Text(reinterpret_cast<const char*>(lParam)));
            return c->count() - 1;
        case CB_INSERTSTRING:
            if (index < 0) index = count;
            if (index > count) return CB_ERR;
            c->insertItem(index, Text(reinterpret_cast<const char*>(lParam)));
            return index;
        case CB_DELETESTRING:
            if (index < 0 || index >= count) return CB_ERR;
            c->removeItem(index);
            return c->count();
        case CB_GETCOUNT: return count;
        case CB_SETCURSEL:
            if (index < 0 || index >= count) {
                c->setCurrentIndex(-1);
                return CB_ERR;
            }
            c->setCurrentIndex(index);
            return index;
        case CB_GETCURSEL: return c->currentIndex() < 0 ? CB_ERR : c->currentIndex();
        case CB_GETLBTEXT: {
            // As on the original platform the buffer must hold the whole entry.
            if (index < 0 || index >= count || !lParam) return CB_ERR;
            std::string s = Bytes(c->itemText(index));
            std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
            return static_cast<LRESULT>(s.size());
        }
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= count) return CB_ERR;
            return static_cast<LRESULT>(Bytes(c->itemText(index)).size());
        default: break;
    }
    *handled = false;
    return 0;
}

// ---- Scripted user --------------------------------------------------------------------------------------------------

struct ScriptScope {
    ScriptScope() { ++g_scriptDepth; }
    ~ScriptScope() { --g_scriptDepth; }
    void RethrowPending() {
        if (!g_pending) return;
        std::exception_ptr e = g_pending;
        g_pending = nullptr;
        std::rethrow_exception(e);
    }
};

// The control a script names; a control that does not exist is a mistake in the test.
WindowObj* ScriptTarget(const char* action, HWND hDlg, int id) {
    WindowObj* w = FindWindowObj(GetDlgItem(hDlg, id));
    if (!w || !w->isControl || !w->frame) {
        std::string what = std::string(action) + ": window " + std::to_string(hDlg) +
                           " has no control with id " + std::to_string(id);
        ReportUnscripted(what.c_str());
        return nullptr;
    }
    return w;
}

// A person cannot use a greyed or read-only control; a script that tries is mistaken.
bool RefuseUnusable(const char* action, int id, bool unusable, const char* why) {
    if (!unusable) return false;
    std::string what = std::string(action) + ": control " + std::to_string(id) + " is " + why;
    ReportUnscripted(what.c_str());
    return true;
}

}  // namespace

// ---- Shared internals ---------------------------------------------------------------------------------------

bool IsBuiltInClass(const std::string& className) {
    std::string c = Lower(className);
    return c == "button" || c == "static" || c == "edit" || c == "combobox";
}

bool CreateControlWidget(WindowObj* w, QWidget* parentClient) {
    if (!w || !parentClient) return false;
    std::string cls = Lower(w->className);
    QWidget* widget = nullptr;
    if (cls == "button") widget = MakeButton(w, parentClient);
    else if (cls == "static") widget = MakeStatic(w, parentClient);
    else if (cls == "edit") widget = MakeEdit(w, parentClient);
    else if (cls == "combobox") widget = MakeCombo(w, parentClient);
    if (!widget) return false;
    widget->setProperty(kSeqProperty, ++g_nextSeq);
    // Only WS_TABSTOP controls are reached with Tab; a click still focuses the others.
    if (widget->focusPolicy() != Qt::NoFocus)
        widget->setFocusPolicy((w->style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (w->style & WS_DISABLED) widget->setEnabled(false);
    w->frame = widget;
    w->client = widget;
    if (dynamic_cast<OwnerDrawButton*>(widget)) EnsureBacking(w);
    return true;
}

LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || !w->frame) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE:
            if (IsStatic(w) && StaticType(w) == SS_ICON) {
                // An icon window takes the size of its icon, whatever size it was given.
                ShowIcon(w);
                auto* label = static_cast<StaticControl*>(w->frame.data());
                if (!label->pixmap().isNull())
                    label->resize(label->pixmap().deviceIndependentSize().toSize());
            }
            if (IsButton(w) && ButtonType(w) == BS_OWNERDRAW)
                PostMessage(hwnd, kDrawOwnerMsg, ODA_DRAWENTIRE, 0);
            FitClosedCombo(w);
            return 0;
        case WM_SIZE: FitClosedCombo(w); return 0;
        case kDrawOwnerMsg: DrawOwner(hwnd, static_cast<UINT>(wParam)); return 0;
        case WM_SETTEXT: SetControlText(w, reinterpret_cast<const char*>(lParam)); return TRUE;
        case WM_GETTEXT:
            return CopyText(WidgetText(w), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(Bytes(WidgetText(w)).size());
        case WM_SETFONT: return 0;
        default: break;
    }
    bool handled = false;
    LRESULT r = 0;
    std::string cls = Lower(w->className);
    if (cls == "button") r = ButtonMessage(w, msg, wParam, &handled);
    else if (cls == "edit") r = EditMessage(w, msg, wParam, lParam, &handled);
    else if (cls == "combobox") r = ComboMessage(w, msg, wParam, lParam, &handled);
    return handled ? r : DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace qvp

using namespace qvp;

// ---- Dialog items ----------------------------------------------------------------------------------------------

HWND GetDlgItem(HWND hdlg, int idControl) {
    HWND found = 0;
    ForEachObject([&](HANDLE h, Object* o) {
        if (found || o->kind != Kind::Window) return;
        auto* w = static_cast<WindowObj*>(o);
        if (w->parent == hdlg && (w->style & WS_CHILD) && !w->destroying &&
            w->id == static_cast<UINT>(idControl))
            found = h;
    });
    return hdlg ? found : 0;
}

int GetDlgCtrlID(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w ? static_cast<int>(w->id) : 0;
}

void SetDlgItemText(HWND hdlg, int idControl, LPCSTR lpsz) {
    if (HWND h = GetDlgItem(hdlg, idControl)) SetWindowText(h, lpsz);
}

int GetDlgItemText(HWND hdlg, int idControl, LPSTR lpsz, int cbMax) {
    if (lpsz && cbMax > 0) lpsz[0] = 0;
    HWND h = GetDlgItem(hdlg, idControl);
    return h ? GetWindowText(h, lpsz, cbMax) : 0;
}

void SetDlgItemInt(HWND hdlg, int idControl, UINT uValue, BOOL fSigned) {
    std::string s = fSigned ? std::to_string(static_cast<int16_t>(uValue)) : std::to_string(uValue);
    SetDlgItemText(hdlg, idControl, s.c_str());
}

// Leading and trailing blanks are allowed around the number; anything else, an empty field or
// a value outside the 16-bit range is not a number.
UINT GetDlgItemInt(HWND hdlg, int idControl, BOOL* lpfTranslated, BOOL fSigned) {
    if (lpfTranslated) *lpfTranslated = FALSE;
    HWND h = GetDlgItem(hdlg, idControl);
    if (!h) return 0;
    std::string text(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowText(h, text.data(), static_cast<int>(text.size()))));
    size_t i = 0;
    auto blank = [&](size_t k) { return k < text.size() && (text[k] == ' ' || text[k] == '\t'); };
    while (blank(i)) ++i;
    bool negative = false;
    if (fSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        if (value > 65535) return 0;
    }
    while (blank(i)) ++i;
    if (digits == 0 || i != text.size()) return 0;
    if (negative) value = -value;
    if (fSigned ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (lpfTranslated) *lpfTranslated = TRUE;
    return static_cast<UINT>(value);
}

void CheckDlgButton(HWND hdlg, int idButton, UINT uCheck) {
    SendDlgItemMessage(hdlg, idButton, BM_SETCHECK, uCheck, 0);
}

UINT IsDlgButtonChecked(HWND hdlg, int idButton) {
    return static_cast<UINT>(SendDlgItemMessage(hdlg, idButton, BM_GETCHECK, 0, 0));
}

void CheckRadioButton(HWND hdlg, int idFirst, int idLast, int idCheck) {
    if (idFirst > idLast) std::swap(idFirst, idLast);
    for (int id = idFirst; id <= idLast; ++id) CheckDlgButton(hdlg, id, id == idCheck ? 1 : 0);
}

LRESULT SendDlgItemMessage(HWND hdlg, int idControl, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND h = GetDlgItem(hdlg, idControl);
    return h ? SendMessage(h, msg, wParam, lParam) : 0;
}

// Dialog units of the "System" 10 font: 2 pixels each way.
void MapDialogRect(HWND, LPRECT lpRect) {
    if (!lpRect) return;
    lpRect->left = static_cast<int16_t>(lpRect->left * 2);
    lpRect->top = static_cast<int16_t>(lpRect->top * 2);
    lpRect->right = static_cast<int16_t>(lpRect->right * 2);
    lpRect->bottom = static_cast<int16_t>(lpRect->bottom * 2);
}

// ---- Scripted user's control drivers ------------------------------------------------------------------------------

void ScriptSetText(HWND hDlg, int id, const char* text) {
    ScriptScope scope;
    WindowObj* w = ScriptTarget("ScriptSetText", hDlg, id);
    if (!w) return;
    QLineEdit* e = dynamic_cast<QLineEdit*>(w->frame.data());
    if (auto* c = dynamic_cast<QComboBox*>(w->frame.data())) e = c->lineEdit();
    if (RefuseUnusable("ScriptSetText", id, !e, "not a field one can type into") ||
        RefuseUnusable("ScriptSetText", id, !w->frame->isEnabled(), "disabled") ||
        RefuseUnusable("ScriptSetText", id, e->isReadOnly(), "read-only"))
        return;
    // Replaces the whole text as typing over a selection would (the length limit applies).
    e->selectAll();
    e->insert(Text(text));
    scope.RethrowPending();
}

void ScriptClick(HWND hDlg, int id) {
    ScriptScope scope;
    WindowObj* w = ScriptTarget("ScriptClick", hDlg, id);
    if (!w) return;
    auto* b = qobject_cast<QAbstractButton*>(w->frame.data());
    if (RefuseUnusable("ScriptClick", id, !b, "not a button") ||
        RefuseUnusable("ScriptClick", id, !w->frame->isEnabled(), "disabled"))
        return;
    b->click();
    scope.RethrowPending();
}

void ScriptSelectCombo(HWND hDlg, int id, int index) {
    ScriptScope scope;
    WindowObj* w = ScriptTarget("ScriptSelectCombo", hDlg, id);
    if (!w) return;
    auto* c = dynamic_cast<QComboBox*>(w->frame.data());
    if (RefuseUnusable("ScriptSelectCombo", id, !c, "not a combo box") ||
        RefuseUnusable("ScriptSelectCombo", id, !w->frame->isEnabled(), "disabled") ||
        RefuseUnusable("ScriptSelectCombo", id, index < 0 || index >= c->count(),
                       "without an entry of that index"))
        return;
    c->setCurrentIndex(index);
    emit c->activated(index);
    scope.RethrowPending();
}

void SimulateClickAt(HWND hwnd, int x, int y) {
    ScriptScope scope;
    QWidget* client = ClientWidget(hwnd);
    QWidget* top = client ? client->window() : nullptr;
    QWindow* window = top ? top->windowHandle() : nullptr;
    if (!window || !top->isVisible()) return;
    // Through the top-level window, so that Qt picks the receiver as for a real click.
    QPointF at = client->mapTo(top, QPoint(x, y));
    QPointF global = top->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    scope.RethrowPending();
}
