// Three counters of one office saving bills into one database at the same moment. Each is a
// process of its own that draws the next bill number, then saves a new bill (one transaction),
// again and again. Side by side, in pairs, each side one run of three processes:
//   ours     - NextBillNumber and SaveBill, as the entry page's 仅保存 runs them;
//   baseline - the same statements through SQLite's C API, prepared once when the counter starts
//              saving (as ours compiles them in its first save), bound by position.
// Every run of ours must store every bill under a number of its own (no save failed, no number
// twice). Goal: ours at most 1.3 times the baseline, as for one counter alone.
//
//     bench_concurrentsave [--dir FOLDER]     (default /var/tmp; --dir /dev/shm for the CPU alone)
#include "Pairs.h"
#include "ProcessMemory.h"
#include "BareBillSave.h"
#include "billing/BillSave.h"
#include "common/Numbering.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace lanhe;

namespace {

constexpr int Saves = 100;      // per counter and run
constexpr int Counters = 3;
constexpr int Pairs = 21;
const QDate Today(2026, 12, 12);

// A new bill of household `yhbh` as the entry page holds it: water, lighting, a fee item; unpaid;
// the household not registered yet.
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

// This process's own peak resident memory in kB. Not the kernel's rusage figure, which keeps
// the peak of the bench that started the process.
long HighWaterKb()
{
    return Status("VmHWM:");
}

// Waits for "go" on its input, so the counters start together.
void WaitForGo()
{
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
}

// One counter of the program: prints "stored failed peak-kB finished-at" and the first error.
int OurCounter(const QString& folder, const QString& tag)
{
    SetProgramFolder(folder);
    Tdbhouse house;
    dbhouse = &house;
    if (!house.OpenDatabaseConnection()) {
        std::printf("0 %d 0 0 cannot open\n", Saves);
        return 1;
    }
    // The bills as typed on the page, made before "go" as the baseline's are written into it; the
    // number drawn goes into its field, as the page's reset puts it there.
    std::vector<BillTexts> typed;
    for (int i = 0; i < Saves; ++i)
        typed.push_back(Bill(QString(), QStringLiteral("%1-%2").arg(tag).arg(i)));
    const QString numberField = QStringLiteral("Edit3");
    WaitForGo();
    int stored = 0, failed = 0;
    QString firstError;
    for (int i = 0; i < Saves; ++i) {
        try {
            // The entry page draws the number when it is reset, before the bill is typed.
            BillTexts& texts = typed[size_t(i)];
            texts[numberField] = NextBillNumber(Today);
            SaveBill(ConvertBill(texts), nullptr, TakenNumber::DrawNext, Today);
            ++stored;
        } catch (const std::exception& e) {
            ++failed;
            if (firstError.isEmpty())
                firstError = QString::fromUtf8(e.what());
        }
    }
    const double finished = bench::Seconds();
    std::printf("%d %d %ld %.6f %s\n", stored, failed, HighWaterKb(), finished, qPrintable(firstError));
    return 0;
}

// One counter running the same statements through the C API.
class BareCounter
{
public:
    explicit BareCounter(sqlite3* db) : m(db) {}

    std::string NextNumber()
    {
        m_max.Text(1, "202612%");
        std::string next = "202612000001";
        if (m_max.Step() && sqlite3_column_type(m_max.get(), 0) != SQLITE_NULL) {
            const std::string greatest = reinterpret_cast<const char*>(sqlite3_column_text(m_max.get(), 0));
            char digits[16];
            std::snprintf(digits, sizeof digits, "%06d", std::stoi(greatest.substr(6, 6)) + 1);
            next = greatest.substr(0, 6) + digits;
        }
        m_max.Reset();
        return next;
    }

