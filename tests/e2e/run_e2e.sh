#!/usr/bin/env bash
# End-to-end test in a real window: starts the built program on its own Xvfb display, drives it
# with xdotool as a user would (New Project, Create New Driver through the Edit Driver dialog,
# F1, F3, F4, Save, Exit), then starts it again, opens the saved project and plots once more.
# On the way it types the key sequences that once left the keys dead (after a click on an
# overlay check box, after F12 and F11, after a driver drag) and checks that Ctrl+S at the end
# of each writes the project. Screenshots taken with ImageMagick are checked for the logo, for
# curves in the plotting area and for the project's panes; they are kept in the output folder
# for anyone to look at. Nothing waits a fixed time: every step polls for what it waits for.
# With --wm the same run goes under the Openbox window manager (window_manager.sh), with its
# own checks of title bars, moves, dialog placement and focus, and nothing helps the keyboard
# back to the main window when a dialog closes: the window manager must do it.
#
# Usage: run_e2e.sh [--wm] <path to quorvel> [output folder]
# Exit status 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or ImageMagick; with --wm no
# openbox, xprop or xwininfo). A failure names its check and leaves a screenshot of the moment.
set -u

E2E_DIR=$(cd "$(dirname "$0")" && pwd)
WM=""
if [ "${1:-}" = "--wm" ]; then
    WM=openbox
    shift
fi
QUORVEL=${1:?usage: run_e2e.sh [--wm] <path to quorvel> [output folder]}
OUT=${2:-$(mktemp -d /tmp/quorvel-e2e.XXXXXX)}
SCREEN_W=1280
SCREEN_H=1024

for tool in Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
[ -n "$WM" ] && . "$E2E_DIR/window_manager.sh"
[ -x "$QUORVEL" ] || { echo "FAIL: $QUORVEL is not an executable"; exit 1; }

mkdir -p "$OUT"
PROJECT="$OUT/e2e-project.prj"
rm -f "$PROJECT"
export XDG_RUNTIME_DIR="$OUT/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The program's own settings (Live Update) go to a folder of this run, never the user's home;
# emptied first, so what an earlier run left (a window's place) cannot change this one.
export XDG_CONFIG_HOME="$OUT/config"
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$XDG_CONFIG_HOME"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

XVFB_PID=""
APP_PID=""
WM_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp 2>"$OUT/xvfb.log")
XVFB_PID=$!
read -r -t 20 DISPLAYNUM <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$DISPLAYNUM"

shot() { import -window root "$OUT/$1.png" 2>>"$OUT/import.log"; }

FAILURES=0
rm -f "$OUT"/failure-*.png
fail() {
    FAILURES=$((FAILURES + 1))
    shot "failure-$FAILURES"
    echo "FAIL: $* (screen: $OUT/failure-$FAILURES.png)"
}
pass() { echo "ok: $*"; }

# Pixels other than the black background in a rectangle of a screenshot.
count_drawn() {  # file x y w h
    convert "$1" -crop "$4x$5+$2+$3" +repage -fill white +opaque black \
        -colorspace gray -format "%[fx:round(mean*w*h)]" info: 2>/dev/null || echo 0
}

# Pixels of one colour in a rectangle of a screenshot.
count_colour() {  # file x y w h colour
    convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
        -colorspace gray -format "%[fx:round(mean*w*h)]" info: 2>/dev/null || echo 0
}

# The first screen row, from the top of the driver list down, where the column at x shows the
# green of the driver in focus.
focus_row() {  # file x
    convert "$1" -crop "1x$((SCREEN_H / 3))+$2+$((SCREEN_H * 2 / 3))" +repage txt:- 2>/dev/null |
        awk -v top=$((SCREEN_H * 2 / 3)) -F'[,:]' '/#008000/ { print top + $2; exit }'
}

# Polls: runs the command every tenth of a second until it succeeds or the seconds run out.
poll() {  # seconds command...
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
}

# Waits until a window with this exact name exists; prints its id.
find_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 | grep .; }
wait_window() {  # name seconds
    local end=$((SECONDS + $2)) id
    until id=$(find_window "$1"); do
        [ "$SECONDS" -ge "$end" ] && return 1
        sleep 0.1
    done
    echo "$id"
}
no_window() { ! find_window "$1" >/dev/null; }

