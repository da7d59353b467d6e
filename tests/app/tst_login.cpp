// The login dialog: the operator list and preselection, the checks of code and password,
// the current operator it records, and the Enter keys.
#include "admin/Operators.h"
#include "app/LoginDialog.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "ReadOnlyFile.h"
#include "TestProgram.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

// Each test gets a fresh program fixture and a fresh login dialog from init, so settings, the INI
// file and the recorded message boxes never carry over from one test function to the next.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgram> m_program;
    // Created after the fixture and the extra operator in init, and destroyed before the fixture
    // in cleanup, so the dialog never outlives the database and settings it reads.
    std::unique_ptr<TFormdl> m_dl;

    // Both helpers look the control up by object name on every call; findChild returns null if a
    // control is renamed.
    QComboBox* code() const { return m_dl->findChild<QComboBox*>(QStringLiteral("ComboBox1")); }
    QLineEdit* password() const { return m_dl->findChild<QLineEdit*>(QStringLiteral("Edit1")); }

private slots:
    void init()
    {
        // The fixture comes first because the operator insert and the dialog both work against the
        // database and settings it sets up.
        m_program = std::make_unique<TestProgram>();
        // Adds a second operator whose code and password differ only in letter case from what some
        // rows type, which shows that codes match regardless of case and passwords do not.
        lanhe::InsertOperator(QStringLiteral("Ab"), QStringLiteral("收费员甲"), QStringLiteral("Xy"), QStringLiteral("批量打印|"));
        m_dl = std::make_unique<TFormdl>();
        // Clears the globals a successful login fills, so a failed login can be checked to leave
        // them empty.
        CurrentOperatorCode.clear();
        CurrentOperatorRights.clear();
    }

    void cleanup()
    {
        // The reverse of the order in init: the dialog goes before the fixture it depends on.
        m_dl.reset();
        m_program.reset();
    }

    void firstStartShowsTheAdministratorAndEveryCode()
    {
        // Precondition for the first start: no INI file yet, so the preselected code comes from
        // the default settings.
        QVERIFY(!QFile::exists(m_program->folder.file(QStringLiteral("lanhe.ini"))));
        m_dl->FormShow();
        // With no stored last code, the administrator code "913" is preselected; the list holds it
        // first and then the operator added in init, two entries in all.
        QCOMPARE(code()->currentText(), QStringLiteral("913"));
        QCOMPARE(code()->count(), 2);
        QCOMPARE(code()->itemText(0), QStringLiteral("913"));
        QCOMPARE(code()->itemText(1), QStringLiteral("Ab"));
        QVERIFY(m_program->dialogs.shown.empty());
    }

    void lastCodeIsPreselectedEvenWhenDeleted()
    {
        // A last-used code that no operator has any more is still shown as the typed text, and
        // pressing OK then fails with the ordinary wrong-code-or-password message, not a message
        // of its own.
        GlobalSettings->strjczy = QStringLiteral("gone");
        m_dl->FormShow();
        QCOMPARE(code()->currentText(), QStringLiteral("gone"));
        m_dl->BitBtn1Click();
        QCOMPARE(m_program->dialogs.texts(), QStringList{QStringLiteral("用户编号或密码不对！")});
    }

    void hintNamesTheDefaultPassword()
    {
        // Checked without FormShow, so the hint is already set when the dialog is built.
        QCOMPARE(m_dl->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("提示：所有用户默认密码为“1”"));
    }

    void login_data()
    {
        // Each row gives what is typed, the expected message (empty means success) and, for a
        // success, the code, rights and name the login must record.
        QTest::addColumn<QString>("typedCode");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("name");

        QTest::newRow("administrator") << "913" << "1" << "" << "913" << "所有|" << "系统管理员";
        // Typed "aB" finds operator "Ab": the recorded operator code is the stored "Ab", while the
        // settings keep the code as it was typed.
        QTest::newRow("code in other letter case") << "aB" << "Xy" << "" << "Ab" << "批量打印|" << "收费员甲";
        QTest::newRow("wrong password") << "913" << "2" << "用户编号或密码不对！" << "" << "" << "";
        // "xy" against the stored "Xy" fails, so passwords are compared with letter case.
        QTest::newRow("password in other letter case") << "Ab" << "xy" << "用户编号或密码不对！" << "" << "" << "";
        QTest::newRow("empty password") << "Ab" << "" << "用户编号或密码不对！" << "" << "" << "";
        QTest::newRow("unknown code") << "zz" << "1" << "用户编号或密码不对！" << "" << "" << "";
        // An empty code gets its own message rather than the wrong-code-or-password one.
        QTest::newRow("empty code") << "" << "1" << "用户编号不能为空" << "" << "" << "";
    }

    void login()
    {
        QFETCH(QString, typedCode);
        QFETCH(QString, typedPassword);
        QFETCH(QString, message);
        QFETCH(QString, storedCode);
        QFETCH(QString, rights);
        QFETCH(QString, name);

        m_dl->FormShow();
        code()->setEditText(typedCode);
        password()->setText(typedPassword);
        m_dl->BitBtn1Click();

        const QString ini = m_program->folder.file(QStringLiteral("lanhe.ini"));
        // Failure path: exactly one message box under the program title, the dialog rejected, no
        // operator recorded, the last code left at "913", both fields kept for another try, and no
        // INI file written.
        if (!message.isEmpty()) {
            QCOMPARE(m_program->dialogs.texts(), QStringList{message});
            QCOMPARE(m_program->dialogs.shown.front().title, QStringLiteral("岚禾账通"));
            QCOMPARE(m_dl->result(), int(QDialog::Rejected));
            QCOMPARE(CurrentOperatorCode, QString());
            QCOMPARE(GlobalSettings->strjczy, QStringLiteral("913"));
            QCOMPARE(code()->currentText(), typedCode);   // the dialog waits with both fields as typed
            QCOMPARE(password()->text(), typedPassword);
            QVERIFY(!QFile::exists(ini));
            return;
        }
        // Success path: no message, the dialog accepted, the stored code and rights recorded, and
        // both the in-memory settings and the INI file hold the typed code and the operator's
        // name.
        QVERIFY(m_program->dialogs.shown.empty());
        QCOMPARE(m_dl->result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperatorCode, storedCode);
        QCOMPARE(CurrentOperatorRights, rights);
        QCOMPARE(GlobalSettings->strjczy, typedCode);
        QCOMPARE(GlobalSettings->s_jxm, name);
        // Reads the INI file into a separate settings object, so the check sees what reached the
        // disk and not the global copy.
        TGlobal written(ini);
        QCOMPARE(written.strjczy, typedCode);
        QCOMPARE(written.s_jxm, name);
    }

    // The settings file cannot be written: the login stops and says what to do.
    void readOnlySettingsStopTheLogin()
    {
        const QString ini = m_program->folder.file(QStringLiteral("lanhe.ini"));
        // Writes the INI file first so that it exists and can be made read-only before the login
        // tries to save it.
        GlobalSettings->SaveToIni();
        ReadOnlyFile readOnly(ini);
        m_dl->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dl.get()));
        code()->setEditText(QStringLiteral("Ab"));
        password()->setText(QStringLiteral("Xy"));
        // Clicks the real button on a shown dialog, so the button's connection to the login is
        // exercised, not only the handler.
        QTest::mouseClick(m_dl->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        // The message names the file with the platform's native separators.
        QCOMPARE(m_program->dialogs.texts(),
                 QStringList{QStringLiteral("设置文件 %1 无法写入，请检查文件权限。").arg(QDir::toNativeSeparators(ini))});
        // The dialog stays open, no operator is recorded, and the file still holds the earlier
        // last code "913".
        QVERIFY(m_dl->isVisible());
        QCOMPARE(CurrentOperatorCode, QString());
        QCOMPARE(TGlobal(ini).strjczy, QStringLiteral("913"));
    }

    void enterMovesToThePasswordThenLogsIn()
    {
        m_dl->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dl.get()));
        code()->setFocus();
        // Return in the code field's line edit moves the focus to the password and does not accept
        // the dialog.
        QTest::keyClick(code()->lineEdit(), Qt::Key_Return);
        QVERIFY(password()->hasFocus());
        QVERIFY(m_dl->isVisible());
        // The password is typed key by key, and Return in the password field submits "913" with
        // "1", which is accepted.
        QTest::keyClicks(password(), QStringLiteral("1"));
        QTest::keyClick(password(), Qt::Key_Return);
        QCOMPARE(m_dl->result(), int(QDialog::Accepted));
        QCOMPARE(CurrentOperatorCode, QStringLiteral("913"));
    }

    void escapeDoesNotCloseTheDialog()
    {
        m_dl->show();
        QVERIFY(QTest::qWaitForWindowActive(m_dl.get()));
        // Escape is sent to the dialog itself, and the dialog stays open.
        QTest::keyClick(m_dl.get(), Qt::Key_Escape);
        QVERIFY(m_dl->isVisible());
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
