// Recent Projects: the last projects opened or saved, kept in the user's settings file, and the
// File menu items that list them.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "platform/settings_file.h"
#include "platform/windows.h"
#include "resources/control_ids.h"

namespace {

constexpr char szRecentKeyStem[] = "recent-project-";  // followed by 1..RECENTPROJECTS
// The project's path buffer holds 127 characters: a longer path could not be opened again.
constexpr size_t MAXPROJECTPATH = 127;
// A menu item shows at most this many characters of a path; a longer one loses its middle.
constexpr size_t MAXSHOWNPATH = 60;

std::string KeyOf(UINT n) { return szRecentKeyStem + std::to_string(n); }

// What the settings file can hold as one value and give back unchanged: one line of text with
// no blank at either end.
bool Storable(const std::string& Path) {
    if (Path.empty() || Path.size() > MAXPROJECTPATH) return false;
    if (Path.front() == ' ' || Path.back() == ' ' || Path.front() == '\t' || Path.back() == '\t')
        return false;
    for (unsigned char c : Path)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

// The list as the settings file holds it, most recent first. A damaged file is read as far as
// it makes sense: empty, relative or overlong entries are skipped and a repeated one counts once.
std::vector<std::string> ReadList() {
    std::vector<std::string> List;
    for (UINT n = 1; n <= RECENTPROJECTS; ++n) {
        char Value[1024];
        if (!GetUserSetting(KeyOf(n).c_str(), Value, sizeof Value)) continue;
        const std::string Path = Value;
        if (!Storable(Path) || !std::filesystem::path(Path).is_absolute()) continue;
        bool bSeen = false;
        for (const std::string& Earlier : List) bSeen |= Earlier == Path;
        if (!bSeen) List.push_back(Path);
    }
    return List;
}

// Writes only the keys that change, so that opening the first project of the list again
// writes nothing.
void WriteList(const std::vector<std::string>& List) {
    for (UINT n = 1; n <= RECENTPROJECTS; ++n) {
        const std::string Path = n <= List.size() ? List[n - 1] : std::string();
        char Value[1024];
        const BOOL bStored = GetUserSetting(KeyOf(n).c_str(), Value, sizeof Value);
        if ((bStored || !Path.empty()) && Path != Value)
            SetUserSetting(KeyOf(n).c_str(), Path.c_str());
    }
}

}  // namespace

// The menu shows "&" as a mnemonic mark and a tab as the start of the key column.
std::string RecentProjectMenuText(UINT n, const std::string& Path) {
    // A cut never falls inside a character of more than one byte (UTF-8 continuation bytes).
    const auto IsContinuation = [&](size_t i) {
        return (static_cast<unsigned char>(Path[i]) & 0xC0) == 0x80;
    };
    std::string Shown = Path;
    if (Shown.size() > MAXSHOWNPATH) {
        // The start and the file's own name stay; the folders just above the file give way.
        const size_t Slash = Shown.rfind('/');
        const std::string Name = Slash == std::string::npos ? Shown : Shown.substr(Slash);
        if (Name.size() + 3 >= MAXSHOWNPATH) {
            size_t From = Path.size() - (MAXSHOWNPATH - 3);
            while (From < Path.size() && IsContinuation(From)) ++From;
            Shown = "..." + Path.substr(From);
        } else {
            size_t Keep = MAXSHOWNPATH - 3 - Name.size();
            while (Keep > 0 && IsContinuation(Keep)) --Keep;
            Shown = Path.substr(0, Keep) + "..." + Name;
        }
    }
    // Appended piece by piece: GCC 12 at -O3 warns falsely about "&" + std::to_string(n).
    std::string Text = "&";
    Text += std::to_string(n);
    Text += ' ';
    for (char c : Shown) {
        if (c == '&') Text += "&&";
        else Text += c == '\t' ? ' ' : c;
    }
    return Text;
}

std::string RecentProjectPathOf(LPCSTR lpszPath) {
    if (lpszPath == nullptr || lpszPath[0] == 0) return std::string();
    std::error_code Error;
    const std::filesystem::path Absolute = std::filesystem::absolute(lpszPath, Error);
    if (Error) return lpszPath;
    const std::filesystem::path Canonical = std::filesystem::weakly_canonical(Absolute, Error);
    return (Error ? Absolute.lexically_normal() : Canonical).string();
}

void AddRecentProject(LPCSTR lpszPath) {
    const std::string Path = RecentProjectPathOf(lpszPath);
    // A path the list cannot give back whole is left out rather than kept cut.
    if (!Storable(Path)) return;
    std::vector<std::string> List = {Path};
    for (const std::string& Earlier : ReadList())
        if (Earlier != Path && List.size() < RECENTPROJECTS) List.push_back(Earlier);
    WriteList(List);
}

void RemoveRecentProject(LPCSTR lpszPath) {
    if (lpszPath == nullptr) return;
    std::vector<std::string> List;
    for (const std::string& Earlier : ReadList())
        if (Earlier != lpszPath) List.push_back(Earlier);
    WriteList(List);
}

std::vector<std::string> GetRecentProjects() { return ReadList(); }

void PutRecentProjectsInMenu(HMENU hMenu) {
    // The first item of the list's pop-up stays, so there is always one to put the others
    // before; the rest are taken away and made again from the list.
    UINT Anchor = 0;
    for (UINT n = 0; n < RECENTPROJECTS; ++n) {
        const UINT Id = IDM_RECENTPROJECT1 + n;
        if (GetMenuState(hMenu, Id, MF_BYCOMMAND) == static_cast<UINT>(-1)) continue;
        if (Anchor == 0) Anchor = Id;
        else DeleteMenu(hMenu, Id, MF_BYCOMMAND);
    }
    if (Anchor == 0) return;  // a menu without the list
    const std::vector<std::string> List = ReadList();
    if (List.empty()) {
        ModifyMenu(hMenu, Anchor, MF_BYCOMMAND | MF_GRAYED, IDM_RECENTPROJECT1, "(none)");
        return;
    }
    const UINT Count = static_cast<UINT>(List.size());
    const UINT Last = IDM_RECENTPROJECT1 + Count - 1;
    ModifyMenu(hMenu, Anchor, MF_BYCOMMAND | MF_STRING, Last,
               RecentProjectMenuText(Count, List.back()).c_str());
    for (UINT n = 1; n < Count; ++n)
        InsertMenu(hMenu, Last, MF_BYCOMMAND | MF_STRING, IDM_RECENTPROJECT1 + n - 1,
                   RecentProjectMenuText(n, List[n - 1]).c_str());
}
