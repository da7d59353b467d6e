#include "common/TextToValue.h"

#include "common/FloatText.h"

#include <QRegularExpression>
#include <climits>
#include <QVariant>

namespace lanhe {

int StrToInt(const QString& text)
{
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
    static const QRegularExpression date(QStringLiteral(R"(^ *(\d{4})-(\d{1,2})-(\d{1,2}) *$)"));
    const QRegularExpressionMatch m = date.match(text);
    const QDate value = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    if (!value.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(text).toStdString());
    return value;
}

QString NumberText(const QVariant& value)
{
    return FloatToStr(value.isValid() && !value.isNull() ? value.toDouble() : 0.0);
}

} // namespace lanhe
