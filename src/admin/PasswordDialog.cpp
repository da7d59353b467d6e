/*
 * Changes the password of the operator on the current row of dbhouse->qzg. 确定 stops with a message
 * at the first failed check: a field left empty, a new password that differs from its
 * confirmation, or an old password that does not fit the stored one. Only when all three pass is
 * the new password stored and the dialog accepted. 返回 rejects without a change.
 */
#include "admin/PasswordDialog.h"
#include "ui_PasswordDialog.h"

#include "admin/Operators.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "data/dbware.h"

TFormmmxg* Formmmxg = nullptr;

TFormmmxg::TFormmmxg(QWidget* parent) : QDialog(parent), ui(new Ui::TFormmmxg)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    lanhe::ConnectGuarded(ui->BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    lanhe::ConnectGuarded(ui->BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

TFormmmxg::~TFormmmxg() = default;

void TFormmmxg::BitBtn1Click()
{
    const QString oldPassword = ui->Edit1->text();
    const QString password = ui->Edit2->text();
    const QString confirmation = ui->Edit3->text();
    if (oldPassword.isEmpty() || password.isEmpty() || confirmation.isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("密码录入不全！"));
        return;
    }
    if (password != confirmation) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("密码和确认密码不相同！"));
        return;
    }
    // The operator comes from the current row of qzg and is not typed here, so the grid's
    // selection decides whose password changes.
    const QString code = dbhouse->qzg.AsString(QStringLiteral("py"));
    if (!lanhe::OperatorPasswordFits(code, oldPassword)) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("原密码输入不对！"));
        return;
    }
    lanhe::SetOperatorPassword(code, confirmation);
    lanhe::Dialogs().ShowMessage(QStringLiteral("登录密码修改成功！"));
    accept();
}

void TFormmmxg::BitBtn2Click() { reject(); }
