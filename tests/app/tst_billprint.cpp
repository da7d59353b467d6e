/*
 * Drives "打印并保存" on the bill entry page of the running main window and checks what the database,
 * the page and a printed PDF file hold afterwards. init starts the fixture with one area and one
 * household, copies the report template, and replaces the report's printer hooks so that printing
 * writes a PDF named after the current test function and succeeds only while m_dialogOk is true.
 * typeBill fills in a bill for household A01. printAndSave queues a zero timer that acts inside
 * the modal preview and closes it, and only then clicks the button, because the click does not
 * return until the preview is closed. Each test then compares the messages the fixture recorded,
 * the rows in x_dfdjb and the page's fields.
 */
#include "MainWindowFixture.h"

#include "Control.h"
#include "TestSql.h"
#include "billing/PageBillEntry.h"
#include "common/Numbering.h"
#include "report/ReportDesigner.h"
#include "report/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using lanhe::report::TPrintOptions;
using lanhe::report::TReportPreview;

namespace {

// Returns the first row's text, or an empty string when the query gives no rows.
QString Scalar(const QString& sql) { return SqlRows(sql).value(0); }

// Returns the PDF's text with its layout kept, or an empty string if pdftotext does not finish
// within 30 seconds or cannot be started, so a later contains() check fails instead of the test
// hanging.
QString PdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// "打印并保存" on the entry page of the running program, printed from its preview to a PDF file.
class TestBillPrint : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function and cleanup after it, so every test starts from
    // a fresh fixture and database.
    void init();
    void cleanup();

    void printedBillIsSavedOnceAndRenumbered();
    void cancelledPrintSavesNothing();
    void numberTakenMeanwhilePrintsAndSavesNothing();
    void databaseErrorPrintsAndSavesNothing();
    void enterPathEndsOnPrint();
    void batchPreviewSavesNoBill();
    void designerPreviewPrintsAndSavesNothing_data();
    void designerPreviewPrintsAndSavesNothing();
    void failingNextNumberEndsOnlyThePrint();

private:
    // Clicks "打印并保存" (or presses Enter on it) and runs `inPreview` inside the modal preview.
    void printAndSave(const std::function<void(TReportPreview&)>& inPreview, bool byKeyboard = false);
    void typeBill();
    QLineEdit* edit(const char* name) const { return FindControl<QLineEdit>(*m_page, QLatin1String(name)); }

    // m_dir lives as long as the test object; each test writes its own PDF into it, so a file left
    // by one test never satisfies another.
    MainWindowFixture m_fixture;
    TPageBillEntry* m_page = nullptr;
    QTemporaryDir m_dir;
    QString m_pdf;
    // What the replaced print dialog returns; false acts as if the operator cancelled the dialog.
    bool m_dialogOk = true;
    // Counts the previews that printAndSave's timer found open; it stays 0 if the click opened no
    // preview.
    int m_previews = 0;
};

void TestBillPrint::init()
{
    // ss_gsmc is the name enterPathEndsOnPrint expects to find in the printed PDF.
    m_fixture.start([](TGlobal& g) { g.strdydx = QStringLiteral("1"); g.ss_gsmc = QStringLiteral("岚禾物业"); });
    QDir().mkpath(m_fixture.folder->file(QStringLiteral("report")));
    // LANHE_SOURCE_DIR must point at the source tree; without it the copy fails and QVERIFY ends
    // init, so the test does not run.
    QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/st.rpt"),
                        m_fixture.folder->file(QStringLiteral("report/st.rpt"))));
    ExecSql(QStringLiteral("insert into x_ssqyb (ssqy) values ('东区')"));
    // typeBill relies on this row: water price sdj 2.5 and last reading sqcsl 100, so a reading of
    // 123 gives 23 units costing 57.5.
    ExecSql(QStringLiteral("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,sfmj,mj,dj,sqcsl,dqcsl1,dqcsl2,"
                           "sshbl) values (1,'东区','A01','张三','zs',2.5,0.6,0.9,'否',50,1,100,200,300,0)"));
    // The key clicks and the activeModalWidget lookups are done only after the window is active.
    m_fixture.showAfterLogin(true);
    m_fixture.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_fixture.main.get()));
    m_page = m_fixture.main->findChild<TPageBillEntry*>(QStringLiteral("TabSheet1"));
    QVERIFY(m_page);
    m_pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentTestFunction()));
    m_dialogOk = true;
    m_previews = 0;
    auto& report = m_fixture.main->rmkdst;
    // Both hooks are replaced: the printer always counts as installed, and the dialog sends output
    // to m_pdf as a PDF file.
    report.PrinterInstalled = [] { return true; };
    report.AskPrintOptions = [this](QPrinter& printer, TPrintOptions&, int, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_pdf);
        return m_dialogOk;
    };
    // Drops the messages recorded during login, so each test compares only the messages it caused.
    m_fixture.dialogs->clear();
}

