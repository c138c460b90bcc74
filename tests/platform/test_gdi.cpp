// GDI: mapping, lines and pens, rectangles, ellipses, arcs, text, objects, bit-block copies,
// window contexts and the call recorder, checked on the pixels of bitmaps and backing images.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "platform/windows.h"
#include "platform/seams.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory context drawing into a white bitmap of w x h pixels.
struct Surface {
    // Owns the context and the bitmap for one test scope. Tests that select their own pens,
    // brushes or fonts put the old ones back before deleting them.
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ oldBitmap = 0;
    Surface(int w, int h) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateCompatibleBitmap(dc, w, h);
        // The bitmap that was selected before is kept, because the destructor has to put it back.
        oldBitmap = SelectObject(dc, bitmap);
        RECT all{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
        // A new bitmap starts out black, so without this fill black lines could not be seen and
        // InkOf() would count the whole picture.
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Surface() {
        // Order matters: a selected bitmap cannot be deleted, so it is first swapped out, then
        // deleted, and the context goes last.
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    PIXELIMAGE Image() const { return GetBitmapImage(bitmap); }
};

struct Ink {
    // The start values are chosen for min and max, so the first pixel found sets all four edges.
    // The edges are inclusive. Without ink they keep these values and mean nothing, so check any()
    // first where a blank picture is possible.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool any() const { return count > 0; }
};

// Where pixels differing from the background lie.
Ink InkOf(const PIXELIMAGE& im, COLORREF background = kWhite) {
    Ink ink;
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x)
            if (im.at(x, y) != background) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

// The anisotropic frequency-graph mapping of the main window's plot area.
void GraphMapping(HDC dc) {
    // The mode has to be set first, since extents are ignored under MM_TEXT. Afterwards device x =
    // 40 + x * 650 / 8192 and device y = 378 - y * 350 / 1000, so the negative window extent makes
    // y grow upward from the lower left corner.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 8192, -1000);
    SetViewportExt(dc, 650, 350);
    SetViewportOrg(dc, 40, 378);
}

POINT Mapped(HDC dc, int x, int y) {
    // The coordinates are cut to 16 bits before they are mapped, which is what the 40000 case
    // relies on.
    POINT p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    LPtoDP(dc, &p, 1);
    return p;
}

// ---- Mapping ------------------------------------------------------------------------------------------

TEST(GdiMapping, AnisotropicPointsTruncateTowardZero) {
    Surface s(10, 10);
    GraphMapping(s.dc);
    struct Case {
        int lx, ly, dx, dy;
    } cases[] = {
        {0, 0, 40, 378},
        {8192, 1000, 690, 28},
        {4096, 500, 365, 203},
        // -1 * 650 / 8192 and 1 * 350 / -1000 are fractions: truncation gives 0, not -1.
        {-1, 1, 40, 378},
        {-13, 3, 39, 377},
        // Logical coordinates are 16-bit: 40000 is -25536.
        {40000, 0, 40 + int(-25536LL * 650 / 8192), 378},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "logical (" << c.lx << ", " << c.ly << ")");
        // Worked case: 4096 * 650 / 8192 = 325 gives x 365, and 500 * 350 / -1000 = -175 gives y
        // 203. For (-13, 3) the quotients -1.03 and -1.05 both become -1, hence 39 and 377.
        POINT p = Mapped(s.dc, c.lx, c.ly);
        EXPECT_EQ(p.x, c.dx);
        EXPECT_EQ(p.y, c.dy);
    }
    // The recorder sees the same device points that drawing uses.
    StartGdiRecording(s.dc);
    MoveTo(s.dc, 0, 0);
    LineTo(s.dc, 8192, 1000);
    const auto& calls = GdiRecording(s.dc);
    // MoveTo and LineTo each add one entry. The end point lies far outside the 10 x 10 bitmap and
    // is recorded all the same.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, "LineTo");
    EXPECT_EQ(calls[1].logical, (std::vector<int>{8192, 1000}));
    EXPECT_EQ(calls[1].device, (std::vector<int>{690, 28}));
}

TEST(GdiMapping, ModesExtentsAndOrigins) {
    Surface s(10, 10);
    HDC dc = s.dc;
    // Extents only take effect in the scaling modes; a zero extent is refused.
    SetWindowExt(dc, 10, 10);
    EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(1, 1)));
    // The setters return the previous value, so these checks also show what was in force before
    // each call.
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(SetWindowExt(dc, 1000, -1000), DWORD(MAKELONG(1, 1)));
    // A refused call returns 0 and leaves the old extent of 1, 1 in place.
    EXPECT_EQ(SetViewportExt(dc, 0, 50), 0u);
    EXPECT_EQ(GetViewportExt(dc), DWORD(MAKELONG(1, 1)));
    SetViewportExt(dc, 500, 500);
    EXPECT_EQ(SetViewportOrg(dc, 7, 9), DWORD(MAKELONG(0, 0)));
    EXPECT_EQ(GetViewportOrg(dc), DWORD(MAKELONG(7, 9)));
    POINT p = Mapped(dc, 100, 100);
    // 100 * 500 / 1000 + 7 = 57, and 100 * 500 / -1000 + 9 = -41.
    EXPECT_EQ(p.x, 57);
    EXPECT_EQ(p.y, -41);
    // Device back to logical.
    DPtoLP(dc, &p, 1);
    // The way back undoes the same steps: (57 - 7) * 1000 / 500 = 100 and (-41 - 9) * -1000 / 500
    // = 100.
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 100);
    // A window origin shifts the logical space.
    SetWindowOrg(dc, 100, 0);
    p = Mapped(dc, 100, 0);
    // The window origin is subtracted before scaling, so logical 100 becomes 0 and only the
    // viewport origin 7 remains.
    EXPECT_EQ(p.x, 7);
    SetWindowOrg(dc, 0, 0);
    // MM_TEXT maps 1:1 again but keeps the viewport origin.
    SetMapMode(dc, MM_TEXT);
    EXPECT_EQ(GetWindowExt(dc), DWORD(MAKELONG(1, 1)));
    EXPECT_EQ(GetViewportExt(dc), DWORD(MAKELONG(1, 1)));
    p = Mapped(dc, 3, 4);
    // 3 + 7 and 4 + 9: the extents are back at 1, but the viewport origin set earlier still
    // applies.
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 13);
    // Isotropic is treated like anisotropic.
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 2, 2);
    SetViewportExt(dc, 4, 8);
    p = Mapped(dc, 1, 1);
    // The axes scale independently, without the equalising that the mode's name suggests: 1 * 4 /
    // 2 + 7 = 9 and 1 * 8 / 2 + 9 = 13.
    EXPECT_EQ(p.x, 9);
    EXPECT_EQ(p.y, 13);
}

