// The scripted user: one queue of answers that every modal of the layer takes from, in the
// order the program shows them, and the log of what the user was shown.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>
#include <deque>

#include "platform/internal.h"

namespace qvp {
namespace {

bool g_scripted = false;
UNSCRIPTEDHANDLER g_unscripted = nullptr;
std::deque<ScriptEntry> g_script;
std::vector<SHOWNMODAL> g_shown;

const char* KindName(ScriptKind k) {
    switch (k) {
        case ScriptKind::MessageBox: return "message box";
        case ScriptKind::FileDialog: return "file dialog";
        case ScriptKind::Dialog: return "dialog box";
        case ScriptKind::PrinterSetup: return "printer set-up";
        case ScriptKind::PrintToFile: return "print-to-file name";
        case ScriptKind::RealModal: return "modal run for real";
    }
    return "modal";
}

void Queue(ScriptEntry e) { g_script.push_back(std::move(e)); }

}  // namespace

bool TakeScript(ScriptKind kind, const char* what, ScriptEntry* out) {
    if (!g_scripted) return false;
    if (g_script.empty()) {
        ReportUnscripted((std::string(KindName(kind)) + " \"" + (what ? what : "") +
                          "\" with no scripted answer left").c_str());
        return false;
    }
    if (g_script.front().kind != kind) {
        ReportUnscripted((std::string(KindName(kind)) + " \"" + (what ? what : "") +
                          "\" shown, but the next scripted answer is for a " +
                          KindName(g_script.front().kind))
                             .c_str());
        return false;
    }
    *out = std::move(g_script.front());
    g_script.pop_front();
    return true;
}

void RecordShownModal(const char* kind, const std::string& caption, const std::string& text,
                      UINT style) {
    g_shown.push_back(SHOWNMODAL{kind, caption, text, style});
}

void ReportUnscripted(const char* what) {
    if (g_unscripted) g_unscripted(what);
}

// Long enough for the slowest machine and valgrind; only a test whose input failed waits it.
constexpr int kRealModalWatchdogMs = 30000;
constexpr int kActivationWaits = 200;  // of 5 ms each

RealModal::~RealModal() { delete timers_.data(); }

bool RealModal::Take(const char* what) {
    if (!g_scripted) return true;
    if (g_script.empty() || g_script.front().kind != ScriptKind::RealModal) return false;
    what_ = what ? what : "";
    input_ = std::move(g_script.front().dialogScript);
    g_script.pop_front();
    return true;
}

void RealModal::Arm(HWND hDlg, std::function<void()> cancel) {
    if (!g_scripted) return;
    delete timers_.data();  // a file dialog shown again after a refused name is armed again
    timers_ = new QObject;
    cancel_ = std::move(cancel);
    StartInput(hDlg, kActivationWaits);
    QTimer::singleShot(kRealModalWatchdogMs, timers_.data(), [this] {
        ReportUnscripted(
            (what_ + " was still open " + std::to_string(kRealModalWatchdogMs / 1000) +
             " s after it was shown, run for real")
                .c_str());
        cancel_();
    });
}

// The input runs once, from the modal loop, when the modal has become the active window: the
// window system activates a window a moment after it is shown, and a person waits for that.
void RealModal::StartInput(HWND hDlg, int triesLeft) {
    int delayMs = triesLeft == kActivationWaits ? 0 : 5;
    QTimer::singleShot(delayMs, timers_.data(), [this, hDlg, triesLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && !modal->isActiveWindow() && triesLeft > 0) {
            StartInput(hDlg, triesLeft - 1);
            return;
        }
        std::function<void(HWND)> input = std::move(input_);
        input_ = nullptr;
        if (!input) return;
        try {
            input(hDlg);
        } catch (...) {
            // Nothing may be thrown through Qt's event loop: keep it for Finish().
            thrown_ = std::current_exception();
            cancel_();
        }
    });
}

