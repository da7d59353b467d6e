#include "common/FloatText.h"

#include <QTest>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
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
    void roundingAsExactDigits();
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
    // Doubles whose 15 digits round up to the next power of ten, in the whole-number arithmetic.
    QTest::newRow("double carries to 1") << static_cast<long double>(0.99999999999999994) << "1";
    QTest::newRow("double carries into fixed form") << static_cast<long double>(9.9999999999999995e-5) << "0.0001";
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
        // Zeros after a leading point take the decimals past 27, where the power of ten is no
        // longer exact.
        if (point == 0 && random() % 2 == 0)
            body.insert(1, std::string(random() % 16, '0'));
        if (random() % 4 == 0)
            body.insert(0, "-");
        long double expected = 0;
        std::from_chars(body.data(), body.data() + body.size(), expected);
        const QString typed = QString::fromStdString((random() % 5 == 0 ? " " : "") + body + (random() % 5 == 0 ? " " : ""));
        const long double got = StrToFloat(typed);
        QVERIFY2(got == expected && std::signbit(got) == std::signbit(expected), qPrintable(typed));
    }
}

namespace {

// The 15-digit rounding from the C library's exact digits: 19 significant digits (correctly
// rounded), rounded at the 16th half away from zero, trailing zeros dropped.
RoundedDigits ReferenceDigits(double magnitude)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.18e", magnitude);   // d.dddddddddddddddddde[+-]x
    RoundedDigits r;
    r.exponent = std::atoi(text + 21);
    char digits[15];
    digits[0] = text[0];
    std::memcpy(digits + 1, text + 2, 14);
    if (text[16] >= '5') {
        int i = 14;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++r.exponent;
        }
    }
    r.count = 15;
    while (r.count > 1 && digits[r.count - 1] == '0')
        --r.count;
    std::memcpy(r.digits.data(), digits, size_t(r.count));
    return r;
}

// The double nearest a decimal text.
double Nearest(const char* text)
{
    double v = 0;
    std::from_chars(text, text + std::strlen(text), v);
    return v;
}

} // namespace

// Each of the rounding's ways (amounts of a few decimals, the whole-number arithmetic from 1E-5 to
// 1E15, the library's digits beyond) against the exact digits, over doubles of every magnitude
// and where the rounding is closest to a tie: the 16th digit a 5 and digits 16 to 19 at 4999 or
// 5000, each with its neighbours.
void TestFloatText::roundingAsExactDigits()
{
    std::mt19937_64 random(20261213);
    long checked = 0;
    const auto check = [&](double v) {
        if (!std::isfinite(v) || v == 0)
            return true;
        ++checked;
        const RoundedDigits got = RoundTo15Digits(v);
        const RoundedDigits expected = ReferenceDigits(std::fabs(v));
        if (got.count == expected.count && got.exponent == expected.exponent
            && std::memcmp(got.digits.data(), expected.digits.data(), size_t(got.count)) == 0)
            return true;
        qWarning("%.17g: %.*sE%d, expected %.*sE%d", v, got.count, got.digits.data(), got.exponent, expected.count,
                 expected.digits.data(), expected.exponent);
        return false;
    };
    const auto checkAround = [&](double v) { return check(std::nextafter(v, 0.0)) && check(v) && check(std::nextafter(v, INFINITY)); };
    for (int n = 0; n < 150000; ++n) {
        char text[48];
        // Any bits: every magnitude, subnormal ones and negative values included.
        QVERIFY(check(std::bit_cast<double>(random())));
        QVERIFY(check(std::bit_cast<double>(random() >> 12)));
        // The binary exponents of 1E-5 to 1E15 and a little beyond.
        QVERIFY(check(std::ldexp(1.0 + double(random() >> 12) * 0x1p-52, int(random() % 72) - 20)));
        // Amounts: up to 15 digits with up to 7 decimals.
        const std::uint64_t whole = random() % digits::kPowersOf10[1 + random() % 15];
        QVERIFY(checkAround(double(whole) / digits::kPowersOf10[random() % 8]));
        // A tie at the 15th digit and the edge of rounding up at .49995.
        const auto d15 = static_cast<unsigned long long>(100000000000000ull + random() % 900000000000000ull);
        const int exponent = int(random() % 60) - 30;
        std::snprintf(text, sizeof text, "%llu5e%d", d15, exponent);
        QVERIFY(checkAround(Nearest(text)));
        std::snprintf(text, sizeof text, "%llu%se%d", d15, n % 2 ? "4999" : "5000", exponent - 3);
        QVERIFY(checkAround(Nearest(text)));
        std::snprintf(text, sizeof text, "%llu5e%d", d15, int(random() % 640) - 330);
        QVERIFY(checkAround(Nearest(text)));
    }
    QVERIFY(checked > 2000000);
}

QTEST_GUILESS_MAIN(TestFloatText)
#include "tst_floattext.moc"
