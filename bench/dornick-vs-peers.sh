#!/usr/bin/env bash
# Dornick against the peers. Per screen (clean: one code; busy: a small code on a busy desktop;
# none: a busy desktop without a code), Dornick's whole process (capture and decode) on a
# 1920 x 1080 Xvfb against ZXingReader reading a PNG screenshot of the same screen, as a ratio of
# mean times (goal: at most 0.5). Then the hit rate of the sample screens in tests/decoder/blackbox
# for Dornick's code finder, ZXingReader and zbarimg on the same files (goal: above both).
# Usage: bench/dornick-vs-peers.sh [build dir]   (default: a release build in build/bench)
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

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# -noreset: the root picture survives each client that leaves.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" \
    >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# The three screens, from the sample desktop of the blackbox folder.
convert "$samples/none-busy.png" -resize '1920x1080!' "$work/none.png"
printf 'small code on a busy screen' | qrencode -8 -s 2 -m 2 -o "$work/small.png"
convert "$work/none.png" "$work/small.png" -geometry +1500+800 -composite "$work/busy.png"
printf 'https://example.org/vellora/benchmark?size=1920x1080' |
    qrencode -8 -s 12 -o "$work/code.png"
convert -size 1920x1080 xc:white "$work/code.png" -geometry +700+250 -composite "$work/clean.png"
declare -A expected=([clean]='https://example.org/vellora/benchmark?size=1920x1080'
    [busy]='small code on a busy screen' [none]='')

echo "Whole-process time per screen (mean of ${RUNS:-30} runs; ratio = Dornick / ZXingReader)"
for screen in clean busy none; do
    display -window root "$work/$screen.png" || true
    import -window root "$work/shot.png"
    # Every decoder must read the screen right, or the times compare nothing.
    [ "$("$dornick" qrcode)" = "${expected[$screen]}" ] ||
        { echo "Dornick misread the $screen screen"; exit 1; }
    hyperfine -N --warmup 3 --runs "${RUNS:-30}" --export-json "$work/$screen.json" \
        -n Dornick "$dornick qrcode" \
        -n ZXingReader "ZXingReader -format QRCode $work/shot.png" >/dev/null
    python3 - "$work/$screen.json" "$screen" <<'PY'
import json, sys
mean = {r["command"]: r["mean"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
d, z = mean["Dornick"], mean["ZXingReader"]
print(f"  {sys.argv[2]:6s} Dornick {d:6.1f} ms  ZXingReader {z:6.1f} ms  ratio {d / z:.2f}")
PY
done

# Hit rate: a file counts when the reader gives its text (for a screen without a code: nothing).
ours=0 zxing=0 zbar=0 files=0
while read -r verdict file; do
    [ "$verdict" = hit ] && ours=$((ours + 1))
done < <("$build/tests/decoder_tests" --gtest_filter='Blackbox.*' | awk '$1=="hit"||$1=="MISS"{print $1, $2}')
for png in "$samples"/*.png; do
    files=$((files + 1))
    want=""
    [ -f "${png%.png}.txt" ] && want=$(cat "${png%.png}.txt")
    zx=$(ZXingReader -format QRCode "$png" 2>/dev/null | sed -n 's/^Text: *"\(.*\)"$/\1/p')
    zb=$(zbarimg -q --raw "$png" 2>/dev/null || true)
    if [ -z "$want" ]; then
        [ -z "$zx" ] && zxing=$((zxing + 1))
        [ -z "$zb" ] && zbar=$((zbar + 1))
    else
        grep -qxF -- "$want" <<<"$zx" && zxing=$((zxing + 1))
        grep -qxF -- "$want" <<<"$zb" && zbar=$((zbar + 1))
    fi
done
echo "Hit rate on $files sample screens: Dornick $ours, ZXingReader $zxing, zbarimg $zbar"