    void Save(std::string djh, const std::string& yhbh)
    {
        bench::ExecBare(m.db, "BEGIN IMMEDIATE");
        m.lookup.Text(1, djh);
        const bool taken = m.lookup.Step();
        m.lookup.Reset();
        if (taken)
            djh = NextNumber();
        int i = 1;
        auto text = [&](const char* s) { m.bill.Text(i++, s); };
        auto real = [&](double x) { m.bill.Real(i++, x); };
        m.bill.Text(i++, djh);
        m.bill.Text(i++, yhbh);
        text("住户");
        text("zh");
        for (double x : {100.0, 123.0, 0.0, 0.0, 23.0, 0.0, 0.0, 0.0, 23.0, 0.0, 2.5, 0.0, 57.5, 18.0, 85.5})
            real(x);
        text("李收");
        text("2026-12-12");
        m.bill.Int(i++, 2026);
        m.bill.Int(i++, 12);
        text("否");
        for (double x : {0.0, 85.5, 0.0})
            real(x);
        text("王抄");
        real(23);
        real(85.5);
        text("卫生费"), text("全年"), real(10);
        text(""), text(""), real(0);
        text(""), text(""), real(0);
        text("");
        m.bill.Null(i++);
        for (int k = 0; k < 4; ++k)
            m.bill.Int(i++, 0);
        text("");
        text("东区");
        text("");
        text("");
        for (int k = 0; k < 7; ++k)
            real(0);
        text("");
        text("1990-01-01");
        m.bill.Run();
        m.Line(djh.c_str(), yhbh.c_str(), "住户", "水费", 57.5, "否", nullptr, "东区", "");
        m.Line(djh.c_str(), yhbh.c_str(), "住户", "照明电费", 18, "否", nullptr, "东区", "");
        m.Line(djh.c_str(), yhbh.c_str(), "住户", "卫生费", 10, "否", nullptr, "东区", "全年");
        m.ListWord(true, "卫生费");
        m.ListWord(false, "全年");
        if (!m.Known(yhbh.c_str())) {
            const char* texts[] = {"住户", "zh", yhbh.c_str()};
            for (int k = 0; k < 3; ++k)
                m.household.Text(k + 1, texts[k]);
            m.household.Int(4, 0);
            m.household.Real(5, 2.5);
            m.household.Real(6, 0);
            m.household.Int(7, 0);
            m.household.Int(8, 0);
            m.household.Text(9, "否");
            m.household.Text(10, "东区");
            m.household.Run();
        }
        bench::ExecBare(m.db, "COMMIT");
    }

private:
    bench::BareBillStatements m;
    bench::Statement m_max{m.db, "select max(djh) as expr1000 from x_dfdjb where djh like ?  "};
};

int BareCounterMain(const QString& folder, const QString& tag)
{
    sqlite3* db = nullptr;
    const QString file = QDir(folder).filePath(Tdbhouse::DatabaseFileName());
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("0 %d 0 0 cannot open\n", Saves);
        return 1;
    }
    sqlite3_busy_timeout(db, Tdbhouse::BusyTimeoutMs());
    bench::ExecBare(db, "pragma cache_size=-32768");
    double finished = 0;
    WaitForGo();
    {
        // Compiled after "go", as the program compiles its statements in its first save.
        BareCounter counter(db);
        for (int i = 0; i < Saves; ++i)
            counter.Save(counter.NextNumber(), QStringLiteral("%1-%2").arg(tag).arg(i).toStdString());
        finished = bench::Seconds();
    }
    sqlite3_close(db);
    std::printf("%d 0 %ld %.6f\n", Saves, HighWaterKb(), finished);
    return 0;
}

struct Run
{
    double seconds = 0;
    int stored = 0, failed = 0;
    long peakKb = 0;   // the largest of the counters
    QString error;
};

// Starts the counters on the database of `folder`, lets them go at once, and collects what each
// reports; the time is from "go" until the last has stored its last bill (the counters tell it
// on the system's monotonic clock, so the end of a process is not counted).
Run RunCounters(const QString& folder, const char* kind, int count)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int n = 0; n < count; ++n) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kind), folder, QStringLiteral("%1%2-%3").arg(QLatin1String(kind)).arg(n).arg(QDateTime::currentMSecsSinceEpoch())});
        if (!p->waitForReadyRead(30000))
            qFatal("counter %d did not start", n);
        p->readLine();
        processes.push_back(std::move(p));
    }
    Run run;
    double last = 0;
    const double t0 = bench::Seconds();
    // Without an event loop QProcess writes only while it waits; each "go" is pushed out here, or
    // the next counter would hear it only once the one before had finished.
    for (auto& p : processes)
        p->write("go\n");
    for (auto& p : processes)
        p->waitForBytesWritten(-1);
    for (auto& p : processes) {
        p->waitForFinished(-1);
        const QStringList parts = QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(u' ');
        run.stored += parts.value(0).toInt();
        run.failed += parts.value(1).toInt();
        run.peakKb = std::max(run.peakKb, parts.value(2).toLong());
        last = std::max(last, parts.value(3).toDouble());
        if (run.error.isEmpty())
            run.error = parts.mid(4).join(u' ');
    }
    run.seconds = last - t0;
    return run;
}

