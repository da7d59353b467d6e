#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace lanhe {

// The integer of a year, month or sequence-number field: optional leading blanks, an optional
// sign and digits, within 32 bits. Throws ConversionError "'x' is not a valid integer value".
int StrToInt(const QString& text);

// A date typed as "yyyy-MM-dd" (month and day may have one digit). Throws ConversionError
// "'x' is not a valid date".
QDate StrToDate(const QString& text);

// A date typed as "yyyy-MM-dd", optionally followed by a time of day "H:mm", "H:mm:ss" or
// "H:mm:ss.zzz" (the form the grids show); no time means midnight. Throws ConversionError
// "'x' is not a valid date and time".
QDateTime StrToDateTime(const QString& text);

// A date-time as the database keeps it and compares it: midnight as the date alone, so that it
// equals the dates stored without a time (a to-date then includes the bills of its day); any
// other time as the text "yyyy-MM-dd HH:mm:ss" (".zzz" added for milliseconds), which sorts
// after the date of its day and in the order of the times.
QVariant DateTimeValue(const QDateTime& at);

// A number column shown in a field: the float text, "0" for Null.
QString NumberText(const QVariant& value);

} // namespace lanhe
