// Meter-reading sheets for 5,000 households with a year of bills each: filling the sheet table
// (previous readings looked up per meter), preparing the pages and painting the first one, as a
// ratio to reading the same sheet rows from SQLite.
#include "data/Schema.h"
#include "data/dbware.h"
#include "printing/MeterSheet.h"
#include "printing/PrintDatasets.h"
#include "printing/PrintPreview.h"
#include "printing/PrintTables.h"
#include "report/ReportEngine.h"
#include "report/ReportPainter.h"
#include "report/ReportTemplate.h"
#include "settings/ProgramFolder.h"

#include "../Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace lanhe;
using namespace lanhe::printing;
using namespace lanhe::report;

namespace {

constexpr int Households = 5000;
constexpr int BillsPerHousehold = 12;
constexpr int Runs = 5;

bool Fill(int year)
{
    QSqlQuery q(dbhouse->democnn());
    dbhouse->democnn().transaction();
    q.prepare(QStringLiteral("insert into x_yhmcb (xh, yhbh, yhmc, lxdh, sqcsl, dqcsl1, dqcsl2) values (?, ?, ?, ?, 1, 2, 3)"));
    for (int h = 0; h < Households; ++h) {
        q.addBindValue(h + 1);
        q.addBindValue(QStringLiteral("A%1").arg(h, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("住户%1").arg(h));
        q.addBindValue(QStringLiteral("1381234%1").arg(h, 4, 10, QLatin1Char('0')));
        if (!q.exec())
            return false;
    }
    QSqlQuery b(dbhouse->democnn());
    b.prepare(QStringLiteral("insert into x_dfdjb (djh, yhbh, yhmc, nf, yf, zm1, zm2, zm3, je1, ssje) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, 55, 55)"));
    int number = 0;
    for (int m = 1; m <= BillsPerHousehold; ++m)
        for (int h = 0; h < Households; ++h) {
            b.addBindValue(QStringLiteral("%1%2%3").arg(year).arg(m, 2, 10, QLatin1Char('0')).arg(++number, 6, 10, QLatin1Char('0')));
            b.addBindValue(QStringLiteral("A%1").arg(h, 5, 10, QLatin1Char('0')));
            b.addBindValue(QStringLiteral("住户%1").arg(h));
            b.addBindValue(year);
            b.addBindValue(m);
            b.addBindValue(100.0 * m + h % 7);
            b.addBindValue(m % 3 ? 200.0 * m : 0.0);   // some bills without a lighting reading
            b.addBindValue(h % 2 ? 0.0 : 50.5 * m);   // half the households without power
            if (!b.exec())
                return false;
        }
    return dbhouse->democnn().commit();
}

int ReadSheetRows()
{
    QSqlQuery q(dbhouse->democnn());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("select * from x_cbmxb order by iid"));
    const int columns = 11;
    std::vector<std::vector<QVariant>> rows;
    while (q.next()) {
        std::vector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[size_t(i)] = q.value(i);
        rows.push_back(std::move(row));
    }
    return int(rows.size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // pages are painted into pictures only
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SetProgramFolder(dir.path());
    Tdbhouse house;
    dbhouse = &house;
    CreateDatabaseIfMissing(house.DatabasePath());
    if (!house.OpenDatabaseConnection() || !Fill(QDate::currentDate().year())) {
        std::fprintf(stderr, "cannot fill the database\n");
        return 1;
    }
    TReportTemplate tpl;
    const QString file = QStringLiteral(LANHE_DIST_DIR "/report/sttzd2.rpt");
    if (!ReadTemplate(file, tpl)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 1;
    }
    TPrintTableDatasets sets(house);
    std::vector<double> fill, prepare, paint, read;
    int pages = 0, rows = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        FillMeterSheet([](int, int) {});
        ClosePrintDataset(TPrintTable::MeterSheet);
        fill.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const TPreparedReport report = PrepareReport(tpl, sets.Map());
        prepare.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QImage first = PageImage(report, 0, 1);
        paint.push_back(t.nsecsElapsed() / 1e6);
        pages = report.pageCount();
        if (first.isNull())
            return 1;
        t.restart();
        rows = ReadSheetRows();
        read.push_back(t.nsecsElapsed() / 1e6);
    }
    const double f = Median(fill), p = Median(prepare), s = Median(paint), r = Median(read);
    std::printf("households %d, bills %d, sheet rows %d, pages %d\n", Households, Households * BillsPerHousehold,
                rows, pages);
    std::printf("fill the sheet table %8.1f ms\n", f);
    std::printf("prepare pages        %8.1f ms\n", p);
    std::printf("paint first page     %8.1f ms\n", s);
    std::printf("read the sheet rows  %8.1f ms\n", r);
    std::printf("(fill + prepare + paint) / read = %.2f (goal at most 5)\n", (f + p + s) / r);
    return 0;
}
