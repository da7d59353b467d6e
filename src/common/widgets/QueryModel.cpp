/*
 * Presents the rows of a TQuery to a view as a read-only table, with a serial-number column in
 * front of the data columns. Reload rebuilds every derived table inside one model reset: the query
 * column for each shown column, the check-box flags, the view-to-query row order and its inverse.
 * SetQuery, SetColumns, SetCheckFields and the query's dataChanged all go through Reload. sort
 * reorders only m_order and m_position, so query row numbers never move, while canFetchMore,
 * fetchMore and ShowUpTo grow m_shown to hand rows over in batches. Cell text comes from Shown,
 * which both data() and TextWidth use, so what is measured is what is drawn.
 */
#include "common/widgets/QueryModel.h"

#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "common/widgets/TextWidths.h"
#include "data/dbware.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace {
// Rows handed to the view at a time: a screenful or two.
constexpr int FetchBatch = 256;
} // namespace

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryModel::SetQuery(TQuery* query)
{
    // Every connection from the old query to this model is dropped first, so a replaced query can
    // no longer reload or repaint it; Reload then runs even for nullptr, leaving the model empty.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query) {
        // A whole new result rebuilds everything, while a single changed row only repaints that
        // row.
        connect(m_query, &TQuery::dataChanged, this, &TQueryModel::Reload);
        connect(m_query, &TQuery::rowChanged, this, &TQueryModel::RowChanged);
    }
    Reload();
}

void TQueryModel::SetCheckFields(const QStringList& fields)
{
    m_checkFields = fields;
    // Check flags are worked out in Reload, so a new list needs a full rebuild.
    Reload();
}

bool TQueryModel::IsCheckColumn(int column) const
{
    // Shown column c sits at index c - 1 of the per-data-column tables; the serial column 0 gives
    // -1 and is never a check column.
    const int i = column - 1;
    return i >= 0 && i < int(m_checkColumns.size()) && m_checkColumns[i];
}

