#!/bin/bash
# The command on the PATH: help, version and usage errors without a display; --png written and
# decoded back to the exact bytes, the same file as the program's own; --copy leaving its text
# and picture on the X clipboard. It draws pictures itself and hands the rest to the program.
# Usage: CommandLine.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
exe=$build/bin/vellora
program=$build/app/vellora
need_built "$exe" "$program"
mode=cli

# Runs the program with DISPLAY unset; sets $code, $out and $err (files).
run() {
    out=$work/out err=$work/err
    (unset DISPLAY; "$exe" "$@" >"$out" 2>"$err")
    code=$?
}

expect() { # name, wanted exit code, wanted lines on stderr (0 or 1)
    local lines
    lines=$(wc -l <"$err")
    if [ "$code" = "$2" ] && [ "$lines" = "$3" ]; then
        pass "$1"
    else
        fail "$1: exit $code, $lines line(s) on stderr: $(head -3 "$err")"
    fi
}

run --help
expect "--help exits 0" 0 0
grep -q '^Usage: vellora' "$out" || fail "--help prints no usage"
run -h
expect "-h is --help" 0 0
run --version
expect "--version exits 0" 0 0
grep -qE '^vellora [0-9]+\.[0-9]+' "$out" || fail "--version prints '$(cat "$out")'"
run --frobnicate
expect "an unknown option is a usage error" 2 1
grep -q -- "--frobnicate.*--help" "$err" || fail "the message names neither the option nor --help"

# --png, decoded back by an independent reader.
decoded() { ZXingReader -bytes "$1" 2>/dev/null; }
check_png() { # name, file, expected bytes file
    if [ "$code" != 0 ] || [ -s "$err" ]; then
        fail "$1: exit $code, $(cat "$err")"
    elif ! identify -format '%w %h %m' "$2" 2>/dev/null | grep -qx '500 500 PNG'; then
        fail "$1: not a 500 x 500 PNG"
    elif ! cmp -s <(decoded "$2") "$3"; then
        fail "$1: decodes as '$(decoded "$2" | od -c | head -2)'"
    else
        pass "$1"
    fi
}
printf 'hello 你好' >"$work/argument.txt"
run --png "$work/argument.png" "hello 你好"
check_png "--png writes the text given as an argument" "$work/argument.png" "$work/argument.txt"
(unset DISPLAY; "$program" --png "$work/program.png" "hello 你好" >"$work/out" 2>"$work/err")
cmp -s "$work/argument.png" "$work/program.png" &&
    pass "the command on the PATH writes the program's picture byte for byte" ||
    fail "the command's file and the program's differ: $(cat "$work/err")"
printf '第一行\r\nsecond line\r\n' >"$work/input.txt"
(unset DISPLAY; "$exe" --png "$work/input.png" <"$work/input.txt" >"$work/out" 2>"$work/err")
code=$?
check_png "--png reads Chinese and CR LF from standard input byte for byte" "$work/input.png" \
    "$work/input.txt"
(unset DISPLAY; "$exe" --png "$work/dash.png" - <"$work/input.txt" >"$work/out" 2>"$work/err")
code=$?
check_png "--png reads standard input for -" "$work/dash.png" "$work/input.txt"

run --png "$work/empty.png" ""
expect "--png of an empty text fails" 1 1
[ -e "$work/empty.png" ] && fail "--png wrote a file for an empty text"
head -c 3000 /dev/zero | tr '\0' a >"$work/long.txt"
(unset DISPLAY; "$exe" --png "$work/long.png" <"$work/long.txt" >"$work/out" 2>"$work/err")
code=$?
expect "--png of a text over capacity fails" 1 1
[ -e "$work/long.png" ] && fail "--png wrote a file for a text over capacity"
run --png "$work/missing/folder/x.png" "x"
expect "--png into a missing folder fails" 1 1
mkdir "$work/locked" && echo "old" >"$work/locked/kept.png" && chmod 0555 "$work/locked"
if [ "$(id -u)" != 0 ]; then
    run --png "$work/locked/kept.png" "x"
    expect "--png into a folder it cannot write fails" 1 1
    [ "$(cat "$work/locked/kept.png")" = old ] || fail "the file in the locked folder was changed"
fi
chmod 0755 "$work/locked"
[ -z "$(find "$work" -name '*.png.*')" ] || fail "a temporary file was left: $(find "$work" -name '*.png.*')"

