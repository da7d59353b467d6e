#pragma once
#include <QWidget>
#include <memory>

class QAbstractButton;
namespace Ui { class TPageHelp; }

// Page "在线帮助": fee-item names and remarks, the options, and the backup, clearing and
// support dialogs. Each option is written to the INI file as soon as it is changed or saved.
class TPageHelp : public QWidget
{
    Q_OBJECT
public:
    explicit TPageHelp(QWidget* parent = nullptr);
    ~TPageHelp() override;

    // Connects the grids to the data module's queries (the data module comes after the windows).
    void AttachData();
    // On entering the page: fee-item names and remarks read again, the options shown.
    void Entered();
    void LoadOptions();

    void BitBtn50Click();   // 保存 of the collector lock (administrator only)
    void cbxsdChange();     // money decimals
    void BitBtn46Click();   // 保存 of the report title
    void cbssClick();       // water loss from the household's loss ratio

    // Buttons the main window handles.
    QAbstractButton* SpeedButton36() const;  // 数据备份
    QAbstractButton* BitBtn13() const;       // 清除年度数据
    QAbstractButton* SpeedButton1() const;   // 在线帮助

private:
    const std::unique_ptr<Ui::TPageHelp> ui;
};
