// The platform layer as the program sees it: one include for every area.
#pragma once

#include "check.h"
#include "commdlg.h"
#include "gdi.h"
#include "kernel.h"
#include "printer.h"
#include "resource.h"
#include "user.h"
#include "wintypes.h"