// ---- Lines and pens ---------------------------------------------------------------------------------------

TEST(GdiLines, LineToLeavesOutTheEndPixelInEveryDirection) {
    struct Case {
        int x0, y0, x1, y1;
    } cases[] = {{2, 2, 12, 2}, {12, 4, 2, 4}, {5, 12, 5, 2}, {7, 2, 7, 12},
                 {1, 1, 10, 7}, {10, 12, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")");
        Surface s(16, 16);
        MoveTo(s.dc, c.x0, c.y0);
        EXPECT_TRUE(LineTo(s.dc, c.x1, c.y1));
        PIXELIMAGE im = s.Image();
        EXPECT_EQ(im.at(c.x0, c.y0), kBlack);
        EXPECT_EQ(im.at(c.x1, c.y1), kWhite);
        // One pixel is drawn per step along the longer axis, with the end left out. From (2, 2) to
        // (12, 2) these are x 2 to 11, so 10 pixels; from (1, 1) to (10, 7) they are 9.
        EXPECT_EQ(InkOf(im).count, std::max(std::abs(c.x1 - c.x0), std::abs(c.y1 - c.y0)));
        // The current position moved to the end point.
        EXPECT_EQ(MoveTo(s.dc, 0, 0), DWORD(MAKELONG(c.x1, c.y1)));
    }
    // A line reaching far beyond the picture draws the part that lies on it.
    Surface s(16, 16);
    // The distance of 60000 does not fit into 16 bits, so the line code has to calculate wider
    // than the coordinates. The diagonal crosses all 16 pixels, including the last, because its
    // end lies far away.
    MoveTo(s.dc, -30000, -30000);
    LineTo(s.dc, 30000, 30000);
    PIXELIMAGE im = s.Image();
    EXPECT_EQ(InkOf(im).count, 16);
    EXPECT_EQ(im.at(15, 15), kBlack);
}

TEST(GdiLines, PenStylesAndBackgroundMode) {
    struct Case {
        int style;
        int shortestRun;  // the shortest run of drawn pixels is at least this long
    } cases[] = {{PS_DASH, 9}, {PS_DOT, 1}, {PS_DASHDOT, 2}, {PS_DASHDOTDOT, 2}};
    for (const Case& c : cases) {
        for (int mode : {TRANSPARENT, OPAQUE}) {
            SCOPED_TRACE(testing::Message() << "style " << c.style << " mode " << mode);
            Surface s(100, 3);
            HPEN pen = CreatePen(c.style, 1, kBlack);
            HGDIOBJ old = SelectObject(s.dc, pen);
            SetBkMode(s.dc, mode);
            SetBkColor(s.dc, kRed);
            MoveTo(s.dc, 0, 1);
            // The end pixel is left out, so x 100 as the end covers the columns 0 to 99
            // completely.
            LineTo(s.dc, 100, 1);
            SelectObject(s.dc, old);
            DeleteObject(pen);
            PIXELIMAGE im = s.Image();
            int on = 0, gap = 0, run = 0, shortest = 1 << 30;
            for (int x = 0; x < 100; ++x) {
                COLORREF p = im.at(x, 1);
                if (p == kBlack) {
                    ++on;
                    ++run;
                } else {
                    ++gap;
                    // In OPAQUE mode the gaps take the background colour; in TRANSPARENT mode the
                    // white of the bitmap shows through.
                    EXPECT_EQ(p, mode == OPAQUE ? kRed : kWhite) << "x " << x;
                    // A run that ends before x began at x - run, so x > run leaves out a run that
                    // starts at column 0. With pixels 0 to 4 drawn, x and run are both 5 and it is
                    // skipped. A run still open at the right edge is not counted either, as the
                    // loop ends first.
                    if (run && x > run) shortest = std::min(shortest, run);  // whole runs only
                    run = 0;
                }
            }
            EXPECT_GT(on, 10);
            EXPECT_GT(gap, 10);
            EXPECT_GE(shortest, c.shortestRun);
        }
    }
    // A null pen draws nothing.
    Surface s(20, 3);
    // Selecting BLACK_PEN after the line is harmless to the result, as nothing more is drawn.
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    MoveTo(s.dc, 0, 1);
    LineTo(s.dc, 20, 1);
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(InkOf(s.Image()).any());
}

