#!/usr/bin/env bash
# Dornick against the peers, at 1920 x 1080 and at 3840 x 2160 on Xvfb.
# Time per screen (clean: one code; busy: a small code on a busy desktop; none: a busy desktop
# without a code): Dornick's whole process (capture and decode) against ZXingReader reading a PNG
# screenshot of the same screen, as a ratio of medians (goal: at most 0.5).
# Read rate per kind of code (generated screens, three of each kind and size): Dornick on the
# screen, ZXingReader and zbarimg on its screenshot; a wrong text is counted apart (goal: above
# both peers on every kind, no wrong text).
# Then the hit rate of the sample screens in tests/decoder/blackbox for Dornick's code finder,
# ZXingReader and zbarimg on the same files.
# Usage: bench/dornick-vs-peers.sh [build dir]   (default: a release build in build/bench)
# RUNS (default 20) sets the runs of each timing; SIZES (default "1920x1080 3840x2160") the screens.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/bench}
if [ $# -eq 0 ]; then
    # The hit rate reads the samples through the blackbox runner, one of the tests.
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLORA_SANITIZE=OFF \
        -DVELLORA_TESTS=ON >/dev/null
    cmake --build "$build" --target Dornick decoder_tests -j6 >/dev/null
fi
dornick="$build/app/Dornick"
if grep -q '^VELLORA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "note: $build is a sanitizer build; its times are not release times"
fi
samples="$source_dir/tests/decoder/blackbox"

source "$(dirname "$0")/lib.sh"

# start_screen WxH: a new Xvfb of that size (the last one ended), DISPLAY set.
start_screen() {
    if [ ${#pids[@]} -gt 0 ]; then
        kill "${pids[-1]}" 2>/dev/null || true
        wait "${pids[-1]}" 2>/dev/null || true
    fi
    rm -f "$work/display"
    # -noreset: the root picture survives each client that leaves.
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" \
        >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    DISPLAY=":$(head -n1 "$work/display")"
    export DISPLAY
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
}

# show PNG: the picture on the screen, and its screenshot in $work/shot.png.
show() {
    display -window root "$1" || true
    import -window root "$work/shot.png"
}

zxing_text() { ZXingReader -format QRCode "$1" 2>/dev/null | sed -n 's/^Text: *"\(.*\)"$/\1/p'; }
zbar_text() { zbarimg -q --raw "$1" 2>/dev/null || true; }

# verdict WANT GOT...: ok (WANT among the texts, or nothing wanted and nothing got), miss, wrong.
verdict() {
    local want=$1 got=$2
    if [ -z "$got" ]; then
        [ -z "$want" ] && echo ok || echo miss
    elif grep -qxF -- "$want" <<<"$got"; then echo ok
    else echo wrong
    fi
}

# code_screen OUT W H BACKGROUND TEXT SCALE MARGIN X Y [code options...]: a screen of one code;
# BACKGROUND is a colour, or "busy" for the sample desktop.
code_screen() {
    local out=$1 w=$2 h=$3 background=$4 text=$5 scale=$6 margin=$7 x=$8 y=$9
    shift 9
    printf '%s' "$text" | qrencode -8 -s "$scale" -m "$margin" -o "$work/code.png"
    convert "$work/code.png" "$@" "$work/code2.png"
    if [ "$background" = busy ]; then
        convert "$samples/none-busy.png" -resize "${w}x${h}!" "$work/back.png"
    else
        convert -size "${w}x${h}" "xc:$background" "$work/back.png"
    fi
    convert "$work/back.png" "$work/code2.png" -geometry "+$x+$y" -composite -alpha off -depth 8 \
        "$out"
}

greys() { echo -fill "$1" -opaque black -fill "$2" -opaque white; }

# The kinds: name, background, scale, margin and code options; each made at three sizes.
# shellcheck disable=SC2046
kinds() {
    local w=$1 h=$2 v=$3 out=$4
    local s=$((2 + v)) x=$((w * v / 4)) y=$((h * v / 5))
    local text="kind $5 sample $v at ${w}x$h"
    case $5 in
    no-quiet-zone-dark-grey) code_screen "$out" "$w" "$h" '#404040' "$text" "$s" 0 "$x" "$y" ;;
    no-quiet-zone-black) code_screen "$out" "$w" "$h" black "$text" "$s" 0 "$x" "$y" ;;
    no-quiet-zone-busy) code_screen "$out" "$w" "$h" busy "$text" "$s" 0 "$x" "$y" ;;
    grey-on-grey-30) code_screen "$out" "$w" "$h" '#7e7e7e' "$text" "$s" 2 "$x" "$y" \
        $(greys '#606060' '#7e7e7e') ;;
    grey-on-grey-30-busy) code_screen "$out" "$w" "$h" busy "$text" "$s" 4 "$x" "$y" \
        $(greys '#606060' '#7e7e7e') ;;
    low-contrast-20) code_screen "$out" "$w" "$h" '#949494' "$text" "$s" 4 "$x" "$y" \
        $(greys '#808080' '#949494') ;;
    low-contrast-20-inverted) code_screen "$out" "$w" "$h" '#808080' "$text" "$s" 4 "$x" "$y" \
        $(greys '#949494' '#808080') ;;
    low-contrast-40-inverted) code_screen "$out" "$w" "$h" '#303030' "$text" "$s" 4 "$x" "$y" \
        $(greys '#585858' '#303030') ;;
    inverted-1.5px) code_screen "$out" "$w" "$h" '#202020' "$text" 3 4 "$x" "$y" -negate \
        -resize 50% ;;
    inverted-1.5px-busy) code_screen "$out" "$w" "$h" busy "$text" 3 4 "$x" "$y" -negate \
        -resize 50% ;;
    salt-and-pepper) code_screen "$out" "$w" "$h" white "$text" "$s" 4 "$x" "$y" \
        -attenuate "0.$((v + 5))" +noise Impulse ;;
    blurred-2px) code_screen "$out" "$w" "$h" white "$text" 2 4 "$x" "$y" -blur "0x0.$((v + 5))" ;;
    soft-1.7px) code_screen "$out" "$w" "$h" white "$text" 10 4 "$x" "$y" -resize 17% ;;
    esac
}
kind_names="no-quiet-zone-dark-grey no-quiet-zone-black no-quiet-zone-busy grey-on-grey-30
    grey-on-grey-30-busy low-contrast-20 low-contrast-20-inverted low-contrast-40-inverted
    inverted-1.5px inverted-1.5px-busy salt-and-pepper blurred-2px soft-1.7px"

