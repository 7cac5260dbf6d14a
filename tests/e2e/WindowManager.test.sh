#!/bin/bash
# The main window with the desktop around it, without a window manager and under openbox: the
# first mapped frame at its centred place, the minimum size, moves and sizes from outside,
# caption double clicks, the startup sequence and a window destroyed from outside.
# Usage: WindowManager.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xprop xwininfo xev openbox

starts=20

click_at() { xdotool mousemove "$1" "$2" click 1; }
# Centre of the maximise button (the second from the right, 35 wide, 5-pixel inset and frame).
max_button() { echo "$((X + WIDTH - 6 - 35 * 2 + 17)) $((Y + 18))"; }

# "X Y" of the first large window that the root saw mapped (ours, or the manager's frame
# around it), read from xev's log of the root's substructure.
first_large_map() {
    awk '
        /window 0x[0-9a-f]+, \(-?[0-9]+,-?[0-9]+\), width/ {
            match($0, /window 0x[0-9a-f]+, \(-?[0-9]+,-?[0-9]+\), width [0-9]+, height [0-9]+/)
            split(substr($0, RSTART, RLENGTH), f, /[ ,()]+/)
            pos[f[2]] = f[3] " " f[4]; w[f[2]] = f[6]; h[f[2]] = f[8]
        }
        /^MapNotify/ { mapping = 1; next }
        mapping && /window 0x/ {
            mapping = 0
            match($0, /window 0x[0-9a-f]+/); id = substr($0, RSTART + 7, RLENGTH - 7)
            if (w[id] >= 800 && h[id] >= 500) { print pos[id]; exit }
        }' "$1"
}

# Each start maps the window once, at the centre of the work area; a window destroyed from
# outside ends the program with exit code 0.
starts_and_outside_destroy() {
    local workX workY workW workH
    read -r workX workY workW workH <<<"$(work_area)"
    local cx=$((workX + (workW - 860) / 2)) cy=$((workY + (workH - 560) / 2))
    local misplaced=0 bad_exit=0 i
    for ((i = 1; i <= starts; i++)); do
        xev -root -event substructure >"$work/xev.log" 2>&1 &
        local xev=$!
        sleep 0.2
        start_program || return
        geometry "$win"
        end_processes "$xev"
        local mapped
        mapped=$(first_large_map "$work/xev.log")
        if [ "$mapped" != "$cx $cy" ] || [ "$X $Y" != "$cx $cy" ]; then
            misplaced=$((misplaced + 1))
            echo "  start $i: first mapped at '${mapped}', now at $X,$Y, centre $cx,$cy"
        fi
        xdotool windowclose "$win"
        wait_for_program_exit
        if [ "$program_exit" != 0 ]; then
            bad_exit=$((bad_exit + 1))
            echo "  start $i: exit code '${program_exit:-still running}' after an outside destroy"
            end_processes "$app"
        fi
    done
    [ "$misplaced" = 0 ] && pass "$starts starts: the first mapped frame was at the centre $cx,$cy" ||
        fail "$misplaced of $starts starts mapped the window elsewhere first"
    [ "$bad_exit" = 0 ] && pass "$starts outside destroys ended the program with exit code 0" ||
        fail "$bad_exit of $starts outside destroys left a wrong exit code"
}

minimum_size() {
    if xprop -id "$win" WM_NORMAL_HINTS | grep -q 'minimum size: 860 by 560'; then
        pass "WM_NORMAL_HINTS carries the minimum 860x560"
    else
        fail "no minimum size in $(xprop -id "$win" WM_NORMAL_HINTS | tr '\n' ' ')"
    fi
    xdotool windowsize "$win" 554 342
    sleep 0.5
    if wait_geometry '[ $WIDTH = 860 ] && [ $HEIGHT = 560 ]'; then
        pass "an outside resize to 554x342 left the window at its minimum 860x560"
    else
        fail "after an outside resize to 554x342 the window is ${WIDTH}x$HEIGHT"
    fi
}

