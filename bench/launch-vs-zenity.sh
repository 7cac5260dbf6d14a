#!/bin/bash
# Launch to the first painted frame, and memory (PSS) of the open window after a build, of the
# tool against `zenity --info`, on Xvfb without a window manager and under openbox. Rounds
# alternate the two programs; each ratio is of the medians of one run.
# Usage: bench/launch-vs-zenity.sh <release build dir> [rounds]
set -u
build=${1:?usage: launch-vs-zenity.sh <release build dir> [rounds]}
rounds=${2:-15}
# The command the desktop entry runs: it replaces itself with the program in libexec/vellora.
exe=$build/bin/vellora
probe=$build/bench/FirstFrameProbe
for tool in Xvfb xdotool zenity openbox "$exe" "$probe"; do
    command -v "$tool" >/dev/null || { echo "missing: $tool"; exit 1; }
done

source "$(dirname "$0")/lib.sh"
# Processes other than the measured one and the manager started here that map pango: PSS splits
# shared pages between their users, so the figure of an idle machine is higher.
others_with_pango() {
    local maps pid count=0
    for maps in /proc/[0-9]*/maps; do
        pid=${maps#/proc/}
        pid=${pid%/maps}
        [[ " $1 ${pids[*]} " == *" $pid "* ]] && continue
        grep -qs libpango-1.0 "$maps" && count=$((count + 1))
    done
    echo "$count"
}

start_display() {
    : >"$work/display"
    # -noreset: a server that resets when its last client leaves makes the next start slower.
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" \
        >/dev/null 2>&1 &
    pids+=("$!")
    for _ in $(seq 100); do
        [ -s "$work/display" ] && export DISPLAY=":$(head -1 "$work/display")" &&
            xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "no display"
    exit 1
}

# Prints the milliseconds to the first frame, and leaves "pid window" in $work/started.
launch() {
    local out
    out=$("$probe" "$@") || return 1
    echo "${out#* }" >"$work/started"
    echo "${out%% *}"
}

stop_started() {
    local pid
    read -r pid _ <"$work/started"
    kill "$pid" 2>/dev/null
    while kill -0 "$pid" 2>/dev/null; do sleep 0.02; done
}

run_mode() {
    local mode=$1
    start_display
    if [ "$mode" = openbox ]; then
        openbox >/dev/null 2>&1 &
        pids+=("$!")
        # Managing once it owns the manager selection of the screen.
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
            sleep 0.1
        done
    fi
    : >"$work/ours"
    : >"$work/peer"
    for _ in $(seq "$rounds"); do
        launch "$exe" >>"$work/ours" && stop_started
        launch zenity --info --text=Vellora >>"$work/peer" && stop_started
    done
    local ours peer
    ours=$(median <"$work/ours")
    peer=$(median <"$work/peer")
    printf '%-44s %9s ms | %-36s %9s ms | ratio %6.2f (goal <= 0.25)\n' \
        "launch to first frame [$mode]" "$ours" "zenity --info" "$peer" \
        "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print a / b }')"

    # Memory: the tool after it built a picture of typed text, zenity with its window open.
    local pid win x y
    launch "$exe" >/dev/null
    read -r pid win <"$work/started"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    xdotool type "Vellora 二维码"
    xdotool mousemove $((X + 154)) $((Y + 493)) click 1 # copy_text: the field loses the focus
    sleep 1
    ours=$(pss_kb "$pid")
    local sharing
    sharing=$(others_with_pango "$pid")
    stop_started
    launch zenity --info --text=Vellora >/dev/null
    read -r pid _ <"$work/started"
    sleep 1
    peer=$(pss_kb "$pid")
    stop_started
    printf '%-44s %9s kB | %-36s %9s kB | ratio %6.2f (goal <= 0.25)\n' \
        "PSS after a build [$mode]" "$ours" "zenity --info" "$peer" \
        "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print a / b }')"
    [ "$sharing" -gt 0 ] &&
        echo "  ($sharing other processes mapped pango: not an idle machine, PSS reads low)"
    cleanup
    pids=()
    work=$(mktemp -d)
}

run_mode bare
run_mode openbox
