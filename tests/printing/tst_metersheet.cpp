/*
 * Tests FillMeterSheet, which rewrites x_cbmxb as a meter-reading sheet from the households in
 * x_yhmcb. Each household gets three lines (water, lighting and power meter), ordered by household
 * number. Each line carries the previous reading, taken from the household's bills of the clock's
 * year or else from its initial readings, and the time from the supplied clock. The helpers insert
 * households and bills through raw SQL, and Lines reads the sheet back in write order. Each test
 * starts from a fresh TestProgram. The tests also check the progress callback, the return value,
 * BatchPrintFlag, and that a failed write leaves the old sheet.
 */
#include "data/dbware.h"
#include "printing/MeterSheet.h"

#include "TestProgram.h"
#include "TestSql.h"

#include <QtTest>

using namespace lanhe::printing;

namespace {

// A fixed clock makes the dysj column predictable: 2024-03-20 08:05:09.
const QDateTime Now(QDate(2024, 3, 20), QTime(8, 5, 9));

// initials is spliced in unquoted as the values of sqcsl, dqcsl1 and dqcsl2, for example "null,
// null, null". yhbh also forms the name and phone, such as 住户A1 and 555-A1.
void Household(const QString& yhbh, const QString& initials)
{
    ExecSql(QStringLiteral("insert into x_yhmcb (yhbh, yhmc, lxdh, sqcsl, dqcsl1, dqcsl2) values ('%1', '住户%1', "
                           "'555-%1', %2)")
                .arg(yhbh, initials));
}

// readings is spliced in unquoted as zm1, zm2 and zm3, and the month is always 1.
void Bill(const QString& djh, const QString& yhbh, int year, const QString& readings)
{
    ExecSql(QStringLiteral("insert into x_dfdjb (djh, yhbh, nf, yf, zm1, zm2, zm3) values ('%1', '%2', %3, 1, %4)")
                .arg(djh, yhbh)
                .arg(year)
                .arg(readings));
}

// One line per row: ixh, yhbh, yhmc, lxdh, xmmc, sqcs, the three reader columns and dysj.
QStringList Lines()
{
    // SqlRows renders Null as <null>, as the expectations below show.
    return SqlRows(QStringLiteral("select ixh, yhbh, yhmc, lxdh, xmmc, sqcs, bqcs, shsl, hjsl, dysj from x_cbmxb "
                                  "order by iid"));
}

} // namespace

class TestMeterSheet : public QObject
{
    Q_OBJECT
private slots:
    // Each test expects only its own households on the sheet, so each one gets a new program.
    void init() { m_program = std::make_unique<TestProgram>(); }
    void cleanup() { m_program.reset(); }

    void threeLinesPerHouseholdInHouseholdOrder();
    void previousReadings_data();
    void previousReadings();
    void noHouseholdLeavesTheSheetEmpty();
    void databaseErrorKeepsTheLastSheet();

private:
    std::unique_ptr<TestProgram> m_program;
};

