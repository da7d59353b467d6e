// Another program writing into a database file: for the given milliseconds, transactions that
// each add rows of a few kilobytes and remove older ones, so that many pages change. Prints
// "writing" after its first commit and the number of its commits at the end.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_busy_timeout(db, 10000);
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
