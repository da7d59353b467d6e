#!/usr/bin/env python3
"""Full-size workbooks for the reader benchmark, 65,535 rows x 28 columns, written by python3-xlwt.
make_bench_book.py FILE [payment|undated|masks]
payment: a payment file (texts, amounts under number formats, whole numbers and dates);
undated: the same with its dates as plain day numbers (libfreexl turns every date it reads into
text a day at a time, which takes it seconds on the payment file);
masks: numbers only, every column under another number format (sections, colours, percent,
exponent, fractions, dates and times, quoted text)."""
import datetime
import sys

import xlwt

ROWS, COLS = 65535, 28
kind = sys.argv[2] if len(sys.argv) > 2 else "payment"
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("收费记录")


def payment(dated):
    money = xlwt.easyxf(num_format_str="#,##0.00")
    fixed = xlwt.easyxf(num_format_str="0.00")
    whole = xlwt.easyxf(num_format_str="0")
    date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    names = ["张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十"]
    start = datetime.date(2020, 1, 1)

    def cell(r, c):
        kind = c % 7
        if kind == 0:
            return "%s-%05d" % (names[(r + c) % len(names)], r % 997), None
        if kind == 1:
            return (r * 31 + c) % 100000 / 100.0, money
        if kind == 2:
            return r * 7 + c, whole
        if kind == 3:
            day = start + datetime.timedelta(days=(r + c) % 3650)
            return (day, date) if dated else ((day - datetime.date(1899, 12, 30)).days, None)
        if kind == 4:
            return (r % 1000) * 0.125, fixed
        if kind == 5:
            return r / 3.0, None
        return "备注%d" % (r % 50), None
    return cell


def masks():
    formats = [
        "#,##0.00;[Red]-#,##0.00", "0.00%", "0.00E+00", "# ?/?", "yyyy-mm-dd hh:mm:ss", "h:mm AM/PM",
        "¥#,##0.00", "0.000", "#,##0_);(#,##0)", "mmm d, yyyy", "[h]:mm:ss", "0.0%", '"收费"0.00',
        "#,##0.00;(#,##0.00);\"-\"", "000000", "dddd", "yy-m-d h:mm", "#,##0,", "0.00_);[Red](0.00)",
        "##0.0E+0", "# ??/??", "mm:ss.0", "@", "0", "#,##0", "0.00", "General", "yyyy\"年\"m\"月\"d\"日\"",
    ]
    styles = [xlwt.easyxf(num_format_str=f) for f in formats]

    def cell(r, c):
        value = ((r * 131 + c * 17) % 200003 - 100000) / 37.0
        if "y" in formats[c] or "h" in formats[c] or "d" in formats[c] or "s" in formats[c]:
            value = 36000 + abs(value)
        return value, styles[c]
    return cell


cell = masks() if kind == "masks" else payment(kind == "payment")
for r in range(ROWS):
    row = sheet.row(r)
    for c in range(COLS):
        value, style = cell(r, c)
        if style is None:
            row.write(c, value)
        else:
            row.write(c, value, style)
    if r % 1000 == 0:
        sheet.flush_row_data()
book.save(sys.argv[1])
