#!/usr/bin/env bash
# Pictures of every page and dialog on the three screens of a fee office, under Xvfb, for a
# person to look at: nothing cut off, no English in the standard dialogs. The printed bill-line
# list is written as a PDF file beside them and, with pdftoppm, as a picture of each page.
# Usage: tests/screenshots.sh [build folder] [output folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${BUILD_DIR:-$root/build}}
out=${2:-$build/screenshots}
for size in 1024x768 1366x768 1600x1000; do
  mkdir -p "$out/$size"
  LANHE_SCREENSHOTS="$out/$size" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${size}x24" "$build/tests/app_screenfit" >"$out/$size/test.log" 2>&1 \
    || echo "screen fit at $size failed: see $out/$size/test.log"
  if command -v pdftoppm >/dev/null; then
    for pdf in "$out/$size"/*.pdf; do
      if [ -e "$pdf" ]; then pdftoppm -png -r 80 "$pdf" "${pdf%.pdf}"; fi
    done
  fi
done
echo "pictures in $out"
