/*
 * A dialog that only collects the date, year and month of the import to delete; the caller reads
 * Edit1, ComboBox5 and ComboBox6 through the public ui after it is accepted. The fields are reset
 * to today on each show, and the date picker can replace the date.
 */
#include "import/DeleteImportDialog.h"
#include "ui_DeleteImportDialog.h"

#include "billing/DatePicker.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"

TFormdelts::TFormdelts(QWidget* parent, const QDate& today) : QDialog(parent), ui(new Ui::TFormdelts), m_today(today)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (int year = 2012; year <= 2050; ++year)
        ui->ComboBox5->addItem(QString::number(year));
    // An empty year choice lets the year be cleared; DeleteImport then refuses it with its
    // "年份不能为空" message.
    ui->ComboBox5->addItem(QString());
    for (int month = 1; month <= 12; ++month)
        ui->ComboBox6->addItem(QString::number(month));
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
}

TFormdelts::~TFormdelts() = default;

void TFormdelts::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // FormShow runs on every show, so each opening starts again from m_today.
    lanhe::RunGuarded([this] { FormShow(); });
}

void TFormdelts::FormShow()
{
    ui->Edit1->setText(m_today.toString(QStringLiteral("yyyy-MM-dd")));
    ui->ComboBox5->setEditText(m_today.toString(QStringLiteral("yyyy")));
    // "MM" pads the month, so March shows "03", not the item text "3".
    ui->ComboBox6->setEditText(m_today.toString(QStringLiteral("MM")));
}

void TFormdelts::BitBtn2Click()
{
    // The picker starts on m_today, not on the date typed in Edit1.
    TBrDateForm picker(this, m_today);
    if (lanhe::ExecModal(picker) == QDialog::Accepted)
        ui->Edit1->setText(picker.SelectedDate().toString(QStringLiteral("yyyy-MM-dd")));
}

void TFormdelts::BitBtn1Click() { accept(); }

void TFormdelts::BitBtn3Click() { reject(); }