# --scan of picture files: the largest code of each, in order; exit 1 when one has none, 2 when
# one cannot be read.
qrencode -s 3 -m 4 -o "$work/small.png" "the small code"
qrencode -s 8 -m 4 -o "$work/large.png" "the large code 大"
convert "$work/small.png" "$work/large.png" -gravity center +append "$work/two.png"
convert "$work/large.png" "$work/large.jpg"
convert "$work/small.png" "$work/small.bmp"
convert "$work/small.png" "$work/small.gif"
convert -size 200x200 xc:white "$work/none.png"
printf 'not a picture' >"$work/text.png"
run --scan "$work/two.png" "$work/large.jpg" "$work/small.bmp" "$work/small.gif"
printf 'the large code 大\nthe large code 大\nthe small code\nthe small code\n' >"$work/want"
[ "$code" = 0 ] && cmp -s "$out" "$work/want" && pass "--scan prints the largest code of each file" ||
    fail "--scan: exit $code, printed '$(cat "$out")', $(cat "$err")"
run --scan "$work/small.png" "$work/none.png"
expect "--scan of a picture without a code exits 1" 1 1
[ "$(cat "$out")" = "the small code" ] || fail "--scan lost the other file's text"
run --scan "$work/none.png" "$work/text.png" "$work/missing.png"
expect "--scan of unreadable files exits 2" 2 3

# --scan of the screen without a display: DISPLAY unset, or naming no server.
for display in "" "$work/no-server/X0:0"; do
    out=$work/out err=$work/err
    env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE DISPLAY="$display" "$exe" --scan >"$out" 2>"$err"
    code=$?
    expect "--scan of the screen with DISPLAY='$display' is refused" 2 1
    grep -qx 'vellora: no display: cannot read the screen' "$err" ||
        fail "--scan without a display says '$(cat "$err")'"
    [ -s "$out" ] && fail "--scan without a display printed '$(cat "$out")'"
done

# --copy on an X display: it returns at once and the clipboard keeps both formats.
start_display
marker="copied by the command line $$"
timeout 30 "$exe" --copy "$marker" >"$work/out" 2>"$work/err"
code=$?
server=$(pgrep -f -- "--copy $marker" | head -1)
[ -n "$server" ] && pids+=("$server")
[ "$code" = 0 ] && pass "--copy returned with 0" || fail "--copy: exit $code, $(cat "$err")"
[ "$(xclip -o -selection clipboard 2>/dev/null)" = "$marker" ] &&
    pass "--copy left the text on the clipboard" || fail "the clipboard holds no text"
xclip -o -selection clipboard -t image/png >"$work/clip.png" 2>/dev/null
[ "$(decoded "$work/clip.png")" = "$marker" ] &&
    pass "--copy left the picture on the clipboard" || fail "the clipboard holds no picture"
xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q '^image/bmp$' ||
    fail "the picture is not offered as BMP"
# Another program takes the clipboard: the background copy has nothing left to do and ends.
echo other | xclip -i -selection clipboard
for _ in $(seq 50); do
    [ -n "$server" ] && kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
[ -n "$server" ] && ! kill -0 "$server" 2>/dev/null &&
    pass "the background copy ended once another program took the clipboard" ||
    fail "the background copy still runs"

# --scan without a file reads the screen through the decoder.
display -geometry +0+0 "$work/large.png" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    timeout 30 "$exe" --scan >"$work/out" 2>"$work/err" && break
    sleep 0.1
done
[ "$(cat "$work/out")" = "the large code 大" ] && pass "--scan reads the code on the screen" ||
    fail "--scan of the screen printed '$(cat "$work/out")', $(cat "$work/err")"

# Pictures named on the command line, as "Open with" gives them: the window opens with the code's
# text in its field ("copy_text" then hands it to another program).
"$exe" "$work/none.png" "$work/two.png" >"$work/open.out" 2>"$work/open.err" &
app=$!
pids+=("$app")
if win=$(find_main_window); then
    geometry "$win"
    copy_until "the large code 大" 50 && pass "a picture named on the command line fills the field" ||
        fail "the field holds '$(xclip -o -selection clipboard 2>/dev/null)' after opening pictures"
    xdotool key Escape
    wait_for_program_exit
    [ "$program_exit" = 0 ] || fail "the window ended with '${program_exit:-nothing}'"
else
    fail "no window for the pictures named on the command line"
fi

finish
