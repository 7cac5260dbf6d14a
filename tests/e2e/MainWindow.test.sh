#!/bin/bash
# The real program on Xvfb, without a window manager and under openbox: placement, topmost,
# undecorated, typing, the clipboard read by another program, dragging, and Escape.
# Usage: MainWindow.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xclip xprop import compare identify zbarimg openbox xlogo

run_mode() {
    mode=$1
    start_desktop

    start_program || { end_run; return; }

    # Placement: centred on the work area, at the skin's size.
    local workX=0 workY=0 workW=1280 workH=800
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p')
    [ -n "$area" ] && read -r workX workY workW workH <<<"$area"
    geometry "$win"
    if near "$X" $((workX + (workW - WIDTH) / 2)) 1 && near "$Y" $((workY + (workH - HEIGHT) / 2)) 1; then
        pass "centred on the work area at $X,$Y (${WIDTH}x$HEIGHT)"
    else
        fail "window at $X,$Y size ${WIDTH}x$HEIGHT is not centred on ${workW}x$workH+$workX+$workY"
    fi

    # Undecorated: no frame around the client.
    if [ "$mode" = openbox ]; then
        local extents
        extents=$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')
        [ "$extents" = "0, 0, 0, 0" ] && pass "undecorated" || fail "frame extents are $extents"
        xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE &&
            pass "in the manager's above layer" || fail "not in the above state"
    else
        xprop -id "$win" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0, 0x0' &&
            pass "asks for no decorations" || fail "no _MOTIF_WM_HINTS without decorations"
    fi
    xprop -id "$win" _NET_WM_NAME | grep -q '= "Vellora"$' &&
        pass "title as _NET_WM_NAME" || fail "_NET_WM_NAME is $(xprop -id "$win" _NET_WM_NAME)"
    # Width and height lead the icon's pixels.
    xprop -id "$win" -f _NET_WM_ICON 32c -len 16 _NET_WM_ICON | grep -q -E "= [1-9][0-9]*, [1-9][0-9]*" &&
        pass "has the program icon" || fail "no _NET_WM_ICON"
    xprop -id "$win" WM_CLASS | grep -q '"vellora", "Vellora"' &&
        pass "WM_CLASS names the desktop entry" || fail "WM_CLASS is $(xprop -id "$win" WM_CLASS)"

    local x0=$X y0=$Y w=$WIDTH h=$HEIGHT
    shot "$x0" "$y0" "$w" "$h" "$work/$mode-start.png"

    # The screenshot is the frame the program drew, as the headless driver records it.
    local reference=$here/../ref/MainWnd.png
    if [ -f "$reference" ]; then
        local diff
        diff=$(differing "$reference" "$work/$mode-start.png")
        [ "${diff:-999999}" -le $((w * h / 200)) ] 2>/dev/null &&
            pass "screenshot matches the headless frame ($diff pixels differ)" ||
            fail "screenshot differs from $reference in $diff pixels"
    else
        echo "note [$mode]: no reference frame at tests/ref/MainWnd.png; screenshot comparison not run"
    fi

    # Topmost: another program's window opened over ours stays below it.
    xlogo -geometry "300x300+$((x0 + w / 2 - 150))+$((y0 + h / 2 - 150))" >/dev/null 2>&1 &
    local logo=$!
    pids+=("$logo")
    local logo_win=
    logo_shown() { logo_win=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -1) && [ -n "$logo_win" ]; }
    wait_until 5 logo_shown
    # Only where the other window stands: elsewhere the caret blinks. Once ours is above the
    # other in the stacking order, its pixels there are its own as soon as it has repainted.
    local lx=$((x0 + w / 2 - 150)) ly=$((y0 + h / 2 - 150))
    convert "$work/$mode-start.png" -crop "300x300+$((w / 2 - 150))+$((h / 2 - 150))" +repage \
        "$work/$mode-before.png"
    covered() {
        shot "$lx" "$ly" 300 300 "$work/$mode-under.png"
        covered=$(differing "$work/$mode-before.png" "$work/$mode-under.png")
        [ "$covered" = 0 ]
    }
    local covered=
    wait_until 5 is_above "$win" "$logo_win" && wait_until 5 covered
    [ "$covered" = 0 ] && pass "stays above a window opened later" ||
        fail "a later window covers ${covered:-all} pixels of ours"
    # ... and above it when that window is raised.
    xdotool windowraise "$logo_win"
    covered=
    wait_until 5 is_above "$win" "$logo_win" && wait_until 5 covered
    [ "$covered" = 0 ] && pass "stays above a later window that is raised" ||
        fail "a later window, raised, covers ${covered:-all} pixels of ours"
    end_processes "$logo"

    # Typing reaches the text field; a click on "copy_text" takes the focus away (the picture is
    # rebuilt) and puts the text on the clipboard.
    local text='Hello Vellora 你好'
    xdotool mousemove $((x0 + 200)) $((y0 + 270)) click 1
    # Keys of their own for 你好: xdotool would lend a spare key to each and take it back after a
    # delay that a loaded program may miss.
    xmodmap -e "keycode 250 = U4F60" -e "keycode 251 = U597D"
    xdotool type --delay 50 "$text"
    xdotool mousemove $((x0 + 154)) $((y0 + 493)) click 1
    wait_until 5 clipboard_holds "$text" && pass "typed text copied and read by xclip" ||
        fail "xclip read '$(xclip -o -selection clipboard 2>/dev/null)', wanted '$text'"
    xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q '^UTF8_STRING$' &&
        pass "TARGETS lists UTF8_STRING" || fail "TARGETS: $(xclip -o -selection clipboard -t TARGETS 2>&1)"
    if xclip -o -selection clipboard -t text/html >/dev/null 2>&1; then
        fail "a target we do not have was served"
    else
        pass "a target we do not have is refused"
    fi
    # The picture is rebuilt when the focus leaves the field; the notice may stand over it.
    wait_until 8 screen_reads "$text" "$work/$mode-typed.png"
    # The README shows this screenshot; renewed only on purpose, like the reference frame.
    if [ "${VELLORA_UPDATE_REFS:-}" = 1 ] && [ "$mode" = openbox ]; then
        cp "$work/$mode-typed.png" "$here/../../docs/screenshot.png"
    fi
    [ "$screen_read" = "$text" ] && pass "the QR picture on screen encodes the typed text" ||
        fail "the screen's QR code reads '$screen_read'"

    # "copy_img": a PNG on the clipboard that another program reads and decodes.
    xdotool mousemove $((x0 + 246)) $((y0 + 493)) click 1
    wait_until 5 clipboard_png_reads 500 "$text"
    local format
    format=$(identify -format '%m %w %h' "$work/clip.png" 2>/dev/null)
    [ "$format" = "PNG 500 500" ] && pass "clipboard PNG is a valid 500x500 PNG" ||
        fail "clipboard image is '$format'"
    local decoded
    decoded=$(zbarimg --raw -q -Sbinary "$work/clip.png" 2>/dev/null)
    [ "$decoded" = "$text" ] && pass "clipboard PNG decodes to the text" ||
        fail "clipboard PNG decodes to '$decoded'"

    # Dragging the caption moves the window.
    drag_caption "$x0" "$y0" 0.03 2

    # Escape closes the window and ends the program with 0.
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    wait_until 5 focused "$win"
    xdotool key Escape
    wait_for_program_exit
    local code=$program_exit
    if [ -z "$code" ]; then
        fail "Escape did not end the program"
    elif [ "$code" = 0 ]; then
        pass "Escape ended the program with exit code 0"
    else
        fail "the program ended with exit code $code"
        cat "$work/$mode.err"
    fi

    end_run
}

run_mode bare
run_mode openbox

finish
