// The bill entry page as the main window prepares it after the login, and the collector rule
// applied each time the operator enters the page.
#include "app/MainWindow.h"
#include "common/Numbering.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "MainWindowFixture.h"
#include "TestSql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Each test starts the main window with the settings and rows from init and shows it after login;
// cleanup stops it. The accessors look up the entry page and its controls by object name on every
// call.
class TestEntryStartup : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    QWidget& entry() const { return *m_app.main->findChild<QWidget*>(QStringLiteral("TabSheet1")); }
    QComboBox& combo(const char* name) const { return *entry().findChild<QComboBox*>(QLatin1String(name)); }
    QString text(const char* name) const { return entry().findChild<QLineEdit*>(QLatin1String(name))->text(); }

    // Collects every item text in order, so that a whole list can be compared at once.
    static QStringList items(const QComboBox& box)
    {
        QStringList out;
        for (int i = 0; i < box.count(); ++i)
            out << box.itemText(i);
        return out;
    }

private slots:
    void init()
    {
        // str_skr becomes the collector shown in ComboBox7, while ss_xmbzsm1 is not applied to the
        // remark combos, which preparedAfterLogin expects to start empty.
        m_app.start([](TGlobal& settings) {
            settings.str_skr = QStringLiteral("李收");
            settings.ss_xmbzsm1 = QStringLiteral("全年");
        });
        // One operator besides the built-in one, so both collector combos list exactly two names.
        ExecSql(QStringLiteral("insert into zgxxb (py, zgxm, qxmc) values ('101', '李收', '所有|')"));
        ExecSql(QStringLiteral("insert into x_kxnrb (kxnr) values ('卫生费')"));
        ExecSql(QStringLiteral("insert into x_kxnrb (kxnr) values ('停车费')"));
        ExecSql(QStringLiteral("insert into x_kxlbb (kxlb) values ('全年')"));
        // An existing bill numbered with this month plus 000041 makes the next number the same
        // month plus 000042.
        ExecSql(QStringLiteral("insert into x_dfdjb (djh, yhbh) values ('%1000041', 'A01')")
                 .arg(QDate::currentDate().toString(QStringLiteral("yyyyMM"))));
        m_app.showAfterLogin();
    }

    void cleanup()
    {
        m_app.stop();
    }

    void preparedAfterLogin()
    {
        QCOMPARE(m_app.main->findChild<QTabWidget*>(QStringLiteral("pg1"))->currentWidget(), &entry());
        QCOMPARE(items(combo("ComboBox7")), (QStringList{"系统管理员", "李收"}));
        QCOMPARE(items(combo("ComboBox13")), (QStringList{"系统管理员", "李收"}));
        QCOMPARE(combo("ComboBox7").currentText(), QStringLiteral("李收"));
        QCOMPARE(text("Edit3"), QDate::currentDate().toString(QStringLiteral("yyyyMM")) + QStringLiteral("000042"));
        QCOMPARE(text("Edit3"), lanhe::NextBillNumber());
        // The fee-item names and remarks are listed but start empty, whatever the settings hold.
        for (const char* name : {"ComboBox14", "ComboBox16", "ComboBox18"}) {
            QCOMPARE(items(combo(name)), (QStringList{"停车费", "卫生费"}));
            QCOMPARE(combo(name).currentText(), QString());
        }
        for (const char* name : {"ComboBox15", "ComboBox17", "ComboBox19"}) {
            QCOMPARE(items(combo(name)), QStringList{"全年"});
            QCOMPARE(combo(name).currentText(), QString());
        }
        for (const char* name : {"Edit45", "Edit46", "Edit47", "Edit1"})
            QCOMPARE(text(name), QString());
        QCOMPARE(text("Edit8"), QStringLiteral("0"));
        QCOMPARE(text("Edit24"), QStringLiteral("0"));
        // Year choices run from 2020 through 2100, which gives 81 entries, with the current year
        // selected.
        QCOMPARE(combo("ComboBox5").count(), 81);
        QCOMPARE(combo("ComboBox5").itemText(0), QStringLiteral("2020"));
        QCOMPARE(combo("ComboBox5").currentText(), QDate::currentDate().toString(QStringLiteral("yyyy")));
        QCOMPARE(combo("ComboBox6").currentText(), QDate::currentDate().toString(QStringLiteral("MM")));
        QCOMPARE(text("Edit2"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(m_app.dialogs->texts().isEmpty());
    }

    // Switching to index 1 and back makes the page entered again, which is when the s_qyczy rule
    // is applied. With "是" both collectors become the logged-in 系统管理员 and ComboBox7 is disabled.
    // With "否" both are enabled again, but ComboBox7 keeps the operator set earlier.
    void enteringLocksCollectorToOperator()
    {
        auto* pg1 = m_app.main->findChild<QTabWidget*>(QStringLiteral("pg1"));
        m_app.settings->s_qyczy = QStringLiteral("是");
        pg1->setCurrentIndex(1);
        pg1->setCurrentWidget(&entry());
        QCOMPARE(combo("ComboBox7").currentText(), QStringLiteral("系统管理员"));
        QCOMPARE(combo("ComboBox13").currentText(), QStringLiteral("系统管理员"));
        QVERIFY(!combo("ComboBox7").isEnabled());
        m_app.settings->s_qyczy = QStringLiteral("否");
        pg1->setCurrentIndex(1);
        pg1->setCurrentWidget(&entry());
        QVERIFY(combo("ComboBox7").isEnabled());
        QVERIFY(combo("ComboBox13").isEnabled());
        QCOMPARE(combo("ComboBox7").currentText(), QStringLiteral("系统管理员"));
    }
};

QTEST_MAIN(TestEntryStartup)
#include "tst_entrystartup.moc"
