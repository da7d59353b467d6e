// The batch prints of the bill query page as the operator waits for them: from the click on
// "查询出来的记录批量打印" (every listed bill into the bill print table, FillBatchBills) or on
// "查询出来的所有记录打印出台账" (the ledger lines, FillLedger) until the preview has painted its first
// page (ShowPrintPreview: the template file loaded, the report prepared over the print table,
// the modal preview opened). Baseline: the same print-table rows copied into that table and read
// back through SQLite's C API at its fastest, on the program's own connection: one prepared
// insert in one transaction, then every value of every row read. Both sides in pairs, in one
// process. Goal: at most 2x the baseline. Beside it, the wait from closing the preview until the
// page has the operator back, which the ratio leaves out.
//
//   bench_batchprint [--dir FOLDER] [--bills N] [--print bills|ledger] [--pairs N]
//   (default /var/tmp, 10,000 bills, both prints, 9 pairs)
#include "common/Dialogs.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "printing/BatchBills.h"
#include "printing/Ledger.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintPreview.h"
#include "report/Report.h"
#include "report/ReportPreview.h"
#include "settings/ProgramFolder.h"

#include "../Pairs.h"
#include "../SqliteBare.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <numeric>

using namespace lanhe;

namespace {

constexpr int DefaultPairs = 9;

// The value of option `name`, or nullptr.
const char* Option(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

// Stored bills as the bill query lists them: every charge used on some bills, names, remarks
// and a note.
bool FillBills(int count)
{
    QSqlQuery q(dbhouse->democnn());
    dbhouse->democnn().transaction();
    q.prepare(QStringLiteral(
        "insert into x_dfdjb (djh, yhbh, yhmc, nf, yf, qm1, zm1, cjdl1, ss1, hj1, dj1, je1, qm2, zm2, cjdl2, hj2, dj2, "
        "je2, qm3, zm3, cjdl3, hj3, dj3, je3, kxnr1, kxlb1, kxje1, kxnr2, kxje2, mj, dj, wysl, wyje, wybzsm, zje, scjy, "
        "ysje, ssje, bcjy, skr, cbr, ssqy, sbzsm, dbzsm, bzsm, dyf, sfxz) values (?, ?, ?, 2024, ?, ?, ?, ?, 0, ?, 3.85, "
        "?, ?, ?, ?, ?, 0.588, ?, ?, ?, ?, ?, 0.9, ?, '卫生费', '2024全年', ?, '停车费', ?, ?, 1.85, ?, ?, '2024全年', ?, "
        "?, ?, ?, 3.5, '李收费', '王抄表', '东湖花园三期', '11月至12月', '峰谷合计', '请于月底前交清。', '否', 0)"));
    for (int i = 0; i < count; ++i) {
        const double water = 10 + i % 40, light = 100 + i % 300, power = i % 3 ? 0 : 50 + i % 90;
        const double area = i % 2 ? 0 : 88.5 + i % 60;
        const double total = water * 3.85 + light * 0.588 + power * 0.9 + area * 1.85 * 12 + 120 + (i % 4 ? 0 : 300);
        for (const QVariant& v : std::initializer_list<QVariant>{
                 QStringLiteral("2024%1%2").arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(i + 1, 6, 10, QLatin1Char('0')),
                 QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("住户%1号").arg(i), 1 + i % 12,
                 1000.0 + i, 1000.0 + i + water, water, water, water * 3.85, 5000.0 + i, 5000.0 + i + light, light,
                 light, light * 0.588, power ? 200.0 + i : 0.0, power ? 200.0 + i + power : 0.0, power, power,
                 power * 0.9, 120.0, i % 4 ? 0.0 : 300.0, area, area ? 12.0 : 0.0, area * 1.85 * 12, total, total - 12.5,
                 total, total - 9})
            q.addBindValue(v);
        if (!q.exec())
            return false;
    }
    return dbhouse->democnn().commit();
}

// One value of a print-table row as the C API gives it, for the baseline to write again.
struct Cell
{
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string text;
};

// The rows a print left in its table, every column but the key.
std::vector<std::vector<Cell>> Snapshot(sqlite3* db, const std::string& table, std::vector<std::string>& columns)
{
    bench::Statement rows(db, ("select * from " + table + " order by iid").c_str());
    sqlite3_stmt* s = rows.get();
    columns.clear();
    for (int c = 0; c < sqlite3_column_count(s); ++c)
        if (std::strcmp(sqlite3_column_name(s, c), "iid") != 0)
            columns.push_back(sqlite3_column_name(s, c));
    std::vector<std::vector<Cell>> out;
    while (rows.Step()) {
        std::vector<Cell>& row = out.emplace_back();
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            if (std::strcmp(sqlite3_column_name(s, c), "iid") == 0)
                continue;
            Cell& cell = row.emplace_back();
            cell.type = sqlite3_column_type(s, c);
            if (cell.type == SQLITE_INTEGER)
                cell.integer = sqlite3_column_int64(s, c);
            else if (cell.type == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(s, c);
            else if (cell.type == SQLITE_TEXT)
                cell.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(s, c)), size_t(sqlite3_column_bytes(s, c)));
        }
    }
    return out;
}

