#include "workbook/NumberText.h"

#include "common/FloatText.h"
#include "workbook/DecimalDigits.h"
#include "workbook/WorkbookLocale.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>

namespace lanhe {

namespace {

// Amounts in workbooks carry at most 15 significant digits; digits beyond are noise of
// the binary form (0.1 + 0.2 is 0.3 on a bill).
constexpr int kSignificantDigits = 15;

// The digit at position i of the digits (0 is the first), '0' outside them.
char DigitAt(const DecimalDigits& d, int i)
{
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
}

// The number texts made of digits alone are ASCII, so they can be put down as bytes as well.
static_assert(kWorkbookLocale.decimalSeparator.unicode() < 0x80 && kWorkbookLocale.thousandSeparator.unicode() < 0x80);
template <typename Char> constexpr Char kDecimalPoint = TextChar<Char>(kWorkbookLocale.decimalSeparator.unicode());
template <typename Char> constexpr Char kThousands = TextChar<Char>(kWorkbookLocale.thousandSeparator.unicode());

// "00" to "99": whole numbers are put down two digits at a time.
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[std::size_t(2 * i)] = char('0' + i / 10);
        pairs[std::size_t(2 * i + 1)] = char('0' + i % 10);
    }
    return pairs;
}();

constexpr std::uint64_t kPowersOf10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
    10000000ull, 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull,
    10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
    100000000000000000ull, 1000000000000000000ull, 10000000000000000000ull};

// How many digits n has (0 has one).
inline int DigitCount(std::uint64_t n)
{
    // About log10 of n's highest bit, then one more where n reaches the next power of ten.
    const std::uint64_t m = n | 1;
    const int t = (std::bit_width(m) * 1233) >> 12;
    return t + (m >= kPowersOf10[t] ? 1 : 0);
}

// The last `count` digits of n, put down backwards before `end`; returns where they start.
template <typename Char, typename Whole> inline Char* PutDigitsOf(Char* end, Whole n, int count)
{
    for (; count >= 2; count -= 2) {
        const Whole rest = n / 100;
        const std::size_t pair = std::size_t(n - rest * 100) * 2;
        n = rest;
        end -= 2;
        end[0] = TextChar<Char>(kDigitPairs[pair]);
        end[1] = TextChar<Char>(kDigitPairs[pair + 1]);
    }
    if (count > 0)
        *--end = TextChar<Char>(char16_t(u'0' + n % 10));
    return end;
}

// The same in 32-bit steps where n fits them, as most amounts do.
template <typename Char> inline Char* PutDigits(Char* end, std::uint64_t n, int count)
{
    return n <= 0xFFFFFFFFu ? PutDigitsOf(end, std::uint32_t(n), count) : PutDigitsOf(end, n, count);
}

} // namespace

DecimalDigits SignificantDigits(double value)
{
    DecimalDigits d;
    d.negative = std::signbit(value);
    if (value == 0 || !std::isfinite(value))
        return d;
    const RoundedDigits r = RoundTo15Digits(value);
    d.digits.assign(r.digits.data(), static_cast<size_t>(r.count));
    d.pointPos = r.exponent + 1;
    return d;
}

