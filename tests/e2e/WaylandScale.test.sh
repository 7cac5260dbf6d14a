#!/bin/bash
# The real program, a native client of headless sway, drawn at the scale of the output it is on:
# on two outputs of scale 1 and 2 the window's buffers follow the output it stands on, and its
# title has the grey levels of text drawn at that scale; on outputs of scale 1.25 and 1.5 (whose
# windows sway asks for at scale 2 and shrinks) the title stays smooth.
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
