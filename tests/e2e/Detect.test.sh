#!/bin/bash
# Screen detection with the real program and the real decoder on Xvfb, without a window manager
# and under openbox: with the tool's own code on the screen and another program's code beside
# it, "detect_qrcode" takes the other one (the main window is gone from the screen while the
# decoder looks), puts it into the field and the copy button hands it to another program's
# clipboard read.
# Usage: Detect.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe" "$build/app/Dornick"
need_tools Xvfb xdpyinfo xdotool xclip display qrencode openbox

# The other program shows its code at the left edge, where the main window does not reach; the
# tool's own code is a text typed into the field and built when the focus leaves it. The window
# leaves the screen while the decoder looks and comes back with the field filled; "copy" (the
# command buttons stand at the foot of the field) is clicked until the clipboard shows the
# field's text, so that a slow decoder only makes the wait longer.
# What a failure report needs: the window's place and map state, the focus, what the program said.
state() {
    echo "window $(xwininfo -id "$win" 2>/dev/null | grep -E 'Absolute|Width|Height|Map State' |
        tr -s ' \n' ' '), focus on $(xdotool getwindowfocus 2>/dev/null), program stderr:" \
        "$(head -c 2000 "$work/$mode.err")"
}

run_mode() {
    mode=$1
    start_desktop
    display -geometry +0+0 "$work/other.png" >/dev/null 2>&1 &
    pids+=("$!")
    for _ in $(seq 100); do
        xdotool search --onlyvisible --class display >/dev/null 2>&1 && break
        sleep 0.1
    done

    start_program || { end_run; return; }
    geometry "$win"
    # Keys go where the focus is: the window has it once it is up (a manager hands it over).
    local _
    for _ in $(seq 100); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$win" ] && break
        sleep 0.1
    done
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    xdotool type --delay 80 "own text"
    xdotool key Tab
    # The field holds the text once "copy" hands it over; the picture is built by then too.
    copy_until "own text" 50 || { fail "the typed text did not reach the field: $(state)"; end_run; return; }

    xdotool mousemove $((X + 62)) $((Y + 492)) click 1
    local copied=
    for _ in $(seq 100); do
        if xwininfo -id "$win" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            geometry "$win"
            xdotool mousemove $((X + 152)) $((Y + 492)) click 1
            copied=$(xclip -o -selection clipboard 2>/dev/null)
            [ "$copied" = "$expected" ] && break
        fi
        sleep 0.2
    done
    [ "$copied" = "$expected" ] &&
        pass "detection took the other program's code, not the tool's own" ||
        fail "the field holds '$copied' after detection: $(state)"

    xdotool key Escape
    wait_for_program_exit
    [ "$program_exit" = 0 ] && pass "Escape ended the program with 0" ||
        fail "exit code '${program_exit:-still running}'"
    end_run
}

expected="the other code 你好"
qrencode -s 6 -m 4 -o "$work/other.png" "$expected"
run_mode bare
run_mode openbox

finish
