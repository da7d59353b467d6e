/*
 * Checks the numbering helpers against a fresh TestFolder and TestDatabase per run. NextBillNumber
 * builds a twelve-character number from the given date's year and month and a six-digit sequence
 * one above the greatest stored that month. NextHouseholdSeqNo gives one above the greatest stored
 * household sequence. AddBills and BillCount write and count x_dfdjb rows through the dbhouse
 * queries qin and qcx. Both helpers are checked to write nothing, and the household one to leave
 * qlsh closed.
 */
#include "common/Numbering.h"
#include "data/dbware.h"

#include "TestDatabase.h"
#include "TestFolder.h"

#include <QTest>

#include <stdexcept>

using namespace lanhe;

namespace {

void AddBills(const QStringList& billNumbers)
{
    // One insert per number, filling only djh; an empty list inserts nothing.
    for (const QString& djh : billNumbers) {
        dbhouse->qin.SetSql(QStringLiteral("insert into x_dfdjb (djh) values (:djh)"));
        dbhouse->qin.ParamByName(QStringLiteral("djh"), djh);
        dbhouse->qin.ExecSQL();
    }
}

int BillCount()
{
    // Closed first so qcx can be reopened with this text whatever it held before; the count is
    // aliased so it can be read by field name.
    dbhouse->qcx.Close();
    dbhouse->qcx.SetSql(QStringLiteral("select count(*) as expr1000 from x_dfdjb"));
    dbhouse->qcx.Open();
    return static_cast<int>(dbhouse->qcx.AsInteger(QStringLiteral("expr1000")));
}

} // namespace

class TestNumbering : public QObject
{
    Q_OBJECT
private slots:
    void billNumber_data();
    void billNumber();
    void billNumberErrors_data();
    void billNumberErrors();
    void householdSeqNo_data();
    void householdSeqNo();
};

void TestNumbering::billNumber_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("next");

    // 2024-03-15 with nothing stored: prefix 202403, sequence 000001.
    QTest::newRow("first bill of the month") << QStringList{} << QDate(2024, 3, 15) << "202403000001";
    QTest::newRow("one above") << QStringList{"202403000017"} << QDate(2024, 3, 15) << "202403000018";
    // Both numbers are March's; the greatest, 41, gives 42 whatever the insertion order.
    QTest::newRow("greatest of the month") << QStringList{"202403000041", "202403000009"}
                                           << QDate(2024, 3, 1) << "202403000042";
    // Each stored number differs from 202403 in its first six characters, so none count and the
    // sequence starts at 1.
    QTest::newRow("other months ignored") << QStringList{"202402000099", "202404000005", "202303000050"}
                                          << QDate(2024, 3, 31) << "202403000001";
    QTest::newRow("this month among others") << QStringList{"202402000099", "202403000003"}
                                             << QDate(2024, 3, 2) << "202403000004";
    // The day of drawing decides: after midnight on the first the old month's numbers no longer count.
    QTest::newRow("next month starts again") << QStringList{"202403000041"} << QDate(2024, 4, 1)
                                             << "202404000001";
    QTest::newRow("december") << QStringList{"202512000120"} << QDate(2025, 12, 5) << "202512000121";
    // 999998 plus one is still allowed; a stored 999999 is the error row below.
    QTest::newRow("last number of the month") << QStringList{"202403999998"} << QDate(2024, 3, 9)
                                              << "202403999999";
}

void TestNumbering::billNumber()
{
    QFETCH(QStringList, stored);
    QFETCH(QDate, today);
    QFETCH(QString, next);

    TestFolder folder;
    TestDatabase db;
    AddBills(stored);

    QCOMPARE(NextBillNumber(today), next);
    // Nothing is reserved: drawing again gives the same number and writes no bill.
    QCOMPARE(NextBillNumber(today), next);
    // Two draws and still only the stored rows: drawing writes nothing.
    QCOMPARE(BillCount(), stored.size());
}

void TestNumbering::billNumberErrors_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");

    // The sequence is the last six characters, here "0000x7", and its failed conversion surfaces
    // as this runtime_error text.
    QTest::newRow("sequence not an integer") << "2024030000x7" << "'0000x7' is not a valid integer value";
    QTest::newRow("month used up") << "202403999999" << "本月单据号已用完（202403999999），无法再生成新的单据号！";
}

void TestNumbering::billNumberErrors()
{
    QFETCH(QString, stored);
    QFETCH(QString, message);

    TestFolder folder;
    TestDatabase db;
    AddBills({stored});

    try {
        // The 20th of the stored number's month, so the stored number counts.
        NextBillNumber(QDate(2024, 3, 20));
        QFAIL("no error raised");
    } catch (const std::runtime_error& e) {
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
    // A failed draw leaves the one stored bill.
    QCOMPARE(BillCount(), 1);
}

void TestNumbering::householdSeqNo_data()
{
    QTest::addColumn<QVariantList>("stored");
    QTest::addColumn<int>("next");

    QTest::newRow("no households") << QVariantList{} << 1;
    // A greatest of 0 gives 1, the same as no households.
    QTest::newRow("greatest 0") << QVariantList{0} << 1;
    QTest::newRow("greatest 17") << QVariantList{17} << 18;
    QTest::newRow("greatest among several") << QVariantList{3, 17, 5} << 18;
    // A NULL xh counts as no number.
    QTest::newRow("no number stored") << QVariantList{QVariant()} << 1;
}

void TestNumbering::householdSeqNo()
{
    QFETCH(QVariantList, stored);
    QFETCH(int, next);

    TestFolder folder;
    TestDatabase db;
    for (const QVariant& xh : stored) {
        dbhouse->qin.SetSql(QStringLiteral("insert into x_yhmcb (yhbh, xh) values ('1', :xh)"));
        dbhouse->qin.ParamByName(QStringLiteral("xh"), xh);
        dbhouse->qin.ExecSQL();
    }

    QCOMPARE(NextHouseholdSeqNo(), next);
    // The helper must close qlsh once it has read the greatest number.
    QVERIFY(!dbhouse->qlsh.Active());
}

QTEST_GUILESS_MAIN(TestNumbering)
#include "tst_numbering.moc"
