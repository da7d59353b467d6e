#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TPageFeeSummary; }

// Page "住户费用汇总表": the bills of x_dfdjb totalled per area, household number and name, for
// the paid or the unpaid bills, written into x_tjlsb and shown from there: receivable and
// received in dbgrid3 (paid), the receivable as "未收金额" in DBGrid9 (unpaid).
class TPageFeeSummary : public QWidget
{
    Q_OBJECT
public:
    explicit TPageFeeSummary(QWidget* parent = nullptr);
    ~TPageFeeSummary() override;

    // The grids follow qtj of the data module, which exists only after the main window.
    void AttachData();

    void BitBtn22Click();   // 查询
    void BitBtn24Click();   // 导出Excel
    void rhz2Click();       // 已收费数据
    void rhz3Click();       // 未收费数据

private:
    void Summarise();   // the summary of the filter, written into x_tjlsb and shown
    const std::unique_ptr<Ui::TPageFeeSummary> ui;
};
