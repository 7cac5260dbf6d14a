#!/bin/bash
# The real program without a usable display: no DISPLAY, a display that does not exist, and an
# X server that goes away while the program runs. Each ends with a message, non-zero, no crash.
# Usage: Errors.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
mode=errors

check_clean_failure() { # name, exit code, stderr file
    local name=$1 code=$2 err=$3
    if [ "$code" -eq 0 ] || [ "$code" -ge 128 ]; then
        fail "$name: exit code $code"
    elif grep -q -E 'Sanitizer|runtime error|Segmentation' "$err"; then
        fail "$name: the program crashed"
        cat "$err"
    elif ! grep -q -i 'display' "$err"; then
        fail "$name: no message about the display on standard error"
        cat "$err"
    else
        pass "$name (exit code $code: $(head -1 "$err"))"
    fi
}

env -u DISPLAY timeout 20 "$exe" >/dev/null 2>"$work/unset.err"
check_clean_failure "DISPLAY not set" $? "$work/unset.err"

DISPLAY=:199.7 timeout 20 "$exe" >/dev/null 2>"$work/missing.err"
check_clean_failure "a display that does not exist" $? "$work/missing.err"

# A server that goes away under the running program.
start_display
xvfb=${pids[-1]}
start_program || exit 1
end_processes "$xvfb"
wait_for_program_exit
code=$program_exit
if [ -z "$code" ]; then
    fail "the program went on after its display was gone"
else
    check_clean_failure "the display goes away" "$code" "$work/$mode.err"
fi

[ "$failures" -eq 0 ] && echo "all checks passed" || exit 1
