#!/usr/bin/env bash
# The installer under wine, silent, for every user and for one: the program runs from where it
# was installed with nothing of the build on its path (--version, a --png that decodes), the
# Start menu entry and the uninstall entry are there, and the uninstaller takes all of it away.
# The portable zip runs likewise from wherever it is unpacked. Arguments: the Windows build folder.
set -uo pipefail
windows_build=$(cd "${1:?Windows build folder}" && pwd)
package=$windows_build/../package
setup=$(ls "$package"/Vellora-*-setup.exe 2>/dev/null | head -n1)
portable=$(ls "$package"/Vellora-*-portable.zip 2>/dev/null | head -n1)
[ -f "$setup" ] && [ -f "$portable" ] || { echo "FAIL: no packages in $package"; exit 1; }
work=$(mktemp -d "$windows_build/installer.XXXXXX")
# winemenubuilder off: the Start menu entry must not reach this machine's own menus.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Only the system's folders: every DLL must come with the program.
unset WINEPATH
wine=/usr/lib/wine/wine64
trap '/usr/lib/wine/wineserver -k 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
mkdir -p "$WINEPREFIX" && $wine wineboot -i >/dev/null 2>&1 || { echo "FAIL: no wine prefix"; exit 1; }
drive=$WINEPREFIX/drive_c
# The user wine made the prefix for.
user=$(ls "$drive/users" | grep -vx Public | head -n1)
version=$(basename "$setup" | sed 's/^Vellora-\(.*\)-setup.exe$/\1/')

# Runs the installed or unpacked program in its folder (a Unix path): --version, then a picture
# that an independent decoder reads.
check_program() {
    local folder=$1 what=$2 text="二维码 installed https://example.org/?a=1"
    local out
    out=$(cd "$folder" && $wine ./vellora.exe --version 2>&1 | tr -d '\r')
    grep -qF "$version" <<<"$out" || fail "$what: --version printed [$out]"
    (cd "$folder" && $wine ./vellora.exe --png "$work/picture.png" "$text" >/dev/null 2>&1) ||
        fail "$what: --png failed"
    [ "$(zbarimg -q --raw "$work/picture.png" 2>/dev/null)" = "$text" ] ||
        fail "$what: the picture does not decode to the text"
    rm -f "$work/picture.png"
}

# Mode, the folder it installs to, its Start menu folder and the registry root of its entry.
modes=(
    "/AllUsers|$drive/Program Files/Vellora|$drive/ProgramData/Microsoft/Windows/Start Menu/Programs|HKLM"
    "/CurrentUser|$drive/users/$user/AppData/Local/Programs/Vellora|$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs|HKCU"
)
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Vellora'
for entry in "${modes[@]}"; do
    IFS='|' read -r mode folder menu root <<<"$entry"
    $wine "$setup" /S "$mode" >/dev/null 2>&1 || fail "$mode: the installer failed"
    [ -f "$folder/vellora.exe" ] && [ -f "$folder/Dornick.exe" ] && [ -f "$folder/uninstall.exe" ] ||
        fail "$mode: not installed in $folder"
    [ -f "$menu/Vellora.lnk" ] || fail "$mode: no Start menu entry in $menu"
    $wine reg query "$root\\$key" /v UninstallString >/dev/null 2>&1 ||
        fail "$mode: no uninstall entry under $root"
    check_program "$folder" "$mode"
    # The uninstaller runs a copy of itself and returns at once: its work is waited for.
    $wine "$folder/uninstall.exe" /S "$mode" >/dev/null 2>&1
    for _ in $(seq 100); do
        [ -e "$folder" ] || break
        sleep 0.2
    done
    [ -e "$folder" ] && fail "$mode: still installed: $(ls "$folder" | head -c 200)"
    [ -e "$menu/Vellora.lnk" ] && fail "$mode: the Start menu entry stayed"
    $wine reg query "$root\\$key" >/dev/null 2>&1 && fail "$mode: the uninstall entry stayed"
done

# A file of the user's in the folder stays, and so does the folder.
folder=${modes[0]#*|}
folder=${folder%%|*}
$wine "$setup" /S /AllUsers >/dev/null 2>&1
echo "notes" >"$folder/notes.txt"
$wine "$folder/uninstall.exe" /S /AllUsers >/dev/null 2>&1
for _ in $(seq 100); do
    [ -e "$folder/vellora.exe" ] || break
    sleep 0.2
done
[ "$(ls "$folder" 2>/dev/null)" = "notes.txt" ] || fail "uninstall beside a file of the user's left [$(ls "$folder")]"

mkdir -p "$work/portable" && unzip -q "$portable" -d "$work/portable"
check_program "$(ls -d "$work"/portable/Vellora-*)" "portable"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all installer checks passed"
