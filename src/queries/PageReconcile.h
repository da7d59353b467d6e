#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TPageReconcile; }

// Page "已收费对帐查询": reconciliation of collected fees.
class TPageReconcile : public QWidget
{
    Q_OBJECT
public:
    explicit TPageReconcile(QWidget* parent = nullptr);
    ~TPageReconcile() override;

private:
    const std::unique_ptr<Ui::TPageReconcile> ui;
};
