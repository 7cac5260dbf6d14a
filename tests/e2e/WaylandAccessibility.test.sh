#!/bin/bash
# The real program as a native client of headless sway, read and driven as a screen reader does:
# AT-SPI through pyatspi, with at-spi-bus-launcher on a private session bus. The bridge loads
# with the Wayland driver as with X11: the field's text set and read with its changes announced,
# the copy commands run by their actions (read with wl-paste, the picture decoded with zbarimg)
# and their notices announced without taking the focus, the right-click menu; keep-on-top shown
# as off.
# Usage: WaylandAccessibility.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
source "$here/accessibility-checks.sh"
module=$build/app/VelloraAtk.so
need_built "$exe" "$pointer"
[ -f "$module" ] || { echo "skipped: $module has not been built"; exit 0; }
launcher=/usr/libexec/at-spi-bus-launcher
need_tools sway swaymsg wl-paste zbarimg dbus-daemon gdbus /usr/bin/python3 "$launcher"
# Keep-on-top is not in the Wayland protocols: the button shows that it is off.
checks=(env KEEPS_ABOVE=0 /usr/bin/python3 "$here/support/accessibility_check.py")
mode=sway

bus_has_name() {
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.ListNames 2>/dev/null | grep -q "'$1'"
}

# A session bus of our own in sway's runtime folder, with the accessibility bus's launcher.
before_program() {
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus GSETTINGS_BACKEND=memory
    dbus-daemon --nofork --config-file="$here/dbus-session.conf" \
        --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
    pids+=("$!")
    wait_for 15 bus_has_name org.freedesktop.DBus || { fail "no session bus"; return 1; }
    "$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
    pids+=("$!")
    wait_for 15 bus_has_name org.a11y.Bus || { fail "no accessibility bus"; return 1; }
}

maps_module() { grep -q "$(basename "$module")" "/proc/$app/maps"; }

start_native 1920x1080 1 || exit 1
wait_for 5 maps_module && pass "the bridge is loaded with the accessibility bus" ||
    fail "the bridge is not loaded with the accessibility bus"
run_checks tree
run_checks text
run_checks copy-text
[ "$(timeout 3 wl-paste -n 2>/dev/null)" = "hello a11y" ] &&
    pass "the copy button's action put the text on the clipboard" ||
    fail "the clipboard holds '$(timeout 3 wl-paste -n 2>/dev/null)'"
run_checks copy-picture
timeout 3 wl-paste -t image/png >"$work/copied.png" 2>/dev/null
[ "$(zbarimg -q --raw "$work/copied.png" 2>/dev/null)" = "hello a11y" ] &&
    pass "the picture's action put the code of the text on the clipboard" ||
    fail "the clipboard's picture does not decode to the text"
click $((X + 200)) $((Y + 200)) right
run_checks menu
end_run
finish
