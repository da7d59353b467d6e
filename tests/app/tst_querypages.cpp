// The query pages in the main window: entering 单据明细查询 lists the bill lines at once;
// 住户费用汇总表 and 已收费对帐查询 wait for their own 查询.
#include "app/MainWindow.h"
#include "common/widgets/GridFindDialog.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include "MainWindowFixture.h"
#include "TestSql.h"

#include <QAbstractButton>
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
        // Shortcuts reach a window on the screen only.
        m_app.showAfterLogin(QTest::currentTestFunction() == QLatin1String("findDialog"));
    }

    void cleanup() { m_app.stop(); }

    // Ctrl+F opens the grid's find dialog in every query grid and in the household list.
    void findDialog_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("grid");
        QTest::newRow("单据查询") << "TabSheet2" << "" << "dbgrid1";
        QTest::newRow("单据明细查询") << "TabSheet6" << "" << "dbgrid7";
        QTest::newRow("住户费用汇总表, paid") << "TabSheet5" << "rhz2" << "dbgrid3";
        QTest::newRow("住户费用汇总表, unpaid") << "TabSheet5" << "rhz3" << "DBGrid9";
        QTest::newRow("已收费对帐查询") << "TabSheet7" << "" << "DBGrid8";
        QTest::newRow("基础数据管理") << "TabSheet3" << "" << "DBGrid2";
    }

    void findDialog()
    {
        QFETCH(QString, page);
        QFETCH(QString, radio);
        QFETCH(QString, grid);
        QVERIFY(QTest::qWaitForWindowActive(m_app.main.get()));
        pg1().setCurrentWidget(m_app.main->findChild<QWidget*>(page));
        if (!radio.isEmpty())
            m_app.main->findChild<QAbstractButton*>(radio)->click();
        auto* shown = m_app.main->findChild<TResultGrid*>(grid);
        QVERIFY(shown && shown->isVisible());
        QStringList opened;
        lanhe::SetModalRunner([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        shown->setFocus();
        QTest::keyClick(shown, Qt::Key_F, Qt::ControlModifier);
        lanhe::SetModalRunner({});
        QCOMPARE(opened, QStringList{QStringLiteral("TGridFindDialog")});
    }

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
