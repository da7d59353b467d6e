#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <cmath>

using namespace lanhe;

namespace {

QString CorpusDir()
{
    return qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/tests/workbook/corpus");
}

// Loads a file; a failure is kept as its message, and what was read before stays.
QString Load(TWorkbook& book, const QString& path)
{
    book.SetFilename(path);
    book.SetNoticeHandler([](const QString&) {});
    try {
        book.LoadWorkbook();
    } catch (const EWorkbookError& e) {
        return e.Message();
    }
    return {};
}

void RenderAll(TWorkbook& book)
{
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        TSheet& sheet = book.SheetByIndex(s);
        sheet.Cells().ForEachCell([&](std::uint32_t row, const TCell& cell) { (void)sheet.CellText(int(cell.Column()), int(row)); });
    }
}

QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

} // namespace

class TestCorpus : public QObject
{
    Q_OBJECT

private slots:
    // Every file kept in the corpus, the fuzzer's finds among them, loads without a crash.
    void everyFileLoads()
    {
        const QFileInfoList files = QDir(CorpusDir()).entryInfoList(QDir::Files);
        QVERIFY(files.size() >= 14);
        for (const QFileInfo& f : files) {
            TWorkbook book;
            Load(book, f.absoluteFilePath());
            RenderAll(book);
            QVERIFY(book.Sheets().Count() >= 1);
        }
    }

    // Walking a sheet through the allocation-free views, in UTF-16 or in UTF-8, gives every
    // cell once, at its own column and row, with the text CellText gives.
    void viewsMatchTexts()
    {
        const QFileInfoList files = QDir(CorpusDir()).entryInfoList(QDir::Files);
        int cells = 0;
        for (const QFileInfo& f : files) {
            TWorkbook book;
            Load(book, f.absoluteFilePath());
            for (int s = 0; s < book.Sheets().Count(); ++s) {
                TSheet& sheet = book.SheetByIndex(s);
                QList<std::tuple<int, int, QString>> seen;
                sheet.ForEachCellText([&](int col, int row, QStringView text) { seen.append({col, row, text.toString()}); });
                // The texts in UTF-8 are the same texts.
                QList<std::tuple<int, int, QString>> utf8;
                sheet.ForEachCellUtf8Text([&](int col, int row, QUtf8StringView text) { utf8.append({col, row, text.toString()}); });
                QCOMPARE(utf8, seen);
                int stored = 0;
                sheet.Cells().ForEachCell([&](std::uint32_t, const TCell&) { ++stored; });
                QCOMPARE(seen.size(), stored);
                for (const auto& [col, row, text] : seen) {
                    QVERIFY(sheet.FindCell(col, row));
                    QCOMPARE(text, sheet.CellText(col, row));
                    QCOMPARE(sheet.CellTextView(col, row).toString(), text);
                }
                cells += int(seen.size());
            }
        }
        QVERIFY(cells > 1000);
    }

