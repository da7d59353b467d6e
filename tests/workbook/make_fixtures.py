#!/usr/bin/env python3
"""Hand-built workbook files for cases no spreadsheet program writes on request:
BIFF2/3/4 worksheets, a BIFF8 stream outside a compound file, a chart sheet before the first
worksheet, split shared strings, an encrypted file, a zip workbook and an empty file."""
import struct
import sys
import zipfile
from pathlib import Path


def rec(rid, data=b""):
    return struct.pack("<HH", rid, len(data)) + data


def bof8(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x0006))


def xf8(fmt):
    return rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, fmt, 0x0001, 0x20, 0, 0, 0, 0, 0, 0x20C0))


def u16str(text):
    """A BIFF8 string with a 16-bit count and the option byte."""
    try:
        raw = text.encode("latin-1")
        return struct.pack("<HB", len(text), 0) + raw
    except UnicodeEncodeError:
        return struct.pack("<HB", len(text), 1) + text.encode("utf-16-le")


def cell(row, col, xf):
    return struct.pack("<HHH", row, col, xf)


def compound(streams):
    """A compound file with 512-byte sectors holding root-level streams (each padded to 4096
    bytes, so no mini stream is needed)."""
    ss = 512
    sectors = []
    fat = []
    entries = []
    for name, data in streams:
        data = data + b"\0" * (max(4096, -(-len(data) // ss) * ss) - len(data))
        start = len(sectors)
        n = len(data) // ss
        for i in range(n):
            sectors.append(data[i * ss:(i + 1) * ss])
            fat.append(start + i + 1 if i + 1 < n else 0xFFFFFFFE)
        entries.append((name, start, len(data)))
    dir_start = len(sectors)
    def direntry(name, kind, left, right, child, start, size):
        n = name.encode("utf-16-le") + b"\0\0" if name else b""
        return (n.ljust(64, b"\0") + struct.pack("<HBB", len(n), kind, 1) +
                struct.pack("<III", left, right, child) + b"\0" * 36 + struct.pack("<III", start, size, 0))
    none = 0xFFFFFFFF
    dirs = [direntry("Root Entry", 5, none, none, 1 if entries else none, 0xFFFFFFFE, 0)]
    for i, (name, start, size) in enumerate(entries):
        dirs.append(direntry(name, 2, none, i + 2 if i + 1 < len(entries) else none, none, start, size))
    dirdata = b"".join(dirs)
    dirdata += b"\0" * (-len(dirdata) % ss)
    ndir = len(dirdata) // ss
    for i in range(ndir):
        sectors.append(dirdata[i * ss:(i + 1) * ss])
        fat.append(dir_start + i + 1 if i + 1 < ndir else 0xFFFFFFFE)
    fat_start = len(sectors)
    nfat = 1
    while len(fat) + nfat > nfat * (ss // 4):
        nfat += 1
    fat += [0xFFFFFFFD] * nfat
    fat += [0xFFFFFFFF] * (nfat * (ss // 4) - len(fat))
    fatdata = struct.pack("<%dI" % len(fat), *fat)
    for i in range(nfat):
        sectors.append(fatdata[i * ss:(i + 1) * ss])
    difat = [fat_start + i for i in range(nfat)] + [0xFFFFFFFF] * (109 - nfat)
    header = (bytes([0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1]) + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 6 +
              struct.pack("<IIIIIIIII", 0, nfat, dir_start, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0) +
              struct.pack("<109I", *difat))
    return header + b"".join(sectors)


def biff8_book():
    """Globals with a chart sheet listed before the worksheet, a workbook format, shared strings
    split over CONTINUE records, then a chart substream and the worksheet."""
    g = bof8(0x0005) + rec(0x0042, struct.pack("<H", 1200))
    g += rec(0x041E, struct.pack("<H", 164) + u16str("0.000"))
    g += b"".join(xf8(0) for _ in range(16)) + xf8(164) + xf8(2) + xf8(14)
    g += rec(0x0085, struct.pack("<IBB", 0, 0, 2) + struct.pack("<BB", 6, 0) + b"Chart1")
    g += rec(0x0085, struct.pack("<IBB", 0, 0, 0) + struct.pack("<BB", 2, 1) + "数据".encode("utf-16-le"))
    # String 0 plain; string 1 starts 8-bit and goes on as UTF-16 in the CONTINUE record;
    # string 2 starts the second CONTINUE record.
    s0 = u16str("户号")
    head1 = struct.pack("<HB", 6, 0) + b"abc"
    cont1 = b"\x01" + "水费".encode("utf-16-le") + "x".encode("utf-16-le")
    s2 = u16str("end")
    g += rec(0x00FC, struct.pack("<II", 3, 3) + s0 + head1) + rec(0x003C, cont1) + rec(0x003C, s2)
    g += rec(0x000A)
    chart = bof8(0x0020) + rec(0x1001, b"\0\0") + rec(0x000A)
    s = bof8(0x0010)
    s += rec(0x0200, struct.pack("<IIHHH", 0, 3, 0, 4, 0))
    for r in range(3):
        s += rec(0x0208, struct.pack("<HHHHHHHH", r, 0, 4, 255, 0, 0, 0x100, 15))
    s += rec(0x00FD, cell(0, 0, 15) + struct.pack("<I", 0))
    s += rec(0x00FD, cell(0, 1, 15) + struct.pack("<I", 1))
    s += rec(0x00FD, cell(0, 2, 15) + struct.pack("<I", 2))
    s += rec(0x0203, cell(1, 0, 16) + struct.pack("<d", 1234.5))
    s += rec(0x0203, cell(1, 1, 17) + struct.pack("<d", 2.5))
    s += rec(0x027E, cell(1, 2, 18) + struct.pack("<I", (1234 << 2) | 2 | 1))
    s += rec(0x0203, cell(1, 3, 19) + struct.pack("<d", 45356))
    s += rec(0x00BD, struct.pack("<HH", 2, 0) + struct.pack("<HI", 15, (7 << 2) | 2) +
             struct.pack("<HI", 15, (8 << 2) | 2) + struct.pack("<H", 1))
    s += rec(0x0205, cell(2, 2, 15) + bytes([1, 0]))
    s += rec(0x0205, cell(2, 3, 15) + bytes([0x07, 1]))
    tokens = b"\x17" + struct.pack("<H", 2) + b"ab"
    s += rec(0x0006, cell(2, 4, 15) + bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF]) + struct.pack("<HI", 0, 0) +
             struct.pack("<H", len(tokens)) + tokens)
    s += rec(0x0207, struct.pack("<HB", 2, 0) + b"ab")
    s += rec(0x00BE, struct.pack("<HH", 3, 0) + struct.pack("<HH", 15, 15) + struct.pack("<H", 1))
    s += rec(0x000A)
    return g + chart + s


def main(out):
    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    # BIFF2 worksheet: INTEGER, NUMBER, LABEL and a number FORMULA; no XF, no ROW records read.
    b2 = rec(0x0009, struct.pack("<HH", 0x0200, 0x0010))
    b2 += rec(0x0002, struct.pack("<HH", 0, 0) + b"\0\0\0" + struct.pack("<H", 2024))
    b2 += rec(0x0003, struct.pack("<HH", 0, 1) + b"\0\0\0" + struct.pack("<d", 12.5))
    b2 += rec(0x0004, struct.pack("<HH", 0, 2) + b"\0\0\0" + bytes([4]) + "水费".encode("gbk"))
    b2 += rec(0x0008, struct.pack("<HHHH", 0, 0, 3, 255) + b"\0" * 5)
    b2 += rec(0x0006, struct.pack("<HH", 1, 0) + b"\0\0\0" + struct.pack("<d", 7.0) + b"\0" + b"\x01" + b"\x1e")
    b2 += rec(0x000A)
    (out / "biff2.xls").write_bytes(b2)
    # BIFF3 worksheet: its XF records are not kept, so numbers that name one show nothing.
    b3 = rec(0x0209, struct.pack("<HHH", 0x0300, 0x0010, 0))
    b3 += rec(0x0243, b"\0" * 12)
    b3 += rec(0x0208, struct.pack("<HHHHHHHH", 0, 0, 2, 255, 0, 0, 0, 0))
    b3 += rec(0x0203, cell(0, 0, 0) + struct.pack("<d", 3.5))
    b3 += rec(0x0204, cell(0, 1, 0) + struct.pack("<H", 4) + "电费".encode("gbk"))
    b3 += rec(0x000A)
    (out / "biff3.xls").write_bytes(b3)
    # BIFF4 worksheet: FORMAT records are appended after the built-in ones.
    b4 = rec(0x0409, struct.pack("<HHH", 0x0400, 0x0010, 0))
    b4 += rec(0x041E, b"\0\0" + bytes([7]) + b"General")
    b4 += rec(0x041E, b"\0\0" + bytes([4]) + b"0.00")
    b4 += rec(0x0443, bytes([0, 1]) + b"\0" * 10)
    b4 += rec(0x0443, bytes([0, 0]) + b"\0" * 10)
    b4 += rec(0x0208, struct.pack("<HHHHHHHH", 0, 0, 3, 255, 0, 0, 0, 0))
    b4 += rec(0x0203, cell(0, 0, 0) + struct.pack("<d", 2.5))
    b4 += rec(0x0203, cell(0, 1, 1) + struct.pack("<d", 7))
    b4 += rec(0x0204, cell(0, 2, 1) + struct.pack("<H", 4) + "燃气".encode("gbk"))
    b4 += rec(0x000A)
    (out / "biff4.xls").write_bytes(b4)
    book = biff8_book()
    (out / "biff8_plain.bin").write_bytes(book)
    (out / "biff8_chart_first.xls").write_bytes(compound([("Workbook", book)]))
    (out / "both_streams.xls").write_bytes(compound([("Book", bof8(0x0005) + rec(0x000A)), ("Workbook", book)]))
    (out / "lower_case_stream.xls").write_bytes(compound([("workbook", book)]))
    enc = bof8(0x0005) + rec(0x002F, struct.pack("<HHH", 1, 1, 1) + b"\0" * 48) + rec(0x000A)
    (out / "encrypted.xls").write_bytes(compound([("Workbook", enc)]))
    with zipfile.ZipFile(out / "zipped.xlsx", "w") as z:
        z.writestr("[Content_Types].xml", "<Types/>")
    (out / "empty.xls").write_bytes(b"")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent / "corpus")
