// The scripted user: one queue of answers that every modal of the layer takes from, in the
// order the program shows them, and the log of what the user was shown.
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

int ScriptedEntriesLeft() { return static_cast<int>(qvp::g_script.size()); }
void ClearScript() { qvp::g_script.clear(); }

const std::vector<SHOWNMODAL>& ShownModals() { return qvp::g_shown; }
void ClearShownModals() { qvp::g_shown.clear(); }
