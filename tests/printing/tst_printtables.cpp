#include "data/dbware.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintPreview.h"
#include "printing/PrintTables.h"
#include "report/Report.h"
#include "report/ReportColumns.h"
#include "report/ReportPreview.h"

#include "TestProgram.h"
#include "TestSql.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QtTest>

using namespace lanhe::printing;

namespace {

// Every column of a bill row, empty, to be overridden where a test looks.
TPrintRow EmptyBillRow()
{
    TPrintRow row;
    for (const QString& column : lanhe::report::BillPrintColumns())
        if (column != u"iid")
            row.insert(column, QString());
    for (const char* number : {"kxje1", "kxje2", "kxje3"})
        row.insert(QLatin1String(number), 0.0);
    return row;
}

// typeof() and value of each asked column of every row, "type:value", in insert order.
QStringList Stored(const QString& table, const QStringList& columns)
{
    QStringList cells;
    for (const QString& c : columns)
        cells << QStringLiteral("typeof(%1) || ':' || ifnull(%1, '')").arg(c);
    return SqlRows(QStringLiteral("select %1 from %2 order by iid").arg(cells.join(QStringLiteral(" || '|' || ")), table));
}

int Rows(const QString& table) { return SqlRows(QStringLiteral("select count(*) from ") + table).value(0).toInt(); }

} // namespace

class TestPrintTables : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void numberTexts_data();
    void numberTexts();
    void billRowWritesNumbersAsTheirTexts();
    void billRowWithoutAColumnWritesNothing();
    void ledgerLinesAndSubtotals();
    void meterSheetLine();
    void lineWithoutAColumnAfterAFullOneWritesNothing_data();
    void lineWithoutAColumnAfterAFullOneWritesNothing();
    void beginPrintSetsTheFlagAndEmptiesOneTable_data();
    void beginPrintSetsTheFlagAndEmptiesOneTable();
    void previewShowsTheRowsOfThisPrint();
    void missingTemplateOpensNoPreview();
    void billTemplateFiles_data();
    void billTemplateFiles();

private:
    std::unique_ptr<TestProgram> m_program;
};

void TestPrintTables::numberTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("fixed2");
    QTest::addColumn<QString>("fixed3");
    QTest::newRow("zero") << 0.0 << "0" << "0.00" << "0.000";
    QTest::newRow("whole") << 120.0 << "120" << "120.00" << "120.000";
    QTest::newRow("price") << 2.5 << "2.5" << "2.50" << "2.500";
    QTest::newRow("half cent up") << 2.675 << "2.675" << "2.68" << "2.675";
    QTest::newRow("carry into the units") << 99.995 << "99.995" << "100.00" << "99.995";
    QTest::newRow("below one") << 0.0625 << "0.0625" << "0.06" << "0.063";
    QTest::newRow("negative") << -4.385 << "-4.385" << "-4.39" << "-4.385";
    QTest::newRow("negative rounds to zero") << -0.001 << "-0.001" << "0.00" << "-0.001";
    QTest::newRow("large, no separator") << 1234567.891 << "1234567.891" << "1234567.89" << "1234567.891";
}

void TestPrintTables::numberTexts()
{
    QFETCH(double, value);
    QFETCH(QString, shortText);
    QFETCH(QString, fixed2);
    QFETCH(QString, fixed3);
    QCOMPARE(ShortText(value), shortText);
    QCOMPARE(FixedText(value, 2), fixed2);
    QCOMPARE(FixedText(value, 3), fixed3);
    QCOMPARE(ShortTextOrBlank(value), value == 0 ? QString() : shortText);
    QCOMPARE(FixedTextOrBlank(value, 2), value == 0 ? QString() : fixed2);
}

// A stored bill with property fee 120 at price 2.5 prints those as 120 and 2.5, not 120.0.
void TestPrintTables::billRowWritesNumbersAsTheirTexts()
{
    TPrintRow row = EmptyBillRow();
    row.insert(QStringLiteral("djh"), QStringLiteral("202403000007"));
    row.insert(QStringLiteral("dj"), 2.5);
    row.insert(QStringLiteral("wyje"), 120.0);
    row.insert(QStringLiteral("wysl"), 3.0);
    row.insert(QStringLiteral("scjy"), -4.38);
    row.insert(QStringLiteral("nf"), 2024);
    row.insert(QStringLiteral("drq"), QDate(2024, 3, 15));
    row.insert(QStringLiteral("ssje"), FixedText(35, 2));
    row.insert(QStringLiteral("kxje1"), 10.0);
    row.insert(QStringLiteral("kxje2"), 0.0);
    InsertBillRow(row);
    QCOMPARE(Stored(QStringLiteral("tb_fhzb"), {"djh", "dj", "wyje", "wysl", "scjy", "nf", "drq", "ssje", "kxje1",
                                               "kxje2", "qm1"}),
             QStringList{"text:202403000007|text:2.5|text:120|text:3|text:-4.38|text:2024|text:2024-03-15|"
                         "text:35.00|real:10.0|real:0.0|text:"});
}

