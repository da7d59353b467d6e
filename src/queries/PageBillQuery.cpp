/*
 * Lists bills of x_dfdjb through the data module's qdjcx query in dbgrid1 and acts on them:
 * ticking, correcting, deleting, changing the paid status, exporting, batch printing and ledger
 * printing. Filter widgets are read into TBillFilterTexts and converted in one step by
 * TBillFilter::FromTexts before OpenBills runs. The writes go through BillQuery functions that
 * refuse when the listed bills have changed; the page then shows StaleBillsMessage and reopens the
 * list. CurrentRowId, set by each mouse click on a row, is where a reopened list puts its current
 * record. Printing fills the print tables from the listed rows in the grid's view order, then
 * previews through m_report. AttachData must run before any query.
 */
#include "queries/PageBillQuery.h"
#include "ui_PageBillQuery.h"
#include "ui_PaidStatusDialog.h"

#include "common/Dialogs.h"
#include "common/Rights.h"
#include "common/TextToValue.h"
#include "common/widgets/ComboLists.h"
#include "common/widgets/Guarded.h"
#include "common/widgets/LookupButton.h"
#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"
#include "queries/BillQuery.h"
#include "queries/PaidStatusDialog.h"
#include "queries/QuerySteps.h"
#include "printing/BatchBills.h"
#include "printing/Ledger.h"
#include "printing/PrintPreview.h"
#include "report/TemplatePrint.h"
#include "settings/Global.h"

#include <QCursor>
#include <QHeaderView>

namespace {

// HasRight checks CorrectRight before correcting, deleting or changing the paid status, and
// BatchPrintRight before batch printing. Ledger printing checks no right.
const QString CorrectRight = QStringLiteral("修改删除");
const QString BatchPrintRight = QStringLiteral("批量打印");
// The two dyf values. ChangePaidStatus accepts no other status.
const QString Paid = QStringLiteral("是");
const QString Unpaid = QStringLiteral("否");

// Every list, write and print on this page goes through this one query.
TQuery& Bills() { return dbhouse->qdjcx; }

// Handlers that need bills return silently when the query is closed or empty.
bool Listed() { return Bills().Active() && !Bills().IsEmpty(); }

} // namespace

