#!/usr/bin/env python3
"""Formulas whose text result is empty between others whose result is a text or a number,
texts after them and a second sheet; Gnumeric writes an empty result as a STRING record that
holds only its count.
make_empty_results.py OUT"""
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Sheet1")
for col, title in enumerate(["n", "text", "number", "after"]):
    sheet.write(0, col, title)
for r in range(1, 7):
    sheet.write(r, 0, r - 3)
    sheet.write(r, 1, xlwt.Formula('IF(A%d>0,"","x")' % (r + 1)))
    sheet.write(r, 2, xlwt.Formula("A%d*2" % (r + 1)))
    sheet.write(r, 3, "row %d" % r)
sheet.write(7, 1, xlwt.Formula('""&""'))
sheet.write(7, 3, "end")
second = book.add_sheet("Second")
second.write(0, 0, xlwt.Formula('""'))
second.write(1, 0, "second sheet")
book.save(sys.argv[1])
