// Application shell: the entry point, the main window, the command dispatcher and the window
// procedures of the driver and overlay panes.
#include "app/app.h"
#include "dialogs/dialogs.h"
#include "engine/engine.h"
#include "files/files.h"
#include "graphs/graphs.h"
#include "model/model.h"
#include "platform/settings_file.h"
#include "platform/windows.h"
#include "resources/control_ids.h"
#include "resources/strings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// ---- Module state, with the values it has at program start ------------------------------------
HWND hMainWnd = 0;
HWND hPrjWnd = 0;
HWND hOlayWnd = 0;
HWND hBafWnd = 0;
RECT MainRect = {0, 0, 0, 0};
HMENU hClosedPrjMenu = 0;
HMENU hOpenPrjMenu = 0;
int bMainWndPending = 1;  // WM_CREATE builds the panes and menus once per main window
int ProjectOpen = 0;
int bValidProjectPath = 0;
HCURSOR hCursor = 0;
// Changes since the project was opened, saved or made new: the caption's " *".
BOOL bUnsavedChanges = FALSE;

// Live Update: the switch (the user's settings say how the program starts), the kind the last
// plot command drew (0: none since the project was opened), whether a frame is queued, and the
// dialog whose fields a frame is computed from (0: the store as it stands).
BOOL bLiveUpdate = FALSE;
DWORD dwLiveKind = 0;
BOOL bLiveFramePending = FALSE;
HWND hLiveDlg = 0;
BOOL bLiveDlgTouched = FALSE;
UINT uLiveFrames = 0;

constexpr char szLiveUpdateKey[] = "live-update";
// Posted to the main window: one frame for every change that arrived before it is taken from
// the queue, so a burst of mouse moves costs one calculation at the newest position.
constexpr UINT WM_LIVEFRAME = WM_USER + 0x100;
void QueueLiveFrame();
void EndLiveDialog();

// The pane procedures' own first-time flags.
int bPrjFirstTime = 1;
int bOlayFirstTime = 1;

constexpr char szHelpFile[] = "QUORVEL.HLP";
constexpr double RIGHTCOLUMNPART = 5.7;  // the right column is a 5.7th of the width
constexpr double BOTTOMSTRIPPART = 3.0;  // the driver strip is a third of the height

typedef ERR (*GRAPHPROC)(HWND hWnd, UINT GraphMode, UINT ColorMode);

// The graph procedure of a graph type, nullptr for any other value.
GRAPHPROC GraphProcOfType(DWORD dwType) {
    switch (dwType) {
        case 1: return GraphAmpRespProc;
        case 2: return GraphPhaseRespProc;
        case 4: return GraphPolarDirProc;
        case 8: return GraphDirProc;
        default: return nullptr;
    }
}

HINSTANCE InstanceOf(HWND hWnd) { return GetWindowWord(hWnd, GWW_HINSTANCE); }

// File operations and project commands show nothing when the user cancelled, or when what
// went wrong was shown already (the file dialog's own warning).
void ShowUnlessCancelled(HWND hWnd, ERR Result) {
    if (Result != 0 && Result != ERR_CANCELLED && Result != ERR_SHOWN) StdErr(hWnd, Result);
}

void ShowIfFailed(HWND hWnd, ERR Result) {
    if (Result != 0) StdErr(hWnd, Result);
}

void SetArrowCursor() {
    hCursor = LoadCursor(0, IDC_ARROW);
    SetCursor(hCursor);
}

void ShowPanes(int nCmdShow) {
    ShowWindow(hPrjWnd, nCmdShow);
    ShowWindow(hOlayWnd, nCmdShow);
    ShowWindow(hBafWnd, nCmdShow);
}

void RepaintDriverViews() {
    UpdatePrjGraphics(hPrjWnd);
    UpdateBaffleWndGraphics(hBafWnd);
}

// A pane keeps its picture while hidden and is not repainted when shown again, so a command
// that changes the project paints both panes and the layout itself, before it returns.
void RepaintProjectViews() {
    UpdatePrjGraphics(hPrjWnd);
    const HDC hDC = GetDC(hOlayWnd);
    UpdateOLayGraphics(hDC);
    ReleaseDC(hOlayWnd, hDC);
    UpdateBaffleWndGraphics(hBafWnd);
}

// ---- The caption's mark of unsaved changes, and the recent projects ------------------------------

// The project's file as Open and Save leave it (or "Quorvel" before it has one), with " *"
// while it has changes that no save has written.
void ShowCaption(HWND hWnd) {
    std::string Caption = bValidProjectPath ? szProjName : "Quorvel";
    if (bUnsavedChanges) Caption += " *";
    SetWindowText(hWnd, Caption.c_str());
}

// Called for every change that Save would write: the project's drivers, their on/off states
// and places, the setups, the current graph and the overlays.
void NoteProjectChanged() {
    if (!ProjectOpen || bUnsavedChanges || hMainWnd == 0) return;
    bUnsavedChanges = TRUE;
    ShowCaption(hMainWnd);
}

void PutRecentProjectsInMenus() {
    PutRecentProjectsInMenu(hClosedPrjMenu);
    PutRecentProjectsInMenu(hOpenPrjMenu);
}

// A project file was read or written whole: it goes to the top of the recent projects.
void NoteProjectFileUsed() {
    AddRecentProject(szProjName);
    PutRecentProjectsInMenus();
}

// The project is now what its file holds.
void NoteProjectSaved(HWND hWnd) {
    NoteProjectFileUsed();
    bUnsavedChanges = FALSE;
    ShowCaption(hWnd);
}

// What the setup dialogs can change. They end alike for OK and Cancel, so the change is seen
// by comparing, field by field (a record's padding and the bytes after a name's end say nothing).
struct SETUPVALUES {
    float fBaffleHeight, fBaffleWidth, fCabinetDepth;
    BOOL bEdgeDiffraction;
    UINT uCurMicNum;
    MICINFO Mics[MAXNUMMICS];
    POLARINFO Polar;
    DIRINFO Dir;
};

SETUPVALUES TakeSetupValues() {
    SETUPVALUES v{};
    v.fBaffleHeight = GetBaffleHeight();
    v.fBaffleWidth = GetBaffleWidth();
    v.fCabinetDepth = GetCabinetDepth();
    v.bEdgeDiffraction = GetEdgeDiffraction();
    v.uCurMicNum = GetCurMicNum();
    for (unsigned Mic = 1; Mic <= MAXNUMMICS; ++Mic) v.Mics[Mic - 1] = GetMicInfo(Mic);
    v.Polar = GetPolarInfo();
    v.Dir = GetDirInfo();
    return v;
}

