#!/bin/bash
# The real program as a native Wayland client of a headless sway, driven by a virtual pointer
# (wl-pointer) and keyboard (wtype), read by wl-paste and grim: the window is an xdg toplevel with
# app id "vellora"; typed text, Chinese too, reaches the field; copy text and picture reach
# wl-paste (image/png and image/bmp), wl-copy's text pastes, the primary selection goes both
# ways; the right-click menu opens on every real click and each item runs; the notice keeps the
# keyboard in the window and lets the desktop show through; the save dialog comes back above the
# window the compositor focuses and writes the file, asking first in a message box before it
# replaces one; detection (through the desktop portal) reads
# the code swaybg shows; the caption drags the window, the
# border sizes it, maximise follows the compositor and close ends the program; at output scale 2
# the buffers are at scale 2 and text edges have grey levels.
# Usage: WaylandNative.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
need_built "$exe" "$pointer"
need_tools sway swaymsg swaybg grim wtype wl-copy wl-paste zbarimg python3 convert qrencode \
    pipewire dbus-daemon gdbus flock
for service in xdg-desktop-portal xdg-desktop-portal-wlr; do
    [ -x "/usr/libexec/$service" ] || { echo "FAIL: $service is not installed"; exit 1; }
done
mode=sway
# A sanitizer build keeps no freed block back, so that the paste's memory figure is the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:quarantine_size_mb=0"

native_window() {
    window_rect | grep -q "vellora xdg_shell" && pass "the window is a native xdg toplevel of app id vellora" ||
        fail "the window is no xdg toplevel of app id vellora: $(window_rect)"
}

typing() {
    field
    key "hello 中文"
    field_holds "hello 中文" && pass "typed text, Chinese too, reaches the field" ||
        fail "the field holds '$(wl-paste -n)', not the typed text"
}

clipboard() {
    copy_picture
    wait_for 5 sh -c 'timeout 3 wl-paste -l | grep -q image/png' ||
        { fail "copy picture offers no image/png"; return; }
    timeout 3 wl-paste -l | grep -q image/bmp && pass "the picture is offered as image/png and image/bmp" ||
        fail "the picture is offered as: $(timeout 3 wl-paste -l | tr '\n' ' ')"
    timeout 3 wl-paste -t image/png >"$work/copied.png"
    [ "$(zbarimg -q --raw "$work/copied.png")" = "hello 中文" ] &&
        pass "the copied picture decodes to the field's text" || fail "the copied picture does not decode"
    timeout 3 wl-paste -t image/bmp >"$work/copied.bmp"
    [ "$(zbarimg -q --raw "$work/copied.bmp")" = "hello 中文" ] &&
        pass "the BMP form decodes too" || fail "the BMP form does not decode"

    printf 'from\noutside' | wl-copy
    field
    ctrl a
    ctrl v
    field_holds "$(printf 'from\noutside')" && pass "wl-copy's text, two lines, pastes into the field" ||
        fail "pasting wl-copy's text gave '$(wl-paste -n)'"

    # 10 MB offered: read no further than the clipboard's cap, refused whole, the field unchanged.
    head -c 10M /dev/zero | tr '\0' a | wl-copy
    echo 5 >"/proc/$app/clear_refs" # the peak from here on
    local before peak
    before=$(awk '$1 == "VmRSS:" { print $2 }' "/proc/$app/status")
    field
    ctrl a
    ctrl v
    field_holds "$(printf 'from\noutside')" && pass "a 10 MB paste leaves the field as it was" ||
        fail "after a 10 MB paste the field holds '$(wl-paste -n | head -c 80)'"
    peak=$(awk '$1 == "VmHWM:" { print $2 }' "/proc/$app/status")
    [ $((peak - before)) -le $((16 * 1024)) ] &&
        pass "the 10 MB paste took $((peak - before)) KiB above the $before KiB before it" ||
        fail "the 10 MB paste took $((peak - before)) KiB above the $before KiB before it"
}