TPageBillQuery::TPageBillQuery(QWidget* parent) : QWidget(parent), ui(new Ui::TPageBillQuery)
{
    ui->setupUi(this);
    // Months 1 to 12 are offered, then no item is current and the edit text is empty, so the month
    // filter starts as any month.
    for (int month = 1; month <= 12; ++month)
        ui->ComboBox9->addItem(QString::number(month));
    ui->ComboBox9->setCurrentIndex(-1);
    ui->ComboBox9->clearEditText();
    // "所有" is the area text that FromTexts reads as no area condition.
    ui->ComboBox28->addItem(QStringLiteral("所有"));

    TResultGrid& grid = *ui->dbgrid1;
    grid.SetColumns({
        {QStringLiteral("sfxz"), QStringLiteral("选择")},
        {QStringLiteral("dyf"), QStringLiteral("是否收费")},
        {QStringLiteral("nf"), QStringLiteral("年份")},
        {QStringLiteral("yf"), QStringLiteral("月份")},
        {QStringLiteral("djh"), QStringLiteral("单据号")},
        {QStringLiteral("ssqy"), QStringLiteral("区号")},
        {QStringLiteral("yhbh"), QStringLiteral("户号")},
        {QStringLiteral("yhmc"), QStringLiteral("户名")},
        {QStringLiteral("zm1"), QStringLiteral("本次水表数")},
        {QStringLiteral("qm1"), QStringLiteral("上次水表数")},
        {QStringLiteral("cjdl1"), QStringLiteral("水表抄见数")},
        {QStringLiteral("ss1"), QStringLiteral("水损")},
        {QStringLiteral("hj1"), QStringLiteral("用水合计")},
        {QStringLiteral("dj1"), QStringLiteral("水单价")},
        {QStringLiteral("je1"), QStringLiteral("用水金额")},
        {QStringLiteral("sbzsm"), QStringLiteral("水费备注(起止时间)")},
        {QStringLiteral("zm2"), QStringLiteral("照明电表本次抄数")},
        {QStringLiteral("qm2"), QStringLiteral("照明电表上次抄数")},
        {QStringLiteral("cjdl2"), QStringLiteral("照明电表抄见数")},
        {QStringLiteral("ss2"), QStringLiteral("照明电损耗量")},
        {QStringLiteral("hj2"), QStringLiteral("照明电表合计用量")},
        {QStringLiteral("dj2"), QStringLiteral("照明电表单价")},
        {QStringLiteral("je2"), QStringLiteral("照明电表金额")},
        {QStringLiteral("dbzsm"), QStringLiteral("照明电表备注")},
        {QStringLiteral("zm3"), QStringLiteral("动力电表本次抄见")},
        {QStringLiteral("qm3"), QStringLiteral("动力电表上次抄见")},
        {QStringLiteral("cjdl3"), QStringLiteral("动力电表抄见数")},
        {QStringLiteral("ss3"), QStringLiteral("动力电表损耗")},
        {QStringLiteral("hj3"), QStringLiteral("动力电表合计用量")},
        {QStringLiteral("dj3"), QStringLiteral("动力电表单价")},
        {QStringLiteral("je3"), QStringLiteral("动力电表金额")},
        {QStringLiteral("dbzsm3"), QStringLiteral("动力电表备注")},
        {QStringLiteral("kxnr1"), QStringLiteral("款项内容1")},
        {QStringLiteral("kxje1"), QStringLiteral("款项金额1")},
        {QStringLiteral("kxlb1"), QStringLiteral("备注1")},
        {QStringLiteral("kxnr2"), QStringLiteral("款项内容2")},
        {QStringLiteral("kxje2"), QStringLiteral("款项金额2")},
        {QStringLiteral("kxlb2"), QStringLiteral("备注2")},
        {QStringLiteral("kxnr3"), QStringLiteral("款项内容3")},
        {QStringLiteral("kxje3"), QStringLiteral("款项金额3")},
        {QStringLiteral("kxlb3"), QStringLiteral("备注3")},
        {QStringLiteral("mj"), QStringLiteral("面积")},
        {QStringLiteral("dj"), QStringLiteral("物业单价")},
        {QStringLiteral("wysl"), QStringLiteral("收物业费的月份数")},
        {QStringLiteral("wyje"), QStringLiteral("物业金额")},
        {QStringLiteral("wybzsm"), QStringLiteral("物业费备注")},
        {QStringLiteral("zje"), QStringLiteral("总金额")},
        {QStringLiteral("scjy"), QStringLiteral("上次结余")},
        {QStringLiteral("ysje"), QStringLiteral("应收金额")},
        {QStringLiteral("ssje"), QStringLiteral("实收金额")},
        {QStringLiteral("bcjy"), QStringLiteral("本次结余")},
        {QStringLiteral("drq"), QStringLiteral("填单日期")},
        {QStringLiteral("skr"), QStringLiteral("收费人")},
        {QStringLiteral("sfrq"), QStringLiteral("收款日期")},
        {QStringLiteral("bzsm"), QStringLiteral("备注说明")},
    });
    // sfxz is shown as a check box. Ticking it goes through dbgrid1CellClick, which writes the
    // tick.
    grid.Model()->SetCheckFields({QStringLiteral("sfxz")});
    grid.SetSumFields({QStringLiteral("zje"), QStringLiteral("scjy"), QStringLiteral("ysje"), QStringLiteral("ssje"),
                       QStringLiteral("bcjy")});
    grid.SetFooterText(QStringLiteral("dyf"), QStringLiteral("合计："));
    grid.EnableFindDialog();
    // Every cell of a paid bill is drawn in red, the others as usual.
    grid.Model()->SetRowColour([](int row) {
        const TQuery& q = Bills();
        return q.Value(row, q.FieldIndex(QStringLiteral("dyf"))).toString() == Paid ? QColor(Qt::red) : QColor();
    });
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every tick box is as wide as the next: the first screenful of bills tells their width.
    grid.horizontalHeader()->setResizeContentsPrecision(40);

    new lanhe::TLookupButton(*ui->Edit9, *ui->BitBtn12);
    new lanhe::TLookupButton(*ui->Edit14, *ui->BitBtn20);
    new lanhe::TLookupButton(*ui->Edit19, *ui->BitBtn21);

    using lanhe::ConnectGuarded;
    ConnectGuarded(ui->BitBtn6, &QAbstractButton::clicked, this, [this] { BitBtn6Click(); });
    ConnectGuarded(ui->BitBtn44, &QAbstractButton::clicked, this, [this] { BitBtn44Click(); });
    // This reacts to toggled rather than clicked, so a check state set from code also ticks or
    // clears every listed bill.
    ConnectGuarded(ui->cbxz1, &QAbstractButton::toggled, this, [this] { cbxz1Click(); });
    ConnectGuarded(ui->BitBtn12, &QAbstractButton::clicked, this, [this] { BitBtn12Click(); });
    ConnectGuarded(ui->BitBtn20, &QAbstractButton::clicked, this, [this] { BitBtn20Click(); });
    ConnectGuarded(ui->BitBtn21, &QAbstractButton::clicked, this, [this] { BitBtn21Click(); });
    ConnectGuarded(ui->ccbb1, &QAbstractButton::clicked, this, [this] { ccbb1Click(); });
    ConnectGuarded(ui->ccbb2, &QAbstractButton::clicked, this, [this] { ccbb2Click(); });
    // The from-label names the ticked date kind however the box was ticked: entering the page
    // ticks the bill date from code.
    connect(ui->ccbb1, &QAbstractButton::toggled, ui->Label18, [this](bool on) {
        if (on)
            ui->Label18->setText(QStringLiteral("填单日期从"));
    });
    connect(ui->ccbb2, &QAbstractButton::toggled, ui->Label18, [this](bool on) {
        if (on)
            ui->Label18->setText(QStringLiteral("收费日期从"));
    });
    // The three paid-filter radios share one handler.
    for (QAbstractButton* radio : {ui->rbb1, ui->rbb2, ui->rbb3})
        ConnectGuarded(radio, &QAbstractButton::clicked, this, [this] { PaidFilterClick(); });
    ConnectGuarded(ui->BitBtn7, &QAbstractButton::clicked, this, [this] { BitBtn7Click(); });
    ConnectGuarded(ui->BitBtn10, &QAbstractButton::clicked, this, [this] { BitBtn10Click(); });
    ConnectGuarded(ui->BitBtn8, &QAbstractButton::clicked, this, [this] { BitBtn8Click(); });
    ConnectGuarded(ui->BitBtn25, &QAbstractButton::clicked, this, [this] { BitBtn25Click(); });
    // Only a click of the mouse marks the row and toggles a tick; moving by keyboard does not.
    connect(ui->dbgrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { lanhe::RunGuarded([&] { dbgrid1CellClick(index); }); });

    // The paid-status popup offers every listed bill or only the ticked ones.
    popzt.setObjectName(QStringLiteral("popzt"));
    QAction* item1 = popzt.addAction(QStringLiteral("查询出来的所有记录更改状态"));
    item1->setObjectName(QStringLiteral("MenuItem1"));
    QAction* item2 = popzt.addAction(QStringLiteral("钩选好的的记录更改状态"));
    item2->setObjectName(QStringLiteral("MenuItem2"));
    ConnectGuarded(item1, &QAction::triggered, this, [this] { MenuItem1Click(); });
    ConnectGuarded(item2, &QAction::triggered, this, [this] { MenuItem2Click(); });

    ConnectGuarded(ui->BitBtn11, &QAbstractButton::clicked, this, [this] { BitBtn11Click(); });
    ConnectGuarded(ui->BitBtn58, &QAbstractButton::clicked, this, [this] { BitBtn58Click(); });
    // Menu items as data. A null handler makes a separator, which still gets its object name.
    const struct
    {
        QMenu* menu;
        const char* name;
        const char* caption;
        void (TPageBillQuery::*handler)();
    } items[] = {
        {&pop1, "N1", "查询出来的记录批量打印", &TPageBillQuery::N1Click},
        {&pop1, "N2", "选择好的记录打印", &TPageBillQuery::N2Click},
        {&poptz, "MenuItem5", "查询出来的所有记录打印出台账", &TPageBillQuery::MenuItem5Click},
        {&poptz, "MenuItem6", "钩选好的的记录打印出台账", &TPageBillQuery::MenuItem6Click},
        {&poptz, "MenuItem3", "-", nullptr},
        {&poptz, "MenuItem4", "台账报表设计", &TPageBillQuery::MenuItem4Click},
    };
    pop1.setObjectName(QStringLiteral("pop1"));
    poptz.setObjectName(QStringLiteral("poptz"));
    for (const auto& item : items) {
        // Captions are char literals, so they are read as UTF-8. addSeparator also returns a
        // QAction, so the name applies to it too.
        QAction* action = item.handler ? item.menu->addAction(QString::fromUtf8(item.caption)) : item.menu->addSeparator();
        action->setObjectName(QLatin1String(item.name));
        if (item.handler)
            ConnectGuarded(action, &QAction::triggered, this, [this, handler = item.handler] { (this->*handler)(); });
    }
}

