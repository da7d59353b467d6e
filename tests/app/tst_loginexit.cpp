// The two ways the login ends the program: "退出", and a database that does not open.
#include "app/LoginDialog.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "settings/Global.h"

#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "TestFolder.h"
#include "TestSettings.h"

#include <QFile>
#include <QTest>

// Each test builds its own folder, settings, database and scripted message boxes on the stack, so
// the database test can remove the file before its database object is created.
class TestLoginExit : public QObject
{
    Q_OBJECT

private slots:
    void exitButtonEndsTheProgram()
    {
        TestFolder folder;
        TestSettings settings(folder);
        TestDatabase db;
        ScriptedDialogs dialogs;
        TFormdl dl;
        dl.FormShow();
        QVERIFY(!lanhe::TerminationRequested());
        // The exit button asks for the program to end and rejects the dialog; it shows no message
        // and records no operator.
        dl.BitBtn2Click();
        QVERIFY(lanhe::TerminationRequested());
        QCOMPARE(dl.result(), int(QDialog::Rejected));
        QCOMPARE(CurrentOperatorCode, QString());
        QVERIFY(dialogs.shown.empty());
    }

    void databaseThatDoesNotOpen()
    {
        TestFolder folder;
        TestSettings settings(folder);
        {
            // The inner scope ends the test database before its file is removed below.
            TestDatabase db;
        }
        // Takes the path from the global database object if one is still set, otherwise the
        // default file name in the test folder.
        QFile::remove(dbhouse ? dbhouse->DatabasePath() : folder.file(Tdbhouse::DatabaseFileName()));
        Tdbhouse data;
        // Points the global at a local object; it is set back to null at the end, before that
        // object goes out of scope.
        dbhouse = &data;
        ScriptedDialogs dialogs;
        TFormdl dl;
        dl.FormShow();
        // Showing the dialog against the missing database raises one message under the program
        // title, asks for termination and rejects the dialog.
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("data error")});
        QCOMPARE(dialogs.shown.front().title, QStringLiteral("岚禾账通"));
        QVERIFY(lanhe::TerminationRequested());
        QCOMPARE(dl.result(), int(QDialog::Rejected));
        dbhouse = nullptr;
    }
};

QTEST_MAIN(TestLoginExit)
#include "tst_loginexit.moc"
