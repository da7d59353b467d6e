#pragma once
#include <QString>
#include <QVariant>

namespace lanhe {

// The reading of one meter (readingColumn "zm1" water, "zm2" lighting, "zm3" power) on the
// household's last bill, in bill-number order, among its bills of `year` or earlier whose reading
// of that meter is not 0. Null when there is no such bill: the callers then take the household's
// initial reading (sqcsl, dqcsl1, dqcsl2 of x_yhmcb). Runs qsq of dbhouse; throws TDbError.
QVariant LastNonZeroReading(const QString& yhbh, const QString& readingColumn, int year);

} // namespace lanhe