void TestBillPrint::cleanup() { m_fixture.stop(); }

// Enter in Edit1 loads the household; 123 typed into Edit6 gives (123 − 100) × 2.5 = 57.5 in
// Edit8; Edit42, the received amount, is selected first so that 60 replaces its text.
void TestBillPrint::typeBill()
{
    edit("Edit1")->setText(QStringLiteral("A01"));
    QTest::keyClick(edit("Edit1"), Qt::Key_Return);   // the household's name, prices and readings
    QCOMPARE(edit("Edit38")->text(), QStringLiteral("张三"));
    edit("Edit6")->setFocus();
    QTest::keyClicks(edit("Edit6"), QStringLiteral("123"));   // water 100 -> 123 at 2.5
    QCOMPARE(edit("Edit8")->text(), QStringLiteral("57.5"));
    edit("Edit42")->selectAll();
    QTest::keyClicks(edit("Edit42"), QStringLiteral("60"));
}

void TestBillPrint::printAndSave(const std::function<void(TReportPreview&)>& inPreview, bool byKeyboard)
{
    // The timer must be queued before the click, because the preview runs its own event loop; the
    // timer fires inside that loop, and [&] captures inPreview while printAndSave is still blocked
    // in the click.
    QTimer::singleShot(0, this, [&] {
        if (auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget())) {
            ++m_previews;
            inPreview(*preview);
            preview->reject();
        }
    });
    if (byKeyboard) {
        edit("Edit42")->setFocus();
        // The first Enter in the received amount moves focus on, and the second Enter goes to
        // whatever widget then has focus, which the enter-path test expects to print.
        QTest::keyClick(edit("Edit42"), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        FindControl<QPushButton>(*m_page, QStringLiteral("BitBtn19"))->click();
    }
}

void TestBillPrint::printedBillIsSavedOnceAndRenumbered()
{
    typeBill();
    const QString number = edit("Edit3")->text();
    bool printed = false, printedAgain = true;
    QString numberAfterPrint;
    printAndSave([&](TReportPreview& preview) {
        // The first print saves the bill and renumbers the page while the preview stays open; the
        // PDF is then removed, so a missing file proves that the second print wrote nothing.
        printed = preview.PrintCommand();
        numberAfterPrint = edit("Edit3")->text();
        QFile::remove(m_pdf);
        printedAgain = preview.PrintCommand();
    });
    QCOMPARE(m_previews, 1);
    QVERIFY(printed);
    QVERIFY(!printedAgain);
    QVERIFY(!QFile::exists(m_pdf));   // the second print wrote nothing
    QCOMPARE(m_fixture.dialogs->texts(), QStringList{"您已经打印过了，请先关闭打印界面！"});
    // Count, number and received amount in one comparison: exactly one row, under the number shown
    // before printing, with ssje 60 (printf's %g drops the decimals).
    QCOMPARE(Scalar(QStringLiteral("select count(*) || '|' || min(djh) || '|' || printf('%g', min(ssje)) from x_dfdjb")),
             QStringLiteral("1|%1|60").arg(number));
    QCOMPARE(numberAfterPrint, lanhe::NextBillNumber());
    QVERIFY(numberAfterPrint != number);
    QCOMPARE(edit("Edit1")->text(), QString());
}

void TestBillPrint::cancelledPrintSavesNothing()
{
    typeBill();
    // The dialog returns false, so the print is refused before anything is saved, and the typed
    // bill stays both on the page and in the print table tb_fhzb.
    m_dialogOk = false;
    printAndSave([&](TReportPreview& preview) { QVERIFY(!preview.PrintCommand()); });
    QCOMPARE(m_previews, 1);
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_dfdjb")), QStringLiteral("0"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("A01"));   // the bill stays on the page
    QCOMPARE(Scalar(QStringLiteral("select yhmc || '|' || je1 || '|' || ssje || '|' || dyf from tb_fhzb")),
             QStringLiteral("张三|57.50|60.00|否"));
}

