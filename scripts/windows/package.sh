# The Windows installer (NSIS) and the portable zip of the program folder, both holding every
# program and DLL the build put there. Sourced by windows-build.

# APP OUT: the program folder and the folder the two packages are written to.
package_windows() {
    local app=$1 out=$2 version name files
    version=$(sed -n 's/^project(Vellora VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    name=Vellora-$version
    files=$(cd "$app" && ls -- *.exe *.dll)
    rm -rf "$out" && mkdir -p "$out/$name"
    sed "s|.*|File \"$app/&\"|" <<<"$files" >"$out/files.nsh"
    sed 's|.*|Delete "$INSTDIR\\&"|' <<<"$files" >"$out/unfiles.nsh"
    makensis -V2 -DVERSION="$version" -DOUTFILE="$out/$name-setup.exe" -DFILES="$out/files.nsh" \
        -DUNFILES="$out/unfiles.nsh" "$root/packaging/windows/vellora.nsi" >"$out/makensis.log" ||
        { cat "$out/makensis.log" >&2; return 1; }
    (cd "$app" && cp -- $files "$out/$name/")
    (cd "$out" && zip -q -r -X "$name-portable.zip" "$name")
    rm -rf "${out:?}/$name"
    echo "windows-build: $out/$name-setup.exe and $out/$name-portable.zip"
}
