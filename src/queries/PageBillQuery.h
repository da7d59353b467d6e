#pragma once
#include <QWidget>
#include <memory>

class QAbstractButton;
namespace Ui { class TPageBillQuery; }

// Page "单据查询": bill query and its actions.
class TPageBillQuery : public QWidget
{
    Q_OBJECT
public:
    explicit TPageBillQuery(QWidget* parent = nullptr);
    ~TPageBillQuery() override;

    // Button the main window handles.
    QAbstractButton* BitBtn9() const;   // 退出

private:
    const std::unique_ptr<Ui::TPageBillQuery> ui;
};
