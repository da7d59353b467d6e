// "选择" (every listed bill ticked) and "查询出来的所有记录更改状态" (every listed bill paid) on the
// bill query page with 250,000 bills of 5,000 households listed, while another counter keeps
// saving into the same file: how long that counter waits, that is the longest time in which it
// could store nothing, as the action holds the file. Side by side, in pairs:
//   ours     - SetListedTicks and SetPaidStatus on the listed bills, as the page runs them: the
//              check that the listed bills are unchanged (every column but the tick), then the
//              writes, in one transaction;
//   baseline - the same work through SQLite's C API on the same connection: in one transaction,
//              the stored bills read by the same statement and compared column by column with
//              the values kept from their listing, then one update a table.
// Goal: the other counter held up by ours at most 1.5 times as long as by the baseline. Also,
// for information, the operator's wait for the whole action, and where its time goes.
//
//     bench_listedwrites [--dir FOLDER]     (default /var/tmp; --dir /dev/shm for the CPU alone)
#include "Pairs.h"
#include "SqliteBare.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "queries/BillQuery.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Households = 5000;
constexpr int Bills = 250000;
constexpr int Pairs = 7;

// Households H00001.. , one bill a month from January 2020 with every column a bill carries
// filled, two lines a bill; written by the command-line program.
void Populate(const QString& file)
{
    QString sql = QStringLiteral(
        "begin;"
        "with recursive n(i) as (select 0 union all select i+1 from n where i<HOUSEHOLDS-1) "
        "insert into x_yhmcb (xh,yhbh,yhmc,pyzjh,ssqy,sdj,ddj,mj,dj,sfmj) "
        "select i+1, printf('H%05d',i+1), '住户'||(i+1), 'zh'||(i+1), (i%12)||'区', 3.2, 0.58, 88.5, 1.2, '是' from n;"
        "with recursive n(i, m, h) as (select 0, 0, 0 union all "
        " select i+1, (i+1)/HOUSEHOLDS, (i+1)%HOUSEHOLDS from n where i<BILLS-1) "
        "insert into x_dfdjb (djh,yhbh,yhmc,pyzjh,ssqy,nf,yf,drq,dyf,sfrq,qm1,zm1,cjdl1,ss1,hj1,dj1,je1,qm2,zm2,"
        "cjdl2,ss2,hj2,dj2,je2,qm3,zm3,cjdl3,ss3,hj3,dj3,je3,zje,scjy,ysje,ssje,bcjy,zsl,skr,cbr,kxnr1,kxlb1,kxje1,"
        "kxnr2,kxlb2,kxje2,kxnr3,kxlb3,kxje3,mj,dj,wysl,wyje,wybzsm,sbzsm,dbzsm,dbzsm3,bzsm,drrq,sfxz) "
        "select printf('%04d%02d%06d', 2020+m/12, m%12+1, h+1), printf('H%05d', h+1), '住户'||(h+1), 'zh', (h%12)||'区',"
        " 2020+m/12, m%12+1, printf('%04d-%02d-15', 2020+m/12, m%12+1), '否', null,"
        " 100+m, 110+m, 10, 0.2, 10.2, 3.2, 32.64, 500+m, 520+m, 20, 0, 20, 0.58, 11.6, 900+m, 930+m, 30, 0, 30, 0.92,"
        " 27.6, 183.04, 0, 183.04, 183.04, 0, 30.2, '李收', '王抄', '卫生费', '全年', 6, '电梯费', '', 5, '', '', 0,"
        " 88.5, 1.2, 1, 106.2, '物业', '水', '电', '动力', '', '1990-01-01', 0 from n;"
        "insert into x_djmxb (djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,ssqy,bzsm,drrq) "
        " select djh,yhbh,yhmc,'水费','水费',je1,nf,yf,drq,dyf,ssqy,sbzsm,drrq from x_dfdjb;"
        "insert into x_djmxb (djh,yhbh,yhmc,kxnr,kxlb,je,nf,yf,drq,dyf,ssqy,bzsm,drrq) "
        " select djh,yhbh,yhmc,'照明电费','照明电费',je2,nf,yf,drq,dyf,ssqy,dbzsm,drrq from x_dfdjb;"
        "create table bench_other (n integer);"
        "insert into bench_other values (0);"
        "commit;");
    sql.replace(QStringLiteral("HOUSEHOLDS"), QString::number(Households)).replace(QStringLiteral("BILLS"), QString::number(Bills));
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("sqlite3 failed: %s", p.readAllStandardError().constData());
}

