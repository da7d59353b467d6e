#pragma once
#include <QString>

#include <array>
#include <bit>
#include <cstdint>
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

// Whole numbers put down in decimal two digits at a time, in 32-bit steps where they fit: the
// digits of every number text.
namespace digits {

// "00" to "99".
inline constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = char('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

inline constexpr std::uint64_t kPowersOf10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
    10000000ull, 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
    10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// How many digits n has (0 has one).
inline int Count(std::uint64_t n)
{
    // About log10 of n's highest bit (1233 / 2^12 = 0.30102... for log10 2, exact enough up to
    // 64 bits), then one more where n reaches the next power of ten.
    constexpr int kLog10Of2Times2To12 = 1233;
    constexpr int kLog10Of2Shift = 12;
    const std::uint64_t m = n | 1;
    const int t = (std::bit_width(m) * kLog10Of2Times2To12) >> kLog10Of2Shift;
    return t + (m >= kPowersOf10[t] ? 1 : 0);
}

// The last `count` digits of n (Char: char or QChar), put down backwards before `end`, taken
// off n; returns where they start.
template <typename Char, typename Whole> inline Char* Put(Char* end, Whole& n, int count)
{
    Char* const start = end - count;
    while (end - start >= 2) {
        const Whole rest = n / 100;
        const std::size_t pair = std::size_t(n - rest * 100) * 2;
        n = rest;
        end -= 2;
        end[0] = Char(char16_t(kPairs[pair]));
        end[1] = Char(char16_t(kPairs[pair + 1]));
    }
    if (end != start) {
        const Whole rest = n / 10;
        *start = Char(char16_t(u'0' + (n - rest * 10)));
        n = rest;
    }
    return start;
}

// All `count` digits of n, the low eight in 32-bit steps where n is wider.
template <typename Char> inline Char* PutAll(Char* end, std::uint64_t n, int count)
{
    constexpr std::uint64_t kLowEight = 100000000; // 10^8, below 2^32
    if (n > 0xFFFFFFFFu) {
        auto low = std::uint32_t(n % kLowEight);
        n /= kLowEight;
        end = Put(end, low, 8);
        count -= 8;
        if (n > 0xFFFFFFFFu)
            return Put(end, n, count);
    }
    auto rest = std::uint32_t(n);
    return Put(end, rest, count);
}

} // namespace digits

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
