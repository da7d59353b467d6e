/*
 * Prints a result grid. GridPrintTable copies the shown columns' titles, every row's display texts
 * and a non-blank footer. LayoutGridPrint measures these to fit the columns to the page width and
 * to split the rows into pages. PaintGridPages draws on each page the title, an optional rule, the
 * column titles and that page's rows, and adds the footer on the last page. PrintGridPreview ties
 * these together in a print preview dialog that repaints whenever it asks, measuring and painting
 * on the same device so that widths match the drawn text.
 */
#include "common/widgets/GridPrint.h"

#include "common/widgets/Modal.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace lanhe {
namespace {

// Room around a cell's text and under the page header, in points.
constexpr double CellPaddingPt = 3;
constexpr double HeaderGapPt = 6;

// Converts points to device units by the vertical logical DPI; for example, 3 pt at 600 dpi is 25
// units.
double Points(double pt, const QPaintDevice& device) { return pt * device.logicalDpiY() / 72.0; }

QFont Scaled(QFont font, double scale)
{
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

} // namespace

TGridPrintTable GridPrintTable(const TResultGrid& grid)
{
    TGridPrintTable table;
    const TQueryModel& model = *grid.Model();
    const std::vector<int> columns = grid.ShownDataColumns();
    for (int c : columns)
        table.titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Rows are taken up to AllRowCount, so rows the view has not been handed yet are printed too.
    for (int r = 0; r < model.AllRowCount(); ++r) {
        QStringList& cells = table.rows.emplace_back();
        for (int c : columns)
            cells << model.RowData(r, c, Qt::DisplayRole).toString();
    }
    if (grid.FooterShown()) {
        for (int c : columns)
            table.footer << grid.FooterText(c);
        // A footer whose every cell is blank counts as none, so no empty row is reserved or drawn.
        if (std::all_of(table.footer.cbegin(), table.footer.cend(), [](const QString& t) { return t.isEmpty(); }))
            table.footer.clear();
    }
    return table;
}

QFont GridPrintTitleFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                      QStringLiteral("Noto Serif CJK SC")});
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

TGridPrintLayout LayoutGridPrint(const TGridPrintTable& table, const QFont& cellFont, const QFont& titleFont,
                                 QPaintDevice& device, double pageWidth, double pageHeight)
{
    TGridPrintLayout layout;
    const QFontMetricsF cells(cellFont, &device);
    const double padding = Points(CellPaddingPt, device);
    std::vector<double> natural;
    // Each column's natural width is its widest text among title, rows and footer, plus padding on
    // both sides. value(c) gives an empty text for a short row.
    for (int c = 0; c < table.titles.size(); ++c) {
        double width = cells.horizontalAdvance(table.titles[c]);
        for (const QStringList& row : table.rows)
            width = std::max(width, cells.horizontalAdvance(row.value(c)));
        width = std::max(width, cells.horizontalAdvance(table.footer.value(c)));
        natural.push_back(width + 2 * padding);
    }
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    // The columns are scaled to exactly the page width, but the font only ever shrinks. Natural
    // widths totalling 2000 on a 1500-wide page give fit 0.75 and fontScale 0.75; a total of 1000
    // gives fit 1.5 but fontScale 1. An empty table keeps fit at 1.
    const double fit = total > 0 ? pageWidth / total : 1;
    layout.fontScale = std::min(1.0, fit);
    for (double width : natural)
        layout.columnWidths.push_back(width * fit);

    layout.headerHeight = QFontMetricsF(titleFont, &device).height() + Points(HeaderGapPt, device);
    layout.rowHeight = (cells.height() + 2 * padding) * layout.fontScale;
    // The room left after the header also loses one row, kept for the column titles. Each page
    // holds at least one row, even when the page is too short.
    const double room = pageHeight - layout.headerHeight - layout.rowHeight;
    const int perPage = std::max(1, static_cast<int>(std::floor(room / layout.rowHeight)));
    const int rowCount = static_cast<int>(table.rows.size());
    // The footer takes the place of one more row.
    const int lines = rowCount + (table.footer.isEmpty() ? 0 : 1);
    // The condition first == 0 keeps one page when there is nothing to print. For 25 rows, a
    // footer and 10 rows per page, this gives (0,10), (10,10) and (20,5), with the footer after
    // row 24.
    for (int first = 0; first < lines || first == 0; first += perPage)
        layout.pages.emplace_back(first, std::max(0, std::min(perPage, rowCount - first)));
    // A footer alone on the last page takes the row before it along, where a page holds two lines.
    if (perPage > 1 && layout.pages.size() > 1 && layout.pages.back().second == 0) {
        // For 20 rows, a footer and 10 rows per page, the pages are first (0,10), (10,10) and
        // (20,0). Here they become (0,10), (10,9) and (19,1).
        --layout.pages[layout.pages.size() - 2].second;
        layout.pages.back() = {rowCount - 1, 1};
    }
    return layout;
}

