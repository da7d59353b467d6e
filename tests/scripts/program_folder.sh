#!/usr/bin/env bash
# The program folder scripts/run.sh starts the program on lies outside the build folder and keeps
# the office's files: a designed template, edited lanhe.conf, a stored bill, a backup copy and
# settings stay as they are through a second start and through a start after the build folder
# was removed and built again (here: filled again with the built programs and shipped files).
# Usage: program_folder.sh <build folder>
set -euo pipefail
built=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/data
unset LANHE_PROGRAM_FOLDER
folder=$XDG_DATA_HOME/lanhe
build=$work/build

fail() { echo "FAIL: $*" >&2; exit 1; }

fill_build() {
  mkdir -p "$build/bin"
  cp "$built/bin/lanhe" "$built/bin/lanhe-setup" "$build/bin/"
  cp -r "$built/shipped" "$build/shipped"
}

# Starts the program as an operator does and ends it once its login dialog shows.
start() {
  BUILD_DIR=$build LANHE_BENCH_EXIT_AT_LOGIN=1 QT_QPA_PLATFORM=offscreen timeout 120 \
    bash "$root/scripts/run.sh" >"$work/run.log" 2>&1 || { cat "$work/run.log" >&2; fail "start"; }
  grep -q "login shown" "$work/run.log" || fail "the login did not show"
}

# Every file of the program folder with its digest.
contents() { (cd "$folder" && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

fill_build
start
for f in qmkDemo.db lanhe.conf report/st.rpt 导入模板/交费记录导入格式.xls; do
  [ -f "$folder/$f" ] || fail "first start: $f missing"
done
case "$folder" in "$build"/*) fail "program folder inside the build folder";; esac

# The office works: a design saved, lanhe.conf edited, a bill stored, a backup made, settings.
echo '<!-- 本单位设计 -->' >>"$folder/report/st.rpt"
printf '\n[support]\nphone=0571-12345678\n' >>"$folder/lanhe.conf"
python3 - "$folder/qmkDemo.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("insert into x_dfdjb (djh, yhbh, yhmc, nf, yf, zje, dyf) values ('202403000001', 'A01', '张三', 2024, 3, 184.38, '否')")
db.commit()
PY
mkdir -p "$folder/backup"
cp "$folder/qmkDemo.db" "$folder/backup/2024031514qmkdemo.db"
printf '[Judge]\nss_gsmc=岚禾小区\n' >"$folder/lanhe.ini"
before=$(contents)

start
[ "$(contents)" = "$before" ] || fail "a second start changed the office's files"

rm -rf "$build"
fill_build
start
[ "$(contents)" = "$before" ] || fail "a start after a new build changed the office's files"
[ "$(find "$build" -type f | wc -l)" -eq "$(find "$built/shipped" -type f | wc -l | awk '{print $1 + 2}')" ] \
  || fail "the program wrote into the build folder"
echo "program folder kept"
