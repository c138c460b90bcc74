// High-density screens: a window's picture holds its device pixel ratio of pixels per client
// pixel, while everything the program sees (client sizes, mouse positions, the recorded
// drawing's coordinates, text extents) stays as at 1x; lines, curves, texts and pictures are
// drawn at the finer resolution instead of being enlarged.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi_internal.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

int g_paints = 0;
std::vector<LPARAM> g_clicks;

LRESULT HiDpiProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) ++g_paints;
    if (msg == WM_LBUTTONDOWN) g_clicks.push_back(lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A shown window with a white 240 x 200 client area.
class HiDpi : public testing::Test {
protected:
    void SetUp() override {
        g_paints = 0;
        g_clicks.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = HiDpiProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "HiDpiWnd";
        ASSERT_NE(RegisterClass(&wc), 0);
        hwnd = CreateWindow("HiDpiWnd", "HiDpi", WS_OVERLAPPEDWINDOW, 0, 0, 240, 200, 0, 0,
                            PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hwnd, 0);
        ShowWindow(hwnd, SW_SHOWNORMAL);
        PumpMessages();
    }
    void TearDown() override { SetDevicePixelRatioForTest(0); }

    void Clear() {
        HDC dc = GetDC(hwnd);
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(hwnd, dc);
    }
    // Draws with `draw` on a clean picture at the given ratio and returns the picture and the
    // recorded calls.
    template <class Draw>
    PIXELIMAGE DrawAt(double ratio, Draw draw, std::vector<GDICALL>* calls = nullptr) {
        SetDevicePixelRatioForTest(ratio);
        PumpMessages();
        Clear();
        StartGdiWindowRecording(hwnd);
        HDC dc = GetDC(hwnd);
        draw(dc);
        ReleaseDC(hwnd, dc);
        if (calls) *calls = GdiWindowRecording(hwnd);
        StopGdiWindowRecording(hwnd);
        return GetWindowImage(hwnd);
    }

    HWND hwnd = 0;
};

// The 1x picture enlarged pixel for pixel: what the screen showed before.
PIXELIMAGE Enlarged(const PIXELIMAGE& im) {
    PIXELIMAGE out;
    out.width = im.width * 2;
    out.height = im.height * 2;
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels[size_t(y) * out.width + x] = im.at(x / 2, y / 2);
    return out;
}

// A line or curve drawn one pixel thin steps by one pixel: in every column its ink is one run,
// and a column's run shares at most one row with the next one's. An enlarged line shares two
// (its columns come in identical pairs) and is two pixels thick.
::testing::AssertionResult StepsByOnePixel(const PIXELIMAGE& im, int x0, int x1) {
    int lastTop = -1, lastBottom = -1;
    for (int x = x0; x <= x1; ++x) {
        int top = -1, bottom = -1, count = 0;
        for (int y = 0; y < im.height; ++y)
            if (im.at(x, y) != kWhite) {
                if (top < 0) top = y;
                bottom = y;
                ++count;
            }
        if (count == 0) return ::testing::AssertionFailure() << "no ink in column " << x;
        if (count != bottom - top + 1) return ::testing::AssertionFailure() << "column " << x << " has two runs";
        if (lastTop >= 0) {
            int shared = std::min(bottom, lastBottom) - std::max(top, lastTop) + 1;
            if (shared > 1) return ::testing::AssertionFailure() << "columns " << x - 1 << " and " << x << " share " << shared << " rows";
            if (top > lastBottom + 1 || bottom < lastTop - 1)
                return ::testing::AssertionFailure() << "a gap between columns " << x - 1 << " and " << x;
        }
        lastTop = top;
        lastBottom = bottom;
    }
    return ::testing::AssertionSuccess();
}

// The anisotropic mapping the frequency graphs draw with: 8192 x -1000 units over the plot.
void GraphMapping(HDC dc) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 8192, -1000);
    SetViewportExt(dc, 200, 150);
    SetViewportOrg(dc, 20, 170);
}

