// GDI contexts, mapping, pens, brushes, fonts and bitmaps, attributes, and the drawing seams
// (backing images and the call recorder). Drawing itself is in gdi_draw.cpp, printing in
// gdi_print.cpp.
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>

#include "platform/gdi_internal.h"

namespace qvp {
namespace {

// ---- Stock objects -----------------------------------------------------------------------------------
// Made on first use and never deleted. The handle is remembered with its object, so that a
// table that was cleared under us (a reset) gives a fresh stock object rather than a stale one.
struct StockSlot {
    // 0 until the object is first asked for. Stock() makes a new object when this handle no longer
    // leads to the one remembered beside it.
    HANDLE handle = 0;
    // Not owned: the object table owns the object. This pointer is only compared by address, so it
    // may dangle after a reset without harm.
    const Object* object = nullptr;
};
// SYSTEM_FIXED_FONT is taken as the highest stock index. The slot table has one more entry than
// this count, which is the room for kDefaultBitmap.
constexpr int kStockCount = SYSTEM_FIXED_FONT + 1;
// The 1 x 1 picture a memory context starts with sits after the program's stock objects.
constexpr int kDefaultBitmap = kStockCount;

// The table is on the heap and is not freed, so it can still be used while other statics are being
// destroyed at exit.
std::array<StockSlot, kStockCount + 1>& StockSlots() {
    static auto* table = new std::array<StockSlot, kStockCount + 1>();
    return *table;
}

// Gives a new object that is not yet in the object table, or null for an index with no stock
// object. Stock() marks it and registers it. The three fixed fonts are described alike, and so are
// the three variable ones.
std::unique_ptr<Object> MakeStock(int index) {
    auto brush = [](bool hollow, COLORREF c) {
        auto b = std::make_unique<BrushObj>();
        b->hollow = hollow;
        b->color = c;
        return b;
    };
    auto pen = [](int style, COLORREF c) {
        auto p = std::make_unique<PenObj>();
        p->style = style;
        p->color = c;
        return p;
    };
    auto font = [](BYTE pitchAndFamily) {
        auto f = std::make_unique<FontObj>();
        f->deviceFont = true;
        f->pitchAndFamily = pitchAndFamily;
        return f;
    };
    switch (index) {
        case WHITE_BRUSH: return brush(false, RGB(255, 255, 255));
        case LTGRAY_BRUSH: return brush(false, RGB(192, 192, 192));
        case GRAY_BRUSH: return brush(false, RGB(128, 128, 128));
        case DKGRAY_BRUSH: return brush(false, RGB(64, 64, 64));
        case BLACK_BRUSH: return brush(false, RGB(0, 0, 0));
        // The colour of a hollow brush is not used: BrushColor answers with an invalid colour and
        // Record writes a marker in its place.
        case NULL_BRUSH: return brush(true, 0);
        case WHITE_PEN: return pen(PS_SOLID, RGB(255, 255, 255));
        case BLACK_PEN: return pen(PS_SOLID, RGB(0, 0, 0));
        case NULL_PEN: return pen(PS_NULL, 0);
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT: return font(FIXED_PITCH | FF_MODERN);
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT: return font(VARIABLE_PITCH | FF_SWISS);
        case kDefaultBitmap: {
            auto b = std::make_unique<BitmapObj>();
            b->image = QImage(1, 1, QImage::Format_RGB32);
            b->image.fill(Qt::black);
            return b;
        }
        default: return nullptr;
    }
}

// Returns the shared handle for an index, or 0 for one outside the table or without an object. It
// accepts kDefaultBitmap, which GetStockObject hides from programs.
HANDLE Stock(int index) {
    if (index < 0 || index > kDefaultBitmap) return 0;
    StockSlot& slot = StockSlots()[index];
    // Both parts are compared because a remembered handle may find nothing, or another object,
    // once the table has been cleared.
    if (slot.handle && FindObject(slot.handle) == slot.object) return slot.handle;
    std::unique_ptr<Object> o = MakeStock(index);
    if (!o) return 0;
    // Set before the object is registered: DeleteObject, ResetGdiForTest and GdiLiveObjectCount
    // all tell stock objects apart by this flag.
    o->stock = true;
    // The address has to be taken here, since the move on the next line leaves o empty.
    slot.object = o.get();
    slot.handle = AddObject(std::move(o));
    return slot.handle;
}

DCObj* DC(HDC hdc) { return Find<DCObj>(hdc); }

// x goes in the low word and y in the high word, each cut to 16 bits: (-1, 2) gives 0x0002FFFF.
DWORD PackPoint(int x, int y) { return static_cast<DWORD>(MAKELONG(x, y)); }

bool ScalingMode(int mode) { return mode == MM_ISOTROPIC || mode == MM_ANISOTROPIC; }

// Truncating division toward zero, as the original arithmetic did.
int ScaleTrunc(int64_t v, int num, int den) { return static_cast<int>(v * num / den); }

// Window recordings, by window; a window's contexts join its recording when they are made.
std::map<HWND, Recording>& WindowRecordings() {
    static auto* recs = new std::map<HWND, Recording>();
    return *recs;
}

// Lets the recording getters return a reference even when nothing is being recorded.
const std::vector<GDICALL>& NoCalls() {
    static const std::vector<GDICALL> none;
    return none;
}

// Objects carry no count of their users, so this goes through every context in the table.
// DeleteObject relies on it to refuse an object still in use.
bool IsSelectedAnywhere(HGDIOBJ h) {
    bool selected = false;
    ForEachObject([&](HANDLE, Object* o) {
        if (o->kind != Kind::DC) return;
        auto* dc = static_cast<DCObj*>(o);
        if (dc->pen == h || dc->brush == h || dc->font == h || dc->bitmap == h) selected = true;
    });
    return selected;
}

// Undoes what other objects know of the context, then removes it. dc is dangling after
// RemoveObject, so each step that reads it comes first. An unknown handle does nothing.
void DeleteContext(HDC hdc) {
    DCObj* dc = DC(hdc);
    if (!dc) return;
    if (dc->type == DCType::Printer) EndPrintJob(*dc);
    // The bitmap's claim is dropped only if it names this context. Left in place it would hold a
    // dead handle.
    if (auto* bm = Find<BitmapObj>(dc->bitmap); bm && bm->selectedInto == hdc) bm->selectedInto = 0;
    if (dc->type == DCType::Window && dc->own) {
        // The window may already have a different own context, so its handle is cleared only when
        // it is this one.
        if (WindowObj* w = FindWindowObj(dc->hwnd); w && w->ownDC == hdc) w->ownDC = 0;
    }
    RemoveObject(hdc);
}

// Copies a picture row by row from the top into COLORREF values. The size is in picture pixels,
// not device pixels: a window 100 wide at a ratio of 2 gives 200 columns. A missing or null
// picture gives an empty result.
PIXELIMAGE PixelsOf(const QImage* image) {
    PIXELIMAGE out;
    if (!image || image->isNull()) return out;
    QImage rgb = image->format() == QImage::Format_RGB32
                     ? *image
                     : image->convertToFormat(QImage::Format_RGB32);
    out.width = rgb.width();
    out.height = rgb.height();
    // Widened before multiplying, so that a large picture does not overflow an int.
    out.pixels.resize(size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            out.pixels[size_t(y) * out.width + x] =
                RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
    return out;
}

// The own context of a CS_OWNDC window, made on first use; its clip is the whole client area
// again each time it is handed out, as a fresh context's would be.
HDC OwnContext(WindowObj* w) {
    // The stored handle is trusted only if it still leads to a window context of this very window;
    // otherwise a new one is made.
    if (DCObj* dc = DC(w->ownDC); dc && dc->type == DCType::Window && dc->hwnd == w->hwnd) {
        // Only the clip is reset. Pen, brush, mapping and the other attributes stay as the program
        // left them, which is what a window's own context is for.
        dc->hasClip = false;
        return w->ownDC;
    }
    return NewWindowDC(w->hwnd, true);
}

}  // namespace

// ---- Shared with the other GDI files ---------------------------------------------------------------------

QPoint ToDevice(const DCObj& dc, int x, int y) {
    // Logical coordinates are 16-bit signed, so larger values wrap: 40000 becomes -25536.
    int lx = static_cast<int16_t>(x);
    int ly = static_cast<int16_t>(y);
    // With window origin 10 and extent 100, viewport origin 5 and extent 50, x = 30 gives 5 + 20 *
    // 50 / 100 = 15. The window extents must not be zero, which SetExtent sees to.
    return QPoint(dc.vpOrg.x() + ScaleTrunc(int64_t(lx) - dc.winOrg.x(), dc.vpExt.x, dc.winExt.x),
                  dc.vpOrg.y() + ScaleTrunc(int64_t(ly) - dc.winOrg.y(), dc.vpExt.y, dc.winExt.y));
}

// ---- Picture pixels --------------------------------------------------------------------------------------
// Ratios are kept as fractions of 120ths (halves, thirds, quarters and fifths are exact), so
// that a ratio of 1 gives back the device mapping bit for bit.
constexpr int kRatioDen = 120;

// Turns a ratio into a reduced fraction: 1.5 gives 180/120, and dividing both by 60 gives 3/2. A
// ratio that cannot be used falls back to one picture pixel per device pixel.
PixelScale PixelScaleOfRatio(qreal ratio) {
    // Written as a negation so that a NaN, which fails every comparison, is turned away too.
    if (!(ratio > 0) || ratio > 16) return PixelScale{};
    int num = int(std::lround(ratio * kRatioDen));
    // A tiny ratio such as 0.004 rounds to 0 here. It must not get through, because
    // PixelRectToDevice swaps the fraction and would divide by it.
    if (num == kRatioDen || num <= 0) return PixelScale{};
    int g = std::gcd(num, kRatioDen);
    return PixelScale{num / g, kRatioDen / g};
}

// The scale belongs to what is drawn on: the window's backing picture or the bitmap selected in a
// memory context. It is looked up afresh on each call, so a refitted picture or a newly selected
// bitmap counts at once.
PixelScale PixelScaleOf(const DCObj& dc) {
    switch (dc.type) {
        case DCType::Window:
            if (WindowObj* w = FindWindowObj(dc.hwnd); w && !w->backing.isNull())
                return PixelScaleOfRatio(w->backing.devicePixelRatio());
            return PixelScale{};
        case DCType::Memory:
            if (QImage* im = BitmapImage(dc.bitmap)) return PixelScaleOfRatio(im->devicePixelRatio());
            return PixelScale{};
        default: return PixelScale{};
    }
}

namespace {
// The viewport origin in picture pixels, rounded down, so that neighbouring origins never
// leave a gap between them.
int OriginToPixels(int v, PixelScale s) {
    // Plain division would round negative values up. At 3/2 an origin of -1 gives p = -3, and -((3
    // + 1) / 2) = -2, where -3 / 2 would give -1.
    int64_t p = int64_t(v) * s.num;
    return static_cast<int>(p >= 0 ? p / s.den : -((-p + s.den - 1) / s.den));
}
// Mapping and pixel scale share one division, so the fraction is cut only once. With extents 1
// over 2 and a scale of 3/2, an offset of 3 gives 9 / 4 = 2; going through device pixels would
// give 1 and then 1 again.
int AxisToPixels(int64_t fromOrigin, int vpExt, int winExt, PixelScale s) {
    return static_cast<int>(fromOrigin * vpExt * s.num / (int64_t(winExt) * s.den));
}
}  // namespace

// As ToDevice, but in picture pixels. The origin is rounded down and the offset from it toward
// zero, each on its own, so the distance between two points does not depend on where the viewport
// sits.
QPoint ToPixels(const DCObj& dc, int x, int y) {
    PixelScale s = PixelScaleOf(dc);
    if (s.unit()) return ToDevice(dc, x, y);
    int lx = static_cast<int16_t>(x);
    int ly = static_cast<int16_t>(y);
    return QPoint(OriginToPixels(dc.vpOrg.x(), s) + AxisToPixels(int64_t(lx) - dc.winOrg.x(), dc.vpExt.x, dc.winExt.x, s),
                  OriginToPixels(dc.vpOrg.y(), s) + AxisToPixels(int64_t(ly) - dc.winOrg.y(), dc.vpExt.y, dc.winExt.y, s));
}

// Lengths ignore both origins and are not cut to 16 bits. The sign is kept, so a length comes out
// negative when the two extents differ in sign, as they do for y in the metric modes.
int ExtentToPixelsX(const DCObj& dc, int dx) {
    return AxisToPixels(dx, dc.vpExt.x, dc.winExt.x, PixelScaleOf(dc));
}
int ExtentToPixelsY(const DCObj& dc, int dy) {
    return AxisToPixels(dy, dc.vpExt.y, dc.winExt.y, PixelScaleOf(dc));
}

// Works on edges, not on widths: right() + 1 is the first column outside, and neighbouring
// rectangles round that shared edge alike. At 3/2, columns 0 and 1 become pixels 0 and 1 to 2,
// with no gap or overlap.
QRect DeviceRectToPixels(const QRect& r, PixelScale s) {
    if (s.unit() || r.isNull()) return r;
    int l = OriginToPixels(r.left(), s), t = OriginToPixels(r.top(), s);
    int rr = OriginToPixels(r.right() + 1, s), b = OriginToPixels(r.bottom() + 1, s);
    return QRect(l, t, rr - l, b - t);
}

QRect PixelRectToDevice(const QRect& r, PixelScale s) {
    if (s.unit() || r.isEmpty()) return r;
    // Every device pixel that shares a picture pixel with r.
    auto down = [&](int v) { return OriginToPixels(v, PixelScale{s.den, s.num}); };
    // Rounds outward, with the fraction turned over. At 3/2, pixels 1 to 2 give down(1) = 0 and
    // down(2) + 1 = 2, so device columns 0 and 1 are both covered.
    int l = down(r.left()), t = down(r.top());
    int rr = down(r.right()) + 1, b = down(r.bottom()) + 1;
    return QRect(l, t, rr - l, b - t);
}

QSize DeviceSizeOf(const QImage& image) {
    if (image.isNull()) return QSize();
    // The pixels cover the device pixels rounded up (FitPicture), so rounding down gives them
    // back at any ratio of 1 or more.
    const qreal r = image.devicePixelRatio();
    // 101 device pixels at 1.5 are kept as 152 picture pixels, and 152 / 1.5 = 101.33 gives back
    // 101. The small addition keeps a quotient that falls just short of a whole number from losing
    // a pixel.
    return QSize(int(std::floor(image.width() / r + 1e-6)), int(std::floor(image.height() / r + 1e-6)));
}

namespace {
// 0: follow the screens.
qreal g_ratioForTest = 0;
}  // namespace

// The test ratio wins over everything. A widget that is not visible keeps the ratio its picture
// already has, so hiding a window does not cause its picture to be rebuilt.
qreal BackingRatioOf(const QWidget* widget, const QImage& picture) {
    if (g_ratioForTest > 0) return g_ratioForTest;
    qreal r = widget && widget->isVisible() ? widget->devicePixelRatioF()
              : !picture.isNull()           ? picture.devicePixelRatio()
                                            : 1.0;
    // A screen of less than one pixel per device pixel (a scale below 100 %) gains nothing
    // from a coarser picture.
    return r > 1 ? r : 1.0;
}

// Makes the picture cover size device pixels at the given ratio and keeps the old content. True
// means that it was replaced. False means either that it already fitted or that no memory was
// available, and then the old picture is untouched.
bool FitPicture(QImage& picture, QSize size, qreal ratio, const QColor& fill) {
    // A picture is at least 1 x 1, so a window shrunk to nothing still has something to draw on.
    size = size.expandedTo(QSize(1, 1));
    if (!picture.isNull() && DeviceSizeOf(picture) == size && picture.devicePixelRatio() == ratio)
        return false;
    // Whole picture pixels that cover the device pixels (a fractional ratio rounds up).
    QSize pixels(int(std::ceil(size.width() * ratio - 1e-6)), int(std::ceil(size.height() * ratio - 1e-6)));
    QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    if (image.isNull()) return false;
    // Set before the painter below is opened, so that it works in device pixels. PixelScaleOf and
    // DeviceSizeOf read the ratio back from the picture later.
    image.setDevicePixelRatio(ratio);
    // Rows are copied as raw bytes, which is right only when ratio and pixel format are both the
    // same.
    if (!picture.isNull() && picture.devicePixelRatio() == ratio && picture.format() == image.format()) {
        // A resize: the old rows are copied and only the new room is filled (a picture of a
        // high-density screen is four times the pixels to go through at every step of a drag).
        const int w = std::min(picture.width(), image.width()), h = std::min(picture.height(), image.height());
        const QRgb c = fill.rgb();
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            int from = 0;
            if (y < h) {
                // w is the smaller of the two widths, so neither row is overrun. When the picture
                // gets narrower, the fill after this has nothing left to do.
                std::memcpy(line, picture.constScanLine(y), size_t(w) * sizeof(QRgb));
                from = w;
            }
            std::fill(line + from, line + image.width(), c);
        }
    } else {
        image.fill(fill);
        if (!picture.isNull()) {
            // Drawn in device pixels: at a new ratio the old pixels are enlarged or reduced
            // until the window paints itself again.
            QPainter p(&image);
            p.drawImage(QRectF(QPointF(0, 0), picture.deviceIndependentSize()), picture);
        }
    }
    // The painter has ended with its block by now; the image must not be moved while it is being
    // painted on.
    picture = std::move(image);
    return true;
}

// These four convert lengths by the extents alone, in device pixels and not picture pixels. Going
// there and back can lose the remainder: with a window extent of 3 and a viewport extent of 1, 5
// becomes 1 and then 3.
int ExtentToDeviceX(const DCObj& dc, int dx) { return ScaleTrunc(dx, dc.vpExt.x, dc.winExt.x); }
int ExtentToDeviceY(const DCObj& dc, int dy) { return ScaleTrunc(dy, dc.vpExt.y, dc.winExt.y); }
int ExtentToLogicalX(const DCObj& dc, int dx) { return ScaleTrunc(dx, dc.winExt.x, dc.vpExt.x); }
int ExtentToLogicalY(const DCObj& dc, int dy) { return ScaleTrunc(dy, dc.winExt.y, dc.vpExt.y); }

// Falls back to the stock pen when the selected handle no longer finds one; BrushOf and FontOf do
// the same. The reference points into the object table, so do not keep it past the deletion of
// that object.
const PenObj& PenOf(const DCObj& dc) {
    if (auto* p = Find<PenObj>(dc.pen)) return *p;
    return *Find<PenObj>(Stock(BLACK_PEN));
}

const BrushObj& BrushOf(const DCObj& dc) {
    if (auto* b = Find<BrushObj>(dc.brush)) return *b;
    return *Find<BrushObj>(Stock(WHITE_BRUSH));
}

const FontObj& FontOf(const DCObj& dc) {
    if (auto* f = Find<FontObj>(dc.font)) return *f;
    return *Find<FontObj>(Stock(SYSTEM_FONT));
}

// Adds one call with the attributes in force and returns it so that the caller can add more, or
// null when the context is not recording. The pointer holds only until the next call is recorded
// in the same list, because the vector may then move its entries.
GDICALL* Record(HDC hdc, DCObj& dc, const char* op, std::initializer_list<int> logical,
                std::initializer_list<QPoint> device) {
    if (!dc.rec) return nullptr;
    GDICALL& c = dc.rec->emplace_back();
    c.op = op;
    c.logical.assign(logical.begin(), logical.end());
    c.device.reserve(device.size() * 2);
    for (const QPoint& p : device) {
        c.device.push_back(p.x());
        c.device.push_back(p.y());
    }
    const PenObj& pen = PenOf(dc);
    const BrushObj& brush = BrushOf(dc);
    c.penStyle = pen.style;
    // The width and dashes are taken from the pen as realised for this context, while style and
    // colour are those of the pen object.
    const DevicePen real = RealisePen(dc, pen);
    c.penWidth = real.width;
    c.penDashes = real.dashes;
    c.penColor = pen.color;
    // The marker for a hollow brush. CreateSolidBrush keeps colours to 24 bits, so no brush made
    // there can record this value.
    c.brushColor = brush.hollow ? 0xFFFFFFFF : brush.color;
    c.textColor = dc.textColor;
    c.bkMode = dc.bkMode;
    c.textAlign = dc.textAlign;
    c.fontHeight = FontOf(dc).height;
    c.hdc = hdc;
    return &c;
}

// The context starts with stock objects selected, so SelectObject has an old handle to return from
// the first call on. Only a memory context gets a bitmap.
HDC NewDC(DCType type, HWND hwnd, int dpi) {
    auto dc = std::make_unique<DCObj>();
    dc->type = type;
    dc->hwnd = hwnd;
    dc->dpi = dpi;
    dc->pen = Stock(BLACK_PEN);
    dc->brush = Stock(WHITE_BRUSH);
    dc->font = Stock(SYSTEM_FONT);
    if (type == DCType::Memory) dc->bitmap = Stock(kDefaultBitmap);
    return AddObject(std::move(dc));
}

// ---- internal.h ------------------------------------------------------------------------------------------

QColor ColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

COLORREF ColorRefOf(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

// An invalid colour means no brush or a hollow one. Callers have to test for it, as
// RefitWindowPictures does when it falls back to white.
QColor BrushColor(HBRUSH hbr) {
    auto* b = Find<BrushObj>(hbr);
    if (!b || b->hollow) return QColor();
    return ColorOf(b->color);
}

// The picture is stored as 32-bit RGB whatever it came as. A null picture or a failed conversion
// gives 0 and leaves nothing in the table.
HBITMAP NewBitmap(const QImage& image) {
    if (image.isNull()) return 0;
    auto b = std::make_unique<BitmapObj>();
    b->image = image.convertToFormat(QImage::Format_RGB32);
    if (b->image.isNull()) return 0;
    return AddObject(std::move(b));
}

// The pointer leads into the bitmap object and is good only as long as that object lives.
QImage* BitmapImage(HBITMAP hbm) {
    auto* b = Find<BitmapObj>(hbm);
    return b ? &b->image : nullptr;
}

// A handle without a window gets a screen context. With own set, the window remembers the context,
// and ReleaseDC and EndPaint then leave it alive.
HDC NewWindowDC(HWND hwnd, bool own) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return NewDC(DCType::Screen, 0, 96);
    HDC hdc = NewDC(DCType::Window, hwnd, 96);
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    dc->own = own;
    if (own) w->ownDC = hdc;
    // The list is shared, not copied, so calls from all the window's contexts land in one
    // sequence.
    if (auto it = WindowRecordings().find(hwnd); it != WindowRecordings().end()) dc->rec = it->second;
    return hdc;
}

// Rebuilds each window's picture whose pixel ratio has changed. The device size passed in is the
// one the picture already has, so FitPicture returns true only for a new ratio.
void RefitWindowPictures() {
    std::vector<HWND> changed;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind != Kind::Window) return;
        auto* w = static_cast<WindowObj*>(o);
        if (w->backing.isNull() || !w->client) return;
        // An owner-drawn button's face is drawn again by its parent when it next changes.
        QWidget* shown = w->isControl ? w->frame.data() : w->client.data();
        if (!shown) return;
        QColor fill = w->isControl ? shown->palette().color(QPalette::Button) : BrushColor(w->classBrush);
        if (!fill.isValid()) fill = Qt::white;
        if (FitPicture(w->backing, DeviceSizeOf(w->backing), BackingRatioOf(shown, w->backing), fill))
            changed.push_back(h);
    });
    // Everything is drawn again at the new resolution.
    for (HWND hwnd : changed) {
        // Done after the walk, since these calls may reach other code that changes the object
        // table. Handles were kept and not pointers, so each window is looked up again.
        InvalidateRect(hwnd, nullptr, TRUE);
        if (WindowObj* w = FindWindowObj(hwnd); w && w->client) w->client->update();
    }
}

