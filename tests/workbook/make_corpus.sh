#!/usr/bin/env bash
# Regenerates the workbook corpus under corpus/: files written by other programs (python3-xlwt,
# Gnumeric's ssconvert, LibreOffice) plus the hand-built fixtures. Needs python3-xlwt, gnumeric
# and libreoffice-calc; the generated files are kept in the repository so tests need none of them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/corpus"
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

"$py" "$here/make_source.py" "$work/source.xls"
cp "$work/source.xls" "$out/xlwt_biff8.xls"
ssconvert --recalc -T Gnumeric_Excel:excel_biff8 "$work/source.xls" "$out/gnumeric_biff8.xls" 2>/dev/null
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 "$work/source.xls" "$out/gnumeric_biff5.xls" 2>/dev/null
# Gnumeric's BIFF5 says code page 1200 (UTF-16) yet its texts have no option byte; the short
# file holds one whose first byte is 0.
"$py" "$here/make_source.py" "$work/short.xls" short
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 "$work/short.xls" "$out/gnumeric_biff5_short.xls" 2>/dev/null
# Its texts longer than a record go on in CONTINUE records, plain and as rich text.
"$py" "$here/make_long_texts.py" "$work/long.xls"
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 "$work/long.xls" "$out/gnumeric_biff5_long.xls" 2>/dev/null
"$py" "$here/make_long_texts.py" "$work/rich.xls" rich
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 "$work/rich.xls" "$out/gnumeric_biff5_rich.xls" 2>/dev/null
# Its BIFF5 writes a formula's empty text result as a STRING record of the count alone; the
# second copy's CODEPAGE says 936, as a writer in a Chinese installation says, under which
# texts keep their option byte.
"$py" "$here/make_empty_results.py" "$work/empty.xls"
ssconvert --recalc -T Gnumeric_Excel:excel_biff7 "$work/empty.xls" "$out/gnumeric_biff5_empty_text.xls" 2>/dev/null
"$py" - "$out/gnumeric_biff5_empty_text.xls" "$out/gnumeric_biff5_empty_text_936.xls" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
utf16, gbk = bytes.fromhex("42000200b004"), bytes.fromhex("42000200a803")
assert data.count(utf16) == 1
open(sys.argv[2], "wb").write(data.replace(utf16, gbk))
PY
# Its BIFF8 writes a text with one bold character as RSTRING in the BIFF8 string layout.
"$py" "$here/make_bold_texts.py" "$work/bold.xls"
ssconvert --recalc -T Gnumeric_Excel:excel_biff8 "$work/bold.xls" "$out/gnumeric_biff8_bold.xls" 2>/dev/null
"$py" "$here/make_bold_texts.py" "$work/bold_long.xls" long
ssconvert --recalc -T Gnumeric_Excel:excel_biff8 "$work/bold_long.xls" "$out/gnumeric_biff8_bold_long.xls" 2>/dev/null
# LibreOffice converts the recalculated file, so its formulas carry results too.
cp "$out/gnumeric_biff8.xls" "$work/lo_source.xls"
HOME="$work" soffice --headless --norestore --convert-to 'xls:MS Excel 97' --outdir "$work/lo" \
    "$work/lo_source.xls" >/dev/null 2>&1
cp "$work/lo/lo_source.xls" "$out/libreoffice_biff8.xls"

"$py" "$here/make_fixtures.py" "$out"
ls -l "$out"
