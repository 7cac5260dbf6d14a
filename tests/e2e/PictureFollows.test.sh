#!/bin/bash
# The picture on the screen follows the field while the user types, read from screenshots by
# zbarimg: the typed text within half a second of the last key with the field still focused,
# and no earlier text once the field is emptied or holds more than a code can carry.
# Usage: PictureFollows.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xclip import zbarimg

# The code of a screenshot of the window, or nothing.
shown_code() {
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/shot.png"
    zbarimg --raw -q -Sbinary "$work/shot.png" 2>/dev/null
}

# Screenshots, one after the other, for $2 milliseconds from now; fails when one reads $1.
never_shows() {
    local end=$(($(date +%s%N) + $2 * 1000000)) shots=0
    while [ "$(date +%s%N)" -lt "$end" ] || [ "$shots" -lt 3 ]; do
        shots=$((shots + 1))
        if [ "$(shown_code)" = "$1" ]; then
            echo "screenshot $shots reads '$1'"
            return 1
        fi
    done
}

# Waits until the primary selection reads $1 (nothing: until no one owns it), so that the
# program has taken the keys before; the field owns it while it has a selection.
wait_primary() {
    local _
    for _ in $(seq 100); do
        [ "$(xclip -o -selection primary 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the primary selection never read '$1'"
    return 1
}

# Selects the whole field and presses $1 over it; returns once the field has let its selection
# go, and one repaint later.
replace_all() {
    xdotool key ctrl+a
    wait_primary "$2" || return 1
    xdotool key "$1"
    wait_primary "" || return 1
    sleep 0.1
}

run_mode() {
    mode=$1
    start_desktop
    start_program || { end_run; return; }
    geometry "$win"

    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    wait_until 5 focused "$win"
    # The screenshot is taken within half a second of the last key: import itself takes a while.
    xdotool type --delay 40 'typed, not left'
    sleep 0.35
    local shown
    shown=$(shown_code)
    [ "$shown" = 'typed, not left' ] && pass "the picture reads the typed text 0.35 s after the last key" ||
        fail "0.35 s after the last key the picture reads '$shown'"
    # The field kept the keyboard: the next key goes on the same text.
    xdotool type '!'
    sleep 0.35
    shown=$(shown_code)
    [ "$shown" = 'typed, not left!' ] && pass "the field kept the focus and the picture followed" ||
        fail "after one more key the picture reads '$shown'"

    replace_all BackSpace 'typed, not left!' || { end_run; return; }
    never_shows 'typed, not left!' 800 && pass "no screenshot of the emptied field reads the old text" ||
        fail "the emptied field still shows the old code"

    xdotool type --delay 40 'old text'
    sleep 0.45
    [ "$(shown_code)" = 'old text' ] || fail "the picture does not read 'old text'"
    head -c 3000 /dev/zero | tr '\0' a | xclip -selection clipboard
    replace_all ctrl+v 'old text' || { end_run; return; }
    never_shows 'old text' 800 && pass "no screenshot of a text over capacity reads the old text" ||
        fail "a text over capacity still shows the old code"

    end_run
}

run_mode bare
run_mode openbox

finish
