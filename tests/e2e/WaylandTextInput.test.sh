#!/bin/bash
# An input method composes in the field of the real program, a native client of headless sway,
# through text-input-v3 (wl-input-method, on sway's input-method-v2): the composed text shows in
# a box over the field and is not yet in it; the committed Chinese text reaches the field at the
# caret and the box goes; the compositor is told where the field is.
# Usage: WaylandTextInput.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
method=$build/tests/wl-input-method
need_built "$exe" "$pointer" "$method"
need_tools sway swaymsg grim wtype wl-copy wl-paste python3 convert
mode=sway

# The input method reads its lines from a FIFO held open here; sway starts it before the program.
mkfifo "$work/method.in"
exec 7<>"$work/method.in"
start_native 1920x1080 1 "exec $method <$work/method.in >$work/method.out 2>&1" || exit 1
send() { echo "$*" >&7; }

wait_for 5 grep -q '^active' "$work/method.out" && pass "the input method is active for the window" ||
    { fail "the input method was not activated: $(cat "$work/method.out")"; finish; }
grep -q 'set_cursor_rectangle([0-9]*, [0-9]*, [1-9][0-9]*, [1-9][0-9]*)' "$work/wayland.log" &&
    pass "the compositor is told where the field is" || fail "no rectangle of the field was told"

field
key "ab"
# The box of the composed text stands over the lower left of the field, inside its border.
box="$((X + 26)),$((Y + 432)) 150x26"
grim -g "$box" "$work/no-preedit.png"
send preedit zhongwen
preedit_shown() {
    grim -g "$box" "$work/preedit.png" && [ "$(differing "$work/preedit.png" "$work/no-preedit.png")" -gt 100 ]
}
wait_for 5 preedit_shown && pass "the composed text shows over the field" ||
    fail "nothing of the composed text shows"
field_holds ab && pass "the composed text is not in the field yet" ||
    fail "while composing the field holds '$(wl-paste -n)'"

field
key -k End
send commit 中文输入
field_holds "ab中文输入" && pass "the committed Chinese text reaches the field" ||
    fail "after the commit the field holds '$(wl-paste -n)'"
grim -g "$box" "$work/after.png"
[ "$(differing "$work/after.png" "$work/no-preedit.png")" -lt 20 ] && pass "the box of the composed text went" ||
    fail "the box of the composed text stays after the commit"
end_run
finish
