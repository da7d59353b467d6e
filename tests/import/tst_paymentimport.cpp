#include "Control.h"
#include "ImportBooks.h"
#include "TestProgram.h"
#include "TestSql.h"
#include "billing/PageBillEntry.h"
#include "common/Rights.h"
#include "data/dbware.h"
#include "import/PaymentImport.h"

#include <QLineEdit>
#include <QPushButton>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lanhe;

namespace {

const QDate Today(2026, 3, 15);

// The one row a query gives, column name -> text, Nulls as "<null>".
QHash<QString, QString> Record(const QString& sql)
{
    QSqlQuery q(dbhouse->democnn());
    if (!q.exec(sql) || !q.next())
        qFatal("no row: %s", qPrintable(sql));
    QHash<QString, QString> record;
    for (int c = 0; c < q.record().count(); ++c)
        record.insert(q.record().fieldName(c), q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
    return record;
}

QString One(const QString& sql)
{
    const QStringList rows = SqlRows(sql);
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
}

// Compares every column of a record with the expected texts, naming the first that differs.
void CompareRecord(const QHash<QString, QString>& actual, const std::vector<std::pair<const char*, const char*>>& expected)
{
    QCOMPARE(actual.size(), qsizetype(expected.size()) + 1);   // and iid
    for (const auto& [column, text] : expected) {
        const QString name = QLatin1String(column);
        QVERIFY2(actual.contains(name), column);
        QVERIFY2(actual.value(name) == QString::fromUtf8(text),
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(name, actual.value(name), QString::fromUtf8(text))));
    }
}

} // namespace

class TestPaymentImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> program;
    TestImportContext context;

    QString Book(const QList<QJsonArray>& rows, const QString& name = QStringLiteral("book.xls"))
    {
        return WriteImportBook(program->folder.file(name), rows);
    }

    bool Import(const QString& file, const QDate& today = Today) { return ImportPaymentRecords(file, today, context); }

    int Count(const QString& table) { return One(QStringLiteral("select count(*) from %1").arg(table)).toInt(); }

    void CheckFullBill(const QString& djh)
    {
        CompareRecord(Record(QStringLiteral("select * from x_dfdjb where djh='%1'").arg(djh)), {
            {"djh", "202603000001"}, {"yhbh", "H01"}, {"yhmc", "张三"}, {"pyzjh", "zs"},
            {"qm1", "100"}, {"zm1", "150"}, {"qm2", "50"}, {"zm2", "80"}, {"cjdl1", "50"}, {"cjdl2", "30"},
            {"ss1", "5"}, {"ss2", "1.5"}, {"hj1", "55"}, {"hj2", "31.5"}, {"dj1", "2.5"}, {"dj2", "0.6"},
            {"je1", "137.5"}, {"je2", "18.9"}, {"zje", "370.45"}, {"skr", "李收"}, {"drq", "2026-03-15"},
            {"nf", "2026"}, {"yf", "3"}, {"dyf", "否"}, {"scjy", "0"}, {"ssje", "370.45"}, {"bcjy", "0"},
            {"cbr", "王抄"}, {"zsl", "0"}, {"ysje", "370.45"}, {"kxnr1", "卫生费"}, {"kxlb1", "全年"},
            {"kxje1", "10.5"}, {"kxnr2", "停车费"}, {"kxlb2", ""}, {"kxje2", "0"}, {"kxnr3", ""}, {"kxlb3", ""},
            {"kxje3", "0"}, {"bzsm", "备注"}, {"sfrq", "<null>"}, {"mj", "80"}, {"dj", "1.2"}, {"wysl", "2"},
            {"wyje", "192"}, {"wybzsm", "一季度"}, {"ssqy", "东区"}, {"sbzsm", "3月水"}, {"dbzsm", "3月电"},
            {"qm3", "20"}, {"zm3", "30.5"}, {"cjdl3", "10.5"}, {"ss3", "0"}, {"hj3", "10.5"}, {"dj3", "1.1"},
            {"je3", "11.55"}, {"dbzsm3", "动力"}, {"drrq", "2026-03-15"}, {"sfxz", "0"},
        });
        QCOMPARE(SqlRows(QStringLiteral("select djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,sfrq,ssqy,bzsm,drrq "
                                        "from x_djmxb where djh='%1' order by iid").arg(djh)),
                 QStringList({
                     "202603000001|H01|张三|物业费|物业费|192|2026|3|2026-03-15|否|<null>|东区|一季度|2026-03-15",
                     "202603000001|H01|张三|水费|水费|137.5|2026|3|2026-03-15|否|<null>|东区|3月水|2026-03-15",
                     "202603000001|H01|张三|照明电费|照明电费|18.9|2026|3|2026-03-15|否|<null>|东区|3月电|2026-03-15",
                     "202603000001|H01|张三|动力电费|动力电费|11.55|2026|3|2026-03-15|否|<null>|东区|动力|2026-03-15",
                     "202603000001|H01|张三|卫生费|卫生费|10.5|2026|3|2026-03-15|否|<null>|东区|全年|2026-03-15",
                 }));
    }