void TQueryModel::RowChanged(int sourceRow)
{
    // Any changed value can change a column total, so every kept sum is dropped. The row is
    // repainted only when the view already has it; a row past m_shown is read fresh when it is
    // handed over.
    m_sums.clear();
    const int row = ViewRow(sourceRow);
    if (row >= 0 && row < m_shown)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool TQueryModel::canFetchMore(const QModelIndex& parent) const
{
    // Only the invisible root has rows, and there are more while fewer are shown than the result
    // holds.
    return !parent.isValid() && m_shown < int(m_order.size());
}

void TQueryModel::fetchMore(const QModelIndex& parent)
{
    // Adds at most FetchBatch rows: with 1000 rows and 256 shown, ShowUpTo(511) hands over rows
    // 256 to 511.
    if (canFetchMore(parent))
        ShowUpTo(std::min(m_shown + FetchBatch, int(m_order.size())) - 1);
}

void TQueryModel::ShowUpTo(int viewRow)
{
    // Clamped to the last row of the result, and nothing happens if that row is already shown.
    // With 300 rows and 256 shown, ShowUpTo(500) inserts rows 256 to 299 and m_shown becomes 300.
    const int last = std::min(viewRow, int(m_order.size()) - 1);
    if (last < m_shown)
        return;
    // beginInsertRows must be told the old count as the first new row, so m_shown changes only
    // between begin and end.
    beginInsertRows({}, m_shown, last);
    m_shown = last + 1;
    endInsertRows();
}

void TQueryModel::SetColumns(std::vector<TGridColumn> columns)
{
    m_columns = std::move(columns);
    Reload();
}

void TQueryModel::Reload()
{
    // All derived tables are cleared and rebuilt inside one reset, so the view never reads
    // half-built tables.
    beginResetModel();
    m_sums.clear();
    m_queryColumns.clear();
    m_checkColumns.clear();
    m_order.clear();
    m_position.clear();
    m_shown = 0;
    if (m_query && m_query->Active()) {
        // Without chosen columns, each query field is shown in query order. With chosen columns,
        // each field name is looked up, and a name the query lacks maps to -1, which gives an
        // empty column.
        if (m_columns.empty()) {
            for (int c = 0; c < m_query->FieldCount(); ++c)
                m_queryColumns.push_back(c);
        } else {
            for (const auto& col : m_columns)
                m_queryColumns.push_back(m_query->FieldIndex(col.field));
        }
        // Starts unsorted: view row i is query row i, in both directions.
        m_order.resize(m_query->RecordCount());
        std::iota(m_order.begin(), m_order.end(), 0);
        m_position = m_order;
        // The first batch is handed over at once. For example, 100 rows are all shown, while 10000
        // rows start with 256.
        m_shown = std::min(FetchBatch, int(m_order.size()));
    } else {
        // With no active query the chosen columns still appear, as titles over no rows, each
        // mapped to no field.
        m_queryColumns.assign(m_columns.size(), -1);
    }
    // Looked up once here rather than for every cell drawn or measured.
    for (int c = 1; c <= int(m_queryColumns.size()); ++c)
        m_checkColumns.push_back(m_checkFields.contains(FieldOfColumn(c), Qt::CaseInsensitive));
    endResetModel();
}

int TQueryModel::QueryColumn(int column) const
{
    const int i = column - 1;
    // Gives -1 for the serial column, for columns out of range and for chosen fields the query
    // lacks.
    return i >= 0 && i < int(m_queryColumns.size()) ? m_queryColumns[i] : -1;
}

QString TQueryModel::FieldOfColumn(int column) const
{
    const int i = column - 1;
    if (i < 0)
        return {};
    // Names come from the chosen columns when there are any, otherwise from the query, so a chosen
    // column answers even when its field is missing from the query.
    if (!m_columns.empty())
        return i < int(m_columns.size()) ? m_columns[i].field : QString();
    return m_query && i < m_query->FieldCount() ? m_query->FieldName(i) : QString();
}

int TQueryModel::ColumnOfField(const QString& field) const
{
    // Starting at 1 keeps the serial column, whose name is empty, from matching; among equal names
    // the leftmost column wins.
    for (int c = 1; c < columnCount(); ++c)
        if (FieldOfColumn(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

double TQueryModel::Sum(const QString& field) const
{
    if (!m_query || !m_query->Active())
        return 0;
    // Totals are keyed by query column, not shown column, so two shown columns of one field share
    // a sum. With no active query or an unknown field the result is 0 and nothing is kept.
    const int c = m_query->FieldIndex(field);
    if (c < 0)
        return 0;
    if (const auto kept = m_sums.constFind(c); kept != m_sums.constEnd())
        return *kept;
    double sum = 0;
    // Every record of the result counts, not only the rows handed to the view.
    for (int r = 0; r < m_query->RecordCount(); ++r) {
        // Fetched numbers are added where they lie, each bill's amount without a QVariant.
        const TQuery::TFetched fetched = m_query->Fetched(r, c);
        switch (fetched.kind) {
        case TQuery::TFetched::Kind::Null:
            break;
        case TQuery::TFetched::Kind::Integer:
            sum += double(fetched.integer);
            break;
        case TQuery::TFetched::Kind::Real:
            sum += fetched.real;
            break;
        case TQuery::TFetched::Kind::Text:
        case TQuery::TFetched::Kind::ByValue:
            sum += m_query->Value(r, c).toDouble();
            break;
        }
    }
    m_sums.insert(c, sum);
    return sum;
}

int TQueryModel::SourceRow(int viewRow) const
{
    // Out-of-range rows give -1, which callers treat as no row.
    return viewRow >= 0 && viewRow < int(m_order.size()) ? m_order[viewRow] : -1;
}

int TQueryModel::ViewRow(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(m_position.size()) ? m_position[sourceRow] : -1;
}

int TQueryModel::rowCount(const QModelIndex& parent) const
{
    // The view sees only the rows handed over so far; AllRowCount gives the whole result.
    return parent.isValid() ? 0 : m_shown;
}

int TQueryModel::columnCount(const QModelIndex& parent) const
{
    // One more than the data columns, for the serial number.
    return parent.isValid() ? 0 : 1 + int(m_queryColumns.size());
}

QString TQueryModel::DisplayText(const QVariant& value) { return lanhe::DisplayText(value); }

QVariant TQueryModel::data(const QModelIndex& index, int role) const
{
    // Valid indexes go through RowData, which also serves rows the view has not been given.
    return index.isValid() ? RowData(index.row(), index.column(), role) : QVariant();
}

void TQueryModel::Shown(int viewRow, int column, TShown& shown) const
{
    using Kind = TShown::Kind;
    using Fetched = TQuery::TFetched::Kind;
    // Kind stays None when there is no query, the row is outside the result, the column maps to no
    // field or is a check column, or the value is a bool. These are all cells that draw no text.
    shown.kind = Kind::None;
    if (!m_query || viewRow < 0 || viewRow >= AllRowCount())
        return;
    // Runs a writer into shown.chars and takes the length from the end pointer it returns. For
    // example, view row 41 writes "42" with size 2.
    const auto chars = [&shown](auto write) {
        shown.kind = Kind::Chars;
        shown.size = write(shown.chars) - shown.chars;
    };
    // The serial number of the row, as the view writes it.
    if (column == 0)
        return chars([viewRow](char* out) { return std::to_chars(out, out + lanhe::NumberChars, viewRow + 1).ptr; });
    const int qc = QueryColumn(column);
    if (qc < 0 || IsCheckColumn(column))
        return;
    const int row = SourceRow(viewRow);
    // Fetched reads the cell in its stored form, so numbers and texts need no QVariant.
    const TQuery::TFetched fetched = m_query->Fetched(row, qc);
    switch (fetched.kind) {
    case Fetched::Null:
        shown.kind = Kind::Text;
        shown.text.clear();
        return;
    case Fetched::Integer:
        return chars([&](char* out) { return std::to_chars(out, out + lanhe::NumberChars, fetched.integer).ptr; });
    case Fetched::Real:
        return chars([&](char* out) { return lanhe::WriteNumberChars(out, fetched.real); });
    case Fetched::Text:
        shown.kind = Kind::Utf8;
        // A QByteArrayView does not own its bytes, so the callers convert or measure it straight
        // away.
        shown.utf8 = fetched.text;
        return;
    case Fetched::ByValue:
        break;
    }
    // Values not fetched raw fall back to the QVariant. A bool there is drawn as a tick box by
    // RowData, so it gets no text.
    const QVariant& v = m_query->Value(row, qc);
    if (v.typeId() == QMetaType::Bool)
        return;
    shown.kind = Kind::Text;
    shown.text = DisplayText(v);
}

int TQueryModel::TextWidth(int viewRow, int column, TTextWidths& widths) const
{
    TShown shown;
    Shown(viewRow, column, shown);
    // The text is measured in whichever form Shown left it. None gives -1, which stays below any
    // text width when FitColumnsToRows takes the widest.
    switch (shown.kind) {
    case TShown::Kind::None:
        break;
    case TShown::Kind::Chars:
        return widths.Width(QLatin1StringView(shown.chars, shown.size));
    case TShown::Kind::Utf8:
        return widths.WidthOfUtf8(shown.utf8);
    case TShown::Kind::Text:
        return widths.Width(shown.text);
    }
    return -1;
}

QVariant TQueryModel::RowData(int viewRow, int column, int role) const
{
    // Works for any row of the result, not just shown ones, so column fitting and searching can
    // read rows the view has not fetched.
    if (!m_query || viewRow < 0 || viewRow >= AllRowCount())
        return {};
    if (column == 0) {
        if (role == Qt::DisplayRole)
            return viewRow + 1;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    // Display text for data columns always comes from Shown; the other roles read the value
    // itself.
    if (role == Qt::DisplayRole) {
        TShown shown;
        Shown(viewRow, column, shown);
        switch (shown.kind) {
        case TShown::Kind::None:
            break;
        case TShown::Kind::Chars:
            return QString::fromLatin1(shown.chars, shown.size);
        case TShown::Kind::Utf8:
            return QString::fromUtf8(shown.utf8);
        case TShown::Kind::Text:
            return shown.text;
        }
        return {};
    }
    const int qc = QueryColumn(column);
    if (qc < 0)
        return {};
    if (role == Qt::ForegroundRole) {
        // The colour is asked for by query row, so it stays with the row through sorting.
        const QColor colour = m_rowColour ? m_rowColour(SourceRow(viewRow)) : QColor();
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    const QVariant v = m_query->Value(SourceRow(viewRow), qc);
    // A check column shows a box from the value read as a bool, whatever its type, and has no
    // text.
    if (IsCheckColumn(column)) {
        if (role == Qt::CheckStateRole)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    switch (role) {
    case Qt::CheckStateRole:
        // Other columns get a box only for a real bool value, which matches Shown giving bools no
        // text.
        return v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        // Numbers are right-aligned and everything else is left-aligned.
        return int(Qt::AlignVCenter | (lanhe::IsNumberType(v) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal titles exist. The serial column has none, and chosen columns show their
    // title rather than the field name.
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole || section == 0)
        return {};
    const int i = section - 1;
    if (!m_columns.empty())
        return i < int(m_columns.size()) ? m_columns[i].title : QString();
    return FieldOfColumn(section);
}

static int compareValues(const QVariant& a, const QVariant& b)
{
    // Returns -1, 0 or 1. Null and invalid values sort first and equal each other.
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Two numbers compare as doubles, so 9 sorts before 10 even when one is an integer and the
    // other a real.
    if (lanhe::IsNumberType(a) && lanhe::IsNumberType(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const auto o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Values Qt cannot order are compared as text in the user's locale.
    return QString::localeAwareCompare(a.toString(), b.toString());
}

void TQueryModel::sort(int column, Qt::SortOrder order)
{
    // The serial column and unknown fields do not sort, and nothing changes.
    const int qc = QueryColumn(column);
    if (qc < 0 || !m_query)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the current cell and the selection, are remembered by query row
    // so they can be moved to the same records afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldSource;
    for (const auto& i : before)
        oldSource.push_back(SourceRow(i.row()));
    // Restoring query order first means equal values always keep their query order, whatever an
    // earlier sort did. stable_sort then preserves that order. For example, values 5, 3, 5 in
    // query rows 0, 1, 2 sort ascending to rows 1, 0, 2.
    std::sort(m_order.begin(), m_order.end());
    std::stable_sort(m_order.begin(), m_order.end(), [&](int x, int y) {
        const int c = compareValues(m_query->Value(x, qc), m_query->Value(y, qc));
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    for (int v = 0; v < int(m_order.size()); ++v)
        m_position[m_order[v]] = v;
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << index(ViewRow(oldSource[i]), before[i].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