void TestPrintTables::billRowWithoutAColumnWritesNothing()
{
    TPrintRow row = EmptyBillRow();
    row.remove(QStringLiteral("dbzsm3"));
    QVERIFY_THROWS_EXCEPTION(TDbError, InsertBillRow(row));
    row = EmptyBillRow();
    row.insert(QStringLiteral("nosuch"), 1);
    QVERIFY_THROWS_EXCEPTION(TDbError, InsertBillRow(row));
    QCOMPARE(Rows(QStringLiteral("tb_fhzb")), 0);
}

void TestPrintTables::ledgerLinesAndSubtotals()
{
    TPrintRow charge{{"dyrq", QDate(2024, 3, 20)}, {"hh", QStringLiteral("A01")}, {"hm", QStringLiteral("张三")},
                     {"zm1", 123.0}, {"qm1", 100.0}, {"cjdl", 23.0}, {"shsl", 1.15}, {"hjsl", 24.15},
                     {"dj", 2.5}, {"je", 60.38}, {"bzsm", QStringLiteral("水费")}, {"sfsf", QStringLiteral("是")},
                     {"jesum", 60.38}};
    InsertLedgerLine(charge);
    TPrintRow subtotal{{"dyrq", QDate(2024, 3, 20)}, {"hh", QString()}, {"hm", QStringLiteral("小计：")},
                       {"zm1", QVariant()}, {"qm1", QVariant()}, {"cjdl", QVariant()}, {"shsl", QVariant()},
                       {"hjsl", QVariant()}, {"dj", QVariant()}, {"je", 60.38}, {"bzsm", QString()},
                       {"sfsf", QString()}};
    InsertLedgerLine(subtotal);
    QCOMPARE(Stored(QStringLiteral("x_tzdyb"), {"hh", "hm", "zm1", "dj", "je", "bzsm", "jesum"}),
             (QStringList{"text:A01|text:张三|real:123.0|real:2.5|real:60.38|text:水费|real:60.38",
                          "text:|text:小计：|null:|null:|real:60.38|text:|null:"}));
}

void TestPrintTables::meterSheetLine()
{
    InsertMeterSheetLine({{"yhbh", QStringLiteral("A01")}, {"yhmc", QStringLiteral("张三")},
                          {"lxdh", QStringLiteral("5551234")}, {"sqcs", 1234.0}, {"bqcs", QVariant()},
                          {"shsl", QVariant()}, {"hjsl", QVariant()}, {"xmmc", QStringLiteral("水表")}, {"ixh", 1},
                          {"dysj", QStringLiteral("2024-03-20 08:05:09")}});
    QCOMPARE(Stored(QStringLiteral("x_cbmxb"), {"yhbh", "sqcs", "bqcs", "xmmc", "ixh", "dysj"}),
             QStringList{"text:A01|real:1234.0|null:|text:水表|integer:1|text:2024-03-20 08:05:09"});
}

void TestPrintTables::lineWithoutAColumnAfterAFullOneWritesNothing_data()
{
    QTest::addColumn<bool>("ledger");
    QTest::addColumn<QString>("missing");
    QTest::newRow("sheet reading") << false << "sqcs";
    QTest::newRow("sheet line number") << false << "ixh";
    QTest::newRow("ledger household") << true << "hh";
    QTest::newRow("ledger amount") << true << "je";
}

// Lines are written row after row by the same statement: a column left out takes no value of
// the line before.
void TestPrintTables::lineWithoutAColumnAfterAFullOneWritesNothing()
{
    QFETCH(bool, ledger);
    QFETCH(QString, missing);
    TPrintRow row = ledger ? TPrintRow{{"dyrq", QDate(2024, 3, 20)}, {"hh", QStringLiteral("A01")}, {"hm", QStringLiteral("张三")},
                                       {"zm1", 123.0}, {"qm1", 100.0}, {"cjdl", 23.0}, {"shsl", 1.15}, {"hjsl", 24.15},
                                       {"dj", 2.5}, {"je", 60.38}, {"bzsm", QStringLiteral("水费")}, {"sfsf", QStringLiteral("是")}}
                           : TPrintRow{{"yhbh", QStringLiteral("A01")}, {"yhmc", QStringLiteral("张三")},
                                       {"lxdh", QStringLiteral("5551234")}, {"sqcs", 1234.0}, {"bqcs", QVariant()},
                                       {"shsl", QVariant()}, {"hjsl", QVariant()}, {"xmmc", QStringLiteral("水表")},
                                       {"ixh", 1}, {"dysj", QStringLiteral("2024-03-20 08:05:09")}};
    const auto write = [&] { ledger ? InsertLedgerLine(row) : InsertMeterSheetLine(row); };
    write();
    row.remove(missing);
    QVERIFY_THROWS_EXCEPTION(TDbError, write());
    QCOMPARE(Rows(ledger ? QStringLiteral("x_tzdyb") : QStringLiteral("x_cbmxb")), 1);
}

