#!/usr/bin/env bash
# Checks the built skin package: readable with its password only, the 17 entries in order,
# every entry enciphered, stored or deflated as intended, and the caption-button sprite.
# Usage: package.test.sh <build folder>
set -u
build=${1:?usage: package.test.sh <build folder>}
package=$build/resources/skin.zip
sources=$(cd "$(dirname "$0")/../.." && pwd)/skin/Vellora
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

password=$(sed -n 's/^VELLORA_SKIN_PASSWORD:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -n $password ]] || { echo "FAIL: no VELLORA_SKIN_PASSWORD in $build/CMakeCache.txt"; exit 1; }
[[ -f $package ]] || { echo "FAIL: no package at $package"; exit 1; }

expected=(
    com/ com/sbtn/ com/sbtn/combobox.png com/sbtn/combobox_40.png com/sbtn/option.png
    com/sbtn/scrollbar.png com/sbtn/scrollbar.psd com/sbtn/slider_bg.png com/sbtn/slider_fg.bmp
    com/sbtn/slider_thumb.bmp com/sbtn/switch.png com/sbtn/switch.psd com/sbtn/tbtn.png
    com/shadow.png com/trans_black_bg.png QrcodeWnd.xml styles.xml
)

# The password opens and verifies every entry; a wrong one opens none.
if ! unzip -P "$password" -tq "$package" >/dev/null 2>&1; then
    fail "unzip -t with the package password reports errors"
fi
if unzip -P "${password}x" -tq "$package" >/dev/null 2>&1; then
    fail "unzip -t accepts a wrong password"
fi
if unzip -tq "$package" </dev/null >/dev/null 2>&1; then
    fail "unzip -t accepts the package without a password"
fi

# Exactly the entries, in the order of the central directory.
mapfile -t names < <(zipinfo -1 "$package")
if [[ "${names[*]}" != "${expected[*]}" ]]; then
    fail "entries differ: got '${names[*]}'"
fi

# Every entry, directories too, enciphered with sizes in a data descriptor (bits 0 and 3).
details=$(zipinfo -v "$package")
encrypted=$(grep -c 'file security status: *encrypted' <<<"$details")
descriptors=$(grep -c 'extended local header: *yes' <<<"$details")
[[ $encrypted -eq ${#expected[@]} ]] || fail "$encrypted of ${#expected[@]} entries encrypted"
[[ $descriptors -eq ${#expected[@]} ]] || fail "$descriptors of ${#expected[@]} entries with data descriptors"
if grep -q 'There is a zipfile comment' <<<"$details"; then
    fail "the package has an archive comment"
fi

# PNG images and directories stored, everything else deflated at the normal level (flag bits
# 1 and 2 clear: only bits 0 and 3 are set).
while read -r method name; do
    case $name in
    */ | *.png) want=stor ;;
    *) want=defN ;;
    esac
    [[ $method == "$want" ]] || fail "$name is $method, expected $want"
done < <(zipinfo -s "$package" | awk 'NF >= 9 && $1 ~ /^[-d]/ { print $6, $9 }')

# The markup in the package is the source markup, byte for byte.
for file in QrcodeWnd.xml styles.xml; do
    if ! cmp -s <(unzip -P "$password" -p "$package" "$file") "$sources/$file"; then
        fail "$file in the package differs from $sources/$file"
    fi
done

# The program looks these controls up by name.
markup=$(unzip -P "$password" -p "$package" QrcodeWnd.xml)
for control in qrcode_content qrcode_img detect_qrcode copy_text copy_img save_img \
    btn_min btn_max btn_top btn_close; do
    grep -q "name=\"$control\"" <<<"$markup" || fail "QrcodeWnd.xml has no control $control"
done
# The window chrome drags by the caption and sizes by the size box.
for attribute in caption sizebox; do
    grep -q "<Window [^>]*$attribute=\"" <<<"$markup" || fail "the Window element has no $attribute"
done

# The caption-button sprite: 35 x 27 cells at x 0, every 28 rows from 112 to 335, each drawn.
sprite=$(mktemp --suffix=.png)
trap 'rm -f "$sprite"' EXIT
unzip -P "$password" -p "$package" com/sbtn/tbtn.png >"$sprite"
read -r width height < <(identify -format '%w %h\n' "$sprite")
if [[ ${width:-0} -lt 35 || ${height:-0} -lt 336 ]]; then
    fail "com/sbtn/tbtn.png is ${width:-?}x${height:-?}, needs at least 35x336"
else
    for top in 112 140 168 196 224 252 280 308; do
        alpha=$(convert "$sprite" -crop "35x27+0+$top" +repage -alpha extract \
            -format '%[fx:maxima]' info:)
        awk -v a="$alpha" 'BEGIN { exit !(a > 0.5) }' || fail "sprite cell at row $top is empty"
    done
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "skin package OK"
