/*
 * Parses the program's text forms of integers, dates and dates with times, throwing
 * ConversionError that quotes the text when its form or value is wrong, and turns date-times and
 * numbers back into values and text.
 */
#include "common/TextToValue.h"

#include "common/FloatText.h"

#include <QRegularExpression>
#include <climits>
#include <QVariant>

namespace lanhe {
namespace {
// Year, month and day of a date field, as the program writes them (month and day may have one digit).
constexpr auto DatePart = R"((\d{4})-(\d{1,2})-(\d{1,2}))";
} // namespace

int StrToInt(const QString& text)
{
    // Only leading blanks are allowed, and at most ten digits. "2147483648" matches but fails the
    // range check, "12345678901" does not match, and an empty text throws.
    static const QRegularExpression integer(QStringLiteral(R"(^ *([+-]?\d{1,10})$)"));
    const QRegularExpressionMatch m = integer.match(text);
    bool ok = false;
    const qlonglong value = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
    if (!ok || value < INT_MIN || value > INT_MAX)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return static_cast<int>(value);
}

QDate StrToDate(const QString& text)
{
    static const QRegularExpression date(QStringLiteral("^ *%1 *$").arg(QLatin1String(DatePart)));
    const QRegularExpressionMatch m = date.match(text);
    // QDate checks the calendar, so "2023-02-30" is invalid and throws.
    const QDate value = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!value.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    return value;
}

QDateTime StrToDateTime(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^ *%1(?: +(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)? *$)").arg(QLatin1String(DatePart)));
    const QRegularExpressionMatch m = form.match(text);
    QDateTime value;
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Milliseconds count from the left, as a decimal fraction of the second.
        const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).leftJustified(3, u'0').toInt();
        // A missing seconds group reads as 0, ".5" gives 500 ms and ".05" gives 50 ms, while
        // "24:00" makes an invalid time and throws.
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
        if (date.isValid() && time.isValid())
            value = QDateTime(date, time);
    }
    if (!value.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text).toStdString());
    return value;
}

QVariant DateTimeValue(const QDateTime& at)
{
    // A midnight time becomes a bare QDate, so "2024-05-01 00:00" comes back as a date; other
    // times become text, with milliseconds only when nonzero.
    if (at.time() == QTime(0, 0))
        return at.date();
    return at.toString(at.time().msec() == 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString NumberText(const QVariant& value)
{
    // An invalid or null value gives the text of 0.
    return FloatToStr(value.isValid() && !value.isNull() ? value.toDouble() : 0.0);
}

} // namespace lanhe
