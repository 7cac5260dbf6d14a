#!/bin/bash
# The window chrome of the real program with real clicks, without a window manager and under
# openbox: maximise to the work area and restore, resize by the border, keep-on-top, minimise
# and close; on screens smaller than the window (800 x 600, and 1920 x 1080 at scale 2) the
# window opens inside the work area, centred, with every caption button on it.
# Usage: Chrome.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xprop xwininfo openbox xlogo

# Centre of a caption button, counted from the right edge (the skin's buttons are 35 wide
# inside a 5-pixel inset and the 1-pixel frame).
button_x() { echo $((X + WIDTH - (6 + 35 * $1 - 17) * ${scale:-1})); }
button_y() { echo $((Y + 18 * ${scale:-1})); }
click_at() { xdotool mousemove "$1" "$2" click 1; }

# Moves the pointer to $1 $2 with the button held, again and again, until the window's geometry
# satisfies $3: a window manager takes the pointer over some time after the press.
drag_until() {
    local _
    for _ in $(seq 50); do
        xdotool mousemove "$1" "$2"
        geometry "$win"
        eval "$3" && return 0
        sleep 0.1
        xdotool mousemove "$(($1 - 1))" "$2"
    done
    return 1
}

# Whether window $1 is in the manager's above layer.
above() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
below() { ! above "$1"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# Minimise takes the window off the screen.
minimise() {
    geometry "$win"
    click_at "$(button_x 3)" "$(button_y)"
    local shown=yes
    for _ in $(seq 30); do
        viewable "$win" || { shown=no; break; }
        sleep 0.1
    done
    [ "$shown" = no ] && pass "minimised off the screen" || fail "still viewable after minimise"
}

# Stacking position of window $1 among the root's children, bottom first.
stack_index() {
    xwininfo -root -children | grep -E '^ +0x' | awk '{print $1}' | tac | grep -n -x "$(printf '0x%x' "$1")" | cut -d: -f1
}

# Without a manager nothing could bring an unmapped window back: minimise lowers the window
# below the others, and a click on it restores it.
minimise_below_other() {
    xlogo -geometry 300x200+0+0 >/dev/null 2>&1 &
    pids+=("$!")
    local logo=
    for _ in $(seq 50); do
        logo=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -1)
        [ -n "$logo" ] && break
        sleep 0.1
    done
    geometry "$win"
    click_at "$(button_x 3)" "$(button_y)"
    local lowered=no
    for _ in $(seq 30); do
        [ "$(stack_index "$win")" -lt "$(stack_index "$logo")" ] && { lowered=yes; break; }
        sleep 0.1
    done
    if [ "$lowered" = yes ] && xwininfo -id "$win" | grep -q 'Map State: IsViewable'; then
        pass "minimised below the other window, still on the screen"
    else
        fail "minimise: lowered=$lowered, $(xwininfo -id "$win" | grep 'Map State')"
    fi
    click_at $((X + WIDTH / 2)) $((Y + HEIGHT - 30))
    local back=no
    for _ in $(seq 30); do
        [ "$(stack_index "$win")" -gt "$(stack_index "$logo")" ] && { back=yes; break; }
        sleep 0.1
    done
    [ "$back" = yes ] && pass "a click brought the minimised window back above" ||
        fail "the minimised window stayed below after a click on it"
}

# The close button ends the program with 0.
close_by_button() {
    geometry "$win"
    click_at "$(button_x 1)" "$(button_y)"
    local code
    wait_for_program_exit
    code=$program_exit
    if [ "$code" = 0 ]; then
        pass "the close button ended the program with exit code 0"
    else
        fail "the close button left exit code '${code:-still running}'"
        cat "$work/$mode.err"
    fi
}

# $1: bare or openbox; $2: the screen's size; $3: the desktop's scale.
run_mode() {
    mode=$1
    local screen=${2:-1280x800}
    scale=${3:-1}
    [ "$screen" != 1280x800 ] && mode=$mode-$screen-x$scale
    start_display "$screen"
    [ "$1" = openbox ] && start_openbox
    GDK_SCALE=$scale start_program || { end_run; return; }
    local workX workY workW workH
    read -r workX workY workW workH <<<"$(work_area)"
    [ "$1" = bare ] && workW=${screen%x*} workH=${screen#*x}

    geometry "$win"
    local x0=$X y0=$Y w0=$WIDTH h0=$HEIGHT
    if [ "$X" -ge "$workX" ] && [ "$Y" -ge "$workY" ] && [ $((X + WIDTH)) -le $((workX + workW)) ] &&
        [ $((Y + HEIGHT)) -le $((workY + workH)) ] &&
        near $((X - workX)) $((workX + workW - X - WIDTH)) 2 &&
        near $((Y - workY)) $((workY + workH - Y - HEIGHT)) 2; then
        pass "opens ${WIDTH}x$HEIGHT at $X,$Y, centred in the work area ${workW}x$workH"
    else
        fail "opens ${WIDTH}x$HEIGHT at $X,$Y, work area ${workW}x$workH at $workX,$workY"
    fi

    # Maximise fills the work area; the same button restores the former place and size.
    click_at "$(button_x 2)" "$(button_y)"
    if wait_geometry "[ \$WIDTH = $workW ] && [ \$HEIGHT = $workH ]"; then
        pass "maximised to the work area ${workW}x$workH"
    else
        fail "maximised window is ${WIDTH}x$HEIGHT at $X,$Y, work area ${workW}x$workH"
    fi
    click_at "$(button_x 2)" "$(button_y)"
    if wait_geometry "[ \$WIDTH = $w0 ] && [ \$HEIGHT = $h0 ] && near \$X $x0 2 && near \$Y $y0 2"; then
        pass "restored to ${w0}x$h0 at $x0,$y0"
    else
        fail "restored window is ${WIDTH}x$HEIGHT at $X,$Y, was ${w0}x$h0 at $x0,$y0"
    fi

    # The right border resizes the window, where the screen leaves room.
    [ "$screen" = 1280x800 ] && widen_by_border "$w0" "$h0"

    # Keep-on-top: the window opens in the band; the first click takes it out.
    if [ "$1" = openbox ]; then
        geometry "$win"
        click_at "$(button_x 4)" "$(button_y)"
        if wait_until 5 below "$win"; then
            pass "the keep-on-top button took the window out of the above layer"
        else
            fail "still in the above layer after the keep-on-top button"
        fi
    fi

    if [ "$1" = bare ]; then
        minimise_below_other
        close_by_button
    else
        minimise
        xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowmap "$win"
        wait_until 5 viewable "$win"
        close_by_button
    fi
    end_run
}

widen_by_border() {
    local w0=$1 h0=$2
    geometry "$win"
    local border=$((X + WIDTH - 2)) middle=$((Y + HEIGHT / 2))
    xdotool mousemove "$border" "$middle" mousedown 1
    drag_until $((border + 50)) "$middle" "[ \$WIDTH -gt $w0 ]"
    drag_until $((border + 100)) "$middle" "near \$WIDTH $((w0 + 100)) 4"
    xdotool mouseup 1
    if wait_geometry "near \$WIDTH $((w0 + 100)) 4 && [ \$HEIGHT = $h0 ]"; then
        pass "dragging the right border widened the window to $WIDTH"
    else
        fail "after dragging the right border by 100 the window is ${WIDTH}x$HEIGHT"
    fi
}

run_mode bare
run_mode openbox
for wm in bare openbox; do
    run_mode "$wm" 800x600 1
    run_mode "$wm" 1920x1080 2
done

finish
