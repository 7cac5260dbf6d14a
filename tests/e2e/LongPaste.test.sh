#!/bin/bash
# A paste far past what a code holds, with the real program on Xvfb: xclip offers 10 MB of
# letters (in pieces, INCR). Ctrl+V says the text is too long, the window's memory stays within a
# few MB of what it held before, and a short text pasted right after, while the long text's owner
# still runs, comes in alone and whole.
# Usage: LongPaste.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdotool xclip xwininfo

mode=bare
# Above the memory the window held before the paste (10 MB of text would take 20 MB for each
# copy); a sanitizer build keeps no freed block back, so that the figure is the program's own.
allowed_kib=$((12 * 1024))
export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0"

kib_of() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
offers() { xclip -o -selection clipboard 2>/dev/null | head -c ${#1} | grep -qx -- "$1"; }
notice_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Toast"'; }

start_display
start_program || finish
geometry "$win"
xdotool mousemove $((X + 200)) $((Y + 270)) click 1

head -c 10M /dev/zero | tr '\0' a >"$work/long.txt"
xclip -quiet -selection clipboard -i "$work/long.txt" >/dev/null 2>&1 &
pids+=("$!")
wait_until 10 offers aaaa || fail "xclip did not offer the long text"
wait_until 10 notices_closed
echo 5 >"/proc/$app/clear_refs" # the peak from here on
before=$(kib_of "$app" VmRSS)
xdotool key ctrl+v
wait_until 10 notice_shown && pass "the long paste is answered with a notice" ||
    fail "no notice answered the long paste"
peak=$(kib_of "$app" VmHWM)
[ $((peak - before)) -le "$allowed_kib" ] &&
    pass "the long paste took $((peak - before)) KiB above the $before KiB before it" ||
    fail "the long paste took $((peak - before)) KiB above the $before KiB before it"

printf 'after the long one' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
pids+=("$!")
wait_until 10 offers 'after the long one' || fail "xclip did not offer the short text"
# A key typed after it tells the field's text from the clipboard's.
xdotool key ctrl+v type '!'
copy_until 'after the long one!' 25 && pass "the next paste puts its text alone in the field" ||
    fail "after the next paste the field holds '$(xclip -o -selection clipboard 2>/dev/null | head -c 80)'"
kill -0 "$app" 2>/dev/null && pass "the window runs on" || fail "the window died"
end_run
finish
