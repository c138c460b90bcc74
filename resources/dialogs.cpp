// Dialog templates of the program: controls with their ids, kinds, texts, positions and sizes
// in dialog units (a unit is two pixels on both axes with the "System" 10 font).
#include <iterator>

#include "platform/windows.h"
#include "resources/tables.h"

namespace {

constexpr UINT kNoId = 0xFFFF;  // labels, frames and icons
constexpr DWORD kTab = WS_TABSTOP;

// Import Response: the band over which a measured response is normalised.
const DLGITEMTEMPLATE kImportRespItems[] = {
    {"BUTTON", "Normalize - Average Over: ", kNoId, BS_GROUPBOX, 4, 4, 112, 48},
    {"STATIC", "Start Freq:", kNoId, SS_LEFT, 10, 18, 42, 8},
    {"EDIT", "", 345, WS_BORDER | ES_AUTOHSCROLL | kTab, 56, 16, 52, 12},
    {"STATIC", "End Freq:", kNoId, SS_LEFT, 10, 34, 42, 8},
    {"EDIT", "", 346, WS_BORDER | ES_AUTOHSCROLL | kTab, 56, 32, 52, 12},
    {"BUTTON", "OK", 350, BS_DEFPUSHBUTTON | kTab, 124, 8, 32, 14},
    {"BUTTON", "Cancel", 351, BS_PUSHBUTTON | kTab, 124, 26, 32, 14},
    {"STATIC", "AcMainWndIcon", kNoId, SS_ICON, 130, 44, 16, 16},
};

const DLGTEMPLATE kDialogs[] = {
    {"ImportRespDlg", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 40, 40, 164, 64, "Import Response",
     "System", 10, kImportRespItems, static_cast<int>(std::size(kImportRespItems))},
};

}  // namespace

const RESOURCETABLE g_DialogResources = {
    nullptr, 0, nullptr, 0, kDialogs, static_cast<int>(std::size(kDialogs)),
    nullptr, 0, nullptr, 0, nullptr, 0};
