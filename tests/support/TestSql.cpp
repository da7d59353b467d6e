#include "TestSql.h"

#include "data/dbware.h"

#include <QSqlQuery>

void ExecSql(const QString& sql)
{
    QSqlQuery q(dbhouse->democnn());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
}