primary() {
    field
    ctrl a
    wait_for 5 primary_is "$(printf 'from\noutside')" && pass "the field's selection is the primary selection" ||
        fail "the primary selection reads '$(timeout 3 wl-paste -p -n)'"
    key -k End
    printf ' PRIM' | wl-copy -p
    click $((X + 195)) $((Y + 400)) middle
    field_holds "$(printf 'from\noutside PRIM')" && pass "a middle click pastes the primary selection" ||
        fail "after a middle click the field holds '$(wl-paste -n)'"
}

# Opens the menu with a right click at $px $py and waits until it shows (its items' text over
# the field's white).
open_menu() {
    grim -g "$((px + 20)),$((py + 5)) 80x170" "$work/no-menu.png"
    click "$px" "$py" right
    wait_for 5 menu_shown
}
menu_shown() {
    grim -g "$((px + 20)),$((py + 5)) 80x170" "$work/menu.png"
    [ "$(differing "$work/menu.png" "$work/no-menu.png")" -gt 100 ]
}

# Item $1 (1 = the first of six) of a menu opened at the field.
item() {
    open_menu || { fail "no menu for item $1"; return 1; }
    click $((px + 40)) $((py + 14 + 30 * ($1 - 1)))
    sleep 0.3
}

menu() {
    px=$((X + 150)) py=$((Y + 250))
    local opened=0 i
    for i in $(seq 10); do
        open_menu && opened=$((opened + 1))
        key -k Escape
        sleep 0.3
    done
    [ "$opened" -eq 10 ] && pass "the menu opened on 10 right clicks of 10" ||
        fail "the menu opened on $opened right clicks of 10"

    field
    ctrl a
    key abc
    printf 'zzz' | wl-copy
    item 6 && wait_for 5 clipboard_is abc && pass "全选并复制 copies the whole text" ||
        fail "全选并复制 left '$(wl-paste -n)'"
    item 5 && key X && field_holds X && pass "全选 selects the whole text" || fail "全选 did not select"
    field
    key -k End
    key def
    item 5
    item 2 && wait_for 5 clipboard_is Xdef && pass "剪切 takes the text to the clipboard" ||
        fail "剪切 left '$(wl-paste -n)'"
    item 4 && item 4 && field_holds XdefXdef && pass "粘贴 pastes at the caret" ||
        fail "粘贴 twice gave '$(wl-paste -n)'"
    item 1 && field_holds Xdef && pass "撤销 undoes the last paste" || fail "撤销 gave '$(wl-paste -n)'"
    item 5
    item 3 && wait_for 5 clipboard_is Xdef && pass "复制 copies the selection" || fail "复制 left '$(wl-paste -n)'"
}

# The notice stands centred on the output over the window's picture: where a dark module lies
# beneath, it is darker than where a light one does.
notice() {
    sleep 3.5 # the notice of the last copy has gone
    grim -g "880,515 160x10" "$work/under-notice.png"
    copy_text
    sleep 0.5
    grim -g "880,515 160x10" "$work/notice.png"
    field
    key "!"
    field_holds 'Xdef!' && pass "the notice left the keyboard with the window" ||
        fail "typing during the notice gave '$(wl-paste -n)'"
    convert "$work/under-notice.png" -colorspace gray -depth 8 gray:"$work/under.gray"
    convert "$work/notice.png" -colorspace gray -depth 8 gray:"$work/notice.gray"
    python3 - "$work/under.gray" "$work/notice.gray" >"$work/blend" <<'EOF'
import sys
under = open(sys.argv[1], "rb").read()
over = open(sys.argv[2], "rb").read()
dark = [o for u, o in zip(under, over) if u < 60]
light = [o for u, o in zip(under, over) if u > 200]
changed = sum(1 for u, o in zip(under, over) if abs(u - o) > 20)
mean = lambda v: sum(v) / len(v) if v else 0
print(changed, int(mean(light) - mean(dark)) if dark and light else 0)
EOF
    local changed contrast
    read -r changed contrast <"$work/blend"
    [ "$changed" -gt 500 ] && [ "$contrast" -gt 8 ] &&
        pass "the notice shows, translucent over what lies beneath (contrast $contrast)" ||
        fail "the notice changed $changed pixels with a contrast of $contrast beneath it"
}