bool SameMic(const MICINFO& a, const MICINFO& b) {
    return std::strncmp(a.cName, b.cName, sizeof a.cName) == 0 && a.bSpatialAvg == b.bSpatialAvg &&
           a.iStartDeg == b.iStartDeg && a.iEndDeg == b.iEndDeg && a.dwDirection == b.dwDirection &&
           a.fHorzAngle == b.fHorzAngle && a.fVertAngle == b.fVertAngle &&
           a.fDistance == b.fDistance && a.fRelativeX == b.fRelativeX &&
           a.fRelativeY == b.fRelativeY && a.fPhaseCorrection == b.fPhaseCorrection;
}

bool SamePolar(const POLARINFO& a, const POLARINFO& b) {
    for (size_t n = 0; n < sizeof a.dwFreq / sizeof a.dwFreq[0]; ++n)
        if (a.dwFreq[n] != b.dwFreq[n]) return false;
    return a.dwStartFreq == b.dwStartFreq && a.dwBandwidth == b.dwBandwidth &&
           a.uNumCurves == b.uNumCurves && a.dwCurveBandwidth == b.dwCurveBandwidth &&
           a.dwDirection == b.dwDirection && a.dwCalcMethod == b.dwCalcMethod &&
           a.fDistance == b.fDistance && a.bUseMicPreset == b.bUseMicPreset &&
           a.uMicPreset == b.uMicPreset && a.fOnAxisX == b.fOnAxisX && a.fOnAxisY == b.fOnAxisY;
}

bool SameDir(const DIRINFO& a, const DIRINFO& b) {
    return a.dwType == b.dwType && a.bUseMicPreset == b.bUseMicPreset &&
           a.uMicPreset == b.uMicPreset && a.fOnAxisX == b.fOnAxisX && a.fOnAxisY == b.fOnAxisY &&
           a.fDistance == b.fDistance && a.dwResolution == b.dwResolution;
}

bool SameSetupValues(const SETUPVALUES& a, const SETUPVALUES& b) {
    for (unsigned Mic = 0; Mic < MAXNUMMICS; ++Mic)
        if (!SameMic(a.Mics[Mic], b.Mics[Mic])) return false;
    return a.fBaffleHeight == b.fBaffleHeight && a.fBaffleWidth == b.fBaffleWidth &&
           a.fCabinetDepth == b.fCabinetDepth && a.bEdgeDiffraction == b.bEdgeDiffraction &&
           a.uCurMicNum == b.uCurMicNum && SamePolar(a.Polar, b.Polar) && SameDir(a.Dir, b.Dir);
}

// ---- Window classes --------------------------------------------------------------------------------

BOOL RegisterQuorvelClasses(HINSTANCE hInstance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MAINWNDPROC;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, "AcMainWndIcon");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = "MainWndClosedPrjMenu";
    wc.lpszClassName = "MainWndClass";
    if (!RegisterClass(&wc)) return FALSE;

    const struct {
        const char* lpszClassName;
        WNDPROC lpfnWndProc;
        LPCSTR lpszCursor;
    } Panes[] = {
        {"PrjWndClass", PRJWNDPROC, IDC_ARROW},
        {"OlayWndClass", OLAYWNDPROC, IDC_ARROW},
        {"BafWndClass", BAFWNDPROC, IDC_CROSS},
    };
    for (const auto& Pane : Panes) {
        WNDCLASS pc{};
        pc.style = CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        pc.lpfnWndProc = Pane.lpfnWndProc;
        pc.hInstance = hInstance;
        pc.hCursor = LoadCursor(0, Pane.lpszCursor);
        pc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        pc.lpszClassName = Pane.lpszClassName;
        if (!RegisterClass(&pc)) return FALSE;
    }
    return TRUE;
}

// ---- Main window: creation, painting, keys, closing -----------------------------------------------

// The panes' places, from MainRect (W its right, H its bottom edge), in floating point and
// truncated toward zero.
struct PANEPLACE {
    int x, y, cx, cy;
};

PANEPLACE PrjWndPlace() {
    const double W = MainRect.right, H = MainRect.bottom;
    return {0, static_cast<int>(H - H / BOTTOMSTRIPPART), static_cast<int>(W),
            static_cast<int>(H / BOTTOMSTRIPPART)};
}

PANEPLACE OlayWndPlace() {
    const double W = MainRect.right, H = MainRect.bottom;
    return {static_cast<int>(W - W / RIGHTCOLUMNPART), 0, static_cast<int>(W / RIGHTCOLUMNPART),
            static_cast<int>(H / BOTTOMSTRIPPART)};
}

PANEPLACE BafWndPlace() {
    const double W = MainRect.right, H = MainRect.bottom;
    return {static_cast<int>(W - W / RIGHTCOLUMNPART), static_cast<int>(H / BOTTOMSTRIPPART),
            static_cast<int>(W / RIGHTCOLUMNPART), static_cast<int>(H / BOTTOMSTRIPPART)};
}

HWND CreatePane(HWND hParent, HINSTANCE hInstance, const char* lpszClass, const char* lpszCaption,
                const PANEPLACE& Place) {
    const HWND hPane = CreateWindow(lpszClass, lpszCaption, WS_CHILD | WS_CAPTION, Place.x,
                                    Place.y, Place.cx, Place.cy, hParent, 0, hInstance, nullptr);
    ShowWindow(hPane, SW_HIDE);
    return hPane;
}

void CreateMainWnd(HWND hWnd, HINSTANCE hInstance) {
    bMainWndPending = 0;
    hMainWnd = hWnd;
    SetMainWndHndl(hWnd);
    GetClientRect(hWnd, &MainRect);
    hPrjWnd = CreatePane(hWnd, hInstance, "PrjWndClass", "Drivers", PrjWndPlace());
    hOlayWnd = CreatePane(hWnd, hInstance, "OlayWndClass", "Overlays", OlayWndPlace());
    hBafWnd = CreatePane(hWnd, hInstance, "BafWndClass", "Driver Layout", BafWndPlace());
    hClosedPrjMenu = GetMenu(hWnd);
    hOpenPrjMenu = LoadMenu(hInstance, "MainWndOpenPrjMenu");
    // Each start reads the user's choice again; a missing or damaged file means off.
    bLiveUpdate = GetUserSettingFlag(szLiveUpdateKey, FALSE);
    bLiveFramePending = FALSE;
    hLiveDlg = 0;
    bLiveDlgTouched = FALSE;
    dwLiveKind = 0;
    CheckMenuItem(hOpenPrjMenu, IDM_LIVEUPDATE, MF_BYCOMMAND | (bLiveUpdate ? MF_CHECKED : MF_UNCHECKED));
    PutRecentProjectsInMenus();
}

