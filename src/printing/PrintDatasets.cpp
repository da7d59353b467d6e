/*
 * Adapts the data module's queries to the report dataset interface. Each TQueryDataset reads one
 * print table through a query it does not own, ordered by iid. TPrintTableDatasets builds the
 * three datasets over qkdst, qkdtz and qkdcb and hands out their addresses under the names the
 * templates use.
 */
#include "printing/PrintDatasets.h"

#include "data/dbware.h"
#include "report/ReportColumns.h"

namespace lanhe::printing {

TQueryDataset::TQueryDataset(TQuery& query, QString table, QStringList columns)
    : m_query(query), m_table(std::move(table)), m_columns(std::move(columns))
{
}

void TQueryDataset::Open()
{
    // An open query is left as it is, so it keeps the rows it holds until ClosePrintDataset closes
    // it.
    if (m_query.Active())
        return;
    m_query.SetSql(QStringLiteral("select * from %1 order by iid").arg(m_table));
    m_query.Open();
}

int TQueryDataset::RowCount() const { return m_query.Active() ? m_query.RecordCount() : 0; }

QStringList TQueryDataset::FieldNames() const
{
    // Before the table is read, the names come from the column list given at construction.
    if (!m_query.Active())
        return m_columns;
    QStringList names;
    for (int i = 0; i < m_query.FieldCount(); ++i)
        names << m_query.FieldName(i);
    return names;
}

int TQueryDataset::FieldIndex(const QString& name) const
{
    return m_query.Active() ? m_query.FieldIndex(name) : -1;
}

QVariant TQueryDataset::Value(int row, int column) const { return m_query.Value(row, column); }

TPrintTableDatasets::TPrintTableDatasets(Tdbhouse& db)
    : qkdst_s(db.qkdst, QStringLiteral("tb_fhzb"), report::BillPrintColumns()),
      qkdtz_s(db.qkdtz, QStringLiteral("x_tzdyb"), report::LedgerPrintColumns()),
      qkdcb_s(db.qkdcb, QStringLiteral("x_cbmxb"), report::MeterSheetPrintColumns())
{
}

report::TDatasetMap TPrintTableDatasets::Map()
{
    return {{QStringLiteral("qkdst_s"), &qkdst_s},
            {QStringLiteral("qkdtz_s"), &qkdtz_s},
            {QStringLiteral("qkdcb_s"), &qkdcb_s}};
}

} // namespace lanhe::printing
