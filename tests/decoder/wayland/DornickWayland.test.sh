#!/usr/bin/env bash
# Dornick on a Wayland desktop: sway with its headless backend shows a code, the desktop portal
# (xdg-desktop-portal with its wlroots backend) runs on a private session bus, and Dornick,
# started with no X display, reads the code through the portal's Screenshot. Without the portal
# it prints nothing and exits 1; standard error stays empty throughout.
# Usage: DornickWayland.test.sh <build dir>
set -uo pipefail

build=$(cd "${1:?build dir}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../support/processes.sh"
dornick="$build/app/Dornick"
[ -x "$dornick" ] || { echo "no Dornick at $dornick"; exit 1; }
for tool in sway swaybg grim pipewire dbus-daemon gdbus qrencode zbarimg flock; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
for service in xdg-desktop-portal xdg-desktop-portal-wlr; do
    [ -x "/usr/libexec/$service" ] || { echo "FAIL: $service is not installed"; exit 1; }
done

# xdg-desktop-portal-wlr writes every screenshot to /tmp/out.png, whoever asks: one run at a time.
exec 9>/tmp/.xdg-desktop-portal-wlr-out.lock
flock -w 300 9 || { echo "FAIL: another screenshot test holds the lock"; exit 1; }

work=$(mktemp -d)
pids=()
failures=0
cleanup() {
    end_processes "${pids[@]}"
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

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
start() { # start NAME COMMAND...: in the background, its output in the work folder
    local name=$1
    shift
    "$@" >"$work/$name.log" 2>&1 </dev/null &
    pids+=($!)
}
bus_has() {
    gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
        -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

mkdir -p "$work/runtime" "$work/home"
chmod 0700 "$work/runtime"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS SWAYSOCK XDG_SESSION_TYPE
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent
export XDG_CURRENT_DESKTOP=sway # xdg-desktop-portal picks its wlroots backend by this name

printf 'output HEADLESS-1 mode 1280x720 position 0 0\nxwayland disable\n' >"$work/sway.conf"
# sway will not run as root; a user namespace maps root to an ordinary user for it.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(unshare --user --map-user=1000 --map-group=1000)
start sway env WLR_BACKENDS=headless WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.conf"
socket() { ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -1; }
wait_for 10 bash -c "ls '$XDG_RUNTIME_DIR' | grep -qE '^wayland-[0-9]+\$'" ||
    { echo "FAIL: sway did not start"; cat "$work/sway.log"; exit 1; }
export WAYLAND_DISPLAY=$(socket)

text='二维码 on Wayland: https://example.org/?w=1'
printf '%s' "$text" | qrencode -8 -s 6 -m 4 -o "$work/code.png"
start swaybg swaybg -i "$work/code.png" -m center -c '#406080'
shown() { grim "$work/grim.png" && [ "$(zbarimg -q --raw "$work/grim.png")" = "$text" ]; }
wait_for 10 shown || { echo "FAIL: swaybg did not show the code"; exit 1; }

start bus dbus-daemon --nofork --config-file="$here/session-bus.conf" \
    --address="unix:path=$XDG_RUNTIME_DIR/bus"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
wait_for 10 bus_has org.freedesktop.DBus || { echo "FAIL: no session bus"; exit 1; }

run() { # runs Dornick as the tool would, with no X display; sets out, err and code
    out=$work/out err=$work/err
    env -u DISPLAY "$dornick" qrcode >"$out" 2>"$err"
    code=$?
}

# No portal on the bus: nothing printed, exit 1, nothing on standard error.
run
[ "$code" -eq 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ] &&
    pass "without a portal: a quiet exit 1" ||
    fail "without a portal: exit $code, printed [$(cat "$out")], stderr [$(cat "$err")]"

start pipewire pipewire -c "$here/pipewire.conf"
wait_for 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { echo "FAIL: no PipeWire"; exit 1; }
start portal-wlr /usr/libexec/xdg-desktop-portal-wlr
wait_for 15 bus_has org.freedesktop.impl.portal.desktop.wlr ||
    { echo "FAIL: xdg-desktop-portal-wlr did not start"; cat "$work/portal-wlr.log"; exit 1; }
start portal /usr/libexec/xdg-desktop-portal
wait_for 20 bus_has org.freedesktop.portal.Desktop ||
    { echo "FAIL: xdg-desktop-portal did not start"; cat "$work/portal.log"; exit 1; }

run
[ "$code" -eq 0 ] && cmp -s "$out" <(printf '%s' "$text") &&
    pass "the code on the Wayland screen is read through the portal" ||
    fail "through the portal: exit $code, printed [$(cat "$out")]"
[ -s "$err" ] && fail "standard error not empty: $(head -c 300 "$err")"
[ -e /tmp/out.png ] && fail "the portal's screenshot was left behind"

# XDG_SESSION_TYPE alone marks a Wayland session too.
out=$work/out err=$work/err
env -u DISPLAY -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland "$dornick" qrcode >"$out" 2>"$err"
cmp -s "$out" <(printf '%s' "$text") && [ ! -s "$err" ] &&
    pass "XDG_SESSION_TYPE=wayland takes the portal too" ||
    fail "XDG_SESSION_TYPE=wayland: printed [$(cat "$out")], stderr [$(cat "$err")]"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all Wayland checks passed"
