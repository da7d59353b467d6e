/*
 * Tests the writer of the old binary spreadsheet format, and the export built on it, by reading
 * each file back as a plain run of records. Records splits a file into opcode and data pairs, and
 * Word, Double, CellHead and Counted build the expected little-endian bytes, so most tests compare
 * record by record. The tests cover the fixed prologue, how each kind of value becomes an integer,
 * number or label record, and how long text is cut at a whole GBK character. They also cover the
 * row and column limits, failures that must leave no file behind, the dialogs of the export
 * through ScriptedDialogs, a read-back by xlrd, and a table built from a query. Titles take sheet
 * row 0, so data row r lands in sheet row r + 1, right after the PrologueRecords records.
 */
#include "common/Gbk.h"
#include "common/XlsExport.h"
#include "common/XlsWriter.h"

#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "data/dbware.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace lanhe;

namespace {

// One record of the file: its 16-bit opcode and the bytes its length field covered, without the
// four-byte header.
struct Record
{
    quint16 opcode;
    QByteArray data;
};

// Splits a file into records; empty when a length runs past the end.
std::vector<Record> Records(const QByteArray& file)
{
    std::vector<Record> out;
    qsizetype i = 0;
    // Each record is a two-byte opcode and a two-byte length, both little-endian, followed by that
    // many data bytes.
    while (i + 4 <= file.size()) {
        const auto* p = reinterpret_cast<const uchar*>(file.constData() + i);
        const quint16 opcode = qFromLittleEndian<quint16>(p);
        const quint16 length = qFromLittleEndian<quint16>(p + 2);
        // A length that runs past the end gives an empty vector, so the test's size check fails
        // instead of reading beyond the file.
        if (i + 4 + length > file.size())
            return {};
        out.push_back({opcode, file.mid(i + 4, length)});
        i += 4 + length;
    }
    // Stray bytes too few for a header also make the file malformed: with 3 bytes left over, the
    // loop stops 3 short of the size and the result is empty.
    if (i != file.size())
        return {};
    return out;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which Records turns into no records at
    // all.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Word(quint16 v)
{
    // Every field in the file is little-endian, so Word(0x0010) gives the bytes 10 00.
    const quint16 le = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&le), 2);
}

QByteArray Double(double v)
{
    quint64 bits;
    // memcpy takes the IEEE bits of the double without breaking aliasing rules, so 1.5 comes out
    // as 00 00 00 00 00 00 F8 3F.
    std::memcpy(&bits, &v, 8);
    const quint64 le = qToLittleEndian(bits);
    return QByteArray(reinterpret_cast<const char*>(&le), 8);
}

// Row, column and the three attribute bytes that begin every cell.
QByteArray CellHead(quint16 row, quint16 column)
{
    // Seven bytes in all. They are zero only while no cell protection, font format or style is
    // set, as cellAttributes shows.
    return Word(row) + Word(column) + QByteArray(3, '\0');
}

QByteArray Counted(const QByteArray& text)
{
    // The length takes a single byte, which is why label text is cut to 255 bytes. An empty text
    // gives just the byte 0.
    return char(text.size()) + text;
}

// Records before the first cell of an export: BOF, code page, font, format count, 21 built-in
// formats, the cell format and the export's own date-time format.
constexpr size_t PrologueRecords = 27;

TXlsTable Table(std::vector<TXlsColumn> columns, std::vector<std::vector<TXlsCell>> rows)
{
    // Each column is written as {title, visible}, and the rows may hold fewer cells than there are
    // columns.
    return TXlsTable{std::move(columns), std::move(rows)};
}

TXlsTable RowsOfOne(int rowCount)
{
    // One visible column and rowCount rows, each holding the integer 1. The tests that use it care
    // about the number of rows or about failure, not about content.
    return Table({{QStringLiteral("户号"), true}},
                 std::vector<std::vector<TXlsCell>>(rowCount, {TXlsCell(1)}));
}

} // namespace

// Each slot writes into its own QTemporaryDir, so files never collide and are removed when the
// slot ends.
class XlsWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void prologueAndEof();
    void tinyTableBytes();
    void mixedTableExactBytes();
    void cellRecords_data();
    void cellRecords();
    void labelsKeepTheirOrder();
    void recordsAcrossWriteBuffers();
    void textCutAtWholeCharacter_data();
    void textCutAtWholeCharacter();
    void cellAttributes();
    void limits_data();
    void limits();
    void unwritablePath_data();
    void unwritablePath();
    void failedWriteLeavesNoFile();
    void existingFileReplaced();
    void exportDialogs();
    void exportRefusedOrFailed_data();
    void exportRefusedOrFailed();
    void exportNothingToDo();
    void readBackByAnotherReader();
    void tableFromQuery();
};

