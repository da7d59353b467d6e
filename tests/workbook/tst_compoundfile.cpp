/*
 * Tests TWorkbookStream on files built by fixtures::Compound and on plain files. The tests read
 * streams of many sizes in both sector sizes, check which stream is chosen as the workbook, check
 * that damaged containers are refused, check the version found for plain BIFF files, and check the
 * error for a missing file.
 */
#include "WorkbookFixtures.h"
#include "workbook/WorkbookMessages.h"
#include "workbook/WorkbookStream.h"

#include <QtTest>

using namespace lanhe;
using namespace fixtures;

namespace {

// Byte i is (7i + i / 251) mod 256, so the pattern does not repeat every 256 bytes. Byte 0 is 0
// while byte 256 is (1792 + 1) mod 256 = 1, so a sector read from the wrong place fails the
// comparison.
QByteArray Pattern(int size)
{
    QByteArray b(size, '\0');
    for (int i = 0; i < size; ++i)
        b[i] = char((i * 7 + i / 251) & 0xFF);
    return b;
}

// Opens the bytes as a workbook file.
TExcelVersion Open(TWorkbookStream& s, const QTemporaryDir& dir, const QByteArray& bytes)
{
    return s.OpenWorkbookFile(WriteFile(dir, "book.xls", bytes));
}

// Gives the EWorkbookError message, or an empty string when f does not throw; other exceptions
// pass through.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EWorkbookError& e) {
        return e.Message();
    }
    return {};
}

} // namespace

