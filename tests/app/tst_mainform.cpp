// The main window: its pages, the preparation after the login, the refresh of the page the
// operator enters, the shell's buttons and the shutdown with its exit copy.
#include "common/Rights.h"
#include "app/MainWindow.h"
#include "app/PageBaseData.h"
#include "app/PageHelp.h"
#include "basedata/PageAreas.h"
#include "billing/PageBillEntry.h"
#include "queries/PageBillLines.h"
#include "queries/PageBillQuery.h"
#include "queries/PageFeeSummary.h"
#include "queries/PageReconcile.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

// The fixture starts the main window in init and stops it in cleanup, and every test runs under a
// fixed clock.
class TestMainForm : public QObject
{
    Q_OBJECT

    MainWindowFixture m_app;

    // The tab widget that holds the eight pages.
    QTabWidget* pg1() const { return m_app.main->findChild<QTabWidget*>(QStringLiteral("pg1")); }

    // The login answered as an operator would: the code, the password, then a button.
    static void answerLogin(const QString& code, const QString& password, const char* button = "BitBtn1")
    {
        // Replaces the modal runner so the next login is answered in-process: the fields are
        // filled, the named button is clicked, and the dialog's result is returned as a modal run
        // would return it.
        lanhe::SetModalRunner([=](QDialog& d) {
            d.show();
            d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(code);
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(password);
            d.findChild<QPushButton*>(QLatin1String(button))->click();
            d.hide();
            return d.result();
        });
    }

