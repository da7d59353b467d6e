#pragma once
#include <QWidget>
#include <memory>

class QAbstractButton;
namespace Ui { class TPageBillEntry; }

// Page "单据录入": bill entry and the fee calculation.
class TPageBillEntry : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBillEntry(QWidget* parent = nullptr);
    ~TPageBillEntry() override;

    // Buttons the main window handles.
    QAbstractButton* BitBtn5() const;    // 退出
    QAbstractButton* BitBtn59() const;   // 批量导入交费记录

private:
    const std::unique_ptr<Ui::TPageBillEntry> ui;
};
