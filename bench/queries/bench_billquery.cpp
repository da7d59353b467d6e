// The bill query of one year and one estate area over 1,000,000 bills of 5,000 households in 12
// areas (monthly bills over 17 years), side by side with the sqlite3 command-line program running
// the same statements (the tick clearing and the select, its rows written to /dev/null):
//   page    - from the click on "查询" until the grid and its footer are painted;
//   sqlite3 - the sqlite3 program with ".timer on", the program's cache size and its output sent
//             to /dev/null; each query is the "Run Time: real" figure of the two statements,
//             given on one line.
// Both sides in interleaved pairs: the first query after opening, each side a fresh process with
// nothing cached in it yet (the page in a copy of this program, sqlite3 started anew), and the
// query repeated in one process each (the operator querying again). Goal: page at most 1.5 times
// sqlite3, first and repeated. Also: the rows handed to the grid (not all at once), a scroll to
// the last row, and the whole process's peak memory (goal: under 200 MB).
//
//     bench_billquery [--dir FOLDER]     (default /var/tmp; --dir /dev/shm for the CPU alone)
//     bench_billquery --first-query FOLDER    (one first query on FOLDER's database; its seconds)
#include "Pairs.h"
#include "common/Rights.h"
#include "common/widgets/ResultGrid.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "queries/BillQuery.h"
#include "queries/PageBillQuery.h"
#include "settings/ProgramFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Households = 5000;
constexpr int Bills = 1000000;
constexpr int Pairs = 9;

// The same statements the page runs for year 2024, area 3区, bill dates 2023-01-01 to 2024-12-31.
const char* const CliSql =
    "update x_dfdjb set sfxz= 0 where nf= 2024 and sfxz<>0 ;"
    "select * from x_dfdjb where (yhbh like '%' or yhmc like '%') and nf= 2024 and ssqy= '3区' "
    "and drq>= '2023-01-01' and drq<= '2024-12-31' order by djh,yhbh ;";

void Sqlite3(const QString& file, const QString& sql)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("sqlite3 failed: %s", p.readAllStandardError().constData());
}

// Households H00001.. in areas 0区..11区, one bill a month from January 2009, every column a
// bill carries filled; written by the command-line program, so the bench's memory stays its own.
void Populate(const QString& file)
{
    QString sql = QStringLiteral(
        "begin;"
        "with recursive n(i) as (select 0 union all select i+1 from n where i<HOUSEHOLDS-1) "
        "insert into x_yhmcb (xh,yhbh,yhmc,pyzjh,ssqy,sdj,ddj,mj,dj,sfmj) "
        "select i+1, printf('H%05d',i+1), '住户'||(i+1), 'zh'||(i+1), (i%12)||'区', 3.2, 0.58, 88.5, 1.2, '是' from n;"
        "with recursive n(i, m, h) as (select 0, 0, 0 union all "
        " select i+1, (i+1)/HOUSEHOLDS, (i+1)%HOUSEHOLDS from n where i<BILLS-1) "
        "insert into x_dfdjb (djh,yhbh,yhmc,pyzjh,ssqy,nf,yf,drq,dyf,sfrq,qm1,zm1,cjdl1,hj1,dj1,je1,qm2,zm2,cjdl2,"
        "hj2,dj2,je2,zje,scjy,ysje,ssje,bcjy,skr,cbr,kxnr1,kxje1,mj,dj,wysl,wyje,wybzsm,sbzsm,dbzsm,bzsm,drrq,sfxz) "
        "select printf('%04d%02d%06d', 2009+m/12, m%12+1, h+1), printf('H%05d', h+1), '住户'||(h+1), 'zh', (h%12)||'区',"
        " 2009+m/12, m%12+1, printf('%04d-%02d-15', 2009+m/12, m%12+1), case when i%3=0 then '否' else '是' end,"
        " case when i%3=0 then null else printf('%04d-%02d-20', 2009+m/12, m%12+1) end,"
        " 100+m, 110+m, 10, 10, 3.2, 32, 500+m, 520+m, 20, 20, 0.58, 11.6, 149.8, 0, 149.8, 149.8, 0,"
        " '李收', '王抄', '卫生费', 6, 88.5, 1.2, 1, 106.2, '物业', '水', '电', '', '1990-01-01', 0 from n;"
        "commit;");
    sql.replace(QStringLiteral("HOUSEHOLDS"), QString::number(Households)).replace(QStringLiteral("BILLS"), QString::number(Bills));
    Sqlite3(file, sql);
}

// The sqlite3 program, started once, reading statements from its input and telling the time
// of each on its output (line-buffered through stdbuf, so each figure arrives when it is done).
class Sqlite3Shell
{
public:
    explicit Sqlite3Shell(const QString& file)
    {
        m_process.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("sqlite3"), file});
        if (!m_process.waitForStarted())
            qFatal("sqlite3 does not start");
        Run(".output /dev/null\n.timer on\npragma cache_size=-32768;\n", 1);
    }
    ~Sqlite3Shell()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished();
    }
    // Seconds of the statements as the program reports them ("Run Time: real ..."), summed; it
    // gives one figure for each line of input, however many statements the line holds.
    double Run(const char* sql, int statements)
    {
        m_process.write(sql);
        double real = 0;
        for (int seen = 0; seen < statements;) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(600000))
                qFatal("sqlite3 stopped (state %d, %s): %s %s", int(m_process.state()), qPrintable(m_process.errorString()), m_process.readAllStandardError().constData(), m_process.readAll().constData());
            while (m_process.canReadLine() && seen < statements) {
                const QByteArray line = m_process.readLine();
                if (!line.startsWith("Run Time: real "))
                    qFatal("sqlite3: %s", line.constData());
                real += line.mid(15).split(' ').value(0).toDouble();
                ++seen;
            }
        }
        return real;
    }