void TestPrintTables::beginPrintSetsTheFlagAndEmptiesOneTable_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("batch");
    QTest::newRow("single bill") << int(TPrintTable::Bills) << "tb_fhzb" << false;
    QTest::newRow("bill batch") << int(TPrintTable::Bills) << "tb_fhzb" << true;
    QTest::newRow("ledger") << int(TPrintTable::Ledger) << "x_tzdyb" << true;
    QTest::newRow("meter sheets") << int(TPrintTable::MeterSheet) << "x_cbmxb" << true;
}

void TestPrintTables::beginPrintSetsTheFlagAndEmptiesOneTable()
{
    QFETCH(int, table);
    QFETCH(QString, name);
    QFETCH(bool, batch);
    const QStringList tables{"tb_fhzb", "x_tzdyb", "x_cbmxb"};
    ExecSql(QStringLiteral("insert into tb_fhzb(djh) values('1')"));
    ExecSql(QStringLiteral("insert into x_tzdyb(hh) values('A01')"));
    ExecSql(QStringLiteral("insert into x_cbmxb(yhbh) values('A01')"));
    BatchPrintFlag = !batch;
    BeginPrint(TPrintTable(table), batch);
    QCOMPARE(BatchPrintFlag, batch);
    for (const QString& t : tables)
        QCOMPARE(Rows(t), t == name ? 0 : 1);
}

// A preview opened right after another print of the same table shows this print's rows.
void TestPrintTables::previewShowsTheRowsOfThisPrint()
{
    QDir().mkpath(m_program->folder.file(QStringLiteral("report")));
    QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/st.rpt"),
                        m_program->folder.file(QStringLiteral("report/st.rpt"))));
    TPrintTableDatasets sets(*dbhouse);
    lanhe::report::TReport report;
    report.SetDatasets(sets.Map());
    QStringList shown;
    auto print = [&](const QString& djh) {
        BeginPrint(TPrintTable::Bills, true);
        TPrintRow row = EmptyBillRow();
        row.insert(QStringLiteral("djh"), djh);
        InsertBillRow(row);
        QTimer::singleShot(0, this, [&] {
            if (auto* preview = qobject_cast<lanhe::report::TReportPreview*>(QApplication::activeModalWidget())) {
                QStringList texts;
                for (const auto& item : report.Prepared().Page(0).items)
                    texts << item.text;
                shown << texts.filter(QStringLiteral("20240")).join(QLatin1Char(','));
                preview->reject();
            }
        });
        return ShowPrintPreview(report, TPrintTable::Bills, QStringLiteral("report/st.rpt"));
    };
    QVERIFY(print(QStringLiteral("202403000001")));
    QVERIFY(print(QStringLiteral("202403000002")));
    QCOMPARE(shown, (QStringList{"202403000001", "202403000002"}));
}

void TestPrintTables::missingTemplateOpensNoPreview()
{
    lanhe::report::TReport report;
    int previews = 0;
    QTimer::singleShot(0, this, [&] {
        if (auto* preview = QApplication::activeModalWidget()) {
            ++previews;
            preview->close();
        }
    });
    QVERIFY(!ShowPrintPreview(report, TPrintTable::Bills, QStringLiteral("report/st2.rpt")));
    QCoreApplication::processEvents();
    QCOMPARE(previews, 0);
    QCOMPARE(m_program->dialogs.shown.size(), size_t(1));
    QVERIFY(m_program->dialogs.shown[0].text.contains(
        QDir::toNativeSeparators(m_program->folder.file(QStringLiteral("report/st2.rpt")))));
    QCOMPARE(m_program->dialogs.shown[0].icon, lanhe::TMessageIcon::Warning);
}

void TestPrintTables::billTemplateFiles_data()
{
    QTest::addColumn<QString>("strdydx");
    QTest::addColumn<QString>("print");
    QTest::addColumn<QString>("design");
    QTest::newRow("third of A4") << "1" << "report/st.rpt" << "report/st.rpt";
    QTest::newRow("A4 two copies") << "3" << "report/st2.rpt" << "report/st2.rpt";
    QTest::newRow("nine") << "9" << "report/st3.rpt" << "report/st4.rpt";
    QTest::newRow("A4 three bills") << "4" << "report/st4.rpt" << "report/st4.rpt";
    QTest::newRow("two") << "2" << "report/st4.rpt" << "report/st4.rpt";
    QTest::newRow("empty") << "" << "report/st4.rpt" << "report/st4.rpt";
    QTest::newRow("blank counts") << " 1" << "report/st4.rpt" << "report/st4.rpt";
}

void TestPrintTables::billTemplateFiles()
{
    QFETCH(QString, strdydx);
    QFETCH(QString, print);
    QFETCH(QString, design);
    QCOMPARE(BillTemplateFile(strdydx), print);
    QCOMPARE(BillDesignTemplateFile(strdydx), design);
}

QTEST_MAIN(TestPrintTables)
#include "tst_printtables.moc"
