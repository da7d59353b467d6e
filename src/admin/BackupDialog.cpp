/*
 * Backs up the live database into a chosen folder or, for an administrator, restores it from a
 * chosen .db file. The radio buttons decide which path field is editable. An event filter limits
 * the keys typed into the backup folder field, and it keeps the source "..." button visible only
 * while the source field or that button has the focus. Both actions close the program's
 * connection, pause, copy the file, pause and reopen the connection, so no open connection touches
 * the file during the copy. The automatic backup folder lives in the global settings and is
 * written back to the ini file when the dialog ends.
 */
#include "admin/BackupDialog.h"
#include "ui_BackupDialog.h"

#include "common/Rights.h"
#include "admin/BackupFolderDialog.h"
#include "admin/ExitCopyFolderDialog.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "data/DatabaseCopy.h"
#include "data/dbware.h"
#include "settings/Global.h"
#include "settings/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QThread>

namespace {

const QString Hint = QStringLiteral("提示");

// The word backup is appended directly to the program folder's path; no separator is added here.
QString DefaultBackupFolder() { return lanhe::ProgramFolder() + QStringLiteral("backup"); }

// The pause between closing the database and touching its file, and between the copy and
// opening it again.
void SettlePause() { QThread::msleep(80); }

// Maps each check result to the message shown to the user; Fits yields an empty string, which
// BitBtn2Click reads as no refusal.
QString RestoreRefusal(lanhe::TRestoreSource source)
{
    switch (source) {
    case lanhe::TRestoreSource::Fits:
        break;
    case lanhe::TRestoreSource::Damaged:
        return QStringLiteral("所选文件已损坏或不是数据库文件，不能恢复！");
    case lanhe::TRestoreSource::WrongShape:
        return QStringLiteral("所选文件缺少本系统的数据表或字段，不是本系统的数据备份，不能恢复！");
    case lanhe::TRestoreSource::NoOperator:
        return QStringLiteral("所选备份中没有操作员，恢复后将无法登录，不能恢复！");
    }
    return {};
}

// Throws TDbError when the connection cannot be reopened, so a backup whose reopen fails never
// reaches its success message.
void Reconnect()
{
    if (!dbhouse->OpenDatabaseConnection())
        throw TDbError("data error");
}

} // namespace

