# Fetches Debian source packages through an apt configuration of its own: the machine's Debian
# mirror with deb-src lines for bookworm and trixie, its own lists and cache, so the system's apt
# sources and state stay as they are. apt checks every file against the signed Sources index;
# dpkg-source checks them again against the .dsc when it unpacks.
# Sourced by scripts/windows-build; needs $windows (the build folder).

apt_root=$windows/apt
export APT_CONFIG=$apt_root/apt.conf

# The URI of the machine's own Debian archive, from its deb822 or one-line sources.
debian_mirror() {
    local uri
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' \
        /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
    if [ -z "$uri" ]; then
        uri=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /\/debian\/?$/) { print $i; exit } }' \
            /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true)
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

apt_setup() {
    mkdir -p "$apt_root/lists/partial" "$apt_root/cache/archives/partial" "$apt_root/parts" \
        "$apt_root/preferences.d"
    local mirror
    mirror=$(debian_mirror)
    cat >"$apt_root/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main
SOURCES
    cat >"$apt_root/apt.conf" <<CONF
Dir::Etc::SourceList "$apt_root/sources.list";
Dir::Etc::SourceParts "$apt_root/parts";
Dir::Etc::PreferencesParts "$apt_root/preferences.d";
Dir::State::Lists "$apt_root/lists";
Dir::Cache "$apt_root/cache";
Dir::State::status "/var/lib/dpkg/status";
Acquire::Languages "none";
APT::Sandbox::User "root";
CONF
    # A day-old index is kept: a second run on the same machine asks the archive nothing.
    if [ -z "$(find "$apt_root/lists" -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
        apt-get update -qq
    fi
}

# fetch_source NAME SUITE[,SUITE...] [dpkg-source options]: the unpacked source of the first
# suite whose files all download, in $sources/NAME, its version in $sources/NAME.version; once.
fetch_source() {
    local name=$1 suites=$2 suite dsc
    shift 2
    [ -f "$sources/$name.version" ] && return 0
    mkdir -p "$sources/download"
    for suite in ${suites//,/ }; do
        rm -f "$sources"/download/"$name"_*.dsc
        (cd "$sources/download" && apt-get source --download-only -qq "$name/$suite") || continue
        dsc=$(ls "$sources"/download/"$name"_*.dsc)
        rm -rf "$sources/$name"
        (cd "$sources/download" && dpkg-source -x "$@" "$dsc" "$sources/$name") >"$sources/$name.unpack.log" 2>&1 || return 1
        basename "$dsc" .dsc | sed 's/^[^_]*_//' >"$sources/$name.version"
        return 0
    done
    return 1
}