void SetDCClip(HDC hdc, const QRect& deviceClip) {
    DCObj* dc = DC(hdc);
    if (!dc) return;
    // A null rectangle means no clip at all.
    dc->hasClip = !deviceClip.isNull();
    dc->clip = deviceClip;
}

// The handles are gathered first because DeleteContext removes entries from the table that
// ForEachObject is walking.
void ReleaseWindowDCs(HWND hwnd) {
    std::vector<HDC> dcs;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind == Kind::DC && static_cast<DCObj*>(o)->type == DCType::Window &&
            static_cast<DCObj*>(o)->hwnd == hwnd)
            dcs.push_back(h);
    });
    for (HDC h : dcs) DeleteContext(h);
    if (WindowObj* w = FindWindowObj(hwnd)) w->ownDC = 0;
    // Dropped with the window, so that a later window with the same handle does not join an old
    // recording.
    WindowRecordings().erase(hwnd);
}

// Contexts go before the objects selected in them, which also ends open print jobs while their
// objects still exist. Stock objects stay.
void ResetGdiForTest() {
    std::vector<HANDLE> dcs, objects;
    ForEachObject([&](HANDLE h, Object* o) {
        if (o->kind == Kind::DC) dcs.push_back(h);
        else if (!o->stock && (o->kind == Kind::Pen || o->kind == Kind::Brush ||
                               o->kind == Kind::Font || o->kind == Kind::Bitmap))
            objects.push_back(h);
    });
    for (HANDLE h : dcs) DeleteContext(h);
    for (HANDLE h : objects) RemoveObject(h);
    WindowRecordings().clear();
    PrinterRecording().reset();
    g_ratioForTest = 0;
}

}  // namespace qvp

