/*
 * Lists the paid bills of x_dfdjb whose payment date lies between the two entered dates, for one
 * area or all, through qdz in DBGrid8 with the received amounts summed, and exports that list. The
 * date edits get ">>>" pickers. 查询 refuses an empty date before running the listing through
 * ListOrEmpty, and the grid has no query until AttachData hands it qdz.
 */
#include "queries/PageReconcile.h"
#include "ui_PageReconcile.h"

#include "common/Dialogs.h"
#include "common/TextToValue.h"
#include "common/widgets/FieldWidth.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/LookupButton.h"
#include "data/dbware.h"
#include "queries/QuerySteps.h"

using lanhe::ConnectGuarded;

TPageReconcile::TPageReconcile(QWidget* parent) : QWidget(parent), ui(new Ui::TPageReconcile)
{
    ui->setupUi(this);
    ui->DBGrid8->SetColumns({{QStringLiteral("ssqy"), QStringLiteral("区号")},
                             {QStringLiteral("yhbh"), QStringLiteral("户号")},
                             {QStringLiteral("yhmc"), QStringLiteral("户名")},
                             {QStringLiteral("sfrq"), QStringLiteral("收费日期")},
                             {QStringLiteral("ssje"), QStringLiteral("实收金额")},
                             {QStringLiteral("skr"), QStringLiteral("收款人")}});
    ui->DBGrid8->SetFooterText(QStringLiteral("ssqy"), QStringLiteral("小区名称"));
    ui->DBGrid8->SetSumFields({QStringLiteral("ssje")});
    ui->DBGrid8->EnableFindDialog();
    // A whole date stays readable when the ">>>" beside it takes its room on a small screen.
    for (QLineEdit* date : {ui->Edit56, ui->Edit57})
        lanhe::KeepWidthFor(*date, QStringLiteral("2024-12-31"));
    new lanhe::TLookupButton(*ui->Edit56, *ui->BitBtn40);
    new lanhe::TLookupButton(*ui->Edit57, *ui->BitBtn41);
    ConnectGuarded(ui->BitBtn42, &QAbstractButton::clicked, this, [this] { BitBtn42Click(); });
    ConnectGuarded(ui->BitBtn43, &QAbstractButton::clicked, this, [this] { BitBtn43Click(); });
    ConnectGuarded(ui->BitBtn40, &QAbstractButton::clicked, this, [this] { BitBtn40Click(); });
    ConnectGuarded(ui->BitBtn41, &QAbstractButton::clicked, this, [this] { BitBtn41Click(); });
}

TPageReconcile::~TPageReconcile() = default;

void TPageReconcile::AttachData() { ui->DBGrid8->SetQuery(&dbhouse->qdz); }

void TPageReconcile::BitBtn42Click()
{
    // Both ends are needed, because the statement always compares sfrq with both of them.
    if (ui->Edit56->text().isEmpty() || ui->Edit57->text().isEmpty()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("日期不能为空！"));
        return;
    }
    lanhe::ListOrEmpty(dbhouse->qdz, {ui->DBGrid8}, [this] { ListPayments(); });
}

void TPageReconcile::ListPayments()
{
    // The footer is hidden while qdz is reopened and shown again once the new sum can be taken.
    ui->DBGrid8->SetFooterVisible(false);
    TQuery& q = dbhouse->qdz;
    q.Close();
    q.ClearSql();
    // Both ends are inclusive, and only bills with dyf 是 are listed.
    q.AddSql(QStringLiteral("select * from x_dfdjb where sfrq>= :rq0 and sfrq<= :rq1 and dyf= :dyf    "));
    q.ParamByName(QStringLiteral("rq0"), lanhe::DateTimeValue(lanhe::StrToDateTime(ui->Edit56->text())));
    q.ParamByName(QStringLiteral("rq1"), lanhe::DateTimeValue(lanhe::StrToDateTime(ui->Edit57->text())));
    q.ParamByName(QStringLiteral("dyf"), QStringLiteral("是"));
    // 所有 adds no area condition, so all areas are listed.
    if (const QString area = ui->ComboBox31->currentText(); area != QStringLiteral("所有")) {
        q.AddSql(QStringLiteral(" and ssqy= :ssqy "));
        q.ParamByName(QStringLiteral("ssqy"), area);
    }
    // Sorting by household keeps each household's payments together, in date order.
    q.AddSql(QStringLiteral("  order by yhbh,yhmc,sfrq "));
    q.Open();
    ui->DBGrid8->SetFooterVisible(true);
}

void TPageReconcile::BitBtn43Click()
{
    lanhe::ExportListed(*ui->DBGrid8);
}

// The from-date picker is also handed the to-date edit; the to-date picker is handed none.
void TPageReconcile::BitBtn40Click() { lanhe::PickDate(*ui->Edit56, *ui->BitBtn40, ui->Edit57, window()); }

void TPageReconcile::BitBtn41Click() { lanhe::PickDate(*ui->Edit57, *ui->BitBtn41, nullptr, window()); }
