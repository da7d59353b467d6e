// A batch of 10,000 bills on the A4 three-bill sheet, as the preview opens it: the bill print table
// read through the report dataset, the report prepared (every band placed on its page, the objects
// of a page evaluated when the page is first shown) and the first page painted. Baseline: the same
// rows of the same table read through SQLite's C API at its fastest, on the program's own
// connection, every value of every column touched. Both sides in pairs, in one process.
// Goal: at most 2x the baseline. For the record, not the goal: every page laid out, and every
// page printed (a batch print of the whole preview).
//
//   bench_reportprepare [--dir FOLDER]    (default /var/tmp; --dir /dev/shm for the CPU alone)
#include "data/Schema.h"
#include "data/dbware.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintTables.h"
#include "report/ReportColumns.h"
#include "report/ReportEngine.h"
#include "report/ReportPainter.h"
#include "settings/ProgramFolder.h"

#include "../Pairs.h"
#include "../SqliteBare.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <numeric>

using namespace lanhe;
using namespace lanhe::report;

namespace {

constexpr int Bills = 10000;
constexpr int Pairs = 9;

// The bill print table with print-ready rows, as a batch print leaves it: names, numbers as
// texts, empty texts where a charge is zero, the fee items as numbers.
bool FillTable(QSqlDatabase db, const QString& table)
{
    const QStringList columns = BillPrintColumns().mid(0, BillPrintColumns().size() - 1);   // all but iid
    QStringList marks;
    for (const QString& c : columns)
        marks << QLatin1Char(':') + c;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into %1(%2) values(%3)").arg(table, columns.join(u','), marks.join(u',')));
    db.transaction();
    for (int i = 0; i < Bills; ++i) {
        for (const QString& c : columns) {
            if (c.startsWith(QLatin1String("kxje")))
                q.bindValue(QLatin1Char(':') + c, i % 3 ? 0.0 : 25.5);
            else if (c == QLatin1String("yhbh"))
                q.bindValue(QLatin1Char(':') + c, QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')));
            else if (c == QLatin1String("yhmc"))
                q.bindValue(QLatin1Char(':') + c, QStringLiteral("住户%1").arg(i));
            else if (c.startsWith(QLatin1String("ss")) || c.startsWith(QLatin1String("cjdl")))
                q.bindValue(QLatin1Char(':') + c, QString());
            else
                q.bindValue(QLatin1Char(':') + c, QString::number((i * 7 + c.size()) % 1000 + 0.25));
        }
        if (!q.exec())
            return false;
    }
    return db.commit();
}

// Every row of the print table through the statement prepared once, each value read as its kind.
double ReadThroughCApi(bench::Statement& rows)
{
    return bench::Time([&] { bench::ReadEveryValue(rows); });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // pages are painted into pictures only
    QApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-report-XXXXXX"));
    TReportTemplate tpl;
    const QString file = QStringLiteral(LANHE_DIST_DIR "/report/st4.rpt");
    if (!dir.isValid() || !ReadTemplate(file, tpl)) {
        std::fprintf(stderr, "cannot read %s or write in %s\n", qPrintable(file), where.c_str());
        return 1;
    }
    SetProgramFolder(dir.path());
    Tdbhouse house;
    dbhouse = &house;
    CreateDatabaseIfMissing(house.DatabasePath());
    if (!house.OpenDatabaseConnection() || !FillTable(house.democnn(), QStringLiteral("tb_fhzb"))) {
        std::fprintf(stderr, "cannot fill the table: %s\n", qPrintable(house.democnn().lastError().text()));
        return 1;
    }
    // The baseline reads the very table on the program's own connection.
    bench::Statement rows(bench::SqliteHandle(house.democnn()), "select * from tb_fhzb order by iid");
    printing::TPrintTableDatasets datasets(house);
    auto prepare = [&] {
        printing::ClosePrintDataset(printing::TPrintTable::Bills);
        return PrepareReport(tpl, datasets.Map());
    };
    int pages = 0;
    const bench::PairFigures f = bench::RunPairs(
        Pairs,
        [&] {
            const double t0 = bench::Seconds();
            const TPreparedReport report = prepare();
            const QImage first = PageImage(report, 0, 1);
            const double t = bench::Seconds() - t0;
            if (first.isNull())
                qFatal("no first page");
            pages = report.pageCount();
            return t;
        },
        [&] { return ReadThroughCApi(rows); });
    std::printf("%s (%s): %d bills, %d pages\n", where.c_str(), bench::FileSystemKind(where.c_str()), Bills, pages);
    bench::PrintPairs("read, prepare and paint the first page / read through the C API", f, 2.0);
    // What printing or searching all of it adds: every page's objects evaluated.
    const double t0 = bench::Seconds();
    const TPreparedReport all = prepare();
    size_t items = 0;
    for (int p = 0; p < all.pageCount(); ++p)
        items += all.Page(p).items.size();
    std::printf("  every page laid out, once, not the goal: %.1f ms, %zu drawing commands, peak memory then %.1f MB\n",
                (bench::Seconds() - t0) * 1e3, items, bench::PeakKb() / 1024.0);
    // A batch print of every page, as the preview's print command sends it: to a PDF file here,
    // which is what the print system receives.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("all.pdf")));
    std::vector<int> every(size_t(all.pageCount()));
    std::iota(every.begin(), every.end(), 0);
    const double p0 = bench::Seconds();
    if (!PrintPages(printer, all, every, 1, false)) {
        std::fprintf(stderr, "printing every page failed\n");
        return 1;
    }
    std::printf("  every page printed to a PDF file, once, not the goal: %.1f s, %.1f MB, peak memory then %.1f MB\n",
                bench::Seconds() - p0, QFileInfo(printer.outputFileName()).size() / 1048576.0, bench::PeakKb() / 1024.0);
    return 0;
}
