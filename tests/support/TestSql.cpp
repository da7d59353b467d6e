/*
 * Runs raw SQL on dbhouse's connection with QSqlQuery, without the program's TQuery objects. It
 * either discards the result or flattens it into joined row texts.
 */
#include "TestSql.h"

#include "data/dbware.h"

#include <QSqlQuery>
#include <QSqlRecord>

void ExecSql(const QString& sql)
{
    QSqlQuery q(dbhouse->democnn());
    // On failure, qFatal prints the statement itself as the message.
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
}

QStringList SqlRows(const QString& sql)
{
    QSqlQuery q(dbhouse->democnn());
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells.append(q.value(c).isNull() ? QStringLiteral("<null>") : q.value(c).toString());
        rows.append(cells.join(u'|'));
    }
    return rows;
}
