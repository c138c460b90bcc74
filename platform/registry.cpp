// The program's resource tables, searched newest first so a test can override a name.
#include <cstring>
#include <vector>

#include "platform/resource.h"

namespace {

// The static is built on the first call, so a registration made during another file's static
// initialisation already finds a usable list.
std::vector<const RESOURCETABLE*>& Tables() {
    static std::vector<const RESOURCETABLE*> tables;
    return tables;
}

// Null on either side matches nothing, which also keeps null away from strcmp.
bool SameName(LPCSTR a, LPCSTR b) { return a && b && std::strcmp(a, b) == 0; }

// The two member pointers pick an array and its length, and must belong together. The result
// points into the registered table, not to a copy.
template <class T, class Match>
const T* Search(const T* RESOURCETABLE::*items, int RESOURCETABLE::*count, Match match) {
    auto& tables = Tables();
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        const RESOURCETABLE* t = *it;
        // A count of 0 leaves the array pointer unread. Within one table the lowest index wins.
        for (int i = 0; i < t->*count; ++i)
            if (match((t->*items)[i])) return &(t->*items)[i];
    }
    return nullptr;
}

}  // namespace

void RegisterResources(const RESOURCETABLE* table) {
    if (table) Tables().push_back(table);
}

const MENUTEMPLATE* FindMenuTemplate(LPCSTR name) {
    return Search(&RESOURCETABLE::menus, &RESOURCETABLE::cMenus,
                  [&](const MENUTEMPLATE& m) { return SameName(m.lpszName, name); });
}

const ACCELTABLE* FindAccelTable(LPCSTR name) {
    return Search(&RESOURCETABLE::accels, &RESOURCETABLE::cAccels,
                  [&](const ACCELTABLE& a) { return SameName(a.lpszName, name); });
}

const DLGTEMPLATE* FindDialogTemplate(LPCSTR name) {
    return Search(&RESOURCETABLE::dialogs, &RESOURCETABLE::cDialogs,
                  [&](const DLGTEMPLATE& d) { return SameName(d.lpszName, name); });
}

// An entry with null text still matches and hides older ones; LoadString then gives an empty
// string.
const STRINGENTRY* FindString(UINT id) {
    return Search(&RESOURCETABLE::strings, &RESOURCETABLE::cStrings,
                  [&](const STRINGENTRY& s) { return s.id == id; });
}

// LoadIcon recognises an already loaded icon by this returned address.
const IMAGERESOURCE* FindIcon(LPCSTR name) {
    return Search(&RESOURCETABLE::icons, &RESOURCETABLE::cIcons,
                  [&](const IMAGERESOURCE& i) { return SameName(i.lpszName, name); });
}

// "<name>@2x" is looked up separately, so it may come from an older table than the picture.
const IMAGERESOURCE* FindBitmap(LPCSTR name) {
    return Search(&RESOURCETABLE::bitmaps, &RESOURCETABLE::cBitmaps,
                  [&](const IMAGERESOURCE& i) { return SameName(i.lpszName, name); });
}
