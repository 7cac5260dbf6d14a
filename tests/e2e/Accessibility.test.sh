#!/bin/bash
# The real program read and driven as a screen reader does: AT-SPI through pyatspi, with
# at-spi-bus-launcher on a private session bus, on Xvfb without a window manager and under
# openbox. The tree's roles and names, the field's text set and read with its changes announced,
# the copy commands run by their actions (the clipboard read with xclip, the picture decoded with
# zbarimg) and their notices announced without taking the focus, the picture's description after
# a build, the right-click menu, focus changes. Without the accessibility bus the bridge is not
# loaded at all.
# Usage: Accessibility.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/accessibility-checks.sh"
module=$build/app/VelloraAtk.so
need_built "$exe"
[ -f "$module" ] || { echo "skipped: $module has not been built"; exit 0; }
launcher=/usr/libexec/at-spi-bus-launcher
need_tools Xvfb xdpyinfo xdotool xclip zbarimg openbox dbus-daemon gdbus /usr/bin/python3 "$launcher"
checks=(/usr/bin/python3 "$here/support/accessibility_check.py")

# A session bus of our own, with the accessibility bus's launcher on it when $1 is "a11y".
start_session_bus() {
    local runtime=$work/$mode-runtime
    mkdir -m 0700 -p "$runtime"
    export XDG_RUNTIME_DIR=$runtime DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus
    export GSETTINGS_BACKEND=memory
    dbus-daemon --nofork --config-file="$here/dbus-session.conf" \
        --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/$mode-dbus.log" 2>&1 &
    pids+=("$!")
    wait_for_bus_name org.freedesktop.DBus || return 1
    [ "${1:-}" = a11y ] || return 0
    "$launcher" --launch-immediately >"$work/$mode-launcher.log" 2>&1 &
    pids+=("$!")
    wait_for_bus_name org.a11y.Bus
}

wait_for_bus_name() {
    local _
    for _ in $(seq 150); do
        gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
            -m org.freedesktop.DBus.ListNames 2>/dev/null | grep -q "'$1'" && return 0
        sleep 0.1
    done
    fail "$1 did not appear on the session bus"
    return 1
}

maps_module() { grep -q "$(basename "$module")" "/proc/$app/maps"; }

# $1: bare (no window manager) or openbox.
run_mode() {
    mode=$1
    start_desktop
    start_session_bus a11y || { end_run; return; }
    start_program || { end_run; return; }
    # The bridge starts at the first idle moment.
    for _ in $(seq 50); do maps_module && break; sleep 0.1; done
    maps_module && pass "the bridge is loaded with the accessibility bus" ||
        fail "the bridge is not loaded with the accessibility bus"

    run_checks tree
    run_checks text
    run_checks copy-text
    [ "$(xclip -o -selection clipboard 2>/dev/null)" = "hello a11y" ] &&
        pass "the copy button's action put the text on the clipboard" ||
        fail "the clipboard holds '$(xclip -o -selection clipboard 2>/dev/null)'"
    run_checks copy-picture
    xclip -o -selection clipboard -t image/png >"$work/$mode.png" 2>/dev/null
    [ "$(zbarimg -q --raw "$work/$mode.png" 2>/dev/null)" = "hello a11y" ] &&
        pass "the picture's action put the code of the text on the clipboard" ||
        fail "the clipboard's picture does not decode to the text"

    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 200)) click 3
    run_checks menu
    run_checks focus
    # The bridge lets the program end as it would without it.
    xdotool key Escape
    wait_for_program_exit
    [ "$program_exit" = 0 ] && pass "Esc ends the program with 0 while the bridge runs" ||
        fail "the program ended with '${program_exit:-still running}'"
    end_run
}

# Without the accessibility bus the program maps nothing of the bridge.
run_without_bus() {
    mode=no-a11y-bus
    start_display
    start_session_bus || { end_run; return; }
    start_program || { end_run; return; }
    sleep 1 # past the first idle moment
    if maps_module || grep -q libatk "/proc/$app/maps"; then
        fail "the bridge is loaded without an accessibility bus"
    else
        pass "nothing of the bridge is loaded without an accessibility bus"
    fi
    end_run
}

run_without_bus
run_mode bare
run_mode openbox
finish
