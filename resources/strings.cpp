// The message catalogue: every numbered text the error box can show, built from the one list
// of result codes that also names them.
#include "platform/resource.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/tables.h"

namespace {

// Only the shown results: a silent one has no text, and LoadString finds nothing for it.
#define QV_NO_TEXT(Name, Number)
#define QV_TEXT(Name, Number, Text) {Name, Text},
const STRINGENTRY kCatalogue[] = {QV_MESSAGES(QV_NO_TEXT, QV_TEXT)};
#undef QV_NO_TEXT
#undef QV_TEXT

}  // namespace

const RESOURCETABLE g_StringResources = {
    nullptr, 0, nullptr, 0, nullptr, 0,
    kCatalogue, static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]),
    nullptr, 0, nullptr, 0};
