// The options: print layout, collector lock, money decimals, report title and water loss,
// each shown from its INI key and written back to the INI file.
#include "app/PageHelp.h"
#include "admin/OptionsGroup.h"
#include "admin/PrintLayoutGroup.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "Control.h"
#include "TestProgram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

// Each test builds its page or group on the stack against a fresh program fixture, so the INI file
// starts absent every time.
class TestOptions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;

    QString ini() const { return m_program->folder.file(QStringLiteral("lanhe.ini")); }
    // The settings as the INI file holds them now.
    std::unique_ptr<TGlobal> written() const { return std::make_unique<TGlobal>(ini()); }

    template <class T>
    static T* in(QWidget* parent, const char* name)
    {
        // Wraps the lookup so tests can pass plain string literals as names.
        return FindControl<T>(*parent, QLatin1String(name));
    }

private slots:
    void init()
    {
        m_program = std::make_unique<TestProgram>();
        // Most of the options are changed as the administrator; collectorLock sets another code to
        // check the refusal.
        CurrentOperatorCode = QStringLiteral("913");
    }

    void cleanup()
    {
        m_program.reset();
    }

    void firstEntryWithoutIni()
    {
        TPageHelp page;
        // Entering the page loads the options and opens its two queries; without an INI file it
        // shows the collector unlocked, two decimals, the default title and water loss ticked.
        page.Entered();
        QVERIFY(!in<QCheckBox>(&page, "cbczy")->isChecked());
        QCOMPARE(in<QComboBox>(&page, "cbxsd")->currentText(), QStringLiteral("2"));
        QCOMPARE(in<QLineEdit>(&page, "Edit63")->text(), QStringLiteral("岚禾软件"));
        QVERIFY(in<QCheckBox>(&page, "cbss")->isChecked());
        QVERIFY(dbhouse->qkxnrsz.Active() && dbhouse->qkxlb.Active());
    }

    void storedValuesAreShown_data()
    {
        QTest::addColumn<QString>("qyczy");
        QTest::addColumn<QString>("xsd");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("decimals");
        QTest::newRow("locked, no decimals") << "是" << "0" << true << "0";
        // A stored "否 " with its trailing blank still reads as unlocked.
        QTest::newRow("free with trailing blank") << "否 " << "1" << false << "1";
        // A value the list does not offer leaves the combo box with no text, and the stored value
        // stays as it was.
        QTest::newRow("value not offered shows nothing") << "否" << "5" << false << "";
    }

    void storedValuesAreShown()
    {
        QFETCH(QString, qyczy);
        QFETCH(QString, xsd);
        QFETCH(bool, locked);
        QFETCH(QString, decimals);
        GlobalSettings->s_qyczy = qyczy;
        GlobalSettings->s_xsd = xsd;
        TPageHelp page;
        page.Options()->LoadOptions();
        QCOMPARE(in<QCheckBox>(&page, "cbczy")->isChecked(), locked);
        QCOMPARE(in<QComboBox>(&page, "cbxsd")->currentText(), decimals);
        // Showing the decimals writes nothing back (the water-loss tick may save the file).
        QCOMPARE(GlobalSettings->s_xsd, xsd);
        // The file exists only if something saved it; if it does, it holds the same decimals.
        if (QFile::exists(ini()))
            QCOMPARE(written()->s_xsd, xsd);
    }

    void collectorLock_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("locked") << "913" << true << "保存成功！" << "是";
        QTest::newRow("free, with its trailing blank") << "913" << false << "保存成功！" << "否 ";
        // A code other than "913" is refused with a message, and the setting stays "否" although
        // the box was ticked.
        QTest::newRow("not the administrator") << "ab" << true << "您不是913操作员，没有此功能" << "否";
    }

    void collectorLock()
    {
        QFETCH(QString, operatorCode);
        QFETCH(bool, ticked);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        CurrentOperatorCode = operatorCode;
        TPageHelp page;
        page.Options()->LoadOptions();
        in<QCheckBox>(&page, "cbczy")->setChecked(ticked);
        // BitBtn50 saves the lock, and every row expects exactly one message.
        in<QPushButton>(&page, "BitBtn50")->click();
        QCOMPARE(m_program->dialogs.texts(), QStringList{message});
        QCOMPARE(GlobalSettings->s_qyczy, stored);
        // The INI file keeps "是" or a free value (its reader drops the trailing blank).
        QCOMPARE(written()->s_qyczy, stored.trimmed());
    }

    void decimalsPicked()
    {
        TPageHelp page;
        page.Options()->LoadOptions();
        auto* list = in<QComboBox>(&page, "cbxsd");
        // The key clicks need a shown page with the focus on the list.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        list->setFocus();
        // Starting from "2", each Up key selects the entry before, "1" and then "0", and each
        // change is written to the INI file at once without a message.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(list->currentText(), QStringLiteral("1"));
        QCOMPARE(written()->s_xsd, QStringLiteral("1"));
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(written()->s_xsd, QStringLiteral("0"));
        QVERIFY(m_program->dialogs.shown.empty());
    }

    void reportTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("a name") << "东园小区物业";
        QTest::newRow("empty") << "";
    }

    void reportTitle()
    {
        QFETCH(QString, title);
        TPageHelp page;
        page.Options()->LoadOptions();
        // An empty title is saved as empty; no default is put back.
        in<QLineEdit>(&page, "Edit63")->setText(title);
        in<QPushButton>(&page, "BitBtn46")->click();
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(written()->ss_gsmc, title);
    }

    void waterLoss()
    {
        TPageHelp page;
        page.Options()->LoadOptions();
        auto* box = in<QCheckBox>(&page, "cbss");
        // Starting from ticked, the first click saves "否" and the second saves "是", each at once
        // and without a message.
        box->click();
        QCOMPARE(written()->ss_qmkss, QStringLiteral("否"));
        box->click();
        QCOMPARE(written()->ss_qmkss, QStringLiteral("是"));
        QVERIFY(m_program->dialogs.shown.empty());
    }

    void printLayoutShown_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("written");
        // "1" is already the selected layout, so nothing is written; "3" and "4" are written when
        // shown; "7" selects rbdy4 and is written as "4"; "2" selects no button and writes
        // nothing.
        QTest::newRow("one third, already selected") << "1" << "rbdy1" << false;
        QTest::newRow("two copies") << "3" << "rbdy3" << true;
        QTest::newRow("three bills") << "4" << "rbdy4" << true;
        QTest::newRow("any other value") << "7" << "rbdy4" << true;
        QTest::newRow("2 is not offered") << "2" << "" << false;
    }

    void printLayoutShown()
    {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        QFETCH(bool, written);
        GlobalSettings->strdydx = stored;
        TPrintLayoutGroup group;
        group.LoadFromSettings();
        for (const char* name : {"rbdy1", "rbdy3", "rbdy4"})
            QCOMPARE(in<QRadioButton>(&group, name)->isChecked(), selected == QLatin1String(name));
        QCOMPARE(QFile::exists(ini()), written);
        if (written)
            QCOMPARE(this->written()->strdydx, stored == QLatin1String("7") ? QStringLiteral("4") : stored);

        // A later entry writes nothing.
        QFile::remove(ini());
        group.LoadFromSettings();
        QVERIFY(!QFile::exists(ini()));
    }

    void printLayoutClicked()
    {
        TPrintLayoutGroup group;
        group.LoadFromSettings();
        // Each click writes its layout number to the INI file at once: rbdy3 writes "3", then
        // rbdy1 writes "1".
        in<QRadioButton>(&group, "rbdy3")->click();
        QCOMPARE(written()->strdydx, QStringLiteral("3"));
        in<QRadioButton>(&group, "rbdy1")->click();
        QCOMPARE(written()->strdydx, QStringLiteral("1"));
    }
};

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
