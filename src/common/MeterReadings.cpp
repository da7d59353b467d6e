/*
 * Reads one meter's latest nonzero reading through dbhouse's shared qsq query, which it leaves
 * closed afterwards.
 */
#include "common/MeterReadings.h"

#include "data/dbware.h"

namespace lanhe {

QVariant LastNonZeroReading(const QString& yhbh, const QString& readingColumn, int year)
{
    TQuery& q = dbhouse->qsq;
    q.Close();
    q.SetSql(QStringLiteral("select * from x_dfdjb where  yhbh= :yhbh and nf<= :nf and %1<> :t1  order by djh ")
                 .arg(readingColumn));
    q.ParamByName(QStringLiteral("yhbh"), yhbh);
    q.ParamByName(QStringLiteral("nf"), year);
    q.ParamByName(QStringLiteral("t1"), 0);
    q.Open();
    // Rows come in djh order, so the last row is the latest qualifying bill; an empty result gives
    // a null QVariant.
    q.Last();
    const QVariant reading = q.IsEmpty() ? QVariant() : q.FieldByName(readingColumn);
    q.Close();
    return reading;
}

} // namespace lanhe