# The floating windows of the workspace, the top one last, and the focused one: "NAMES|FOCUSED".
stacking() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node, found):
    if node.get("type") == "workspace" and node.get("name") != "__i3_scratch":
        found.append(",".join(c.get("name") or "" for c in node.get("floating_nodes", [])))
    if node.get("focused"):
        found.append(node.get("name"))
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child, found)
found = []
walk(json.load(sys.stdin), found)
print("|".join(found))'
}
dialog_on_top() { [ "$(stacking)" = "Vellora,保存到|保存到" ]; }

# The save dialog is a toplevel owned by the window: when the compositor gives the window the
# keyboard, the dialog comes back above it with the keyboard, and writes the file.
save_dialog() {
    click $((X + 335)) $((Y + 490))
    wait_for 5 dialog_on_top || { fail "no save dialog above the window: $(stacking)"; return; }
    swaymsg '[title="^Vellora$"] focus' >/dev/null
    sleep 0.5
    dialog_on_top && pass "the save dialog stays above the window the compositor focused" ||
        fail "after the compositor focused the window: $(stacking)"
    ctrl a
    key saved-native
    key -k Return
    wait_for 5 test -s "$HOME/saved-native.png" && pass "the save dialog writes saved-native.png" ||
        fail "no saved-native.png in $HOME"
}

# Saving over a file asks first, in a message box of the owner that takes the keyboard: Escape
# keeps the file, Return (是) replaces it.
box_shown() { [ "$(stacking | cut -d'|' -f2)" = "确认另存为" ]; }
save_as() {
    click $((X + 335)) $((Y + 490))
    wait_for 5 dialog_on_top || return 1
    ctrl a
    key "$1"
    key -k Return
    wait_for 5 box_shown
}
replace_question() {
    local before
    before=$(zbarimg -q --raw "$HOME/saved-native.png")
    field
    ctrl a
    key "second text"
    save_as saved-native || { fail "no question before replacing saved-native.png: $(stacking)"; return; }
    key -k Escape
    wait_for 5 sh -c "! stacking | grep -q 确认另存为" 2>/dev/null
    sleep 0.5
    [ "$(zbarimg -q --raw "$HOME/saved-native.png")" = "$before" ] &&
        pass "Escape in the question keeps the file" || fail "Escape in the question replaced the file"
    save_as saved-native || { fail "no question the second time: $(stacking)"; return; }
    key -k Return
    wait_for 5 sh -c "[ \"\$(zbarimg -q --raw '$HOME/saved-native.png')\" = 'second text' ]" &&
        pass "Return in the question replaces the file" || fail "Return in the question left the file"
}

caption_and_border() {
    read -r X Y W H _ < <(window_rect)
    "$pointer" move $((X + 300)) $((Y + 15)) press left sleep 100 move $((X + 320)) $((Y + 30)) \
        sleep 200 move $((X + 400)) $((Y + 95)) sleep 200 release left
    local x y w h
    moved() { read -r x y w h _ < <(window_rect) && [ "$x" != "$X" ]; }
    wait_for 5 moved
    # The compositor moves the window with the pointer from where the drag began: past the few
    # pixels the press may wander as a click.
    near "$x" $((X + 80)) 3 && near "$y" $((Y + 65)) 3 && pass "a caption drag moves the window" ||
        fail "after a caption drag by 80,65 the window is at $x,$y from $X,$Y"
    X=$x Y=$y
    "$pointer" move $((X + W - 2)) $((Y + 300)) press left sleep 100 \
        move $((X + W + 20)) $((Y + 300)) sleep 200 move $((X + W + 100)) $((Y + 300)) sleep 200 \
        release left
    sized() { read -r x y w h _ < <(window_rect) && [ "$w" != "$W" ]; }
    wait_for 5 sized
    near "$w" $((W + 100)) 4 && pass "a border drag sizes the window" ||
        fail "after a border drag by 100 the window is $w wide, was $W"
    W=$w
}

