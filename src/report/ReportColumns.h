#pragma once
#include <QStringList>

// The report datasets the templates read and the columns of their print tables, known without a
// database so the designer can list them.
namespace lanhe::report {

// Columns of the print tables, in table order.
QStringList BillPrintColumns();
QStringList LedgerPrintColumns();
QStringList MeterSheetPrintColumns();
// The report datasets by name ("qkdst_s", "qkdtz_s", "qkdcb_s") and the columns of each.
QStringList PrintDatasetNames();
QStringList PrintDatasetColumns(const QString& dataset);

} // namespace lanhe::report
