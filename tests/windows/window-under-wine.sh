#!/usr/bin/env bash
# The Windows program's window under wine64 on Xvfb, bare and under openbox with a compositor:
# placement, topmost, typing and the picture on the screen, the clipboard read and written from
# the X side (text and pictures), the right-click menu, a notice that leaves the keyboard, a
# dropped file, maximise and restore, a caption drag, the save dialog of the system, Escape.
# Usage: window-under-wine.sh <Windows build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../e2e
source "$e2e/lib.sh" "$@"
exe=$build/app/vellora.exe
wine_run=$here/../../scripts/windows/wine-run
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xclip xwininfo xprop import compare identify zbarimg xlogo xcompmgr openbox

# A wine prefix of the test's own, on its own display, ended with it.
export WINEPREFIX
WINEPREFIX=$(mktemp -d "$build/window-test.XXXXXX")
end_wine() {
    WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap 'end_processes "${pids[@]}"; end_wine; rm -rf "$work"' EXIT
export WINEDEBUG=-all

program=("$wine_run" "$exe")
# The drag source of the Linux build's tests.
drop=${VELLORA_XDND_DROP:-$here/../../build/test/tests/xdnd-drop}

# True once the field holds $1, as the copy button hands it out; sets $got to what it holds.
field_holds() {
    geometry "$win"
    xdotool mousemove $((X + 154)) $((Y + 493)) click 1
    got=
    wait_until 5 clipboard_holds "$1" && return 0
    got=$(xclip -o -selection clipboard 2>/dev/null)
    return 1
}
# A dock along the bottom of the screen that reserves 40 pixels, once the manager's work area
# leaves them out.
start_task_bar() {
    xlogo -geometry 1280x40+0+760 -title vellora-task-bar >/dev/null 2>&1 &
    pids+=("$!")
    local bar=
    bar_shown() { bar=$(xdotool search --onlyvisible --name '^vellora-task-bar$' 2>/dev/null | head -1) && [ -n "$bar" ]; }
    wait_until 5 bar_shown || { fail "no task bar"; return 1; }
    xprop -id "$bar" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, 0, 40"
    reserved() { [ "$(work_area)" = "0 0 1280 760" ]; }
    wait_until 5 reserved || { fail "the work area is $(work_area) with the task bar"; return 1; }
}
notice_shown() { xwininfo -root -tree | grep -q '"Toast"'; }
xprop_above() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

run_mode() {
    mode=$1
    start_display
    # Under openbox, with a compositor and a task bar: wine hands topmost to the manager's above
    # state. The bar keeps the work area off the screen's edge, as on Windows: wine makes a window
    # as large as the screen without a frame a full-screen one, which the manager keeps so.
    if [ "$mode" = openbox ]; then
        start_openbox
        xcompmgr >"$work/xcompmgr.log" 2>&1 &
        pids+=("$!")
        start_task_bar || { end_run; return; }
    fi
    /usr/lib/wine/wineserver -p
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    start_program || { end_run; return; }

    geometry "$win"
    local x0=$X y0=$Y w=$WIDTH h=$HEIGHT workX workY workW workH
    read -r workX workY workW workH <<<"$(work_area)"
    if near "$x0" $((workX + (workW - w) / 2)) 1 && near "$y0" $((workY + (workH - h) / 2)) 1; then
        pass "centred on the work area at $x0,$y0 (${w}x$h)"
    else
        fail "window at $x0,$y0 size ${w}x$h is not centred on the work area ${workW}x$workH"
    fi
    shot "$x0" "$y0" "$w" "$h" "$work/$mode-start.png"

    # Topmost: another program's window opened over ours stays below it.
    xlogo -geometry "300x300+$((x0 + w / 2 - 150))+$((y0 + h / 2 - 150))" >/dev/null 2>&1 &
    local logo=$!
    pids+=("$logo")
    local logo_win=
    logo_shown() { logo_win=$(xdotool search --onlyvisible --class xlogo 2>/dev/null | head -1) && [ -n "$logo_win" ]; }
    wait_until 5 logo_shown
    if [ "$mode" = openbox ]; then
        wait_until 5 is_above "$win" "$logo_win" && pass "stays above a window opened later" ||
            fail "a window opened later stands above ours"
    fi
    end_processes "$logo"

    # Typing reaches the field; "copy_text" puts it on the clipboard, read from the X side.
    local text='Hello Vellora 123'
    xdotool mousemove $((x0 + 200)) $((y0 + 270)) click 1
    sleep 0.5
    xdotool type --delay 60 "$text"
    xdotool mousemove $((x0 + 154)) $((y0 + 493)) click 1
    wait_until 8 clipboard_holds "$text" && pass "typed text copied and read by xclip" ||
        fail "xclip read '$(xclip -o -selection clipboard 2>/dev/null)', wanted '$text'"
    wait_until 8 screen_reads "$text" "$work/$mode-typed.png"
    [ "$screen_read" = "$text" ] && pass "the QR picture on screen encodes the typed text" ||
        fail "the screen's QR code reads '$screen_read'"

    # "copy_img": a picture that another program reads and decodes.
    xdotool mousemove $((x0 + 246)) $((y0 + 493)) click 1
    wait_until 8 clipboard_png_reads 500 "$text" && pass "the copied picture decodes as image/png" ||
        fail "image/png on the clipboard: $(identify -format '%m %w %h' "$work/clip.png" 2>&1)"

    # Text copied on the X side pasted into the field builds its picture.
    local pasted='pasted from X 42'
    printf '%s' "$pasted" | xclip -i -selection clipboard
    xdotool mousemove $((x0 + 200)) $((y0 + 270)) click 1
    sleep 0.3
    xdotool key ctrl+a ctrl+v
    sleep 0.3
    xdotool mousemove $((x0 + 154)) $((y0 + 493)) click 1
    wait_until 8 screen_reads "$pasted" "$work/$mode-pasted.png" &&
        pass "X text pasted into the field makes the picture" ||
        fail "after pasting '$pasted' the screen reads '$screen_read'"

    # A picture copied on the X side and pasted into the field gives the field its code's text.
    local picture='pasted picture 9'
    (cd "$work" && "$wine_run" "$exe" --png "paste-$mode.png" "$picture")
    xclip -i -selection clipboard -t image/png "$work/paste-$mode.png"
    xdotool mousemove $((x0 + 200)) $((y0 + 270)) click 1
    sleep 0.3
    xdotool key ctrl+v
    field_holds "$picture" && pass "an X picture pasted reaches the image input" ||
        fail "after pasting a picture of '$picture' the field holds '$got'"

    # The right-click menu's last item selects the field and copies it.
    xdotool mousemove $((x0 + 200)) $((y0 + 270)) click 1
    sleep 0.3
    xdotool key ctrl+End
    xdotool type --delay 60 " menu"
    xdotool mousemove $((x0 + 90)) $((y0 + 180)) click 3
    menu_shown() { xwininfo -root -tree | grep -q "(has no name): (\"vellora.exe\" \"vellora.exe\")  1[0-9][0-9]x1[0-9][0-9]+"; }
    if wait_until 5 menu_shown; then
        xdotool mousemove $((x0 + 130)) $((y0 + 180 + 164)) click 1
        wait_until 5 clipboard_holds "$picture menu" && pass "the menu's select-all-and-copy copied the field" ||
            fail "after the menu the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)'"
    else
        fail "no menu on a right click"
    fi

    # A notice never takes the keyboard from the window.
    if [ "$mode" = openbox ]; then
        xdotool mousemove $((x0 + 154)) $((y0 + 493)) click 1
        wait_until 5 notice_shown
        focused "$win" && pass "the notice leaves the keyboard with the window" ||
            fail "the keyboard is with $(xdotool getwindowfocus 2>/dev/null) while the notice shows"
        shot "$x0" "$y0" "$w" "$h" "$work/$mode-notice.png"
    fi

    # A file dropped from the X side reaches the image input.
    if [ -x "$drop" ]; then
        (cd "$work" && "$wine_run" "$exe" --png "drop-$mode.png" "dropped 7")
        "$drop" "$win" "file://$work/drop-$mode.png" && pass "the window took the drop" ||
            fail "the drop was refused"
        field_holds "dropped 7" && pass "a dropped picture filled the field" ||
            fail "after the drop the field holds '$got'"
    else
        echo "note [$mode]: $drop has not been built; no drop tried"
    fi

    # Maximise fills the work area, restore gives the former place; wine leaves the size of a
    # maximised window to the window manager.
    if [ "$mode" = openbox ]; then
        geometry "$win"
        local wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
        xdotool mousemove $((X + WIDTH - 59)) $((Y + 18)) click 1
        wait_geometry "[ \$WIDTH = $workW ] && [ \$HEIGHT = $workH ]" && pass "maximised to the work area" ||
            fail "maximised window is ${WIDTH}x$HEIGHT at $X,$Y"
        xdotool mousemove $((X + WIDTH - 59)) $((Y + 18)) click 1
        wait_geometry "[ \$WIDTH = $ww ] && [ \$HEIGHT = $wh ] && near \$X $wx 2 && near \$Y $wy 2" &&
            pass "restored to ${ww}x$wh at $wx,$wy" || fail "restored window is ${WIDTH}x$HEIGHT at $X,$Y"
    fi

    # Keep-on-top: the pin takes the window out of the manager's above state; minimise takes it
    # off the screen, and the manager brings it back.
    if [ "$mode" = openbox ]; then
        geometry "$win"
        xdotool mousemove $((X + WIDTH - 129)) $((Y + 18)) click 1
        not_above() { ! xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }
        wait_until 5 not_above && pass "the pin took the window out of the above state" ||
            fail "still above after the pin: $(xprop -id "$win" _NET_WM_STATE)"
        xdotool mousemove $((X + WIDTH - 129)) $((Y + 18)) click 1
        wait_until 5 xprop_above && pass "the pin put it back above" || fail "not above after the second pin"
        xdotool mousemove $((X + WIDTH - 94)) $((Y + 18)) click 1
        viewable() { xwininfo -id "$win" 2>/dev/null | grep -q 'Map State: IsViewable'; }
        hidden() { ! viewable; }
        wait_until 5 hidden && pass "minimised off the screen" || fail "still viewable after minimise"
        xdotool windowactivate "$win" 2>/dev/null
        wait_until 5 viewable && wait_until 5 painted "$win" && pass "restored from the manager" ||
            fail "not back after the manager restored it"
    fi

    # Dragging the caption moves the window.
    geometry "$win"
    drag_caption "$X" "$Y" 0.05 3

    # The system's save dialog writes NAME.png, which decodes to the field's text.
    local field="$picture menu"
    [ -x "$drop" ] && field="dropped 7"
    xdotool key ctrl+s
    local dialog=
    find_dialog() { dialog=$(xdotool search --onlyvisible --name '^保存到$' 2>/dev/null | head -1) && [ -n "$dialog" ]; }
    if wait_until 10 find_dialog; then
        pass "the save dialog opened"
        # Without a window manager wine leaves the X focus to the pointer.
        geometry "$dialog"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + 40))
        sleep 1
        local target
        target="Z:$(tr / '\\' <<<"$work/saved-$mode")"
        xdotool key ctrl+a
        xdotool type --delay 30 "$target"
        xdotool key Return
        wait_until 10 test -s "$work/saved-$mode.png"
        [ "$(zbarimg --raw -q -Sbinary "$work/saved-$mode.png" 2>/dev/null)" = "$field" ] &&
            pass "saved NAME.png decodes to the text" || fail "no saved picture that decodes ($(ls "$work"))"
        geometry "$win"
        shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/$mode-after-save.png"
    else
        fail "no save dialog appeared"
    fi

    # The link opens through the shell, which hands a URL to xdg-open.
    if [ "$mode" = bare ]; then
        xdotool mousemove $((X + 195)) $((Y + 532)) click 1
        wait_until 5 test -s "$work/opened" && grep -q '^http' "$work/opened" &&
            pass "the link opened $(cat "$work/opened")" || fail "the link opened '$(cat "$work/opened" 2>/dev/null)'"
    fi

    # Escape closes the window and ends the program with 0.
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    sleep 0.3
    xdotool key Escape
    wait_for_program_exit
    if [ "${program_exit:-}" = 0 ]; then
        pass "Escape ended the program with exit code 0"
    else
        fail "the program ended with '${program_exit:-nothing}'"
        cat "$work/$mode.err"
    fi
    # What it copied stays on the clipboard after it has ended.
    clipboard_holds "$field" && pass "the clipboard keeps the text after the program" ||
        fail "after the program the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)'"
    end_run
    WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
}

