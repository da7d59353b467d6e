#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QWidget;
class TResultGrid;

namespace lanhe {

// The line under the page header of a grid print.
enum class TGridHeaderLine { None, Single, Double };

// What a grid print shows: the titles of the shown data columns, their cell texts row by row in
// the order the grid shows them, and under the last row the grid's sum footer (its totals and
// texts, column by column; empty when the grid shows no footer).
struct TGridPrintTable
{
    QStringList titles;
    std::vector<QStringList> rows;
    QStringList footer;
};
TGridPrintTable GridPrintTable(const TResultGrid& grid);

// The title of a printed list: a Song face, 12 points, bold.
QFont GridPrintTitleFont();

// Where the grid goes on the pages of a device whose printable area is pageWidth x pageHeight
// device units: the columns fill the page width (the grid's font shrinks by fontScale when its
// columns are wider than the page), and each page holds the rows of one range under the page
// header and the column titles. The footer follows the rows on the last page, which keeps room
// for it and at least one row.
struct TGridPrintLayout
{
    double fontScale = 1;
    std::vector<double> columnWidths;
    double headerHeight = 0;   // page header: the title and its line
    double rowHeight = 0;      // the title row and every data row
    std::vector<std::pair<int, int>> pages;   // first row and row count of each page
};
TGridPrintLayout LayoutGridPrint(const TGridPrintTable& table, const QFont& cellFont, const QFont& titleFont,
                                 QPaintDevice& device, double pageWidth, double pageHeight);

// Paints every page of the grid print on the device (a printer or a PDF writer).
void PaintGridPages(QPagedPaintDevice& device, const QString& title, TGridHeaderLine headerLine,
                    const TGridPrintTable& table, const QFont& cellFont);
// The same on any device with pages of the given size in device units; newPage starts each page
// after the first.
void PaintGridPages(QPaintDevice& device, const QSizeF& page, const std::function<void()>& newPage,
                    const QString& title, TGridHeaderLine headerLine, const TGridPrintTable& table,
                    const QFont& cellFont);

// A modal print preview of the grid, from which the operator prints or which he closes. Portrait
// when orientation is "s", landscape for any other text. A grid whose dataset is closed or has no
// rows shows nothing. The preview is shown through lanhe::ExecModal.
void PrintGridPreview(const TResultGrid& grid, QWidget* owner, const QString& title, TGridHeaderLine headerLine,
                      const QString& orientation);

} // namespace lanhe
