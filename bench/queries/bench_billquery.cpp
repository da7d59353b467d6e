// The bill query of one year and one estate area over 1,000,000 bills of 5,000 households in 12
// areas (monthly bills over 17 years), side by side with the sqlite3 command-line program running
// the same statements (the tick clearing and the select, its rows written to /dev/null):
//   page    - from the click on "查询" until the grid and its footer are painted;
//   sqlite3 - the command-line program, started once per run.
// Goal: page at most 1.5 times sqlite3, as the median of repeated queries (the operator querying
// again); the first query after opening, with nothing cached yet, is shown too. Also: the rows handed to the grid (not all at once),
// a scroll to the last row, and the peak memory of the process while the result is shown
// (goal: under 200 MB).
#include "../Median.h"
#include "../ProcessMemory.h"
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

namespace {

constexpr int Households = 5000;
constexpr int Bills = 1000000;
constexpr int Runs = 7;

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

double PeakMb() { return Status("VmHWM:") / 1024.0; }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    lanhe::SetProgramFolder(dir.path());
    Tdbhouse house;
    dbhouse = &house;
    const QString file = house.DatabasePath();
    lanhe::CreateDatabaseIfMissing(file);
    QElapsedTimer fill;
    fill.start();
    Populate(file);
    std::printf("database: %d households, %d bills, filled in %.1f s\n", Households, Bills, fill.elapsed() / 1000.0);
    if (!house.OpenDatabaseConnection())
        qFatal("no database");
    Memo2.Fill(QStringLiteral("所有|"));

    TPageBillQuery page;
    page.AttachData();
    page.FillYearList(QDate(2026, 12, 12));
    page.SetAreaFilterList({QStringLiteral("3区")});
    page.resize(1280, 800);
    page.show();
    page.findChild<QComboBox*>(QStringLiteral("ComboBox8"))->setEditText(QStringLiteral("2024"));
    page.findChild<QComboBox*>(QStringLiteral("ComboBox28"))->setEditText(QStringLiteral("3区"));
    page.findChild<QLineEdit*>(QStringLiteral("Edit14"))->setText(QStringLiteral("2023-01-01"));
    page.findChild<QLineEdit*>(QStringLiteral("Edit19"))->setText(QStringLiteral("2024-12-31"));
    auto* query = page.findChild<QAbstractButton*>(QStringLiteral("BitBtn6"));
    TResultGrid& grid = *page.Grid();
    QApplication::processEvents();
    const double before = PeakMb();

    std::vector<double> pageTimes, cliTimes;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        query->click();
        // The pending layout and paint of the grid and its footer.
        QApplication::processEvents();
        pageTimes.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        Sqlite3(file, QString::fromUtf8(CliSql));
        cliTimes.push_back(t.nsecsElapsed() / 1e6);
    }
    const int listed = dbhouse->qdjcx.RecordCount();
    const int handed = grid.Model()->rowCount();
    const QString zje = grid.FooterText(grid.Model()->ColumnOfField(QStringLiteral("zje")));
    QElapsedTimer scroll;
    scroll.start();
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    dbhouse->qdjcx.Last();
    grid.viewport()->repaint();
    const double scrollMs = scroll.nsecsElapsed() / 1e6;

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
    const double page_ = Median(pageTimes), cli = Median(cliTimes);
    std::printf("bills listed: %d, handed to the grid at first: %d, footer 总金额 %s\n", listed, handed, qPrintable(zje));
    std::printf("query to grid and footer painted: page %.1f ms, sqlite3 %.1f ms, ratio %.2f (goal <= 1.5)\n", page_, cli,
                page_ / cli);
    std::printf("first query: page %.1f ms, sqlite3 %.1f ms, ratio %.2f\n", pageTimes[0], cliTimes[0],
                pageTimes[0] / cliTimes[0]);
    std::printf("scroll to the last row and paint: %.1f ms, rows handed then: %d\n", scrollMs, grid.Model()->rowCount());
    std::printf("peak memory: %.1f MB before the query, %.1f MB with the result shown (goal < 200 MB)\n", before, PeakMb());
    return 0;
}
