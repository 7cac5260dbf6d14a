#!/bin/bash
# Files dropped on the real program, a native client of headless sway, by another Wayland
# program's drag (wl-drag, through wl_data_device): a folder, a FIFO and an endless device are
# refused and the window goes on; a picture with a percent-encoded path of spaces and Chinese
# letters fills the field with its code; a drag of plain text is refused.
# Usage: WaylandDrop.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
drag=$build/tests/wl-drag
samples=$(cd "$here/../decoder/blackbox" && pwd)
need_built "$exe" "$pointer" "$drag"
need_tools sway swaymsg wtype wl-copy wl-paste python3
mode=sway

# Drags from wl-drag's window, at 1700,100, onto the program's window at $1 $2 and lets go:
# the rest of the arguments are wl-drag's. Sets $taken to wl-drag's outcome.
drag_to() {
    local to_x=$1 to_y=$2
    shift 2
    "$drag" "$@" >"$work/drag.out" 2>&1 &
    local source=$!
    pids+=("$source")
    wait_for 5 grep -q ready "$work/drag.out" && wait_for 5 sh -c 'swaymsg -t get_tree | grep -q wl-drag' ||
        { fail "wl-drag did not show: $(cat "$work/drag.out")"; return 1; }
    sleep 0.2 # its first frame
    "$pointer" move 1760 160 press left sleep 200 move 1700 200 sleep 100 \
        move $((to_x + 20)) $((to_y + 20)) sleep 200 move "$to_x" "$to_y" sleep 300 release left
    wait_for 5 sh -c "! kill -0 $source"
    taken=$(tail -1 "$work/drag.out")
}

start_native 1920x1080 1 'for_window [app_id="wl-drag"] floating enable, move position 1700 100' || exit 1

# Nothing to read in these; a FIFO without a writer would block whoever opens it to wait.
mkfifo "$work/fifo.png"
mkdir "$work/folder.png"
drag_to $((X + 200)) $((Y + 350)) text/uri-list "file://$work/folder.png" "file://$work/fifo.png" \
    "file:///dev/zero"
sleep 3.5 # the notice of the refusal closes itself
kill -0 "$app" 2>/dev/null && pass "a folder, a FIFO and /dev/zero dropped left the window running" ||
    fail "the window ended on a drop of a folder, a FIFO and /dev/zero"

# A path with a space and non-ASCII letters, percent-encoded in the URI as file managers do.
mkdir -p "$work/二维码 files"
cp "$samples/inverted.png" "$work/二维码 files/code.png"
uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' \
    "$work/二维码 files/code.png")"
drag_to $((X + 200)) $((Y + 350)) text/uri-list "# from a file manager" "file:///no/such/file.png" "$uri"
[ "$taken" = taken ] && pass "the window took the drop of files" || fail "the drop of files: $taken"
field_holds "light on dark" && pass "a dropped picture filled the field, after the missing file" ||
    fail "after the drop the field holds '$(wl-paste -n)'"

drag_to $((X + 200)) $((Y + 350)) "text/plain;charset=utf-8" "just text"
[ "$taken" = cancelled ] && pass "a drag of plain text is refused" ||
    fail "a drag of plain text ended: $taken"
field_holds "light on dark" && pass "the refused drag left the field as it was" ||
    fail "after the refused drag the field holds '$(wl-paste -n)'"
end_run
finish