// ---- Rectangles and ellipses ---------------------------------------------------------------------------

TEST(GdiShapes, RectangleFillsAndOutlinesWithoutRightAndBottomEdge) {
    struct Case {
        const char* what;
        bool flipped;  // drawn under a y axis growing upward
        int pen;
        bool hollow;
        // Expected colours at two opposite corner pixels and in the middle. With the null pen the
        // fill itself reaches the corners, so they are red and not black.
        COLORREF corner, inside;
    } cases[] = {
        {"pen and brush", false, BLACK_PEN, false, kBlack, kRed},
        {"null pen", false, NULL_PEN, false, kRed, kRed},
        {"hollow brush", false, BLACK_PEN, true, kBlack, kWhite},
        {"flipped y axis", true, BLACK_PEN, false, kBlack, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface s(30, 30);
        if (c.flipped) {
            SetMapMode(s.dc, MM_ANISOTROPIC);
            SetWindowExt(s.dc, 100, -100);
            SetViewportExt(s.dc, 100, 100);
            SetViewportOrg(s.dc, 0, 100);
        }
        HBRUSH red = CreateSolidBrush(kRed);
        // The red brush is created even for the hollow case, which lets the cleanup below be the
        // same for all cases.
        HGDIOBJ oldBrush = SelectObject(s.dc, c.hollow ? GetStockObject(NULL_BRUSH) : red);
        HGDIOBJ oldPen = SelectObject(s.dc, GetStockObject(c.pen));
        // Device y is 100 - y here, so 90 becomes 10 and 84 becomes 16. All cases thus cover the
        // same pixels and share the checks below.
        if (c.flipped) Rectangle(s.dc, 10, 90, 20, 84);  // device (10, 10)-(20, 16)
        else Rectangle(s.dc, 10, 10, 20, 16);
        SelectObject(s.dc, oldPen);
        SelectObject(s.dc, oldBrush);
        DeleteObject(red);
        PIXELIMAGE im = s.Image();
        EXPECT_EQ(im.at(10, 10), c.corner);
        // The right and bottom coordinates 20 and 16 are exclusive, so (19, 15) is the last pixel
        // drawn.
        EXPECT_EQ(im.at(19, 15), c.corner);
        EXPECT_EQ(im.at(15, 13), c.inside);
        Ink ink = InkOf(im);
        if (ink.any()) {
            EXPECT_EQ(ink.left, 10);
            EXPECT_EQ(ink.top, 10);
            EXPECT_EQ(ink.right, 19);
            EXPECT_EQ(ink.bottom, 15);
        }
    }
}

TEST(GdiShapes, EllipseStaysInsideItsBox) {
    Surface s(40, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(s.dc, red);
    Ellipse(s.dc, 10, 5, 31, 20);
    SelectObject(s.dc, old);
    DeleteObject(red);
    PIXELIMAGE im = s.Image();
    Ink ink = InkOf(im);
    // The box 10, 5, 31, 20 also excludes its right and bottom edge, so the ink runs from 10 to 30
    // and from 5 to 19, with (20, 12) as its exact middle.
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.right, 30);
    EXPECT_EQ(ink.bottom, 19);
    EXPECT_EQ(im.at(20, 12), kRed);
    EXPECT_EQ(im.at(10, 5), kWhite);  // corners of the box stay clear
}

// ---- Arcs -------------------------------------------------------------------------------------------------

TEST(GdiShapes, ArcRunsCounterClockwiseOnTheDevice) {
    // A polar-grid ring: box (-200, 400)-(200, -400) under window extent (1000, -1000),
    // viewport extent (200, 200), origin (110, 110): device box (70, 30)-(150, 190).
    struct Case {
        const char* what;
        // Start and end point of the arc in logical units. Swapping them, as the first two cases
        // do, selects the other half of the ring.
        int xs, ys, xe, ye;
        bool upperLeft, upperRight, lower;
    } cases[] = {
        {"upper half", 200, 0, -200, 0, true, true, false},
        {"lower half", -200, 0, 200, 0, false, false, true},
        {"upper right quarter", 200, 0, 0, 400, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface s(220, 220);
        SetMapMode(s.dc, MM_ANISOTROPIC);
        SetWindowExt(s.dc, 1000, -1000);
        SetViewportExt(s.dc, 200, 200);
        SetViewportOrg(s.dc, 110, 110);
        StartGdiRecording(s.dc);
        Arc(s.dc, -200, 400, 200, -400, c.xs, c.ys, c.xe, c.ye);
        const GDICALL& call = GdiRecording(s.dc).at(0);
        EXPECT_EQ(call.op, "Arc");
        // Only the four box values are compared, as the start and end point follow them in the
        // list. For the left edge: -200 * 200 / 1000 + 110 = 70.
        EXPECT_EQ(std::vector<int>(call.device.begin(), call.device.begin() + 4),
                  (std::vector<int>{70, 30, 150, 190}));
        PIXELIMAGE im = s.Image();
        // Tells whether a rectangle holds any ink; both corner pixels are included.
        auto inkIn = [&](int x0, int y0, int x1, int y1) {
            int n = 0;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) n += im.at(x, y) != kWhite;
            return n > 0;
        };
        // The probed areas leave a band around the centre lines at 110 free. An arc that ends
        // exactly on an axis may touch a pixel or two on the far side, and this keeps them from
        // counting.
        EXPECT_EQ(inkIn(60, 20, 105, 105), c.upperLeft);
        EXPECT_EQ(inkIn(115, 20, 160, 105), c.upperRight);
        EXPECT_EQ(inkIn(60, 115, 160, 200), c.lower);
        Ink ink = InkOf(im);
        EXPECT_GE(ink.left, 70);
        // The ring stays within the box without its right and bottom edge, so 149 and 189 are the
        // last allowed positions.
        EXPECT_LE(ink.right, 149);
        EXPECT_GE(ink.top, 30);
        EXPECT_LE(ink.bottom, 189);
    }
}

// ---- Text -------------------------------------------------------------------------------------------------

TEST(GdiText, AlignmentPlacesTheTextAroundTheReferencePoint) {
    struct Case {
        UINT align;
        int left, right;   // allowed range of the ink's left and right edge
        int top, bottom;   // allowed range of the ink's top and bottom edge
    } cases[] = {
        {TA_LEFT | TA_TOP, 100, 140, 50, 70},
        {TA_LEFT | TA_BASELINE, 100, 140, 30, 50},
        {TA_CENTER | TA_TOP, 80, 120, 50, 70},
        {TA_RIGHT | TA_BASELINE, 60, 99, 30, 50},
        {TA_CENTER | TA_BOTTOM, 80, 120, 30, 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.align);
        Surface s(200, 100);
        SetBkMode(s.dc, TRANSPARENT);
        SetTextAlign(s.dc, c.align);
        // "HH" has no descenders, so its lowest ink marks the baseline. That allows the tight
        // check on the bottom edge below.
        EXPECT_TRUE(TextOut(s.dc, 100, 50, "HH", 2));
        Ink ink = InkOf(s.Image());
        ASSERT_TRUE(ink.any());
        EXPECT_GE(ink.left, c.left);
        EXPECT_LE(ink.right, c.right);
        EXPECT_GE(ink.top, c.top);
        EXPECT_LE(ink.bottom, c.bottom);
        // The alignment values share bits: TA_RIGHT is contained in TA_CENTER, and TA_BOTTOM in
        // TA_BASELINE. A test for nonzero would match the wrong cases, so the whole pattern is
        // compared.
        if ((c.align & TA_CENTER) == TA_CENTER) {
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
        }
        if ((c.align & TA_BASELINE) == TA_BASELINE) {
            // The baseline is at y 50 and the letters stand on it, so their last row is 49, give
            // or take one.
            EXPECT_NEAR(ink.bottom, 49, 1);
        }
    }
}

TEST(GdiText, OpaqueCellColoursAndNoMirroring) {
    Surface s(120, 60);
    SetTextColor(s.dc, RGB(0, 0, 255));
    SetBkColor(s.dc, kRed);
    EXPECT_EQ(GetBkMode(s.dc), OPAQUE);
    TextOut(s.dc, 10, 10, "Hz", 2);
    DWORD extent = GetTextExtent(s.dc, "Hz", 2);
    // Width is in the low word and height in the high word. Both are used to find the last pixel
    // inside the text cell and the first one outside.
    int cx = LOWORD(extent), cy = HIWORD(extent);
    EXPECT_GE(cy, 14);
    EXPECT_LE(cy, 16);
    PIXELIMAGE im = s.Image();
    // The whole cell takes the background colour; the text its own.
    EXPECT_EQ(im.at(10, 10), kRed);
    EXPECT_EQ(im.at(10 + cx - 1, 10 + cy - 1), kRed);
    EXPECT_EQ(im.at(10 + cx, 10), kWhite);
    EXPECT_EQ(im.at(10, 10 + cy), kWhite);
    // Everything that is not white counts here, the red cell as well, so left is the edge of the
    // cell and not of the first letter.
    Ink blue = InkOf(im, kWhite);
    EXPECT_EQ(blue.left, 10);
    bool anyBlue = false;
    for (COLORREF p : im.pixels) anyBlue |= p == RGB(0, 0, 255);
    EXPECT_TRUE(anyBlue);

    // The same text under a y axis growing upward hangs down from its top just the same.
    Surface flipped(120, 60);
    SetMapMode(flipped.dc, MM_ANISOTROPIC);
    SetWindowExt(flipped.dc, 100, -100);
    SetViewportExt(flipped.dc, 100, 100);
    SetViewportOrg(flipped.dc, 0, 100);
    SetTextColor(flipped.dc, RGB(0, 0, 255));
    SetBkColor(flipped.dc, kRed);
    // 90 * 100 / -100 + 100 = 10, so the text starts at the same device point as in the first
    // picture.
    TextOut(flipped.dc, 10, 90, "Hz", 2);
    // Comparing all pixels catches both mirrored letters and a cell that grows upward from the
    // reference point.
    EXPECT_EQ(flipped.Image().pixels, im.pixels);
}

TEST(GdiText, FontHeightIsLogicalAndRealisedUnderTheMapping) {
    Surface s(300, 200);
    // A positive height asks for the height of the whole cell, a negative one for the characters
    // without the internal leading. The two fonts differ only in that sign.
    HFONT cell = CreateFont(100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Roman");
    HFONT character = CreateFont(-100, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_ROMAN, "Roman");
    HGDIOBJ old = SelectObject(s.dc, cell);
    EXPECT_EQ(old, GetStockObject(SYSTEM_FONT));
    int mmTextHeight = HIWORD(GetTextExtent(s.dc, "H", 1));
    EXPECT_GE(mmTextHeight, 95);
    EXPECT_LE(mmTextHeight, 100);
    // Half the scale: half the pixels, the same logical height.
    SetMapMode(s.dc, MM_ANISOTROPIC);
    SetWindowExt(s.dc, 1000, -1000);
    SetViewportExt(s.dc, 500, 500);
    SetViewportOrg(s.dc, 0, 200);
    int scaledHeight = HIWORD(GetTextExtent(s.dc, "H", 1));
    // The extent is given in logical units. The font is realised at about 50 pixels and the result
    // scaled back up by two, so rounding weighs double and the lower limit is wider than before.
    EXPECT_GE(scaledHeight, 92);
    EXPECT_LE(scaledHeight, 100);
    SetBkMode(s.dc, TRANSPARENT);
    SetTextAlign(s.dc, TA_LEFT | TA_TOP);
    // 400 * 500 / -1000 + 200 = 0, so the text hangs from the upper edge of the bitmap.
    TextOut(s.dc, 0, 400, "H", 1);  // device (0, 0)
    Ink ink = InkOf(s.Image());
    EXPECT_GT(ink.bottom - ink.top, 25);
    EXPECT_LT(ink.bottom, 50);
    // A negative height is the character height: the cell is taller.
    SetMapMode(s.dc, MM_TEXT);
    // Selecting the second font also releases the first, so putting the old font back later is
    // enough to make both deletable.
    SelectObject(s.dc, character);
    EXPECT_GT(HIWORD(GetTextExtent(s.dc, "H", 1)), mmTextHeight);
    SelectObject(s.dc, old);
    DeleteObject(cell);
    DeleteObject(character);
}

TEST(GdiText, UnderlineSpansTheText) {
    Surface s(200, 60);
    HFONT font = CreateFont(30, 0, 0, 0, FW_BOLD, 0, 1, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, nullptr);
    HGDIOBJ old = SelectObject(s.dc, font);
    SetBkMode(s.dc, TRANSPARENT);
    SetTextAlign(s.dc, TA_LEFT | TA_BASELINE);
    TextOut(s.dc, 10, 40, "HHH", 3);
    // Measured before the old font is put back; afterwards the width would be that of another
    // font.
    int cx = LOWORD(GetTextExtent(s.dc, "HHH", 3));
    SelectObject(s.dc, old);
    DeleteObject(font);
    PIXELIMAGE im = s.Image();
    // Some row below the baseline is inked across most of the text's width.
    int widest = 0;
    // The text stands on y 40 and "H" has no part below it, so ink in rows 40 to 49 can only come
    // from the underline.
    for (int y = 40; y < 50; ++y) {
        int n = 0;
        for (int x = 0; x < 200; ++x) n += im.at(x, y) != kWhite;
        widest = std::max(widest, n);
    }
    EXPECT_GT(widest, cx * 8 / 10);
}

// ---- Objects ------------------------------------------------------------------------------------------

TEST(GdiObjects, SelectAndDeleteBalance) {
    int before = GdiLiveObjectCount();
    HDC dc = CreateCompatibleDC(0);
    HPEN pen = CreatePen(PS_DOT, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    HFONT font = CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Roman");
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 4);
    // Pen, brush, font and bitmap make four. The context itself is not part of this count.
    EXPECT_EQ(GdiLiveObjectCount(), before + 4);
    // The first selection returns the context's defaults.
    EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, brush), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, font), GetStockObject(SYSTEM_FONT));
    HGDIOBJ firstBitmap = SelectObject(dc, bitmap);
    // A new memory context holds a bitmap of 1 x 1 pixel, so drawing has no useful target until
    // another one is selected.
    PIXELIMAGE one = GetBitmapImage(firstBitmap);
    EXPECT_EQ(one.width, 1);
    EXPECT_EQ(one.height, 1);
    // For a memory context the reported resolution follows the selected bitmap, here 8 x 4.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 8);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 4);
    EXPECT_EQ(GetBitmapImage(bitmap).at(7, 3), kBlack);  // a new bitmap is black
    // A bitmap is in one context at a time.
    HDC other = CreateCompatibleDC(dc);
    // Refused with 0 because dc still holds the bitmap.
    EXPECT_EQ(SelectObject(other, bitmap), 0);
    DeleteDC(other);
    // Selected objects cannot be deleted; stock objects are never deleted.
    for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(bitmap)})
        EXPECT_FALSE(DeleteObject(h));
    // Each swap hands back the object selected before and so frees it. That is why the same four
    // deletions that just failed now succeed.
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_BRUSH)), brush);
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
    EXPECT_EQ(SelectObject(dc, firstBitmap), bitmap);
    for (HGDIOBJ h : {HGDIOBJ(pen), HGDIOBJ(brush), HGDIOBJ(font), HGDIOBJ(bitmap)})
        EXPECT_TRUE(DeleteObject(h));
    EXPECT_FALSE(DeleteObject(pen));  // already gone
    // Deleting a stock object reports success but does nothing, as the following selection of the
    // same brush shows.
    EXPECT_TRUE(DeleteObject(GetStockObject(LTGRAY_BRUSH)));
    HGDIOBJ ltgray = GetStockObject(LTGRAY_BRUSH);
    EXPECT_NE(SelectObject(dc, ltgray), 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(GdiLiveObjectCount(), before);
    // A bitmap freed by its context's deletion can be selected elsewhere.
    HDC a = CreateCompatibleDC(0);
    HBITMAP bm = CreateCompatibleBitmap(a, 2, 2);
    SelectObject(a, bm);
    // Deleting the context lets go of the bitmap but does not delete it. The owner of the bitmap
    // still has to do that, as happens below.
    DeleteDC(a);
    HDC b = CreateCompatibleDC(0);
    EXPECT_NE(SelectObject(b, bm), 0);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

// ---- Bit-block copies -------------------------------------------------------------------------------------

TEST(GdiBitBlt, CopiesThroughEachContextsMapping) {
    Surface src(20, 20);
    SetPixel(src.dc, 3, 4, kRed);
    EXPECT_EQ(GetPixel(src.dc, 3, 4), kRed);
    // A position outside the bitmap gives this value, which cannot be an RGB colour.
    EXPECT_EQ(GetPixel(src.dc, 30, 4), 0xFFFFFFFFu);
    // A destination origin moves the copy, as the baffle view's margin does.
    Surface dst(50, 50);
    SetViewportOrg(dst.dc, 10, 10);
    StartGdiRecording(dst.dc);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 20, 20, src.dc, 0, 0, SRCCOPY));
    // The device list holds x, y, width and height of the destination, then x and y of the source.
    // Only the destination has an origin set, so only its position moves.
    EXPECT_EQ(GdiRecording(dst.dc).at(0).device, (std::vector<int>{10, 10, 20, 20, 0, 0}));
    PIXELIMAGE im = dst.Image();
    // The source pixel (3, 4) lands at (3 + 10, 4 + 10).
    EXPECT_EQ(im.at(13, 14), kRed);
    Ink ink = InkOf(im);
    EXPECT_EQ(ink.count, 1);
    // Device sizes that differ scale the picture.
    Surface big(50, 50);
    SetMapMode(big.dc, MM_ANISOTROPIC);
    SetWindowExt(big.dc, 1, 1);
    SetViewportExt(big.dc, 2, 2);
    BitBlt(big.dc, 0, 0, 20, 20, src.dc, 0, 0, SRCCOPY);
    ink = InkOf(big.Image());
    // The destination is 40 x 40 device pixels for a source of 20 x 20, so pixel (3, 4) becomes
    // the block 6 to 7 by 8 to 9.
    EXPECT_EQ(ink.left, 6);
    EXPECT_EQ(ink.top, 8);
    EXPECT_EQ(ink.right, 7);
    EXPECT_EQ(ink.bottom, 9);
    // Only SRCCOPY.
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 20, 20, src.dc, 0, 0, 0x00EE0086L));
}

