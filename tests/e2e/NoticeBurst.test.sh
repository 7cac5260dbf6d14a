#!/bin/bash
# A thousand clicks on "复制文本" open a thousand notices; each closes about three seconds after
# it opened, so all are gone a few seconds after the last click, with and without openbox.
# Usage: NoticeBurst.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
need_built "$exe"
need_tools Xvfb xdpyinfo xdotool xwininfo openbox xlogo

# Notice windows on the screen: top-level windows named "Toast", framed or not.
notices() { xwininfo -root -tree 2>/dev/null | grep -c '"Toast"'; }

now() { date +%s%N; }

run_mode() {
    mode=$1
    start_desktop
    start_program || { end_run; return; }
    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1 type "burst"

    local clicks=1000 most=0 count
    xdotool mousemove $((X + 154)) $((Y + 493)) click --repeat "$clicks" --delay 5 1
    local last
    last=$(now)
    # Gone within a few seconds after the last notice's three: generous for a loaded machine,
    # far below the minutes a burst once took.
    local deadline=$((last + 15000000000))
    while :; do
        count=$(notices)
        [ "$count" -gt "$most" ] && most=$count
        [ "$count" = 0 ] && break
        [ "$(now)" -gt "$deadline" ] && break
        sleep 0.2
    done
    local after=$((($(now) - last) / 1000000))
    if [ "$count" = 0 ]; then
        pass "every notice gone ${after} ms after the last click (at most $most open at once)"
    else
        fail "$count notices still open ${after} ms after the last click"
    fi
    [ "$most" -ge 100 ] && pass "the burst opened notices ($most at once)" ||
        fail "only $most notices were seen open"
    kill -0 "$app" 2>/dev/null && pass "the program still runs" || fail "the program ended"
    xdotool search --onlyvisible --name '^Vellora$' >/dev/null 2>&1 &&
        pass "the main window still shows" || fail "the main window is gone"
    end_run
}

run_mode bare
run_mode openbox

finish
