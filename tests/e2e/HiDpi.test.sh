#!/bin/bash
# The real program on a desktop of 192 dpi, told by Xft.dpi in the resource database or by
# GDK_SCALE=2, on Xvfb without a window manager and under openbox: the window is twice its size
# on the screen and centred, its notice and its menu too; clicks land on their buttons; the
# picture on the screen and the copied PNG, still 500 x 500, decode to the text; the close
# button ends the program with 0. A run at 96 dpi gives the sizes to compare with.
# Usage: HiDpi.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xclip xprop xrdb xwininfo import identify zbarimg openbox

scale=1
# The screen point of a point of the main window given in the program's units.
unit_x() { echo $((X + $1 * scale + scale / 2)); }
unit_y() { echo $((Y + $1 * scale + scale / 2)); }
click_units() { xdotool mousemove "$(unit_x "$1")" "$(unit_y "$2")" click "${3:-1}"; }

# The first viewable window of ours whose name or type xprop prints as $1.
window_of() {
    local id
    for id in $(xdotool search --onlyvisible --classname '^vellora$' 2>/dev/null); do
        if xprop -id "$id" _NET_WM_NAME _NET_WM_WINDOW_TYPE 2>/dev/null | grep -qF "$1"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# WIDTHxHEIGHT of that window, once there is one.
size_of() {
    local kind=$1 id
    wait_until 5 eval 'id=$(window_of "$kind")' || return 1
    xwininfo -id "$id" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

menu_closed() { ! window_of _NET_WM_WINDOW_TYPE_POPUP_MENU >/dev/null; }

# $1: bare or openbox; $2: 96 (no setting), dpi (Xft.dpi: 192) or gdk (GDK_SCALE=2).
run_mode() {
    mode=$1
    local way=$2
    start_display 2560x1600
    [ "$mode" = openbox ] && start_openbox
    local gdk=
    scale=2
    case $way in
    96) scale=1 ;;
    dpi) echo 'Xft.dpi: 192' | xrdb -nocpp -merge ;;
    gdk) gdk=2 ;;
    esac
    GDK_SCALE=$gdk launch_program && wait_painted || { end_run; return; }
    local at="[$way]"

    local workX workY workW workH
    read -r workX workY workW workH <<<"$(work_area)"
    [ "$mode" = bare ] && workW=2560 workH=1600
    geometry "$win"
    if [ "$WIDTH" = $((860 * scale)) ] && [ "$HEIGHT" = $((560 * scale)) ]; then
        pass "$at the window is ${WIDTH}x$HEIGHT on the screen"
    else
        fail "$at the window is ${WIDTH}x$HEIGHT on the screen"
    fi
    near "$X" $((workX + (workW - WIDTH) / 2)) "$scale" && near "$Y" $((workY + (workH - HEIGHT) / 2)) "$scale" &&
        pass "$at centred on the work area" || fail "$at at $X,$Y, not centred on ${workW}x$workH+$workX+$workY"

    # A click in the field, typing, and a click on "copy_text", which takes the focus away and
    # so builds the picture.
    local text="Scaled $way $mode"
    click_units 200 270
    xdotool type --delay 30 "$text"
    local _ copied=
    for _ in $(seq 10); do
        click_units 154 493
        copied=$(xclip -o -selection clipboard 2>/dev/null)
        [ "$copied" = "$text" ] && break
        sleep 0.2
    done
    [ "$copied" = "$text" ] && pass "$at a click on copy_text copies the typed text" ||
        fail "$at the clipboard holds '$copied', not '$text'"
    local notice
    notice=$(size_of '= "Toast"') || notice=none
    # The notice may stand over the picture until it closes.
    wait_until 8 screen_reads "$text" "$work/$mode-$way.png" &&
        pass "$at the picture on the screen decodes to the text" ||
        fail "$at the picture on the screen reads '$screen_read'"

    # "copy_img": the picture keeps its own 500 x 500.
    click_units 246 493
    if wait_until 5 clipboard_png_reads 500 "$text"; then
        pass "$at the copied picture is a 500x500 PNG of the text"
    else
        fail "$at the copied picture is '$(identify -format '%m %w %h' "$work/clip.png" 2>/dev/null)'" \
            "and reads '$(zbarimg --raw -q -Sbinary "$work/clip.png" 2>/dev/null)'"
    fi

    # The field's menu, opened where the click was, once the notices have closed.
    wait_until 8 notices_closed
    click_units 200 300 3
    local menu
    menu=$(size_of _NET_WM_WINDOW_TYPE_POPUP_MENU) || menu=none
    xdotool key Escape
    wait_until 5 menu_closed
    compare_sizes "$at" "$notice" "$menu"

    # The close button, 35 units wide in the caption's top-right corner.
    click_units $((860 - 6 - 35 + 17)) 18
    wait_for_program_exit
    [ "$program_exit" = 0 ] && pass "$at a click on the close button ended the program with 0" ||
        fail "$at after a click on the close button the exit code is '${program_exit:-still running}'"
    end_run
}

# At 96 dpi the sizes are noted; scaled, the notice and the menu are twice as large.
compare_sizes() {
    if [ "$scale" = 1 ]; then
        base_notice=$2 base_menu=$3
        [ "$2" != none ] && [ "$3" != none ] && pass "$1 a notice of $2 and a menu of $3" ||
            fail "$1 notice '$2', menu '$3'"
        return
    fi
    twice() { echo "$1" | awk -Fx '{print 2 * $1 "x" 2 * $2}'; }
    [ "$2" = "$(twice "$base_notice")" ] && pass "$1 the notice is $2, twice its size at 96 dpi" ||
        fail "$1 the notice is $2, at 96 dpi $base_notice"
    [ "$3" = "$(twice "$base_menu")" ] && pass "$1 the menu is $3, twice its size at 96 dpi" ||
        fail "$1 the menu is $3, at 96 dpi $base_menu"
}

base_notice=none base_menu=none
run_mode bare 96
for wm in bare openbox; do
    run_mode "$wm" dpi
    run_mode "$wm" gdk
done

finish