void XlsWriterTest::prologueAndEof()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.xls"));
    // The handle must report no failure before anything is written through it.
    const XlsHandle file = XlsCreateFile(path);
    QVERIFY(!file->Failed());
    QVERIFY(XlsCloseFile(*file));

    const auto recs = Records(ReadAll(path));
    // A file created and closed directly holds 27 records: the 26 prologue records, then EOF.
    // WriteXlsTable adds its own date-time format at index 26, which is why PrologueRecords is
    // also 27.
    QCOMPARE(recs.size(), size_t(1 + 1 + 1 + 1 + 21 + 1 + 1));
    QCOMPARE(recs[0].opcode, quint16(0x0009));
    QCOMPARE(recs[0].data, Word(5) + Word(0x0010));
    QCOMPARE(recs[1].opcode, quint16(0x0042));
    // 936 is the code page of GBK, the encoding of every label and of the font name.
    QCOMPARE(recs[1].data, Word(936));
    // The one font (10 points, plain, 宋体 in GBK) and, after the formats, the one cell format
    // XF 0 that every cell names: font 0, format 0, unlocked, general alignment.
    QCOMPARE(recs[2].opcode, quint16(0x0031));
    // The font name is a counted GBK string, so two characters give a length byte of 4.
    QCOMPARE(recs[2].data, Word(200) + Word(0) + Counted("\xCB\xCE\xCC\xE5"));
    // The cell format follows the 21 formats, at index 4 + 21 = 25, and carries four zero data
    // bytes.
    QCOMPARE(recs[25].opcode, quint16(0x0043));
    QCOMPARE(recs[25].data, QByteArray(4, '\0'));
    QCOMPARE(recs[3].opcode, quint16(0x001F));
    QCOMPARE(recs[3].data, Word(21));

    // Each entry pairs the expected length byte with the text. The raw literals keep every
    // character exactly as written.
    const std::vector<std::pair<int, QByteArray>> formats = {
        {7, "General"}, {1, "0"}, {4, "0.00"}, {5, "#,##0"}, {8, "#,##0.00"},
        {29, R"(/"$/"#,##0_);//(/"$/"#,##0//))"},
        {34, R"(/"$/"#,##0_);[Red]//(/"$/"#,##0//))"},
        {35, R"(/"$/"#,##0.00_);//(/"$/"#,##0.00//))"},
        {40, R"(/"$/"#,##0.00_);[Red]//(/"$/"#,##0.00//))"},
        {2, "0%"}, {5, "0.00%"}, {8, "0.00E+00"}, {6, "m/d/yy"}, {12, "d//-mmm//-yy"},
        {7, "d//-mmm"}, {8, "mmm//-yy"}, {12, "h:mm// AM/PM"}, {15, "h:mm:ss// AM/PM"},
        {4, "h:mm"}, {7, "h:mm:ss"}, {13, "m/d/yy// h:mm"},
    };
    for (size_t i = 0; i < formats.size(); ++i) {
        // Formats start at index 4, right after the format count.
        const Record& r = recs[4 + i];
        QCOMPARE(r.opcode, quint16(0x001E));
        // This checks the table itself: the listed length must match the string, for example 7 for
        // "General".
        QCOMPARE(formats[i].second.size(), formats[i].first);
        QCOMPARE(r.data, Counted(formats[i].second));
    }
    // EOF has opcode 0x000A and no data.
    QCOMPARE(recs.back().opcode, quint16(0x000A));
    QVERIFY(recs.back().data.isEmpty());
}

// Three columns, the middle one hidden: titles in row 0, cells in columns 0 and 2 only.
void XlsWriterTest::tinyTableBytes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tiny.xls"));
    // The hidden middle column still has a cell in each row, but neither its title nor its cells
    // produce records.
    const TXlsTable table = Table({{QStringLiteral("户名"), true}, {QStringLiteral("备注"), false}, {QStringLiteral("水价"), true}},
                                  {{QStringLiteral("张三"), QStringLiteral("x"), 1.5}, {7, QStringLiteral("y"), 70000}});
    QCOMPARE(WriteXlsTable(path, table), QString());

    const auto recs = Records(ReadAll(path));
    // 27 prologue records, 2 titles, 4 cells (two rows times two visible columns) and EOF.
    QCOMPARE(recs.size(), PrologueRecords + 2 + 4 + 1);
    // Index 26 is the date-time format that only WriteXlsTable writes.
    QCOMPARE(recs[26].opcode, quint16(0x001E));
    QCOMPARE(recs[26].data, Counted("yyyy-mm-dd hh:mm:ss"));

    // Cells come row by row, left to right, and each keeps its own column index: the third column
    // stays 2 even with column 1 hidden. 7 fits the two-byte integer record 0x0002, while 70000
    // and 1.5 become number records 0x0003.
    const std::vector<Record> expected = {
        {0x0004, CellHead(0, 0) + Counted(ToGbk(u"户名"))},
        {0x0004, CellHead(0, 2) + Counted(ToGbk(u"水价"))},
        {0x0004, CellHead(1, 0) + Counted("\xD5\xC5\xC8\xFD")},   // 张三 in GBK
        {0x0003, CellHead(1, 2) + Double(1.5)},
        {0x0002, CellHead(2, 0) + Word(7)},
        {0x0003, CellHead(2, 2) + Double(70000)},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        QCOMPARE(recs[PrologueRecords + i].opcode, expected[i].opcode);
        QCOMPARE(recs[PrologueRecords + i].data, expected[i].data);
    }
    QCOMPARE(recs.back().opcode, quint16(0x000A));
}

