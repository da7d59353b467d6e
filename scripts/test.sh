#!/usr/bin/env bash
# Builds everything and runs every test through ctest.
# SANITIZE=1 scripts/test.sh runs them all under address and undefined-behaviour checks.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh"
cd "$(bash "$root/scripts/build-dir.sh")"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "$@"
