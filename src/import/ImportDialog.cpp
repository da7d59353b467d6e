/*
 * Payment-record import dialog: a grid bound to dbhouse->qch lists the rows skipped as duplicates.
 * The list is opened on each show and the query is closed when the dialog ends. The buttons import
 * a workbook chosen from the program folder, delete one import through TFormdelts, export the
 * grid, or clear the list. Importing and deleting are done by the functions of PaymentImport; this
 * dialog only asks, collects the inputs and shows progress.
 */
#include "import/ImportDialog.h"
#include "ui_ImportDialog.h"
#include "ui_DeleteImportDialog.h"

#include "common/Dialogs.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "import/DeleteImportDialog.h"
#include "import/PaymentImport.h"
#include "settings/ProgramFolder.h"

#include <algorithm>

TFormdrsdjl::TFormdrsdjl(QWidget* parent) : QDialog(parent), ui(new Ui::TFormdrsdjl)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(680, 460);
    ui->DBGrid5->SetQuery(&dbhouse->qch);
    ui->DBGrid5->SetColumns({{"nf", "年份"}, {"yf", "月份"}, {"yhbh", "用户编号"}, {"yhmc", "用户名称"},
                             {"ssqy", "区号"}, {"drrq", "导入日期"}});
    lanhe::ConnectGuarded(ui->SkinButton1, &QPushButton::clicked, this, [this] { SkinButton1Click(); });
    lanhe::ConnectGuarded(ui->SkinButton6, &QPushButton::clicked, this, [this] { SkinButton6Click(); });
    lanhe::ConnectGuarded(ui->SkinButton5, &QPushButton::clicked, this, [this] { SkinButton5Click(); });
    lanhe::ConnectGuarded(ui->SkinButton3, &QPushButton::clicked, this, [this] { SkinButton3Click(); });
    lanhe::ConnectGuarded(ui->SkinButton4, &QPushButton::clicked, this, [this] { SkinButton4Click(); });
    lanhe::ConnectGuarded(ui->Label1, &QLabel::linkActivated, this, [this] { Label1Click(); });
}

TFormdrsdjl::~TFormdrsdjl() = default;

void TFormdrsdjl::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lanhe::RunGuarded([this] { FormShow(); });
}

void TFormdrsdjl::done(int result)
{
    // FormClose runs before QDialog::done, so qch is closed however the dialog ends, by accept,
    // reject or the window's close.
    lanhe::RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFormdrsdjl::FormShow() { lanhe::OpenDuplicateList(); }

void TFormdrsdjl::FormClose() { dbhouse->qch.Close(); }

void TFormdrsdjl::SkinButton1Click()
{
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("您确定要导入交费记录吗")))
        return;
    const QString file = lanhe::Dialogs().OpenFileName(QString(), lanhe::ProgramFolder(), QStringLiteral("excel (*.xls)"));
    if (file.isEmpty())
        return;
    QProgressBar* bar = ui->pg1;
    lanhe::ImportPaymentRecords(file, QDate::currentDate(), lanhe::GlobalImportContext(), [bar](int position, int maximum) {
        // ImportPaymentRecords reports (0, 0) for a sheet without rows; a 0..0 range would turn
        // the bar into a busy indicator, so the maximum is kept at least 1.
        bar->setRange(0, std::max(maximum, 1));
        bar->setValue(position);
        // repaint paints at once, since the import runs without returning to the event loop.
        bar->repaint();
    });
}

void TFormdrsdjl::SkinButton6Click()
{
    TFormdelts form(this);
    if (lanhe::ExecModal(form) != QDialog::Accepted)
        return;
    // The form is still alive here, so its fields can be read. DeleteImport parses the texts and
    // refuses empty ones and the entry page's date; only a completed delete closes this dialog.
    if (lanhe::DeleteImport(form.ui->Edit1->text(), form.ui->ComboBox5->currentText(), form.ui->ComboBox6->currentText()))
        accept();
}

void TFormdrsdjl::SkinButton5Click() { reject(); }

void TFormdrsdjl::SkinButton3Click()
{
    TQuery& q = dbhouse->qch;
    // The export needs a grid with rows.
    if (q.Active() && !q.IsEmpty())
        lanhe::ExportDBGridToXls(q, *ui->DBGrid5);
}

void TFormdrsdjl::SkinButton4Click()
{
    TQuery& q = dbhouse->qch;
    if (!q.Active() || q.IsEmpty())
        return;
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("您确定要删除网格里面的所有记录吗？")))
        return;
    // Reopening after the delete makes the grid show the now empty list.
    lanhe::ClearDuplicateList();
    lanhe::OpenDuplicateList();
}

void TFormdrsdjl::Label1Click()
{
    lanhe::Dialogs().OpenFolder(lanhe::ProgramFolder() + lanhe::ImportTemplateFolder);
}
