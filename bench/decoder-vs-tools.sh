#!/usr/bin/env bash
# Capture plus decode by Dornick on a 1920 x 1080 Xvfb screen with one QR code, beside
# ZXingReader and zbarimg decoding a screenshot of the same screen, as ratios of mean times.
# Usage: bench/decoder-vs-tools.sh [build dir]   (default: a release build in build/bench)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build/bench}
if [ $# -eq 0 ]; then
    cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVELLORA_SANITIZE=OFF \
        -DVELLORA_TESTS=OFF -DVELLORA_BENCH=OFF >/dev/null
    cmake --build "$build" --target Dornick -j8 >/dev/null
fi
dornick="$build/app/Dornick"
if grep -q '^VELLORA_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
    echo "note: $build is a sanitizer build; its times are not release times"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

# A screen like the tool's: one 500 x 500-ish code in a window, the rest plain.
printf 'https://example.org/vellora/benchmark?size=1920x1080' >"$work/text"
qrencode -8 -s 12 -o "$work/code.png" <"$work/text"
display -title code -geometry +700+250 "$work/code.png" >/dev/null 2>&1 &
pids+=($!)
timeout 10 xdotool search --sync --onlyvisible --name '^code$' >/dev/null
sleep 0.5
import -window root "$work/screen.png" 2>/dev/null

# Every decoder must find the code, or the times compare nothing.
"$dornick" qrcode | cmp -s - "$work/text" || { echo "Dornick did not read the code"; exit 1; }
ZXingReader -format QRCode "$work/screen.png" | grep -q 'example.org' ||
    { echo "ZXingReader did not read the code"; exit 1; }
zbarimg -q --raw "$work/screen.png" | grep -q 'example.org' ||
    { echo "zbarimg did not read the code"; exit 1; }

hyperfine --shell=none --warmup 3 --runs "${RUNS:-30}" --export-json "$work/times.json" \
    -n "Dornick (capture + decode)" "$dornick qrcode" \
    -n "ZXingReader (PNG)" "ZXingReader -format QRCode $work/screen.png" \
    -n "zbarimg (PNG)" "zbarimg -q --raw $work/screen.png"

python3 - "$work/times.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
mean = {r["command"]: r["mean"] * 1000 for r in results}
names = list(mean)
dornick = mean[names[0]]
print()
for name in names:
    print(f"{name:32s} {mean[name]:8.1f} ms   Dornick / this = {dornick / mean[name]:.2f}")
PY