void RealModal::Finish() {
    delete timers_.data();
    if (!thrown_) return;
    std::exception_ptr e = thrown_;
    thrown_ = nullptr;
    std::rethrow_exception(e);
}

}  // namespace qvp

using qvp::ScriptEntry;
using qvp::ScriptKind;

void SetScriptedUser(bool on) { qvp::g_scripted = on; }
bool IsScriptedUser() { return qvp::g_scripted; }
void SetUnscriptedModalHandler(UNSCRIPTEDHANDLER handler) { qvp::g_unscripted = handler; }

void ScriptMessageBoxAnswer(int id) {
    ScriptEntry e;
    e.kind = ScriptKind::MessageBox;
    e.answer = id;
    qvp::Queue(std::move(e));
}

void ScriptFileDialogPath(const std::string& path) {
    ScriptEntry e;
    e.kind = ScriptKind::FileDialog;
    e.path = path;
    qvp::Queue(std::move(e));
}

void ScriptFileDialogCancel() {
    ScriptEntry e;
    e.kind = ScriptKind::FileDialog;
    e.cancel = true;
    qvp::Queue(std::move(e));
}

void ScriptFileDialogError(DWORD code) {
    ScriptEntry e;
    e.kind = ScriptKind::FileDialog;
    e.error = code;
    qvp::Queue(std::move(e));
}

void ScriptDialog(std::function<void(HWND hDlg)> script) {
    ScriptEntry e;
    e.kind = ScriptKind::Dialog;
    e.dialogScript = std::move(script);
    qvp::Queue(std::move(e));
}

void ScriptPrinterSetup(std::function<void(void* lpDevMode)> script, int answer) {
    ScriptEntry e;
    e.kind = ScriptKind::PrinterSetup;
    e.printerScript = std::move(script);
    e.answer = answer;
    qvp::Queue(std::move(e));
}

void ScriptPrintToFile(const std::string& path) {
    ScriptEntry e;
    e.kind = ScriptKind::PrintToFile;
    e.path = path;
    qvp::Queue(std::move(e));
}

void ScriptRealModal(std::function<void(HWND hDlg)> input) {
    ScriptEntry e;
    e.kind = ScriptKind::RealModal;
    e.dialogScript = std::move(input);
    qvp::Queue(std::move(e));
}

namespace {

// The control with the focus in the modal on top (a message box, a file dialog, a dialog box).
QWidget* ModalFocusWidget() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return nullptr;
    QWidget* f = modal->focusWidget();
    return f ? f : modal;
}

void SendKeyPair(QWidget* target, int key, const QString& text) {
    QPointer<QWidget> guard = target;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    // The press may have closed the modal and deleted what had the focus.
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

void SimulateModalKey(int virtualKey) {
    QWidget* target = ModalFocusWidget();
    if (!target) {
        qvp::ReportUnscripted("SimulateModalKey: no modal is showing");
        return;
    }
    SendKeyPair(target, qvp::QtKeyOf(virtualKey), virtualKey == VK_RETURN ? "\r" : "");
}

void SimulateModalText(const char* text) {
    for (const char* p = text ? text : ""; *p; ++p) {
        QWidget* target = ModalFocusWidget();
        if (!target) {
            qvp::ReportUnscripted("SimulateModalText: no modal is showing");
            return;
        }
        QChar c = QChar::fromLatin1(*p);
        SendKeyPair(target, c.toUpper().unicode(), QString(c));
    }
}

void SimulateCloseButton(HWND hwnd) {
    qvp::WindowObj* w = qvp::FindWindowObj(hwnd);
    if (!w || !w->frame || !w->frame->isWindow()) return;
    QCloseEvent e;
    QCoreApplication::sendEvent(w->frame.data(), &e);
}

int ScriptedEntriesLeft() { return static_cast<int>(qvp::g_script.size()); }
void ClearScript() { qvp::g_script.clear(); }

const std::vector<SHOWNMODAL>& ShownModals() { return qvp::g_shown; }
void ClearShownModals() { qvp::g_shown.clear(); }