// Every cell kind side by side, pinned byte for byte: the whole file must never change.
void XlsWriterTest::mixedTableExactBytes()
{
    // The rows mix null QVariants, an empty TXlsCell, 64-bit and unsigned values, a date, a
    // date-time, a float, a boolean and texts over 255 bytes. The third row has only eight cells
    // for the eleven columns.
    const TXlsTable table = Table(
        {{QStringLiteral("户号"), true}, {QStringLiteral("序号"), true}, {QStringLiteral("面积"), true},
         {QStringLiteral("备注"), true}, {QStringLiteral("表底"), true}, {QStringLiteral("损耗"), true},
         {QStringLiteral("户名"), true}, {QStringLiteral("地址"), true}, {QStringLiteral("隐"), false},
         {QStringLiteral("日期"), true}, {QStringLiteral("其他"), true}},
        {{QStringLiteral("0101"), 12, 1.5, QVariant(), qlonglong(5000000000), -7, QStringLiteral("张三丰"),
          u'a' + QString(140, u'费'), QStringLiteral("x"), QDate(2026, 3, 4), true},
         {QString(), 65535, -0.25, QStringLiteral("水费"), qulonglong(70000), QVariant(short(-1)), TXlsCell(),
          QString(300, u'z'), 3, QDateTime(QDate(2026, 3, 4), QTime(7, 5, 6)), QVariant(float(2.5))},
         {QStringLiteral("end"), QVariant(quint16(9)), 1e300, QString(QChar::Null), qlonglong(-5000000000),
          QVariant(uint(65536)), QStringLiteral("岚禾€"), QStringLiteral("x")}});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mixed.xls"));
    QCOMPARE(WriteXlsTable(path, table), QString());
    // The expected file written as hex. Comparing hex forms shows a mismatch as readable text, and
    // any intended change to the output means updating this text.
    const QByteArray golden = QByteArray::fromHex(
        "0900040005001000"
        "42000200a803"
        "31000900c800000004cbcecce5"
        "1f0002001500"
        "1e0008000747656e6572616c"
        "1e0002000130"
        "1e00050004302e3030"
        "1e00060005232c232330"
        "1e00090008232c2323302e3030"
        "1e001e001d2f22242f22232c2323305f293b2f2f282f22242f22232c2323302f2f29"
        "1e002300222f22242f22232c2323305f293b5b5265645d2f2f282f22242f22232c2323302f2f29"
        "1e002400232f22242f22232c2323302e30305f293b2f2f282f22242f22232c2323302e30302f2f29"
        "1e002900282f22242f22232c2323302e30305f293b5b5265645d2f2f282f22242f22232c2323302e30302f2f29"
        "1e000300023025"
        "1e00060005302e303025"
        "1e00090008302e3030452b3030"
        "1e000700066d2f642f7979"
        "1e000d000c642f2f2d6d6d6d2f2f2d7979"
        "1e00080007642f2f2d6d6d6d"
        "1e000900086d6d6d2f2f2d7979"
        "1e000d000c683a6d6d2f2f20414d2f504d"
        "1e0010000f683a6d6d3a73732f2f20414d2f504d"
        "1e00050004683a6d6d"
        "1e00080007683a6d6d3a7373"
        "1e000e000d6d2f642f79792f2f20683a6d6d"
        "4300040000000000"
        "1e00140013797979792d6d6d2d64642068683a6d6d3a7373"
        "04000c000000000000000004bba7bac5"
        "04000c000000010000000004d0f2bac5"
        "04000c000000020000000004c3e6bbfd"
        "04000c000000030000000004b1b8d7a2"
        "04000c000000040000000004b1edb5d7"
        "04000c000000050000000004cbf0bac4"
        "04000c000000060000000004bba7c3fb"
        "04000c000000070000000004b5d8d6b7"
        "04000c000000090000000004c8d5c6da"
        "04000c0000000a0000000004c6e4cbfb"
        "04000c00010000000000000430313031"
        "02000900010001000000000c00"
        "03000f0001000200000000000000000000f83f"
        "040008000100030000000000"
        "03000f0001000400000000000000205fa0f241"
        "03000f00010005000000000000000000001cc0"
        "04000e000100060000000006d5c5c8fdb7e1"
        "0400070101000700000000ff61b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7"
        "d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7"
        "d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7"
        "d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7"
        "d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7"
        "d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1b7d1"
        "04001200010009000000000a323032362d30332d3034"
        "04000c0001000a000000000454727565"
        "040008000200000000000000"
        "0200090002000100000000ffff"
        "03000f0002000200000000000000000000d0bf"
        "04000c000200030000000004cbaeb7d1"
        "03000f0002000400000000000000000017f140"
        "03000f0002000500000000000000000000f0bf"
        "0400070102000700000000ff7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a"
        "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a"
        "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a"
        "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a"
        "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a"
        "7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a7a"
        "04001a000200090000000012323032362d30332d303420373a30353a3036"
        "03000f0002000a000000000000000000000440"
        "04000b000300000000000003656e64"
        "02000900030001000000000900"
        "03000f00030002000000009c7500883ce4377e"
        "04000900030003000000000100"
        "03000f0003000400000000000000205fa0f2c1"
        "03000f0003000500000000000000000000f040"
        "04000d000300060000000005e1b0bacc80"
        "04000900030007000000000178"
        "0a000000");
    QCOMPARE(ReadAll(path).toHex(), golden.toHex());
}

