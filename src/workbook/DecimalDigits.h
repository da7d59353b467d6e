#pragma once
#include "workbook/TextBuffer.h"

#include <QString>

#include <string>

// Decimal digits of a number, shared by the general form, fixed notation and the exponent
// form of number formats, so all of them round the same way.
namespace lanhe {

// |value| = 0.digits x 10^pointPos; no trailing zeros, so zero has no digits.
struct DecimalDigits
{
    std::string digits;
    int pointPos = 0;
    bool negative = false;
};

// The digits of a finite value, rounded half away from zero to 15 significant digits.
DecimalDigits SignificantDigits(double value);

// Keeps the first `keep` digits, rounding half away from zero (a carry may add a digit in
// front); a negative `keep` leaves no digits.
void RoundDigits(DecimalDigits& d, int keep);

// Fixed notation of the digits, rounded to `decimals` places.
template <typename Char> void AppendFixedDigits(TTextBuffer<Char>& out, DecimalDigits d, int decimals, bool thousands);

// An integer with at least `minDigits` digits (zeros in front).
QString DigitText(long long value, int minDigits);
void AppendDigitText(CellTextBuffer& out, long long value, int minDigits);

} // namespace lanhe
