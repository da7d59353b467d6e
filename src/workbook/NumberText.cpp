#include "workbook/NumberText.h"

#include "common/FloatText.h"
#include "workbook/DecimalDigits.h"
#include "workbook/WorkbookLocale.h"

#include <algorithm>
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

QString FixedDigitsText(DecimalDigits d, int decimals, bool thousands)
{
    RoundDigits(d, d.pointPos + decimals);
    // A value that rounds to nothing shows no sign.
    const bool minus = d.negative && !d.digits.empty();
    const int integerDigits = std::max(d.pointPos, 1);
    const int separators = thousands && d.pointPos > 0 ? (d.pointPos - 1) / 3 : 0;
    const int fractionChars = decimals > 0 ? decimals + 1 : 0;
    QString text(qsizetype(minus) + integerDigits + separators + fractionChars, Qt::Uninitialized);
    QChar* out = text.data();
    if (minus)
        *out++ = u'-';
    if (d.pointPos <= 0)
        *out++ = u'0';
    for (int i = 0; i < d.pointPos; ++i) {
        if (separators > 0 && i > 0 && (d.pointPos - i) % 3 == 0)
            *out++ = kWorkbookLocale.thousandSeparator;
        *out++ = QLatin1Char(DigitAt(d, i));
    }
    if (decimals > 0) {
        *out++ = kWorkbookLocale.decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            *out++ = QLatin1Char(DigitAt(d, d.pointPos + i));
    }
    return text;
}

QString DigitText(long long value, int minDigits)
{
    char buf[24];
    const bool negative = value < 0;
    const unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude);
    const qsizetype digits = res.ptr - buf;
    const qsizetype zeros = std::max<qsizetype>(minDigits - digits, 0);
    QString text(qsizetype(negative) + zeros + digits, Qt::Uninitialized);
    QChar* out = text.data();
    if (negative)
        *out++ = u'-';
    out = std::fill_n(out, zeros, QChar(u'0'));
    for (const char* p = buf; p != res.ptr; ++p)
        *out++ = QLatin1Char(*p);
    return text;
}

QString FixedNumberText(double value, int decimals, bool thousands)
{
    if (!std::isfinite(value))
        return {};
    return FixedDigitsText(SignificantDigits(value), decimals, thousands);
}

QString GeneralNumberText(double value)
{
    if (!std::isfinite(value))
        return {};
    // The same general form as the number fields of the bill pages, in the workbook locale.
    return FloatToStr(value).replace(u'.', kWorkbookLocale.decimalSeparator);
}

} // namespace lanhe