void TestBillPrint::numberTakenMeanwhilePrintsAndSavesNothing()
{
    typeBill();
    const QString number = edit("Edit3")->text();
    bool printed = true, printedAgain = true;
    printAndSave([&](TReportPreview& preview) {
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(dbhouse->DatabasePath());
            QVERIFY(other.open());
            QSqlQuery q(other);
            // Another program takes the preview's bill number by writing to the same database file
            // through its own connection.
            QVERIFY(q.exec(QStringLiteral("insert into x_dfdjb (djh, yhbh, yhmc) values ('%1', 'B09', '别人')").arg(number)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        printed = preview.PrintCommand();
        printedAgain = preview.PrintCommand();   // the page's new number is not the one on the preview
    });
    QVERIFY(!printed);
    QVERIFY(!printedAgain);
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(m_fixture.dialogs->texts(), (QStringList{"单据编号已被占用，请关闭预览后重新打印。",
                                                      "单据编号已被占用，请关闭预览后重新打印。"}));
    // Only the other program's row exists and no detail lines were written; the page moved on to
    // the next free number, which the second preview then prints and saves.
    QCOMPARE(Scalar(QStringLiteral("select count(*) || '|' || min(yhmc) from x_dfdjb")), QStringLiteral("1|别人"));
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_djmxb")), QStringLiteral("0"));
    QCOMPARE(edit("Edit3")->text(), lanhe::NextBillNumber());
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("A01"));

    // Printed again from a new preview, the bill carries and keeps its new number.
    const QString renumbered = edit("Edit3")->text();
    m_fixture.dialogs->clear();
    printAndSave([&](TReportPreview& preview) { printed = preview.PrintCommand(); });
    QVERIFY(printed);
    QVERIFY(PdfText(m_pdf).contains(renumbered));
    QCOMPARE(Scalar(QStringLiteral("select yhmc from x_dfdjb where djh = '%1'").arg(renumbered)), QStringLiteral("张三"));
}

void TestBillPrint::databaseErrorPrintsAndSavesNothing()
{
    typeBill();
    // The trigger makes every insert into the detail table x_djmxb fail with "disk full"; the bill
    // header is not kept either, and that text reaches the one message shown.
    ExecSql(QStringLiteral("create trigger no_lines before insert on x_djmxb begin select raise(fail, 'disk full'); end"));
    bool printed = true;
    printAndSave([&](TReportPreview& preview) { printed = preview.PrintCommand(); });
    QVERIFY(!printed);
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(m_fixture.dialogs->texts().size(), 1);
    QVERIFY(m_fixture.dialogs->texts().at(0).contains(QStringLiteral("disk full")));
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_dfdjb")), QStringLiteral("0"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("A01"));
}

// Enter from the received amount reaches "打印并保存", and Enter there prints.
void TestBillPrint::enterPathEndsOnPrint()
{
    typeBill();
    const QString number = edit("Edit3")->text();
    bool printed = false;
    // Passing true makes printAndSave reach the print by pressing Enter twice instead of clicking.
    printAndSave([&](TReportPreview& preview) { printed = preview.PrintCommand(); }, true);
    QCOMPARE(m_previews, 1);
    QVERIFY(printed);
    const QString text = PdfText(m_pdf);
    // Every value must appear in the PDF's text: name, household code, bill number, amount due,
    // received amount, the received amount in words, and the ss_gsmc setting.
    for (const QString& shown : {QStringLiteral("张三"), QStringLiteral("A01"), number, QStringLiteral("57.50"),
                                 QStringLiteral("60.00"), QStringLiteral("陆拾元整"), QStringLiteral("岚禾物业")})
        QVERIFY2(text.contains(shown), qPrintable(shown + QStringLiteral(" missing from:\n") + text));
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_dfdjb where djh = '%1'").arg(number)), QStringLiteral("1"));
}

// A preview of a print other than the entry page's bill prints without saving the page's bill.
void TestBillPrint::batchPreviewSavesNoBill()
{
    typeBill();
    printAndSave([](TReportPreview&) {});   // a single-bill preview closed without printing
    // With the flag set, the program's preview print hook is called directly; it returns true, yet
    // no bill is saved and the page keeps its bill.
    BatchPrintFlag = true;                   // as the meter sheets, ledgers and batches set it
    QVERIFY(m_fixture.main->PreviewPrintHook());
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_dfdjb")), QStringLiteral("0"));
    QCOMPARE(edit("Edit1")->text(), QStringLiteral("A01"));
}

void TestBillPrint::designerPreviewPrintsAndSavesNothing_data()
{
    QTest::addColumn<bool>("billTyped");
    QTest::newRow("unsaved bill on the page") << true;
    QTest::newRow("empty page") << false;
}

// "报表设计" -> 预览 -> 打印 prints the design over the bill print table and leaves the entry page
// alone, also right after a single-bill preview left BatchPrintFlag clear.
void TestBillPrint::designerPreviewPrintsAndSavesNothing()
{
    // Runs once with a bill typed and previewed without printing, and once on an empty page with
    // BatchPrintFlag cleared.
    QFETCH(bool, billTyped);
    if (billTyped) {
        typeBill();
        printAndSave([](TReportPreview&) {});   // a single-bill preview closed without printing
    } else {
        BatchPrintFlag = false;                 // as at start
    }
    const QString household = edit("Edit1")->text();
    const QString number = edit("Edit3")->text();
    m_fixture.dialogs->clear();
    bool printed = false;
    // The timers use scope as their context, so Qt drops any that has not fired when the function
    // returns.
    QObject scope;
    // The outer timer fires inside the designer opened by BitBtn39; it queues the inner timer
    // before triggering "preview", because that action opens the preview as a modal dialog whose
    // loop the inner timer then runs in.
    QTimer::singleShot(0, &scope, [&] {
        auto* designer = qobject_cast<lanhe::report::TReportDesigner*>(QApplication::activeModalWidget());
        QVERIFY(designer);
        QTimer::singleShot(0, &scope, [&] {
            if (auto* preview = qobject_cast<TReportPreview*>(QApplication::activeModalWidget())) {
                preview->findChild<QAction*>(QStringLiteral("print"))->trigger();
                printed = QFile::exists(m_pdf);
                preview->reject();
            }
        });
        designer->findChild<QAction*>(QStringLiteral("preview"))->trigger();
        designer->reject();
    });
    FindControl<QPushButton>(*m_page, QStringLiteral("BitBtn39"))->click();
    QVERIFY(printed);
    QVERIFY(m_fixture.dialogs->texts().isEmpty());
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_dfdjb")), QStringLiteral("0"));
    QCOMPARE(edit("Edit1")->text(), household);
    QCOMPARE(edit("Edit3")->text(), number);
    // The designer's preview and print must leave BatchPrintFlag as it was before the designer
    // opened, on both data rows.
    QVERIFY(!BatchPrintFlag);   // the design commands leave the flag as it was
}

// The bill is saved, then the next bill number cannot be drawn: the error is shown, nothing is
// printed, the preview stays open and the program goes on.
void TestBillPrint::failingNextNumberEndsOnlyThePrint()
{
    typeBill();
    const QString number = edit("Edit3")->text();
    // The save takes the month's last number behind the operator's back.
    ExecSql(QStringLiteral("create trigger last_number after insert on x_dfdjb when new.djh not like '%999999' "
                           "begin insert into x_dfdjb (djh, yhbh) values (substr(new.djh, 1, 6) || '999999', 'X'); end"));
    bool stillOpen = false;
    printAndSave([&](TReportPreview& preview) {
        // The preview's own print action is triggered, instead of PrintCommand, so that the
        // preview's error handling runs; stillOpen is read before printAndSave's timer closes the
        // preview.
        preview.findChild<QAction*>(QStringLiteral("print"))->trigger();
        stillOpen = preview.isVisible();
    });
    QVERIFY(stillOpen);
    QVERIFY(!QFile::exists(m_pdf));
    QCOMPARE(m_fixture.dialogs->texts().size(), 1);
    QVERIFY(m_fixture.dialogs->texts().at(0).contains(QStringLiteral("本月单据号已用完")));
    QCOMPARE(m_fixture.dialogs->shown.at(0).icon, lanhe::TMessageIcon::Error);
    // The bill itself was saved under its number; only drawing the next number failed, with an
    // error message, and the main window stays shown.
    QCOMPARE(Scalar(QStringLiteral("select count(*) from x_dfdjb where djh = '%1'").arg(number)), QStringLiteral("1"));
    QVERIFY(m_fixture.main->isVisible());
}

QTEST_MAIN(TestBillPrint)
#include "tst_billprint.moc"
