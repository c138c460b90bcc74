// The program's pictures as its users see them: every icon and bitmap loads by the name the
// program asks for, at its size, with exactly the pixels it was drawn with; the plot-button
// faces look raised when up and sunken when pressed; the main window shows the logo pixel for
// pixel and the driver pane its button faces where the buttons are.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"
#include "tests/app/shell_fixture.h"

namespace {

// A picture's pixels in one number: FNV-1a over its size and colours. Any changed pixel,
// whether in a picture file, in the table the build makes of them or in how the layer reads
// them, changes it.
uint64_t Fingerprint(const PIXELIMAGE& image) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(uint32_t(image.width));
    mix(uint32_t(image.height));
    for (COLORREF c : image.pixels) mix(c);
    return h;
}

struct PICTURE {
    const char* name;
    bool bIcon;  // else a bitmap
    int width, height;
    uint64_t fingerprint;
};

// Every picture the program registers, and where the user meets it. The Edit Driver dialog,
// About and the setup dialogs show AcMainWndIcon too. A picture redrawn on purpose gets its new
// fingerprint here; any other change of one is a fault.
const PICTURE kPictures[] = {
    {"PlotRespAmpOffIcon", true, 32, 32, 0x6EADBAF52BD77C11ull},   // driver pane: amplitude, up
    {"PlotRespAmpOnIcon", true, 32, 32, 0x27FAA12E63D4E3E4ull},    // ... and pressed
    {"PlotRespPhaseOffIcon", true, 32, 32, 0x6E295D40583CDB82ull}, // phase
    {"PlotRespPhaseOnIcon", true, 32, 32, 0x4E31D99C21B9C50Bull},
    {"PlotPolarOffIcon", true, 32, 32, 0x67450B6D0720E135ull},     // polar
    {"PlotPolarOnIcon", true, 32, 32, 0xB5A98FCE06DCC534ull},
    {"PlotDirOffIcon", true, 32, 32, 0x31CD620BCE6F93DBull},       // directivity
    {"PlotDirOnIcon", true, 32, 32, 0x6C1394C013FFA3DEull},
    {"PlotOffIcon", true, 32, 32, 0x45BFBBA803565C7Cull},          // selected graph
    {"PlotOnIcon", true, 32, 32, 0x70D1AAEE40F481E1ull},
    {"AcMainWndIcon", true, 32, 32, 0x5286D95E7D23D8FFull},        // main window, dialogs
    {"HiPassIcon", true, 32, 32, 0xCBEDE55C9B9F1D22ull},           // Edit Driver: high pass
    {"LoPassIcon", true, 32, 32, 0xD5A6BFFA544528B2ull},           // Edit Driver: low pass
    {"velmoralogo", false, 300, 400, 0x73D92FDF46E29C69ull},       // main window, no project
};

LRESULT ImageTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

PIXELIMAGE BitmapPixels(const char* name) {
    HBITMAP bm = LoadBitmap(PLATFORM_HINSTANCE, name);
    if (!bm) return {};
    PIXELIMAGE image = GetBitmapImage(bm);
    DeleteObject(bm);
    return image;
}

// An icon's picture as a bitmap of the same name, so that its pixels can be read: the layer
// makes icons and bitmaps from the same XPM text. The table is registered once and lives on.
PIXELIMAGE IconPixels(const char* name) {
    static IMAGERESOURCE entries[std::size(kPictures)];
    static RESOURCETABLE table{};
    if (table.bitmaps == nullptr) {
        for (const PICTURE& p : kPictures) {
            const IMAGERESOURCE* icon = p.bIcon ? FindIcon(p.name) : nullptr;
            if (icon) entries[table.cBitmaps++] = {p.name, icon->xpm};
        }
        table.bitmaps = entries;
        RegisterResources(&table);
    }
    return BitmapPixels(name);
}

