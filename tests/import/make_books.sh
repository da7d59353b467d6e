#!/usr/bin/env bash
# Regenerates the payment workbooks under books/ with python3-xlwt, through the script that
# writes the shipped template. The files are kept in the repository so tests need no xlwt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$here/books"

# Two blank rows between the data rows (xlwt writes a ROW record for each written row only, so
# the sheet holds fewer ROW records than its last row's index); amounts under formats that show
# no plain number or round it; year and month under "0.00"; a year typed as "2025年".
cat > "$work/gaps.json" <<'JSON'
[
  [{"v": 2025, "fmt": "0.00"}, {"v": 11, "fmt": "0.00"}, null, "H01", "张三", null, null, 150, null,
   null, null, null, null, "卫生费", {"v": 1234.5, "fmt": "#,##0.00"}],
  [2025, 11, null, "H02", "李四", null, null, 40, null,
   null, null, null, null, "停车费", {"v": 1234.5, "fmt": "0"}],
  [],
  [],
  [2025, {"v": 11, "fmt": "0.00"}, null, "H03", "王五", null, null, null, null,
   null, null, null, null, "押金", {"v": 2500, "fmt": "\"¥\"#,##0.00\"元\""}],
  ["2025年", 11, null, "H04", "外人", null, null, null, null,
   null, null, null, null, "维修费", {"v": 2212.25, "fmt": "#,##0.00"}]
]
JSON
/usr/bin/python3 "$root/src/import/import_book.py" "$here/books/xlwt_gaps_and_formats.xls" "$work/gaps.json"
ls -l "$here/books"
