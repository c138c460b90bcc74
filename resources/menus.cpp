// Menus and accelerator keys: the bar without a project, the bar with one, and the key table
// that stays loaded in both states (every command checks for an open project itself).
#include <iterator>

#include "include/baffle.h"
#include "platform/windows.h"
#include "resources/control_ids.h"
#include "resources/tables.h"

namespace {

constexpr UINT kPopupEnd = MF_POPUP | MF_END;
constexpr UINT kGrayedEnd = MF_GRAYED | MF_END;

// Shown while no project is open; it is the main window's class menu.
const MENUITEMTEMPLATE kClosedPrjMenu[] = {
    {MF_POPUP, 0, "&File"},
    {0, IDM_NEWPROJECT, "&New Project..."},
    {0, IDM_OPENPROJECT, "&Open Project... "},  // users have always seen the trailing blank
    {MF_POPUP, 0, "&Recent Projects"},
    {kGrayedEnd, IDM_RECENTPROJECT1, "(none)"},  // the main window lists the projects here
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_ABOUT, "About &Quorvel..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, IDM_EXIT, "E&xit\tCtrl+Q"},
    {kPopupEnd, 0, "&Help"},
    {0, IDM_HELPINDEX, "&Help Index..."},
    {MF_END, IDM_HELPONHELP, "Help &on Help..."},
};

// Shown while a project is open. New and Open stay grayed: a second project needs the first
// one closed. Print Driver Data has no handler and stays grayed too. Partial screen starts
// grayed because a project opens in partial-screen plotting.
const MENUITEMTEMPLATE kOpenPrjMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_GRAYED, IDM_NEWPROJECT, "&New Project..."},
    {MF_GRAYED, IDM_OPENPROJECT, "&OpenProject..."},
    // Choosing one closes this project first, with the save question of Close Project.
    {MF_POPUP, 0, "&Recent Projects"},
    {kGrayedEnd, IDM_RECENTPROJECT1, "(none)"},
    {0, IDM_CLOSEPROJECT, "&Close Project"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_SAVE, "&Save\tCtrl+S"},
    {0, IDM_SAVEAS, "Save &As..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_POPUP, 0, "&Print...."},
    {0, IDM_PRINTGRAPH, "Print &Graph"},
    {kGrayedEnd, IDM_PRINTDRIVERDATA, "Print &Driver Data"},
    {0, IDM_PRINTERSETUP, "Printer Set&up...."},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_ABOUT, "About &Quorvel..."},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, IDM_EXIT, "E&xit\tCtrl+Q"},

    {MF_POPUP, 0, "&Driver"},
    {0, IDM_CREATEDRIVER, "&Create New Driver\tCtrl+N"},
    {0, IDM_EDITDRIVER, "&Edit Selected Driver..."},
    {0, IDM_DELETEDRIVER, "&Delete Selected Driver"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_IMPORTDRIVER, "&Import Driver..."},
    {MF_END, IDM_EXPORTDRIVER, "E&xport Selected Driver..."},

    {MF_POPUP, 0, "&Setup"},
    {0, IDM_BAFFLESETUP, "&Baffle Setup\tCtrl+B"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_FREQRESPSETUP, "&Frequency and Phase Setup\tCtrl+F"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_POLARSETUP, "&Polar Directivity Setup\tCtrl+P"},
    {0, IDM_DIRSETUP, "&Directivity Vs. Frequency Setup\tCtrl+D"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, IDM_UNDODRIVERMOVE, "&Undo Last Driver Move\tCtrl+Z"},

    {MF_POPUP, 0, "&Graph"},
    {0, IDM_PLOTAMPRESP, "Plot Frequency &Amp Response\tF1"},
    {0, IDM_PLOTPHASERESP, "Plot Frequency P&hase Response\tF2"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_PLOTPOLAR, "Plot &Polar Directivity\tF3"},
    {0, IDM_PLOTDIR, "Plot &Directivity Vs. Frequency\tF4"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_PLOTSELECTED, "Plot &Selected Graphs\tF5"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_GRAYED, IDM_PARTSCREEN, "Pa&rtial Screen Plotting Area\tF11"},
    {0, IDM_FULLSCREEN, "&Full Screen Plotting Area\tF12"},
    {MF_SEPARATOR, 0, nullptr},
    // Off unless the user's settings say on; the main window puts the check mark in step.
    {MF_END, IDM_LIVEUPDATE, "&Live Update"},

    {MF_POPUP, 0, "&Overlay"},
    {0, IDM_SAVEOVERLAY, "&Save Current Graph As Overlay\tCtrl+O"},
    {0, IDM_DELETEOVERLAY, "&Delete Selected Overlay\tShift+Ctrl+O"},
    {MF_SEPARATOR, 0, nullptr},
    {0, IDM_IMPORTOVERLAY, "&Import Overlay..."},
    {MF_END, IDM_EXPORTGRAPH, "&Export Selected Graph..."},

    {kPopupEnd, 0, "&Help"},
    {0, IDM_HELPINDEX, "&Help Index..."},
    {MF_END, IDM_HELPONHELP, "Help &on Help..."},
};

const MENUTEMPLATE kMenus[] = {
    {"MainWndClosedPrjMenu", kClosedPrjMenu, static_cast<int>(std::size(kClosedPrjMenu))},
    {"MainWndOpenPrjMenu", kOpenPrjMenu, static_cast<int>(std::size(kOpenPrjMenu))},
};

// F1 plots the amplitude response; it is not a help key.
const ACCELENTRY kOpenPrjAccelerators[] = {
    {FVIRTKEY | FCONTROL, 'N', IDM_CREATEDRIVER},
    {FVIRTKEY, VK_DELETE, IDM_DELETEDRIVER},
    {FVIRTKEY, VK_F1, IDM_PLOTAMPRESP},
    {FVIRTKEY, VK_F2, IDM_PLOTPHASERESP},
    {FVIRTKEY, VK_F3, IDM_PLOTPOLAR},
    {FVIRTKEY, VK_F4, IDM_PLOTDIR},
    {FVIRTKEY, VK_F5, IDM_PLOTSELECTED},
    {FVIRTKEY, VK_F11, IDM_PARTSCREEN},
    {FVIRTKEY, VK_F12, IDM_FULLSCREEN},
    {FVIRTKEY | FCONTROL, 'S', IDM_SAVE},
    {FVIRTKEY | FCONTROL, 'B', IDM_BAFFLESETUP},
    {FVIRTKEY | FCONTROL, 'F', IDM_FREQRESPSETUP},
    {FVIRTKEY | FCONTROL, 'P', IDM_POLARSETUP},
    {FVIRTKEY | FCONTROL, 'D', IDM_DIRSETUP},
    {FVIRTKEY | FCONTROL, 'Z', IDM_UNDODRIVERMOVE},
    {FVIRTKEY | FCONTROL, 'O', IDM_SAVEOVERLAY},
    {FVIRTKEY | FCONTROL | FSHIFT, 'O', IDM_DELETEOVERLAY},
    // Exit asks its own question when a project is open; with none it simply ends the program.
    {FVIRTKEY | FCONTROL, 'Q', IDM_EXIT},
};

const ACCELTABLE kAccelTables[] = {
    {"OpenPrjAccelerators", kOpenPrjAccelerators,
     static_cast<int>(std::size(kOpenPrjAccelerators))},
};

}  // namespace

const RESOURCETABLE g_MenuResources = {
    kMenus, static_cast<int>(std::size(kMenus)),
    kAccelTables, static_cast<int>(std::size(kAccelTables)),
    nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
