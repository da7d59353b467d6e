#pragma once
#include <QByteArrayView>
#include <QVariant>

#include <deque>
#include <string>
#include <vector>

struct sqlite3_stmt;

// A fetched number or text as it came from the database, without making a QVariant of it, for
// reading thousands of cells; a blob, and a value read or set before, only as a QVariant.
struct TFetchedValue
{
    enum class Kind { Null, Integer, Real, Text, ByValue };
    Kind kind = Kind::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArrayView text;   // UTF-8, valid until the rows are fetched again
};

// The rows of a result, fetched all at once. A number is kept in place and a text as UTF-8 in
// one block; a value read, a blob or a value set afterwards is held as a QVariant, which stays
// where it is until the rows are fetched again. A result of thousands of rows is then a few
// blocks instead of a heap object per text, quick to fetch and to let go; only the cells read
// become QVariants.
class TFetchedRows
{
public:
    void Clear();
    // The statement's current row; `columns` cells.
    void Append(sqlite3_stmt* statement, int columns);
    int RowCount() const { return m_rows; }

    // Integers as qlonglong, reals as double, texts as QString, blobs as QByteArray, Null as an
    // invalid QVariant; held until the rows are fetched again.
    const QVariant& Value(int row, int column) const;
    TFetchedValue Fetched(int row, int column) const
    {
        return Holds(row, column) ? Read(Cell(row, column), m_text.data()) : TFetchedValue();
    }
    void Set(int row, int column, const QVariant& value);

private:
    struct TCell;

public:
    // A row's cells in place, the row found once and each cell read inline: for reading every
    // cell of thousands of rows. A column outside the result reads as a Null.
    class TRow
    {
    public:
        TFetchedValue operator[](int column) const
        {
            return column >= 0 && column < m_columns ? Read(m_cells[column], m_text) : TFetchedValue();
        }

    private:
        friend class TFetchedRows;
        const TCell* m_cells = nullptr;
        const char* m_text = nullptr;
        int m_columns = 0;
    };
    // An empty row (every column a Null) for a row outside the result.
    TRow Row(int row) const
    {
        TRow cells;
        if (row >= 0 && row < m_rows) {
            cells.m_cells = &Cell(row, 0);
            cells.m_text = m_text.data();
            cells.m_columns = m_columns;
        }
        return cells;
    }

private:
    struct TCell
    {
        enum class Kind : quint8 { Null, Integer, Real, Text, Held };
        Kind kind = Kind::Null;
        quint32 size = 0;      // bytes of a text
        union {
            qint64 integer;
            double real;
            size_t at;         // a text's offset in m_text, or the index in m_held
        };
    };
    mutable std::vector<TCell> m_cells;    // row after row, m_columns cells a row
    std::string m_text;
    mutable std::deque<QVariant> m_held;   // a deque: a value handed out stays where it is
    int m_columns = 0;
    int m_rows = 0;

    static TFetchedValue Read(const TCell& cell, const char* text)
    {
        using Kind = TFetchedValue::Kind;
        TFetchedValue fetched;
        switch (cell.kind) {
        case TCell::Kind::Null:
            break;
        case TCell::Kind::Integer:
            fetched.kind = Kind::Integer;
            fetched.integer = cell.integer;
            break;
        case TCell::Kind::Real:
            fetched.kind = Kind::Real;
            fetched.real = cell.real;
            break;
        case TCell::Kind::Text:
            fetched.kind = Kind::Text;
            fetched.text = QByteArrayView(text + cell.at, cell.size);
            break;
        case TCell::Kind::Held:
            fetched.kind = Kind::ByValue;
            break;
        }
        return fetched;
    }
    bool Holds(int row, int column) const { return row >= 0 && row < m_rows && column >= 0 && column < m_columns; }
    TCell& Cell(int row, int column) const { return m_cells[size_t(row) * size_t(m_columns) + size_t(column)]; }
};