void XlsWriterTest::cellRecords_data()
{
    // hasValue false builds an empty TXlsCell, the case the last row calls an unreadable field.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<int>("opcode");   // 0: no cell
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("two Chinese characters") << QVariant(QStringLiteral("张三")) << true << 4
                                            << CellHead(1, 0) + Counted("\xD5\xC5\xC8\xFD");
    // Damaged text: half of a character pair is a character GBK lacks, as is U+FFFD.
    QTest::newRow("first half of a pair alone") << QVariant(QStringLiteral("甲") + QChar(0xD800) + QStringLiteral("乙"))
                                                << true << 4 << CellHead(1, 0) + Counted("\xBC\xD7?\xD2\xD2");
    // A lone second half is replaced by '?' just like a lone first half.
    QTest::newRow("second half of a pair alone") << QVariant(QChar(0xDC00) + QStringLiteral("乙")) << true << 4
                                                 << CellHead(1, 0) + Counted("?\xD2\xD2");
    // A whole pair that GBK lacks becomes a single '?', not two.
    QTest::newRow("whole pair GBK lacks") << QVariant(QString::fromUcs4(U"a\U0001F600b")) << true << 4
                                          << CellHead(1, 0) + Counted("a?b");
    // Only integers from 0 to 65535 use the two-byte integer record.
    QTest::newRow("integer 0") << QVariant(0) << true << 2 << CellHead(1, 0) + Word(0);
    QTest::newRow("integer 65535") << QVariant(65535) << true << 2 << CellHead(1, 0) + Word(65535);
    // Anything outside that range, 65536 or -1 included, becomes a double number record.
    QTest::newRow("integer 65536") << QVariant(65536) << true << 3 << CellHead(1, 0) + Double(65536);
    QTest::newRow("negative integer") << QVariant(-1) << true << 3 << CellHead(1, 0) + Double(-1);
    QTest::newRow("large integer") << QVariant(qlonglong(5000000000)) << true << 3
                                   << CellHead(1, 0) + Double(5000000000.0);
    // Unsigned 64-bit values follow the same range rule. 2^63 still converts to a double exactly.
    QTest::newRow("small unsigned 64") << QVariant(qulonglong(12)) << true << 2 << CellHead(1, 0) + Word(12);
    QTest::newRow("huge unsigned 64") << QVariant(qulonglong(0x8000000000000000ULL)) << true << 3
                                      << CellHead(1, 0) + Double(9223372036854775808.0);
    QTest::newRow("double") << QVariant(1.5) << true << 3 << CellHead(1, 0) + Double(1.5);
    // A double stays a number record even when it is integral; only integer types get the two-byte
    // form.
    QTest::newRow("integral double") << QVariant(3.0) << true << 3 << CellHead(1, 0) + Double(3.0);
    // A null value writes an empty label with length byte 0, while an empty TXlsCell writes
    // nothing.
    QTest::newRow("null") << QVariant() << true << 4 << CellHead(1, 0) + Counted("");
    // Digits held as text stay a label, so leading zeros survive.
    QTest::newRow("digits as text") << QVariant(QStringLiteral("007")) << true << 4 << CellHead(1, 0) + Counted("007");
    QTest::newRow("date") << QVariant(QDate(2026, 1, 5)) << true << 4 << CellHead(1, 0) + Counted("2026-01-05");
    // Dates and date-times are written as text. The hour has no leading zero, so 8:03:09 stays as
    // it is.
    QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 5), QTime(8, 3, 9))) << true << 4
                                   << CellHead(1, 0) + Counted("2026-01-05 8:03:09");
    // A time of exactly midnight drops the time part and leaves only the date.
    QTest::newRow("date and midnight") << QVariant(QDateTime(QDate(2026, 1, 5), QTime(0, 0))) << true << 4
                                       << CellHead(1, 0) + Counted("2026-01-05");
    // A boolean becomes the text True.
    QTest::newRow("boolean") << QVariant(true) << true << 4 << CellHead(1, 0) + Counted("True");
    QTest::newRow("unreadable field") << QVariant() << false << 0 << QByteArray();
}

