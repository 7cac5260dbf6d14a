#!/bin/bash
# Launch until the window is mapped, and memory (PSS) of the open window after a build, of the
# tool as a native Wayland client against `zenity --info` (GTK, native too), on the same headless
# sway. Rounds alternate the two programs; each ratio is of the medians of one run.
# Usage: bench/wayland-launch-vs-zenity.sh <release build dir> <test build dir> [rounds]
# (the test build holds wl-pointer, which drives the tool's window)
set -u
build=${1:?usage: wayland-launch-vs-zenity.sh <release build dir> <test build dir> [rounds]}
tests=${2:?usage: wayland-launch-vs-zenity.sh <release build dir> <test build dir> [rounds]}
rounds=${3:-15}
exe=$build/bin/vellora
pointer=$tests/tests/wl-pointer
for tool in sway swaymsg zenity wtype python3 "$exe" "$pointer"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/../tests/e2e/wayland-rig.sh"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Whether sway shows a window of process $1: it lists a view once the view is mapped.
mapped() { swaymsg -t get_tree | grep -q "\"pid\": $1,"; }

# Prints the milliseconds until the window is mapped and leaves the process id in $started.
launch() {
    local start
    start=$(now_ms)
    "$@" >/dev/null 2>&1 &
    started=$!
    until mapped "$started"; do
        kill -0 "$started" 2>/dev/null || return 1
    done
    echo $(($(now_ms) - start))
}
stop_started() {
    kill "$started" 2>/dev/null
    wait "$started" 2>/dev/null
}

start_sway_with "output HEADLESS-1 mode 1920x1080 position 0 0
xwayland disable
for_window [app_id=\"vellora\"] floating enable"
"$pointer" hold &
pids+=("$!")
sleep 0.5
: >"$work/ours"
: >"$work/peer"
for _ in $(seq "$rounds"); do
    launch "$exe" >>"$work/ours" && stop_started
    launch zenity --info --text=Vellora >>"$work/peer" && stop_started
done
ours=$(median <"$work/ours")
peer=$(median <"$work/peer")
printf '%-44s %9s ms | %-36s %9s ms | ratio %6.2f\n' "launch until mapped [sway]" "$ours" \
    "zenity --info" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print a / b }')"

# Memory: the tool after it built a picture of typed text, zenity with its window open.
launch "$exe" >/dev/null
sleep 0.5
"$pointer" move 725 526 click left
wtype "Vellora 二维码"
"$pointer" move 683 750 click left # copy_text: the field loses the focus
sleep 1
ours=$(pss_kb "$started")
stop_started
launch zenity --info --text=Vellora >/dev/null
sleep 1
peer=$(pss_kb "$started")
stop_started
printf '%-44s %9s kB | %-36s %9s kB | ratio %6.2f\n' "PSS after a build [sway]" "$ours" \
    "zenity --info" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print a / b }')"