TPageBillQuery::~TPageBillQuery() = default;

QAbstractButton* TPageBillQuery::BitBtn9() const { return ui->BitBtn9; }

TResultGrid* TPageBillQuery::Grid() const { return ui->dbgrid1; }

void TPageBillQuery::AttachData() { ui->dbgrid1->SetQuery(&Bills()); }

void TPageBillQuery::ClearHouseholdFilter() { ui->Edit9->clear(); }

void TPageBillQuery::SetYearAndMonth(const QDate& today)
{
    ui->ComboBox8->setEditText(today.toString(QStringLiteral("yyyy")));
    // An empty month means any month.
    ui->ComboBox9->setEditText(QString());
}

void TPageBillQuery::SetDateRange(const QDate& today)
{
    // The default range runs from 720 days before today to today.
    ui->Edit14->setText(today.addDays(-720).toString(QStringLiteral("yyyy-MM-dd")));
    ui->Edit19->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
}

void TPageBillQuery::SetAreaFilterList(const QStringList& areas) { lanhe::RefillFilterComboBox(*ui->ComboBox28, areas); }

void TPageBillQuery::ResetAreaFilter() { ui->ComboBox28->setEditText(QStringLiteral("所有")); }

void TPageBillQuery::FillYearList(const QDate& today)
{
    ui->ComboBox8->clear();
    // Offers years 2020 to 2100 inclusive, 81 items. The edit text is then the current year, even
    // one outside that list.
    for (int year = 2020; year <= 2100; ++year)
        ui->ComboBox8->addItem(QString::number(year));
    ui->ComboBox8->setEditText(today.toString(QStringLiteral("yyyy")));
}

