#!/usr/bin/env python3
"""Writes a workbook in the column layout the payment import reads: a header row of column
titles, then the data rows of an optional JSON file.

    import_book.py OUT.xls [ROWS.json]

ROWS.json is a list of rows; a row is a list of cells by column (A is 0). A cell is null (no
cell), a number, a text, or {"v": number or text, "fmt": "0.00"} for a number format."""
import json
import sys

import xlwt

TITLES = ["年份", "月份", "备用", "户号", "户名", "物业费月数", "物业费备注",
          "水表本次抄见", "水损耗", "照明电本次抄见", "照明电损耗", "动力电本次抄见", "动力电损耗",
          "款项内容1", "款项金额1", "款项备注1", "款项内容2", "款项金额2", "款项备注2",
          "款项内容3", "款项金额3", "款项备注3", "水表备注", "照明电备注", "动力电备注",
          "收费人", "抄表人", "备注说明"]


def main():
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("交费记录")
    bold = xlwt.easyxf("font: bold on; align: horiz center")
    for col, title in enumerate(TITLES):
        sheet.write(0, col, title, bold)
        sheet.col(col).width = 256 * max(8, 2 * len(title) + 2)
    rows = []
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as f:
            rows = json.load(f)
    styles = {}
    for r, row in enumerate(rows, start=1):
        for col, cell in enumerate(row):
            if cell is None:
                continue
            if isinstance(cell, dict):
                fmt = cell["fmt"]
                styles.setdefault(fmt, xlwt.easyxf(num_format_str=fmt))
                sheet.write(r, col, cell["v"], styles[fmt])
            else:
                sheet.write(r, col, cell)
    book.save(sys.argv[1])


if __name__ == "__main__":
    main()