// The baseline: the rows written into the print table by one prepared insert in one
// transaction and read back, every value touched.
class TBareCopy
{
public:
    TBareCopy(sqlite3* db, const std::string& table, std::vector<std::vector<Cell>> rows, const std::vector<std::string>& columns)
        : m_db(db), m_table(table), m_rows(std::move(rows)), m_insert(db, InsertSql(table, columns).c_str()),
          m_read(db, ("select * from " + table + " order by iid").c_str())
    {
    }

    double Run()
    {
        const double t0 = bench::Seconds();
        bench::ExecBare(m_db, "BEGIN");
        bench::ExecBare(m_db, ("delete from " + m_table).c_str());
        for (const std::vector<Cell>& row : m_rows) {
            for (size_t c = 0; c < row.size(); ++c) {
                const int i = int(c) + 1;
                switch (row[c].type) {
                case SQLITE_INTEGER:
                    m_insert.Int(i, row[c].integer);
                    break;
                case SQLITE_FLOAT:
                    m_insert.Real(i, row[c].real);
                    break;
                case SQLITE_TEXT:
                    m_insert.Text(i, row[c].text);
                    break;
                default:
                    m_insert.Null(i);
                    break;
                }
            }
            m_insert.Run();
        }
        bench::ExecBare(m_db, "COMMIT");
        bench::ReadEveryValue(m_read);
        return bench::Seconds() - t0;
    }

private:
    static std::string InsertSql(const std::string& table, const std::vector<std::string>& columns)
    {
        std::string names, marks;
        for (const std::string& c : columns) {
            names += (names.empty() ? "" : ",") + c;
            marks += marks.empty() ? "?" : ",?";
        }
        return "insert into " + table + "(" + names + ") values(" + marks + ")";
    }

    sqlite3* m_db;
    std::string m_table;
    std::vector<std::vector<Cell>> m_rows;
    bench::Statement m_insert;
    bench::Statement m_read;
};

// Notes when the widget it watches has painted: a timer posted at the paint fires once the paint
// is done.
class TPaintWatch final : public QObject
{
public:
    double painted = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted == 0)
            QTimer::singleShot(0, this, [this] { painted = bench::Seconds(); });
        return false;
    }
};

// Where the time goes beside the ratio: filling the print table, and closing the preview.
struct TParts
{
    std::vector<double> filling;
    std::vector<double> closing;
};

