#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $BUILD_DIR).
# SANITIZE=1 builds with address and undefined-behaviour checks into build-sanitize/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=$(bash "$root/scripts/build-dir.sh")
sanitize=OFF; [ "${SANITIZE:-0}" = 1 ] && sanitize=ON
# Share compiled objects between checkouts in different folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-true}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DLANHE_SANITIZE=$sanitize >/dev/null
cmake --build "$build" -j "$(nproc)"
