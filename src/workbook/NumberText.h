#pragma once
#include "workbook/DecimalDigits.h"

#include <QString>

// Number text of workbook cells in the fixed workbook locale (WorkbookLocale.h). Digits come
// from std::to_chars: the value is first taken to 15 significant digits, then rounded half
// away from zero where the text ends. A value that is not finite gives the empty text.
namespace lanhe {

// The general form: at most 15 significant digits, no trailing zeros, no thousands
// separators; fixed notation for 0 and 0.0001 <= |value| < 1E15, else "1.5E-5", "2E20".
QString GeneralNumberText(double value);
// The same text put at the end of `out`, in UTF-16 or in bytes (it is ASCII).
template <typename Char> void AppendGeneralNumberText(TTextBuffer<Char>& out, double value);

// Fixed notation with exactly `decimals` digits after the decimal separator, "-" in front of
// negative values, and the thousands separator between groups of three integer digits when
// `thousands` is set.
QString FixedNumberText(double value, int decimals, bool thousands);
// The same text put at the end of `out`, in UTF-16 or in bytes (it is ASCII).
template <typename Char> void AppendFixedNumberText(TTextBuffer<Char>& out, double value, int decimals, bool thousands);

} // namespace lanhe
