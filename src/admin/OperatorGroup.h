#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TOperatorGroup; }

// The operator group of the base-data page: adds, deletes and changes operators, their
// passwords and rights. Its grid DBGrid4 shows qzg; the grid's current row is the operator acted on.
class TOperatorGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TOperatorGroup(QWidget* parent = nullptr);
    ~TOperatorGroup() override;

    // Shows qzg in the grid (the data module comes after the windows).
    void AttachData();

    // The print-layout choice sits inside this group, under the operator grid.
    void AddPrintLayoutGroup(QWidget* group);

    // Fills the grid as the page does on entry (no order).
    void ShowOperators();

    void SpeedButton17Click();   // 保存: add an operator
    void SpeedButton18Click();   // 删除
    void SpeedButton25Click();   // 密码修改
    void SpeedButton3Click();    // 权限信息及修改

    const std::unique_ptr<Ui::TOperatorGroup> ui;

private:
    bool OperatorSelected() const;
    void ClearNewOperator();
};