// ---- Recorder -----------------------------------------------------------------------------------------

TEST(GdiRecorder, RecordsStateAndFollowsCompatibleContexts) {
    Surface s(50, 50);
    StartGdiRecording(s.dc);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(1, 2, 3));
    HFONT font = CreateFont(111, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0x12, "Roman");
    HGDIOBJ oldPen = SelectObject(s.dc, pen);
    HGDIOBJ oldBrush = SelectObject(s.dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldFont = SelectObject(s.dc, font);
    SetTextAlign(s.dc, TA_RIGHT | TA_BASELINE);
    SetTextColor(s.dc, RGB(0, 255, 0));
    SetBkMode(s.dc, TRANSPARENT);
    // Each drawing call stores the pen, brush, text settings and font in force at that moment, so
    // restoring the old objects further down does not alter the entries.
    Rectangle(s.dc, 1, 2, 30, 40);
    TextOut(s.dc, 5, 6, "20k", 3);
    // A memory context made compatible with a recorded one records into the same list.
    HDC mem = CreateCompatibleDC(s.dc);
    Ellipse(mem, 0, 0, 4, 4);
    // The entries made through this context stay in the list after it is gone.
    DeleteDC(mem);
    SelectObject(s.dc, oldPen);
    SelectObject(s.dc, oldBrush);
    SelectObject(s.dc, oldFont);
    DeleteObject(pen);
    DeleteObject(font);
    const auto& calls = GdiRecording(s.dc);
    // Only the three drawing calls count; selecting objects and setting colours or modes leave no
    // entries of their own.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "Rectangle");
    EXPECT_EQ(calls[0].logical, (std::vector<int>{1, 2, 30, 40}));
    EXPECT_EQ(calls[0].penStyle, PS_DASH);
    EXPECT_EQ(calls[0].penColor, RGB(1, 2, 3));
    // A hollow brush has no colour and is recorded with this value.
    EXPECT_EQ(calls[0].brushColor, 0xFFFFFFFFu);
    EXPECT_EQ(calls[0].hdc, s.dc);
    EXPECT_EQ(calls[1].op, "TextOut");
    EXPECT_EQ(calls[1].text, "20k");
    EXPECT_EQ(calls[1].textAlign, UINT(TA_RIGHT | TA_BASELINE));
    EXPECT_EQ(calls[1].textColor, RGB(0, 255, 0));
    EXPECT_EQ(calls[1].bkMode, TRANSPARENT);
    EXPECT_EQ(calls[1].fontHeight, 111);
    EXPECT_EQ(calls[2].op, "Ellipse");
    EXPECT_NE(calls[2].hdc, s.dc);
    // The new context shares the recording but not the state: it starts with its own white brush,
    // although the hollow one was selected in the context it was made from.
    EXPECT_EQ(calls[2].brushColor, kWhite);
    // Stopping also empties the list, so calls has to be read before this point.
    StopGdiRecording(s.dc);
    LineTo(s.dc, 3, 3);
    EXPECT_TRUE(GdiRecording(s.dc).empty());
}

