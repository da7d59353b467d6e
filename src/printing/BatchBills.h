#pragma once
#include <QDate>
#include <QString>
#include <vector>

class TQuery;

// The batch print of stored bills: one tb_fhzb row per bill, for the bill template.
namespace lanhe::printing {

// The print settings of a batch: the issuing unit (INI str_dwz), the report title (ss_gsmc) and
// the date printed on every bill.
struct TBatchSettings
{
    QString dwz;
    QString gsmc;
    QDate today;
};

// Fills tb_fhzb for the batch print (BeginPrint with BatchPrintFlag set, so printing the preview
// saves nothing): one row per bill of `bills` (all columns of x_dfdjb), taking the rows listed in
// `rows` in that order. Stored numbers print as their short texts (blank when zero; the balances
// scjy and bcjy "0" when zero, blank only when the bill has none), prices
// "0.000", amounts "0.00", the received amount "0" when zero; the printing date, not the bill date;
// dyf always "否". One transaction: a database error throws TDbError and leaves the table as it was.
void FillBatchBills(const TQuery& bills, const std::vector<int>& rows, const TBatchSettings& settings);

} // namespace lanhe::printing
