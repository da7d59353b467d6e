#include "common/widgets/QueryModel.h"

#include "common/DisplayText.h"
#include "common/NumberType.h"
#include "data/dbware.h"

#include <algorithm>
#include <numeric>

TQueryModel::TQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void TQueryModel::SetQuery(TQuery* query)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (m_query)
        connect(m_query, &TQuery::dataChanged, this, &TQueryModel::Reload);
    Reload();
}

void TQueryModel::SetColumns(std::vector<TGridColumn> columns)
{
    m_columns = std::move(columns);
    Reload();
}

void TQueryModel::Reload()
{
    beginResetModel();
    m_queryColumns.clear();
    m_order.clear();
    m_position.clear();
    if (m_query && m_query->Active()) {
        if (m_columns.empty()) {
            for (int c = 0; c < m_query->FieldCount(); ++c)
                m_queryColumns.push_back(c);
        } else {
            for (const auto& col : m_columns)
                m_queryColumns.push_back(m_query->FieldIndex(col.field));
        }
        m_order.resize(m_query->RecordCount());
        std::iota(m_order.begin(), m_order.end(), 0);
        m_position = m_order;
    } else {
        m_queryColumns.assign(m_columns.size(), -1);
    }
    endResetModel();
}

int TQueryModel::QueryColumn(int column) const
{
    const int i = column - 1;
    return i >= 0 && i < int(m_queryColumns.size()) ? m_queryColumns[i] : -1;
}

QString TQueryModel::FieldOfColumn(int column) const
{
    const int i = column - 1;
    if (i < 0)
        return {};
    if (!m_columns.empty())
        return i < int(m_columns.size()) ? m_columns[i].field : QString();
    return m_query && i < m_query->FieldCount() ? m_query->FieldName(i) : QString();
}

int TQueryModel::ColumnOfField(const QString& field) const
{
    for (int c = 1; c < columnCount(); ++c)
        if (FieldOfColumn(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

double TQueryModel::Sum(const QString& field) const
{
    if (!m_query || !m_query->Active())
        return 0;
    const int c = m_query->FieldIndex(field);
    if (c < 0)
        return 0;
    double sum = 0;
    for (int r = 0; r < m_query->RecordCount(); ++r)
        sum += m_query->Value(r, c).toDouble();
    return sum;
}

int TQueryModel::SourceRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(m_order.size()) ? m_order[viewRow] : -1;
}

int TQueryModel::ViewRow(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(m_position.size()) ? m_position[sourceRow] : -1;
}

int TQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int TQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1 + int(m_queryColumns.size());
}

QString TQueryModel::DisplayText(const QVariant& value) { return lanhe::DisplayText(value); }

QVariant TQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query)
        return {};
    if (index.column() == 0) {
        if (role == Qt::DisplayRole)
            return index.row() + 1;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    const int qc = QueryColumn(index.column());
    if (qc < 0)
        return {};
    const QVariant v = m_query->Value(SourceRow(index.row()), qc);
    switch (role) {
    case Qt::DisplayRole:
        return v.typeId() == QMetaType::Bool ? QVariant() : QVariant(DisplayText(v));
    case Qt::CheckStateRole:
        return v.typeId() == QMetaType::Bool ? QVariant(v.toBool() ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignVCenter | (lanhe::IsNumberType(v) ? Qt::AlignRight : Qt::AlignLeft));
    default:
        return {};
    }
}

QVariant TQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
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
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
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
    return QString::localeAwareCompare(a.toString(), b.toString());
}

void TQueryModel::sort(int column, Qt::SortOrder order)
{
    const int qc = QueryColumn(column);
    if (qc < 0 || !m_query)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldSource;
    for (const auto& i : before)
        oldSource.push_back(SourceRow(i.row()));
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