TFormxtbf::TFormxtbf(QWidget* parent) : QDialog(parent), ui(new Ui::TFormxtbf)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    // Both stay hidden until FormShow decides whether a restore is offered; BitBtn5 then shows
    // only while the source field has the focus.
    ui->BitBtn5->hide();
    ui->BitBtn2->hide();
    // Only letters and digits are typed into the path; no input method can slip others in.
    ui->Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    ui->Edit1->installEventFilter(this);
    ui->Edit2->installEventFilter(this);
    // Filtering BitBtn5 lets its own FocusOut hide it again.
    ui->BitBtn5->installEventFilter(this);

    lanhe::ConnectGuarded(ui->RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
    lanhe::ConnectGuarded(ui->RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
    lanhe::ConnectGuarded(ui->rb3, &QRadioButton::clicked, this, [this] { rb3Click(); });
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    lanhe::ConnectGuarded(ui->BitBtn3, &QPushButton::clicked, this, [this] { close(); });
    lanhe::ConnectGuarded(ui->BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    lanhe::ConnectGuarded(ui->BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
    lanhe::ConnectGuarded(ui->BitBtn151, &QPushButton::clicked, this, [this] { BitBtn151Click(); });
}

TFormxtbf::~TFormxtbf() = default;

void TFormxtbf::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_shown makes FormShow run on the first show only, so showing the dialog again does not
    // reset fields the user has edited.
    if (m_shown)
        return;
    m_shown = true;
    lanhe::RunGuarded([this] { FormShow(); });
}

void TFormxtbf::done(int result)
{
    // FormClose runs before the base done, so the backup folder is saved on every call of done,
    // including the one close() leads to.
    lanhe::RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFormxtbf::FormShow()
{
    // An empty setting is replaced by the default folder and saved at once, before the user does
    // anything.
    if (GlobalSettings->strautopath.isEmpty())
        GlobalSettings->strautopath = DefaultBackupFolder();
    ui->Edit213->setText(GlobalSettings->strautopath);
    GlobalSettings->SaveToIni();
    ui->Edit1->setText(DefaultBackupFolder());
    // A restore replaces every bill: it is offered only when the administrator logged in last.
    // Its "..." shows when the source field takes the focus (Edit2Enter).
    const bool restore = lanhe::IsAdministrator(GlobalSettings->strjczy);
    ui->BitBtn2->setVisible(restore);
    ui->rb3->setVisible(restore);
    ui->Edit2->setVisible(restore);
    if (!restore)
        ui->BitBtn5->hide();
}

void TFormxtbf::FormClose()
{
    // An emptied field leaves the stored path as it was rather than saving an empty one.
    if (ui->Edit213->text().isEmpty())
        return;
    GlobalSettings->strautopath = ui->Edit213->text();
    GlobalSettings->SaveToIni();
}

void TFormxtbf::RadioButton1Click()
{
    ui->Edit1->setText(DefaultBackupFolder());
    ui->Edit1->setEnabled(false);
    ui->Edit2->setEnabled(false);
    ui->BitBtn4->setEnabled(false);
}

void TFormxtbf::RadioButton2Click()
{
    ui->Edit1->setEnabled(true);
    ui->BitBtn4->setEnabled(true);
    ui->Edit2->setEnabled(false);
    ui->Edit1->setFocus();
}

void TFormxtbf::rb3Click()
{
    ui->Edit2->setEnabled(true);
    ui->Edit2->setFocus();
    ui->Edit1->setEnabled(false);
}

bool TFormxtbf::Edit1KeyPress(QChar key)
{
    // Only ASCII digits and letters plus backspace pass; for example '/', '.' or '户' beeps and is
    // swallowed by eventFilter.
    const bool allowed = (key >= u'0' && key <= u'9') || (key >= u'A' && key <= u'Z')
        || (key >= u'a' && key <= u'z') || key == u'\b';
    if (!allowed)
        QApplication::beep();
    return allowed;
}

void TFormxtbf::Edit2Enter() { ui->BitBtn5->show(); }

void TFormxtbf::Edit2Exit()
{
    // Moving the focus from the field onto the "..." button must not hide the button, or its click
    // would never land.
    if (!ui->BitBtn5->hasFocus())
        ui->BitBtn5->hide();
}

void TFormxtbf::BitBtn5Exit() { ui->BitBtn5->hide(); }

bool TFormxtbf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->Edit1 && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Only keys whose text is exactly one character are checked; arrows, Delete and other keys
        // with empty text pass through unfiltered.
        if (text.size() == 1 && !Edit1KeyPress(text.front()))
            return true;
    } else if (watched == ui->Edit2 && event->type() == QEvent::FocusIn) {
        Edit2Enter();
    } else if (event->type() == QEvent::FocusOut
               && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason
               && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        // Leaving the dialog for another window is no exit of the field.
        if (watched == ui->Edit2)
            Edit2Exit();
        else if (watched == ui->BitBtn5)
            BitBtn5Exit();
    }
    // Every event, filtered or not, also goes to the base filter unless a key was swallowed above.
    return QDialog::eventFilter(watched, event);
}

void TFormxtbf::BitBtn5Click()
{
    const QString file = lanhe::Dialogs().OpenFileName(QStringLiteral("选择备份的数据库文件"), DefaultBackupFolder(),
                                                       QStringLiteral("数据库文件 (*.db);;db文件 (*.db)"));
    if (!file.isEmpty())
        ui->Edit2->setText(file);
}

void TFormxtbf::BitBtn4Click()
{
    Tqdljfm picker(*this);
    lanhe::ExecModal(picker);
}

void TFormxtbf::BitBtn151Click()
{
    TFormqdlj2 picker(*this);
    lanhe::ExecModal(picker);
}

void TFormxtbf::BitBtn1Click()
{
    if (ui->rb3->isChecked()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("请您先选择恢复路径！"));
        return;
    }
    const QString folder = ui->Edit1->text();
    const QString live = dbhouse->DatabasePath();
    // The backup file keeps the live database's file name, so it is compared with the live path to
    // refuse copying the database onto itself.
    const QString target = QDir(folder).filePath(Tdbhouse::DatabaseFileName());
    // Checked before the folder is made, so a spelling of the program folder in other letter
    // case leaves no stray folder behind.
    if (lanhe::SameFilePath(target, live)) {
        lanhe::Dialogs().Inform(Hint, QStringLiteral("备份路径不对，不能备份！"), lanhe::TMessageIcon::None);
        return;
    }
    // mkdir makes only the last level of the path, so the folder is checked again and a missing
    // parent leads to the refusal below.
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    if (!QFileInfo(folder).isDir()) {
        lanhe::Dialogs().Inform(Hint, QStringLiteral("路径不存在，不能备份！"), lanhe::TMessageIcon::None);
        return;
    }
    // The connection is closed and the pause taken before the snapshot reads the file.
    dbhouse->CloseConnection();
    SettlePause();
    if (!lanhe::SnapshotDatabase(live, target)) {
        lanhe::Dialogs().Inform(Hint, QStringLiteral("数据备份出错，请确定退出了所有应用程序！"));
        SettlePause();
        // Even after a failed snapshot the connection is reopened, so the program goes on working
        // on the live database.
        Reconnect();
        return;
    }
    SettlePause();
    Reconnect();
    lanhe::Dialogs().Inform(Hint, QStringLiteral("数据备份完毕"));
    close();
}

