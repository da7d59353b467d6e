#pragma once
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The files a query grid is exported to: an Excel workbook (BIFF8 in a compound file), tab-
// separated text, comma-separated values, an HTML table and an RTF table. Each holds the title
// line, every row in the order given and the footer line.
namespace lanhe {

// One cell of a table as an export reads it, in place: nothing (a Null), a whole number, a real,
// a text as the database holds it (UTF-8), a text held as a string, or a value of any other type
// (written as its display text, or as a number when it is one).
struct TExportCell
{
    enum class TKind : quint8 { Null, Whole, Real, Utf8, Text, Value };
    TKind kind = TKind::Null;
    quint32 size = 0;   // bytes of a UTF-8 text
    union {
        qint64 whole = 0;
        double real;
        const char* utf8;
        const QString* text;
        const QVariant* value;
    };

    // The value where it is held, which stays there until the file is written; an invalid one is
    // a Null.
    static TExportCell Of(const QVariant& value);
    static TExportCell Utf8(QByteArrayView text)
    {
        TExportCell cell;
        cell.kind = TKind::Utf8;
        cell.size = quint32(text.size());
        cell.utf8 = text.data();
        return cell;
    }
};

struct TExportTable
{
    QStringList titles;                              // one per exported column
    int rowCount = 0;
    // The cells of a row where the grid or the query holds them (a year of bills is over a
    // million cells): a column's into `cells[column]`, which is a Null until set. Called on
    // worker threads, several at once for different rows, while the exporting thread waits: it
    // only reads, and what the cells point to stays where it is, unchanged, until the file is
    // written.
    std::function<void(int row, TExportCell* cells)> row;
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