void PaintGridPages(QPagedPaintDevice& device, const QString& title, TGridHeaderLine headerLine,
                    const TGridPrintTable& table, const QFont& cellFont)
{
    // The page is the printable area in pixels at the device's horizontal DPI, and each page after
    // the first starts with the device's newPage.
    PaintGridPages(device, device.pageLayout().paintRectPixels(device.logicalDpiX()).size(),
                   [&device] { device.newPage(); }, title, headerLine, table, cellFont);
}

void PaintGridPages(QPaintDevice& device, const QSizeF& page, const std::function<void()>& newPage,
                    const QString& title, TGridHeaderLine headerLine, const TGridPrintTable& table,
                    const QFont& cellFont)
{
    const QFont titleFont = GridPrintTitleFont();
    const TGridPrintLayout layout = LayoutGridPrint(table, cellFont, titleFont, device, page.width(), page.height());
    // The font and padding shrink by the same fontScale as the row height, so the text keeps
    // fitting its rows.
    const QFont font = Scaled(cellFont, layout.fontScale);
    const double padding = Points(CellPaddingPt, device) * layout.fontScale;

    QPainter painter(&device);
    const auto drawRow = [&](double y, const QStringList& texts, Qt::Alignment alignment) {
        // Cells run from x 0 to the right, each framed, with its text inset by the padding. A row
        // with fewer texts than columns leaves the later cells empty.
        double x = 0;
        for (size_t c = 0; c < layout.columnWidths.size(); ++c) {
            const QRectF cell(x, y, layout.columnWidths[c], layout.rowHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(padding, 0, -padding, 0), Qt::AlignVCenter | alignment,
                             texts.value(static_cast<int>(c)));
            x += layout.columnWidths[c];
        }
    };
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        if (p > 0)
            newPage();
        painter.setFont(titleFont);
        painter.drawText(QRectF(0, 0, page.width(), layout.headerHeight), Qt::AlignCenter, title);
        const double lineY = layout.headerHeight - 2;
        if (headerLine != TGridHeaderLine::None)
            painter.drawLine(QPointF(0, lineY), QPointF(page.width(), lineY));
        if (headerLine == TGridHeaderLine::Double)
            painter.drawLine(QPointF(0, lineY - 3), QPointF(page.width(), lineY - 3));

        painter.setFont(font);
        // The column titles repeat at the top of every page, right under the header.
        double y = layout.headerHeight;
        drawRow(y, table.titles, Qt::AlignHCenter);
        const auto [first, count] = layout.pages[p];
        for (int r = first; r < first + count; ++r) {
            y += layout.rowHeight;
            drawRow(y, table.rows[r], Qt::AlignLeft);
        }
        // Here y is the last row drawn, or the title row on a page without rows, so the footer
        // follows directly in the line the layout kept for it.
        if (p + 1 == layout.pages.size() && !table.footer.isEmpty())
            drawRow(y + layout.rowHeight, table.footer, Qt::AlignLeft);
    }
}

void PrintGridPreview(const TResultGrid& grid, QWidget* owner, const QString& title, TGridHeaderLine headerLine,
                      const QString& orientation)
{
    const TQuery* dataset = grid.Query();
    // A missing, closed or empty dataset returns before any printer or dialog is made.
    if (!dataset || !dataset->Active() || dataset->IsEmpty())
        return;
    // The table and font are taken once here, so every paintRequested paints the same rows.
    const TGridPrintTable table = GridPrintTable(grid);
    const QFont cellFont = grid.font();

    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(orientation == QStringLiteral("s") ? QPageLayout::Portrait : QPageLayout::Landscape);
    QPrintPreviewDialog preview(&printer, owner);
    preview.setWindowTitle(title);
    // The handler captures locals by reference. It runs only inside ExecModal, while they still
    // exist.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        PaintGridPages(*target, title, headerLine, table, cellFont);
    });
    ExecModal(preview);
}

} // namespace lanhe
