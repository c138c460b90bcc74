// The program's icons and logo: each loads by its name with its size, the logo is one bit per
// pixel and shows white on the black main window, and a pressed button face looks pressed.
// The pictures are also written as PNG files beside the test program, for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

const char* const kIcons[] = {
    "PlotRespAmpOffIcon", "PlotRespAmpOnIcon", "PlotRespPhaseOffIcon", "PlotRespPhaseOnIcon",
    "PlotPolarOffIcon",   "PlotPolarOnIcon",   "PlotDirOffIcon",       "PlotDirOnIcon",
    "PlotOffIcon",        "PlotOnIcon",        "AcMainWndIcon",        "HiPassIcon",
    "LoPassIcon",
};

// The icons' pictures once more, as bitmaps, so that a test can read their pixels.
IMAGERESOURCE g_iconBitmaps[std::size(kIcons)];
RESOURCETABLE g_iconBitmapTable{};

void RegisterIconBitmaps() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    for (size_t i = 0; i < std::size(kIcons); ++i) {
        const IMAGERESOURCE* icon = FindIcon(kIcons[i]);
        g_iconBitmaps[i] = {kIcons[i], icon ? icon->xpm : nullptr};
    }
    g_iconBitmapTable.bitmaps = g_iconBitmaps;
    g_iconBitmapTable.cBitmaps = int(std::size(g_iconBitmaps));
    RegisterResources(&g_iconBitmapTable);
}

PIXELIMAGE Pixels(const char* bitmapName) {
    HBITMAP bm = LoadBitmap(PLATFORM_HINSTANCE, bitmapName);
    if (!bm) return {};
    PIXELIMAGE image = GetBitmapImage(bm);
    DeleteObject(bm);
    return image;
}

int Brightness(COLORREF c) { return GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11; }

std::filesystem::path OutputDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::current_path() : exe.parent_path()) / "resource-images";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

LRESULT ImageTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A shown top-level window of the given background, its client area w x h.
HWND MakeWindow(const char* className, int background, int w, int h) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ImageTestProc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.hbrBackground = (HBRUSH)GetStockObject(background);
    wc.lpszClassName = className;
    if (!RegisterClass(&wc)) return 0;
    HWND hwnd = CreateWindow(className, "Pictures", WS_OVERLAPPEDWINDOW, 0, 0, w, h, 0, 0,
                             PLATFORM_HINSTANCE, nullptr);
    if (!hwnd) return 0;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    PumpMessages();
    return hwnd;
}