// ---- Window contexts --------------------------------------------------------------------------------------

LRESULT TestWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND g_erasedWindow = 0;
HDC g_eraseContext = 0;
// Notes window and context of an erase and then passes the message on, so the class brush still
// does the erasing. A test resets g_erasedWindow before the step it wants to observe.
LRESULT EraseSpyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_ERASEBKGND) {
        g_erasedWindow = hwnd;
        g_eraseContext = static_cast<HDC>(wParam);
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives 0 when the class cannot be registered, so callers check the handle first. Each test passes
// its own class name, which avoids a clash with a class that is already there.
HWND MakeWindow(const char* cls, UINT style, WNDPROC proc = TestWndProc, int brush = GRAY_BRUSH) {
    WNDCLASS wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(brush));
    wc.lpszClassName = cls;
    if (!RegisterClass(&wc)) return 0;
    return CreateWindow(cls, "GDI test", WS_OVERLAPPEDWINDOW, 0, 0, 240, 200, 0, 0,
                        PLATFORM_HINSTANCE, nullptr);
}

// Paints away the update region every new window has.
void Validate(HWND hwnd) {
    // Tests that fill or inspect the backing image call this first, so that a later BeginPaint
    // deals only with the area they invalidate themselves.
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
}

TEST(GdiWindow, OwnContextKeepsItsStateBetweenCalls) {
    HWND hwnd = MakeWindow("GdiOwnDC", CS_OWNDC);
    ASSERT_NE(hwnd, 0);
    HDC dc = GetDC(hwnd);
    HFONT font = CreateFont(111, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0x12, "Roman");
    SelectObject(dc, font);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1000, 1000);
    SetViewportExt(dc, 300, 200);
    SetViewportOrg(dc, 0, 32);
    SetBkColor(dc, kRed);
    // Reports success, but with CS_OWNDC the context and all its settings stay alive.
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    HDC again = GetDC(hwnd);
    EXPECT_EQ(again, dc);
    EXPECT_EQ(GetMapMode(again), MM_ANISOTROPIC);
    EXPECT_EQ(GetWindowExt(again), DWORD(MAKELONG(1000, 1000)));
    EXPECT_EQ(GetViewportOrg(again), DWORD(MAKELONG(0, 32)));
    EXPECT_EQ(GetBkColor(again), kRed);
    // BeginPaint hands out the same context, state and all.
    InvalidateRect(hwnd, nullptr, FALSE);
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(hwnd, &ps), dc);
    EXPECT_EQ(GetMapMode(ps.hdc), MM_ANISOTROPIC);
    EndPaint(hwnd, &ps);
    // The swap proves that the font was still selected. It is selected again at once, because the
    // failed deletion below needs it in use.
    EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), font);
    SelectObject(dc, font);
    EXPECT_FALSE(DeleteObject(font));
    // The context goes with its window; then the font is free.
    DestroyWindow(hwnd);
    // A mode of 0 is the sign of a dead context. The font it held was not deleted with it, only
    // released.
    EXPECT_EQ(GetMapMode(dc), 0);
    EXPECT_TRUE(DeleteObject(font));
}

