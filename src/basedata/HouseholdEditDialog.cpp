/*
 * Sets up the household change dialog: a fixed size, 确定 wired to accept and 返回 to reject, numeric
 * keys only on the number fields, and the phone field kept wide enough for eleven digits.
 */
#include "basedata/HouseholdEditDialog.h"
#include "ui_HouseholdEditDialog.h"

#include "common/widgets/FieldWidth.h"
#include "common/widgets/NumericKeys.h"

TFormxgzhxx::TFormxgzhxx(QWidget* parent) : QDialog(parent), ui(new Ui::TFormxgzhxx)
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // The loss ratio takes any text here.
    for (QLineEdit* e : {ui->Edit55, ui->Edit58, ui->Edit73, ui->esdj, ui->eddj, ui->Edit74, ui->Edit75, ui->Edit76})
        lanhe::AllowNumericKeysOnly(*e);
    lanhe::KeepWidthFor(*ui->Edit53, QStringLiteral("13912345678"));
}

TFormxgzhxx::~TFormxgzhxx() = default;
