#!/usr/bin/env bash
# Regenerates the sample screens of this folder with qrencode and ImageMagick: NAME.png, and
# NAME.txt with the text the largest code holds (no .txt: the screen holds no code). The files
# are committed; run this only to change them on purpose.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
W=640 H=400

# A desktop-like background: a gradient, panels, lines of text and a fine checker pattern.
busy() {
    local out=$1 seed=$2
    convert -size ${W}x${H} -seed "$seed" gradient:'#3b6ea5-#e8d9b0' \
        \( -size 260x150 pattern:checkerboard -fill '#204060' -colorize 40% \) \
        -geometry +20+230 -composite \
        -fill '#f4f4f4' -stroke '#777' -draw 'rectangle 330,20 620,210' \
        -stroke none -fill '#222' -font DejaVu-Sans -pointsize 13 \
        -draw "text 340,45 'Datei  Bearbeiten  Ansicht  Hilfe  0123456789'" \
        -draw "text 340,70 'The quick brown fox jumps over the lazy dog'" \
        -draw "text 340,95 '|||| ▇▇ ▆▅ ▂▁ ++ ## :: == %% @@ &&'" \
        -fill '#c03030' -draw 'circle 90,90 90,40' \
        -fill '#30a050' -draw 'rectangle 150,30 300,60' \
        -fill '#101010' -pointsize 18 -draw "text 30,390 'Terminal  ~/src  make -j6  [100%]'" \
        -depth 8 "$out"
}

# code NAME TEXT SCALE MARGIN [extra convert options for the code]: the code alone in $tmp.
code() {
    local name=$1 text=$2 scale=$3 margin=$4
    shift 4
    printf '%s' "$text" | qrencode -8 -s "$scale" -m "$margin" -o "$tmp/$name.raw.png"
    convert "$tmp/$name.raw.png" -alpha set "$@" "$tmp/$name.code.png"
}

# place NAME X Y [background]: the code of NAME put on a screen, with its expected text.
place() {
    local name=$1 x=$2 y=$3 background=${4:-$tmp/busy.png}
    convert "$background" "$tmp/$name.code.png" -geometry "+$x+$y" -composite \
        -alpha off -depth 8 -strip "$name.png"
    printf '%s' "$(cat "$tmp/$name.text")" >"$name.txt"
}

sample_on() { # sample_on BACKGROUND NAME TEXT SCALE MARGIN X Y [code options...]
    local background=$1 name=$2 text=$3 scale=$4 margin=$5 x=$6 y=$7
    shift 7
    printf '%s' "$text" >"$tmp/$name.text"
    code "$name" "$text" "$scale" "$margin" "$@"
    place "$name" "$x" "$y" "$background"
}

sample() { # sample NAME TEXT SCALE MARGIN X Y [code options...]: on the busy screen
    sample_on "$tmp/busy.png" "$@"
}

# plain NAME GREY: a screen of one grey in $tmp.
plain() { convert -size ${W}x${H} "xc:$2" "$tmp/$1.png"; }

# Code options that draw the dark modules in one grey and the light ones in another.
greys() { echo -fill "$1" -opaque black -fill "$2" -opaque white; }

busy "$tmp/busy.png" 7
convert -size ${W}x${H} xc:white "$tmp/white.png"

printf 'https://example.org/clean' >"$tmp/clean.text"
code clean "https://example.org/clean" 5 4
place clean 200 60 "$tmp/white.png"

# Modules of 8 pixels whose edges all fall on a grid of 4: no small block holds an edge.
printf 'aligned modules' >"$tmp/aligned-modules.text"
code aligned-modules "aligned modules" 8 4
place aligned-modules 200 96 "$tmp/white.png"

sample busy-small "small code on a busy screen" 2 2 420 250
sample inverted "light on dark" 4 4 200 100 -negate
sample inverted-small "inverted, small" 2 3 60 120 -negate
sample one-pixel "one pixel per module" 1 4 480 300
sample one-pixel-inverted "one pixel, inverted" 1 4 100 300 -negate
sample rotated-20 "rotated by twenty degrees" 4 4 180 60 -background white -rotate 20
sample rotated-45 "rotated by forty-five degrees" 3 4 200 80 -background white -rotate 45
# shellcheck disable=SC2046 # greys gives several words on purpose
sample low-contrast "low contrast" 4 4 200 80 $(greys '#6a6a6a' '#8c8c8c')
# shellcheck disable=SC2046
sample low-contrast-small "low contrast, small" 2 4 350 240 $(greys '#707070' '#909090')
sample no-quiet-zone "no quiet zone" 4 0 240 120
sample no-quiet-zone-inverted "no quiet zone, inverted" 3 0 100 200 -negate
sample blurred-large "large and blurred" 14 2 150 5 -blur 0x5 -resize 70%
sample at-an-angle "seen at an angle" 4 4 150 60 -background white -virtual-pixel background \
    -distort Perspective '0,0 20,0  196,0 176,30  0,196 0,196  196,196 196,166'