TEST(GdiWindow, CommonContextIsFreshEachTimeAndDrawsIntoTheBackingImage) {
    HWND hwnd = MakeWindow("GdiCommonDC", 0);
    ASSERT_NE(hwnd, 0);
    Validate(hwnd);
    HDC dc = GetDC(hwnd);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, 5, 5);
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
    EXPECT_EQ(GetMapMode(dc), 0);  // deleted
    dc = GetDC(hwnd);
    // The mode and origin set before the release are gone, so code using such a window has to set
    // up its mapping after every GetDC.
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetViewportOrg(dc), 0u);
    RECT client;
    GetClientRect(hwnd, &client);
    // For a window context the resolution is the size of the client area.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), client.right);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), client.bottom);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    Rectangle(dc, 10, 10, 20, 20);
    // Takes the red brush out of the context so that it can be deleted.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    ReleaseDC(hwnd, dc);
    PIXELIMAGE im = GetWindowImage(hwnd);
    EXPECT_EQ(im.width, client.right);
    // Three probes: the fill inside, the outline at the corner drawn with the default black pen,
    // and the untouched background outside.
    EXPECT_EQ(im.at(15, 15), kRed);
    EXPECT_EQ(im.at(10, 10), kBlack);
    EXPECT_EQ(im.at(25, 25), RGB(128, 128, 128));  // the class brush
    std::string png = testing::TempDir() + "gdi_window.png";
    EXPECT_TRUE(SaveWindowImage(hwnd, png.c_str()));
    std::ifstream in(png, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // A PNG file starts with one byte followed by these three letters, so the comparison skips the
    // first byte.
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    std::remove(png.c_str());
    DestroyWindow(hwnd);
}