// Another counter: a thread with a connection of its own that stores a small write again and
// again; a file held by someone else is tried again a millisecond later. Each stored write is
// noted, so the longest time without one tells how long that counter was held up.
class OtherCounter
{
public:
    explicit OtherCounter(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            bench::Fail(m_db, "open");
        // Its own writes are not what is measured: no waiting for the disk.
        bench::ExecBare(m_db, "pragma synchronous=off");
        m_thread = std::thread([this] { Run(); });
    }
    ~OtherCounter()
    {
        m_stop = true;
        m_thread.join();
        sqlite3_close(m_db);
    }

    void Pause(bool paused) { m_paused = paused; }

    // Returns once a write is stored after the call: an action measured from then on finds
    // the other counter not held up by what ran before it (the listing of the bills).
    void AwaitWrite()
    {
        const double now = bench::Seconds();
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_stored.empty() && m_stored.back() > now)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The longest time between two stored writes around the span [from, to].
    double LongestWait(double from, double to)
    {
        // The first write after the span is awaited, so a wait that lasts to its end counts whole.
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_stored.empty() && m_stored.back() > to)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard lock(m_mutex);
        double longest = 0;
        for (size_t i = 1; i < m_stored.size(); ++i) {
            if (m_stored[i] >= from && m_stored[i - 1] <= to)
                longest = std::max(longest, m_stored[i] - m_stored[i - 1]);
        }
        m_stored.erase(m_stored.begin(), m_stored.end() - 1);
        return longest;
    }

