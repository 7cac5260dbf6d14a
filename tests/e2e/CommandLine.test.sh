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

# The other outputs, each decoded back: SVG rendered by rsvg-convert, the terminal's half blocks
# drawn into a picture. Case: name, wanted side, wanted EC level, options, then the text.
terminal_picture() { # the half blocks on standard input as a PNG, 8 pixels a module
    python3 -c '
import re, sys
cells = {" ": (255, 255), "\u2580": (0, 255), "\u2584": (255, 0), "\u2588": (0, 0)}
rows = []
for line in sys.stdin.read().splitlines():
    line = re.sub("\x1b\\[[0-9;]*m", "", line)
    rows += [[cells[c][0] for c in line], [cells[c][1] for c in line]]
if len(set(map(len, rows))) != 1:
    sys.exit("uneven lines")
sys.stdout.write("P2 %d %d 255\n" % (len(rows[0]), len(rows)))
for row in rows:
    print(" ".join(map(str, row)))
' | convert - -scale 800% "png:$1"
}
check_output() { # name, side, level, picture
    local decoded
    decoded=$(ZXingReader "$4" 2>/dev/null)
    if [ "$code" != 0 ] || [ -s "$err" ]; then
        fail "$1: exit $code, $(cat "$err")"
    elif [ "$2" != - ] && ! identify -format '%w %h' "$4" 2>/dev/null | grep -qx "$2 $2"; then
        fail "$1: not $2 x $2 but $(identify -format '%w %h' "$4" 2>/dev/null)"
    elif ! cmp -s <(ZXingReader -bytes "$4" 2>/dev/null) "$work/wanted.txt"; then
        fail "$1: decodes as '$(ZXingReader -bytes "$4" 2>/dev/null | head -c 80)'"
    elif ! grep -qx "EC Level: *$3" <<<"$decoded"; then
        fail "$1: level $(grep 'EC Level' <<<"$decoded")"
    else
        pass "$1"
    fi
}
while IFS='|' read -r name side level options; do
    printf 'code 二维码 %s' "$name" >"$work/wanted.txt"
    read -ra words <<<"$options"
    case $name in
    svg*) (unset DISPLAY; "$exe" "${words[@]}" "$(cat "$work/wanted.txt")" 2>"$err" |
              rsvg-convert -o "$work/case.png")
          code=$? ;;
    terminal*) (unset DISPLAY; "$exe" "${words[@]}" "$(cat "$work/wanted.txt")" >"$work/case.txt" \
                   2>"$err")
               code=$?
               terminal_picture "$work/case.png" <"$work/case.txt" || code=3 ;;
    png*) (unset DISPLAY; "$exe" "${words[@]}" "$(cat "$work/wanted.txt")" >"$work/case.png" \
              2>"$err")
          code=$? ;;
    esac
    check_output "$name" "$side" "$level" "$work/case.png"
done <<'CASES'
svg by default|500|L|--svg -
svg at level H, 300 pixels, a border of 2 modules|300|H|--level H --size 300 --margin 2 --svg -
svg of 1000 pixels without a border|1000|M|--svg - --level=M --size=1000 --margin=0
terminal by default|-|L|--terminal
terminal at level Q without a border|-|Q|--terminal --level Q --margin 0
png at level H, 333 pixels, a border of 3 modules|333|H|--png - --level H --size 333 --margin 3
png of 1200 pixels|1200|L|--size 1200 --png -
CASES
# The terminal's quiet zone: two blank lines (4 module rows) above and below, 4 columns each side.
(unset DISPLAY; "$exe" --terminal x | sed 's/\x1b\[[0-9;]*m//g') >"$work/blocks.txt"
if [ "$(sed -n '1,2p;$p' "$work/blocks.txt" | tr -d ' \n')" = "" ] &&
    ! grep -qv '^    .*[^ ].*    $' <(sed '1,2d;$d' "$work/blocks.txt" | sed '$d'); then
    pass "the terminal's code has a quiet zone of 4 modules"
else
    fail "the terminal's code has no quiet zone of 4: $(head -3 "$work/blocks.txt")"
