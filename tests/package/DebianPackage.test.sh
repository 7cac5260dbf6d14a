#!/bin/bash
# The installation and the Debian package made from the Release build in $VELLORA_PACKAGE_DIR:
# the install tree file by file with both validators, lintian, and, where
# VELLORA_PACKAGE_INSTALL=1 (as root), the package installed with apt-get and started from its
# installed path, then removed again.
# Usage: DebianPackage.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib.sh"
mode=package
package_dir=${VELLORA_PACKAGE_DIR:-}
if [ -z "$package_dir" ] || ! ls "$package_dir"/vellora_*.deb >/dev/null 2>&1; then
    echo "skipped: no package built (VELLORA_PACKAGE_DIR)"
    exit "$skipped"
fi
deb=$(realpath "$(ls "$package_dir"/vellora_*.deb | head -1)")

# The install tree.
DESTDIR=$work/root cmake --install "$package_dir" >/dev/null
root=$work/root/usr
(cd "$work/root" && find . -type f -o -type l | sort) >"$work/files"
cat >"$work/expected" <<'LIST'
./usr/bin/vellora
./usr/libexec/vellora/Dornick
./usr/libexec/vellora/DornickPortal.so
./usr/libexec/vellora/VelloraAtk.so
./usr/libexec/vellora/VelloraZxing.so
./usr/libexec/vellora/vellora
./usr/share/applications/vellora.desktop
./usr/share/bash-completion/completions/vellora
./usr/share/doc/vellora/changelog.gz
./usr/share/doc/vellora/copyright
./usr/share/fish/vendor_completions.d/vellora.fish
./usr/share/icons/hicolor/128x128/apps/vellora.png
./usr/share/icons/hicolor/16x16/apps/vellora.png
./usr/share/icons/hicolor/24x24/apps/vellora.png
./usr/share/icons/hicolor/256x256/apps/vellora.png
./usr/share/icons/hicolor/32x32/apps/vellora.png
./usr/share/icons/hicolor/48x48/apps/vellora.png
./usr/share/icons/hicolor/64x64/apps/vellora.png
./usr/share/locale/en/LC_MESSAGES/vellora.mo
./usr/share/man/man1/vellora.1.gz
./usr/share/metainfo/org.vellora.Vellora.metainfo.xml
./usr/share/zsh/vendor-completions/_vellora
LIST
diff "$work/expected" "$work/files" >"$work/diff" && pass "the install tree holds every file" ||
    fail "the install tree differs: $(cat "$work/diff")"
# The command on the PATH draws pictures without the window libraries and hands the rest to the
# program beside its decoder.
ldd "$root/bin/vellora" >"$work/ldd" 2>&1 && ! grep -qE 'libX11|libpango|libZXing' "$work/ldd" &&
    pass "the command on the PATH loads no window or decoder library" ||
    fail "bin/vellora loads: $(grep -oE 'lib(X11|pango|ZXing)[^ ]*' "$work/ldd" | sort -u | tr '\n' ' ')"
# zxing-cpp comes in through the module beside the program, when it reads a picture (--scan below).
readelf -d "$root/libexec/vellora/vellora" | grep -q 'libZXing' &&
    fail "the program links zxing-cpp: every window would load it" ||
    pass "the program loads zxing-cpp only through its module"
(unset DISPLAY; "$root/bin/vellora" --png "$work/tree.png" "installed tree" &&
    "$root/bin/vellora" --scan "$work/tree.png") >"$work/scan" 2>&1
[ "$(cat "$work/scan")" = "installed tree" ] &&
    pass "the command on the PATH draws a picture and runs the program to read it back" ||
    fail "bin/vellora --png, then --scan: $(head -3 "$work/scan")"
for size in 16 24 32 48 64 128 256; do
    [ "$(identify -format '%wx%h' "$root/share/icons/hicolor/${size}x$size/apps/vellora.png")" = "${size}x$size" ] ||
        fail "the ${size}px icon has another size"
done
desktop-file-validate "$root/share/applications/vellora.desktop" >"$work/dfv" 2>&1 &&
    pass "desktop-file-validate accepts the desktop entry" || fail "desktop entry: $(cat "$work/dfv")"
appstreamcli validate --no-net "$root/share/metainfo/org.vellora.Vellora.metainfo.xml" \
    >"$work/asv" 2>&1 && pass "appstreamcli accepts the metainfo" || fail "metainfo: $(cat "$work/asv")"
MANWIDTH=80 man -l "$root/share/man/man1/vellora.1.gz" 2>/dev/null | grep -q -- '--svg FILE' &&
    pass "the man page lists the options" || fail "the man page lacks the options"
"$root/bin/vellora" --version | grep -q '^vellora ' &&
    pass "the command on the PATH prints its version" || fail "bin/vellora --version failed"

# The package.
lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>/dev/null
grep -E '^[EW]: ' "$work/lintian" >"$work/findings"
[ ! -s "$work/findings" ] && pass "lintian finds no error or warning" ||
    fail "lintian: $(cat "$work/findings")"
dpkg-deb -f "$deb" Depends | grep -q 'xdg-utils' && dpkg-deb -f "$deb" Depends | grep -q 'libqrencode' &&
    pass "the package depends on the libraries and the programs it starts" ||
    fail "Depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Recommends | grep -q zenity || fail "zenity is not recommended"

if [ "${VELLORA_PACKAGE_INSTALL:-}" = 1 ] && [ "$(id -u)" = 0 ]; then
    if dpkg-query -W vellora >/dev/null 2>&1; then
        fail "vellora is installed already: not touching it"
    elif DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$deb" \
        >"$work/apt" 2>&1; then
        pass "apt-get installed the package"
        [ "$(/usr/bin/vellora --version)" = "vellora $(dpkg-deb -f "$deb" Version)" ] &&
            pass "the installed command runs" || fail "/usr/bin/vellora --version failed"
        /usr/bin/vellora --png "$work/installed.png" "installed 安装"
        [ "$(ZXingReader -bytes "$work/installed.png" 2>/dev/null)" = "installed 安装" ] &&
            pass "the installed command writes a picture that decodes" ||
            fail "the installed command's picture does not decode"
        start_display
        exe=/usr/bin/vellora
        if start_program; then
            pass "the installed program opens its window"
            xdotool key Escape
            wait_for_program_exit
            [ "$program_exit" = 0 ] && pass "it ends with 0" || fail "exit ${program_exit:-none}"
        fi
        end_run
        DEBIAN_FRONTEND=noninteractive apt-get remove -y vellora >/dev/null 2>&1 ||
            fail "apt-get could not remove the package"
    else
        fail "apt-get install failed: $(tail -5 "$work/apt")"
    fi
else
    echo "skipped: installing the package (VELLORA_PACKAGE_INSTALL=1 as root does it)"
fi

finish
