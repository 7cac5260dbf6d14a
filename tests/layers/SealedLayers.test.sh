#!/usr/bin/env bash
# Each layer's target sees its own headers and the public headers of the layers below it, nothing
# else: a probe that includes a header is compiled with the flags of one of the target's sources.
set -euo pipefail
build=$1
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The compile command of a source of the target, checking only the syntax of the probe instead.
probe_command() {
    python3 - "$build/compile_commands.json" "$source_dir/$1" "$work/probe.cpp" <<'PY'
import json, shlex, sys
commands, source, probe = sys.argv[1:]
entry = next(e for e in json.load(open(commands)) if e["file"] == source)
args = shlex.split(entry["command"])
if args[0].endswith("ccache"):
    args = args[1:]
kept = []
skip = False
for arg in args:
    if skip:
        skip = False
    elif arg in ("-o", "-c", "-MF", "-MT", "-MQ"):
        skip = True
    elif arg not in ("-MD", "-MMD") and arg != source:
        kept.append(arg)
print("cd " + shlex.quote(entry["directory"]) + " && " + shlex.join(kept + ["-fsyntax-only", probe]))
PY
}

failures=0
check() {
    local source=$1 header=$2 expected=$3
    printf '#include "%s"\n' "$header" >"$work/probe.cpp"
    local outcome=compiles
    if ! bash -c "$(probe_command "$source")" >"$work/out" 2>&1; then
        outcome=fails
        if ! grep -q "No such file or directory" "$work/out"; then
            outcome="fails otherwise: $(head -3 "$work/out")"
        fi
    fi
    if [[ $outcome == "$expected" ]]; then
        echo "ok: $source with $header $expected"
    else
        echo "FAIL: $source with $header: expected $expected, got $outcome"
        failures=$((failures + 1))
    fi
}

# A source of the target       the header it includes               what follows
cases=(
    "toolkit/render/ImageCache.cpp          platform/core/GdiInternal.h          fails"
    "toolkit/render/ImageCache.cpp          platform/core/Pixels.h               compiles"
    "toolkit/render/ImageCache.cpp          platform/drivers/headless/Desktop.h  fails"
    "framework/Toast.cpp                    toolkit/render/PangoSupport.h        fails"
    "framework/Toast.cpp                    toolkit/controls/LabelUI.h           compiles"
    "app/MainWnd.cpp                        framework/ToastMarkup.h              fails"
    "app/MainWnd.cpp                        framework/WindowImplBase.h           compiles"
    "platform/drivers/x11/X11Clipboard.cpp  platform/core/WindowManager.h        fails"
    "platform/drivers/x11/X11Clipboard.cpp  platform/Driver.h                    compiles"
    "platform/drivers/headless/Desktop.cpp  platform/drivers/x11/X11Driver.h     fails"
    "platform/core/Windows.cpp              toolkit/core/UIString.h              fails"
    "resources/EmbeddedResources.cpp        platform/core/Resources.h            compiles"
    "platform/bridges/atk/AtkObjects.cpp    platform/api/Accessibility.h         compiles"
    "platform/bridges/atk/AtkObjects.cpp    platform/win32.h                     fails"
    "platform/bridges/atk/AtkObjects.cpp    toolkit/controls/ControlUI.h         fails"
)
for row in "${cases[@]}"; do
    # shellcheck disable=SC2086
    check $row
done
exit $((failures > 0))
