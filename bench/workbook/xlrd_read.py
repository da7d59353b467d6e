#!/usr/bin/env python3
"""Times python3-xlrd opening a workbook with formatting information and reading every cell."""
import sys
import time

import xlrd

t0 = time.perf_counter()
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
n = 0
for s in range(book.nsheets):
    sheet = book.sheet_by_index(s)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            sheet.cell_value(r, c)
            n += 1
print("%.6f %d" % (time.perf_counter() - t0, n))