fi
# The SVG draws the PNG's module grid in the same border: rendered, the two pictures agree but
# for the PNG's smoothed module edges.
(unset DISPLAY; "$exe" --svg - "hello 你好" | rsvg-convert -o "$work/svg.png")
different=$(compare -metric AE -fuzz 50% "$work/svg.png" "$work/argument.png" null: 2>&1)
[ "${different%%.*}" -lt 500 ] 2>/dev/null && pass "the SVG draws the PNG's modules in the same places" ||
    fail "the SVG and the PNG differ in $different pixels"
[ "$(grep -c '<path' <("$exe" --svg - x))" = 1 ] || fail "the SVG has not one path"
run --svg "$work/none.svg" ""
expect "--svg of an empty text fails" 1 1
[ -e "$work/none.svg" ] && fail "--svg wrote a file for an empty text"
run --svg "$work/missing/folder/x.svg" x
expect "--svg into a missing folder fails" 1 1
run --terminal --size 30 x
expect "--size is refused for the terminal" 2 1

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
# The other forms of pictures that other readers take: WebP, TIFF, run-length encoded and OS/2 BMP.
convert "$work/small.png" "$work/small.webp"
convert "$work/small.png" -compress lzw "$work/small-lzw.tiff"
convert "$work/small.png" -compress zip "$work/small-zip.tiff"
convert "$work/small.png" -type palette -compress RLE bmp3:"$work/small-rle8.bmp"
convert "$work/small.png" bmp2:"$work/small-os2.bmp"
for picture in small.webp small-lzw.tiff small-zip.tiff small-rle8.bmp small-os2.bmp; do
    run --scan "$work/$picture"
    [ "$code" = 0 ] && [ "$(cat "$out")" = "the small code" ] && pass "--scan reads $picture" ||
        fail "--scan of $picture: exit $code, printed '$(cat "$out")', $(cat "$err")"
done
run --scan "$work/small.png" "$work/none.png"
expect "--scan of a picture without a code exits 1" 1 1
[ "$(cat "$out")" = "the small code" ] || fail "--scan lost the other file's text"
run --scan "$work/none.png" "$work/text.png" "$work/missing.png"
expect "--scan of unreadable files exits 2" 2 3
# Standard input, as "-" among the files, with the same 64 MiB bound as a file.
(unset DISPLAY; "$exe" --scan "$work/small.png" - <"$work/large.jpg" >"$work/out" 2>"$work/err")
printf 'the small code\nthe large code 大\n' >"$work/want"
[ $? = 0 ] && cmp -s "$work/out" "$work/want" && pass "--scan - reads standard input" ||
    fail "--scan -: printed '$(cat "$work/out")', $(cat "$work/err")"
{ cat "$work/large.png"; head -c $((64 << 20)) /dev/zero; } >"$work/huge.png"
for input in "$work/huge.png" "$work/text.png"; do
    (unset DISPLAY; "$exe" --scan - <"$input" >"$work/out" 2>"$work/err")
    code=$?
    expect "--scan - refuses $(basename "$input") on standard input" 2 1
done
grep -q 'larger than 64 MiB' <(unset DISPLAY; "$exe" --scan - <"$work/huge.png" 2>&1) ||
    fail "--scan - of more than 64 MiB does not say so"

# --all, --null and --json on a picture of three codes of different sizes, one text of two lines.
qrencode -s 2 -m 4 -o "$work/two-lines.png" "$(printf 'first line\nsecond line')"
convert -size 700x400 xc:white "$work/large.png" -geometry +10+10 -composite \
    "$work/small.png" -geometry +400+20 -composite "$work/two-lines.png" -geometry +450+250 \
    -composite "$work/three.png"
run --scan --all "$work/three.png"
printf 'the large code 大\nthe small code\nfirst line\nsecond line\n' >"$work/want"
[ "$code" = 0 ] && cmp -s "$out" "$work/want" && pass "--scan --all prints every code, largest first" ||
    fail "--scan --all: exit $code, printed '$(cat "$out")', $(cat "$err")"
run --scan --all -0 "$work/three.png" "$work/small.png"
printf 'the large code 大\0the small code\0first line\nsecond line\0the small code\0' >"$work/want"
[ "$code" = 0 ] && cmp -s "$out" "$work/want" && pass "--null ends each text with a NUL" ||
    fail "--scan --all -0: exit $code, printed '$(od -c "$out" | head -5)', $(cat "$err")"
