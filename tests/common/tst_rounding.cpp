/*
 * Data-driven Qt tests of the lanhe rounding helpers: each _data slot fills a table of named rows,
 * and Qt runs the matching slot once per row, fetching its columns by name. The rows require
 * positive halves to round up, negative values to be cut toward zero, and PowerOfTen to match
 * std::pow.
 */
#include "common/Rounding.h"

#include <QTest>

#include <cmath>

using namespace lanhe;

class TestRounding : public QObject
{
    Q_OBJECT
private slots:
    void toInt_data();
    void toInt();
    void decimals_data();
    void decimals();
    void powerOfTen();
};

void TestRounding::toInt_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("rounded");

    QTest::newRow("2.5 up") << 2.5 << qint64(3);
    QTest::newRow("2.49 cut") << 2.49 << qint64(2);
    // Negative values go toward zero, so both -2.5 and -2.7 give -2, not -3.
    QTest::newRow("-2.5 cut toward zero") << -2.5 << qint64(-2);
    QTest::newRow("-2.7 cut toward zero") << -2.7 << qint64(-2);
    QTest::newRow("0") << 0.0 << qint64(0);
    QTest::newRow("0.5") << 0.5 << qint64(1);
    QTest::newRow("whole") << 7.0 << qint64(7);
    QTest::newRow("large") << 123456789012.5 << qint64(123456789013);
}

void TestRounding::toInt()
{
    QFETCH(double, x);
    QFETCH(qint64, rounded);
    QCOMPARE(RoundHalfUpToInt(x), rounded);
}

void TestRounding::decimals_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("rounded");

    QTest::newRow("60.375 to 2") << 2 << 60.375 << 60.38;
    // 2.675 is held just below; the extended-precision product still reaches 267.5.
    QTest::newRow("2.675 to 2") << 2 << 2.675 << 2.68;
    // The double nearest 1.015 lies just under it, so the scaled value stays below 101.5 and
    // rounds down.
    QTest::newRow("1.015 to 2 (held below)") << 2 << 1.015 << 1.01;
    QTest::newRow("0.285 to 2 (held below)") << 2 << 0.285 << 0.28;
    QTest::newRow("-2.45 to 1") << 1 << -2.45 << -2.4;
    QTest::newRow("-2.5 to 0") << 0 << -2.5 << -2.0;
    QTest::newRow("0.5 to 0") << 0 << 0.5 << 1.0;
    // A negative decimal count is not turned into a factor of 0.1, so 123.4 rounds to the whole
    // 123.
    QTest::newRow("123.4 to -1 keeps factor 1") << -1 << 123.4 << 123.0;
    QTest::newRow("0.05 to 1") << 1 << 0.05 << 0.1;
    QTest::newRow("12.3456 to 3") << 3 << 12.3456 << 12.346;
    QTest::newRow("12.3454 to 3") << 3 << 12.3454 << 12.345;
    QTest::newRow("already round") << 2 << 88.2 << 88.2;
}

void TestRounding::decimals()
{
    QFETCH(int, decimals);
    QFETCH(double, x);
    QFETCH(double, rounded);
    const double actual = RoundHalfUp(decimals, x);
    // Exact equality is required, and on failure the actual value is printed with 17 significant
    // digits to expose stray low bits.
    QVERIFY2(actual == rounded, qPrintable(QString::number(actual, 'g', 17)));
}

// The table of the usual powers and std::pow beyond it give the same values.
void TestRounding::powerOfTen()
{
    // Exponents from -4 to 22 are compared exactly, and 1e22 is the largest power of ten a double
    // holds exactly.
    for (int decimals = -4; decimals <= 22; ++decimals)
        QVERIFY2(PowerOfTen(decimals) == std::pow(10.0, decimals), qPrintable(QString::number(decimals)));
}

QTEST_GUILESS_MAIN(TestRounding)
#include "tst_rounding.moc"
