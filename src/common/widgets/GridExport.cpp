/*
 * Two grid exports. ExportDataGridToXls copies a dataset's rows into a TXlsTable and hands it to
 * ExportXlsTable with hooks for the wait cursor and event handling. ExportGridToFile builds a
 * TExportTable of the grid's shown columns whose rows are read on demand from the query's fetched
 * data, asks for the file and format, checks limits and overwriting, and writes with
 * WriteExportFile. Any exception from that path is reported in a dialog.
 */
#include "common/widgets/GridExport.h"

#include "common/Dialogs.h"
#include "common/widgets/ResultGrid.h"
#include "data/dbware.h"

#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <array>
#include <exception>

namespace lanhe {

// Hidden columns are included so table indexes follow the grid: grid column c is table column c-1.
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
    // An inactive or empty dataset exports nothing and shows no message.
    if (!dataset.Active() || dataset.IsEmpty())
        return;
    TXlsExportHooks hooks;
    hooks.busy = [&dataset](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            return;
        }
        // The dataset goes back to its first record before the cursor is restored.
        dataset.First();
        QApplication::restoreOverrideCursor();
    };
    // Pending events are handled after each row, so the window keeps responding during a long
    // export.
    hooks.progress = [](int, int) { QCoreApplication::processEvents(); };
    // The whole table is copied before the save dialog opens, so a cancelled export has already
    // read every cell.
    ExportXlsTable(XlsTableFromQuery(dataset, GridXlsColumns(grid)), hooks);
}

} // namespace lanhe

namespace lanhe {
namespace {

// The extension for each file type of the dialog by its 1-based number: 1 gives xls, 5 rtf; the
// same number minus one is the TExportFormat.
const std::array<QString, 5> GridExportExtensions = {
    QStringLiteral("xls"), QStringLiteral("txt"), QStringLiteral("csv"), QStringLiteral("htm"), QStringLiteral("rtf"),
};

// The hourglass while the file is written; the normal cursor again however the writing ends.
struct TBusyCursor
{
    TBusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

void ExportGridGuarded(const TResultGrid& grid)
{
    const TExportTable table = GridExportTable(grid);
    // No rows is reported, unlike the XLS path, which stays silent.
    if (table.rowCount == 0) {
        Dialogs().Inform(QStringLiteral("提示"), QStringLiteral("没有可导出的数据"), TMessageIcon::Information);
        return;
    }
    int type = 1;
    const QString folder = ExportFolder();
    QString fileName = Dialogs().SaveFileName(QString(), folder, GridExportFilters, type);
    // A blank name or a type outside 1..5 cancels silently.
    if (fileName.trimmed().isEmpty() || type < 1 || type > int(GridExportExtensions.size()))
        return;
    const auto format = static_cast<TExportFormat>(type - 1);
    // For example "report" with type 3 becomes "report.csv" in the dialog's folder; "REPORT.CSV"
    // is kept as typed.
    fileName = WithExtension(ExportFilePath(fileName, folder), GridExportExtensions[type - 1]);
    // Limits depend on the format, so they are checked only once the type is known.
    if (const QString limit = ExportLimitError(format, table); !limit.isEmpty()) {
        Dialogs().Inform(QStringLiteral("错误"), limit, TMessageIcon::Error);
        return;
    }
    // An existing file is replaced only after the operator confirms.
    if (QFileInfo::exists(fileName)
        && !Dialogs().Confirm(QStringLiteral("提示"), QStringLiteral("文件名已存在，是否覆盖   "),
                              TMessageIcon::Information))
        return;
    QString error;
    {
        // The scope ends before any dialog, so the normal cursor is back for the message, and the
        // destructor restores it even when WriteExportFile throws.
        const TBusyCursor busy;
        error = WriteExportFile(fileName, format, table);
    }
    if (!error.isEmpty()) {
        Dialogs().Inform(QStringLiteral("错误"), error, TMessageIcon::Error);
        return;
    }
    RememberExportFolder(fileName);
    Dialogs().Inform(QStringLiteral("提示"), QStringLiteral("导出成功  "), TMessageIcon::Information);
    Dialogs().OpenFolder(QFileInfo(fileName).absolutePath() + QLatin1Char('/'));
}

// A cell as the query fetched it, read in place: reading it as a value would make one for every
// cell of the grid and keep it with the query.
TExportCell FetchedCell(const TQuery& query, const TQuery::TFetchedRow& cells, int row, int column)
{
    // column is the query's field index, not the grid column.
    const TQuery::TFetched fetched = cells[column];
    TExportCell cell;
    switch (fetched.kind) {
    // A Null leaves the cell as constructed.
    case TQuery::TFetched::Kind::Null:
        break;
    case TQuery::TFetched::Kind::Integer:
        cell.kind = TExportCell::TKind::Whole;
        cell.whole = fetched.integer;
        break;
    case TQuery::TFetched::Kind::Real:
        cell.kind = TExportCell::TKind::Real;
        cell.real = fetched.real;
        break;
    case TQuery::TFetched::Kind::Text:
        return TExportCell::Utf8(fetched.text);
    case TQuery::TFetched::Kind::ByValue:
        // Only these cells go through query.Value.
        return TExportCell::Of(query.Value(row, column));   // already held: read or changed before
    }
    return cell;
}

} // namespace

TExportTable GridExportTable(const TResultGrid& grid)
{
    TExportTable table;
    const TQueryModel& model = *grid.Model();
    const TQuery* query = grid.Query();
    // With no active query the table keeps its titles empty and no row function.
    if (!query || !query->Active())
        return table;
    // Only shown columns: cell c of a row is the c-th shown column, and the footer follows the
    // same order.
    const std::vector<int> gridColumns = grid.ShownDataColumns();
    std::vector<int> fields;
    for (int c : gridColumns) {
        table.titles << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A negative index leaves that cell as the caller passed it.
        fields.push_back(query->FieldIndex(model.FieldOfColumn(c)));
    }
    // Row numbers are grid rows; each is mapped to the query's row through SourceRow.
    table.rowCount = model.AllRowCount();
    // The model is captured by reference, so the table must not outlive the grid.
    table.row = [query, &model, fields](int row, TExportCell* cells) {
        const int source = model.SourceRow(row);
        const TQuery::TFetchedRow fetched = query->FetchedRow(source);
        for (size_t c = 0; c < fields.size(); ++c)
            if (fields[c] >= 0)
                cells[c] = FetchedCell(*query, fetched, source, fields[c]);
    };
    if (grid.FooterShown())
        for (int c : gridColumns)
            table.footer.push_back(grid.FooterValue(c));
    return table;
}

QString WithExtension(const QString& fileName, const QString& extension)
{
    const QString ending = QLatin1Char('.') + extension;
    // Case-insensitive: "a.XLS" is kept, while "a.xlsx" with "xls" becomes "a.xlsx.xls".
    return fileName.endsWith(ending, Qt::CaseInsensitive) ? fileName : fileName + ending;
}

void ExportGridToFile(const TResultGrid& grid)
{
    // Errors from building or writing the table end in a message instead of leaving the caller.
    try {
        ExportGridGuarded(grid);
    } catch (const std::exception& e) {
        Dialogs().Inform(QStringLiteral("错误"), QString::fromUtf8(e.what()), TMessageIcon::Error);
    } catch (...) {
        // Anything thrown that is not a std::exception has no text of its own.
        Dialogs().Inform(QStringLiteral("错误"), QStringLiteral("Unknown error"), TMessageIcon::Error);
    }
}

} // namespace lanhe