using namespace qvp;

// ---- Contexts ----------------------------------------------------------------------------------------------

HDC GetDC(HWND hwnd) {
    // Each call makes a new screen context, to be given back with ReleaseDC or DeleteDC.
    if (hwnd == 0) return NewDC(DCType::Screen, 0, 96);
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return 0;
    if (w->classStyle & CS_OWNDC) return OwnContext(w);
    return NewWindowDC(hwnd, false);
}

// The window must be the one the context was made for; for a screen context that is 0. An own
// context reports success but lives on.
int ReleaseDC(HWND hwnd, HDC hdc) {
    DCObj* dc = DC(hdc);
    if (!dc || dc->hwnd != hwnd) return 0;
    // Memory contexts have a window of 0 as well, so without this test ReleaseDC(0, hdc) would
    // delete them.
    if (dc->type != DCType::Window && dc->type != DCType::Screen) return 0;
    if (!dc->own) DeleteContext(hdc);
    return 1;
}

HDC BeginPaint(HWND hwnd, tagPAINTSTRUCT* lpps) {
    if (lpps) *lpps = PAINTSTRUCT{};
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return 0;
    HDC hdc = (w->classStyle & CS_OWNDC) ? OwnContext(w) : NewWindowDC(hwnd, false);
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    QRect bounds = w->backing.isNull() ? QRect() : QRect(QPoint(0, 0), DeviceSizeOf(w->backing));
    // Trimmed to the backing picture. Without a picture the area is empty and there is nothing to
    // paint.
    QRect area = w->update.intersected(bounds);
    bool erase = w->erase;
    // Valid from here on: what the erase or the painting invalidates again is kept.
    w->update = QRect();
    w->erase = false;
    // Set here and not through SetDCClip, which would take an empty update area as no clip.
    dc->hasClip = true;
    dc->clip = area;
    BOOL mustErase = FALSE;
    // Sent once the clip is in place, so the erase is held to the update area. A handler that
    // returns 0 has not erased, and fErase passes that on. The handler is program code that may
    // destroy windows, so w and dc are not read after it.
    if (erase) mustErase = SendMessage(hwnd, WM_ERASEBKGND, hdc, 0) == 0;
    if (lpps) {
        lpps->hdc = hdc;
        lpps->fErase = mustErase;
        // An empty area leaves rcPaint as it was cleared at the start. Otherwise right and bottom
        // lie one past the last pixel: columns 10 to 14 give left 10 and right 15.
        if (!area.isEmpty())
            lpps->rcPaint = RECT{static_cast<int16_t>(area.left()), static_cast<int16_t>(area.top()),
                                 static_cast<int16_t>(area.right() + 1),
                                 static_cast<int16_t>(area.bottom() + 1)};
    }
    return hdc;
}