// From the click until the modal preview has painted its first page on the screen; the preview
// is then closed.
double ClickToFirstPage(const std::function<void()>& fill, report::TReport& report, printing::TPrintTable table,
                        const QString& templateFile, TParts* parts = nullptr)
{
    TPaintWatch watch;
    const double t0 = bench::Seconds();
    fill();
    if (parts)
        parts->filling.push_back(bench::Seconds() - t0);
    double closed = 0;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<report::TReportPreview*>(QApplication::activeModalWidget());
        auto* desk = preview ? preview->findChild<QScrollArea*>() : nullptr;
        if (!desk || !desk->widget() || preview->PageCount() == 0)
            qFatal("no preview");
        desk->widget()->installEventFilter(&watch);
        desk->widget()->update();   // a paint that came before the watch comes again
        auto* close = new QTimer(preview);
        QObject::connect(close, &QTimer::timeout, preview, [&, preview] {
            if (watch.painted > 0 && closed == 0) {
                closed = bench::Seconds();
                preview->reject();
            }
        });
        close->start(0);
    });
    if (!printing::ShowPrintPreview(report, table, templateFile))
        qFatal("no preview");
    if (parts)
        parts->closing.push_back(bench::Seconds() - closed);
    return watch.painted - t0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    const char* count = Option(argc, argv, "--bills");
    const int bills = count ? std::atoi(count) : 10000;
    const char* only = Option(argc, argv, "--print");
    const char* pairCount = Option(argc, argv, "--pairs");
    const int pairs = pairCount ? std::atoi(pairCount) : DefaultPairs;
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-batch-XXXXXX"));
    if (!dir.isValid() || bills <= 0 || pairs <= 0) {
        std::fprintf(stderr, "cannot write in %s, or no bills or pairs\n", where.c_str());
        return 1;
    }
    SetProgramFolder(dir.path());
    QDir().mkpath(dir.filePath(QStringLiteral("report")));
    for (const char* file : {"st4.rpt", "sttzd22.rpt"})
        if (!QFile::copy(QStringLiteral(LANHE_DIST_DIR "/report/") + QLatin1String(file),
                         dir.filePath(QStringLiteral("report/")) + QLatin1String(file))) {
            std::fprintf(stderr, "cannot copy %s\n", file);
            return 1;
        }
    Tdbhouse house;
    dbhouse = &house;
    CreateDatabaseIfMissing(house.DatabasePath());
    if (!house.OpenDatabaseConnection() || !FillBills(bills)) {
        std::fprintf(stderr, "cannot fill the bills: %s\n", qPrintable(house.democnn().lastError().text()));
        return 1;
    }
    // The bill query's result as the page lists it before the click: listed afresh before each
    // print, outside the timing, as the operator queries and then prints once.
    TQuery& listed = house.qdjcx;
    listed.SetSql(QStringLiteral("select * from x_dfdjb order by djh"));
    listed.Open();
    std::vector<int> rows(size_t(listed.RecordCount()));
    std::iota(rows.begin(), rows.end(), 0);
    report::TReport report;
    printing::TPrintTableDatasets datasets(house);
    report.SetDatasets(datasets.Map());
    sqlite3* db = bench::SqliteHandle(house.democnn());
    std::printf("%s (%s): %d bills\n", where.c_str(), bench::FileSystemKind(where.c_str()), bills);

    struct Print
    {
        const char* name;
        const char* what;
        std::function<void()> fill;
        printing::TPrintTable table;
        QString templateFile;
        std::string tableName;
    };
    const Print prints[] = {
        {"bills", "batch bills: click to first page painted / the rows copied and read back through the C API",
         [&] { printing::FillBatchBills(listed, rows, {QStringLiteral("岚禾物业"), QStringLiteral("岚禾花园"), QDate(2024, 12, 20)}); },
         printing::TPrintTable::Bills, printing::BillTemplateFile(QStringLiteral("4")), "tb_fhzb"},
        {"ledger", "ledger: click to first page painted / the lines copied and read back through the C API",
         [&] { printing::FillLedger(listed, rows, QDate(2024, 12, 20)); }, printing::TPrintTable::Ledger,
         printing::LedgerTemplateFile, "x_tzdyb"},
    };
    for (const Print& p : prints) {
        if (only && std::strcmp(only, p.name) != 0)
            continue;
        // One print first, for the rows the baseline copies.
        ClickToFirstPage(p.fill, report, p.table, p.templateFile);
        std::vector<std::string> columns;
        std::vector<std::vector<Cell>> printed = Snapshot(db, p.tableName, columns);
        const size_t count = printed.size();
        TBareCopy baseline(db, p.tableName, std::move(printed), columns);
        TParts parts;
        const bench::PairFigures f = bench::RunPairs(
            pairs,
            [&] {
                listed.Open();
                return ClickToFirstPage(p.fill, report, p.table, p.templateFile, &parts);
            },
            [&] { return baseline.Run(); });
        std::printf("%zu rows in %s, %d pages\n", count, p.tableName.c_str(), report.Prepared().pageCount());
        bench::PrintPairs(p.what, f, 2.0);
        // Where the time goes: filling the print table, then the preview up to its first page.
        const double fill = bench::SpreadOf(parts.filling).median;
        std::printf("  of which filling %s median %.3f ms, the preview to its first page %.3f ms\n", p.tableName.c_str(),
                    fill * 1e3, (f.a.median - fill) * 1e3);
        const bench::Spread closing = bench::SpreadOf(parts.closing);
        std::printf("  closing the preview median %.3f ms  (min %.3f, max %.3f)\n", closing.median * 1e3,
                    closing.min * 1e3, closing.max * 1e3);
    }
    return 0;
}
