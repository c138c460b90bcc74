// Inside the platform layer only: the handle table, the window record and the helpers that
// the areas of the layer share. This is the only header that includes Qt, and only platform/
// includes it.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "seams.h"
#include "windows.h"

class QApplication;

namespace qvp {

// ---- Handle table ----------------------------------------------------------------------------------
// Windows, contexts, GDI objects, menus, accelerator tables, cursors, icons and driver modules
// share one table of 16-bit handles, so a handle of one kind passed where another is expected
// is recognised. Memory blocks have their own table (kernel.cpp, which links without Qt).
enum class Kind : uint8_t { Window = 1, DC, Pen, Brush, Font, Bitmap, Menu, Accel, Cursor, Icon, Module };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;  // stock objects are never deleted
};

// Takes ownership and returns the new handle (never 0); freed handles are reused last.
HANDLE AddObject(std::unique_ptr<Object> object);
Object* FindObject(HANDLE h);
template <class T>
T* Find(HANDLE h) {
    Object* o = FindObject(h);
    return (o && o->kind == T::kKind) ? static_cast<T*>(o) : nullptr;
}
// Deletes the object and frees its handle.
void RemoveObject(HANDLE h);
// Calls fn for every live handle (in handle order); fn may not add or remove objects.
void ForEachObject(const std::function<void(HANDLE, Object*)>& fn);

// ---- Windows -----------------------------------------------------------------------------------------
struct WindowObj : Object {
    static constexpr Kind kKind = Kind::Window;
    WindowObj() : Object(kKind) {}
    HWND hwnd = 0;
    std::string className;
    UINT classStyle = 0;       // CS_ flags of the class
    WNDPROC proc = nullptr;    // class procedure; the control procedure for built-in controls
    DLGPROC dlgProc = nullptr; // dialogs only
    HBRUSH classBrush = 0;
    HCURSOR classCursor = 0;
    HICON classIcon = 0;
    DWORD style = 0;
    UINT id = 0;               // control id of a child
    HWND parent = 0;
    HMENU menu = 0;            // menu bar of a top-level window
    HINSTANCE instance = 0;
    std::string text;
    bool isDialog = false;
    bool isControl = false;
    bool destroying = false;
    QPointer<QWidget> frame;   // outermost widget: a QMainWindow for top-level windows, the
                               // title-bar frame of a child, the widget of a control
    QPointer<QWidget> client;  // the client area: children are placed in it, it shows `backing`
    QImage backing;            // client-area picture (null for controls that draw themselves)
    HDC ownDC = 0;             // the CS_OWNDC context, made at the first GetDC
    QRect update;              // update region (bounding rectangle), device pixels
    bool erase = false;        // erase the update region at BeginPaint
    // Dialogs.
    bool dialogEnded = false;
    int dialogResult = 0;
};

WindowObj* FindWindowObj(HWND hwnd);
// The Qt application of the layer (platform.cpp makes the one and only): it posts every key
// delivered to the program's windows and controls to the message queue, once (window.cpp).
QApplication* NewApplication(int& argc, char** argv);
// Where the window's children go (the client widget); nullptr for a dead handle.
QWidget* ClientWidget(HWND hwnd);
// The drawing code changed these device pixels of the window's backing image: show them.
void BackingChanged(HWND hwnd, const QRect& deviceRect);
// The top-level window that holds hwnd (itself for a top-level one).
HWND TopLevelOf(HWND hwnd);
// Calls the procedure of the window (the dialog procedure first for dialogs).
LRESULT CallProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Pumps Qt and dispatches queued messages until done() is true (true), or until a quit request
// is waiting (false: the quit stays posted for the main loop, and the caller cancels its modal
// the way Escape would). Used by every modal.
bool RunModalLoop(const std::function<bool()>& done);
// What every modal does for its owner (dialogs.cpp): Disable() takes the input from the owner's
// top-level window while the modal runs; the destructor gives it back, and the keyboard focus
// returns to the window that had it when the modal opened (the owner when that one has gone).
struct ModalOwner {
    explicit ModalOwner(HWND owner);
    ~ModalOwner();
    void Disable();
    HWND owner = 0;     // as passed
    HWND topLevel = 0;  // the window that is disabled
    HWND focus = 0;
    bool reenable = false;
};
// The QWidget that a modal owned by hwnd should sit on (the top-level frame), or nullptr.
QWidget* OwnerWidget(HWND hwnd);
// Creates a dialog's window (the frame and the client) for a template; used by DialogBox.
// The frame itself turns Enter into WM_COMMAND for the default push button (IDOK when there
// is none), Escape into WM_COMMAND IDCANCEL and its close button into WM_CLOSE; the default
// dialog handling turns WM_CLOSE into WM_COMMAND IDCANCEL. It is made hidden and modal.
HWND CreateDialogWindow(const DLGTEMPLATE* tmpl, HWND owner, DLGPROC proc);
// Remembers the modifier keys with each input message, for GetKeyState and TranslateAccelerator.
void PostInputMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Qt::KeyboardModifiers mods);
// The same for a key message, with the text it types (for TranslateMessage's WM_CHAR).
void PostKeyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, Qt::KeyboardModifiers mods,
                    const QString& text);
