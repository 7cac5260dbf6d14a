#!/usr/bin/env bash
# The code search on one processor, over and over: helpers then start late and end early, which
# once left a helper spinning for ever under winpthreads. Arguments: the Windows build folder.
set -euo pipefail
windows_build=$1
here=$(cd "$(dirname "$0")" && pwd)
# The first processor this process may run on.
processor=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
exec taskset -c "$processor" "$here/../../scripts/windows/wine-run" \
    "$windows_build/tests/decoder_tests.exe" --gtest_brief=1 --gtest_repeat=20 \
    --gtest_filter='CodeSearch.*:-CodeSearch.AnInvertedCodeIsLeftToTheRetries:CodeSearch.ADenseCodeIsReadByLibzbarWhereItIsDense'
