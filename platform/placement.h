// Where the layer's modal windows open (inside the platform layer only): dialogs, message boxes
// and file dialogs are centred on the window they belong to and kept on that window's screen.
#pragma once

#include "wintypes.h"

class QWidget;

namespace qvp {

// Moves the top-level widget, whose size is final and which is not on the screen yet, so that
// it is centred on owner's top-level window and lies on that window's screen (its top left
// corner, when it is larger than the screen). With no owner, or one that is not shown, it is
// centred on the program's first shown top-level window (the main window), else on the screen.
void CentreOnOwner(QWidget* window, HWND owner);

}  // namespace qvp
