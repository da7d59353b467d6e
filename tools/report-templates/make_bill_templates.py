#!/usr/bin/env python3
"""Writes the shipped bill templates st.rpt, st2.rpt, st3.rpt and st4.rpt into dist/report/.

The bill layout is one function of the sheet's width, so the four paper layouts stay alike.
Box widths follow the width of their labels at their font size (Song face: a Chinese character
is one em wide, a digit or Latin letter half an em) plus the painter's padding.
"""
import math
import os
from xml.sax.saxutils import quoteattr

MM_PER_PT = 25.4 / 72
PAD = 1.4          # the painter's 0.5 mm each side and some air
SONG_LINE_EM = 1.052   # a line of the installed Song face (ascent, descent and leading)


def lines_height(lines, size):
    """The height that `lines` lines of the Song face at `size` points take, whole millimetres."""
    return math.ceil(lines * size * MM_PER_PT * SONG_LINE_EM)


def text_width(text, size, bold=False):
    em = size * MM_PER_PT * (1.06 if bold else 1.0)
    return sum(em if ord(c) > 0x7f else em / 2 for c in text) + PAD


class Band:
    def __init__(self):
        self.items = []

    def text(self, x, y, w, h, text, size=9, bold=False, align="left middle", frames="", **extra):
        attrs = dict(x=x, y=y, w=w, h=h, text=text, font="宋体", size=size)
        if bold:
            attrs["bold"] = "true"
        attrs["align"] = align
        attrs["frames"] = frames
        attrs.update(extra)
        self.items.append(("text", attrs))

    def label(self, x, y, h, text, size=9, bold=False):
        """A label as wide as its text; returns where the value after it starts."""
        w = round(text_width(text, size, bold), 2)
        self.text(x, y, w, h, text, size, bold)
        return round(x + w, 2)

    def pair(self, x, y, w, h, label, value, size=9, bold=False, **extra):
        """A label and its value in a box of width w."""
        vx = self.label(x, y, h, label, size, bold)
        self.text(vx, y, round(x + w - vx, 2), h, value, size, bold, **extra)

    def line(self, x, y, w, h=0, width=0.3):
        self.items.append(("line", dict(x=x, y=y, w=w, h=h, frameWidth=width)))

    def xml(self):
        out = []
        for kind, attrs in self.items:
            parts = " ".join(f"{k}={quoteattr(str(v))}" for k, v in attrs.items())
            out.append(f"    <{kind} {parts}/>")
        return out


def f(column):
    return f"[qkdst_s.{column}]"


