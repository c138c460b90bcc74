// Resources: the records in which the program describes its menus, accelerator tables,
// dialog templates, string table, icons and bitmaps, and their registration with the layer.
//
// The program's resources/ folder fills these tables as constant data and registers them
// once at start-up (tests register their own as well). Lookup is by name (texts compared
// exactly) or, for strings, by number. Pictures are XPM texts.
#pragma once

#include "wintypes.h"

// One item of a menu in the order of the resource script: an item with MF_POPUP opens a
// pop-up whose items follow; MF_END marks the last item of its level.
struct tagMENUITEMTEMPLATE {
    UINT mtOption;  // MF_POPUP, MF_GRAYED, MF_SEPARATOR, MF_END
    UINT mtID;      // command number (0 for pop-ups and separators)
    LPCSTR mtString;
};
typedef tagMENUITEMTEMPLATE MENUITEMTEMPLATE;

struct tagMENUTEMPLATE {
    LPCSTR lpszName;
    const MENUITEMTEMPLATE* items;
    int cItems;
};
typedef tagMENUTEMPLATE MENUTEMPLATE;

struct tagACCELENTRY {
    BYTE fVirt;  // FVIRTKEY with FSHIFT, FCONTROL, FALT
    WORD key;    // a virtual key
    WORD cmd;    // the command sent as WM_COMMAND
};
typedef tagACCELENTRY ACCELENTRY;

struct tagACCELTABLE {
    LPCSTR lpszName;
    const ACCELENTRY* entries;
    int cEntries;
};
typedef tagACCELTABLE ACCELTABLE;

// A control of a dialog template; position and size in dialog units.
struct tagDLGITEMTEMPLATE {
    LPCSTR lpszClass;  // "BUTTON", "STATIC", "EDIT", "COMBOBOX"
    LPCSTR lpszText;   // the text; for SS_ICON the icon's name
    UINT id;
    DWORD style;       // WS_CHILD | WS_VISIBLE are implied
    int16_t x, y, cx, cy;
};
typedef tagDLGITEMTEMPLATE DLGITEMTEMPLATE;

// A dialog template: a horizontal dialog unit is a quarter of the font's average character
// width and a vertical one an eighth of its height; the "System" 10 font gives 2 pixels each.
struct tagDLGTEMPLATE {
    LPCSTR lpszName;
    DWORD style;
    int16_t x, y, cx, cy;
    LPCSTR lpszCaption;
    LPCSTR lpszFont;
    int16_t pointSize;
    const DLGITEMTEMPLATE* items;
    int cItems;
};
typedef tagDLGTEMPLATE DLGTEMPLATE;

struct tagSTRINGENTRY {
    UINT id;
    LPCSTR text;
};
typedef tagSTRINGENTRY STRINGENTRY;

// An icon or bitmap: an XPM picture (the usual const char* array).
struct tagIMAGERESOURCE {
    LPCSTR lpszName;
    const char* const* xpm;
};
typedef tagIMAGERESOURCE IMAGERESOURCE;

struct tagRESOURCETABLE {
    const MENUTEMPLATE* menus;
    int cMenus;
    const ACCELTABLE* accels;
    int cAccels;
    const DLGTEMPLATE* dialogs;
    int cDialogs;
    const STRINGENTRY* strings;
    int cStrings;
    const IMAGERESOURCE* icons;
    int cIcons;
    const IMAGERESOURCE* bitmaps;
    int cBitmaps;
};
typedef tagRESOURCETABLE RESOURCETABLE;

// Adds a table; later tables are searched first, so a test can override a name. The table
// must live as long as the program (constant data).
void RegisterResources(const RESOURCETABLE* table);
// Layer-only lookups, used by LoadMenu, DialogBox, LoadString, LoadIcon, LoadBitmap.
const MENUTEMPLATE* FindMenuTemplate(LPCSTR name);
const ACCELTABLE* FindAccelTable(LPCSTR name);
const DLGTEMPLATE* FindDialogTemplate(LPCSTR name);
const STRINGENTRY* FindString(UINT id);
const IMAGERESOURCE* FindIcon(LPCSTR name);
const IMAGERESOURCE* FindBitmap(LPCSTR name);
