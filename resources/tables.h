// The resource tables of the program, one per file of resources/, registered together by
// RegisterQuorvelResources.
#pragma once

#include "platform/resource.h"

extern const RESOURCETABLE g_StringResources;  // strings.cpp: the message catalogue
extern const RESOURCETABLE g_DialogResources;  // dialogs.cpp: the dialog templates
extern const RESOURCETABLE g_MenuResources;    // menus.cpp: both menus, the accelerator table
extern const RESOURCETABLE g_ImageResources;   // images.cpp: the icons and the logo
