#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TOptionsGroup; }

// The options of the program: collector lock, money decimals, report title and the water loss
// from the household's loss ratio. Each option is written to the INI file as soon as it is
// changed or saved.
class TOptionsGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TOptionsGroup(QWidget* parent = nullptr);
    ~TOptionsGroup() override;

    void LoadOptions();

    void BitBtn50Click();   // 保存 of the collector lock (administrator only)
    void cbxsdChange();     // money decimals
    void BitBtn46Click();   // 保存 of the report title
    void cbssClick();       // water loss from the household's loss ratio

private:
    const std::unique_ptr<Ui::TOptionsGroup> ui;
};
