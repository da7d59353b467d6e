#include "TestBills.h"

#include "data/dbware.h"

qlonglong AddBill(const QString& djh, const QVariantHash& columns)
{
    QVariantHash values = {
        {QStringLiteral("yhbh"), QStringLiteral("1001")}, {QStringLiteral("yhmc"), QStringLiteral("住户")},
        {QStringLiteral("nf"), 2024},                     {QStringLiteral("yf"), 1},
        {QStringLiteral("ssqy"), QStringLiteral("A区")},  {QStringLiteral("drq"), QStringLiteral("2024-01-05")},
        {QStringLiteral("dyf"), QStringLiteral("否")},     {QStringLiteral("sfxz"), 0},
        {QStringLiteral("drrq"), QStringLiteral("1990-01-01")},
    };
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        values.insert(it.key(), it.value());
    values.insert(QStringLiteral("djh"), djh);
    const QStringList names = values.keys();
    TQuery& q = dbhouse->qin;
    q.Close();
    q.SetSql(QStringLiteral("insert into x_dfdjb (%1) values (:%2)").arg(names.join(u','), names.join(QStringLiteral(",:"))));
    for (const QString& name : names)
        q.ParamByName(name, values.value(name));
    q.ExecSQL();
    TQuery& id = dbhouse->qcx;
    id.Close();
    id.SetSql(QStringLiteral("select max(iid) as n from x_dfdjb"));
    id.Open();
    const qlonglong iid = id.AsInteger(QStringLiteral("n"));
    id.Close();
    return iid;
}

void AddBillLine(const QString& djh, const QString& kxnr, double je)
{
    TQuery& q = dbhouse->qin;
    q.Close();
    q.SetSql(QStringLiteral("insert into x_djmxb (djh,kxnr,kxlb,je,dyf) values (:djh,:kxnr,:kxnr,:je,'否')"));
    q.ParamByName(QStringLiteral("djh"), djh);
    q.ParamByName(QStringLiteral("kxnr"), kxnr);
    q.ParamByName(QStringLiteral("je"), je);
    q.ExecSQL();
}
