#pragma once
#include <QDate>
#include <vector>

class TQuery;

// The ledger of stored bills: a line per charge of each bill and a household subtotal after it.
namespace lanhe::printing {

// Fills x_tzdyb for the ledger (BeginPrint with BatchPrintFlag set): for each bill of `bills`
// (all columns of x_dfdjb) listed in `rows`, in that order, its water, lighting and power line
// when the consumption is not zero, its three fee-item lines and its property-fee line when the
// amount is not zero, then, when not zero, a subtotal "小计：" of every charge line written so far
// for that household (earlier bills included, subtotal lines never). Every line is dated `today`.
// One transaction: a database error throws TDbError and leaves the table as it was.
void FillLedger(const TQuery& bills, const std::vector<int>& rows, const QDate& today);

} // namespace lanhe::printing
