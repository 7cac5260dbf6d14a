# Shared by the end-to-end scripts: the build folder, a work folder, Xvfb and openbox started and
# ended by process id, the main window's geometry, screenshots and the pass/fail count.
# The including script hands on its arguments (the build folder) and sets $mode before each run.

build=${1:?usage: $(basename "$0") <build dir>}
# Absolute, for the scripts that start programs from other folders.
build=$(cd "$build" 2>/dev/null && pwd || echo "$build")
exe=$build/app/vellora
# The command that starts the program: a script for another build of it may set its own.
program=("$exe")

# The exit code that ctest counts as a skip (SKIP_RETURN_CODE of the script tests).
skipped=77

# Skips the test unless each of the files has been built.
need_built() {
    local file
    for file in "$@"; do
        if [ ! -x "$file" ]; then
            echo "skipped: $file has not been built"
            exit "$skipped"
        fi
    done
}

# Fails the test unless each of the programs is installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
    done
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/processes.sh"

# The program's own texts, whatever the language of the shell that runs the tests; a test that
# wants another language sets it for the program.
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

work=$(mktemp -d)
pids=()
cleanup() {
    end_processes "${pids[@]}"
    rm -rf "$work"
}
trap cleanup EXIT

# Libraries keep caches for the life of the process; those are not our leaks.
cat >"$work/lsan.supp" <<'EOF'
leak:libfontconfig.so
leak:libcairo.so
leak:libpango
leak:libglib
leak:libgobject
leak:libharfbuzz
leak:libpixman
leak:libX11.so
EOF
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"
# The program keeps its main window object until the process ends, as designed; leak checks
# belong to the unit and integration tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

failures=0
fail() {
    echo "FAIL [$mode]: $*"
    failures=$((failures + 1))
}
pass() { echo "ok [$mode]: $*"; }

# Ends the script with the outcome of its checks.
finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
}

# $1: the screen's size, 1280x800 unless given.
start_display() {
    # The server picks a free display itself and tells us which. Without -noreset it resets
    # whenever its last client leaves and refuses connections meanwhile.
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "${1:-1280x800}x24" -nolisten tcp -noreset 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    pids+=("$!")
    for _ in $(seq 100); do
        if [ -s "$work/display" ]; then
            export DISPLAY=":$(head -1 "$work/display")"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        sleep 0.1
    done
    echo "FAIL: no Xvfb display could be started"
    exit 1
}

# A display, and openbox on it when $mode is openbox.
start_desktop() {
    start_display
    if [ "$mode" = openbox ]; then
        start_openbox
    fi
}

start_openbox() {
    openbox "$@" >"$work/openbox.log" 2>&1 &
    manager=$!
    pids+=("$manager")
    # Ready once it really manages a window: a probe window is framed and mapped.
    xlogo -geometry 10x10+0+0 -title vellora-manager-probe >/dev/null 2>&1 &
    local probe=$! id=
    for _ in $(seq 300); do
        id=${id:-$(xdotool search --name '^vellora-manager-probe$' 2>/dev/null | head -1)}
        if [ -n "$id" ] && managed "$id"; then
            end_processes "$probe"
            return 0
        fi
        sleep 0.1
    done
    end_processes "$probe"
    echo "FAIL: openbox does not manage windows; $(manager_state)"
    exit 1
}

# Whether window $1 is in a frame of the manager's and in WM_STATE Normal.
managed() {
    xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Normal' &&
        ! xwininfo -id "$1" -tree 2>/dev/null | grep -q '^  Parent window id: .*(the root window)'
}

# Whether the manager still runs, and what it said: printed when a wait fails.
manager_state() {
    [ -n "${manager:-}" ] || { echo "no manager"; return; }
    if kill -0 "$manager" 2>/dev/null; then echo "manager running"; else echo "manager gone"; fi
    cat "$work/openbox.log" 2>/dev/null
}

# Drags the caption of the window at $1 $2 by 60, 40 in ten steps of $3 seconds, and checks
# that the window followed, within $4 pixels.
drag_caption() {
    local x0=$1 y0=$2 step
    xdotool mousemove $((x0 + 400)) $((y0 + 18)) mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x0 + 400 + step * 6)) $((y0 + 18 + step * 4))
        sleep "$3"
    done
    xdotool mouseup 1
    if wait_geometry "near \$X $((x0 + 60)) $4 && near \$Y $((y0 + 40)) $4"; then
        pass "dragging the caption moved the window to $X,$Y"
    else
        fail "after dragging by 60,40 from $x0,$y0 the window is at $X,$Y"
    fi
}

# Sets X Y WIDTH HEIGHT of window $1.
geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
}

