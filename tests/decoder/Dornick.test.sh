#!/usr/bin/env bash
# Dornick on Xvfb: the code shown in a window is printed exactly, an empty screen prints nothing,
# of two codes the larger is printed, and nothing ever reaches standard error.
# Usage: Dornick.test.sh <build dir>
set -uo pipefail

build=$(cd "${1:?build dir}" && pwd)
dornick="$build/app/Dornick"
source "$(dirname "$0")/../support/processes.sh"
work=$(mktemp -d)
pids=()
windows=()
failures=0

cleanup() {
    end_processes "${pids[@]}" "${windows[@]}"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[ -x "$dornick" ] || { echo "no Dornick at $dornick"; exit 1; }

# Starts Xvfb on a display number it picks itself, so parallel tests never meet; sets
# xvfb_display and waits until the server answers.
start_xvfb() {
    local numberFile="$work/display.$((${#pids[@]}))"
    Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$numberFile" >>"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do
        [ -s "$numberFile" ] && break
        sleep 0.05
    done
    xvfb_display=":$(head -n1 "$numberFile")"
}

start_xvfb -screen 0 1280x800x24
export DISPLAY=$xvfb_display
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; exit 1; }

# Runs Dornick with the given arguments; sets out, err (file names) and code.
run() {
    out="$work/out" err="$work/err"
    "$dornick" "$@" >"$out" 2>"$err"
    code=$?
}

expect_quiet_stderr() {
    [ -s "$err" ] && fail "$1: standard error not empty: $(head -c 300 "$err")"
}

# Shows a PNG in its own window at a position; waits until it is on the screen.
show() {
    local png=$1 position=$2 name
    name=$(basename "$png")
    display -title "$name" -geometry "$position" "$png" >/dev/null 2>&1 &
    windows+=($!)
    timeout 30 xdotool search --sync --onlyvisible --name "^$name\$" >/dev/null ||
        fail "window $name did not appear"
}

# Waits until an independent decoder (zbarimg) sees every given text on the screen: a window
# that is mapped may not have painted yet.
wait_painted() {
    local text found
    for _ in $(seq 50); do
        import -window root "$work/screen.png" 2>/dev/null
        found=$(zbarimg -q --raw "$work/screen.png" 2>/dev/null)
        for text in "$@"; do
            grep -qF "$text" <<<"$found" || continue 2
        done
        return 0
    done
    fail "not painted: $*"
}

hide_all() {
    end_processes "${windows[@]}"
    windows=()
    sleep 0.3
}

# An empty screen: nothing printed, exit 0.
run qrcode
[ "$code" -eq 0 ] || fail "empty screen: exit code $code"
[ -s "$out" ] && fail "empty screen printed: $(cat "$out")"
expect_quiet_stderr "empty screen"

# One code: its text, byte for byte, a trailing line break and non-ASCII text included.
printf '二维码 Vellora: https://example.org/?a=1&b=2 \n' >"$work/one.txt"
qrencode -8 -s 6 -m 4 -o "$work/one.png" <"$work/one.txt"
show "$work/one.png" +200+150
wait_painted "Vellora"
run qrcode
[ "$code" -eq 0 ] || fail "one code: exit code $code"
cmp -s "$out" "$work/one.txt" || fail "one code: printed [$(cat "$out")]"
expect_quiet_stderr "one code"
hide_all

# Two codes: the larger one on the screen wins, wherever each lies.
printf 'small code' >"$work/small.txt"
printf 'large code' >"$work/large.txt"
qrencode -8 -s 3 -o "$work/small.png" <"$work/small.txt"
qrencode -8 -s 9 -o "$work/large.png" <"$work/large.txt"
show "$work/small.png" +40+40
show "$work/large.png" +600+300
wait_painted "small code" "large code"
run qrcode
cmp -s "$out" "$work/large.txt" || fail "two codes: printed [$(cat "$out")]"
expect_quiet_stderr "two codes"
hide_all
show "$work/large.png" +40+40
show "$work/small.png" +900+500
wait_painted "small code" "large code"
run qrcode
cmp -s "$out" "$work/large.txt" || fail "two codes, swapped: printed [$(cat "$out")]"
hide_all

# A 16-bit screen: pixels of another layout are read too.
main_display=$DISPLAY
start_xvfb -screen 0 800x600x16
export DISPLAY=$xvfb_display
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
show "$work/one.png" +100+50
wait_painted "Vellora"
run qrcode
cmp -s "$out" "$work/one.txt" || fail "16-bit screen: printed [$(cat "$out")]"
expect_quiet_stderr "16-bit screen"
hide_all
export DISPLAY=$main_display

# Wrong use: exit 2, nothing printed.
for args in "" "qr" "qrcode extra" "QRCODE"; do
    # shellcheck disable=SC2086
    run $args
    [ "$code" -eq 2 ] || fail "arguments [$args]: exit code $code"
    [ -s "$out" ] && fail "arguments [$args]: printed $(cat "$out")"
    expect_quiet_stderr "arguments [$args]"
done

# No display: exit 1 and silence, also for a display that refuses us (where Xlib itself would
# print why).
# The server takes every cookie in its -auth file, whatever display the entry names.
cookie=$(mcookie)
XAUTHORITY="$work/cookie" xauth -q add ":0" . "$cookie" 2>/dev/null
start_xvfb -auth "$work/cookie"
locked_display=$xvfb_display
XAUTHORITY="$work/client-cookie" xauth -q add "$locked_display" . "$cookie" 2>/dev/null
for _ in $(seq 100); do
    XAUTHORITY="$work/client-cookie" DISPLAY=$locked_display xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
XAUTHORITY="$work/client-cookie" DISPLAY=$locked_display xdpyinfo >/dev/null 2>&1 ||
    fail "the display with a cookie did not start"
XAUTHORITY=/dev/null DISPLAY=$locked_display run qrcode
[ "$code" -eq 1 ] || fail "refusing display: exit code $code"
[ -s "$out" ] && fail "refusing display printed: $(cat "$out")"
expect_quiet_stderr "refusing display"
DISPLAY=":$((${DISPLAY#:} + 1000))" run qrcode
[ "$code" -eq 1 ] || fail "no display: exit code $code"
[ -s "$out" ] && fail "no display printed: $(cat "$out")"
expect_quiet_stderr "no display"
(unset DISPLAY; run qrcode; [ "$code" -eq 1 ] && [ ! -s "$out" ] && [ ! -s "$err" ]) ||
    fail "DISPLAY unset: not a quiet exit 1"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all Dornick checks passed"
