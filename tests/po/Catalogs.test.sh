#!/bin/bash
# Every text the program shows has an entry in every catalog: the template is made from the
# code (xgettext, the calls of Translate, ForCatalog and the message box buttons) and from the
# markup (the text, tooltip and placeholder attributes of the skin and of the markup held in
# the code), and msgcmp checks each po/*.po against it.
# Usage: Catalogs.test.sh <build dir>
set -u

here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for tool in xgettext msgcat msgcmp; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

cd "$source"
export LC_ALL=C.UTF-8
header='msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n'
find app framework toolkit platform -name '*.cpp' -o -name '*.h' | sort >"$work/code"
# The msgids are Chinese on purpose: xgettext's warning about them is not news.
xgettext --from-code=UTF-8 --language=C++ --keyword=Translate --keyword=ForCatalog \
    --keyword=Button:1 --no-wrap -o "$work/code.pot" -f "$work/code" 2>"$work/xgettext" ||
    { echo "FAIL: xgettext: $(cat "$work/xgettext")"; exit 1; }
sed -i 's/charset=CHARSET/charset=UTF-8/' "$work/code.pot"

# Attribute values in the skin's files and in markup written in the code (quotes escaped, or in raw
# string literals).
{
    grep -ohP '\b(text|tooltip|placeholder)="\K[^"]*' skin/Vellora/*.xml
    grep -ohP '\b(text|tooltip|placeholder)=\\?"\K[^"\\]*' $(cat "$work/code")
} | grep -P '[^\x00-\x7F]' | sort -u | {
    printf "$header"
    while IFS= read -r text; do
        printf 'msgid "%s"\nmsgstr ""\n\n' "$text"
    done
} >"$work/markup.pot"
msgcat --use-first -o "$work/vellora.pot" "$work/code.pot" "$work/markup.pot"
count=$(($(grep -c '^msgid ' "$work/vellora.pot") - 1))

failures=0
for po in po/*.po; do
    if msgcmp "$po" "$work/vellora.pot" >"$work/cmp" 2>&1; then
        echo "ok: $po has every one of the program's texts ($count)"
    else
        echo "FAIL: $po lacks texts the program shows:"
        grep -oP 'vellora\.pot:\K[0-9]+(?=: this message is used but not defined)' "$work/cmp" |
            while read -r line; do sed -n "$((line - 1)),${line}p" "$work/vellora.pot" | grep "^msgid"; done
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] && echo "all checks passed" || exit 1
