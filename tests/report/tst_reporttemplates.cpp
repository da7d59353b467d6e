/*
 * Reads each shipped report template from dist/report under the directory named by
 * LANHE_SOURCE_DIR, then checks it and prints generated rows through it. ReadTemplate fills a
 * TReportTemplate, and the first test checks it against the designer limits, its expected page
 * size, its master band's dataset, the columns its field references name, and the paper edges. The
 * second test builds a TMemoryDataset from PrintDatasetColumns of the master dataset, passes it to
 * PrepareReport and checks the page count and the last row's place. Each _data slot adds one row
 * per template, which the matching slot fetches by column name.
 */
#include "report/ReportEngine.h"
#include "report/ReportColumns.h"

#include <QRegularExpression>
#include <QtTest>

using namespace lanhe::report;

namespace {

QString shipped(const QString& file)
{
    return qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/") + file;
}

// Print-ready rows as the print tables hold them: every column filled with its own name and row.
TMemoryDataset rowsOf(const QStringList& columns, int rows)
{
    // Rows are numbered from 1, so columns {"yhbh","hm"} with 2 rows give "yhbh#1","hm#1" then
    // "yhbh#2","hm#2", and each cell tells which row printed it.
    TMemoryDataset set(columns);
    for (int r = 1; r <= rows; ++r) {
        std::vector<QVariant> row;
        for (const QString& c : columns)
            row.push_back(QStringLiteral("%1#%2").arg(c).arg(r));
        set.AddRow(row);
    }
    return set;
}

} // namespace

class TestReportTemplates : public QObject
{
    Q_OBJECT
private slots:
    void shippedTemplatesRead_data();
    void shippedTemplatesRead();
    void sheetsPerPage_data();
    void sheetsPerPage();
};

void TestReportTemplates::shippedTemplatesRead_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Sizes are in the units pageWidth returns; 210 by 297 matches the rows named A4 below, and 58
    // matches the 58 mm receipt.
    QTest::newRow("st") << "st.rpt" << "qkdst_s" << 241.0 << 93.0;
    QTest::newRow("st2") << "st2.rpt" << "qkdst_s" << 210.0 << 297.0;
    QTest::newRow("st3") << "st3.rpt" << "qkdst_s" << 58.0 << 187.0;
    QTest::newRow("st4") << "st4.rpt" << "qkdst_s" << 210.0 << 297.0;
    QTest::newRow("sttzd22") << "sttzd22.rpt" << "qkdtz_s" << 210.0 << 297.0;
    QTest::newRow("sttzd2") << "sttzd2.rpt" << "qkdcb_s" << 210.0 << 297.0;
}

void TestReportTemplates::shippedTemplatesRead()
{
    QFETCH(QString, file);
    QFETCH(QString, dataset);
    QFETCH(double, width);
    QFETCH(double, height);
    TReportTemplate t;
    QString error;
    QVERIFY2(ReadTemplate(shipped(file), t, &error), qPrintable(error));
    QVERIFY(WithinDesignerLimits(t));   // its pages can be saved and opened again
    QCOMPARE(t.page.pageWidth(), width);
    QCOMPARE(t.page.pageHeight(), height);
    const TReportBand* master = t.band(BandKind::MasterData);
    QVERIFY(master);
    QCOMPARE(master->dataset, dataset);
    // Every field the template names is a column of its print table.
    const QStringList columns = PrintDatasetColumns(dataset);
    // Group 1 is the dataset name and group 2 the column after the dot, looked for in the text and
    // in both condition expressions.
    static const QRegularExpression field(QStringLiteral("(qkd\\w+_s)\\.(\\w+)"));
    int fields = 0;
    for (const TReportBand& b : t.bands)
        for (const TReportObject& o : b.objects)
            for (const auto& m : field.globalMatch(o.text + o.visibleWhen + o.highlightWhen)) {
                QCOMPARE(m.captured(1), dataset);
                QVERIFY2(columns.contains(m.captured(2)), qPrintable(m.captured(2)));
                ++fields;
            }
    // Requires at least nine references, so a template whose fields were lost fails instead of
    // passing with no checks made.
    QVERIFY(fields >= 9);
    // Nothing sticks out of the paper.
    for (const TReportBand& b : t.bands)
        for (const TReportObject& o : b.objects) {
            // Object x is measured from the left margin, so page.left is added to get the place on
            // the paper; 0.01 absorbs rounding. The bottom is checked against its band's height,
            // not the page.
            QVERIFY(t.page.left + o.rect.x() >= -0.01);
            QVERIFY(t.page.left + o.rect.right() <= t.page.pageWidth() + 0.01);
            QVERIFY(o.rect.bottom() <= b.height + 0.01);
        }
}

void TestReportTemplates::sheetsPerPage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("probe");   // a value of the last row
    QTest::addColumn<int>("probesOnLastPage");
    // For example, st4 fits three bills a page, so 7 rows give 3, 3 and 1 and the last page holds
    // yhbh#7 once; st2 prints two copies, so its probe is found twice.
    QTest::newRow("third of A4: a bill a sheet") << "st.rpt" << 3 << 3 << "yhbh#3" << 1;
    QTest::newRow("58 mm receipt: a bill a slip") << "st3.rpt" << 2 << 2 << "jedx#2" << 1;
    QTest::newRow("A4 two identical copies") << "st2.rpt" << 2 << 2 << "yhbh#2" << 2;
    QTest::newRow("A4 three bills") << "st4.rpt" << 7 << 3 << "yhbh#7" << 1;
    QTest::newRow("ledger lines") << "sttzd22.rpt" << 80 << 2 << "hm#80" << 1;
    QTest::newRow("meter sheet lines") << "sttzd2.rpt" << 90 << 3 << "xmmc#90" << 1;
}

void TestReportTemplates::sheetsPerPage()
{
    QFETCH(QString, file);
    QFETCH(int, rows);
    QFETCH(int, pages);
    QFETCH(QString, probe);
    QFETCH(int, probesOnLastPage);
    TReportTemplate t;
    QVERIFY(ReadTemplate(shipped(file), t));
    // The dataset name comes from the template, so the generated columns are exactly the ones its
    // fields refer to.
    const QString name = t.band(BandKind::MasterData)->dataset;
    TMemoryDataset set = rowsOf(PrintDatasetColumns(name), rows);
    // The dataset is passed by address, so set is kept in this scope while the report is prepared.
    const TPreparedReport r = PrepareReport(t, {{name, &set}});
    QCOMPARE(r.pageCount(), pages);
    int found = 0;
    // contains gives 0 or 1 per item, so this counts items holding the probe, not repeats within
    // one item.
    for (const TPageItem& item : r.Page(r.pageCount() - 1).items)
        found += item.text.contains(probe);
    QCOMPARE(found, probesOnLastPage);
}

QTEST_MAIN(TestReportTemplates)
#include "tst_reporttemplates.moc"
