// Two counters on one database file, each printing its own households' bills, ledger and the
// meter sheets and building the fee summary of its households, a thousand times, while the other
// counter (a second process) does the same: each reads back exactly the rows it filled.
#include "data/Schema.h"
#include "data/dbware.h"
#include "printing/BatchBills.h"
#include "printing/Ledger.h"
#include "printing/MeterSheet.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintTables.h"
#include "queries/PageFeeSummary.h"
#include "settings/ProgramFolder.h"

#include "Control.h"
#include "TestProgram.h"
#include "TestSql.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>
#include <cstdio>
#include <numeric>

using namespace lanhe::printing;

namespace {

constexpr int Rounds = 1000;
const QString Counters[] = {QStringLiteral("甲"), QStringLiteral("乙")};
constexpr int HouseholdsEach = 2;
constexpr int BillsEach = 2 * HouseholdsEach;   // two bills per household
constexpr int LedgerLinesEach = 3 * BillsEach;   // water and lighting line and a subtotal per bill

// Two households of each counter, each with two paid bills of water and lighting.
void AddHouseholds()
{
    for (const QString& counter : Counters)
        for (int h = 1; h <= HouseholdsEach; ++h) {
            const QString number = QStringLiteral("%1%2").arg(counter).arg(h);
            ExecSql(QStringLiteral("insert into x_yhmcb (xh,yhbh,yhmc,ssqy) values (%1,'%2','%2号','东区')").arg(h).arg(number));
            for (int b = 1; b <= 2; ++b)
                ExecSql(QStringLiteral("insert into x_dfdjb (djh,yhbh,yhmc,ssqy,nf,yf,dyf,zm1,cjdl1,je1,zm2,cjdl2,je2,"
                                       "zje,ysje,ssje) values ('%1-%2','%1','%1号','东区',2024,%2,'是',%3,10,25,%3,20,12,"
                                       "37,37,37)")
                            .arg(number)
                            .arg(b)
                            .arg(100 * b));
        }
}

// Rows of a print table's report dataset that are not this counter's (a value of `column` not
// starting with its name, `skip` aside), and rows missing or too many.
int Foreign(lanhe::report::TReportDataset& dataset, const QString& column, const QString& counter, int expected,
            const QString& skip = {})
{
    dataset.Open();
    const int c = dataset.FieldIndex(column);
    int wrong = std::abs(dataset.RowCount() - expected);
    for (int r = 0; r < dataset.RowCount(); ++r) {
        const QString value = dataset.Value(r, c).toString();
        wrong += value != skip && !value.startsWith(counter);
    }
    return wrong;
}

// The meter sheet lists every household: another counter's sheet shows as lines too many or
// numbered out of turn.
int WrongSheet(lanhe::report::TReportDataset& dataset)
{
    dataset.Open();
    const int ixh = dataset.FieldIndex(QStringLiteral("ixh"));
    int wrong = std::abs(dataset.RowCount() - 3 * HouseholdsEach * 2);
    for (int r = 0; r < dataset.RowCount(); ++r)
        wrong += dataset.Value(r, ixh).toInt() != r + 1;
    return wrong;
}

// One counter's rounds, each print read back as its report reads it and the summary as its grid
// shows it. Returns the rows seen that were not this counter's own, or were missing.
int CounterRounds(const QString& counter, int rounds)
{
    TQuery& bills = dbhouse->qdjcx;
    bills.Close();
    bills.SetSql(QStringLiteral("select * from x_dfdjb where yhbh like :yhbh order by djh"));
    bills.ParamByName(QStringLiteral("yhbh"), counter + u'%');
    bills.Open();
    std::vector<int> rows(size_t(bills.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    TPageFeeSummary summary;
    summary.AttachData();
    Control<QLineEdit>(summary, "Edit40").setText(counter);
    Control<QComboBox>(summary, "ComboBox11").setEditText(QString());
    Control<QComboBox>(summary, "ComboBox12").setEditText(QString());
    Control<QComboBox>(summary, "ComboBox30").setEditText(QStringLiteral("所有"));
    TPrintTableDatasets datasets(*dbhouse);
    const QDate today = QDate::currentDate();
    int wrong = 0;
    for (int round = 0; round < rounds; ++round) {
        // Everything is filled first and read afterwards, as an operator leafs through a preview
        // while the other counter prints.
        FillBatchBills(bills, rows, {QString(), QString(), today});
        FillLedger(bills, rows, today);
        FillMeterSheet([](int, int) {});
        summary.BitBtn22Click();
        // Now and then the prints are kept for the next run, as their previews open, while the
        // other counter fills (the summary keeps its table every time).
        for (const char* table : {"tb_fhzb", "x_tzdyb", "x_cbmxb"})
            wrong += round % 10 == 0 && !lanhe::KeepConnectionTable(QLatin1String(table));
        for (TPrintTable table : {TPrintTable::Bills, TPrintTable::Ledger, TPrintTable::MeterSheet})
            ClosePrintDataset(table);
        wrong += Foreign(datasets.qkdst_s, QStringLiteral("yhbh"), counter, BillsEach);
        wrong += Foreign(datasets.qkdtz_s, QStringLiteral("hm"), counter, LedgerLinesEach, QStringLiteral("小计："));
        wrong += WrongSheet(datasets.qkdcb_s);
        TQuery& shown = dbhouse->qtj;
        shown.Close();
        shown.Open();
        wrong += std::abs(shown.RecordCount() - HouseholdsEach);
        for (shown.First(); !shown.Eof(); shown.Next())
            wrong += !shown.AsString(QStringLiteral("yhbh")).startsWith(counter);
    }
    bills.Close();
    return wrong;
}

// The second counter: a process of its own on the first one's program folder.
int OtherCounter(const QString& counter, const QString& folder)
{
    lanhe::SetProgramFolder(folder);
    Tdbhouse house;
    dbhouse = &house;
    if (!house.OpenDatabaseConnection())
        return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    const int wrong = CounterRounds(counter, Rounds);
    std::printf("%d\n", wrong);
    std::fflush(stdout);
    house.CloseConnection();
    return 0;
}

} // namespace

class TestTwoCounters : public QObject
{
    Q_OBJECT
private slots:
    void eachCounterReadsWhatItFilled();
};

void TestTwoCounters::eachCounterReadsWhatItFilled()
{
    TestProgram program;
    AddHouseholds();
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANHE_OTHER_COUNTER"), Counters[1]);
    env.insert(QStringLiteral("LANHE_COUNTER_FOLDER"), lanhe::ProgramFolder());
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath());
    QVERIFY(other.waitForReadyRead(30000));
    QCOMPARE(other.readLine().trimmed(), QByteArray("ready"));
    const int wrongHere = CounterRounds(Counters[0], Rounds);
    QVERIFY(other.waitForFinished(120000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(wrongHere, 0);
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("0"));
    // The stored tables hold the last print and summary kept, whole, of one counter (the meter
    // sheets list every household, whichever counter prints them).
    const struct
    {
        const char* table;
        const char* household;
        int rows;
    } kept[] = {{"tb_fhzb", "yhbh", BillsEach},
                {"x_tzdyb", "hh", LedgerLinesEach},
                {"x_cbmxb", "'甲'", 3 * HouseholdsEach * 2},
                {"x_tjlsb", "yhbh", HouseholdsEach}};
    for (const auto& k : kept) {
        const QString table = QLatin1String(k.table);
        QCOMPARE(SqlRows(QStringLiteral("select count(*) from main.%1").arg(table)), QStringList{QString::number(k.rows)});
        QCOMPARE(SqlRows(QStringLiteral("select count(distinct substr(%1, 1, 1)) from main.%2 where %1 <> ''")
                             .arg(QLatin1String(k.household), table)),
                 QStringList{"1"});
    }
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (const QString counter = qEnvironmentVariable("LANHE_OTHER_COUNTER"); !counter.isEmpty())
        return OtherCounter(counter, qEnvironmentVariable("LANHE_COUNTER_FOLDER"));
    TestTwoCounters test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twocounters.moc"
