#!/usr/bin/env bash
# The picture vellora.exe writes under wine is byte for byte the one the Linux program writes
# for the same text. Arguments: the Windows build folder and the Linux program.
set -euo pipefail
windows_build=$1
linux_program=$2
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../scripts/windows/wine-run
work=$(mktemp -d "$windows_build/same-picture.XXXXXX")
trap 'rm -rf "$work"' EXIT

texts=(
    "https://example.com/a?b=c&d=e"
    "二维码 生成 与 识别"
    "emoji 😀 and tab	inside"
    " leading and trailing spaces "
    "$(printf 'line one\nline two')"
    "$(head -c 2000 /dev/zero | tr '\0' 'x')"
)
failed=0
for i in "${!texts[@]}"; do
    "$linux_program" --png "$work/linux-$i.png" "${texts[$i]}"
    (cd "$work" && "$wine_run" "$windows_build/app/vellora.exe" --png "windows-$i.png" "${texts[$i]}")
    if ! cmp -s "$work/linux-$i.png" "$work/windows-$i.png"; then
        echo "text $i: the pictures differ ($(stat -c %s "$work/linux-$i.png") and $(stat -c %s "$work/windows-$i.png" 2>/dev/null || echo no) bytes)"
        failed=1
    fi
done
# Read from standard input the same way.
printf '%s' "${texts[1]}" | "$linux_program" --png "$work/linux-stdin.png"
printf '%s' "${texts[1]}" | (cd "$work" && "$wine_run" "$windows_build/app/vellora.exe" --png windows-stdin.png)
cmp -s "$work/linux-stdin.png" "$work/windows-stdin.png" || { echo "standard input: the pictures differ"; failed=1; }
exit $failed
