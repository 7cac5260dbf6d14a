#!/bin/bash
# The real program in the user's language: the English catalog of the build tree with
# LANGUAGE=en (the save dialog's title, zenity's window, is English; screenshots at both scales
# are kept in <build dir>/screens for a look), and the program's own Chinese texts with C and
# with a Chinese locale.
# Usage: Language.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool import zenity

screens=$build/screens
mkdir -p "$screens"

# $1: the environment's words ("LANGUAGE=en"), $2: the save dialog's title for it, $3: the scale.
run_language() {
    mode="$1 scale $3"
    start_display 1920x1200
    (cd "$work" && exec env $1 GDK_SCALE=$3 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent \
        NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory "$exe" >"$work/out" 2>"$work/err") &
    app=$!
    pids+=("$app")
    win=$(find_main_window) && wait_painted || { fail "the main window did not appear"; end_run; return; }
    geometry "$win"
    local name=${1//[^A-Za-z0-9_]/-}-scale$3
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$screens/Language-$name.png"

    # The field, one character, then "save_img" (the last command button, in units).
    local s=$3
    xdotool mousemove $((X + 200 * s)) $((Y + 270 * s)) click 1
    xdotool type x
    xdotool mousemove $((X + 336 * s)) $((Y + 492 * s)) click 1
    local dialog=
    for _ in $(seq 150); do
        dialog=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] && pass "the save dialog is titled '$2'" ||
        fail "no save dialog titled '$2': $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    end_run
}

run_language "LANGUAGE=en" "Save to" 1
run_language "LANGUAGE=en" "Save to" 2
run_language "LANG=C" "保存到" 1
run_language "LANG=zh_CN.UTF-8" "保存到" 1
run_language "LANGUAGE=zh_CN:en" "保存到" 1

finish
