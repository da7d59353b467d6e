#!/usr/bin/env python3
"""A payment row on the import's columns whose texts have one bold character each (Gnumeric
writes such a cell as a rich text record of its own, in the layout of the version it writes),
under the column titles.
make_bold_texts.py OUT [long]: "long" writes partly bold texts instead, long ones among them whose
records go on in CONTINUE records, each with a cell after it."""
import sys

import xlwt

TITLES = ["年份", "月份", "备用", "户号", "户名", "物业费月数", "物业费备注",
          "水表本次抄见", "水损耗", "照明电本次抄见", "照明电损耗", "动力电本次抄见", "动力电损耗",
          "款项内容1", "款项金额1", "款项备注1", "款项内容2", "款项金额2", "款项备注2",
          "款项内容3", "款项金额3", "款项备注3", "水表备注", "照明电备注", "动力电备注",
          "收费人", "抄表人", "备注说明"]
# The full row of household H01 that the import tests check, texts among numbers.
ROW = {0: 2026, 1: 3, 3: "H01", 4: "张三", 5: 2, 6: "一季度", 7: 150, 8: 9, 9: 80, 10: 1.5,
       11: 30.5, 12: 0, 13: "卫生费", 14: 10.5, 15: "全年", 16: "停车费", 17: 0, 22: "3月水",
       23: "3月电", 24: "动力", 25: "李收", 26: "王抄", 27: "备注"}

bold = xlwt.easyfont("bold true")


def bold_at(text, i):
    """The text with its i-th character bold."""
    parts = []
    if i > 0:
        parts.append(text[:i])
    parts.append((text[i], bold))
    if i + 1 < len(text):
        parts.append(text[i + 1:])
    return tuple(parts)


book = xlwt.Workbook(encoding="utf-8")
if len(sys.argv) > 2 and sys.argv[2] == "long":
    sheet = book.add_sheet("长文本")
    texts = ["Ab", "水", "x" * 300, "长" * 3000, "ab" * 5000, "户" + "z" * 4200 + "号" * 2000]
    for r, text in enumerate(texts):
        sheet.write_rich_text(r, 0, bold_at(text, len(text) // 2))
        sheet.write(r, 1, r + 0.5)
    sheet.write(len(texts), 0, "end")
else:
    sheet = book.add_sheet("交费记录")
    for col, title in enumerate(TITLES):
        sheet.write(0, col, title)
    for col, value in ROW.items():
        if isinstance(value, str):
            sheet.write_rich_text(1, col, bold_at(value, col % len(value)))
        else:
            sheet.write(1, col, value)
book.save(sys.argv[1])
