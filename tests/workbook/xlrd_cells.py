#!/usr/bin/env python3
"""Prints what python3-xlrd reads from a workbook, one cell a line, for comparison with our
reader: sheet, row, column, kind and value, tab-separated. Kinds: text, bool, error, general
(a number under General, value as repr), fixed (a number under "0", "0.00", "#,##0" and
"#,##0.00": the expected text), empty.
xlrd_cells.py FILE [ENCODING]: ENCODING overrides the code page the file names."""
import decimal
import sys

import xlrd

PLAIN = {"0": (0, False), "0.00": (2, False), "#,##0": (0, True), "#,##0.00": (2, True)}


def fixed(value, decimals, thousands):
    q = decimal.Decimal(repr(value)).quantize(decimal.Decimal(1).scaleb(-decimals), rounding=decimal.ROUND_HALF_UP)
    return "{:,.{}f}".format(q, decimals) if thousands else "{:.{}f}".format(q, decimals)


book = xlrd.open_workbook(sys.argv[1], formatting_info=True, encoding_override=sys.argv[2] if len(sys.argv) > 2 else None)
for si in range(book.nsheets):
    sheet = book.sheet_by_index(si)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            out = None
            if cell.ctype == xlrd.XL_CELL_TEXT:
                out = ("text", cell.value)
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                out = ("bool", "TRUE" if cell.value else "FALSE")
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                out = ("error", xlrd.error_text_from_code[cell.value])
            elif cell.ctype == xlrd.XL_CELL_EMPTY:
                out = ("empty", "")
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                if fmt == "General":
                    out = ("general", repr(cell.value))
                elif fmt in PLAIN:
                    out = ("fixed", fixed(cell.value, *PLAIN[fmt]))
            if out:
                text = out[1].replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
                print("%d\t%d\t%d\t%s\t%s" % (si, r, c, out[0], text))