private:
    QProcess m_process;
};

// The bill query page on the open database, filled in as above, as the operator leaves it
// before clicking "查询".
class TQueryScreen
{
public:
    TQueryScreen()
    {
        Memo2.Fill(QStringLiteral("所有|"));
        m_page.AttachData();
        m_page.FillYearList(QDate(2026, 12, 12));
        m_page.SetAreaFilterList({QStringLiteral("3区")});
        m_page.resize(1280, 800);
        m_page.show();
        m_page.findChild<QComboBox*>(QStringLiteral("ComboBox8"))->setEditText(QStringLiteral("2024"));
        m_page.findChild<QComboBox*>(QStringLiteral("ComboBox28"))->setEditText(QStringLiteral("3区"));
        m_page.findChild<QLineEdit*>(QStringLiteral("Edit14"))->setText(QStringLiteral("2023-01-01"));
        m_page.findChild<QLineEdit*>(QStringLiteral("Edit19"))->setText(QStringLiteral("2024-12-31"));
        m_button = m_page.findChild<QAbstractButton*>(QStringLiteral("BitBtn6"));
        QApplication::processEvents();
    }

    TResultGrid& Grid() { return *m_page.Grid(); }

    // Seconds from the click on "查询" until the pending layout and paint of the grid and its
    // footer are done.
    double Query()
    {
        return bench::Time([&] {
            m_button->click();
            QApplication::processEvents();
        });
    }

private:
    TPageBillQuery m_page;
    QAbstractButton* m_button = nullptr;
};

void OpenDatabase(Tdbhouse& house)
{
    dbhouse = &house;
    if (!house.OpenDatabaseConnection())
        qFatal("no database");
}

// The page's first query in a fresh copy of this program on the same database.
double FirstQueryInNewProcess(const QString& folder)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-query"), folder});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("the first query failed: %s", p.readAllStandardError().constData());
    bool ok = false;
    const double seconds = p.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        qFatal("the first query gave no time");
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-query") == 0) {
        lanhe::SetProgramFolder(QString::fromLocal8Bit(argv[2]));
        Tdbhouse house;
        OpenDatabase(house);
        TQueryScreen screen;
        std::printf("%.9f\n", screen.Query());
        return 0;
    }
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-billquery-XXXXXX"));
    lanhe::SetProgramFolder(dir.path());
    Tdbhouse house;
    const QString file = house.DatabasePath();
    lanhe::CreateDatabaseIfMissing(file);
    const double filled = bench::Time([&] { Populate(file); });
    std::printf("database: %d households, %d bills, filled in %.1f s\n", Households, Bills, filled);

    const QByteArray cliSql = QByteArray(CliSql) + '\n';
    const bench::PairFigures first = bench::RunPairs(
        Pairs, [&] { return FirstQueryInNewProcess(dir.path()); },
        [&] {
            Sqlite3Shell fresh(file);
            return fresh.Run(cliSql.constData(), 1);
        });

    OpenDatabase(house);
    TQueryScreen screen;
    TResultGrid& grid = screen.Grid();
    Sqlite3Shell shell(file);
    const bench::PairFigures repeated = bench::RunPairs(
        Pairs, [&] { return screen.Query(); }, [&] { return shell.Run(cliSql.constData(), 1); });

    const int listed = dbhouse->qdjcx.RecordCount();
    const int handed = grid.Model()->rowCount();
    const QString zje = grid.FooterText(grid.Model()->ColumnOfField(QStringLiteral("zje")));
    const double scrollMs = 1e3 * bench::Time([&] {
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
        QApplication::processEvents();
        dbhouse->qdjcx.Last();
        grid.viewport()->repaint();
    });

    {
        // Where the time of one query goes.
        QElapsedTimer t;
        t.start();
        lanhe::ClearBillTicks(2024);
        const double ticks = t.nsecsElapsed() / 1e6;
        t.restart();
        TQuery q(QStringLiteral("q"));
        lanhe::TBillFilter f;
        f.year = 2024;
        f.area = QStringLiteral("3区");
        f.dateFrom = QDateTime(QDate(2023, 1, 1), QTime(0, 0));
        f.dateTo = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        lanhe::OpenBills(q, f, lanhe::TBillOrder::BillNumber);
        const double open = t.nsecsElapsed() / 1e6;
        t.restart();
        grid.SetQuery(&q);
        const double reset = t.nsecsElapsed() / 1e6;
        t.restart();
        grid.viewport()->repaint();
        const double paint = t.nsecsElapsed() / 1e6;
        grid.SetQuery(&dbhouse->qdjcx);
        std::printf("parts: ticks %.1f ms, open %.1f ms, grid reset %.1f ms, paint %.1f ms\n", ticks, open, reset, paint);
    }
    QSqlQuery plan(dbhouse->democnn());
    plan.exec(QStringLiteral("explain query plan ") + QString::fromUtf8(CliSql).section(u';', 1, 1));
    while (plan.next())
        std::printf("plan: %s\n", qPrintable(plan.value(3).toString()));
    std::printf("database on %s (%s)\n", where.c_str(), bench::FileSystemKind(where.c_str()));
    std::printf("bills listed: %d, handed to the grid at first: %d, footer 总金额 %s\n", listed, handed, qPrintable(zje));
    // The peak is the whole process's, with the result shown (goal under 200 MB).
    bench::PrintPairs("first query after opening, each side a fresh process, against the sqlite3 program", first, 1.5);
    bench::PrintPairs("query repeated, to grid and footer painted, against the sqlite3 program", repeated, 1.5);
    std::printf("scroll to the last row and paint: %.1f ms, rows handed then: %d\n", scrollMs, grid.Model()->rowCount());
    return 0;
}
