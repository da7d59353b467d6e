#pragma once
#include "common/TableFiles.h"
#include "common/XlsExport.h"

#include <QStringList>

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
// then says "数据导出完毕！" and shows the file's folder. An existing file is replaced without a
// question. A closed or empty dataset, or a
// cancelled file dialog, exports nothing and says nothing.
void ExportDataGridToXls(TQuery& dataset, const TResultGrid& grid);
// The import window's duplicate list is a result grid too, so its export is the same.
inline void ExportDBGridToXls(TQuery& dataset, const TResultGrid& grid) { ExportDataGridToXls(dataset, grid); }

// The five file types of the query grids' export, in the order of TExportFormat.
inline const QStringList GridExportFilters = {
    QStringLiteral("Excel 文档 (*.xls)"), QStringLiteral("Text files (*.txt)"),
    QStringLiteral("Comma separated values (*.csv)"), QStringLiteral("HTML file (*.htm)"),
    QStringLiteral("Word 文档 (*.rtf)"),
};

// What the export files of a grid hold: its shown data columns (the serial column left out), its
// rows in the order shown (a sort by a title click included) and its footer when it shows one.
TExportTable GridExportTable(const TResultGrid& grid);

// The name with "." and the extension added unless it already ends with them (any case).
QString WithExtension(const QString& fileName, const QString& extension);

// The query grids' export: the operator names the file and picks its type; an existing file is
// replaced only after OK to "文件名已存在，是否覆盖   "; the file is written under the hourglass,
// then "导出成功  " and the file's folder in the desktop's file manager. Any failure is shown
// under the title "错误" and writes no file. A cancelled dialog, a blank name or Cancel at the
// question does nothing. An empty grid gives "没有可导出的数据".
void ExportGridToFile(const TResultGrid& grid);

} // namespace lanhe
