/*
 * Lists the lines of x_djmxb through the data module's qmx query in dbgrid7. The footer sums je,
 * and paid lines are drawn red. The constructor sets up the grid and connects the handlers.
 * AttachData must run before any query, because only then does the grid follow qmx. BitBtn32Click,
 * which Entered also calls, refuses to run until one date kind is ticked, then hands ListBillLines
 * to ListOrEmpty. ListBillLines rebuilds qmx's SQL from the filter widgets. Export and print work
 * on what the grid shows. The paid-filter radios only close qmx, so the next query applies them.
 */
#include "queries/PageBillLines.h"
#include "ui_PageBillLines.h"

#include "common/Dialogs.h"
#include "common/TextToValue.h"
#include "common/widgets/GridPrint.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/LookupButton.h"
#include "data/dbware.h"
#include "queries/QuerySteps.h"

#include <QColor>

using lanhe::ConnectGuarded;

namespace {
// The dyf value of a paid line, used both for the red rows and for the paid filter.
const QString Paid = QStringLiteral("是");
// Area text that adds no area condition.
const QString AnyArea = QStringLiteral("所有");
} // namespace

TPageBillLines::TPageBillLines(QWidget* parent) : QWidget(parent), ui(new Ui::TPageBillLines)
{
    ui->setupUi(this);
    ui->dbgrid7->SetColumns({{QStringLiteral("dyf"), QStringLiteral("是否收费")},
                             {QStringLiteral("djh"), QStringLiteral("单据号")},
                             {QStringLiteral("nf"), QStringLiteral("年份")},
                             {QStringLiteral("yf"), QStringLiteral("月份")},
                             {QStringLiteral("ssqy"), QStringLiteral("区号")},
                             {QStringLiteral("yhbh"), QStringLiteral("用户编号")},
                             {QStringLiteral("yhmc"), QStringLiteral("户名")},
                             {QStringLiteral("kxlb"), QStringLiteral("项目名称")},
                             {QStringLiteral("je"), QStringLiteral("金额")},
                             {QStringLiteral("drq"), QStringLiteral("填单日期")},
                             {QStringLiteral("sfrq"), QStringLiteral("收费日期")},
                             {QStringLiteral("bzsm"), QStringLiteral("备注(起止时间)")}});
    // The label sits in the djh column's footer, beside the je sum declared next.
    ui->dbgrid7->SetFooterText(QStringLiteral("djh"), QStringLiteral("合计："));
    ui->dbgrid7->SetSumFields({QStringLiteral("je")});
    ui->dbgrid7->EnableFindDialog();
    // Every cell of a paid line is red.
    ui->dbgrid7->Model()->SetRowColour([](int row) {
        const TQuery& q = dbhouse->qmx;
        return q.Value(row, q.FieldIndex(QStringLiteral("dyf"))).toString() == Paid ? QColor(Qt::red) : QColor();
    });
    new lanhe::TLookupButton(*ui->Edit50, *ui->BitBtn38);
    new lanhe::TLookupButton(*ui->Edit51, *ui->BitBtn36);
    new lanhe::TLookupButton(*ui->Edit52, *ui->BitBtn37);

    ConnectGuarded(ui->BitBtn32, &QAbstractButton::clicked, this, [this] { BitBtn32Click(); });
    ConnectGuarded(ui->BitBtn34, &QAbstractButton::clicked, this, [this] { BitBtn34Click(); });
    ConnectGuarded(ui->BitBtn54, &QAbstractButton::clicked, this, [this] { BitBtn54Click(); });
    ConnectGuarded(ui->BitBtn38, &QAbstractButton::clicked, this, [this] { BitBtn38Click(); });
    ConnectGuarded(ui->BitBtn36, &QAbstractButton::clicked, this, [this] { BitBtn36Click(); });
    ConnectGuarded(ui->BitBtn37, &QAbstractButton::clicked, this, [this] { BitBtn37Click(); });
    ConnectGuarded(ui->ccbb3, &QAbstractButton::clicked, this, [this] { ccbb3Click(); });
    ConnectGuarded(ui->ccbb4, &QAbstractButton::clicked, this, [this] { ccbb4Click(); });
    ConnectGuarded(ui->rrbb1, &QAbstractButton::clicked, this, [this] { rrbb1Click(); });
    ConnectGuarded(ui->rrbb2, &QAbstractButton::clicked, this, [this] { rrbb2Click(); });
    ConnectGuarded(ui->rrbb3, &QAbstractButton::clicked, this, [this] { rrbb3Click(); });
}

TPageBillLines::~TPageBillLines() = default;

QAbstractButton* TPageBillLines::BitBtn35() const { return ui->BitBtn35; }

void TPageBillLines::AttachData() { ui->dbgrid7->SetQuery(&dbhouse->qmx); }

void TPageBillLines::BitBtn32Click()
{
    // The two date-kind boxes are kept apart by ccbb3Click and ccbb4Click. This refuses the query
    // when neither is ticked, because ListBillLines would otherwise filter on sfrq without that
    // choice being made.
    if (!ui->ccbb3->isChecked() && !ui->ccbb4->isChecked()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("请钩选好是按填单日期还是收费日期查询"));
        return;
    }
    lanhe::ListOrEmpty(dbhouse->qmx, {ui->dbgrid7}, [this] { ListBillLines(); });
}

