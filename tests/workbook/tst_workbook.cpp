/*
 * Tests of the BIFF workbook reader: small record streams are built in memory, wrapped in a
 * compound file or left as a bare stream, written to a temporary file and loaded through
 * TWorkbook. The helpers in the unnamed namespace build those streams, and Load records any
 * EWorkbookError message and notice text instead of letting them escape. Each slot then checks
 * cell texts, shared strings, number formats, sheet lists or the exact error message. A few tests
 * drive TSheet, TCellFormats and the helper functions directly, without loading any file.
 */
#include "ScriptedDialogs.h"
#include "WorkbookFixtures.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"
#include "workbook/WorkbookUtils.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace lanhe;
using namespace fixtures;

namespace {

// End-of-substream record, appended after the globals and after each sheet.
const QByteArray Eof = Rec(0x000A);

// A BIFF8 workbook with one worksheet "S" holding the given sheet records, after globals
// holding 16 General XF records and the given extra global records.
QByteArray Book(const QByteArray& sheetRecords, const QByteArray& globals = {})
{
    // With 16 XF records, index 15 exists and index 16 is the first free one, so cells built with
    // XF 15 resolve to a General format. Globals passed in with their own XFs get indices 16 and
    // up.
    QByteArray g = Bof8(0x0005);
    for (int i = 0; i < 16; ++i)
        g += Xf8(0);
    g += globals;
    g += Rec(0x0085, Le32(0) + QByteArray("\0\0\1\0S", 5));
    return g + Eof + Bof8(0x0010) + sheetRecords + Eof;
}

// Everything one load needs, kept together so that the error and notices can be checked after the
// load returns.
struct TLoaded
{
    // Declared before book, so it is destroyed after the book, which still names a file inside it.
    QTemporaryDir dir;
    TWorkbook book;
    QString error;
    QStringList notices;
};

// The notice handler captures l by reference, so l must outlive any later load of l.book. A thrown
// EWorkbookError leaves only its message in l.error, and the book keeps whatever it read before
// the failure.
void Load(TLoaded& l, const QByteArray& fileBytes)
{
    l.book.SetFilename(WriteFile(l.dir, "book.xls", fileBytes));
    l.book.SetNoticeHandler([&l](const QString& t) { l.notices << t; });
    try {
        l.book.LoadWorkbook();
    } catch (const EWorkbookError& e) {
        l.error = e.Message();
    }
}

// Wraps the stream as a compound file with a single stream named "Workbook".
void LoadBook(TLoaded& l, const QByteArray& workbookStream)
{
    Load(l, Compound({{QStringLiteral("Workbook"), workbookStream}}).Data);
}

// Both 32-bit counts in the table header are set to unique. The first piece goes into the table
// record and each later piece becomes its own CONTINUE record, so a string can be cut at a chosen
// byte.
QByteArray Sst(const QList<QByteArray>& pieces, quint32 unique)
{
    QByteArray out = Rec(0x00FC, Le32(unique) + Le32(unique) + pieces.value(0));
    for (int i = 1; i < pieces.size(); ++i)
        out += Rec(0x003C, pieces[i]);
    return out;
}

// A cell that refers to a shared string by index, always using XF 15.
QByteArray LabelSst(int row, int col, quint32 index)
{
    return Rec(0x00FD, Cell(row, col, 15) + Le32(index));
}

// A cell holding a full 8-byte double, for values that tests want stored without RK packing.
QByteArray Number(int row, int col, int xf, double v)
{
    return Rec(0x0203, Cell(row, col, xf) + LeDouble(v));
}

// Builds the expected message for a failure at a given record. Records are counted from 0,
// starting at the first BOF. In Book, that BOF is record 0, the 16 XFs are 1 to 16, and the first
// extra global is 17.
QString ReadError(int record, const QString& detail)
{
    return QStringLiteral("Error on reading record # %1\r").arg(record) + detail;
}

} // namespace

