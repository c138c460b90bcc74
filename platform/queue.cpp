// The message queue: posted messages in order, WM_PAINT made when nothing else waits,
// WM_QUIT last; Qt's event loop is pumped while the program waits for a message.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QGuiApplication>
#include <deque>

#include "platform/internal.h"

namespace qvp {
namespace {

struct Queued {
    MSG msg;
    Qt::KeyboardModifiers mods;
    QString text;  // what a key message types, for TranslateMessage
};

std::deque<Queued> g_queue;
bool g_quitPosted = false;
int g_quitCode = 0;
// Modifiers of the message being processed, so GetKeyState answers as of that message.
Qt::KeyboardModifiers g_currentMods;
QString g_currentText;
DWORD g_tick = 0;

void Wake() {
    if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

// A window that still has an update region, visible and alive; 0 when none.
HWND WindowNeedingPaint() {
    HWND found = 0;
    ForEachObject([&](HANDLE h, Object* o) {
        if (found || o->kind != Kind::Window) return;
        auto* w = static_cast<WindowObj*>(o);
        if (!w->isControl && !w->destroying && !w->update.isEmpty() && w->frame &&
            w->frame->isVisible())
            found = h;
    });
    return found;
}

bool Matches(const MSG& m, HWND hwnd) {
    if (hwnd == 0) return true;
    return m.hwnd == hwnd;
}

// The next message for hwnd (0: any) without waiting; false when there is none.
bool NextMessage(MSG* out, HWND hwnd, bool remove) {
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!Matches(it->msg, hwnd)) continue;
        *out = it->msg;
        if (remove) {
            g_currentMods = it->mods;
            g_currentText = it->text;
            g_queue.erase(it);
        }
        return true;
    }
    if (HWND p = WindowNeedingPaint(); p && (hwnd == 0 || hwnd == p)) {
        *out = MSG{p, WM_PAINT, 0, 0, g_tick, {0, 0}};
        return true;
    }
    if (g_quitPosted && hwnd == 0) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, g_tick, {0, 0}};
        if (remove) g_quitPosted = false;
        return true;
    }
    return false;
}

}  // namespace

void PostInputMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                      Qt::KeyboardModifiers mods) {
    PostKeyMessage(hwnd, msg, wParam, lParam, mods, QString());
}

void PostKeyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                    Qt::KeyboardModifiers mods, const QString& text) {
    Queued q{MSG{hwnd, msg, wParam, lParam, ++g_tick, {0, 0}}, mods, text};
    g_queue.push_back(q);
    Wake();
}

// A key or mouse message for a window whose top-level window is disabled. A key is posted to the
// window that had the focus when Qt delivered it, so keys typed ahead while the program was busy
// are still queued for the main window when a dialog opens; Windows never delivered input to a
// disabled window, and a second Enter must not open a second dialog inside the first.
static bool IsInputForDisabledWindow(const MSG& msg) {
    const bool Key = msg.message >= WM_KEYDOWN && msg.message <= 0x0108;     // WM_KEYLAST
    const bool Mouse = msg.message >= WM_MOUSEMOVE && msg.message <= 0x0209;  // WM_MOUSELAST
    if ((!Key && !Mouse) || !msg.hwnd) return false;
    const HWND Top = TopLevelOf(msg.hwnd);
    return Top && !IsWindowEnabled(Top);
}

bool RunModalLoop(const std::function<bool()>& done) {
    for (;;) {
        if (done()) return true;
        MSG msg{};
        if (NextMessage(&msg, 0, true)) {
            if (msg.message == WM_QUIT) {
                // The quit belongs to the main loop: put it back, and every modal on the way
                // out ends as cancelled, innermost first, so the program can stop.
                g_quitPosted = true;
                g_quitCode = static_cast<int>(msg.wParam);
                return false;
            }
            if (IsInputForDisabledWindow(msg)) continue;
            DispatchMessage(&msg);
            continue;
        }
        if (done()) return true;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void ResetQueueForTest() {
    g_queue.clear();
    g_quitPosted = false;
    g_quitCode = 0;
    g_currentMods = Qt::NoModifier;
    g_currentText.clear();
}

}  // namespace qvp

using namespace qvp;

BOOL GetMessage(LPMSG lpMsg, HWND hwnd, UINT, UINT) {
    for (;;) {
        if (NextMessage(lpMsg, hwnd, true)) return lpMsg->message != WM_QUIT;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

BOOL PeekMessage(LPMSG lpMsg, HWND hwnd, UINT, UINT, UINT uRemove) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return NextMessage(lpMsg, hwnd, (uRemove & PM_REMOVE) != 0);
}

BOOL TranslateMessage(const MSG* lpMsg) {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return FALSE;
    if (g_currentText.isEmpty()) return FALSE;
    QByteArray bytes = g_currentText.toLatin1();
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) < 32 && c != '\r' && c != '\b' && c != '\t' && c != 27)
            continue;
        PostKeyMessage(lpMsg->hwnd, WM_CHAR, static_cast<BYTE>(c), lpMsg->lParam, g_currentMods,
                       QString());
    }
    return TRUE;
}

LRESULT DispatchMessage(const MSG* lpMsg) {
    if (!lpMsg || !FindWindowObj(lpMsg->hwnd)) return 0;
    LRESULT r = CallProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
    if (lpMsg->message == WM_PAINT) {
        // A procedure that painted nothing would otherwise get WM_PAINT for ever.
        if (WindowObj* w = FindWindowObj(lpMsg->hwnd)) {
            w->update = QRect();
            w->erase = false;
        }
    }
    return r;
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (hwnd != 0 && !FindWindowObj(hwnd)) return FALSE;
    PostKeyMessage(hwnd, msg, wParam, lParam, QGuiApplication::keyboardModifiers(), QString());
    return TRUE;
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!FindWindowObj(hwnd)) return 0;
    return CallProc(hwnd, msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
    g_quitPosted = true;
    g_quitCode = nExitCode;
    Wake();
}

int16_t GetKeyState(int nVirtKey) {
    bool down = false;
    switch (nVirtKey) {
        case VK_CONTROL: down = g_currentMods & Qt::ControlModifier; break;
        case VK_SHIFT: down = g_currentMods & Qt::ShiftModifier; break;
        case VK_MENU: down = g_currentMods & Qt::AltModifier; break;
        case VK_LBUTTON: down = QGuiApplication::mouseButtons() & Qt::LeftButton; break;
        case VK_RBUTTON: down = QGuiApplication::mouseButtons() & Qt::RightButton; break;
        default: break;
    }
    return down ? static_cast<int16_t>(0x8000) : 0;
}

void PumpMessages() {
    // Bounded, so a window that keeps invalidating itself cannot hang a test.
    for (int round = 0; round < 10000; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MSG msg;
        if (!NextMessage(&msg, 0, true)) return;
        if (msg.message == WM_QUIT) {
            g_quitPosted = true;
            g_quitCode = static_cast<int>(msg.wParam);
            return;
        }
        DispatchMessage(&msg);
    }
}
