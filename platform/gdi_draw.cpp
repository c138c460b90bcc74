// GDI drawing: lines, rectangles, ellipses, arcs, aligned text, fills, pixels and bit-block
// copies, in device pixels after the context's mapping.
//
// On pictures (window backing images, bitmaps) lines and rectangle outlines are rasterised
// here rather than by Qt: Qt's aliased lines leave out the pixel at the larger coordinate
// whatever the direction, while the original platform always leaves out the end pixel, and
// the drawing code relies on where lines stop and where dashes fall. Ellipses, arcs and text
// go through QPainter with antialiasing off. On the printer everything goes through QPainter.
#include <QFontDatabase>
#include <QPainter>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include "platform/gdi_internal.h"

namespace qvp {
namespace {

DCObj* DC(HDC hdc) { return Find<DCObj>(hdc); }

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The pixels of a box given by two mapped corners: ordered, and without the right and bottom
// edge, as the original platform draws rectangles and ellipses.
QRect Box(QPoint a, QPoint b) {
    int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    return QRect(l, t, r - l, btm - t);
}

// Dash patterns of the styled pens (on, off, on, off...): in screen pixels, and on paper in
// millimetres. On paper a 1-pixel pen would be a hairline of the printer's resolution, its
// dashes too short to see at 1200 dpi: it is drawn kPaperPenMm wide, with patterns long enough
// that each style shows on a curve of short segments and in a 10 mm legend sample.
constexpr double kPaperPenMm = 0.25;
struct Dashes {
    int count;
    int lengths[6];
    double mm[6];
};
const Dashes* DashesOf(int style) {
    static const Dashes dash{2, {18, 6}, {2.0, 1.0}};
    static const Dashes dot{2, {3, 3}, {0.4, 0.8}};
    static const Dashes dashDot{4, {9, 6, 3, 6}, {2.0, 0.8, 0.4, 0.8}};
    static const Dashes dashDotDot{6, {9, 3, 3, 3, 3, 3}, {2.0, 0.8, 0.4, 0.8, 0.4, 0.8}};
    switch (style) {
        case PS_DASH: return &dash;
        case PS_DOT: return &dot;
        case PS_DASHDOT: return &dashDot;
        case PS_DASHDOTDOT: return &dashDotDot;
        default: return nullptr;
    }
}

// Patterns keep their look on a picture of higher resolution.
int PatternScale(const DCObj& dc) { return std::max(1, (dc.dpi + 48) / 96); }
// ... and on the picture of a high-density screen, measured in its pixels.
int PicturePatternScale(const DCObj& dc) {
    PixelScale s = PixelScaleOf(dc);
    return std::max(1, int((int64_t(PatternScale(dc)) * s.num * 2 + s.den) / (2 * s.den)));
}

int PaperPixels(const DCObj& dc, double mm) {
    return std::max(1, int(std::lround(mm * dc.dpi / 25.4)));
}

bool OnPaper(const DCObj& dc) { return dc.type == DCType::Printer; }

// Whether pixel `pos` along a styled path is drawn.
bool DashOn(const Dashes& d, int scale, int64_t pos) {
    int period = 0;
    for (int i = 0; i < d.count; ++i) period += d.lengths[i] * scale;
    int64_t p = pos % period;
    for (int i = 0; i < d.count; ++i) {
        p -= d.lengths[i] * scale;
        if (p < 0) return i % 2 == 0;
    }
    return false;
}

bool WidePen(const PenObj& pen) { return pen.width > 1 && pen.style != PS_NULL; }

int WidePenPixels(const DCObj& dc, const PenObj& pen) {
    return std::clamp(std::abs(ExtentToDeviceX(dc, pen.width)), 1, 1000);
}
int WidePenPicturePixels(const DCObj& dc, const PenObj& pen) {
    return std::clamp(std::abs(ExtentToPixelsX(dc, pen.width)), 1, 1000);
}

QPen QtPen(const DCObj& dc, const PenObj& pen, int phase) {
    if (pen.style == PS_NULL) return QPen(Qt::NoPen);
    QPen p(ColorOf(pen.color));
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    if (OnPaper(dc) && !WidePen(pen)) {
        const DevicePen real = RealisePen(dc, pen);
        p.setWidth(real.width);
        if (real.dashes.empty()) {
            // Round ends close the joints between the segments of a curve.
            p.setCapStyle(Qt::RoundCap);
            p.setJoinStyle(Qt::RoundJoin);
            return p;
        }
        // Qt measures dashes and their offset in pen widths.
        QList<qreal> pattern;
        for (int length : real.dashes) pattern << qreal(length) / real.width;
        p.setDashPattern(pattern);
        p.setDashOffset(qreal(phase) / real.width);
        return p;
    }
    if (WidePen(pen)) {
        // Wide pens are solid with round ends on the original platform.
        p.setWidth(WidePenPicturePixels(dc, pen));
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    }
    // A 1-pixel pen is one pixel of the picture, also on a high-density screen: a line of the
    // ratio's width would be the enlarged low-resolution line again, stepping by two pixels.
    p.setWidth(1);
    p.setCosmetic(true);
    if (const Dashes* d = DashesOf(pen.style)) {
        int scale = PicturePatternScale(dc);
        QList<qreal> pattern;
        for (int i = 0; i < d->count; ++i) pattern << qreal(d->lengths[i] * scale);
        p.setDashPattern(pattern);
        p.setDashOffset(phase);
    }
    return p;
}

}  // namespace

DevicePen RealisePen(const DCObj& dc, const PenObj& pen) {
    DevicePen real;
    if (pen.style == PS_NULL) return real;
    if (WidePen(pen)) {
        real.width = WidePenPixels(dc, pen);
    } else if (OnPaper(dc)) {
        real.width = PaperPixels(dc, kPaperPenMm);
        if (const Dashes* d = DashesOf(pen.style))
            for (int i = 0; i < d->count; ++i) real.dashes.push_back(PaperPixels(dc, d->mm[i]));
    } else if (const Dashes* d = DashesOf(pen.style)) {
        for (int i = 0; i < d->count; ++i) real.dashes.push_back(d->lengths[i] * PatternScale(dc));
    }
    return real;
}

namespace {

// Where one primitive draws: the picture of a window or bitmap, or the printer's page.
class Canvas {
public:
    explicit Canvas(DCObj& dc) {
        switch (dc.type) {
            case DCType::Window:
                if (WindowObj* w = FindWindowObj(dc.hwnd); w && !w->backing.isNull()) {
                    image_ = &w->backing;
                    hwnd_ = dc.hwnd;
                }
                break;
            case DCType::Memory: image_ = BitmapImage(dc.bitmap); break;
            case DCType::Printer: printer_ = PrinterPainter(dc); break;
            case DCType::Screen: break;
        }
        if (image_) {
            scale_ = PixelScaleOfRatio(image_->devicePixelRatio());
            bounds_ = image_->rect();
            if (dc.hasClip) bounds_ &= DeviceRectToPixels(dc.clip, scale_);
            if (bounds_.isEmpty()) image_ = nullptr;
            // A resource bitmap drawn on is no longer the picture its 2x image shows.
            if (image_ && dc.type == DCType::Memory)
                if (auto* bm = Find<BitmapObj>(dc.bitmap)) bm->image2x = QImage();
        }
        if (printer_) {
            printer_->save();
            if (dc.hasClip) printer_->setClipRect(dc.clip);
        }
    }
    ~Canvas() {
        if (local_) local_->end();
        if (printer_) printer_->restore();
        if (hwnd_ && !dirty_.isEmpty()) BackingChanged(hwnd_, PixelRectToDevice(dirty_ & bounds_, scale_));
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool ok() const { return image_ || printer_; }
    QImage* image() const { return image_; }
    const QRect& bounds() const { return bounds_; }
    // A painter on the target; on pictures clipped, aliased, in the picture's own pixels (a
    // painter on a picture of a high-density screen would otherwise work in device pixels).
    QPainter& painter() {
        if (printer_) return *printer_;
        if (!local_) {
            view_ = QImage(image_->bits(), image_->width(), image_->height(), image_->bytesPerLine(),
                           image_->format());
            local_.emplace(&view_);
            local_->setRenderHint(QPainter::Antialiasing, false);
            local_->setRenderHint(QPainter::TextAntialiasing, false);
            local_->setClipRect(bounds_);
        }
        return *local_;
    }
    void touched(const QRect& deviceRect) { dirty_ |= deviceRect; }

private:
    QImage* image_ = nullptr;
    QImage view_;  // the pixels of *image_ at a ratio of 1, for the painter
    QPainter* printer_ = nullptr;
    std::optional<QPainter> local_;
    PixelScale scale_;
    QRect bounds_;
    QRect dirty_;
    HWND hwnd_ = 0;
};

void FillBox(QImage& im, const QRect& clip, const QRect& box, QRgb color) {
    QRect r = box & clip;
    if (r.isEmpty()) return;
    uchar* bits = im.bits();
    qsizetype stride = im.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + y * stride);
        std::fill(line + r.left(), line + r.right() + 1, color);
    }
}

// Rounds p / n (n > 0) to the nearest integer, halves away from zero.
int64_t RoundDiv(int64_t p, int64_t n) { return p >= 0 ? (2 * p + n) / (2 * n) : -((-2 * p + n) / (2 * n)); }

// The pixels i = 0 .. n-1 of a line from a toward b (b itself left out), only those inside
// clip visited, so a line far off the picture costs nothing. `phase` is the pattern position
// of pixel 0 and moves on by the line's length.
void RasterLine(QImage& im, const QRect& clip, QPoint a, QPoint b, QRgb fg, const Dashes* dash,
                int scale, int& phase, bool opaque, QRgb bg) {
    int64_t dx = int64_t(b.x()) - a.x(), dy = int64_t(b.y()) - a.y();
    int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0) return;
    double lo = 0, hi = double(n - 1);
    auto limit = [&](int64_t start, int64_t d, int cmin, int cmax) {
        if (d == 0) {
            if (start < cmin || start > cmax) hi = -1;
            return;
        }
        double t1 = double(cmin - start) * n / d, t2 = double(cmax - start) * n / d;
        lo = std::max(lo, std::floor(std::min(t1, t2)) - 1);
        hi = std::min(hi, std::ceil(std::max(t1, t2)) + 1);
    };
    limit(a.x(), dx, clip.left(), clip.right());
    limit(a.y(), dy, clip.top(), clip.bottom());
    uchar* bits = im.bits();
    qsizetype stride = im.bytesPerLine();
    for (int64_t i = int64_t(lo); i <= int64_t(hi); ++i) {
        int64_t x = a.x() + RoundDiv(i * dx, n), y = a.y() + RoundDiv(i * dy, n);
        if (x < clip.left() || x > clip.right() || y < clip.top() || y > clip.bottom()) continue;
        auto* px = reinterpret_cast<QRgb*>(bits + y * stride) + x;
        if (!dash || DashOn(*dash, scale, phase + i)) *px = fg;
        else if (opaque) *px = bg;
    }
    phase = int((phase + n) % (int64_t(1) << 30));
}

