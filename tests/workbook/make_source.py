#!/usr/bin/env python3
"""The payment workbook the spreadsheet programs convert: Chinese text, a long text that the
writers split over CONTINUE records, numbers under the common formats, dates, formulas,
booleans, errors and several sheets.
make_source.py OUT [short]: "short" leaves the long texts out (no text longer than one record of
the older formats holds) and puts in a text whose first character is U+4E00."""
import datetime
import sys

import xlwt

book = xlwt.Workbook(encoding="utf-8")
formats = {f: xlwt.easyxf(num_format_str=f) for f in ["0", "0.00", "#,##0", "0%", "yyyy-mm-dd", "General"]}

sheet = book.add_sheet("收费记录")
for col, title in enumerate(["户号", "姓名", "水费", "电费", "合计", "比例", "日期", "已缴", "备注"]):
    sheet.write(0, col, title)
names = ["张三", "李四", "王五", "赵六", "Zoë Müller"]
for r in range(1, 41):
    sheet.write(r, 0, 1000 + r, formats["0"])
    sheet.write(r, 1, names[r % len(names)])
    sheet.write(r, 2, 12.5 * r + 0.25, formats["0.00"])
    sheet.write(r, 3, 1234.5 * r, formats["#,##0"])
    sheet.write(r, 4, xlwt.Formula("C%d+D%d" % (r + 1, r + 1)), formats["0.00"])
    sheet.write(r, 5, r / 40.0, formats["0%"])
    sheet.write(r, 6, datetime.date(2024, 1 + r % 12, 1 + r % 28), formats["yyyy-mm-dd"])
    sheet.write(r, 7, r % 3 == 0)
    sheet.write(r, 8, 0.1 * r + 0.2 if r % 2 else -r / 7.0, formats["General"])
if len(sys.argv) > 2 and sys.argv[2] == "short":
    sheet.write(41, 0, "一户一表")
else:
    sheet.write(41, 0, "长" * 6000)  # more than one record's worth of UTF-16
    sheet.write(42, 0, "x" * 9000)   # the same for 8-bit text
sheet.write(43, 0, xlwt.Formula('"ab"&"c"'))
sheet.write(43, 1, xlwt.Formula("1/0"))
sheet.write(43, 2, xlwt.Formula("NA()"))
sheet.write(43, 3, xlwt.Formula("1>0"))
sheet.row(44).set_cell_error(0, "#DIV/0!")
sheet.row(44).set_cell_error(1, 0x2A)
sheet.row(44).set_cell_error(2, "#VALUE!")
sheet.write(45, 0, 123456789012345.0)
sheet.write(45, 1, 0.00001234)
sheet.write(45, 2, 1e20)

second = book.add_sheet("第二页")
second.write(0, 0, "楼栋")
second.write(1, 0, 3.75)
third = book.add_sheet("Third")
third.write(2, 3, "last")
book.save(sys.argv[1])
