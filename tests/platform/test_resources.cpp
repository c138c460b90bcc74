// Strings, icons, bitmaps and cursors from the resource tables, and the cursor that SetCursor
// shows until the mouse moves over a window again.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWidget>

#include <cstring>
#include <string>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/seams.h"

namespace {

const STRINGENTRY kStrings[] = {
    {9021, "The selected driver slot is empty!"},
    {9022, "Trailing blank "},
};

/* XPM */
const char* const kIconXpm[] = {
    "32 32 2 1", ". c #000000", "# c #00FF00",
    "################################", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "#..............................#",
    "#..............................#", "################################",
};
const char* const kLogoXpm[] = {
    "6 4 2 1", "  c #000000", "X c #FFFFFF", "X    X", " X  X ", "  XX  ", "XXXXXX",
};
const char* const kEmptyXpm[] = {nullptr};

const IMAGERESOURCE kIcons[] = {{"ResTestIcon", kIconXpm}, {"ResTestEmptyIcon", kEmptyXpm}};
const IMAGERESOURCE kBitmaps[] = {{"ResTestLogo", kLogoXpm}};
const RESOURCETABLE kTable = {nullptr, 0, nullptr, 0, nullptr, 0, kStrings, int(std::size(kStrings)),
                              kIcons, int(std::size(kIcons)), kBitmaps, int(std::size(kBitmaps))};

void Register() {
    static bool registered = false;
    if (!registered) RegisterResources(&kTable);
    registered = true;
}

TEST(Resources, LoadStringCopiesWhatFitsAndEmptiesTheBufferForAMissingNumber) {
    Register();
    struct Case {
        UINT id;
        int cb;
        const char* want;
    } cases[] = {
        {9021, 256, "The selected driver slot is empty!"},
        {9022, 256, "Trailing blank "},
        {9021, 10, "The selec"},  // cut to cb - 1 characters and the 0
        {9021, 1, ""},
        {9999, 256, ""},
    };
    for (const Case& c : cases) {
        char buf[300];
        std::memset(buf, 'x', sizeof buf);
        int n = LoadString(PLATFORM_HINSTANCE, c.id, buf, c.cb);
        EXPECT_STREQ(buf, c.want) << "string " << c.id << " into " << c.cb;
        EXPECT_EQ(n, int(std::strlen(c.want)));
        EXPECT_EQ(buf[c.cb], 'x') << "wrote past the buffer";
    }
    EXPECT_EQ(LoadString(PLATFORM_HINSTANCE, 9021, nullptr, 10), 0);
}

TEST(Resources, AnIconIsLoadedOnceAndStockIconsNeedNoInstance) {
    Register();
    HICON icon = LoadIcon(PLATFORM_HINSTANCE, "ResTestIcon");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(PLATFORM_HINSTANCE, "ResTestIcon"), icon);
    QPixmap pixmap = qvp::IconPixmap(icon);
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.toImage().pixelColor(0, 0), QColor(0, 255, 0));
    EXPECT_EQ(pixmap.toImage().pixelColor(5, 5), QColor(0, 0, 0));

    EXPECT_EQ(LoadIcon(PLATFORM_HINSTANCE, "NoSuchIcon"), 0);
    EXPECT_EQ(LoadIcon(PLATFORM_HINSTANCE, "ResTestEmptyIcon"), 0);

    HICON question = LoadIcon(0, IDI_QUESTION);
    ASSERT_NE(question, 0);
    EXPECT_EQ(LoadIcon(0, IDI_QUESTION), question);
    EXPECT_NE(LoadIcon(0, IDI_HAND), question);
    EXPECT_FALSE(qvp::IconPixmap(question).isNull());
    EXPECT_EQ(LoadIcon(PLATFORM_HINSTANCE, IDI_QUESTION), 0);
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(123)), 0);
}

TEST(Resources, EachLoadBitmapGivesANewPictureOfTheResourceSize) {
    Register();
    HBITMAP a = LoadBitmap(PLATFORM_HINSTANCE, "ResTestLogo");
    HBITMAP b = LoadBitmap(PLATFORM_HINSTANCE, "ResTestLogo");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_NE(a, b);
    PIXELIMAGE image = GetBitmapImage(a);
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 4);
    EXPECT_EQ(image.at(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(image.at(1, 0), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(LoadBitmap(PLATFORM_HINSTANCE, "NoSuchBitmap"), 0);
}

TEST(Cursors, StockCursorsHaveTheirShapes) {
    struct Case {
        LPCSTR name;
        Qt::CursorShape shape;
    } cases[] = {
        {IDC_ARROW, Qt::ArrowCursor}, {IDC_WAIT, Qt::WaitCursor},       {IDC_CROSS, Qt::CrossCursor},
        {IDC_SIZE, Qt::SizeAllCursor}, {IDC_IBEAM, Qt::IBeamCursor}, {IDC_UPARROW, Qt::UpArrowCursor},
    };
    QWidget widget;
    for (const Case& c : cases) {
        HCURSOR h = LoadCursor(0, c.name);
        ASSERT_NE(h, 0);
        EXPECT_EQ(LoadCursor(0, c.name), h);
        qvp::ApplyCursor(&widget, h);
        EXPECT_EQ(widget.cursor().shape(), c.shape);
    }
    EXPECT_NE(LoadCursor(0, IDC_ARROW), LoadCursor(0, IDC_WAIT));
    EXPECT_EQ(LoadCursor(0, MAKEINTRESOURCE(1)), 0);
    EXPECT_EQ(LoadCursor(PLATFORM_HINSTANCE, IDC_ARROW), 0);
}

LRESULT CursorTestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

Qt::CursorShape OverrideShape() {
    QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::BitmapCursor;  // BitmapCursor: none set
}

TEST(Cursors, SetCursorStaysUntilTheMouseMovesOverAWindowWithoutCapture) {
    WNDCLASS wc{};
    wc.lpfnWndProc = CursorTestProc;
    wc.hInstance = PLATFORM_HINSTANCE;
    wc.hCursor = LoadCursor(0, IDC_CROSS);
    wc.lpszClassName = "CursorTestWnd";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd = CreateWindow("CursorTestWnd", "Cursor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, 0, 0,
                             PLATFORM_HINSTANCE, nullptr);
    ASSERT_NE(hwnd, 0);
    HCURSOR wait = LoadCursor(0, IDC_WAIT), arrow = LoadCursor(0, IDC_ARROW);

    SetCursor(wait);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(OverrideShape(), Qt::ArrowCursor);

    // During a drag the program's cursor stays.
    SetCapture(hwnd);
    SetCursor(wait);
    qvp::MouseMovedOverWindow(hwnd);
    EXPECT_EQ(OverrideShape(), Qt::WaitCursor);
    ReleaseCapture();

    // Afterwards the window's class cursor returns.
    qvp::MouseMovedOverWindow(hwnd);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(SetCursor(arrow), wc.hCursor);
    qvp::MouseMovedOverWindow(hwnd);
}

}  // namespace
