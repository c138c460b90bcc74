// The application shell: the entry, the main window and its command dispatch, the Drivers and
// Overlays panes, the Driver Layout window.
//
// Owns: the windows and their fonts, the layout window's drag and undo list, the Live Update
// switch and its queued frame. Calls every module below it: the model, the engine, graphs,
// files, dialogs, and the platform layer (the user's settings file too). Nothing calls it but
// the entry and tests.
#pragma once

#include <string>
#include <vector>

#include "include/baffle.h"

// ================================================================================================
// app/main_window.cpp: entry, main window, command dispatch, pane procedures
// ================================================================================================


// The program entry: registers the four window classes (first instance only, hPrevInstance 0),
// creates the main window over the whole screen (or where the user's settings file says it was
// last, when that is on a screen and at least MINMAINWIDTH x MINMAINHEIGHT) and runs the message
// loop with the accelerator table. Returns the quit message's wParam, or 0 when a class cannot
// be registered.
int WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);
// The main window: creates the three hidden panes, paints the logo (no project) or the current
// graph, takes the arrow and Enter keys, dispatches the commands IDM_*, asks to save on close.
// Resized, it puts the panes in the places of the new client rectangle, in the proportions of
// the start, and paints the graph again; destroyed, it writes its place to the settings file.
LRESULT MAINWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
// The driver pane ("Drivers") and the overlay pane ("Overlays"); both stay where the main
// window put them.
LRESULT PRJWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
LRESULT OLAYWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
// The main window's client rectangle, taken when it was created and again whenever its size
// changes; every pane's place follows from it.
RECT GetMainRect();
// The smallest remembered window size that is put back at start-up; the panes hold their
// contents without scroll bars from this size up.
constexpr int MINMAINWIDTH = 1024;
constexpr int MINMAINHEIGHT = 600;
// The settings file's keys of the main window's place: "x y width height" of its normal
// (not maximized) rectangle in screen pixels, and "on" while it is maximized.
constexpr char szWindowGeometryKey[] = "window-geometry";
constexpr char szWindowMaximizedKey[] = "window-maximized";
// The three panes, 0 before the main window exists.
HWND GetPrjWndHndl();
HWND GetOlayWndHndl();
HWND GetBafWndHndl();
// 1 while a project is open; 1 once the open project has a file that Save may reuse.
BOOL IsProjectOpen();
BOOL HasValidProjectPath();

// Live Update (Graph menu): while on, a change that the current graph depends on (a driver
// dragged or moved back, a field of an open setup or Edit Driver dialog) recomputes the kind
// the last plot command drew and redraws it with its overlays. Off at the first start; the
// user's settings file remembers the choice.
BOOL IsLiveUpdateOn();
// Queues one frame (posted to the main window; changes that arrive before it runs share it).
// Nothing with Live Update off, no project, or nothing plotted since the project was opened.
void RequestLiveFrame();
// The frames computed since the program started, for tests and benchmarks.
UINT GetLiveFrameCount();
// 1 while the open project has changes that were neither saved nor opened from its file; the
// caption then ends in " *". The save question on closing is asked either way.
BOOL HasUnsavedChanges();

// ================================================================================================
// app/recent_projects.cpp: File menu, Recent Projects
// ================================================================================================
// The last RECENTPROJECTS projects opened or saved, most recent first, by full path (links,
// "." and ".." resolved, so one file is listed once), kept in the user's settings file as
// "recent-project-1" to "recent-project-8". A path the settings file cannot hold whole, or one
// longer than a project path may be, is not listed.

// The path as the list keeps it (absolute and resolved as far as the folders exist).
std::string RecentProjectPathOf(LPCSTR lpszPath);
// Puts the project at the top of the list; an earlier entry of the same file goes.
void AddRecentProject(LPCSTR lpszPath);
// Takes the entry with exactly this path off the list.
void RemoveRecentProject(LPCSTR lpszPath);
std::vector<std::string> GetRecentProjects();
// Item n's text: "&n " and the path, its "&" doubled, and when it is longer than 60 characters
// its start and file name around "..." in 60.
std::string RecentProjectMenuText(UINT n, const std::string& Path);
// Makes the items of the list in hMenu's Recent Projects pop-up again: "&1 path" and on, a long
// path shortened in its middle, or a grayed "(none)". A menu without the pop-up is left alone.
void PutRecentProjectsInMenu(HMENU hMenu);

// ================================================================================================
// app/panes.cpp: driver list painting and hit test
// ================================================================================================
// The driver pane: plot buttons (32 x 32 at y 0) and the calculation status box above eight
// driver lines; its own context maps the list to 1000 x 1000 logical units below y = 32.

// Top edge of the list in pane pixels, and the logical height of one driver line.
constexpr int PRJLISTTOP = 32;
constexpr int PRJPOINTSPERLINE = 125;