void TPageBillLines::ListBillLines()
{
    // The footer stays hidden while qmx is rebuilt and opened. If a conversion or Open throws, the
    // show on the last line is skipped and the footer stays hidden.
    ui->dbgrid7->SetFooterVisible(false);
    TQuery& q = dbhouse->qmx;
    q.Close();
    q.ClearSql();
    // The household text is a prefix: "12" matches "12%". An empty edit gives "%", which matches
    // every line with a yhbh.
    q.AddSql(QStringLiteral("select * from x_djmxb where yhbh like :yhbh "));
    q.ParamByName(QStringLiteral("yhbh"), ui->Edit50->text() + u'%');
    // Year and month go through StrToInt. A non-number throws here, after qmx has already been
    // closed and partly rebuilt.
    if (const QString year = ui->ComboBox20->currentText(); !year.isEmpty())
        lanhe::AddCondition(q, QStringLiteral(" and nf= :nf "), QStringLiteral("nf"), lanhe::StrToInt(year));
    if (const QString month = ui->ComboBox21->currentText(); !month.isEmpty())
        lanhe::AddCondition(q, QStringLiteral(" and yf= :yf "), QStringLiteral("yf"), lanhe::StrToInt(month));
    if (const QString area = ui->ComboBox29->currentText(); area != AnyArea)
        lanhe::AddCondition(q, QStringLiteral(" and ssqy= :ssqy "), QStringLiteral("ssqy"), area);
    // ccbb3 ticked filters on drq, otherwise on sfrq. BitBtn32Click has already ensured that one
    // of the two is ticked.
    const QString dateField = ui->ccbb3->isChecked() ? QStringLiteral("drq") : QStringLiteral("sfrq");
    // Both bounds are inclusive, and either one can be left empty to leave that side open.
    if (const QString from = ui->Edit51->text(); !from.isEmpty())
        lanhe::AddCondition(q, QStringLiteral(" and %1>= :rq0 ").arg(dateField), QStringLiteral("rq0"),
                            lanhe::DateTimeValue(lanhe::StrToDateTime(from)));
    if (const QString to = ui->Edit52->text(); !to.isEmpty())
        lanhe::AddCondition(q, QStringLiteral(" and %1<= :rq1 ").arg(dateField), QStringLiteral("rq1"),
                            lanhe::DateTimeValue(lanhe::StrToDateTime(to)));
    // This is the same "所有" text that AnyArea holds, here meaning no kxnr condition.
    if (const QString charge = ui->ComboBox22->currentText(); charge != QStringLiteral("所有"))
        lanhe::AddCondition(q, QStringLiteral(" and kxnr= :kxnr "), QStringLiteral("kxnr"), charge);
    // The remark matches anywhere in bzsm: "abc" becomes "%abc%".
    if (const QString remark = ui->Edit64->text(); !remark.isEmpty())
        lanhe::AddCondition(q, QStringLiteral(" and bzsm like :bzsm "), QStringLiteral("bzsm"), u'%' + remark + u'%');
    // rrbb2 keeps only paid lines and rrbb3 only unpaid ones. With rrbb1, neither condition is
    // added.
    if (ui->rrbb2->isChecked())
        lanhe::AddCondition(q, QStringLiteral(" and dyf= :sfdy "), QStringLiteral("sfdy"), Paid);
    else if (ui->rrbb3->isChecked())
        lanhe::AddCondition(q, QStringLiteral("  and dyf= :sfdy "), QStringLiteral("sfdy"), QStringLiteral("否"));
    // Ordering by djh, then iid, keeps the lines of one bill together in key order.
    q.AddSql(QStringLiteral(" order by djh,iid "));
    q.Open();
    ui->dbgrid7->SetFooterVisible(true);
}

void TPageBillLines::BitBtn34Click()
{
    lanhe::ExportListed(*ui->dbgrid7);
}

void TPageBillLines::BitBtn54Click()
{
    const TQuery& q = dbhouse->qmx;
    // Nothing is printed until a query has listed at least one line.
    if (!q.Active() || q.IsEmpty())
        return;
    lanhe::PrintGridPreview(*ui->dbgrid7, window(), QStringLiteral("费用明细表"), lanhe::TGridHeaderLine::None,
                            QStringLiteral("s"));
}

void TPageBillLines::BitBtn38Click() { lanhe::LookupHousehold(*ui->Edit50, window()); }

void TPageBillLines::BitBtn36Click() { lanhe::PickDate(*ui->Edit51, *ui->BitBtn36, ui->Edit52, window()); }

void TPageBillLines::BitBtn37Click() { lanhe::PickDate(*ui->Edit52, *ui->BitBtn37, nullptr, window()); }

void TPageBillLines::ccbb3Click()
{
    // The from-label names the date kind that now applies, and the other box is cleared so only
    // one kind is ticked.
    ui->Label50->setText(QStringLiteral("填单日期从"));
    ui->ccbb4->setChecked(false);
}

void TPageBillLines::ccbb4Click()
{
    ui->Label50->setText(QStringLiteral("收费日期从"));
    ui->ccbb3->setChecked(false);
}

// Closing qmx empties the grid, so it never shows lines that no longer match the chosen paid
// filter until the query runs again.
void TPageBillLines::rrbb1Click() { dbhouse->qmx.Close(); }
void TPageBillLines::rrbb2Click() { dbhouse->qmx.Close(); }
void TPageBillLines::rrbb3Click() { dbhouse->qmx.Close(); }
