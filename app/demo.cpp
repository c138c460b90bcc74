// Temporary entry until the application shell exists.
#include "platform/windows.h"

int WINMAIN(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
