// A batch of 10,000 bills on the A4 three-bill sheet: reading the bill print table from SQLite,
// preparing the pages (kept as drawing commands) and painting the first one, each timed.
#include "report/ReportEngine.h"
#include "report/ReportPainter.h"
#include "report/ReportColumns.h"

#include "../Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lanhe::report;

namespace {

constexpr int Bills = 10000;
constexpr int Runs = 5;

// The bill print table with print-ready rows, as a batch print leaves it.
bool FillTable(QSqlDatabase& db)
{
    const QStringList columns = BillPrintColumns().mid(0, BillPrintColumns().size() - 1);   // all but iid
    QStringList defs;
    for (const QString& c : columns)
        defs << c + (c.startsWith(QLatin1String("kxje")) ? QStringLiteral(" double") : QStringLiteral(" text"));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("create table tb_fhzb(iid integer primary key autoincrement, %1)").arg(defs.join(','))))
        return false;
    QStringList marks;
    for (const QString& c : columns)
        marks << QLatin1Char(':') + c;
    db.transaction();
    q.prepare(QStringLiteral("insert into tb_fhzb(%1) values(%2)").arg(columns.join(','), marks.join(',')));
    for (int i = 0; i < Bills; ++i) {
        for (const QString& c : columns) {
            if (c.startsWith(QLatin1String("kxje")))
                q.bindValue(QLatin1Char(':') + c, i % 3 ? 0.0 : 25.5);
            else if (c == QLatin1String("yhbh"))
                q.bindValue(QLatin1Char(':') + c, QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')));
            else if (c == QLatin1String("yhmc"))
                q.bindValue(QLatin1Char(':') + c, QStringLiteral("住户%1").arg(i));
            else
                q.bindValue(QLatin1Char(':') + c, QString::number((i * 7 + c.size()) % 1000 + 0.25));
        }
        if (!q.exec())
            return false;
    }
    return db.commit();
}

TMemoryDataset ReadTable(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral("select * from tb_fhzb order by iid"));
    QStringList fields;
    for (int i = 0; i < q.record().count(); ++i)
        fields << q.record().fieldName(i);
    TMemoryDataset set(fields);
    while (q.next()) {
        std::vector<QVariant> row(size_t(fields.size()));
        for (int i = 0; i < fields.size(); ++i)
            row[size_t(i)] = q.value(i);
        set.AddRow(std::move(row));
    }
    return set;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");   // pages are painted into pictures only
    QApplication app(argc, argv);
    TReportTemplate tpl;
    const QString file = QStringLiteral(LANHE_DIST_DIR "/report/st4.rpt");
    if (!ReadTemplate(file, tpl)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
        return 1;
    }
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dir.filePath(QStringLiteral("bench.db")));
    if (!db.open() || !FillTable(db)) {
        std::fprintf(stderr, "cannot fill the table: %s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    std::vector<double> read, prepare, paint;
    size_t items = 0;
    int pages = 0;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer t;
        t.start();
        TMemoryDataset bills = ReadTable(db);
        read.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const TPreparedReport report = PrepareReport(tpl, {{QStringLiteral("qkdst_s"), &bills}});
        prepare.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const QImage first = PageImage(report, 0, 1);
        paint.push_back(t.nsecsElapsed() / 1e6);
        pages = report.pageCount();
        items = 0;
        for (const TPreparedPage& p : report.pages)
            items += p.items.size();
        if (first.isNull())
            return 1;
    }
    const double r = Median(read), p = Median(prepare), f = Median(paint);
    std::printf("bills %d, pages %d, drawing commands %zu\n", Bills, pages, items);
    std::printf("read from SQLite     %8.1f ms\n", r);
    std::printf("prepare pages        %8.1f ms\n", p);
    std::printf("paint first page     %8.1f ms\n", f);
    std::printf("(prepare + paint) / read = %.2f (goal at most 5)\n", (p + f) / r);
    return 0;
}