private:
    void Run()
    {
        bench::Statement write(m_db, "update bench_other set n=n+1");
        while (!m_stop) {
            if (m_paused) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            bool stored = sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (stored) {
                stored = sqlite3_step(write.get()) == SQLITE_DONE;
                sqlite3_reset(write.get());
                stored = stored && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
                if (!stored)
                    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            if (stored) {
                std::lock_guard lock(m_mutex);
                m_stored.push_back(bench::Seconds());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    sqlite3* m_db = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_paused{false};
    std::mutex m_mutex;
    std::vector<double> m_stored;
};

// The listed bills as the baseline keeps them: every column of every bill, as SQLite gave it.
class BareList
{
public:
    explicit BareList(sqlite3* db)
        : m_db(db), m_check(db, "select * from x_dfdjb where iid in (select value from json_each(?1)) order by iid")
    {
    }

    // Reads the bills as the listing does (not timed).
    void Read()
    {
        bench::Statement all(m_db, "select * from x_dfdjb order by iid");
        m_columns = sqlite3_column_count(all.get());
        int key = -1;
        for (int c = 0; c < m_columns; ++c) {
            if (std::string(sqlite3_column_name(all.get(), c)) == "sfxz")
                m_tick = c;
            if (std::string(sqlite3_column_name(all.get(), c)) == "iid")
                key = c;
        }
        m_cells.clear();
        m_text.clear();
        m_rows = 0;
        std::string keys = "[";
        while (all.Step()) {
            for (int c = 0; c < m_columns; ++c) {
                sqlite3_stmt* s = all.get();
                Cell cell{sqlite3_column_type(s, c), 0, {0}};
                if (cell.type == SQLITE_INTEGER) {
                    cell.integer = sqlite3_column_int64(s, c);
                } else if (cell.type == SQLITE_FLOAT) {
                    cell.real = sqlite3_column_double(s, c);
                } else if (cell.type != SQLITE_NULL) {
                    cell.size = sqlite3_column_bytes(s, c);
                    cell.at = m_text.size();
                    m_text.append(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), size_t(cell.size));
                }
                m_cells.push_back(cell);
            }
            keys += (m_rows++ ? "," : "") + std::to_string(m_cells[m_cells.size() - size_t(m_columns - key)].integer);
        }
        m_keys = keys + "]";
    }

    const std::string& Keys() const { return m_keys; }

    // Whether the stored bills are as listed, every column but the tick.
    bool Check()
    {
        m_check.Text(1, m_keys);
        sqlite3_stmt* s = m_check.get();
        int row = 0;
        bool same = true;
        while (same && m_check.Step()) {
            if (row >= m_rows) {
                same = false;
                break;
            }
            const Cell* cells = &m_cells[size_t(row++) * size_t(m_columns)];
            for (int c = 0; c < m_columns && same; ++c) {
                if (c == m_tick)
                    continue;
                const Cell& cell = cells[c];
                if (sqlite3_column_type(s, c) != cell.type)
                    same = false;
                else if (cell.type == SQLITE_INTEGER)
                    same = sqlite3_column_int64(s, c) == cell.integer;
                else if (cell.type == SQLITE_FLOAT)
                    same = sqlite3_column_double(s, c) == cell.real;
                else if (cell.type != SQLITE_NULL)
                    same = sqlite3_column_bytes(s, c) == cell.size
                        && std::memcmp(sqlite3_column_text(s, c), m_text.data() + cell.at, size_t(cell.size)) == 0;
            }
        }
        m_check.Reset();
        return same && row == m_rows;
    }

private:
    // A number in place, a text as its place in m_text.
    struct Cell
    {
        int type;
        int size;
        union {
            sqlite3_int64 integer;
            double real;
            size_t at;
        };
    };
    sqlite3* m_db;
    bench::Statement m_check;
    std::vector<Cell> m_cells;
    std::string m_text;
    int m_columns = 0, m_rows = 0, m_tick = -1;
    std::string m_keys;
};

// Every bill listed, as "查询" with empty filters lists them.
void ListAll(TQuery& q)
{
    lanhe::TBillFilter all;
    all.dateKind = lanhe::TBillDateKind::None;
    lanhe::OpenBills(q, all, lanhe::TBillOrder::BillNumber);
    if (q.RecordCount() != Bills)
        qFatal("listed %d bills", q.RecordCount());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-listedwrites-XXXXXX"));
    lanhe::SetProgramFolder(dir.path());
    Tdbhouse house;
    dbhouse = &house;
    const QString file = house.DatabasePath();
    lanhe::CreateDatabaseIfMissing(file);
    const double filled = bench::Time([&] { Populate(file); });
    if (!house.OpenDatabaseConnection())
        qFatal("no database");
    std::printf("database on %s (%s): %d households, %d bills, %d lines, filled in %.1f s\n", where.c_str(),
                bench::FileSystemKind(where.c_str()), Households, Bills, 2 * Bills, filled);

    sqlite3* db = bench::SqliteHandle(house.democnn());
    OtherCounter other(file);
    TQuery& q = dbhouse->qdjcx;
    ListAll(q);
    std::vector<int> rows(size_t(q.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);

    // Each side writes the opposite of what was there, so every run changes every bill. A side
    // returns the other counter's longest wait and notes the whole action's time.
    auto measure = [&](std::vector<double>& whole, const auto& action) {
        other.AwaitWrite();
        const double from = bench::Seconds();
        action();
        const double to = bench::Seconds();
        whole.push_back(to - from);
        return other.LongestWait(from, to);
    };
    BareList bare(db);
    bare.Read();
    bench::Statement tick(db, "update x_dfdjb set sfxz=?1 where iid in (select value from json_each(?2))");
    bench::Statement paidBills(db, "update x_dfdjb set dyf=?1, sfrq=?2 where iid in (select value from json_each(?3))");
    bench::Statement paidLines(db, "update x_djmxb set dyf=?1, sfrq=?2 where djh in "
                                   "(select djh from x_dfdjb where iid in (select value from json_each(?3)))");
    std::vector<double> tickOurs, tickBare, paidOurs, paidBare;
    bool ticked = false;
    const bench::PairFigures ticks = bench::RunPairs(
        Pairs,
        [&] {
            ticked = !ticked;
            return measure(tickOurs, [&] {
                if (!lanhe::SetListedTicks(q, ticked))
                    qFatal("the listed bills were refused");
            });
        },
        [&] {
            ticked = !ticked;
            return measure(tickBare, [&] {
                bench::ExecBare(db, "BEGIN IMMEDIATE");
                if (!bare.Check())
                    qFatal("the baseline found the listed bills changed");
                tick.Int(1, ticked);
                tick.Text(2, bare.Keys());
                tick.Run();
                bench::ExecBare(db, "COMMIT");
            });
        });
    bool paid = false;
    const bench::PairFigures paidAll = bench::RunPairs(
        Pairs,
        [&] {
            paid = !paid;
            ListAll(q);   // as the page lists them again after each change of the paid status
            const std::optional<QDateTime> on =
                paid ? std::optional(QDateTime(QDate(2026, 12, 12), QTime(0, 0))) : std::nullopt;
            return measure(paidOurs, [&] {
                if (!lanhe::SetPaidStatus(q, rows, paid ? QStringLiteral("是") : QStringLiteral("否"), on))
                    qFatal("the listed bills were refused");
            });
        },
        [&] {
            paid = !paid;
            bare.Read();   // as the page lists them again after each change of the paid status
            return measure(paidBare, [&] {
                bench::ExecBare(db, "BEGIN IMMEDIATE");
                if (!bare.Check())
                    qFatal("the baseline found the listed bills changed");
                for (bench::Statement* update : {&paidBills, &paidLines}) {
                    update->Text(1, paid ? "是" : "否");
                    if (paid)
                        update->Text(2, "2026-12-12");
                    else
                        update->Null(2);
                    update->Text(3, bare.Keys());
                    update->Run();
                }
                bench::ExecBare(db, "COMMIT");
            });
        });

    {
        // Where the time goes: the check of the listed bills alone, and the fetch of the stored
        // ones alone, without the other counter writing.
        other.Pause(true);
        const double check = bench::Time([&] {
            if (!lanhe::BillsAsRead(q, rows))
                qFatal("the listed bills were refused");
        });
        TQuery stored(QStringLiteral("stored"));
        stored.SetSql(QStringLiteral("select * from x_dfdjb where iid in (select value from json_each(:keys)) order by iid "));
        stored.ParamByName(QStringLiteral("keys"), lanhe::BillKeys(q, rows));
        const double fetch = bench::Time([&] { stored.Open(); });
        stored.Close();
        other.Pause(false);
        std::printf("parts: the check of %d listed bills %.3f s, of which the fetch of the stored ones %.3f s\n", Bills,
                    check, fetch);
    }
    std::printf("%d bills listed; another counter stores a write every millisecond it can\n", Bills);
    bench::PrintPairs("选择 (every listed bill ticked): the other counter's longest wait", ticks, 1.5);
    const bench::Spread tw = bench::SpreadOf(tickOurs), tb = bench::SpreadOf(tickBare);
    std::printf("  the operator's wait: ours median %.3f s (min %.3f, max %.3f), baseline %.3f s\n", tw.median, tw.min, tw.max, tb.median);
    bench::PrintPairs("查询出来的所有记录更改状态 (every listed bill paid): the other counter's longest wait", paidAll, 1.5);
    const bench::Spread pw = bench::SpreadOf(paidOurs), pb = bench::SpreadOf(paidBare);
    std::printf("  the operator's wait: ours median %.3f s (min %.3f, max %.3f), baseline %.3f s\n", pw.median, pw.min, pw.max, pb.median);
    return 0;
}
