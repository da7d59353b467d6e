// The query pages in the main window: entering 单据明细查询 lists the bill lines at once;
// 住户费用汇总表 and 已收费对帐查询 wait for their own 查询.
#include "app/MainWindow.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "MainWindowFixture.h"
#include "TestSql.h"

#include <QDate>
#include <QTabWidget>
#include <QTest>

class TestQueryPages : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    QTabWidget& pg1() const { return *m_app.main->findChild<QTabWidget*>(QStringLiteral("pg1")); }

private slots:
    void init()
    {
        m_app.start();
        // Inside the start values: this year, a bill date of today.
        const QDate today = QDate::currentDate();
        ExecSql(QStringLiteral("insert into x_djmxb (djh,yhbh,yhmc,kxnr,je,nf,yf,drq,dyf) "
                               "values ('0001','1001','张三','水费',10,%1,%2,'%3','否')")
                    .arg(today.year())
                    .arg(today.month())
                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
        m_app.showAfterLogin();
    }

    void cleanup() { m_app.stop(); }

    void enteringThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("rows");
        QTest::newRow("单据明细查询") << "TabSheet6" << "dbgrid7" << 1;
        QTest::newRow("住户费用汇总表") << "TabSheet5" << "dbgrid3" << 0;
        QTest::newRow("已收费对帐查询") << "TabSheet7" << "DBGrid8" << 0;
    }

    void enteringThePage()
    {
        QFETCH(QString, page);
        QFETCH(QString, grid);
        QFETCH(int, rows);
        pg1().setCurrentWidget(m_app.main->findChild<QWidget*>(page));
        QCOMPARE(m_app.main->findChild<TResultGrid*>(grid)->model()->rowCount(), rows);
        QVERIFY(m_app.dialogs->shown.empty());
    }
};

QTEST_MAIN(TestQueryPages)
#include "tst_querypages.moc"
