#include "common/DisplayText.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cmath>

namespace lanhe {

QString DisplayText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        char digits[NumberChars];
        return QString::fromLatin1(digits, WriteNumberChars(digits, value.toDouble()) - digits);
    }
    default:
        return value.toString();
    }
}

char* WriteNumberChars(char* out, double value)
{
    // Amounts, readings and prices have at most three decimals: a whole number of thousandths
    // below 10^15 is written from its digits, which is what fifteen significant digits give, only
    // much faster (an export formats a million of these). The thousandths are rounded by hand,
    // half away from zero; a value that is not whole thousandths fails the check and is written
    // in full.
    constexpr double MaxThousandths = 1e15;
    const double scaled = value * 1000;
    if (std::fabs(scaled) < MaxThousandths) {
        auto whole = static_cast<qint64>(scaled + (scaled < 0 ? -0.5 : 0.5));
        if (double(whole) / 1000 == value && !(value == 0 && std::signbit(value))) {
            if (whole < 0) {
                *out++ = '-';
                whole = -whole;
            }
            const auto units = quint64(whole) / 1000;
            const auto fraction = unsigned(quint64(whole) - units * 1000);
            // Most amounts fit 32 bits, whose digits come cheaper.
            out = units <= 0xFFFFFFFFu ? std::to_chars(out, out + NumberChars, quint32(units)).ptr
                                       : std::to_chars(out, out + NumberChars, units).ptr;
            if (fraction != 0) {
                out[0] = '.';
                out[1] = char('0' + fraction / 100);
                out[2] = char('0' + fraction / 10 % 10);
                out[3] = char('0' + fraction % 10);
                out += fraction % 10 ? 4 : fraction % 100 ? 3 : 2;
            }
            return out;
        }
    }
    return std::to_chars(out, out + NumberChars, value, std::chars_format::general, 15).ptr;
}

} // namespace lanhe
