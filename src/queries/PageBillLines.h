#pragma once
#include <QWidget>
#include <memory>

class QAbstractButton;
namespace Ui { class TPageBillLines; }

// Page "单据明细查询": bill-line query.
class TPageBillLines : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBillLines(QWidget* parent = nullptr);
    ~TPageBillLines() override;

    // Button the main window handles.
    QAbstractButton* BitBtn35() const;   // 退出

private:
    const std::unique_ptr<Ui::TPageBillLines> ui;
};
