#!/usr/bin/env bash
# Builds the program, then starts it on its program folder (scripts/run.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
exec bash "$root/scripts/run.sh" "$@"
