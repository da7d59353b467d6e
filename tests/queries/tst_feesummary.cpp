// The household fee summary against a real database: the groups written into x_tjlsb for paid
// and unpaid bills, the filters, the two grids with their footers, the export of the shown
// grid, and a summary that cannot be stored leaving the last one in place.
#include "common/Rights.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "queries/PageFeeSummary.h"

#include "Control.h"
#include "OtherConnection.h"
#include "OtherReaders.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {

// Splices values raw into the insert, so each call must give ten SQL literals in the order djh,
// yhbh, yhmc, ssqy, nf, yf, dyf, zje, ysje, ssje.
void AddBill(const QString& values)
{
    ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,ssqy,nf,yf,dyf,zje,ysje,ssje) values (") + values + u')');
}

// Rows come back in the order the page wrote them (rowid), so each expected list must follow the
// page's own write order, not a sorted one.
const char* const Summary = "select ssqy,yhbh,yhmc,zje,ysje,ssje,wsje from x_tjlsb order by rowid";

} // namespace

// init and cleanup run around every test function, so each test starts from a fresh program,
// database and page.
class TestFeeSummary : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    // Reset before m_program in cleanup, so the page is torn down while the program it was
    // attached to still exists.
    std::unique_ptr<TPageFeeSummary> m_page;

    // Looks a child widget of the page up by its object name, as the tests name the page's
    // controls.
    template <class W>
    W& control(const char* name) { return Control<W>(*m_page, QLatin1String(name)); }
    // A real left mouse click, so the button reacts as it would for an operator.
    void click(const char* name) { QTest::mouseClick(&control<QAbstractButton>(name), Qt::LeftButton); }

