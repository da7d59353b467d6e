#include "common/widgets/GridExport.h"

#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include <QApplication>
#include <QCursor>

namespace lanhe {

std::vector<TXlsGridColumn> GridXlsColumns(const TResultGrid& grid)
{
    std::vector<TXlsGridColumn> columns;
    const TQueryModel& model = *grid.Model();
    // Grid column 0 is the serial number of the row.
    for (int c = 1; c < model.columnCount(); ++c)
        columns.push_back({model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                           model.FieldOfColumn(c), !grid.isColumnHidden(c)});
    return columns;
}

void ExportDataGridToXls(TQuery& dataset, const TResultGrid& grid)
{
    if (!dataset.Active() || dataset.IsEmpty())
        return;
    TXlsExportHooks hooks;
    hooks.busy = [&dataset](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            return;
        }
        dataset.First();
        QApplication::restoreOverrideCursor();
    };
    hooks.progress = [](int, int) { QCoreApplication::processEvents(); };
    ExportXlsTable(XlsTableFromQuery(dataset, GridXlsColumns(grid)), hooks);
}

} // namespace lanhe
