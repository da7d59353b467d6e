/*
 * Checks that GlobalFeeCalcContext reads a household's loss ratio from the sshbl column of
 * x_yhmcb, and that FeeCalc reads that ratio and the GlobalSettings values again each time it
 * calculates, except while a RatioHold keeps the first value read for each household. Every test
 * gets a fresh folder, database and settings from init, seeded with A01 at a ratio of 5 and N01
 * with none.
 */
#include "billing/FeeCalc.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSettings.h"

#include <QTest>

#include <memory>

using namespace lanhe;

// The running program's settings and the household register behind the bill arithmetic.
class TestFeeCalcContext : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lossRatio_data();
    void lossRatio();
    void ratioIsReadAtEveryRun();
    void settingsAreReadAtEveryRun();
    void heldRatioIsReadOnce();

private:
    void addHousehold(const QString& yhbh, const QVariant& sshbl);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TestSettings> m_settings;
};

void TestFeeCalcContext::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_db = std::make_unique<TestDatabase>();
    m_settings = std::make_unique<TestSettings>(*m_folder);
    addHousehold(QStringLiteral("A01"), 5.0);
    // A null sshbl must come back as 0, the same as a number that is not registered.
    addHousehold(QStringLiteral("N01"), QVariant());
}

void TestFeeCalcContext::cleanup()
{
    // TestSettings is built on the folder, so cleanup tears things down in the reverse of init's
    // order.
    m_settings.reset();
    m_db.reset();
    m_folder.reset();
}

void TestFeeCalcContext::addHousehold(const QString& yhbh, const QVariant& sshbl)
{
    TQuery& q = dbhouse->qin;
    q.Close();
    q.SetSql(QStringLiteral("insert into x_yhmcb(yhbh,yhmc,sshbl) values(:yhbh,:yhmc,:sshbl)"));
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.ParamByName(QStringLiteral("yhmc"), yhbh);
    q.ParamByName(QStringLiteral("sshbl"), sshbl);
    q.ExecSQL();
}

void TestFeeCalcContext::lossRatio_data()
{
    QTest::addColumn<QString>("yhbh");
    QTest::addColumn<double>("percent");

    QTest::newRow("registered") << "A01" << 5.0;
    QTest::newRow("registered without a ratio") << "N01" << 0.0;
    QTest::newRow("not registered") << "B02" << 0.0;
    // Spliced into the SQL, this number would match every household and return 5; bound as a value
    // it matches none and gives 0.
    QTest::newRow("quote in the number is a value, not SQL") << "A01' or '1'='1" << 0.0;
}

void TestFeeCalcContext::lossRatio()
{
    QFETCH(QString, yhbh);
    QFETCH(double, percent);
    GlobalFeeCalcContext context;
    QCOMPARE(context.LossRatioPercent(yhbh), percent);
    // The lookup must not leave the shared qss query open.
    QVERIFY(!dbhouse->qss.Active());
}

void TestFeeCalcContext::ratioIsReadAtEveryRun()
{
    GlobalSettings->ss_qmkss = QStringLiteral("是");
    GlobalFeeCalcContext context;
    FeeCalc calc(context);
    // Entering the fields already calculates; the expected figures fit 123 − 100 = 23, plus 5% of
    // 23 = 1.15, giving 24.15 × 2.5 = 60.375, shown as 60.38.
    for (const auto& [field, text] : {std::pair{"Edit1", "A01"}, {"Edit5", "100"}, {"Edit35", "2.5"}, {"Edit6", "123"}})
        calc.setText(QString::fromUtf8(field), QString::fromUtf8(text));
    QCOMPARE(calc.text(FeeCalc::Edit31), QStringLiteral("1.15"));
    QCOMPARE(calc.text(FeeCalc::Edit8), QStringLiteral("60.38"));

    // The ratio is changed behind the calculator, so comjeClick must read it again: 10% of 23 =
    // 2.3, and 25.3 × 2.5 = 63.25.
    dbhouse->qup.Close();
    dbhouse->qup.SetSql(QStringLiteral("update x_yhmcb set sshbl=10 where yhbh='A01'"));
    dbhouse->qup.ExecSQL();
    QVERIFY(calc.comjeClick());
    QCOMPARE(calc.text(FeeCalc::Edit31), QStringLiteral("2.3"));
    QCOMPARE(calc.text(FeeCalc::Edit33), QStringLiteral("25.3"));
    QCOMPARE(calc.text(FeeCalc::Edit8), QStringLiteral("63.25"));
}

void TestFeeCalcContext::settingsAreReadAtEveryRun()
{
    // With 否, no loss is added (Edit33 stays 23), and s_xsd 0 rounds 23 × 2.5 = 57.5 to 58.
    GlobalSettings->ss_qmkss = QStringLiteral("否");
    GlobalSettings->s_xsd = QStringLiteral("0");
    GlobalFeeCalcContext context;
    FeeCalc calc(context);
    for (const auto& [field, text] : {std::pair{"Edit1", "A01"}, {"Edit5", "100"}, {"Edit35", "2.5"}, {"Edit6", "123"}})
        calc.setText(QString::fromUtf8(field), QString::fromUtf8(text));
    QCOMPARE(calc.text(FeeCalc::Edit33), QStringLiteral("23"));
    QCOMPARE(calc.text(FeeCalc::Edit8), QStringLiteral("58"));

    // Both settings change after the first run, and the next run must pick them up: 24.15 × 2.5 =
    // 60.375, shown to one place as 60.4.
    GlobalSettings->ss_qmkss = QStringLiteral("是");
    GlobalSettings->s_xsd = QStringLiteral("1");
    QVERIFY(calc.comjeClick());
    QCOMPARE(calc.text(FeeCalc::Edit33), QStringLiteral("24.15"));
    QCOMPARE(calc.text(FeeCalc::Edit8), QStringLiteral("60.4"));
}

void TestFeeCalcContext::heldRatioIsReadOnce()
{
    GlobalFeeCalcContext context;
    auto setRatio = [](int percent) {
        dbhouse->qup.Close();
        dbhouse->qup.SetSql(QStringLiteral("update x_yhmcb set sshbl=:p where yhbh='A01'"));
        dbhouse->qup.ParamByName(QStringLiteral("p"), percent);
        dbhouse->qup.ExecSQL();
    };
    {
        // While the hold lives, the first ratio read for a household is kept, so the update to 10
        // is not seen; an unregistered number still gives 0.
        const GlobalFeeCalcContext::RatioHold hold(context);
        QCOMPARE(context.LossRatioPercent(QStringLiteral("A01")), 5.0);
        setRatio(10);
        QCOMPARE(context.LossRatioPercent(QStringLiteral("A01")), 5.0);
        QCOMPARE(context.LossRatioPercent(QStringLiteral("B02")), 0.0);
    }
    // Once the hold is gone, each call reads the table again.
    QCOMPARE(context.LossRatioPercent(QStringLiteral("A01")), 10.0);
    setRatio(7);
    QCOMPARE(context.LossRatioPercent(QStringLiteral("A01")), 7.0);
    const GlobalFeeCalcContext::RatioHold hold(context);
    QCOMPARE(context.LossRatioPercent(QStringLiteral("A01")), 7.0);
}

QTEST_GUILESS_MAIN(TestFeeCalcContext)
#include "tst_feecalccontext.moc"
