#pragma once
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

class TQuery;

// Export of a table (a grid's columns and its dataset's rows) to an Excel 2.1 file.
namespace lanhe {

struct TXlsColumn
{
    QString title;
    bool visible = true;
};

// One value per column. The value's type picks the cell: integers, doubles, and text for the
// rest. No value (nullopt) is a field that could not be read: no cell.
using TXlsCell = std::optional<QVariant>;

struct TXlsTable
{
    std::vector<TXlsColumn> columns;            // hidden ones too: file columns keep grid indexes
    std::vector<std::vector<TXlsCell>> rows;
};

// Called after each data row with the rows written so far and the row count.
using TXlsProgress = std::function<void(int rowsWritten, int rowCount)>;

// Why the table cannot go into an Excel 2.1 file (too many rows or columns); empty when it can.
QString XlsTableLimitError(const TXlsTable& table);

// Titles in row 0, data from row 1; the file exists only if everything was written.
// Returns an empty text on success, else the message for the user.
QString WriteXlsTable(const QString& fileName, const TXlsTable& table, const TXlsProgress& progress = {});

// What the window lends to an export: the hourglass while writing (true on, false off) and a
// chance to let pending window messages through as the rows go out.
struct TXlsExportHooks
{
    std::function<void(bool busy)> busy;
    TXlsProgress progress;
};

// The user's export: asks for the file, writes it, reports the outcome and shows its folder.
// A name without an extension gets ".xls"; a file of that name is replaced without a question.
// An empty table exports nothing and says nothing.
void ExportXlsTable(const TXlsTable& table, const TXlsExportHooks& hooks = {});

// The folder an export's save dialog opens in: the one the operator last saved an export in
// during this run, else the user's documents folder, else the home folder.
QString ExportFolder();
// The file an export writes for the name its dialog gave: a name typed alone (without a folder)
// goes into the folder the dialog opened in.
QString ExportFilePath(const QString& chosen, const QString& folder);
// The folder of a file just exported, where the next export's dialog opens.
void RememberExportFolder(const QString& file);

// A grid column as the grid describes it: the dataset field it shows.
struct TXlsGridColumn
{
    QString title;
    QString field;
    bool visible = true;
};

// The table of a grid over a query: every fetched row, one cell per grid column; a column whose
// field the query lacks gets its title but no cells. A Null of a number column is the number 0,
// of any other column an empty text.
TXlsTable XlsTableFromQuery(const TQuery& query, const std::vector<TXlsGridColumn>& columns);

} // namespace lanhe