// Ends only a window context that belongs to this window. An own context loses just its paint
// clip; others are deleted here, so the handle is dead afterwards.
void EndPaint(HWND hwnd, const tagPAINTSTRUCT* lpps) {
    if (!lpps) return;
    DCObj* dc = DC(lpps->hdc);
    if (!dc || dc->type != DCType::Window || dc->hwnd != hwnd) return;
    if (dc->own) dc->hasClip = false;
    else DeleteContext(lpps->hdc);
}

// No reference context means 96 dpi and no recording, while a handle that finds none fails. The
// recording is shared with the reference, so drawing in memory appears in the same list as the
// drawing on its window.
HDC CreateCompatibleDC(HDC hdc) {
    int dpi = 96;
    Recording rec;
    if (hdc) {
        DCObj* ref = DC(hdc);
        if (!ref) return 0;
        dpi = ref->dpi;
        rec = ref->rec;
    }
    HDC mem = NewDC(DCType::Memory, 0, dpi);
    if (DCObj* dc = DC(mem)) dc->rec = std::move(rec);
    return mem;
}

BOOL DeleteDC(HDC hdc) {
    DCObj* dc = DC(hdc);
    // Window contexts go back with ReleaseDC or EndPaint.
    if (!dc || dc->type == DCType::Window) return FALSE;
    DeleteContext(hdc);
    return TRUE;
}

