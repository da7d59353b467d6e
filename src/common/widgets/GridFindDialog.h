#pragma once
#include "common/widgets/GridFind.h"

#include <QDialog>
#include <memory>

namespace Ui { class TGridFindDialog; }
class TResultGrid;

// The grids' own find dialog: "查找下一个" makes the next matching row of the grid current and
// leaves the dialog open for the next; "关闭" ends it. Opened by Ctrl+F or the grid's menu.
class TGridFindDialog : public QDialog
{
    Q_OBJECT
public:
    // Starts from the last search made in this grid.
    TGridFindDialog(TResultGrid& grid, const TGridFind& last, QWidget* parent = nullptr);
    ~TGridFindDialog() override;

    TGridFind Request() const;

private:
    const std::unique_ptr<Ui::TGridFindDialog> ui;
    TResultGrid& m_grid;
};
