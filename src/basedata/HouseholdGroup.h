#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QModelIndex;
namespace Ui { class THouseholdGroup; }

// The household register of the base-data page ("户主名设置"): the fields of a new household,
// the list DBGrid2 over qhz, and its actions. The list's current row is the household acted on.
class THouseholdGroup : public QWidget
{
    Q_OBJECT
public:
    explicit THouseholdGroup(QWidget* parent = nullptr);
    ~THouseholdGroup() override;

    // Shows qhz in the list (the data module comes after the windows).
    void AttachData();
    // On entering the page: the next free sequence number, the full list.
    void Entered();
    // The areas offered by the area field; its text is emptied.
    void SetAreaList(const QStringList& areas);

    void BitBtn14Click();   // 保存: add a household
    void BitBtn33Click();   // 修改
    void BitBtn48Click();   // 所有记录
    void BitBtn47Click();   // 查询户主
    void BitBtn49Click();   // 批量修改电单价
    void BitBtn51Click();   // 打印列表
    void BitBtn26Click();   // 导出
    void DBGrid2CellClick(const QModelIndex& index);

    const std::unique_ptr<Ui::THouseholdGroup> ui;

private:
    void ShowNextSeqNo();
    // Runs the action, then shows the next free sequence number, also when the action fails.
    void ThenShowNextSeqNo(const std::function<void()>& action);
    void ClearNewHousehold();
};