class TestCompoundFile : public QObject
{
    Q_OBJECT

private slots:
    void readsStreamsOfEverySize_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("scattered");
        // Streams larger than the window the file is read in, their sectors in order or not.
        for (int shift : {9, 12}) {
            // The sizes sit on the borders that matter: empty, one mini sector at 64, and the mini
            // stream limit at 4095 and 4096.
            for (int size : {0, 1, 63, 64, 100, 4095, 4096, 5000, 70000, 600000})
                QTest::addRow("%d-byte sectors, %d bytes", 1 << shift, size) << shift << size << false;
            for (int size : {5000, 600000})
                QTest::addRow("%d-byte sectors, %d bytes scattered", 1 << shift, size) << shift << size << true;
        }
    }
    void readsStreamsOfEverySize()
    {
        QFETCH(int, shift);
        QFETCH(int, size);
        QFETCH(bool, scattered);
        const QByteArray payload = Pattern(size);
        // The 300-byte stream fills mini sectors 0 to 4, so a small Workbook starts at mini sector
        // 5 rather than 0.
        const TCompound c = Compound({{QStringLiteral("Other"), Pattern(300)}, {QStringLiteral("Workbook"), payload}}, shift, scattered);
        QTemporaryDir dir;
        TWorkbookStream s;
        QCOMPARE(Open(s, dir, c.Data), xvExcel97);
        QCOMPARE(s.StreamSize(), quint64(size));
        // Read in odd-sized steps so reads cross sector borders.
        QByteArray got;
        char buf[777];
        qint64 n;
        while ((n = s.ReadStreamBytes(buf, sizeof buf)) > 0)
            got.append(buf, n);
        QCOMPARE(got, payload);
        // Once the stream is exhausted, further reads return 0.
        QCOMPARE(s.ReadStreamBytes(buf, 4), qint64(0));
        if (size >= 10) {
            // The origins are 0 for the start, 1 for the current position and 2 for the end.
            // Position 3 plus 2 gives 5, the read takes bytes 5 and 6, and end minus 4 leaves only
            // 4 bytes for a 10-byte read.
            QCOMPARE(s.SeekData(3, 0), 3u);
            QCOMPARE(s.SeekData(2, 1), 5u);
            QCOMPARE(s.ReadStreamBytes(buf, 2), qint64(2));
            QCOMPARE(QByteArray(buf, 2), payload.mid(5, 2));
            QCOMPARE(s.SeekData(-4, 2), quint32(size - 4));
            QCOMPARE(s.ReadStreamBytes(buf, 10), qint64(4));
        }
    }

    void choosesTheWorkbookStream_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("error");
        QTest::newRow("Workbook") << QStringList{"Workbook"} << int(xvExcel97) << QString();
        QTest::newRow("Book") << QStringList{"Book"} << int(xvExcel50) << QString();
        // When both streams are present, Workbook wins. The lowercase "workbook" row shows that
        // names must match case exactly.
        QTest::newRow("both") << QStringList{"Book", "Workbook"} << int(xvExcel97) << QString();
        QTest::newRow("other case") << QStringList{"workbook"} << 0 << QString(MsgNotExcelWorkbook);
        QTest::newRow("none") << QStringList{"Data"} << 0 << QString(MsgNotExcelWorkbook);
    }
    void choosesTheWorkbookStream()
    {
        QFETCH(QStringList, names);
        QFETCH(int, version);
        QFETCH(QString, error);
        QList<QPair<QString, QByteArray>> streams;
        for (const QString& n : names)
            streams.append({n, n.toLatin1()});
        QTemporaryDir dir;
        TWorkbookStream s;
        TExcelVersion got = xvNone;
        QCOMPARE(ErrorOf([&] { got = Open(s, dir, Compound(streams).Data); }), error);
        if (error.isEmpty()) {
            QCOMPARE(int(got), version);
            QByteArray buf(20, '\0');
            buf.truncate(s.ReadStreamBytes(buf.data(), 20));
            QCOMPARE(buf, version == xvExcel97 ? QByteArray("Workbook") : QByteArray("Book"));
        }
    }

    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("sector size") << "shift";
        QTest::newRow("byte order") << "order";
        QTest::newRow("chain loops") << "loop";
        QTest::newRow("chain leaves file") << "outside";
        QTest::newRow("stream larger than file") << "size";
        QTest::newRow("directory tree loops") << "dirloop";
        QTest::newRow("directory link outside") << "dirlink";
        QTest::newRow("allocation sectors beyond file") << "fatcount";
        QTest::newRow("directory start outside") << "dirstart";
        QTest::newRow("cut short") << "cut";
        QTest::newRow("mini chain loops") << "miniloop";
        QTest::newRow("root missing") << "noroot";
    }
    void refusesDamagedFiles()
    {
        QFETCH(QString, damage);
        // Only the mini-loop damage needs a stream under 4096 bytes, so that it lives in the mini
        // stream. Its 200 bytes take four mini sectors.
        const bool small = damage == "miniloop";
        TCompound c = Compound({{QStringLiteral("Workbook"), Pattern(small ? 200 : 5000)}});
        const quint32 start = c.StreamStarts[0];
        // "loop" links sector start + 3 back to start + 1, and "outside" links it to sector
        // 100000. "size" claims 0x7FFFFFFF bytes, "dirlink" names entry 5000 as a sibling, and
        // "fatcount" and "dirstart" put huge values in the header. "cut" keeps only 600 bytes, and
        // "noroot" changes the root entry's kind from 5 to 1.
        if (damage == "shift")
            qToLittleEndian<quint16>(10, c.Data.data() + 0x1E);
        else if (damage == "order")
            qToLittleEndian<quint16>(0xFEFF, c.Data.data() + 0x1C);
        else if (damage == "loop")
            c.Put32(c.FatEntryOffset(start + 3), start + 1);
        else if (damage == "outside")
            c.Put32(c.FatEntryOffset(start + 3), 100000);
        else if (damage == "size")
            c.Put32(c.DirEntryOffset(1) + 0x78, 0x7FFFFFFF);
        else if (damage == "dirloop")
            c.Put32(c.DirEntryOffset(1) + 0x44, 1);
        else if (damage == "dirlink")
            c.Put32(c.DirEntryOffset(1) + 0x48, 5000);
        else if (damage == "fatcount")
            c.Put32(0x2C, 0x10000000);
        else if (damage == "dirstart")
            c.Put32(0x30, 99999);
        else if (damage == "cut")
            c.Data.truncate(600);
        else if (damage == "miniloop") {
            // The mini allocation table is the sector before the directory; link mini sector 1 back to 0.
            c.Put32(qsizetype(c.DirStart) * c.SectorSize + 4, 0);
        } else if (damage == "noroot")
            c.Data[c.DirEntryOffset(0) + 0x42] = 1;
        QTemporaryDir dir;
        TWorkbookStream s;
        const QString error = ErrorOf([&] { Open(s, dir, c.Data); });
        // Either message prefix counts as a refusal, since some damage shows only when the stream
        // is opened.
        QVERIFY2(error.startsWith("Compound file is damaged") || error.startsWith("Cannot open stream"), qPrintable(error));
    }

    void decidesPlainFileVersion_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("version");
        // A plain file's first bytes decide its version, and a BIFF5/8 start outside a compound
        // file gives xvNone, as do zip, empty and one-byte files.
        QTest::newRow("BIFF2") << QByteArray("\x09\x00\x04\x00", 4) << int(xvExcel21);
        QTest::newRow("BIFF3") << QByteArray("\x09\x02\x06\x00", 4) << int(xvExcel30);
        QTest::newRow("BIFF4") << QByteArray("\x09\x04\x06\x00", 4) << int(xvExcel40);
        QTest::newRow("BIFF5/8") << QByteArray("\x09\x08\x10\x00", 4) << int(xvNone);
        QTest::newRow("zip") << QByteArray("PK\x03\x04", 4) << int(xvNone);
        QTest::newRow("empty") << QByteArray() << int(xvNone);
        QTest::newRow("one byte") << QByteArray("\x09", 1) << int(xvNone);
    }
    void decidesPlainFileVersion()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, version);
        QTemporaryDir dir;
        TWorkbookStream s;
        QCOMPARE(int(s.OpenWorkbookFile(WriteFile(dir, "plain.xls", bytes))), version);
        // Detection leaves the position at 0, so the first record header is still read.
        QCOMPARE(s.StreamPosition(), 0u);
        QByteArray buf(8, '\0');
        // The header read takes at most 4 bytes: an empty file gives 0 and a one-byte file gives
        // 1.
        QCOMPARE(s.ReadRecordHeader(buf.data()), qint64(std::min<qsizetype>(4, bytes.size())));
    }

    void missingFileNamesTheFile()
    {
        TWorkbookStream s;
        // The path includes Chinese characters; the message must quote it exactly as given.
        const QString error = ErrorOf([&] { s.OpenWorkbookFile("/nonexistent/水费.xls"); });
        QVERIFY2(error.startsWith("Cannot open file \"/nonexistent/水费.xls\". "), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestCompoundFile)
#include "tst_compoundfile.moc"
