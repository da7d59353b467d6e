/*
 * Builds the price dialog at a fixed size that follows its layout, with its two buttons closing it
 * as accepted or rejected.
 */
#include "basedata/PriceChangeDialog.h"
#include "ui_PriceChangeDialog.h"

TFormtyxgd::TFormtyxgd(QWidget* parent) : QDialog(parent), ui(new Ui::TFormtyxgd)
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFormtyxgd::~TFormtyxgd() = default;
