/*
 * Turns digit text into the capitals of Chinese financial writing. Table lookups give each digit's
 * numeral and each place's unit. MoneyToChineseCapitals walks the integer part from its highest
 * place and then the decimals. It tracks skipped zeros so that one 零 stands for a whole run of
 * them.
 */
#include "common/ChineseCapitals.h"

namespace lanhe {

namespace {

const QString kDigits[] = {
    QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"),
    QStringLiteral("肆"), QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"),
    QStringLiteral("捌"), QStringLiteral("玖"),
};

// The table is indexed by place counted from the ones place; with ten entries, places from 10 on
// have no unit.
const QString kIntegerUnits[] = {
    QStringLiteral("元"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    QStringLiteral("万"), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟"),
    QStringLiteral("亿"), QStringLiteral("拾"),
};

const QString kWan = QStringLiteral("万");
const QString kYi = QStringLiteral("亿");
const QString kYuan = QStringLiteral("元");
const QString kJiao = QStringLiteral("角");
const QString kFen = QStringLiteral("分");
const QString kZero = QStringLiteral("零");

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Places past the unit table (ten or more integer digits, a third or later decimal) carry no unit.
QString PlaceUnit(QString (*unit)(QChar), qsizetype place)
{
    // The place is turned into a digit character so that both public unit functions can serve as
    // the lookup.
    return place <= 9 ? unit(QChar(char16_t(u'0' + place))) : QString();
}

} // namespace

QString CapitalDigit(QChar digit)
{
    return IsDigit(digit) ? kDigits[digit.unicode() - u'0'] : QString();
}

QString IntegerPlaceUnit(QChar place)
{
    return IsDigit(place) ? kIntegerUnits[place.unicode() - u'0'] : QString();
}

QString DecimalPlaceUnit(QChar place)
{
    if (place == u'1')
        return kJiao;
    if (place == u'2')
        return kFen;
    return {};
}

QString MoneyToChineseCapitals(const QString& amountText)
{
    // Each call strips one minus sign, so "--5" gives two 负.
    if (amountText.startsWith(u'-'))
        return QStringLiteral("负") + MoneyToChineseCapitals(amountText.mid(1));

    QString out;
    // Set while zeros have been skipped since the last nonzero digit; the next nonzero digit
    // writes a single 零 for the whole run.
    bool zero = false;
    const qsizetype point = amountText.indexOf(u'.');
    const QStringView integerPart = QStringView(amountText).left(point < 0 ? amountText.size() : point);
    const qsizetype length = integerPart.size();

    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = integerPart[i];
        const qsizetype place = length - 1 - i;
        if (c == u'0') {
            zero = true;
            // A zero in the 万 place still closes the 万 group unless 亿 was just written. For
            // example, "100000000" gives 壹亿元整, with no 万, and "1050000" gives 壹佰零伍万元整.
            if (place == 4 && !out.endsWith(kYi))
                out += kWan;
            // With ten or more digits a zero in the 亿 place still closes the 亿 group.
            else if (place == 8 && !out.isEmpty())
                out += kYi;
            else if (place == 0)
                out += kYuan;
            continue;
        }
        if (zero)
            out += kZero;
        out += CapitalDigit(c) + PlaceUnit(IntegerPlaceUnit, place);
        zero = false;
    }

    if (point >= 0) {
        const QStringView decimals = QStringView(amountText).mid(point + 1);
        for (qsizetype r = 1; r <= decimals.size(); ++r) {
            const QChar c = decimals[r - 1];
            if (c == u'0') {
                zero = true;
                continue;
            }
            const QString unit = PlaceUnit(DecimalPlaceUnit, r);
            // No 零 is written before 角 even after a zero. "10.5" gives 壹拾元伍角, while "1.05" gives
            // 壹元零伍分.
            if (zero && unit != kJiao)
                out += kZero;
            out += CapitalDigit(c) + unit;
            zero = false;
        }
    }

    // 整 is added only when neither 角 nor 分 was written, so "5.00" gives 伍元整.
    if (out.contains(kJiao) || out.contains(kFen))
        return out;
    return out + QStringLiteral("整");
}

} // namespace lanhe
