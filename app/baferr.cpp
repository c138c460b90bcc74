// Error box: shows a numbered message of the catalogue.
#include "include/baffle.h"
#include "platform/windows.h"

UINT StdErr(HWND hWnd, UINT nTextString) {
    HINSTANCE hInstance = GetWindowWord(hWnd, GWW_HINSTANCE);
    char szText[512];
    LoadString(hInstance, nTextString, szText, sizeof szText);
    return static_cast<UINT>(MessageBox(hWnd, szText, "ERROR!", MB_OKCANCEL));
}
