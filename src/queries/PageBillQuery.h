#pragma once
#include <QDate>
#include <QMenu>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QModelIndex;
class TQuery;
class TResultGrid;
namespace Ui { class TPageBillQuery; }
namespace lanhe { struct TBillFilterTexts; }
namespace lanhe::report { class TReport; }

// Page "单据查询": finds stored bills by household, period, area, date range and paid status,
// lists them with their sums, and is where the listed bills are ticked, corrected, deleted,
// marked paid or unpaid, and printed in a batch or as a ledger. The list is dbhouse->qdjcx.
class TPageBillQuery : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBillQuery(QWidget* parent = nullptr);
    ~TPageBillQuery() override;

    // Button the main window handles.
    QAbstractButton* BitBtn9() const;   // 退出
    TResultGrid* Grid() const;          // dbgrid1

    // 修改 hands the listed bill to the bill entry page through this (the main window shows it).
    void SetCorrection(std::function<void(const TQuery& bill)> loadBill) { m_loadBill = std::move(loadBill); }

    // The main window's report component, for the batch and ledger previews.
    void SetReport(lanhe::report::TReport* report) { m_report = report; }

    // Preparation after the login, in the main window's order.
    void AttachData();
    void ClearHouseholdFilter();
    void SetYearAndMonth(const QDate& today);       // the current year, any month
    void SetDateRange(const QDate& today);          // today minus 720 days to today
    void SetAreaFilterList(const QStringList& areas);   // "所有" and the areas, "所有" chosen
    void ResetAreaFilter();                         // back to "所有", the list kept
    void FillYearList(const QDate& today);          // 2020 to 2100, the current year shown
    // On entering the page: a date kind ticked, then the query.
    void Entered();

    void BitBtn6Click();    // 查询
    void BitBtn44Click();   // the re-query after 选择
    void cbxz1Click();      // 选择: tick or untick every listed bill
    void dbgrid1CellClick(const QModelIndex& index);
    void BitBtn12Click();   // >>> household lookup
    void BitBtn20Click();   // >>> from-date
    void BitBtn21Click();   // >>> to-date
    void ccbb1Click();
    void ccbb2Click();
    void PaidFilterClick(); // rbb1, rbb2, rbb3
    void BitBtn7Click();    // 修改
    void BitBtn10Click();   // 删除
    void BitBtn8Click();    // 导出Excel
    void BitBtn25Click();   // 更改收费状态: menu popzt
    void MenuItem1Click();  // every listed bill changes its paid status
    void MenuItem2Click();  // the ticked bills change their paid status

    void BitBtn11Click();   // 批量打印: menu pop1
    void N1Click();         // every listed bill printed
    void N2Click();         // the ticked bills printed
    void BitBtn58Click();   // 打印台账: menu poptz
    void MenuItem5Click();  // ledger of every listed bill
    void MenuItem6Click();  // ledger of the ticked bills
    void MenuItem4Click();  // 台账报表设计

    QMenu popzt{this};
    QMenu pop1{this};
    QMenu poptz{this};

private:
    lanhe::TBillFilterTexts FilterTexts() const;
    void ChangePaidStatus(bool tickedOnly);
    // Rows of the result in the grid's order (a sort by a title click included), ticked ones only
    // when asked.
    std::vector<int> ListedRows(bool tickedOnly) const;
    void GoToFirstListed();
    void BatchPrint(bool tickedOnly);
    void LedgerPrint(bool tickedOnly);
    // The list again with its statement, the bill last clicked current when it is still listed.
    void ReopenAtLastClicked();
    // A listed bill was changed by another counter: the operator is told and the list shown again.
    void ShowListAgain();
    // Whether the bills of these rows are as listed; otherwise ShowListAgain.
    bool RowsAsListed(const std::vector<int>& rows);

    const std::unique_ptr<Ui::TPageBillQuery> ui;
    std::function<void(const TQuery&)> m_loadBill;
    lanhe::report::TReport* m_report = nullptr;
};
