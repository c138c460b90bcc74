// Program entry: hands control to the platform layer, which calls WINMAIN.
#include "platform/platform.h"

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

int main(int argc, char** argv) { return PlatformMain(argc, argv, WINMAIN); }
