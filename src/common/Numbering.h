#pragma once
#include <QDate>
#include <QString>

namespace lanhe {

// The next bill number: "yyyyMM" of the day it is drawn and a six-digit sequence of that month,
// one above the month's greatest number in x_dfdjb, or 000001. Nothing is reserved.
// Throws std::runtime_error when the month's greatest number does not end in an integer, or when
// the month has used all 999999 numbers; database errors pass as TDbError.
QString NextBillNumber(const QDate& today = QDate::currentDate());

// One above the greatest household sequence number xh of x_yhmcb, or 1.
int NextHouseholdSeqNo();

} // namespace lanhe
