/*
 * Checks MoneyToChineseCapitals, which turns a decimal amount text into Chinese capital numerals,
 * and three per-character helpers behind it. Each data slot fills named columns that its matching
 * test slot reads back through QFETCH, one comparison set per row.
 */
#include "common/ChineseCapitals.h"

#include <QTest>

using namespace lanhe;

class TestCapitals : public QObject
{
    Q_OBJECT
private slots:
    void amounts_data();
    void amounts();
    void helpers_data();
    void helpers();
};

void TestCapitals::amounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("capitals");

    // A zero whole part writes no digit, only 元, as 0.5 and -0.5 show too; 整 closes an amount only
    // when it has no decimals.
    QTest::newRow("0") << "0" << "元整";
    QTest::newRow("0.5") << "0.5" << "元伍角";
    QTest::newRow("0.05") << "0.05" << "元零伍分";
    QTest::newRow("1") << "1" << "壹元整";
    QTest::newRow("10") << "10" << "壹拾元整";
    QTest::newRow("105") << "105" << "壹佰零伍元整";
    QTest::newRow("1007") << "1007" << "壹仟零柒元整";
    QTest::newRow("1010") << "1010" << "壹仟零壹拾元整";
    QTest::newRow("5000") << "5000" << "伍仟元整";
    QTest::newRow("6000") << "6000" << "陆仟元整";
    QTest::newRow("10.5") << "10.5" << "壹拾元伍角";
    QTest::newRow("10.05") << "10.05" << "壹拾元零伍分";
    QTest::newRow("12.07") << "12.07" << "壹拾贰元零柒分";
    QTest::newRow("100.50") << "100.50" << "壹佰元伍角";
    QTest::newRow("123.45") << "123.45" << "壹佰贰拾叁元肆角伍分";
    QTest::newRow("100060") << "100060" << "壹拾万零陆拾元整";
    QTest::newRow("100000000") << "100000000" << "壹亿元整";
    QTest::newRow("100010000") << "100010000" << "壹亿零壹万元整";
    QTest::newRow("110000000") << "110000000" << "壹亿壹仟万元整";
    QTest::newRow("12345678.9") << "12345678.9" << "壹仟贰佰叁拾肆万伍仟陆佰柒拾捌元玖角";
    // Only the first two decimals take units 角 and 分; a third digit is written bare.
    QTest::newRow("third decimal has no unit") << "1.234" << "壹元贰角叁分肆";
    // An empty text still yields 整, with no 元.
    QTest::newRow("empty") << "" << "整";
    // A leading minus becomes 负 in front of the capitals.
    QTest::newRow("negative") << "-5" << "负伍元整";
    QTest::newRow("negative with decimals") << "-123.45" << "负壹佰贰拾叁元肆角伍分";
    QTest::newRow("negative below one") << "-0.5" << "负元伍角";
    // Ten and more digits: the 亿 group is still closed; places past the unit table carry none.
    QTest::newRow("ten digits") << "1234567890" << "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元整";
    QTest::newRow("ten digits, zero 亿 place") << "1000000000" << "壹拾亿元整";
    QTest::newRow("ten digits, zeros to 万") << "1000010000" << "壹拾亿零壹万元整";
    QTest::newRow("eleven digits") << "12345678901" << "壹贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零壹元整";
}

void TestCapitals::amounts()
{
    QFETCH(QString, text);
    QFETCH(QString, capitals);
    QCOMPARE(MoneyToChineseCapitals(text), capitals);
}

void TestCapitals::helpers_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<QString>("digit");
    QTest::addColumn<QString>("integerUnit");
    QTest::addColumn<QString>("decimalUnit");

    // The character is read as a place index: its value picks the integer unit counted from the
    // units place (4 gives 万, 8 gives 亿). Only 1 and 2 have a decimal unit, 角 and 分.
    QTest::newRow("0") << QChar(u'0') << "零" << "元" << "";
    QTest::newRow("1") << QChar(u'1') << "壹" << "拾" << "角";
    QTest::newRow("2") << QChar(u'2') << "贰" << "佰" << "分";
    QTest::newRow("3") << QChar(u'3') << "叁" << "仟" << "";
    QTest::newRow("4") << QChar(u'4') << "肆" << "万" << "";
    QTest::newRow("5") << QChar(u'5') << "伍" << "拾" << "";
    QTest::newRow("6") << QChar(u'6') << "陆" << "佰" << "";
    QTest::newRow("7") << QChar(u'7') << "柒" << "仟" << "";
    QTest::newRow("8") << QChar(u'8') << "捌" << "亿" << "";
    QTest::newRow("9") << QChar(u'9') << "玖" << "拾" << "";
    // Any character other than an ASCII digit gives an empty string from all three helpers; a
    // full-width digit counts as other.
    QTest::newRow("point") << QChar(u'.') << "" << "" << "";
    QTest::newRow("letter") << QChar(u'a') << "" << "" << "";
    QTest::newRow("full-width digit") << QChar(u'１') << "" << "" << "";
}

void TestCapitals::helpers()
{
    QFETCH(QChar, c);
    QFETCH(QString, digit);
    QFETCH(QString, integerUnit);
    QFETCH(QString, decimalUnit);
    QCOMPARE(CapitalDigit(c), digit);
    QCOMPARE(IntegerPlaceUnit(c), integerUnit);
    QCOMPARE(DecimalPlaceUnit(c), decimalUnit);
}

QTEST_GUILESS_MAIN(TestCapitals)
#include "tst_capitals.moc"
