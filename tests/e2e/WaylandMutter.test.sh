#!/bin/bash
# The real program as a native Wayland client of GNOME's compositor, mutter, run headless with a
# private session bus: the window is an xdg toplevel of app id "vellora", activated, drawn at its
# own size, without a layer shell or a virtual pointer; text typed through mutter's remote desktop
# keyboard reaches the field, and Ctrl+A, Ctrl+C put it on the clipboard that wl-paste reads;
# Shift+F10 opens the menu and its items run; Ctrl+S opens the desktop portal's file chooser
# (GTK's, on mutter too) as a child of the window, and the name typed there is written; the
# notice that follows is a popup without a grab and leaves the keyboard with the window; without
# the portal the own save dialog and its question about replacing a file.
# Usage: WaylandMutter.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
keys=$build/tests/mutter-keys
need_built "$exe" "$keys"
need_tools mutter dbus-daemon gdbus wl-paste zbarimg
for service in xdg-desktop-portal xdg-desktop-portal-gtk; do
    [ -x "/usr/libexec/$service" ] || { echo "FAIL: $service is not installed"; exit 1; }
done
mode=mutter

mkdir -p "$work/runtime" "$work/home"
chmod 0700 "$work/runtime"
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent GSETTINGS_BACKEND=memory
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
dbus-daemon --nofork --config-file="$here/dbus-session.conf" --address="$DBUS_SESSION_BUS_ADDRESS" \
    >"$work/bus.log" 2>&1 &
pids+=("$!")
wait_for 10 bus_has org.freedesktop.DBus || { echo "FAIL: no session bus"; exit 1; }
export WAYLAND_DISPLAY=wayland-vellora
mutter --headless --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" \
    --virtual-monitor 1920x1080 >"$work/mutter.log" 2>&1 &
pids+=("$!")
wait_for 15 bus_has org.gnome.Mutter.RemoteDesktop || { echo "FAIL: mutter did not start"; exit 1; }

# The keyboard, for the whole run: mutter's seat has one only while a session lives.
mkfifo "$work/keys"
"$keys" <"$work/keys" >"$work/keys.out" 2>&1 &
pids+=("$!")
exec 7>"$work/keys"
wait_for 5 grep -q ready "$work/keys.out" || { echo "FAIL: no remote desktop keyboard"; exit 1; }
# Each line is done before the next is sent.
keys_done=0
send() {
    echo "$1" >&7
    keys_done=$((keys_done + 1))
    wait_for 5 sh -c "[ \$(grep -c done '$work/keys.out') -ge $keys_done ]"
}

# The desktop portal with its GTK backend, a native client of mutter.
export XDG_CURRENT_DESKTOP=GNOME
(cd "$HOME" && WAYLAND_DEBUG=1 GDK_BACKEND=wayland NO_AT_BRIDGE=1 exec /usr/libexec/xdg-desktop-portal-gtk \
    >"$work/gtk.log" 2>"$work/gtk-wayland.log") &
pids+=("$!")
wait_for 15 bus_has org.freedesktop.impl.portal.desktop.gtk || { echo "FAIL: no portal backend"; exit 1; }
/usr/libexec/xdg-desktop-portal >"$work/portal.log" 2>&1 &
portal=$!
pids+=("$portal")
wait_for 15 bus_has org.freedesktop.portal.Desktop || { echo "FAIL: no desktop portal"; exit 1; }

(cd "$HOME" && WAYLAND_DEBUG=1 exec "$exe" >"$work/out" 2>"$work/wayland.log") &
app=$!
pids+=("$app")
mapped() { grep -q 'xdg_toplevel@[0-9]*\.configure(860, 560' "$work/wayland.log"; }
wait_for 10 mapped || { fail "mutter never configured the window"; cat "$work/mutter.log"; }
sleep 0.5
grep -q 'set_app_id("vellora")' "$work/wayland.log" && mapped &&
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$work/wayland.log" &&
    pass "the window is a native xdg toplevel of app id vellora, drawn at its size" ||
    fail "no xdg toplevel of app id vellora drawn"

# The first key of a new keyboard only brings its keymap, and the keyboard to the window: keys
# typed before it enters the window go nowhere.
send "key 0xffe1"
wait_for 10 grep -q 'wl_keyboard@[0-9]*\.enter' "$work/wayland.log" || fail "the window never got the keyboard"
send "text hello mutter"
send "ctrl 0x61"
send "ctrl 0x63"

wait_for 5 clipboard_is "hello mutter" && pass "typed text reaches the field and Ctrl+C copies it" ||
    fail "the clipboard holds '$(timeout 3 wl-paste -n 2>&1)'"

# Shift+F10 opens the field's menu as a popup grabbed with the serial of the key press (the
# latest user event, as xdg-shell asks): its item 全选并复制 copies the whole text.
popups() { grep -c 'xdg_popup@[0-9]*\.grab' "$work/wayland.log"; }
popup_dismissed() { grep -q 'xdg_popup@[0-9]*\.popup_done' "$work/wayland.log"; }
menu_shown() { grep -q 'xdg_popup@[0-9]*\.configure' "$work/wayland.log"; }
send "ctrl 0x61"
send "text menu works"
send "shift 0xffc7"
wait_for 5 menu_shown && sleep 0.3 && ! popup_dismissed && pass "Shift+F10 opens the menu, kept by mutter" ||
    fail "the menu did not stay open: $(grep 'xdg_popup' "$work/wayland.log" | tail -3)"