# True when the screen (or a rectangle of it) differs from a screenshot taken before.
differs() {  # reference [w h x y]
    shot poll
    local a="$OUT/poll.png" b="$1"
    if [ $# -eq 5 ]; then
        convert "$1" -crop "$2x$3+$4+$5" +repage "$OUT/poll-ref-crop.png"
        convert "$OUT/poll.png" -crop "$2x$3+$4+$5" +repage "$OUT/poll-crop.png"
        a="$OUT/poll-crop.png" b="$OUT/poll-ref-crop.png"
    fi
    [ "$(compare -metric AE "$a" "$b" null: 2>&1)" != "0" ]
}
# True when two screenshots in a row are the same: the program has finished drawing.
still() {
    shot still-a
    shot still-b
    cmp -s "$OUT/still-a.png" "$OUT/still-b.png"
}
# Types keys and waits until the screen shows their effect and stops changing.
key_changes() {  # keys...
    shot before-key
    xdotool key --clearmodifiers "$@"
    poll 10 differs "$OUT/before-key.png" && poll 10 still
}
key() { xdotool key --clearmodifiers "$@"; }

start_program() {
    "$QUORVEL" >>"$OUT/quorvel.log" 2>&1 &
    APP_PID=$!
    MAIN=$(wait_window Quorvel 20) || { fail "the main window \"Quorvel\" did not appear"; exit 1; }
    poll 10 still
}

# With no window manager nobody gives the keyboard back when a dialog closes. With one, the
# window manager must have given it back by itself.
focus_main() {
    if [ -n "$WM" ] && ! poll 5 has_keyboard "$MAIN"; then
        fail "line ${BASH_LINENO[0]}: the keyboard is with $(describe_window "$(active_window)"), not the main window"
    fi
    timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
}
# The same for a dialog that has just opened.
focus_dialog() {  # dialog what
    if [ -n "$WM" ] && ! poll 5 has_keyboard "$1"; then
        fail "$2: the keyboard is with $(describe_window "$(active_window)"), not the dialog"
    fi
    timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null
}

# Opens a menu with its Alt key and chooses an item by its letter.
menu() {  # alt+letter letter
    key_changes "$1" || fail "the menu of $1 did not open"
    key "$2"
}

# Identity and time of a file: changes whenever the file is written again (the program writes
# a temporary file and renames it over the old one).
file_sig() { stat -c '%i %s %.9Y' "$1" 2>/dev/null; }
file_written() {  # file signature-before
    local now
    now=$(file_sig "$1") && [ "$now" != "$2" ] && [ -s "$1" ]
}

# The plotting area: the top-left part not covered by the panes (a 5.7th of the width on the
# right, a third of the height at the bottom), inside the graph's frame margins.
PLOT_X=$((SCREEN_W / 10))
PLOT_Y=$((SCREEN_H / 12))
PLOT_W=$((SCREEN_W * 6 / 10))
PLOT_H=$((SCREEN_H * 4 / 10))
GREEN="rgb(0,255,0)"
WHITE="rgb(255,255,255)"

# The panes' places on this screen: the main window's client area starts under the menu bar
# (the first row of the Overlays title bar, found in the screenshot, less its border); the right
# column is a 5.7th of the width, the bottom strip a third of the client height.
pane_geometry() {  # screenshot
    local top
    top=$(convert "$1" -crop "1x$((SCREEN_H / 4))+$((SCREEN_W - 5))+0" +repage txt:- 2>/dev/null |
        awk -F'[,:]' '/#308CC6/ { print $2; exit }')
    [ -n "$top" ] || return 1
    CLIENT_TOP=$((top - 1))
    CLIENT_H=$((SCREEN_H - CLIENT_TOP))
    COLUMN_X=$((SCREEN_W - SCREEN_W * 10 / 57))
    STRIP_H=$((CLIENT_H / 3))
}

# Clicks the check box of overlay line k (0 the current graph) and waits for it to show.
click_overlay_box() {  # k
    local inner=$((STRIP_H - 2 - 18)) size y
    size=$((inner / 12))
    y=$((CLIENT_TOP + 1 + 18 + $1 * inner / 11 + 2 + size / 2))
    shot before-click
    # On the box itself: a check box without text takes clicks on its square only.
    xdotool mousemove $((COLUMN_X + 1 + 2 + 7)) "$y" click 1
    poll 10 differs "$OUT/before-click.png" && poll 10 still
}

# Ctrl+S on a project with a name writes it without a dialog.
expect_saved_by_ctrl_s() {  # what
    local before
    before=$(file_sig "$PROJECT")
    key ctrl+s
    if poll 10 file_written "$PROJECT" "$before"; then
        pass "$1: Ctrl+S wrote the project"
    else
        fail "$1: Ctrl+S did not write the project"
        return 1
    fi
}

# A setup dialog opened by an accelerator, closed again with Escape.
expect_dialog_key() {  # keys caption what
    local dlg
    key "$1"
    if dlg=$(wait_window "$2" 10); then
        focus_dialog "$dlg" "$3: $2"
        poll 10 still
        key Escape
        poll 10 no_window "$2" || fail "$3: Escape did not close \"$2\""
        focus_main
        poll 10 still
    else
        fail "$3: $1 opened no \"$2\" dialog"
    fi
}

# ---- First run: a new project with one driver, three graphs, saved --------------------------------
[ -n "$WM" ] && start_window_manager
start_program
shot 01-logo
logo=$(count_colour "$OUT/01-logo.png" $((SCREEN_W / 2 - 150)) $((SCREEN_H / 2 - 200)) 300 400 "$WHITE")
[ "$logo" -gt 2000 ] && pass "the logo shows ($logo white pixels)" || fail "no logo before a project ($logo)"
[ -n "$WM" ] && wm_check_main_window

menu alt+f n
poll 10 differs "$OUT/01-logo.png" && poll 10 still
shot 02-new-project
panes=$(count_colour "$OUT/02-new-project.png" 0 $((SCREEN_H * 3 / 4)) $SCREEN_W $((SCREEN_H / 5)) "rgb(128,128,128)")
[ "$panes" -gt 5000 ] && pass "New Project shows the driver list" || fail "no driver list after New Project ($panes)"
pane_geometry "$OUT/02-new-project.png" || { fail "no Overlays pane on the screen"; exit 1; }
[ -n "$WM" ] && wm_check_panes

key ctrl+n
if DLG=$(wait_window "Edit Driver" 10); then
    focus_dialog "$DLG" "Create New Driver: Edit Driver"
    poll 10 still
    shot 03-edit-driver
    key Return
    poll 10 no_window "Edit Driver" || fail "Enter did not close the Edit Driver dialog"
    pass "Create New Driver opened the Edit Driver dialog"
else
    fail "Ctrl+N opened no Edit Driver dialog"
fi
focus_main
poll 10 still

# A click on the driver list selects a line and leaves the keys with the main window: the Down
# arrow then moves the focus to the next line.
shot 04-list
row1=$(focus_row "$OUT/04-list.png" $((SCREEN_W / 2)))
row_below() {  # row
    shot list-poll
    local r
    r=$(focus_row "$OUT/list-poll.png" $((SCREEN_W / 2)))
    [ -n "$r" ] && [ "$r" -gt $(($1 + 10)) ]
}
row_at() {  # row
    shot list-poll
    [ "$(focus_row "$OUT/list-poll.png" $((SCREEN_W / 2)))" = "$1" ]
}
if [ -n "$row1" ]; then
    xdotool mousemove $((SCREEN_W / 2)) $((row1 + 5)) click 1
    poll 10 still
    key Down
    if poll 10 row_below "$row1"; then
        pass "after a click on the list the Down arrow moves the focus"
    else
        fail "after a click on the list the Down arrow did nothing (focus row $row1)"
    fi
    key Up
    poll 10 row_at "$row1" || fail "the Up arrow did not move the focus back"
    focus_main
else
    fail "no driver line in focus after Create New Driver"
fi

declare -A GRAPHS=([F1]=05-amplitude [F3]=06-polar [F4]=07-directivity)
for k in F1 F3 F4; do
    key_changes "$k"
    shot "${GRAPHS[$k]}"
    if [ "$k" = F1 ]; then
        # The current graph's curve is green, inside the frame where no label lies.
        n=$(count_colour "$OUT/${GRAPHS[$k]}.png" $PLOT_X $PLOT_Y $PLOT_W $PLOT_H "$GREEN")
        [ "$n" -gt 150 ] && pass "F1 drew a curve ($n green pixels)" || fail "F1 drew no curve ($n)"
    else
        n=$(count_drawn "$OUT/${GRAPHS[$k]}.png" $PLOT_X $PLOT_Y $PLOT_W $PLOT_H)
        [ "$n" -gt 2000 ] && pass "$k drew a graph ($n pixels)" || fail "$k drew nothing ($n)"
    fi
done

# Save names the project through the file dialog.
save_as() {  # path
    local dlg name
    key ctrl+s
    if dlg=$(wait_window ".*[Ss]ave.*" 10); then
        name=$(xdotool getwindowname "$dlg" 2>/dev/null)
        focus_dialog "$dlg" "Save's file dialog"
        poll 10 still
        xdotool type --delay 15 "$1"
        key Return
        poll 10 no_window "$name"
    else
        fail "Save opened no file dialog"
    fi
}
save_as "$PROJECT"
has_one_driver() { [ -s "$PROJECT" ] && grep -q "CURDRIVERCOUNT: 1" "$PROJECT"; }
poll 10 has_one_driver && pass "the project file was written" || fail "no project file at $PROJECT"
# The Enter that closed the file dialog belongs to it, not to the main window (where Enter
# would open the Edit Driver dialog).
if STRAY=$(wait_window "Edit Driver" 1); then
    shot 08-stray-dialog
    fail "a key typed in the file dialog reached the main window: Edit Driver opened"
    xdotool windowfocus "$STRAY" 2>/dev/null
    key Escape
    poll 10 no_window "Edit Driver"
fi
focus_main
poll 10 still

# ---- Keys after a click on an overlay check box ---------------------------------------------------
# The box keeps the focus; F1 hands it back to the main window, and every key after it must
# still work.
click_overlay_box 1 || fail "overlay box: the click showed nothing"
key_changes F1 || fail "overlay box: F1 drew nothing"
n=$(count_colour "$OUT/poll.png" $PLOT_X $PLOT_Y $PLOT_W $PLOT_H "$GREEN")
[ "$n" -gt 150 ] || fail "overlay box: F1 drew no curve ($n)"
key_changes F2 || fail "overlay box: F2 after F1 drew nothing"
key_changes F3 || fail "overlay box: F3 after F1 drew nothing"
expect_dialog_key ctrl+b "Baffle Setup" "overlay box"
expect_dialog_key ctrl+p "Polar Directivity Setup" "overlay box"
key ctrl+z  # nothing to undo yet: shows nothing
shot list-before
row1=$(focus_row "$OUT/list-before.png" $((SCREEN_W / 2)))
key Down
[ -n "$row1" ] && poll 10 row_below "$row1" || fail "overlay box: Down after F1 did not move the focus"
shot 09-overlay-box-keys
expect_saved_by_ctrl_s "after a click on an overlay check box and F1"

# ---- F12 and F11 after a click on an overlay check box, in a new project ---------------------------
# Saved a moment ago: answer No to the save question of Close Project.
menu alt+f c
if wait_window "Save Project." 10 >/dev/null; then
    key alt+n
    poll 10 no_window "Save Project."
else
    fail "Close Project did not ask to save the project"
fi
focus_main
poll 10 still
menu alt+f n
poll 10 differs "$OUT/09-overlay-box-keys.png" && poll 10 still
click_overlay_box 1 || fail "F12: the click on the overlay check box showed nothing"
shot 10-before-f12
key_changes F12 || fail "F12 after a click on an overlay check box changed nothing"
key_changes F11 || fail "F11 after F12 changed nothing"
shot 11-after-f11
panes=$(count_colour "$OUT/11-after-f11.png" 0 $((SCREEN_H * 3 / 4)) $SCREEN_W $((SCREEN_H / 5)) "rgb(128,128,128)")
[ "$panes" -gt 5000 ] && pass "F11 after F12 shows the panes again" || fail "no panes after F12, F11 ($panes)"
PROJECT_NEW="$OUT/e2e-new-project.prj"
rm -f "$PROJECT_NEW"
save_as "$PROJECT_NEW"
PROJECT_KEEP="$PROJECT"
PROJECT="$PROJECT_NEW"
poll 10 file_written "$PROJECT_NEW" "" && pass "after F12 and F11: Ctrl+S wrote the project" \
    || fail "after F12 and F11: Ctrl+S wrote no project"
focus_main
poll 10 still
expect_saved_by_ctrl_s "after F12, F11 and Save"
PROJECT="$PROJECT_KEEP"

focus_main
menu alt+f x
shot 12-exit
# Saved a moment ago: answer No to the save question.
if wait_window "Save Project." 10 >/dev/null; then
    key alt+n
else
    fail "Exit did not ask to save the project"
fi
app_gone() { ! kill -0 "$APP_PID" 2>/dev/null; }
if poll 5 app_gone; then pass "Exit ended the program"; else fail "Exit did not end the program"; kill "$APP_PID"; fi
wait "$APP_PID" 2>/dev/null
APP_PID=""

# ---- Second run: the saved project opens and plots again -----------------------------------------
start_program
menu alt+f o
if DLG=$(wait_window ".*[Oo]pen.*" 10); then
    DLG_NAME=$(xdotool getwindowname "$DLG" 2>/dev/null)
    focus_dialog "$DLG" "Open Project's file dialog"
    poll 10 still
    xdotool type --delay 15 "$PROJECT"
    key Return
    poll 10 no_window "$DLG_NAME"
else
    fail "Open Project opened no file dialog"
fi
focus_main
caption_is_project() { [ "$(xdotool getwindowname "$MAIN" 2>/dev/null)" = "$PROJECT" ]; }
poll 10 caption_is_project && pass "the reopened project names the window" \
    || fail "caption \"$(xdotool getwindowname "$MAIN" 2>/dev/null)\""
poll 10 still
key_changes F1
shot 13-reopened-amplitude
n=$(count_colour "$OUT/13-reopened-amplitude.png" $PLOT_X $PLOT_Y $PLOT_W $PLOT_H "$GREEN")
[ "$n" -gt 150 ] && pass "the reopened project plots ($n green pixels)" || fail "the reopened project plots nothing ($n)"

# ---- Ctrl+Z after a driver drag in the layout window -----------------------------------------------
# First a key typed while an overlay check box has the focus (F5 redraws the same graph), then
# the drag, which gives the keys to the main window again.
click_overlay_box 1 || fail "drag: the click on the overlay check box showed nothing"
key F5
poll 10 still
# The layout window: the middle of the right column; the driver in focus is filled dark green.
LAYOUT_Y=$((CLIENT_TOP + STRIP_H + 20))
LAYOUT_H=$((STRIP_H * 3 / 4))
LAYOUT_W=$((SCREEN_W - COLUMN_X - 4))
shot 14-before-drag
driver_at=$(convert "$OUT/14-before-drag.png" -crop "${LAYOUT_W}x${LAYOUT_H}+$((COLUMN_X + 2))+$LAYOUT_Y" \
    +repage txt:- 2>/dev/null | awk -F'[,: ]+' '/#008000/ { print $1, $2; exit }')
POSITION_BEFORE=$(grep -m1 "^POSITION:" "$PROJECT")
if [ -n "$driver_at" ]; then
    read -r dx dy <<<"$driver_at"
    px=$((COLUMN_X + 2 + dx + 3))
    py=$((LAYOUT_Y + dy + 3))
    xdotool mousemove "$px" "$py" mousedown 1
    for step in 1 2 3 4 5; do xdotool mousemove $((px + step * 8)) $((py - step * 8)); done
    xdotool mouseup 1
    poll 10 differs "$OUT/14-before-drag.png" "$LAYOUT_W" "$LAYOUT_H" $((COLUMN_X + 2)) "$LAYOUT_Y" &&
        poll 10 still || fail "dragging the driver changed nothing in the layout window"
    shot 15-after-drag
    key ctrl+z
    if poll 10 differs "$OUT/15-after-drag.png" "$LAYOUT_W" "$LAYOUT_H" $((COLUMN_X + 2)) "$LAYOUT_Y"; then
        pass "Ctrl+Z after a drag puts the driver back"
    else
        fail "Ctrl+Z after a drag did nothing"
    fi
    poll 10 still
    if expect_saved_by_ctrl_s "after a driver drag and Ctrl+Z"; then
        saved=$(grep -m1 "^POSITION:" "$PROJECT")
        [ "$saved" = "$POSITION_BEFORE" ] && pass "the undone drag is saved as before" \
            || fail "the saved position is \"$saved\", not \"$POSITION_BEFORE\""
    fi
else
    fail "no driver in focus in the layout window"
fi

echo "screenshots in $OUT"
[ "$FAILURES" -eq 0 ] && exit 0 || exit 1
