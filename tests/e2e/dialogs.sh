# Shared by the save dialog scripts: driving the main window to its save dialog and reading the
# dialog's place in the stacking order, its keyboard focus and the file it saved.
# Uses $win (the main window) and $mode (for the messages).

portal=/usr/libexec/xdg-desktop-portal
portal_gtk=/usr/libexec/xdg-desktop-portal-gtk

# A session bus of our own with the portal and its GTK backend on it; sets $bus.
start_portal() {
    local runtime=$work/$mode-runtime
    mkdir -m 0700 -p "$runtime"
    bus=unix:path=$runtime/bus
    dbus-daemon --nofork --config-file="$here/dbus-session.conf" --address="$bus" \
        >"$work/$mode-dbus.log" 2>&1 &
    pids+=("$!")
    local gtk=(env DBUS_SESSION_BUS_ADDRESS="$bus" XDG_RUNTIME_DIR="$runtime" GDK_BACKEND=x11
        NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory XDG_CURRENT_DESKTOP=GNOME)
    # The chooser opens in the backend's current folder.
    (cd "$work/$mode" && exec "${gtk[@]}" "$portal_gtk" >"$work/$mode-gtk.log" 2>&1) &
    pids+=("$!")
    wait_for_bus_name org.freedesktop.impl.portal.desktop.gtk || return 1
    "${gtk[@]}" "$portal" >"$work/$mode-portal.log" 2>&1 &
    pids+=("$!")
    wait_for_bus_name org.freedesktop.portal.Desktop
}

wait_for_bus_name() {
    local _
    for _ in $(seq 150); do
        DBUS_SESSION_BUS_ADDRESS=$bus gdbus call --session -d org.freedesktop.DBus \
            -o /org/freedesktop/DBus -m org.freedesktop.DBus.ListNames 2>/dev/null |
            grep -q "'$1'" && return 0
        sleep 0.1
    done
    fail "$1 did not appear on the session bus"
    return 1
}

# Starts the program on a display of its own, with the save dialog of $1 (portal, zenity or own)
# under $2 (bare: no window manager, or openbox), in the folder $work/$mode where the dialogs
# open; sets $mode, $manager, $app and $win. False when something did not start.
start_with_dialog() {
    local path=$1
    manager=$2
    mode=$path-$manager
    start_display
    [ "$manager" = openbox ] && start_openbox
    mkdir -p "$work/$mode"
    # zenity opens in the program's current folder.
    bus=unix:path=/nonexistent
    local search=$PATH
    if [ "$path" = portal ]; then
        start_portal || return 1
    elif [ "$path" = own ]; then
        search=$work/no-programs # no zenity either
        mkdir -p "$search"
    fi
    # With nothing remembered and no Pictures folder, the dialog opens in the home folder.
    (cd "$work/$mode" && HOME=$work/$mode XDG_STATE_HOME=$work/$mode-state \
        XDG_CONFIG_HOME=$work/$mode-config PATH=$search DBUS_SESSION_BUS_ADDRESS=$bus NO_AT_BRIDGE=1 \
        GSETTINGS_BACKEND=memory exec "$exe" >"$work/$mode.out" 2>"$work/$mode.err") &
    app=$!
    pids+=("$app")
    win=$(find_main_window) && wait_painted || {
        fail "the main window did not appear"
        cat "$work/$mode.err"
        return 1
    }
}

# Text into the field; the click on "copy_text" then takes the focus away, which rebuilds the
# picture.
type_into_field() {
    geometry "$win"
    # After a dialog the main window is enabled again and takes the keyboard: keys wait for it.
    for _ in $(seq 100); do
        focused "$win" && break
        sleep 0.1
    done
    xdotool mousemove $((X + 200)) $((Y + 270)) click 1 key --delay 30 ctrl+a BackSpace
    xdotool type --delay 30 "$1"
}

# Clicks "save_img" (with $1 key: presses its Ctrl+S; enter: presses Enter on the focused
# button) and sets $dialog to the dialog's window once it is on the screen.
open_save_dialog() {
    geometry "$win"
    case "${1:-click}" in
    key) xdotool key ctrl+s ;;
    enter) xdotool key Return ;;
    *) xdotool mousemove $((X + 336)) $((Y + 492)) click 1 ;;
    esac
    dialog=
    for _ in $(seq 150); do
        dialog=$(xdotool search --onlyvisible --name '^保存到$' 2>/dev/null | head -1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    if [ -z "$dialog" ]; then
        fail "no save dialog appeared"
        return 1
    fi
    # Keys go to it once it has the keyboard.
    for _ in $(seq 100); do
        focused "$dialog" && return 0
        sleep 0.1
    done
}

# The program answers the server's events in its own time: each check waits for its condition.
check_above() {
    local _
    for _ in $(seq 50); do
        is_above "$1" "$2" && { pass "$3 stands above the main window"; return; }
        sleep 0.1
    done
    fail "$3 is below the main window: $(stacking_top_down | tr '\n' ' ')"
}


check_focus() {
    local _
    for _ in $(seq 50); do
        focused "$1" && { pass "$2 has the keyboard"; return; }
        sleep 0.1
    done
    fail "$2 does not have the keyboard (focus on $(xdotool getwindowfocus 2>/dev/null))"
}

check_dialog_owned() {
    xprop -id "$1" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$win")\$" &&
        pass "the dialog is transient for the main window" ||
        fail "the dialog is not transient for the main window: $(xprop -id "$1" WM_TRANSIENT_FOR)"
    check_above "$1" "$win" "the dialog"
    check_focus "$1" "the dialog"
}

shot_root() { import -window root "$1"; }

# The dialog moved off the main window: the picture rebuilt when the focus left the field is on
# the screen while the dialog is still open.
check_main_repaints() {
    geometry "$win"
    xdotool windowmove "$1" "$X" $((Y + HEIGHT + 10))
    wait_until 5 screen_reads "$2" "$work/$mode-behind.png" &&
        pass "the main window shows the new picture while the dialog is open" ||
        fail "with the dialog open the main window's picture reads '$screen_read', not '$2'"
}

# A click on the main window brings the dialog back above it, with the keyboard.
check_click_raises() {
    geometry "$win"
    xdotool mousemove $((X + 600)) $((Y + 300)) click 1
    sleep 0.5
    check_above "$1" "$win" "after a click on the main window the dialog"
    check_focus "$1" "after a click on the main window the dialog"
}

# A viewable window transient for $1, printed once it appears (not a popup such as GTK's
# completion list).
wait_for_transient() {
    local _ id
    for _ in $(seq 100); do
        for id in $(stacking_top_down); do
            xprop -id "$id" WM_TRANSIENT_FOR 2>/dev/null | grep -q "# $(printf '0x%x' "$1")\$" &&
                xwininfo -id "$id" 2>/dev/null | grep -q IsViewable &&
                ! xwininfo -id "$id" | grep -q 'Override Redirect State: yes' && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}

# Waits until file $1 holds a PNG picture that decodes to $2.
check_saved() {
    local _ decoded=
    for _ in $(seq 100); do
        decoded=$(zbarimg --raw -q -Sbinary "$1" 2>/dev/null)
        [ "$decoded" = "$2" ] && break
        sleep 0.1
    done
    [ "$decoded" = "$2" ] && pass "saved as ${1##*/}, decoded back to the text" ||
        fail "${1##*/} decodes to '$decoded', not '$2'"
}
