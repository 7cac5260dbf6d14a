#!/bin/bash
# Waits on other programs that never answer, with the real program on Xvfb: a clipboard owner
# stopped while it offers its text (Ctrl+V gives up after about two seconds, a second paste does
# not wait again), and a session bus that takes the connection and never answers ("保存图片"
# goes on to zenity's chooser). Throughout, a window laid over the main window and taken away
# again leaves the main window's pixels on the screen: it goes on painting.
# Usage: Waits.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/dialogs.sh"
need_built "$exe"
need_tools Xvfb xdotool xclip xlogo import compare python3 zenity

mode=bare
manager=bare

now_ms() { date +%s%3N; }

# Lays a window over part of the main window, takes it away and checks that the main window
# shows again what it showed before ($1: the picture taken before; $2: what is waited on).
check_paints_while_waiting() {
    geometry "$win"
    # Over the picture's side, away from the field whose text the checks below read.
    xlogo -geometry 300x200+$((X + 450))+$((Y + 150)) -bg red >/dev/null 2>&1 &
    local cover=$!
    pids+=("$cover")
    sleep 0.4
    end_processes "$cover"
    sleep 0.3
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/during.png"
    local changed
    changed=$(differing "$1" "$work/during.png")
    # The caret may blink meanwhile: a few pixels.
    [ "${changed:-99999}" -lt 300 ] && pass "the window paints while $2" ||
        fail "after a window covered it while $2, $changed pixels of the main window differ"
}

field_shot() { shot $((X + 22)) $((Y + 86)) 336 374 "$1"; }

# Waits until the field differs from picture $1 and prints the milliseconds since $2, or nothing
# when it does not within $3 seconds.
changed_after() {
    local start=$2 deadline=$(($(now_ms) + $3 * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        field_shot "$work/now.png"
        # More than the caret's blink.
        if [ "$(differing "$1" "$work/now.png")" -ge 60 ]; then
            echo $(($(now_ms) - start))
            return
        fi
        sleep 0.1
    done
}

# Ctrl+V while the clipboard's owner is stopped.
stopped_owner() {
    start_display
    start_program || { end_run; return; }
    geometry "$win"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    sleep 0.2
    xdotool type --delay 30 "abc"
    printf 'offered text' | xclip -quiet -selection clipboard -i >/dev/null 2>&1 &
    local owner=$!
    pids+=("$owner")
    for _ in $(seq 50); do
        [ "$(xclip -o -selection clipboard 2>/dev/null)" = "offered text" ] && break
        sleep 0.1
    done
    kill -STOP "$owner"
    sleep 0.5
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/before.png"
    field_shot "$work/field.png"

    local start
    start=$(now_ms)
    xdotool key ctrl+v
    check_paints_while_waiting "$work/before.png" "the clipboard's owner does not answer"
    # Keys typed during the wait are taken once the paste gives up.
    xdotool type "WWWWWWWW"
    local took
    took=$(changed_after "$work/field.png" "$start" 10)
    if [ -n "$took" ] && [ "$took" -lt 4000 ]; then
        pass "the paste gave up and the window took the keys after $took ms"
    else
        fail "the window took the keys typed after Ctrl+V after ${took:-more than 10000} ms"
    fi

    # The same owner, still stopped: the next paste does not wait its 2 s for it again.
    sleep 0.5
    field_shot "$work/field.png"
    start=$(now_ms)
    xdotool key ctrl+v type "MMMMMMMM"
    took=$(changed_after "$work/field.png" "$start" 10)
    if [ -n "$took" ] && [ "$took" -lt 1800 ]; then
        pass "a second paste from the silent owner took $took ms"
    else
        fail "a second paste from the silent owner took ${took:-more than 10000} ms"
    fi

    # What was typed is in the field; nothing came from the stopped owner.
    kill -CONT "$owner"
    copy_until "abcWWWWWWWWMMMMMMMM" 25 && pass "the field holds the typed text only" ||
        fail "the field holds '$(xclip -o -selection clipboard 2>/dev/null)'"
    end_run
}

# "保存图片" with a session bus that takes connections and never answers.
silent_bus() {
    start_display
    local socket=$work/silent-bus
    python3 - "$socket" <<'EOF' >"$work/bus.log" 2>&1 &
import socket, sys, threading
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(8)
held = []
def drain(connection):
    while connection.recv(4096):
        pass
while True:
    connection, _ = server.accept()
    held.append(connection)
    threading.Thread(target=drain, args=(connection,), daemon=True).start()
EOF
    pids+=("$!")
    for _ in $(seq 50); do
        [ -S "$socket" ] && break
        sleep 0.1
    done
    mkdir -p "$work/silent"
    (cd "$work/silent" && DBUS_SESSION_BUS_ADDRESS=unix:path=$socket NO_AT_BRIDGE=1 \
        GSETTINGS_BACKEND=memory exec "$exe" >"$work/silent.out" 2>"$work/silent.err") &
    app=$!
    pids+=("$app")
    win=$(find_main_window) || { fail "the main window did not appear"; end_run; return; }
    sleep 0.5
    type_into_field "through zenity"
    sleep 0.5
    geometry "$win"
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/before.png"

    local start
    start=$(now_ms)
    xdotool mousemove $((X + 336)) $((Y + 492)) click 1
    xdotool mousemove $((X + 700)) $((Y + 300)) # off the button, which would light up
    sleep 0.3
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$work/before.png"
    check_paints_while_waiting "$work/before.png" "the session bus does not answer"
    local dialog=
    while [ $(($(now_ms) - start)) -lt 20000 ]; do
        dialog=$(xdotool search --onlyvisible --name '^保存到$' 2>/dev/null | head -1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    local took=$(($(now_ms) - start))
    if [ -n "$dialog" ] && [ "$took" -lt 12000 ]; then
        pass "the next dialog opened $took ms after the click"
        xprop -id "$dialog" WM_CLASS | grep -q '"zenity"' && pass "the dialog is zenity's" ||
            fail "the dialog is not zenity's: $(xprop -id "$dialog" WM_CLASS)"
    else
        fail "no dialog within 20 s of the click on a silent bus"
    fi
    end_run
}

stopped_owner
silent_bus
finish