void PaintMainWnd(HWND hWnd) {
    PAINTSTRUCT ps;
    const HDC hDC = BeginPaint(hWnd, &ps);
    if (!ProjectOpen) {
        const HBITMAP hLogo = LoadBitmap(InstanceOf(hWnd), "velmoralogo");
        const HDC hMemDC = CreateCompatibleDC(hDC);
        const HGDIOBJ hOldBitmap = SelectObject(hMemDC, hLogo);
        RECT Client;
        GetClientRect(hWnd, &Client);
        BitBlt(hDC, static_cast<int>(Client.right / 2.0 - 150.0),
               static_cast<int>(Client.bottom / 2.0 - 200.0), 300, 400, hMemDC, 0, 0, SRCCOPY);
        SelectObject(hMemDC, hOldBitmap);
        DeleteDC(hMemDC);
        DeleteObject(hLogo);
    } else if (GetCurGraphType() != 0) {
        if (const GRAPHPROC Proc = GraphProcOfType(GetCurGraphType())) {
            ShowIfFailed(hWnd, Proc(hWnd, 1, 1));
        }
        UpdateBaffleWndGraphics(hBafWnd);
    }
    EndPaint(hWnd, &ps);
}

void KeyDownInMainWnd(WPARAM wKey) {
    switch (wKey) {
        case VK_UP:
        case VK_DOWN: {
            const UINT Driver = GetDriverInFocus();
            if (wKey == VK_UP && Driver > 1) SetDriverInFocus(Driver - 1);
            if (wKey == VK_DOWN && Driver < DRIVERS) SetDriverInFocus(Driver + 1);
            RepaintDriverViews();
            break;
        }
        case VK_RETURN:
            // Resolved by the driver pane like any double click on its top line.
            SendMessage(hPrjWnd, WM_LBUTTONDBLCLK, 0, 0);
            break;
        default: break;
    }
}

// Back to no project: menu, panes, memory, overlays, counts and check boxes.
void ProjectTeardown(HWND hWnd) {
    SetMenu(hWnd, hClosedPrjMenu);
    ShowPanes(SW_HIDE);
    // A drag still under way belongs to a driver that is about to go.
    ForgetDriverMovesFrom(1);
    FreeAllMemoryForDrivers();
    for (UINT Graph = 0; Graph <= MAXOVERLAYS; ++Graph) FreeGraphInfoHndl(Graph);
    ResetOverlays();
    ResetCurDriverCount();
    ResetAllDriverCheckBoxes();
    SetCurMicNum(1);
    EraseMainWndGraphArea(1);
    SetWindowText(hWnd, "Quorvel");
    ProjectOpen = 0;
    bUnsavedChanges = FALSE;
    dwLiveKind = 0;
}