QSqlDatabase Reader(const QString& file)
{
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("reader")) ? QSqlDatabase::database(QStringLiteral("reader"))
                                                                         : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
    db.setDatabaseName(file);
    if (!db.open())
        qFatal("cannot read %s", qPrintable(file));
    return db;
}

// A bill's row and its lines, every column but the row id, bill and household numbers.
QStringList StoredBill(const QSqlDatabase& db, const QString& yhbh)
{
    QStringList out;
    for (const char* sql : {"select * from x_dfdjb where yhbh=?", "select * from x_djmxb where yhbh=? order by iid",
                            "select * from x_yhmcb where yhbh=?"}) {
        QSqlQuery q(db);
        q.prepare(QString::fromLatin1(sql));
        q.addBindValue(yhbh);
        q.exec();
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int c = 0; c < r.count(); ++c)
                if (!QStringList{"iid", "djh", "yhbh"}.contains(r.fieldName(c)))
                    out.append(r.fieldName(c) + u'=' + q.value(c).toString() + u':' + QString::fromLatin1(q.value(c).typeName()));
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "ours")
        return OurCounter(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && QByteArray(argv[1]) == "bare")
        return BareCounterMain(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-concurrentsave-XXXXXX"));
    const QString folder = dir.path();
    const QString file = QDir(folder).filePath(Tdbhouse::DatabaseFileName());
    auto fresh = [&] {
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
        QFile::remove(file);
        CreateDatabaseIfMissing(file);
    };

    // Both sides store the same bill: one counter of each, one after the other.
    fresh();
    RunCounters(folder, "ours", 1);
    RunCounters(folder, "bare", 1);
    {
        const QSqlDatabase db = Reader(file);
        QSqlQuery q(db);
        q.exec(QStringLiteral("select min(yhbh), max(yhbh) from x_dfdjb where yhbh like '%-0'"));
        q.next();
        const QStringList bare = StoredBill(db, q.value(0).toString()), ours = StoredBill(db, q.value(1).toString());
        if (bare != ours || ours.isEmpty())
            qFatal("the baseline stores another bill than SaveBill:\n%s\n%s", qPrintable(bare.join(u' ')), qPrintable(ours.join(u' ')));
    }

    int worst = 0;
    long oursPeak = 0, barePeak = 0;
    QString error;
    auto ours = [&] {
        fresh();
        const Run run = RunCounters(folder, "ours", Counters);
        const QSqlDatabase db = Reader(file);
        QSqlQuery q(db);
        q.exec(QStringLiteral("select count(*), count(distinct djh) from x_dfdjb"));
        q.next();
        const int missing = Counters * Saves - q.value(1).toInt();
        worst = std::max({worst, run.failed, missing, q.value(0).toInt() - q.value(1).toInt()});
        if (error.isEmpty())
            error = run.error;
        oursPeak = std::max(oursPeak, run.peakKb);
        return run.seconds;
    };
    auto baseline = [&] {
        fresh();
        const Run run = RunCounters(folder, "bare", Counters);
        barePeak = std::max(barePeak, run.peakKb);
        return run.seconds;
    };
    const bench::PairFigures f = bench::RunPairs(Pairs, ours, baseline);
    std::printf("database on %s (%s); each side of a pair: %d counters at once, %d saves each\n", where.c_str(),
                bench::FileSystemKind(where.c_str()), Counters, Saves);
    bench::PrintPairs("three counters saving at once, against the same statements through the C API", f, 1.3, oursPeak);
    std::printf("  per save: ours %.2f ms, baseline %.2f ms (the whole run over %d saves)\n", f.a.median * 1e3 / (Counters * Saves),
                f.b.median * 1e3 / (Counters * Saves), Counters * Saves);
    std::printf("  every run of ours stored all %d bills under numbers of their own: %s%s%s\n", Counters * Saves,
                worst == 0 ? "yes" : "no", error.isEmpty() ? "" : "; first error: ", qPrintable(error));
    std::printf("  (peak memory above: the largest counter process of ours; of the baseline's %.1f MB)\n", barePeak / 1024.0);
    return worst == 0 ? 0 : 1;
}
