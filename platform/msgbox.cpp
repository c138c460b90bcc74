// Message boxes: the buttons, icon and default button of the MB_ style, modal to the owner's
// window and centred on it, run by the layer's modal loop; in tests the scripted user answers.
// And the beep.
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/placement.h"

namespace qvp {
namespace {

struct BoxButtons {
    std::vector<int> answers;  // the ids the box can give, left to right
    int cancelAnswer;          // Escape or the title bar's close button
};

BoxButtons ButtonsOf(UINT style) {
    switch (style & 0x0F) {
        case MB_OKCANCEL: return {{IDOK, IDCANCEL}, IDCANCEL};
        case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, IDABORT};
        case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, IDCANCEL};
        case MB_YESNO: return {{IDYES, IDNO}, IDNO};
        case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL}, IDCANCEL};
        default: return {{IDOK}, IDOK};
    }
}

QMessageBox::StandardButton QtButton(int id) {
    switch (id) {
        case IDOK: return QMessageBox::Ok;
        case IDCANCEL: return QMessageBox::Cancel;
        case IDABORT: return QMessageBox::Abort;
        case IDRETRY: return QMessageBox::Retry;
        case IDIGNORE: return QMessageBox::Ignore;
        case IDYES: return QMessageBox::Yes;
        case IDNO: return QMessageBox::No;
        default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(UINT style) {
    switch (style & 0xF0) {
        case MB_ICONHAND: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONEXCLAMATION: return QMessageBox::Warning;
        case MB_ICONASTERISK: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// Qt sizes a message box in its show event, before the box is on the screen: placed after
// that, it opens centred on its owner without a jump.
class OwnedBox : public QMessageBox {
public:
    OwnedBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons,
             HWND owner)
        : QMessageBox(icon, caption, text, buttons, OwnerWidget(owner)), owner_(owner) {}

protected:
    void showEvent(QShowEvent* e) override {
        QMessageBox::showEvent(e);
        CentreOnOwner(this, owner_);
    }

private:
    HWND owner_;
};

int ShowBox(HWND owner, const std::string& text, const std::string& caption, UINT style,
            RealModal& real) {
    BoxButtons buttons = ButtonsOf(style);
    QMessageBox::StandardButtons qtButtons;
    for (int id : buttons.answers) qtButtons |= QtButton(id);
    // Declared before the box, so the owner gets its input and focus back after the box is gone.
    ModalOwner modalOwner(owner);
    QPointer<QMessageBox> box =
        new OwnedBox(QtIcon(style), QString::fromLatin1(caption.c_str()),
                     QString::fromLatin1(text.c_str()), qtButtons, owner);
    size_t def = (style & 0x0F00) >> 8;  // MB_DEFBUTTON1..3
    box->setDefaultButton(QtButton(buttons.answers[def < buttons.answers.size() ? def : 0]));
    box->setEscapeButton(QtButton(buttons.cancelAnswer));
    bool finished = false;
    QObject::connect(box, &QMessageBox::finished, box, [&finished] { finished = true; });
    // As on the original platform the owner takes no input while the box is up.
    modalOwner.Disable();
    // open() rather than exec(): the program's queued messages keep being dispatched.
    box->open();
    real.Arm(0, [box] {
        if (box) box->reject();
    });
    // A quit request leaves the box unanswered: it gives what closing it would.
    bool answered = RunModalLoop([&] { return finished || !box; });
    int answer = buttons.cancelAnswer;
    if (box) {
        QMessageBox::StandardButton pressed = box->standardButton(box->clickedButton());
        for (int id : buttons.answers)
            if (answered && QtButton(id) == pressed) answer = id;
        delete box;
    }
    return answer;
}

}  // namespace
}  // namespace qvp

using namespace qvp;

int MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    std::string text = lpszText ? lpszText : "";
    std::string caption = lpszTitle ? lpszTitle : "";
    RecordShownModal("MessageBox", caption, text, fuStyle);
    RealModal real;
    if (real.Take(("message box \"" + caption + "\"").c_str())) {
        int answer = ShowBox(hwndParent, text, caption, fuStyle, real);
        real.Finish();
        return answer;
    }

    BoxButtons buttons = ButtonsOf(fuStyle);
    ScriptEntry entry;
    if (!TakeScript(ScriptKind::MessageBox, (caption + ": " + text).c_str(), &entry))
        return buttons.cancelAnswer;
    for (int id : buttons.answers)
        if (id == entry.answer) return id;
    // An answer the box has no button for is a mistake in the test, not a choice.
    ReportUnscripted(("message box \"" + caption + "\" has no button for the scripted answer " +
                      std::to_string(entry.answer))
                         .c_str());
    return buttons.cancelAnswer;
}

void MessageBeep(UINT) { QApplication::beep(); }

BOOL SimulateModalButton(int id) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QAbstractButton* button = box ? box->button(QtButton(id)) : nullptr;
    if (!button || !button->isVisible()) return FALSE;
    // A person's click: press and release on the button, which answers on the release.
    QPointF at(button->width() / 2.0, button->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
    return TRUE;
}
