# copy_dlls FOLDER FILE...: the DLLs the files import, and those they import in turn, copied into
# FOLDER from the Windows build's library folders, so that the folder runs by itself.
# Sourced by scripts/windows-build; needs $prefix.
copy_dlls() {
    local folder=$1
    shift
    local dirs=("$prefix/bin" "$prefix/lib" /usr/x86_64-w64-mingw32/lib /usr/lib/gcc/x86_64-w64-mingw32/*-posix)
    local pending=("$@") file dll dir
    while [ ${#pending[@]} -gt 0 ]; do
        file=${pending[0]}
        pending=("${pending[@]:1}")
        for dll in $(x86_64-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/ { print $3 }'); do
            [ -f "$folder/$dll" ] && continue
            for dir in "${dirs[@]}"; do
                if [ -f "$dir/$dll" ]; then
                    cp "$dir/$dll" "$folder/"
                    pending+=("$folder/$dll")
                    break
                fi
            done
        done
    done
}
