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

namespace {

// Fast path of WriteNumberChars: amounts, readings and prices have at most three decimals, and a
// whole number of thousandths below 10^15 is written from its digits, which is what fifteen
// significant digits give (with the library's general formatting alone a csv export takes twice the
// instructions). The thousandths are rounded half away from zero; returns nullptr for any other value.
char* WriteWholeThousandths(char* out, double value)
{
    constexpr double MaxThousandths = 1e15;
    const double scaled = value * 1000;
    if (!(std::fabs(scaled) < MaxThousandths))
        return nullptr;
    auto whole = static_cast<qint64>(scaled + (scaled < 0 ? -0.5 : 0.5));
    if (double(whole) / 1000 != value || (value == 0 && std::signbit(value)))
        return nullptr;
    if (whole < 0) {
        *out++ = '-';
        whole = -whole;
    }
    out = std::to_chars(out, out + NumberChars, whole / 1000).ptr;
    if (int fraction = int(whole % 1000); fraction != 0) {
        *out++ = '.';
        for (int unit = 100; fraction != 0; unit /= 10) {
            *out++ = char('0' + fraction / unit);
            fraction %= unit;
        }
    }
    return out;
}

} // namespace

char* WriteNumberChars(char* out, double value)
{
    if (char* end = WriteWholeThousandths(out, value))
        return end;
    return std::to_chars(out, out + NumberChars, value, std::chars_format::general, 15).ptr;
}

} // namespace lanhe
