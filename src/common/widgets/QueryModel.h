#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QString>
#include <vector>

#include "data/dbware.h"

// One shown column of a result grid: the query's field and its title.
struct TGridColumn
{
    QString field;
    QString title;
};

// The rows of a TQuery as a table, read-only. Column 0 is the serial number of the shown row
// (1, 2, ...); the others are the chosen fields, or every field of the query when none was chosen.
// Rows can be sorted for display; the query's own row order and row numbers stay as they are,
// and SourceRow/ViewRow translate between the two.
class TQueryModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TQueryModel(QObject* parent = nullptr);

    void SetQuery(TQuery* query);        // follows its dataChanged; nullptr shows nothing
    TQuery* Query() const { return m_query; }

    void SetColumns(std::vector<TGridColumn> columns);
    const std::vector<TGridColumn>& Columns() const { return m_columns; }
    QString FieldOfColumn(int column) const;    // "" for the serial column
    int ColumnOfField(const QString& field) const; // -1 when not shown

    // Sum over every row of the query of a shown field read as a number (Null counts 0).
    double Sum(const QString& field) const;

    int SourceRow(int viewRow) const;    // -1 when out of range
    int ViewRow(int sourceRow) const;    // -1 when out of range

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    // Display text of a query value: dates "yyyy-MM-dd", numbers without trailing zeros.
    static QString DisplayText(const QVariant& value);

private:
    void Reload();
    int QueryColumn(int column) const;   // query column of a shown column; -1 for none

    QPointer<TQuery> m_query;
    std::vector<TGridColumn> m_columns;
    std::vector<int> m_queryColumns;      // per shown data column
    std::vector<int> m_order;             // view row -> query row
    std::vector<int> m_position;          // query row -> view row
};

