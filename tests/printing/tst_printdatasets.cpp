#include "data/dbware.h"
#include "report/Report.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintTables.h"
#include "report/ReportColumns.h"
#include "report/TemplatePrint.h"

#include "TestDatabase.h"
#include "TestFolder.h"

#include <QDir>
#include <QtTest>

using namespace lanhe::report;
using namespace lanhe::printing;

namespace {

void insertMeterLine(const QString& household, const QVariant& previous, const QString& meter, int number)
{
    TQuery& q = dbhouse->qins;
    q.Close();
    q.SetSql(QStringLiteral("insert into x_cbmxb(yhbh,yhmc,lxdh,sqcs,bqcs,shsl,hjsl,xmmc,ixh,dysj)"
                            " values(:yhbh,:yhmc,:lxdh,:sqcs,:bqcs,:shsl,:hjsl,:xmmc,:ixh,:dysj) "));
    q.ParamByName(QStringLiteral("yhbh"), household);
    q.ParamByName(QStringLiteral("yhmc"), QStringLiteral("住户") + household);
    q.ParamByName(QStringLiteral("lxdh"), QString());
    q.ParamByName(QStringLiteral("sqcs"), previous);
    q.ParamByName(QStringLiteral("bqcs"), QVariant());
    q.ParamByName(QStringLiteral("shsl"), QVariant());
    q.ParamByName(QStringLiteral("hjsl"), QVariant());
    q.ParamByName(QStringLiteral("xmmc"), meter);
    q.ParamByName(QStringLiteral("ixh"), number);
    q.ParamByName(QStringLiteral("dysj"), QStringLiteral("2026-03-04 09:30:00"));
    q.ExecSQL();
}

// The texts of the master rows, one line per row, in page order.
QStringList masterRows(const TPreparedReport& r)
{
    QStringList rows;
    for (int p = 0; p < r.pageCount(); ++p) {
        const TPreparedPage& page = r.Page(p);
        for (const TPlacedBand& band : page.bands)
            if (band.kind == BandKind::MasterData) {
                QStringList cells;
                for (const TPageItem& item : page.items)
                    if (qFuzzyCompare(item.origin.y() + 1, band.top + item.object->rect.y() + 1))
                        cells << item.text;
                rows << cells.join(QLatin1Char('|'));
            }
    }
    return rows;
}

} // namespace

class TestPrintDatasets : public QObject
{
    Q_OBJECT
private slots:
    void columnListsMatchThePrintTables_data();
    void columnListsMatchThePrintTables();
    void meterSheetReadsItsTableInInsertOrder();
};

void TestPrintDatasets::columnListsMatchThePrintTables_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::newRow("bills") << "qkdst_s";
    QTest::newRow("ledger") << "qkdtz_s";
    QTest::newRow("meter sheets") << "qkdcb_s";
}

void TestPrintDatasets::columnListsMatchThePrintTables()
{
    QFETCH(QString, dataset);
    TestFolder folder;
    TestDatabase db;
    TPrintTableDatasets sets(*dbhouse);
    TReportDataset* set = sets.Map().at(dataset);
    QCOMPARE(set->FieldNames(), PrintDatasetColumns(dataset));   // known before the table is read
    set->Open();
    QStringList read = set->FieldNames();
    QStringList known = PrintDatasetColumns(dataset);
    read.sort();
    known.sort();
    QCOMPARE(read, known);
    QCOMPARE(set->RowCount(), 0);
}

void TestPrintDatasets::meterSheetReadsItsTableInInsertOrder()
{
    TestFolder folder;
    TestDatabase db;
    QDir().mkpath(folder.file(QStringLiteral("report")));
    QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/sttzd2.rpt"),
                        folder.file(QStringLiteral("report/sttzd2.rpt"))));
    insertMeterLine(QStringLiteral("B2"), 1234.0, QStringLiteral("水表"), 1);
    insertMeterLine(QStringLiteral("A1"), 0.0, QStringLiteral("照明电表"), 2);
    TPrintTableDatasets sets(*dbhouse);
    TReport report;
    report.SetDatasets(sets.Map());
    QVERIFY(report.LoadFromFile(TemplatePath(QStringLiteral("report/sttzd2.rpt"))));
    report.PrepareReport();
    // Number, household, name, telephone, meter, previous reading, then the blanks for the reader.
    QCOMPARE(masterRows(report.Prepared()), (QStringList{QStringLiteral("1|B2|住户B2||水表|1234|||"),
                                                         QStringLiteral("2|A1|住户A1||照明电表|0|||")}));

    insertMeterLine(QStringLiteral("C3"), 5.5, QStringLiteral("动力电表"), 3);
    report.PrepareReport();
    QCOMPARE(masterRows(report.Prepared()).size(), 2);   // an open dataset keeps the rows it read
    ClosePrintDataset(TPrintTable::MeterSheet);           // as every print does after filling its table
    report.PrepareReport();
    QCOMPARE(masterRows(report.Prepared()).size(), 3);
    QCOMPARE(masterRows(report.Prepared()).last(), QStringLiteral("3|C3|住户C3||动力电表|5.5|||"));
}

QTEST_MAIN(TestPrintDatasets)
#include "tst_printdatasets.moc"
