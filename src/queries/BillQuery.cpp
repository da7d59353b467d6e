#include "queries/BillQuery.h"

#include "common/TextToValue.h"
#include "data/dbware.h"

#include <numeric>

namespace lanhe {
namespace {

const QString Paid = QStringLiteral("是");
const QString Unpaid = QStringLiteral("否");
const QString AnyArea = QStringLiteral("所有");

template <class T, class Convert>
std::optional<T> Optional(const QString& text, Convert convert)
{
    if (text.isEmpty())
        return std::nullopt;
    return convert(text);
}

} // namespace

TBillFilter TBillFilter::FromTexts(const TBillFilterTexts& texts)
{
    TBillFilter f;
    f.household = texts.household;
    f.year = Optional<int>(texts.year, StrToInt);
    f.month = Optional<int>(texts.month, StrToInt);
    if (texts.area != AnyArea)
        f.area = texts.area;
    // Without a date kind the dates are not part of the query, so their texts are not read.
    if (texts.dateKind != TBillDateKind::None) {
        f.dateFrom = Optional<QDateTime>(texts.dateFrom, StrToDateTime);
        f.dateTo = Optional<QDateTime>(texts.dateTo, StrToDateTime);
    }
    f.dateKind = texts.dateKind;
    f.paid = texts.paid;
    return f;
}

void ClearBillTicks(std::optional<int> year)
{
    TQuery& up = dbhouse->qup;
    up.Close();
    up.ClearSql();
    if (year) {
        up.AddSql(QStringLiteral("update x_dfdjb set sfxz= :t0 where nf= :nf and sfxz<>0 "));
        up.ParamByName(QStringLiteral("nf"), *year);
    } else {
        up.AddSql(QStringLiteral("update x_dfdjb set sfxz= :t0 where sfxz<>0 "));
    }
    up.ParamByName(QStringLiteral("t0"), false);
    up.ExecSQL();
}

void OpenBills(TQuery& q, const TBillFilter& f, TBillOrder order)
{
    q.Close();
    q.ClearSql();
    q.AddSql(QStringLiteral("select * from x_dfdjb where (yhbh like :yhbh or yhmc like :yhmc) "));
    const QString prefix = f.household + u'%';
    q.ParamByName(QStringLiteral("yhbh"), prefix);
    q.ParamByName(QStringLiteral("yhmc"), prefix);
    if (f.year) {
        q.AddSql(QStringLiteral(" and nf= :nf "));
        q.ParamByName(QStringLiteral("nf"), *f.year);
    }
    if (f.month) {
        q.AddSql(QStringLiteral(" and yf= :yf "));
        q.ParamByName(QStringLiteral("yf"), *f.month);
    }
    if (f.area) {
        q.AddSql(QStringLiteral(" and ssqy= :ssqy "));
        q.ParamByName(QStringLiteral("ssqy"), *f.area);
    }
    const bool byBill = f.dateKind == TBillDateKind::BillDate;
    if (f.dateFrom) {
        q.AddSql(byBill ? QStringLiteral(" and drq>= :rq0 ") : QStringLiteral(" and sfrq>= :rq0 "));
        q.ParamByName(QStringLiteral("rq0"), DateTimeValue(*f.dateFrom));
    }
    if (f.dateTo) {
        q.AddSql(byBill ? QStringLiteral(" and drq<= :rq1 ") : QStringLiteral(" and sfrq<= :rq1 "));
        q.ParamByName(QStringLiteral("rq1"), DateTimeValue(*f.dateTo));
    }
    if (f.paid == TPaidFilter::Paid) {
        q.AddSql(QStringLiteral(" and dyf= :sfdy "));
        q.ParamByName(QStringLiteral("sfdy"), Paid);
    } else if (f.paid == TPaidFilter::Unpaid) {
        q.AddSql(QStringLiteral("  and dyf= :sfdy "));
        q.ParamByName(QStringLiteral("sfdy"), Unpaid);
    }
    q.AddSql(order == TBillOrder::BillNumber ? QStringLiteral(" order by djh,yhbh ") : QStringLiteral(" order by yhbh,djh "));
    q.Open();
    q.First();
}

namespace {

qlonglong RowKey(const TQuery& q, int row) { return q.Value(row, q.FieldIndex(QStringLiteral("iid"))).toLongLong(); }

QString RowNumber(const TQuery& q, int row) { return q.Value(row, q.FieldIndex(QStringLiteral("djh"))).toString(); }

// Writes the tick of one bill; the caller has checked that the bill is as listed.
void WriteTick(qlonglong iid, bool ticked)
{
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(QStringLiteral("update x_dfdjb set sfxz= :t0 where iid= :iid "));
    up.ParamByName(QStringLiteral("t0"), ticked);
    up.ParamByName(QStringLiteral("iid"), iid);
    up.ExecSQL();
}

} // namespace

bool SetBillTick(const TQuery& q, int row, bool ticked)
{
    TTransaction transaction;
    if (!BillsAsRead(q, {row}))
        return false;
    WriteTick(RowKey(q, row), ticked);
    transaction.Commit();
    return true;
}

bool SetListedTicks(const TQuery& q, bool ticked)
{
    std::vector<int> rows(size_t(q.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    TTransaction transaction;
    if (!BillsAsRead(q, rows))
        return false;
    for (const int row : rows) {
        try {
            WriteTick(RowKey(q, row), ticked);
        } catch (const TDbError&) {
        }
    }
    transaction.Commit();
    return true;
}

bool DeleteBill(const TQuery& q, int row)
{
    TTransaction transaction;
    if (!BillsAsRead(q, {row}))
        return false;
    // The bill is as listed and the write lock is held: its lines are those of its number.
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(QStringLiteral("delete from x_djmxb where djh= :djh "));
    up.ParamByName(QStringLiteral("djh"), RowNumber(q, row));
    up.ExecSQL();
    up.Close();
    up.SetSql(QStringLiteral("delete from x_dfdjb where iid= :iid "));
    up.ParamByName(QStringLiteral("iid"), RowKey(q, row));
    up.ExecSQL();
    transaction.Commit();
    return true;
}

bool SetPaidStatus(const TQuery& q, const std::vector<int>& rows, const QString& status, const std::optional<QDateTime>& paidOn)
{
    const QVariant sfrq = paidOn ? DateTimeValue(*paidOn) : QVariant();
    TTransaction transaction;
    if (!BillsAsRead(q, rows))
        return false;
    TQuery& up = dbhouse->qup;
    for (const int row : rows) {
        up.Close();
        up.SetSql(QStringLiteral("update x_dfdjb set dyf= :dyf,sfrq= :sfrq where iid= :iid "));
        up.ParamByName(QStringLiteral("dyf"), status);
        up.ParamByName(QStringLiteral("sfrq"), sfrq);
        up.ParamByName(QStringLiteral("iid"), RowKey(q, row));
        up.ExecSQL();
        up.Close();
        up.SetSql(QStringLiteral("update x_djmxb set dyf= :dyf,sfrq= :sfrq where djh= :djh "));
        up.ParamByName(QStringLiteral("dyf"), status);
        up.ParamByName(QStringLiteral("sfrq"), sfrq);
        up.ParamByName(QStringLiteral("djh"), RowNumber(q, row));
        up.ExecSQL();
    }
    transaction.Commit();
    return true;
}

void ReopenBills(TQuery& q)
{
    q.Close();
    q.Open();
    q.First();
}

} // namespace lanhe