void TPageBillQuery::Entered()
{
    // Ticks the bill date when neither box is ticked, so entering the page always runs the query.
    // The toggled connections update Label18.
    if (!ui->ccbb1->isChecked() && !ui->ccbb2->isChecked())
        ui->ccbb1->setChecked(true);
    BitBtn6Click();
}

lanhe::TBillFilterTexts TPageBillQuery::FilterTexts() const
{
    lanhe::TBillFilterTexts t;
    t.household = ui->Edit9->text();
    t.year = ui->ComboBox8->currentText();
    t.month = ui->ComboBox9->currentText();
    t.area = ui->ComboBox28->currentText();
    t.dateFrom = ui->Edit14->text();
    t.dateTo = ui->Edit19->text();
    // ccbb1 wins if both are ticked. None arises only with neither ticked: BitBtn6Click refuses
    // that case, but BitBtn44Click does not, so a re-query then ignores the dates.
    t.dateKind = ui->ccbb1->isChecked()   ? lanhe::TBillDateKind::BillDate
                 : ui->ccbb2->isChecked() ? lanhe::TBillDateKind::PaymentDate
                                          : lanhe::TBillDateKind::None;
    // rbb2 keeps paid bills, rbb3 unpaid ones, and anything else keeps all.
    t.paid = ui->rbb2->isChecked()   ? lanhe::TPaidFilter::Paid
             : ui->rbb3->isChecked() ? lanhe::TPaidFilter::Unpaid
                                     : lanhe::TPaidFilter::All;
    return t;
}