// The driver slot (1..DRIVERS) under the pane pixel packed in lParam (y in the high word), or
// 0. A point less than a line height above the list counts as line 1 (truncation toward zero).
UINT WhichDriverSelected(HWND hWnd, LPARAM lParam);
// Repaints the eight driver lines through the pane's own context; 0.
ERR UpdatePrjGraphics(HWND hWnd);
// Paints line Driver (1..DRIVERS) on the list context; Highlight nonzero: the driver in focus.
ERR PaintDriverTextLine(HDC hDC, UINT Driver, BOOL Highlight);
// The driver pane's creation work: check boxes (registered with the driver slots), the status
// box, the plot buttons with their up and pressed icon windows, the list font and mapping on
// the pane's own context. 0. The pane's client is given the smallest size that holds the
// buttons, the status box and eight lines a check box high: a smaller pane scrolls.
ERR CreatePrjWndControls(HWND hWnd);
// The pane's client has a new size (WM_SIZE): the check boxes go to their places for it and the
// list's mapping spans it, as the creation work lays them out for the size it finds. 0.
ERR LayOutPrjWndControls(HWND hWnd);
// The command (IDM_PLOT*) of a plot button's control number (62..66), 0 for any other number.
UINT GetPlotButtonCommand(UINT ControlId);
// A click on a check box of either pane (hBox, from the box's WM_COMMAND): the state the box
// now shows becomes its slot's on/off state. A window that is no registered box changes nothing.
ERR StoreCheckBoxClick(HWND hBox);
// WM_DRAWITEM of a plot button: shows the pressed icon while it is held, else the up icon.
// 0; 1 when lpDrawItem is not one of the plot buttons.
struct tagDRAWITEMSTRUCT;
ERR DrawPlotButtonFace(const tagDRAWITEMSTRUCT* lpDrawItem);
// Deletes the list font (the pane is being destroyed); 0.
ERR FreePrjWndResources(HWND hWnd);
// The overlay pane's creation work: eleven check boxes, one per graph slot, at the spacing of
// the overlay lines (k * client height / OLAYLINES + 2 pixels), the overlay font and mapping.
ERR CreateOLayWndControls(HWND hWnd);
// The same as LayOutPrjWndControls for the overlay pane. 0.
ERR LayOutOLayWndControls(HWND hWnd);
ERR FreeOLayWndResources(HWND hWnd);

// ================================================================================================
// app/layout_window.cpp: baffle layout drawing, dragging and undo
// ================================================================================================

// The baffle point (metres) the last graph was drawn for; the cross shows there at the next
// redraw. Returns 0.
ERR SetMicPosOnBaffle(float x, float y);
// That point as fX, fY (fZ and uSystem 0).
POSITION GetMicPosOnBaffle();

// The baffle window ("Driver Layout"): the baffle to scale (its larger side times 1.122 spans
// the client width, corner at a margin of 0.061 client widths), the drivers as true and
// effective diameter circles, the microphone cross, the read-out "x: %.2fM y: %.2fM", dragging
// a driver with the left button and undoing the last move.
LRESULT BAFWNDPROC(HWND hWnd, UINT unMessage, WPARAM wParam, LPARAM lParam);
// The window's own context, registered at creation.
ERR SetBafWndDC(HDC newhDC);
// Takes the client size and puts the cross at the baffle's bottom-left corner.
ERR InitBaffleSettings(HWND hWnd);
// Takes the client size again (WM_SIZE); the cross and the drag stay. The next redraw scales
// the baffle to it.
ERR UpdateBaffleWndSize(HWND hWnd);
// New scale from the baffle size, and the margin origin on hDC.
ERR UpdateBaffleWndMetrics(HDC hDC);
// Redraws the whole layout off screen and copies it in one step, then the read-out.
ERR UpdateBaffleWndGraphics(HWND hWnd);
ERR UpdateBaffleWndPositionDisplay(HWND hWnd);
// Mouse handling; Point in client pixels. MouseDownInBafWnd returns the driver hit, or 0.
UINT MouseDownInBafWnd(HWND hWnd, POINT Point);
ERR MouseMovedInBafWnd(HWND hWnd, POINT Point);
ERR MouseUpInBafWnd(HWND hWnd, POINT Point);
// The client point in baffle metres (fX across, fY up), held to the baffle's edges.
POSITION ConvertMouseCoordToMeters(POINT Point);
// The first driver (lowest slot) whose square of side 2 x half its true diameter holds
// MousePos; its position becomes the undo point. 0 when none.
UINT DriverInSights(POSITION MousePos);
// 1 when DriverPos lies strictly inside the square of half side threshold round MousePos.
int Nearby(POSITION MousePos, POSITION DriverPos, float threshold);
// Puts the last pressed driver back where the press found it: 0, or 1 with nothing to undo.
ERR UndoLastDriverMove();
// Slots from Driver up have changed hands (a driver was deleted, or the project closed with
// Driver 1): a drag of such a slot ends without writing to it, and an undo point in such a
// slot is dropped. 0.
ERR ForgetDriverMovesFrom(UINT Driver);