// A diagonal in client pixels and a response-like curve of fine logical steps.
void DrawLines(HDC dc) {
    MoveTo(dc, 10, 10);
    LineTo(dc, 229, 83);  // a third of a pixel down per pixel across
    GraphMapping(dc);
    for (int i = 0; i <= 256; ++i) {
        const int x = i * 32, y = static_cast<int>(500 + 300 * std::sin(i / 30.0));
        if (i == 0) MoveTo(dc, x, y);
        else LineTo(dc, x, y);
    }
}

TEST_F(HiDpi, ThePictureHoldsTheRatioOfPixelsWhileTheClientAndTheMouseStayInClientPixels) {
    RECT before{};
    GetClientRect(hwnd, &before);
    SetDevicePixelRatioForTest(2);
    PumpMessages();
    RECT after{};
    GetClientRect(hwnd, &after);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(GetWindowPixelRatio(hwnd), 2.0);
    const PIXELIMAGE im = GetWindowImage(hwnd);
    EXPECT_EQ(im.width, 2 * after.right);
    EXPECT_EQ(im.height, 2 * after.bottom);
    HDC dc = GetDC(hwnd);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), after.right);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), after.bottom);
    ReleaseDC(hwnd, dc);
    // Other ratios of today's screens, on a client of odd size: whole pixels covering the
    // client, the program's view the same.
    MoveWindow(hwnd, 0, 0, 241, 203, TRUE);
    PumpMessages();
    GetClientRect(hwnd, &after);
    for (const double ratio : {1.25, 1.5, 3.0}) {
        SCOPED_TRACE(ratio);
        SetDevicePixelRatioForTest(ratio);
        PumpMessages();
        const PIXELIMAGE picture = GetWindowImage(hwnd);
        EXPECT_EQ(picture.width, static_cast<int>(std::ceil(after.right * ratio)));
        EXPECT_EQ(picture.height, static_cast<int>(std::ceil(after.bottom * ratio)));
        RECT now{};
        GetClientRect(hwnd, &now);
        EXPECT_EQ(now.right, after.right);
        // A frame round the whole client lands on the pixels that hold its edges.
        HDC frame = GetDC(hwnd);
        EXPECT_EQ(GetDeviceCaps(frame, HORZRES), now.right);
        EXPECT_EQ(GetDeviceCaps(frame, VERTRES), now.bottom);
        SelectObject(frame, GetStockObject(NULL_BRUSH));
        Rectangle(frame, 0, 0, now.right, now.bottom);
        ReleaseDC(hwnd, frame);
        const PIXELIMAGE framed = GetWindowImage(hwnd);
        EXPECT_NE(framed.at(0, 0), kWhite);
        const int right = static_cast<int>(std::floor(now.right * ratio)) - 1;
        const int bottom = static_cast<int>(std::floor(now.bottom * ratio)) - 1;
        EXPECT_NE(framed.at(right, bottom), kWhite);
        EXPECT_EQ(framed.at(right - 1, bottom - 1), kWhite);
        EXPECT_EQ(framed.at(framed.width / 2, framed.height / 2), kWhite);
    }
    SetDevicePixelRatioForTest(2);
    PumpMessages();
    SimulateMouse(hwnd, WM_LBUTTONDOWN, 37, 51);
    PumpMessages();
    ASSERT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(LOWORD(g_clicks[0]), 37);
    EXPECT_EQ(HIWORD(g_clicks[0]), 51);
}

TEST_F(HiDpi, AChangeOfRatioRebuildsThePictureAndRepaintsTheWindow) {
    g_paints = 0;
    SetDevicePixelRatioForTest(2);
    PumpMessages();
    EXPECT_GE(g_paints, 1);
    EXPECT_EQ(GetWindowImage(hwnd).width, 480);
    g_paints = 0;
    SetDevicePixelRatioForTest(0);  // back to the screen's: 1 offscreen
    PumpMessages();
    EXPECT_GE(g_paints, 1);
    EXPECT_EQ(GetWindowImage(hwnd).width, 240);
    // The same ratio again changes nothing and paints nothing.
    g_paints = 0;
    SetDevicePixelRatioForTest(1);
    PumpMessages();
    EXPECT_EQ(g_paints, 0);
}

