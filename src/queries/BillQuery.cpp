#include "queries/BillQuery.h"

#include "common/TextToValue.h"
#include "data/dbware.h"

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
        f.dateFrom = Optional<QDate>(texts.dateFrom, StrToDate);
        f.dateTo = Optional<QDate>(texts.dateTo, StrToDate);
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
        q.ParamByName(QStringLiteral("rq0"), *f.dateFrom);
    }
    if (f.dateTo) {
        q.AddSql(byBill ? QStringLiteral(" and drq<= :rq1 ") : QStringLiteral(" and sfrq<= :rq1 "));
        q.ParamByName(QStringLiteral("rq1"), *f.dateTo);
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

void SetBillTick(qlonglong iid, bool ticked)
{
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(QStringLiteral("update x_dfdjb set sfxz= :t0 where iid= :iid "));
    up.ParamByName(QStringLiteral("t0"), ticked);
    up.ParamByName(QStringLiteral("iid"), iid);
    up.ExecSQL();
}

int SetListedTicks(const TQuery& q, bool ticked)
{
    const int iid = q.FieldIndex(QStringLiteral("iid"));
    int failed = 0;
    TTransaction transaction;
    for (int row = 0; row < q.RecordCount(); ++row) {
        try {
            SetBillTick(q.Value(row, iid).toLongLong(), ticked);
        } catch (const TDbError&) {
            ++failed;
        }
    }
    transaction.Commit();
    return failed;
}

void DeleteBill(const QString& djh, qlonglong iid)
{
    TTransaction transaction;
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(QStringLiteral("delete from x_djmxb where djh= :djh "));
    up.ParamByName(QStringLiteral("djh"), djh);
    up.ExecSQL();
    up.Close();
    up.SetSql(QStringLiteral("delete from x_dfdjb where iid= :iid "));
    up.ParamByName(QStringLiteral("iid"), iid);
    up.ExecSQL();
    transaction.Commit();
}

std::vector<TBillKey> ListedBills(const TQuery& q, bool tickedOnly)
{
    std::vector<TBillKey> bills;
    if (!q.Active())
        return bills;
    const int iid = q.FieldIndex(QStringLiteral("iid"));
    const int djh = q.FieldIndex(QStringLiteral("djh"));
    const int sfxz = q.FieldIndex(QStringLiteral("sfxz"));
    for (int row = 0; row < q.RecordCount(); ++row) {
        if (tickedOnly && !q.Value(row, sfxz).toBool())
            continue;
        bills.push_back({q.Value(row, iid).toLongLong(), q.Value(row, djh).toString()});
    }
    return bills;
}

void SetPaidStatus(const std::vector<TBillKey>& bills, const QString& status, const std::optional<QDate>& paidOn)
{
    const QVariant sfrq = paidOn ? QVariant(*paidOn) : QVariant();
    TTransaction transaction;
    TQuery& up = dbhouse->qup;
    for (const TBillKey& bill : bills) {
        up.Close();
        up.SetSql(QStringLiteral("update x_dfdjb set dyf= :dyf,sfrq= :sfrq where iid= :iid "));
        up.ParamByName(QStringLiteral("dyf"), status);
        up.ParamByName(QStringLiteral("sfrq"), sfrq);
        up.ParamByName(QStringLiteral("iid"), bill.iid);
        up.ExecSQL();
        up.Close();
        up.SetSql(QStringLiteral("update x_djmxb set dyf= :dyf,sfrq= :sfrq where djh= :djh "));
        up.ParamByName(QStringLiteral("dyf"), status);
        up.ParamByName(QStringLiteral("sfrq"), sfrq);
        up.ParamByName(QStringLiteral("djh"), bill.djh);
        up.ExecSQL();
    }
    transaction.Commit();
}

void ReopenBills(TQuery& q)
{
    q.Close();
    q.Open();
    q.First();
}

} // namespace lanhe
