#!/usr/bin/env python3
"""A full-size payment workbook for the reader benchmark: 65,535 rows x 28 columns written by
python3-xlwt, with texts, amounts under number formats, whole numbers and dates."""
import datetime
import sys

import xlwt

ROWS, COLS = 65535, 28
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("收费记录")
money = xlwt.easyxf(num_format_str="#,##0.00")
fixed = xlwt.easyxf(num_format_str="0.00")
whole = xlwt.easyxf(num_format_str="0")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
names = ["张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"]
start = datetime.date(2020, 1, 1)
for r in range(ROWS):
    row = sheet.row(r)
    for c in range(COLS):
        kind = c % 7
        if kind == 0:
            row.write(c, "%s-%05d" % (names[(r + c) % len(names)], r % 997))
        elif kind == 1:
            row.write(c, (r * 31 + c) % 100000 / 100.0, money)
        elif kind == 2:
            row.write(c, r * 7 + c, whole)
        elif kind == 3:
            row.write(c, start + datetime.timedelta(days=(r + c) % 3650), date)
        elif kind == 4:
            row.write(c, (r % 1000) * 0.125, fixed)
        elif kind == 5:
            row.write(c, r / 3.0)
        else:
            row.write(c, "备注%d" % (r % 50))
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