# After an outside move a click lands on the button drawn there: the maximise button fills the
# work area, and restores to the moved place.
outside_move_then_click() {
    local workX workY workW workH
    read -r workX workY workW workH <<<"$(work_area)"
    xdotool windowmove "$win" 60 40
    if ! wait_geometry '[ $X = 60 ] && [ $Y = 40 ]'; then
        fail "an outside move to 60,40 left the window at $X,$Y"
        return
    fi
    # shellcheck disable=SC2046
    click_at $(max_button)
    if wait_geometry "[ \$WIDTH = $workW ] && [ \$HEIGHT = $workH ]"; then
        pass "after an outside move the maximise button was hit"
    else
        fail "after an outside move a click on the maximise button left ${WIDTH}x$HEIGHT at $X,$Y"
    fi
    # shellcheck disable=SC2046
    click_at $(max_button)
    wait_geometry '[ $X = 60 ] && [ $Y = 40 ] && [ $WIDTH = 860 ]' &&
        pass "restored to the moved place 60,40" ||
        fail "restored to ${WIDTH}x$HEIGHT at $X,$Y, not 860x560 at 60,40"
}

double_click_caption() {
    xdotool mousemove $((X + 200)) $((Y + 15)) click --repeat 2 --delay 80 1
}

caption_double_click() {
    local workX workY workW workH
    read -r workX workY workW workH <<<"$(work_area)"
    geometry "$win"
    local x0=$X y0=$Y
    double_click_caption
    if wait_geometry "[ \$X = $workX ] && [ \$Y = $workY ] && [ \$WIDTH = $workW ] && [ \$HEIGHT = $workH ]"; then
        pass "a caption double click maximised to the work area"
    else
        fail "after a caption double click the window is ${WIDTH}x$HEIGHT at $X,$Y"
    fi
    if [ "$mode" = openbox ]; then
        xprop -id "$win" _NET_WM_STATE | grep -q MAXIMIZED_HORZ &&
            pass "the manager knows the window is maximised" ||
            fail "_NET_WM_STATE lacks the maximised states: $(xprop -id "$win" _NET_WM_STATE)"
    fi
    double_click_caption
    if wait_geometry "[ \$X = $x0 ] && [ \$Y = $y0 ] && [ \$WIDTH = 860 ] && [ \$HEIGHT = 560 ]"; then
        pass "a second caption double click restored 860x560 at $x0,$y0"
    else
        fail "after a second caption double click the window is ${WIDTH}x$HEIGHT at $X,$Y"
    fi
}

startup_sequence() {
    xev -root -event property >"$work/startup.log" 2>&1 &
    local xev=$!
    # It listens once a property set on the root shows in its log.
    xev_listens() {
        xprop -root -f _VELLORA_PROBE 8s -set _VELLORA_PROBE 1
        grep -q _VELLORA_PROBE "$work/startup.log"
    }
    wait_until 5 xev_listens
    DESKTOP_STARTUP_ID="vellora-test_TIME42" start_program || return
    end_processes "$xev"
    xprop -id "$win" _NET_STARTUP_ID | grep -q '"vellora-test_TIME42"' &&
        pass "the window carries the launcher's startup id" ||
        fail "no _NET_STARTUP_ID: $(xprop -id "$win" _NET_STARTUP_ID)"
    grep -q _NET_STARTUP_INFO_BEGIN "$work/startup.log" &&
        pass "the startup sequence was ended when the window mapped" ||
        fail "no _NET_STARTUP_INFO message reached the root"
    xdotool windowclose "$win"
    wait_for_program_exit
}

run_mode() {
    mode=$1
    start_desktop
    starts_and_outside_destroy
    start_program || { end_run; return; }
    minimum_size
    caption_double_click
    outside_move_then_click
    xdotool windowclose "$win"
    wait_for_program_exit
    startup_sequence
    end_run
}

run_mode bare
run_mode openbox

finish
