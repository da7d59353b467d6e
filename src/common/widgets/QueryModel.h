#pragma once
#include <QAbstractTableModel>
#include <QHash>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "common/DisplayText.h"
#include "data/dbware.h"

class TTextWidths;

// One shown column of a result grid: the query's field and its title.
struct TGridColumn
{
    QString field;
    QString title;
};

// The rows of a TQuery as a table, read-only. Column 0 is the serial number of the shown row
// (1, 2, ...); the others are the chosen fields, or every field of the query when none was chosen.
// Rows can be sorted for display; the query's own row order and row numbers stay as they are,
// and SourceRow/ViewRow translate between the two. The view is handed the rows a batch at a
// time as it scrolls (canFetchMore/fetchMore), so a long result is not laid out at once.
class TQueryModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TQueryModel(QObject* parent = nullptr);

    void SetQuery(TQuery* query);        // follows its dataChanged; nullptr shows nothing
    TQuery* Query() const { return m_query; }

    void SetColumns(std::vector<TGridColumn> columns);
    // Yes/no fields shown as a check box instead of a text.
    void SetCheckFields(const QStringList& fields);
    // The text colour of every cell of a row, from the query row; an invalid colour draws as usual.
    void SetRowColour(std::function<QColor(int queryRow)> colour) { m_rowColour = std::move(colour); }
    const std::vector<TGridColumn>& Columns() const { return m_columns; }
    QString FieldOfColumn(int column) const;    // "" for the serial column
    int ColumnOfField(const QString& field) const; // -1 when not shown

    // Sum over every row of the query of a shown field read as a number (Null counts 0). Kept
    // until the rows are fetched again or one of them changes: the footer is painted often, and
    // a column of a long result read row by row is a cache miss a row.
    double Sum(const QString& field) const;

    int SourceRow(int viewRow) const;    // -1 when out of range
    int ViewRow(int sourceRow) const;    // -1 when out of range
    // Every row of the result, also those not handed to the view yet.
    int AllRowCount() const { return int(m_order.size()); }
    // What data() gives for a shown row, for any row of the result.
    QVariant RowData(int viewRow, int column, int role) const;
    // The width in widths' font of the text a cell shows, for any row of the result; -1 for a
    // cell with no text (a tick box). Quicker than measuring RowData's text: a fetched number
    // or text is measured where it lies.
    int TextWidth(int viewRow, int column, TTextWidths& widths) const;
    // Hands the view every row up to this one (a current row far down the result).
    void ShowUpTo(int viewRow);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Display text of a query value: dates "yyyy-MM-dd", numbers without trailing zeros.
    static QString DisplayText(const QVariant& value);

private:
    // The text a cell shows, a fetched number as its characters and a fetched text as its
    // UTF-8 bytes, without a QString of their own.
    struct TShown
    {
        enum class Kind { None, Chars, Utf8, Text };
        Kind kind = Kind::None;
        char chars[lanhe::NumberChars];
        qsizetype size = 0;
        QByteArrayView utf8;
        QString text;
    };
    void Shown(int viewRow, int column, TShown& shown) const;
    void Reload();
    void RowChanged(int sourceRow);
    bool IsCheckColumn(int column) const;
    int QueryColumn(int column) const;   // query column of a shown column; -1 for none

    QPointer<TQuery> m_query;
    std::vector<TGridColumn> m_columns;
    QStringList m_checkFields;
    std::function<QColor(int)> m_rowColour;
    int m_shown = 0;                      // rows handed to the view so far
    std::vector<int> m_queryColumns;      // per shown data column
    std::vector<bool> m_checkColumns;     // per shown data column: shown as a check box
    std::vector<int> m_order;             // view row -> query row
    std::vector<int> m_position;          // query row -> view row
    mutable QHash<int, double> m_sums;    // by query column, as Sum found them
};

