#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The files a query grid is exported to: an Excel workbook (BIFF8 in a compound file), tab-
// separated text, comma-separated values, an HTML table and an RTF table. Each holds the title
// line, every row in the order given and the footer line.
namespace lanhe {

struct TExportTable
{
    QStringList titles;                              // one per exported column
    int rowCount = 0;
    // The cells of a row where the grid holds them, read in place (a year of bills is over a
    // million cells): a column's into `cells[column]`; one left unset, nullptr or an invalid
    // value is a Null. Called on the exporting thread only; the values it hands out are read on
    // other threads too, so they stay where they are, unchanged, until the file is written.
    std::function<void(int row, const QVariant** cells)> row;
    // Per column: a text ("合计："), a number (a sum) or nothing; empty when there is no footer.
    std::vector<QVariant> footer;
};

enum class TExportFormat { Xls, Text, Csv, Html, Rtf };

// A workbook sheet holds rows 0..65535 and columns 0..255.
inline constexpr int Biff8MaxRows = 65536;
inline constexpr int Biff8MaxColumns = 256;

// Why the table does not fit a file of the format ("" when it does).
QString ExportLimitError(TExportFormat format, const TExportTable& table);

// Writes the file, replacing one of that name only when everything was written. Text files are
// UTF-8 with a byte-order mark. Returns "" on success, else the message for the user.
QString WriteExportFile(const QString& fileName, TExportFormat format, const TExportTable& table);

} // namespace lanhe
