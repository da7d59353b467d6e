// Backup and restore of the database, and the two folder pickers.
#include "admin/FolderPicker.h"
#include "admin/BackupFolderDialog.h"
#include "admin/ExitCopyFolderDialog.h"
#include "admin/BackupDialog.h"
#include "billing/BillSave.h"
#include "common/widgets/Modal.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "queries/BillQuery.h"
#include "settings/Global.h"

#include "Control.h"
#include "OtherConnection.h"
#include "TestBills.h"
#include "TestProgram.h"
#include "WritingProgram.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace {

// Shorthands that find a dialog's child control of the given type by its object name.
QLineEdit* Edit(QWidget& d, const char* name) { return FindControl<QLineEdit>(d, name); }
QPushButton* Button(QWidget& d, const char* name) { return FindControl<QPushButton>(d, name); }
QRadioButton* Radio(QWidget& d, const char* name) { return FindControl<QRadioButton>(d, name); }
// Clicks near the left edge: a radio button stretched by its layout takes clicks only on its
// indicator and caption.
void Click(QWidget& d, const char* name)
{
    QAbstractButton* button = FindControl<QAbstractButton>(d, name);
    // The point is at most 8 pixels from the left and centred vertically, so narrow buttons are
    // still hit inside.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(qMin(8, button->width() / 2), button->height() / 2));
}

QByteArray Digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives an empty digest, so two such files would compare equal.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A program folder with a database, settings and scripted dialogs; the administrator logged
// in last unless a test says otherwise.
struct Fixture : TestProgram
{
    Fixture()
    {
        // HOME points into the test's own folder, so pickers that open at the home folder stay
        // inside it; manualPickerFillsPath expects exactly that starting folder.
        qputenv("HOME", QFile::encodeName(home()));
        QDir().mkpath(home());
    }
    ~Fixture()
    {
        // Clears any runner a test installed, since those lambdas capture the test's locals by
        // reference.
        lanhe::SetModalRunner({});
    }
    QString live() const { return dbhouse->DatabasePath(); }
    QString home() const { return folder.file(QStringLiteral("home")); }

    void AddRemark(const QString& text)
    {
        QSqlQuery q(dbhouse->democnn());
        // The text goes into the SQL as it is, so it must hold no single quote.
        QVERIFY(q.exec(QStringLiteral("insert into x_kxlbb (kxlb) values ('%1')").arg(text)));
    }
    QStringList Remarks()
    {
        QStringList out;
        QSqlQuery q(dbhouse->democnn());
        // The result of exec is not checked: a failing query yields an empty list.
        q.exec(QStringLiteral("select kxlb from x_kxlbb order by kxlb"));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // A backup holding the remark "from backup", taken while the live database lacks it.
    QString MakeBackup()
    {
        const QString path = folder.file(QStringLiteral("saved.db"));
        AddRemark(QStringLiteral("from backup"));
        // The connection is closed so the file on disk is complete before it is copied, then
        // reopened on the same file.
        dbhouse->CloseConnection();
        QFile::copy(live(), path);
        dbhouse->OpenDatabaseConnection();
        // Deletes every remark, not only this one: the copy keeps all remarks present at the time,
        // and the live database is left with none.
        QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("delete from x_kxlbb"));
        return path;
    }
    // Files of the program folder other than the database, the settings and the list of the
    // folders copies are written into.
    QStringList Strays() const
    {
        // Hidden files are listed too, so a journal or temporary file left in the program folder
        // shows up here.
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(Tdbhouse::DatabaseFileName());
        names.removeAll(QStringLiteral("lanhe.ini"));
        names.removeAll(QStringLiteral("lanhe.copies"));
        names.removeAll(QStringLiteral("saved.db"));
        return names;
    }
};

// What another program reading the file finds: the result of quick_check, and the remarks.
QString Check(const QString& path) { return OtherConnection(path).Value("PRAGMA quick_check").toString(); }
QString RemarksIn(const QString& path)
{
    // group_concat over no rows gives NULL, which reads as an empty string.
    return OtherConnection(path).Value("select group_concat(kxlb, '|') from (select kxlb from x_kxlbb order by kxlb)").toString();
}

// Shows a dialog and lets it lay out, so clicks land on its controls.
void Show(QWidget& dialog)
{
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        qFatal("dialog not shown");
}

void ShowRestore(TFormxtbf& dialog, const QString& source)
{
    Show(dialog);
    // The restore mode must be chosen first: the source field is enabled only in that mode.
    Click(dialog, "rb3");
    Edit(dialog, "Edit2")->setText(source);
}

} // namespace

// Each slot builds its own Fixture and dialog; every _data slot feeds rows to the slot of the same
// name.
class TstBackup : public QObject
{
    Q_OBJECT
private slots:
    void showPreparesPathsAndSettings();
    void restoreOfferedOnlyToAdministrator_data();
    void restoreOfferedOnlyToAdministrator();
    void modesEnableTheirFields();
    void pathTakesOnlyLettersAndDigits();
    void sourceButtonFollowsTheSourceField();
    void backupIntoDefaultFolder();
    void backupRefused_data();
    void backupRefused();
    void failedBackupKeepsEarlierCopy();
    void backupWhileAnotherProgramWrites();
    void closeStoresAutomaticFolder();
    void restoreRefused_data();
    void restoreRefused();
    void restoreReplacesTheDatabase();
    void unfitSourceRefused_data();
    void unfitSourceRefused();
    void restoredBackupWorksAsOwn_data();
    void restoredBackupWorksAsOwn();
    void failedRestoreKeepsTheDatabase();
    void restoreOverStaleJournal();
    void sourceChosenFromFileDialog();
    void manualPickerFillsPath_data();
    void manualPickerFillsPath();
    void automaticPickerStoresFolder();
    void pickerMakesFolderAndListsDatabases();
    void pickerRefusesDrive_data();
    void pickerRefusesDrive();
};

