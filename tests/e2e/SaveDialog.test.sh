#!/bin/bash
# The save dialog of the real program on Xvfb, without a window manager and under openbox: the
# desktop portal's chooser (xdg-desktop-portal with its GTK backend on a private session bus), and
# GTK's chooser through zenity where no portal answers, and the program's own dialog where neither
# exists. Above the main window (stacking read from
# the server) with the keyboard, the main window painting while it is open, a click on the main
# window bringing it back, a typed name saved as NAME.png and decoded back, the replace question.
# Usage: SaveDialog.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/dialogs.sh"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xprop xwininfo import zbarimg openbox zenity dbus-daemon gdbus \
    "$portal" "$portal_gtk"

# $1: portal, zenity or own; $2: bare (no window manager) or openbox.
run_dialog() {
    local path=$1
    start_with_dialog "$1" "$2" || { end_run; return; }

    local text="Saved through $path"
    type_into_field "$text"
    open_save_dialog || { end_run; return; }
    local class=zenity
    [ "$path" = portal ] && class=xdg-desktop-portal-gtk
    [ "$path" = own ] && class=vellora
    xprop -id "$dialog" WM_CLASS | grep -q "\"$class\"" && pass "the chooser is $class's" ||
        fail "the chooser is not $class's: $(xprop -id "$dialog" WM_CLASS)"
    check_dialog_owned "$dialog"
    check_main_repaints "$dialog" "$text"
    check_click_raises "$dialog"

    # A name without an extension gets the selected PNG filter's. The dialog is in the folder
    # the test chose: a bare name, since GTK completes typed paths while it reads their folders.
    # Our own dialog proposes its name with the part before ".png" selected: typing replaces it.
    local keep=
    [ "$path" = own ] && keep=keep-selection
    type_name "typed" $keep
    check_saved "$work/$mode/typed.png" "$text"
    [ -e "$work/$mode/typed" ] || [ -e "$work/$mode/typed.mv" ] &&
        fail "a file without the .png extension was written"

    # Onto the same file: GTK's replace question, above the main window with the keyboard.
    local second="Replaced through $path"
    type_into_field "$second"
    open_save_dialog || { end_run; return; }
    # GTK's chooser asks itself; ours leaves the question to the system's box, owned by the
    # main window.
    local asker=$dialog
    [ "$path" = own ] && asker=$win
    type_name "typed.png"
    local question
    if question=$(wait_for_transient "$asker"); then
        check_above "$question" "$win" "the replace question"
        check_focus "$question" "the replace question"
        # Ours runs beside the program's loop: a click on the main window brings it back.
        [ "$path" = own ] && check_click_raises "$question"
        shot_root "${SHOTS:-$work}/$mode-question.png"
        xdotool key Return # "Replace" has the focus
        check_saved "$work/$mode/typed.png" "$second"
    else
        fail "no replace question appeared"
    fi
    end_run
}

# Replaces the dialog's name field with $1 and accepts it; with $2 keep-selection, replaces what
# the dialog selected.
type_name() {
    [ "${2:-}" = keep-selection ] || xdotool key --delay 50 ctrl+a
    [ "$path" = own ] && shot_root "${SHOTS:-$work}/$mode-selected.png"
    xdotool type --delay 20 "$1"
    xdotool key Return
}

for wm in bare openbox; do
    run_dialog portal "$wm"
    run_dialog zenity "$wm"
    run_dialog own "$wm"
done

finish
