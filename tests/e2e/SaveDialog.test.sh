#!/bin/bash
# The save dialog of the real program on Xvfb, without a window manager and under openbox: GTK's
# chooser through zenity where no portal answers. Above the main window (stacking read from the
# server) with the keyboard, the main window painting while it is open, a click on the main window
# bringing it back, a typed name saved as NAME.png and decoded back, the replace question shown.
# Usage: SaveDialog.test.sh <build dir>
set -u

build=${1:?usage: SaveDialog.test.sh <build dir>}
exe=$(cd "$build" && pwd)/app/vellora
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$exe" ]; then
    echo "skipped: $exe has not been built"
    exit 0
fi
for tool in Xvfb xdpyinfo xdotool xprop xwininfo import zbarimg openbox zenity; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

source "$here/lib.sh"
source "$here/dialogs.sh"

run_zenity() {
    mode=$1
    start_display
    [ "$mode" = openbox ] && start_openbox
    mkdir -p "$work/$mode"
    # No session bus, so no portal: zenity is the dialog. zenity opens in the current folder.
    (cd "$work/$mode" && DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent NO_AT_BRIDGE=1 \
        GSETTINGS_BACKEND=memory "$exe" >"$work/$mode.out" 2>"$work/$mode.err") &
    app=$!
    pids+=("$app")
    win=$(find_main_window) || { fail "the main window did not appear"; cat "$work/$mode.err"; return; }
    sleep 0.5

    local text='Saved through zenity'
    type_into_field "$text"
    open_save_dialog || { end_run; return; }
    check_dialog_owned "$dialog"
    check_main_repaints "$dialog" "$text"
    check_click_raises "$dialog"

    # A name without an extension gets the selected PNG filter's.
    xdotool key --delay 50 ctrl+a
    xdotool type --delay 20 "$work/$mode/typed"
    xdotool key Return
    check_saved "$work/$mode/typed.png" "$text"
    [ -e "$work/$mode/typed" ] || [ -e "$work/$mode/typed.mv" ] &&
        fail "a file without the .png extension was written"

    # Onto the same file: GTK's replace question, above the main window with the keyboard.
    local second='Replaced through zenity'
    type_into_field "$second"
    open_save_dialog || { end_run; return; }
    xdotool key --delay 50 ctrl+a
    xdotool type --delay 20 "$work/$mode/typed.png"
    xdotool key Return
    local question
    if question=$(wait_for_transient "$dialog"); then
        check_above "$question" "$win" "the replace question"
        check_focus "$question" "the replace question"
        shot_root "${SHOTS:-$work}/$mode-question.png"
        xdotool key Return # "Replace" has the focus
        check_saved "$work/$mode/typed.png" "$second"
    else
        fail "no replace question appeared"
    fi
    end_run
}

run_zenity bare
run_zenity openbox

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