private slots:
    void init()
    {
        program = std::make_unique<TestProgram>();
        context = TestImportContext();
        AddHouseholds();
    }

    void cleanup() { program.reset(); }

    // An ordinary row becomes a bill and its lines, every column as the import computes it.
    void ordinaryRowBecomesBill()
    {
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh,yhmc,ssqy,drrq) values (2020,1,'OLD','','','2020-01-01')"));
        QVERIFY(Import(Book({FullRow()})));
        CheckFullBill(QStringLiteral("202603000001"));
        QCOMPARE(Count(QStringLiteral("x_dfdjb")), 1);
        QCOMPARE(Count(QStringLiteral("x_chjlb")), 0);   // the old list is emptied
        QCOMPARE(program->dialogs.texts(), QStringList({"导入成功！"}));
        QVERIFY(dbhouse->qch.Active());
        QVERIFY(dbhouse->qhz.Active());
        QCOMPARE(dbhouse->qhz.RecordCount(), 3);
    }

    // The same workbook written again by LibreOffice imports the same bill.
    void libreOfficeWorkbook()
    {
        const QString source = Book({FullRow()});
        QTemporaryDir profile;
        QProcess lo;
        lo.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"),
                  QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                  QStringLiteral("--outdir"), profile.path() + QStringLiteral("/out"), source});
        if (!lo.waitForStarted())
            QFAIL("soffice (libreoffice-calc-nogui) is not installed");
        QVERIFY(lo.waitForFinished(120000));
        const QString converted = profile.path() + QStringLiteral("/out/book.xls");
        QVERIFY2(QFileInfo::exists(converted), lo.readAllStandardError().constData());
        QVERIFY(Import(converted));
        CheckFullBill(QStringLiteral("202603000001"));
    }

    // The same row saved by Gnumeric with one character of every text bold: each such cell is a
    // rich text record, whose texts are read as written.
    void gnumericPartlyBoldTexts()
    {
        QVERIFY(Import(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/tests/workbook/corpus/gnumeric_biff8_bold.xls")));
        CheckFullBill(QStringLiteral("202603000001"));
        QCOMPARE(Count(QStringLiteral("x_dfdjb")), 1);
        QCOMPARE(program->dialogs.texts(), QStringList({"导入成功！"}));
    }

    // Decimals of the bill's amounts, its lines and its totals by s_xsd.
    void decimals_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("bill");    // je1|wyje|zje|ssje|ysje
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("0") << "0" << "12|1|13|13|13" << QStringList{"物业费|1", "水费|12"};
        QTest::newRow("1") << "1" << "12.3|1.2|13.5|13.5|13.5" << QStringList{"物业费|1.2", "水费|12.3"};
        QTest::newRow("2") << "2" << "12.35|1.23|13.58|13.58|13.58" << QStringList{"物业费|1.23", "水费|12.35"};
        QTest::newRow("other text") << "3" << "12.346|1.235|13.58|13.58|13.58" << QStringList{"物业费|1.23", "水费|12.35"};
    }
    void decimals()
    {
        QFETCH(QString, setting);
        QFETCH(QString, bill);
        QFETCH(QStringList, lines);
        context.decimals = setting;
        QVERIFY(Import(Book({SheetRow({{0, 2026}, {1, 3}, {3, "H03"}, {4, "王五"}, {5, 1}, {7, 12.3456}})})));
        QCOMPARE(One(QStringLiteral("select je1,wyje,zje,ssje,ysje from x_dfdjb")), bill);
        QCOMPARE(SqlRows(QStringLiteral("select kxnr,je from x_djmxb order by iid")), lines);
    }

    // ss_qmkss "是" computes the water loss from the household's ratio; anything else takes column I.
    void waterLoss_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("water");   // ss1|hj1|je1
        QTest::newRow("是") << "是" << "5|55|137.5";
        QTest::newRow("否") << "否" << "9|59|147.5";
        QTest::newRow("empty") << "" << "9|59|147.5";
    }
    void waterLoss()
    {
        QFETCH(QString, setting);
        QFETCH(QString, water);
        context.waterLoss = setting;
        QVERIFY(Import(Book({FullRow()})));
        QCOMPARE(One(QStringLiteral("select ss1,hj1,je1 from x_dfdjb")), water);
    }

    // What an amount cell counts as: the number its text shows; a number cell whose text is no
    // plain number, the number it holds; a text that is no number, 0.
    void amountCells_data()
    {
        QTest::addColumn<QJsonValue>("cell");
        QTest::addColumn<QString>("stored");
        QTest::newRow("number") << QJsonValue(12.5) << "12.5";
        QTest::newRow("0.00 format") << QJsonValue(Formatted(12.5, "0.00")) << "12.5";
        QTest::newRow("0 format shows 1235") << QJsonValue(Formatted(1234.5, "0")) << "1235";
        QTest::newRow("thousands separator") << QJsonValue(Formatted(1234.5, "#,##0.00")) << "1234.5";
        QTest::newRow("currency sign and text") << QJsonValue(Formatted(-2500.125, "\"¥\"#,##0.000\"元\"")) << "-2500.125";
        QTest::newRow("percent") << QJsonValue(Formatted(0.25, "0%")) << "0.25";
        QTest::newRow("hidden") << QJsonValue(Formatted(7.5, ";;;")) << "7.5";
        QTest::newRow("date") << QJsonValue(Formatted(45356, "yyyy-mm-dd")) << "45356";
        QTest::newRow("text with thousands separator") << QJsonValue("1,234.50") << "0";
        QTest::newRow("text") << QJsonValue("abc") << "0";
        QTest::newRow("text number with blanks") << QJsonValue(" 7 ") << "7";
        QTest::newRow("exponent text") << QJsonValue("1E3") << "1000";
        QTest::newRow("negative") << QJsonValue(-3.25) << "-3.25";
        QTest::newRow("16 digits") << QJsonValue(1234567890123456.0) << "1234567890123460";
        QTest::newRow("no cell") << QJsonValue() << "0";
    }
    void amountCells()
    {
        QFETCH(QJsonValue, cell);
        QFETCH(QString, stored);
        QVERIFY(Import(Book({WithCell(SheetRow({{0, 2026}, {1, 3}, {3, "H02"}, {13, "卫生费"}}), 14, cell)})));
        QCOMPARE(One(QStringLiteral("select kxje1 from x_dfdjb")), stored);
        QCOMPARE(Count(QStringLiteral("x_djmxb")), stored == "0" ? 0 : 1);
    }

    // Numbers are numbers however large: a long identifier in a reading makes a bill of it;
    // an amount that cannot be rounded stops the import and writes nothing.
    void largeNumbers_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QJsonValue>("cell");
        QTest::addColumn<QString>("outcome"); // zm1|je1|kxje1, or the message of the stop
        const QString stop = QStringLiteral("导入没有完成，数据库保持导入前的样子。");
        QTest::newRow("16-digit reading") << 7 << QJsonValue(1234567890123456.0) << "1234567890123460|3703703670370380|0";
        QTest::newRow("16-digit text in a reading") << 7 << QJsonValue("1234567890123456") << "1234567890123456|3703703670370368|0";
        QTest::newRow("1E15 reading") << 7 << QJsonValue(1e15) << "1e+15|3e+15|0";
        QTest::newRow("1E15 fee amount") << 14 << QJsonValue(1e15) << "0|0|1e+15";
        QTest::newRow("reading too large to round") << 7 << QJsonValue(1e18) << stop + "第2行：金额3E18超出可以计算的范围";
        QTest::newRow("reading beyond a double") << 7 << QJsonValue("1E400") << stop + "第2行：金额NAN超出可以计算的范围";
        QTest::newRow("fee amount too large to round") << 14 << QJsonValue(1e300) << stop + "金额1E300超出可以计算的范围";
    }
    void largeNumbers()
    {
        QFETCH(int, column);
        QFETCH(QJsonValue, cell);
        QFETCH(QString, outcome);
        const QStringList before = ImportTables();
        const bool imported = Import(Book({WithCell(SheetRow({{0, 2026}, {1, 3}, {3, "H02"}, {13, "卫生费"}}), column, cell)}));
        if (outcome.startsWith(QStringLiteral("导入"))) {
            QVERIFY(!imported);
            QCOMPARE(program->dialogs.texts(), QStringList{outcome});
            QCOMPARE(ImportTables(), before);
        } else {
            QVERIFY(imported);
            QCOMPARE(One(QStringLiteral("select zm1,je1,kxje1 from x_dfdjb")), outcome);
        }
    }

    // Year and month cells: a text that is no whole number stands for today's.
    void yearAndMonth_data()
    {
        QTest::addColumn<QJsonValue>("year");
        QTest::addColumn<QJsonValue>("month");
        QTest::addColumn<QString>("stored");
        QTest::newRow("numbers") << QJsonValue(2025) << QJsonValue(11) << "2025|11";
        QTest::newRow("texts") << QJsonValue(" 2024 ") << QJsonValue("05") << "2024|5";
        QTest::newRow("year with 年") << QJsonValue("2024年") << QJsonValue(1) << "2026|1";
        QTest::newRow("0.00 format") << QJsonValue(Formatted(2024, "0.00")) << QJsonValue(Formatted(2, "0.00")) << "2024|2";
        QTest::newRow("thousands separator") << QJsonValue(Formatted(2024, "#,##0")) << QJsonValue(Formatted(12, "#,##0")) << "2024|12";
        QTest::newRow("0 format rounds the shown text") << QJsonValue(Formatted(2023.6, "0")) << QJsonValue(Formatted(4.4, "0")) << "2024|4";
        QTest::newRow("held number not whole") << QJsonValue(Formatted(2024.5, "0.00")) << QJsonValue(Formatted(2.5, "0.00")) << "2026|3";
        QTest::newRow("text 2024.00") << QJsonValue("2024.00") << QJsonValue("2.00") << "2026|3";
        QTest::newRow("month 13 kept") << QJsonValue(2025) << QJsonValue(13) << "2025|13";
    }
    void yearAndMonth()
    {
        QFETCH(QJsonValue, year);
        QFETCH(QJsonValue, month);
        QFETCH(QString, stored);
        QVERIFY(Import(Book({SheetRow({{0, year}, {1, month}, {3, "H02"}})})));
        QCOMPARE(SqlRows(QStringLiteral("select nf,yf from x_dfdjb")), QStringList{stored});
        QCOMPARE(Count(QStringLiteral("x_djmxb")), 0);
    }

    // A row without household number, year or month is skipped; the others are imported.
    void emptyKeyCells()
    {
        QVERIFY(Import(Book({
            SheetRow({{0, 2026}, {1, 3}, {4, "无户号"}}),
            SheetRow({{1, 3}, {3, "H01"}}),
            SheetRow({{0, 2026}, {3, "H01"}}),
            SheetRow({{0, 2026}, {1, 3}, {3, "  "}}),
            SheetRow({{0, 2026}, {1, 3}, {3, "H02"}}),
        })));
        QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_dfdjb")), QStringList{"H02"});
        QCOMPARE(Count(QStringLiteral("x_chjlb")), 0);
    }

    // An unregistered household gets a bill without prices, initial readings, property fee or
    // area, and a duplicate entry of it has no name.
    void unknownHousehold()
    {
        QVERIFY(Import(Book({SheetRow({{0, 2026}, {1, 3}, {3, "X9"}, {4, "外人"}, {5, 2}, {7, 30}}),
                             SheetRow({{0, 2026}, {1, 3}, {3, "X9"}, {4, "外人"}})})));
        QCOMPARE(One(QStringLiteral("select yhmc,qm1,zm1,cjdl1,dj1,je1,wysl,wyje,ssqy,zje from x_dfdjb")),
                 "外人|0|30|30|0|0|0|0||0");
        QCOMPARE(Count(QStringLiteral("x_djmxb")), 0);
        QCOMPARE(SqlRows(QStringLiteral("select nf,yf,yhbh,yhmc,ssqy,drrq from x_chjlb")), QStringList{"2026|3|X9|||2026-03-15"});
        QCOMPARE(Count(QStringLiteral("x_yhmcb")), 3);
    }

    // A household that has a bill of that year and month is listed, with its registered name,
    // and gets no bill; so is the second row of a household in one file.
    void duplicates()
    {
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,drrq) values ('202601000001','H01',2026,3,'1990-01-01')"));
        QVERIFY(Import(Book({FullRow(), SheetRow({{0, 2026}, {1, 2}, {3, "H02"}, {4, "改名"}}),
                             SheetRow({{0, 2026}, {1, 2}, {3, "H02"}, {4, "又一行"}})})));
        QCOMPARE(SqlRows(QStringLiteral("select nf,yf,yhbh,yhmc,ssqy,drrq from x_chjlb order by iid")),
                 QStringList({"2026|3|H01|张三|东区|2026-03-15", "2026|2|H02|李四|西区|2026-03-15"}));
        QCOMPARE(SqlRows(QStringLiteral("select djh,yhbh,yhmc from x_dfdjb order by iid")),
                 QStringList({"202601000001|H01|<null>", "202603000001|H02|改名"}));
    }

    // The previous balance and readings come from the household's last bills of the year or
    // before, by bill number, each reading from the last bill where it is not 0; the final pass
    // carries a balance larger than the charges on.
    void previousBills()
    {
        ExecSql(QStringLiteral(
            "insert into x_dfdjb (djh,yhbh,nf,yf,zm1,zm2,zm3,bcjy,drrq) values "
            "('202501000001','H02',2025,1,120,0,25,7.5,'1990-01-01'),"
            "('202502000001','H02',2025,2,0,60,0,1000,'1990-01-01'),"
            "('202701000001','H02',2027,1,999,999,999,99,'1990-01-01')"));
        QVERIFY(Import(Book({SheetRow({{0, 2026}, {1, 3}, {3, "H02"}, {7, 130}, {9, 61}, {11, 25}})})));
        QCOMPARE(One(QStringLiteral("select scjy,qm1,cjdl1,qm2,cjdl2,qm3,cjdl3,zje,ssje,ysje,bcjy from x_dfdjb where nf=2026")),
                 "1000|120|10|60|1|25|0|30.5|0|-969.5|969.5");
    }

    // A reading left empty on the last bill counts as none: the meter's reading comes from the
    // bill before, while the balance is the last bill's.
    void emptyReadingOnTheLastBill()
    {
        ExecSql(QStringLiteral(
            "insert into x_dfdjb (djh,yhbh,nf,yf,zm1,bcjy,drrq) values "
            "('202501000001','H02',2025,1,120,7.5,'1990-01-01'),"
            "('202502000001','H02',2025,2,null,3,'1990-01-01')"));
        QVERIFY(Import(Book({SheetRow({{0, 2026}, {1, 3}, {3, "H02"}, {7, 130}})})));
        QCOMPARE(One(QStringLiteral("select scjy,qm1,cjdl1 from x_dfdjb where nf=2026")), "3|120|10");
    }

    // Two months of one household in one file: the second bill's previous balance is the first
    // bill's, still 0 before the final pass.
    void twoMonthsOfOneHousehold()
    {
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,zm1,bcjy,drrq) values ('202501000001','H02',2025,1,0,50,'1990-01-01')"));
        QVERIFY(Import(Book({SheetRow({{0, 2026}, {1, 1}, {3, "H02"}, {7, 10}}),
                             SheetRow({{0, 2026}, {1, 2}, {3, "H02"}, {7, 15}})})));
        QCOMPARE(SqlRows(QStringLiteral("select djh,scjy,qm1,je1,bcjy from x_dfdjb where nf=2026 order by djh")),
                 QStringList({"202603000001|50|0|30|20", "202603000002|0|10|15|0"}));
    }

    // A second import of the day replaces the bills of the first row's year and month and lists
    // the rest; on another day every row already billed is listed.
    void secondImport()
    {
        const QList<QJsonArray> rows{FullRow(), SheetRow({{0, 2026}, {1, 2}, {3, "H02"}, {7, 10}})};
        QVERIFY(Import(Book(rows)));
        // A bill of the day left without totals gets them from the next import.
        ExecSql(QStringLiteral("update x_dfdjb set zje=0,ssje=0,ysje=0,bcjy=0"));
        QVERIFY(Import(Book(rows, QStringLiteral("again.xls"))));
        QCOMPARE(SqlRows(QStringLiteral("select djh,yhbh,nf,yf,zje from x_dfdjb order by djh")),
                 QStringList({"202603000002|H02|2026|2|30", "202603000003|H01|2026|3|370.45"}));
        QCOMPARE(SqlRows(QStringLiteral("select distinct djh from x_djmxb order by djh")),
                 QStringList({"202603000002", "202603000003"}));
        QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_chjlb")), QStringList{"H02"});

        const QStringList bills = SqlRows(QStringLiteral("select * from x_dfdjb order by iid"));
        QVERIFY(Import(Book(rows, QStringLiteral("tomorrow.xls")), Today.addDays(1)));
        QCOMPARE(SqlRows(QStringLiteral("select * from x_dfdjb order by iid")), bills);
        QCOMPARE(SqlRows(QStringLiteral("select yhbh,drrq from x_chjlb order by iid")),
                 QStringList({"H01|2026-03-16", "H02|2026-03-16"}));
    }

    // A bill of the day corrected on the entry page keeps what was saved when a later import of
    // the day runs; the bills nobody touched keep their totals, and the new ones get theirs.
    void correctedBillKeepsItsTotals()
    {
        Memo2.Fill(QStringLiteral("所有|"));
        QVERIFY(Import(Book({FullRow(), SheetRow({{0, 2026}, {1, 3}, {3, "H02"}, {4, "李四"}, {7, 40}, {13, "卫生费"}, {14, 0.7}}),
                             SheetRow({{0, 2026}, {1, 3}, {3, "H03"}, {4, "王五"}, {7, 12}})})));
        const QString totals = QStringLiteral("select yhbh,nf,yf,zje,ssje,ysje,bcjy,drrq from x_dfdjb where yf=3 order by yhbh");
        QCOMPARE(One(QStringLiteral("select zje,ssje,ysje,bcjy from x_dfdjb where yhbh='H02'")), "120.7|120.7|120.7|0");

        // 修改: the bill loaded on the entry page, 55 received, saved.
        {
            TPageBillEntry page;
            page.show();
            TQuery& q = dbhouse->qdjcx;
            q.Close();
            q.SetSql(QStringLiteral("select * from x_dfdjb where yhbh='H02'"));
            q.Open();
            page.LoadStoredBill(q);
            QLineEdit* received = FindControl<QLineEdit>(page, QStringLiteral("Edit42"));
            received->selectAll();
            QTest::keyClick(received, Qt::Key_Delete);
            QTest::keyClicks(received, QStringLiteral("55"));
            QTest::mouseClick(FindControl<QPushButton>(page, QStringLiteral("BitBtn3")), Qt::LeftButton);
            q.Close();
        }
        QCOMPARE(program->dialogs.texts(), QStringList({"导入成功！"}));
        QCOMPARE(One(QStringLiteral("select zje,ssje,ysje,bcjy,drrq from x_dfdjb where yhbh='H02'")),
                 "120.7|55|120.7|-65.7|2026-03-15");
        const QStringList march = SqlRows(totals);

        // April, the same day: March stays as it is; H02's April bill carries the corrected balance on.
        QVERIFY(Import(Book({SheetRow({{0, 2026}, {1, 4}, {3, "H01"}, {7, 160}}), SheetRow({{0, 2026}, {1, 4}, {3, "H02"}, {7, 50}}),
                             SheetRow({{0, 2026}, {1, 4}, {3, "H03"}, {7, 12}})},
                            QStringLiteral("april.xls"))));
        QCOMPARE(SqlRows(totals), march);
        QCOMPARE(SqlRows(QStringLiteral("select yhbh,scjy,zje,ssje,ysje,bcjy from x_dfdjb where yf=4 order by yhbh")),
                 QStringList({"H01|0|-54.05|0|-54.05|54.05", "H02|-65.7|30|95.7|95.7|0", "H03|0|0|0|0|0"}));
    }

    // A workbook with blank rows between its data rows, amounts under number formats that show
    // no plain number or round it, and year and month under "0.00": every row and amount as the
    // workbook holds it. The first row's year and month replace the bills of that import of the day.
    void gapsAndFormats()
    {
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,drrq) values "
                               "('202603000001','H09',2025,10,'2026-03-15'), ('202603000002','H09',2025,11,'2026-03-15')"));
        QVERIFY(Import(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/tests/import/books/xlwt_gaps_and_formats.xls")));
        QCOMPARE(SqlRows(QStringLiteral("select yhbh,nf,yf,kxnr1,kxje1 from x_dfdjb order by iid")),
                 QStringList({"H09|2025|10|<null>|<null>", "H01|2025|11|卫生费|1234.5", "H02|2025|11|停车费|1235",
                              "H03|2025|11|押金|2500", "H04|2026|11|维修费|2212.25"}));
        QCOMPARE(SqlRows(QStringLiteral("select yhbh,kxnr,je from x_djmxb where kxnr not like '%费' or kxnr in ('卫生费','停车费','维修费') order by iid")),
                 QStringList({"H01|卫生费|1234.5", "H02|停车费|1235", "H03|押金|2500", "H04|维修费|2212.25"}));
        QCOMPARE(One(QStringLiteral("select zje from x_dfdjb where yhbh='H03'")), "2500");
    }

    // The template's header row only: nothing imported, the day's bills still totalled.
    void headerOnly()
    {
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,je1,scjy,drrq) values ('202603000009','H01',2026,1,12.5,2,'2026-03-15')"));
        QVERIFY(Import(Book({})));
        QCOMPARE(SqlRows(QStringLiteral("select djh,zje,ssje,ysje,bcjy from x_dfdjb")), QStringList{"202603000009|12.5|10.5|10.5|0"});
        QCOMPARE(Count(QStringLiteral("x_djmxb")), 0);
        QCOMPARE(program->dialogs.texts(), QStringList({"导入成功！"}));
    }

    // The progress runs over the rows up to the sheet's last one, then over the bills totalled,
    // and ends at 0.
    void progress()
    {
        QList<QPair<int, int>> steps;
        QVERIFY(ImportPaymentRecords(Book({FullRow(), SheetRow({}), SheetRow({{0, 2026}, {1, 2}, {3, "H02"}})}), Today, context,
                                     [&](int position, int maximum) { steps.append({position, maximum}); }));
        QVERIFY(steps.contains(QPair<int, int>(1, 3)));
        QVERIFY(steps.contains(QPair<int, int>(3, 3)));
        QVERIFY(!steps.contains(QPair<int, int>(4, 3)));
        QVERIFY(steps.contains(QPair<int, int>(2, 2)));   // the second bill totalled
        QCOMPARE(steps.last().first, 0);
    }

    // A file the reader cannot read writes nothing, not even the emptying of the list.
    void unreadableFile()
    {
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh) values (2020,1,'OLD')"));
        QFile f(program->folder.file(QStringLiteral("not.xls")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no workbook here");
        f.close();
        QVERIFY(!Import(f.fileName()));
        QCOMPARE(program->dialogs.texts(), QStringList({"BOF is missing in file"}));
        QCOMPARE(Count(QStringLiteral("x_chjlb")), 1);
    }

    // A failure part-way (a line refused, the file locked by another program) leaves every
    // table as it was and says so.
    void failureChangesNothing_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("refused line") << false;
        QTest::newRow("locked by another connection") << true;
    }
    void failureChangesNothing()
    {
        QFETCH(bool, locked);
        ExecSql(QStringLiteral("insert into x_chjlb (nf,yf,yhbh) values (2020,1,'OLD')"));
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,je1,drrq) values ('202603000009','H02',2026,3,12.5,'2026-03-15')"));
        ExecSql(QStringLiteral("create trigger refuse before insert on x_djmxb when new.yhbh='H03' "
                               "begin select raise(abort, 'line refused'); end"));
        const QString file = Book({FullRow(), SheetRow({{0, 2026}, {1, 2}, {3, "H03"}, {7, 5}})});
        const QStringList before = ImportTables();
        {
            const QString name = QStringLiteral("other");
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                other.setDatabaseName(program->db.path());
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QVERIFY(other.open());
                QSqlQuery hold(other);
                if (locked)
                    QVERIFY(hold.exec(QStringLiteral("begin immediate")));
                QVERIFY(!Import(file));
                if (locked)
                    QVERIFY(hold.exec(QStringLiteral("rollback")));
            }
            QSqlDatabase::removeDatabase(name);
        }
        QCOMPARE(ImportTables(), before);
        QCOMPARE(program->dialogs.shown.size(), size_t(1));
        QVERIFY2(program->dialogs.texts().first().startsWith(QStringLiteral("导入没有完成，数据库保持导入前的样子。")),
                 qPrintable(program->dialogs.texts().first()));
        if (!locked)
            QVERIFY(program->dialogs.texts().first().contains(QStringLiteral("第3行：")));
    }

    // Deleting one import by its date, year and month; a time part matches nothing; the entry
    // page's date and empty or malformed fields are refused.
    void deleteImport_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("left");   // bills left, by household
        const QStringList all{"E01", "H01", "H02"};
        QTest::newRow("date") << "2026-03-15" << "2026" << "3" << "删除成功！" << QStringList{"E01", "H02"};
        QTest::newRow("month with zero") << "2026-03-15" << "2026" << "03" << "删除成功！" << QStringList{"E01", "H02"};
        QTest::newRow("midnight") << "2026-03-15 0:00:00" << "2026" << "3" << "删除成功！" << QStringList{"E01", "H02"};
        QTest::newRow("time part") << "2026-03-15 10:00:00" << "2026" << "3" << "删除成功！" << all;
        QTest::newRow("other month") << "2026-03-15" << "2026" << "4" << "删除成功！" << all;
        QTest::newRow("entry page date") << "1990-01-01" << "2026" << "3"
                                         << "导入日期1990-01-01是录入页面保存的单据所带的日期，按此日期会删除录入的单据，不能删除！" << all;
        QTest::newRow("no date") << "" << "2026" << "3" << "导入日期不能为空！" << all;
        QTest::newRow("no year") << "2026-03-15" << "" << "3" << "年份不能为空！" << all;
        QTest::newRow("no month") << "2026-03-15" << "2026" << "" << "月份不能为空！" << all;
        QTest::newRow("blank year") << "2026-03-15" << " " << "3" << "' ' is not a valid integer value" << all;
        QTest::newRow("bad date") << "2026-13-45" << "2026" << "3" << "'2026-13-45' is not a valid date and time" << all;
    }
    void deleteImport()
    {
        QFETCH(QString, date);
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,nf,yf,drrq) values ('202603000001','E01',2026,3,'1990-01-01')"));
        ExecSql(QStringLiteral("insert into x_djmxb (djh,yhbh,nf,yf,drrq) values ('202603000001','E01',2026,3,'1990-01-01')"));
        QVERIFY(Import(Book({FullRow(), SheetRow({{0, 2026}, {1, 2}, {3, "H02"}, {7, 10}})})));
        program->dialogs.clear();
        QCOMPARE(DeleteImport(date, year, month), message == QStringLiteral("删除成功！"));
        QCOMPARE(program->dialogs.texts(), QStringList{message});
        QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_dfdjb order by yhbh")), left);
        QCOMPARE(SqlRows(QStringLiteral("select distinct yhbh from x_djmxb order by yhbh")), left);
    }

    // A deletion refused by the database deletes neither bills nor lines.
    void deleteFailureChangesNothing()
    {
        QVERIFY(Import(Book({FullRow()})));
        ExecSql(QStringLiteral("create trigger keep before delete on x_djmxb begin select raise(abort, 'kept'); end"));
        const QStringList before = ImportTables();
        program->dialogs.clear();
        QVERIFY(!DeleteImport(QDateTime(Today, QTime(0, 0)), 2026, 3));
        QCOMPARE(ImportTables(), before);
        QVERIFY(program->dialogs.texts().first().startsWith(QStringLiteral("删除没有完成")));
    }
};

QTEST_MAIN(TestPaymentImport)
#include "tst_paymentimport.moc"