void TPageBillQuery::BitBtn6Click()
{
    if (!ui->ccbb1->isChecked() && !ui->ccbb2->isChecked()) {
        lanhe::Dialogs().ShowMessage(QStringLiteral("请钩选好是按填单日期还是收费日期查询"));
        return;
    }
    // ListOrEmpty receives the query and the grid along with the step below.
    lanhe::ListOrEmpty(Bills(), {ui->dbgrid1}, [this] {
        // Every text is converted before the ticks are touched.
        const lanhe::TBillFilter filter = lanhe::TBillFilter::FromTexts(FilterTexts());
        // Clears the ticks of the filter's year, or of every bill when the year is empty, so newly
        // listed bills start unticked.
        lanhe::ClearBillTicks(filter.year);
        // The footer is hidden while the query reopens, and stays hidden if opening throws.
        ui->dbgrid1->SetFooterVisible(false);
        lanhe::OpenBills(Bills(), filter, lanhe::TBillOrder::BillNumber);
        ui->dbgrid1->SetFooterVisible(true);
    });
}

void TPageBillQuery::BitBtn44Click()
{
    lanhe::ListOrEmpty(Bills(), {ui->dbgrid1}, [this] {
        // The re-query keeps the ticks and lists by household. It does not check that a date kind
        // is ticked.
        lanhe::OpenBills(Bills(), lanhe::TBillFilter::FromTexts(FilterTexts()), lanhe::TBillOrder::Household);
    });
}

void TPageBillQuery::cbxz1Click()
{
    if (!Listed())
        return;
    // False means a listed bill changed since listing. The list is queried again either way.
    if (!lanhe::SetListedTicks(Bills(), ui->cbxz1->isChecked()))
        lanhe::Dialogs().ShowMessage(lanhe::StaleBillsMessage);
    BitBtn44Click();
}

void TPageBillQuery::dbgrid1CellClick(const QModelIndex& index)
{
    if (!Listed())
        return;
    TQuery& q = Bills();
    // The grid may be sorted, so its row is mapped to the query's row. A negative result means
    // there is no bill.
    const int row = ui->dbgrid1->Model()->SourceRow(index.row());
    if (row < 0)
        return;
    const qlonglong iid = q.Value(row, q.FieldIndex(QStringLiteral("iid"))).toLongLong();
    // Recorded for a click on any column, before checking whether this is the tick column.
    CurrentRowId = iid;
    if (ui->dbgrid1->Model()->FieldOfColumn(index.column()) != QLatin1String("sfxz"))
        return;
    const int sfxz = q.FieldIndex(QStringLiteral("sfxz"));
    // The new tick is the opposite of the listed value.
    const bool ticked = !q.Value(row, sfxz).toBool();
    // On a stale bill nothing is written; the list is shown again at this bill.
    if (!lanhe::SetBillTick(q, row, ticked)) {
        ShowListAgain();
        return;
    }
    // On success the listed value is changed in place rather than reopening, so the grid keeps its
    // order and position.
    q.SetValue(row, sfxz, ticked ? 1 : 0);
}