void TstBackup::showPreparesPathsAndSettings()
{
    Fixture f;
    // With no stored automatic folder the dialog falls back to the program folder's "backup".
    f.settings.strautopath.clear();
    TFormxtbf dialog;
    Show(dialog);
    const QString backup = f.folder.file(QStringLiteral("backup"));
    QCOMPARE(Edit(dialog, "Edit1")->text(), backup);
    QCOMPARE(Edit(dialog, "Edit213")->text(), backup);
    QVERIFY(Radio(dialog, "RadioButton1")->isChecked());
    QVERIFY(!Edit(dialog, "Edit1")->isEnabled());
    QVERIFY(!Button(dialog, "BitBtn4")->isEnabled());
    // A fresh TGlobal read from the ini file shows the default was written to disk, not only kept
    // in memory.
    TGlobal stored(f.settings.IniPath());
    QCOMPARE(stored.strautopath, backup);
}

void TstBackup::restoreOfferedOnlyToAdministrator_data()
{
    QTest::addColumn<QString>("lastOperator");
    QTest::addColumn<bool>("offered");
    // The administrator's code, built from UTF-16; an empty operator stands for no one logged in.
    QTest::newRow("administrator") << QString::fromUtf16(lanhe::AdminCode) << true;
    QTest::newRow("other operator") << "001" << false;
    QTest::newRow("nobody") << "" << false;
}

void TstBackup::restoreOfferedOnlyToAdministrator()
{
    QFETCH(QString, lastOperator);
    QFETCH(bool, offered);
    Fixture f;
    // Overrides the fixture's default of the administrator as the last operator.
    f.settings.strjczy = lastOperator;
    TFormxtbf dialog;
    Show(dialog);
    // The restore radio, source field and restore button are shown only to the administrator.
    QCOMPARE(Radio(dialog, "rb3")->isVisible(), offered);
    QCOMPARE(Edit(dialog, "Edit2")->isVisible(), offered);
    QCOMPARE(Button(dialog, "BitBtn2")->isVisible(), offered);
    // The source's "..." shows only once the source field takes the focus.
    QVERIFY(!Button(dialog, "BitBtn5")->isVisible());
    // The backup button is shown to every operator.
    QVERIFY(Button(dialog, "BitBtn1")->isVisible());
}

void TstBackup::modesEnableTheirFields()
{
    Fixture f;
    TFormxtbf dialog;
    Show(dialog);
    // The second mode enables the path field and its picker button and leaves the source field
    // disabled.
    Click(dialog, "RadioButton2");
    QVERIFY(Edit(dialog, "Edit1")->isEnabled());
    QVERIFY(Button(dialog, "BitBtn4")->isEnabled());
    QVERIFY(!Edit(dialog, "Edit2")->isEnabled());
    Edit(dialog, "Edit1")->setText(QStringLiteral("elsewhere"));
    Click(dialog, "rb3");
    // In restore mode the path field is disabled but its picker button stays enabled.
    QVERIFY(Edit(dialog, "Edit2")->isEnabled());
    QVERIFY(!Edit(dialog, "Edit1")->isEnabled());
    QVERIFY(Button(dialog, "BitBtn4")->isEnabled());
    Click(dialog, "RadioButton1");
    // Going back to the first mode puts the default path back over "elsewhere".
    QCOMPARE(Edit(dialog, "Edit1")->text(), f.folder.file(QStringLiteral("backup")));
    QVERIFY(!Edit(dialog, "Edit1")->isEnabled());
    QVERIFY(!Edit(dialog, "Edit2")->isEnabled());
    QVERIFY(!Button(dialog, "BitBtn4")->isEnabled());
}

void TstBackup::pathTakesOnlyLettersAndDigits()
{
    Fixture f;
    TFormxtbf dialog;
    Show(dialog);
    Click(dialog, "RadioButton2");
    QLineEdit* path = Edit(dialog, "Edit1");
    path->clear();
    // Backslash, colon, slash, blank and dot are all refused; only letters and digits reach the
    // field.
    QTest::keyClicks(path, QStringLiteral("ab\\:/ .9Z"));
    QCOMPARE(path->text(), QStringLiteral("ab9Z"));
    // Editing keys still work on the filtered field.
    QTest::keyClick(path, Qt::Key_Backspace);
    QCOMPARE(path->text(), QStringLiteral("ab9"));
}

void TstBackup::sourceButtonFollowsTheSourceField()
{
    Fixture f;
    TFormxtbf dialog;
    Show(dialog);
    // The dialog must be the active window for the focus changes below to take effect.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(!Button(dialog, "BitBtn5")->isVisible());
    Click(dialog, "rb3");
    // Choosing restore mode shows the "..." button at once.
    QVERIFY(Button(dialog, "BitBtn5")->isVisible());
    Button(dialog, "BitBtn5")->setFocus(Qt::TabFocusReason);
    // The button stays shown while it holds the focus itself, so it can be clicked from the source
    // field.
    QVERIFY(Button(dialog, "BitBtn5")->isVisible());
    Button(dialog, "BitBtn1")->setFocus(Qt::TabFocusReason);
    QVERIFY(!Button(dialog, "BitBtn5")->isVisible());
    Edit(dialog, "Edit2")->setFocus(Qt::TabFocusReason);
    QVERIFY(Button(dialog, "BitBtn5")->isVisible());
    // Focus on any other button hides it again.
    Button(dialog, "BitBtn3")->setFocus(Qt::TabFocusReason);
    QVERIFY(!Button(dialog, "BitBtn5")->isVisible());
}

