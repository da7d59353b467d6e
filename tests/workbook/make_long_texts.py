#!/usr/bin/env python3
"""A workbook of long ASCII texts for the older format's export, which writes a text longer than
its record can hold on into CONTINUE records: texts that just fill a record, that spill one
character over, that cross several records, and a formula whose text result is long; cells
after each of them and on a second sheet.
make_long_texts.py OUT [rich]: "rich" makes the long texts rich text (formatting runs) instead."""
import sys

import xlwt


def text(n, shift):
    """n characters whose every stretch differs, so a piece read twice or skipped shows."""
    return "".join("abcdefghijklmnopqrstuvwxyz0123456789"[(i * 7 + shift + i // 36) % 36] for i in range(n))


book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Long")
bold = xlwt.easyfont("bold true")
rich = len(sys.argv) > 2 and sys.argv[2] == "rich"
sheet.write(0, 0, "text")
sheet.write(0, 1, "after")
lengths = [3000, 2072, 2073, 9000, 255, 256]
for r, n in enumerate(lengths, start=1):
    t = text(n, r)
    if rich:
        sheet.write_rich_text(r, 0, (t[:10], (t[10:20], bold), t[20:]))
    else:
        sheet.write(r, 0, t)
    sheet.write(r, 1, r * 1.5)
    sheet.write(r, 2, "row %d" % r)
row = len(lengths) + 1
sheet.write(row, 0, xlwt.Formula('REPT("xy",1500)&"z"'))
sheet.write(row, 1, 42)
sheet.write(row + 1, 0, "end")
second = book.add_sheet("Second")
second.write(0, 0, "second sheet")
second.write(1, 1, 7)
book.save(sys.argv[1])
