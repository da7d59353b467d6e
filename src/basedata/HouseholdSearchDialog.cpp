/*
 * Sets up the household search dialog at a fixed size, with 确定 accepting it and 返回 rejecting it.
 */
#include "basedata/HouseholdSearchDialog.h"
#include "ui_HouseholdSearchDialog.h"

TFormkhcxtj::TFormkhcxtj(QWidget* parent) : QDialog(parent), ui(new Ui::TFormkhcxtj)
{
    ui->setupUi(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFormkhcxtj::~TFormkhcxtj() = default;
