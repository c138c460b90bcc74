// Strings, icons, bitmaps and cursors: the program's resources turned into layer objects, and
// the mouse cursor that SetCursor shows over the program's windows.
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QIcon>
#include <QStyle>

#include <cstring>

#include "platform/gdi_internal.h"
#include "platform/internal.h"

namespace qvp {
namespace {

constexpr int kIconSize = 32;  // SM_CXICON of the original screens

// An icon made from a registered resource, remembered by its resource so that loading the
// same name again gives the same handle.
struct ResourceIcon : IconObj {
    const IMAGERESOURCE* source = nullptr;
    QPixmap pixmap2x;  // the same icon drawn at twice the size, for high-density screens
};

// A stock icon (IDI_*), made once.
struct StockIcon : IconObj {
    uintptr_t id = 0;
};

struct CursorObj : Object {
    static constexpr Kind kKind = Kind::Cursor;
    CursorObj() : Object(kKind) {}
    Qt::CursorShape shape = Qt::ArrowCursor;
    uintptr_t id = 0;  // the IDC_ number it was loaded by
};

// The cursor last set by SetCursor or brought back by moving over a window.
HCURSOR g_currentCursor = 0;
bool g_cursorChosen = false;

// An XPM resource as an image; a missing or empty picture gives a null image.
QImage ImageOf(const IMAGERESOURCE* r) {
    if (!r || !r->xpm || !r->xpm[0]) return QImage();
    return QImage(r->xpm);
}

// A picture's 2x image is registered beside it as "<name>@2x"; usable only at exactly twice
// the size of the picture itself (a damaged or mismatched one is left out).
QImage Image2xOf(LPCSTR name, bool icon, const QImage& image) {
    std::string name2x = std::string(name) + "@2x";
    QImage big = ImageOf(icon ? FindIcon(name2x.c_str()) : FindBitmap(name2x.c_str()));
    if (big.isNull() || big.size() != image.size() * 2) return QImage();
    big.setDevicePixelRatio(2);
    return big;
}

template <class T, class Match>
HANDLE FindLoaded(Match match) {
    HANDLE found = 0;
    ForEachObject([&](HANDLE h, Object* o) {
        if (found) return;
        if (auto* t = dynamic_cast<T*>(o); t && match(*t)) found = h;
    });
    return found;
}

struct StockIconName {
    LPCSTR name;
    QStyle::StandardPixmap pixmap;
};
const StockIconName kStockIcons[] = {
    {IDI_APPLICATION, QStyle::SP_ComputerIcon},
    {IDI_HAND, QStyle::SP_MessageBoxCritical},
    {IDI_QUESTION, QStyle::SP_MessageBoxQuestion},
    {IDI_EXCLAMATION, QStyle::SP_MessageBoxWarning},
    {IDI_ASTERISK, QStyle::SP_MessageBoxInformation},
};

struct StockCursorName {
    LPCSTR name;
    Qt::CursorShape shape;
};
const StockCursorName kStockCursors[] = {
    {IDC_ARROW, Qt::ArrowCursor},
    {IDC_IBEAM, Qt::IBeamCursor},
    {IDC_WAIT, Qt::WaitCursor},
    {IDC_CROSS, Qt::CrossCursor},
    {IDC_UPARROW, Qt::UpArrowCursor},
    {IDC_SIZE, Qt::SizeAllCursor},  // the four-way arrow
};

void DropOverrideCursor() {
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace

QPixmap IconPixmap(HICON hicon) {
    IconObj* icon = Find<IconObj>(hicon);
    return icon ? icon->pixmap : QPixmap();
}

QPixmap IconPixmapAt(HICON hicon, qreal ratio) {
    if (auto* r = dynamic_cast<ResourceIcon*>(Find<IconObj>(hicon)); r && ratio > 1 && !r->pixmap2x.isNull())
        return r->pixmap2x;
    return IconPixmap(hicon);
}

void ApplyCursor(QWidget* widget, HCURSOR hcur) {
    if (!widget) return;
    if (CursorObj* c = Find<CursorObj>(hcur))
        widget->setCursor(QCursor(c->shape));
    else
        widget->unsetCursor();
}

void MouseMovedOverWindow(HWND hwnd) {
    // While a window holds the capture (a drag), the cursor the program set stays.
    if (GetCapture() != 0) return;
    WindowObj* w = FindWindowObj(hwnd);
    if (!w) return;
    // The window's class cursor returns, as WM_SETCURSOR's default handling does.
    DropOverrideCursor();
    // A class without a cursor shows Qt's default, the arrow.
    g_currentCursor = w->classCursor ? w->classCursor : LoadCursor(0, IDC_ARROW);
    g_cursorChosen = true;
}

}  // namespace qvp

int LoadString(HINSTANCE, UINT idResource, LPSTR lpszBuffer, int cbBuffer) {
    if (!lpszBuffer || cbBuffer <= 0) return 0;
    const STRINGENTRY* s = FindString(idResource);
    if (!s || !s->text) {
        lpszBuffer[0] = 0;
        return 0;
    }
    size_t n = std::strlen(s->text);
    if (n > size_t(cbBuffer - 1)) n = size_t(cbBuffer - 1);
    std::memcpy(lpszBuffer, s->text, n);
    lpszBuffer[n] = 0;
    return int(n);
}

HICON LoadIcon(HINSTANCE hInstance, LPCSTR lpszIcon) {
    if (!lpszIcon) return 0;
    if (IS_INTRESOURCE(lpszIcon)) {
        // Numbered icons are the system's own, asked for with no instance.
        if (hInstance) return 0;
        const uintptr_t id = (uintptr_t)lpszIcon;
        const qvp::StockIconName* stock = nullptr;
        for (const auto& s : qvp::kStockIcons)
            if ((uintptr_t)s.name == id) stock = &s;
        if (!stock) return 0;
        if (HICON h = qvp::FindLoaded<qvp::StockIcon>([&](const qvp::StockIcon& i) { return i.id == id; }))
            return h;
        auto icon = std::make_unique<qvp::StockIcon>();
        icon->stock = true;
        icon->id = id;
        icon->pixmap = QApplication::style()->standardIcon(stock->pixmap).pixmap(qvp::kIconSize, qvp::kIconSize);
        return qvp::AddObject(std::move(icon));
    }
    const IMAGERESOURCE* r = FindIcon(lpszIcon);
    if (!r) return 0;
    if (HICON h = qvp::FindLoaded<qvp::ResourceIcon>([&](const qvp::ResourceIcon& i) { return i.source == r; }))
        return h;
    QImage image = qvp::ImageOf(r);
    if (image.isNull()) return 0;
    auto icon = std::make_unique<qvp::ResourceIcon>();
    icon->source = r;
    icon->pixmap = QPixmap::fromImage(image);
    if (QImage big = qvp::Image2xOf(lpszIcon, true, image); !big.isNull()) {
        icon->pixmap2x = QPixmap::fromImage(big);
        icon->pixmap2x.setDevicePixelRatio(2);
    }
    return qvp::AddObject(std::move(icon));
}

HBITMAP LoadBitmap(HINSTANCE, LPCSTR lpszBitmap) {
    if (!lpszBitmap || IS_INTRESOURCE(lpszBitmap)) return 0;
    QImage image = qvp::ImageOf(FindBitmap(lpszBitmap));
    if (image.isNull()) return 0;
    // A new picture each time: the caller deletes it with DeleteObject.
    HBITMAP hbm = qvp::NewBitmap(image);
    if (auto* bm = qvp::Find<qvp::BitmapObj>(hbm)) {
        QImage big = qvp::Image2xOf(lpszBitmap, false, image);
        if (!big.isNull()) bm->image2x = big.convertToFormat(QImage::Format_RGB32);
    }
    return hbm;
}

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpszCursor) {
    // The program has no cursor resources of its own; only the system's cursors exist.
    if (hInstance || !lpszCursor || !IS_INTRESOURCE(lpszCursor)) return 0;
    const uintptr_t id = (uintptr_t)lpszCursor;
    const qvp::StockCursorName* stock = nullptr;
    for (const auto& s : qvp::kStockCursors)
        if ((uintptr_t)s.name == id) stock = &s;
    if (!stock) return 0;
    if (HCURSOR h = qvp::FindLoaded<qvp::CursorObj>([&](const qvp::CursorObj& c) { return c.id == id; }))
        return h;
    auto cursor = std::make_unique<qvp::CursorObj>();
    cursor->stock = true;
    cursor->shape = stock->shape;
    cursor->id = id;
    return qvp::AddObject(std::move(cursor));
}

HCURSOR SetCursor(HCURSOR hcur) {
    // Before the program or a window chose one, the screen shows the arrow.
    HCURSOR previous = qvp::g_cursorChosen ? qvp::g_currentCursor : LoadCursor(0, IDC_ARROW);
    qvp::CursorObj* c = qvp::Find<qvp::CursorObj>(hcur);
    if (hcur && !c) return previous;  // not a cursor: nothing changes
    qvp::g_currentCursor = hcur;
    qvp::g_cursorChosen = true;
    // No cursor (0) hides it, as on the original platform.
    QCursor cursor(c ? c->shape : Qt::BlankCursor);
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(cursor);
    else
        QGuiApplication::setOverrideCursor(cursor);
    // A calculation follows at once without returning to the event loop: let the window
    // system show the new cursor now, without taking any of the user's input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return previous;
}