void TstBackup::backupIntoDefaultFolder()
{
    Fixture f;
    f.AddRemark(QStringLiteral("first"));
    const QString copy = f.folder.file(QStringLiteral("backup/qmkDemo.db"));
    // Two more backups follow the first, each after a new remark, so the copy is overwritten and
    // must still match the live database.
    for (const QString& remark : {QStringLiteral("second"), QStringLiteral("third")}) {
        TFormxtbf dialog;
        Show(dialog);
        Click(dialog, "BitBtn1");
        // Exactly one message, the completion notice, titled and marked as information.
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("数据备份完毕")});
        QCOMPARE(f.dialogs.shown.back().title, QStringLiteral("提示"));
        QCOMPARE(f.dialogs.shown.back().icon, lanhe::TMessageIcon::Information);
        QVERIFY(!dialog.isVisible());
        // The program's connection is open again after the copy.
        QVERIFY(dbhouse->Connected());
        QCOMPARE(Check(copy), QStringLiteral("ok"));
        QCOMPARE(RemarksIn(copy), RemarksIn(f.live()));
        // Owner read and write only, nothing for group or others.
        QCOMPARE(QFile::permissions(copy), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // Only the copy is in the folder: nothing temporary is left beside it.
        QCOMPARE(QDir(f.folder.file(QStringLiteral("backup"))).entryList(QDir::Files), QStringList{"qmkDemo.db"});
        f.dialogs.clear();
        f.AddRemark(remark);
    }
}

void TstBackup::backupRefused_data()
{
    QTest::addColumn<QString>("folder");   // "<program>" stands for the program folder
    QTest::addColumn<bool>("restoreMode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");   // lanhe::TMessageIcon
    const QString wrong = QStringLiteral("备份路径不对，不能备份！");
    const int none = int(lanhe::TMessageIcon::None);
    // The program folder is refused however it is written: closing separator, other letter case or
    // a leading blank.
    QTest::newRow("program folder") << "<program>" << false << wrong << "提示" << none;
    QTest::newRow("program folder, closing separator") << "<program>/" << false << wrong << "提示" << none;
    QTest::newRow("program folder, other letter case") << "<PROGRAM>" << false << wrong << "提示" << none;
    QTest::newRow("program folder, leading blank") << " <program>" << false << wrong << "提示" << none;
    QTest::newRow("parent missing") << "<program>/no/such" << false << "路径不存在，不能备份！" << "提示" << none;
    // In restore mode the backup button refuses with its own message and title.
    QTest::newRow("restore chosen") << "<program>/backup" << true << "请您先选择恢复路径！" << "岚禾账通" << none;
}

void TstBackup::backupRefused()
{
    QFETCH(QString, folder);
    QFETCH(bool, restoreMode);
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(int, icon);
    Fixture f;
    // cleanPath drops any closing separator, so the placeholder rows add their own variants.
    const QString program = QDir::cleanPath(f.folder.path());
    folder.replace(QStringLiteral("<program>"), program).replace(QStringLiteral("<PROGRAM>"), program.toUpper());
    const QByteArray before = Digest(f.live());
    // An open query on the connection; it must still be active after the refusal, so the refusal
    // does not close the connection.
    dbhouse->qcx.SetSql(QStringLiteral("select * from zgxxb"));
    dbhouse->qcx.Open();
    TFormxtbf dialog;
    Show(dialog);
    if (restoreMode)
        Click(dialog, "rb3");
    Edit(dialog, "Edit1")->setText(folder);
    Click(dialog, "BitBtn1");
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.dialogs.shown.front().title, title);
    QCOMPARE(int(f.dialogs.shown.front().icon), icon);
    QVERIFY(dialog.isVisible());
    QVERIFY2(dbhouse->qcx.Active(), "the connection was closed");
    QCOMPARE(Digest(f.live()), before);
    // A refused backup leaves no file behind in the program folder.
    QCOMPARE(f.Strays(), QStringList());
    // Where upper-casing changes the path, the refusal must not have made that folder.
    QVERIFY(!QFileInfo::exists(folder.trimmed().toUpper()) || folder.trimmed().toUpper() == folder.trimmed());
}

void TstBackup::failedBackupKeepsEarlierCopy()
{
    Fixture f;
    const QString folder = f.folder.file(QStringLiteral("copies"));
    QDir().mkdir(folder);
    const QString earlier = folder + QStringLiteral("/qmkDemo.db");
    // The earlier copy is taken before the live database is damaged.
    QFile::copy(f.live(), earlier);
    const QByteArray earlierDigest = Digest(earlier);
    f.AddRemark(QStringLiteral("newer"));
    dbhouse->CloseConnection();
    DamageDatabaseFile(f.live());
    // Checks that the damage really made the file fail quick_check.
    QVERIFY(Check(f.live()) != QStringLiteral("ok"));
    // The connection still opens on the damaged file; only the backup detects the fault.
    QVERIFY(dbhouse->OpenDatabaseConnection());
    TFormxtbf dialog;
    Show(dialog);
    Click(dialog, "RadioButton2");
    Edit(dialog, "Edit1")->setText(folder);
    Click(dialog, "BitBtn1");
    // The backup fails with its error message, as information.
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("数据备份出错，请确定退出了所有应用程序！")});
    QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("提示"));
    QCOMPARE(f.dialogs.shown.front().icon, lanhe::TMessageIcon::Information);
    QVERIFY(dialog.isVisible());
    QVERIFY(dbhouse->Connected());
    // The earlier copy is untouched byte for byte and no other file is added beside it.
    QCOMPARE(Digest(earlier), earlierDigest);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"qmkDemo.db"});
}

