#!/usr/bin/env bash
# Builds the workbook fuzzer with address and undefined-behaviour checks and runs it on the
# corpus. Not part of the test run: ./fuzz.sh [seconds] [libFuzzer options...] (default 60 s),
# e.g. ./fuzz.sh 1800 -fork=3 -ignore_crashes=1.
# Crashes are written to fuzz-out/; keep each one under corpus/ as a fixture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${FUZZ_DIR:-$root/build-fuzz}
mkdir -p "$out/corpus" "$out/artifacts"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -fPIC -I"$root/src" $(pkg-config --cflags Qt6Core) \
    "$here/fuzz_workbook.cpp" "$root"/src/workbook/*.cpp "$root/src/settings/Gbk.cpp" \
    "$root/src/common/Dialogs.cpp" "$root/src/common/FloatText.cpp" $(pkg-config --libs Qt6Core) -o "$out/fuzz_workbook"
cp -n "$here"/corpus/* "$out/corpus/" 2>/dev/null || true
cd "$out"
seconds=${1:-60}
shift || true
exec ./fuzz_workbook -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/artifacts/" -print_final_stats=1 "$@" "$out/corpus"
