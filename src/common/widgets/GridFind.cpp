/*
 * Searches a query model's rows for the first cell whose display text matches a find request. Rows
 * are walked up or down within a range clamped to the model, and within each row the columns are
 * tried in the order given.
 */
#include "common/widgets/GridFind.h"

#include "common/widgets/QueryModel.h"

#include <algorithm>

TGridCell FindGridCell(const TQueryModel& model, const std::vector<int>& columns, const TGridFind& find, int from,
                       int to)
{
    // An empty search text matches nothing, so the caller gets row -1 rather than the first cell.
    if (find.text.isEmpty())
        return {};
    const Qt::CaseSensitivity cs = find.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto matchIn = [&](int row) -> TGridCell {
        for (const int column : columns) {
            const QVariant shown = model.RowData(row, column, Qt::DisplayRole);
            // Cells with no display value, such as tick boxes, are skipped rather than compared as
            // empty text.
            if (!shown.isValid())
                continue;
            const QString text = shown.toString();
            if (find.wholeCell ? text.compare(find.text, cs) == 0 : text.contains(find.text, cs))
                return {row, column};
        }
        return {};
    };
    // Both ends of the range are clamped to 0..last. With 10 rows, a downward search from 8 to 20
    // visits rows 8 and 9, and an upward one from 20 to 8 visits 9, then 8. An empty model gives
    // last -1, so no row is visited.
    const int last = model.AllRowCount() - 1;
    if (find.down) {
        for (int row = std::max(from, 0); row <= std::min(to, last); ++row)
            if (const TGridCell cell = matchIn(row); cell.row >= 0)
                return cell;
    } else {
        for (int row = std::min(from, last); row >= std::max(to, 0); --row)
            if (const TGridCell cell = matchIn(row); cell.row >= 0)
                return cell;
    }
    return {};
}