void SetUpPainter(QPainter& p, const DCObj& dc, const PenObj& pen, int phase) {
    p.setPen(QtPen(dc, pen, phase));
    p.setBackgroundMode(dc.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p.setBackground(QBrush(ColorOf(dc.bkColor)));
}

// A pen line from a to b on the canvas; phase as for RasterLine.
void PenLine(Canvas& c, const DCObj& dc, const PenObj& pen, QPoint a, QPoint b, int& phase) {
    if (pen.style == PS_NULL || a == b) return;
    int len = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    if (c.image() && !WidePen(pen)) {
        RasterLine(*c.image(), c.bounds(), a, b, Rgb(pen.color), DashesOf(pen.style),
                   PicturePatternScale(dc), phase, dc.bkMode == OPAQUE, Rgb(dc.bkColor));
    } else {
        QPainter& p = c.painter();
        SetUpPainter(p, dc, pen, phase);
        p.setBrush(Qt::NoBrush);
        p.drawLine(a, b);
        // Qt's pattern runs along the line's true length.
        phase += OnPaper(dc) ? int(std::lround(std::hypot(double(b.x() - a.x()), double(b.y() - a.y()))))
                             : len;
    }
    int grow = WidePen(pen) ? WidePenPicturePixels(dc, pen) : 1;
    c.touched(Box(a, b).adjusted(-grow, -grow, grow + 1, grow + 1));
}

// The parametric angle (degrees, counter-clockwise as seen) of the ray from the box centre
// through p, for Qt's arcs, whose angles are parametric on an ellipse.
double RayAngle(const QRectF& r, QPoint p) {
    QPointF c = r.center();
    double a = std::max(r.width() / 2.0, 0.5), b = std::max(r.height() / 2.0, 0.5);
    return std::atan2((c.y() - p.y()) / b, (p.x() - c.x()) / a) * 180.0 / M_PI;
}

// ---- Fonts ----------------------------------------------------------------------------------------------------

struct FontKey {
    std::string face;
    int weight;
    bool italic, underline, strikeOut;
    BYTE pitchAndFamily;
    int pixels;  // cell height, or character height when !cell
    bool cell;
    int widthPixels;
    auto operator<=>(const FontKey&) const = default;
};

bool SameText(const std::string& a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

QFont MakeFont(const FontKey& k) {
    QFont f;
    QStringList families;
    if (!k.face.empty() && !SameText(k.face, "Roman") && !SameText(k.face, "System"))
        families << QString::fromLatin1(k.face.c_str());
    int family = k.pitchAndFamily & 0xF0;
    bool fixed = (k.pitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN;
    if (SameText(k.face, "Roman") || family == FF_ROMAN) {
        // "Roman" was the original platform's serif face; any variable-pitch serif serves.
        families << "DejaVu Serif" << "Liberation Serif" << "Nimbus Roman" << "Times New Roman" << "serif";
        f.setStyleHint(QFont::Serif);
    } else if (fixed) {
        // A font the program names no face for (the stock fonts) is the desktop's own, at the
        // size the program was laid out for.
        if (k.face.empty()) families << QFontDatabase::systemFont(QFontDatabase::FixedFont).families();
        families << "DejaVu Sans Mono" << "Liberation Mono" << "Nimbus Mono PS" << "monospace";
        f.setStyleHint(QFont::TypeWriter);
    } else {
        if (k.face.empty()) families << QFontDatabase::systemFont(QFontDatabase::GeneralFont).families();
        families << "DejaVu Sans" << "Liberation Sans" << "Nimbus Sans" << "sans-serif";
        f.setStyleHint(QFont::SansSerif);
    }
    f.setFamilies(families);
    f.setWeight(static_cast<QFont::Weight>(std::clamp(k.weight, 1, 1000)));
    f.setItalic(k.italic);
    f.setUnderline(k.underline);
    f.setStrikeOut(k.strikeOut);
    // The original platform placed glyphs by their advances alone, in solid pixels.
    f.setKerning(false);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPixelSize(k.pixels);
    if (k.cell) {
        // A positive height is the whole cell (ascent + descent): find the largest pixel size
        // whose cell fits.
        int h = QFontMetrics(f).height();
        int size = h > 0 ? std::max(1, int(int64_t(k.pixels) * k.pixels / h)) : k.pixels;
        for (int i = 0; i < 16; ++i) {
            f.setPixelSize(size);
            if (QFontMetrics(f).height() > k.pixels && size > 1) --size;
            else break;
        }
        for (int i = 0; i < 16; ++i) {
            f.setPixelSize(size + 1);
            if (QFontMetrics(f).height() <= k.pixels) ++size;
            else break;
        }
        f.setPixelSize(size);
    }
    if (k.widthPixels > 0) {
        int avg = QFontMetrics(f).averageCharWidth();
        if (avg > 0) f.setStretch(std::clamp(int(std::lround(100.0 * k.widthPixels / avg)), 1, 4000));
    }
    return f;
}

}  // namespace

const RealFont& RealiseFont(const DCObj& dc, bool forPicture) {
    static auto* cache = new std::map<FontKey, std::unique_ptr<RealFont>>();
    const FontObj& f = FontOf(dc);
    const PixelScale s = forPicture ? PixelScaleOf(dc) : PixelScale{};
    int defaultCell = int(int64_t(16) * dc.dpi * s.num / (96 * s.den));
    FontKey k{f.face, f.weight, f.italic, f.underline, f.strikeOut, f.pitchAndFamily, defaultCell, true, 0};
    if (!f.deviceFont && f.height != 0) {
        k.pixels = std::abs(s.unit() ? ExtentToDeviceY(dc, f.height) : ExtentToPixelsY(dc, f.height));
        k.cell = f.height > 0;
    }
    if (!f.deviceFont && f.width != 0)
        k.widthPixels = std::clamp(std::abs(s.unit() ? ExtentToDeviceX(dc, f.width) : ExtentToPixelsX(dc, f.width)), 1, 2048);
    k.pixels = std::clamp(k.pixels, 1, 2048);
    auto it = cache->find(k);
    if (it != cache->end()) return *it->second;
    if (cache->size() > 256) cache->clear();
    QFont qf = MakeFont(k);
    auto real = std::make_unique<RealFont>(RealFont{qf, QFontMetrics(qf)});
    return *cache->emplace(k, std::move(real)).first->second;
}

QString TextOf(const char* s, int n) {
    if (!s || n <= 0) return QString();
    QByteArrayView bytes(s, n);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace qvp

using namespace qvp;

DWORD MoveTo(HDC hdc, int x, int y) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    DWORD old = static_cast<DWORD>(MAKELONG(dc->cur.x(), dc->cur.y()));
    Record(hdc, *dc, "MoveTo", {x, y}, {ToDevice(*dc, x, y)});
    const QPoint to(static_cast<int16_t>(x), static_cast<int16_t>(y));
    // On paper a curve of separate segments, each begun where the last one ended, keeps its
    // pattern going: restarted at every segment a dash would be all that ever shows.
    if (!OnPaper(*dc) || to != dc->cur) dc->stylePhase = 0;
    dc->cur = to;
    return old;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DCObj* dc = DC(hdc);
    if (!dc) return FALSE;
    QPoint from = ToPixels(*dc, dc->cur.x(), dc->cur.y());
    QPoint to = ToPixels(*dc, x, y);
    Record(hdc, *dc, "LineTo", {x, y}, {ToDevice(*dc, x, y)});
    dc->cur = QPoint(static_cast<int16_t>(x), static_cast<int16_t>(y));
    const PenObj& pen = PenOf(*dc);
    Canvas c(*dc);
    if (c.ok()) PenLine(c, *dc, pen, from, to, dc->stylePhase);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int nLeft, int nTop, int nRight, int nBottom) {
    DCObj* dc = DC(hdc);
    if (!dc) return FALSE;
    Record(hdc, *dc, "Rectangle", {nLeft, nTop, nRight, nBottom},
           {ToDevice(*dc, nLeft, nTop), ToDevice(*dc, nRight, nBottom)});
    QRect box = Box(ToPixels(*dc, nLeft, nTop), ToPixels(*dc, nRight, nBottom));
    if (box.isEmpty()) return TRUE;
    Canvas c(*dc);
    if (!c.ok()) return TRUE;
    const PenObj& pen = PenOf(*dc);
    const BrushObj& brush = BrushOf(*dc);
    bool outline = pen.style != PS_NULL;
    if (c.image() && !WidePen(pen)) {
        // The brush fills inside the frame; the frame is four pen lines, corner to corner.
        if (!brush.hollow)
            FillBox(*c.image(), c.bounds(), outline ? box.adjusted(1, 1, -1, -1) : box, Rgb(brush.color));
        if (outline) {
            int phase = 0, l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
            PenLine(c, *dc, pen, QPoint(l, t), QPoint(r + 1, t), phase);
            PenLine(c, *dc, pen, QPoint(r, t + 1), QPoint(r, b + 1), phase);
            PenLine(c, *dc, pen, QPoint(r - 1, b), QPoint(l - 1, b), phase);
            PenLine(c, *dc, pen, QPoint(l, b - 1), QPoint(l, t), phase);
        }
    } else {
        QPainter& p = c.painter();
        SetUpPainter(p, *dc, pen, 0);
        if (!brush.hollow) p.fillRect(outline ? box.adjusted(1, 1, -1, -1) : box, ColorOf(brush.color));
        p.setBrush(Qt::NoBrush);
        if (outline) p.drawRect(box.adjusted(0, 0, -1, -1));
    }
    c.touched(box.adjusted(-1, -1, 1, 1));
    return TRUE;
}

BOOL Ellipse(HDC hdc, int nLeft, int nTop, int nRight, int nBottom) {
    DCObj* dc = DC(hdc);
    if (!dc) return FALSE;
    Record(hdc, *dc, "Ellipse", {nLeft, nTop, nRight, nBottom},
           {ToDevice(*dc, nLeft, nTop), ToDevice(*dc, nRight, nBottom)});
    QRect box = Box(ToPixels(*dc, nLeft, nTop), ToPixels(*dc, nRight, nBottom));
    if (box.isEmpty()) return TRUE;
    Canvas c(*dc);
    if (!c.ok()) return TRUE;
    const PenObj& pen = PenOf(*dc);
    const BrushObj& brush = BrushOf(*dc);
    QPainter& p = c.painter();
    SetUpPainter(p, *dc, pen, 0);
    p.setBrush(brush.hollow ? QBrush(Qt::NoBrush) : QBrush(ColorOf(brush.color)));
    // With a 1-pixel pen Qt's outline of (x, y, w - 1, h - 1) covers exactly the box.
    if (pen.style != PS_NULL) p.drawEllipse(box.adjusted(0, 0, -1, -1));
    else p.drawEllipse(QRectF(box));
    int grow = WidePen(pen) ? WidePenPicturePixels(*dc, pen) : 1;
    c.touched(box.adjusted(-grow, -grow, grow, grow));
    return TRUE;
}

BOOL Arc(HDC hdc, int nLeft, int nTop, int nRight, int nBottom, int nXStart, int nYStart,
         int nXEnd, int nYEnd) {
    DCObj* dc = DC(hdc);
    if (!dc) return FALSE;
    Record(hdc, *dc, "Arc", {nLeft, nTop, nRight, nBottom, nXStart, nYStart, nXEnd, nYEnd},
           {ToDevice(*dc, nLeft, nTop), ToDevice(*dc, nRight, nBottom), ToDevice(*dc, nXStart, nYStart),
            ToDevice(*dc, nXEnd, nYEnd)});
    QPoint s = ToPixels(*dc, nXStart, nYStart), e = ToPixels(*dc, nXEnd, nYEnd);
    QRect box = Box(ToPixels(*dc, nLeft, nTop), ToPixels(*dc, nRight, nBottom));
    const PenObj& pen = PenOf(*dc);
    if (box.isEmpty() || pen.style == PS_NULL) return TRUE;
    Canvas c(*dc);
    if (!c.ok()) return TRUE;
    // Angles are taken on the device, after the mapping: a flipped y axis does not turn the
    // direction round.
    QRect qtBox = box.adjusted(0, 0, -1, -1);
    double start = RayAngle(QRectF(qtBox), s);
    double span = RayAngle(QRectF(qtBox), e) - start;
    while (span <= 0) span += 360.0;  // equal rays: the whole ellipse
    QPainter& p = c.painter();
    SetUpPainter(p, *dc, pen, 0);
    p.setBrush(Qt::NoBrush);
    p.drawArc(qtBox, int(std::lround(start * 16)), int(std::lround(span * 16)));
    int grow = WidePen(pen) ? WidePenPicturePixels(*dc, pen) : 1;
    c.touched(box.adjusted(-grow, -grow, grow, grow));
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR lpszString, int cbString) {
    DCObj* dc = DC(hdc);
    if (!dc || cbString < 0 || (cbString > 0 && !lpszString)) return FALSE;
    bool updateCp = (dc->textAlign & TA_UPDATECP) != 0;
    QPoint ref = updateCp ? ToDevice(*dc, dc->cur.x(), dc->cur.y()) : ToDevice(*dc, x, y);
    if (GDICALL* call = Record(hdc, *dc, "TextOut", {x, y}, {ref}))
        call->text.assign(lpszString ? lpszString : "", cbString);
    if (cbString == 0) return TRUE;
    // Placed and drawn in the picture's pixels with the font realised for them, in the room the
    // text measures in device pixels (what GetTextExtent told the program, and what the current
    // position moves on by): at a ratio of 2 the larger glyphs' rounded advances come out a few
    // per cent wider than twice the small ones', enough to push the end of a name that fits at
    // 1x past the edge of its line, so the letters are spaced to the measured width.
    QString text = TextOf(lpszString, cbString);
    const int measured = RealiseFont(*dc).metrics.horizontalAdvance(text);
    const RealFont& rf = RealiseFont(*dc, true);
    QFont font = rf.font;
    int width = rf.metrics.horizontalAdvance(text);
    const int ascent = rf.metrics.ascent(), height = rf.metrics.height();
    if (const PixelScale s = PixelScaleOf(*dc); !s.unit() && text.size() > 1) {
        const int room = int(int64_t(measured) * s.num / s.den);
        if (room != width) {
            font.setLetterSpacing(QFont::AbsoluteSpacing, qreal(room - width) / text.size());
            width = room;
        }
    }
    UINT align = dc->textAlign;
    const QPoint at = updateCp ? ToPixels(*dc, dc->cur.x(), dc->cur.y()) : ToPixels(*dc, x, y);
    int left = at.x();
    if ((align & TA_CENTER) == TA_CENTER) left -= width / 2;
    else if (align & TA_RIGHT) left -= width;
    int top = at.y();
    if ((align & TA_BASELINE) == TA_BASELINE) top -= ascent;
    else if (align & TA_BOTTOM) top -= height;
    QRect cell(left, top, width, height);
    {
        Canvas c(*dc);
        if (c.ok()) {
            QPainter& p = c.painter();
            if (dc->bkMode == OPAQUE) p.fillRect(cell, ColorOf(dc->bkColor));
            p.setBackgroundMode(Qt::TransparentMode);
            p.setPen(ColorOf(dc->textColor));
            p.setFont(font);
            p.drawText(QPoint(left, top + ascent), text);
            c.touched(cell.adjusted(-1, -1, 1, 1));
        }
    }
    if (updateCp) {
        int advance = ExtentToLogicalX(*dc, measured);
        if ((align & TA_CENTER) == TA_CENTER) advance = 0;
        else if (align & TA_RIGHT) advance = -advance;
        dc->cur.rx() = static_cast<int16_t>(dc->cur.x() + advance);
    }
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR lpszString, int cbString) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0;
    const RealFont& rf = RealiseFont(*dc);
    int width = cbString > 0 && lpszString
                    ? rf.metrics.horizontalAdvance(TextOf(lpszString, cbString))
                    : 0;
    int cx = std::min(std::abs(ExtentToLogicalX(*dc, width)), 0x7FFF);
    int cy = std::min(std::abs(ExtentToLogicalY(*dc, rf.metrics.height())), 0x7FFF);
    return static_cast<DWORD>(MAKELONG(cx, cy));
}

int FillRect(HDC hdc, const RECT* lprc, HBRUSH hbr) {
    DCObj* dc = DC(hdc);
    auto* brush = Find<BrushObj>(hbr);
    if (!dc || !lprc || !brush) return 0;
    QPoint p1 = ToDevice(*dc, lprc->left, lprc->top), p2 = ToDevice(*dc, lprc->right, lprc->bottom);
    if (GDICALL* call = Record(hdc, *dc, "FillRect", {lprc->left, lprc->top, lprc->right, lprc->bottom}, {p1, p2}))
        call->brushColor = brush->hollow ? 0xFFFFFFFF : brush->color;
    QRect box = Box(ToPixels(*dc, lprc->left, lprc->top), ToPixels(*dc, lprc->right, lprc->bottom));
    if (box.isEmpty() || brush->hollow) return 1;
    Canvas c(*dc);
    if (!c.ok()) return 1;
    if (c.image()) FillBox(*c.image(), c.bounds(), box, Rgb(brush->color));
    else c.painter().fillRect(box, ColorOf(brush->color));
    c.touched(box);
    return 1;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF cr) {
    DCObj* dc = DC(hdc);
    if (!dc) return 0xFFFFFFFF;
    if (GDICALL* call = Record(hdc, *dc, "SetPixel", {x, y}, {ToDevice(*dc, x, y)}))
        call->penColor = cr & 0xFFFFFF;
    // A device pixel is as many picture pixels as the ratio gives (a 2 x 2 block at 2).
    const PixelScale s = PixelScaleOf(*dc);
    const QPoint p = ToPixels(*dc, x, y);
    const int side = std::max(1, (s.num + s.den - 1) / s.den);
    const QRect dot(p, QSize(side, side));
    Canvas c(*dc);
    if (c.image()) {
        if (!c.bounds().contains(p)) return 0xFFFFFFFF;
        FillBox(*c.image(), c.bounds(), dot, Rgb(cr));
    } else if (c.ok()) {
        c.painter().fillRect(dot, ColorOf(cr));
    } else {
        return 0xFFFFFFFF;
    }
    c.touched(dot);
    return cr & 0xFFFFFF;
}

namespace {

// The picture a context reads from (BitBlt source, GetPixel); nullptr for the printer.
QImage* SourceImage(const DCObj& dc) {
    if (dc.type == DCType::Window) {
        WindowObj* w = FindWindowObj(dc.hwnd);
        return w && !w->backing.isNull() ? &w->backing : nullptr;
    }
    if (dc.type == DCType::Memory) return BitmapImage(dc.bitmap);
    return nullptr;
}

}  // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    DCObj* dc = DC(hdc);
    QImage* im = dc ? SourceImage(*dc) : nullptr;
    if (!im) return 0xFFFFFFFF;
    if (dc->hasClip && !dc->clip.contains(ToDevice(*dc, x, y))) return 0xFFFFFFFF;
    QPoint p = ToPixels(*dc, x, y);
    if (!im->rect().contains(p)) return 0xFFFFFFFF;
    QRgb c = im->pixel(p);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

BOOL BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc,
            int nXSrc, int nYSrc, DWORD dwRop) {
    DCObj* dst = DC(hdcDest);
    DCObj* src = DC(hdcSrc);
    if (!dst || !src) return FALSE;
    QPoint d = ToDevice(*dst, nXDest, nYDest);
    int dw = ExtentToDeviceX(*dst, static_cast<int16_t>(nWidth));
    int dh = ExtentToDeviceY(*dst, static_cast<int16_t>(nHeight));
    QPoint s = ToDevice(*src, nXSrc, nYSrc);
    Record(hdcDest, *dst, "BitBlt", {nXDest, nYDest, nWidth, nHeight, nXSrc, nYSrc},
           {d, QPoint(dw, dh), s});
    if (dwRop != SRCCOPY) return FALSE;
    QImage* from = SourceImage(*src);
    if (!from) return FALSE;
    // In the pictures' own pixels. A resource bitmap with a 2x image gives that image to a
    // picture of ratio 2, so the logo is as sharp there as at 1x.
    const PixelScale dstScale = PixelScaleOf(*dst);
    QPoint sp = ToPixels(*src, nXSrc, nYSrc);
    int swp = ExtentToPixelsX(*src, static_cast<int16_t>(nWidth));
    int shp = ExtentToPixelsY(*src, static_cast<int16_t>(nHeight));
    if (auto* bm = src->type == DCType::Memory ? Find<BitmapObj>(src->bitmap) : nullptr;
        bm && !bm->image2x.isNull() && PixelScaleOf(*src).unit() && dstScale.num == 2 * dstScale.den) {
        from = &bm->image2x;
        sp *= 2;
        swp *= 2;
        shp *= 2;
    }
    QPoint dp = ToPixels(*dst, nXDest, nYDest);
    int dwp = ExtentToPixelsX(*dst, static_cast<int16_t>(nWidth));
    int dhp = ExtentToPixelsY(*dst, static_cast<int16_t>(nHeight));
    QRect target = Box(dp, dp + QPoint(dwp, dhp));
    QRect source = Box(sp, sp + QPoint(swp, shp));
    if (target.isEmpty() || source.isEmpty()) return TRUE;
    // Opposite signs of the two device extents turn the picture over, as a stretch would.
    bool flipX = (dwp < 0) != (swp < 0), flipY = (dhp < 0) != (shp < 0);
    if (target.size() == source.size() && !flipX && !flipY) {
        // Same size: copy pixel for pixel what lies inside the source picture.
        QRect inside = source & from->rect();
        target = QRect(target.topLeft() + (inside.topLeft() - source.topLeft()), inside.size());
        source = inside;
        if (source.isEmpty()) return TRUE;
    }
    QImage piece = from->copy(source);  // also safe when source and target are one picture
    piece.setDevicePixelRatio(1);
    if (flipX || flipY) piece = piece.mirrored(flipX, flipY);
    Canvas c(*dst);
    if (!c.ok()) return TRUE;
    QPainter& p = c.painter();
    if (c.image()) p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(target, piece);
    c.touched(target);
    return TRUE;
}
