#pragma once
#include "report/ReportDataset.h"

class TQuery;
class Tdbhouse;

namespace lanhe::report {

// A print table read through one of the data module's queries, in insert (iid) order.
class TQueryDataset final : public TReportDataset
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

// The three report datasets of the data module, under the names the templates use.
class TPrintTableDatasets
{
public:
    explicit TPrintTableDatasets(Tdbhouse& db);
    TDatasetMap Map();

    TQueryDataset qkdst_s;       // tb_fhzb, bills
    TQueryDataset qkdtz_s;       // x_tzdyb, ledger lines
    TQueryDataset qkdcb_s;       // x_cbmxb, meter-sheet rows
};

// Columns of the print tables, in table order.
QStringList BillPrintColumns();
QStringList LedgerPrintColumns();
QStringList MeterSheetPrintColumns();
// The report datasets by name ("qkdst_s", "qkdtz_s", "qkdcb_s") and the columns of each.
QStringList PrintDatasetNames();
QStringList PrintDatasetColumns(const QString& dataset);

} // namespace lanhe::report
