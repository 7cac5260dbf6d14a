#!/bin/bash
# The primary selection with another program (xclip), with and without openbox: a selection in
# the field is offered, an emptied one withdrawn, and a middle click pastes another program's.
# Usage: Primary.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xclip openbox xlogo

# Waits until the primary selection reads $1 (or, with $1 empty, until nobody offers it).
primary_reads() {
    local got
    for _ in $(seq 50); do
        got=$(xclip -o -selection primary 2>/dev/null) || got=
        [ "$got" = "$1" ] && return 0
        sleep 0.1
    done
    echo "primary selection reads '$got'" >&2
    return 1
}

run_mode() {
    mode=$1
    start_desktop
    start_program || { end_run; return; }
    geometry "$win"
    local field_x=$((X + 200)) field_y=$((Y + 270))
    xdotool mousemove "$field_x" "$field_y" click 1 type "line one"
    xdotool key ctrl+a
    primary_reads "line one" && pass "a selection in the field is the primary selection" ||
        fail "the field's selection is not offered as PRIMARY"
    xdotool key End # the caret moves: the selection is empty
    primary_reads "" && pass "an emptied selection is withdrawn" ||
        fail "PRIMARY still offered after the selection was emptied"

    printf 'from\nxclip' | xclip -i -selection primary -quiet >/dev/null 2>&1 &
    pids+=("$!")
    primary_reads $'from\nxclip' || fail "xclip did not take PRIMARY"
    xdotool key ctrl+End
    xdotool mousemove "$field_x" "$field_y" click 2
    # Copy the field with "复制文本" and read it back.
    xdotool mousemove $((X + 154)) $((Y + 493)) click 1
    local copied
    for _ in $(seq 50); do
        copied=$(xclip -o -selection clipboard 2>/dev/null)
        [ "$copied" = $'line onefrom\nxclip' ] && break
        sleep 0.1
    done
    [ "$copied" = $'line onefrom\nxclip' ] &&
        pass "a middle click pastes another program's selection, its lines kept" ||
        fail "after the middle click the field holds '$copied'"
    end_run
}

run_mode bare
run_mode openbox

finish
