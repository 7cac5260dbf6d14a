#!/bin/bash
# Codes from pictures given to the real program on Xvfb: an image file dropped on the main window
# by another program (XDND) and an image pasted into the field with Ctrl+V each put the picture's
# code into the field, which the copy button then hands to another program's clipboard read.
# A folder, a FIFO and an endless device dropped first are refused, and the window goes on.
# Usage: ImageInput.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
drop=$build/tests/xdnd-drop
samples=$(cd "$here/../decoder/blackbox" && pwd)
need_built "$exe" "$drop"

# True once the field holds $1, as the copy button hands it out; sets $got to what it holds.
field_holds() {
    geometry "$win"
    xdotool mousemove $((X + 152)) $((Y + 492)) click 1
    for _ in $(seq 50); do
        got=$(xclip -o -selection clipboard 2>/dev/null)
        [ "$got" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

for mode in bare openbox; do
    start_desktop
    start_program || { end_run; continue; }

    # Nothing to read in these; a FIFO without a writer would block whoever opens it to wait.
    rm -rf "$work/fifo.png" "$work/folder.png"
    mkfifo "$work/fifo.png"
    mkdir "$work/folder.png"
    "$drop" "$win" "file://$work/folder.png" "file://$work/fifo.png" "file:///dev/zero"
    # Its notice closes itself after three seconds; the checks below click where it may show.
    sleep 3.5
    kill -0 "$app" 2>/dev/null && pass "a folder, a FIFO and /dev/zero dropped left the window running" ||
        fail "the window ended on a drop of a folder, a FIFO and /dev/zero"

    # A path with a space and non-ASCII letters, percent-encoded in the URI as file managers do.
    mkdir -p "$work/二维码 files"
    cp "$samples/inverted.png" "$work/二维码 files/code.png"
    uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' \
        "$work/二维码 files/code.png")"
    "$drop" "$win" "file:///no/such/file.png" "$uri"
    [ $? -eq 0 ] && pass "the window took the drop" || fail "the drop was refused"
    field_holds "light on dark" && pass "a dropped picture filled the field, after the special files" ||
        fail "after the drop the field holds '$got'"

    xclip -selection clipboard -t image/png -i "$samples/two-codes.png"
    # xclip goes on in the background: the paste waits until it owns the clipboard.
    for _ in $(seq 50); do
        xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx 'image/png' && break
        sleep 0.1
    done
    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1 key ctrl+v
    field_holds "the larger code" && pass "a pasted image filled the field" ||
        fail "after the paste the field holds '$got'"
    end_run
done

[ "$failures" -eq 0 ] && echo "all checks passed" || exit 1
