/*
 * Lets the operator pick the folder for a manual backup. A TFolderPicker runs the drive list,
 * folder tree and .db file list, and confirming writes the chosen folder into the backup dialog's
 * Edit1 field. The backup dialog is this dialog's parent, so the reference to it stays valid while
 * this dialog is open.
 */
#include "admin/BackupFolderDialog.h"
#include "ui_BackupFolderDialog.h"

#include "admin/FolderPicker.h"
#include "admin/BackupDialog.h"
#include "ui_BackupDialog.h"
#include "common/widgets/Guarded.h"

Tqdljfm::Tqdljfm(TFormxtbf& xtbf)
    : QDialog(&xtbf), ui(new Ui::Tqdljfm), m_xtbf(xtbf),
      m_picker(nullptr)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Passing true means read-only media get the optical-disc message instead of the write-protect
    // one.
    m_picker = new TFolderPicker({ui->DriveComboBox1, ui->DirectoryListBox1, ui->FileListBox1},
                                 QStringLiteral("岳川软件提示"), true, this);
    // QComboBox::activated fires only on the operator's own choice, so the picker's own index
    // changes never start a drive change.
    lanhe::ConnectGuarded(ui->DriveComboBox1, &QComboBox::activated, this, [this] { DriveComboBox1Change(); });
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

Tqdljfm::~Tqdljfm() = default;

void Tqdljfm::DriveComboBox1Change() { m_picker->DriveChanged(); }

void Tqdljfm::BitBtn1Click() { m_picker->NewFolder(); }

void Tqdljfm::BitBtn2Click()
{
    // ChosenFolder() drops a closing separator, e.g. "D:/" becomes "D:", before the text reaches
    // Edit1.
    m_xtbf.ui->Edit1->setText(m_picker->ChosenFolder());
    accept();
}
