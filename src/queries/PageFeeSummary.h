#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TPageFeeSummary; }

// Page "住户费用汇总表": household fee summary.
class TPageFeeSummary : public QWidget
{
    Q_OBJECT
public:
    explicit TPageFeeSummary(QWidget* parent = nullptr);
    ~TPageFeeSummary() override;

private:
    const std::unique_ptr<Ui::TPageFeeSummary> ui;
};
