#!/bin/bash
# The real program, a native client of headless sway, drawn at the scale of the output it is on:
# on two outputs of scale 1 and 2 the window's buffers follow the output it stands on, and its
# title has the grey levels of text drawn at that scale; on outputs of scale 1.25 and 1.5 (whose
# windows sway asks for at scale 2 and shrinks) the title stays smooth; an output's scale changed
# under the window has the window and the cursor drawn again at it.
# Usage: WaylandScale.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
source "$here/wayland-rig.sh"
need_built "$exe" "$pointer"
need_tools sway swaymsg grim python3 convert

# The scale of the window's latest buffer, from the protocol log.
buffer_scale() { grep -o 'set_buffer_scale([0-9]*)' "$work/wayland.log" | tail -1 | tr -dc 0-9; }
buffer_scale_is() { [ "$(buffer_scale)" = "$1" ]; }

# Grey levels, and 2x2 blocks that are not of one value, in a shot of the title at pixel scale $1:
# "GREYS MIXED".
title_sharpness() {
    grim -s "$1" -g "$((X + 10)),$((Y + 5)) 60x20" "$work/title.png"
    convert "$work/title.png" -colorspace gray -depth 8 gray:"$work/title.gray"
    python3 - "$work/title.gray" "$(identify -format %w "$work/title.png")" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
w = int(sys.argv[2]); h = len(data) // w
greys = {v for v in data if 30 < v < 225}
mixed = sum(1 for y in range(0, h - 1, 2) for x in range(0, w - 1, 2)
            if len({data[y*w+x], data[y*w+x+1], data[(y+1)*w+x], data[(y+1)*w+x+1]}) > 1)
print(len(greys), mixed)
PY
}

# Two outputs side by side: HEADLESS-1 at scale 1, HEADLESS-2 (to its right) at scale 2.
mode=two-outputs
export WLR_HEADLESS_OUTPUTS=2
start_native 1920x1080 1 "output HEADLESS-2 mode 2560x1600 position 1920 0 scale 2" || exit 1
wait_for 5 buffer_scale_is 1 && pass "on the output of scale 1 the buffers are at scale 1" ||
    fail "on the output of scale 1 the buffers are at scale $(buffer_scale)"
swaymsg '[app_id="vellora"] move absolute position 2100 100' >/dev/null
wait_for 5 buffer_scale_is 2 && pass "moved to the output of scale 2 the buffers are at scale 2" ||
    fail "on the output of scale 2 the buffers are at scale $(buffer_scale)"
sleep 0.5 # the frame at the new scale
read -r X Y W H _ < <(window_rect)
read -r greys mixed < <(title_sharpness 2)
[ "$greys" -ge 8 ] && [ "$mixed" -ge 20 ] &&
    pass "there the title is drawn at scale 2 ($greys grey levels, $mixed mixed blocks)" ||
    fail "there the title looks doubled: $greys grey levels, $mixed mixed 2x2 blocks"
swaymsg '[app_id="vellora"] move absolute position 100 100' >/dev/null
wait_for 5 buffer_scale_is 1 && pass "moved back the buffers are at scale 1 again" ||
    fail "moved back the buffers are at scale $(buffer_scale)"
end_run
unset WLR_HEADLESS_OUTPUTS

# The cursor's latest picture from the protocol log: "WIDTH SCALE" of its buffer.
cursor_picture() {
    python3 - "$work/wayland.log" <<'PY'
import re, sys
created, surface, attached, scale = {}, None, None, 1
for line in open(sys.argv[1], errors="replace"):
    m = re.search(r"create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), ", line)
    if m:
        created[m.group(1)] = m.group(2)
    m = re.search(r"wl_pointer@\d+\.set_cursor\(\d+, wl_surface@(\d+)", line)
    if m:
        surface = m.group(1)
    m = re.search(r"wl_surface@(\d+)\.attach\(wl_buffer@(\d+)", line)
    if m:
        attached = attached if surface and m.group(1) != surface else (m.group(1), created.get(m.group(2)))
    m = re.search(r"wl_surface@(\d+)\.set_buffer_scale\((\d+)\)", line)
    if m and attached and m.group(1) == attached[0]:
        scale = m.group(2)
print(attached[1] if attached else 0, scale)
PY
}
cursor_is() { [ "$(cursor_picture)" = "$1" ]; }

# An output's scale changed under the window and the pointer: the window and the cursor are
# drawn again at the new scale, the cursor at its size.
mode=scale-change
rm -f "$work/sway-ready"
start_native 1920x1080 1 || exit 1
"$pointer" move $((X + 300)) $((Y + 300))
wait_for 5 cursor_is "24 1" && pass "at scale 1 the cursor is 24 pixels" ||
    fail "at scale 1 the cursor is (width, scale) $(cursor_picture)"
swaymsg output HEADLESS-1 scale 2 >/dev/null
wait_for 5 buffer_scale_is 2 && pass "the output's scale set to 2, the buffers are at scale 2" ||
    fail "the output's scale set to 2, the buffers are at scale $(buffer_scale)"
wait_for 5 cursor_is "48 2" && pass "and the cursor is 48 pixels at scale 2" ||
    fail "at scale 2 the cursor is (width, scale) $(cursor_picture)"
swaymsg output HEADLESS-1 scale 1 >/dev/null
wait_for 5 buffer_scale_is 1 && wait_for 5 cursor_is "24 1" &&
    pass "back at scale 1 the buffers and the cursor are too" ||
    fail "back at scale 1: buffers at $(buffer_scale), the cursor (width, scale) $(cursor_picture)"
end_run

for scale in 1.25 1.5; do
    mode=scale-$scale
    rm -f "$work/sway-ready"
    start_native 1920x1080 "$scale" || continue
    wait_for 5 buffer_scale_is 2 && pass "the buffers are at scale 2, which sway shrinks" ||
        fail "the buffers are at scale $(buffer_scale)"
    read -r greys mixed < <(title_sharpness "$scale")
    [ "$greys" -ge 8 ] && pass "the title is smooth ($greys grey levels)" ||
        fail "the title has $greys grey levels"
    end_run
done
finish