// Another program writes all along: every copy is a sound snapshot of one moment.
void TstBackup::backupWhileAnotherProgramWrites()
{
    Fixture f;
    const QString copy = f.folder.file(QStringLiteral("backup/qmkDemo.db"));
    WritingProgram other(f.live(), 3000);
    int backups = 0;
    // Takes backups while the writer runs, at most eight.
    while (other.Running() && backups < 8) {
        f.dialogs.clear();
        TFormxtbf dialog;
        Show(dialog);
        Click(dialog, "BitBtn1");
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("数据备份完毕")});
        QCOMPARE(Check(copy), QStringLiteral("ok"));
        // Each copy must be readable and hold rows, not only pass quick_check.
        QVERIFY(OtherConnection(copy).Value("select count(*) from x_kxlbb").toInt() > 0);
        ++backups;
    }
    // The writer's Finish must report more than the backups taken, and at least two backups must
    // have run alongside it.
    QVERIFY(other.Finish() > backups);
    QVERIFY(backups >= 2);
}

void TstBackup::closeStoresAutomaticFolder()
{
    Fixture f;
    const QString chosen = f.folder.file(QStringLiteral("auto"));
    {
        TFormxtbf dialog;
        Show(dialog);
        Edit(dialog, "Edit213")->setText(chosen);
        // Closing through this button stores the automatic folder both in memory and in the ini
        // file.
        Click(dialog, "BitBtn3");
        QVERIFY(!dialog.isVisible());
    }
    QCOMPARE(f.settings.strautopath, chosen);
    QCOMPARE(TGlobal(f.settings.IniPath()).strautopath, chosen);
    {
        TFormxtbf dialog;
        Show(dialog);
        Edit(dialog, "Edit213")->clear();
        // Closing the window otherwise, with the field emptied, leaves the stored folder as it
        // was.
        dialog.close();
    }
    QCOMPARE(f.settings.strautopath, chosen);
}

void TstBackup::restoreRefused_data()
{
    QTest::addColumn<bool>("restoreMode");
    QTest::addColumn<QString>("source");   // "<live>" stands for the database file
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("texts");
    const QString ask = QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!");
    const QString choose = QStringLiteral("请您先选择需恢复的源数据路径！");
    // The source field holds a path but restore mode is never chosen, so the restore button asks
    // for a source.
    QTest::newRow("backup mode") << false << "<saved>" << true << QStringList{choose};
    QTest::newRow("no source") << true << "" << true << QStringList{choose};
    // Answering no leaves only the question shown and changes nothing.
    QTest::newRow("answered no") << true << "<saved>" << false << QStringList{ask};
    // The file is looked at before the question: a file that cannot be restored is refused
    // without asking first.
    QTest::newRow("missing source") << true << "<program>/gone.db" << true
                                    << QStringList{"以前备份的路径或文件找不到,不能恢复！"};
    QTest::newRow("missing source, answered no") << true << "<program>/gone.db" << false
                                                 << QStringList{"以前备份的路径或文件找不到,不能恢复！"};
    const QStringList liveRefused{"以前备份的路径或文件不对，不能备份！"};
    // The live database itself is refused as a source, also with blanks around it or through a "."
    // folder.
    QTest::newRow("live file") << true << "<live>" << true << liveRefused;
    QTest::newRow("live file, blanks around") << true << "  <live> " << true << liveRefused;
    QTest::newRow("live file, through a dot folder") << true << "<program>/./qmkDemo.db" << true << liveRefused;
}

void TstBackup::restoreRefused()
{
    QFETCH(bool, restoreMode);
    QFETCH(QString, source);
    QFETCH(bool, yes);
    QFETCH(QStringList, texts);
    Fixture f;
    // MakeBackup leaves the live database with no remarks, so an empty Remarks() at the end shows
    // nothing was restored.
    const QString saved = f.MakeBackup();
    source.replace(QStringLiteral("<live>"), f.live())
        .replace(QStringLiteral("<saved>"), saved)
        .replace(QStringLiteral("<program>"), QDir::cleanPath(f.folder.path()));
    const QByteArray before = Digest(f.live());
    // The answer given to the confirmation question, when it is asked.
    f.dialogs.answers = {yes};
    TFormxtbf dialog;
    Show(dialog);
    // The source is filled before the mode is chosen, so the backup-mode row still has a path in
    // the field.
    Edit(dialog, "Edit2")->setText(source);
    if (restoreMode)
        Click(dialog, "rb3");
    Click(dialog, "BitBtn2");
    QCOMPARE(f.dialogs.texts(), texts);
    // Title and icon are checked by the kind of message: a refusal of the file, or the question.
    if (texts.front().startsWith(QStringLiteral("以前备份"))) {
        QCOMPARE(f.dialogs.shown.back().title, QStringLiteral("提示"));
        QCOMPARE(f.dialogs.shown.back().icon, lanhe::TMessageIcon::None);
    } else if (texts.front().startsWith(QStringLiteral("您确定"))) {
        QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("提示"));
        QCOMPARE(f.dialogs.shown.front().icon, lanhe::TMessageIcon::Question);
    }
    QVERIFY(dialog.isVisible());
    QVERIFY(dbhouse->Connected());
    QCOMPARE(Digest(f.live()), before);
    QCOMPARE(f.Remarks(), QStringList());
}

