#pragma once
#include <QWidget>
#include <memory>

namespace Ui { class TAreaGroup; }

// The estate areas ("区号设置"): an area typed in ejzssqy is saved, the current row of DBGrid10
// (over qjzqy) deleted. Every list that offers the areas lives on other pages; the main window
// refreshes them when told.
class TAreaGroup : public QWidget
{
    Q_OBJECT
public:
    explicit TAreaGroup(QWidget* parent = nullptr);
    ~TAreaGroup() override;

    // Shows qjzqy in the grid (the data module comes after the windows).
    void AttachData();
    // On entering the page: the area list read again.
    void Entered();

    void BitBtn52Click();   // 保存
    void BitBtn53Click();   // 删除

    const std::unique_ptr<Ui::TAreaGroup> ui;

signals:
    // An area was added: every area list is filled again, the filters start over at "所有".
    void areaAdded();
    // An area was deleted: the area fields are filled again; the filters only go back to "所有".
    void areaDeleted();
};