# Detection reads the code that swaybg shows behind the window, not the window's own, and the
# window comes back as a native toplevel.
detect() {
    local desktop_text="desktop code $RANDOM"
    qrencode -s 6 -m 4 -o "$work/desktop.png" "$desktop_text"
    swaybg -i "$work/desktop.png" -m center -c '#406080' >/dev/null 2>&1 &
    pids+=("$!")
    # The window stands clear of the code in the middle of the output, once sway has moved it.
    swaymsg '[title="^Vellora$"] move position 20 20' >/dev/null
    at_corner() { read -r X Y W H _ < <(window_rect) && [ "$X" -le 40 ] && [ "$Y" -le 40 ]; }
    wait_for 5 at_corner || { fail "sway did not move the window: $(window_rect)"; return; }
    # swaybg draws its colour and the code in one frame: a corner in its colour means both show.
    desktop_shows() {
        grim -g "1900,1060 1x1" "$work/corner.png" 2>/dev/null &&
            convert "$work/corner.png" -format '%[hex:p{0,0}]' info: | grep -qi '^406080'
    }
    wait_for 10 desktop_shows || { fail "swaybg did not show the desktop"; return; }
    read -r X Y W H _ < <(window_rect)
    click $((X + 62)) $((Y + 490))
    # The window goes while the decoder reads the screen, and comes back.
    local went=no
    wait_for 5 sh -c "! swaymsg -t get_tree | grep -q '\"app_id\": \"vellora\"'" && went=yes
    wait_for 20 window_mapped || { fail "the window did not come back after detecting"; return; }
    read -r X Y W H _ < <(window_rect)
    field_holds "$desktop_text" && pass "detect reads the code shown by swaybg, not its own" ||
        fail "after detecting (the window went away: $went) the field holds '$(wl-paste -n)'"
}

# sway keeps a floating window's size when asked to maximise it: the button must show that.
maximise_and_close() {
    grim -g "$((X + W - 70)),$((Y + 1)) 35x34" "$work/max-before.png"
    click $((X + W - 60)) $((Y + 17))
    sleep 0.5
    "$pointer" move $((X + 100)) $((Y + 300))
    sleep 0.3
    grim -g "$((X + W - 70)),$((Y + 1)) 35x34" "$work/max-after.png"
    [ "$(differing "$work/max-before.png" "$work/max-after.png")" -lt 10 ] &&
        pass "the maximise button shows the size the compositor kept" ||
        fail "the maximise button changed though the window kept its size"
    click $((X + W - 24)) $((Y + 17))
    wait_for_program_exit
    [ "$program_exit" = 0 ] && pass "the close button ends the program" ||
        fail "after the close button the program ${program_exit:+exited $program_exit}${program_exit:-runs on}"
}

# At output scale 2 each unit is two pixels: the buffers say so, and text is drawn at that
# resolution, not doubled: edges have grey levels, and 2 x 2 blocks differ within.
scale_two() {
    grep -q 'set_buffer_scale(2)' "$work/wayland.log" && pass "the buffers are at scale 2" ||
        fail "no buffer at scale 2"
    grim -g "$((X + 10)),$((Y + 5)) 60x20" "$work/title.png"
    convert "$work/title.png" -colorspace gray -depth 8 gray:"$work/title.gray"
    python3 - "$work/title.gray" 120 40 >"$work/sharp" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
w, h = int(sys.argv[2]), int(sys.argv[3])
greys = {v for v in data if 30 < v < 225}
mixed = sum(1 for y in range(0, h - 1, 2) for x in range(0, w - 1, 2)
            if len({data[y*w+x], data[y*w+x+1], data[(y+1)*w+x], data[(y+1)*w+x+1]}) > 1)
print(len(greys), mixed)
EOF
    local greys mixed
    read -r greys mixed <"$work/sharp"
    [ "$greys" -ge 8 ] && [ "$mixed" -ge 20 ] && pass "the title is drawn at scale 2 ($greys grey levels, $mixed mixed blocks)" ||
        fail "the title looks doubled: $greys grey levels, $mixed mixed 2x2 blocks"
}

start_native 1920x1080 1 || exit 1
native_window
typing
clipboard
primary
menu
notice
save_dialog
replace_question
caption_and_border
start_portal
detect
maximise_and_close
end_run

mode=sway-scale-2
rm -f "$work/sway-ready"
start_native 2560x1600 2 || exit 1
native_window
scale_two
end_run
finish