// Each slot builds its own workbook, so no state is shared between slots.
class TestWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a built-in format index, a value and the exact text expected. An empty
    // expected text means the value cannot be shown in that format.
    void numberText_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("general") << 0 << 1234.5 << "1234.5";
        // 0.1 + 0.2 is not exactly 0.3 as a double. General must still round it to "0.3" rather
        // than print all 17 digits.
        QTest::newRow("general sum") << 0 << 0.1 + 0.2 << "0.3";
        QTest::newRow("general 100") << 0 << 100.0 << "100";
        QTest::newRow("general small") << 0 << 0.00001 << "1E-5";
        QTest::newRow("general 1E15") << 0 << 1e15 << "1E15";
        QTest::newRow("general 2E20") << 0 << 2e20 << "2E20";
        QTest::newRow("general negative") << 0 << -0.5 << "-0.5";
        QTest::newRow("empty builtin 30 is general") << 30 << 3.0 << "3";
        QTest::newRow("0") << 1 << 2024.0 << "2024";
        QTest::newRow("0.00") << 2 << 1234.5 << "1234.50";
        QTest::newRow("#,##0.00") << 4 << 1234.5 << "1,234.50";
        // 0.125 is exact in binary, so "0.13" shows that ties round away from zero, not to the
        // even digit.
        QTest::newRow("0.00 half up") << 2 << 0.125 << "0.13";
        // -2.5 rounds away from zero to -3, the same way a positive tie rounds up.
        QTest::newRow("0 half away from zero") << 1 << -2.5 << "-3";
        QTest::newRow("#,##0.00 rounds to nothing") << 4 << -0.004 << "0.00";
        // Rounding 999999.5 carries to a seventh digit, and the grouping must be applied after
        // that carry, giving "1,000,000".
        QTest::newRow("#,##0 carry into a group") << 3 << 999999.5 << "1,000,000";
        QTest::newRow("0.00 of a third") << 2 << 1.0 / 3 << "0.33";
        QTest::newRow("0.00 of 15 digits") << 2 << 12345678901.2345 << "12345678901.23";
        // Only 15 significant digits are kept: 123456789012345678 becomes 123456789012346000
        // before the two decimals are added.
        QTest::newRow("0.00 beyond 15 digits") << 2 << 123456789012345678.0 << "123456789012346000.00";
        // Fixed notation of 1e300 would need about 300 digits, so the text is refused and left
        // empty.
        QTest::newRow("0.00 too long to show") << 2 << 1e300 << "";
        QTest::newRow("0.00%") << 10 << 0.123 << "12.30%";
        QTest::newRow("exponent") << 11 << 1234.5 << "1.23E+03";
        QTest::newRow("exponent zero") << 11 << 0.0 << "0.00E+00";
        QTest::newRow("exponent negative small") << 11 << -0.00012345 << "-1.23E-04";
        QTest::newRow("exponent carry") << 11 << 9.996 << "1.00E+01";
        QTest::newRow("exponent 3 digits") << 11 << 1.5e200 << "1.50E+200";
        // Format 12 allows one-digit denominators: 1.5 is a whole 1 plus 1/2.
        QTest::newRow("fraction 1.5") << 12 << 1.5 << "1 1/2";
        QTest::newRow("fraction 0.75") << 12 << 0.75 << "3/4";
        QTest::newRow("fraction third") << 12 << 0.3333 << "1/3";
        QTest::newRow("fraction whole") << 12 << 2.0 << "2";
        // With one-digit denominators, 1/8 = 0.125 is the closest fraction to 0.123. With two
        // digits (format 13), 8/65 ≈ 0.12308 is closer.
        QTest::newRow("fraction 0.123 /9") << 12 << 0.123 << "1/8";
        QTest::newRow("fraction 0.123 /99") << 13 << 0.123 << "8/65";
        QTest::newRow("fraction pi") << 13 << 3.14159 << "3 1/7";
        // 0.9999 rounds to a fraction equal to one and is still written as "1/1", not as a whole
        // 1.
        QTest::newRow("fraction near one") << 12 << 0.9999 << "1/1";
        // 0.01 is nearer to 0 than to any one-digit fraction, so the numerator is written as 0
        // over a denominator of 1.
        QTest::newRow("fraction near zero") << 12 << 0.01 << "0/1";
        QTest::newRow("fraction negative") << 12 << -1.5 << "-1 1/2";
        // 45356 is a day serial in the 1900 system, and the time part (.75) is dropped by the
        // date-only format.
        QTest::newRow("short date") << 14 << 45356.0 << "2024-03-05";
        QTest::newRow("short date with time") << 14 << 45356.75 << "2024-03-05";
        QTest::newRow("short time") << 20 << 45356.75 << "18:00";
        QTest::newRow("short time morning") << 20 << 0.3125 << "7:30";
        QTest::newRow("m/d/yy h:mm") << 22 << 45356.75 << "3-5-24 18:00";
        QTest::newRow("h:mm AM/PM") << 18 << 0.5 << "12:00 PM";
        // With elapsed hours in brackets, the hours do not wrap at 24: 1.5 days becomes 36:00:00.
        QTest::newRow("[h]:mm:ss") << 46 << 1.5 << "36:00:00";
        QTest::newRow("infinity general") << 0 << inf << "";
        QTest::newRow("NaN general") << 0 << nan << "";
        QTest::newRow("infinity fixed") << 2 << -inf << "";
        QTest::newRow("NaN fraction") << 12 << nan << "";
        QTest::newRow("NaN exponent") << 11 << nan << "";
        QTest::newRow("date out of range") << 14 << 1e300 << "";
        QTest::newRow("time out of range") << 20 << -1e300 << "";
        // The value is too large for a fraction, and the expected text is the General form "1E300"
        // rather than an empty string.
        QTest::newRow("huge fraction") << 13 << 1e300 << "1E300";
    }
    // ClearCellFormats followed by one AddCellFormat makes XF 0 the only format, pointing at the
    // row's number format index.
    void numberText()
    {
        QFETCH(int, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        TWorkbook book;
        book.Formats().ClearCellFormats();
        book.Formats().AddCellFormat().NumberFormatIndex = format;
        QCOMPARE(book.NumberCellText(0, value), text);
    }

    // The built-in table has 50 slots (0 to 49). Some indices, such as 0, 23 and 36, return an
    // empty string.
    void builtinNumberFormats_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("format");
        QTest::newRow("0") << 0 << "";
        QTest::newRow("11") << 11 << "0.00E+00";
        QTest::newRow("13") << 13 << "# ?\?/?\?";
        QTest::newRow("22") << 22 << "m/d/yy h:mm";
        QTest::newRow("23") << 23 << "";
        QTest::newRow("36") << 36 << "";
        QTest::newRow("37") << 37 << "#,##0_);(#,##0)";
        QTest::newRow("41") << 41 << "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)";
        QTest::newRow("46") << 46 << "[h]:mm:ss";
        QTest::newRow("49") << 49 << "@";
    }
    // A freshly built TCellFormats already holds the built-in table, without any file being
    // loaded.
    void builtinNumberFormats()
    {
        QFETCH(int, index);
        QFETCH(QString, format);
        TCellFormats f;
        QCOMPARE(f.NumberFormatCount(), 50);
        QCOMPARE(f.NumberFormatString(index), format);
    }

    // Checks how an XF index and a number format index are resolved, including indices that fall
    // outside either list.
    void numberTextOfFormatsAndXf()
    {
        TWorkbook book;
        TCellFormats& f = book.Formats();
        f.ClearCellFormats();
        f.SetNumberFormatAt(QStringLiteral("yyyy-mm-dd"), 164);
        f.SetNumberFormatAt(QStringLiteral("General"), 165);
        f.AddCellFormat().NumberFormatIndex = 164;
        f.AddCellFormat().NumberFormatIndex = 165;
        f.AddCellFormat().NumberFormatIndex = 400;
        // XFs 0 to 3 now point at formats 164, 165, 400 and 163. Index 163 lies below the highest
        // defined index (164) but was never set.
        f.AddCellFormat().NumberFormatIndex = 163;
        QCOMPARE(f.NumberFormatString(100), QString());
        // A format stored as "General" is read back as "@", yet NumberCellText(1, ...) below still
        // shows the value as General.
        QCOMPARE(f.NumberFormatString(165), QStringLiteral("@"));
        QCOMPARE(book.NumberCellText(0, 45356), QStringLiteral("2024-03-05"));
        QCOMPARE(book.NumberCellText(1, 1234.5), QStringLiteral("1234.5"));
        QCOMPARE(book.NumberCellText(2, 1), QString());     // format index past the list
        QCOMPARE(book.NumberCellText(3, 12.5), QStringLiteral("12.5")); // a filler is General
        QCOMPARE(book.NumberCellText(4, 1), QString());     // XF past the formats
        QCOMPARE(book.NumberCellText(-1, 12.5), QStringLiteral("12.5")); // no XF: general
        // A 300-character mask is stored at index 166, and a sixth XF (index 5) refers to it.
        f.SetNumberFormatAt(QString(300, QLatin1Char('0')), 166);
        f.AddCellFormat().NumberFormatIndex = 166;
        QCOMPARE(book.NumberCellText(5, 1), QString());     // a mask too long is refused
    }

    // Checks the pure helper functions, whose outputs are fixed by the file format.
    void helpers()
    {
        // The empty string hashes to 0. Hash equality is also what splitStringEqualsWideString
        // relies on.
        QCOMPARE(TSST2::StringHash16("abc"), quint16(0x8822));
        QCOMPARE(TSST2::StringHash16(""), quint16(0));
        // In RK values, the low bit 1 marks an integer held in the upper 30 bits, and bit 0 means
        // divide by 100: 1234 with both bits set gives 12.34.
        QCOMPARE(DecodeRK((1234u << 2) | 2u), 1234.0);
        QCOMPARE(DecodeRK((1234u << 2) | 3u), 12.34);
        // Without the integer bit, the 30 bits are the high bits of a double: 0x3FF00000 is 1.0,
        // and setting bit 0 divides it by 100, giving 0.01.
        QCOMPARE(DecodeRK(0x3FF00000u), 1.0);
        QCOMPARE(DecodeRK(0x3FF00001u), 0.01);
        // The integer is signed: -20 shifted into place, with the integer bit set, decodes to -5.
        QCOMPARE(DecodeRK(quint32(-5 * 4) | 2u), -5.0);
        // A code outside the known set, 0x99 here, gives index 0.
        QCOMPARE(ErrorCodeToIndex(0x2A), quint8(7));
        QCOMPARE(ErrorCodeToIndex(0x99), quint8(0));
    }

    // Arguments are column first, then row. LastCellRow is -1 for an empty sheet and otherwise the
    // highest row holding any cell.
    void cellStorage()
    {
        TWorkbook book;
        TSheet& s = book.SheetByIndex(0);
        QVERIFY(!s.FindCell(0, 0));
        QCOMPARE(s.LastCellRow(), -1);
        // Row 300 is used so that the row and column lookups are checked separately: the row now
        // has cells, but column 20 of it does not.
        s.SetBlankCell(3, 300, 15);
        QCOMPARE(s.LastCellRow(), 300); // a blank cell is a cell
        QVERIFY(!s.FindCell(20, 300)); // row block exists, column block does not
        // An XF of 0 here does not replace the blank's 15. A later explicit XF of 7 does.
        s.SetFloatCell(3, 300, 2.5, 0);
        QCOMPARE(s.FindCell(3, 300)->CellType(), ctFloat);
        QCOMPARE(s.FindCell(3, 300)->XF(), 15); // the blank's format stays
        s.SetFloatCell(3, 300, 3.5, 7);
        QCOMPARE(s.FindCell(3, 300)->XF(), 7);
        // After CompleteCells, column 256 finds the same cell as column 0 of that row.
        s.SetFloatCell(0, 5, 1, -1);
        s.CompleteCells();
        QCOMPARE(s.FindCell(256, 5), s.FindCell(0, 5));
        QCOMPARE(s.CellText(256, 5), QStringLiteral("1"));
        // A negative column, a negative row or row 65536 gives an empty text rather than a
        // failure.
        for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {0, 65536}})
            QCOMPARE(s.CellText(c, r), QString());
        s.SetFloatCell(255, 65535, 9, -1);
        QCOMPARE(s.CellText(255, 65535), QStringLiteral("9"));
        book.Sheets().Add();
        // Clearing leaves exactly one sheet, with no cells, no ROW records and LastCellRow -1.
        // Index 1 then throws.
        book.Sheets().ClearAllSheets();
        QCOMPARE(book.Sheets().Count(), 1);
        QVERIFY(!book.SheetByIndex(0).FindCell(0, 5));
        QCOMPARE(book.SheetByIndex(0).RowRecordCount(), 0);
        QCOMPARE(book.SheetByIndex(0).LastCellRow(), -1);
        QVERIFY_THROWS_EXCEPTION(EWorkbookError, book.SheetByIndex(1));
    }

    // Cells in key order, and the numbers no RK value holds, fill one piece of the store after
    // another.
    void cellsInOrderAcrossPieces()
    {
        TWorkbook book;
        TSheet& s = book.SheetByIndex(0);
        // Float cells and their doubles are kept in two piece stores. The assertion keeps both
        // piece sizes equal, so the boundary indices checked below apply to both.
        constexpr int piece = int(TPieces<TCell>::kPieceSize);
        static_assert(TPieces<TCell>::kPieceSize == TPieces<double>::kPieceSize);
        const int n = piece + 5;
        // Cell i goes to column i % 256 and row i / 256, so its key row*256+column equals i. The
        // walk must see 0, 1, 2 and so on in order. Values such as i + 0.1 cannot be packed as RK.
        for (int i = 0; i < n; ++i)
            s.SetFloatCell(i % 256, i / 256, i + 0.1, -1);
        int count = 0;
        s.Cells().ForEachCell([&](std::uint32_t row, const TCell& cell) {
            QCOMPARE(int(row * 256 + cell.Column()), count);
            ++count;
        });
        QCOMPARE(count, n);
        // The first cell, the last cell of the first piece, the first cell of the second piece and
        // the very last cell.
        for (int i : {0, piece - 1, piece, n - 1})
            QCOMPARE(s.Number(*s.FindCell(i % 256, i / 256)), i + 0.1);
    }

    // Cells come in any order (and again at the same place, possibly between others); walking
    // and finding sees each place once, in key order, holding the last cell stored there.
    void cellsOutOfOrder()
    {
        TWorkbook book;
        for (int i = 0; i < 16; ++i)
            book.Formats().AddCellFormat();
        TSheet& s = book.SheetByIndex(0);
        // The formats are added so that XFs 3, 4 and 6 exist. Row 0 arriving after row 7 is out of
        // order.
        s.SetFloatCell(2, 7, 1, 3);
        s.SetBlankCell(1, 7, 15);
        s.SetFloatCell(9, 0, 2, 4);
        s.SetFloatCell(2, 7, 5, 6);
        // A cell stored out of order cannot be found until CompleteCells sorts it into place.
        QVERIFY(!s.FindCell(9, 0)); // aside until the sheet is complete
        s.CompleteCells();
        QCOMPARE(s.LastCellRow(), 7);
        QCOMPARE(s.CellText(2, 7), QStringLiteral("5"));
        s.SetFloatCell(1, 7, 6, 0);  // over the formatted blank, found before
        // 70000 % 65536 = 4464: a row far past every other row, stored before the bulk loop.
        s.SetFloatCell(0, 70000 % 65536, 8, 1);
        s.SetFloatCell(1, 7, 7, -1); // and again, after a cell of another row
        constexpr int n = 300000; // more cells than one piece of the store holds, backwards
        static_assert(n > int(TPieces<TCell>::kPieceSize));
        // Cell i goes to column i % 200 and row 100 + (299999 - i) / 200, so rows arrive from 1599
        // down to 100. Row 100, column 0 is therefore i = 299800.
        for (int i = 0; i < n; ++i)
            s.SetFloatCell(i % 200, 100 + (n - 1 - i) / 200, i, 2);
        s.CompleteCells();
        QList<std::tuple<int, int, QString, int>> seen;
        s.Cells().ForEachCell([&](std::uint32_t row, const TCell& cell) {
            seen.append({int(row), int(cell.Column()), s.CellText(int(cell.Column()), int(row)), cell.XF()});
        });
        // The n cells of the loop plus four others: (9,0), (1,7), (2,7) and (0,4464).
        QCOMPARE(seen.size(), n + 4);
        QCOMPARE(seen[0], std::make_tuple(0, 9, QStringLiteral("2"), 4));
        // XF 0 and then -1 were written over the blank, and its 15 remains.
        QCOMPARE(seen[1], std::make_tuple(7, 1, QStringLiteral("7"), 15)); // the blank's format stays
        QCOMPARE(seen[2], std::make_tuple(7, 2, QStringLiteral("5"), 6));
        QCOMPARE(seen[3], std::make_tuple(100, 0, QStringLiteral("299800"), 2));
        // Row 1599 holds i from 0 to 199, and column 199 is i = 199.
        QCOMPARE(seen[seen.size() - 2], std::make_tuple(1599, 199, QStringLiteral("199"), 2));
        QCOMPARE(seen.last(), std::make_tuple(4464, 0, QStringLiteral("8"), 1));
        QCOMPARE(s.Number(*s.FindCell(0, 4464)), 8.0);
        QCOMPARE(s.LastCellRow(), 4464);
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(std::get<0>(seen[i - 1]) * 256 + std::get<1>(seen[i - 1]) < std::get<0>(seen[i]) * 256 + std::get<1>(seen[i]));
        // Row 110 means 299999 - i lies in 2000..2199. Column 150 then gives i = 297950.
        QCOMPARE(s.CellText(150, 110), QStringLiteral("297950"));
        QVERIFY(!s.FindCell(200, 110));
        QVERIFY(!s.FindCell(0, 1600));
    }

    // Each row is one sheet's records, plus the cells expected from them. A cell with an empty
    // text still exists, while a "row,col" entry without "=" must find no cell.
    void cellsOfRecords_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QStringList>("cells"); // "row,col=text"; "row,col" for no cell
        // The record holds row 1, first column 2, two (XF, RK) pairs and last column 3, so cells 2
        // and 3 exist and column 4 does not.
        QTest::newRow("MULRK of two") << Rec(0x00BD, Le16(1) + Le16(2) + Le16(15) + Le32((7u << 2) | 2) + Le16(15) + Le32((8u << 2) | 2) + Le16(3))
                                      << QStringList{"1,2=7", "1,3=8", "1,4"};
        QTest::newRow("MULBLANK of two") << Rec(0x00BE, Le16(1) + Le16(2) + Le16(15) + Le16(15) + Le16(3))
                                         << QStringList{"1,2=", "1,3=", "1,4"};
        QTest::newRow("RK") << Rec(0x027E, Cell(0, 0, 15) + Le32((3u << 2) | 2)) << QStringList{"0,0=3"};
        QTest::newRow("boolean and error") << Rec(0x0205, Cell(0, 0, 15) + QByteArray("\1\0", 2)) + Rec(0x0205, Cell(0, 1, 15) + QByteArray("\x07\1", 2)) + Rec(0x0205, Cell(0, 2, 15) + QByteArray("\x63\1", 2))
                                           << QStringList{"0,0=TRUE", "0,1=#DIV/0!", "0,2=[int] No error value"};
        const QByteArray tokens = Le16(3) + QByteArray("\x1e\x05\x00", 3);
        // The formula record layout: cell, 8 result bytes, 16-bit options, 32 reserved bits, then
        // the token list with its length.
        auto formula = [&](const QByteArray& result, const QByteArray& toks) {
            return Rec(0x0006, Cell(0, 0, 15) + result + Le16(0) + Le32(0) + toks);
        };
        QTest::newRow("number formula") << formula(LeDouble(12.5), tokens) << QStringList{"0,0=12.5"};
        // A formula with an empty token list produces no cell at all.
        QTest::newRow("number formula without tokens") << formula(LeDouble(12.5), Le16(0)) << QStringList{"0,0"};
        QTest::newRow("string formula") << formula(QByteArray("\0\0\0\0\0\0\xFF\xFF", 8), tokens) + Rec(0x0207, Le16(3) + QByteArray("\0abc", 4))
                                        << QStringList{"0,0=abc"};
        QTest::newRow("string formula, wide text") << formula(QByteArray("\0\0\0\0\0\0\xFF\xFF", 8), tokens) + Rec(0x0207, Le16(2) + QByteArray("\1", 1) + Le16(0x6C34) + Le16(0x8D39))
                                                   << QStringList{"0,0=水费"};
        // A string result whose STRING record never arrives leaves the formula cell out, but the
        // next record is still read.
        QTest::newRow("string formula without STRING") << formula(QByteArray("\0\0\0\0\0\0\xFF\xFF", 8), tokens) + Number(1, 0, 15, 4)
                                                       << QStringList{"0,0", "1,0=4"};
        QTest::newRow("boolean formula") << formula(QByteArray("\1\0\1\0\0\0\xFF\xFF", 8), tokens) << QStringList{"0,0=TRUE"};
        QTest::newRow("error formula") << formula(QByteArray("\2\0\x2A\0\0\0\xFF\xFF", 8), tokens) << QStringList{"0,0=#N/A"};
        QTest::newRow("empty string formula") << formula(QByteArray("\3\0\0\0\0\0\xFF\xFF", 8), tokens) << QStringList{"0,0="};
        QTest::newRow("array formula") << formula(LeDouble(6), Le16(5) + QByteArray("\x01\0\0\0\0", 5)) + Rec(0x0221, QByteArray(14, '\0'))
                                       << QStringList{"0,0=6"};
        QTest::newRow("later cell replaces") << Number(0, 0, 15, 1) + Number(0, 0, 15, 2) << QStringList{"0,0=2"};
        // A record longer than the limit is skipped whole, and reading resumes at the next record.
        QTest::newRow("record above the limit skipped") << Rec(0x0203, QByteArray(8300, '\0')) + Number(0, 0, 15, 5) << QStringList{"0,0=5"};
        QTest::newRow("wide LABEL") << Rec(0x0204, Cell(0, 0, 15) + Le16(2) + QByteArray("\1", 1) + Le16(0x6C34) + Le16(0x8D39)) << QStringList{"0,0=水费"};
        QTest::newRow("8-bit LABEL is Latin-1") << Rec(0x0204, Cell(0, 0, 15) + Le16(3) + QByteArray("\0Z\xEB\xFC", 4)) << QStringList{"0,0=Zëü"};
        // With 16 XFs, index 40 is past the formats: the cell exists but its text is empty.
        QTest::newRow("XF past the formats") << Number(0, 0, 40, 5) << QStringList{"0,0="};
        // Texts carried inline go on in CONTINUE records, each piece of a BIFF8 text with its
        // own option byte; the cell after them is read.
        const QByteArray after = Number(1, 0, 15, 4);
        QTest::newRow("LABEL going on") << Rec(0x0204, Cell(0, 0, 15) + Le16(5) + QByteArray("\0abc", 4)) + Rec(0x003C, QByteArray("\0de", 3)) + after
                                        << QStringList{"0,0=abcde", "1,0=4"};
        QTest::newRow("LABEL going on in UTF-16") << Rec(0x0204, Cell(0, 0, 15) + Le16(4) + QByteArray("\0ab", 3)) + Rec(0x003C, QByteArray("\1", 1) + Le16(0x6C34) + Le16(0x8D39)) + after
                                                  << QStringList{"0,0=ab水费", "1,0=4"};
        QTest::newRow("wide LABEL going on in 8-bit") << Rec(0x0204, Cell(0, 0, 15) + Le16(3) + QByteArray("\1", 1) + Le16(0x6C34)) + Rec(0x003C, QByteArray("\0xy", 3)) + after
                                                      << QStringList{"0,0=水xy", "1,0=4"};
        QTest::newRow("LABEL over two CONTINUE records") << Rec(0x0204, Cell(0, 0, 15) + Le16(5) + QByteArray("\0a", 2)) + Rec(0x003C, QByteArray("\0bc", 3)) + Rec(0x003C, QByteArray("\0de", 3)) + after
                                                         << QStringList{"0,0=abcde", "1,0=4"};
        QTest::newRow("STRING going on") << formula(QByteArray("\0\0\0\0\0\0\xFF\xFF", 8), tokens) + Rec(0x0207, Le16(5) + QByteArray("\0abc", 4)) + Rec(0x003C, QByteArray("\0de", 3)) + after
                                         << QStringList{"0,0=abcde", "1,0=4"};
        // In BIFF8 a rich text's characters are laid out as those of LABEL: count, option byte,
        // 8-bit or UTF-16 characters, then its formatting runs. Gnumeric, its one writer, goes on
        // in CONTINUE records byte for byte, without option bytes, even inside a character.
        const QByteArray runs = Le16(1) + Le16(1) + Le16(1);
        QTest::newRow("BIFF8 RSTRING") << Rec(0x00D6, Cell(0, 0, 15) + Le16(3) + QByteArray("\0H01", 4) + runs) + after
                                       << QStringList{"0,0=H01", "1,0=4"};
        QTest::newRow("BIFF8 wide RSTRING") << Rec(0x00D6, Cell(0, 0, 15) + Le16(2) + QByteArray("\1", 1) + Le16(0x5F20) + Le16(0x4E09) + runs) + after
                                            << QStringList{"0,0=张三", "1,0=4"};
        QTest::newRow("BIFF8 RSTRING going on") << Rec(0x00D6, Cell(0, 0, 15) + Le16(5) + QByteArray("\0abc", 4)) + Rec(0x003C, "de" + runs) + after
                                                << QStringList{"0,0=abcde", "1,0=4"};
        // The wide character is split between its two bytes: 0x39 ends the record and 0x8D starts
        // the CONTINUE, with no option byte, and then 'x' follows as UTF-16.
        QTest::newRow("BIFF8 wide RSTRING going on inside a character")
            << Rec(0x00D6, Cell(0, 0, 15) + Le16(3) + QByteArray("\1", 1) + Le16(0x6C34) + QByteArray("\x39", 1)) + Rec(0x003C, QByteArray("\x8D", 1) + Le16('x') + runs) + after
            << QStringList{"0,0=水费x", "1,0=4"};
        QTest::newRow("RSTRING going on, runs after it") << Rec(0x00D6, Cell(0, 0, 15) + Le16(5) + "abc") + Rec(0x003C, "de" + QByteArray("\1\0\0\1", 4)) + after
                                                         << QStringList{"0,0=abcde", "1,0=4"};
    }
    // The sheet comes from Book, so XF 15 resolves to General and the sheet is index 0.
    void cellsOfRecords()
    {
        QFETCH(QByteArray, records);
        QFETCH(QStringList, cells);
        TLoaded l;
        LoadBook(l, Book(records));
        QCOMPARE(l.error, QString());
        TSheet& s = l.book.SheetByIndex(0);
        for (const QString& c : cells) {
            const QStringList parts = c.split('=');
            const QStringList rc = parts[0].split(',');
            const int row = rc[0].toInt(), col = rc[1].toInt();
            // FindCell takes the column first. Only an entry with "=" may find a cell.
            QCOMPARE(bool(s.FindCell(col, row)), parts.size() == 2);
            if (parts.size() == 2)
                QCOMPARE(s.CellText(col, row), parts[1]);
        }
    }

    // A BIFF5 workbook whose CODEPAGE says UTF-16 has 8-bit texts all the same: a first byte of
    // 0 or 1 is a character, not an option byte. Other code pages keep the option-byte rule, and
    // so does a BIFF8 stream outside a compound file (version 0), which says UTF-16 rightly.
    void olderTextsUnderUtf16CodePage_data()
    {
        QTest::addColumn<bool>("plain"); // a BIFF8 stream outside a compound file, else BIFF5
        QTest::addColumn<int>("codepage"); // 0: no CODEPAGE record
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text"); // of cell 0,0
        // Count 2 followed by "\0A". Read as 8-bit characters, that is NUL then 'A'. Read with an
        // option byte, the record is one character short.
        const QByteArray label = Rec(0x0204, Cell(0, 0, 15) + Le16(2) + QByteArray("\0A", 2));
        const QByteArray formula = Rec(0x0006, Cell(0, 0, 15) + QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + Le16(0) + Le32(0)
                                                   + Le16(3) + QByteArray("\x1e\x05\0", 3))
                                 + Rec(0x0207, Le16(2) + QByteArray("\0Z", 2));
        // Records are counted from 0: BOF, CODEPAGE, sheet entry, EOF, sheet BOF, and then the
        // text record as number 5.
        const QString tooShort = QStringLiteral("Error on reading record # 5\rRecord 0x%1 is too short for its data");
        QTest::newRow("LABEL, 1200") << false << 1200 << label << QString() << QString(QChar(0)) + 'A';
        QTest::newRow("LABEL, 936") << false << 936 << label << tooShort.arg("0204") << QString();
        // Without a CODEPAGE record, the 0 byte is an option byte and "AB" are the two characters.
        QTest::newRow("LABEL, no code page") << false << 0 << Rec(0x0204, Cell(0, 0, 15) + Le16(2) + QByteArray("\0AB", 3)) << QString() << "AB";
        QTest::newRow("STRING, 1200") << false << 1200 << formula << QString() << QString(QChar(0)) + 'Z';
        QTest::newRow("STRING, 1252") << false << 1252 << formula << tooShort.arg("0207") << QString();
        // A BIFF5 rich text has no option byte, whatever the code page.
        QTest::newRow("RSTRING, 936") << false << 936 << Rec(0x00D6, Cell(0, 0, 15) + Le16(2) + QByteArray("\0A\0", 3)) << QString() << QString(QChar(0)) + 'A';
        QTest::newRow("BIFF8 outside a compound file, LABEL, 1200")
            << true << 1200 << Rec(0x0204, Cell(0, 0, 15) + Le16(3) + QByteArray("\0abc", 4)) << QString() << "abc";
        QTest::newRow("BIFF8 outside a compound file, wide LABEL, 1200")
            << true << 1200 << Rec(0x0204, Cell(0, 0, 15) + Le16(2) + QByteArray("\1", 1) + Le16(0x6C34) + Le16(0x8D39)) << QString() << "水费";
    }
    void olderTextsUnderUtf16CodePage()
    {
        QFETCH(bool, plain);
        QFETCH(int, codepage);
        QFETCH(QByteArray, records);
        QFETCH(QString, error);
        QFETCH(QString, text);
        // A BIFF5 BOF: version word 0x0500 followed by the substream kind.
        const auto bof5 = [](int kind) { return Rec(0x0809, Le16(0x0500) + Le16(kind) + Le16(0x0DBB) + Le16(0x07CC)); };
        const auto bof = [&](int kind) { return plain ? Bof8(kind) : bof5(kind); };
        QByteArray globals = bof(0x0005);
        if (codepage)
            globals += Rec(0x0042, Le16(codepage));
        else
            records.prepend(Rec(0x0012, Le16(0))); // the record count stays that of the other rows
        globals += Rec(0x0085, Le32(0) + QByteArray("\0\0\1S", 4)) + Eof;
        TLoaded l;
        const QByteArray stream = globals + bof(0x0010) + records + Eof;
        Load(l, plain ? stream : Compound({{QStringLiteral("Book"), stream}}).Data);
        QCOMPARE(l.error, error);
        // A bare stream reports no version, while the compound-file case reports Excel 5.0.
        QCOMPARE(int(l.book.Version()), int(plain ? xvNone : xvExcel50));
        QCOMPARE(l.book.SheetByIndex(0).CellText(0, 0), text);
    }

    // A text of count 0 has no characters and no option byte: its record may end after the
    // count, in every version, and the cells after it are read.
    void emptyTexts_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("records"); // an empty text at 0,0, then "end" at 1,0
        // The same "end" text in each version's own layout, placed at row 1, column 0.
        const QByteArray end2 = Rec(0x0004, Le16(1) + QByteArray(5, '\0') + QByteArray("\3end", 4));
        const QByteArray end5 = Rec(0x0204, Cell(1, 0, 15) + Le16(3) + "end");
        const QByteArray end8 = Rec(0x0204, Cell(1, 0, 15) + Le16(3) + QByteArray("\0end", 4));
        const QByteArray stringResult = QByteArray("\0\0\0\0\0\0\xFF\xFF", 8);
        const QByteArray formula = Rec(0x0006, Cell(0, 0, 15) + stringResult + Le16(0) + Le32(0) + Le16(3) + QByteArray("\x1e\x05\0", 3));
        // A BIFF2 formula record with the same eight string-result bytes as the later versions.
        const QByteArray formula2 = Rec(0x0006, Le16(0) + QByteArray(5, '\0') + stringResult + QByteArray("\0\0", 2));
        QTest::newRow("BIFF2 LABEL") << 2 << Rec(0x0004, Le16(0) + QByteArray(6, '\0')) + end2;
        QTest::newRow("BIFF2 STRING") << 2 << formula2 + Rec(0x0007, QByteArray(1, '\0')) + end2;
        QTest::newRow("BIFF5 LABEL") << 5 << Rec(0x0204, Cell(0, 0, 15) + Le16(0)) + end5;
        QTest::newRow("BIFF5 RSTRING") << 5 << Rec(0x00D6, Cell(0, 0, 15) + Le16(0) + QByteArray(1, '\0')) + end5;
        QTest::newRow("BIFF5 STRING") << 5 << formula + Rec(0x0207, Le16(0)) + end5;
        QTest::newRow("BIFF8 LABEL") << 6 << Rec(0x0204, Cell(0, 0, 15) + Le16(0)) + end8;
        QTest::newRow("BIFF8 LABEL with its option byte") << 6 << Rec(0x0204, Cell(0, 0, 15) + Le16(0) + QByteArray(1, '\0')) + end8;
        QTest::newRow("BIFF8 RSTRING") << 6 << Rec(0x00D6, Cell(0, 0, 15) + Le16(0) + Le16(0)) + end8;
        QTest::newRow("BIFF8 STRING") << 6 << formula + Rec(0x0207, Le16(0)) + end8;
        QTest::newRow("BIFF8 STRING with its option byte") << 6 << formula + Rec(0x0207, Le16(0) + QByteArray(1, '\1')) + end8;
    }
    void emptyTexts()
    {
        QFETCH(int, version);
        QFETCH(QByteArray, records);
        TLoaded l;
        if (version == 2) {
            // A bare BIFF2 stream: a single BOF, the records, then EOF, with no globals.
            Load(l, Rec(0x0009, Le16(2) + Le16(0x0010)) + records + Eof);
        } else if (version == 5) {
            // Under a code page other than UTF-16 the older texts keep the option-byte rule.
            const auto bof5 = [](int kind) { return Rec(0x0809, Le16(0x0500) + Le16(kind) + Le16(0x0DBB) + Le16(0x07CC)); };
            // Code page 936 keeps the option-byte rule, so these rows test the empty text under
            // that rule.
            const QByteArray globals = bof5(0x0005) + Rec(0x0042, Le16(936)) + Rec(0x0085, Le32(0) + QByteArray("\0\0\1S", 4)) + Eof;
            Load(l, Compound({{QStringLiteral("Book"), globals + bof5(0x0010) + records + Eof}}).Data);
        } else {
            LoadBook(l, Book(records));
        }
        QCOMPARE(l.error, QString());
        QCOMPARE(int(l.book.Version()), version);
        TSheet& s = l.book.SheetByIndex(0);
        QVERIFY(s.FindCell(0, 0));
        QCOMPARE(s.CellText(0, 0), QString());
        QCOMPARE(s.CellText(0, 1), QStringLiteral("end"));
    }

    // Each row gives the table's pieces, its unique count, the texts expected to be read and the
    // expected error.
    void sharedStrings_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<int>("unique");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << QList<QByteArray>{QByteArray()} << 0 << QStringList{} << QString();
        QTest::newRow("compressed goes on wide")
            << QList<QByteArray>{Le16(4) + QByteArray("\0ab", 3), QByteArray("\1", 1) + Le16(0x6C34) + Le16(0x8D39)} << 1
            << QStringList{"ab水费"} << QString();
        QTest::newRow("wide goes on compressed")
            << QList<QByteArray>{Le16(3) + QByteArray("\1", 1) + Le16(0x6C34), QByteArray("\0xy", 3)} << 1
            << QStringList{"水xy"} << QString();
        // Each string ends exactly at its record's end, so the CONTINUE record starts a new
        // string.
        QTest::newRow("string ends with the record")
            << QList<QByteArray>{Str8("ab", false), Str8("cd", false)} << 2 << QStringList{"ab", "cd"} << QString();
        // Option 0x08 announces formatting runs. Two runs take 8 bytes, all of them in the next
        // record, before "next" begins.
        QTest::newRow("runs in the next record")
            << QList<QByteArray>{Le16(2) + QByteArray("\x08", 1) + Le16(2) + "ab", QByteArray(8, '\x11') + Str8("next", false)} << 2
            << QStringList{"ab", "next"} << QString();
        // Option 0x0D: UTF-16, rich and phonetic. One run (4 bytes) and 3 phonetic bytes make the
        // 7 skipped bytes before "z".
        QTest::newRow("phonetic and runs")
            << QList<QByteArray>{Le16(1) + QByteArray("\x0D", 1) + Le16(1) + Le32(3) + Le16(0x6C34) + QByteArray(7, '\x22') + Str8("z", false)} << 2
            << QStringList{"水", "z"} << QString();
        // The first string reads; the second fails on its option byte, so only one text is kept.
        // The table is record 17 in Book.
        QTest::newRow("unknown string type")
            << QList<QByteArray>{Str8("ok", false) + Le16(1) + QByteArray("\x02z", 2)} << 2 << QStringList{"ok"}
            << ReadError(17, "STT: Unhandled string type in Read (02) # 2");
        QTest::newRow("CONTINUE missing")
            << QList<QByteArray>{Le16(4) + QByteArray("\0ab", 3)} << 1 << QStringList{}
            << ReadError(17, MsgContinueMissing);
        // The data ends after one string while 1000000 were announced, so the load fails as if a
        // CONTINUE were missing.
        QTest::newRow("count beyond the data")
            << QList<QByteArray>{Str8("ok", false)} << 1000000 << QStringList{"ok"}
            << ReadError(17, MsgContinueMissing);
    }
    // One shared-string cell per expected text is placed in row 0, at columns 0, 1 and so on.
    void sharedStrings()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(int, unique);
        QFETCH(QStringList, texts);
        QFETCH(QString, error);
        QByteArray sheet;
        for (int i = 0; i < texts.size(); ++i)
            sheet += LabelSst(0, i, quint32(i));
        // A cell after the table shows the stream goes on right after the last string.
        TLoaded l;
        LoadBook(l, Book(sheet + Number(5, 0, 15, 8), Sst(pieces, quint32(unique))));
        QCOMPARE(l.error, error);
        QCOMPARE(l.book.Sheets().SST().Count(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(l.book.Sheets().SST().SharedStringText(i), texts[i]);
            if (error.isEmpty())
                QCOMPARE(l.book.SheetByIndex(0).CellText(i, 0), texts[i]);
        }
        if (error.isEmpty())
            QCOMPARE(l.book.SheetByIndex(0).CellText(0, 5), QStringLiteral("8"));
        // Indices outside the table, including -1, give an empty text.
        QCOMPARE(l.book.Sheets().SST().SharedStringText(-1), QString());
        QCOMPARE(l.book.Sheets().SST().SharedStringText(texts.size()), QString());
    }

    // The same text split across records with a change of width must give the same text and the
    // same hash as the text stored whole in UTF-16.
    void splitStringEqualsWideString()
    {
        TLoaded split, whole;
        LoadBook(split, Book(LabelSst(0, 0, 0), Sst({Le16(4) + QByteArray("\0ab", 3), QByteArray("\1", 1) + Le16(0x6C34) + Le16(0x8D39)}, 1)));
        LoadBook(whole, Book(LabelSst(0, 0, 0), Sst({Str8(QStringLiteral("ab水费"), true)}, 1)));
        QCOMPARE(split.book.SheetByIndex(0).CellText(0, 0), whole.book.SheetByIndex(0).CellText(0, 0));
        QCOMPARE(split.book.Sheets().SST().Entry(0).Hash, whole.book.Sheets().SST().Entry(0).Hash);
    }

    // Inline LABEL texts are also entered in the shared string table, and equal texts share one
    // entry. RefCount and Total count each use.
    void labelsShareOneEntry()
    {
        TLoaded l;
        const QByteArray label = Le16(3) + QByteArray("\0abc", 4);
        LoadBook(l, Book(Rec(0x0204, Cell(0, 0, 15) + label) + Rec(0x0204, Cell(1, 0, 15) + label)));
        QCOMPARE(l.book.Sheets().SST().Count(), 1);
        QCOMPARE(l.book.Sheets().SST().RefCount(0), 2u);
        QCOMPARE(l.book.Sheets().SST().Total(), 2u);
    }

    // Each row is a whole file and the exact error message its load must raise.
    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        QTest::newRow("BOF missing") << Compound({{"Workbook", Rec(0x0203, QByteArray(14, '\0'))}}).Data << QString(MsgBofMissing);
        QTest::newRow("BOF too long") << Compound({{"Workbook", Rec(0x0809, QByteArray(300, '\0'))}}).Data << QString(MsgInvalidBofSize);
        // The record after the code page, number 2, stops the load as password protected.
        QTest::newRow("encrypted") << Compound({{"Workbook", Bof8(5) + Rec(0x0042, Le16(1200)) + Rec(0x002F, QByteArray(54, '\0')) + Eof}}).Data
                                   << ReadError(2, MsgPasswordProtected);
        QTest::newRow("shared string out of range") << Compound({{"Workbook", Book(LabelSst(0, 0, 5), Sst({Str8("a", false)}, 1))}}).Data
                                                    << ReadError(21, "SST index out of range (5:1)");
        QTest::newRow("record shorter than its fields") << Compound({{"Workbook", Book(Rec(0x0203, Cell(0, 0, 15) + "ab"))}}).Data
                                                        << ReadError(20, "Record 0x0203 is too short for its data");
        QTest::newRow("label longer than its record") << Compound({{"Workbook", Book(Rec(0x0204, Cell(0, 0, 15) + Le16(5000) + QByteArray("\0ab", 3)))}}).Data
                                                      << ReadError(20, "Record 0x0204 is too short for its data");
        QTest::newRow("label longer than its CONTINUE") << Compound({{"Workbook", Book(Rec(0x0204, Cell(0, 0, 15) + Le16(9) + QByteArray("\0ab", 3)) + Rec(0x003C, QByteArray("\0cd", 3)))}}).Data
                                                        << ReadError(20, "Record 0x0204 is too short for its data");
        // A cell before any sheet substream reports list index -1.
        QTest::newRow("cell in the globals") << Compound({{"Workbook", Bof8(5) + Number(0, 0, 0, 1) + Eof}}).Data
                                             << ReadError(1, "List index out of bounds (-1)");
        // A BIFF4 stream whose first BOF has another substream kind (0x0100): the second BOF,
        // record 1, fails with list index 0.
        QTest::newRow("BIFF4 workbook") << QByteArray(Rec(0x0409, Le16(0x0400) + Le16(0x0100) + Le16(0)) + Rec(0x0409, Le16(0x0400) + Le16(0x0010) + Le16(0)) + Eof)
                                        << ReadError(1, "List index out of bounds (0)");
    }
    // Only the message is compared, so both text and record number must match.
    void readErrors()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        TLoaded l;
        Load(l, file);
        QCOMPARE(l.error, error);
    }

    // A read that fails keeps the cells read before, cells out of order in their places too.
    void failedReadKeepsCellsInPlace()
    {
        // Row 1 comes before row 0, so two cells are out of order when record 23 fails.
        TLoaded l;
        LoadBook(l, Book(Number(1, 0, 15, 4) + Number(0, 2, 15, 3) + Number(0, 1, 15, 2) + Rec(0x0203, Cell(2, 0, 15) + "ab")));
        QCOMPARE(l.error, ReadError(23, "Record 0x0203 is too short for its data"));
        TSheet& s = l.book.SheetByIndex(0);
        QCOMPARE(s.CellText(2, 0), QStringLiteral("3"));
        QCOMPARE(s.CellText(1, 0), QStringLiteral("2"));
        QCOMPARE(s.CellText(0, 1), QStringLiteral("4"));
        QVERIFY(!s.FindCell(0, 2));
    }

    // The globals list a chart (kind 2) and worksheets A, B and C. Only worksheets become sheets,
    // in the order they are listed.
    void sheetsAndCharts()
    {
        QByteArray g = Bof8(0x0005);
        for (int i = 0; i < 16; ++i)
            g += Xf8(0);
        // A sheet entry: a 32-bit stream offset, a visibility byte, the kind byte, a length byte,
        // an 8-bit flag byte and then the name.
        const auto bound = [](const char* name, int kind) {
            return Rec(0x0085, Le32(0) + QByteArray(1, '\0') + QByteArray(1, char(kind)) + QByteArray(1, char(strlen(name))) + QByteArray(1, '\0') + name);
        };
        g += bound("Chart", 2) + bound("A", 0) + bound("B", 0) + bound("C", 0) + Eof;
        // The chart substream comes first in the body, and its cell must not land in sheet A.
        const QByteArray chart = Bof8(0x0020) + Number(0, 0, 15, 99) + Eof;
        QByteArray body = chart;
        const QList<QByteArray> rows = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            body += Bof8(0x0010) + Number(0, 0, 15, i + 1);
            // The embedded chart's 77 must not replace sheet A's cell at (0,0).
            if (i == 0) // a chart inside a worksheet stays with it
                body += Bof8(0x0020) + Number(0, 0, 15, 77) + Eof;
            body += Rec(0x0208, Le16(0) + Le16(0) + Le16(1) + Le16(255) + Le32(0) + Le16(0) + Le16(15)) + Eof;
        }
        TLoaded l;
        // A fourth worksheet substream, with no entry in the globals, must not add a sheet. The
        // count stays 3.
        LoadBook(l, g + body + Bof8(0x0010) + Number(0, 0, 15, 9) + Eof);
        QCOMPARE(l.error, QString());
        QCOMPARE(l.book.Sheets().Count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(l.book.SheetByIndex(i).Name(), QString(rows[i]));
            QCOMPARE(l.book.SheetByIndex(i).CellText(0, 0), QString::number(i + 1));
            QCOMPARE(l.book.SheetByIndex(i).RowRecordCount(), 1);
        }
        QCOMPARE(l.book.Version(), xvExcel97);
    }

    // RowRecordCount counts ROW records only. LastCellRow follows the cells, so with or without
    // ROW records it is 10.
    void rowRecordCount()
    {
        QByteArray withRows, cells;
        for (int r = 0; r <= 10; ++r) {
            withRows += Rec(0x0208, Le16(r) + Le16(0) + Le16(1) + Le16(255) + Le32(0) + Le16(0) + Le16(15));
            cells += Number(r, 0, 15, r);
        }
        TLoaded a, b;
        LoadBook(a, Book(withRows + cells));
        LoadBook(b, Book(cells));
        QCOMPARE(a.book.SheetByIndex(0).RowRecordCount(), 11);
        QCOMPARE(b.book.SheetByIndex(0).RowRecordCount(), 0);
        QCOMPARE(b.book.SheetByIndex(0).CellText(0, 10), QStringLiteral("10"));
        // The last row that holds a cell, however many ROW records the file has.
        QCOMPARE(a.book.SheetByIndex(0).LastCellRow(), 10);
        QCOMPARE(b.book.SheetByIndex(0).LastCellRow(), 10);
    }

    void numberFormatsOfTheFile()
    {
        // Index 5 replaces a built-in format with a currency mask. Indices 164 and 165 are new,
        // and the three XFs become 16, 17 and 18.
        const QByteArray globals = Rec(0x041E, Le16(164) + Str8("0.000", false)) + Rec(0x041E, Le16(5) + Str8(QStringLiteral("¥#,##0"), true))
            + Rec(0x041E, Le16(165) + Str8("General", false)) + Xf8(164) + Xf8(5) + Xf8(165);
        TLoaded l;
        LoadBook(l, Book(Number(0, 0, 16, 2.5) + Number(0, 1, 17, 1234) + Number(0, 2, 18, 7.25), globals));
        QCOMPARE(l.error, QString());
        const TCellFormats& f = l.book.Formats();
        QCOMPARE(f.Count(), 19);
        // The count runs to the highest index plus one (165 + 1). Indices 50 to 163 are empty
        // fillers.
        QCOMPARE(f.NumberFormatCount(), 166);
        QCOMPARE(f.NumberFormatString(50), QString());
        QCOMPARE(f.NumberFormatString(163), QString());
        QCOMPARE(f.NumberFormatString(164), QStringLiteral("0.000"));
        // "General" is stored as "@", and the 7.25 cell below still shows as plain General.
        QCOMPARE(f.NumberFormatString(165), QStringLiteral("@"));
        QCOMPARE(l.book.SheetByIndex(0).CellText(0, 0), QStringLiteral("2.500"));
        QCOMPARE(l.book.SheetByIndex(0).CellText(1, 0), QStringLiteral("¥1,234"));
        QCOMPARE(l.book.SheetByIndex(0).CellText(2, 0), QStringLiteral("7.25"));
    }

    void biff4FormatsAndXfCount()
    {
        // Without FORMAT records the XF's format byte names a built-in format directly.
        const QByteArray file = Rec(0x0409, Le16(0x0400) + Le16(0x0010) + Le16(0)) + Rec(0x0443, QByteArray("\0\2", 2) + QByteArray(10, '\0'))
            + Rec(0x0443, QByteArray("\0\x0e", 2) + QByteArray(10, '\0')) + Number(0, 0, 0, 2.5) + Number(0, 1, 1, 45356) + Eof;
        TLoaded l;
        Load(l, file);
        QCOMPARE(l.error, QString());
        QCOMPARE(l.book.Version(), xvExcel40);
        // Two BIFF4 XF records give two formats. Their second bytes, 2 and 0x0e, are built-in
        // format indices used directly: "0.00" and the short date.
        QCOMPARE(l.book.Formats().Count(), 2);
        QCOMPARE(l.book.SheetByIndex(0).CellText(0, 0), QStringLiteral("2.50"));
        QCOMPARE(l.book.SheetByIndex(0).CellText(1, 0), QStringLiteral("2024-03-05"));
    }

    void dateSystemIsKeptNotApplied()
    {
        // Record 0x0022 with 1 sets Date1904. The XFs at 16 and 17 use the short date and the
        // file's "yyyy".
        const QByteArray globals = Rec(0x0022, Le16(1)) + Rec(0x041E, Le16(164) + Str8("yyyy", false)) + Xf8(14) + Xf8(164);
        TLoaded l;
        LoadBook(l, Book(Number(0, 0, 16, 45356) + Number(0, 1, 17, 45356), globals));
        // The flag is kept, yet 45356 still shows its 1900-system date.
        QVERIFY(l.book.Date1904);
        QCOMPARE(l.book.SheetByIndex(0).CellText(0, 0), QStringLiteral("2024-03-05"));
        QCOMPARE(l.book.SheetByIndex(0).CellText(1, 0), QStringLiteral("2024"));
    }

    // A 300-character header and footer each raise one notice, and the 10-character footer raises
    // none. The cell after them is still read.
    void longHeaderAndFooterNoticeTheUser()
    {
        const QByteArray longText = Le16(300) + QByteArray(1, '\0') + QByteArray(300, 'h');
        const QByteArray shortText = Le16(10) + QByteArray(1, '\0') + QByteArray(10, 'h');
        const QByteArray file = Compound({{"Workbook", Book(Rec(0x0014, longText) + Rec(0x0015, shortText) + Rec(0x0015, longText) + Number(0, 0, 15, 1))}}).Data;
        TLoaded l;
        Load(l, file);
        QCOMPARE(l.notices, (QStringList{MsgHeaderTooLong, MsgFooterTooLong}));
        QCOMPARE(l.book.SheetByIndex(0).CellText(0, 0), QStringLiteral("1"));

        // Without a handler of its own the component shows them through the message dialogs.
        ScriptedDialogs dialogs;
        // With ScriptedDialogs in place, the same two texts go to the message dialogs because no
        // handler is set.
        QTemporaryDir dir;
        TWorkbook book;
        book.SetFilename(WriteFile(dir, "h.xls", file));
        book.LoadWorkbook();
        QCOMPARE(dialogs.texts(), (QStringList{MsgHeaderTooLong, MsgFooterTooLong}));
    }

    // A workbook many times larger than the piece of the file held at a time, with more cells
    // than one piece of the cell store holds: records, the shared strings, a formula's STRING
    // record read ahead and texts going on in CONTINUE records fall across every border of it,
    // with the stream's sectors in order or not.
    void workbookLargerThanTheReadWindow_data()
    {
        QTest::addColumn<bool>("scattered");
        QTest::newRow("sectors in order") << false;
        QTest::newRow("sectors scattered") << true;
    }
    void workbookLargerThanTheReadWindow()
    {
        QFETCH(bool, scattered);
        // kRows rows of six cells each put more cells in the store than one piece holds.
        constexpr int kRows = 24000; // more cells than one piece of the cell store holds
        const auto shared = [](int r) { return QStringLiteral("共享%1").arg(r); };
        const auto result = [](int r) { return QStringLiteral("result %1").arg(r * 7); };
        const auto label = [](int r) { return QString(r % 97 + 1, QLatin1Char('a' + r % 26)); };
        // Strings are packed so that no piece passes 8000 bytes. Each new piece becomes a CONTINUE
        // record, and no string is split.
        QList<QByteArray> sst{QByteArray()};
        for (int r = 0; r < kRows; ++r) {
            const QByteArray str = Str8(shared(r), true);
            if (sst.last().size() + str.size() > 8000)
                sst.append(QByteArray());
            sst.last() += str;
        }
        const QByteArray tokens = Le16(3) + QByteArray("\x1e\x05\x00", 3);
        QByteArray sheet;
        for (int r = 0; r < kRows; ++r) {
            sheet += LabelSst(r, 0, quint32(r));
            sheet += Rec(0x0006, Cell(r, 1, 15) + QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + Le16(0) + Le32(0) + tokens)
                   + Rec(0x0207, Str8(result(r), false));
            // The label's last character goes on in a CONTINUE record.
            const QByteArray chars = label(r).toLatin1();
            // The count is the full length, the LABEL holds every character but the last, and the
            // CONTINUE holds an option byte plus that last character. A one-character label leaves
            // the LABEL with no characters.
            sheet += Rec(0x0204, Cell(r, 2, 15) + Le16(int(chars.size())) + '\0' + chars.chopped(1)) + Rec(0x003C, '\0' + chars.right(1));
            sheet += Number(r, 3, 15, r + 0.5);
            // An array formula and a shared one: their results are taken after the records that
            // follow them are read.
            const QByteArray refer = Le16(5) + QByteArray("\x01\0\0\0\0", 5);
            // Each formula's result is its cached double: r*2 for the array formula and r*3 for
            // the shared one. The record after each one is read before the result is stored.
            sheet += Rec(0x0006, Cell(r, 4, 15) + LeDouble(r * 2) + Le16(0) + Le32(0) + refer) + Rec(0x0221, QByteArray(14, '\0'));
            sheet += Rec(0x0006, Cell(r, 5, 15) + LeDouble(r * 3) + Le16(0x0008) + Le32(0) + refer)
                   + Rec(0x04BC, Le16(r) + Le16(r) + QByteArray("\5\5", 2) + Le16(0) + tokens);
        }
        // The SST record holds its first piece; the CONTINUE records the rest.
        QByteArray table = Rec(0x00FC, Le32(kRows) + Le32(kRows) + sst[0]);
        for (qsizetype i = 1; i < sst.size(); ++i)
            table += Rec(0x003C, sst[i]);
        TLoaded l;
        // The extra arguments to Compound control the sector layout. scattered stores the stream's
        // sectors out of order.
        Load(l, Compound({{QStringLiteral("Workbook"), Book(sheet, table)}}, 9, scattered).Data);
        QCOMPARE(l.error, QString());
        TSheet& s = l.book.SheetByIndex(0);
        // Every row is checked, so a text broken across any border of a window or piece would
        // fail.
        for (int r = 0; r < kRows; ++r) {
            QCOMPARE(s.CellText(0, r), shared(r));
            QCOMPARE(s.CellText(1, r), result(r));
            QCOMPARE(s.CellText(2, r), label(r));
            QCOMPARE(s.CellText(3, r), QString::number(r + 0.5));
            QCOMPARE(s.CellText(4, r), QString::number(r * 2));
            QCOMPARE(s.CellText(5, r), QString::number(r * 3));
        }
    }

    // A second load on the same TWorkbook must drop the first file's cells and formats, not add to
    // them.
    void reloadReplacesEverything()
    {
        TLoaded l;
        LoadBook(l, Book(Number(0, 0, 15, 1) + Number(3, 3, 15, 2)));
        const QString second = WriteFile(l.dir, "second.xls", Compound({{"Workbook", Book(Number(0, 0, 15, 5))}}).Data);
        l.book.SetFilename(second);
        l.book.LoadWorkbook();
        QCOMPARE(l.book.SheetByIndex(0).CellText(0, 0), QStringLiteral("5"));
        QCOMPARE(l.book.SheetByIndex(0).CellText(3, 3), QString());
        // Still 16, so the first file's 16 XFs were not kept next to the second's.
        QCOMPARE(l.book.Formats().Count(), 16);
    }
};

// A test main that runs without a GUI application.
QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
