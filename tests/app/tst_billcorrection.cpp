// A stored bill found on the bill query page, carried to the entry page by 修改, changed and
// saved again with 仅保存 or 打印并保存: the stored bill and its lines are replaced under the same
// number, and a paid bill keeps the day it was paid. A bill that another counter paid, deleted
// or corrected since 修改 is not replaced; the operator is told and keeps what was typed.
#include "data/dbware.h"
#include "report/ReportPreview.h"

#include "Control.h"
#include "MainWindowFixture.h"
#include "OtherConnection.h"
#include "TestBills.h"
#include "TestSql.h"
#include "../billing/TypeText.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The message shown when the bill was paid, deleted or corrected by someone else after 修改.
const QString Stale = QStringLiteral("该单据已被其他操作员修改或删除，请重新查询。");
// The bill number corrected in most tests.
const QString X = QStringLiteral("202403000007");

} // namespace

// Each test starts the program with one setting changed, copies the report file and redirects
// printing to a PDF per test, then drives the query page, 修改 and the entry page's save buttons.
class TestBillCorrection : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    // Pages of the main window, found by object name.
    QWidget& page(const char* name) { return Control<QWidget>(*m_app.main, name); }

    // Printing goes to m_pdf inside this folder, so whether the file exists shows whether anything
    // printed.
    QTemporaryDir m_dir;
    QString m_pdf;

    QLineEdit& entry(const char* name) { return Control<QLineEdit>(page("TabSheet1"), name); }

    // Bill X (unpaid, one line) and another bill, listed on the query page; 修改 on X.
    void correctX()
    {
        // X is unpaid (ssje 0) and dated 2024-03-15, the date the later checks expect to survive a
        // save.
        AddBill(X, {{"yhbh", "A01"}, {"yhmc", "张三"}, {"nf", 2024}, {"yf", 3}, {"drq", "2024-03-15"}, {"ssqy", "东区"},
                    {"qm1", 100}, {"zm1", 120}, {"cjdl1", 20}, {"hj1", 20}, {"dj1", 2.5}, {"je1", 50}, {"zje", 50},
                    {"ysje", 50}, {"ssje", 0}, {"skr", "李收"}});
        AddBillLine(X, QStringLiteral("水费"), 50);
        // A second bill, so the query lists more than one and Locate must pick X.
        AddBill(QStringLiteral("202403000008"), {{"yhbh", "B02"}, {"nf", 2024}, {"yf", 3}, {"drq", "2024-03-16"}});
        listAndCorrect();
    }

    void listAndCorrect()
    {
        auto& pg1 = Control<QTabWidget>(*m_app.main, "pg1");
        QWidget& query = page("TabSheet2");
        // Moving to the entry page first makes the switch to the query page a real page change,
        // which lists the bills for year 2024 from 2024-01-01.
        pg1.setCurrentWidget(&page("TabSheet1"));
        Control<QComboBox>(query, "ComboBox8").setEditText(QStringLiteral("2024"));
        Control<QLineEdit>(query, "Edit14").setText(QStringLiteral("2024-01-01"));
        pg1.setCurrentWidget(&query);   // entering the page lists the bills
        // 修改 (BitBtn7) acts on the current row of qdjcx, so X is located first.
        QVERIFY(dbhouse->qdjcx.Locate("djh", X));
        Control<QPushButton>(query, "BitBtn7").click();
        // 修改 moves to the entry page with X's number in Edit3.
        QCOMPARE(pg1.currentWidget(), &page("TabSheet1"));
        QCOMPARE(entry("Edit3").text(), X);
    }

    // 仅保存, or 打印并保存 printed from its preview; whether the preview printed.
    bool save(const QString& how)
    {
        if (how == QStringLiteral("仅保存")) {
            QTest::mouseClick(&Control<QPushButton>(page("TabSheet1"), "BitBtn3"), Qt::LeftButton);
            return false;
        }
        bool printed = false;
        // The zero-delay timer runs inside the preview's modal loop, while the click on 打印并保存 has
        // not yet returned. If no preview is active then, printed stays false.
        QTimer::singleShot(0, this, [&] {
            if (auto* preview = qobject_cast<lanhe::report::TReportPreview*>(QApplication::activeModalWidget())) {
                printed = preview->PrintCommand();
                // reject closes the preview, so the click returns and the save goes on.
                preview->reject();
            }
        });
        QTest::mouseClick(&Control<QPushButton>(page("TabSheet1"), "BitBtn19"), Qt::LeftButton);
        return printed;
    }

    // Shared data for tests run once with each save button.
    static void saveKinds()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("仅保存") << "仅保存";
        QTest::newRow("打印并保存") << "打印并保存";
    }

