// Error box: shows a numbered message of the catalogue, with the detail its operation left.
#include <string>

#include "app/app.h"
#include "platform/windows.h"

namespace {

// The detail waiting for the next box, and the message it belongs to (0: none).
ERR DetailMessage = 0;
std::string Detail;

}  // namespace

void SetErrDetail(ERR Message, LPCSTR lpszDetail) {
    DetailMessage = Message;
    Detail = lpszDetail != nullptr ? lpszDetail : "";
}

LPCSTR GetErrDetail(ERR Message) {
    return Message != 0 && Message == DetailMessage ? Detail.c_str() : "";
}

void ClearErrDetail() {
    DetailMessage = 0;
    Detail.clear();
}

UINT StdErr(HWND hWnd, UINT nTextString) {
    HINSTANCE hInstance = GetWindowWord(hWnd, GWW_HINSTANCE);
    char szText[512];
    LoadString(hInstance, nTextString, szText, sizeof szText);
    // The catalogue text stays the first line; where it happened follows on its own lines.
    std::string Text = szText;
    const std::string Where = GetErrDetail(static_cast<ERR>(nTextString));
    if (!Where.empty()) Text += "\n" + Where;
    ClearErrDetail();
    return static_cast<UINT>(MessageBox(hWnd, Text.c_str(), "ERROR!", MB_OKCANCEL));
}
