/*
 * BitBtn1 ends the dialog accepted and BitBtn2 rejected; the size constraint holds the window at
 * the size its contents need.
 */
#include "admin/RightsDialog.h"
#include "ui_RightsDialog.h"

TFormxgqx::TFormxgqx(QWidget* parent) : QDialog(parent), ui(new Ui::TFormxgqx)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TFormxgqx::~TFormxgqx() = default;
