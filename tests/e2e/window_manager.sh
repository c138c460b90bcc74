# The end-to-end run under a real window manager: sourced by run_e2e.sh when it is given --wm.
# Openbox (our own small configuration, openbox-rc.xml) manages the run's own Xvfb display;
# the checks here look at what only a window manager gives: the main window's title bar and
# caption, moving the main window by its title bar, a pane dragged by its own title bar inside
# the main window, and modal dialogs that open on top with the keyboard, over the main window,
# and give the keyboard back when they close. Geometry and focus are read from the X server
# (xwininfo, xprop: the frame's extents, the active window, the stacking order), never guessed.
# Uses what run_e2e.sh defines: poll, key, shot, differs, still, fail, pass, wait_window...

# How near a dialog's centre must be to the main window's centre, in pixels. Empty: only
# "inside the main window" is checked.
DIALOG_CENTRE_TOLERANCE=${DIALOG_CENTRE_TOLERANCE-20}
# Checks that fail today because of a known fault of the program are reported, not counted,
# unless E2E_KNOWN_FAULTS=1 (set it to see whether a mend has made them pass).
E2E_KNOWN_FAULTS=${E2E_KNOWN_FAULTS:-0}

known_fault() {
    if [ "$E2E_KNOWN_FAULTS" = 1 ]; then
        fail "$*"
    else
        echo "KNOWN FAULT (not counted; E2E_KNOWN_FAULTS=1 counts it): $*"
    fi
}

for tool in openbox xprop xwininfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

# The window manager has started when the root window names its check window and that window
# names Openbox (the property alone may be left over from a window manager that has gone).
wm_running() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-fA-F]*') || return 1
    xprop -id "$id" _NET_WM_NAME 2>/dev/null | grep -q '"Openbox"'
}

start_window_manager() {
    openbox --sm-disable --config-file "$E2E_DIR/openbox-rc.xml" >"$OUT/openbox.log" 2>&1 &
    WM_PID=$!  # run_e2e.sh's cleanup ends it
    if poll 10 wm_running; then
        pass "Openbox manages the display"
    else
        fail "the window manager did not start (see openbox.log)"
        exit 1
    fi
}

# ---- What the X server knows about a window --------------------------------------------------

# The client area on the screen: sets GX GY GW GH.
client_rect() {  # window
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    GX=$(awk '/Absolute upper-left X:/ { print $NF }' <<<"$info")
    GY=$(awk '/Absolute upper-left Y:/ { print $NF }' <<<"$info")
    GW=$(awk '/^ *Width:/ { print $NF }' <<<"$info")
    GH=$(awk '/^ *Height:/ { print $NF }' <<<"$info")
    [ -n "$GX" ] && [ -n "$GY" ] && [ -n "$GW" ] && [ -n "$GH" ]
}

# The window manager's frame around a window: sets EXT_L EXT_R EXT_T EXT_B.
frame_extents() {  # window
    local e
    e=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/^.*= *//p' | tr -d ',')
    [ -n "$e" ] || return 1
    read -r EXT_L EXT_R EXT_T EXT_B <<<"$e"
}

# The whole window as the user sees it, frame included: sets FX FY FW FH.
frame_rect() {  # window
    client_rect "$1" && frame_extents "$1" || return 1
    FX=$((GX - EXT_L))
    FY=$((GY - EXT_T))
    FW=$((GW + EXT_L + EXT_R))
    FH=$((GH + EXT_T + EXT_B))
}

maximized() {  # window
    xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -q _NET_WM_STATE_MAXIMIZED_VERT
}
not() { ! "$@"; }

client_at() {  # window x y
    client_rect "$1" && [ "$GX" = "$2" ] && [ "$GY" = "$3" ]
}