TEST_F(HiDpi, TheRecordedDrawingAndTextExtentsAreTheSameAtBothRatios) {
    DWORD extent[2] = {};
    auto scene = [&](int k) {
        return [&, k](HDC dc) {
            DrawLines(dc);
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowExt(dc, 1000, 1000);
            SetViewportExt(dc, 240, 200);
            SetViewportOrg(dc, 0, 0);
            HFONT font = CreateFont(90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0x12, "Roman");
            HGDIOBJ old = SelectObject(dc, font);
            Rectangle(dc, 100, 100, 500, 300);
            Ellipse(dc, 600, 100, 900, 400);
            Arc(dc, 100, 500, 400, 800, 400, 650, 100, 650);
            SetTextAlign(dc, TA_UPDATECP);
            MoveTo(dc, 350, 850);
            TextOut(dc, 0, 0, "Current Graph", 13);
            TextOut(dc, 0, 0, " 2", 2);  // placed after the first, by its measured width
            SetPixel(dc, 10, 10, RGB(255, 0, 0));
            extent[k] = GetTextExtent(dc, "Current Graph", 13);
            SelectObject(dc, old);
            DeleteObject(font);
        };
    };
    std::vector<GDICALL> at1, at2;
    DrawAt(1, scene(0), &at1);
    DrawAt(2, scene(1), &at2);
    EXPECT_EQ(extent[0], extent[1]);
    ASSERT_EQ(at1.size(), at2.size());
    for (size_t i = 0; i < at1.size(); ++i) {
        SCOPED_TRACE(at1[i].op + " #" + std::to_string(i));
        EXPECT_EQ(at1[i].op, at2[i].op);
        EXPECT_EQ(at1[i].logical, at2[i].logical);
        EXPECT_EQ(at1[i].device, at2[i].device);
        EXPECT_EQ(at1[i].penWidth, at2[i].penWidth);
        EXPECT_EQ(at1[i].penDashes, at2[i].penDashes);
        EXPECT_EQ(at1[i].text, at2[i].text);
    }
}

TEST_F(HiDpi, LinesAndCurvesAtTwiceTheRatioStepByOneOfItsPixels) {
    const PIXELIMAGE at1 = DrawAt(1, [](HDC dc) { MoveTo(dc, 10, 10); LineTo(dc, 229, 83); });
    const PIXELIMAGE at2 = DrawAt(2, [](HDC dc) { MoveTo(dc, 10, 10); LineTo(dc, 229, 83); });
    ASSERT_EQ(at2.width, 480);
    // From where it starts to where it stops, the end pixel left out at both ratios.
    EXPECT_TRUE(StepsByOnePixel(at2, 20, 457));
    EXPECT_EQ(at2.at(458, 166), kWhite);
    EXPECT_FALSE(StepsByOnePixel(Enlarged(at1), 20, 457));  // what the check is there to catch

    auto curve = [](HDC dc) {
        GraphMapping(dc);
        for (int i = 0; i <= 256; ++i) {
            const int x = i * 32, y = static_cast<int>(500 + 300 * std::sin(i / 30.0));
            if (i == 0) MoveTo(dc, x, y);
            else LineTo(dc, x, y);
        }
    };
    const PIXELIMAGE curve1 = DrawAt(1, curve), curve2 = DrawAt(2, curve);
    EXPECT_TRUE(StepsByOnePixel(curve2, 40, 438));
    EXPECT_FALSE(StepsByOnePixel(Enlarged(curve1), 40, 438));
}

// Edges that fall inside the 2 x 2 pixels of one client pixel: none in an enlarged picture.
int EdgesInsideClientPixels(const PIXELIMAGE& im) {
    int n = 0;
    for (int y = 0; y + 1 < im.height; y += 2)
        for (int x = 0; x + 1 < im.width; x += 2)
            n += im.at(x, y) != im.at(x + 1, y) || im.at(x, y) != im.at(x, y + 1) ||
                 im.at(x, y) != im.at(x + 1, y + 1);
    return n;
}

