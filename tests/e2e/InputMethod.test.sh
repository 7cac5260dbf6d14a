#!/bin/bash
# The input method, opened only after the first frame or at the first key, still composes:
# dead keys and Compose sequences give Greek and punctuation, and a Cyrillic key its letter.
# Keys are pressed as soon as the window is on the screen. Usage: InputMethod.test.sh <build dir>
set -u

build=${1:?usage: InputMethod.test.sh <build dir>}
exe=$build/app/vellora
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$exe" ]; then
    echo "skipped: $exe has not been built"
    exit 0
fi
for tool in Xvfb xdpyinfo xdotool xclip openbox; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

source "$here/lib.sh"

# The Compose table of the UTF-8 locales, whatever the machine's locale is.
export LANG=C.UTF-8 LC_ALL=C.UTF-8

run_mode() {
    mode=$1
    start_display
    [ "$mode" = openbox ] && start_openbox
    "$exe" >"$work/$mode.out" 2>"$work/$mode.err" &
    app=$!
    pids+=("$app")
    if ! win=$(find_main_window); then
        fail "the main window did not appear"
        cat "$work/$mode.err"
        end_run
        return
    fi
    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    xdotool key --delay 150 dead_acute Greek_alpha Multi_key minus minus minus Cyrillic_ya
    sleep 0.3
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
