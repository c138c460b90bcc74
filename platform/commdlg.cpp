// The open and save file dialogs on Qt's file dialog, and their extended error code; in tests
// the scripted user gives the path as if typed in the name field. And the folder each kind of
// file was last chosen in, kept in the user's settings file.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/placement.h"
#include "platform/settings_file.h"

namespace qvp {
namespace {

DWORD g_lastError = 0;
// Where the user last chose a file: the original dialog made that the current directory,
// so the next dialog without an initial directory opened there.
QString g_lastDir;
std::string g_openedIn;  // the folder the last dialog opened in (the seam)

// The folder a dialog opens in.
QString StartFolder(const OPENFILENAME* ofn) {
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir)
        return QFile::decodeName(QByteArray(ofn->lpstrInitialDir));
    return !g_lastDir.isEmpty() ? g_lastDir : QDir::currentPath();
}

std::string FolderKey(LPCSTR kind) { return std::string("last-folder-") + kind; }

bool IsKindWord(LPCSTR kind) {
    if (!kind || !*kind) return false;
    for (const char* p = kind; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '-')) return false;
    return true;
}

// Qt sizes its file dialog in the show event, before the dialog is on the screen: placed after
// that, it opens centred on its owner without a jump. (A desktop's own file dialog, where Qt
// uses one, is placed by the desktop.)
class OwnedFileDialog : public QFileDialog {
public:
    OwnedFileDialog(HWND owner, const QString& caption, const QString& dir)
        : QFileDialog(OwnerWidget(owner), caption, dir), owner_(owner) {}

protected:
    void showEvent(QShowEvent* e) override {
        QFileDialog::showEvent(e);
        CentreOnOwner(this, owner_);
    }

private:
    HWND owner_;
};

struct FilterPair {
    std::string description;
    std::string pattern;
};

// The (description, pattern) pairs of a double-0-terminated filter.
std::vector<FilterPair> ParseFilter(LPCSTR filter) {
    std::vector<FilterPair> pairs;
    if (!filter) return pairs;
    const char* p = filter;
    while (*p) {
        FilterPair f;
        f.description = p;
        p += f.description.size() + 1;
        if (!*p) break;  // a description without a pattern ends the list
        f.pattern = p;
        p += f.pattern.size() + 1;
        pairs.push_back(f);
    }
    return pairs;
}

QString Local(const std::string& s) { return QFile::decodeName(QByteArray::fromStdString(s)); }

// "*.drv;*.txt" as Qt writes it; "*.*" means every file, names without a dot included.
QString QtPatterns(const std::string& pattern) {
    QStringList out;
    for (QString part : Local(pattern).split(';', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part == "*.*") part = "*";
        if (!part.isEmpty()) out << part;
    }
    return out.join(' ');
}

// Qt reads the patterns from the parentheses at the end of a name filter.
QString QtNameFilter(const FilterPair& f) {
    QString desc = Local(f.description);
    QString shown = "(" + Local(f.pattern) + ")";
    QString patterns = "(" + QtPatterns(f.pattern) + ")";
    if (desc.endsWith(shown)) return desc.chopped(shown.size()) + patterns;
    return desc + " " + patterns;
}

bool HasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

