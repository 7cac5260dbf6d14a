#!/bin/bash
# Peak resident memory of texts far past what a QR code holds, against the idle window on Xvfb:
# 100 MB of zeros and 10 MB of letters on the standard input of `vellora --png` and `--copy`, and
# 10 MB of letters pasted with Ctrl+V into the running window's field (offered by xclip).
# Each figure is the peak resident set (VmHWM) over the idle window's resident set (VmRSS).
# Usage: bash bench/input-memory.sh <release build dir>
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh" "$@"
cmd=$build/bin/vellora
need_built "$cmd" "$exe"
need_tools Xvfb xdotool xclip xwininfo /usr/bin/time
mode=bare

kib_of() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

start_display
launch_program || exit 1
sleep 1
idle=$(kib_of "$app" VmRSS)
echo "idle window: $idle KiB resident"

peak_of_command() { # label, input command, vellora arguments...
    local label=$1 input=$2
    shift 2
    bash -c "$input" | (unset DISPLAY; /usr/bin/time -f %M -o "$work/rss" "$cmd" "$@" \
        >/dev/null 2>&1)
    local kib
    kib=$(tail -1 "$work/rss")
    echo "$label: peak $kib KiB, $(ratio "$kib" "$idle") of the idle window"
}
peak_of_command "vellora --png, 100 MB of zeros on standard input" \
    "head -c 100M /dev/zero" --png "$work/o.png"
peak_of_command "vellora --png, 10 MB of letters on standard input" \
    "head -c 10M /dev/zero | tr '\\0' a" --png "$work/o.png"
peak_of_command "vellora --copy, 100 MB of zeros on standard input" "head -c 100M /dev/zero" --copy

# The paste: the field has the focus from the start.
head -c 10M /dev/zero | tr '\0' a >"$work/paste.txt"
xclip -selection clipboard -i "$work/paste.txt"
for _ in $(seq 50); do
    xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q UTF8_STRING && break
    sleep 0.1
done
echo 5 >"/proc/$app/clear_refs" # the peak from here on
before=$(kib_of "$app" VmRSS)
geometry "$win"
xdotool mousemove $((X + 200)) $((Y + 270)) click 1
xdotool key ctrl+v
# Answered once the too-long notice shows.
for _ in $(seq 100); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Toast"' && break
    sleep 0.1
done
peak=$(kib_of "$app" VmHWM)
echo "10 MB paste into the window: peak $peak KiB (from $before), $(ratio "$peak" "$idle") of the idle window"
end_run
