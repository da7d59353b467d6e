// Another program using a database file.
//   DbWriter <database> <milliseconds>: for that long, transactions that each add rows of a few
//     kilobytes and remove older ones, so that many pages change. Prints "writing" after its first
//     commit and the number of its commits at the end.
//   DbWriter <database> hold: reads in a transaction and keeps its read lock until a line or the
//     end comes on its input. Prints "holding" once it holds the lock.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int HoldReadLock(sqlite3* db)
{
    if (sqlite3_exec(db, "BEGIN; select count(*) from sqlite_schema;", nullptr, nullptr, nullptr) != SQLITE_OK)
        return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    char line[16];
    (void)!std::fgets(line, sizeof line, stdin);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 10000);
    if (std::strcmp(argv[2], "hold") == 0)
        return HoldReadLock(db);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[2]));
    int commits = 0;
    while (std::chrono::steady_clock::now() < end) {
        const int rc = sqlite3_exec(db,
                                    "BEGIN IMMEDIATE;"
                                    "insert into x_kxlbb (kxlb) with recursive n(i) as (select 1 union all "
                                    "select i + 1 from n where i < 20) select hex(randomblob(1500)) from n;"
                                    "delete from x_kxlbb where iid < (select max(iid) - 200 from x_kxlbb);"
                                    "COMMIT;",
                                    nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            continue;
        }
        if (++commits == 1) {
            std::printf("writing\n");
            std::fflush(stdout);
        }
    }
    std::printf("%d\n", commits);
    sqlite3_close(db);
    return 0;
}
