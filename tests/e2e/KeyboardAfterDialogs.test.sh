#!/bin/bash
# The keyboard after every kind of dialog of the real program on Xvfb, without a window manager
# and under openbox: the desktop portal's chooser, GTK's through zenity and the program's own,
# each opened with Ctrl+S from the text field, cancelled, then a name chosen, then the replace
# question answered; opened by a click on the button, by Ctrl+S and by Enter on the focused
# button. After each the main window has the keyboard, the control that had it has it again
# (typed text reaches the field, read back from the picture it shows) and at the end Esc ends
# the program with 0.
# Usage: KeyboardAfterDialogs.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/dialogs.sh"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xprop xwininfo import zbarimg openbox zenity dbus-daemon gdbus \
    "$portal" "$portal_gtk"

# The main window has the keyboard and, after $3 presses of Shift+Tab from the control that had
# it, one more letter reaches the field, which then holds $1 and the letter: Tab leaves the
# field, which shows the text's picture, read back from the screen; Shift+Tab returns.
check_keys_reach_field() {
    check_focus "$win" "$2, the main window"
    local i
    for ((i = 0; i < ${3:-0}; i++)); do xdotool key shift+Tab; done
    xdotool type --delay 30 Z
    xdotool key Tab
    geometry "$win"
    local _ shown=
    for _ in $(seq 30); do
        shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/$mode-picture.png"
        shown=$(zbarimg --raw -q -Sbinary "$work/$mode-picture.png" 2>/dev/null)
        [ "$shown" = "${1}Z" ] && break
        sleep 0.1
    done
    [ "$shown" = "${1}Z" ] && pass "$2, typing reaches the field" ||
        fail "$2, the field's picture reads '$shown', not '${1}Z'"
    xdotool key shift+Tab
}

# Accepts the name $1 in the open dialog; ours proposes its name selected, GTK's gets Ctrl+A.
choose_name() {
    [ "$path" = own ] || xdotool key --delay 50 ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key Return
}

# Opens the save dialog by a click on "save_img", by Ctrl+S (key) or by Enter on "save_img",
# four Tabs away from the field (enter); GTK's takes keys a moment after it has the focus.
open_dialog() {
    if [ "$1" = enter ]; then
        xdotool key --delay 50 Tab Tab Tab Tab
        open_save_dialog enter || return 1
    else
        open_save_dialog "$1" || return 1
    fi
    sleep 0.5
}

# Esc until no dialog is left for a second: a key that came too early is pressed again, and
# where the program has not yet seen the portal's chooser when Esc ends it, it opens the next
# chooser, which Esc ends too.
cancel_dialog() {
    local _ tries gone=0
    for tries in 1 2 3 4 5; do
        xdotool key Escape
        for _ in $(seq 30); do
            if [ -z "$(xdotool search --onlyvisible --name '^保存到$' 2>/dev/null)" ]; then
                gone=$((gone + 1))
                [ "$gone" -ge 10 ] && return 0
            else
                [ "$gone" -gt 0 ] && break
            fi
            sleep 0.1
        done
        gone=0
    done
    fail "Esc did not close the dialog"
}

# $1: portal, zenity or own; $2: bare (no window manager) or openbox.
run_keys() {
    local path=$1
    start_with_dialog "$1" "$2" || { end_run; return; }
    check_focus "$win" "at the start the main window"
    xdotool type --delay 30 abc

    # "save_img" had the keyboard: four Shift+Tabs away from the field.
    open_dialog click || { end_run; return; }
    cancel_dialog
    check_keys_reach_field abc "after the cancelled dialog" 4

    open_dialog key || { end_run; return; }
    choose_name typed
    # Ctrl+S left the field first, as a click would: the file holds the text as it stands.
    check_saved "$work/$mode/typed.png" abcZ
    check_keys_reach_field abcZ "after a name was chosen"

    # GTK's chooser asks itself; for ours the system's box asks, owned by the main window.
    open_dialog enter || { end_run; return; }
    local asker=$dialog question
    [ "$path" = own ] && asker=$win
    choose_name typed.png
    if question=$(wait_for_transient "$asker"); then
        check_focus "$question" "the replace question"
        xdotool key Return
        check_keys_reach_field abcZZ "after the replace question" 4
    else
        fail "no replace question appeared"
    fi

    xdotool key Escape
    wait_for_program_exit
    [ "$program_exit" = 0 ] && pass "Esc ended the program with 0" ||
        fail "after Esc the program ${program_exit:+ended with $program_exit}${program_exit:-runs on}"
    end_run
}

for wm in bare openbox; do
    for path in portal zenity own; do
        run_keys "$path" "$wm"
    done
done

finish
