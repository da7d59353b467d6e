// Three program instances saving bills into one database at the same time, as three fee
// counters of one office do. Each instance draws the next bill number, then saves (SaveBill, one
// transaction), 300 times. Printed: bills stored, saves failed, bill numbers stored twice, and
// the time per save of an instance among three against one instance alone.
// Goal: 900 stored, 0 failed, 0 duplicates; per-save time at most 3x the single instance.
#include "billing/BillSave.h"
#include "common/Numbering.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace lanhe;

namespace {

constexpr int Saves = 300;
constexpr int Instances = 3;

// A new bill of household `yhbh` as the entry page holds it: water, lighting, a fee item; unpaid.
BillTexts Bill(const QString& djh, const QString& yhbh)
{
    BillTexts t;
    for (const QString& name : BillControlNames())
        t.insert(name, QStringLiteral("0"));
    const std::pair<const char*, QString> fields[] = {
        {"Edit3", djh}, {"Edit1", yhbh}, {"Edit38", QStringLiteral("住户")}, {"ComboBox5", "2026"},
        {"ComboBox6", "12"}, {"Edit2", "2026-12-12"}, {"cbdy", QStringLiteral("否")}, {"cbssqy", QStringLiteral("东区")},
        {"ComboBox7", QStringLiteral("李收")}, {"ComboBox13", QStringLiteral("王抄")}, {"Edit5", "100"}, {"Edit6", "123"},
        {"Edit7", "23"}, {"Edit33", "23"}, {"Edit35", "2.5"}, {"Edit8", "57.5"}, {"Edit13", "18"},
        {"ComboBox14", QStringLiteral("卫生费")}, {"Edit45", "10"}, {"ComboBox15", QStringLiteral("全年")},
        {"Edit44", "85.5"}, {"Edit24", "85.5"}, {"Edit42", "85.5"}, {"esbzsm", ""}, {"edbzsm", ""},
        {"ewybz", ""}, {"Memo1", ""}, {"Edit72", ""}, {"ComboBox16", ""}, {"ComboBox17", ""},
        {"ComboBox18", ""}, {"ComboBox19", ""},
    };
    for (const auto& [name, text] : fields)
        t.insert(QString::fromUtf8(name), text);
    return t;
}

// One instance: opens the database of `folder`, waits for "go" on its input, saves, and prints
// "stored failed milliseconds" and the first error.
int Worker(const QString& folder, const QString& tag)
{
    SetProgramFolder(folder);
    Tdbhouse house;
    dbhouse = &house;
    if (!house.OpenDatabaseConnection()) {
        std::printf("0 %d 0 cannot open\n", Saves);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    int stored = 0;
    int failed = 0;
    QString firstError;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Saves; ++i) {
        try {
            // The entry page draws the number when it is reset, before the bill is typed.
            const QString djh = NextBillNumber(QDate(2026, 12, 12));
            SaveBill(ConvertBill(Bill(djh, QStringLiteral("%1-%2").arg(tag).arg(i))), false, TakenNumber::DrawNext, QDate(2026, 12, 12));
            ++stored;
        } catch (const std::exception& e) {
            ++failed;
            if (firstError.isEmpty())
                firstError = QString::fromUtf8(e.what());
        }
    }
    std::printf("%d %d %lld %s\n", stored, failed, static_cast<long long>(timer.elapsed()), qPrintable(firstError));
    return 0;
}

struct Result
{
    int stored = 0;
    int failed = 0;
    double msPerSave = 0;
    QString error;
};

// Starts `count` instances on a fresh database in `folder`, lets them go at once, and collects
// what each reports.
std::vector<Result> RunInstances(const QString& folder, int count)
{
    QFile::remove(QDir(folder).filePath(Tdbhouse::DatabaseFileName()));
    CreateDatabaseIfMissing(QDir(folder).filePath(Tdbhouse::DatabaseFileName()));
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int n = 0; n < count; ++n) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("worker"), folder, QStringLiteral("I%1").arg(n)});
        if (!p->waitForReadyRead(30000))
            qFatal("instance %d did not start", n);
        p->readLine();
        processes.push_back(std::move(p));
    }
    for (auto& p : processes)
        p->write("go\n");
    std::vector<Result> results;
    for (auto& p : processes) {
        p->waitForFinished(-1);
        const QStringList parts = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(u' ');
        Result r;
        r.stored = parts.value(0).toInt();
        r.failed = parts.value(1).toInt();
        r.msPerSave = parts.value(2).toDouble() / Saves;
        r.error = parts.mid(3).join(u' ');
        results.push_back(r);
    }
    return results;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "worker")
        return Worker(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QTemporaryDir dir;
    const QString folder = dir.path();
    const std::vector<Result> alone = RunInstances(folder, 1);
    const std::vector<Result> together = RunInstances(folder, Instances);

    Tdbhouse house;
    dbhouse = &house;
    SetProgramFolder(folder);
    if (!house.OpenDatabaseConnection())
        qFatal("cannot open the database");
    QSqlQuery q(house.democnn());
    q.exec(QStringLiteral("select count(*), count(distinct djh) from x_dfdjb"));
    q.next();
    const int rows = q.value(0).toInt();
    const int distinct = q.value(1).toInt();
    q.finish();

    int failed = 0;
    double sum = 0;
    for (const Result& r : together) {
        failed += r.failed;
        sum += r.msPerSave;
        if (!r.error.isEmpty())
            std::printf("  an instance failed: %s\n", qPrintable(r.error));
    }
    const double single = alone.front().msPerSave;
    const double shared = sum / Instances;
    std::printf("one instance alone: %d stored, %d failed, %.2f ms per save\n", alone.front().stored,
                alone.front().failed, single);
    std::printf("%d instances at once: %d stored, %d failed, %d duplicate bill numbers\n", Instances, rows, failed,
                rows - distinct);
    std::printf("per-save time among %d: %.2f ms = %.2fx alone (goal <= 3x: %s); stored %d of %d (goal all: %s)\n",
                Instances, shared, shared / single, shared / single <= 3 ? "met" : "not met", rows, Instances * Saves,
                rows == Instances * Saves && failed == 0 && rows == distinct ? "met" : "not met");
    return 0;
}