// Sizes are in device pixels, whatever the density of the picture. Millimetres follow from the
// resolution: 960 pixels at 96 dpi give 960 * 25.4 / 96 = 254.
int GetDeviceCaps(HDC hdc, int iCapability) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    QSize size;
    switch (dc->type) {
        case DCType::Window:
            if (WindowObj* w = FindWindowObj(dc->hwnd)) {
                if (!w->backing.isNull()) size = DeviceSizeOf(w->backing);
                else if (w->client) size = w->client->size();
            }
            break;
        case DCType::Screen:
            if (QScreen* s = QGuiApplication::primaryScreen()) size = s->geometry().size();
            break;
        case DCType::Memory:
            if (QImage* im = BitmapImage(dc->bitmap)) size = DeviceSizeOf(*im);
            break;
        case DCType::Printer: size = PrinterPageSize(*dc); break;
    }
    switch (iCapability) {
        case HORZRES: return size.width();
        case VERTRES: return size.height();
        case HORZSIZE: return static_cast<int>(size.width() * 25.4 / dc->dpi);
        case VERTSIZE: return static_cast<int>(size.height() * 25.4 / dc->dpi);
        case LOGPIXELSX:
        case LOGPIXELSY: return dc->dpi;
        case TECHNOLOGY: return dc->type == DCType::Printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;  // more than 256 colours
        default: return 0;
    }
}