def bill(band, top, width, caption="收费单"):
    """One bill on a sheet `width` mm wide, from `top`; returns the height it takes."""
    row = 5
    band.text(0, top, width, 8, f("gsmc") + caption, size=14, bold=True, align="center middle")
    y = top + 9
    third = round(width / 3, 2)
    band.pair(0, y, third, row, "户号：", f("yhbh"))
    band.pair(third, y, third, row, "户名：", f("yhmc"))
    band.pair(2 * third, y, width - 2 * third, row, "区号：", f("ssqy"))
    y += row
    band.pair(0, y, third, row, "年月：", f("nf") + "年" + f("yf") + "月")
    band.pair(third, y, third, row, "单据编号：", f("djh"))
    band.pair(2 * third, y, width - 2 * third, row, "日期：", f("drq"))
    y += row + 1

    # The meter table: item, previous, current, consumption, loss, total, price, amount, remark.
    fixed = [20, 19, 19, 17, 16, 18, 16, 21]
    remark = round(width - sum(fixed), 2)
    widths = fixed + [remark]
    xs = [round(sum(widths[:i]), 2) for i in range(len(widths))]
    heads = ["项目", "上次读数", "本次读数", "用量", "损耗", "合计", "单价", "金额", "备注"]
    for x, w, head in zip(xs, widths, heads):
        band.text(x, y, w, row, head, bold=True, align="center middle", frames="all")
    y += row
    meters = [("水费", "qm1", "zm1", "cjdl1", "ss1", "hj1", "dj1", "je1", "sbzsm"),
              ("照明电费", "qm2", "zm2", "cjdl2", "ss2", "hj2", "dj2", "je2", "dbzsm"),
              ("动力电费", "qm3", "zm3", "cjdl3", "ss3", "hj3", "dj3", "je3", "dbzsm3")]
    for meter in meters:
        band.text(xs[0], y, widths[0], row, meter[0], align="center middle", frames="all")
        for i, column in enumerate(meter[1:], start=1):
            align = "left middle" if i == 8 else "right middle"
            band.text(xs[i], y, widths[i], row, f(column), align=align, frames="all")
        y += row
    # Property fee: area, price and months across the reading columns.
    band.text(xs[0], y, widths[0], row, f("wymc"), align="center middle", frames="all")
    band.text(xs[1], y, xs[7] - xs[1], row, f("mj") + "  单价 " + f("dj") + "  月数 " + f("wysl"),
              frames="all", visibleWhen="qkdst_s.wyje <> ''")
    band.text(xs[1], y, xs[7] - xs[1], row, "", frames="all", visibleWhen="qkdst_s.wyje = ''")
    band.text(xs[7], y, widths[7], row, f("wyje"), align="right middle", frames="all")
    band.text(xs[8], y, widths[8], row, f("wybzsm"), frames="all")
    y += row
    for n in "123":
        band.text(xs[0], y, xs[7], row, f("kxnr" + n), frames="all")
        band.text(xs[7], y, widths[7], row, f("kxje" + n), align="right middle", frames="all",
                  format="0.00", blankZero="true")
        band.text(xs[8], y, widths[8], row, f("kxlb" + n), frames="all")
        y += row
    y += 1

    fifth = round(width / 5, 2)
    totals = [("合计金额：", "zje", False), ("上次结余：", "scjy", False), ("应收金额：", "ysje", False),
              ("实收金额：", "ssje", True), ("本次结余：", "bcjy", False)]
    for i, (label, column, bold) in enumerate(totals):
        w = fifth if i < 4 else round(width - 4 * fifth, 2)
        band.pair(round(i * fifth, 2), y, w, row, label, f(column), bold=bold)
    y += row
    band.pair(0, y, width, row, "实收金额（大写）：", f("jedx"), bold=True)
    y += row
    # The note takes the memo's first two lines whole, line breaks kept.
    note = lines_height(2, 9)
    band.pair(0, y, width, note, "备注：", f("bzsm"), wrap="true")
    y += note
    band.line(0, y + 0.5, width)
    y += 1
    half = round(width * 0.42, 2)
    quarter = round((width - half) / 2, 2)
    band.pair(0, y, half, row, "收费单位：", f("dwz"))
    band.pair(half, y, quarter, row, "收费人：", f("skr"))
    band.pair(half + quarter, y, round(width - half - quarter, 2), row, "抄表人：", f("cbr"))
    y += row
    return round(y - top, 2)