std::string NamePart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A typed name without extension gets the default one.
std::string WithDefaultExtension(const std::string& path, LPCSTR defExt) {
    if (!defExt) return path;
    std::string ext = defExt;
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    std::string name = NamePart(path);
    if (ext.empty() || name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + ext;
}

BOOL Fail(DWORD error) {
    g_lastError = error;
    return FALSE;
}

// Copies the chosen path and its bare name. A path too long for its buffer refuses the choice
// rather than handing back a cut path that would name another file; the bare name is only a
// label, so today's long file names are cut to fit it instead of being refused.
BOOL Deliver(LPOPENFILENAME ofn, const std::string& path) {
    std::string name = NamePart(path);
    bool wantsTitle = ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0;
    if (path.size() + 1 > ofn->nMaxFile || path.size() > 0xFFFF) return Fail(FNERR_BUFFERTOOSMALL);
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    if (wantsTitle) {
        size_t n = std::min<size_t>(name.size(), ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, name.data(), n);
        ofn->lpstrFileTitle[n] = 0;
    }
    size_t nameAt = path.size() - name.size();
    size_t dot = name.find_last_of('.');
    ofn->nFileOffset = static_cast<UINT>(nameAt);
    if (dot == std::string::npos) ofn->nFileExtension = static_cast<UINT>(path.size());
    else if (dot + 1 == name.size()) ofn->nFileExtension = 0;
    else ofn->nFileExtension = static_cast<UINT>(nameAt + dot + 1);
    g_lastError = 0;
    return TRUE;
}

struct Request {
    LPOPENFILENAME ofn;
    bool save;
    QString title;
    std::vector<FilterPair> filters;
    int filterIndex;          // 0-based, valid when there are filters
    std::string initialName;  // a name to propose (not a pattern)
};

// The path the scripted user typed, checked as the real dialog would check it.
BOOL RunScripted(const Request& rq) {
    const char* kind = rq.save ? "GetSaveFileName" : "GetOpenFileName";
    std::string what = std::string(kind) + " \"" + rq.title.toStdString() + "\"";
    ScriptEntry entry;
    if (!TakeScript(ScriptKind::FileDialog, what.c_str(), &entry)) return Fail(0);
    if (entry.error) return Fail(entry.error);
    if (entry.cancel) return Fail(0);
    auto refuse = [&](const std::string& why) {
        ReportUnscripted((what + ": the dialog would not accept \"" + entry.path + "\": " + why).c_str());
        return Fail(0);
    };
    if (entry.path.empty()) return refuse("no name");
    QString dir = StartFolder(rq.ofn);
    QString path = QDir::cleanPath(
        QDir(dir).absoluteFilePath(Local(WithDefaultExtension(entry.path, rq.ofn->lpstrDefExt))));
    QFileInfo info(path);
    if (info.isDir()) return refuse("it is a folder");
    if ((rq.ofn->Flags & OFN_PATHMUSTEXIST) && !QFileInfo(info.absolutePath()).isDir())
        return refuse("its folder does not exist");
    if (!rq.save && (rq.ofn->Flags & OFN_FILEMUSTEXIST) && !info.isFile())
        return refuse("the file does not exist");
    return Deliver(rq.ofn, QFile::encodeName(path).toStdString());
}

BOOL RunQtDialog(const Request& rq, RealModal& real) {
    const OPENFILENAME* ofn = rq.ofn;
    // Declared before the dialog, so the owner gets its input and focus back after it is gone.
    ModalOwner modalOwner(ofn->hwndOwner);
    modalOwner.Disable();
    QPointer<QFileDialog> dialog = new OwnedFileDialog(ofn->hwndOwner, rq.title, StartFolder(ofn));
    dialog->setAcceptMode(rq.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    bool mustExist = !rq.save && (ofn->Flags & OFN_FILEMUSTEXIST);
    dialog->setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!(ofn->Flags & OFN_OVERWRITEPROMPT)) dialog->setOption(QFileDialog::DontConfirmOverwrite);
    QStringList nameFilters;
    for (const FilterPair& f : rq.filters) nameFilters << QtNameFilter(f);
    if (!nameFilters.isEmpty()) {
        dialog->setNameFilters(nameFilters);
        dialog->selectNameFilter(nameFilters[rq.filterIndex]);
    }
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt)
        dialog->setDefaultSuffix(Local(ofn->lpstrDefExt).remove(0, ofn->lpstrDefExt[0] == '.'));
    if (!rq.initialName.empty()) dialog->selectFile(Local(rq.initialName));

    for (;;) {
        bool finished = false;
        QObject::connect(dialog, &QDialog::finished, dialog, [&finished] { finished = true; },
                         Qt::SingleShotConnection);
        // Shown rather than exec()'d, so the program's queued messages keep being dispatched;
        // modal to the whole program as our own dialogs are (open() would make it modal to its
        // owner only, and a click on the main window would take the keyboard from it).
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        real.Arm(0, [dialog] {
            if (dialog) dialog->reject();
        });
        // A quit request cancels the dialog.
        bool answered = RunModalLoop([&] { return finished || !dialog; });
        if (!answered || !dialog || dialog->result() != QDialog::Accepted ||
            dialog->selectedFiles().isEmpty()) {
            delete dialog;
            return Fail(0);
        }
        QFileInfo info(dialog->selectedFiles().first());
        const char* refusal = nullptr;
        if ((ofn->Flags & OFN_PATHMUSTEXIST) && !QFileInfo(info.absolutePath()).isDir())
            refusal = "The folder does not exist.";
        else if (mustExist && !info.isFile())
            refusal = "The file does not exist.";
        if (!refusal) {
            g_lastDir = info.absolutePath();
            delete dialog;
            return Deliver(rq.ofn, QFile::encodeName(info.absoluteFilePath()).toStdString());
        }
        std::string text = QFile::encodeName(info.absoluteFilePath()).toStdString() + "\n" + refusal;
        MessageBox(ofn->hwndOwner, text.c_str(), rq.title.toLatin1().constData(),
                   MB_OK | MB_ICONEXCLAMATION);
        if (!dialog) return Fail(0);
    }
}