// Empties the queue and forgets a posted quit (PlatformResetForTest).
void ResetQueueForTest();
// Destroys every window and forgets every registered class (PlatformResetForTest).
void ResetWindowsForTest();
// The window a Qt widget stands for: the nearest ancestor (or itself) made by the layer; 0 if none.
HWND WindowOfWidget(const QWidget* widget);
// Qt virtual-key translation shared by the window code and the scripted user.
int VirtualKeyOf(int qtKey);
int QtKeyOf(int virtualKey);

// ---- Controls (controls.cpp) ------------------------------------------------------------------------
// Makes the Qt widget of a built-in control ("BUTTON", "STATIC", "EDIT", "COMBOBOX") inside
// parentClient; sets w->frame and w->client. FALSE for an unknown class.
bool CreateControlWidget(WindowObj* w, QWidget* parentClient);
bool IsBuiltInClass(const std::string& className);
// The window procedure of every built-in control (BM_, CB_, EM_ messages, WM_SETTEXT...).
LRESULT ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- GDI (gdi.cpp) ---------------------------------------------------------------------------------------
QColor ColorOf(COLORREF c);
COLORREF ColorRefOf(const QColor& c);
// The fill colour of a brush (stock or made); invalid QColor for a hollow brush or a bad handle.
QColor BrushColor(HBRUSH hbr);
// Makes a bitmap object holding the picture; the handle is the program's to delete.
HBITMAP NewBitmap(const QImage& image);
QImage* BitmapImage(HBITMAP hbm);
// A window's context was asked for: make a DC that draws into the window's backing image
// (own = the window's CS_OWNDC context); clip limits drawing to device pixels (null: none).
HDC NewWindowDC(HWND hwnd, bool own);
void SetDCClip(HDC hdc, const QRect& deviceClip);
// Deletes every context of a window that is being destroyed.
void ReleaseWindowDCs(HWND hwnd);
// Deletes every context (ending open print jobs) and every pen, brush, font and bitmap the
// program left, and stops all recordings (PlatformResetForTest, after the windows are gone).
void ResetGdiForTest();

// ---- Icons and cursors (resources.cpp) -------------------------------------------------------------
struct IconObj : Object {
    static constexpr Kind kKind = Kind::Icon;
    IconObj() : Object(kKind) {}
    QPixmap pixmap;
};
QPixmap IconPixmap(HICON hicon);
// Applies a cursor handle to a widget (the class cursor of a window, or SetCursor's).
void ApplyCursor(QWidget* widget, HCURSOR hcur);
// The window code calls this on every mouse move over hwnd: unless a window has the capture,
// a cursor set with SetCursor gives way to hwnd's class cursor again.
void MouseMovedOverWindow(HWND hwnd);

// ---- Menus (menu.cpp) ----------------------------------------------------------------------------------
// Puts the menu of hmenu on the top-level frame of hwnd (0: none); items post WM_COMMAND to hwnd.
void AttachMenuBar(HWND hwnd, HMENU hmenu);

// ---- Scripted user (seams.cpp) --------------------------------------------------------------------------
enum class ScriptKind { MessageBox, FileDialog, Dialog, PrinterSetup, PrintToFile, RealModal };
struct ScriptEntry {
    ScriptKind kind = ScriptKind::MessageBox;
    int answer = 0;                 // message box and printer set-up answer
    std::string path;               // file dialog path, print file
    bool cancel = false;            // file dialog cancelled
    DWORD error = 0;                // file dialog extended error
    std::function<void(HWND)> dialogScript;
    std::function<void(void*)> printerScript;
};
// In scripted mode: takes the next entry when it is of `kind` and returns true; otherwise
// reports `what` to the unscripted-modal handler and returns false (the caller cancels).
// Outside scripted mode returns false without reporting: the caller shows the real modal.
bool TakeScript(ScriptKind kind, const char* what, ScriptEntry* out);
void RecordShownModal(const char* kind, const std::string& caption, const std::string& text,
                      UINT style);
void ReportUnscripted(const char* what);
// A modal that a test lets run for real (ScriptRealModal). Take() is true when the next entry
// is such a one (or when there is no scripted user: the program's own run) and takes it; then
// the modal shows itself and runs the modal loop, after Arm(hDlg, cancel): the test's input runs
// from inside the loop once the modal is showing, and a watchdog reports a modal that input left
// open and calls cancel(). Finish() rethrows what the test's input threw, after the modal is gone.
class RealModal {
public:
    RealModal() = default;
    RealModal(const RealModal&) = delete;
    RealModal& operator=(const RealModal&) = delete;
    ~RealModal();
    bool Take(const char* what);
    void Arm(HWND hDlg, std::function<void()> cancel);
    void Finish();

private:
    void StartInput(HWND hDlg, int triesLeft);
    std::string what_;
    std::function<void(HWND)> input_;
    std::function<void()> cancel_;
    QPointer<QObject> timers_;  // parent of the start and watchdog timers
    std::exception_ptr thrown_;
};

}  // namespace qvp
