/*
 * Tests the page's meter-sheet print button against a test database that holds two households and
 * one old x_cbmxb row. init copies the report file sttzd2.rpt into the program folder's report
 * directory, builds print datasets over dbhouse, gives them to a report, and hands that report to
 * the page. Answering no to the question leaves x_cbmxb and BatchPrintFlag untouched. Answering
 * yes sets the flag, replaces the old rows with three meter rows per household, sets up the
 * progress bar and opens the report preview, which a zero-delay timer reads and rejects.
 */
#include "basedata/PageAreas.h"
#include "data/dbware.h"
#include "printing/PrintDatasets.h"
#include "report/Report.h"
#include "report/ReportPreview.h"

#include "Control.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// "打印抄表单" on the page "小区名称设置/打印抄表单": question, rows, progress bar, preview.
class TestMeterSheetPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noWritesNothing();
    void yesFillsTheSheetAndShowsIt();

private:
    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<lanhe::printing::TPrintTableDatasets> m_sets;
    std::unique_ptr<lanhe::report::TReport> m_report;
    std::unique_ptr<TPageAreas> m_page;
};

void TestMeterSheetPage::init()
{
    m_program = std::make_unique<TestProgram>();
    QDir().mkpath(m_program->folder.file(QStringLiteral("report")));
    // LANHE_SOURCE_DIR must point at a tree that holds dist/report/sttzd2.rpt; if the copy fails,
    // init fails.
    QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/sttzd2.rpt"),
                        m_program->folder.file(QStringLiteral("report/sttzd2.rpt"))));
    ExecSql(QStringLiteral("insert into x_yhmcb (yhbh, yhmc, lxdh) values ('A01', '张三', '5551234')"));
    ExecSql(QStringLiteral("insert into x_yhmcb (yhbh, yhmc, lxdh) values ('A02', '李四', '')"));
    // This row shows whether printing keeps or replaces rows already in x_cbmxb.
    ExecSql(QStringLiteral("insert into x_cbmxb (yhbh, ixh) values ('OLD', 1)"));
    m_sets = std::make_unique<lanhe::printing::TPrintTableDatasets>(*dbhouse);
    m_report = std::make_unique<lanhe::report::TReport>();
    m_report->SetDatasets(m_sets->Map());
    m_page = std::make_unique<TPageAreas>();
    m_page->SetReport(m_report.get());
    m_page->AttachData();
    m_page->show();
}

void TestMeterSheetPage::cleanup()
{
    // The page was given a raw pointer to the report, so the page is reset before the report, and
    // the report before the datasets it was handed.
    m_page.reset();
    m_report.reset();
    m_sets.reset();
    m_program.reset();
}

void TestMeterSheetPage::noWritesNothing()
{
    // BatchPrintFlag is global, so it is reset so that the check reflects only this click.
    BatchPrintFlag = false;
    m_program->dialogs.answers = {false};
    FindControl<QPushButton>(*m_page, QStringLiteral("BitBtn56"))->click();
    QCOMPARE(m_program->dialogs.shown.at(0).text, QStringLiteral("您确定要打印抄表单吗？"));
    QCOMPARE(m_program->dialogs.shown.at(0).title, QStringLiteral("询问"));
    QCOMPARE(SqlRows(QStringLiteral("select yhbh from x_cbmxb")), QStringList{"OLD"});
    QVERIFY(!BatchPrintFlag);
}

void TestMeterSheetPage::yesFillsTheSheetAndShowsIt()
{
    BatchPrintFlag = false;
    m_program->dialogs.answers = {true};
    auto* bar = FindControl<QProgressBar>(*m_page, QStringLiteral("pg2"));
    QStringList shown;
    int barAtPreview = -1;
    // With zero delay, the lambda runs once the click's modal preview is processing events. It
    // reads page 0's items and the bar's value, then rejects the preview so the click returns. If
    // no preview is active it does nothing, and barAtPreview stays -1.
    QTimer::singleShot(0, this, [&] {
        if (auto* preview = qobject_cast<lanhe::report::TReportPreview*>(QApplication::activeModalWidget())) {
            for (const auto& item : m_report->Prepared().Page(0).items)
                shown << item.text;
            barAtPreview = bar->value();
            preview->reject();
        }
    });
    FindControl<QPushButton>(*m_page, QStringLiteral("BitBtn56"))->click();
    QVERIFY(BatchPrintFlag);
    // The maximum matches the two households, and the bar is back at 0 when the preview appears.
    QCOMPARE(bar->maximum(), 2);
    QCOMPARE(barAtPreview, 0);
    // ixh runs from 1 to 6 across both households, each getting 水表, 照明电表 and 动力电表 in that order,
    // and OLD is gone.
    QCOMPARE(SqlRows(QStringLiteral("select ixh, yhbh, xmmc from x_cbmxb order by iid")),
             (QStringList{"1|A01|水表", "2|A01|照明电表", "3|A01|动力电表", "4|A02|水表", "5|A02|照明电表", "6|A02|动力电表"}));
    QVERIFY(shown.contains(QStringLiteral("张三")));
    QVERIFY(shown.contains(QStringLiteral("动力电表")));
    QVERIFY(!shown.contains(QStringLiteral("OLD")));
}

QTEST_MAIN(TestMeterSheetPage)
#include "tst_metersheetpage.moc"
