/*
 * Dialog that shows a payment date, today at first, changed only through the date picker, and
 * closes with mrYes or mrNo for 确定 or 返回.
 */
#include "queries/PaidStatusDialog.h"
#include "ui_PaidStatusDialog.h"

#include "billing/DatePicker.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"

TFormdyzt::TFormdyzt(QWidget* parent, const QDate& today) : QDialog(parent), ui(new Ui::TFormdyzt), m_today(today)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lanhe::ConnectGuarded(ui->BitBtn3, &QAbstractButton::clicked, this, [this] { BitBtn3Click(); });
    // exec returns the code given to done, 6 or 7, so a caller checks for mrYes rather than
    // Accepted.
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, [this] { done(mrYes); });
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, [this] { done(mrNo); });
    FormShow();
}

TFormdyzt::~TFormdyzt() = default;

void TFormdyzt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing puts the date back to m_today, so a reused dialog drops an earlier pick.
    FormShow();
}

void TFormdyzt::FormShow() { ui->Edit1->setText(m_today.toString(QStringLiteral("yyyy-MM-dd"))); }

void TFormdyzt::BitBtn3Click()
{
    TBrDateForm picker(this, m_today);
    // A cancelled picker leaves the date as it was.
    if (lanhe::ExecModal(picker) == QDialog::Accepted)
        ui->Edit1->setText(picker.SelectedDate().toString(QStringLiteral("yyyy-MM-dd")));
}