void TFormxtbf::BitBtn2Click()
{
    // A restore needs the restore choice checked and a source named; either one missing gives the
    // same prompt.
    if (!ui->rb3->isChecked() || ui->Edit2->text().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("请您先选择需恢复的源数据路径！"));
        return;
    }
    // The file is looked at before the question: a file that cannot be restored is refused
    // without first asking whether to overwrite the data with it.
    const QString source = ui->Edit2->text().trimmed();
    const QString live = dbhouse->DatabasePath();
    if (!QFileInfo(source).isFile()) {
        lanhe::Dialogs().Inform(Hint, QStringLiteral("以前备份的路径或文件找不到,不能恢复！"), lanhe::TMessageIcon::None);
        return;
    }
    // Naming the live database itself as the source is refused before any check of its contents.
    if (lanhe::SameFilePath(source, live)) {
        lanhe::Dialogs().Inform(Hint, QStringLiteral("以前备份的路径或文件不对，不能备份！"), lanhe::TMessageIcon::None);
        return;
    }
    // A file the program cannot work with would leave no way back, since the restore
    // overwrites the only live database.
    if (const QString refusal = RestoreRefusal(lanhe::CheckRestoreSource(source)); !refusal.isEmpty()) {
        lanhe::Dialogs().Inform(Hint, refusal);
        return;
    }
    if (!lanhe::Dialogs().Ask(Hint, QStringLiteral("您确定要恢复数据吗?数据如果被恢复,则原有的数据将被覆盖,且不可重新恢复!")))
        return;
    dbhouse->CloseConnection();
    SettlePause();
    bool restored = true;
    try {
        // RestoreDatabase signals failure by throwing TDbError; the flag records it so that the
        // connection is still reopened below.
        lanhe::RestoreDatabase(source, live);
    } catch (const TDbError&) {
        restored = false;
    }
    SettlePause();
    // A failed restore leaves the live database as it was: the program goes on working on it.
    const bool reopened = dbhouse->OpenDatabaseConnection();
    // One message covers both a failed restore and a failed reopen; the dialog stays open in
    // either case.
    if (!restored || !reopened) {
        lanhe::Dialogs().ShowMessage(
            QStringLiteral("出错!系统恢复数据时,应关闭所有数据表,建议您先退出本系统,再登录进行恢复!"));
        return;
    }
    lanhe::Dialogs().Inform(Hint, QStringLiteral("数据已经恢复!"));
    close();
}
