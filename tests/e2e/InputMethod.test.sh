#!/bin/bash
# The input method, opened only after the first frame or at the first key, still composes:
# dead keys and Compose sequences give Greek and punctuation, and a Cyrillic key its letter.
# Keys are pressed as soon as the window is on the screen. Usage: InputMethod.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xclip openbox

# The Compose table of the UTF-8 locales, whatever the machine's locale is.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

run_mode() {
    mode=$1
    start_desktop
    launch_program || { end_run; return; }
    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    xdotool key --delay 150 dead_acute Greek_alpha Multi_key minus minus minus Cyrillic_ya
    # "copy_text" puts the field's text on the clipboard.
    xdotool mousemove $((X + 154)) $((Y + 493)) click 1
    local copied=
    for _ in $(seq 50); do
        copied=$(xclip -o -selection clipboard 2>/dev/null) && [ -n "$copied" ] && break
        sleep 0.1
    done
    [ "$copied" = "ά—я" ] && pass "composed 'ά—я' in the field" ||
        fail "the field holds '$copied', wanted 'ά—я'"
    end_run
}

run_mode bare
run_mode openbox

finish