void TstBackup::restoreReplacesTheDatabase()
{
    Fixture f;
    const QString saved = f.MakeBackup();
    f.dialogs.answers = {true};
    TFormxtbf dialog;
    ShowRestore(dialog, saved);
    Click(dialog, "BitBtn2");
    // The question comes first; the completion notice is the last message.
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("数据已经恢复!"));
    QCOMPARE(f.dialogs.shown.back().title, QStringLiteral("提示"));
    QCOMPARE(f.dialogs.shown.back().icon, lanhe::TMessageIcon::Information);
    QVERIFY(!dialog.isVisible());
    QVERIFY(dbhouse->Connected());
    // The program's own connection reads the restored rows, so it was reopened on the new file.
    QCOMPARE(f.Remarks(), QStringList{"from backup"});
    QCOMPARE(Check(f.live()), QStringLiteral("ok"));
    QCOMPARE(RemarksIn(f.live()), RemarksIn(saved));
    QCOMPARE(f.Strays(), QStringList());
    // The restored file gets owner read and write only.
    QCOMPARE(QFile::permissions(f.live()), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void TstBackup::unfitSourceRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // A file that is not a readable database gets one message; a readable database of the wrong
    // shape gets another.
    const QString damaged = QStringLiteral("所选文件已损坏或不是数据库文件，不能恢复！");
    const QString shape = QStringLiteral("所选文件缺少本系统的数据表或字段，不是本系统的数据备份，不能恢复！");
    QTest::newRow("truncated backup") << "truncated" << damaged;
    QTest::newRow("damaged page") << "damaged" << damaged;
    QTest::newRow("not a database") << "text" << damaged;
    QTest::newRow("database of another program") << "foreign" << shape;
    QTest::newRow("the tables, other columns") << "columns" << shape;
    QTest::newRow("one column missing") << "column" << shape;
    QTest::newRow("views in place of the tables") << "views" << shape;
    QTest::newRow("keys twice (tables without keys)") << "keys twice" << shape;
    QTest::newRow("keys that are no numbers (tables without keys)") << "text keys" << shape;
    QTest::newRow("UTF-16 database") << "utf16" << shape;
    // A backup without operators is refused, as no one could log in after restoring it.
    QTest::newRow("no operator") << "operators" << QStringLiteral("所选备份中没有操作员，恢复后将无法登录，不能恢复！");
}

// A source the program could not work with is refused before anything is touched.
void TstBackup::unfitSourceRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    // "live" is added before MakeBackup, which empties the live table, and again after, so the
    // backup holds "from backup" and "live" while the live database holds only "live".
    f.AddRemark(QStringLiteral("live"));
    QString source = f.MakeBackup();
    f.AddRemark(QStringLiteral("live"));
    const QByteArray before = Digest(f.live());
    if (kind == QLatin1String("truncated")) {
        QFile file(source);
        // Keeps only the first half of the file.
        QVERIFY(file.resize(file.size() / 2));
    } else if (kind == QLatin1String("damaged")) {
        DamageDatabaseFile(source);
    } else if (kind == QLatin1String("text")) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites the backup with plain bytes, so it no longer starts as a database.
        file.write(QByteArray(8192, 'x'));
    } else if (kind == QLatin1String("operators")) {
        // The backup keeps its shape but has no rows in zgxxb.
        OtherConnection(source).Exec("delete from zgxxb");
    } else if (kind == QLatin1String("views")) {
        OtherConnection other(source);
        for (const QString& table : lanhe::TableNames()) {
            // Each table is renamed and a view takes its name, so the names exist but are not
            // tables.
            other.Exec(QStringLiteral("alter table %1 rename to %1_rows").arg(table));
            other.Exec(QStringLiteral("create view %1 as select * from %1_rows").arg(table));
        }
    } else if (kind == QLatin1String("keys twice") || kind == QLatin1String("text keys")) {
        OtherConnection other(source);
        // Create-as-select copies the rows but not the key constraints, so the inserts below are
        // accepted.
        other.Exec("create table keyless as select * from x_kxlbb");
        other.Exec("drop table x_kxlbb");
        other.Exec("alter table keyless rename to x_kxlbb");
        // Either every iid appears twice, or one iid holds text.
        other.Exec(kind == QLatin1String("keys twice") ? "insert into x_kxlbb (kxlb, iid) select 'twice', iid from x_kxlbb"
                                                      : "insert into x_kxlbb (kxlb, iid) values ('text', 'first')");
    } else if (kind == QLatin1String("utf16")) {
        QFile::remove(source);
        OtherConnection other(source);
        // The encoding must be set before the first table is made; the program's own schema and
        // one operator follow, so only the encoding differs.
        other.Exec("PRAGMA encoding='UTF-16le'");
        for (const QString& statement : lanhe::CreateTableStatements())
            other.Exec(statement);
        other.Exec("insert into zgxxb (py, zgxm) values ('913', '管理员')");
    } else if (kind == QLatin1String("column")) {
        OtherConnection other(source);
        other.Exec("drop index if exists ix_dfdjb_ticked");   // an index on the column keeps it
        other.Exec("alter table x_dfdjb drop column sfxz");
    } else {
        // "foreign" and "columns" start from a new file with an unrelated table.
        QFile::remove(source);
        OtherConnection other(source);
        other.Exec("create table notes (body text)");
        if (kind == QLatin1String("columns")) {
            // Each of the program's tables exists, with the wrong columns.
            for (const QString& table : lanhe::TableNames())
                other.Exec(QStringLiteral("create table %1 (id integer, body text)").arg(table));
        }
    }
    // The answer is yes, so any refusal comes from the file, not from the question.
    f.dialogs.answers = {true};
    TFormxtbf dialog;
    ShowRestore(dialog, source);
    Click(dialog, "BitBtn2");
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.dialogs.shown.back().title, QStringLiteral("提示"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dbhouse->Connected());
    // The live database is unchanged and no file is left in the program folder.
    QCOMPARE(Digest(f.live()), before);
    QCOMPARE(f.Strays(), QStringList());
    QCOMPARE(f.Remarks(), QStringList{"live"});
}

