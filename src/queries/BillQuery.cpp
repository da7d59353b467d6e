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

// The bills of these rows of the list are checked, then written, in one transaction: a bill
// another counter changed since it was listed refuses them all. The check reads the listed bills
// with one statement, and the writes change them all with one statement a table, taking their
// keys (BillKeys): another counter waits for no more than these, however many bills are listed.
template <class Write>
bool WriteListed(const TQuery& q, const std::vector<int>& rows, Write write)
{
    TTransaction transaction;
    if (!BillsAsRead(q, rows))
        return false;
    write(BillKeys(q, rows));
    transaction.Commit();
    return true;
}

void RunUpdate(const QString& sql, std::initializer_list<std::pair<QString, QVariant>> values)
{
    TQuery& up = dbhouse->qup;
    up.Close();
    up.SetSql(sql);
    for (const auto& [name, value] : values)
        up.ParamByName(name, value);
    up.ExecSQL();
}

const QString TickListed = QStringLiteral("update x_dfdjb set sfxz= :t0 where iid in (select value from json_each(:keys)) ");

} // namespace

bool SetBillTick(const TQuery& q, int row, bool ticked)
{
    return WriteListed(q, {row}, [&](const QString& keys) {
        RunUpdate(TickListed, {{QStringLiteral("t0"), ticked}, {QStringLiteral("keys"), keys}});
    });
}

bool SetListedTicks(const TQuery& q, bool ticked)
{
    std::vector<int> rows(size_t(q.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    return WriteListed(q, rows, [&](const QString& keys) {
        try {
            RunUpdate(TickListed, {{QStringLiteral("t0"), ticked}, {QStringLiteral("keys"), keys}});
        } catch (const TDbError&) {
            // A bill whose tick cannot be written is skipped, the others are ticked.
            for (const int row : rows) {
                try {
                    RunUpdate(QStringLiteral("update x_dfdjb set sfxz= :t0 where iid= :iid "),
                              {{QStringLiteral("t0"), ticked}, {QStringLiteral("iid"), RowKey(q, row)}});
                } catch (const TDbError&) {
                }
            }
        }
    });
}

bool DeleteBill(const TQuery& q, int row)
{
    return WriteListed(q, {row}, [&](const QString&) {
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
    });
}

bool SetPaidStatus(const TQuery& q, const std::vector<int>& rows, const QString& status, const std::optional<QDateTime>& paidOn)
{
    const QVariant sfrq = paidOn ? DateTimeValue(*paidOn) : QVariant();
    return WriteListed(q, rows, [&](const QString& keys) {
        const std::initializer_list<std::pair<QString, QVariant>> values = {
            {QStringLiteral("dyf"), status}, {QStringLiteral("sfrq"), sfrq}, {QStringLiteral("keys"), keys}};
        RunUpdate(QStringLiteral("update x_dfdjb set dyf= :dyf,sfrq= :sfrq where iid in (select value from json_each(:keys)) "),
                  values);
        // The lines of the bills' numbers, which are as listed.
        RunUpdate(QStringLiteral("update x_djmxb set dyf= :dyf,sfrq= :sfrq where djh in "
                                 "(select djh from x_dfdjb where iid in (select value from json_each(:keys))) "),
                  values);
    });
}

void ReopenBills(TQuery& q)
{
    q.Close();
    q.Open();
    q.First();
}

} // namespace lanhe
