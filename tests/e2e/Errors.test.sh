#!/bin/bash
# The real program without a usable display: no DISPLAY, a display that does not exist, and an
# X server that goes away while the program runs. Each ends with a message, non-zero, no crash.
# Usage: Errors.test.sh <build dir>
set -u

build=${1:?usage: Errors.test.sh <build dir>}
exe=$build/app/vellora
if [ ! -x "$exe" ]; then
    echo "skipped: $exe has not been built"
    exit 0
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
        wait "${pids[i]}" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
cat >"$work/lsan.supp" <<'EOS'
leak:libfontconfig.so
leak:libcairo.so
leak:libpango
leak:libglib
leak:libgobject
leak:libharfbuzz
leak:libpixman
leak:libX11.so
EOS
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
# The program keeps its main window object until the process ends, as designed; leak checks
# belong to the unit and integration tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

failures=0
check_clean_failure() { # name, exit code, stderr file
    local name=$1 code=$2 err=$3
    if [ "$code" -eq 0 ] || [ "$code" -ge 128 ]; then
        echo "FAIL: $name: exit code $code"
        failures=$((failures + 1))
    elif grep -q -E 'Sanitizer|runtime error|Segmentation' "$err"; then
        echo "FAIL: $name: the program crashed"
        cat "$err"
        failures=$((failures + 1))
    elif ! grep -q -i 'display' "$err"; then
        echo "FAIL: $name: no message about the display on standard error"
        cat "$err"
        failures=$((failures + 1))
    else
        echo "ok: $name (exit code $code: $(head -1 "$err"))"
    fi
}

env -u DISPLAY timeout 20 "$exe" >/dev/null 2>"$work/unset.err"
check_clean_failure "DISPLAY not set" $? "$work/unset.err"

DISPLAY=:199.7 timeout 20 "$exe" >/dev/null 2>"$work/missing.err"
check_clean_failure "a display that does not exist" $? "$work/missing.err"

# A server that goes away under the running program.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
pids+=("$xvfb")
for _ in $(seq 100); do
    [ -s "$work/display" ] && export DISPLAY=":$(head -1 "$work/display")" &&
        xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
"$exe" >/dev/null 2>"$work/lost.err" &
app=$!
pids+=("$app")
for _ in $(seq 300); do
    xdotool search --onlyvisible --name '^Vellora$' >/dev/null 2>&1 && break
    sleep 0.1
done
kill "$xvfb"
wait "$xvfb" 2>/dev/null
code=
for _ in $(seq 100); do
    if ! kill -0 "$app" 2>/dev/null; then
        wait "$app"
        code=$?
        break
    fi
    sleep 0.1
done
if [ -z "$code" ]; then
    echo "FAIL: the program went on after its display was gone"
    failures=$((failures + 1))
else
    check_clean_failure "the display goes away" "$code" "$work/lost.err"
fi

[ "$failures" -eq 0 ] && echo "all checks passed" || exit 1
