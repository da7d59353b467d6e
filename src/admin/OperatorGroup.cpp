/*
 * Base-data page group for operators: its grid shows the qzg query, and the buttons add, delete,
 * re-password or re-right the operator on the grid's current row. Every button first passes
 * lanhe::AdminCheck. The statements themselves run in Operators.cpp, and after each change qzg is
 * reopened in iid order.
 */
#include "admin/OperatorGroup.h"
#include "ui_OperatorGroup.h"

#include "admin/Operators.h"
#include "common/Rights.h"
#include "admin/PasswordDialog.h"
#include "admin/RightsDialog.h"
#include "ui_RightsDialog.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/Modal.h"
#include "data/dbware.h"
#include "settings/Global.h"

namespace {

// Tells the operator, puts the cursor in the field and fails, when the field is empty.
bool filled(QLineEdit* field, const char16_t* message)
{
    // Any text counts as filled, even blanks alone.
    if (!field->text().isEmpty())
        return true;
    lanhe::Dialogs().ShowMessage(QString::fromUtf16(message));
    field->setFocus();
    return false;
}

} // namespace

TOperatorGroup::TOperatorGroup(QWidget* parent) : QWidget(parent), ui(new Ui::TOperatorGroup)
{
    ui->setupUi(this);
    // Grid columns are tied to zgxxb fields: py is the code, zgxm the name, qxmc the rights text.
    ui->DBGrid4->SetColumns({{QStringLiteral("py"), QStringLiteral("编号")},
                             {QStringLiteral("zgxm"), QStringLiteral("姓名")},
                             {QStringLiteral("qxmc"), QStringLiteral("操作员权限范围")}});
    // Four operators in sight on a small screen, so a click never lands on a half-shown row.
    ui->DBGrid4->SetLeastShownRows(4);
    lanhe::ConnectGuarded(ui->SpeedButton17, &QPushButton::clicked, this, [this] { SpeedButton17Click(); });
    lanhe::ConnectGuarded(ui->SpeedButton18, &QPushButton::clicked, this, [this] { SpeedButton18Click(); });
    lanhe::ConnectGuarded(ui->SpeedButton25, &QPushButton::clicked, this, [this] { SpeedButton25Click(); });
    lanhe::ConnectGuarded(ui->SpeedButton3, &QPushButton::clicked, this, [this] { SpeedButton3Click(); });
}

TOperatorGroup::~TOperatorGroup() = default;

// Must be called once dbhouse exists, since the grid keeps a pointer to its qzg query.
void TOperatorGroup::AttachData() { ui->DBGrid4->SetQuery(&dbhouse->qzg); }

void TOperatorGroup::AddPrintLayoutGroup(QWidget* group) { ui->layoutPrint->addWidget(group); }

// The page's first fill is unordered; later refreshes after changes are ordered by iid.
void TOperatorGroup::ShowOperators() { lanhe::OpenOperatorList(false); }

bool TOperatorGroup::OperatorSelected() const
{
    // A closed or empty qzg means there is no current operator, so the buttons that act on one do
    // nothing.
    return dbhouse->qzg.Active() && !dbhouse->qzg.IsEmpty();
}

void TOperatorGroup::ClearNewOperator()
{
    // Resets the entry fields and the ticks so that the next operator starts blank, with the
    // cursor on the name.
    for (QLineEdit* e : {ui->Edit27, ui->Edit28, ui->Edit29, ui->Edit30})
        e->clear();
    ui->rights->SetTicks({});
    ui->Edit27->setFocus();
}

void TOperatorGroup::SpeedButton17Click()
{
    if (!lanhe::AdminCheck())
        return;
    // The checks stop at the first empty field, in the order name, code, password, confirmation.
    if (!filled(ui->Edit27, u"员工姓名不能为空！") || !filled(ui->Edit28, u"员工编号不能为空！")
        || !filled(ui->Edit29, u"登录密码不能为空！") || !filled(ui->Edit30, u"确认密码不能为空！"))
        return;
    if (ui->Edit29->text() != ui->Edit30->text()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("登密码和确认密码不相同，不能保存数据！"));
        return;
    }
    // The ticks are checked before the duplicate-code query, so no database work is done for an
    // operator without rights.
    if (!ui->rights->AnyTicked()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("至少要选择一项权限！"));
        return;
    }
    const QString rights = lanhe::BuildRightsList(ui->rights->Ticks());
    const QString code = ui->Edit28->text();
    // The check ignores letter case, so "ab" is refused when "AB" already exists.
    if (lanhe::OperatorCodeExists(code)) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("员工编号相同，不能保存！"));
        return;
    }
    // The confirmation text is passed; it equals Edit29 at this point because of the check above.
    lanhe::InsertOperator(code, ui->Edit27->text(), ui->Edit30->text(), rights);
    // Reopening in iid order puts the new operator last in the grid.
    lanhe::OpenOperatorList(true);
    ClearNewOperator();
}

void TOperatorGroup::SpeedButton18Click()
{
    if (!lanhe::AdminCheck() || !OperatorSelected())
        return;
    TQuery& q = dbhouse->qzg;
    const QString code = q.AsString(QStringLiteral("py"));
    const QString admin = QString::fromUtf16(lanhe::AdminCode);
    // The admin's stored code is compared exactly, so only that row is protected from deletion
    // here.
    if (code == admin) {
        lanhe::Dialogs().ShowMessage(admin + QStringLiteral("操作员是软件默认操作，不能删除，你可以改密码"));
        return;
    }
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"),
                              QStringLiteral("您确定要删除员工姓名为：") + q.AsString(QStringLiteral("zgxm"))
                                  + QStringLiteral("记录吗？")))
        return;
    // Deletes by the exact stored code of the current row, so rows whose code differs only in case
    // are kept.
    lanhe::DeleteOperator(code);
    lanhe::OpenOperatorList(true);
}

void TOperatorGroup::SpeedButton25Click()
{
    if (!lanhe::AdminCheck() || !OperatorSelected())
        return;
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"),
                              QStringLiteral("您确定要修改姓名为：") + dbhouse->qzg.AsString(QStringLiteral("zgxm"))
                                  + QStringLiteral("的密码吗？")))
        return;
    // The password dialog opens with qzg still on the operator named in the question.
    lanhe::ExecModal(*Formmmxg);
}

void TOperatorGroup::SpeedButton3Click()
{
    if (!lanhe::AdminCheck() || !OperatorSelected())
        return;
    TQuery& q = dbhouse->qzg;
    const QString code = q.AsString(QStringLiteral("py"));
    // The iid is read before the dialog and the reopen, because reopening qzg loses the current
    // row.
    const qlonglong changed = q.AsInteger(QStringLiteral("iid"));
    TFormxgqx dialog(window());
    // The dialog starts with the operator's present rights ticked, decoded from the qxmc text.
    dialog.ui->rights->SetTicks(lanhe::RightsOfList(q.AsString(QStringLiteral("qxmc"))));
    if (lanhe::ExecModal(dialog) != QDialog::Accepted)
        return;
    // A cancelled dialog has already returned; an accepted one with no ticks is refused without
    // saving.
    if (!dialog.ui->rights->AnyTicked()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("至少要选择一项权限！"));
        return;
    }
    lanhe::SetOperatorRights(code, lanhe::BuildRightsList(dialog.ui->rights->Ticks()));
    lanhe::OpenOperatorList(true);
    // The operator just changed stays current and in sight; the row memory of the household and
    // bill grids names no operator, and the next action would fall on whichever row it hit.
    q.Locate(QStringLiteral("iid"), changed);
}
