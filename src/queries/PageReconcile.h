#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TPageReconcile; }

// Page "已收费对帐查询": the paid bills of x_dfdjb whose payment date lies in a range, of one
// area or all, in DBGrid8 with the sum of the received amounts, to reconcile the collected money.
class TPageReconcile : public QWidget
{
    Q_OBJECT
public:
    explicit TPageReconcile(QWidget* parent = nullptr);
    ~TPageReconcile() override;

    // The grid follows qdz of the data module, which exists only after the main window.
    void AttachData();

    void BitBtn42Click();   // 查询
    void BitBtn43Click();   // 导出Excel
    void BitBtn40Click();   // >>> from-date
    void BitBtn41Click();   // >>> to-date

private:
    void ListPayments();   // the paid bills of the date range
    const std::unique_ptr<Ui::TPageReconcile> ui;
};