void TPageBillQuery::BitBtn12Click() { lanhe::LookupHousehold(*ui->Edit9, window()); }

void TPageBillQuery::BitBtn20Click() { lanhe::PickDate(*ui->Edit14, *ui->BitBtn20, ui->Edit19, window()); }

void TPageBillQuery::BitBtn21Click() { lanhe::PickDate(*ui->Edit19, *ui->BitBtn21, nullptr, window()); }

void TPageBillQuery::ccbb1Click()
{
    ui->Label18->setText(QStringLiteral("填单日期从"));
    // Keeps only one date kind ticked.
    if (ui->ccbb2->isChecked())
        ui->ccbb2->setChecked(false);
}

void TPageBillQuery::ccbb2Click()
{
    ui->Label18->setText(QStringLiteral("收费日期从"));
    if (ui->ccbb1->isChecked())
        ui->ccbb1->setChecked(false);
}

// Empties the grid, so the next query applies the new paid filter.
void TPageBillQuery::PaidFilterClick() { Bills().Close(); }

void TPageBillQuery::BitBtn7Click()
{
    if (!lanhe::HasRight(CorrectRight) || !Listed())
        return;
    // Only the current bill is checked against the database before it is loaded for correction.
    // When m_loadBill is empty, nothing is loaded.
    if (!RowsAsListed({Bills().RecNo()}))
        return;
    if (m_loadBill)
        m_loadBill(Bills());
}

void TPageBillQuery::BitBtn10Click()
{
    if (!lanhe::HasRight(CorrectRight) || !Listed())
        return;
    if (!lanhe::Dialogs().Ask(QStringLiteral("询问"), QStringLiteral("您确定要删除此条选中的记录吗？")))
        return;
    TQuery& q = Bills();
    // Deletes the current record's bill and its lines. A stale bill gives the message and the list
    // again; success reopens the list with its first bill current.
    if (!lanhe::DeleteBill(q, q.RecNo())) {
        ShowListAgain();
        return;
    }
    lanhe::ReopenBills(q);
}

void TPageBillQuery::BitBtn8Click() { lanhe::ExportListed(*ui->dbgrid1); }

void TPageBillQuery::BitBtn25Click() { popzt.popup(QCursor::pos()); }

void TPageBillQuery::MenuItem1Click() { ChangePaidStatus(false); }

void TPageBillQuery::MenuItem2Click() { ChangePaidStatus(true); }

void TPageBillQuery::ChangePaidStatus(bool tickedOnly)
{
    if (!lanhe::HasRight(CorrectRight) || !Listed())
        return;
    TQuery& q = Bills();
    // The list is shown again with the bill last clicked current, whatever happens.
    struct Refresh
    {
        TPageBillQuery& page;
        // The destructor runs on every way out: cancel, an unknown status, stale bills or an
        // exception.
        ~Refresh() { lanhe::RunGuarded([this] { page.ReopenAtLastClicked(); }); }
    } refresh{*this};
    TFormdyzt dialog(window());
    // The dialog starts from the current bill's dyf.
    dialog.ui->ComboBox1->setEditText(q.AsString(QStringLiteral("dyf")));
    if (lanhe::ExecModal(dialog) != TFormdyzt::mrYes)
        return;
    const QString status = dialog.ui->ComboBox1->currentText();
    // A typed status other than the two values is dropped without a message; the list is still
    // shown again.
    if (status != Paid && status != Unpaid)
        return;
    // The payment date is read only for a paid status, and a bad date throws before anything is
    // written. An unpaid status writes an empty sfrq.
    const std::optional<QDateTime> paidOn =
        status == Paid ? std::optional(lanhe::StrToDateTime(dialog.ui->Edit1->text())) : std::nullopt;
    // The list is shown again by the refresh above.
    if (!lanhe::SetPaidStatus(q, ListedRows(tickedOnly), status, paidOn))
        lanhe::Dialogs().ShowMessage(lanhe::StaleBillsMessage);
}

