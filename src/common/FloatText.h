#pragma once
#include <QString>

#include <array>
#include <stdexcept>

namespace lanhe {

// A text that is not a number where one is needed: "'abc' is not a valid floating point value".
struct ConversionError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The text a number field shows: general form with at most 15 significant digits (rounded half
// away from zero), no trailing zeros, "0" for zero; fixed notation for 0.0001 <= |v| < 1E15,
// otherwise "1.5E20" / "1E-5" (no exponent sign for positive exponents, no leading zeros).
QString FloatToStr(long double value);
// The same text of a double as Latin-1 characters at `out` (room for 32), without a string;
// returns how many were written.
qsizetype FloatToChars(double value, char* out);

// The digits of a nonzero finite |value| the way number fields show them: at most 15
// significant digits rounded half away from zero, without trailing zeros; the first digit
// stands for 10^exponent.
struct RoundedDigits
{
    std::array<char, 15> digits{};
    int count = 0;
    int exponent = 0;
};
RoundedDigits RoundTo15Digits(double value);

// nearbyint of a value from 0 to 2^52 in the default rounding mode, without the library call.
inline double RoundToWhole(double x)
{
    constexpr double kTwo52 = 4503599627370496.0;
    return x < kTwo52 ? (x + kTwo52) - kTwo52 : x;
}

// Reads a typed number in extended precision: optional blanks, sign, digits with at most one
// "." ("12." and ".5" are numbers), optional exponent ("1E3", "2e-2"), optional blanks.
// Throws ConversionError for anything else, empty text included, and for values out of range.
long double StrToFloat(const QString& text);

} // namespace lanhe
