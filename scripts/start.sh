#!/usr/bin/env bash
# Builds the program, creates its database on first use, and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
bin=${BUILD_DIR:-$root/build}/bin
"$bin/lanhe-setup" "$bin"
exec "$bin/lanhe" "$@"