// ---- Mapping -------------------------------------------------------------------------------------------------

int SetMapMode(HDC hdc, int fnMapMode) {
    DCObj* dc = DC(hdc);
    if (!dc || fnMapMode < MM_TEXT || fnMapMode > MM_ANISOTROPIC) return 0;
    int old = dc->mapMode;
    dc->mapMode = fnMapMode;
    // The metric and English modes: so many logical units per inch, y growing upward.
    int perInch = 0;
    switch (fnMapMode) {
        case MM_TEXT: dc->winExt = Extent{}; dc->vpExt = Extent{}; break;
        case MM_LOMETRIC: perInch = 254; break;
        case MM_HIMETRIC: perInch = 2540; break;
        case MM_LOENGLISH: perInch = 100; break;
        case MM_HIENGLISH: perInch = 1000; break;
        case MM_TWIPS: perInch = 1440; break;
        default: break;  // the scaling modes keep the extents in force
    }
    if (perInch) {
        // In MM_LOMETRIC at 96 dpi, 254 units right are 96 pixels and 254 units up are 96 pixels
        // toward the top, from the negative y extent. The origins are left as they were.
        dc->winExt = Extent{perInch, perInch};
        dc->vpExt = Extent{dc->dpi, -dc->dpi};
    }
    return old;
}

int GetMapMode(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? dc->mapMode : 0;
}

// Extents only change in the scaling modes; other modes keep theirs, as on the original
// platform. A zero extent would divide by zero and is refused.
namespace {
// Serves window and viewport extents alike through the member pointer. In a mode that does not
// scale, the call still returns the old extents but changes nothing.
DWORD SetExtent(HDC hdc, Extent DCObj::*which, int nXExtent, int nYExtent) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    Extent& ext = dc->*which;
    DWORD old = PackPoint(ext.x, ext.y);
    int16_t x = static_cast<int16_t>(nXExtent), y = static_cast<int16_t>(nYExtent);
    // Tested after the cut to 16 bits, since a value such as 65536 becomes 0 only then.
    if (x == 0 || y == 0) return 0;
    if (ScalingMode(dc->mapMode)) ext = Extent{x, y};
    return old;
}
}  // namespace

DWORD SetWindowExt(HDC hdc, int nXExtent, int nYExtent) {
    return SetExtent(hdc, &DCObj::winExt, nXExtent, nYExtent);
}

DWORD SetViewportExt(HDC hdc, int nXExtent, int nYExtent) {
    return SetExtent(hdc, &DCObj::vpExt, nXExtent, nYExtent);
}

DWORD SetViewportOrg(HDC hdc, int nXOrigin, int nYOrigin) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    // Returned packed. A result of 0 can therefore mean a bad handle or an old origin of (0, 0).
    DWORD old = PackPoint(dc->vpOrg.x(), dc->vpOrg.y());
    dc->vpOrg = QPoint(static_cast<int16_t>(nXOrigin), static_cast<int16_t>(nYOrigin));
    return old;
}

DWORD SetWindowOrg(HDC hdc, int nXOrigin, int nYOrigin) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    DWORD old = PackPoint(dc->winOrg.x(), dc->winOrg.y());
    dc->winOrg = QPoint(static_cast<int16_t>(nXOrigin), static_cast<int16_t>(nYOrigin));
    return old;
}

DWORD GetViewportOrg(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? PackPoint(dc->vpOrg.x(), dc->vpOrg.y()) : 0;
}

DWORD GetViewportExt(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? PackPoint(dc->vpExt.x, dc->vpExt.y) : 0;
}

DWORD GetWindowExt(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? PackPoint(dc->winExt.x, dc->winExt.y) : 0;
}

