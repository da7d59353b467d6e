#include "common/XlsExport.h"

#include "data/dbware.h"

namespace lanhe {

TXlsTable XlsTableFromQuery(const TQuery& query, const std::vector<TXlsGridColumn>& columns)
{
    TXlsTable table;
    std::vector<int> fields;
    for (const TXlsGridColumn& column : columns) {
        table.columns.push_back({column.title, column.visible});
        fields.push_back(query.Active() ? query.FieldIndex(column.field) : -1);
    }
    const int rowCount = query.Active() ? query.RecordCount() : 0;
    table.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        std::vector<TXlsCell>& cells = table.rows.emplace_back();
        cells.reserve(fields.size());
        for (int field : fields)
            cells.push_back(field < 0 ? TXlsCell() : TXlsCell(query.Value(r, field)));
    }
    return table;
}

} // namespace lanhe