void XlsWriterTest::cellRecords()
{
    QFETCH(QVariant, value);
    QFETCH(bool, hasValue);
    QFETCH(int, opcode);
    QFETCH(QByteArray, data);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cell.xls"));
    const TXlsCell cell = hasValue ? TXlsCell(value) : TXlsCell();
    QCOMPARE(WriteXlsTable(path, Table({{QStringLiteral("列"), true}}, {{cell}})), QString());

    const auto recs = Records(ReadAll(path));
    // Record PrologueRecords is the title, so the one cell, when there is one, sits right after
    // it.
    const size_t cells = recs.size() - PrologueRecords - 1 - 1;   // less the title and EOF
    if (opcode == 0) {
        QCOMPARE(cells, size_t(0));
        return;
    }
    QCOMPARE(cells, size_t(1));
    QCOMPARE(recs[PrologueRecords + 1].opcode, quint16(opcode));
    QCOMPARE(recs[PrologueRecords + 1].data, data);
}

// Each label gets exactly its own bytes, a text holding a NUL and an empty one included.
void XlsWriterTest::labelsKeepTheirOrder()
{
    // The NUL in the middle must come out as a zero byte and must not end the text.
    const QString withNul = QStringLiteral("甲") + QChar::Null + QStringLiteral("乙");
    const std::vector<TXlsCell> row = {QStringLiteral("水费"), QString(), withNul, 5, QStringLiteral("电"),
                                       QVariant(), QString(300, u'费'), QStringLiteral("end")};
    TXlsTable table;
    // Eight visible columns share one title, and the same row is written twice.
    table.columns.assign(row.size(), {QStringLiteral("项"), true});
    table.rows = {row, row};

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("order.xls"));
    QCOMPARE(WriteXlsTable(path, table), QString());
    const auto recs = Records(ReadAll(path));
    // Every sheet row, the title row included, holds eight cells: 3 × 8 plus the prologue and EOF.
    QCOMPARE(recs.size(), PrologueRecords + 3 * row.size() + 1);
    for (quint16 r = 1; r <= 2; ++r) {
        for (quint16 c = 0; c < row.size(); ++c) {
            // Sheet row r starts at PrologueRecords + r × 8, because row 0 holds the titles.
            const Record& cell = recs[PrologueRecords + r * row.size() + c];
            // Column 3 holds 5, an integer record rather than a label.
            if (c == 3) {
                QCOMPARE(cell.data, CellHead(r, c) + Word(5));
                continue;
            }
            QCOMPARE(cell.opcode, quint16(0x0004));
            // This uses the writer's own conversion, so it checks the placement and order of the
            // labels rather than their encoding. QVariant() and QString() both give an empty
            // label.
            QCOMPARE(cell.data, CellHead(r, c) + Counted(XlsTextBytes(row[c]->toString())));
        }
    }
    // Row 1, column 2, checked against literal bytes. A text cut at its NUL would fail here even
    // if XlsTextBytes cut it the same way.
    QCOMPARE(recs[PrologueRecords + row.size() + 2].data, CellHead(1, 2) + Counted(QByteArray("\xBC\xD7\0\xD2\xD2", 5)));   // 甲 NUL 乙
}

// A file many times the size of the writer's buffer: records of every length, cut labels
// included, end wherever a buffer does, and each must come out whole.
void XlsWriterTest::recordsAcrossWriteBuffers()
{
    constexpr int Rows = 3000;
    TXlsTable table;
    table.columns.assign(3, {QStringLiteral("项"), true});
    for (int r = 0; r < Rows; ++r)
        table.rows.push_back({QString(r % 150, u'费') + QString::number(r), r, r + 0.5});

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.xls"));
    QCOMPARE(WriteXlsTable(path, table), QString());
    const QByteArray file = ReadAll(path);
    // More than 8 × 64 KiB, that is 524,288 bytes.
    QVERIFY(file.size() > 8 * 64 * 1024);
    const auto recs = Records(file);
    // Three cells for each of the 3000 data rows and for the title row.
    QCOMPARE(recs.size(), PrologueRecords + 3 * (Rows + 1) + 1);
    for (int r = 0; r < Rows; ++r) {
        const quint16 row = quint16(r + 1);
        const size_t first = PrologueRecords + 3 * row;
        // Reading every cell back proves that no record was split or lost where one write ended
        // and the next began.
        QCOMPARE(recs[first].data, CellHead(row, 0) + Counted(XlsTextBytes(table.rows[r][0]->toString())));
        QCOMPARE(recs[first + 1].data, CellHead(row, 1) + Word(quint16(r)));
        QCOMPARE(recs[first + 2].data, CellHead(row, 2) + Double(r + 0.5));
    }
}

