// One import of a 20,000-row workbook (full rows: three meters, property fee, three fee items)
// into a database of 5,000 households and 300,000 bills with their lines (a busy office), or as
// many bills as --bills says: the time a row takes must not grow with each household's history.
// Side by side, in pairs:
//   ours     - ImportPaymentRecords: reading the workbook, the row pass and the final totals;
//   baseline - the same bills and lines, as the import stored them, inserted through SQLite's C
//              API on the same connection, prepared once, bound by position with the stored
//              values, in one transaction.
// Between two runs the imported bills and lines are deleted (not timed).
// Goal: at most 1.5 times the baseline at 100,000, 1,000,000 and 3,000,000 stored bills (20, 200
// and 600 a household). Also the whole process's peak memory.
//
//     bench_import [--dir FOLDER] [--bills N]   (default /var/tmp and 300,000; --dir /dev/shm
//                                               for the CPU alone)
#include "BusyOffice.h"
#include "Pairs.h"
#include "SqliteBare.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "import/PaymentImport.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace lanhe;
using namespace busy_office;

namespace {

constexpr int Rows = 20000;
const QDate Today(2026, 12, 12);

struct Settings : ImportContext
{
    QString DecimalsSetting() const override { return QStringLiteral("2"); }
    QString WaterLossSetting() const override { return QStringLiteral("是"); }
};

// Four months of 2026 for every household, each row with every column filled.
void WriteBook(const QString& file)
{
    QJsonArray rows;
    for (int i = 0; i < Rows; ++i) {
        const int month = i / Households + 1;
        const double reading = 3000 + 10 * month;
        rows.append(QJsonArray{2026, month, QJsonValue(), HouseholdNumber(i % Households + 1), QStringLiteral("住户%1").arg(i),
                               1, QStringLiteral("%1月").arg(month), reading, 1.5, reading + 5, 0, reading + 7, 0.5,
                               QStringLiteral("卫生费"), 15, QStringLiteral("全年"), QStringLiteral("停车费"), 8.5,
                               QStringLiteral("月租"), QStringLiteral("维修费"), 20, QStringLiteral("一次"),
                               QStringLiteral("水"), QStringLiteral("电"), QStringLiteral("动力"), QStringLiteral("李收"),
                               QStringLiteral("王抄"), QStringLiteral("备注")});
    }
    const QString json = file + QStringLiteral(".json");
    QFile f(json);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(json));
    f.write(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    f.close();
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LANHE_SOURCE_DIR "/src/import/import_book.py"), file, json});
    if (!py.waitForFinished(300000) || py.exitCode() != 0)
        qFatal("import_book.py failed: %s", py.readAllStandardError().constData());
}

// One stored value, as the C API hands it over.
struct Value
{
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string text;
};

struct StoredRows
{
    std::string columns;   // "djh,yhbh,..." without iid
    int count = 0;
    std::vector<std::vector<Value>> rows;
};

StoredRows ReadRows(sqlite3* db, const char* table)
{
    bench::Statement q(db, (std::string("select * from ") + table + " where drrq='2026-12-12' order by iid").c_str());
    StoredRows out;
    std::vector<int> kept;
    for (int c = 0; c < sqlite3_column_count(q.get()); ++c) {
        if (std::string(sqlite3_column_name(q.get(), c)) == "iid")
            continue;
        kept.push_back(c);
        out.columns += (out.columns.empty() ? "" : ",") + std::string(sqlite3_column_name(q.get(), c));
    }
    out.count = int(kept.size());
    while (q.Step()) {
        std::vector<Value> row;
        for (int c : kept) {
            Value v;
            v.type = sqlite3_column_type(q.get(), c);
            if (v.type == SQLITE_INTEGER)
                v.integer = sqlite3_column_int64(q.get(), c);
            else if (v.type == SQLITE_FLOAT)
                v.real = sqlite3_column_double(q.get(), c);
            else if (v.type != SQLITE_NULL)
                v.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), c)), size_t(sqlite3_column_bytes(q.get(), c)));
            row.push_back(std::move(v));
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

