// One import of a 20,000-row workbook (full rows: three meters, property fee, three fee items)
// into a database the size of a busy office: 5,000 households and 300,000 bills with their lines.
//   import - ImportPaymentRecords: reading the workbook, the row pass and the final totals;
//   bare   - the same bills and lines, as the import stored them, inserted by statements
//            prepared once and bound positionally, in one SQLite transaction.
// Goal: import at most twice bare. Also the process's peak resident memory during the import.
#include "ProcessMemory.h"
#include "BusyOffice.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "import/PaymentImport.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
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

struct StoredRows
{
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
};

StoredRows ReadRows(const QString& table)
{
    QSqlQuery q(dbhouse->democnn());
    if (!q.exec(QStringLiteral("select * from %1 where drrq='2026-12-12' order by iid").arg(table)))
        qFatal("%s", qPrintable(q.lastError().text()));
    StoredRows out;
    const QSqlRecord record = q.record();
    for (int c = 0; c < record.count(); ++c)
        if (record.fieldName(c) != QLatin1String("iid"))
            out.columns.append(record.fieldName(c));
    while (q.next()) {
        std::vector<QVariant> row;
        for (int c = 0; c < record.count(); ++c)
            if (record.fieldName(c) != QLatin1String("iid"))
                row.push_back(q.value(c));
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

// The bills, and after each its lines, inserted as they were stored.
void InsertBare(const StoredRows& bills, const StoredRows& lines)
{
    auto prepare = [](const QString& table, const StoredRows& rows) {
        QSqlQuery q(dbhouse->democnn());
        QStringList marks;
        for (int i = 0; i < rows.columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        q.prepare(QStringLiteral("insert into %1(%2) values(%3)").arg(table, rows.columns.join(u','), marks.join(u',')));
        return q;
    };
    Exec(QStringLiteral("begin"));
    QSqlQuery bill = prepare(QStringLiteral("x_dfdjb"), bills);
    QSqlQuery line = prepare(QStringLiteral("x_djmxb"), lines);
    size_t next = 0;
    const int djhColumn = int(lines.columns.indexOf(QStringLiteral("djh")));
    for (const auto& row : bills.rows) {
        for (size_t c = 0; c < row.size(); ++c)
            bill.bindValue(int(c), row[c]);
        Run(bill);
        for (; next < lines.rows.size() && lines.rows[next][djhColumn] == row[0]; ++next) {
            for (size_t c = 0; c < lines.rows[next].size(); ++c)
                line.bindValue(int(c), lines.rows[next][c]);
            Run(line);
        }
    }
    Exec(QStringLiteral("commit"));
}

double Import(const QString& book)
{
    QElapsedTimer t;
    t.start();
    if (!ImportPaymentRecords(book, Today, Settings()))
        qFatal("the import failed");
    return t.elapsed() / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Tdbhouse house;
    OpenNewDatabase(house, dir.path());
    QElapsedTimer fill;
    fill.start();
    Populate();
    const QString book = dir.filePath(QStringLiteral("book.xls"));
    WriteBook(book);
    std::printf("database: %d households, %d bills; workbook of %d rows (%.1f MB); ready in %.1f s\n", Households,
                StoredBills, Rows, QFileInfo(book).size() / 1048576.0, fill.elapsed() / 1000.0);

    ResetPeak();
    const long before = Status("VmRSS:");
    const double first = Import(book);
    const long peak = Status("VmHWM:");
    const StoredRows bills = ReadRows(QStringLiteral("x_dfdjb"));
    const StoredRows lines = ReadRows(QStringLiteral("x_djmxb"));
    if (bills.rows.size() != size_t(Rows))
        qFatal("imported %zu bills instead of %d", bills.rows.size(), Rows);
    DeleteImported();

    QElapsedTimer t;
    t.start();
    InsertBare(bills, lines);
    const double bare = t.elapsed() / 1000.0;
    DeleteImported();
    const double second = Import(book);

    std::printf("%zu bills and %zu lines:\n", bills.rows.size(), lines.rows.size());
    std::printf("  bare SQLite transaction  %7.2f s\n", bare);
    std::printf("  import (first run)       %7.2f s   %.2fx bare\n", first, first / bare);
    std::printf("  import (second run)      %7.2f s   %.2fx bare (goal: at most 2x)\n", second, second / bare);
    std::printf("  peak resident memory during the import: %.1f MB (%.1f MB before it)\n", peak / 1024.0, before / 1024.0);
    return 0;
}