    void login(const QString& rights)
    {
        // The update has no where clause, so every operator row gets the rights under test before
        // the administrator logs in.
        TQuery& q = dbhouse->qup;
        q.SetSql(QStringLiteral("update zgxxb set qxmc= :qxmc"));
        q.ParamByName(QStringLiteral("qxmc"), rights);
        q.ExecSQL();
        // The runner must be in place before FormShow, which brings up the login.
        answerLogin(QStringLiteral("913"), QStringLiteral("1"));
        m_app.main->FormShow();
    }

private slots:
    void init()
    {
        m_app.start();
        // With the clock fixed, the exit copy's file name, which begins with the year, month, day
        // and hour, is known in advance.
        m_app.main->SetClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 5)); });
        // Clears the recorded operator so each test starts with nobody logged in.
        CurrentOperatorCode.clear();
        CurrentOperatorRights.clear();
    }

    void cleanup()
    {
        m_app.stop();
    }

    void pagesInOrder_data()
    {
        // Object names do not follow tab order: for example the third tab is TabSheet6 and the
        // seventh is TabSheet3.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 0 << "TabSheet1" << "单据录入";
        QTest::newRow("2") << 1 << "TabSheet2" << "单据查询";
        QTest::newRow("3") << 2 << "TabSheet6" << "单据明细查询";
        QTest::newRow("4") << 3 << "TabSheet5" << "住户费用汇总表";
        QTest::newRow("5") << 4 << "TabSheet7" << "已收费对帐查询";
        QTest::newRow("6") << 5 << "TabSheet8" << "小区名称设置/打印抄表单";
        QTest::newRow("7") << 6 << "TabSheet3" << "基础数据管理";
        QTest::newRow("8") << 7 << "TabSheet4" << "在线帮助";
    }

    void pagesInOrder()
    {
        QFETCH(int, index);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        QCOMPARE(pg1()->count(), 8);
        QCOMPARE(pg1()->widget(index)->objectName(), page);
        QCOMPARE(pg1()->tabText(index), caption);
        QCOMPARE(m_app.main->windowTitle(), QStringLiteral("岚禾账通"));
    }

    // The login comes up alone, owned by the main window, which is shown once the login is done.
    void loginBeforeTheWindowIsShown()
    {
        bool shownAtLogin = true;
        const QWindow* owner = nullptr;
        // At the moment the login is up, the runner records whether the main window is visible and
        // which window owns the login.
        lanhe::SetModalRunner([&](QDialog& d) {
            d.show();
            shownAtLogin = m_app.main->isVisible();
            owner = d.windowHandle()->transientParent();
            d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("913"));
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1"));
            d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            d.hide();
            return d.result();
        });
        // show() alone brings up the login, so the runner runs inside this call.
        m_app.main->show();
        QVERIFY(!shownAtLogin);
        QVERIFY(owner);
        QCOMPARE(owner, m_app.main->windowHandle());
        QVERIFY(m_app.main->isVisible());
        QCOMPARE(CurrentOperatorCode, QStringLiteral("913"));
    }

    // The login comes up before the pages behind it are built; the start-up then builds and
    // prepares every page in its place, under its name.
    void pagesAreBuiltAfterTheLogin()
    {
        QStringList builtAtLogin;
        lanhe::SetModalRunner([&](QDialog& d) {
            // A TabSheet child whose class is plain QWidget counts as a placeholder; any other
            // class means that page was already built while the login was up.
            for (QWidget* page : m_app.main->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^TabSheet"))))
                if (QString::fromLatin1(page->metaObject()->className()) != QLatin1String("QWidget"))
                    builtAtLogin << page->objectName();
            d.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(QStringLiteral("913"));
            d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("1"));
            d.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            return d.result();
        });
        // With the runner in place, FormShow performs the login and then the start-up.
        m_app.main->FormShow();
        QCOMPARE(builtAtLogin, QStringList());
        const std::pair<const char*, const char*> pages[] = {
            {"TabSheet1", "TPageBillEntry"}, {"TabSheet2", "TPageBillQuery"}, {"TabSheet6", "TPageBillLines"},
            {"TabSheet5", "TPageFeeSummary"}, {"TabSheet7", "TPageReconcile"}, {"TabSheet8", "TPageAreas"},
            {"TabSheet3", "TPageBaseData"}, {"TabSheet4", "TPageHelp"}};
        QCOMPARE(pg1()->count(), 8);
        // Each tab position holds the built page under the same object name as before, and the
        // count of TabSheet children is still eight, so no placeholder is left beside the built
        // pages.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(pg1()->widget(i)->objectName(), QLatin1String(pages[i].first));
            QCOMPARE(pg1()->widget(i)->metaObject()->className(), pages[i].second);
        }
        QCOMPARE(m_app.main->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^TabSheet"))).size(), 8);
        QCOMPARE(pg1()->currentIndex(), 0);
        // A page built late still got its share of the start-up: the bill-line page's dates.
        QCOMPARE(m_app.main->TabSheet6().findChild<QLineEdit*>(QStringLiteral("Edit52"))->text(),
                 QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }

    void firstStartPreparesThePages()
    {
        QVERIFY(!QFile::exists(m_app.ini()));
        // Picks another tab before the login, so the test can check that the start-up returns to
        // the first page.
        pg1()->setCurrentIndex(6);
        // Both flags are set to "Y" in memory, yet the INI file must hold "N" for them, so the
        // first start overwrites them.
        GlobalSettings->strdyf = QStringLiteral("Y");
        GlobalSettings->str_2d = QStringLiteral("Y");
        login(QStringLiteral("所有|"));
        QVERIFY(m_app.dialogs->shown.empty());
        QCOMPARE(CurrentOperatorCode, QStringLiteral("913"));
        QVERIFY(dbhouse->Connected());
        QCOMPARE(pg1()->currentWidget()->objectName(), QStringLiteral("TabSheet1"));
        QVERIFY(!dbhouse->qzg.Active());   // a page set from code is not refreshed
        // Memo2 holds the rights split at "|": "所有|" gives the right and then an empty line.
        QCOMPARE(Memo2.Lines(), (QStringList{QStringLiteral("所有"), QString()}));
        // After the start-up Timer2 runs every 500 ms; maximisedByTheTimer shows what its tick
        // does.
        QVERIFY(m_app.main->Timer2.isActive());
        QCOMPARE(m_app.main->Timer2.interval(), 500);

        TGlobal written(m_app.ini());
        // With no folder chosen, the backup folder becomes "backup" inside the program folder.
        QCOMPARE(written.strautopath, m_app.folder->path() + QStringLiteral("backup"));
        QCOMPARE(written.strdyf, QStringLiteral("N"));
        QCOMPARE(written.str_2d, QStringLiteral("N"));
        QCOMPARE(written.s_next, QStringLiteral("否"));
        QCOMPARE(written.strjczy, QStringLiteral("913"));
    }

    void billQueryPreparedAtStartAndListsOnEntry()
    {
        // Adds three charge names before the login, so the query pages have rows to load while the
        // start-up prepares them.
        for (const char* name : {"物业费", "水费", "卫生费"}) {
            dbhouse->qin.SetSql(QStringLiteral("insert into x_kxnrb (kxnr) values (:kxnr)"));
            dbhouse->qin.ParamByName(QStringLiteral("kxnr"), QString::fromUtf8(name));
            dbhouse->qin.ExecSQL();
        }
        login(QStringLiteral("所有|"));
        QWidget& page = *m_app.main->findChild<QWidget*>(QStringLiteral("TabSheet2"));
        const QDate today = QDate::currentDate();
        QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("Edit9"))->text(), QString());
        // The year list holds 81 entries, with the current year selected.
        QCOMPARE(page.findChild<QComboBox*>(QStringLiteral("ComboBox8"))->currentText(), QString::number(today.year()));
        QCOMPARE(page.findChild<QComboBox*>(QStringLiteral("ComboBox8"))->count(), 81);
        QCOMPARE(page.findChild<QComboBox*>(QStringLiteral("ComboBox9"))->currentText(), QString());
        // The from-date is 720 days before today and the to-date is today, on this page and on the
        // two other query pages below.
        QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("Edit14"))->text(),
                 today.addDays(-720).toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("Edit19"))->text(), today.toString(QStringLiteral("yyyy-MM-dd")));
        // The start-up fills the fields but does not run the query; entering the page does.
        QVERIFY(!dbhouse->qdjcx.Active());
        // The other query pages' fields set at the same time.
        auto combo = [this](const char* name) { return m_app.main->findChild<QComboBox*>(QLatin1String(name)); };
        auto edit = [this](const char* name) { return m_app.main->findChild<QLineEdit*>(QLatin1String(name))->text(); };
        QStringList charges;
        for (int i = 0; i < combo("ComboBox22")->count(); ++i)
            charges << combo("ComboBox22")->itemText(i);
        QCOMPARE(charges.join(u','), QStringLiteral("所有,水费,照明电费,动力电费,卫生费,物业费"));
        QCOMPARE(combo("ComboBox22")->currentText(), QStringLiteral("所有"));
        for (const char* year : {"ComboBox20", "ComboBox11"}) {
            QCOMPARE(combo(year)->count(), 81);
            QCOMPARE(combo(year)->currentText(), QString::number(today.year()));
        }
        QCOMPARE(combo("ComboBox12")->currentText(), QString());
        for (const char* from : {"Edit51", "Edit56"})
            QCOMPARE(edit(from), today.addDays(-720).toString(QStringLiteral("yyyy-MM-dd")));
        for (const char* to : {"Edit52", "Edit57"})
            QCOMPARE(edit(to), today.toString(QStringLiteral("yyyy-MM-dd")));
        // Unticks the box before entering, so the check afterwards shows that entering the page
        // ticks it again and opens qdjcx.
        page.findChild<QCheckBox*>(QStringLiteral("ccbb1"))->setChecked(false);
        pg1()->setCurrentWidget(&page);
        QVERIFY(page.findChild<QCheckBox*>(QStringLiteral("ccbb1"))->isChecked());
        QVERIFY(dbhouse->qdjcx.Active());
        QVERIFY(m_app.dialogs->shown.empty());
    }

    void chosenBackupFolderIsKept()
    {
        // A backup folder set before the login is written to the INI file unchanged, and not
        // replaced by the default.
        GlobalSettings->strautopath = QStringLiteral("/elsewhere/copies");
        login(QStringLiteral("批量打印|"));
        QCOMPARE(TGlobal(m_app.ini()).strautopath, QStringLiteral("/elsewhere/copies"));
        QCOMPARE(Memo2.Lines(), (QStringList{QStringLiteral("批量打印"), QString()}));
    }

    void wrongPasswordKeepsTheLoginOpen()
    {
        // Counts the OK presses made within one showing of the login.
        int attempts = 0;
        lanhe::SetModalRunner([&](QDialog& d) {
            d.show();
            auto* password = d.findChild<QLineEdit*>(QStringLiteral("Edit1"));
            auto* ok = d.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
            // "2" fails and raises a message but keeps the dialog open with the code still filled
            // in, then "1" succeeds, and the loop stops on acceptance.
            for (const char* typed : {"2", "1"}) {
                ++attempts;
                password->setText(QLatin1String(typed));
                ok->click();
                if (d.result() == QDialog::Accepted)
                    break;
            }
            d.hide();
            return d.result();
        });
        m_app.main->FormShow();
        QCOMPARE(attempts, 2);
        QCOMPARE(m_app.dialogs->texts(), QStringList{QStringLiteral("用户编号或密码不对！")});
        QCOMPARE(CurrentOperatorCode, QStringLiteral("913"));
    }

    void operatorEntersAPage_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("opened");
        // Each row names the queries that entering that page must open; they are found by name
        // among the database object's children.
        QTest::newRow("基础数据管理") << 6 << QStringList{"qhz", "qzg"};
        QTest::newRow("在线帮助") << 7 << QStringList{"qkxnrsz", "qkxlb"};
        QTest::newRow("小区名称设置") << 5 << QStringList{"qjzqy"};
        QTest::newRow("单据查询") << 1 << QStringList{"qdjcx"};
    }

    void operatorEntersAPage()
    {
        QFETCH(int, index);
        QFETCH(QStringList, opened);
        login(QStringLiteral("所有|"));
        // A change of tab after the start-up counts as the operator entering the page and
        // refreshes it, unlike the switch made during the start-up.
        pg1()->setCurrentIndex(index);
        for (const QString& name : opened) {
            const auto queries = dbhouse->findChildren<TQuery*>();
            auto it = std::find_if(queries.begin(), queries.end(), [&](TQuery* t) { return t->Name() == name; });
            QVERIFY(it != queries.end());
            QVERIFY2((*it)->Active(), qPrintable(name));
        }
        QVERIFY(m_app.dialogs->shown.empty());
    }

    void operatorGridFilledOnEntry()
    {
        login(QStringLiteral("所有|"));
        pg1()->setCurrentIndex(6);
        auto* grid = m_app.main->findChild<TResultGrid*>(QStringLiteral("DBGrid4"));
        QVERIFY(grid);
        // One row, the administrator, whose code is in column 1.
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("913"));
    }

    void maximisedByTheTimer()
    {
        // Calls the timer's handler directly instead of waiting 500 ms; the handler stops the
        // timer, so the window is maximised once.
        m_app.main->Timer2.start();
        m_app.main->Timer2Timer();
        QVERIFY(!m_app.main->Timer2.isActive());
        QVERIFY(m_app.main->windowState() & Qt::WindowMaximized);
    }

    void exitButtonsCloseWithTheExitCopy_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("单据录入") << "BitBtn5";
        QTest::newRow("单据查询") << "BitBtn9";
        QTest::newRow("单据明细查询") << "BitBtn35";
    }

    void exitButtonsCloseWithTheExitCopy()
    {
        QFETCH(QString, button);
        login(QStringLiteral("所有|"));
        // Puts a grid with a sum footer on a page, so the test can check that closing hides its
        // footer.
        auto* footed = new TResultGrid(m_app.main->findChild<QWidget*>(QStringLiteral("TabSheet2")));
        footed->SetSumFields({QStringLiteral("zje")});
        m_app.main->show();
        // Each of the three buttons closes the window, hides the footer, disconnects the database
        // and leaves one copy in the backup folder, named by the fixed clock's year, month, day
        // and hour followed by the database name.
        m_app.main->findChild<QPushButton*>(button)->click();
        QVERIFY(!m_app.main->isVisible());
        QVERIFY(!footed->FooterVisible());
        QVERIFY(!dbhouse->Connected());
        QCOMPARE(QDir(m_app.folder->file(QStringLiteral("backup"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("2024031514qmkdemo.db")});
    }

    // lanhe.conf overrides the contact lines; without the file, or for a line missing or left
    // empty, the values the program ships with show.
    void supportPage_data()
    {
        QTest::addColumn<QByteArray>("conf");   // empty: no file
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("own values") << QByteArray("[support]\nqq1=111\nqq2=222\nphone=010-1234\nemail1=a@example.com\n"
                                                  "email2=b@example.com\nweb=https://lanhe.example.org\n")
                                    << QStringList{"QQ:111", "QQ:222", "电话：010-1234", "E-mai:a@example.com",
                                                   "E-mail:b@example.com", "https://lanhe.example.org"};
        // The lines shown when the file is absent, when it has no [support] section, and for each
        // key that is missing or empty.
        const QStringList shipped{"QQ:10000001", "QQ:10000002", "电话：000-00000000", "E-mai:support@example.com",
                                  "E-mail:service@example.com", "https://www.example.com"};
        QTest::newRow("no file") << QByteArray() << shipped;
        QTest::newRow("other section only") << QByteArray("[login]\ndefault_password=7\n") << shipped;
        // qq1 is present but empty and so falls back, phone is taken from the file, and every key
        // not listed falls back too.
        QTest::newRow("some lines") << QByteArray("[support]\nqq1=\nphone=0571-8888\n")
                                    << QStringList{"QQ:10000001", "QQ:10000002", "电话：0571-8888",
                                                   "E-mai:support@example.com", "E-mail:service@example.com",
                                                   "https://www.example.com"};
    }

    void supportPage()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QStringList, lines);
        QFile file(m_app.folder->file(QStringLiteral("lanhe.conf")));
        // Removes any file left by an earlier row; a row with an empty conf leaves no file at all.
        file.remove();
        if (!conf.isEmpty()) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(conf);
            file.close();
        }
        QStringList seen;
        lanhe::SetModalRunner([&](QDialog& d) {
            // Records the title, four labels and three edits; an edit that is not read-only gets "
            // editable" added, so the expected lines show all three as read-only.
            seen << d.windowTitle();
            for (const char* l : {"Label7", "Label8", "Label2", "Label5"})
                seen << d.findChild<QLabel*>(QLatin1String(l))->text();
            for (const char* e : {"Edit1", "Edit2", "Edit3"}) {
                auto* edit = d.findChild<QLineEdit*>(QLatin1String(e));
                seen << edit->text() + (edit->isReadOnly() ? "" : " editable");
            }
            // BitBtn3 closes the dialog, and its result is returned as a modal run would return
            // it.
            d.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->click();
            return d.result();
        });
        // The help page is reached without a login; the support dialog opens through the modal
        // runner set above.
        m_app.main->TabSheet4().SpeedButton1()->click();
        QCOMPARE(seen, QStringList({"在线技术支持", "岚禾账通"}) + lines);
    }

    void clearingOfData()
    {
        QString opened;
        // The runner returns Rejected without showing anything, so only the class of the dialog
        // that opened is checked.
        lanhe::SetModalRunner([&](QDialog& d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        m_app.main->TabSheet4().BitBtn13()->click();
        QCOMPARE(opened, QStringLiteral("TFormqcsj"));
    }

    void importOfPayments()
    {
        QString opened;
        lanhe::SetModalRunner([&](QDialog& d) {
            opened = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        });
        m_app.main->TabSheet1().BitBtn59()->click();
        QCOMPARE(opened, QStringLiteral("TFormdrsdjl"));
    }

    // Last: the end of the program it requests stays requested for the rest of this process.
    void abandonedLoginStillSavesTheSettings()
    {
        // Presses BitBtn2, the exit button, on the login with an empty password.
        answerLogin(QStringLiteral("913"), QString(), "BitBtn2");
        m_app.main->FormShow();
        QVERIFY(lanhe::TerminationRequested());
        QCOMPARE(CurrentOperatorCode, QString());
        // Although the login is abandoned, the start-up still writes the default backup folder to
        // the INI file.
        QCOMPARE(TGlobal(m_app.ini()).strautopath, m_app.folder->path() + QStringLiteral("backup"));
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
