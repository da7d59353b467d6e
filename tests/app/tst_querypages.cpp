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
#include <QComboBox>
#include <QLineEdit>
#include <QDate>
#include <QTabWidget>
#include <QTest>

// init and cleanup run around each test function and each data row, so every row starts from a
// newly started main window holding the one unpaid bill line inserted below.
class TestQueryPages : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    // The reference is taken without a check: it needs the main window to hold a QTabWidget named
    // "pg1".
    QTabWidget& pg1() const { return *m_app.main->findChild<QTabWidget*>(QStringLiteral("pg1")); }

private slots:
    void init()
    {
        m_app.start();
        // Inside the start values: this year, a bill date of today.
        const QDate today = QDate::currentDate();
        // The line is marked '否' in dyf, and it is the single row that enteringThePage expects
        // dbgrid7 to list on entry.
        ExecSql(QStringLiteral("insert into x_djmxb (djh,yhbh,yhmc,kxnr,je,nf,yf,drq,dyf) "
                               "values ('0001','1001','张三','水费',10,%1,%2,'%3','否')")
                    .arg(today.year())
                    .arg(today.month())
                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
        // Shortcuts reach a window on the screen only.
        m_app.showAfterLogin(QTest::currentTestFunction() == QLatin1String("findDialog"));
    }

    // Stopping the fixture after each row keeps one row's window and data from reaching the next.
    void cleanup() { m_app.stop(); }

    // Ctrl+F opens the grid's find dialog in every query grid and in the household list.
    void findDialog_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("grid");
        QTest::newRow("单据查询") << "TabSheet2" << "" << "dbgrid1";
        QTest::newRow("单据明细查询") << "TabSheet6" << "" << "dbgrid7";
        // The 住户费用汇总表 page holds two grids, and each radio button shows one of them, so each grid
        // gets its own row.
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
        // An empty radio name means the page has only one grid and nothing has to be clicked.
        if (!radio.isEmpty())
            m_app.main->findChild<QAbstractButton*>(radio)->click();
        auto* shown = m_app.main->findChild<TResultGrid*>(grid);
        QVERIFY(shown && shown->isVisible());
        QStringList opened;
        // The runner stands in for running each modal dialog: it records the dialog's class name
        // and rejects it at once, so the key press returns without waiting for input.
        lanhe::SetModalRunner([&](QDialog& d) {
            opened << QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        shown->setFocus();
        QTest::keyClick(shown, Qt::Key_F, Qt::ControlModifier);
        // The runner is cleared before the compare, so a failing compare does not leave a lambda
        // that refers to the local list installed.
        lanhe::SetModalRunner({});
        // Exactly one dialog must open, and it must be the grid find dialog.
        QCOMPARE(opened, QStringList{QStringLiteral("TGridFindDialog")});
    }

    void enteringThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("rows");
        QTest::newRow("单据明细查询") << "TabSheet6" << "dbgrid7" << 1;
        // A count of 0 means entering the page ran no query; only 单据明细查询 lists its line at once.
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
        // Entering a page must show no message either.
        QVERIFY(m_app.dialogs->shown.empty());
    }

    // A query whose filter text does not convert shows its message and leaves every query page
    // with an empty grid and a closed result, never the list of the query before.
    void failedQueryLeavesNoList_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // "2024-02-30" is not a real date, so the date filter fails to convert; the combo row uses
        // "x" for the same failure.
        QTest::newRow("单据查询") << "TabSheet2" << "dbgrid1" << "BitBtn6" << "Edit14" << "2024-02-30";
        QTest::newRow("单据明细查询") << "TabSheet6" << "dbgrid7" << "BitBtn32" << "Edit51" << "2024-02-30";
        QTest::newRow("住户费用汇总表") << "TabSheet5" << "dbgrid3" << "BitBtn22" << "ComboBox12" << "x";
        QTest::newRow("已收费对帐查询") << "TabSheet7" << "DBGrid8" << "BitBtn42" << "Edit56" << "2024-02-30";
    }

    void failedQueryLeavesNoList()
    {
        QFETCH(QString, page);
        QFETCH(QString, grid);
        QFETCH(QString, query);
        QFETCH(QString, field);
        QFETCH(QString, text);
        const QDate today = QDate::currentDate();
        // A paid bill dated today, together with the line from init, gives each page's first query
        // one row to list.
        ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,nf,yf,drq,dyf,sfrq,ysje,ssje) "
                               "values ('0001','1001','张三',%1,%2,'%3','是','%3',10,10)")
                    .arg(today.year())
                    .arg(today.month())
                    .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
        pg1().setCurrentWidget(m_app.main->findChild<QWidget*>(page));
        auto& button = *m_app.main->findChild<QAbstractButton*>(query);
        button.click();
        auto& shown = *m_app.main->findChild<TResultGrid*>(grid);
        QCOMPARE(shown.model()->rowCount(), 1);
        QWidget* filter = m_app.main->findChild<QWidget*>(field);
        // A filter field is either an editable combo box or a line edit, and the text is entered
        // into whichever it is.
        if (auto* combo = qobject_cast<QComboBox*>(filter))
            combo->setEditText(text);
        else
            qobject_cast<QLineEdit*>(filter)->setText(text);
        // The second 查询 runs with the bad text: one message, a closed query, no rows and a hidden
        // footer are expected.
        button.click();
        QCOMPARE(m_app.dialogs->shown.size(), size_t(1));
        QVERIFY(!shown.Query()->Active());
        QCOMPARE(shown.model()->rowCount(), 0);
        QVERIFY(!shown.FooterShown());
    }
};

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestQueryPages)
#include "tst_querypages.moc"