TEST(GdiWindow, BeginPaintErasesAndClipsToTheUpdateRegion) {
    HWND hwnd = MakeWindow("GdiPaint", 0, EraseSpyProc);
    ASSERT_NE(hwnd, 0);
    Validate(hwnd);
    HDC dc = GetDC(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // White makes a later erase visible, because the class brush paints gray.
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(hwnd, dc);
    g_erasedWindow = 0;
    RECT r{20, 30, 60, 50};
    InvalidateRect(hwnd, &r, TRUE);
    PAINTSTRUCT ps;
    HDC paint = BeginPaint(hwnd, &ps);
    EXPECT_EQ(ps.hdc, paint);
    EXPECT_EQ(g_erasedWindow, hwnd);
    EXPECT_EQ(g_eraseContext, paint);
    EXPECT_FALSE(ps.fErase);  // the class brush did it
    EXPECT_EQ(ps.rcPaint.left, 20);
    EXPECT_EQ(ps.rcPaint.top, 30);
    EXPECT_EQ(ps.rcPaint.right, 60);
    EXPECT_EQ(ps.rcPaint.bottom, 50);
    PIXELIMAGE im = GetWindowImage(hwnd);
    // The first and last pixel of the update rectangle are gray. Column 60 is its exclusive right
    // edge and keeps the white.
    EXPECT_EQ(im.at(20, 30), RGB(128, 128, 128));
    EXPECT_EQ(im.at(59, 49), RGB(128, 128, 128));
    EXPECT_EQ(im.at(60, 49), kWhite);
    // Drawing is clipped to the update region.
    FillRect(paint, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
    EXPECT_EQ(GetMapMode(paint), 0);  // a common context goes back at EndPaint
    im = GetWindowImage(hwnd);
    // The fill covered the whole client area, but only the inside turned black. (19, 40) is one
    // pixel left of the region and (40, 50) one row below it.
    EXPECT_EQ(im.at(40, 40), kBlack);
    EXPECT_EQ(im.at(19, 40), kWhite);
    EXPECT_EQ(im.at(40, 50), kWhite);
    // With nothing invalid nothing is painted.
    g_erasedWindow = 0;
    // EndPaint has emptied the update region, so this time no erase message arrives and the fill
    // is clipped away entirely.
    paint = BeginPaint(hwnd, &ps);
    EXPECT_EQ(g_erasedWindow, 0);
    FillRect(paint, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EndPaint(hwnd, &ps);
    EXPECT_EQ(GetWindowImage(hwnd).at(5, 5), kWhite);
    DestroyWindow(hwnd);
}

TEST(GdiWindow, WindowRecordingFollowsFreshContexts) {
    HWND hwnd = MakeWindow("GdiRecordWnd", 0);
    ASSERT_NE(hwnd, 0);
    // The recording belongs to the window, not to a context, so it survives the contexts that come
    // and go in the loop.
    StartGdiWindowRecording(hwnd);
    for (int i = 0; i < 2; ++i) {
        HDC dc = GetDC(hwnd);
        // Has to be repeated in each round, since every GetDC here hands out a context with
        // default settings.
        SetViewportOrg(dc, 10, 0);
        MoveTo(dc, i, 0);
        ReleaseDC(hwnd, dc);
    }
    const auto& calls = GdiWindowRecording(hwnd);
    ASSERT_EQ(calls.size(), 2u);
    // The second round moves to logical 1, and with the origin at 10 that is device 11.
    EXPECT_EQ(calls[1].device, (std::vector<int>{11, 0}));
    StopGdiWindowRecording(hwnd);
    EXPECT_TRUE(GdiWindowRecording(hwnd).empty());
    DestroyWindow(hwnd);
}

}  // namespace
