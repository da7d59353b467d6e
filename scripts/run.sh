#!/usr/bin/env bash
# Starts the built program on its program folder, which holds the office's database, settings,
# lanhe.conf, templates and backups: $LANHE_PROGRAM_FOLDER, by default
# ${XDG_DATA_HOME:-~/.local/share}/lanhe. It lies outside the build folder, so rebuilding or
# removing build/ keeps it. The first start creates the database there; the shipped files are
# put in place only where they are missing, so the office's own versions stay.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build-dir.sh")
export LANHE_PROGRAM_FOLDER=${LANHE_PROGRAM_FOLDER:-${XDG_DATA_HOME:-$HOME/.local/share}/lanhe}
"$build/bin/lanhe-setup" "$LANHE_PROGRAM_FOLDER" "$build/shipped"
exec "$build/bin/lanhe" "$@"
