#!/bin/bash
# The bash completion the build writes: loaded by bash, it offers the options, the values of
# --level, --format and --completion, and file names for the operands.
# Usage: Completion.test.sh <build dir>
set -u

build=$1
script=$build/packaging/completions/bash/vellora
[ -f "$script" ] || { echo "SKIP: no bash completion built"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/picture one.png" "$work/picture-two.png"

# Completes the words (the last one being typed) and prints the offers, one a line, sorted.
offers() {
    bash --norc --noprofile -c '
        source "$1" || exit 1
        shift
        [ "$(complete -p vellora)" = "complete -F _vellora vellora" ] || exit 1
        COMP_WORDS=(vellora "$@")
        COMP_CWORD=$#
        _vellora
        [ ${#COMPREPLY[@]} = 0 ] || printf "%s\n" "${COMPREPLY[@]}"' completion "$script" "$@" | sort
}

failures=0
while IFS='|' read -r name words wanted; do
    read -ra typed <<<"$words"
    [[ $words == *' ' ]] && typed+=("")
    got=$(offers "${typed[@]}" | tr '\n' ' ')
    if [ "$got" = "$wanted" ]; then
        echo "ok: $name"
    else
        echo "FAIL: $name: offered '$got', wanted '$wanted'"
        failures=$((failures + 1))
    fi
done <<CASES
options starting with --s|--s|--scan --size --svg 
every option for a lone dash|-|$("$build/bin/vellora" --help | grep -oE -- '(^| )-[-a-z0-9]+' | tr -d ' ' | sort -u | tr '\n' ' ')
the levels after --level|--png a.png --level |H L M Q 
the levels starting with Q|--level Q|Q 
the shells after --completion|--completion |bash fish zsh 
the formats starting with EAN|--scan --format EAN|EAN-13 EAN-8 
no word for a number|--size |
file names for the operands|--scan $work/pic|$work/picture one.png $work/picture-two.png 
CASES
[ "$failures" = 0 ] && echo "all checks passed" || exit 1
