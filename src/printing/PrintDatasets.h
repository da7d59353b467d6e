#pragma once
#include "report/ReportDataset.h"

class TQuery;
class Tdbhouse;

namespace lanhe::printing {

// A print table read through one of the data module's queries, in insert (iid) order. An open
// query is read as it stands: every print closes it after filling its table (ClosePrintDataset).
class TQueryDataset final : public report::TReportDataset
{
public:
    TQueryDataset(TQuery& query, QString table, QStringList columns);
    void Open() override;        // a closed query reads the table as it now stands
    int RowCount() const override;
    QStringList FieldNames() const override;
    int FieldIndex(const QString& name) const override;
    QVariant Value(int row, int column) const override;

private:
    TQuery& m_query;
    QString m_table;
    QStringList m_columns;       // known before the table is read, for the designer's field list
};

// The three report datasets of the data module, under the names the templates use; the main
// window hands Map() to its report component.
class TPrintTableDatasets
{
public:
    explicit TPrintTableDatasets(Tdbhouse& db);
    report::TDatasetMap Map();

    TQueryDataset qkdst_s;       // tb_fhzb, bills
    TQueryDataset qkdtz_s;       // x_tzdyb, ledger lines
    TQueryDataset qkdcb_s;       // x_cbmxb, meter-sheet rows
};

} // namespace lanhe::printing
