// Number texts as the grids show them and the exports write them: fifteen significant digits,
// trailing zeros dropped, whatever path the digits take: a row's name tells whether the value is
// whole thousandths, written from its digits, or goes through the general formatting.
#include "common/DisplayText.h"

#include <QTest>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

QString Expected(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", value);
    return QString::fromLatin1(text);
}

QString Written(double value)
{
    char text[lanhe::NumberChars];
    return QString::fromLatin1(text, lanhe::WriteNumberChars(text, value) - text);
}

} // namespace

class TestDisplayText : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents (thousandths)") << 0.62 << "0.62";
        QTest::newRow("one decimal (thousandths)") << 45.5 << "45.5";
        QTest::newRow("whole, negative (thousandths)") << -3.0 << "-3";
        QTest::newRow("small negative (thousandths)") << -0.05 << "-0.05";
        QTest::newRow("zero (thousandths)") << 0.0 << "0";
        QTest::newRow("negative zero (general)") << -0.0 << "-0";
        QTest::newRow("sum with a binary remainder (general)") << 0.1 + 0.2 << "0.3";
        QTest::newRow("three decimals (thousandths)") << 1.125 << "1.125";
        QTest::newRow("thousandths with a zero inside (thousandths)") << -20.105 << "-20.105";
        QTest::newRow("largest thousandths (thousandths)") << 999999999999.999 << "999999999999.999";
        QTest::newRow("largest cents (general)") << 9999999999999.99 << "9999999999999.99";
        QTest::newRow("beyond fifteen digits (general)") << 123456789012345678.0 << "1.23456789012346e+17";
        QTest::newRow("tiny (general)") << 0.00001 << "1e-05";
    }

    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Written(value), text);
        QCOMPARE(lanhe::DisplayText(value), text);
    }

    // Amounts of every size and kind, against the C library's own formatting.
    void agreesWithTheCLibrary()
    {
        std::mt19937_64 random(14);
        for (int i = 0; i < 200000; ++i) {
            const qint64 cents = qint64(random() % 2000000000000000ULL) - 1000000000000000LL;
            const double values[] = {cents / 100.0, (cents % 100000) / 100.0, (cents % 1000) / 8.0,
                                     std::ldexp(double(random() >> 11), int(random() % 100) - 70)};
            for (double value : values)
                QCOMPARE(Written(value), Expected(value));
        }
    }
};

QTEST_MAIN(TestDisplayText)
#include "tst_displaytext.moc"
