#pragma once
#include "workbook/DecimalDigits.h"

#include <QString>

#include <array>

// Number texts that the cell text renders itself rather than through a number-format mask.
namespace lanhe {

// The texts of error values by error-value index.
extern const std::array<const char*, 8> ErrorValueTexts;

// Built-in format 11: three significant digits and a signed exponent of at least two digits.
QString ExponentText(double value);
// A whole part and the nearest fraction whose denominator is at most largestDenominator.
QString FractionText(int largestDenominator, double value);
// The date or time of a date serial in the workbook locale's short formats; "" when the
// serial is no date.
QString ShortDateText(double serial);
QString ShortTimeText(double serial);
// The same texts put at the end of `out`.
void AppendShortDateText(CellTextBuffer& out, double serial);
void AppendShortTimeText(CellTextBuffer& out, double serial);

} // namespace lanhe
