/*
 * Sets up the area grid with one column and guards the save and delete buttons. Each action
 * changes the area table through the word-list helpers, empties the entry field, emits its signal
 * so the main window can refresh the area lists on other pages, and then reads the area list
 * again.
 */
#include "basedata/AreaGroup.h"
#include "ui_AreaGroup.h"

#include "basedata/WordLists.h"
#include "common/Dialogs.h"
#include "common/widgets/Guarded.h"
#include "data/dbware.h"

TAreaGroup::TAreaGroup(QWidget* parent) : QWidget(parent), ui(new Ui::TAreaGroup)
{
    ui->setupUi(this);
    ui->DBGrid10->SetColumns({{QStringLiteral("ssqy"), QStringLiteral("区号")}});
    lanhe::ConnectGuarded(ui->BitBtn52, &QPushButton::clicked, this, [this] { BitBtn52Click(); });
    lanhe::ConnectGuarded(ui->BitBtn53, &QPushButton::clicked, this, [this] { BitBtn53Click(); });
}

TAreaGroup::~TAreaGroup() = default;

void TAreaGroup::AttachData() { ui->DBGrid10->SetQuery(&dbhouse->qjzqy); }

void TAreaGroup::Entered() { lanhe::OpenAreaList(); }

void TAreaGroup::BitBtn52Click()
{
    if (ui->ejzssqy->text().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("区号不能为空！"));
        ui->ejzssqy->setFocus();
        return;
    }
    lanhe::AddArea(ui->ejzssqy->text());
    ui->ejzssqy->clear();
    emit areaAdded();
    lanhe::OpenAreaList();
}

void TAreaGroup::BitBtn53Click()
{
    TQuery& q = dbhouse->qjzqy;
    // When the query is closed or has no rows, nothing happens and the operator is not asked.
    if (!q.Active() || q.IsEmpty())
        return;
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("您确定要删除你选择的这条记录吗？")))
        return;
    lanhe::DeleteArea(q.AsInteger(QStringLiteral("iid")));
    ui->ejzssqy->clear();
    emit areaDeleted();
    lanhe::OpenAreaList();
}