void TestMeterSheet::threeLinesPerHouseholdInHouseholdOrder()
{
    // A stale line that a successful fill must remove.
    ExecSql(QStringLiteral("insert into x_cbmxb (yhbh, ixh) values ('OLD', 1)"));
    // B2 is inserted before A1 to show the sheet sorts by household number, not by insert order.
    Household(QStringLiteral("B2"), QStringLiteral("0, 0, 0"));
    Household(QStringLiteral("A1"), QStringLiteral("0, 0, 0"));
    Bill(QStringLiteral("202401000001"), QStringLiteral("A1"), 2024, QStringLiteral("11, 22, 33"));
    QList<QPair<int, int>> progress;
    // Cleared first, so the check below shows that FillMeterSheet sets it.
    BatchPrintFlag = false;
    // Returns the household count, and reports progress once per household as (done, total).
    QCOMPARE(FillMeterSheet([&](int done, int total) { progress.append({done, total}); }, [] { return Now; }), 2);
    QVERIFY(BatchPrintFlag);
    QCOMPARE(progress, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    const QString at = QStringLiteral("2024-03-20 08:05:09");
    // ixh runs 1 to 6 across the whole sheet, and the reader columns stay Null. B2 has no bill, so
    // it shows its initial readings.
    QCOMPARE(Lines(), (QStringList{"1|A1|住户A1|555-A1|水表|11|<null>|<null>|<null>|" + at,
                                   "2|A1|住户A1|555-A1|照明电表|22|<null>|<null>|<null>|" + at,
                                   "3|A1|住户A1|555-A1|动力电表|33|<null>|<null>|<null>|" + at,
                                   "4|B2|住户B2|555-B2|水表|0|<null>|<null>|<null>|" + at,
                                   "5|B2|住户B2|555-B2|照明电表|0|<null>|<null>|<null>|" + at,
                                   "6|B2|住户B2|555-B2|动力电表|0|<null>|<null>|<null>|" + at}));
}

void TestMeterSheet::previousReadings_data()
{
    QTest::addColumn<QStringList>("bills");   // "year:zm1,zm2,zm3", in bill-number order
    QTest::addColumn<QString>("initials");    // sqcsl, dqcsl1, dqcsl2
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no bill: the initial readings") << QStringList{} << "100, 200.5, 300" << QStringList{"100", "200.5", "300"};
    QTest::newRow("last bill's readings") << QStringList{"2023:5,6,7", "2024:50,60,70"} << "1, 2, 3"
                                          << QStringList{"50", "60", "70"};
    // Each meter falls back on its own. zm1 and zm3 are zero on the 2024 bill, so they come from
    // 2023 (1234 and 7), while zm2 takes 60.
    QTest::newRow("zero on the last bill skipped")
        << QStringList{"2023:1234,6,7", "2024:0,60,0"} << "1, 2, 3" << QStringList{"1234", "60", "7"};
    QTest::newRow("Null reading skipped") << QStringList{"2023:1234,6,7", "2024:null,null,null"} << "1, 2, 3"
                                          << QStringList{"1234", "6", "7"};
    // The clock's year is 2024, so the 2025 bill is not used.
    QTest::newRow("later year ignored") << QStringList{"2024:10,20,30", "2025:99,99,99"} << "1, 2, 3"
                                        << QStringList{"10", "20", "30"};
    QTest::newRow("only zero readings: the initial ones") << QStringList{"2024:0,0,0"} << "1, 2, 3"
                                                          << QStringList{"1", "2", "3"};
    // Null initial readings with no bill give 0.
    QTest::newRow("no initial reading either") << QStringList{} << "null, null, null" << QStringList{"0", "0", "0"};
}

void TestMeterSheet::previousReadings()
{
    QFETCH(QStringList, bills);
    QFETCH(QString, initials);
    QFETCH(QStringList, expected);
    Household(QStringLiteral("A1"), initials);
    int number = 0;
    // Bill numbers run 20240100001, 20240100002, …, so the listed order is the bill-number order.
    for (const QString& bill : bills)
        Bill(QStringLiteral("2024010000%1").arg(++number, 2, 10, QLatin1Char('0')), QStringLiteral("A1"),
             bill.section(u':', 0, 0).toInt(), bill.section(u':', 1));
    FillMeterSheet([](int, int) {}, [] { return Now; });
    QStringList previous;
    // Field 5 of each line is sqcs.
    for (const QString& line : Lines())
        previous << line.section(u'|', 5, 5);
    QCOMPARE(previous, expected);
}

void TestMeterSheet::noHouseholdLeavesTheSheetEmpty()
{
    ExecSql(QStringLiteral("insert into x_cbmxb (yhbh, ixh) values ('OLD', 1)"));
    int calls = 0;
    // Called without a clock, so dysj is not checked here.
    QCOMPARE(FillMeterSheet([&](int, int) { ++calls; }), 0);
    QCOMPARE(calls, 0);
    QCOMPARE(Lines(), QStringList{});
}

// A sheet that cannot be written completely leaves the last complete sheet in place.
void TestMeterSheet::databaseErrorKeepsTheLastSheet()
{
    ExecSql(QStringLiteral("insert into x_cbmxb (yhbh, ixh) values ('OLD', 1)"));
    Household(QStringLiteral("A1"), QStringLiteral("0, 0, 0"));
    Household(QStringLiteral("B2"), QStringLiteral("0, 0, 0"));
    // The fifth insert (B2's second line) fails after four lines have been written.
    ExecSql(QStringLiteral("create trigger full_sheet before insert on x_cbmxb when new.ixh = 5 "
                           "begin select raise(fail, 'disk full'); end"));
    QVERIFY_THROWS_EXCEPTION(TDbError, FillMeterSheet([](int, int) {}));
    // Only the stale line remains, so none of the four lines already written is kept.
    QCOMPARE(Lines().size(), 1);
    QVERIFY(Lines().at(0).startsWith(QStringLiteral("1|OLD|")));
}

QTEST_MAIN(TestMeterSheet)
#include "tst_metersheet.moc"