# At 192 dpi the window is twice as large in pixels, its picture drawn at that resolution.
run_scaled() {
    mode=scaled
    start_display 2560x1600
    /usr/lib/wine/wineserver -p
    /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 192 /f \
        >/dev/null 2>&1
    start_program || { end_run; return; }
    geometry "$win"
    [ "$WIDTH" = 1720 ] && [ "$HEIGHT" = 1120 ] && near "$X" 420 1 && near "$Y" 240 1 &&
        pass "1720x1120 at 420,240: two pixels a unit, centred" ||
        fail "window ${WIDTH}x$HEIGHT at $X,$Y"
    xdotool mousemove $((X + 400)) $((Y + 540)) click 1
    sleep 0.5
    xdotool type --delay 60 "scaled 2x"
    xdotool key Tab
    wait_until 8 screen_reads "scaled 2x" "$work/scaled.png" && pass "the picture at twice the size decodes" ||
        fail "the scaled screen reads '$screen_read'"
    xdotool key Escape
    wait_for_program_exit
    [ "${program_exit:-}" = 0 ] && pass "Escape ended the program" || fail "the program ended with '${program_exit:-nothing}'"
    end_run
    WINEPREFIX=$WINEPREFIX /usr/lib/wine/wineserver -k 2>/dev/null || true
}

# ShellExecuteW of a URL reaches xdg-open on the PATH: this one says what it was given.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

run_mode bare
run_mode openbox
run_scaled

finish
