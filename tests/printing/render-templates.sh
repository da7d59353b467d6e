#!/usr/bin/env bash
# Lays each shipped template out over sample rows of its print table and writes every page as a
# PNG picture into the folder given (default: template-pictures/), to be looked at.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-template-pictures}")
cmake --build "$build" --target printing_templatesamples >/dev/null
QT_QPA_PLATFORM=offscreen LANHE_SOURCE_DIR="$root" LANHE_TEMPLATE_PICTURES="$out" \
  "$build/tests/printing_templatesamples" -silent
ls "$out"/*.png