// Copies a bitmap resource into the window as the main window copies its logo.
void CopyBitmap(HWND hwnd, const char* name, int x, int y, int scale = 1) {
    HDC hdc = GetDC(hwnd);
    if (scale != 1) {
        SetMapMode(hdc, MM_ANISOTROPIC);
        SetWindowExt(hdc, 1, 1);
        SetViewportExt(hdc, scale, scale);
    }
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = LoadBitmap(PLATFORM_HINSTANCE, name);
    PIXELIMAGE image = GetBitmapImage(bm);
    HGDIOBJ old = SelectObject(mem, bm);
    BitBlt(hdc, x, y, image.width, image.height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    ReleaseDC(hwnd, hdc);
}

TEST(Images, EveryIconLoadsByNameAndItsIconWindowTakesThirtyTwoPixels) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ImageTestProc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.lpszClassName = "IconPaneWnd";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND pane = CreateWindow("IconPaneWnd", "Drivers", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, 0, 0,
                             PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(pane, 0);
    for (const char* name : kIcons) {
        EXPECT_NE(LoadIcon(PLATFORM_HINSTANCE, name), 0) << name;
        // As the driver pane makes its plot-button faces: size 0 x 0, the icon gives the size.
        HWND face = CreateWindow("STATIC", name, WS_CHILD | SS_ICON, 0, 0, 0, 0, pane, 0,
                                 PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(face, 0) << name;
        RECT r{};
        GetClientRect(face, &r);
        EXPECT_EQ(r.right - r.left, 32) << name;
        EXPECT_EQ(r.bottom - r.top, 32) << name;
    }
}

TEST(Images, PressedFaceDiffersFromTheUpFaceAndIsTheDarkerOne) {
    RegisterIconBitmaps();
    const char* const pairs[][2] = {
        {"PlotRespAmpOffIcon", "PlotRespAmpOnIcon"},
        {"PlotRespPhaseOffIcon", "PlotRespPhaseOnIcon"},
        {"PlotPolarOffIcon", "PlotPolarOnIcon"},
        {"PlotDirOffIcon", "PlotDirOnIcon"},
        {"PlotOffIcon", "PlotOnIcon"},
    };
    std::vector<std::vector<COLORREF>> seen;
    for (const auto& pair : pairs) {
        PIXELIMAGE up = Pixels(pair[0]), pressed = Pixels(pair[1]);
        ASSERT_EQ(up.width, 32) << pair[0];
        ASSERT_EQ(pressed.width, 32) << pair[1];
        ASSERT_EQ(up.height, 32) << pair[0];
        ASSERT_EQ(pressed.height, 32) << pair[1];
        EXPECT_NE(up.pixels, pressed.pixels) << pair[0];
        long upLight = 0, pressedLight = 0;
        for (size_t i = 0; i < up.pixels.size(); ++i) {
            upLight += Brightness(up.pixels[i]);
            pressedLight += Brightness(pressed.pixels[i]);
        }
        EXPECT_LT(pressedLight, upLight) << pair[1] << " should be the pressed, darker face";
        // The highlight of an up face is on its top-left edge, of a pressed one bottom-right.
        EXPECT_GT(Brightness(up.at(1, 10)), Brightness(pressed.at(1, 10))) << pair[0];
        seen.push_back(up.pixels);
    }
    // Five buttons, five different pictures.
    for (size_t a = 0; a < seen.size(); ++a)
        for (size_t b = a + 1; b < seen.size(); ++b) EXPECT_NE(seen[a], seen[b]) << a << " " << b;
}

TEST(Images, LogoIsOneBitWhiteOnBlackAndShowsCentredOnABlackWindow) {
    PIXELIMAGE logo = Pixels("velmoralogo");
    ASSERT_EQ(logo.width, 300);
    ASSERT_EQ(logo.height, 400);
    size_t white = 0;
    for (COLORREF c : logo.pixels) {
        ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << std::hex << c;
        white += c == RGB(255, 255, 255);
    }
    // Artwork on a black ground, so that the black main window frames it.
    EXPECT_GT(white, logo.pixels.size() / 20);
    EXPECT_LT(white, logo.pixels.size() / 3);
    for (int x = 0; x < logo.width; ++x) {
        EXPECT_EQ(logo.at(x, 0), RGB(0, 0, 0));
        EXPECT_EQ(logo.at(x, logo.height - 1), RGB(0, 0, 0));
    }

    // The main window's way: copied unchanged (SRCCOPY) centred on its black client area.
    HWND hwnd = MakeWindow("LogoTestWnd", BLACK_BRUSH, 500, 600);
    ASSERT_NE(hwnd, 0);
    RECT client{};
    GetClientRect(hwnd, &client);
    int x0 = int(client.right / 2.0 - 150), y0 = int(client.bottom / 2.0 - 200);
    CopyBitmap(hwnd, "velmoralogo", x0, y0);
    PIXELIMAGE shown = GetWindowImage(hwnd);
    ASSERT_GE(shown.width, x0 + 300);
    ASSERT_GE(shown.height, y0 + 400);
    int mismatches = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x) mismatches += shown.at(x0 + x, y0 + y) != logo.at(x, y);
    EXPECT_EQ(mismatches, 0) << "the logo must show as drawn, white on the black window";
    EXPECT_TRUE(SaveWindowImage(hwnd, (OutputDir() / "velmoralogo-on-main-window.png").c_str()));
}

// Not a check: a sheet of every picture, up faces above pressed ones, for a person to judge.
TEST(Images, WritesASheetOfThePicturesForViewing) {
    RegisterIconBitmaps();
    const int scale = 4, cell = 36 * scale;
    HWND hwnd = MakeWindow("IconSheetWnd", LTGRAY_BRUSH, 8 * cell, 3 * cell + 40);
    ASSERT_NE(hwnd, 0);
    for (size_t i = 0; i < 10; ++i)  // plot buttons: up in the first row, pressed in the second
        CopyBitmap(hwnd, kIcons[i], int(i / 2) * 36 + 2, int(i % 2) * 36 + 2, scale);
    for (size_t i = 10; i < std::size(kIcons); ++i)
        CopyBitmap(hwnd, kIcons[i], int(i - 10) * 36 + 2, 2 * 36 + 2, scale);
    std::filesystem::path out = OutputDir() / "icons.png";
    EXPECT_TRUE(SaveWindowImage(hwnd, out.c_str())) << out;
    std::cout << "pictures written to " << OutputDir() << "\n";
}

}  // namespace