# Window ids as xdotool prints them (decimal).
active_window() {
    local id
    id=$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -o '0x[0-9a-fA-F]*' | head -1)
    [ -n "$id" ] && echo $((id))
}
top_window() {
    local id
    id=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep -o '0x[0-9a-fA-F]*' | tail -1)
    [ -n "$id" ] && echo $((id))
}
window_title() { xdotool getwindowname "$1" 2>/dev/null; }
describe_window() {  # window
    [ -n "$1" ] && [ "$1" != 0 ] && echo "\"$(window_title "$1")\"" || echo "no window"
}

# The window manager has made the window the active one and the X server sends it the keys.
has_keyboard() {  # window
    [ "$(active_window)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
on_top() { [ "$(top_window)" = "$1" ]; }
same_screen() { ! differs "$1"; }  # reference screenshot

# ---- The checks ----------------------------------------------------------------------------------

# Right after the program starts, before a project: the main window's title bar and caption,
# a move by the title bar, and Open Project's file dialog.
wm_check_main_window() {
    if frame_extents "$MAIN" && [ "$EXT_T" -ge 10 ]; then
        pass "the main window has a title bar ($EXT_T pixels high)"
    else
        fail "the main window has no title bar (frame extents \"${EXT_L:-} ${EXT_R:-} ${EXT_T:-} ${EXT_B:-}\")"
        return
    fi
    local caption
    caption=$(xprop -id "$MAIN" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')
    [ "$caption" = "Quorvel" ] && pass "the title bar shows the caption \"Quorvel\"" \
        || fail "the title bar's caption is \"$caption\", not \"Quorvel\""
    client_rect "$MAIN"
    local home_x=$GX home_y=$GY
    # Asked to cover the screen, the window starts maximized, so the window manager fits its
    # frame into the screen: a client at the screen's corner would put the title bar above the
    # top edge, out of the mouse's reach.
    frame_rect "$MAIN"
    [ "$FY" -ge 0 ] && [ "$FX" -ge 0 ] && pass "the main window's title bar is on the screen" \
        || fail "the main window's title bar is off the screen (frame at $FX, $FY; client at $GX, $GY)"
    local was_maximized=0
    if maximized "$MAIN"; then
        was_maximized=1
        pass "the main window starts maximized"
        # A maximized window does not move: a double click on its title bar restores it.
        xdotool mousemove $((SCREEN_W / 2)) $((FY + EXT_T / 2)) click --repeat 2 --delay 80 1
        poll 5 not maximized "$MAIN" && pass "a double click on the title bar restores it" \
            || fail "a double click on the title bar did not restore the main window"
        poll 10 still
        frame_rect "$MAIN"
    fi

    # Brought into reach the way the window manager moves windows (the mouse's Alt+drag would
    # also send an Alt key to the program), then dragged by the middle of its title bar.
    local x0=$EXT_L y0=$EXT_T dx=80 dy=60
    if [ "$FY" -lt 0 ] || [ "$FX" -lt 0 ]; then
        xdotool windowmove "$MAIN" "$x0" "$y0"
        poll 5 client_at "$MAIN" "$x0" "$y0" || fail "the window manager did not move the main window to $x0, $y0"
    fi
    client_rect "$MAIN"
    x0=$GX y0=$GY
    local mx=$((SCREEN_W / 2)) my=$((GY - EXT_T / 2)) step
    shot wm-01-title-bar
    xdotool mousemove "$mx" "$my" mousedown 1
    for step in 1 2 3 4; do xdotool mousemove $((mx + step * dx / 4)) $((my + step * dy / 4)); done
    xdotool mouseup 1
    if poll 5 client_at "$MAIN" $((x0 + dx)) $((y0 + dy)); then
        pass "a drag of the title bar by $dx, $dy moved the main window by as much"
    else
        client_rect "$MAIN"
        fail "a drag of the title bar by $dx, $dy from $x0, $y0 left the main window at $GX, $GY"
    fi
    poll 10 still
    shot wm-02-moved
    # The program's own contents moved with it: its menu bar is no longer at the top-left.
    poll 5 differs "$OUT/wm-01-title-bar.png" 200 30 0 $((y0 + dy)) ||
        fail "the main window's contents did not move with it"
    # Back where the program put it, so the rest of the run sees the screen as without a
    # window manager.
    xdotool windowmove "$MAIN" "$home_x" "$home_y"
    poll 5 client_at "$MAIN" "$home_x" "$home_y" || fail "the main window did not go back to $home_x, $home_y"
    if [ "$was_maximized" = 1 ]; then
        frame_rect "$MAIN"
        xdotool mousemove $((SCREEN_W / 2)) $((FY + EXT_T / 2)) click --repeat 2 --delay 80 1
        poll 5 maximized "$MAIN" || fail "a double click on the title bar did not maximize the main window again"
    fi
    poll 10 still

    # Open Project's file dialog, the one dialog there is before a project.
    local dlg
    shot wm-03-before-open
    menu alt+f o
    if dlg=$(wait_window ".*[Oo]pen.*" 10); then
        # Modal to the whole program: a click on the main window must not take the keyboard
        # from it (a file dialog modal to its owner only lost the keys typed next).
        wm_check_dialog "$dlg" "Open Project's file dialog"
        wm_close_dialog "$dlg" "Open Project's file dialog"
        # A key after it reaches the main window: Alt+F opens the File menu.
        if key_changes alt+f; then
            pass "after Open Project's file dialog Alt+F opens the File menu"
        else
            fail "after Open Project's file dialog Alt+F did not open the File menu"
        fi
        shot wm-04-file-menu
        key Escape
        poll 10 differs "$OUT/wm-04-file-menu.png" && poll 10 still || fail "Escape did not close the File menu"
    else
        fail "Open Project opened no file dialog"
    fi
}

# A modal dialog that has just opened: the window manager shows it above the main window,
# active, with the keyboard, over the main window; a click on the main window leaves it so.
wm_check_dialog() {  # dialog what [known: a click on the main window takes the keyboard today]
    local dlg=$1 what=$2 ok=1
    if ! poll 5 has_keyboard "$dlg"; then
        fail "$what: the window manager gave the keyboard to $(describe_window "$(active_window)"), not the dialog"
        ok=0
    fi
    if ! poll 5 on_top "$dlg"; then
        fail "$what: $(describe_window "$(top_window)") is on top, not the dialog"
        ok=0
    fi
    if frame_rect "$dlg"; then
        local dcx=$((FX + FW / 2)) dcy=$((FY + FH / 2))
        frame_rect "$MAIN"
        local mcx=$((FX + FW / 2)) mcy=$((FY + FH / 2))
        local ddx=$((dcx > mcx ? dcx - mcx : mcx - dcx)) ddy=$((dcy > mcy ? dcy - mcy : mcy - dcy))
        if [ -n "$DIALOG_CENTRE_TOLERANCE" ]; then
            if [ "$ddx" -le "$DIALOG_CENTRE_TOLERANCE" ] && [ "$ddy" -le "$DIALOG_CENTRE_TOLERANCE" ]; then
                pass "$what: centred on the main window (off by $ddx, $ddy)"
            else
                fail "$what: centre $dcx, $dcy is $ddx, $ddy from the main window's $mcx, $mcy (more than $DIALOG_CENTRE_TOLERANCE)"
                ok=0
            fi
        elif [ "$dcx" -ge "$FX" ] && [ "$dcx" -lt $((FX + FW)) ] && [ "$dcy" -ge "$FY" ] && [ "$dcy" -lt $((FY + FH)) ]; then
            pass "$what: its centre lies inside the main window"
        else
            fail "$what: centre $dcx, $dcy outside the main window ($FX, $FY, $FW x $FH)"
            ok=0
        fi
    else
        fail "$what: no frame around the dialog"
        ok=0
    fi
    [ "$ok" = 1 ] && pass "$what: on top, with the keyboard, over the main window"
    # Modal: a click on the main window's graph area leaves the dialog on top and with the
    # keyboard (or gives it back at once).
    xdotool mousemove $((SCREEN_W / 8)) $((SCREEN_H / 2)) click 1
    if poll 2 has_keyboard "$dlg" && on_top "$dlg"; then
        pass "$what: a click on the main window leaves the dialog with the keyboard"
    else
        local msg
        msg="$what: a click on the main window gave the keyboard to $(describe_window "$(active_window)"); $(describe_window "$(top_window)") on top"
        if [ "${3:-}" = known ]; then known_fault "$msg"; else fail "$msg"; fi
        # As a user would: a click on the dialog's title bar gives it the keyboard back.
        frame_rect "$dlg" && xdotool mousemove $((FX + FW / 2)) $((FY + EXT_T / 2)) click 1
        poll 5 has_keyboard "$dlg" || fail "$what: a click on its title bar did not give it the keyboard"
    fi
    poll 10 still
}

# Escape closes the dialog and the window manager gives the keyboard back to the main window
# (nobody helps it here, unlike the run without a window manager).
wm_close_dialog() {  # dialog what
    local name
    name=$(window_title "$1")
    key Escape
    poll 10 no_window "$name" || { fail "$2: Escape did not close it"; return 1; }
    if poll 5 has_keyboard "$MAIN"; then
        pass "$2: after Escape the main window has the keyboard again"
    else
        fail "$2: after Escape the keyboard is with $(describe_window "$(active_window)"), not the main window"
        timeout 5 xdotool windowfocus --sync "$MAIN" 2>/dev/null
    fi
    poll 10 still
}

# In a new project, the panes are on the screen (pane_geometry has found them): the Overlays
# pane dragged by its own title bar inside the main window follows the mouse and goes back to
# its place when the button is let go, and its check boxes still take clicks; then a setup
# dialog and a key after it.
wm_check_panes() {
    local bx=$((COLUMN_X + (SCREEN_W - COLUMN_X) / 2)) by=$((CLIENT_TOP + 1 + 9)) step
    local pane_h=$STRIP_H pane_w=$((SCREEN_W - COLUMN_X))
    poll 10 still
    shot wm-10-panes
    xdotool mousemove "$bx" "$by" mousedown 1
    for step in 1 2 3 4 5 6; do xdotool mousemove $((bx - step * 40)) $((by + step * 25)); done
    if poll 5 differs "$OUT/wm-10-panes.png" "$pane_w" "$pane_h" "$COLUMN_X" "$CLIENT_TOP"; then
        pass "the Overlays pane follows its title bar"
    else
        fail "a drag of the Overlays pane's title bar did not move the pane"
    fi
    shot wm-11-pane-dragged
    xdotool mouseup 1
    if poll 5 same_screen "$OUT/wm-10-panes.png"; then
        pass "the dragged pane went back to its place, nothing left behind"
    else
        fail "after the drag the screen is not as before (the pane did not go back?)"
    fi
    # Still usable: its check boxes take clicks.
    click_overlay_box 1 && pass "after the drag the pane's check box takes a click" \
        || fail "after the drag a click on the pane's check box showed nothing"
    shot wm-12-pane-clicked
    click_overlay_box 1 || fail "after the drag a second click on the pane's check box showed nothing"
    ! differs "$OUT/wm-10-panes.png" 20 "$STRIP_H" "$COLUMN_X" "$CLIENT_TOP" ||
        fail "two clicks on the pane's check box did not leave it as it was"

    # Baffle Setup, and Ctrl+P after it: an accelerator of the main window.
    local dlg
    key ctrl+b
    if dlg=$(wait_window "Baffle Setup" 10); then
        wm_check_dialog "$dlg" "Baffle Setup"
        wm_close_dialog "$dlg" "Baffle Setup"
        key ctrl+p
        if dlg=$(wait_window "Polar Directivity Setup" 10); then
            pass "after Baffle Setup Ctrl+P reaches the main window"
            wm_check_dialog "$dlg" "Polar Directivity Setup"
            wm_close_dialog "$dlg" "Polar Directivity Setup"
        else
            fail "after Baffle Setup Ctrl+P opened no Polar Directivity Setup"
        fi
    else
        fail "Ctrl+B opened no Baffle Setup"
    fi
}
