// A stored bill found on the bill query page, carried to the entry page by 修改, changed and
// saved again with 仅保存: the stored bill and its lines are replaced under the same number, and
// a paid bill keeps the day it was paid.
#include "data/dbware.h"

#include "Control.h"
#include "MainWindowFixture.h"
#include "TestBills.h"
#include "TestSql.h"
#include "../billing/TypeText.h"

#include <QTabWidget>
#include <QTest>

class TestBillCorrection : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    QWidget& page(const char* name) { return Control<QWidget>(*m_app.main, name); }

private slots:
    void init()
    {
        m_app.start();
        m_app.showAfterLogin();
    }

    void cleanup() { m_app.stop(); }

    void correctedPaidBillReplacesTheStoredOne()
    {
        const QString djh = QStringLiteral("202402000007");
        AddBill(djh, {{"yhbh", "A01"}, {"yhmc", "张三"}, {"yf", 2}, {"drq", "2024-02-20"}, {"qm1", 100}, {"zm1", 120},
                      {"cjdl1", 20}, {"hj1", 20}, {"dj1", 2.5}, {"je1", 50}, {"zje", 50}, {"ysje", 50}, {"ssje", 50},
                      {"dyf", "是"}, {"sfrq", "2024-03-01"}, {"skr", "李收"}, {"drrq", "2024-03-05"}});
        AddBillLine(djh, QStringLiteral("水费"), 50);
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
        QCOMPARE(Control<QLineEdit>(entry, "Edit8").text(), QStringLiteral("75"));
        TypeText(&Control<QLineEdit>(entry, "Edit42"), "75");
        QTest::mouseClick(&Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
        QCOMPARE(m_app.dialogs->texts(), QStringList{});

        QCOMPARE(SqlRows("select djh,zm1,je1,ssje,dyf,sfrq,drq,drrq from x_dfdjb order by djh"),
                 (QStringList{djh + "|130|75|75|是|2024-03-01|2024-02-20|2024-03-05",
                              "202402000008|<null>|<null>|<null>|否|<null>|2024-02-21|1990-01-01"}));
        QCOMPARE(SqlRows("select djh,kxnr,je,dyf,sfrq from x_djmxb"), QStringList{djh + "|水费|75|是|2024-03-01"});
    }
};

QTEST_MAIN(TestBillCorrection)
#include "tst_billcorrection.moc"
