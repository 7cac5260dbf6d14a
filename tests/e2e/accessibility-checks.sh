# Shared by the accessibility scripts: a step of the pyatspi checks run as part of the script.
# Needs lib.sh first, $checks (the command of the checks) and $mode.

# Runs one step of the pyatspi checks; its lines count as this script's, and so does its end.
run_checks() {
    local line status=0
    timeout 60 "${checks[@]}" "$1" >"$work/$mode-$1.out" 2>&1 || status=$?
    while IFS= read -r line; do
        case $line in
        ok:*) pass "${line#ok: }" ;;
        FAIL:*) fail "${line#FAIL: }" ;;
        *) echo "$line" ;;
        esac
    done <"$work/$mode-$1.out"
    if [ "$status" -ne 0 ] && ! grep -q '^FAIL:' "$work/$mode-$1.out"; then
        fail "the $1 checks ended with $status"
    fi
}
