#include "workbook/NumberText.h"

#include "common/FloatText.h"
#include "workbook/DecimalDigits.h"
#include "workbook/WorkbookLocale.h"

#include <charconv>
#include <cmath>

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

void AppendFixedDigits(CellTextBuffer& out, DecimalDigits d, int decimals, bool thousands)
{
    RoundDigits(d, d.pointPos + decimals);
    // A value that rounds to nothing shows no sign.
    if (d.negative && !d.digits.empty())
        out.append(u'-');
    if (d.pointPos <= 0)
        out.append(u'0');
    for (int i = 0; i < d.pointPos; ++i) {
        if (thousands && i > 0 && (d.pointPos - i) % 3 == 0)
            out.append(kWorkbookLocale.thousandSeparator);
        out.append(QLatin1Char(DigitAt(d, i)));
    }
    if (decimals > 0) {
        out.append(kWorkbookLocale.decimalSeparator);
        for (int i = 0; i < decimals; ++i)
            out.append(QLatin1Char(DigitAt(d, d.pointPos + i)));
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
bool AppendShortFixedText(CellTextBuffer& out, double value, int decimals, bool thousands)
{
    if (decimals < 0 || decimals > 4)
        return false;
    const double magnitude = std::fabs(value);
    const double scaled = RoundToWhole(magnitude * 1e4);
    if (!(scaled < 1e15) || scaled / 1e4 != magnitude)
        return false;
    const auto n = static_cast<std::uint64_t>(scaled);
    // Rounded half away from zero at the last place shown; the divisors are constants, which
    // the compiler turns into multiplications.
    std::uint64_t kept = 0, whole = 0, fraction = 0;
    const auto split = [&]<std::uint64_t unit, std::uint64_t places>() {
        kept = n / unit + (unit > 1 && 2 * (n % unit) >= unit ? 1 : 0);
        whole = kept / places;
        fraction = kept % places;
    };
    switch (decimals) {
    case 0: split.operator()<10000, 1>(); break;
    case 1: split.operator()<1000, 10>(); break;
    case 2: split.operator()<100, 100>(); break;
    case 3: split.operator()<10, 1000>(); break;
    default: split.operator()<1, 10000>(); break;
    }
    // The length first, then the text put down in place back to front: fraction digits, the
    // separator, the whole part with its groups, the sign.
    // whole < 10^11
    static constexpr std::uint64_t kPowers[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                1000000000, 10000000000, 100000000000};
    int wholeDigits = 1;
    while (wholeDigits <= int(std::size(kPowers)) && whole >= kPowers[wholeDigits - 1])
        ++wholeDigits;
    const bool minus = std::signbit(value) && kept > 0; // a value that rounds to nothing shows no sign
    const qsizetype length = (minus ? 1 : 0) + wholeDigits + (thousands ? (wholeDigits - 1) / 3 : 0)
                             + (decimals > 0 ? 1 + decimals : 0);
    const qsizetype at = out.size();
    out.resize(at + length);
    QChar* p = out.data() + at + length;
    for (int i = 0; i < decimals; ++i, fraction /= 10)
        *--p = QChar(char16_t(u'0' + fraction % 10));
    if (decimals > 0)
        *--p = kWorkbookLocale.decimalSeparator;
    for (int digits = 0; digits < wholeDigits; ++digits, whole /= 10) {
        if (thousands && digits > 0 && digits % 3 == 0)
            *--p = kWorkbookLocale.thousandSeparator;
        *--p = QChar(char16_t(u'0' + whole % 10));
    }
    if (minus)
        *--p = QChar(u'-');
    return true;
}

} // namespace

void AppendFixedNumberText(CellTextBuffer& out, double value, int decimals, bool thousands)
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

void AppendGeneralNumberText(CellTextBuffer& out, double value)
{
    if (!std::isfinite(value))
        return;
    // The same general form as the number fields of the bill pages, in the workbook locale.
    // Whole numbers of at most 15 digits (day numbers, counts) are their own digits.
    char text[48];
    const qsizetype n = std::trunc(value) == value && std::fabs(value) < 1e15
                            ? std::to_chars(text, text + sizeof text, static_cast<long long>(value)).ptr - text
                            : FloatToChars(value, text);
    const qsizetype at = out.size();
    out.resize(at + n);
    for (qsizetype i = 0; i < n; ++i)
        out[at + i] = text[i] == '.' ? kWorkbookLocale.decimalSeparator : QChar(QLatin1Char(text[i]));
}

QString GeneralNumberText(double value)
{
    CellTextBuffer text;
    AppendGeneralNumberText(text, value);
    return QString(text.constData(), text.size());
}

} // namespace lanhe