# The window named exactly "Vellora", once it is on the screen (and managed, under a manager).
find_main_window() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name '^Vellora$' 2>/dev/null | head -1)
        if [ -n "$id" ] && { [ "$mode" != openbox ] || managed "$id"; }; then
            echo "$id"
            return 0
        fi
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.1
    done
    echo "the main window did not become ready: ${id:-none}; $(manager_state)" >&2
    return 1
}

# Runs the command given every 0.1 s until it succeeds, for at most $1 seconds; false when it
# never does.
wait_until() {
    local tries=$(($1 * 10)) _
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }

shot() { import -window root -crop "${3}x${4}+${1}+${2}" +repage "$5"; }

# Differing pixels of two pictures of the same size.
differing() { compare -metric AE -fuzz 3% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# Starts the program and sets $app and $win as soon as its window is on the screen; false when
# the window does not appear.
launch_program() {
    "${program[@]}" >"$work/$mode.out" 2>"$work/$mode.err" &
    app=$!
    pids+=("$app")
    if ! win=$(find_main_window); then
        fail "the main window did not appear"
        cat "$work/$mode.err"
        return 1
    fi
}

# Whether window $1 holds a drawing of ours: a window not yet painted shows one or two colours
# (the root's behind it, or an empty buffer).
painted() {
    import -window "$1" "$work/painted.png" 2>/dev/null &&
        [ "$(identify -format %k "$work/painted.png" 2>/dev/null)" -gt 8 ]
}

# Waits for the first paint of $win; false (after saying so) when it does not come.
wait_painted() {
    wait_until 10 painted "$win" && return 0
    fail "the window was not painted"
    return 1
}

# The same as launch_program, once the window has had its first paint.
start_program() {
    launch_program && wait_painted
}

# Whether $1 is on the clipboard as text.
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }

# Whether the clipboard holds a PNG of $1 x $1 pixels that decodes to $2; the picture is left in
# $work/clip.png.
clipboard_png_reads() {
    xclip -o -selection clipboard -t image/png >"$work/clip.png" 2>/dev/null &&
        [ "$(identify -format '%m %w %h' "$work/clip.png" 2>/dev/null)" = "PNG $1 $1" ] &&
        [ "$(zbarimg --raw -q -Sbinary "$work/clip.png" 2>/dev/null)" = "$2" ]
}

# Whether a screenshot of X Y WIDTH HEIGHT decodes to $1; the screenshot is left in $2 and what
# it read in $screen_read.
screen_reads() {
    shot "$X" "$Y" "$WIDTH" "$HEIGHT" "$2"
    screen_read=$(zbarimg --raw -q -Sbinary "$2" 2>/dev/null)
    [ "$screen_read" = "$1" ]
}

# Whether every notice window has gone from the screen.
notices_closed() { ! xwininfo -root -tree 2>/dev/null | grep -q '"Toast"'; }

# Window ids from the top of the stacking order down: the manager's clients under a manager,
# the root's children without one.
stacking_top_down() {
    local clients
    clients=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | grep '#')
    if [ -n "$clients" ]; then
        sed 's/.*# //' <<<"$clients" | tr ',' '\n' | tac
    else
        xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p'
    fi | while read -r id; do printf '%d\n' "$id"; done
}

# Whether window $1 stands above window $2.
is_above() {
    local order a b
    order=$(stacking_top_down)
    a=$(grep -nx "$1" <<<"$order" | cut -d: -f1)
    b=$(grep -nx "$2" <<<"$order" | cut -d: -f1)
    [ -n "$a" ] && [ -n "$b" ] && [ "$a" -lt "$b" ]
}

# Whether window $1 has the keyboard.
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Waits for the program to end and sets $program_exit to its exit code, or to nothing when it
# goes on running. (Called directly: a subshell cannot wait for the program.)
wait_for_program_exit() {
    program_exit=
    for _ in $(seq 100); do
        if ! kill -0 "$app" 2>/dev/null; then
            wait "$app"
            program_exit=$?
            return
        fi
        sleep 0.1
    done
}

# Ends what this run started.
end_run() {
    end_processes "${pids[@]}"
    pids=()
    manager=
}

# The work area: X Y W H of _NET_WORKAREA, or the whole screen without a window manager.
work_area() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p')
    echo "${area:-0 0 1280 800}"
}

# Clicks "copy_text" (the second command button of a window at X Y, 860 x 560) until the
# clipboard holds $1, at most $2 times 0.2 s apart; false when it never does.
copy_until() {
    local _
    for _ in $(seq "$2"); do
        xdotool mousemove $((X + 154)) $((Y + 493)) click 1
        [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

# Waits until the geometry of $win satisfies the test in $1 (evaluated with X Y WIDTH HEIGHT).
wait_geometry() {
    for _ in $(seq 50); do
        geometry "$win"
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