private slots:
    // With the default filters (year 2024, any month, all areas), paid household 1001 gives A区
    // 150/150/160 from bills 0001 and 0002 and B区 20/20/20; bill 0006 has no name and is absent
    // from every expected list, and bill 0007 of 2023 is kept out by the year.
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        // With the rights list set to 所有 the export is allowed; exportOfAnEmptySummaryDoesNothing
        // narrows it to 单据录入保存 and the export is refused.
        Memo2.Fill(QStringLiteral("所有|"));
        AddBill("'0001','1001','张三','A区',2024,1,'是',100,100,100");
        AddBill("'0002','1001','张三','A区',2024,2,'是',50,50,60");
        AddBill("'0003','1001','张三','B区',2024,1,'是',20,20,20");
        AddBill("'0004','1002','李四','A区',2024,1,'否',30,30,0");
        AddBill("'0005','1003','张小','A区',2024,1,'否',10,10,15");
        AddBill("'0006','1004',null,'A区',2024,1,'是',5,5,5");
        AddBill("'0007','1005','赵六','A区',2023,1,'是',7,7,7");
        m_page = std::make_unique<TPageFeeSummary>();
        m_page->AttachData();
        // Defaults that every test starts from unless it sets its own: year 2024, no month, every
        // area.
        control<QComboBox>("ComboBox11").setEditText(QStringLiteral("2024"));
        control<QComboBox>("ComboBox12").setEditText(QString());
        control<QComboBox>("ComboBox30").setEditText(QStringLiteral("所有"));
    }

    void cleanup()
    {
        m_page.reset();
        m_program.reset();
    }

    // Each row picks paid or unpaid, a name prefix, an area and a month, and lists the x_tjlsb
    // rows expected, joined by '|'.
    void summary_data()
    {
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QStringList>("rows");
        // A household in two areas gives two rows; more received than receivable leaves 0 outstanding.
        QTest::newRow("paid") << false << "" << "所有" << ""
                              << QStringList{"A区|1001|张三|150|150|160|0", "B区|1001|张三|20|20|20|0"};
        // 李四 received 0 of 30, so 30 is outstanding; 张小 received 15 of 10, which clamps to 0.
        QTest::newRow("unpaid") << true << "" << "所有" << ""
                                << QStringList{"A区|1003|张小|10|10|15|0", "A区|1002|李四|30|30|0|30"};
        // Only 张小 matches, because the prefix 张 also fits 张三 but his bills are all paid.
        QTest::newRow("name prefix") << true << "张" << "所有" << "" << QStringList{"A区|1003|张小|10|10|15|0"};
        QTest::newRow("area") << false << "" << "B区" << "" << QStringList{"B区|1001|张三|20|20|20|0"};
        // Month 2 keeps bill 0002 alone: 50/50/60.
        QTest::newRow("month") << false << "" << "所有" << "2"
                               << QStringList{"A区|1001|张三|50|50|60|0"};
        // No name starts with 钱, so x_tjlsb is left empty and the query has no records.
        QTest::newRow("nothing matches") << false << "钱" << "所有" << "" << QStringList{};
    }

    void summary()
    {
        QFETCH(bool, unpaid);
        QFETCH(QString, name);
        QFETCH(QString, area);
        QFETCH(QString, month);
        QFETCH(QStringList, rows);
        // rhz3 selects unpaid bills, rhz2 paid ones.
        click(unpaid ? "rhz3" : "rhz2");
        control<QLineEdit>("Edit40").setText(name);
        control<QComboBox>("ComboBox30").setEditText(area);
        control<QComboBox>("ComboBox12").setEditText(month);
        // BitBtn22 runs the summary.
        click("BitBtn22");
        // An error in the summary would show a dialog; none may appear here.
        QVERIFY(m_program->dialogs.shown.empty());
        QCOMPARE(SqlRows(QString::fromLatin1(Summary)), rows);
        // The page's qtj query must hold exactly the rows written into x_tjlsb.
        QCOMPARE(dbhouse->qtj.RecordCount(), rows.size());
        // One step a household; a summary of none still has a range, so the bar is not busy.
        QCOMPARE(control<QProgressBar>("pgg1").maximum(), std::max<qsizetype>(rows.size(), 1));
        QCOMPARE(control<QProgressBar>("pgg1").value(), 0);
    }

    // After any summary the bar is at rest, empty: a busy bar (a range of nothing) would tell
    // the operator that the summary still runs.
    void barAtRestAfterEverySummary_data()
    {
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("message");
        QTest::newRow("households found") << "2024" << "" << "";
        QTest::newRow("none found") << "2026" << "11" << "";
        QTest::newRow("failed") << "2024" << "x" << "'x' is not a valid integer value";
    }

    // The loop runs each case twice, once after a summary that found nothing (year 2026) and once
    // after one that found households, so the bar must be reset from either state.
    void barAtRestAfterEverySummary()
    {
        QFETCH(QString, year);
        QFETCH(QString, month);
        QFETCH(QString, message);
        auto& bar = control<QProgressBar>("pgg1");
        for (const QString& filter : {QStringLiteral("none found first"), QStringLiteral("found first")}) {
            control<QComboBox>("ComboBox11").setEditText(filter.startsWith(u'n') ? QStringLiteral("2026")
                                                                                   : QStringLiteral("2024"));
            control<QComboBox>("ComboBox12").setEditText(QString());
            click("BitBtn22");
            control<QComboBox>("ComboBox11").setEditText(year);
            control<QComboBox>("ComboBox12").setEditText(month);
            click("BitBtn22");
            // Only the failed case shows the integer conversion message.
            QCOMPARE(m_program->dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
            // Cleared so the second round compares only its own dialogs.
            m_program->dialogs.shown.clear();
            QVERIFY2(bar.maximum() > bar.minimum(), qPrintable(filter));
            QCOMPARE(bar.value(), bar.minimum());
        }
    }

    // Each row names the grid that must be visible, its column titles from column 1 on, and its
    // footer texts.
    void gridsAndFooters_data()
    {
        QTest::addColumn<bool>("unpaid");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("footer");
        // Footer totals of the default paid summary: 150 + 20 = 170 receivable, 160 + 20 = 180
        // received.
        QTest::newRow("paid") << false << "dbgrid3" << QStringList{"小区名称", "户号", "姓名", "应收金额", "实收金额"}
                              << QStringList{"合计：", "", "", "170.00", "180.00"};
        // 40.00 is 10 + 30, the unpaid column as exportWritesTheShownGrid reads it back for 张小 and
        // 李四.
        QTest::newRow("unpaid") << true << "DBGrid9" << QStringList{"区号", "户号", "姓名", "未收金额"}
                                << QStringList{"合计：", "", "", "40.00"};
    }

    void gridsAndFooters()
    {
        QFETCH(bool, unpaid);
        QFETCH(QString, shown);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, footer);
        click(unpaid ? "rhz3" : "rhz2");
        click("BitBtn22");
        auto& grid = Control<TResultGrid>(*m_page, shown);
        auto& other = Control<TResultGrid>(*m_page, unpaid ? QStringLiteral("dbgrid3") : QStringLiteral("DBGrid9"));
        QVERIFY(!grid.isHidden());
        QVERIFY(other.isHidden());
        QVERIFY(grid.FooterShown());
        QVERIFY(!other.FooterShown());
        QStringList shownTitles, shownFooter;
        // Column 0 is left out of both comparisons.
        for (int c = 1; c < grid.Model()->columnCount(); ++c) {
            shownTitles << grid.Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            shownFooter << grid.FooterText(c);
        }
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownFooter, footer);
        // The other choice empties the grid until the next summary.
        click(unpaid ? "rhz2" : "rhz3");
        QVERIFY(!dbhouse->qtj.Active());
        QVERIFY(grid.isHidden());
    }

    // The unpaid grid is exported, and the written file must match it, header and footer included.
    void exportWritesTheShownGrid()
    {
        click("rhz3");
        click("BitBtn22");
        const QString file = m_program->folder.file(QStringLiteral("unpaid.csv"));
        // The queued file type choice and file name answer the dialogs the export opens.
        m_program->dialogs.fileTypes.push_back(3);
        m_program->dialogs.files.push_back(file);
        click("BitBtn24");
        // Python's csv module reads the file back with utf-8-sig, so a leading byte order mark is
        // accepted; the rows come back as JSON arrays of strings.
        const QJsonArray table = QJsonDocument::fromJson(
                                     RunPython(QStringLiteral("import csv,json,sys\nprint(json.dumps(list(csv.reader("
                                                              "open(sys.argv[1],encoding='utf-8-sig',newline='')))))"),
                                               {file})
                                         .toUtf8())
                                     .array();
        // The exported footer reads 40, unlike the grid footer's 40.00.
        QCOMPARE(table, (QJsonArray{QJsonArray{"区号", "户号", "姓名", "未收金额"},
                                    QJsonArray{"A区", "1003", "张小", "10"}, QJsonArray{"A区", "1002", "李四", "30"},
                                    QJsonArray{"合计：", "", "", "40"}}));
    }

    void exportOfAnEmptySummaryDoesNothing()
    {
        control<QLineEdit>("Edit40").setText(QStringLiteral("钱"));
        // The summary finds nobody, so the export that follows has nothing to write and shows
        // nothing.
        click("BitBtn22");
        click("BitBtn24");
        QVERIFY(m_program->dialogs.shown.empty());
        // The rights check comes before the empty check: with export no longer allowed, even an
        // empty summary gets the refusal.
        Memo2.Fill(QStringLiteral("单据录入保存|"));
        click("BitBtn24");
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("您没有此权限！")});
    }

    // A summary that fails keeps the last summary whole instead of an emptied or half-written
    // table, but shows none: the grid under the new filter stays empty until a summary succeeds.
    void failedSummaryKeepsTheLastOne()
    {
        // The default paid summary writes its two rows for 张三 in A区 and B区.
        click("BitBtn22");
        const QStringList before = SqlRows(QString::fromLatin1(Summary));
        QCOMPARE(before.size(), 2);
        auto& grid = Control<TResultGrid>(*m_page, QStringLiteral("dbgrid3"));
        QCOMPARE(grid.model()->rowCount(), 2);
        // A month of "x" fails the integer conversion, so this summary fails.
        control<QComboBox>("ComboBox12").setEditText(QStringLiteral("x"));
        click("BitBtn22");
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("'x' is not a valid integer value")});
        QCOMPARE(SqlRows(QString::fromLatin1(Summary)), before);
        QVERIFY(!dbhouse->qtj.Active());
        QCOMPARE(grid.model()->rowCount(), 0);
        QVERIFY(!grid.FooterShown());
    }

    // The summary table is this counter's own: while another counter is in the middle of a save
    // (holding the file's write lock) the summary goes through at once, and the file's own
    // x_tjlsb is not written.
    void summaryWhileAnotherCounterSaves()
    {
        QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("PRAGMA busy_timeout=100"));
        OtherConnection other(m_program->db.path());
        // BEGIN IMMEDIATE takes the file's write lock and holds it until the COMMIT below.
        other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        other.Exec(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,nf,yf,dyf,ysje,ssje) values "
                                  "('0099','1009','孙九',2024,1,'是',1,1)"));
        click("BitBtn22");
        QVERIFY(m_program->dialogs.texts().isEmpty());
        // The other counter's bill is not yet committed, so the summary still sees only the two
        // rows of 张三.
        QCOMPARE(SqlRows(QString::fromLatin1(Summary)).size(), 2);
        other.Exec(QStringLiteral("COMMIT"));
        // The other connection sees no rows in the file's x_tjlsb, although this counter has just
        // written its summary twice.
        QCOMPARE(other.Value(QStringLiteral("select count(*) from x_tjlsb")).toInt(), 0);
        click("BitBtn22");   // the other counter's bill, now stored, counts
        QCOMPARE(SqlRows(QString::fromLatin1(Summary)).size(), 3);
    }
};

// QTEST_MAIN creates the application object and runs the private slots in order, each between init
// and cleanup.
QTEST_MAIN(TestFeeSummary)
#include "tst_feesummary.moc"
