// The reconciliation of collected fees against a real database: paid bills by payment date
// and area, their order, the footer, and the stops for missing or bad dates.
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "queries/PageReconcile.h"

#include "Control.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

// Splices `values` into the insert as raw SQL text, so strings must carry their own quotes and a
// missing date or collector is written as a bare null.
void AddBill(const QString& values)
{
    ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,ssqy,dyf,sfrq,ssje,skr) values (") + values + u')');
}

} // namespace

// Each test slot gets a fresh program and reconciliation page from init, and cleanup drops them,
// so no query state carries from one slot to the next.
class TestReconcile : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    std::unique_ptr<TPageReconcile> m_page;

    // Looks up a child widget of the page by its object name and returns it by reference.
    template <class W>
    W& control(const char* name) { return Control<W>(*m_page, QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(&control<QAbstractButton>(name), Qt::LeftButton); }
    TResultGrid& grid() { return control<TResultGrid>("DBGrid8"); }

    // Collects the `djh` of every row of `dbhouse->qdz` in row order, or returns an empty list
    // while that query is closed.
    QStringList listed()
    {
        QStringList out;
        const TQuery& q = dbhouse->qdz;
        for (int r = 0; q.Active() && r < q.RecordCount(); ++r)
            out << q.Value(r, q.FieldIndex(QStringLiteral("djh"))).toString();
        return out;
    }

private slots:
    // The six bills cover each case the queries separate: two March bills in one area, a March
    // bill in another, an unpaid bill and a paid one without a date, and one in April. The page is
    // built only after they are inserted, and the edits default to the whole of March in every
    // area, which later tests rely on.
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        AddBill("'0001','1002','李四','A区','是','2024-03-05',40,'王会计'");
        AddBill("'0002','1001','张三','B区','是','2024-03-31',25.5,'王会计'");
        AddBill("'0003','1001','张三','A区','是','2024-03-02',10,'王会计'");
        AddBill("'0004','1001','张三','A区','否',null,99,null");
        AddBill("'0005','1003','王五','A区','是',null,12,'王会计'");
        AddBill("'0006','1004','赵六','A区','是','2024-04-01',8,'王会计'");
        m_page = std::make_unique<TPageReconcile>();
        m_page->AttachData();
        control<QLineEdit>("Edit56").setText(QStringLiteral("2024-03-01"));
        control<QLineEdit>("Edit57").setText(QStringLiteral("2024-03-31"));
        control<QComboBox>("ComboBox31").setEditText(QStringLiteral("所有"));
    }

    void cleanup()
    {
        // Releases the page before the program, the reverse of the order init built them in.
        m_page.reset();
        m_program.reset();
    }

    void query_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QStringList>("bills");
        // By household number, then name, then payment date; the last day of a date alone included.
        QTest::newRow("March") << "2024-03-01" << "2024-03-31" << "所有" << QStringList{"0003", "0002", "0001"};
        // Limiting to one area drops bill 0002, leaving household 1001's bill before 1002's.
        QTest::newRow("one area") << "2024-03-01" << "2024-03-31" << "A区" << QStringList{"0003", "0001"};
        // A reversed range is not an error: it lists nothing and shows no dialog.
        QTest::newRow("from after to") << "2024-03-31" << "2024-03-01" << "所有" << QStringList{};
        // A from-time of 08:00 on the 2nd leaves out bill 0003, dated that day, while a to-time of
        // 10:00 on the 31st keeps bill 0002.
        QTest::newRow("times of day") << "2024-03-02 08:00" << "2024-03-31 10:00:00" << "所有" << QStringList{"0002", "0001"};
        QTest::newRow("empty area matches none") << "2024-03-01" << "2024-03-31" << "" << QStringList{};
    }

    void query()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, area);
        QFETCH(QStringList, bills);
        control<QLineEdit>("Edit56").setText(from);
        control<QLineEdit>("Edit57").setText(to);
        control<QComboBox>("ComboBox31").setEditText(area);
        click("BitBtn42");
        // No row of the table, not even the reversed range, may show a dialog.
        QVERIFY(m_program->dialogs.shown.empty());
        QCOMPARE(listed(), bills);
    }

    // Runs the default query, all of March in every area, so the amount column sums 40 + 25.5 + 10
    // = 75.50. The loop starts at column 1, so the grid's first column is left out of both lists.
    void footerShowsTheReceivedSum()
    {
        click("BitBtn42");
        QVERIFY(grid().FooterShown());
        QStringList titles, footer;
        for (int c = 1; c < grid().Model()->columnCount(); ++c) {
            titles << grid().Model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            footer << grid().FooterText(c);
        }
        QCOMPARE(titles, (QStringList{"区号", "户号", "户名", "收费日期", "实收金额", "收款人"}));
        QCOMPARE(footer, (QStringList{"小区名称", "", "", "", "75.50", ""}));
    }

    void missingOrBadDate_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no from-date") << "" << "2024-03-31" << "日期不能为空！" << false;
        QTest::newRow("no to-date") << "2024-03-01" << "" << "日期不能为空！" << false;
        QTest::newRow("bad date") << "2024-13-01" << "2024-03-31" << "'2024-13-01' is not a valid date and time" << true;
    }

    // The first click runs a valid query, so the query is open and the footer shown before the bad
    // input arrives. An empty date leaves that earlier result in place, while an unreadable date
    // closes the query and hides the footer. Because only one message is expected, the first click
    // must have shown none.
    void missingOrBadDate()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(bool, closed);
        click("BitBtn42");
        control<QLineEdit>("Edit56").setText(from);
        control<QLineEdit>("Edit57").setText(to);
        click("BitBtn42");
        QCOMPARE(m_program->dialogs.texts(), QStringList{message});
        QCOMPARE(!dbhouse->qdz.Active(), closed);
        QCOMPARE(!grid().FooterShown(), closed);
    }
};

QTEST_MAIN(TestReconcile)
#include "tst_reconcile.moc"