// The save question of closing: TRUE when closing may go on.
BOOL OfferToSave(HWND hWnd) {
    if (!ProjectOpen) return TRUE;
    const int Answer = MessageBox(hWnd, szSaveBeforeClosing, szSaveBeforeClosingCaption,
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (Answer == IDCANCEL) return FALSE;
    if (Answer == IDYES) {
        const ERR Result = SaveProject(hWnd, 0);
        if (Result != 0) {
            ShowUnlessCancelled(hWnd, Result);
            return FALSE;
        }
        NoteProjectFileUsed();
    }
    return TRUE;
}

void CloseMainWnd(HWND hWnd) {
    if (!OfferToSave(hWnd)) return;
    ProjectTeardown(hWnd);
    DestroyWindow(hWnd);
}

// ---- The main window's place between runs -----------------------------------------------------------

// The place the user's settings file remembers, when it can be put back: four whole numbers,
// at least the smallest size, and on a screen. Anything else (a damaged value, a screen that
// has gone) reads as no place: the window then covers the screen as at a first start.
BOOL GetRememberedMainWndPlace(RECT* lpRect) {
    char szValue[80];
    if (!GetUserSetting(szWindowGeometryKey, szValue, sizeof szValue)) return FALSE;
    long Values[4];
    const char* lpszNext = szValue;
    for (long& Value : Values) {
        char* lpszEnd = nullptr;
        errno = 0;
        Value = std::strtol(lpszNext, &lpszEnd, 10);
        if (lpszEnd == lpszNext || errno != 0) return FALSE;
        lpszNext = lpszEnd;
    }
    for (; *lpszNext != 0; ++lpszNext)
        if (*lpszNext != ' ' && *lpszNext != '\t') return FALSE;
    const long x = Values[0], y = Values[1], cx = Values[2], cy = Values[3];
    // Screen pixels are 16-bit here, edges included.
    if (cx < MINMAINWIDTH || cy < MINMAINHEIGHT || x < INT16_MIN || y < INT16_MIN ||
        x + cx > INT16_MAX || y + cy > INT16_MAX)
        return FALSE;
    const RECT Place{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(x + cx),
                     static_cast<int16_t>(y + cy)};
    if (!IsRectOnAScreen(&Place)) return FALSE;
    *lpRect = Place;
    return TRUE;
}

// Written as the window goes: its normal rectangle, and whether it is maximized. A file that
// cannot be written costs only the memory of the place.
void RememberMainWndPlace(HWND hWnd) {
    WINDOWPLACEMENT Place;
    if (!GetWindowPlacement(hWnd, &Place)) return;
    const RECT& r = Place.rcNormalPosition;
    char szValue[64];
    std::snprintf(szValue, sizeof szValue, "%d %d %d %d", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    SetUserSetting(szWindowGeometryKey, szValue);
    SetUserSettingFlag(szWindowMaximizedKey, Place.showCmd == SW_SHOWMAXIMIZED);
}

void DestroyMainWnd(HWND hWnd) {
    RememberMainWndPlace(hWnd);
    FreeAllMemoryForDrivers();
    FreeDriverInfoHndl(TEMPDRIVER);
    FreeGraphInfoHndl(0);
    // The menu that is not on the window would be left behind; the attached one goes with it.
    DestroyMenu(GetMenu(hWnd) == hOpenPrjMenu ? hClosedPrjMenu : hOpenPrjMenu);
    // The creation work belongs to this window: a new main window does it again.
    hMainWnd = hPrjWnd = hOlayWnd = hBafWnd = 0;
    hClosedPrjMenu = hOpenPrjMenu = 0;
    bMainWndPending = 1;
    ProjectOpen = 0;
    bValidProjectPath = 0;
    PostQuitMessage(0);
}

// ---- Commands ------------------------------------------------------------------------------------------

void PutPlottingAreaMenuInStep(UINT Area) {
    EnableMenuItem(hOpenPrjMenu, IDM_PARTSCREEN,
                   MF_BYCOMMAND | (Area == PARTSCREEN ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(hOpenPrjMenu, IDM_FULLSCREEN,
                   MF_BYCOMMAND | (Area == FULLSCREEN ? MF_GRAYED : MF_ENABLED));
}

// What New Project and Open Project start from. The baffle size stays.
void ResetProject(HWND hWnd) {
    const ERR Result = ResetProjectState(RESET_NEWPROJECT);
    dwLiveKind = 0;
    PutPlottingAreaMenuInStep(PARTSCREEN);
    ShowIfFailed(hWnd, Result);
}

void NewProject(HWND hWnd) {
    SetMenu(hWnd, hOpenPrjMenu);
    ShowPanes(SW_SHOWNORMAL);
    ResetProject(hWnd);
    ProjectOpen = 1;
    bValidProjectPath = 0;
    bUnsavedChanges = FALSE;
    ShowCaption(hWnd);
    EraseMainWndGraphArea(1);
}

// With a path (the program's argument) the file dialog is skipped; all else is the same.
void OpenProjectCommand(HWND hWnd, const char* lpszPath = nullptr) {
    ResetProject(hWnd);
    const ERR Result = lpszPath != nullptr ? OpenProjectFile(hWnd, lpszPath) : OpenProject(hWnd);
    if (Result != 0) {
        ShowUnlessCancelled(hWnd, Result);
        // Nothing half-loaded may stay: with no project open this closes without a question.
        SendMessage(hWnd, WM_COMMAND, IDM_CLOSEPROJECT, 0);
        return;
    }
    SetMenu(hWnd, hOpenPrjMenu);
    ShowPanes(SW_SHOWNORMAL);
    ProjectOpen = 1;
    bValidProjectPath = 1;
    NoteProjectSaved(hWnd);
    InvalidateRect(hWnd, nullptr, TRUE);
    EraseMainWndGraphArea(1);
    // Also reached from the command line, not only through the dispatcher.
    RepaintProjectViews();
}

void CloseProjectCommand(HWND hWnd) {
    if (!OfferToSave(hWnd)) return;
    ProjectTeardown(hWnd);
    bValidProjectPath = 0;
    EraseMainWndGraphArea(1);
    InvalidateRect(hWnd, nullptr, TRUE);
}

void SaveCommand(HWND hWnd, BOOL bOverwrite) {
    const ERR Result = SaveProject(hWnd, bOverwrite);
    if (Result != 0) {
        ShowUnlessCancelled(hWnd, Result);
        return;
    }
    bValidProjectPath = 1;
    NoteProjectSaved(hWnd);
}

// A project of the File menu's list: opened as Open Project opens a file, after the question
// of Close Project when one is open. A file that has gone is taken off the list first.
void OpenRecentProjectCommand(HWND hWnd, UINT uEntry) {
    const std::vector<std::string> List = GetRecentProjects();
    if (uEntry >= List.size()) return;
    const std::string Path = List[uEntry];
    std::error_code Error;
    if (!std::filesystem::exists(Path, Error)) {
        RemoveRecentProject(Path.c_str());
        PutRecentProjectsInMenus();
        SetErrDetail(ERR_RECENTPROJECTGONE, ("File: " + Path).c_str());
        StdErr(hWnd, ERR_RECENTPROJECTGONE);
        return;
    }
    if (ProjectOpen) {
        if (!OfferToSave(hWnd)) return;
        ProjectTeardown(hWnd);
        bValidProjectPath = 0;
    }
    OpenProjectCommand(hWnd, Path.c_str());
}

// Steps 1 to 3 of Import Driver and Create Driver: a new slot at the top of the list, in
// focus. Returns the slot, or 0 after showing why there is none (nothing is left changed).
UINT AddDriverSlot(HWND hWnd, UINT PreviousFocus) {
    const ERR Counted = IncCurDriverCount();
    if (Counted != 0) {
        StdErr(hWnd, Counted);
        return 0;
    }
    SetDriverInFocus(GetCurDriverCount());
    const UINT Driver = GetDriverInFocus();
    const ERR Allocated = AllocNewDriverInfoHndl(Driver);
    if (Allocated != 0) {
        StdErr(hWnd, Allocated);
        DecCurDriverCount();
        SetDriverInFocus(PreviousFocus);
        return 0;
    }
    return Driver;
}

// A failed or cancelled new driver leaves the list as it was, focus included.
void DropNewDriver(UINT Driver, UINT PreviousFocus) {
    FreeDriverInfoHndl(Driver);
    DecCurDriverCount();
    SetDriverInFocus(PreviousFocus);
}

void ImportDriverCommand(HWND hWnd) {
    const UINT PreviousFocus = GetDriverInFocus();
    const UINT Driver = AddDriverSlot(hWnd, PreviousFocus);
    if (Driver == 0) return;
    const ERR Result = ImportDriverFromFile(hWnd, GetDriverInfoHndl(Driver));
    if (Result != 0) {
        ShowUnlessCancelled(hWnd, Result);
        DropNewDriver(Driver, PreviousFocus);
        return;
    }
    SetDriverCheckBoxStatus(GetCurDriverCount(), 1);
    NoteProjectChanged();
    QueueLiveFrame();
}

void CreateDriverCommand(HWND hWnd) {
    const UINT PreviousFocus = GetDriverInFocus();
    const UINT Driver = AddDriverSlot(hWnd, PreviousFocus);
    if (Driver == 0) return;
    if (DialogBox(InstanceOf(hWnd), "EditDriverDlg", hWnd, EDITDRIVERDLGPROC) == 0)
        DropNewDriver(Driver, PreviousFocus);
    else {
        SetDriverCheckBoxStatus(GetCurDriverCount(), 1);
        NoteProjectChanged();
        QueueLiveFrame();
    }
    EndLiveDialog();
}

void ExportDriverCommand(HWND hWnd) {
    const UINT Driver = GetDriverInFocus();
    if (GetDriverSlotStatus(Driver) == 1)
        ShowUnlessCancelled(hWnd, ExportDriverToFile(hWnd, GetDriverInfoHndl(Driver)));
    else
        StdErr(hWnd, ERR_EMPTYDRIVERSLOT);
}

void EditDriverCommand(HWND hWnd) {
    // OK stores the dialog's driver; Cancel ends with 0.
    if (GetDriverSlotStatus(GetDriverInFocus()) == 1 &&
        DialogBox(InstanceOf(hWnd), "EditDriverDlg", hWnd, EDITDRIVERDLGPROC) != 0)
        NoteProjectChanged();
    EndLiveDialog();
}

void DeleteDriverCommand(HWND hWnd) {
    const UINT Driver = GetDriverInFocus();
    if (GetDriverSlotStatus(Driver) == 1) {
        if (MessageBox(hWnd, szDeleteDriver, szDeleteDriverCaption,
                       MB_OKCANCEL | MB_ICONQUESTION) == IDOK) {
            // The drivers above move down one slot: a drag or undo point there is stale.
            ForgetDriverMovesFrom(Driver);
            DeleteDriver(Driver);
            NoteProjectChanged();
            QueueLiveFrame();
        }
    } else {
        StdErr(hWnd, ERR_EMPTYDRIVERSLOT);
    }
}

// The engine's host while a plot command calculates: progress in the Drivers pane's status box,
// which reads "" after a success and keeps the last text after a failure. A sweep names every
// driver at every point, several hundred texts in a millisecond of work, so the box takes a
// text at most every PROGRESSINTERVAL ms and the last one when the calculation ends.
constexpr DWORD PROGRESSINTERVAL = 40;
char szLastProgress[128] = "";
DWORD dwProgressShownAt = 0;
BOOL bProgressPending = FALSE;

void ShowCalcProgress(const char* lpszText) {
    std::snprintf(szLastProgress, sizeof szLastProgress, "%s", lpszText);
    const DWORD dwNow = GetTickCount();
    if (lpszText[0] == 0 || dwNow - dwProgressShownAt >= PROGRESSINTERVAL) {
        SetWindowText(GetCalcStatusWndHndl(), szLastProgress);
        dwProgressShownAt = dwNow;
        bProgressPending = FALSE;
    } else {
        bProgressPending = TRUE;
    }
}

constexpr ENGINEHOST StatusBoxHost = {ShowCalcProgress};

ERR RunCalculation(UINT uCommand) {
    switch (uCommand) {
        case IDM_PLOTAMPRESP: return CalcFreqResp(1);
        case IDM_PLOTPHASERESP: return CalcFreqResp(2);
        case IDM_PLOTPOLAR: return CalcCurPolarData();
        default: return CalcDirectivity();
    }
}

// The host is the status box for this calculation only: anything else that runs the engine
// shows nothing there.
ERR CalculateForPlot(UINT uCommand) {
    // The first text of a calculation is shown at once.
    dwProgressShownAt = GetTickCount() - PROGRESSINTERVAL;
    bProgressPending = FALSE;
    SetEngineHost(&StatusBoxHost);
    const ERR Result = RunCalculation(uCommand);
    SetEngineHost(nullptr);
    if (bProgressPending) SetWindowText(GetCalcStatusWndHndl(), szLastProgress);
    bProgressPending = FALSE;
    return Result;
}

void PlotCommand(HWND hWnd, UINT uCommand) {
    static constexpr DWORD GraphTypes[] = {1, 2, 4, 8};
    const DWORD dwType = GraphTypes[uCommand - IDM_PLOTAMPRESP];
    if (GetCurDriverCount() == 0 || !AreThereAnyDriversOn()) {
        StdErr(hWnd, ERR_NODRIVERSON);
        return;
    }
    hCursor = LoadCursor(0, IDC_WAIT);
    SetCursor(hCursor);
    ERR Result = CalculateForPlot(uCommand);
    // The current graph was made anew (or dropped), and the project file keeps it.
    NoteProjectChanged();
    if (Result != 0) {
        SetArrowCursor();
        StdErr(hWnd, Result);
        return;
    }
    SetOLayCheckBoxStatus(0, 1);
    Result = GraphProcOfType(dwType)(hWnd, 1, 1);
    if (Result != 0) {
        SetArrowCursor();
        StdErr(hWnd, Result);
        return;
    }
    SetCurGraphType(dwType);
    dwLiveKind = dwType;
    SetArrowCursor();
}

// ---- Live Update ------------------------------------------------------------------------------------

// One frame: the kind the last plot command drew, computed from the store as it stands now and
// drawn as the plot command draws it, overlays included. Nothing when the main window shows
// another kind (Plot Selected); the overlays alone when no driver is on. A frame shows no
// message and no wait cursor: a failed one leaves the graph without its current curve, and the
// next plot command says why.
void ComputeLiveFrame(HWND hWnd) {
    if (!bLiveUpdate || !ProjectOpen || dwLiveKind == 0 || GetCurGraphType() != dwLiveKind) return;
    static constexpr UINT Commands[] = {IDM_PLOTAMPRESP, IDM_PLOTPHASERESP, 0, IDM_PLOTPOLAR,
                                        0, 0, 0, IDM_PLOTDIR};
    const BOOL bHadGraph = GetGraphInfoHndl(0) != 0;
    ++uLiveFrames;
    if (GetCurDriverCount() == 0 || !AreThereAnyDriversOn()) {
        // Nothing is left to sum: the curve of drivers that are now off or gone must not stay
        // on screen as if it were current; the overlays stay.
        if (bHadGraph) FreeGraphInfoHndl(0);
    } else if (CalculateForPlot(Commands[dwLiveKind - 1]) == 0) {
        SetOLayCheckBoxStatus(0, 1);
    }
    GraphProcOfType(dwLiveKind)(hWnd, 1, 1);
    // The cross follows the point the graph was computed for.
    UpdateBaffleWndGraphics(hBafWnd);
    if (bHadGraph != (GetGraphInfoHndl(0) != 0)) {
        const HDC hDC = GetDC(hOlayWnd);
        UpdateOLayGraphics(hDC);
        ReleaseDC(hOlayWnd, hDC);
    }
}

void QueueLiveFrame() {
    if (!bLiveUpdate || !ProjectOpen || dwLiveKind == 0 || bLiveFramePending || hMainWnd == 0) return;
    bLiveFramePending = PostMessage(hMainWnd, WM_LIVEFRAME, 0, 0);
}

// The queued frame: from the open dialog's fields when a dialog asked for it (the dialog puts
// them in the store, sends LIVE_COMPUTENOW and puts the store back), else from the store.
void LiveFrameMessage(HWND hWnd) {
    bLiveFramePending = FALSE;
    // The owner is disabled while its modal dialog is open; once enabled again the dialog has
    // gone, and its handle may already name another window.
    if (hLiveDlg != 0 && !IsWindowEnabled(hWnd) && IsWindow(hLiveDlg) && hLiveDlg != hWnd) {
        SendMessage(hLiveDlg, WM_COMMAND, IDM_LIVEUPDATE, 0);
        return;
    }
    hLiveDlg = 0;
    ComputeLiveFrame(hWnd);
}

// IDM_LIVEUPDATE from a dialog (lParam: the dialog and a LIVE_* code).
void LiveDialogMessage(HWND hWnd, HWND hDlg, WORD wCode) {
    if (!bLiveUpdate) return;
    if (wCode == LIVE_FIELDCHANGED) {
        hLiveDlg = hDlg;
        bLiveDlgTouched = TRUE;
        QueueLiveFrame();
    } else if (wCode == LIVE_COMPUTENOW) {
        ComputeLiveFrame(hWnd);
    }
}

// A dialog that changed fields has ended: its frames were drawn from fields that OK may have
// stored or Cancel dropped, so one more frame shows the store as the dialog left it.
void EndLiveDialog() {
    hLiveDlg = 0;
    if (!bLiveDlgTouched) return;
    bLiveDlgTouched = FALSE;
    QueueLiveFrame();
}

void ToggleLiveUpdate() {
    bLiveUpdate = !bLiveUpdate;
    CheckMenuItem(hOpenPrjMenu, IDM_LIVEUPDATE, MF_BYCOMMAND | (bLiveUpdate ? MF_CHECKED : MF_UNCHECKED));
    // A file that cannot be written costs only the memory of the choice; this run keeps it.
    SetUserSettingFlag(szLiveUpdateKey, bLiveUpdate);
}

void PlotSelectedGraphs(HWND hWnd) {
    for (UINT Graph = 0; Graph <= MAXOVERLAYS; ++Graph) {
        const HGLOBAL hGraphInfo = GetGraphInfoHndl(Graph);
        if (hGraphInfo == 0 || !GetOLayCheckBoxStatus(Graph)) continue;
        const auto* lpGraphInfo = static_cast<const GRAPHINFO*>(GlobalLock(hGraphInfo));
        if (lpGraphInfo == nullptr) {
            StdErr(hWnd, ERR_GRAPHLOCK);
            return;
        }
        if (GetCurGraphType() != lpGraphInfo->dwType) NoteProjectChanged();
        SetCurGraphType(lpGraphInfo->dwType);
        GlobalUnlock(hGraphInfo);
        SendMessage(hWnd, WM_PAINT, 0, 0);
        return;
    }
}

void SetPlottingArea(HWND hWnd, UINT Area) {
    SetScreenArea(Area);
    ShowPanes(Area == PARTSCREEN ? SW_SHOWNORMAL : SW_HIDE);
    PutPlottingAreaMenuInStep(Area);
    InvalidateRect(hWnd, nullptr, TRUE);
}

void RunSetupDialog(HWND hWnd, const char* lpszTemplate, DLGPROC lpfnDlgProc) {
    const SETUPVALUES Before = TakeSetupValues();
    DialogBox(InstanceOf(hWnd), lpszTemplate, hWnd, lpfnDlgProc);
    if (!SameSetupValues(Before, TakeSetupValues())) NoteProjectChanged();
    EndLiveDialog();
}

void DeleteOverlayCommand(HWND hWnd) {
    const UINT OLay = GetOLayInFocus();
    if (OLay != 0) {
        if (GetGraphInfoHndl(OLay) != 0) NoteProjectChanged();
        DeleteOverlay(OLay);
    } else {
        StdErr(hWnd, ERR_EMPTYGRAPH);
    }
}

void ImportOverlayCommand(HWND hWnd) {
    const ERR Counted = IncOverlayCount();
    if (Counted != 0) {
        StdErr(hWnd, Counted);
        return;
    }
    const UINT OLay = GetOverlayCount();
    if (GetGraphInfoHndl(OLay) == 0) {
        const ERR Result = ImportGraphFromFile(hWnd, OLay);
        if (Result != 0) {
            DecOverlayCount();
            ShowUnlessCancelled(hWnd, Result);
        } else {
            NoteProjectChanged();
        }
    }
}

void ExportGraphCommand(HWND hWnd) {
    const HGLOBAL hGraphInfo = GetGraphInfoHndl(GetOLayInFocus());
    if (hGraphInfo != 0) ShowUnlessCancelled(hWnd, ExportGraphToFile(hWnd, hGraphInfo));
    else StdErr(hWnd, ERR_EMPTYGRAPH);
}

void PrintGraphCommand(HWND hWnd) {
    const GRAPHPROC Proc = GraphProcOfType(GetCurGraphType());
    if (Proc == nullptr) return;
    const int Answer =
        MessageBox(hWnd, szConvertToBW, szConvertToBWCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (Answer == IDCANCEL) return;
    // The page and the PDF are named after the project, once it has a file.
    SetPrintedProjectFile(HasValidProjectPath() ? szProjName : nullptr);
    ShowIfFailed(hWnd, Proc(hWnd, 2, Answer == IDYES ? 2 : 1));
}

bool IsRecentProjectCommand(UINT uCommand) {
    return uCommand >= IDM_RECENTPROJECT1 && uCommand < IDM_RECENTPROJECT1 + RECENTPROJECTS;
}

// Commands that act only while a project is open.
bool NeedsProject(UINT uCommand) {
    switch (uCommand) {
        case IDM_NEWPROJECT:
        case IDM_OPENPROJECT:
        case IDM_EXIT:
        case IDM_CLOSEPROJECT:
        case IDM_ABOUT:
        case IDM_HELPINDEX:
        case IDM_HELPONHELP:
        case IDM_LIVEUPDATE: return false;
        default: return !IsRecentProjectCommand(uCommand);
    }
}

// Commands that can change what the panes or the layout show: the dispatcher repaints all three
// after them, so their handlers do not. Open Project repaints on its own, since the command line
// opens a project without the dispatcher, and a failed Open ends in Close Project.
bool ChangesProject(UINT uCommand) {
    switch (uCommand) {
        case IDM_NEWPROJECT:
        case IDM_CLOSEPROJECT:
        case IDM_IMPORTDRIVER:
        case IDM_CREATEDRIVER:
        case IDM_DELETEDRIVER:
        case IDM_EDITDRIVER:
        case IDM_PLOTAMPRESP:
        case IDM_PLOTPHASERESP:
        case IDM_PLOTPOLAR:
        case IDM_PLOTDIR:
        case IDM_BAFFLESETUP:
        case IDM_SAVEOVERLAY:
        case IDM_DELETEOVERLAY:
        case IDM_IMPORTOVERLAY:
        case IDM_UNDODRIVERMOVE: return true;
        default: return false;
    }
}

void DispatchCommand(HWND hWnd, UINT uCommand) {
    if (NeedsProject(uCommand) && !ProjectOpen) return;
    switch (uCommand) {
        case IDM_NEWPROJECT: NewProject(hWnd); break;
        case IDM_OPENPROJECT: OpenProjectCommand(hWnd); break;
        case IDM_EXIT: SendMessage(hWnd, WM_CLOSE, 0, 0); break;
        case IDM_SAVE: SaveCommand(hWnd, bValidProjectPath); break;
        case IDM_SAVEAS: SaveCommand(hWnd, 0); break;
        case IDM_CLOSEPROJECT: CloseProjectCommand(hWnd); break;
        case IDM_IMPORTDRIVER: ImportDriverCommand(hWnd); break;
        case IDM_EXPORTDRIVER: ExportDriverCommand(hWnd); break;
        case IDM_CREATEDRIVER: CreateDriverCommand(hWnd); break;
        case IDM_DELETEDRIVER: DeleteDriverCommand(hWnd); break;
        case IDM_EDITDRIVER: EditDriverCommand(hWnd); break;
        case IDM_PLOTAMPRESP:
        case IDM_PLOTPHASERESP:
        case IDM_PLOTPOLAR:
        case IDM_PLOTDIR: PlotCommand(hWnd, uCommand); break;
        case IDM_PLOTSELECTED: PlotSelectedGraphs(hWnd); break;
        case IDM_BAFFLESETUP:
            RunSetupDialog(hWnd, "BaffleSetupDlg", BAFFLESETUPDLGPROC);
            break;
        case IDM_FREQRESPSETUP: RunSetupDialog(hWnd, "FreqRespSetupDlg", FREQRESPSETUPDLGPROC); break;
        case IDM_POLARSETUP: RunSetupDialog(hWnd, "PolarSetupDlg", POLARSETUPDLGPROC); break;
        case IDM_DIRSETUP: RunSetupDialog(hWnd, "DirSetupDlg", DIRSETUPDLGPROC); break;
        case IDM_PARTSCREEN: SetPlottingArea(hWnd, PARTSCREEN); break;
        case IDM_FULLSCREEN: SetPlottingArea(hWnd, FULLSCREEN); break;
        case IDM_SAVEOVERLAY: {
            const UINT Overlays = GetOverlayCount();
            ShowIfFailed(hWnd, SaveCurrentGraphAsOverlay());
            if (GetOverlayCount() != Overlays) NoteProjectChanged();
            break;
        }
        case IDM_DELETEOVERLAY: DeleteOverlayCommand(hWnd); break;
        case IDM_IMPORTOVERLAY: ImportOverlayCommand(hWnd); break;
        case IDM_EXPORTGRAPH: ExportGraphCommand(hWnd); break;
        case IDM_ABOUT:
            DialogBox(InstanceOf(hWnd), "AboutQuorvelDlg", hWnd, ABOUTQUORVELDLGPROC);
            break;
        case IDM_HELPINDEX: WinHelp(hWnd, szHelpFile, HELP_INDEX, 0); break;
        case IDM_HELPONHELP: WinHelp(hWnd, szHelpFile, HELP_HELPONHELP, 0); break;
        case IDM_PRINTERSETUP: ShowIfFailed(hWnd, RunPrinterSetup(hWnd)); break;
        case IDM_PRINTGRAPH: PrintGraphCommand(hWnd); break;
        case IDM_UNDODRIVERMOVE:
            if (UndoLastDriverMove() == 0) {
                NoteProjectChanged();
                QueueLiveFrame();
            }
            break;
        case IDM_LIVEUPDATE: ToggleLiveUpdate(); break;
        default:
            if (IsRecentProjectCommand(uCommand))
                OpenRecentProjectCommand(hWnd, uCommand - IDM_RECENTPROJECT1);
            break;  // Print Driver Data and every unused number do nothing
    }
    // Whatever path the command took, early returns included.
    if (ChangesProject(uCommand)) RepaintProjectViews();
}

// ---- Panes ------------------------------------------------------------------------------------------------

// A pane dragged by its title bar goes straight back to its place.
void PutPaneInPlace(HWND hWnd, const PANEPLACE& Place) {
    MoveWindow(hWnd, Place.x, Place.y, Place.cx, Place.cy, TRUE);
}

// The main window has a new client size (WM_SIZE, also when its screen changed it): MainRect
// takes it, the panes go to their places in it, each lays its contents out again as its own
// size changes, and the whole client is painted again, the graph and the layout with it. A
// minimized window keeps its layout for its return.
void LayOutMainWnd(HWND hWnd) {
    if (bMainWndPending || hWnd != hMainWnd) return;
    RECT Client;
    GetClientRect(hWnd, &Client);
    if (Client.right <= 0 || Client.bottom <= 0) return;
    if (Client.right == MainRect.right && Client.bottom == MainRect.bottom) return;
    MainRect = Client;
    PutPaneInPlace(hPrjWnd, PrjWndPlace());
    PutPaneInPlace(hOlayWnd, OlayWndPlace());
    PutPaneInPlace(hBafWnd, BafWndPlace());
    InvalidateRect(hWnd, nullptr, TRUE);
}

}  // namespace

// ---- Entry ---------------------------------------------------------------------------------------------------

int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    RegisterQuorvelResources();
    if (!hPrevInstance && !RegisterQuorvelClasses(hInstance)) return 0;

    const int cxScreen = GetSystemMetrics(SM_CXSCREEN);
    const int cyScreen = GetSystemMetrics(SM_CYSCREEN);
    // Where the user left it last time, if that can be put back; else over the whole screen.
    RECT Place{0, 0, static_cast<int16_t>(cxScreen), static_cast<int16_t>(cyScreen)};
    GetRememberedMainWndPlace(&Place);
    const HWND hWnd = CreateWindow("MainWndClass", "Quorvel", WS_OVERLAPPEDWINDOW, Place.left,
                                   Place.top, Place.right - Place.left, Place.bottom - Place.top, 0,
                                   0, hInstance, nullptr);
    if (hWnd == 0) return 0;
    hMainWnd = hWnd;
    const BOOL bMaximized = GetUserSettingFlag(szWindowMaximizedKey, FALSE);
    ShowWindow(hMainWnd, bMaximized && nCmdShow == SW_SHOWNORMAL ? SW_SHOWMAXIMIZED : nCmdShow);
    // A project named on the command line (a file manager opening a .prj) opens as Open
    // Project would open it.
    if (lpszCmdLine != nullptr && lpszCmdLine[0] != 0) OpenProjectCommand(hMainWnd, lpszCmdLine);
    const HACCEL hAccel = LoadAccelerators(hInstance, "OpenPrjAccelerators");

    MSG msg{};
    while (GetMessage(&msg, 0, 0, 0)) {
        if (TranslateAccelerator(hMainWnd, hAccel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}

LRESULT MAINWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam) {
    switch (unMessage) {
        case WM_CREATE:
            if (bMainWndPending) CreateMainWnd(hWnd, reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance);
            return 0;
        case WM_SIZE: LayOutMainWnd(hWnd); return 0;
        case WM_PAINT: PaintMainWnd(hWnd); return 0;
        case WM_KEYDOWN: KeyDownInMainWnd(wParam); return 0;
        case WM_COMMAND:
            // A dialog's notice names the dialog; the menu's and the keys' name no window.
            if (wParam == IDM_LIVEUPDATE && LOWORD(lParam) != 0)
                LiveDialogMessage(hWnd, LOWORD(lParam), HIWORD(lParam));
            else
                DispatchCommand(hWnd, wParam);
            return 0;
        case WM_LIVEFRAME: LiveFrameMessage(hWnd); return 0;
        case WM_CLOSE: CloseMainWnd(hWnd); return 0;
        case WM_DESTROY: DestroyMainWnd(hWnd); return 0;
        default: return DefWindowProc(hWnd, unMessage, wParam, lParam);
    }
}

LRESULT PRJWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam) {
    switch (unMessage) {
        case WM_CREATE:
            if (bPrjFirstTime) {
                bPrjFirstTime = 0;
                CreatePrjWndControls(hWnd);
            }
            PutPaneInPlace(hWnd, PrjWndPlace());
            return 0;
        case WM_MOVE: PutPaneInPlace(hWnd, PrjWndPlace()); return 0;
        case WM_SIZE: LayOutPrjWndControls(hWnd); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hWnd, &ps);
            UpdatePrjGraphics(hWnd);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_DRAWITEM:
            DrawPlotButtonFace(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return 0;
        case WM_LBUTTONDOWN: {
            const UINT Driver = WhichDriverSelected(hWnd, lParam);
            if (Driver != 0) SetDriverInFocus(Driver);
            UpdatePrjGraphics(hWnd);
            UpdateBaffleWndGraphics(hBafWnd);
            return 0;
        }
        case WM_LBUTTONDBLCLK: {
            const UINT Driver = WhichDriverSelected(hWnd, lParam);
            if (Driver == 0) return 0;
            // An empty line makes a new driver, which goes into the first free slot.
            SendMessage(GetMainWndHndl(), WM_COMMAND,
                        GetDriverSlotStatus(Driver) == 1 ? IDM_EDITDRIVER : IDM_CREATEDRIVER, 0);
            return 0;
        }
        case WM_COMMAND:
            if (const UINT uCommand = GetPlotButtonCommand(wParam)) {
                SendMessage(GetMainWndHndl(), WM_COMMAND, uCommand, 0);
            } else if (wParam == IDC_PANECHECKBOX) {
                StoreCheckBoxClick(LOWORD(lParam));
                NoteProjectChanged();
                // A driver switched on or off changes the sum the graph shows.
                QueueLiveFrame();
                // A driver check box took the focus; the main window's keys need it back.
                SetFocus(GetMainWndHndl());
            }
            return 0;
        case WM_DESTROY:
            FreePrjWndResources(hWnd);
            bPrjFirstTime = 1;
            return 0;
        default: return DefWindowProc(hWnd, unMessage, wParam, lParam);
    }
}

LRESULT OLAYWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam) {
    switch (unMessage) {
        case WM_CREATE:
            if (bOlayFirstTime) {
                bOlayFirstTime = 0;
                CreateOLayWndControls(hWnd);
            }
            return 0;
        case WM_MOVE: PutPaneInPlace(hWnd, OlayWndPlace()); return 0;
        case WM_SIZE: LayOutOLayWndControls(hWnd); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC hDC = BeginPaint(hWnd, &ps);
            UpdateOLayGraphics(hDC);
            EndPaint(hWnd, &ps);
            return 0;
        }
        case WM_LBUTTONDOWN: {
            SetOLayInFocus(WhichOLaySelected(hWnd, lParam));
            const HDC hDC = GetDC(hWnd);
            UpdateOLayGraphics(hDC);
            ReleaseDC(hWnd, hDC);
            return 0;
        }
        case WM_COMMAND:
            if (wParam == IDC_PANECHECKBOX) {
                StoreCheckBoxClick(LOWORD(lParam));
                NoteProjectChanged();
            }
            return 0;
        case WM_DESTROY:
            FreeOLayWndResources(hWnd);
            bOlayFirstTime = 1;
            return 0;
        default: return DefWindowProc(hWnd, unMessage, wParam, lParam);
    }
}

RECT GetMainRect() { return MainRect; }
HWND GetPrjWndHndl() { return hPrjWnd; }
HWND GetOlayWndHndl() { return hOlayWnd; }
HWND GetBafWndHndl() { return hBafWnd; }
BOOL IsProjectOpen() { return ProjectOpen; }
BOOL HasValidProjectPath() { return bValidProjectPath; }
BOOL IsLiveUpdateOn() { return bLiveUpdate; }
// The layout window asks for a frame at every move of the driver it drags.
void RequestLiveFrame() {
    NoteProjectChanged();
    QueueLiveFrame();
}
BOOL HasUnsavedChanges() { return bUnsavedChanges; }
UINT GetLiveFrameCount() { return uLiveFrames; }
