#!/bin/bash
# A copy outlives the window, on Xvfb without a clipboard manager: after the text or the picture
# was copied and the window closed, other programs still read the text, the PNG and the BMP; the
# process that serves them ends once another program copies, or once the display goes away.
# Usage: ClipboardAfterExit.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdotool xclip zbarimg identify

mode=bare

# The program's process that serves this display's clipboard, once the window has gone.
server_of_display() {
    local pid
    for pid in $(pgrep -x vellora); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" &&
            { echo "$pid"; return 0; }
    done
    return 1
}

# Copies with the button at $1 (x within the window), closes the window with Escape and waits
# for the program to end; sets $server.
copy_and_close() {
    start_program || return 1
    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    sleep 0.2
    xdotool type --delay 30 "$text"
    xdotool mousemove $((X + $1)) $((Y + 493)) click 1
    sleep 1
    xdotool key Escape
    wait_for_program_exit
    [ "$program_exit" = 0 ] && pass "the window closed with exit code 0" ||
        fail "the window's program ended with '$program_exit'"
    server=$(server_of_display) || server=
}

ended_within() {
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

text="outlives the window $$"
start_display
copy_and_close 154 || exit 1
[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$text" ] &&
    pass "the copied text is read after the window has gone" ||
    fail "after the window has gone the clipboard holds '$(xclip -o -selection clipboard 2>&1)'"
if [ -n "$server" ]; then
    echo other | xclip -i -selection clipboard
    ended_within "$server" && pass "the serving process ended once another program copied" ||
        fail "the serving process $server still runs after another program copied"
else
    fail "no process serves the clipboard"
fi
end_run

start_display
copy_and_close 246 || exit 1
xclip -o -selection clipboard -t image/png >"$work/clip.png" 2>/dev/null
[ "$(zbarimg --raw -q -Sbinary "$work/clip.png" 2>/dev/null)" = "$text" ] &&
    pass "the copied picture is read as PNG after the window has gone" ||
    fail "after the window has gone the clipboard's PNG is '$(identify "$work/clip.png" 2>&1)'"
xclip -o -selection clipboard -t image/bmp >"$work/clip.bmp" 2>/dev/null
[[ "$(identify -format '%m %w %h' "$work/clip.bmp" 2>/dev/null)" = BMP*" 500 500" ]] &&
    pass "and as BMP" || fail "the clipboard's BMP is '$(identify "$work/clip.bmp" 2>&1)'"
if [ -n "$server" ]; then
    # The display goes away: nothing is left to serve.
    end_processes "${pids[0]}"
    ended_within "$server" && pass "the serving process ended with the display" ||
        fail "the serving process $server still runs without its display"
else
    fail "no process serves the clipboard"
fi
end_run
finish
