#pragma once
#include <QWidget>
#include <memory>

class QAbstractButton;
class TOptionsGroup;
namespace Ui { class TPageHelp; }

// Page "在线帮助": fee-item names and remarks, the options, and the backup, clearing and
// support dialogs.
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

    TOptionsGroup* Options() const;

    // Buttons the main window handles.
    QAbstractButton* SpeedButton36() const;  // 数据备份
    QAbstractButton* BitBtn13() const;       // 清除年度数据
    QAbstractButton* SpeedButton1() const;   // 在线帮助

private:
    const std::unique_ptr<Ui::TPageHelp> ui;
};
