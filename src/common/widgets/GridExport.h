#pragma once
#include "common/XlsExport.h"

#include <vector>

class TQuery;
class TResultGrid;

namespace lanhe {

// The grid's columns as an export sees them: every data column (the serial column left out),
// hidden ones too, each with its title and field.
std::vector<TXlsGridColumn> GridXlsColumns(const TResultGrid& grid);

// Exports every row of the grid's dataset to an Excel 2.1 file the operator names: titles in
// row 0, one file column per grid column (a hidden column stays empty). Shows the hourglass and
// lets pending window messages through while writing, puts the dataset back on its first record,
// then says "数据导出完毕！" and shows the file's folder. A closed or empty dataset, or a
// cancelled file dialog, exports nothing and says nothing.
void ExportDataGridToXls(TQuery& dataset, const TResultGrid& grid);
// The import window's duplicate list is a result grid too, so its export is the same.
inline void ExportDBGridToXls(TQuery& dataset, const TResultGrid& grid) { ExportDataGridToXls(dataset, grid); }

} // namespace lanhe