TEST(Images, EveryPictureLoadsByItsNameAtItsSizeWithThePixelsItWasDrawnWith) {
    WNDCLASS wc{};
    wc.lpfnWndProc = ImageTestProc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.lpszClassName = "ImageTestWnd";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hParent = CreateWindow("ImageTestWnd", "Pictures", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200,
                                0, 0, PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(hParent, 0);
    for (const PICTURE& p : kPictures) {
        SCOPED_TRACE(p.name);
        PIXELIMAGE image;
        if (p.bIcon) {
            EXPECT_NE(LoadIcon(PLATFORM_HINSTANCE, p.name), 0);
            // As the pane and the dialogs show them: an icon window sized by its icon.
            HWND hFace = CreateWindow("STATIC", p.name, WS_CHILD | SS_ICON, 0, 0, 0, 0, hParent, 0,
                                      PLATFORM_HINSTANCE, nullptr);
            ASSERT_NE(hFace, 0);
            RECT r{};
            GetClientRect(hFace, &r);
            EXPECT_EQ(r.right - r.left, p.width);
            EXPECT_EQ(r.bottom - r.top, p.height);
            image = IconPixels(p.name);
        } else {
            image = BitmapPixels(p.name);
        }
        ASSERT_EQ(image.width, p.width);
        ASSERT_EQ(image.height, p.height);
        EXPECT_EQ(Fingerprint(image), p.fingerprint) << std::hex << Fingerprint(image);
    }
    DestroyWindow(hParent);
}

// The plot buttons' two faces: up, lit on the top and left edges and shaded on the bottom and
// right; pressed, shaded on the top and left, with the little screen one pixel further in.
TEST(Images, APlotButtonLooksRaisedWhenUpAndSunkenWhenPressed) {
    constexpr COLORREF kFrame = RGB(0x26, 0x2B, 0x33), kHighlight = RGB(0xFF, 0xFF, 0xFF);
    constexpr COLORREF kShadow = RGB(0x73, 0x7A, 0x85), kPressedFace = RGB(0xB9, 0xBF, 0xC8);
    constexpr COLORREF kScreenEdge = RGB(0x59, 0x61, 0x6D);
    const char* const kFaces[][2] = {
        {"PlotRespAmpOffIcon", "PlotRespAmpOnIcon"}, {"PlotRespPhaseOffIcon", "PlotRespPhaseOnIcon"},
        {"PlotPolarOffIcon", "PlotPolarOnIcon"},     {"PlotDirOffIcon", "PlotDirOnIcon"},
        {"PlotOffIcon", "PlotOnIcon"},
    };
    for (const auto& face : kFaces) {
        SCOPED_TRACE(face[0]);
        const PIXELIMAGE up = IconPixels(face[0]), pressed = IconPixels(face[1]);
        ASSERT_EQ(up.pixels.size(), 32u * 32u);
        ASSERT_EQ(pressed.pixels.size(), 32u * 32u);
        for (const PIXELIMAGE* image : {&up, &pressed}) {
            EXPECT_EQ(image->at(0, 0), kFrame);
            EXPECT_EQ(image->at(31, 31), kFrame);
        }
        EXPECT_EQ(up.at(1, 16), kHighlight);
        EXPECT_EQ(up.at(16, 1), kHighlight);
        EXPECT_EQ(up.at(30, 16), kShadow);
        EXPECT_EQ(up.at(16, 30), kShadow);
        EXPECT_EQ(pressed.at(1, 16), kShadow);
        EXPECT_EQ(pressed.at(16, 1), kShadow);
        EXPECT_EQ(pressed.at(30, 16), kPressedFace);
        EXPECT_EQ(pressed.at(16, 30), kPressedFace);
        EXPECT_EQ(up.at(5, 5), kScreenEdge);
        EXPECT_EQ(pressed.at(6, 6), kScreenEdge);
        // The screen's picture itself is the same, moved down and right by one pixel.
        int moved = 0;
        for (int y = 6; y <= 25; ++y)
            for (int x = 6; x <= 25; ++x) moved += up.at(x, y) != pressed.at(x + 1, y + 1);
        EXPECT_EQ(moved, 0);
    }
}

class ShownImages : public shelltest::ShellTest {};

// What the user sees at start: the logo as drawn, centred on the black main window, and the
// driver pane's row of up faces, each over its button.
TEST_F(ShownImages, TheMainWindowShowsTheLogoAsDrawnAndThePaneItsButtonFaces) {
    const PIXELIMAGE logo = BitmapPixels("velmoralogo");
    ASSERT_EQ(logo.width, 300);
    ASSERT_EQ(logo.height, 400);
    const PIXELIMAGE shown = GetWindowImage(hMain);
    const int left = static_cast<int>(shown.width / 2.0 - 150);
    const int top = static_cast<int>(shown.height / 2.0 - 200);
    ASSERT_GE(left, 0);
    ASSERT_GE(top, 0);
    ASSERT_LE(left + 300, shown.width);
    ASSERT_LE(top + 400, shown.height);
    int differing = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 300; ++x) differing += shown.at(left + x, top + y) != logo.at(x, y);
    EXPECT_EQ(differing, 0);

    struct {
        UINT uButton;  // the button's control id
        int x;
        const char* lpszUp;
        const char* lpszPressed;
    } const kButtons[] = {
        {63, 0, "PlotRespAmpOffIcon", "PlotRespAmpOnIcon"},
        {64, 32, "PlotRespPhaseOffIcon", "PlotRespPhaseOnIcon"},
        {62, 64, "PlotPolarOffIcon", "PlotPolarOnIcon"},
        {65, 96, "PlotDirOffIcon", "PlotDirOnIcon"},
        {66, 128, "PlotOffIcon", "PlotOnIcon"},
    };
    for (const auto& button : kButtons) {
        SCOPED_TRACE(button.lpszUp);
        for (const BOOL bPressed : {FALSE, TRUE}) {
            const HWND hFace = GetPlotButtonIconWnd(button.uButton, bPressed);
            ASSERT_TRUE(IsWindow(hFace));
            EXPECT_EQ(GetParent(hFace), hPrj);
            char szName[32] = "";
            GetWindowText(hFace, szName, sizeof szName);
            EXPECT_STREQ(szName, bPressed ? button.lpszPressed : button.lpszUp);
            // Over its button, in the pane's top row.
            const RECT r = WindowRect(hFace);
            EXPECT_EQ(r.left, button.x);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.right - r.left, 32);
            EXPECT_EQ(r.bottom - r.top, 32);
        }
    }
}

}  // namespace