// Converts in place and in device pixels, with results cut to 16 bits. A count of zero or less
// succeeds even without an array.
BOOL LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount) {
    DCObj* dc = DC(hdc);
    if (!dc || (nCount > 0 && !lpPoints)) return FALSE;
    for (int i = 0; i < nCount; ++i) {
        QPoint d = ToDevice(*dc, lpPoints[i].x, lpPoints[i].y);
        lpPoints[i] = POINT{static_cast<int16_t>(d.x()), static_cast<int16_t>(d.y())};
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount) {
    DCObj* dc = DC(hdc);
    if (!dc || (nCount > 0 && !lpPoints)) return FALSE;
    for (int i = 0; i < nCount; ++i) {
        // The reverse of ToDevice, with the extents exchanged. In MM_LOMETRIC at 96 dpi and with
        // origins at 0, device y = 48 gives 48 * 254 / -96 = -127.
        int x = dc->winOrg.x() + ScaleTrunc(int64_t(lpPoints[i].x) - dc->vpOrg.x(), dc->winExt.x, dc->vpExt.x);
        int y = dc->winOrg.y() + ScaleTrunc(int64_t(lpPoints[i].y) - dc->vpOrg.y(), dc->winExt.y, dc->vpExt.y);
        lpPoints[i] = POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    }
    return TRUE;
}

// ---- Objects ---------------------------------------------------------------------------------------------------

HPEN CreatePen(int fnPenStyle, int nWidth, COLORREF crColor) {
    // Styles other than the dashed ones and PS_NULL draw solid lines.
    auto p = std::make_unique<PenObj>();
    p->style = fnPenStyle;
    // A width of 0 or less becomes 1.
    p->width = nWidth < 1 ? 1 : nWidth;
    // Only the three colour bytes are kept; flags in the high byte are dropped.
    p->color = crColor & 0xFFFFFF;
    return AddObject(std::move(p));
}

HBRUSH CreateSolidBrush(COLORREF crColor) {
    auto b = std::make_unique<BrushObj>();
    b->color = crColor & 0xFFFFFF;
    return AddObject(std::move(b));
}

HFONT CreateFont(int nHeight, int nWidth, int, int, int fnWeight, BYTE fbItalic,
                 BYTE fbUnderline, BYTE fbStrikeOut, BYTE, BYTE, BYTE, BYTE,
                 BYTE fbPitchAndFamily, LPCSTR lpszFace) {
    auto f = std::make_unique<FontObj>();
    // The cut to 16 bits is signed, so a negative height stays negative.
    f->height = static_cast<int16_t>(nHeight);
    f->width = static_cast<int16_t>(nWidth);
    // A weight of 0, which leaves the choice to the system, becomes normal, as does one outside 1
    // to 1000.
    f->weight = (fnWeight <= 0 || fnWeight > 1000) ? FW_NORMAL : fnWeight;
    f->italic = fbItalic != 0;
    f->underline = fbUnderline != 0;
    f->strikeOut = fbStrikeOut != 0;
    f->pitchAndFamily = fbPitchAndFamily;
    // A face name is at most 31 characters and a 0 on the original platform.
    if (lpszFace) f->face.assign(lpszFace, strnlen(lpszFace, 31));
    return AddObject(std::move(f));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight) {
    // Compatible with a window on a high-density screen: as many pixels per device pixel as
    // its picture, so that drawing in memory and copying to the window loses nothing.
    qreal ratio = 1;
    if (DCObj* ref = DC(hdc)) {
        PixelScale s = PixelScaleOf(*ref);
        ratio = qreal(s.num) / s.den;
    }
    QImage image;
    // Sizes below 1 are raised to 1. The picture starts out null, so false can only mean that it
    // could not be allocated.
    if (!FitPicture(image, QSize(nWidth > 0 ? nWidth : 1, nHeight > 0 ? nHeight : 1), ratio, Qt::black))
        return 0;
    auto b = std::make_unique<BitmapObj>();
    b->image = std::move(image);
    return AddObject(std::move(b));
}

// The memory contexts' starting bitmap has an index just past the program's own, so it is kept
// back here.
HGDIOBJ GetStockObject(int fnObject) { return fnObject == kDefaultBitmap ? 0 : Stock(fnObject); }

// Returns the handle that was selected before, for the caller to put back, or 0 on failure. Pens,
// brushes and fonts may be selected in several contexts at once; a bitmap goes only into a memory
// context, and one at a time.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hgdiobj) {
    DCObj* dc = DC(hdc);
    Object* o = FindObject(hgdiobj);
    if (!dc || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->kind) {
        case Kind::Pen: old = dc->pen; dc->pen = hgdiobj; return old;
        case Kind::Brush: old = dc->brush; dc->brush = hgdiobj; return old;
        case Kind::Font: old = dc->font; dc->font = hgdiobj; return old;
        case Kind::Bitmap: {
            if (dc->type != DCType::Memory) return 0;
            auto* bm = static_cast<BitmapObj*>(o);
            // The claim alone is not enough to refuse: the context named must still exist and
            // still hold the bitmap.
            if (!bm->stock && bm->selectedInto && bm->selectedInto != hdc) {
                DCObj* holder = DC(bm->selectedInto);
                if (holder && holder->bitmap == hgdiobj) return 0;  // one context at a time
            }
            old = dc->bitmap;
            // The old bitmap is released before the new one is claimed. If both are the same, the
            // other order would clear the claim just made.
            if (auto* prev = Find<BitmapObj>(old); prev && prev->selectedInto == hdc)
                prev->selectedInto = 0;
            dc->bitmap = hgdiobj;
            // The starting bitmap is shared by all memory contexts, so it takes no claim.
            if (!bm->stock) bm->selectedInto = hdc;
            return old;
        }
        default: return 0;
    }
}

// A selected object is refused, so a program has to select the old one back first. Stock objects
// report success and stay.
BOOL DeleteObject(HGDIOBJ hgdiobj) {
    Object* o = FindObject(hgdiobj);
    if (!o) return FALSE;
    if (o->kind != Kind::Pen && o->kind != Kind::Brush && o->kind != Kind::Font &&
        o->kind != Kind::Bitmap)
        return FALSE;
    if (o->stock) return TRUE;
    if (IsSelectedAnywhere(hgdiobj)) return FALSE;
    RemoveObject(hgdiobj);
    return TRUE;
}