void DeleteImported()
{
    Exec(QStringLiteral("begin"));
    Exec(QStringLiteral("delete from x_dfdjb where drrq='2026-12-12'"));
    Exec(QStringLiteral("delete from x_djmxb where drrq='2026-12-12'"));
    Exec(QStringLiteral("delete from x_chjlb"));
    Exec(QStringLiteral("commit"));
}

void Bind(bench::Statement& s, const std::vector<Value>& row)
{
    for (size_t c = 0; c < row.size(); ++c) {
        const Value& v = row[c];
        const int at = int(c) + 1;
        switch (v.type) {
        case SQLITE_INTEGER: s.Int(at, v.integer); break;
        case SQLITE_FLOAT: s.Real(at, v.real); break;
        case SQLITE_NULL: s.Null(at); break;
        default: s.Text(at, v.text); break;
        }
    }
}

std::string InsertSql(const char* table, const StoredRows& rows)
{
    std::string marks;
    for (int i = 0; i < rows.count; ++i)
        marks += i ? ",?" : "?";
    return std::string("insert into ") + table + "(" + rows.columns + ") values(" + marks + ")";
}

// The bills, and after each its lines, inserted as they were stored; seconds.
double InsertBare(sqlite3* db, const StoredRows& bills, const StoredRows& lines)
{
    return bench::Time([&] {
        bench::ExecBare(db, "BEGIN IMMEDIATE");
        bench::Statement bill(db, InsertSql("x_dfdjb", bills).c_str());
        bench::Statement line(db, InsertSql("x_djmxb", lines).c_str());
        size_t next = 0;
        for (const auto& row : bills.rows) {
            Bind(bill, row);
            bill.Run();
            for (; next < lines.rows.size() && lines.rows[next][0].text == row[0].text; ++next) {
                Bind(line, lines.rows[next]);
                line.Run();
            }
        }
        bench::ExecBare(db, "COMMIT");
    });
}

double Import(const QString& book)
{
    return bench::Time([&] {
        if (!ImportPaymentRecords(book, Today, Settings()))
            qFatal("the import failed");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    int storedBills = StoredBills;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--bills") == 0)
            storedBills = std::atoi(argv[i + 1]);
    if (storedBills < Households || storedBills % Households != 0)
        qFatal("--bills must be a multiple of %d", Households);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-import-XXXXXX"));
    Tdbhouse house;
    OpenNewDatabase(house, dir.path());
    const QString book = dir.filePath(QStringLiteral("book.xls"));
    const double ready = bench::Time([&] {
        Populate(storedBills);
        WriteBook(book);
    });
    std::printf("database on %s (%s): %d households, %d bills; workbook of %d rows (%.1f MB); ready in %.1f s\n",
                where.c_str(), bench::FileSystemKind(where.c_str()), Households, storedBills, Rows,
                QFileInfo(book).size() / 1048576.0, ready);

    sqlite3* db = bench::SqliteHandle(house.democnn());
    const double first = Import(book);
    const StoredRows bills = ReadRows(db, "x_dfdjb");
    const StoredRows lines = ReadRows(db, "x_djmxb");
    if (bills.rows.size() != size_t(Rows) || bills.columns.rfind("djh,", 0) != 0 || lines.columns.rfind("djh,", 0) != 0)
        qFatal("imported %zu bills instead of %d", bills.rows.size(), Rows);
    DeleteImported();

    const bench::PairFigures f = bench::RunPairs(
        21,
        [&] {
            const double seconds = Import(book);
            DeleteImported();
            return seconds;
        },
        [&] {
            const double seconds = InsertBare(db, bills, lines);
            DeleteImported();
            return seconds;
        });
    std::printf("%zu bills and %zu lines; the first import after opening took %.2f s\n", bills.rows.size(), lines.rows.size(), first);
    bench::PrintPairs("import against the C-API inserts of what it stored", f, 1.5);
    return 0;
}
