/*
 * Reads and writes the area, fee-item and remark tables through the queries that dbhouse shares.
 * Small helpers close a query and set its statement, then either open it or bind one parameter and
 * execute it. SqlOf picks the statements of one word list, so the same list functions serve both
 * lists. Because qcx, qup and qin are shared, each call replaces whatever statement they held
 * before.
 */
#include "basedata/WordLists.h"

#include "data/dbware.h"

namespace lanhe {
namespace {

const QString AreaListSql = QStringLiteral("select * from x_ssqyb order by ssqy ");

void Reopen(TQuery& q, const QString& sql)
{
    q.Close();
    q.SetSql(sql);
    q.Open();
}

void ExecWithParam(TQuery& q, const QString& sql, const QString& name, const QVariant& value)
{
    q.Close();
    q.SetSql(sql);
    q.ParamByName(name, value);
    q.ExecSQL();
}

// The statements of one word list; the fee-item names and the remarks differ only in these.
struct TWordListSql
{
    // A member pointer into Tdbhouse; applied to dbhouse, it reaches the grid query of the list.
    TQuery Tdbhouse::*query;
    QString column;
    QString list;
    QString deleteWord;
    QString insertWord;
    QString deleteRow;
};

const TWordListSql& SqlOf(TWordList list)
{
    static const TWordListSql feeItems{
        &Tdbhouse::qkxnrsz,
        QStringLiteral("kxnr"),
        QStringLiteral("select * from x_kxnrb order by  kxnr "),
        QStringLiteral("delete from x_kxnrb where kxnr= :kxnr "),
        QStringLiteral("insert into x_kxnrb(kxnr) values(:kxnr)"),
        QStringLiteral("delete from x_kxnrb where iid= :iid "),
    };
    static const TWordListSql remarks{
        &Tdbhouse::qkxlb,
        QStringLiteral("kxlb"),
        QStringLiteral("select * from x_kxlbb order by  kxlb "),
        QStringLiteral("delete from x_kxlbb where kxlb= :kxlb "),
        QStringLiteral("insert into x_kxlbb(kxlb) values(:kxlb)"),
        QStringLiteral("delete from x_kxlbb where iid= :iid "),
    };
    // Any value other than FeeItems gives the remarks statements.
    return list == TWordList::FeeItems ? feeItems : remarks;
}

} // namespace

QStringList AreaNames()
{
    TQuery& q = dbhouse->qcx;
    Reopen(q, AreaListSql);
    QStringList areas;
    for (q.First(); !q.Eof(); q.Next())
        areas << q.AsString(QStringLiteral("ssqy"));
    // qcx is closed after the read, so the next caller finds it free.
    q.Close();
    return areas;
}

void OpenAreaList() { Reopen(dbhouse->qjzqy, AreaListSql); }

void AddArea(const QString& area)
{
    ExecWithParam(dbhouse->qin, QStringLiteral("insert into x_ssqyb(ssqy) values(:ssqy)"), QStringLiteral("ssqy"),
                  area);
}

void DeleteArea(qlonglong iid)
{
    ExecWithParam(dbhouse->qup, QStringLiteral("delete from x_ssqyb where iid= :iid "), QStringLiteral("iid"), iid);
}

void OpenWordList(TWordList list)
{
    const TWordListSql& sql = SqlOf(list);
    // dbhouse->*sql.query gives qkxnrsz or qkxlb, so the grid attached to that query shows the
    // list read again.
    Reopen(dbhouse->*sql.query, sql.list);
}

void SaveWord(TWordList list, const QString& word)
{
    const TWordListSql& sql = SqlOf(list);
    // The old row goes only if the new one is stored.
    TTransaction transaction;
    ExecWithParam(dbhouse->qup, sql.deleteWord, sql.column, word);
    ExecWithParam(dbhouse->qin, sql.insertWord, sql.column, word);
    transaction.Commit();
}

void DeleteWord(TWordList list, qlonglong iid)
{
    ExecWithParam(dbhouse->qup, SqlOf(list).deleteRow, QStringLiteral("iid"), iid);
}

} // namespace lanhe
