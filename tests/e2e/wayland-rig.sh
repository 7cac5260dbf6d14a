# Shared by the Wayland scripts: a headless sway in a private runtime folder, the desktop portal
# on a private session bus, polling. Needs lib.sh first ($work, $pids, $here).

# Polls the command every 20 ms for up to $1 seconds.
wait_for() {
    local tries=$(($1 * 50))
    shift
    for _ in $(seq "$tries"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.02
    done
    return 1
}

# sway headless with the configuration $1; sets WAYLAND_DISPLAY and SWAYSOCK once it has read it.
start_sway_with() {
    mkdir -p "$work/runtime" "$work/home"
    chmod 0700 "$work/runtime"
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS
    export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
    printf '%s\nexec touch %s\n' "$1" "$work/sway-ready" >"$work/sway.conf"
    local as_user=()
    # sway will not run as root; a user namespace maps root to an ordinary user for it.
    [ "$(id -u)" -eq 0 ] && as_user=(unshare --user --map-user=1000 --map-group=1000)
    env WLR_BACKENDS=headless WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.conf" \
        >"$work/sway.log" 2>&1 &
    pids+=("$!")
    wait_for 10 test -e "$work/sway-ready" ||
        { echo "FAIL: sway did not start"; cat "$work/sway.log"; exit 1; }
    export WAYLAND_DISPLAY=$(ls "$XDG_RUNTIME_DIR" | grep -E '^wayland-[0-9]+$' | head -1)
    export SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)
}

bus_has() {
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

# The desktop portal on a private session bus: the decoder reads the Wayland screen through it.
# xdg-desktop-portal-wlr writes every screenshot to /tmp/out.png, whoever asks: one run at a time.
start_portal() {
    exec 9>/tmp/.xdg-desktop-portal-wlr-out.lock
    flock -w 300 9 || { echo "FAIL: another screenshot test holds the lock"; exit 1; }
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent
    export XDG_CURRENT_DESKTOP=sway # xdg-desktop-portal picks its wlroots backend by this name
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
    dbus-daemon --nofork --config-file="$here/dbus-session.conf" \
        --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/bus.log" 2>&1 &
    pids+=("$!")
    wait_for 10 bus_has org.freedesktop.DBus || { echo "FAIL: no session bus"; exit 1; }
    pipewire -c "$here/../decoder/wayland/pipewire.conf" >"$work/pipewire.log" 2>&1 &
    pids+=("$!")
    wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { echo "FAIL: no PipeWire"; exit 1; }
    /usr/libexec/xdg-desktop-portal-wlr >"$work/portal-wlr.log" 2>&1 &
    pids+=("$!")
    wait_for 15 bus_has org.freedesktop.impl.portal.desktop.wlr ||
        { echo "FAIL: xdg-desktop-portal-wlr did not start"; exit 1; }
    /usr/libexec/xdg-desktop-portal >"$work/portal.log" 2>&1 &
    pids+=("$!")
    wait_for 20 bus_has org.freedesktop.portal.Desktop ||
        { echo "FAIL: xdg-desktop-portal did not start"; exit 1; }
}

# The real program as a native client of sway, driven by the virtual pointer of wl-pointer and
# by wtype, read by wl-paste.
pointer=$build/tests/wl-pointer

# The window's rectangle in sway's tree: "X Y W H app_id shell".
window_rect() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") or node.get("shell"):
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"], node.get("app_id"), node.get("shell"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}

# Starts sway with the output mode $1 and scale $2 (and more configuration in $3) and the program,
# floating as a desktop's window would; sets X Y W H from the tree.
start_native() {
    start_sway_with "output HEADLESS-1 mode $1 position 0 0 scale $2
xwayland disable
default_border none
for_window [app_id=\"vellora\"] floating enable
${3:-}"
    # A pointer and a keyboard the seat keeps, so that every later event reaches the program.
    "$pointer" hold &
    pids+=("$!")
    cd "$HOME" # the save dialog's folder
    # What a script wants running before the program: a session bus, say.
    if declare -F before_program >/dev/null; then before_program || return 1; fi
    WAYLAND_DEBUG=1 "$exe" >"$work/out" 2>"$work/wayland.log" &
    app=$!
    pids+=("$app")
    wait_for 10 window_mapped || { fail "no window of app id vellora"; return 1; }
    read -r X Y W H _ < <(window_rect)
    sleep 0.5 # the first frame
}
window_mapped() { window_rect | grep -q ' vellora '; }

click() { "$pointer" move "$1" "$2" click "${3:-left}"; }
field() { click $((X + 195)) $((Y + 266)); }
copy_text() { click $((X + 153)) $((Y + 490)); }
copy_picture() { click $((X + 243)) $((Y + 490)); }
key() { wtype "$@"; }
ctrl() { wtype -M ctrl "$1" -m ctrl; }
clipboard_is() { [ "$(timeout 3 wl-paste -n 2>/dev/null)" = "$1" ]; }
primary_is() { [ "$(timeout 3 wl-paste -p -n 2>/dev/null)" = "$1" ]; }
# Copies the field's text and checks that the clipboard then holds $1.
field_holds() {
    printf 'q' | wl-copy
    copy_text
    wait_for 5 clipboard_is "$1"
}