void RoundDigits(DecimalDigits& d, int keep)
{
    const int count = static_cast<int>(d.digits.size());
    if (keep >= count)
        return;
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[static_cast<size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

template <typename Char> void AppendFixedDigits(TTextBuffer<Char>& out, DecimalDigits d, int decimals, bool thousands)
{
    RoundDigits(d, d.pointPos + decimals);
    // A value that rounds to nothing shows no sign.
    if (d.negative && !d.digits.empty())
        out.append(TextChar<Char>(u'-'));
    if (d.pointPos <= 0)
        out.append(TextChar<Char>(u'0'));
    for (int i = 0; i < d.pointPos; ++i) {
        if (thousands && i > 0 && (d.pointPos - i) % 3 == 0)
            out.append(kThousands<Char>);
        out.append(TextChar<Char>(DigitAt(d, i)));
    }
    if (decimals > 0) {
        out.append(kDecimalPoint<Char>);
        for (int i = 0; i < decimals; ++i)
            out.append(TextChar<Char>(DigitAt(d, d.pointPos + i)));
    }
}

void AppendDigitText(CellTextBuffer& out, long long value, int minDigits)
{
    char buf[24];
    const bool negative = value < 0;
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    if (negative)
        out.append(u'-');
    for (auto zeros = minDigits - (res.ptr - buf); zeros > 0; --zeros)
        out.append(u'0');
    for (const char* p = buf; p != res.ptr; ++p)
        out.append(QLatin1Char(*p));
}

QString DigitText(long long value, int minDigits)
{
    CellTextBuffer text;
    AppendDigitText(text, value, minDigits);
    return QString(text.constData(), text.size());
}

namespace {

// Fixed notation of an amount with at most four decimals and fewer than 15 digits (money, counts,
// readings): it is n / 10^4 with n whole, and those digits are its 15-digit rounding, so it is
// rounded to its places in whole numbers. Returns false for any other value.
// An amount rounded to `decimals` places (0 to 4) as whole numbers: its whole part, its fraction
// digits, and whether anything is left (a value that rounds to nothing shows no sign).
struct TShortFixed
{
    std::uint64_t Whole = 0, Fraction = 0;
    bool Zero = true;
};

inline std::optional<TShortFixed> ShortFixed(double value, int decimals)
{
    if (decimals < 0 || decimals > 4)
        return std::nullopt;
    const double magnitude = std::fabs(value);
    const double scaled = RoundToWhole(magnitude * 1e4);
    if (!(scaled < 1e15) || scaled / 1e4 != magnitude)
        return std::nullopt;
    const auto n = static_cast<std::uint64_t>(scaled);
    // Rounded half away from zero at the last place shown; the divisors are constants, which
    // the compiler turns into multiplications.
    TShortFixed f;
    const auto split = [&]<std::uint64_t unit, std::uint64_t places>() {
        const std::uint64_t kept = n / unit + (unit > 1 && 2 * (n % unit) >= unit ? 1 : 0);
        f = {kept / places, kept % places, kept == 0};
    };
    switch (decimals) {
    case 0: split.operator()<10000, 1>(); break;
    case 1: split.operator()<1000, 10>(); break;
    case 2: split.operator()<100, 100>(); break;
    case 3: split.operator()<10, 1000>(); break;
    default: split.operator()<1, 10000>(); break;
    }
    return f;
}

template <typename Char> inline bool AppendShortFixedText(TTextBuffer<Char>& out, double value, int decimals, bool thousands)
{
    const auto parts = ShortFixed(value, decimals);
    if (!parts)
        return false;
    std::uint64_t whole = parts->Whole;
    // The length first, then the text put down in place back to front: fraction digits, the
    // separator, the whole part with its groups, the sign.
    const int wholeDigits = DigitCount(whole);
    const bool minus = std::signbit(value) && !parts->Zero;
    const qsizetype length = (minus ? 1 : 0) + wholeDigits + (thousands ? (wholeDigits - 1) / 3 : 0)
                             + (decimals > 0 ? 1 + decimals : 0);
    const qsizetype at = out.size();
    out.resize(at + length);
    Char* p = out.data() + at + length;
    if (decimals > 0) {
        p = PutDigits(p, parts->Fraction, decimals);
        *--p = kDecimalPoint<Char>;
    }
    if (thousands) {
        for (int left = wholeDigits; left > 3; left -= 3, whole /= 1000) {
            p = PutDigits(p, whole % 1000, 3);
            *--p = kThousands<Char>;
        }
    }
    p = PutDigits(p, whole, thousands ? (wholeDigits - 1) % 3 + 1 : wholeDigits);
    if (minus)
        *--p = TextChar<Char>(u'-');
    return true;
}

} // namespace

template <typename Char> void AppendFixedNumberText(TTextBuffer<Char>& out, double value, int decimals, bool thousands)
{
    if (!std::isfinite(value) || AppendShortFixedText(out, value, decimals, thousands))
        return;
    AppendFixedDigits(out, SignificantDigits(value), decimals, thousands);
}

QString FixedNumberText(double value, int decimals, bool thousands)
{
    CellTextBuffer text;
    AppendFixedNumberText(text, value, decimals, thousands);
    return QString(text.constData(), text.size());
}

template <typename Char> void AppendGeneralNumberText(TTextBuffer<Char>& out, double value)
{
    if (!std::isfinite(value))
        return;
    // The same general form as the number fields of the bill pages, in the workbook locale.
    // Whole numbers of at most 15 digits (day numbers, counts) are their own digits.
    if (std::trunc(value) == value && std::fabs(value) < 1e15) {
        const auto whole = static_cast<long long>(value);
        const std::uint64_t magnitude = whole < 0 ? 0ull - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
        const int digits = DigitCount(magnitude);
        const qsizetype at = out.size();
        out.resize(at + (whole < 0 ? 1 : 0) + digits);
        Char* p = PutDigits(out.end(), magnitude, digits);
        if (whole < 0)
            p[-1] = TextChar<Char>(u'-');
        return;
    }
    char text[48];
    const qsizetype n = FloatToChars(value, text);
    const qsizetype at = out.size();
    out.resize(at + n);
    for (qsizetype i = 0; i < n; ++i)
        out[at + i] = text[i] == '.' ? kDecimalPoint<Char> : TextChar<Char>(char16_t(text[i]));
}

QString GeneralNumberText(double value)
{
    CellTextBuffer text;
    AppendGeneralNumberText(text, value);
    return QString(text.constData(), text.size());
}

template void AppendFixedDigits(CellTextBuffer&, DecimalDigits, int, bool);
template void AppendFixedDigits(CellUtf8Buffer&, DecimalDigits, int, bool);
template void AppendFixedNumberText(CellTextBuffer&, double, int, bool);
template void AppendFixedNumberText(CellUtf8Buffer&, double, int, bool);
template void AppendGeneralNumberText(CellTextBuffer&, double);
template void AppendGeneralNumberText(CellUtf8Buffer&, double);

} // namespace lanhe
