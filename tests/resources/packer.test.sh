#!/usr/bin/env bash
# Checks that the skin packer refuses an incomplete skin folder and leaves no package behind,
# and that a complete folder packs into an archive that only its password opens.
# Usage: packer.test.sh <build folder>
set -u
build=${1:?usage: packer.test.sh <build folder>}
packer=$build/tools/SkinPacker
skin=$build/skin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

[[ -x $packer ]] || { echo "FAIL: no packer at $packer"; exit 1; }
[[ -d $skin/com ]] || { echo "FAIL: no generated skin at $skin"; exit 1; }
password=Ab3dEf6hIj9lMn2p

# A complete copy packs.
cp -r "$skin" "$work/complete"
if ! "$packer" "$work/complete" "$password" "$work/out/skin.zip" 2>"$work/log"; then
    fail "packing a complete folder failed: $(cat "$work/log")"
elif ! unzip -P "$password" -tq "$work/out/skin.zip" >/dev/null 2>&1; then
    fail "the packed archive does not open with its password"
fi

# Each kind of missing entry is refused with a message naming it, and nothing is written;
# an earlier package at the same place stays as it was.
for missing in styles.xml com/sbtn/tbtn.png com/sbtn; do
    rm -rf "$work/broken" "$work/out/previous.zip"
    cp -r "$skin" "$work/broken"
    rm -rf "${work:?}/broken/$missing"
    cp "$work/out/skin.zip" "$work/out/previous.zip" 2>/dev/null
    if "$packer" "$work/broken" "$password" "$work/out/skin.zip" 2>"$work/log"; then
        fail "packing without $missing succeeded"
    fi
    grep -q "$missing" "$work/log" || fail "no message names the missing $missing: $(cat "$work/log")"
    [[ ! -e $work/out/skin.zip.partial ]] || fail "a partial package is left after missing $missing"
    if [[ -f $work/out/previous.zip ]] && ! cmp -s "$work/out/previous.zip" "$work/out/skin.zip"; then
        fail "the earlier package changed when $missing was missing"
    fi
done

# An empty password would leave the entries readable by anyone.
if "$packer" "$work/complete" "" "$work/out/empty.zip" 2>/dev/null; then
    fail "packing with an empty password succeeded"
fi

if [[ $failures -gt 0 ]]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "skin packer OK"