for size in ${SIZES:-1920x1080 3840x2160}; do
    w=${size%x*} h=${size#*x}
    start_screen "$size"
    # The three timed screens.
    convert "$samples/none-busy.png" -resize "${w}x${h}!" "$work/none.png"
    printf 'small code on a busy screen' | qrencode -8 -s 2 -m 2 -o "$work/small.png"
    convert "$work/none.png" "$work/small.png" -geometry "+$((w * 3 / 4))+$((h * 3 / 4))" \
        -composite "$work/busy.png"
    printf 'https://example.org/vellora/benchmark?size=%s' "$size" |
        qrencode -8 -s $((w / 160)) -o "$work/code.png"
    convert -size "$size" xc:white "$work/code.png" -geometry "+$((w / 3))+$((h / 4))" \
        -composite "$work/clean.png"
    declare -A expected=([clean]="https://example.org/vellora/benchmark?size=$size"
        [busy]='small code on a busy screen' [none]='')

    echo "$size: whole-process time per screen (median of ${RUNS:-20} runs; ratio = Dornick / ZXingReader)"
    for screen in clean busy none; do
        show "$work/$screen.png"
        # Every decoder must read the screen right, or the times compare nothing.
        [ "$("$dornick" qrcode)" = "${expected[$screen]}" ] ||
            { echo "Dornick misread the $screen screen"; exit 1; }
        hyperfine -N --warmup 3 --runs "${RUNS:-20}" --export-json "$work/$screen.json" \
            -n Dornick "$dornick qrcode" \
            -n ZXingReader "ZXingReader -format QRCode $work/shot.png" >/dev/null
        python3 - "$work/$screen.json" "$screen" <<'PY'
import json, sys
median = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
d, z = median["Dornick"], median["ZXingReader"]
print(f"  {sys.argv[2]:6s} Dornick {d:6.1f} ms  ZXingReader {z:6.1f} ms  ratio {d / z:.2f}")
PY
    done

    echo "$size: read per kind, of 3 (ok / wrong): Dornick, ZXingReader, zbarimg"
    for kind in $kind_names; do
        declare -A tally=()
        for v in 1 2 3; do
            kinds "$w" "$h" "$v" "$work/kind.png" "$kind"
            want="kind $kind sample $v at ${w}x$h"
            show "$work/kind.png"
            tally[d_$(verdict "$want" "$("$dornick" qrcode)")]+=x
            tally[z_$(verdict "$want" "$(zxing_text "$work/shot.png")")]+=x
            tally[b_$(verdict "$want" "$(zbar_text "$work/shot.png")")]+=x
        done
        count() { local s=${tally[$1]:-}; echo ${#s}; }
        printf '  %-26s %d/%d  %d/%d  %d/%d\n' "$kind" "$(count d_ok)" "$(count d_wrong)" \
            "$(count z_ok)" "$(count z_wrong)" "$(count b_ok)" "$(count b_wrong)"
        unset tally
    done
done

# Hit rate: a file counts when the reader gives its text (for a screen without a code: nothing).
ours=0 zxing=0 zbar=0 files=0 wrong=0
while read -r verdict _; do
    [ "$verdict" = hit ] && ours=$((ours + 1))
    [ "$verdict" = WRONG ] && wrong=$((wrong + 1))
done < <("$build/tests/decoder_tests" --gtest_filter='Blackbox.*' | grep -E '^(hit|known|MISS|WRONG) ')
for png in "$samples"/*.png; do
    files=$((files + 1))
    want=""
    [ -f "${png%.png}.txt" ] && want=$(cat "${png%.png}.txt")
    [ "$(verdict "$want" "$(zxing_text "$png")")" = ok ] && zxing=$((zxing + 1))
    [ "$(verdict "$want" "$(zbar_text "$png")")" = ok ] && zbar=$((zbar + 1))
done
echo "Hit rate on $files sample screens: Dornick $ours ($wrong wrong), ZXingReader $zxing, zbarimg $zbar"
