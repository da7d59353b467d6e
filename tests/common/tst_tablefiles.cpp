// The export files of a query grid written from one table and read back by other programs:
// xls by xlrd, the office suite and our own workbook reader; txt and csv by Python's csv module;
// htm by Python's HTML parser; rtf by the office suite. The titles, Chinese text, numbers, a
// Null, the characters each format must escape and the footer all have to come back.
#include "common/TableFiles.h"
#include "common/TableFilesBlocks.h"
#include "workbook/Workbook.h"

#include "OtherReaders.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>

using lanhe::TExportFormat;
using lanhe::TExportTable;

namespace {

// Every row of a file as a list of cell texts; for xls, [type, value] per cell (1 text, 2 number).
const char* const ReadRows = R"(
import csv, html.parser, json, sys
kind, path = sys.argv[1], sys.argv[2]
if kind in ('txt', 'csv'):
    with open(path, encoding='utf-8-sig', newline='') as f:
        if kind == 'txt':
            rows = list(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
        else:
            rows = list(csv.reader(f))
elif kind == 'htm':
    class Table(html.parser.HTMLParser):
        rows, cell = [], None
        def handle_starttag(self, tag, attrs):
            if tag == 'tr': self.rows.append([])
            elif tag in ('td', 'th'): self.cell = ''
        def handle_endtag(self, tag):
            if tag in ('td', 'th'):
                self.rows[-1].append(self.cell)
                self.cell = None
        def handle_data(self, data):
            if self.cell is not None: self.cell += data
    parser = Table()
    with open(path, encoding='utf-8-sig') as f:
        parser.feed(f.read())
    rows = parser.rows
else:
    import xlrd
    sheet = xlrd.open_workbook(path).sheet_by_index(0)
    rows = [[[c.ctype, c.value] for c in sheet.row(r)] for r in range(sheet.nrows)]
print(json.dumps(rows))
)";

// The rows of a table held as values, one vector a row.
std::function<void(int, lanhe::TExportCell*)> RowsOf(const std::vector<std::vector<QVariant>>& rows)
{
    return [&rows](int r, lanhe::TExportCell* cells) {
        for (size_t c = 0; c < rows[r].size(); ++c)
            cells[c] = lanhe::TExportCell::Of(rows[r][c]);
    };
}

// The rows of a table of one column.
std::function<void(int, lanhe::TExportCell*)> ColumnOf(const std::vector<QVariant>& values)
{
    return [&values](int r, lanhe::TExportCell* cells) { cells[0] = lanhe::TExportCell::Of(values[r]); };
}

// Four columns, three rows with a Null amount, texts each format must escape, and the footer.
TExportTable Sample()
{
    static const std::vector<std::vector<QVariant>> rows = {
        {QStringLiteral("0001"), QStringLiteral("张三"), 12.5, QStringLiteral("含,逗号\"引号\"")},
        {QStringLiteral("0002"), QStringLiteral("李四<&>"), QVariant(), QStringLiteral("两行\n文字")},
        {QStringLiteral("0003"), QStringLiteral("王𠀀五"), qlonglong(-3), QStringLiteral("{\\}")},
    };
    TExportTable t;
    t.titles = {QStringLiteral("单据号"), QStringLiteral("户名"), QStringLiteral("金额"), QStringLiteral("备注")};
    t.rowCount = int(rows.size());
    t.row = RowsOf(rows);
    t.footer = {QStringLiteral("合计："), QVariant(), 9.5, QVariant()};
    return t;
}

// The sample as text readers give it back.
QJsonArray SampleTexts(bool lineBreaksKept)
{
    return {
        QJsonArray{"单据号", "户名", "金额", "备注"},
        QJsonArray{"0001", "张三", "12.5", "含,逗号\"引号\""},
        QJsonArray{"0002", "李四<&>", "", lineBreaksKept ? "两行\n文字" : "两行 文字"},
        QJsonArray{"0003", "王𠀀五", "-3", "{\\}"},
        QJsonArray{"合计：", "", "9.5", ""},
    };
}

// Damaged text: halves of character pairs without their other halves, in cells and the footer.
TExportTable DamagedTable()
{
    static const std::vector<std::vector<QVariant>> rows = {
        {QStringLiteral("甲") + QChar(0xD800), QChar(0xDC00) + QStringLiteral("乙")}};
    TExportTable t;
    t.titles = {QStringLiteral("a"), QStringLiteral("b")};
    t.rowCount = 1;
    t.row = RowsOf(rows);
    t.footer = {QString(QChar(0xD800)), QVariant()};
    return t;
}

QJsonArray Rows(const QString& kind, const QString& file)
{
    return QJsonDocument::fromJson(RunPython(QString::fromLatin1(ReadRows), {kind, file}).toUtf8()).array();
}

QByteArray FileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Texts as the database holds them (UTF-8) with damaged sequences: a character cut short at the
// end of a text and a byte that begins no character; the next cell and the next line are whole.
TExportTable DamagedDatabaseTable()
{
    static const QByteArray cut("\xE7\x94\xB2\xE4\xB8");    // 甲 and two of the three bytes of 中
    static const QByteArray stray("\xFF\xE4\xB9\x99");       // a stray byte, then 乙
    static const QByteArray whole("\xE4\xB8\x99");            // 丙
    TExportTable t;
    t.titles = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    t.rowCount = 2;
    t.row = [](int r, lanhe::TExportCell* cells) {
        cells[0] = lanhe::TExportCell::Utf8(r == 0 ? cut : whole);
        if (r == 0) {
            cells[1] = lanhe::TExportCell::Utf8(stray);
            cells[2] = lanhe::TExportCell::Utf8(whole);
        }
    };
    return t;
}

} // namespace

class TestTableFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestFolder> m_folder;

    QString write(const QString& name, TExportFormat format, const TExportTable& table = Sample())
    {
        const QString file = m_folder->file(name);
        const QString error = lanhe::WriteExportFile(file, format, table);
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return error.isEmpty() ? file : QString();
    }

    // The text the office suite reads from an RTF file; null when there is no office suite.
    QString rtfText(const QString& file)
    {
        QDir().mkpath(m_folder->file(QStringLiteral("out")));
        const QString txt = OfficeConvert(file, QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("txt"),
                                          m_folder->file(QStringLiteral("out")));
        return txt.isNull() ? QString() : QString::fromUtf8(FileBytes(txt));
    }

private slots:
    void init() { m_folder = std::make_unique<TestFolder>(); }
    void cleanup() { m_folder.reset(); }

    void textFilesReadBack_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("lineBreaksKept");
        QTest::newRow("txt") << TExportFormat::Text << "txt" << false;
        QTest::newRow("csv") << TExportFormat::Csv << "csv" << true;
        QTest::newRow("htm") << TExportFormat::Html << "htm" << true;
    }

    void textFilesReadBack()
    {
        QFETCH(TExportFormat, format);
        QFETCH(QString, kind);
        QFETCH(bool, lineBreaksKept);
        const QString file = write(QStringLiteral("月报.") + kind, format);
        QVERIFY(!file.isEmpty());
        // Spreadsheet programs take the Chinese text as UTF-8 only with the byte-order mark.
        QVERIFY(FileBytes(file).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(Rows(kind, file), SampleTexts(lineBreaksKept));
    }

    void htmlNamesItsCharsetAndEscapesMarkup()
    {
        const QByteArray bytes = FileBytes(write(QStringLiteral("list.htm"), TExportFormat::Html));
        QVERIFY(bytes.contains("<meta charset=\"utf-8\">"));
        QVERIFY(bytes.contains("李四&lt;&amp;&gt;"));
    }

    // Half of a character pair (a damaged text) becomes U+FFFD in its own cell, never in the
    // cell or the line after it.
    void brokenCharacterStaysInItsCell_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("txt") << TExportFormat::Text
                             << QByteArray("\xEF\xBB\xBF" "a\tb\r\n" "\xE7\x94\xB2\xEF\xBF\xBD\t\xEF\xBF\xBD\xE4\xB9\x99\r\n"
                                           "\xEF\xBF\xBD\t\r\n");
        QTest::newRow("csv") << TExportFormat::Csv
                             << QByteArray("\xEF\xBB\xBF" "a,b\r\n" "\xE7\x94\xB2\xEF\xBF\xBD,\xEF\xBF\xBD\xE4\xB9\x99\r\n"
                                           "\xEF\xBF\xBD,\r\n");
    }

    void brokenCharacterStaysInItsCell()
    {
        QFETCH(TExportFormat, format);
        QFETCH(QByteArray, bytes);
        QCOMPARE(FileBytes(write(QStringLiteral("broken"), format, DamagedTable())), bytes);
    }

    // The same damaged text in the other formats: U+FFFD where the half stood, and the rest of
    // the file readable (a half written as it is makes the whole workbook unreadable).
    void brokenCharacterReadsBack_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << TExportFormat::Xls << "xls";
        QTest::newRow("htm") << TExportFormat::Html << "htm";
    }

    void brokenCharacterReadsBack()
    {
        QFETCH(TExportFormat, format);
        QFETCH(QString, kind);
        if (kind == QStringLiteral("xls") && !HasPythonModule(QStringLiteral("xlrd")))
            QSKIP("no python3 with xlrd");
        const QString file = write(QStringLiteral("broken.") + kind, format, DamagedTable());
        const QJsonArray text = {"a", "b", "甲\uFFFD", "\uFFFD乙", "\uFFFD", ""};
        QJsonArray cells;
        for (const QJsonValue row : Rows(kind, file))
            for (const QJsonValue cell : row.toArray())
                cells.append(cell.isArray() ? cell.toArray()[1] : cell);
        QCOMPARE(cells, text);
    }

    void brokenCharacterInRtf()
    {
        const QString file = write(QStringLiteral("broken.rtf"), TExportFormat::Rtf, DamagedTable());
        QVERIFY(!FileBytes(file).contains("\\u-10240"));
        const QString text = rtfText(file);
        if (text.isNull())
            QSKIP("no office suite to convert with");
        QVERIFY2(text.contains(QStringLiteral("甲\uFFFD")) && text.contains(QStringLiteral("\uFFFD乙")), qPrintable(text));
    }

    // A damaged sequence in a text from the database becomes U+FFFD in its own cell, one for each
    // byte of a character cut short.
    void damagedDatabaseText_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("txt") << TExportFormat::Text
                             << QByteArray("\xEF\xBB\xBF" "a\tb\tc\r\n" "\xE7\x94\xB2\xEF\xBF\xBD\xEF\xBF\xBD\t\xEF\xBF\xBD\xE4\xB9\x99\t"
                                           "\xE4\xB8\x99\r\n" "\xE4\xB8\x99\t\t\r\n");
        QTest::newRow("csv") << TExportFormat::Csv
                             << QByteArray("\xEF\xBB\xBF" "a,b,c\r\n" "\xE7\x94\xB2\xEF\xBF\xBD\xEF\xBF\xBD,\xEF\xBF\xBD\xE4\xB9\x99,"
                                           "\xE4\xB8\x99\r\n" "\xE4\xB8\x99,,\r\n");
    }

    void damagedDatabaseText()
    {
        QFETCH(TExportFormat, format);
        QFETCH(QByteArray, bytes);
        QCOMPARE(FileBytes(write(QStringLiteral("damaged"), format, DamagedDatabaseTable())), bytes);
    }

    void damagedDatabaseTextInTheWorkbook()
    {
        lanhe::TWorkbook book;
        book.SetNoticeHandler([](const QString&) {});
        book.SetFilename(write(QStringLiteral("damaged.xls"), TExportFormat::Xls, DamagedDatabaseTable()));
        book.LoadWorkbook();
        lanhe::TSheet& sheet = book.SheetByIndex(0);
        QCOMPARE(sheet.CellText(0, 1), QStringLiteral("甲\uFFFD\uFFFD"));
        QCOMPARE(sheet.CellText(1, 1), QStringLiteral("\uFFFD乙"));
        QCOMPARE(sheet.CellText(2, 1), QStringLiteral("丙"));
        QCOMPARE(sheet.CellText(0, 2), QStringLiteral("丙"));
    }

    // A text from the database makes the very workbook the same text held as a string makes:
    // each text once among the shared strings in the order of first use, whether the block met
    // its bytes before or not, two damaged texts of other bytes one string, an empty text no cell.
    // Rows over several blocks, with more texts a block than its first table of bytes holds.
    void databaseTextsShareStringsAsStringsDo()
    {
        constexpr int Rows = 5000;
        std::vector<std::array<QByteArray, 4>> bytes(Rows);
        std::vector<std::array<QString, 4>> texts(Rows);
        for (int r = 0; r < Rows; ++r) {
            bytes[r] = {QStringLiteral("户%1").arg(r % 7).toUtf8(), QStringLiteral("单%1").arg(r).toUtf8(),
                        r % 3 == 0 ? QByteArray("\xFF") : r % 3 == 1 ? QByteArray("\xFE") : QByteArray(),
                        QByteArray("a").append(char('0' + r % 5))};
            for (int c = 0; c < 4; ++c)
                texts[r][c] = QString::fromUtf8(bytes[r][c]);
        }
        const auto table = [&](bool utf8) {
            TExportTable t;
            t.titles = {QStringLiteral("户"), QStringLiteral("单"), QStringLiteral("坏"), QStringLiteral("a")};
            t.rowCount = Rows;
            t.row = [&, utf8](int r, lanhe::TExportCell* cells) {
                for (int c = 0; c < 4; ++c) {
                    if (utf8) {
                        cells[c] = lanhe::TExportCell::Utf8(bytes[r][c]);
                    } else {
                        cells[c].kind = lanhe::TExportCell::TKind::Text;
                        cells[c].text = &texts[r][c];
                    }
                }
            };
            return t;
        };
        const QByteArray fromStrings = FileBytes(write(QStringLiteral("strings.xls"), TExportFormat::Xls, table(false)));
        QVERIFY(!fromStrings.isEmpty());
        QCOMPARE(FileBytes(write(QStringLiteral("utf8.xls"), TExportFormat::Xls, table(true))), fromStrings);
        lanhe::TWorkbook book;
        book.SetNoticeHandler([](const QString&) {});
        book.SetFilename(m_folder->file(QStringLiteral("utf8.xls")));
        book.LoadWorkbook();
        lanhe::TSheet& sheet = book.SheetByIndex(0);
        QCOMPARE(sheet.CellText(0, 4999 + 1), QStringLiteral("户1"));
        QCOMPARE(sheet.CellText(1, 4999 + 1), QStringLiteral("单4999"));
        QCOMPARE(sheet.CellText(2, 3 + 1), QStringLiteral("\uFFFD"));
        QCOMPARE(sheet.CellText(2, 4 + 1), QStringLiteral("\uFFFD"));
        QCOMPARE(sheet.CellText(2, 5 + 1), QString());
    }

    // A string of characters outside the basic plane long enough to go on in a further record,
    // split where a pair would be cut in two unless the writer keeps it whole.
    void characterPairsStayWholeAcrossRecords()
    {
        TExportTable t;
        t.titles = {QStringLiteral("abc")};
        QString pairs;
        for (int i = 0; i < 5000; ++i)
            pairs += QString::fromUcs4(U"\U00020000");
        static std::vector<QVariant> cells;
        cells = {pairs};
        t.rowCount = 1;
        t.row = ColumnOf(cells);
        const QString file = write(QStringLiteral("pairs.xls"), TExportFormat::Xls, t);
        lanhe::TWorkbook book;
        book.SetNoticeHandler([](const QString&) {});
        book.SetFilename(file);
        book.LoadWorkbook();
        QCOMPARE(book.SheetByIndex(0).CellText(0, 1), pairs);
        if (!HasPythonModule(QStringLiteral("xlrd")))
            QSKIP("no python3 with xlrd");
        QCOMPARE(Rows(QStringLiteral("xls"), file), (QJsonArray{QJsonArray{QJsonArray{1, "abc"}}, QJsonArray{QJsonArray{1, pairs}}}));
    }

    void xlsReadsBackWithXlrd()
    {
        if (!HasPythonModule(QStringLiteral("xlrd")))
            QSKIP("no python3 with xlrd");
        const QString file = write(QStringLiteral("list.xls"), TExportFormat::Xls);
        QVERIFY(!file.isEmpty());
        QVERIFY(FileBytes(file).startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
        const QJsonArray expected = {
            QJsonArray{QJsonArray{1, "单据号"}, QJsonArray{1, "户名"}, QJsonArray{1, "金额"}, QJsonArray{1, "备注"}},
            QJsonArray{QJsonArray{1, "0001"}, QJsonArray{1, "张三"}, QJsonArray{2, 12.5}, QJsonArray{1, "含,逗号\"引号\""}},
            QJsonArray{QJsonArray{1, "0002"}, QJsonArray{1, "李四<&>"}, QJsonArray{0, ""}, QJsonArray{1, "两行\n文字"}},
            QJsonArray{QJsonArray{1, "0003"}, QJsonArray{1, "王𠀀五"}, QJsonArray{2, -3.0}, QJsonArray{1, "{\\}"}},
            QJsonArray{QJsonArray{1, "合计："}, QJsonArray{0, ""}, QJsonArray{2, 9.5}, QJsonArray{0, ""}},
        };
        QCOMPARE(Rows(QStringLiteral("xls"), file), expected);
    }

    void xlsReadsBackWithTheOfficeSuite()
    {
        const QString file = write(QStringLiteral("list.xls"), TExportFormat::Xls);
        QDir().mkpath(m_folder->file(QStringLiteral("out")));
        const QString csv = OfficeConvert(file, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                                          QStringLiteral("csv"), m_folder->file(QStringLiteral("out")));
        if (csv.isNull())
            QSKIP("no office suite to convert with");
        QCOMPARE(Rows(QStringLiteral("csv"), csv), SampleTexts(true));
    }

    void xlsReadsBackWithOurWorkbookReader()
    {
        lanhe::TWorkbook book;
        book.SetNoticeHandler([](const QString&) {});
        book.SetFilename(write(QStringLiteral("list.xls"), TExportFormat::Xls));
        book.LoadWorkbook();
        QCOMPARE(book.Version(), lanhe::xvExcel97);
        lanhe::TSheet& sheet = book.SheetByIndex(0);
        const QJsonArray expected = SampleTexts(true);
        for (int r = 0; r < expected.size(); ++r)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(sheet.CellText(c, r), expected[r].toArray()[c].toString());
    }

    void rtfReadsBackWithTheOfficeSuite()
    {
        const QString text = rtfText(write(QStringLiteral("list.rtf"), TExportFormat::Rtf));
        if (text.isNull())
            QSKIP("no office suite to convert with");
        for (const QString part : {"单据号", "金额", "张三", "李四<&>", "12.5", "含,逗号\"引号\"", "两行", "文字", "-3",
                                    "{\\}", "合计：", "9.5"})
            QVERIFY2(text.contains(part), qPrintable(part));
        QVERIFY(text.indexOf(QStringLiteral("张三")) < text.indexOf(QStringLiteral("王𠀀五")));
        QVERIFY(text.indexOf(QStringLiteral("王𠀀五")) < text.indexOf(QStringLiteral("合计：")));
    }

    // Writers read a cell in place by its kind; a value of any other type goes through its
    // display text, wherever the value was made.
    void cellKinds_data()
    {
        using TKind = lanhe::TExportCell::TKind;
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<TKind>("kind");
        QTest::newRow("text") << QVariant(QStringLiteral("水费")) << TKind::Text;
        QTest::newRow("text made by the library") << QJsonValue(QStringLiteral("水费")).toVariant() << TKind::Text;
        QTest::newRow("double") << QVariant(1.5) << TKind::Real;
        QTest::newRow("int") << QVariant(7) << TKind::Whole;
        QTest::newRow("long long") << QVariant(qlonglong(7)) << TKind::Whole;
        QTest::newRow("float") << QVariant(1.5f) << TKind::Value;
        QTest::newRow("unsigned") << QVariant(7u) << TKind::Value;
        QTest::newRow("date") << QVariant(QDate(2024, 5, 1)) << TKind::Value;
        QTest::newRow("null") << QVariant() << TKind::Null;
    }

    void cellKinds()
    {
        QFETCH(QVariant, value);
        QFETCH(lanhe::TExportCell::TKind, kind);
        QCOMPARE(lanhe::TExportCell::Of(value).kind, kind);
    }

    // A text a spreadsheet program would run as a formula (a name "=1+2" from an import) gets a
    // leading apostrophe in csv and txt; numbers, a negative one included, stay numbers, and a
    // sign inside a text changes nothing.
    void formulaTextsStayTexts_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("written");
        const struct
        {
            const char* name;
            QVariant value;
            QByteArray csv, txt;
        } cases[] = {
            {"equals", QStringLiteral("=1+2"), "'=1+2", "'=1+2"},
            {"hyperlink with a comma", QStringLiteral("=HYPERLINK(\"x\",\"y\")"), "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\"",
             "'=HYPERLINK(\"x\",\"y\")"},
            {"plus", QStringLiteral("+86 123"), "'+86 123", "'+86 123"},
            {"minus", QStringLiteral("-3"), "'-3", "'-3"},
            {"at", QStringLiteral("@SUM(A1)"), "'@SUM(A1)", "'@SUM(A1)"},
            {"tab", QStringLiteral("\t=1"), "'\t=1", "' =1"},
            {"carriage return", QStringLiteral("\r=1"), "\"'\r=1\"", "' =1"},
            {"Chinese after the sign", QStringLiteral("=张三"), "'=\xE5\xBC\xA0\xE4\xB8\x89", "'=\xE5\xBC\xA0\xE4\xB8\x89"},
            {"sign inside", QStringLiteral("a=1+2"), "a=1+2", "a=1+2"},
            {"negative whole number", qlonglong(-3), "-3", "-3"},
            {"negative amount", -1.5, "-1.5", "-1.5"},
            {"negative number of another type", QVariant(-2.5f), "-2.5", "-2.5"},
        };
        for (const auto& c : cases) {
            QTest::addRow("csv, %s", c.name) << TExportFormat::Csv << c.value << c.csv;
            QTest::addRow("txt, %s", c.name) << TExportFormat::Text << c.value << c.txt;
        }
    }

    void formulaTextsStayTexts()
    {
        QFETCH(TExportFormat, format);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, written);
        static std::vector<QVariant> cells;
        cells = {value};
        TExportTable t;
        t.titles = {QStringLiteral("户名")};
        t.rowCount = 1;
        t.row = ColumnOf(cells);
        QCOMPARE(FileBytes(write(QStringLiteral("names"), format, t)), "\xEF\xBB\xBF\xE6\x88\xB7\xE5\x90\x8D\r\n" + written + "\r\n");
    }

    // The other formats are safe as they are: the text stays as it was.
    void formulaTextsKeptInOtherFormats()
    {
        static std::vector<QVariant> cells = {QStringLiteral("=1+2")};
        TExportTable t;
        t.titles = {QStringLiteral("户名")};
        t.rowCount = 1;
        t.row = ColumnOf(cells);
        QVERIFY(FileBytes(write(QStringLiteral("names.htm"), TExportFormat::Html, t)).contains("<td>=1+2</td>"));
        QVERIFY(FileBytes(write(QStringLiteral("names.rtf"), TExportFormat::Rtf, t)).contains("\\pard\\intbl =1+2\\cell"));
        lanhe::TWorkbook book;
        book.SetNoticeHandler([](const QString&) {});
        book.SetFilename(write(QStringLiteral("names.xls"), TExportFormat::Xls, t));
        book.LoadWorkbook();
        QCOMPARE(book.SheetByIndex(0).CellText(0, 1), QStringLiteral("=1+2"));
    }

    // A tab inside a text is a blank in RTF, as in the text export; readers would drop it.
    void rtfTabBecomesBlank()
    {
        static std::vector<QVariant> cells = {QStringLiteral("tab\tname")};
        TExportTable t;
        t.titles = {QStringLiteral("户名")};
        t.rowCount = 1;
        t.row = ColumnOf(cells);
        const QString file = write(QStringLiteral("tab.rtf"), TExportFormat::Rtf, t);
        QVERIFY(FileBytes(file).contains("\\pard\\intbl tab name\\cell"));
        const QString text = rtfText(file);
        if (text.isNull())
            QSKIP("no office suite to convert with");
        QVERIFY2(text.contains(QStringLiteral("tab name")), qPrintable(text));
    }

    // A word wider than the page (a long code without blanks) gets the page's width, not more:
    // each row's cell edges go up and stay on the landscape page's 15,398 twips of text.
    void rtfCellsStayOnThePage()
    {
        static const std::vector<std::vector<QVariant>> rows = {{QString(20000, QLatin1Char('W')), QStringLiteral("短")}};
        TExportTable t;
        t.titles = {QStringLiteral("编码"), QStringLiteral("名称")};
        t.rowCount = 1;
        t.row = RowsOf(rows);
        const QByteArray bytes = FileBytes(write(QStringLiteral("wide.rtf"), TExportFormat::Rtf, t));
        const QRegularExpression rowDefinition(QStringLiteral("\\\\trowd[^\\r]*"));
        const QRegularExpression edge(QStringLiteral("\\\\cellx(-?\\d+)"));
        int definitions = 0;
        for (const QRegularExpressionMatch& row : rowDefinition.globalMatch(QString::fromLatin1(bytes))) {
            ++definitions;
            int before = 0;
            for (const QRegularExpressionMatch& cell : edge.globalMatch(row.captured())) {
                const int at = cell.captured(1).toInt();
                QVERIFY2(at > before && at <= 15398, qPrintable(row.captured()));
                before = at;
            }
        }
        QCOMPARE(definitions, 2 * 2);   // two pages of columns, each with the title line and the row
    }

    // A string longer than one record goes on in the next; its characters come back whole.
    void longTextsCrossRecordsInTheWorkbook()
    {
        TExportTable t;
        t.titles = {QStringLiteral("备注")};
        const QString cjk(6000, QChar(0x957F));
        const QString ascii(9000, QLatin1Char('x'));
        t.rowCount = 400;
        std::vector<QVariant> cells(t.rowCount);
        for (int r = 0; r < t.rowCount; ++r)
            cells[r] = r == 0 ? cjk : r == 1 ? ascii : QVariant(QStringLiteral("第%1行").arg(r));
        t.row = ColumnOf(cells);
        lanhe::TWorkbook book;
        book.SetNoticeHandler([](const QString&) {});
        book.SetFilename(write(QStringLiteral("long.xls"), TExportFormat::Xls, t));
        book.LoadWorkbook();
        lanhe::TSheet& sheet = book.SheetByIndex(0);
        QCOMPARE(sheet.CellText(0, 1), cjk);
        QCOMPARE(sheet.CellText(0, 2), ascii);
        QCOMPARE(sheet.CellText(0, 400), QStringLiteral("第399行"));
    }

    // Title and footer take two of the sheet's 65,536 rows.
    void workbookRowLimit_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("footer");
        QTest::addColumn<bool>("fits");
        QTest::newRow("65,534 rows and a footer") << 65534 << true << true;
        QTest::newRow("65,535 rows and a footer") << 65535 << true << false;
        QTest::newRow("65,535 rows, no footer") << 65535 << false << true;
        QTest::newRow("70,000 rows") << 70000 << false << false;
    }

    void workbookRowLimit()
    {
        QFETCH(int, rows);
        QFETCH(bool, footer);
        QFETCH(bool, fits);
        TExportTable t;
        t.titles = {QStringLiteral("金额")};
        t.rowCount = rows;
        std::vector<QVariant> amounts(rows);
        for (int r = 0; r < rows; ++r)
            amounts[r] = r;
        t.row = ColumnOf(amounts);
        if (footer)
            t.footer = {QStringLiteral("合计：")};
        const QString limit = lanhe::ExportLimitError(TExportFormat::Xls, t);
        QCOMPARE(limit.isEmpty(), fits);
        QVERIFY(lanhe::ExportLimitError(TExportFormat::Csv, t).isEmpty());
        if (fits)
            return;
        QVERIFY(limit.contains(QStringLiteral("Comma separated values (*.csv)")));
        const QString file = m_folder->file(QStringLiteral("big.xls"));
        QCOMPARE(lanhe::WriteExportFile(file, TExportFormat::Xls, t), limit);
        QVERIFY(!QFile::exists(file));
    }

    void unwritableFileLeavesNothing_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::newRow("xls") << TExportFormat::Xls;
        QTest::newRow("csv") << TExportFormat::Csv;
    }

    void unwritableFileLeavesNothing()
    {
        QFETCH(TExportFormat, format);
        const QString file = m_folder->file(QStringLiteral("missing/list.out"));
        QVERIFY(!lanhe::WriteExportFile(file, format, Sample()).isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    // A table of twenty thousand rows is made in blocks on several threads, more blocks than are
    // in flight at once on any machine, so each block is used again for further lines: every row
    // comes back in its place, and a text used in many blocks is one shared string of the workbook.
    void largeTableReadsBackInOrder_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::addColumn<QString>("kind");
        QTest::newRow("xls") << TExportFormat::Xls << "xls";
        QTest::newRow("csv") << TExportFormat::Csv << "csv";
        QTest::newRow("txt") << TExportFormat::Text << "txt";
        QTest::newRow("htm") << TExportFormat::Html << "htm";
    }

    void largeTableReadsBackInOrder()
    {
        QFETCH(TExportFormat, format);
        QFETCH(QString, kind);
        if (kind == QStringLiteral("xls") && !HasPythonModule(QStringLiteral("xlrd")))
            QSKIP("no python3 with xlrd");
        constexpr int Count = 20000;
        std::vector<std::vector<QVariant>> cells;
        QJsonArray expected = {kind == QStringLiteral("xls")
                                   ? QJsonArray{QJsonArray{1, "户"}, QJsonArray{1, "单据"}, QJsonArray{1, "金额"}}
                                   : QJsonArray{"户", "单据", "金额"}};
        for (int r = 0; r < Count; ++r) {
            const QString household = QStringLiteral("住户%1").arg(r % 1500);
            const QString bill = QStringLiteral("单%1").arg(r);
            cells.push_back({household, bill, r / 4.0});
            expected.append(kind == QStringLiteral("xls")
                                ? QJsonArray{QJsonArray{1, household}, QJsonArray{1, bill}, QJsonArray{2, r / 4.0}}
                                : QJsonArray{household, bill, QString::number(r / 4.0)});
        }
        TExportTable t;
        t.titles = {QStringLiteral("户"), QStringLiteral("单据"), QStringLiteral("金额")};
        t.rowCount = Count;
        t.row = RowsOf(cells);
        QCOMPARE(Rows(kind, write(QStringLiteral("large.") + kind, format, t)), expected);
    }

    // An error while the rows are read (a query that fails) stops the export with that error
    // and leaves no file, whatever blocks were already made.
    void errorWhileReadingLeavesNothing_data()
    {
        QTest::addColumn<TExportFormat>("format");
        QTest::newRow("xls") << TExportFormat::Xls;
        QTest::newRow("csv") << TExportFormat::Csv;
    }

    void errorWhileReadingLeavesNothing()
    {
        QFETCH(TExportFormat, format);
        const QVariant amount = 1.5;
        TExportTable t;
        t.titles = {QStringLiteral("金额")};
        t.rowCount = 8000;
        t.row = [&amount](int r, lanhe::TExportCell* cells) {
            if (r == 6000)
                throw std::runtime_error("lost the database");
            cells[0] = lanhe::TExportCell::Of(amount);
        };
        const QString file = m_folder->file(QStringLiteral("broken.out"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, lanhe::WriteExportFile(file, format, t));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestTableFiles)
#include "tst_tablefiles.moc"