BOOL RunFileDialog(LPOPENFILENAME ofn, bool save) {
    if (!ofn) return Fail(CDERR_INITIALIZATION);
    if (ofn->lStructSize != sizeof(OPENFILENAME)) return Fail(CDERR_STRUCTSIZE);
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);

    Request rq{ofn, save, QString(), ParseFilter(ofn->lpstrFilter), 0, std::string()};
    rq.title = ofn->lpstrTitle ? Local(ofn->lpstrTitle)
                               : QString(save ? "Save As" : "Open");
    if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= rq.filters.size())
        rq.filterIndex = static_cast<int>(ofn->nFilterIndex) - 1;
    // The name buffer may hold a pattern such as "*.drv": the filter to start with, not a name.
    std::string initial(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    if (HasWildcards(initial)) {
        for (size_t i = 0; i < rq.filters.size(); ++i)
            if (rq.filters[i].pattern == initial) rq.filterIndex = static_cast<int>(i);
    } else {
        rq.initialName = initial;
    }

    const QString openedIn = QDir::cleanPath(QDir(StartFolder(ofn)).absolutePath());
    g_openedIn = QFile::encodeName(openedIn).toStdString();
    std::string patterns;
    for (const FilterPair& f : rq.filters) patterns += (patterns.empty() ? "" : "|") + f.pattern;
    RecordShownModal(save ? "GetSaveFileName" : "GetOpenFileName", rq.title.toStdString(), patterns,
                     static_cast<UINT>(ofn->Flags));
    RealModal real;
    if (!real.Take((std::string(save ? "GetSaveFileName" : "GetOpenFileName") + " \"" +
                    rq.title.toStdString() + "\"")
                       .c_str()))
        return RunScripted(rq);
    BOOL chosen = RunQtDialog(rq, real);
    real.Finish();
    return chosen;
}

}  // namespace
}  // namespace qvp

BOOL GetOpenFileName(LPOPENFILENAME lpofn) { return qvp::RunFileDialog(lpofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME lpofn) { return qvp::RunFileDialog(lpofn, true); }
DWORD CommDlgExtendedError() { return qvp::g_lastError; }

BOOL GetLastFileFolder(LPCSTR lpszKind, LPSTR lpszFolder, int cbFolder) {
    if (!lpszFolder || cbFolder <= 0) return FALSE;
    lpszFolder[0] = 0;
    if (!qvp::IsKindWord(lpszKind)) return FALSE;
    // One byte more than the buffer holds tells a folder that does not fit from one that does.
    std::string folder(static_cast<size_t>(cbFolder) + 1, '\0');
    if (!GetUserSetting(qvp::FolderKey(lpszKind).c_str(), folder.data(), cbFolder + 1)) return FALSE;
    folder.resize(std::strlen(folder.c_str()));
    // Only a full path to a folder that is still there; anything else is as if none were kept.
    const QFileInfo info(QFile::decodeName(QByteArray::fromStdString(folder)));
    if (folder.empty() || folder[0] != '/' || folder.size() + 1 > size_t(cbFolder) || !info.isDir())
        return FALSE;
    std::memcpy(lpszFolder, folder.c_str(), folder.size() + 1);
    return TRUE;
}

BOOL RememberFileFolder(LPCSTR lpszKind, LPCSTR lpszPath) {
    if (!qvp::IsKindWord(lpszKind) || !lpszPath || lpszPath[0] != '/') return FALSE;
    const QString folder = QFileInfo(QFile::decodeName(QByteArray(lpszPath))).absolutePath();
    return SetUserSetting(qvp::FolderKey(lpszKind).c_str(),
                          QFile::encodeName(QDir::cleanPath(folder)).constData());
}

const char* GetFileDialogFolderForTest() { return qvp::g_openedIn.c_str(); }