send "key 0xff52" # Up: the last item
send "key 0xff0d"
wait_for 5 clipboard_is "menu works" && pass "the menu's 全选并复制 copies the whole text" ||
    fail "after the menu the clipboard holds '$(timeout 3 wl-paste -n 2>&1)'"
# The Enter that ran the item typed nothing into the field once the menu had gone.
send "ctrl 0x61"
send "ctrl 0x63"
wait_for 5 clipboard_is "menu works" && pass "the Enter that ran the item left the field as it was" ||
    fail "after the menu the field holds '$(timeout 3 wl-paste -n 2>&1)'"
send "shift 0xffc7"
wait_for 5 sh -c "[ \$(grep -c 'xdg_popup@[0-9]*\.grab' '$work/wayland.log') -ge 2 ]" &&
    pass "Shift+F10 opens it again" || fail "the menu did not open a second time"
send "key 0xff1b"

# Ctrl+S opens the portal's file chooser (xdg-desktop-portal-gtk, a native client of mutter too)
# with the window as its parent through xdg-foreign; the name typed there is written.
send "ctrl 0x73"
wait_for 10 sh -c "grep -q 'zxdg_exported_v1@[0-9]*\.handle' '$work/wayland.log'" &&
    pass "the window is exported for the chooser" || fail "the window was not exported"
wait_for 10 grep -q 'zxdg_importer_v1@[0-9]*\.import' "$work/gtk-wayland.log" &&
    wait_for 10 grep -q 'zxdg_imported_v1@[0-9]*\.set_parent_of' "$work/gtk-wayland.log" &&
    pass "the chooser is a window of the portal's, its parent the program's window" ||
    fail "the chooser did not take the program's window as its parent"
wait_for 10 grep -q 'wl_keyboard@[0-9]*\.enter' "$work/gtk-wayland.log" ||
    fail "the chooser did not get the keyboard"
send "ctrl 0x61"
send "text $HOME/from-portal"
send "key 0xff0d"
# Polled until the whole file is there: the program may still be writing it.
saved_code() { zbarimg -q --raw "$HOME/from-portal.png" 2>/dev/null; }
saved_is() { [ "$(saved_code)" = "$1" ]; }
wait_for 10 saved_is "menu works" && pass "the name typed in the chooser is written, the field's code in it" ||
    fail "no from-portal.png of the field's code in $HOME: $(ls "$HOME"), '$(saved_code)'"

# The notice of the save: without a layer shell on mutter, a popup without a grab, which leaves
# the keyboard with the window.
ungrabbed_popup() {
    local id
    for id in $(grep -o 'get_popup(new id xdg_popup@[0-9]*' "$work/wayland.log" | grep -o '[0-9]*$'); do
        grep -q "xdg_popup@$id\.grab" "$work/wayland.log" || return 0
    done
    return 1
}
wait_for 5 ungrabbed_popup && pass "the notice is a popup without a grab" ||
    fail "no notice without a grab was shown"
send "key 0xff57" # End
send "text !"
send "ctrl 0x61"
send "ctrl 0x63"
wait_for 5 clipboard_is "menu works!" && pass "typing during the notice reaches the field" ||
    fail "typing during the notice gave '$(timeout 3 wl-paste -n 2>&1)'"

# Without the portal the program's own save dialog opens, a toplevel with the window as its
# parent that takes the keyboard; saving over a file asks first in a message box of its own.
end_processes "$portal"
# mutter gives a dialog the keyboard once it shows: the latest keyboard entry is on the surface
# of the latest toplevel titled $1.
keyboard_in() {
    python3 - "$work/wayland.log" "$1" <<'PY'
import re, sys
surfaces, toplevels, titled, entered = {}, {}, None, None
for line in open(sys.argv[1], errors="replace"):
    m = re.search(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)", line)
    if m:
        surfaces[m.group(1)] = m.group(2)
    m = re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)", line)
    if m:
        toplevels[m.group(2)] = surfaces.get(m.group(1))
    m = re.search(r"xdg_toplevel@(\d+)\.set_title\(\"(.*)\"\)", line)
    if m and m.group(2) == sys.argv[2]:
        titled = toplevels.get(m.group(1))
    m = re.search(r"wl_keyboard@\d+\.enter\(\d+, wl_surface@(\d+)", line)
    if m:
        entered = m.group(1)
sys.exit(0 if titled is not None and entered == titled else 1)
PY
}
toplevels() { grep -c 'set_parent(xdg_toplevel@' "$work/wayland.log"; }
titled() { grep -q "set_title(\"$1\")" "$work/wayland.log"; }
send "ctrl 0x73"
wait_for 10 titled 保存到 && [ "$(toplevels)" -ge 1 ] &&
    pass "without the portal the own save dialog opens as a child of the window" ||
    fail "no own save dialog with a parent: $(grep -c set_title "$work/wayland.log") titles"
wait_for 5 keyboard_in 保存到 || fail "the save dialog did not get the keyboard"
send "ctrl 0x61"
send "text from-portal"
send "key 0xff0d"
wait_for 10 titled 确认另存为 && pass "saving over the file asks first in a message box" ||
    fail "no question before replacing from-portal.png"
wait_for 5 keyboard_in 确认另存为 || fail "the message box did not get the keyboard"
send "key 0xff0d"
wait_for 10 saved_is "menu works!" && pass "Return in the question replaces the file" ||
    fail "after the question the file holds '$(saved_code)'"

kill -0 "$app" 2>/dev/null && ! grep -q 'error' "$work/wayland.log" &&
    pass "the program runs on without a protocol error" || fail "the program ended or erred"
exec 7>&-
end_run
finish