def receipt(band, width):
    """A bill on a 58 mm roll: one column, two pairs a line; returns the height it takes."""
    size, row = 8, 4
    band.text(0, 0, width, 9, f("gsmc") + "收费单", size=11, bold=True, align="center middle", wrap="true")
    y = 10
    for label, value in [("单据编号：", f("djh")), ("日期：", f("drq")), ("户号：", f("yhbh")),
                         ("户名：", f("yhmc")), ("区号：", f("ssqy")),
                         ("年月：", f("nf") + "年" + f("yf") + "月")]:
        band.pair(0, y, width, row, label, value, size=size)
        y += row
    band.line(0, y + 0.5, width, width=0.2)
    y += 1.5
    half = round(width / 2, 2)

    def two(left, right, bold=False):
        nonlocal y
        band.pair(0, y, half, row, left[0], left[1], size=size, bold=bold)
        band.pair(half, y, width - half, row, right[0], right[1], size=size)
        y += row

    for name, q, z, c, s, h, d, j, r in [
            ("水费", "qm1", "zm1", "cjdl1", "ss1", "hj1", "dj1", "je1", "sbzsm"),
            ("照明电费", "qm2", "zm2", "cjdl2", "ss2", "hj2", "dj2", "je2", "dbzsm"),
            ("动力电费", "qm3", "zm3", "cjdl3", "ss3", "hj3", "dj3", "je3", "dbzsm3")]:
        band.text(0, y, half, row, name, size=size, bold=True)
        band.pair(half, y, width - half, row, "金额 ", f(j), size=size, bold=True)
        y += row
        two(("上次 ", f(q)), ("本次 ", f(z)))
        two(("用量 ", f(c)), ("损耗 ", f(s)))
        two(("合计 ", f(h)), ("单价 ", f(d)))
        band.pair(0, y, width, row, "备注 ", f(r), size=size)
        y += row
    band.text(0, y, half, row, f("wymc"), size=size, bold=True)
    band.pair(half, y, width - half, row, "金额 ", f("wyje"), size=size, bold=True,
              visibleWhen="qkdst_s.wyje <> ''")
    y += row
    band.text(0, y, width, row, f("mj") + "  单价 " + f("dj") + "  月数 " + f("wysl"), size=size,
              visibleWhen="qkdst_s.wyje <> ''")
    y += row
    band.pair(0, y, width, row, "备注 ", f("wybzsm"), size=size, visibleWhen="qkdst_s.wyje <> ''")
    y += row
    for n in "123":
        band.text(0, y, half, row, f("kxnr" + n), size=size, bold=True)
        band.text(half, y, width - half, row, f("kxje" + n), size=size, bold=True, align="right middle",
                  format="0.00", blankZero="true")
        y += row
        band.text(0, y, width, row, f("kxlb" + n), size=size)
        y += row
    band.line(0, y + 0.5, width, width=0.2)
    y += 1.5
    for label, column, bold in [("合计金额：", "zje", False), ("上次结余：", "scjy", False),
                                ("应收金额：", "ysje", False), ("实收金额：", "ssje", True),
                                ("本次结余：", "bcjy", False)]:
        band.pair(0, y, width, row, label, f(column), size=size, bold=bold)
        y += row
    band.pair(0, y, width, 2 * row, "大写：", f("jedx"), size=size, bold=True, wrap="true")
    y += 2 * row
    band.pair(0, y, width, 3 * row, "备注：", f("bzsm"), size=size, wrap="true")
    y += 3 * row
    two(("收费人：", f("skr")), ("抄表人：", f("cbr")))
    band.pair(0, y, width, row, "收费单位：", f("dwz"), size=size)
    y += row
    return round(y, 2)


def write(path, comment, page, bands):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f"<!-- {comment} -->", '<report version="1">',
             "  <page " + " ".join(f'{k}="{v}"' for k, v in page.items()) + "/>"]
    for attrs, band in bands:
        lines.append("  <band " + " ".join(f'{k}="{v}"' for k, v in attrs.items()) + ">")
        lines += band.xml()
        lines.append("  </band>")
    lines.append("</report>")
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "dist", "report")
    master = {"kind": "masterData", "dataset": "qkdst_s"}

    b = Band()
    h = bill(b, 0, 229)
    write(os.path.join(folder, "st.rpt"), "One bill on a sheet of 241 x 93 mm",
          dict(width=241, height=93, orientation="portrait", left=6, top=4, right=6, bottom=4),
          [(dict(master, height=f"{h:g}"), b)])

    b = Band()
    h = bill(b, 0, 194, "收费单（第一联）")
    b.line(0, h + 7, 194, width=0.2)
    b.text(0, h + 3, 194, 3, "- - - - - - - - 沿此线撕开 - - - - - - - -", size=7, align="center middle")
    h2 = bill(b, h + 10, 194, "收费单（第二联）")
    write(os.path.join(folder, "st2.rpt"), "Whole A4 sheet: two identical copies of one bill",
          dict(width=210, height=297, orientation="portrait", left=8, top=8, right=8, bottom=8),
          [(dict(master, height=f"{h + 10 + h2:g}"), b)])

    b = Band()
    h = receipt(b, 54)
    write(os.path.join(folder, "st3.rpt"), "Receipt on a 58 mm roll, one bill a slip",
          dict(width=58, height=f"{h + 6:g}", orientation="portrait", left=2, top=3, right=2, bottom=3),
          [(dict(master, height=f"{h:g}"), b)])

    b = Band()
    h = bill(b, 4, 194)
    b.line(0, 98.5, 194, width=0.1)
    write(os.path.join(folder, "st4.rpt"), "Whole A4 sheet: three different bills, a third of the sheet each",
          dict(width=210, height=297, orientation="portrait", left=8, top=0, right=8, bottom=0),
          [(dict(master, height=99), b)])


if __name__ == "__main__":
    main()
