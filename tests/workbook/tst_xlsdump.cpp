#include "WorkbookFixtures.h"

#include <QProcess>
#include <QtTest>

using namespace fixtures;

namespace {

// A BIFF8 workbook with one worksheet "S" (no XF records) holding the given sheet records.
QByteArray Book(const QByteArray& sheetRecords)
{
    const QByteArray eof = Rec(0x000A);
    return Bof8(0x0005) + Rec(0x0085, Le32(0) + QByteArray("\0\0\1\0S", 5)) + eof + Bof8(0x0010) + sheetRecords + eof;
}

QByteArray WideLabel(int row, int col, const QString& text)
{
    return Rec(0x0204, Cell(row, col, 0) + Str8(text, true));
}

struct TDump
{
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
};

TDump Dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(XLSDUMP_PATH), {path});
    p.waitForFinished(60000);
    return {p.readAllStandardOutput(), p.readAllStandardError(), p.exitCode()};
}

} // namespace

// The dump tool: one line a cell, texts escaped and in UTF-8, through its own buffered writer.
class TestXlsDump : public QObject
{
    Q_OBJECT

private slots:
    void textsEscapedInUtf8_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << QStringLiteral("abc") << QByteArray("abc");
        QTest::newRow("tab, line breaks, backslash") << QStringLiteral("a\tb\nc\rd\\e") << QByteArray("a\\tb\\nc\\rd\\\\e");
        QTest::newRow("Chinese") << QStringLiteral("水费") << QByteArray("\xE6\xB0\xB4\xE8\xB4\xB9");
        QTest::newRow("two-byte") << QStringLiteral("Zoë") << QByteArray("Zo\xC3\xAB");
        QTest::newRow("outside the basic plane") << QStringLiteral("x\U0001F600y") << QByteArray("x\xF0\x9F\x98\x80y");
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + 'a' + QChar(0xDC00) << QByteArray("\xEF\xBF\xBD" "a" "\xEF\xBF\xBD");
        QTest::newRow("high surrogate at the end") << QStringLiteral("ab") + QChar(0xD83D) << QByteArray("ab\xEF\xBF\xBD");
        QTest::newRow("empty") << QString() << QByteArray();
        // Runs of plain characters are taken four at a time; what breaks a run anywhere in it.
        QTest::newRow("breaks in runs") << QStringLiteral("abcd\tefg\\hij\nklmnopq\r") << QByteArray("abcd\\tefg\\\\hij\\nklmnopq\\r");
        QTest::newRow("other control character") << QStringLiteral("ab\x01" "cdefg") << QByteArray("ab\x01" "cdefg");
        QTest::newRow("wide after a run") << QStringLiteral("1234567水费") << QByteArray("1234567\xE6\xB0\xB4\xE8\xB4\xB9");
        // Texts of short lines are copied with their line at once, longer ones piece by piece.
        QTest::newRow("longer than a short line") << "a\tb" + QString(3000, QLatin1Char('x')) + "水\\"
                                                  << "a\\tb" + QByteArray(3000, 'x') + "\xE6\xB0\xB4\\\\";
        QTest::newRow("plain, seven characters") << QStringLiteral("1234.56") << QByteArray("1234.56");
        QTest::newRow("tab in the last four of seven") << QStringLiteral("12345\t6") << QByteArray("12345\\t6");
    }
    void textsEscapedInUtf8()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        QTemporaryDir dir;
        const TDump d = Dump(WriteFile(dir, "t.xls", Compound({{"Workbook", Book(WideLabel(3, 2, text))}}).Data));
        QCOMPARE(d.exitCode, 0);
        QCOMPARE(d.out, QByteArray("sheet\t0\tS\trows\t0\n0\t3\t2\t") + line + '\n');
    }

    // Many cells fill the writer's buffer several times over; every line comes out once, in order.
    void manyCells()
    {
        QByteArray records;
        QByteArray expected("sheet\t0\tS\trows\t0\n");
        for (int row = 0; row < 3000; ++row) {
            const QString text = QStringLiteral("第%1行\t%2").arg(row).arg(QString(row % 40, QLatin1Char('x')));
            records += WideLabel(row, 1, text);
            expected += "0\t" + QByteArray::number(row) + "\t1\t" + text.toUtf8().replace("\t", "\\t") + '\n';
        }
        QTemporaryDir dir;
        const TDump d = Dump(WriteFile(dir, "many.xls", Compound({{"Workbook", Book(records)}}).Data));
        QCOMPARE(d.exitCode, 0);
        QVERIFY(d.out.size() > 100000);
        QCOMPARE(d.out, expected);
    }

    // A damaged workbook: the error goes to the error output as it is, what was read is dumped.
    void errorAndWhatWasRead()
    {
        QTemporaryDir dir;
        const QByteArray tooShort = Rec(0x0203, Cell(0, 0, 0) + "ab");
        const TDump d = Dump(WriteFile(dir, "bad.xls", Compound({{"Workbook", Book(WideLabel(0, 0, QStringLiteral("户号")) + tooShort)}}).Data));
        QCOMPARE(d.exitCode, 1);
        QCOMPARE(d.err, QByteArray("Error on reading record # 5\rRecord 0x0203 is too short for its data\n"));
        QCOMPARE(d.out, QByteArray("sheet\t0\tS\trows\t0\n0\t0\t0\t\xE6\x88\xB7\xE5\x8F\xB7\n"));
    }
};

QTEST_GUILESS_MAIN(TestXlsDump)
#include "tst_xlsdump.moc"
