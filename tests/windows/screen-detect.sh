#!/usr/bin/env bash
# Dornick.exe under wine reads the screen of an X server: the code an X program shows is printed
# exactly wherever it lies, the larger of two wins, an empty screen prints nothing, and
# vellora.exe --scan prints what Dornick reads. Arguments: the Windows build folder.
set -uo pipefail
windows_build=$(cd "${1:?Windows build folder}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/processes.sh"
work=$(mktemp -d "$windows_build/screen-detect.XXXXXX")
pids=()
windows=()
failures=0
# A prefix of its own: wine keeps the monitors it found when its desktop started, so the desktop
# must start on this test's display.
export WINEPREFIX=$work/prefix
cleanup() {
    end_processes "${windows[@]}"
    /usr/lib/wine/wineserver -k 2>/dev/null
    end_processes "${pids[@]}"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A wide screen, as of two monitors side by side (Xvfb has no layout of monitors that wine reads).
Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 1440x600x24 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start"; exit 1; }

# Runs a program under wine; sets out, err (file names) and code.
run() {
    out=$work/out err=$work/err
    "$here/../../scripts/windows/wine-run" "$@" >"$out" 2>"$err"
    code=$?
}

# Shows a PNG in its own X window at a position and waits until an independent decoder sees its
# text on the screen.
show() {
    local png=$1 position=$2 text=$3 name
    name=$(basename "$png")
    display -title "$name" -geometry "$position" "$png" >/dev/null 2>&1 &
    windows+=($!)
    timeout 30 xdotool search --sync --onlyvisible --name "^$name\$" >/dev/null ||
        fail "window $name did not appear"
    for _ in $(seq 50); do
        import -window root "$work/screen.png" 2>/dev/null
        zbarimg -q --raw "$work/screen.png" 2>/dev/null | grep -qF "$text" && return 0
    done
    fail "not painted: $text"
}

hide_all() {
    end_processes "${windows[@]}"
    windows=()
    sleep 0.3
}

# The desktop starts on this display before any capture.
run "$windows_build/tests/argv-echo.exe" ready
run "$windows_build/app/Dornick.exe" qrcode
[ "$code" -eq 0 ] || fail "empty screen: exit code $code ($(head -c 300 "$err"))"
[ -s "$out" ] && fail "empty screen printed: $(cat "$out")"

printf '二维码 Vellora: https://example.org/?a=1&b=2 \n' >"$work/one.txt"
qrencode -8 -s 5 -m 4 -o "$work/one.png" <"$work/one.txt"
for position in +100+100 +1100+250; do
    show "$work/one.png" "$position" "Vellora"
    run "$windows_build/app/Dornick.exe" qrcode
    [ "$code" -eq 0 ] || fail "code at $position: exit code $code"
    cmp -s "$out" "$work/one.txt" || fail "code at $position: printed [$(cat "$out")]"
    hide_all
done

printf 'small code' >"$work/small.txt"
printf 'large code' >"$work/large.txt"
qrencode -8 -s 3 -o "$work/small.png" <"$work/small.txt"
qrencode -8 -s 7 -o "$work/large.png" <"$work/large.txt"
show "$work/small.png" +40+40 "small code"
show "$work/large.png" +1000+100 "large code"
run "$windows_build/app/Dornick.exe" qrcode
cmp -s "$out" "$work/large.txt" || fail "two codes: printed [$(cat "$out")]"

# The program's --scan of the screen starts Dornick from its own folder.
run "$windows_build/app/vellora.exe" --scan
[ "$code" -eq 0 ] || fail "--scan: exit code $code ($(head -c 300 "$err"))"
[ "$(cat "$out")" = "large code" ] || fail "--scan: printed [$(cat "$out")]"
hide_all

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all screen checks passed"
