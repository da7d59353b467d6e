/*
 * Lets the operator pick the folder for the copy made on leaving the program. A TFolderPicker runs
 * the drive list, folder tree and file list. Confirming puts the chosen folder into the backup
 * dialog's Edit213, stores it as strautopath in the global settings and writes the settings file
 * at once.
 */
#include "admin/ExitCopyFolderDialog.h"
#include "ui_ExitCopyFolderDialog.h"

#include "admin/FolderPicker.h"
#include "admin/BackupDialog.h"
#include "ui_BackupDialog.h"
#include "common/widgets/Guarded.h"
#include "settings/Global.h"

TFormqdlj2::TFormqdlj2(TFormxtbf& xtbf)
    : QDialog(&xtbf), ui(new Ui::TFormqdlj2), m_xtbf(xtbf),
      m_picker(nullptr)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Read-only media fail the write test like any other drive that takes no files.
    m_picker = new TFolderPicker({ui->DriveComboBox1, ui->DirectoryListBox1, ui->FileListBox1},
                                 QStringLiteral("软件提示"), false, this);
    // activated is emitted only for the operator's own choice, never for the picker's programmatic
    // index changes.
    lanhe::ConnectGuarded(ui->DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TFormqdlj2::~TFormqdlj2() = default;

void TFormqdlj2::DriveComboBox1Change() { m_picker->DriveChanged(); }

void TFormqdlj2::BitBtn1Click() { m_picker->NewFolder(); }

void TFormqdlj2::BitBtn2Click()
{
    // Read once so that the field and the stored setting get the same text, e.g. "D:" for the root
    // "D:/".
    const QString folder = m_picker->ChosenFolder();
    m_xtbf.ui->Edit213->setText(folder);
    // The ini file is written here when this dialog is confirmed, so the chosen folder is kept on
    // disk from this point.
    GlobalSettings->strautopath = folder;
    GlobalSettings->SaveToIni();
    accept();
}
