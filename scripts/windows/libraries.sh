# Cross-builds the libraries of the Windows program from Debian's source packages into
# $prefix, each once: a stamp names the source version it was built from.
# Sourced by scripts/windows-build; needs $windows, $sources, $prefix and $jobs.

triplet=x86_64-w64-mingw32
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:/usr/$triplet/lib/pkgconfig
export PKG_CONFIG_PATH=
cross_file=$windows/meson-cross.txt

# extra_c_args: more C flags for one library, each quoted and led by a comma.
write_cross_file() {
    local extra_c_args=${1:-}
    mkdir -p "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/bin"
    cat >"$cross_file" <<CROSS
[binaries]
c = '$triplet-gcc-posix'
cpp = '$triplet-g++-posix'
ar = '$triplet-ar'
strip = '$triplet-strip'
windres = '$triplet-windres'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = ['$prefix/lib/pkgconfig', '/usr/$triplet/lib/pkgconfig']

[built-in options]
c_args = ['-I$prefix/include'$extra_c_args]
cpp_args = ['-I$prefix/include']
c_link_args = ['-L$prefix/lib']
cpp_link_args = ['-L$prefix/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
}

with_meson() {
    local src=$1
    shift
    rm -rf "$src/_build"
    meson setup "$src/_build" "$src" --cross-file "$cross_file" --prefix "$prefix" \
        --libdir lib --buildtype release --wrap-mode nodownload -Ddefault_library=shared "$@" &&
        ninja -C "$src/_build" -j "$jobs" install
}

with_cmake() {
    local src=$1
    shift
    rm -rf "$src/_build"
    cmake -S "$src" -B "$src/_build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DVELLORA_WINDOWS_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
        cmake --build "$src/_build" -j "$jobs" &&
        cmake --install "$src/_build"
}

with_configure() {
    local src=$1
    shift
    (cd "$src" && ./configure --host=$triplet --prefix="$prefix" --enable-shared --disable-static \
        CC=$triplet-gcc-posix CXX=$triplet-g++-posix CPPFLAGS="-I$prefix/include" \
        LDFLAGS="-L$prefix/lib" "$@" && make -j "$jobs" && make install)
}

build_intl() {
    local obj=$windows/intl.o
    $triplet-gcc-posix -O2 -c "$here/intl/intl.c" -o "$obj" &&
        $triplet-ar rcs "$prefix/lib/libintl.a" "$obj" &&
        cp "$here/intl/libintl.h" "$prefix/include/"
}

# A DLL: libtool links a shared library only with shared libraries or their import libraries.
build_iconv() {
    $triplet-gcc-posix -O2 -shared "$here/iconv/iconv.c" -o "$prefix/bin/libiconv-2.dll" \
        -Wl,--out-implib,"$prefix/lib/libiconv.dll.a" &&
        cp "$here/iconv/iconv.h" "$prefix/include/"
}

build_libpng1.6() { with_cmake "$1" -DPNG_TESTS=OFF -DPNG_STATIC=OFF -DPNG_EXECUTABLES=OFF; }
build_qrencode() { with_cmake "$1" -DWITH_TOOLS=OFF -DBUILD_SHARED_LIBS=ON; }
build_googletest() { with_cmake "$1" -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF; }
build_zxing-cpp() {
    with_cmake "$1" -DBUILD_SHARED_LIBS=ON -DZXING_READERS=ON -DZXING_WRITERS=OFF \
        -DZXING_EXAMPLES=OFF -DZXING_BLACKBOX_TESTS=OFF -DZXING_UNIT_TESTS=OFF -DZXING_PYTHON_MODULE=OFF \
        -DZXING_C_API=OFF
}
build_libzip() {
    with_cmake "$1" -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF
}
# Its CMake configuration defines XML_DTD empty, which a patch of Debian's compares with 1.
build_expat() {
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$1/expat/expat_config.h.cmake"
    with_cmake "$1/expat" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_DOCS=OFF
}
build_pcre2() { with_cmake "$1" -DBUILD_SHARED_LIBS=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF; }
build_libffi() { with_configure "$1" --disable-docs; }
build_freetype() {
    with_meson "$1" -Dharfbuzz=disabled -Dpng=disabled -Dbzip2=disabled -Dbrotli=disabled -Dzlib=enabled
}
build_fribidi() { with_meson "$1" -Ddocs=false; }
build_pixman() { with_meson "$1" -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled; }
build_glib2.0() {
    write_cross_file ", '-Wno-error=format-nonliteral'"
    with_meson "$1" -Dtests=false -Dinstalled_tests=false \
        -Dnls=disabled -Dman=false -Dgtk_doc=false -Dlibmount=disabled -Dselinux=disabled \
        -Dxattr=false -Dsysprof=disabled -Dlibelf=disabled -Dglib_debug=disabled
    local built=$?
    write_cross_file
    return $built
}
build_harfbuzz() {
    with_meson "$1" -Dglib=disabled -Dgobject=disabled -Dcairo=disabled -Dchafa=disabled \
        -Dicu=disabled -Dfreetype=enabled -Dtests=disabled -Dintrospection=disabled -Ddocs=disabled \
        -Dbenchmark=disabled
}
build_fontconfig() {
    apply_patches fontconfig "$1" &&
        with_meson "$1" -Ddoc=disabled -Dtests=disabled -Dtools=disabled -Dcache-build=disabled -Dnls=disabled
}
# Its warning flags turn on _FORTIFY_SOURCE, whose checks live in libssp on mingw-w64, which
# libtool does not find as a shared library (and so builds cairo static only): left out.
build_cairo() {
    sed -i 's/^MAYBE_WARN="$MAYBE_WARN -Wp,-D_FORTIFY_SOURCE=2"$//' "$1/configure"
    with_configure "$1" --enable-win32=yes --enable-win32-font=yes --enable-ft=yes --enable-fc=yes \
        --enable-png=yes --disable-xlib --disable-xcb --disable-xlib-xrender --disable-quartz \
        --disable-script --disable-interpreter --disable-trace --disable-gtk-doc --disable-full-testing \
        --disable-glesv2 --disable-gl --disable-egl --disable-ps --disable-pdf --disable-svg \
        --enable-symbol-lookup=no ax_cv_c_float_words_bigendian=no
}
build_pango1.0() {
    with_meson "$1" -Dgtk_doc=false -Dintrospection=disabled -Dfontconfig=enabled -Dfreetype=enabled \
        -Dcairo=enabled -Dlibthai=disabled -Dxft=disabled -Dsysprof=disabled -Dinstall-tests=false
}

# The two parts the program uses, as a static library with its headers.
build_libstb() {
    local src=$1 part
    mkdir -p "$prefix/include/stb" "$src/_build" &&
        cp "$src"/stb_image.h "$src"/stb_image_write.h "$prefix/include/stb/" || return 1
    for part in image image_write; do
        printf '#define STB_%s_IMPLEMENTATION\n#include "stb_%s.h"\n' "${part^^}" "$part" \
            >"$src/_build/stb_$part.c"
        $triplet-gcc-posix -O2 -I"$src" -c "$src/_build/stb_$part.c" -o "$src/_build/stb_$part.o" ||
            return 1
    done
    $triplet-ar rcs "$prefix/lib/libstb.a" "$src"/_build/stb_*.o &&
        cat >"$prefix/lib/pkgconfig/stb.pc" <<PC
prefix=$prefix
Name: stb
Description: stb_image and stb_image_write
Version: 0.0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb -I\${prefix}/include
PC
}

# Only the library: no programs, no video, no image formats.
build_zbar() {
    (cd "$1" && autoreconf -fi) &&
        with_configure "$1" --without-x --without-gtk --without-qt --without-python \
            --without-imagemagick --without-graphicsmagick --without-java --without-jpeg \
            --without-dbus --disable-video --disable-doc LIBS=-liconv
}

# NAME SUITES [dpkg-source options]: the order they are built in, each after what it needs.
library_table=(
    "libpng1.6 bookworm"
    "libstb bookworm"
    "qrencode bookworm,trixie"
    "googletest bookworm"
    "zxing-cpp trixie"
    "libzip bookworm"
    "expat bookworm"
    "pcre2 bookworm"
    "libffi bookworm"
    "freetype bookworm"
    "fribidi bookworm"
    "pixman bookworm,trixie"
    "glib2.0 bookworm"
    "harfbuzz bookworm"
    "fontconfig bookworm"
    "cairo bookworm --skip-patches"
    "pango1.0 bookworm"
    "zbar bookworm"
)

# Every source first, so that a missing one stops the build before anything is compiled.
fetch_libraries() {
    local entry name suites options
    for entry in "${library_table[@]}"; do
        read -r name suites options <<<"$entry"
        fetch_source "$name" "$suites" $options || {
            echo "windows-build: the Debian source package $name could not be had" >&2
            return 1
        }
    done
}

# Our fixes to a library, scripts/windows/patches/NAME/*.patch, each applied once to its source.
apply_patches() {
    local patch
    for patch in "$here/patches/$1"/*.patch; do
        [ -f "$patch" ] || continue
        patch -d "$2" -p1 -R --dry-run -s -f <"$patch" >/dev/null 2>&1 && continue
        patch -d "$2" -p1 -s -f <"$patch" || return 1
    done
}

# What a library's patches are, in its stamp: a change to them builds it again.
patches_sum() {
    [ -d "$here/patches/$1" ] || return 0
    echo "+patches-$(cat "$here/patches/$1"/*.patch | sha256sum | cut -c1-12)"
}

build_libraries() {
    mkdir -p "$prefix/.stamps" "$windows/logs"
    write_cross_file
    # Our stand-ins, each rebuilt when its source changes.
    local standin sum
    for standin in intl iconv; do
        sum=$(cat "$here/$standin"/* | sha256sum | cut -d' ' -f1)
        [ "$(cat "$prefix/.stamps/$standin" 2>/dev/null)" = "$sum" ] && continue
        build_$standin || return 1
        echo "$sum" >"$prefix/.stamps/$standin"
    done
    local entry name suites options stamp version started
    for entry in "${library_table[@]}"; do
        read -r name suites options <<<"$entry"
        version=$(cat "$sources/$name.version")$(patches_sum "$name")
        stamp=$prefix/.stamps/$name
        [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && continue
        started=$SECONDS
        echo "windows-build: building $name $version"
        if ! (build_"$name" "$sources/$name") >"$windows/logs/$name.log" 2>&1; then
            tail -40 "$windows/logs/$name.log" >&2
            echo "windows-build: $name did not build (log: $windows/logs/$name.log)" >&2
            return 1
        fi
        echo "$version" >"$stamp"
        echo "windows-build: $name built in $((SECONDS - started)) s"
    done
}
