/*
 * Renders numbers as text without a format mask: scientific text with three significant digits, a
 * mixed fraction found by a mediant search between two bounds, and dates or times written through
 * the workbook locale's short patterns. Every date text passes through AppendDateText, which
 * appends nothing when DecodeDateSerial yields no parts, so the QString forms then return an empty
 * string. Non-finite values give an empty text in ExponentText and FractionText.
 */
#include "workbook/WorkbookUtils.h"

#include "workbook/DateSerial.h"
#include "workbook/DecimalDigits.h"
#include "workbook/NumberText.h"
#include "workbook/WorkbookLocale.h"

#include <cmath>
#include <cstdlib>

namespace lanhe {

const std::array<const char*, 8> ErrorValueTexts = {
    "[int] No error value", "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A",
};

QString ExponentText(double value)
{
    if (!std::isfinite(value))
        return {};
    DecimalDigits d = SignificantDigits(value);
    // pointPos is read after rounding, so a carry out of the third digit moves the exponent with
    // it; with pointPos 4 the exponent is 3.
    RoundDigits(d, 3);
    // Zero has no digits: the exponent stays 0, the padding below gives "000", and the sign is
    // skipped, so a negative zero shows no minus.
    const int exponent = d.digits.empty() ? 0 : d.pointPos - 1;
    std::string digits = d.digits;
    // Pads to three digits so the two after the separator always exist: digits "5" become "500".
    digits.resize(3, '0');
    QString text;
    if (d.negative && !d.digits.empty())
        text += QLatin1Char('-');
    text += QLatin1Char(digits[0]);
    text += kWorkbookLocale.decimalSeparator;
    text += QLatin1String(digits.data() + 1, 2);
    text += QLatin1Char('E');
    text += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    text += DigitText(std::abs(exponent), 2);
    return text;
}

QString FractionText(int largestDenominator, double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == std::trunc(value))
        return GeneralNumberText(value);
    // A refund shows as its amount with a minus in front.
    if (value < 0)
        return QLatin1Char('-') + FractionText(largestDenominator, -value);
    QString text;
    double x = value;
    // Only the part after the whole number enters the search; for 0.75 the whole part is 0, text
    // stays empty and the result is "3/4" with no leading "0 ".
    const double whole = std::trunc(value);
    if (whole > 0) {
        text = GeneralNumberText(whole) + QLatin1Char(' ');
        x = value - whole;
    }
    // a/b is the lower bound (from 0/1) and c/d the upper (from 1/1); each step tests their
    // mediant p/q while its denominator fits in D.
    const long long D = largestDenominator;
    long long a = 0, b = 1, c = 1, d = 1;
    while (b + d <= D) {
        const long long p = a + c;
        const long long q = b + d;
        const double e = double(q) * x - double(p);
        // The tolerance grows with q, so the test is |x - p/q| within 0.00001. For x 0.75: 1/2
        // gives e 0.5, becomes the lower bound; 2/3 gives 0.25, lower again; 3/4 gives 0 and
        // returns "3/4".
        if (e > double(q) * 0.00001) {
            a = p;
            b = q;
        } else if (e < -double(q) * 0.00001) {
            c = p;
            d = q;
        } else {
            return text + QStringLiteral("%1/%2").arg(p).arg(q);
        }
    }
    // Compares the bounds' errors each scaled by its own denominator; ties go to c/d. For x 0.4
    // and D 2: 1/2 becomes the upper bound, then |0.4| >= |0.8 - 1| picks "1/2". With D below 1
    // the loop never runs and d exceeds D, giving "0/1".
    const bool upper = d <= D && std::fabs(double(b) * x - double(a)) >= std::fabs(double(d) * x - double(c));
    return text + (upper ? QStringLiteral("%1/%2").arg(c).arg(d) : QStringLiteral("%1/%2").arg(a).arg(b));
}

namespace {

// Writes date parts through a locale pattern: runs of y, M, d, H, h, m, s; other characters as they are.
void AppendDateParts(CellTextBuffer& out, QStringView pattern, const DateTimeParts& t)
{
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar ch = pattern[i];
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern[i + run] == ch)
            ++run;
        // A run longer than two letters still writes with width 2, except y; a single letter
        // passes width 1.
        const int width = int(std::min<qsizetype>(run, 2));
        switch (ch.unicode()) {
        // Three or more y give a four-digit year; one or two give the year modulo 100 in two
        // digits.
        case u'y': run >= 3 ? AppendDigitText(out, t.year, 4) : AppendDigitText(out, t.year % 100, 2); break;
        case u'M': AppendDigitText(out, t.month, width); break;
        case u'd': AppendDigitText(out, t.day, width); break;
        case u'H': AppendDigitText(out, t.hour, width); break;
        // Twelve-hour clock: hours 0 and 12 both show as 12, 13 as 1; no morning or afternoon
        // marker is written.
        case u'h': AppendDigitText(out, t.hour % 12 == 0 ? 12 : t.hour % 12, width); break;
        case u'm': AppendDigitText(out, t.minute, width); break;
        case u's': AppendDigitText(out, t.second, width); break;
        // Any other character is copied as its whole run, so separators pass through unchanged.
        default: out.append(pattern.data() + i, run); break;
        }
        i += run;
    }
}

void AppendDateText(CellTextBuffer& out, QStringView pattern, double serial)
{
    if (const auto parts = DecodeDateSerial(serial))
        AppendDateParts(out, pattern, *parts);
}

QString DateText(QStringView pattern, double serial)
{
    CellTextBuffer text;
    AppendDateText(text, pattern, serial);
    // The buffer's characters are copied into a new QString.
    return QString(text.constData(), text.size());
}

} // namespace

void AppendShortDateText(CellTextBuffer& out, double serial)
{
    AppendDateText(out, kWorkbookLocale.shortDateFormat, serial);
}

void AppendShortTimeText(CellTextBuffer& out, double serial)
{
    AppendDateText(out, kWorkbookLocale.shortTimeFormat, serial);
}

QString ShortDateText(double serial)
{
    return DateText(kWorkbookLocale.shortDateFormat, serial);
}

QString ShortTimeText(double serial)
{
    return DateText(kWorkbookLocale.shortTimeFormat, serial);
}

} // namespace lanhe
