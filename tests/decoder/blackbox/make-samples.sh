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

sample() { # sample NAME TEXT SCALE MARGIN X Y [code options...]
    local name=$1 text=$2 scale=$3 margin=$4 x=$5 y=$6
    shift 6
    printf '%s' "$text" >"$tmp/$name.text"
    code "$name" "$text" "$scale" "$margin" "$@"
    place "$name" "$x" "$y"
}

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
sample low-contrast "low contrast" 4 4 200 80 -level-colors '#6a6a6a,#8c8c8c'
sample low-contrast-small "low contrast, small" 2 4 350 240 -level-colors '#707070,#909090'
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