void TstBackup::restoredBackupWorksAsOwn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("tables made without keys (create table as select)") << "keyless";
    QTest::newRow("file in WAL mode") << "wal";
}

// A backup of another shape is restored into this program's: bills saved afterwards have their
// keys, the bills can be ticked and paid on this counter, and a later backup leaves the copy
// alone, with no WAL files beside it or the database.
void TstBackup::restoredBackupWorksAsOwn()
{
    QFETCH(QString, kind);
    Fixture f;
    // A bill saved before the copy, so the backup holds one bill.
    lanhe::SaveBill(lanhe::ConvertBill(EntryPageBill()), nullptr);
    const QString source = f.folder.file(QStringLiteral("saved.db"));
    dbhouse->CloseConnection();
    QVERIFY(QFile::copy(f.live(), source));
    QVERIFY(dbhouse->OpenDatabaseConnection());
    {
        OtherConnection other(source);
        if (kind == u"keyless") {
            for (const QString& table : lanhe::TableNames()) {
                // Create-as-select rebuilds each table without its keys and indexes.
                other.Exec(QStringLiteral("create table %1_copy as select * from %1").arg(table));
                other.Exec(QStringLiteral("drop table %1").arg(table));
                other.Exec(QStringLiteral("alter table %1_copy rename to %1").arg(table));
            }
        } else {
            QCOMPARE(other.Value("PRAGMA journal_mode=WAL").toString(), QStringLiteral("wal"));
        }
    }
    f.dialogs.answers = {true};
    {
        TFormxtbf dialog;
        ShowRestore(dialog, source);
        Click(dialog, "BitBtn2");
        QCOMPARE(f.dialogs.texts().last(), QStringLiteral("数据已经恢复!"));
    }

    lanhe::SaveBill(lanhe::ConvertBill(EntryPageBill()), nullptr);
    // Both bills have an iid: the restored one kept its key and the new one was given one.
    QCOMPARE(OtherConnection(f.live()).Value("select count(*) from x_dfdjb where iid is not null").toInt(), 2);
    TQuery& bills = dbhouse->qdjcx;
    lanhe::TBillFilter all;
    // No date filter, so both bills are listed.
    all.dateKind = lanhe::TBillDateKind::None;
    lanhe::OpenBills(bills, all, lanhe::TBillOrder::BillNumber);
    QCOMPARE(bills.RecordCount(), 2);
    QVERIFY(lanhe::SetBillTick(bills, 0, true));
    QVERIFY(lanhe::SetBillTick(bills, 1, true));
    // Ticks both bills and sets their paid status through the program's own queries on the
    // restored tables.
    QVERIFY(lanhe::SetPaidStatus(bills, {0, 1}, QStringLiteral("否"), std::nullopt));
    bills.Close();

    f.dialogs.clear();
    {
        TFormxtbf dialog;
        Show(dialog);
        Click(dialog, "BitBtn1");
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("数据备份完毕")});
    }
    // After the later backup the folder holds only the copy, hidden files included, so no -wal or
    // -shm lies beside it.
    QCOMPARE(QDir(f.folder.file(QStringLiteral("backup"))).entryList(QDir::Files | QDir::Hidden), QStringList{"qmkDemo.db"});
    dbhouse->CloseConnection();
    // With the live connection closed, no -wal or -shm files are left in the program folder.
    QCOMPARE(QDir(f.folder.path()).entryList({QStringLiteral("*-wal"), QStringLiteral("*-shm")}, QDir::Files | QDir::Hidden),
             QStringList());
    OtherConnection live(f.live());
    // The restored database is back in rollback journal mode, not WAL.
    QCOMPARE(live.Value("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    // The restored table has its primary key, and there are as many ix_ indexes as the program
    // creates.
    QVERIFY(live.Value("select sql from sqlite_schema where name = 'x_dfdjb'").toString().contains(QStringLiteral("PRIMARY KEY")));
    QCOMPARE(live.Value("select count(*) from sqlite_schema where type = 'index' and name like 'ix_%'").toInt(),
             lanhe::CreateIndexStatements().size());
}

// Another program reads the live database all through the restore, longer than the restore
// waits: the restore fails, the live database stays whole and the program goes on working on it.
void TstBackup::failedRestoreKeepsTheDatabase()
{
    ShortLockWait shortWait;
    Fixture f;
    f.AddRemark(QStringLiteral("live"));
    const QString source = f.MakeBackup();
    f.AddRemark(QStringLiteral("live"));
    const QByteArray before = Digest(f.live());
    // Another program holds a read on the live database until Release.
    ReadLockProgram reader(f.live());
    f.dialogs.answers = {true};
    TFormxtbf dialog;
    ShowRestore(dialog, source);
    Click(dialog, "BitBtn2");
    // The restore reports its error with a title of its own.
    QCOMPARE(f.dialogs.texts().last(),
             QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!"));
    QCOMPARE(f.dialogs.shown.back().title, QStringLiteral("岚禾账通"));
    QVERIFY(dialog.isVisible());
    QVERIFY(dbhouse->Connected());
    QCOMPARE(f.Remarks(), QStringList{"live"});
    reader.Release();
    // The file is compared only after the reader lets go.
    QCOMPARE(Digest(f.live()), before);
    QCOMPARE(f.Strays(), QStringList());
    // The next save is stored.
    TTransaction save;
    dbhouse->qin.SetSql(QStringLiteral("insert into x_kxlbb (kxlb) values (:kxlb)"));
    dbhouse->qin.ParamByName(QStringLiteral("kxlb"), QStringLiteral("after"));
    dbhouse->qin.ExecSQL();
    save.Commit();
    QCOMPARE(RemarksIn(f.live()), QStringLiteral("after|live"));
}

// A journal left beside the live database by a program that stopped mid-write belongs to the
// old database: the restore must not let it be played into the restored one.
void TstBackup::restoreOverStaleJournal()
{
    Fixture f;
    for (int i = 0; i < 300; ++i)
        f.AddRemark(QStringLiteral("from backup %1 ").arg(i).repeated(20));
    const QString source = f.folder.file(QStringLiteral("saved.db"));
    dbhouse->CloseConnection();
    QFile::copy(f.live(), source);
    QVERIFY(dbhouse->OpenDatabaseConnection());
    QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("delete from x_kxlbb"));
    // VACUUM shrinks the live file, so it no longer matches the backup's pages.
    QSqlQuery(dbhouse->democnn()).exec(QStringLiteral("VACUUM"));
    f.AddRemark(QStringLiteral("live"));
    const QString journal = f.live() + QStringLiteral("-journal");
    const QString stash = f.folder.file(QStringLiteral("stash"));
    {
        OtherConnection writer(f.live());
        // The write takes place under an immediate transaction, so the journal is on disk while
        // the changes are pending.
        writer.Exec("PRAGMA synchronous=OFF");
        writer.Exec("BEGIN IMMEDIATE");
        writer.Exec("update x_kxlbb set kxlb='changed'");
        // A change to a second table puts that table's pages in the journal too.
        writer.Exec("insert into x_ssqyb (ssqy) values ('东区')");
        // The journal is copied while the transaction is open, then rolled back, which removes it.
        QVERIFY(QFile::copy(journal, stash));
        writer.Exec("ROLLBACK");
    }
    // Putting the copy back leaves a journal beside the database as a writer that stopped
    // mid-write would.
    QVERIFY(QFile::rename(stash, journal));
    f.dialogs.answers = {true};
    TFormxtbf dialog;
    ShowRestore(dialog, source);
    Click(dialog, "BitBtn2");
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("数据已经恢复!"));
    dbhouse->CloseConnection();
    // The journal is gone after the restore.
    QVERIFY(!QFile::exists(journal));
    QCOMPARE(Check(f.live()), QStringLiteral("ok"));
    QCOMPARE(RemarksIn(f.live()), RemarksIn(source));
    // All 300 rows of the backup are there, none of the journal's changes.
    QCOMPARE(OtherConnection(f.live()).Value("select count(*) from x_kxlbb").toInt(), 300);
}