sample chinese "二维码 Vellora 你好，世界" 4 4 220 90
sample jpeg "compressed as a photo" 3 4 300 150 -quality 30
convert "$tmp/jpeg.code.png" -quality 25 "$tmp/jpeg.jpg"
convert "$tmp/busy.png" "$tmp/jpeg.jpg" -geometry +300+150 -composite -quality 35 "$tmp/jpeg2.jpg"
convert "$tmp/jpeg2.jpg" -strip jpeg.png

# Plain backgrounds, as a code shown alone in a dark or grey window.
plain dark-grey '#404040'
plain black black
plain grey '#7e7e7e'
plain grey-dark '#606060'
plain grey-20 '#949494'
plain grey-20-dark '#808080'
plain almost-black '#303030'
plain deep-grey '#202020'
sample_on "$tmp/dark-grey.png" no-quiet-zone-dark-grey "no quiet zone on dark grey" 4 0 230 110
sample_on "$tmp/black.png" no-quiet-zone-black "no quiet zone on black" 4 0 230 110
sample_on "$tmp/white.png" no-quiet-zone-inverted-white "no quiet zone, light on white" 4 0 230 110 \
    -negate
# shellcheck disable=SC2046
sample_on "$tmp/grey.png" grey-on-grey "grey on grey, thirty levels" 3 2 240 120 \
    $(greys '#606060' '#7e7e7e')
# shellcheck disable=SC2046
sample_on "$tmp/grey-dark.png" grey-on-grey-inverted "light grey on grey, thirty levels" 3 2 \
    240 120 $(greys '#7e7e7e' '#606060')
# shellcheck disable=SC2046
sample grey-on-grey-busy "grey on grey on a busy screen" 3 4 380 200 $(greys '#606060' '#7e7e7e')
# shellcheck disable=SC2046
sample_on "$tmp/grey-20.png" low-contrast-20 "twenty levels apart" 4 4 220 100 \
    $(greys '#808080' '#949494')
# shellcheck disable=SC2046
sample_on "$tmp/grey-20-dark.png" low-contrast-20-inverted "twenty levels, light on dark" 4 4 \
    220 100 $(greys '#949494' '#808080')
# shellcheck disable=SC2046
sample_on "$tmp/almost-black.png" low-contrast-40-dark "forty levels on a dark theme" 3 4 \
    240 120 $(greys '#585858' '#303030')
sample_on "$tmp/deep-grey.png" inverted-1.5px "inverted, modules of one and a half" 3 4 250 130 \
    -negate -resize 50%
sample inverted-1.5px-busy "inverted, 1.5 px, busy" 3 4 400 230 -negate -resize 50%
sample_on "$tmp/white.png" salt-and-pepper "salt and pepper noise" 4 4 220 90 \
    -attenuate 0.8 +noise Impulse
sample_on "$tmp/white.png" blurred-2px "blurred, two pixels a module" 2 4 260 140 -blur 0x0.8
sample_on "$tmp/white.png" blurred-1.5px "blurred, one and a half" 3 4 260 140 -resize 50% \
    -blur 0x0.6
sample_on "$tmp/white.png" soft-1.7px "soft modules of 1.7 pixels" 10 4 260 140 -resize 17%
# Texts in other character sets, light on dark and small, as the retries read them.
printf 'ñandú café' >"$tmp/latin-1.text"
printf 'ñandú café' | iconv -t latin1 | qrencode -8 -s 2 -m 3 -o - |
    convert - -negate -alpha set "$tmp/latin-1.code.png"
place latin-1 60 120
printf 'ñandú café' >"$tmp/utf-8.text"
code utf-8 'ñandú café' 2 3 -negate
place utf-8 60 120
printf '日本語のテキスト' >"$tmp/shift-jis.text"
printf '日本語のテキスト' | iconv -t sjis | qrencode -8 -s 2 -m 3 -o - |
    convert - -negate -alpha set "$tmp/shift-jis.code.png"
place shift-jis 60 120

# A sheet of 200 codes of 2-pixel modules, and one larger among them.
for i in $(seq 1 199); do
    printf 'sheet code %s' "$i" | qrencode -8 -s 2 -m 2 -o "$tmp/sheet-$i.png"
done
printf 'the largest code of the sheet, a longer text' | qrencode -8 -s 2 -m 2 -o "$tmp/sheet-200.png"
montage "$tmp"/sheet-{1..100}.png "$tmp/sheet-200.png" "$tmp"/sheet-{101..199}.png -tile 20x10 \
    -geometry +2+2 -background white -depth 8 -strip sheet-200-codes.png
printf '%s' 'the largest code of the sheet, a longer text' >sheet-200-codes.txt

# tool-v40-a.png is not made here: it is the tool's own picture of 2,953 letters "a" (version 40,
# 2.7 pixels per module), as the tool exported it.

# Two codes: the larger one is the answer.
printf 'the larger code' >"$tmp/two-codes.text"
code two-small "the smaller code" 3 4
code two-codes "the larger code" 5 4
convert "$tmp/busy.png" "$tmp/two-small.code.png" -geometry +20+20 -composite \
    "$tmp/two-codes.code.png" -geometry +320+120 -composite -alpha off -depth 8 -strip two-codes.png
printf '%s' "the larger code" >two-codes.txt

# No code at all.
cp "$tmp/busy.png" none-busy.png
convert "$tmp/white.png" -strip none-white.png
rm -f none-busy.txt none-white.txt
