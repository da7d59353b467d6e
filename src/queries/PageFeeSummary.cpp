/*
 * Totals the bills of x_dfdjb per area, household number and name for the entered name prefix,
 * year, month, area and paid status. It rebuilds x_tjlsb from those totals row by row and lists
 * x_tjlsb through qtj in two grids that share that one query. 查询 runs the summary through
 * ListOrEmpty; the radio buttons choose which grid is visible and close qtj; the export takes the
 * grid that matches the chosen status. The grids have no query until AttachData hands them qtj.
 */
#include "queries/PageFeeSummary.h"
#include "ui_PageFeeSummary.h"

#include "common/TextToValue.h"
#include "common/widgets/Guarded.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "queries/QuerySteps.h"

#include <QScopeGuard>
#include <algorithm>

using lanhe::ConnectGuarded;

TPageFeeSummary::TPageFeeSummary(QWidget* parent) : QWidget(parent), ui(new Ui::TPageFeeSummary)
{
    ui->setupUi(this);
    ui->dbgrid3->SetColumns({{QStringLiteral("ssqy"), QStringLiteral("小区名称")},
                             {QStringLiteral("yhbh"), QStringLiteral("户号")},
                             {QStringLiteral("yhmc"), QStringLiteral("姓名")},
                             {QStringLiteral("ysje"), QStringLiteral("应收金额")},
                             {QStringLiteral("ssje"), QStringLiteral("实收金额")}});
    ui->dbgrid3->SetSumFields({QStringLiteral("ysje"), QStringLiteral("ssje")});
    // DBGrid9 shows only ysje, headed 未收金额, because for unpaid bills it lists the receivable still
    // owed, while dbgrid3 shows both receivable and received.
    ui->DBGrid9->SetColumns({{QStringLiteral("ssqy"), QStringLiteral("区号")},
                             {QStringLiteral("yhbh"), QStringLiteral("户号")},
                             {QStringLiteral("yhmc"), QStringLiteral("姓名")},
                             {QStringLiteral("ysje"), QStringLiteral("未收金额")}});
    ui->DBGrid9->SetSumFields({QStringLiteral("ysje")});
    for (TResultGrid* grid : {ui->dbgrid3, ui->DBGrid9}) {
        grid->SetFooterText(QStringLiteral("ssqy"), QStringLiteral("合计："));
        grid->EnableFindDialog();
    }
    // Only dbgrid3 is shown at first, and after each summary only the visible grid gets its footer
    // back.
    ui->DBGrid9->setVisible(false);
    ConnectGuarded(ui->BitBtn22, &QAbstractButton::clicked, this, [this] { BitBtn22Click(); });
    ConnectGuarded(ui->BitBtn24, &QAbstractButton::clicked, this, [this] { BitBtn24Click(); });
    ConnectGuarded(ui->rhz2, &QAbstractButton::clicked, this, [this] { rhz2Click(); });
    ConnectGuarded(ui->rhz3, &QAbstractButton::clicked, this, [this] { rhz3Click(); });
}

TPageFeeSummary::~TPageFeeSummary() = default;

void TPageFeeSummary::AttachData()
{
    ui->dbgrid3->SetQuery(&dbhouse->qtj);
    ui->DBGrid9->SetQuery(&dbhouse->qtj);
}

void TPageFeeSummary::BitBtn22Click()
{
    lanhe::ListOrEmpty(dbhouse->qtj, {ui->dbgrid3, ui->DBGrid9}, [this] { Summarise(); });
}