void TstBackup::sourceChosenFromFileDialog()
{
    Fixture f;
    const QString chosen = f.folder.file(QStringLiteral("backup/old.db"));
    // The first file dialog returns the chosen file; the second is cancelled with an empty name.
    f.dialogs.files = {chosen, QString()};
    TFormxtbf dialog;
    Show(dialog);
    Click(dialog, "rb3");
    Click(dialog, "BitBtn5");
    QCOMPARE(Edit(dialog, "Edit2")->text(), chosen);
    // Restore mode is chosen again to bring the "..." button back, as it shows only while the
    // source field or itself has the focus.
    Click(dialog, "rb3");
    Click(dialog, "BitBtn5");
    // A cancelled dialog leaves the earlier source in place.
    QCOMPARE(Edit(dialog, "Edit2")->text(), chosen);
    QCOMPARE(f.dialogs.shown.size(), std::size_t(2));
}

void TstBackup::manualPickerFillsPath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "<home>/copies" << "<home>/copies";
    // The closing separator is dropped; the top folder stays "/".
    QTest::newRow("closing separator") << "<home>/copies/" << "<home>/copies";
    QTest::newRow("top folder") << "/" << "/";
}

void TstBackup::manualPickerFillsPath()
{
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    Fixture f;
    QDir().mkpath(f.home() + QStringLiteral("/copies"));
    folder.replace(QStringLiteral("<home>"), f.home());
    expected.replace(QStringLiteral("<home>"), f.home());
    TFormxtbf dialog;
    Show(dialog);
    Click(dialog, "RadioButton2");
    QString title;
    QString opened;
    // The runner stands in for showing the picker: it records the title and the starting folder,
    // chooses the folder and confirms with BitBtn2.
    lanhe::SetModalRunner([&](QDialog& d) {
        auto& picker = dynamic_cast<Tqdljfm&>(d);
        title = picker.windowTitle();
        opened = picker.Picker().Folder();
        picker.Picker().SetFolder(folder);
        Click(picker, "BitBtn2");
        return picker.result();
    });
    Click(dialog, "BitBtn4");
    QCOMPARE(title, QStringLiteral("确定路径"));
    // The picker opens at the home folder set up by the fixture.
    QCOMPARE(opened, f.home());
    QCOMPARE(Edit(dialog, "Edit1")->text(), expected);
}

