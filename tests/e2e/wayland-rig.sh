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

