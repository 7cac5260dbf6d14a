#!/bin/bash
# The real program on a Wayland desktop, as an X client of XWayland under a headless sway
# (VELLORA_BACKEND=x11): the window opens floating at its own size, centred; forced into a narrow
# tile it keeps every control whole and its clicks on target through maximise and restore; a
# detection reads the code on the desktop behind it and leaves the window as it was; the right-click
# menu stays open while the compositor moves the focus and runs each command, and the keep-on-top
# button tells the truth on a manager without the above state; the save dialog is owned by the
# window, floats above it with the keyboard and writes NAME.png.
# Usage: Wayland.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
need_built "$exe"
need_tools sway Xwayland swaymsg swaybg grim xdotool xclip xwininfo xprop xdpyinfo compare xlogo \
    qrencode pipewire dbus-daemon gdbus flock python3 zenity zbarimg
for service in xdg-desktop-portal xdg-desktop-portal-wlr; do
    [ -x "/usr/libexec/$service" ] || { echo "FAIL: $service is not installed"; exit 1; }
done
mode=sway

# sway with XWayland in a private runtime folder; sets WAYLAND_DISPLAY, SWAYSOCK and DISPLAY.
start_sway() {
    # sway hands its children the display XWayland listens on.
    start_sway_with "output HEADLESS-1 mode 1920x1080 position 0 0
xwayland enable
exec echo \$DISPLAY >$work/x-display"
    wait_for 10 test -s "$work/x-display" || { echo "FAIL: XWayland did not start"; exit 1; }
    export DISPLAY=$(cat "$work/x-display")
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "FAIL: XWayland did not answer on $DISPLAY"
    exit 1
}

# XWayland gives no picture of its root window: the compositor's screen is read instead.
wayland_shot() { grim -g "$1,$2 ${3}x${4}" "$5"; }

# Whether an override-redirect window of ours (the menu or its shadow) is on the screen.
menu_shown() {
    local w
    for w in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
        xwininfo -id "$w" | grep -q 'Map State: IsViewable' &&
            xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && return 0
    done
    return 1
}
menu_gone() { ! menu_shown; }

clipboard_is() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
put_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard
    wait_for 5 clipboard_is "$1"
}

# A click that the compositor sees too: xdotool's pointer stays inside XWayland, so sway is told
# to focus the window as a real click would make it.
focus_main() { swaymsg "[class=\"Vellora\"] focus" >/dev/null; }

# Opens the menu at the field's point and clicks its item $1 (1 = the first of six).
menu_item() {
    local px=$((X + 120)) py=$((Y + 120))
    focus_main
    xdotool mousemove "$px" "$py" click 3
    wait_for 5 menu_shown || { fail "no menu for item $1"; return 1; }
    xdotool mousemove $((px + 40)) $((py + 15 + 30 * ($1 - 1))) click 1
    wait_for 5 menu_gone || fail "the menu stayed after choosing item $1"
}

menu_stays_open() {
    local opened=0 i
    for i in $(seq 20); do
        focus_main
        xdotool mousemove $((X + 120)) $((Y + 120)) click 3
        wait_for 5 menu_shown || continue
        # Longer than the compositor takes to hand the focus back.
        sleep 0.3
        menu_shown && opened=$((opened + 1))
        xdotool key Escape
        wait_for 5 menu_gone || fail "Escape left the menu open"
    done
    [ "$opened" -eq 20 ] && pass "the menu stayed open after 20 right clicks of 20" ||
        fail "the menu stayed open after $opened right clicks of 20"
}

