/*
 * Builds an export table from a query's fetched rows: one table column per grid column, each
 * matched once to a query field index, then every row read cell by cell through that match. An
 * inactive query gives the titles and no rows; a column whose field index is negative gets no
 * cells (nullopt), which WriteXlsTable skips.
 */
#include "common/XlsExport.h"

#include "common/NumberType.h"
#include "data/dbware.h"

namespace lanhe {
namespace {

// A Null of a number column is the number 0; of any other column an empty text.
QVariant NullCell(QMetaType type)
{
    // A default value of the field's type is kept only when IsNumberType accepts it; otherwise an
    // invalid variant, which WriteCell turns into an empty label.
    const QVariant zero(type);
    return IsNumberType(zero) ? zero : QVariant();
}

} // namespace

TXlsTable XlsTableFromQuery(const TQuery& query, const std::vector<TXlsGridColumn>& columns)
{
    TXlsTable table;
    std::vector<int> fields;
    for (const TXlsGridColumn& column : columns) {
        table.columns.push_back({column.title, column.visible});
        // Looked up once per column so the row loop does no name lookups; -1 marks a column
        // without cells.
        fields.push_back(query.Active() ? query.FieldIndex(column.field) : -1);
    }
    const int rowCount = query.Active() ? query.RecordCount() : 0;
    table.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        std::vector<TXlsCell>& cells = table.rows.emplace_back();
        cells.reserve(fields.size());
        for (int field : fields) {
            if (field < 0) {
                cells.emplace_back();
                continue;
            }
            const QVariant value = query.Value(r, field);
            // An invalid value is a Null.
            cells.emplace_back(value.isValid() ? value : NullCell(query.FieldType(field)));
        }
    }
    return table;
}

} // namespace lanhe
