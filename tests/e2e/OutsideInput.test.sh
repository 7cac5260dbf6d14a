#!/bin/bash
# What the command line is offered from outside, as an unlucky user or an attacker would offer
# it: folders, FIFOs, devices, huge and lying picture files, endless standard input, NUL and
# invalid UTF-8 bytes, --png onto special files, and screen decoders that hang, hold the pipe or
# flood it. Each gets a clear answer, at once or at the decoder's bound, within a few MB of the
# memory a plain run takes.
# Usage: OutsideInput.test.sh <build dir>
set -u
shopt -s lastpipe # run, at the end of a pipeline, sets its results here

here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$@"
cmd=$build/bin/vellora
bombs=$(cd "$here/../../fuzz/reproducers/PictureReaderFuzz" && pwd)
need_built "$cmd" "$exe"
need_tools ZXingReader /usr/bin/time
mode=cli

# Runs the command without a display, bounded in time; sets $code, $kib (peak resident memory)
# and the files $out and $err. Standard input comes from the caller.
run() {
    out=$work/out err=$work/err
    (unset DISPLAY; timeout 60 /usr/bin/time -f %M -o "$work/rss" "$cmd" "$@" >"$out" 2>"$err")
    code=$?
    kib=$(tail -1 "$work/rss" 2>/dev/null)
    kib=${kib//[!0-9]/}
    kib=${kib:-0}
}

expect() { # name, wanted exit code, a pattern the one line on stderr holds
    local lines
    lines=$(wc -l <"$err")
    if [ "$code" = "$2" ] && [ "$lines" = 1 ] && grep -q -- "$3" "$err"; then
        pass "$1"
    else
        fail "$1: exit $code, $lines line(s) on stderr: $(head -c 300 "$err")"
    fi
}

# The memory of plain runs, against which the others are measured: the command on the PATH
# drawing a picture itself, and the program it hands the other commands to (here the screen's
# --scan, refused without a display).
run --png "$work/plain.png" "plain"
plain_front=$kib
run --scan
plain_program=$kib
within_plain() { # name, KiB allowed above the plain run, the plain run's KiB
    [ "$kib" -gt 0 ] && [ "$kib" -le $(($3 + $2)) ] && pass "$1: $kib KiB against $3" ||
        fail "$1: peak $kib KiB against $3 KiB for a plain run"
}

# Folders, FIFOs, devices and files past the size bound: refused before anything is read.
mkdir "$work/folder.png"
mkfifo "$work/fifo.png"
truncate -s 1536M "$work/large.png"
for target in "$work/folder.png:is a folder" "$work/fifo.png:is not a regular file" \
    "/dev/zero:is not a regular file" "$work/large.png:is larger than 64 MiB" \
    "$work/missing.png:No such file or directory"; do
    path=${target%%:*} message=${target#*:}
    started=$SECONDS
    run --scan "$path"
    expect "--scan $(basename "$path") exits 2" 2 "$message"
    [ $((SECONDS - started)) -le 2 ] || fail "--scan $(basename "$path") took $((SECONDS - started)) s"
    run "$path"
    expect "vellora $(basename "$path") exits 2 before any window" 2 "$message"
done

# Pictures whose headers promise far more than they hold.
for bomb in "$bombs"/*; do
    run --scan "$bomb"
    expect "--scan $(basename "$bomb") exits 2" 2 "past the limits"
    within_plain "--scan $(basename "$bomb") takes no memory of its promise" 4096 "$plain_program"
done

# Standard input far past what any code holds: refused once 7,089 bytes have been read.
for command in --png --copy; do
    target=()
    [ "$command" = --png ] && target=("$work/long.png")
    head -c 100M /dev/zero | run "$command" "${target[@]}"
    expect "$command of 100 MB on standard input exits 1" 1 "too long"
    plain=$plain_front
    [ "$command" = --copy ] && plain=$plain_program
    within_plain "$command of 100 MB on standard input" 4096 "$plain"
done
head -c 10M /dev/zero | tr '\0' a | run --png "$work/long.png"
expect "--png of 10 MB of letters exits 1" 1 "too long"
within_plain "--png of 10 MB of letters" 4096 "$plain_front"
[ -e "$work/long.png" ] && fail "a picture was written for a text too long"

# Bytes as given: NUL and bytes that are not UTF-8 are encoded in byte mode by --png; --copy,
# whose clipboard text is Unicode, refuses them.
for bytes in 'a\0b' '\377\376ab' 'caf\351'; do
    printf "$bytes" >"$work/bytes"
    run --png "$work/bytes.png" <"$work/bytes"
    if [ "$code" = 0 ] && cmp -s <(ZXingReader -bytes "$work/bytes.png" 2>/dev/null) "$work/bytes"; then
        pass "--png encodes '$bytes' byte for byte"
    else
        fail "--png of '$bytes': exit $code, decodes as $(ZXingReader -bytes "$work/bytes.png" 2>/dev/null | od -An -c | head -1)"
    fi
    run --copy <"$work/bytes"
    expect "--copy refuses '$bytes'" 1 "not UTF-8"
done

# --png onto what is not a regular file: written into as it is, never replaced.
reader_of() { # the FIFO; what comes out of it goes to $work/from-fifo
    timeout 20 cat "$1" >"$work/from-fifo" &
    pids+=("$!")
    reader=$!
}
is_png() { [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ]; }
reader_of "$work/fifo.png"
run --png "$work/fifo.png" "into the FIFO"
wait "$reader"
[ "$code" = 0 ] && [ -p "$work/fifo.png" ] && is_png "$work/from-fifo" &&
    pass "--png into a FIFO writes the picture through it and leaves the FIFO" ||
    fail "--png into a FIFO: exit $code, $(stat -c %F "$work/fifo.png"), $(cat "$err")"
if [ "$(id -u)" = 0 ]; then
    mknod "$work/null" c 1 3
    run --png "$work/null" "into a device"
    [ "$code" = 0 ] && [ -c "$work/null" ] && pass "--png into a device leaves the device" ||
        fail "--png into a device: exit $code, now $(stat -c %F "$work/null")"
fi
for target in - /dev/stdout; do
    (unset DISPLAY; "$cmd" --png "$target" "to standard output" | cat >"$work/piped.png")
    is_png "$work/piped.png" &&
        [ "$(ZXingReader -bytes "$work/piped.png" 2>/dev/null)" = "to standard output" ] &&
        pass "--png $target into a pipe writes the picture" || fail "--png $target into a pipe"
done

# --scan of the screen through decoders that misbehave, each beside a copy of the program, on a
# display (without one the command refuses before starting the decoder).
start_display
decoder() { # name, script body
    mkdir -p "$work/$1"
    cp "$exe" "$work/$1/vellora"
    printf '#!/bin/sh\n%s\n' "$2" >"$work/$1/Dornick"
    chmod +x "$work/$1/Dornick"
}
decoder hangs 'sleep 600'
decoder holds 'sleep 600 & echo held'
decoder floods 'head -c 100000000 /dev/zero | tr "\000" a'
for name in hangs holds; do
    (started=$SECONDS; timeout 60 "$work/$name/vellora" --scan >"$work/$name.out" 2>&1
     echo "$? $((SECONDS - started))" >"$work/$name.result") &
    pids+=("$!")
done
out=$work/floods.out err=$work/floods.err
timeout 60 /usr/bin/time -f %M -o "$work/rss" "$work/floods/vellora" --scan >"$out" 2>"$err"
code=$? kib=$(tail -1 "$work/rss")
size=$(stat -c %s "$out")
[ "$code" = 0 ] && [ "$size" -le 1559801 ] && [ "$size" -gt 1000000 ] &&
    pass "a flooding decoder's text is cut at the bound ($size bytes)" ||
    fail "a flooding decoder: exit $code, $size bytes printed"
within_plain "a decoder printing 100 MB" 16384 "$plain_program"
for _ in $(seq 40); do
    [ -s "$work/hangs.result" ] && [ -s "$work/holds.result" ] && break
    sleep 1
done
read -r code seconds <"$work/hangs.result" 2>/dev/null
[ "${code:-}" = 1 ] && [ "${seconds:-99}" -le 25 ] &&
    pass "a hanging decoder is ended at the bound (${seconds} s)" ||
    fail "a hanging decoder: exit ${code:-none} after ${seconds:-?} s"
read -r code seconds <"$work/holds.result" 2>/dev/null
[ "${code:-}" = 0 ] && [ "${seconds:-99}" -le 25 ] && [ "$(cat "$work/holds.out")" = held ] &&
    pass "a decoder whose child holds the pipe gives its text at the bound (${seconds} s)" ||
    fail "a decoder whose child holds the pipe: exit ${code:-none} after ${seconds:-?} s, '$(head -c 200 "$work/holds.out")'"

finish