    void knownFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("cells"); // "row,col=text" on the first sheet
        const QString readError = QStringLiteral("Error on reading record # %1\r");
        QTest::newRow("BIFF2") << "biff2.xls" << "" << 2 << 0 << QStringList{"0,0=2024", "0,1=12.5", "0,2=水费", "1,0=7"};
        QTest::newRow("BIFF3") << "biff3.xls" << "" << 3 << 1 << QStringList{"0,0=", "0,1=电费"};
        QTest::newRow("BIFF4") << "biff4.xls" << "" << 4 << 1 << QStringList{"0,0=2.50", "0,1=7", "0,2=燃气"};
        QTest::newRow("BIFF8 outside a compound file") << "biff8_plain.bin" << "" << 0 << 3 << QStringList{"0,0=户号", "1,0=", "2,2=TRUE"};
        const QStringList book8{"0,0=户号", "0,1=abc水费x", "0,2=end", "1,0=1234.500", "1,1=2.50", "1,2=1900-01-11", "1,3=",
                                "2,0=7", "2,1=8", "2,2=TRUE", "2,3=#DIV/0!", "2,4=ab", "3,0="};
        QTest::newRow("chart sheet first") << "biff8_chart_first.xls" << "" << 6 << 3 << book8;
        QTest::newRow("Book and Workbook") << "both_streams.xls" << "" << 6 << 3 << book8;
        QTest::newRow("workbook in lower case") << "lower_case_stream.xls" << QString(MsgNotExcelWorkbook) << 6 << 0 << QStringList{};
        QTest::newRow("encrypted") << "encrypted.xls" << readError.arg(1) + MsgPasswordProtected << 6 << 0 << QStringList{};
        QTest::newRow("zip workbook") << "zipped.xlsx" << QString(MsgBofMissing) << 0 << 0 << QStringList{};
        QTest::newRow("empty file") << "empty.xls" << QString(MsgBofMissing) << 0 << 0 << QStringList{};
        const QStringList made{"0,0=户号", "1,0=1001", "1,2=12.75", "1,3=1,235", "1,5=3%", "1,6=2024-02-02", "1,7=FALSE", "1,8=0.3",
                               "44,0=#DIV/0!", "44,1=#N/A", "45,0=123456789012345", "45,1=1.234E-5", "45,2=1E20"};
        QTest::newRow("xlwt") << "xlwt_biff8.xls" << "" << 6 << 46 << made + QStringList{"43,0="};
        QTest::newRow("Gnumeric BIFF8") << "gnumeric_biff8.xls" << "" << 6 << 46 << made + QStringList{"1,4=1247.25", "43,0=abc", "43,1=#DIV/0!", "43,3=TRUE"};
        QTest::newRow("LibreOffice BIFF8") << "libreoffice_biff8.xls" << "" << 6 << 46 << made + QStringList{"1,4=1247.25", "43,2=#N/A"};
        // Gnumeric writes its BIFF5 texts longer than the LABEL record that holds them on in
        // CONTINUE records; the cells after them are read too.
        QTest::newRow("Gnumeric BIFF5") << "gnumeric_biff5.xls" << "" << 5 << 46
                                        << QStringList{"1,0=1001", "1,2=12.75", "1,3=1,235", "1,5=3%", "1,6=2024-02-02", "1,7=FALSE",
                                                       "42,0=" + QString(9000, QLatin1Char('x')), "43,0=abc", "43,3=TRUE", "45,0=123456789012345", "45,2=1E20"};
        // Its code page says UTF-16; without the long texts the whole file reads.
        QTest::newRow("Gnumeric BIFF5, code page 1200") << "gnumeric_biff5_short.xls" << "" << 5 << 45
                                                        << QStringList{"1,0=1001", "1,2=12.75", "1,3=1,235", "1,5=3%", "1,6=2024-02-02", "1,7=FALSE",
                                                                       "43,0=abc", "43,1=#DIV/0!", "43,3=TRUE", "45,0=123456789012345", "45,2=1E20"};
        // Gnumeric's BIFF5 writes a formula's empty text result as a STRING record of its count
        // alone; the rows after it read, under its own code page and under 936.
        const QStringList emptyTexts{"1,1=x", "4,1=", "4,2=2", "4,3=row 4", "6,1=", "7,1=", "7,3=end"};
        QTest::newRow("Gnumeric BIFF5, empty text results") << "gnumeric_biff5_empty_text.xls" << "" << 5 << 8 << emptyTexts;
        QTest::newRow("Gnumeric BIFF5, empty text results, code page 936") << "gnumeric_biff5_empty_text_936.xls" << "" << 5 << 8 << emptyTexts;
        // Its BIFF8 writes texts with one bold character as RSTRING in the BIFF8 string layout.
        QTest::newRow("Gnumeric BIFF8, partly bold texts")
            << "gnumeric_biff8_bold.xls" << "" << 6 << 2
            << QStringList{"0,3=户号", "1,0=2026", "1,3=H01", "1,4=张三", "1,5=2", "1,6=一季度", "1,13=卫生费", "1,14=10.5", "1,22=3月水", "1,27=备注"};
    }
    void knownFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, error);
        QFETCH(int, version);
        QFETCH(int, rows);
        QFETCH(QStringList, cells);
        TWorkbook book;
        QCOMPARE(Load(book, CorpusDir() + '/' + file), error);
        QCOMPARE(int(book.Version()), version);
        TSheet& sheet = book.SheetByIndex(0);
        QCOMPARE(sheet.RowRecordCount(), rows);
        for (const QString& c : cells) {
            const QString at = c.section('=', 0, 0);
            const int row = at.section(',', 0, 0).toInt(), col = at.section(',', 1, 1).toInt();
            QCOMPARE(sheet.CellText(col, row), c.section('=', 1));
        }
    }

    void longTextsCrossRecords_data()
    {
        QTest::addColumn<QString>("file");
        for (const char* f : {"xlwt_biff8.xls", "gnumeric_biff8.xls", "libreoffice_biff8.xls"})
            QTest::newRow(f) << f;
    }
    void longTextsCrossRecords()
    {
        QFETCH(QString, file);
        TWorkbook book;
        QCOMPARE(Load(book, CorpusDir() + '/' + file), QString());
        QCOMPARE(book.SheetByIndex(0).CellText(0, 41), QString(6000, QChar(0x957F)));
        QCOMPARE(book.SheetByIndex(0).CellText(0, 42), QString(9000, QLatin1Char('x')));
        QCOMPARE(book.Sheets().Count(), 3);
        QCOMPARE(book.SheetByIndex(1).Name(), QStringLiteral("第二页"));
        QCOMPARE(book.SheetByIndex(1).CellText(0, 1), QStringLiteral("3.75"));
        QCOMPARE(book.SheetByIndex(2).CellText(3, 2), QStringLiteral("last"));
    }

    // Gnumeric's BIFF5 texts that do not fit their record, as LABEL or as rich text (RSTRING),
    // and a long formula result (STRING), read whole from their CONTINUE records.
    void longInlineTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "gnumeric_biff5_long.xls";
        QTest::newRow("rich text") << "gnumeric_biff5_rich.xls";
    }
    void longInlineTexts()
    {
        QFETCH(QString, file);
        // The texts make_long_texts.py writes: no two stretches alike, so a piece read twice or
        // skipped shows.
        const auto text = [](int n, int shift) {
            const char* alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
            QString t;
            for (int i = 0; i < n; ++i)
                t += QLatin1Char(alphabet[(i * 7 + shift + i / 36) % 36]);
            return t;
        };
        TWorkbook book;
        QCOMPARE(Load(book, CorpusDir() + '/' + file), QString());
        QCOMPARE(int(book.Version()), int(xvExcel50));
        TSheet& sheet = book.SheetByIndex(0);
        const int lengths[] = {3000, 2072, 2073, 9000, 255, 256};
        for (int r = 1; r <= 6; ++r) {
            QCOMPARE(sheet.CellText(0, r), text(lengths[r - 1], r));
            QCOMPARE(sheet.CellText(1, r), QString::number(r * 1.5));
            QCOMPARE(sheet.CellText(2, r), QStringLiteral("row %1").arg(r));
        }
        QCOMPARE(sheet.CellText(0, 7), QStringLiteral("xy").repeated(1500) + 'z');
        QCOMPARE(sheet.CellText(1, 7), QStringLiteral("42"));
        QCOMPARE(sheet.CellText(0, 8), QStringLiteral("end"));
        QCOMPARE(book.Sheets().Count(), 2);
        QCOMPARE(book.SheetByIndex(1).CellText(0, 0), QStringLiteral("second sheet"));
        QCOMPARE(book.SheetByIndex(1).CellText(1, 1), QStringLiteral("7"));
    }

    // Formula cells whose text result is empty stay formula cells with the empty text.
    void emptyFormulaTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("code page 1200") << "gnumeric_biff5_empty_text.xls";
        QTest::newRow("code page 936") << "gnumeric_biff5_empty_text_936.xls";
    }
    void emptyFormulaTexts()
    {
        QFETCH(QString, file);
        TWorkbook book;
        QCOMPARE(Load(book, CorpusDir() + '/' + file), QString());
        TSheet& sheet = book.SheetByIndex(0);
        for (int r = 1; r <= 6; ++r) {
            const TCell* cell = sheet.FindCell(1, r);
            QVERIFY(cell);
            QCOMPARE(cell->CellType(), ctStringFormula);
            QCOMPARE(sheet.CellText(1, r), r <= 3 ? QStringLiteral("x") : QString());
            QCOMPARE(sheet.CellText(2, r), QString::number(2 * (r - 3)));
            QCOMPARE(sheet.CellText(3, r), QStringLiteral("row %1").arg(r));
        }
        QCOMPARE(sheet.FindCell(1, 7)->CellType(), ctStringFormula);
        QCOMPARE(book.Sheets().Count(), 2);
        QCOMPARE(book.SheetByIndex(1).FindCell(0, 0)->CellType(), ctStringFormula);
        QCOMPARE(book.SheetByIndex(1).CellText(0, 0), QString());
        QCOMPARE(book.SheetByIndex(1).CellText(0, 1), QStringLiteral("second sheet"));
    }

    // Gnumeric's partly bold texts in BIFF8 that do not fit their record go on in CONTINUE
    // records; each reads whole, and so does the cell after it (xlrd stops at the first).
    void longBoldTexts()
    {
        TWorkbook book;
        QCOMPARE(Load(book, CorpusDir() + QStringLiteral("/gnumeric_biff8_bold_long.xls")), QString());
        QCOMPARE(int(book.Version()), int(xvExcel97));
        TSheet& sheet = book.SheetByIndex(0);
        const QStringList texts{"Ab", "水", QString(300, QLatin1Char('x')), QString(3000, QChar(0x957F)), QStringLiteral("ab").repeated(5000),
                                QChar(0x6237) + QString(4200, QLatin1Char('z')) + QString(2000, QChar(0x53F7))};
        for (int r = 0; r < texts.size(); ++r) {
            QCOMPARE(sheet.CellText(0, r), texts[r]);
            QCOMPARE(sheet.CellText(1, r), QString::number(r + 0.5));
        }
        QCOMPARE(sheet.CellText(0, 6), QStringLiteral("end"));
    }

    // What another reader makes of the same files: texts, booleans, errors and plain numbers agree.
    void agreesWithXlrd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("encoding"); // what xlrd is told the 8-bit texts are
        QTest::addColumn<int>("least");        // cells xlrd gives at least
        for (const char* f : {"xlwt_biff8.xls", "gnumeric_biff8.xls", "libreoffice_biff8.xls"})
            QTest::newRow(f) << f << "" << 301;
        // xlrd takes code page 1200 at its word and cannot read the file without being told.
        QTest::newRow("gnumeric_biff5_long.xls") << "gnumeric_biff5_long.xls" << "cp1252" << 21;
        QTest::newRow("gnumeric_biff5_empty_text.xls") << "gnumeric_biff5_empty_text.xls" << "cp1252" << 30;
        QTest::newRow("gnumeric_biff5_empty_text_936.xls") << "gnumeric_biff5_empty_text_936.xls" << "" << 30;
        QTest::newRow("gnumeric_biff8_bold.xls") << "gnumeric_biff8_bold.xls" << "" << 50;
    }
    void agreesWithXlrd()
    {
        QFETCH(QString, file);
        QFETCH(QString, encoding);
        QFETCH(int, least);
        const QString path = CorpusDir() + '/' + file;
        QProcess py;
        QStringList args{qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/tests/workbook/xlrd_cells.py"), path};
        if (!encoding.isEmpty())
            args << encoding;
        py.start(Python(), args);
        if (!py.waitForStarted())
            QSKIP("python3 is not installed");
        py.waitForFinished(60000);
        if (py.exitCode() != 0 && py.readAllStandardError().contains("No module named 'xlrd'"))
            QSKIP("python3-xlrd is not installed");
        QCOMPARE(py.exitCode(), 0);
        TWorkbook book;
        QCOMPARE(Load(book, path), QString());
        int compared = 0;
        const QList<QByteArray> lines = py.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            const QStringList f = QString::fromUtf8(line).split('\t');
            QCOMPARE(f.size(), 5);
            QString expected = f[4];
            expected.replace(QLatin1String("\\n"), QLatin1String("\n")).replace(QLatin1String("\\t"), QLatin1String("\t")).replace(QLatin1String("\\\\"), QLatin1String("\\"));
            const QString got = book.SheetByIndex(f[0].toInt()).CellText(f[2].toInt(), f[1].toInt());
            const QString where = file + ' ' + f[0] + ':' + f[1] + ',' + f[2] + ' ' + f[3];
            if (f[3] == QLatin1String("general")) {
                const double want = expected.toDouble();
                bool ok = false;
                const double have = got.toDouble(&ok);
                QVERIFY2(ok && std::fabs(have - want) <= 1e-14 * std::fabs(want), qPrintable(where + ": " + got + " vs " + expected));
            } else if (encoding.isEmpty() || got.size() <= expected.size()) {
                QVERIFY2(got == expected, qPrintable(where + ": " + got + " vs " + expected));
            } else {
                // xlrd stops a BIFF5 LABEL at the end of its record (2080 bytes, 2072 of them
                // characters) and leaves its CONTINUE records unread.
                QVERIFY2(expected.size() == 2072 && got.startsWith(expected), qPrintable(where + ": " + got + " vs " + expected));
            }
            ++compared;
        }
        QVERIFY(compared >= least);
    }
};

QTEST_GUILESS_MAIN(TestCorpus)
#include "tst_corpus.moc"
