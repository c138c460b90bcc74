// Inside the GDI area only: the records of contexts, pens, brushes, fonts and bitmaps, the one
// mapping function, and the helpers that gdi.cpp, gdi_draw.cpp and gdi_print.cpp share.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "platform/internal.h"

class QPainter;

namespace qvp {

struct PenObj : Object {
    static constexpr Kind kKind = Kind::Pen;
    PenObj() : Object(kKind) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObj : Object {
    static constexpr Kind kKind = Kind::Brush;
    BrushObj() : Object(kKind) {}
    bool hollow = false;
    COLORREF color = 0;
};

struct FontObj : Object {
    static constexpr Kind kKind = Kind::Font;
    FontObj() : Object(kKind) {}
    int height = 0;  // logical units: > 0 cell height, < 0 character height, 0 default
    int width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    BYTE pitchAndFamily = 0;
    std::string face;
    // Stock fonts are device fonts: their size is in device pixels whatever the mapping.
    bool deviceFont = false;
};

struct BitmapObj : Object {
    static constexpr Kind kKind = Kind::Bitmap;
    BitmapObj() : Object(kKind) {}
    QImage image;          // Format_RGB32; its device pixel ratio is the context's it was made for
    HDC selectedInto = 0;  // the memory context holding it (checked against that context)
    // The same picture drawn at twice the size (a resource with a 2x image), copied in its place
    // onto a picture of that ratio; dropped once anything draws into the bitmap.
    QImage image2x;
};

// A print job on a QPrinter; defined in gdi_print.cpp.
struct PrintJob;
struct PrintJobDeleter {
    void operator()(PrintJob* job) const;
};

enum class DCType : uint8_t { Window, Screen, Memory, Printer };

struct Extent {
    int x = 1;
    int y = 1;
};

typedef std::shared_ptr<std::vector<GDICALL>> Recording;

struct DCObj : Object {
    static constexpr Kind kKind = Kind::DC;
    DCObj() : Object(kKind) {}
    DCType type = DCType::Memory;
    HWND hwnd = 0;     // window contexts
    bool own = false;  // the window's CS_OWNDC context
    int dpi = 96;
    // Mapping.
    int mapMode = MM_TEXT;
    QPoint winOrg{0, 0};
    QPoint vpOrg{0, 0};
    Extent winExt;
    Extent vpExt;
    // Current position, logical.
    QPoint cur{0, 0};
    // Where the dash pattern of the next connected line starts (pixels along the path).
    int stylePhase = 0;
    // Selected objects (stock defaults at first).
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HBITMAP bitmap = 0;
    // Attributes.
    UINT textAlign = TA_LEFT | TA_TOP;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    // Clip in device pixels; an empty clip with hasClip drops everything.
    bool hasClip = false;
    QRect clip;
    Recording rec;
    std::unique_ptr<PrintJob, PrintJobDeleter> job;
};

// ---- gdi.cpp ------------------------------------------------------------------------------------------
// The one place where logical coordinates become device pixels (16-bit logical input,
// truncation toward zero).
QPoint ToDevice(const DCObj& dc, int x, int y);
// Pictures of a high-density screen hold `num / den` pixels per device pixel of the mapping
// (the window's device pixel ratio). The program, its recordings and LPtoDP only ever see the
// device pixels above; drawing lands on the picture's own pixels, mapped by the same formula
// with the viewport's origin and extents taken in picture pixels, so a graph's fine logical
// units give the finer curve they describe instead of a doubled coarse one. 1 / 1 on ordinary
// screens, memory bitmaps made for them and the printer: then the two mappings are one.
struct PixelScale {
    int num = 1;
    int den = 1;
    bool unit() const { return num == den; }
};
PixelScale PixelScaleOf(const DCObj& dc);
PixelScale PixelScaleOfRatio(qreal ratio);
// Logical coordinates to picture pixels, and extents to picture pixels (truncated, signs kept).
QPoint ToPixels(const DCObj& dc, int x, int y);
int ExtentToPixelsX(const DCObj& dc, int dx);
int ExtentToPixelsY(const DCObj& dc, int dy);
// Device pixels (a clip, an update region) to the picture pixels that cover them, and picture
// pixels back to the device pixels that hold them.
QRect DeviceRectToPixels(const QRect& r, PixelScale s);
QRect PixelRectToDevice(const QRect& r, PixelScale s);
// A picture's size in device pixels (its size over its device pixel ratio).
QSize DeviceSizeOf(const QImage& image);
// The device pixel ratio a window's picture is kept at: the test override when one is set, else
// the ratio of the screen showing the widget. A widget not shown keeps its picture's ratio (1 for
// a new one): the plotter's windows are never shown and draw exactly the pixels asked for, on
// any screen.
qreal BackingRatioOf(const QWidget* widget, const QImage& picture);
// Makes `picture` hold `size` device pixels at `ratio`: what it held stays (redrawn at the new
// ratio when that changed), new room takes `fill`. True when the picture changed.
bool FitPicture(QImage& picture, QSize size, qreal ratio, const QColor& fill);
// An icon's picture for a screen of the given device pixel ratio: the 2x image of a resource
// icon that has one when the ratio is above 1 (its device pixel ratio set to 2), else the icon's
// own picture (resources.cpp).
QPixmap IconPixmapAt(HICON hicon, qreal ratio);
// Brings every window's picture to its present ratio (after a screen change or the test
// override) and asks the windows whose picture changed to paint themselves again.
void RefitWindowPictures();
// Logical extents to device pixels and back, signs kept (truncated).
int ExtentToDeviceX(const DCObj& dc, int dx);
int ExtentToDeviceY(const DCObj& dc, int dy);
int ExtentToLogicalX(const DCObj& dc, int dx);
int ExtentToLogicalY(const DCObj& dc, int dy);
// The selected tools, falling back to the stock defaults for a handle that went stale.
const PenObj& PenOf(const DCObj& dc);
const BrushObj& BrushOf(const DCObj& dc);
const FontObj& FontOf(const DCObj& dc);
// Adds a call to the context's recording (when it has one) with the context's state filled in;
// nullptr when it is not recorded.
GDICALL* Record(HDC hdc, DCObj& dc, const char* op, std::initializer_list<int> logical,
                std::initializer_list<QPoint> device);
// Makes a context of the given type with default state and returns its handle.
HDC NewDC(DCType type, HWND hwnd, int dpi);

// ---- gdi_draw.cpp -------------------------------------------------------------------------------------
// A pen as the context's device draws it: width and dash pattern (on, off, ...) in device pixels,
// the pattern empty for a solid line.
struct DevicePen {
    int width = 1;
    std::vector<int> dashes;
};
DevicePen RealisePen(const DCObj& dc, const PenObj& pen);
struct RealFont {
    QFont font;
    QFontMetrics metrics;
};
// The selected font realised for the context's device under its present mapping: in device
// pixels for measuring (what GetTextExtent and the program see, the same on every screen), or
// in picture pixels for drawing, so that text on a high-density picture is drawn at its
// resolution rather than enlarged.
const RealFont& RealiseFont(const DCObj& dc, bool forPicture = false);
// Text of the program (ANSI bytes, or UTF-8 when they form valid UTF-8) for Qt.
QString TextOf(const char* s, int n);

// ---- gdi_print.cpp ------------------------------------------------------------------------------------
// The painter of a printer context while its job runs (the next page begun when one is due);
// nullptr before STARTDOC and after ENDDOC.
QPainter* PrinterPainter(DCObj& dc);
// Printable page in device pixels.
QSize PrinterPageSize(const DCObj& dc);
// Ends an open job of a context that is being deleted.
void EndPrintJob(DCObj& dc);
// The recording that new printer contexts join (none when not asked for).
Recording& PrinterRecording();

}  // namespace qvp
