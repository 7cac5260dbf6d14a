#!/bin/bash
# The notice and the field's menu without a compositor and with one: the notice lets the QR
# picture beneath show through it, the menu casts a shadow darker than the field, and both look
# the same either way. Without a compositor, the notice that follows the save dialog (zenity's,
# or the program's own) shows the picture too, not what the dialog covered when it closed.
# Usage: Translucency.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/dialogs.sh"
need_built "$exe" "$build/tests/wait-selection"
need_tools Xvfb xdotool xwininfo xcompmgr convert zbarimg zenity

# The save dialog is zenity's, in a home of the test's own.
mkdir -p "$work/home"
cd "$work/home" || exit 1
export HOME=$work/home XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory

# The grey levels of a part of a picture, one per line.
levels() { convert "$1" -crop "$2" +repage -colorspace Gray -depth 8 gray:- | od -An -v -tu1 | tr -s ' ' '\n' | sed '/^$/d'; }

# Sets NX NY NW NH: the place of the smallest shown top-level window whose xwininfo line matches
# $1, once one shows. A window is listed from its creation, before it is placed and mapped.
window_place() {
    local id info area best
    for _ in $(seq 100); do
        best=""
        for id in $(xwininfo -root -tree 2>/dev/null | grep -E "$1" | awk '{ print $1 }'); do
            info=$(xwininfo -id "$id" 2>/dev/null) || continue
            grep -q 'Map State: IsViewable' <<<"$info" || continue
            read -r NX NY NW NH < <(awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
                /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print x, y, w, h }' <<<"$info")
            area=$((NW * NH))
            [ -z "$best" ] || [ "$area" -lt "${best%% *}" ] && best="$area $NX $NY $NW $NH"
        done
        if [ -n "$best" ]; then
            read -r _ NX NY NW NH <<<"$best"
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# Sets $light and $dark: the notice's grey over the white and the black modules of the picture
# in $1 (the screen before), read from the screen now.
notice_over_picture() {
    import -window root "$work/$mode-notice.png"
    # A strip at the notice's right end, over the picture and away from its text.
    local strip="20x$((NH - 8))+$((NX + NW - 24))+$((NY + 4))"
    paste <(levels "$1" "$strip") <(levels "$work/$mode-notice.png" "$strip") >"$work/$mode-pairs"
    light=$(awk '$1 > 200 { s += $2; n++ } END { if (n) print int(s / n); else print -1 }' "$work/$mode-pairs")
    dark=$(awk '$1 < 50 { s += $2; n++ } END { if (n) print int(s / n); else print -1 }' "$work/$mode-pairs")
}

shows_through() {
    [ "$light" -ge 0 ] && [ "$dark" -ge 0 ] && [ "$light" -lt 200 ] && [ $((light - dark)) -ge 15 ]
}

declare -A contrast shadow
run_mode() {
    mode=$1
    start_display
    [ "$mode" = openbox ] && start_openbox
    if [ "$mode" = compositor ]; then
        xcompmgr >/dev/null 2>&1 &
        pids+=("$!")
        "$build/tests/wait-selection" _NET_WM_CM_S0 10000 || { fail "xcompmgr did not start"; end_run; return; }
    fi
    if [ "$mode" = own ]; then
        # No zenity: the program's own save dialog, a window of its own that closes under the
        # notice.
        mkdir -p "$work/no-programs"
        (PATH=$work/no-programs exec "$exe" >"$work/$mode.out" 2>"$work/$mode.err") &
        app=$!
        pids+=("$app")
        win=$(find_main_window) || { fail "the main window did not appear"; end_run; return; }
        sleep 0.5
    else
        start_program || { end_run; return; }
    fi
    geometry "$win"
    local text="pattern beneath the notice"
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1
    xdotool type --delay 30 "$text"
    xdotool key Tab
    # The picture is built when the field loses the focus: wait until the screen shows it.
    for _ in $(seq 50); do
        import -window root "$work/$mode-before.png"
        [ "$(zbarimg --raw -q "$work/$mode-before.png" 2>/dev/null)" = "$text" ] && break
        sleep 0.1
    done

    # The notice: over the picture's black and white modules its pixels differ as they do.
    xdotool mousemove $((X + 154)) $((Y + 493)) click 1
    local light dark
    if window_place '"Toast"'; then
        notice_over_picture "$work/$mode-before.png"
        contrast[$mode]=$((light - dark))
        if shows_through; then
            pass "the picture shows through the notice (grey $light over white, $dark over black)"
        else
            fail "the notice hides what lies beneath (grey $light over white, $dark over black)"
        fi
    else
        fail "no notice appeared"
    fi

    # The menu: its shadow darkens the white field beside it.
    xdotool mousemove $((X + 100)) $((Y + 150)) click 3
    if window_place '\(has no name\): \("vellora"'; then
        # The shadow is a window of its own, drawn just after the menu: wait for it.
        local below
        for _ in $(seq 50); do
            import -window root "$work/$mode-menu.png"
            below=$(levels "$work/$mode-menu.png" "1x1+$((NX + NW / 2))+$((NY + NH + 1))")
            [ "$below" -lt 250 ] && [ "$below" -gt 150 ] && break
            sleep 0.1
        done
        shadow[$mode]=$below
        [ "$below" -lt 250 ] && [ "$below" -gt 150 ] &&
            pass "the menu casts a shadow on the field (grey $below)" ||
            fail "no shadow beneath the menu (grey $below)"
        xdotool key Escape
    else
        fail "no menu appeared"
    fi
    [ "$mode" != compositor ] && notice_after_dialog
    end_run
}

# "保存图片": zenity's dialog stands over the middle of the window, where the notice then shows.
notice_after_dialog() {
    for _ in $(seq 50); do
        xwininfo -root -tree | grep -q '"Toast"' || break # the earlier notice goes first
        sleep 0.1
    done
    open_save_dialog || return
    xdotool key --delay 50 ctrl+a
    xdotool type --delay 20 "saved-$mode"
    xdotool key Return
    if window_place '"Toast"'; then
        sleep 0.5
        notice_over_picture "$work/$mode-before.png"
        shows_through && pass "after the dialog the picture shows through the notice (grey $light over white, $dark over black)" ||
            fail "after the dialog the notice hides the picture (grey $light over white, $dark over black)"
    else
        fail "no notice after saving"
    fi
}

run_mode bare
run_mode openbox
run_mode own
run_mode compositor
if [ -n "${contrast[bare]:-}" ] && [ -n "${contrast[compositor]:-}" ]; then
    difference=$((contrast[bare] - contrast[compositor]))
    [ "${difference#-}" -le 12 ] && pass "the notice looks the same with and without a compositor" ||
        fail "the notice differs: contrast ${contrast[bare]} without, ${contrast[compositor]} with a compositor"
fi

finish
