#pragma once
#include <QChar>
#include <QString>

namespace lanhe {

// The capital numeral of a digit character ("零" to "玖"); empty for any other character.
QString CapitalDigit(QChar digit);
// The unit of an integer place given as its digit character ('0' units "元" ... '8' "亿", '9' "拾").
QString IntegerPlaceUnit(QChar place);
// The unit of a decimal place given as its digit character: '1' "角", '2' "分", otherwise empty.
QString DecimalPlaceUnit(QChar place);

// A decimal amount given as text ("123.45") in the capitals of Chinese financial writing
// ("壹佰贰拾叁元肆角伍分"); "整" closes an amount without 角 or 分. A leading minus sign
// writes "负" before the capitals of the amount. Never fails: other characters write no numeral.
QString MoneyToChineseCapitals(const QString& amountText);

} // namespace lanhe
