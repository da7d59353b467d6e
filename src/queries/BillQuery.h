#pragma once
#include <QDate>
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
    std::optional<QDate> dateFrom;
    std::optional<QDate> dateTo;
    TBillDateKind dateKind = TBillDateKind::BillDate;
    TPaidFilter paid = TPaidFilter::All;

    static TBillFilter FromTexts(const TBillFilterTexts& texts);
};

// Clears the tick marks of the bills of that year, or of every bill without a year; only
// bills that carry a tick are written.
void ClearBillTicks(std::optional<int> year);

// Lists the bills of the filter in `q` (every column of x_dfdjb), its first bill current.
void OpenBills(TQuery& q, const TBillFilter& filter, TBillOrder order);

// Sets or clears the tick of one bill.
void SetBillTick(qlonglong iid, bool ticked);

// Sets or clears the tick of every bill listed in `q` in one transaction and returns how many
// could not be written (a bill that fails is skipped).
int SetListedTicks(const TQuery& q, bool ticked);

// Deletes the bill and every bill line of its number in one transaction.
void DeleteBill(const QString& djh, qlonglong iid);

// One bill whose paid status changes: its key and its number (for its lines).
struct TBillKey
{
    qlonglong iid = 0;
    QString djh;
};

// The bills of `q`, every listed one or only those ticked, in the listed order.
std::vector<TBillKey> ListedBills(const TQuery& q, bool tickedOnly);

// Writes the paid status ("是" with the payment date, "否" with none) into the bills and all
// their lines, in one transaction.
void SetPaidStatus(const std::vector<TBillKey>& bills, const QString& status, const std::optional<QDate>& paidOn);

// Opens the result again with its statement and parameters; the first bill is current.
void ReopenBills(TQuery& q);

} // namespace lanhe