void TstBackup::automaticPickerStoresFolder()
{
    Fixture f;
    const QString folder = f.home() + QStringLiteral("/auto");
    QDir().mkpath(folder);
    TFormxtbf dialog;
    Show(dialog);
    // The automatic picker is opened by BitBtn151 and its choice is stored at once.
    lanhe::SetModalRunner([&](QDialog& d) {
        auto& picker = dynamic_cast<TFormqdlj2&>(d);
        picker.Picker().SetFolder(folder);
        Click(picker, "BitBtn2");
        return picker.result();
    });
    Click(dialog, "BitBtn151");
    QCOMPARE(Edit(dialog, "Edit213")->text(), folder);
    QCOMPARE(f.settings.strautopath, folder);
    // The chosen folder reaches the field, the settings and the ini file.
    QCOMPARE(TGlobal(f.settings.IniPath()).strautopath, folder);
}

void TstBackup::pickerMakesFolderAndListsDatabases()
{
    Fixture f;
    for (const char* name : {"a.db", "b.db", "notes.txt"})
        QFile(f.home() + u'/' + QLatin1String(name)).open(QIODevice::WriteOnly);
    TFormxtbf dialog;
    // The picker is built directly over the dialog, not opened through the modal runner.
    Tqdljfm picker(dialog);
    Show(picker);
    auto* files = FindControl<QListWidget>(picker, "FileListBox1");
    // Only the two .db files are listed, sorted by name.
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->item(0)->text(), QStringLiteral("a.db"));
    QCOMPARE(files->selectionMode(), QAbstractItemView::ExtendedSelection);
    // The first name prompt is answered with a folder name, the second is cancelled with an empty
    // text.
    f.dialogs.inputs = {QStringLiteral("新的"), QString()};
    Click(picker, "BitBtn1");
    QVERIFY(QFileInfo(f.home() + QStringLiteral("/新的")).isDir());
    QCOMPARE(f.dialogs.shown.front().kind, QStringLiteral("input"));
    QCOMPARE(f.dialogs.shown.front().title, QStringLiteral("新建文件夹"));
    QCOMPARE(f.dialogs.shown.front().text, QStringLiteral("新文件夹名称："));
    // A cancelled prompt makes no folder.
    Click(picker, "BitBtn1");
    QCOMPARE(QDir(f.home()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"新的"});
}

void TstBackup::pickerRefusesDrive_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    const QString disc = QStringLiteral("光盘是只读的存储器，不能保存!");
    const QString locked = QStringLiteral("软盘不可写，请检查软盘是否写保护!");
    // The manual picker tells read-only media from a folder it cannot write; the automatic one
    // gives the same message for both.
    QTest::newRow("manual, read-only media") << false << true << true << "岳川软件提示" << disc;
    QTest::newRow("manual, cannot write") << false << false << false << "岳川软件提示" << locked;
    QTest::newRow("automatic, read-only media") << true << true << true << "软件提示" << locked;
    QTest::newRow("automatic, cannot write") << true << false << false << "软件提示" << locked;
    // A writable drive gives no message.
    QTest::newRow("manual, writable") << false << false << true << "" << "";
    QTest::newRow("automatic, writable") << true << false << true << "" << "";
}

void TstBackup::pickerRefusesDrive()
{
    QFETCH(bool, automatic);
    QFETCH(bool, readOnly);
    QFETCH(bool, exists);
    QFETCH(QString, title);
    QFETCH(QString, message);
    Fixture f;
    const QString drive = f.folder.file(QStringLiteral("drive"));
    if (exists)
        QDir().mkdir(drive);
    // When the folder is missing, making its subfolder fails as well; otherwise the subfolder is
    // removed at once, so the drive starts empty.
    QDir().mkdir(drive + QStringLiteral("/data"));
    QDir(drive).rmdir(QStringLiteral("data"));
    TFormxtbf dialog;
    std::unique_ptr<QDialog> picker;
    if (automatic)
        picker = std::make_unique<TFormqdlj2>(dialog);
    else
        picker = std::make_unique<Tqdljfm>(dialog);
    // The picker is reached through the concrete dialog type.
    TFolderPicker& p = automatic ? static_cast<TFormqdlj2&>(*picker).Picker() : static_cast<Tqdljfm&>(*picker).Picker();
    // Two volumes: the home folder, writable, and the drive, read-only as the row says.
    p.SetVolumes({{f.home(), QStringLiteral("home"), false}, {drive, QStringLiteral("drive"), readOnly}});
    Show(*picker);
    auto* drives = FindControl<QComboBox>(*picker, "DriveComboBox1");
    QCOMPARE(drives->currentIndex(), 0);
    drives->setFocus();
    // Moving down chooses the drive.
    QTest::keyClick(drives, Qt::Key_Down);
    if (message.isEmpty()) {
        QVERIFY(f.dialogs.shown.empty());
        QCOMPARE(p.Folder(), drive);
        QCOMPARE(drives->currentIndex(), 1);
        // Choosing a writable drive leaves no data folder behind on it.
        QVERIFY(!QFileInfo::exists(drive + QStringLiteral("/data")));
        return;
    }
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.dialogs.shown.front().title, title);
    QCOMPARE(f.dialogs.shown.front().icon, lanhe::TMessageIcon::Error);
    // A refused drive leaves the picker on the home folder and the list on its first entry.
    QCOMPARE(p.Folder(), f.home());
    QCOMPARE(drives->currentIndex(), 0);
}

QTEST_MAIN(TstBackup)
#include "tst_backup.moc"
