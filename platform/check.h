// The one internal-consistency check of the program and the layer.
//
// QV_ASSERT(expr) prints "Assertion failed: <expr>, file <FILE>, line <n>" on standard error
// and aborts. The file is the module's own base name (layout_window.cpp), so that a report names
// the module. Checks guard what only a programming error can break; input from files and
// dialogs is validated before it can reach one.
#pragma once

[[noreturn]] void PlatformAssertFailed(const char* expr, const char* file, int line);

// Sets a handler that replaces the abort (tests turn a failed check into an exception so
// that death is observable without forking); nullptr restores the abort.
typedef void (*ASSERTHANDLER)(const char* message);
void SetAssertHandler(ASSERTHANDLER handler);

#define QV_ASSERT(expr) ((expr) ? (void)0 : PlatformAssertFailed(#expr, __FILE__, __LINE__))