menu_commands() {
    focus_main
    xdotool mousemove $((X + 120)) $((Y + 120)) click 1
    xdotool type abc
    put_clipboard zzz
    menu_item 6
    wait_for 5 clipboard_is abc && pass "全选并复制 copies the whole text" ||
        fail "全选并复制: the clipboard holds [$(xclip -o -selection clipboard)]"
    menu_item 2
    put_clipboard q
    menu_item 1
    menu_item 6
    wait_for 5 clipboard_is abc && pass "剪切 then 撤销 gives the text back" ||
        fail "剪切 and 撤销: the clipboard holds [$(xclip -o -selection clipboard)]"
    put_clipboard xyz
    menu_item 4
    put_clipboard q
    menu_item 5
    menu_item 3
    wait_for 5 clipboard_is xyz && pass "粘贴 replaces the selection; 全选 and 复制 copy it" ||
        fail "粘贴, 全选, 复制: the clipboard holds [$(xclip -o -selection clipboard)]"
}

# wlroots' XWayland lists no _NET_WM_STATE_ABOVE: the button keeps its look of not on top.
keep_on_top_look() {
    xprop -root _NET_SUPPORTED | grep -q _NET_WM_STATE_ABOVE &&
        { echo "note: this manager keeps windows above; look check skipped"; return; }
    local bx=$((X + WIDTH - 6 - 35 * 4 + 17)) by=$((Y + 18))
    xdotool mousemove $((X + 300)) $((Y + 300))
    sleep 0.3
    wayland_shot $((bx - 12)) $((by - 12)) 24 24 "$work/top-before.png"
    xdotool mousemove "$bx" "$by" click 1
    sleep 0.3
    xdotool mousemove $((X + 300)) $((Y + 300))
    sleep 0.3
    wayland_shot $((bx - 12)) $((by - 12)) 24 24 "$work/top-after.png"
    [ "$(differing "$work/top-before.png" "$work/top-after.png")" = 0 ] &&
        pass "keep-on-top keeps its look of not on top where the manager cannot keep it there" ||
        fail "the keep-on-top button claims a state the manager does not give"
    xprop -id "$win" _NET_WM_STATE | grep -q ABOVE && fail "the window asked for the above state"
}

# The main window's node in sway's tree: its type (con, or floating_con) and rectangle.
sway_view() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def find(node):
    if (node.get("window_properties") or {}).get("class") == "Vellora":
        r = node["rect"]
        print(node["type"], r["x"], r["y"], r["width"], r["height"])
        return True
    return any(find(n) for n in node.get("nodes", []) + node.get("floating_nodes", []))
find(json.load(sys.stdin))'
}

opens_floating_centred() {
    local want="floating_con $(((1920 - 860) / 2)) $(((1080 - 560) / 2)) 860 560" view
    view=$(sway_view)
    [ "$view" = "$want" ] && [ "$X $Y $WIDTH $HEIGHT" = "${want#floating_con }" ] &&
        pass "the window opens floating at 860 x 560, centred" ||
        fail "the window opened as [$view], at $X,$Y ${WIDTH}x$HEIGHT on X"
}

# Replaces the field's text; the picture is built as the focus leaves the field.
# Tab leaves the field, which builds the picture, and Shift+Tab comes back: no button keeps the
# focus ring that would tell two shots of the buttons apart.
set_text() {
    menu_item 5
    xdotool type "$1"
    xdotool key Tab shift+Tab
    sleep 0.5
}

maximised() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ; }
restored() { ! maximised; }

# The parts of the layout, from the window's top left: the close and maximise buttons at the
# right end of the caption, the command buttons with the line below them at the foot of the
# left column (above the horizontal scroll bar, 8 px, when it shows), the picture at the top of
# the right column.
shoot_parts() { # shoot_parts NAME BAR
    local right=$((WIDTH - 6)) row=$((HEIGHT - 1 - 16 - $2 - 20 - 12 - 36))
    xdotool mousemove $((X + 120)) $((Y + 300)) # in the field: no button hot, no tooltip
    sleep 0.8
    wayland_shot $((X + right - 35)) $((Y + 1)) 35 36 "$work/close-$1.png"
    wayland_shot $((X + right - 70)) $((Y + 1)) 35 36 "$work/max-$1.png"
    wayland_shot $((X + 21)) $((Y + row)) 358 68 "$work/row-$1.png"
    command_y=$((Y + row + 18))
}

same_part() { [ "$(differing "$work/$1-$2.png" "$work/$1-$3.png")" = 0 ]; }

