#!/usr/bin/env bash
# Checks the generated program icons (square, of their nominal size, with rounded corners)
# and that the desktop entry names the icon and the window class the program sets.
# Usage: icon.test.sh <build folder>
set -u
build=${1:?usage: icon.test.sh <build folder>}
resources=$(cd "$(dirname "$0")/../.." && pwd)/resources
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

for size in 16 24 32 48 64 128 256; do
    icon=$build/resources/icons/vellora-$size.png
    if [[ ! -f $icon ]]; then
        fail "no icon $icon"
        continue
    fi
    read -r width height corner < <(identify -format '%w %h ' "$icon" &&
        convert "$icon" -alpha extract -format '%[fx:p{0,0}]\n' info:)
    [[ $width == "$size" && $height == "$size" ]] || fail "vellora-$size.png is ${width}x$height"
    awk -v a="$corner" 'BEGIN { exit !(a < 0.1) }' || fail "vellora-$size.png has an opaque corner ($corner)"
done

entry=$resources/vellora.desktop
for line in Type=Application "Exec=vellora %F" Icon=vellora StartupWMClass=vellora \
    "MimeType=image/png;image/jpeg;image/bmp;image/gif;"; do
    grep -qx "$line" "$entry" || fail "vellora.desktop lacks $line"
done

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "icons OK"
