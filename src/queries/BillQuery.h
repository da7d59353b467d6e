#pragma once
#include "billing/BillSave.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

class TQuery;

namespace lanhe {

// Which date the from/to range of the bill query applies to.
enum class TBillDateKind { None, BillDate, PaymentDate };
// The paid filter of the bill query.
enum class TPaidFilter { All, Paid, Unpaid };
// Order of the listed bills: after 查询 by bill number, after the re-query by household.
enum class TBillOrder { BillNumber, Household };

// The filter texts of the bill query page as the operator left them.
struct TBillFilterTexts
{
    QString household;   // prefix of the household number or name
    QString year;        // empty: any year
    QString month;       // empty: any month
    QString area;        // "所有": any area
    QString dateFrom;    // empty: no lower bound
    QString dateTo;      // empty: no upper bound
    TBillDateKind dateKind = TBillDateKind::BillDate;
    TPaidFilter paid = TPaidFilter::All;
};

// The filter with its texts converted; converting throws ConversionError naming the first
// text that is not a year, month or date, before anything is touched.
struct TBillFilter
{
    QString household;
    std::optional<int> year;
    std::optional<int> month;
    std::optional<QString> area;
    std::optional<QDateTime> dateFrom;
    std::optional<QDateTime> dateTo;
    TBillDateKind dateKind = TBillDateKind::BillDate;
    TPaidFilter paid = TPaidFilter::All;

    static TBillFilter FromTexts(const TBillFilterTexts& texts);
};

// Clears the tick marks of the bills of that year, or of every bill without a year; only
// bills that carry a tick are written.
void ClearBillTicks(std::optional<int> year);

// Lists the bills of the filter in `q` (every column of x_dfdjb), its first bill current.
void OpenBills(TQuery& q, const TBillFilter& filter, TBillOrder order);

// The writes on listed bills. Each runs in one transaction, first checks that the bills it acts
// on are as listed (BillsAsRead) and otherwise writes nothing and returns false; then it writes
// all of them with one statement a table, so that another counter waits no longer than that.

// Sets or clears the tick of the bill in one row of the list.
bool SetBillTick(const TQuery& q, int row, bool ticked);

// Sets or clears the tick of every listed bill; a bill whose tick cannot be written is skipped.
bool SetListedTicks(const TQuery& q, bool ticked);

// Deletes the bill of one row of the list and every bill line of its number.
bool DeleteBill(const TQuery& q, int row);

// Writes the paid status ("是" with the payment date, "否" with none) into the bills of these
// rows and all their lines.
bool SetPaidStatus(const TQuery& q, const std::vector<int>& rows, const QString& status,
                   const std::optional<QDateTime>& paidOn);

// Opens the result again with its statement and parameters; the first bill is current.
void ReopenBills(TQuery& q);

} // namespace lanhe
