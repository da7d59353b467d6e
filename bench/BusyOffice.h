#pragma once
// A database the size of a busy office, for the benchmarks that write bills into it.
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <algorithm>

namespace busy_office {

// Makes the folder the program folder and opens `house`, as dbhouse, on a new database there.
inline void OpenNewDatabase(Tdbhouse& house, const QString& folder)
{
    lanhe::SetProgramFolder(folder);
    dbhouse = &house;
    lanhe::CreateDatabaseIfMissing(house.DatabasePath());
    if (!house.OpenDatabaseConnection())
        qFatal("no database");
}

inline constexpr int Households = 5000;
inline constexpr int StoredBills = 300000;

inline void Run(QSqlQuery& q)
{
    if (!q.exec())
        qFatal("%s", qPrintable(q.lastError().text()));
}

inline void Exec(const QString& sql)
{
    QSqlQuery q(dbhouse->democnn());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
}

inline QString HouseholdNumber(int n) { return QStringLiteral("H%1").arg(n, 5, 10, QLatin1Char('0')); }

// Households with prices, area fee and loss ratio; `bills` spread evenly over them, one a month,
// from January 2020 (60 a household: 2020-2024) or, for a longer history, back from December 2025,
// each with two lines; the fee-item and remark lists of an office.
inline void Populate(int bills = StoredBills)
{
    const int months = bills / Households;
    const int firstYear = std::min(2020, 2025 - (months - 1) / 12);
    Exec(QStringLiteral("begin"));
    QSqlQuery h(dbhouse->democnn());
    h.prepare(QStringLiteral("insert into x_yhmcb (xh,ssqy,yhbh,yhmc,pyzjh,sdj,ddj,ddj2,sfmj,mj,dj,sqcsl,dqcsl1,dqcsl2,sshbl) "
                             "values (?,?,?,?,?,3.2,0.58,0.92,'是',88.5,1.2,0,0,0,2)"));
    for (int n = 1; n <= Households; ++n) {
        h.bindValue(0, n);
        h.bindValue(1, QStringLiteral("%1区").arg(n % 12));
        h.bindValue(2, HouseholdNumber(n));
        h.bindValue(3, QStringLiteral("住户%1").arg(n));
        h.bindValue(4, QStringLiteral("zh%1").arg(n));
        Run(h);
    }
    QSqlQuery b(dbhouse->democnn());
    b.prepare(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,nf,yf,zm1,zm2,zm3,je1,je2,je3,zje,ysje,ssje,bcjy,drq,dyf,drrq,ssqy) "
                             "values (?,?,?,?,?,?,?,?,30,20,10,60,60,60,0,?,'是','1990-01-01','1区')"));
    QSqlQuery l(dbhouse->democnn());
    l.prepare(QStringLiteral("insert into x_djmxb (djh,yhbh,kxnr,kxlb,je,nf,yf,drq,dyf,drrq) values (?,?,?,?,30,?,?,?,'是','1990-01-01')"));
    for (int i = 0; i < bills; ++i) {
        const int month = i / Households;   // months from January of the first year
        const int year = firstYear + month / 12;
        const QString ym = QStringLiteral("%1%2").arg(year).arg(month % 12 + 1, 2, 10, QLatin1Char('0'));
        const QString djh = ym + QStringLiteral("%1").arg(i % Households + 1, 6, 10, QLatin1Char('0'));
        const QString yhbh = HouseholdNumber(i % Households + 1);
        b.bindValue(0, djh);
        b.bindValue(1, yhbh);
        b.bindValue(2, QStringLiteral("住户"));
        b.bindValue(3, year);
        b.bindValue(4, month % 12 + 1);
        b.bindValue(5, 10.0 * month);
        b.bindValue(6, 20.0 * month);
        b.bindValue(7, 30.0 * month);
        b.bindValue(8, ym.left(4) + u'-' + ym.mid(4, 2) + QStringLiteral("-15"));
        Run(b);
        for (const QString& kxnr : {QStringLiteral("水费"), QStringLiteral("照明电费")}) {
            l.bindValue(0, djh);
            l.bindValue(1, yhbh);
            l.bindValue(2, kxnr);
            l.bindValue(3, kxnr);
            l.bindValue(4, year);
            l.bindValue(5, month % 12 + 1);
            l.bindValue(6, QStringLiteral("2024-01-15"));
            Run(l);
        }
    }
    for (int i = 0; i < 40; ++i) {
        Exec(QStringLiteral("insert into x_kxnrb (kxnr) values ('款项%1')").arg(i));
        Exec(QStringLiteral("insert into x_kxlbb (kxlb) values ('备注%1')").arg(i));
    }
    Exec(QStringLiteral("commit"));
}

} // namespace busy_office
