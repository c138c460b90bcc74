#!/usr/bin/env bash
# End-to-end test in a real window: starts the built program on its own Xvfb display, drives it
# with xdotool as a user would (New Project, Create New Driver through the Edit Driver dialog,
# F1, F3, F4, Save, Exit), then starts it again, opens the saved project and plots once more.
# Screenshots taken with ImageMagick are checked for the logo, for curves in the plotting area
# and for the project's panes; they are kept in the output folder for anyone to look at.
#
# Usage: run_e2e.sh <path to quorvel> [output folder]
# Exit status 0 passed, 1 failed, 77 skipped (no Xvfb, xdotool or ImageMagick).
set -u

QUORVEL=${1:?usage: run_e2e.sh <path to quorvel> [output folder]}
OUT=${2:-$(mktemp -d /tmp/quorvel-e2e.XXXXXX)}
SCREEN_W=1280
SCREEN_H=1024

for tool in Xvfb xdotool import convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done
[ -x "$QUORVEL" ] || { echo "FAIL: $QUORVEL is not an executable"; exit 1; }

mkdir -p "$OUT"
PROJECT="$OUT/e2e-project.prj"
rm -f "$PROJECT"
export XDG_RUNTIME_DIR="$OUT/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

XVFB_PID=""
APP_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp 2>"$OUT/xvfb.log")
XVFB_PID=$!
read -r -t 20 DISPLAYNUM <&3 || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$DISPLAYNUM"

FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }
pass() { echo "ok: $*"; }

shot() { import -window root "$OUT/$1.png" 2>>"$OUT/import.log"; }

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

# Waits until a window with this exact name exists; prints its id.
wait_window() {  # name seconds
    local id=""
    for _ in $(seq 1 $(($2 * 10))); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

start_program() {
    "$QUORVEL" >>"$OUT/quorvel.log" 2>&1 &
    APP_PID=$!
    MAIN=$(wait_window Quorvel 20) || { fail "the main window \"Quorvel\" did not appear"; exit 1; }
    sleep 1
}

key() { xdotool key --clearmodifiers "$@"; sleep 0.6; }

# With no window manager nobody gives the keyboard back when a dialog closes.
focus_main() { xdotool windowfocus "$MAIN" 2>/dev/null; sleep 0.3; }

# The plotting area: the top-left part not covered by the panes (a 5.7th of the width on the
# right, a third of the height at the bottom), inside the graph's frame margins.
PLOT_X=$((SCREEN_W / 10))
PLOT_Y=$((SCREEN_H / 12))
PLOT_W=$((SCREEN_W * 6 / 10))
PLOT_H=$((SCREEN_H * 4 / 10))
GREEN="rgb(0,255,0)"
WHITE="rgb(255,255,255)"

# ---- First run: a new project with one driver, three graphs, saved --------------------------------
start_program
shot 01-logo
logo=$(count_colour "$OUT/01-logo.png" $((SCREEN_W / 2 - 150)) $((SCREEN_H / 2 - 200)) 300 400 "$WHITE")
[ "$logo" -gt 2000 ] && pass "the logo shows ($logo white pixels)" || fail "no logo before a project ($logo)"

key alt+f
key n
shot 02-new-project
panes=$(count_colour "$OUT/02-new-project.png" 0 $((SCREEN_H * 3 / 4)) $SCREEN_W $((SCREEN_H / 5)) "rgb(128,128,128)")
[ "$panes" -gt 5000 ] && pass "New Project shows the driver list" || fail "no driver list after New Project ($panes)"

key ctrl+n
if DLG=$(wait_window "Edit Driver" 10); then
    xdotool windowfocus "$DLG" 2>/dev/null
    shot 03-edit-driver
    key Return
    pass "Create New Driver opened the Edit Driver dialog"
else
    fail "Ctrl+N opened no Edit Driver dialog"
fi
focus_main

# A click on the driver list selects a line and leaves the keys with the main window: the Down
# arrow then moves the focus to the next line.
shot 04-list
row1=$(focus_row "$OUT/04-list.png" $((SCREEN_W / 2)))
if [ -n "$row1" ]; then
    xdotool mousemove $((SCREEN_W / 2)) $((row1 + 5)) click 1
    sleep 0.5
    key Down
    shot 04-list-down
    row2=$(focus_row "$OUT/04-list-down.png" $((SCREEN_W / 2)))
    [ -n "$row2" ] && [ "$row2" -gt $((row1 + 10)) ] && pass "after a click on the list the Down arrow moves the focus" \
        || fail "after a click on the list the Down arrow did nothing (focus row $row1, then ${row2:-none})"
    key Up
    focus_main
else
    fail "no driver line in focus after Create New Driver"
fi

declare -A GRAPHS=([F1]=05-amplitude [F3]=06-polar [F4]=07-directivity)
for k in F1 F3 F4; do
    key "$k"
    sleep 1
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

key ctrl+s
if wait_window ".*[Ss]ave.*" 10 >/dev/null; then
    sleep 0.5
    xdotool type --delay 15 "$PROJECT"
    key Return
else
    fail "Save opened no file dialog"
fi
sleep 1
[ -s "$PROJECT" ] && grep -q "CURDRIVERCOUNT: 1" "$PROJECT" && pass "the project file was written" \
    || fail "no project file at $PROJECT"
# The Enter that closed the file dialog belongs to it, not to the main window (where Enter
# would open the Edit Driver dialog).
if STRAY=$(wait_window "Edit Driver" 1); then
    shot 08-stray-dialog
    fail "a key typed in the file dialog reached the main window: Edit Driver opened"
    xdotool windowfocus "$STRAY" 2>/dev/null
    key Escape
fi

focus_main
key alt+f
key x
shot 09-exit
# Saved a moment ago: answer No to the save question.
if wait_window "Save Project." 10 >/dev/null; then
    key alt+n
else
    fail "Exit did not ask to save the project"
fi
for _ in $(seq 1 50); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$APP_PID" 2>/dev/null; then fail "Exit did not end the program"; kill "$APP_PID"; else pass "Exit ended the program"; fi
wait "$APP_PID" 2>/dev/null
APP_PID=""

# ---- Second run: the saved project opens and plots again -----------------------------------------
start_program
key alt+f
key o
if wait_window ".*[Oo]pen.*" 10 >/dev/null; then
    sleep 0.5
    xdotool type --delay 15 "$PROJECT"
    key Return
else
    fail "Open Project opened no file dialog"
fi
sleep 1
focus_main
caption=$(xdotool getwindowname "$MAIN" 2>/dev/null)
[ "$caption" = "$PROJECT" ] && pass "the reopened project names the window" || fail "caption \"$caption\""
key F1
sleep 1
shot 10-reopened-amplitude
n=$(count_colour "$OUT/10-reopened-amplitude.png" $PLOT_X $PLOT_Y $PLOT_W $PLOT_H "$GREEN")
[ "$n" -gt 150 ] && pass "the reopened project plots ($n green pixels)" || fail "the reopened project plots nothing ($n)"

echo "screenshots in $OUT"
[ "$FAILURES" -eq 0 ] && exit 0 || exit 1