# Clicks "copy_text" (the second command button) and waits for the field's text on the clipboard.
copies() {
    put_clipboard q
    xdotool mousemove $((X + 154)) "$command_y" click 1
    wait_for 5 clipboard_is "$1"
}

# Tiled beside two other windows the window is narrower than its layout: the caption keeps its
# buttons at the window's right edge, the command buttons stay whole, and a scroll bar brings
# the picture into view whole. "btn_max" there asks for states the compositor does not give:
# the window stays in its tile and clicks keep landing on their controls.
forced_tile() {
    set_text "tiled layout"
    geometry "$win"
    shoot_parts floating 0
    wayland_shot $((X + 399)) $((Y + 85)) 440 440 "$work/picture-floating.png"
    swaymsg '[class="Vellora"] floating disable' >/dev/null
    local others=() i
    for i in 1 2; do
        xlogo >/dev/null 2>&1 &
        others+=("$!")
        pids+=("$!")
    done
    if ! wait_geometry '[ "$WIDTH" -lt 860 ]'; then
        fail "the window was not tiled narrower than its layout: [$(sway_view)]"
        return
    fi
    local tile="$X $Y $WIDTH $HEIGHT"
    shoot_parts tiled 8
    same_part close floating tiled && same_part row floating tiled &&
        pass "in a ${WIDTH} px tile the caption and the command buttons are whole" ||
        fail "in a ${WIDTH} px tile the caption or the command buttons are cut"
    copies "tiled layout" && pass "a click in the tile lands on its button" ||
        fail "a click on copy_text in the tile missed it"

    focus_main
    local state
    for i in 1 2; do
        if maximised; then state=restored; else state=maximised; fi
        xdotool mousemove $((X + WIDTH - 6 - 70 + 17)) $((Y + 18)) click 1
        wait_for 5 "$state" || fail "btn_max did not ask for the other state"
        geometry "$win"
        [ "$X $Y $WIDTH $HEIGHT" = "$tile" ] || fail "btn_max left the tile: $X,$Y ${WIDTH}x$HEIGHT"
        shoot_parts "$state" 8
        copies "tiled layout" && pass "after btn_max ($state) a click lands on its button" ||
            fail "after btn_max ($state) a click on copy_text missed it"
    done
    # The button shows the state the compositor reports: restored, the look it has floating.
    same_part max floating restored && ! same_part max restored maximised &&
        pass "btn_max shows the state the compositor reports" ||
        fail "btn_max does not follow the compositor's state"

    xdotool mousemove $((X + WIDTH - 100)) $((Y + 300)) click --repeat 30 --delay 20 5
    sleep 0.5
    wayland_shot $((X + WIDTH - 21 - 440)) $((Y + 85)) 440 440 "$work/picture-tiled.png"
    same_part picture floating tiled && pass "scrolled to its end the tile shows the picture whole" ||
        fail "the picture is not whole in the tile, scrolled to its end"

    end_processes "${others[@]}"
    # Alone again: the tile spans the output. Floating again, sway picks the size itself (at times
    # the tile's): the next check starts from the window's own size, set through sway. Under load
    # sway may still be settling the float when the size arrives and drop it: it is asked again.
    wait_geometry '[ "$WIDTH" -gt 1900 ]' || fail "the tile did not grow back: ${WIDTH}x$HEIGHT"
    swaymsg '[class="Vellora"] floating enable' >/dev/null
    local sized=
    for _ in 1 2 3; do
        swaymsg '[class="Vellora"] resize set 860 px 560 px' >/dev/null
        wait_geometry '[ "$WIDTH" = 860 ] && [ "$HEIGHT" = 560 ]' && sized=1 && break
    done
    [ -n "$sized" ] || fail "floating again, the window is ${WIDTH}x$HEIGHT"
}

