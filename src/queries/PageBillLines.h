#pragma once
#include <QWidget>
#include <memory>

class QAbstractButton;
namespace Ui { class TPageBillLines; }

// Page "单据明细查询": the bill lines of x_djmxb by household number, period, area, date range,
// charge, remark and paid status, in dbgrid7 with the sum of the amounts; printed or exported.
class TPageBillLines : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBillLines(QWidget* parent = nullptr);
    ~TPageBillLines() override;

    // The grid follows qmx of the data module, which exists only after the main window.
    void AttachData();
    // Entering the page runs the query.
    void Entered() { BitBtn32Click(); }

    // Button the main window handles.
    QAbstractButton* BitBtn35() const;   // 退出

    void BitBtn32Click();   // 查询
    void BitBtn34Click();   // 导出Excel
    void BitBtn54Click();   // 打印列表
    void BitBtn38Click();   // >>> household lookup
    void BitBtn36Click();   // >>> from-date
    void BitBtn37Click();   // >>> to-date
    void ccbb3Click();      // 按填单日期查询
    void ccbb4Click();      // 按收费日期查询
    void rrbb1Click();      // 所有数据
    void rrbb2Click();      // 已收费数据
    void rrbb3Click();      // 未收费数据

private:
    void ListBillLines();   // the bill lines of the filter
    const std::unique_ptr<Ui::TPageBillLines> ui;
};
