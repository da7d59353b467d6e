#include "MainWindowFixture.h"

#include "Control.h"
#include "OtherConnection.h"
#include "TestSql.h"
#include "app/LockWaitCursor.h"
#include "billing/PageBillEntry.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QtTest>

#include <optional>
#include <vector>

// "仅保存" on the entry page of the running program while another counter holds the database
// locked for writing: the operator sees the wait cursor while the program waits, and the save
// fails after one wait with the message that says why.
class TestLockWait : public QObject
{
    Q_OBJECT
private slots:
    void saveWaitsOnceWithTheWaitCursor();
};

void TestLockWait::saveWaitsOnceWithTheWaitCursor()
{
    MainWindowFixture fixture;
    // The water loss counts: every recalculation reads the household's loss ratio.
    fixture.start([](TGlobal& g) { g.ss_qmkss = QStringLiteral("是"); });
    const auto stop = qScopeGuard([&] { fixture.stop(); });
    ExecSql(QStringLiteral("insert into x_ssqyb (ssqy) values ('东区')"));
    ExecSql(QStringLiteral("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,sfmj,mj,dj,sqcsl,dqcsl1,dqcsl2,"
                           "sshbl) values (1,'东区','A01','张三','zs',2.5,0.6,0.9,'否',50,1,100,200,300,3)"));
    fixture.showAfterLogin(true);
    auto* page = fixture.main->findChild<TPageBillEntry*>(QStringLiteral("TabSheet1"));
    QVERIFY(page);
    auto* household = FindControl<QLineEdit>(*page, QStringLiteral("Edit1"));
    household->setText(QStringLiteral("A01"));
    QTest::keyClick(household, Qt::Key_Return);
    QCOMPARE(FindControl<QLineEdit>(*page, QStringLiteral("Edit38"))->text(), QStringLiteral("张三"));
    auto* water = FindControl<QLineEdit>(*page, QStringLiteral("Edit6"));
    water->setFocus();
    QTest::keyClicks(water, QStringLiteral("123"));
    auto* received = FindControl<QLineEdit>(*page, QStringLiteral("Edit42"));
    received->selectAll();
    QTest::keyClicks(received, QStringLiteral("60"));
    fixture.dialogs->clear();

    // The program's own hook, and the cursor each call leaves.
    std::vector<std::pair<bool, std::optional<Qt::CursorShape>>> calls;
    Tdbhouse::SetLockWaitHook([&calls](bool waiting) {
        lanhe::ShowLockWaitCursor(waiting);
        const QCursor* shown = QGuiApplication::overrideCursor();
        calls.emplace_back(waiting, shown ? std::optional(shown->shape()) : std::nullopt);
    });
    const int usual = Tdbhouse::BusyTimeoutMs();
    Tdbhouse::SetBusyTimeoutMs(2000);
    const auto restore = qScopeGuard([usual] {
        Tdbhouse::SetLockWaitHook({});
        Tdbhouse::SetBusyTimeoutMs(usual);
    });

    OtherConnection other(fixture.db->path());
    other.Exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer clock;
    clock.start();
    FindControl<QPushButton>(*page, QStringLiteral("BitBtn3"))->click();
    const qint64 took = clock.elapsed();
    other.Exec(QStringLiteral("ROLLBACK"));

    // The save reads and writes a dozen times; a wait for each would take many timeouts.
    QVERIFY2(took < 8000, qPrintable(QString::number(took)));
    QCOMPARE(fixture.dialogs->texts().size(), 1);
    QVERIFY2(fixture.dialogs->texts().first().startsWith(QStringLiteral("单据没有保存")), qPrintable(fixture.dialogs->texts().first()));
    QVERIFY(fixture.dialogs->texts().first().contains(QStringLiteral("数据库正被其他收费电脑或程序使用，请稍后再试")));
    const decltype(calls) expected{{true, Qt::WaitCursor}, {false, std::nullopt}};
    QVERIFY(calls == expected);
    QCOMPARE(household->text(), QStringLiteral("A01"));
    QCOMPARE(SqlRows(QStringLiteral("select count(*) from x_dfdjb")), QStringList{QStringLiteral("0")});
}

QTEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