void XlsWriterTest::textCutAtWholeCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("keptChars");
    QTest::addColumn<int>("keptBytes");

    // With ASCII, each character is one byte, so the cut falls at exactly 255.
    QTest::newRow("255 ASCII kept") << QString(255, u'a') << 255 << 255;
    QTest::newRow("300 ASCII cut") << QString(300, u'a') << 255 << 255;
    // One byte for 'a' plus 127 characters at two bytes each gives 255, so 128 characters are
    // kept.
    QTest::newRow("odd prefix ends exactly") << u'a' + QString(200, u'张') << 128 << 255;
    // 127 × 2 = 254. A 128th character would need 256 bytes, so one byte stays unused rather than
    // holding half a character.
    QTest::newRow("Chinese only, one byte spare") << QString(128, u'张') << 127 << 254;
    // "ab" takes 2 bytes and 126 characters take 252, which makes 254. The 127th character would
    // need 256, so 128 characters are kept.
    QTest::newRow("even prefix leaves a byte") << QStringLiteral("ab") + QString(130, u'张') << 128 << 254;
    QTest::newRow("127 Chinese kept whole") << QString(127, u'户') << 127 << 254;
}

void XlsWriterTest::textCutAtWholeCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, keptChars);
    QFETCH(int, keptBytes);

    // FromGbk of the result must give back a whole prefix of the text, never half a character.
    const QByteArray bytes = XlsTextBytes(text);
    QCOMPARE(bytes.size(), keptBytes);
    QCOMPARE(FromGbk(bytes), text.left(keptChars));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.xls"));
    QCOMPARE(WriteXlsTable(path, Table({{QStringLiteral("长"), true}}, {{text}})), QString());
    const auto recs = Records(ReadAll(path));
    // The prologue, the title, the one label and EOF.
    QCOMPARE(recs.size(), PrologueRecords + 3);
    const Record& label = recs[PrologueRecords + 1];
    QCOMPARE(label.data, CellHead(1, 0) + Counted(bytes));
}

void XlsWriterTest::cellAttributes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("attr.xls"));
    {
        const XlsHandle file = XlsCreateFile(path);
        XlsSetCellProtection(true, true);
        XlsSetCellFontFormat(2, 3);
        XlsSetCellStyle(true, true, true, true, true, 2);
        XlsWriteInteger(*file, 4, 5, 6);
        XlsSetCellProtection(false, true);
        XlsSetCellFontFormat(1, 0);
        XlsSetCellStyle(false, true, false, false, true, 1);
        XlsWriteNumber(*file, 0, 1, 2.0);
        QVERIFY(XlsCloseFile(*file));
    }
    auto recs = Records(ReadAll(path));
    // The 26 records of a direct prologue, two cells and EOF, with no date-time format.
    QCOMPARE(recs.size(), size_t(29));
    // Integer data: row 4, column 5, the three attribute bytes from the first settings, then the
    // value 6.
    QCOMPARE(recs[26].data, Word(4) + Word(5) + QByteArray("\xC0\x83\xFA", 3) + Word(6));
    QCOMPARE(recs[27].data, Word(0) + Word(1) + QByteArray("\x40\x40\x49", 3) + Double(2.0));

    // A new file starts with plain cells again.
    const XlsHandle again = XlsCreateFile(path);
    // Creating a file resets the shared settings, so this label gets all-zero attribute bytes.
    XlsWriteLabel(*again, 0, 0, u"x");
    QVERIFY(XlsCloseFile(*again));
    recs = Records(ReadAll(path));
    QCOMPARE(recs[26].data, CellHead(0, 0) + Counted("x"));
}

void XlsWriterTest::limits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<bool>("lastColumnVisible");
    QTest::addColumn<bool>("refused");

    // Row 0 holds the titles, so 16383 data rows fill 16384 sheet rows and one more row is
    // refused.
    QTest::newRow("16383 data rows fit") << 16383 << 1 << true << false;
    QTest::newRow("16384 data rows refused") << 16384 << 1 << true << true;
    QTest::newRow("256 columns fit") << 2 << 256 << true << false;
    QTest::newRow("257 columns refused") << 2 << 257 << true << true;
    // Only visible columns count toward the limit of 256.
    QTest::newRow("hidden 257th column ignored") << 2 << 257 << false << false;
}

void XlsWriterTest::limits()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(bool, lastColumnVisible);
    QFETCH(bool, refused);

    TXlsTable table;
    table.columns.assign(columns, {QStringLiteral("列"), true});
    // Only the last column's visibility varies between the rows of data.
    table.columns.back().visible = lastColumnVisible;
    table.rows.assign(rows, std::vector<TXlsCell>(columns, TXlsCell(1)));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    const QString error = WriteXlsTable(path, table);
    QCOMPARE(!error.isEmpty(), refused);
    // XlsTableLimitError gives the same message, so a caller can check a table before asking for a
    // file name.
    QCOMPARE(error, XlsTableLimitError(table));
    QCOMPARE(QFile::exists(path), !refused);
    // A refused table leaves no file at all, neither the target nor a temporary.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), refused ? 0 : 1);
    if (!refused) {
        const auto recs = Records(ReadAll(path));
        const size_t visible = lastColumnVisible ? columns : columns - 1;
        // Each visible column gets a title and one cell per data row.
        QCOMPARE(recs.size(), PrologueRecords + visible * (rows + 1) + 1);
    }
}

