#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

namespace lanhe {

// The integer of a year, month or sequence-number field: optional leading blanks, an optional
// sign and digits, within 32 bits. Throws ConversionError "'x' is not a valid integer value".
int StrToInt(const QString& text);

// A date typed as "yyyy-MM-dd" (month and day may have one digit). Throws ConversionError
// "'x' is not a valid date".
QDate StrToDate(const QString& text);

// A number column shown in a field: the float text, "0" for Null.
QString NumberText(const QVariant& value);

} // namespace lanhe