TEST_F(HiDpi, TextAtTwiceTheRatioIsDrawnAtItsResolutionAndAsLarge) {
    auto text = [](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExt(dc, 1000, 1000);
        SetViewportExt(dc, 240, 200);
        HFONT font = CreateFont(90, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0x12, "Roman");
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 100, 300, "Current Graph", 13);
        SelectObject(dc, old);
        DeleteObject(font);
    };
    const PIXELIMAGE at1 = DrawAt(1, text), at2 = DrawAt(2, text);
    const PIXELIMAGE enlarged = Enlarged(at1);
    EXPECT_EQ(EdgesInsideClientPixels(enlarged), 0);
    // Glyph edges at the finer resolution: most of the ink's border cells are split.
    int inkCells = 0;
    for (int y = 0; y + 1 < at2.height; y += 2)
        for (int x = 0; x + 1 < at2.width; x += 2)
            inkCells += enlarged.at(x, y) != kWhite;
    EXPECT_GT(EdgesInsideClientPixels(at2), inkCells / 3);
    // The same text in the same room: its ink spans the enlarged text's within a client pixel,
    // so a name that fits its line at 1x fits at 2x.
    auto span = [](const PIXELIMAGE& im) {
        int l = im.width, r = -1;
        for (int y = 0; y < im.height; ++y)
            for (int x = 0; x < im.width; ++x)
                if (im.at(x, y) != kWhite) l = std::min(l, x), r = std::max(r, x);
        return std::pair<int, int>(l, r);
    };
    const auto [l1, r1] = span(enlarged);
    const auto [l2, r2] = span(at2);
    EXPECT_NEAR(l2, l1, 2);
    EXPECT_NEAR(r2, r1, 2);
}

TEST_F(HiDpi, IconsAndTheLogoShowTheirTwiceSizedImages) {
    const HICON icon = LoadIcon(PLATFORM_HINSTANCE, "PlotRespAmpOffIcon");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(qvp::IconPixmapAt(icon, 1).size(), QSize(32, 32));
    const QPixmap big = qvp::IconPixmapAt(icon, 2);
    ASSERT_EQ(big.size(), QSize(64, 64));
    EXPECT_EQ(big.devicePixelRatio(), 2.0);
    EXPECT_EQ(big.deviceIndependentSize().toSize(), QSize(32, 32));

    // The icon window on a 2x picture shows the 2x image, in the icon's 32 x 32 pixels.
    SetDevicePixelRatioForTest(2);
    HWND hIcon = CreateWindow("STATIC", "PlotRespAmpOffIcon", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 0, 0, 0,
                              hwnd, 0, PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(hIcon, 0);
    RECT r{};
    GetClientRect(hIcon, &r);
    EXPECT_EQ(r.right, 32);
    EXPECT_EQ(r.bottom, 32);
    auto* label = dynamic_cast<QLabel*>(qvp::FindWindowObj(hIcon)->frame.data());
    ASSERT_NE(label, nullptr);
    QImage shown(64, 64, QImage::Format_RGB32);
    shown.setDevicePixelRatio(2);
    shown.fill(Qt::white);
    label->render(&shown);
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), big.toImage().convertToFormat(QImage::Format_RGB32));

    // The logo copied onto a 2x picture is its 2x image, not the 1x one enlarged.
    auto logo = [](HDC dc) {
        const HBITMAP hLogo = LoadBitmap(PLATFORM_HINSTANCE, "velmoralogo");
        const HDC mem = CreateCompatibleDC(dc);
        const HGDIOBJ old = SelectObject(mem, hLogo);
        BitBlt(dc, 0, 0, 120, 100, mem, 90, 40, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
        DeleteObject(hLogo);
    };
    const PIXELIMAGE at1 = DrawAt(1, logo), at2 = DrawAt(2, logo);
    EXPECT_EQ(EdgesInsideClientPixels(Enlarged(at1)), 0);
    EXPECT_GT(EdgesInsideClientPixels(at2), 100);
    // Where the 1x picture is solid the 2x one is too: the same drawing, finer.
    int agree = 0, solid = 0;
    const PIXELIMAGE enlarged = Enlarged(at1);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 240; ++x) {
            ++solid;
            agree += enlarged.at(x, y) == at2.at(x, y);
        }
    EXPECT_GT(agree, solid * 9 / 10);
}

}  // namespace