void XlsWriterTest::unwritablePath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing folder") << QStringLiteral("no/such/folder/out.xls");
    // The path names an existing folder, which cannot be replaced by a file.
    QTest::newRow("a folder's name") << QStringLiteral("taken");
}

void XlsWriterTest::unwritablePath()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    // The folder is made in both cases and is simply unused in the first.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    const QString path = dir.filePath(relative);

    const QString error = WriteXlsTable(path, RowsOfOne(3));
    QVERIFY(!error.isEmpty());
    // The error must name the path it failed on.
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!QFileInfo(path).isFile());
    // Only files are counted, so the folder "taken" does not count.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

// A disk that fills up halfway: the export fails and neither the target nor a temporary remains.
void XlsWriterTest::failedWriteLeavesNoFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.xls"));

    // Going past RLIMIT_FSIZE raises SIGXFSZ, which would kill the test. With the signal ignored,
    // the write fails with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // 100 KiB is far less than needed: each integer record takes 4 + 9 = 13 bytes, and 16000 rows
    // come to about 208,000 bytes.
    small.rlim_cur = 100 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = WriteXlsTable(path, RowsOfOne(16000));
    // The old limit comes back before any check, so a failing check cannot leave the limit in
    // place for the slots after it.
    setrlimit(RLIMIT_FSIZE, &old);

    QVERIFY(!error.isEmpty());
    QVERIFY2(error.startsWith(QStringLiteral("无法写入文件")), qPrintable(error));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

void XlsWriterTest::existingFileReplaced()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 100,000 bytes of 'z'. Any of them left after the new content would make Records return
        // nothing.
        f.write(QByteArray(100000, 'z'));
    }
    QCOMPARE(WriteXlsTable(path, RowsOfOne(1)), QString());
    const auto recs = Records(ReadAll(path));
    // The new file parses as exactly prologue, title, cell and EOF, so the old bytes are gone.
    QCOMPARE(recs.size(), PrologueRecords + 3);
}

void XlsWriterTest::exportDialogs()
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    // The name has no extension; the check below expects the export to add .xls.
    dialogs.files.push_back(dir.filePath(QStringLiteral("户名单")));
    std::vector<bool> busy;
    int lastProgress = 0;
    TXlsExportHooks hooks;
    hooks.busy = [&](bool on) { busy.push_back(on); };
    // Progress counts the 3 data rows, and the last report must be 3.
    hooks.progress = [&](int done, int total) {
        QCOMPARE(total, 3);
        lastProgress = done;
    };

    ExportXlsTable(RowsOfOne(3), hooks);

    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("户名单.xls"))).isFile());
    // The save dialog, then the completion message, then the target's folder with a trailing
    // slash.
    QCOMPARE(dialogs.shown.size(), size_t(3));
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("save"));
    QCOMPARE(dialogs.shown[1].kind, QStringLiteral("message"));
    QCOMPARE(dialogs.shown[1].text, QStringLiteral("数据导出完毕！"));
    QCOMPARE(dialogs.shown[2].kind, QStringLiteral("folder"));
    QCOMPARE(dialogs.shown[2].text, QDir(dir.path()).absolutePath() + u'/');
    // Busy turns on once and off once, in that order.
    QCOMPARE(busy, (std::vector<bool>{true, false}));
    QCOMPARE(lastProgress, 3);
}

void XlsWriterTest::exportRefusedOrFailed_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("asked");

    // 16384 data rows pass the limit, so the error comes before any save dialog.
    QTest::newRow("too many rows, refused before the dialog") << 16384 << QStringLiteral("big.xls") << false;
    QTest::newRow("folder missing") << 2 << QStringLiteral("none/out.xls") << true;
}

