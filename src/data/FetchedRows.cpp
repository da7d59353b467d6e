/*
 * Keeps a whole result in three stores. Append reads each column of the statement's current row
 * into a fixed-size cell: a number stays in the cell, text bytes go into one string, a blob goes
 * into the deque. Value turns a cell into a QVariant on its first read and repoints the cell at
 * it, so later reads and Set reuse that QVariant. Clear empties all three stores before the next
 * fetch.
 */
#include "data/FetchedRows.h"

#include <QString>

#include <sqlite3.h>

void TFetchedRows::Clear()
{
    m_cells = {};
    m_text = {};
    // An empty deque still holds a block of its own; a write closes its query many times a save.
    if (!m_held.empty())
        m_held = {};
    m_columns = 0;
    m_rows = 0;
}

void TFetchedRows::Append(sqlite3_stmt* statement, int columns)
{
    m_columns = columns;
    for (int c = 0; c < columns; ++c) {
        TCell& cell = m_cells.emplace_back();
        // SQLite has five storage types, so the default branch is SQLITE_TEXT.
        switch (sqlite3_column_type(statement, c)) {
        case SQLITE_INTEGER:
            cell.kind = TCell::Kind::Integer;
            cell.integer = sqlite3_column_int64(statement, c);
            break;
        case SQLITE_FLOAT:
            cell.kind = TCell::Kind::Real;
            cell.real = sqlite3_column_double(statement, c);
            break;
        // The cell stays as emplace_back made it, of kind Null.
        case SQLITE_NULL:
            break;
        case SQLITE_BLOB: {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
            cell.kind = TCell::Kind::Held;
            cell.at = m_held.size();
            m_held.emplace_back(QByteArray(bytes, sqlite3_column_bytes(statement, c)));
            break;
        }
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            cell.kind = TCell::Kind::Text;
            // The byte count is taken after sqlite3_column_text, so it counts the UTF-8 form just
            // produced. Texts "ab" then "cde" get offsets 0 and 2 with sizes 2 and 3.
            cell.size = static_cast<quint32>(sqlite3_column_bytes(statement, c));
            cell.at = m_text.size();
            m_text.append(text, cell.size);
            break;
        }
        }
    }
    ++m_rows;
}

const QVariant& TFetchedRows::Value(int row, int column) const
{
    static const QVariant null;
    if (!Holds(row, column))
        return null;
    // Value is const yet changes the cell, through the mutable m_cells and m_held. Appending to a
    // deque leaves QVariants handed out earlier where they are.
    TCell& cell = Cell(row, column);
    switch (cell.kind) {
    case TCell::Kind::Null:
        return null;
    case TCell::Kind::Held:
        return m_held[cell.at];
    case TCell::Kind::Integer:
        m_held.emplace_back(qlonglong(cell.integer));
        break;
    case TCell::Kind::Real:
        m_held.emplace_back(cell.real);
        break;
    case TCell::Kind::Text:
        m_held.emplace_back(QString::fromUtf8(m_text.data() + cell.at, cell.size));
        break;
    }
    cell.kind = TCell::Kind::Held;
    cell.at = m_held.size() - 1;
    return m_held.back();
}

void TFetchedRows::Set(int row, int column, const QVariant& value)
{
    if (!Holds(row, column))
        return;
    TCell& cell = Cell(row, column);
    // A Null drops the cell to kind Null; a QVariant it held before stays in m_held until Clear.
    if (value.isNull()) {
        cell.kind = TCell::Kind::Null;
    } else if (cell.kind == TCell::Kind::Held) {
        m_held[cell.at] = value;
    } else {
        cell.kind = TCell::Kind::Held;
        cell.at = m_held.size();
        m_held.push_back(value);
    }
}
