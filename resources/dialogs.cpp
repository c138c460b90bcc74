// Dialog templates of the program: controls with their ids, kinds, texts, positions and sizes
// in dialog units (a unit is two pixels on both axes with the "System" 10 font).
#include <iterator>

#include "platform/windows.h"
#include "resources/tables.h"

namespace {

// A placeholder keeps the table non-empty until the first template is added.
const DLGTEMPLATE kDialogs[] = {
    {"", 0, 0, 0, 0, 0, nullptr, nullptr, 0, nullptr, 0},
};

}  // namespace

const RESOURCETABLE g_DialogResources = {
    nullptr, 0, nullptr, 0, kDialogs, static_cast<int>(std::size(kDialogs)),
    nullptr, 0, nullptr, 0, nullptr, 0};
