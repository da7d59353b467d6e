#pragma once
#include <QDialog>
#include <memory>

namespace Ui { class TFormdcyh; }

// The household picker, shown when a household search finds several households. It lists the
// households the caller left in dbhouse->qdcyh, lets the operator narrow them by text and estate
// area, and leaves the chosen household as the current row of qdcyh, which stays open:
//
//     TFormdcyh picker(this);
//     if (lanhe::ExecModal(picker) == TFormdcyh::mrYes)
//         ... read yhbh, yhmc, sdj ... from dbhouse->qdcyh ...
class TFormdcyh : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrYes = 6;   // 确定: the current row of qdcyh is the household
    static constexpr int mrNo = 7;    // 取消 (or Escape): nothing chosen

    explicit TFormdcyh(QWidget* parent = nullptr);
    ~TFormdcyh() override;

    void FormShow();
    void BitBtn3Click();                // 查询
    void Edit1Change();
    void cbssqyChange();
    void DBGrid1DblClick();
    // Enter chooses the current row; true when the key was Enter and so is used up.
    bool DBGrid1KeyPress(int key);

    void reject() override;

    const std::unique_ptr<Ui::TFormdcyh> ui;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseCurrentRow();
};