void XlsWriterTest::exportRefusedOrFailed()
{
    QFETCH(int, rows);
    QFETCH(QString, relative);
    QFETCH(bool, asked);

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.files.push_back(dir.filePath(relative));
    ExportXlsTable(RowsOfOne(rows));

    // A refused table shows only the error; a failed write shows the save dialog and then the
    // error.
    QCOMPARE(dialogs.shown.size(), size_t(asked ? 2 : 1));
    QCOMPARE(dialogs.shown[0].kind, asked ? QStringLiteral("save") : QStringLiteral("inform"));
    const auto& last = dialogs.shown.back();
    QCOMPARE(last.kind, QStringLiteral("inform"));
    QCOMPARE(last.title, QStringLiteral("错误"));
    QCOMPARE(last.icon, TMessageIcon::Error);
    QVERIFY(!last.text.isEmpty());
    // The completion message never appears after a refusal or a failure.
    QVERIFY(!dialogs.texts().contains(QStringLiteral("数据导出完毕！")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
}

void XlsWriterTest::exportNothingToDo()
{
    ScriptedDialogs dialogs;
    // A table with no rows shows nothing at all.
    ExportXlsTable(RowsOfOne(0));
    QVERIFY(dialogs.shown.empty());

    ExportXlsTable(RowsOfOne(2));   // the dialog is cancelled
    QCOMPARE(dialogs.shown.size(), size_t(1));
    QCOMPARE(dialogs.shown[0].kind, QStringLiteral("save"));
}

// Another reader (xlrd) decodes the Chinese labels through the code page and sees the numbers,
// the titles in row 0 and nothing in a hidden column.
void XlsWriterTest::readBackByAnotherReader()
{
    // The system's python3 is the one the xlrd package installs into; a private one on PATH may lack it.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // Without python3 the slot is skipped, not failed. A python3 without xlrd fails at the
    // exit-code check instead.
    if (python.isEmpty())
        QSKIP("python3 is not installed");

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("户.xls"));
    // The third row has a null name, which reads back as empty text. The hidden column reads as
    // empty cells, because the columns after it keep their own indexes.
    const TXlsTable table = Table(
        {{QStringLiteral("户号"), true}, {QStringLiteral("户名"), true}, {QStringLiteral("备注"), false},
         {QStringLiteral("面积"), true}, {QStringLiteral("表底"), true}},
        {{QStringLiteral("0101"), QStringLiteral("张三"), QStringLiteral("x"), 88.5, 120},
         {QStringLiteral("0102"), QStringLiteral("李四丰"), QStringLiteral("y"), 1.25, 70000},
         {QStringLiteral("0103"), QVariant(), QStringLiteral("z"), -3.5, 0}});
    QCOMPARE(WriteXlsTable(path, table), QString());

    const char* script =
        "import json, sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "s = b.sheet_by_index(0)\n"
        "print(json.dumps([[[s.cell_type(r, c), s.cell_value(r, c)] for c in range(s.ncols)]"
        " for r in range(s.nrows)]))\n";
    QProcess py;
    // The script takes the path as its argument and prints every cell as [type, value] in JSON.
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // The reader gets up to 60 seconds.
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();

    // xlrd's cell types: 0 empty, 1 text, 2 number.
    const QJsonArray expected = QJsonDocument::fromJson(R"([
        [[1, "户号"], [1, "户名"], [0, ""], [1, "面积"], [1, "表底"]],
        [[1, "0101"], [1, "张三"], [0, ""], [2, 88.5], [2, 120]],
        [[1, "0102"], [1, "李四丰"], [0, ""], [2, 1.25], [2, 70000]],
        [[1, "0103"], [1, ""], [0, ""], [2, -3.5], [2, 0]]
    ])").array();
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype r = 0; r < rows.size(); ++r)
        QCOMPARE(rows[r].toArray(), expected[r].toArray());
}

// A grid over a query: every fetched row, the grid's columns in its order, no cells for a field
// the query lacks, Null kept as Null.
void XlsWriterTest::tableFromQuery()
{
    TestFolder folder;
    TestDatabase db;
    TQuery& q = dbhouse->qcx;
    // Two rows joined by union all, with a null bz in the first. The query has no lxdh field.
    q.SetSql(QStringLiteral("select '张三' as yhmc, 12 as xh, 1.5 as mj, null as bz "
                            "union all select '李四', 70000, 2.25, 'x'"));
    q.Open();
    const std::vector<TXlsGridColumn> grid = {{QStringLiteral("户名"), QStringLiteral("yhmc"), true},
                                              {QStringLiteral("电话"), QStringLiteral("lxdh"), true},
                                              {QStringLiteral("序号"), QStringLiteral("xh"), false},
                                              {QStringLiteral("面积"), QStringLiteral("mj"), true},
                                              {QStringLiteral("备注"), QStringLiteral("bz"), true}};
    // Columns are taken in the grid's order, not in the query's order.
    const TXlsTable table = XlsTableFromQuery(q, grid);

    QCOMPARE(table.columns.size(), grid.size());
    for (size_t c = 0; c < grid.size(); ++c) {
        QCOMPARE(table.columns[c].title, grid[c].title);
        QCOMPARE(table.columns[c].visible, grid[c].visible);
    }
    QCOMPARE(table.rows.size(), size_t(2));
    const auto& first = table.rows[0];
    QCOMPARE(first.size(), grid.size());
    QCOMPARE(first[0]->toString(), QStringLiteral("张三"));
    // A field the query lacks gives an empty TXlsCell, not a null value, so no cell is written for
    // it.
    QVERIFY(!first[1].has_value());
    // A hidden column still gets its values here; hiding only takes effect when the file is
    // written.
    QCOMPARE(first[2]->toLongLong(), 12);
    QCOMPARE(first[3]->toDouble(), 1.5);
    // SQL null becomes a present but null QVariant, which the writer turns into an empty label.
    QVERIFY(first[4].has_value() && first[4]->isNull());
    QCOMPARE(table.rows[1][2]->toLongLong(), 70000);
    QCOMPARE(table.rows[1][4]->toString(), QStringLiteral("x"));

    q.Close();
    // A closed query yields a table with no rows.
    QVERIFY(XlsTableFromQuery(q, grid).rows.empty());
}

QTEST_GUILESS_MAIN(XlsWriterTest)
#include "tst_xlswriter.moc"
