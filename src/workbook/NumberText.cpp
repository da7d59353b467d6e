#include "workbook/NumberText.h"

#include "common/FloatText.h"
#include "workbook/DecimalDigits.h"
#include "workbook/WorkbookLocale.h"

#include <charconv>
#include <cmath>
#include <string_view>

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
    // 19 significant digits of the exact value, then rounded to 15 as the general form does.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 18);
    const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            d.digits.push_back(text[i]);
    }
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    d.pointPos = exponent + 1;
    RoundDigits(d, kSignificantDigits);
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
    QString integer;
    for (int i = 0; i < d.pointPos; ++i) {
        if (thousands && i > 0 && (d.pointPos - i) % 3 == 0)
            integer += kWorkbookLocale.thousandSeparator;
        integer += QLatin1Char(DigitAt(d, i));
    }
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    QString text;
    // A value that rounds to nothing shows no sign.
    if (d.negative && !d.digits.empty())
        text += u'-';
    text += integer;
    if (decimals > 0) {
        text += kWorkbookLocale.decimalSeparator;
        for (int i = 0; i < decimals; ++i)
            text += QLatin1Char(DigitAt(d, d.pointPos + i));
    }
    return text;
}

QString DigitText(long long value, int minDigits)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString text = QLatin1StringView(buf, res.ptr - buf);
    const bool negative = value < 0;
    while (text.size() - (negative ? 1 : 0) < minDigits)
        text.insert(negative ? 1 : 0, u'0');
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
