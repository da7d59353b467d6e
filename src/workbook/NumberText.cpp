/*
 * Turns doubles and integers into the workbook's number texts. SignificantDigits takes a double to
 * its rounded significant digits and the count of digits before the point. RoundDigits cuts those
 * digits at a given length, rounding half up and carrying into a new leading digit.
 * AppendFixedDigits rounds at the wanted decimals and lays out the sign, the integer digits with
 * optional groups, and the decimals. The long fixed form and the general form of fractions are the
 * out-of-line fallbacks behind the header's inline fast paths, built for both UTF-16 and UTF-8
 * buffers, and the QString functions wrap the append forms.
 */
#include "workbook/NumberText.h"

#include "common/FloatText.h"
#include "workbook/DecimalDigits.h"
#include "workbook/WorkbookLocale.h"

#include <charconv>
#include <cmath>
#include <type_traits>

namespace lanhe {

using number_text::kDecimalPoint;
using number_text::kThousands;

namespace {

// The digit at position i of the digits (0 is the first), '0' outside them.
char DigitAt(const DecimalDigits& d, int i)
{
    // Missing digits read as '0', so the fixed form pads without storing zeros: 1.5 (digits "15",
    // pointPos 1) with two decimals asks for position 2 and prints 1.50.
    return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
}

} // namespace

// pointPos counts the digits before the decimal point and is zero or less below 1, as
// AppendFixedDigits reads it: 0.05 is digits "5" with pointPos -1.
DecimalDigits SignificantDigits(double value)
{
    DecimalDigits d;
    d.negative = std::signbit(value);
    // Zero and non-finite values leave the digits empty but keep the sign bit, so -0 is marked
    // negative; the fixed form then prints no sign.
    if (value == 0 || !std::isfinite(value))
        return d;
    const RoundedDigits r = RoundTo15Digits(value);
    d.digits.assign(r.digits.data(), static_cast<size_t>(r.count));
    d.pointPos = r.exponent + 1;
    return d;
}

// Keeps the first `keep` digits and rounds on the next one; the digits are a magnitude, so this is
// half away from zero. keep 0 can still round up: 0.6 (digits "6", pointPos 0) becomes digits "1"
// with pointPos 1.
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
        // Carry through nines: 99.5 kept to 2 digits turns "99" into "00", then a leading '1' is
        // inserted and pointPos goes from 2 to 3, giving 100.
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
    // Trailing zeros are dropped, so empty digits always means the value rounded to zero.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

template <typename Char> void AppendFixedDigits(TTextBuffer<Char>& out, DecimalDigits d, int decimals, bool thousands)
{
    // Keep the integer digits plus the wanted decimals: 0.004 with 2 decimals has pointPos -2,
    // keeps 0 digits, rounds down to nothing and prints 0.00 without a sign.
    RoundDigits(d, d.pointPos + decimals);
    // A value that rounds to nothing shows no sign.
    if (d.negative && !d.digits.empty())
        out.append(TextChar<Char>(u'-'));
    // No integer digits, so a lone 0 stands before the point.
    if (d.pointPos <= 0)
        out.append(TextChar<Char>(u'0'));
    for (int i = 0; i < d.pointPos; ++i) {
        // A separator goes before digit i when the digits left are a multiple of three: with
        // pointPos 7 it falls before i 1 and 4, giving 1,234,567.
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

// The magnitude is negated in unsigned arithmetic, so the most negative long long also works.
// minDigits counts digits only, not the sign: -5 with 3 gives -005.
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

namespace number_text {

template <typename Char> void AppendLongFixedText(TTextBuffer<Char>& out, double value, int decimals, bool thousands)
{
    AppendFixedDigits(out, SignificantDigits(value), decimals, thousands);
}

// For UTF-8 with a '.' separator, room for 32 characters is made and FloatToChars writes straight
// into the buffer, which is then cut to the length written. Otherwise the text goes through a
// local array and '.' is swapped for the locale's separator.
template <typename Char> void AppendFractionalGeneralText(TTextBuffer<Char>& out, double value)
{
    // The same general form as the number fields of the bill pages, in the workbook locale:
    // in UTF-8 with a point for decimal separator, that text itself.
    const qsizetype at = out.size();
    if constexpr (std::is_same_v<Char, char> && kDecimalPoint<char> == '.') {
        out.resize(at + 32);
        out.resize(at + FloatToChars(value, out.data() + at));
    } else {
        char text[32];
        const qsizetype n = FloatToChars(value, text);
        out.resize(at + n);
        for (qsizetype i = 0; i < n; ++i)
            out[at + i] = text[i] == '.' ? kDecimalPoint<Char> : TextChar<Char>(char16_t(text[i]));
    }
}

// The templates are defined only here, so each buffer type used by callers is instantiated
// explicitly.
template void AppendLongFixedText(CellTextBuffer&, double, int, bool);
template void AppendLongFixedText(CellUtf8Buffer&, double, int, bool);
template void AppendFractionalGeneralText(CellTextBuffer&, double);
template void AppendFractionalGeneralText(CellUtf8Buffer&, double);

} // namespace number_text

QString FixedNumberText(double value, int decimals, bool thousands)
{
    CellTextBuffer text;
    AppendFixedNumberText(text, value, decimals, thousands);
    return QString(text.constData(), text.size());
}

QString GeneralNumberText(double value)
{
    CellTextBuffer text;
    AppendGeneralNumberText(text, value);
    return QString(text.constData(), text.size());
}

template void AppendFixedDigits(CellTextBuffer&, DecimalDigits, int, bool);
template void AppendFixedDigits(CellUtf8Buffer&, DecimalDigits, int, bool);

} // namespace lanhe