void TPageFeeSummary::Summarise()
{
    // The summary replaces the last one as a whole or not at all; its table is this counter's own.
    TTransaction transaction(TTransaction::TWrites::ConnectionTables);
    dbhouse->qup.SetSql(QStringLiteral("delete from x_tjlsb "));
    dbhouse->qup.ExecSQL();

    TQuery& sum = dbhouse->qsum;
    sum.Close();
    sum.ClearSql();
    sum.AddSql(QStringLiteral("select ssqy,yhbh,yhmc,sum(zje) as expr1001,sum(ysje) as expr1004,sum(ssje) as expr1002,"
                              " sum(ysje-ssje) as expr1003    from x_dfdjb where yhmc like :yhmc  "));
    // The name is matched as a prefix: an empty edit gives the pattern "%", which every non-null
    // name matches.
    sum.ParamByName(QStringLiteral("yhmc"), ui->Edit40->text() + u'%');
    // An empty year or month adds no condition, so every year or month is summed together.
    if (const QString year = ui->ComboBox11->currentText(); !year.isEmpty())
        lanhe::AddCondition(sum, QStringLiteral(" and nf= :nf "), QStringLiteral("nf"), lanhe::StrToInt(year));
    if (const QString month = ui->ComboBox12->currentText(); !month.isEmpty())
        lanhe::AddCondition(sum, QStringLiteral(" and yf= :yf "), QStringLiteral("yf"), lanhe::StrToInt(month));
    // 所有 adds no area condition, so all areas are summed.
    if (const QString area = ui->ComboBox30->currentText(); area != QStringLiteral("所有"))
        lanhe::AddCondition(sum, QStringLiteral(" and ssqy= :ssqy "), QStringLiteral("ssqy"), area);
    // With rhz2 checked the paid bills (dyf 是) are summed, otherwise the unpaid ones (否), matching
    // the grid that rhz2 or rhz3 made visible.
    if (ui->rhz2->isChecked())
        lanhe::AddCondition(sum, QStringLiteral(" and dyf= :sfdy "), QStringLiteral("sfdy"), QStringLiteral("是"));
    else
        lanhe::AddCondition(sum, QStringLiteral("  and dyf= :sfdy "), QStringLiteral("sfdy"), QStringLiteral("否"));
    // The loop reads the totals by the aliases expr1001 to expr1004, so renaming an alias here
    // breaks those reads.
    sum.AddSql(QStringLiteral(" group by ssqy,yhbh,yhmc "));
    sum.AddSql(QStringLiteral(" order by ssqy,yhmc"));
    sum.Open();
    sum.First();
    // The bar shows a range of no households as busy; it is left empty and at rest however the
    // summary ends.
    ui->pgg1->setRange(0, std::max(1, sum.RecordCount()));
    ui->pgg1->setValue(0);
    const auto rest = qScopeGuard([this] { ui->pgg1->setValue(0); });

    TQuery& in = dbhouse->qin;
    in.SetSql(QStringLiteral("insert into x_tjlsb(yhbh,yhmc,zje,ssje,wsje,ysje,ssqy)\n"
                             " values(:yhbh,:yhmc,:zje,:ssje,:wsje,:ysje,:ssqy) "));
    for (; !sum.Eof(); sum.Next()) {
        // repaint draws the bar at once, since the loop keeps control until every row is inserted.
        ui->pgg1->setValue(ui->pgg1->value() + 1);
        ui->pgg1->repaint();
        for (const char* text : {"yhbh", "yhmc", "ssqy"})
            in.ParamByName(QLatin1String(text), sum.AsString(QLatin1String(text)));
        in.ParamByName(QStringLiteral("zje"), sum.AsFloat(QStringLiteral("expr1001")));
        in.ParamByName(QStringLiteral("ssje"), sum.AsFloat(QStringLiteral("expr1002")));
        // expr1004, the receivable sum, goes into ysje, the column DBGrid9 heads 未收金额.
        in.ParamByName(QStringLiteral("ysje"), sum.AsFloat(QStringLiteral("expr1004")));
        // More received than receivable leaves nothing outstanding.
        const double outstanding = sum.AsFloat(QStringLiteral("expr1003"));
        // For example ysje 100 and ssje 120 give expr1003 −20 and store wsje 0; ysje 100 and ssje
        // 30 store 70.
        in.ParamByName(QStringLiteral("wsje"), outstanding >= 0 ? QVariant(outstanding) : QVariant(0));
        in.ExecSQL();
    }
    // The grouping cursor is closed before the commit, and qtj is reopened only after it, so the
    // grids list the committed rows.
    sum.Close();
    transaction.Commit();
    // The summary stays for the next run too; where it cannot be stored the stored one is older.
    lanhe::KeepConnectionTable(QStringLiteral("x_tjlsb"));

    // Footers are hidden while qtj reopens and then shown on the visible grid only, because both
    // grids follow the same query.
    for (TResultGrid* grid : {ui->dbgrid3, ui->DBGrid9})
        grid->SetFooterVisible(false);
    TQuery& shown = dbhouse->qtj;
    shown.Close();
    shown.SetSql(QStringLiteral("select * from x_tjlsb   "));
    shown.Open();
    for (TResultGrid* grid : {ui->dbgrid3, ui->DBGrid9})
        grid->SetFooterVisible(!grid->isHidden());
}

void TPageFeeSummary::BitBtn24Click()
{
    // The export follows the same radio button that decides which grid is shown and which status
    // was summed.
    lanhe::ExportListed(ui->rhz2->isChecked() ? *ui->dbgrid3 : *ui->DBGrid9);
}

void TPageFeeSummary::rhz2Click()
{
    ui->dbgrid3->setVisible(true);
    ui->DBGrid9->setVisible(false);
    // Closing qtj empties both grids, so a summary of the other status is never shown under this
    // grid's headings until 查询 runs again.
    dbhouse->qtj.Close();
}

void TPageFeeSummary::rhz3Click()
{
    ui->DBGrid9->setVisible(true);
    ui->dbgrid3->setVisible(false);
    dbhouse->qtj.Close();
}
