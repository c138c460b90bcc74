// The layer's handle table: every window, context, GDI object, menu, accelerator table,
// cursor and icon is reached through a 16-bit handle into it.
#include <deque>
#include <vector>

#include "platform/internal.h"

namespace qvp {
namespace {

// Index = handle; slot 0 stays empty so that 0 means "none".
std::vector<std::unique_ptr<Object>>& Table() {
    static std::vector<std::unique_ptr<Object>> table(1);
    return table;
}

// Freed handles are reused oldest first, so a stale handle is unlikely to name a new object
// soon after its object was deleted.
std::deque<HANDLE>& FreeHandles() {
    static std::deque<HANDLE> free;
    return free;
}

}  // namespace

HANDLE AddObject(std::unique_ptr<Object> object) {
    auto& table = Table();
    auto& free = FreeHandles();
    HANDLE h = 0;
    if (free.size() > 256 || (table.size() > 0xFFFF && !free.empty())) {
        h = free.front();
        free.pop_front();
    } else if (table.size() <= 0xFFFF) {
        h = static_cast<HANDLE>(table.size());
        table.emplace_back();
    } else {
        return 0;
    }
    table[h] = std::move(object);
    return h;
}

Object* FindObject(HANDLE h) {
    auto& table = Table();
    if (h == 0 || h >= table.size()) return nullptr;
    return table[h].get();
}

void RemoveObject(HANDLE h) {
    auto& table = Table();
    if (h == 0 || h >= table.size() || !table[h]) return;
    // Destroy after clearing the slot: a destructor may look the handle up again.
    std::unique_ptr<Object> dying = std::move(table[h]);
    FreeHandles().push_back(h);
    dying.reset();
}

void ForEachObject(const std::function<void(HANDLE, Object*)>& fn) {
    auto& table = Table();
    for (size_t h = 1; h < table.size(); ++h)
        if (table[h]) fn(static_cast<HANDLE>(h), table[h].get());
}

}  // namespace qvp
