// Meter-reading sheets for 5,000 households with a year of bills each: "打印抄表单" filling its
// sheet table (each meter's previous reading found on the household's bills, three lines per
// household written), against the same work through SQLite's C API at its fastest, on the
// program's own connection: the same statement computes the rows, one prepared insert writes them
// into the same sheet table, in one transaction. Both sides in pairs in one process.
// Goal: at most 3x the baseline.
//
//   bench_metersheet [--dir FOLDER]    (default /var/tmp; --dir /dev/shm for the CPU alone)
#include "data/Schema.h"
#include "data/dbware.h"
#include "printing/MeterSheet.h"
#include "settings/ProgramFolder.h"

#include "../Pairs.h"
#include "../SqliteBare.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace lanhe;

namespace {

constexpr int Households = 5000;
constexpr int BillsPerHousehold = 12;
constexpr int Pairs = 9;

bool Fill(int year)
{
    QSqlQuery q(dbhouse->democnn());
    dbhouse->democnn().transaction();
    q.prepare(QStringLiteral("insert into x_yhmcb (xh, yhbh, yhmc, lxdh, sqcsl, dqcsl1, dqcsl2) values (?, ?, ?, ?, 1, 2, 3)"));
    for (int h = 0; h < Households; ++h) {
        q.addBindValue(h + 1);
        q.addBindValue(QStringLiteral("A%1").arg(h, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("住户%1").arg(h));
        q.addBindValue(QStringLiteral("1381234%1").arg(h, 4, 10, QLatin1Char('0')));
        if (!q.exec())
            return false;
    }
    QSqlQuery b(dbhouse->democnn());
    b.prepare(QStringLiteral("insert into x_dfdjb (djh, yhbh, yhmc, nf, yf, zm1, zm2, zm3, je1, ssje) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, 55, 55)"));
    int number = 0;
    for (int m = 1; m <= BillsPerHousehold; ++m)
        for (int h = 0; h < Households; ++h) {
            b.addBindValue(QStringLiteral("%1%2%3").arg(year).arg(m, 2, 10, QLatin1Char('0')).arg(++number, 6, 10, QLatin1Char('0')));
            b.addBindValue(QStringLiteral("A%1").arg(h, 5, 10, QLatin1Char('0')));
            b.addBindValue(QStringLiteral("住户%1").arg(h));
            b.addBindValue(year);
            b.addBindValue(m);
            b.addBindValue(100.0 * m + h % 7);
            b.addBindValue(m % 3 ? 200.0 * m : 0.0);   // some bills without a lighting reading
            b.addBindValue(h % 2 ? 0.0 : 50.5 * m);   // half the households without power
            if (!b.exec())
                return false;
        }
    return dbhouse->democnn().commit();
}

// The baseline: the households with each meter's last non-zero reading of the year or earlier,
// computed by the statement the program runs, and three lines a household written by one insert,
// the print time taken once a household, as the program takes it; both statements prepared once.
struct TBareSheet
{
    explicit TBareSheet(sqlite3* db) : db(db) {}

    double Run(int year)
    {
        static const char* const Names[] = {"水表", "照明电表", "动力电表"};
        const double t0 = bench::Seconds();
        bench::ExecBare(db, "BEGIN");
        bench::ExecBare(db, "delete from x_cbmxb");
        households.Int(1, year);
        int n = 0;
        sqlite3_stmt* h = households.get();
        while (households.Step()) {
            char when[32];
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            const std::string printed(when, std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local));
            for (int meter = 0; meter < 3; ++meter) {
                const int last = 6 + meter;
                const int column = sqlite3_column_type(h, last) != SQLITE_NULL ? last : 3 + meter;
                for (int c = 0; c < 3; ++c)
                    sqlite3_bind_text(insert.get(), c + 1, reinterpret_cast<const char*>(sqlite3_column_text(h, c)),
                                      sqlite3_column_bytes(h, c), SQLITE_STATIC);
                insert.Real(4, sqlite3_column_double(h, column));
                insert.Text(5, Names[meter]);
                insert.Int(6, ++n);
                insert.Text(7, printed);
                insert.Run();
            }
        }
        households.Reset();
        bench::ExecBare(db, "COMMIT");
        const double t = bench::Seconds() - t0;
        if (n != 3 * Households)
            qFatal("baseline wrote %d lines", n);
        return t;
    }

    sqlite3* db;
    bench::Statement households{
        db, "select h.yhbh, h.yhmc, h.lxdh, h.sqcsl, h.dqcsl1, h.dqcsl2, "
            "(select b.zm1 from x_dfdjb b where b.yhbh = h.yhbh and b.nf<= ?1 and b.zm1<> 0 order by b.djh desc limit 1), "
            "(select b.zm2 from x_dfdjb b where b.yhbh = h.yhbh and b.nf<= ?1 and b.zm2<> 0 order by b.djh desc limit 1), "
            "(select b.zm3 from x_dfdjb b where b.yhbh = h.yhbh and b.nf<= ?1 and b.zm3<> 0 order by b.djh desc limit 1) "
            "from x_yhmcb h order by h.yhbh"};
    bench::Statement insert{db, "insert into x_cbmxb(yhbh,yhmc,lxdh,sqcs,bqcs,shsl,hjsl,xmmc,ixh,dysj) "
                                "values(?,?,?,?,null,null,null,?,?,?)"};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-sheet-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot write in %s\n", where.c_str());
        return 1;
    }
    SetProgramFolder(dir.path());
    Tdbhouse house;
    dbhouse = &house;
    CreateDatabaseIfMissing(house.DatabasePath());
    const int year = QDate::currentDate().year();
    if (!house.OpenDatabaseConnection() || !Fill(year)) {
        std::fprintf(stderr, "cannot fill the database\n");
        return 1;
    }
    // The baseline writes the very sheet table on the program's own connection.
    TBareSheet baseline(bench::SqliteHandle(house.democnn()));
    int households = 0;
    const bench::PairFigures f = bench::RunPairs(
        Pairs,
        [&] {
            const double t0 = bench::Seconds();
            households = printing::FillMeterSheet([](int, int) {});
            return bench::Seconds() - t0;
        },
        [&] { return baseline.Run(year); });
    QSqlQuery lines(house.democnn());
    lines.exec(QStringLiteral("select count(*) from x_cbmxb"));
    std::printf("%s (%s): %d households, %d bills, %d sheet lines\n", where.c_str(), bench::FileSystemKind(where.c_str()),
                households, Households * BillsPerHousehold, lines.next() ? lines.value(0).toInt() : -1);
    bench::PrintPairs("fill the meter sheets / the same through the C API", f, 3.0);
    return 0;
}
