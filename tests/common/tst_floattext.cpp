#include "common/FloatText.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

using namespace lanhe;

class TestFloatText : public QObject
{
    Q_OBJECT
private slots:
    void toText_data();
    void toText();
    void fromText_data();
    void fromText();
    void notANumber_data();
    void notANumber();
    void typedAmountsAsFullConversion();
};

void TestFloatText::toText_data()
{
    QTest::addColumn<long double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0.0L << "0";
    QTest::newRow("negative zero") << -0.0L << "0";
    QTest::newRow("whole") << 100.0L << "100";
    QTest::newRow("no trailing zeros") << 1234.5L << "1234.5";
    QTest::newRow("negative") << -0.5L << "-0.5";
    QTest::newRow("double sum 0.1+0.2") << static_cast<long double>(0.1 + 0.2) << "0.3";
    QTest::newRow("double 60.38") << static_cast<long double>(60.38) << "60.38";
    QTest::newRow("extended difference") << 123.4L - 100.0L << "23.4";
    QTest::newRow("15 digits kept") << 123456789.012345L << "123456789.012345";
    QTest::newRow("16th digit rounds up") << 1.000000000000006L << "1.00000000000001";
    QTest::newRow("16th digit cut") << 1.000000000000004L << "1";
    QTest::newRow("tie rounds away from zero") << 1000000000000005.0L << "1.00000000000001E15";
    QTest::newRow("carry into next power") << 999999999999999.9L << "1E15";
    // Digits 16 on of the exact double: .49997 of the last digit's unit rounds up as 19 digits
    // rounded at the 16th do, .49993 does not.
    QTest::newRow("just below a half rounds up") << static_cast<long double>(782.0923075131725) << "782.092307513173";
    QTest::newRow("further below a half is cut") << static_cast<long double>(7162.964756882855) << "7162.96475688285";
    QTest::newRow("a third") << static_cast<long double>(1.0 / 3) << "0.333333333333333";
    QTest::newRow("two thirds of 1E5") << static_cast<long double>(2e5 / 3) << "66666.6666666667";
    QTest::newRow("smallest fixed third") << static_cast<long double>(1e-4 / 3) << "3.33333333333333E-5";
    QTest::newRow("largest fixed") << 999999999999999.0L << "999999999999999";
    QTest::newRow("1E15 is exponent form") << 1e15L << "1E15";
    QTest::newRow("large") << 2e20L << "2E20";
    QTest::newRow("large with digits") << -1.5e20L << "-1.5E20";
    QTest::newRow("0.0001 is fixed") << 0.0001L << "0.0001";
    QTest::newRow("0.00012345 is fixed") << 0.00012345L << "0.00012345";
    QTest::newRow("0.00001 is exponent form") << 0.00001L << "1E-5";
    QTest::newRow("small with digits") << 1.25e-7L << "1.25E-7";
    QTest::newRow("infinite") << static_cast<long double>(INFINITY) << "INF";
}

void TestFloatText::toText()
{
    QFETCH(long double, value);
    QFETCH(QString, text);
    QCOMPARE(FloatToStr(value), text);
}

void TestFloatText::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<long double>("value");

    QTest::newRow("whole") << "123" << 123.0L;
    QTest::newRow("decimal in extended precision") << "24.15" << 24.15L;
    QTest::newRow("trailing point") << "12." << 12.0L;
    QTest::newRow("leading point") << ".5" << 0.5L;
    QTest::newRow("leading zeros") << "050" << 50.0L;
    QTest::newRow("negative") << "-7.25" << -7.25L;
    QTest::newRow("plus sign") << "+3" << 3.0L;
    QTest::newRow("exponent") << "1.5E3" << 1500.0L;
    QTest::newRow("negative exponent") << "2e-2" << 0.02L;
    QTest::newRow("blanks around") << "  8 " << 8.0L;
    QTest::newRow("zero text 0.0") << "0.0" << 0.0L;
}

void TestFloatText::fromText()
{
    QFETCH(QString, text);
    QFETCH(long double, value);
    QCOMPARE(StrToFloat(text), value);
}

void TestFloatText::notANumber_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << "";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone point") << ".";
    QTest::newRow("letters") << "abc";
    QTest::newRow("digits then letters") << "12a";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("exponent without digits") << "1e";
    QTest::newRow("comma") << "1,5";
    QTest::newRow("inner blank") << "1 2";
    QTest::newRow("infinity word") << "inf";
    QTest::newRow("nan word") << "nan";
    QTest::newRow("hexadecimal") << "0x10";
    QTest::newRow("out of range") << "1e99999";
}

void TestFloatText::notANumber()
{
    QFETCH(QString, text);
    try {
        StrToFloat(text);
        QFAIL("converted a text that is not a number");
    } catch (const ConversionError& e) {
        QCOMPARE(QString::fromStdString(e.what()), QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
}

// Amounts typed with up to 19 digits and a point take a short way; each must give the value
// the full decimal conversion gives, to the last bit, also where a digit more or a point further
// is beyond that way.
void TestFloatText::typedAmountsAsFullConversion()
{
    std::mt19937 random(20261213);
    for (int n = 0; n < 50000; ++n) {
        const int length = 1 + int(random() % 21);
        std::string digits;
        for (int i = 0; i < length; ++i)
            digits += char('0' + random() % 10);
        const int point = int(random() % (length + 2)) - 1;   // -1: no point
        std::string body = digits;
        if (point >= 0)
            body.insert(size_t(point), ".");
        if (random() % 4 == 0)
            body.insert(0, "-");
        long double expected = 0;
        std::from_chars(body.data(), body.data() + body.size(), expected);
        const QString typed = QString::fromStdString((random() % 5 == 0 ? " " : "") + body + (random() % 5 == 0 ? " " : ""));
        const long double got = StrToFloat(typed);
        QVERIFY2(got == expected && std::signbit(got) == std::signbit(expected), qPrintable(typed));
    }
}

QTEST_GUILESS_MAIN(TestFloatText)
#include "tst_floattext.moc"
