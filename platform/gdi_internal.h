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
    QImage image;          // Format_RGB32
    HDC selectedInto = 0;  // the memory context holding it (checked against that context)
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
// The selected font realised for the context's device under its present mapping.
const RealFont& RealiseFont(const DCObj& dc);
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
