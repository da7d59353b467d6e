#include "common/DisplayText.h"

#include <QDate>
#include <QDateTime>
#include <charconv>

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
    // An export formats a million of these: no locale, no allocation.
    return std::to_chars(out, out + NumberChars, value, std::chars_format::general, 15).ptr;
}

} // namespace lanhe