private slots:
    void init()
    {
        m_app.start([](TGlobal& g) { g.strdydx = QStringLiteral("1"); });
        // The report file is copied from the source tree into the program folder's report folder;
        // a failed copy fails the test.
        QDir().mkpath(m_app.folder->file(QStringLiteral("report")));
        QVERIFY(QFile::copy(qEnvironmentVariable("LANHE_SOURCE_DIR") + QStringLiteral("/dist/report/st.rpt"),
                            m_app.folder->file(QStringLiteral("report/st.rpt"))));
        m_app.showAfterLogin();
        // Each test function has its own PDF name, removed first so a file left from an earlier
        // run cannot pass for printing.
        m_pdf = m_dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentTestFunction()));
        QFile::remove(m_pdf);
        auto& report = m_app.main->rmkdst;
        // Printing is made to see a printer and to accept the print options without a dialog,
        // writing a PDF to m_pdf.
        report.PrinterInstalled = [] { return true; };
        report.AskPrintOptions = [this](QPrinter& printer, lanhe::report::TPrintOptions&, int, int, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_pdf);
            return true;
        };
    }

    void cleanup() { m_app.stop(); }

    void correctedPaidBillReplacesTheStoredOne()
    {
        const QString djh = QStringLiteral("202402000007");
        AddBill(djh, {{"yhbh", "A01"}, {"yhmc", "张三"}, {"yf", 2}, {"drq", "2024-02-20"}, {"qm1", 100}, {"zm1", 120},
                      {"cjdl1", 20}, {"hj1", 20}, {"dj1", 2.5}, {"je1", 50}, {"zje", 50}, {"ysje", 50}, {"ssje", 50},
                      {"dyf", "是"}, {"sfrq", "2024-03-01"}, {"skr", "李收"}, {"drrq", "2024-03-05"}});
        AddBillLine(djh, QStringLiteral("水费"), 50);
        // The bill line is marked paid on the same day.
        ExecSql(QStringLiteral("update x_djmxb set dyf='是', sfrq='2024-03-01'"));
        AddBill(QStringLiteral("202402000008"), {{"yhbh", "B02"}, {"yf", 2}, {"drq", "2024-02-21"}});

        auto& pg1 = Control<QTabWidget>(*m_app.main, "pg1");
        QWidget& query = page("TabSheet2");
        Control<QComboBox>(query, "ComboBox8").setEditText(QStringLiteral("2024"));
        Control<QLineEdit>(query, "Edit14").setText(QStringLiteral("2024-01-01"));
        pg1.setCurrentWidget(&query);
        QCOMPARE(dbhouse->qdjcx.RecordCount(), 2);
        QVERIFY(dbhouse->qdjcx.Locate("djh", djh));
        Control<QPushButton>(query, "BitBtn7").click();

        QWidget& entry = page("TabSheet1");
        QCOMPARE(pg1.currentWidget(), &entry);
        QCOMPARE(Control<QLineEdit>(entry, "Edit3").text(), djh);
        QCOMPARE(Control<QLineEdit>(entry, "Edit6").text(), QStringLiteral("120"));
        QCOMPARE(Control<QComboBox>(entry, "cbdy").currentText(), QStringLiteral("是"));
        TypeText(&Control<QLineEdit>(entry, "Edit6"), "130");
        // The amount follows the new reading: (130 - 100) × 2.5 = 75.
        QCOMPARE(Control<QLineEdit>(entry, "Edit8").text(), QStringLiteral("75"));
        TypeText(&Control<QLineEdit>(entry, "Edit42"), "75");
        QTest::mouseClick(&Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(m_app.dialogs->texts(), QStringList{});

        // Same number, new reading, amount and received sum, with paid flag and dates kept; the
        // other bill's row stays as AddBill left it.
        QCOMPARE(SqlRows("select djh,zm1,je1,ssje,dyf,sfrq,drq,drrq from x_dfdjb order by djh"),
                 (QStringList{djh + "|130|75|75|是|2024-03-01|2024-02-20|2024-03-05",
                              "202402000008|<null>|<null>|<null>|否|<null>|2024-02-21|1990-01-01"}));
        // The single line is replaced with the new amount and keeps its paid flag and day.
        QCOMPARE(SqlRows("select djh,kxnr,je,dyf,sfrq from x_djmxb"), QStringList{djh + "|水费|75|是|2024-03-01"});
    }

    // Counter B pays, deletes or corrects X (a process of its own, through the program's save)
    // after counter A clicked 修改 on it; A's save then writes nothing and prints nothing, A is
    // told, and the page keeps what A typed.
    void correctionOfABillChangedMeanwhileIsRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("how");
        // Six rows: each of the three changes by counter B, saved with each of the two buttons.
        for (const char* change : {"paid", "deleted", "corrected"})
            for (const char* how : {"仅保存", "打印并保存"})
                QTest::addRow("%s, then %s", change, how) << change << how;
    }

    void correctionOfABillChangedMeanwhileIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, how);
        correctX();
        // A's edit: 45 received.
        TypeText(&entry("Edit42"), "45");
        if (change == QLatin1String("corrected")) {
            // Correction by B runs in a separate process given the program folder and X. A
            // 30-second limit applies, and a non-zero exit shows B's error output.
            QProcess other;
            other.start(QStringLiteral(LANHE_OTHERCOUNTER), {m_app.folder->path(), X});
            QVERIFY(other.waitForFinished(30000));
            QVERIFY2(other.exitCode() == 0, other.readAllStandardError().constData());
        } else {
            // Payment and deletion go through a second connection to the same database file.
            OtherConnection counter(dbhouse->DatabasePath());
            if (change == QLatin1String("paid")) {
                counter.Exec(QStringLiteral("update x_dfdjb set dyf='是', sfrq='2024-03-20' where djh='%1'").arg(X));
                counter.Exec(QStringLiteral("update x_djmxb set dyf='是', sfrq='2024-03-20' where djh='%1'").arg(X));
            } else {
                // Lines are deleted before the bill they belong to.
                counter.Exec(QStringLiteral("delete from x_djmxb where djh='%1'").arg(X));
                counter.Exec(QStringLiteral("delete from x_dfdjb where djh='%1'").arg(X));
            }
        }
        // Snapshots after B's change; A's refused save must leave both tables exactly like this.
        const QStringList bills = SqlRows("select * from x_dfdjb order by iid");
        const QStringList lines = SqlRows("select * from x_djmxb order by iid");
        // Only messages from A's save are counted.
        m_app.dialogs->clear();

        QVERIFY(!save(how));
        QCOMPARE(m_app.dialogs->texts(), QStringList{Stale});
        QCOMPARE(SqlRows("select * from x_dfdjb order by iid"), bills);
        QCOMPARE(SqlRows("select * from x_djmxb order by iid"), lines);
        QVERIFY(!QFile::exists(m_pdf));
        // The entry page still shows X, its customer and A's typed 45.
        QCOMPARE(entry("Edit3").text(), X);
        QCOMPARE(entry("Edit1").text(), QStringLiteral("A01"));
        QCOMPARE(entry("Edit42").text(), QStringLiteral("45"));
        // Tried again, the save is refused again: the page never replaces B's work.
        m_app.dialogs->clear();
        QVERIFY(!save(how));
        QCOMPARE(m_app.dialogs->texts(), QStringList{Stale});
        QCOMPARE(SqlRows("select * from x_dfdjb order by iid"), bills);
    }

    // Nobody else changed X (another counter only ticked it and worked on another bill): A's
    // correction is saved; corrected again after listing anew, it is saved again.
    void untouchedCorrectionSavedTwice_data() { saveKinds(); }

    // X is only ticked (sfxz=1) and another bill is paid by a second connection; neither counts as
    // a change to X, so both of A's saves go through.
    void untouchedCorrectionSavedTwice()
    {
        QFETCH(QString, how);
        correctX();
        {
            OtherConnection counter(dbhouse->DatabasePath());
            counter.Exec(QStringLiteral("update x_dfdjb set sfxz=1 where djh='%1'").arg(X));
            counter.Exec(QStringLiteral("update x_dfdjb set dyf='是', sfrq='2024-03-20' where djh='202403000008'"));
        }
        for (const char* received : {"45", "50"}) {
            TypeText(&entry("Edit42"), received);
            m_app.dialogs->clear();
            // Only 打印并保存 prints.
            QCOMPARE(save(how), how == QStringLiteral("打印并保存"));
            QCOMPARE(m_app.dialogs->texts(), QStringList{});
            // The received sum is the one just typed, and the bill date is kept.
            QCOMPARE(SqlRows(QStringLiteral("select ssje,drq from x_dfdjb where djh='%1'").arg(X)),
                     QStringList{QStringLiteral("%1|2024-03-15").arg(QLatin1String(received))});
            // The reading was not changed, so the line keeps its 50.
            QCOMPARE(SqlRows(QStringLiteral("select kxnr,je from x_djmxb where djh='%1'").arg(X)), QStringList{"水费|50"});
            // Still two bills: the save replaces X rather than adding one.
            QCOMPARE(SqlRows("select count(*) from x_dfdjb"), QStringList{"2"});
            // After a save, the entry page no longer shows X.
            QVERIFY(entry("Edit3").text() != X);
            // Before the second round, X is listed and opened with 修改 again, since the page has
            // left it.
            if (QString::fromLatin1(received) == QLatin1String("45"))
                listAndCorrect();
        }
    }
};

QTEST_MAIN(TestBillCorrection)
#include "tst_billcorrection.moc"
