#!/usr/bin/env bash
# Prints the build folder: $BUILD_DIR, else build/, or build-sanitize/ with SANITIZE=1.
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${BUILD_DIR:-}" ]; then echo "$BUILD_DIR"
elif [ "${SANITIZE:-0}" = 1 ]; then echo "$root/build-sanitize"
else echo "$root/build"; fi