void TPageBillQuery::ReopenAtLastClicked()
{
    TQuery& q = Bills();
    lanhe::ReopenBills(q);
    // Puts the current record back on the bill last clicked with the mouse.
    q.Locate(QStringLiteral("iid"), CurrentRowId);
}

void TPageBillQuery::ShowListAgain()
{
    lanhe::Dialogs().ShowMessage(lanhe::StaleBillsMessage);
    ReopenAtLastClicked();
}

bool TPageBillQuery::RowsAsListed(const std::vector<int>& rows)
{
    // The rows are checked against the database. On failure the message is shown and the list
    // reopened.
    if (lanhe::BillsAsRead(Bills(), rows))
        return true;
    ShowListAgain();
    return false;
}

std::vector<int> TPageBillQuery::ListedRows(bool tickedOnly) const
{
    const TQuery& q = Bills();
    const TQueryModel& model = *ui->dbgrid1->Model();
    const int sfxz = q.FieldIndex(QStringLiteral("sfxz"));
    std::vector<int> rows;
    // Walks the grid's view rows in order. Example: a sorted grid showing source rows 2, 0, 1 with
    // only 0 ticked gives {2,0,1}, or {0} when tickedOnly.
    for (int view = 0; view < model.AllRowCount(); ++view) {
        const int row = model.SourceRow(view);
        if (!tickedOnly || q.Value(row, sfxz).toBool())
            rows.push_back(row);
    }
    return rows;
}

// The bill the grid lists first: after a title-click sort that is not the query's first row.
void TPageBillQuery::GoToFirstListed()
{
    Bills().SetRecNo(ui->dbgrid1->Model()->SourceRow(0));
}

void TPageBillQuery::BitBtn11Click() { pop1.popup(QCursor::pos()); }

void TPageBillQuery::N1Click() { BatchPrint(false); }

void TPageBillQuery::N2Click() { BatchPrint(true); }

void TPageBillQuery::BatchPrint(bool tickedOnly)
{
    if (!lanhe::HasRight(BatchPrintRight) || !Listed())
        return;
    // Rows come in view order, so bills print in the order the grid shows them.
    const std::vector<int> rows = ListedRows(tickedOnly);
    if (!RowsAsListed(rows))
        return;
    // The fill receives str_dwz, ss_gsmc and today's date.
    lanhe::printing::FillBatchBills(Bills(), rows,
                                    {GlobalSettings->str_dwz, GlobalSettings->ss_gsmc, QDate::currentDate()});
    GoToFirstListed();
    // The bill template file is chosen from strdydx.
    lanhe::printing::ShowPrintPreview(*m_report, lanhe::printing::TPrintTable::Bills,
                                      lanhe::printing::BillTemplateFile(GlobalSettings->strdydx), window());
}

void TPageBillQuery::BitBtn58Click() { poptz.popup(QCursor::pos()); }

void TPageBillQuery::MenuItem5Click() { LedgerPrint(false); }

void TPageBillQuery::MenuItem6Click() { LedgerPrint(true); }

void TPageBillQuery::LedgerPrint(bool tickedOnly)
{
    // Ledger printing needs no right, only a non-empty list.
    if (!Listed())
        return;
    const std::vector<int> rows = ListedRows(tickedOnly);
    if (!RowsAsListed(rows))
        return;
    lanhe::printing::FillLedger(Bills(), rows, QDate::currentDate());
    GoToFirstListed();
    lanhe::printing::ShowPrintPreview(*m_report, lanhe::printing::TPrintTable::Ledger,
                                      lanhe::printing::LedgerTemplateFile, window());
}

void TPageBillQuery::MenuItem4Click()
{
    // Opens the ledger template in the designer through the same m_report used for the previews.
    lanhe::report::DesignTemplate(*m_report, lanhe::printing::LedgerTemplateFile, window());
}
