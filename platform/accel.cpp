// Accelerator tables: the program's key table, applied to key-down messages in its message loop.
#include <vector>

#include "platform/internal.h"

namespace qvp {
namespace {

struct AccelObj : Object {
    static constexpr Kind kKind = Kind::Accel;
    AccelObj() : Object(kKind) {}
    const ACCELTABLE* source = nullptr;
    std::vector<ACCELENTRY> entries;
};

constexpr BYTE kModifierBits = FSHIFT | FCONTROL | FALT;

BYTE ModifiersDown() {
    BYTE mods = 0;
    if (GetKeyState(VK_CONTROL) < 0) mods |= FCONTROL;
    if (GetKeyState(VK_SHIFT) < 0) mods |= FSHIFT;
    if (GetKeyState(VK_MENU) < 0) mods |= FALT;
    return mods;
}

}  // namespace
}  // namespace qvp

HACCEL LoadAccelerators(HINSTANCE, LPCSTR lpszTableName) {
    if (!lpszTableName || IS_INTRESOURCE(lpszTableName)) return 0;
    const ACCELTABLE* table = FindAccelTable(lpszTableName);
    if (!table) return 0;
    // A resource is loaded once: the same table gives the same handle.
    HACCEL existing = 0;
    qvp::ForEachObject([&](HANDLE h, qvp::Object* o) {
        if (!existing && o->kind == qvp::Kind::Accel &&
            static_cast<qvp::AccelObj*>(o)->source == table)
            existing = h;
    });
    if (existing) return existing;
    auto accel = std::make_unique<qvp::AccelObj>();
    accel->source = table;
    if (table->entries && table->cEntries > 0)
        accel->entries.assign(table->entries, table->entries + table->cEntries);
    return qvp::AddObject(std::move(accel));
}

int TranslateAccelerator(HWND hwnd, HACCEL haccl, LPMSG lpMsg) {
    if (!lpMsg || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) return 0;
    qvp::AccelObj* accel = qvp::Find<qvp::AccelObj>(haccl);
    if (!accel) return 0;
    const BYTE mods = qvp::ModifiersDown();
    for (const ACCELENTRY& e : accel->entries) {
        // The program's table holds virtual-key entries only; character entries would match
        // WM_CHAR, which is never passed here.
        if (!(e.fVirt & FVIRTKEY) || e.key != lpMsg->wParam) continue;
        // Exact match: Ctrl+Shift+S is not Ctrl+S.
        if ((e.fVirt & qvp::kModifierBits) != mods) continue;
        // A key whose menu item is grayed does nothing, as on the original platform; the
        // key is still used up.
        if (HMENU menu = GetMenu(hwnd)) {
            UINT state = GetMenuState(menu, e.cmd, MF_BYCOMMAND);
            if (state != (UINT)-1 && (state & (MF_GRAYED | MF_DISABLED))) return 1;
        }
        SendMessage(hwnd, WM_COMMAND, e.cmd, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}