run --scan --all --json "$work/three.png"
python3 - "$out" "$work/three.png" <<'PY' && pass "--json gives each code's file, text, corners and module" ||
import json, sys
codes = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
# name, left, top, side of the code without its quiet zone, pixels a module
want = [("the large code 大", 42, 42, 8), ("the small code", 412, 32, 3),
        ("first line\nsecond line", 458, 258, 2)]
assert len(codes) == 3, codes
for code, (text, left, top, module) in zip(codes, want):
    assert code["file"] == sys.argv[2] and code["format"] == "QRCode", code
    assert code["text"] == text and "bytes" not in code, code
    assert abs(code["module_size"] - module) < 0.2, code
    xs = [x for x, _ in code["corners"]]
    ys = [y for _, y in code["corners"]]
    assert abs(min(xs) - left) <= 2 * module and abs(min(ys) - top) <= 2 * module, code
PY
    fail "--scan --all --json printed: $(cat "$out")"
printf '\xff\xfeA' | qrencode -8 -s 4 -o "$work/binary.png"
run --scan --json "$work/binary.png"
grep -q '"bytes":"fffe41"' "$out" && pass "--json gives the bytes in hex where they are not UTF-8" ||
    fail "--scan --json of bytes that are not UTF-8 printed: $(cat "$out")"

# --format: each symbology on a sample of its own, read only where it is asked for; "any" reads
# every one, the default none but QR codes.
zint -b MAXICODE -d "maxi code" --scale=4 -o "$work/format-MaxiCode.png"
while IFS=: read -r format text read; do
    [ "$format" = MaxiCode ] ||
        ZXingWriter -size 400x200 -margin 20 "$format" "$text" "$work/format-$format.png"
    run --scan --format "$format" --json "$work/format-$format.png"
    grep -q "^{\"file\":\"[^\"]*\",\"format\":\"$format\",\"text\":\"$read\"," "$out" &&
        pass "--format $format reads its sample" ||
        fail "--format $format: exit $code, printed '$(cat "$out")', $(cat "$err")"
    run --scan --format=any "$work/format-$format.png"
    [ "$(cat "$out")" = "$read" ] || fail "--format any does not read $format: '$(cat "$out")'"
    run --scan "$work/format-$format.png"
    expect "--scan without --format leaves $format alone" 1 1
done <<'FORMATS'
DataMatrix:data matrix:data matrix
Aztec:aztec text:aztec text
PDF417:pdf four one seven:pdf four one seven
MaxiCode:maxi code:maxi code
EAN-8:9638507:96385074
EAN-13:978020137962:9780201379624
UPC-A:03600029145:036000291452
UPC-E:0123456:01234565
Code39:CODE39:CODE39
Code93:CODE93:CODE93
Code128:code 128:code 128
ITF:12345678:12345678
Codabar:A123456B:123456
FORMATS
run --scan --all --format qrcode,ean-13 "$work/small.png" "$work/format-EAN-13.png"
printf 'the small code\n9780201379624\n' >"$work/want"
[ "$code" = 0 ] && cmp -s "$out" "$work/want" && pass "--format takes a list of names" ||
    fail "--format qrcode,ean-13: exit $code, printed '$(cat "$out")', $(cat "$err")"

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

# --all and --json on the screen: every code the screen decoder finds, as for a picture.
display -geometry +0+0 "$work/three.png" >/dev/null 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
    timeout 30 "$exe" --scan --all >"$work/out" 2>"$work/err" &&
        [ "$(wc -l <"$work/out")" -ge 4 ] && break
    sleep 0.1
done
printf 'the large code 大\nthe small code\nfirst line\nsecond line\n' >"$work/want"
cmp -s "$work/out" "$work/want" && pass "--scan --all reads every code on the screen" ||
    fail "--scan --all of the screen printed '$(cat "$work/out")', $(cat "$work/err")"
timeout 30 "$exe" --scan --json >"$work/out" 2>"$work/err"
grep -q '^{"file":null,"format":"QRCode","text":"the large code 大",' "$work/out" &&
    pass "--scan --json of the screen gives the largest code" ||
    fail "--scan --json of the screen printed '$(cat "$work/out")', $(cat "$err")"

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
