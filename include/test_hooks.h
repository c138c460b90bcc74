// Hooks that only tests call: they reach module state that no user action shows directly.
// The program's modules define them; nothing in the program calls them.
#pragma once

#include "include/baffle.h"

// graphs/print.cpp: back to the start of a run: no settings, the next print opens the set-up.
ERR ResetPrinterSetup();

// dialogs/edit_driver.cpp: back to the start of a run: the next opening allocates the scratch
// slot again (the caller has freed it).
ERR ResetEditDriverDlg();

// app/panes.cpp: the icon window lying on plot button ControlId: its up face, or its pressed
// face; 0 when there is no such button.
HWND GetPlotButtonIconWnd(UINT ControlId, BOOL bPressed);

// app/layout_window.cpp: whether a drag is under way and which slot it moves (0 when none).
UINT GetDraggedDriver();