# Detection with the window moved off its first place, over the code that swaybg shows: the
# field gets that code, not the window's own (larger) one, and the window is back floating
# where it was, at its size.
detect_keeps_the_window() {
    swaymsg '[class="Vellora"] move position 700 300' >/dev/null
    wait_geometry '[ "$X" = 700 ] && [ "$Y" = 300 ]' || fail "sway did not move the window"
    set_text "own text"
    local before
    before=$(sway_view)
    focus_main
    xdotool mousemove $((X + 62)) $((Y + 493)) click 1
    copy_until "$desktop_text" 100 && pass "detection read the desktop's code, not the window's" ||
        fail "the field holds [$(xclip -o -selection clipboard 2>/dev/null)] after detection"
    geometry "$win"
    [ "$(sway_view)" = "$before" ] && [ "$X $Y $WIDTH $HEIGHT" = "700 300 860 560" ] &&
        pass "after detection the window is back floating where it was, at its size" ||
        fail "after detection the window is [$(sway_view)], was [$before]"
}

# sway's floating windows in their stacking order, bottom first, as X window ids; "*" marks the
# focused one.
floating_stack() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    for child in node.get("floating_nodes", []):
        yield child
    for child in node.get("nodes", []):
        yield from walk(child)
for view in walk(json.load(sys.stdin)):
    print(view.get("window"), "*" if view.get("focused") else "")'
}
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | grep -q "# $(printf '0x%x' "$2")\$"; }
dialog_on_top() { [ "$(floating_stack | tail -1)" = "$1 *" ]; }

# "save_img" opens a chooser transient for the main window, floating above it with the keyboard;
# a bare name is written as NAME.png in the program's folder. The portal here has no file
# chooser of its own (its backend fails), so GTK's comes through zenity on this X display.
save_dialog_owned() {
    set_text "saved on wayland"
    focus_main
    geometry "$win"
    xdotool mousemove $((X + 336)) $((Y + 492)) click 1
    local dialog= _
    for _ in $(seq 150); do
        dialog=$(xdotool search --onlyvisible --name '^保存到$' 2>/dev/null | head -1)
        [ -n "$dialog" ] && break
        sleep 0.1
    done
    [ -n "$dialog" ] || { fail "no save dialog appeared"; return; }
    # zenity sets no owner itself: the program finds its window and names itself the owner.
    wait_for 10 transient_for "$dialog" "$win" &&
        pass "the save dialog is transient for the main window" ||
        fail "the save dialog is not transient for the main window"
    wait_for 10 dialog_on_top "$dialog" && floating_stack | grep -qx "$win " &&
        pass "the save dialog floats above the main window with the keyboard" ||
        fail "the save dialog is not above the main window with the keyboard: $(floating_stack | tr '\n' ' ')"
    xdotool key --delay 50 ctrl+a
    xdotool type --delay 20 typed
    xdotool key Return
    local decoded=
    for _ in $(seq 100); do
        decoded=$(zbarimg --raw -q -Sbinary "$saves/typed.png" 2>/dev/null)
        [ "$decoded" = "saved on wayland" ] && break
        sleep 0.1
    done
    [ "$decoded" = "saved on wayland" ] && [ ! -e "$saves/typed" ] &&
        pass "the dialog saved typed.png, decoded back to the text" ||
        fail "typed.png decodes to '$decoded': $(ls "$saves")"
}

start_sway
start_portal
# The X11 driver, through XWayland, though a Wayland display is named.
export VELLORA_BACKEND=x11
desktop_text="the code on the desktop"
qrencode -s 6 -m 4 -o "$work/desktop.png" "$desktop_text"
swaybg -i "$work/desktop.png" -m center -c '#406080' >/dev/null 2>&1 &
pids+=("$!")
saves=$work/saves # the chooser opens in the Pictures folder
mkdir -p "$saves" "$XDG_CONFIG_HOME"
printf 'XDG_PICTURES_DIR="%s"\n' "$saves" >"$XDG_CONFIG_HOME/user-dirs.dirs"
cd "$saves" || exit 1
start_program || exit 1
geometry "$win"
opens_floating_centred
menu_stays_open
menu_commands
keep_on_top_look
forced_tile
detect_keeps_the_window
save_dialog_owned

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all Wayland checks passed"