// ---- Attributes -------------------------------------------------------------------------------------------------

UINT SetTextAlign(HDC hdc, UINT fuAlign) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    UINT old = dc->textAlign;
    dc->textAlign = fuAlign;
    return old;
}

UINT GetTextAlign(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? dc->textAlign : 0;
}

COLORREF SetTextColor(HDC hdc, COLORREF cr) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    COLORREF old = dc->textColor;
    dc->textColor = cr & 0xFFFFFF;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF cr) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    COLORREF old = dc->bkColor;
    dc->bkColor = cr & 0xFFFFFF;
    return old;
}

int SetBkMode(HDC hdc, int fnBkMode) {
    DCObj* dc = DC(hdc);
    // TRANSPARENT and OPAQUE are both nonzero, so 0 tells a refusal apart from an old mode.
    if (!dc || (fnBkMode != TRANSPARENT && fnBkMode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = fnBkMode;
    return old;
}

COLORREF GetTextColor(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? dc->textColor : 0;
}

COLORREF GetBkColor(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? dc->bkColor : 0;
}

int GetBkMode(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc ? dc->bkMode : 0;
}

// ---- Seams: backing images and the recorder -----------------------------------------------------------------

PIXELIMAGE GetWindowImage(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return PixelsOf(w ? &w->backing : nullptr);
}

BOOL SaveWindowImage(HWND hwnd, const char* pngPath) {
    WindowObj* w = FindWindowObj(hwnd);
    if (!w || w->backing.isNull() || !pngPath) return FALSE;
    // Made in memory, then written unbuffered: Qt's image writer does not see a write that
    // fails when its file is closed (a full disk), and a cut picture must not pass as saved.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !w->backing.save(&buffer, "PNG")) return FALSE;
    QFile file(QString::fromLocal8Bit(pngPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return FALSE;
    bool written = file.write(png) == png.size();
    // The flush comes first in the condition so that it runs even after a short write.
    written = file.flush() && written;
    file.close();
    // Read after the close, so that an error raised by closing counts as well.
    return written && file.error() == QFileDevice::NoError ? TRUE : FALSE;
}

PIXELIMAGE GetBitmapImage(HANDLE hBitmap) { return PixelsOf(BitmapImage(hBitmap)); }

// Takes effect at once on existing windows. A ratio outside 1 to 16 goes back to following the
// screens.
void SetDevicePixelRatioForTest(double ratio) {
    g_ratioForTest = ratio >= 1 && ratio <= 16 ? ratio : 0;
    RefitWindowPictures();
}

double GetWindowPixelRatio(HWND hwnd) {
    WindowObj* w = FindWindowObj(hwnd);
    return w && !w->backing.isNull() ? w->backing.devicePixelRatio() : 0.0;
}

void StartGdiRecording(HDC hdc) {
    // Always starts an empty list. A context that shared a recording leaves it, while the others
    // go on with the old one.
    if (DCObj* dc = DC(hdc)) dc->rec = std::make_shared<std::vector<GDICALL>>();
}

// The reference is good only while something holds the list, so read it before stopping or
// restarting the recording.
const std::vector<GDICALL>& GdiRecording(HDC hdc) {
    DCObj* dc = DC(hdc);
    return dc && dc->rec ? *dc->rec : NoCalls();
}

void StopGdiRecording(HDC hdc) {
    if (DCObj* dc = DC(hdc)) dc->rec.reset();
}

// Contexts already open on the window join here, and later ones when NewWindowDC makes them. A
// memory context joins only if it is created from one of these afterwards.
void StartGdiWindowRecording(HWND hwnd) {
    if (!FindWindowObj(hwnd)) return;
    Recording rec = std::make_shared<std::vector<GDICALL>>();
    WindowRecordings()[hwnd] = rec;
    ForEachObject([&](HANDLE, Object* o) {
        if (o->kind != Kind::DC) return;
        auto* dc = static_cast<DCObj*>(o);
        if (dc->type == DCType::Window && dc->hwnd == hwnd) dc->rec = rec;
    });
}

// The map holds the list too, so it can be read after the contexts that filled it are gone.
const std::vector<GDICALL>& GdiWindowRecording(HWND hwnd) {
    auto it = WindowRecordings().find(hwnd);
    return it != WindowRecordings().end() ? *it->second : NoCalls();
}

void StopGdiWindowRecording(HWND hwnd) {
    auto it = WindowRecordings().find(hwnd);
    if (it == WindowRecordings().end()) return;
    Recording rec = it->second;
    WindowRecordings().erase(it);
    // Matched by list and not by window, because memory contexts made from a window's context
    // share its recording and must leave it as well.
    ForEachObject([&](HANDLE, Object* o) {
        if (o->kind == Kind::DC && static_cast<DCObj*>(o)->rec == rec)
            static_cast<DCObj*>(o)->rec.reset();
    });
}

// Unlike the start for a window, this goes through no contexts: those already open keep the
// recording they have.
void StartGdiPrinterRecording() { PrinterRecording() = std::make_shared<std::vector<GDICALL>>(); }

const std::vector<GDICALL>& GdiPrinterRecording() {
    return PrinterRecording() ? *PrinterRecording() : NoCalls();
}

void StopGdiPrinterRecording() {
    Recording rec = PrinterRecording();
    if (!rec) return;
    PrinterRecording().reset();
    ForEachObject([&](HANDLE, Object* o) {
        if (o->kind == Kind::DC && static_cast<DCObj*>(o)->rec == rec)
            static_cast<DCObj*>(o)->rec.reset();
    });
}

// Contexts and stock objects are left out, so what remains are objects that still need a
// DeleteObject.
int GdiLiveObjectCount() {
    int n = 0;
    ForEachObject([&](HANDLE, Object* o) {
        if (!o->stock && (o->kind == Kind::Pen || o->kind == Kind::Brush || o->kind == Kind::Font ||
                          o->kind == Kind::Bitmap))
            ++n;
    });
    return n;
}
