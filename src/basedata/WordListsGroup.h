#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TWordListsGroup; }

// The fee-item names (Edit48, DBGrid5 over qkxnrsz) and the remark words (Edit49, DBGrid6 over
// qkxlb) that the bill entry page offers; each "删除" removes its grid's current row.
class TWordListsGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TWordListsGroup(QWidget* parent = nullptr);
    ~TWordListsGroup() override;

    // Shows the queries in the grids (the data module comes after the windows).
    void AttachData();
    // On entering the page: both lists read again.
    void Entered();

    void BitBtn28Click();   // 保存 a fee-item name
    void BitBtn29Click();   // 删除 a fee-item name
    void BitBtn30Click();   // 保存 a remark word
    void BitBtn31Click();   // 删除 a remark word

    const std::unique_ptr<Ui::TWordListsGroup> ui;
};
