#pragma once
#include "common/FloatText.h"
#include "workbook/DecimalDigits.h"
#include "workbook/WorkbookLocale.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>

// Number text of workbook cells in the fixed workbook locale (WorkbookLocale.h). The value is
// first taken to 15 significant digits (RoundTo15Digits), then rounded half away from zero
// where the text ends. A value that is not finite gives the empty text.
namespace lanhe {

// The general form: at most 15 significant digits, no trailing zeros, no thousands
// separators; fixed notation for 0 and 0.0001 <= |value| < 1E15, else "1.5E-5", "2E20".
QString GeneralNumberText(double value);
// The same text put at the end of `out`, in UTF-16 or in UTF-8 (it is ASCII).
template <typename Char> void AppendGeneralNumberText(TTextBuffer<Char>& out, double value);

// Fixed notation with exactly `decimals` digits after the decimal separator, "-" in front of
// negative values, and the thousands separator between groups of three integer digits when
// `thousands` is set.
QString FixedNumberText(double value, int decimals, bool thousands);
// The same text put at the end of `out`, in UTF-16 or in UTF-8 (it is ASCII).
template <typename Char> void AppendFixedNumberText(TTextBuffer<Char>& out, double value, int decimals, bool thousands);

// The ways of the two forms, inline where a sheet's number cells go: whole numbers and amounts
// of a few decimals.
namespace number_text {

// The number texts made of digits alone are ASCII, so they can be put down in UTF-8 as well.
static_assert(kWorkbookLocale.decimalSeparator.unicode() < 0x80 && kWorkbookLocale.thousandSeparator.unicode() < 0x80);
template <typename Char> constexpr Char kDecimalPoint = TextChar<Char>(kWorkbookLocale.decimalSeparator.unicode());
template <typename Char> constexpr Char kThousands = TextChar<Char>(kWorkbookLocale.thousandSeparator.unicode());

// The fixed notation of n / 10^4 rounded to `decimals` places (0 to 4) half away from zero,
// at the end of `out`. Whole is 32 bits wide where n fits, as it does for most amounts: the
// divisions by constants are multiplications, cheaper in 32 bits.
template <typename Char, typename Whole>
inline void AppendScaledFixedText(TTextBuffer<Char>& out, Whole n, bool negative, int decimals, bool thousands)
{
    Whole kept = 0;
    const auto round = [&]<Whole unit>() { kept = n / unit + (unit > 1 && 2 * (n % unit) >= unit ? 1 : 0); };
    switch (decimals) {
    case 0: round.template operator()<10000>(); break;
    case 1: round.template operator()<1000>(); break;
    case 2: round.template operator()<100>(); break;
    case 3: round.template operator()<10>(); break;
    default: round.template operator()<1>(); break;
    }
    // The length first, then the text put down in place back to front: fraction digits, the
    // separator, the whole part with its groups, the sign.
    int wholeDigits = std::max(digits::Count(kept) - decimals, 1);
    const bool minus = negative && kept > 0; // a value that rounds to nothing shows no sign
    const qsizetype length = (minus ? 1 : 0) + wholeDigits + (thousands ? (wholeDigits - 1) / 3 : 0)
                             + (decimals > 0 ? 1 + decimals : 0);
    const qsizetype at = out.size();
    out.resize(at + length);
    Char* p = out.data() + at + length;
    if (decimals > 0) {
        p = digits::Put(p, kept, decimals);
        *--p = kDecimalPoint<Char>;
    }
    for (; thousands && wholeDigits > 3; wholeDigits -= 3) {
        p = digits::Put(p, kept, 3);
        *--p = kThousands<Char>;
    }
    p = digits::Put(p, kept, wholeDigits);
    if (minus)
        p[-1] = TextChar<Char>(u'-');
}

// Fixed notation of an amount with at most four decimals and fewer than 15 digits (money, counts,
// readings): it is n / 10^4 with n whole, and those digits are its 15-digit rounding, so it is
// rounded to its places in whole numbers. False for any other value.
template <typename Char> inline bool AppendShortFixedText(TTextBuffer<Char>& out, double value, int decimals, bool thousands)
{
    if (decimals < 0 || decimals > 4)
        return false;
    const double magnitude = std::fabs(value);
    const double scaled = RoundToWhole(magnitude * 1e4);
    if (!(scaled < 1e15) || scaled / 1e4 != magnitude)
        return false;
    const bool negative = std::signbit(value);
    if (scaled <= 4294967295.0)
        AppendScaledFixedText(out, static_cast<std::uint32_t>(scaled), negative, decimals, thousands);
    else
        AppendScaledFixedText(out, static_cast<std::uint64_t>(scaled), negative, decimals, thousands);
    return true;
}

// The fixed notation of any other finite value, through its 15 significant digits.
template <typename Char> void AppendLongFixedText(TTextBuffer<Char>& out, double value, int decimals, bool thousands);
// The general form of a finite value that is not a whole number below 1E15.
template <typename Char> void AppendFractionalGeneralText(TTextBuffer<Char>& out, double value);

} // namespace number_text

template <typename Char> inline void AppendFixedNumberText(TTextBuffer<Char>& out, double value, int decimals, bool thousands)
{
    if (std::isfinite(value) && !number_text::AppendShortFixedText(out, value, decimals, thousands))
        number_text::AppendLongFixedText(out, value, decimals, thousands);
}

template <typename Char> inline void AppendGeneralNumberText(TTextBuffer<Char>& out, double value)
{
    if (!std::isfinite(value))
        return;
    // Whole numbers of at most 15 digits (day numbers, counts) are their own digits.
    if (std::trunc(value) != value || !(std::fabs(value) < 1e15)) {
        number_text::AppendFractionalGeneralText(out, value);
        return;
    }
    const auto whole = static_cast<long long>(value);
    const std::uint64_t magnitude = whole < 0 ? 0ull - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
    const int count = digits::Count(magnitude);
    const qsizetype at = out.size();
    out.resize(at + (whole < 0 ? 1 : 0) + count);
    Char* p = digits::PutAll(out.end(), magnitude, count);
    if (whole < 0)
        p[-1] = TextChar<Char>(u'-');
}

} // namespace lanhe
