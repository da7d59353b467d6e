// Export of a year of bill lines, 60,000 rows by 20 columns, to an Excel workbook and to csv,
// each against a bare write of the same bytes with the same sync (BareWrite.h). Both sides run
// in turn in one process; the ratio of each pair is ours / bare. Run on a real disk (default
// /var/tmp) and on tmpfs (--dir /dev/shm): the second is the processor alone.
//
//   bench_tableexport [--dir FOLDER]
//
// Whole-process peak memory of each side is taken from a run of this program that does only
// that side once (--side export|bare FORMAT), with the table built as in the timed run.
#include "common/TableFiles.h"

#include "../BareWrite.h"
#include "../Pairs.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>

using namespace lanhe;

namespace {

constexpr int Rows = 60000;
constexpr int Columns = 20;
constexpr int Pairs = 21;
constexpr double Goal = 2.0;

// Bill lines as the grid holds them: numbers for amounts and periods, texts for the rest.
std::vector<std::vector<QVariant>> BillLines()
{
    const QStringList names = {QStringLiteral("张三丰"), QStringLiteral("李四"), QStringLiteral("王小明"),
                               QStringLiteral("欧阳修远")};
    const QStringList charges = {QStringLiteral("水费"), QStringLiteral("照明电费"), QStringLiteral("动力电费"),
                                 QStringLiteral("物业费")};
    std::vector<std::vector<QVariant>> rows;
    rows.reserve(Rows);
    for (int r = 0; r < Rows; ++r) {
        rows.push_back({r % 2 ? QStringLiteral("是") : QStringLiteral("否"),
                        QStringLiteral("%1").arg(r / 3, 8, 10, QLatin1Char('0')), 2025, r % 12 + 1,
                        QStringLiteral("岚禾%1区").arg(r % 7), QStringLiteral("%1").arg(1000 + r % 900),
                        names[r % names.size()] + QString::number(r % 900), charges[r % charges.size()],
                        (r % 1000) / 8.0, QStringLiteral("2025-%1-05").arg(r % 12 + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("2025-%1-20").arg(r % 12 + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("2025.%1-2025.%2").arg(r % 12 + 1).arg(r % 12 + 2), r % 300 + 0.5,
                        r % 500 + 10.25, (r % 40) / 4.0, 1.85, 0.62, QStringLiteral("王会计"),
                        QStringLiteral("抄表员%1").arg(r % 5), r});
    }
    return rows;
}

TExportTable Table(const std::vector<std::vector<QVariant>>& rows)
{
    TExportTable table;
    for (int c = 0; c < Columns; ++c)
        table.titles << QStringLiteral("列%1").arg(c + 1);
    table.rowCount = Rows;
    table.row = [&rows](int r, TExportCell* cells) {
        for (int c = 0; c < Columns; ++c)
            cells[c] = TExportCell::Of(rows[r][c]);
    };
    table.footer.assign(Columns, QVariant());
    table.footer[1] = QStringLiteral("合计：");
    table.footer[8] = 7812345.5;
    return table;
}

struct TFormat
{
    const char* name;
    TExportFormat format;
};
constexpr TFormat Formats[] = {{"xls", TExportFormat::Xls}, {"csv", TExportFormat::Csv}};

QByteArray FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One side once, for its peak memory: "export" or "bare" of the format's bytes.
int RunSide(const std::string& dir, const std::string& side, const std::string& name)
{
    const std::vector<std::vector<QVariant>> rows = BillLines();
    const TExportTable table = Table(rows);
    for (const TFormat& f : Formats) {
        if (name != f.name)
            continue;
        const std::string exported = dir + "/bench_export." + f.name;
        if (side == "export")
            return WriteExportFile(QString::fromStdString(exported), f.format, table).isEmpty() ? 0 : 1;
        return bench::BareWrite(dir + "/bench_bare." + f.name, FileBytes(exported)) ? 0 : 1;
    }
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string dir = bench::BenchDir(argc, argv);
    for (int i = 1; i + 2 < argc; ++i)
        if (std::strcmp(argv[i], "--side") == 0)
            return RunSide(dir, argv[i + 1], argv[i + 2]);

    const std::vector<std::vector<QVariant>> rows = BillLines();
    const TExportTable table = Table(rows);
    std::printf("grid export, %d rows x %d columns, in %s (%s)\n", Rows, Columns, dir.c_str(),
                bench::FileSystemKind(dir.c_str()));
    bool ok = true;
    for (const TFormat& f : Formats) {
        const std::string exported = dir + "/bench_export." + f.name;
        const std::string bare = dir + "/bench_bare." + f.name;
        const QString target = QString::fromStdString(exported);
        QString error = WriteExportFile(target, f.format, table);
        const QByteArray bytes = FileBytes(exported);
        if (!error.isEmpty() || bytes.isEmpty()) {
            std::fprintf(stderr, "%s export failed: %s\n", f.name, qPrintable(error));
            return 1;
        }
        bool written = true;
        const bench::PairFigures figures = bench::RunPairs(
            Pairs, [&] { return bench::Time([&] { error = WriteExportFile(target, f.format, table); }); },
            [&] { return bench::Time([&] { written = bench::BareWrite(bare, bytes) && written; }); });
        ok = ok && error.isEmpty() && written;
        const bench::ChildRun ours = bench::RunChild({argv[0], "--dir", dir, "--side", "export", f.name});
        const bench::ChildRun plain = bench::RunChild({argv[0], "--dir", dir, "--side", "bare", f.name});
        std::printf("%s, %lld bytes\n", f.name, static_cast<long long>(bytes.size()));
        bench::PrintPairs(("  " + std::string(f.name) + " export against the bare write").c_str(), figures, Goal);
        std::printf("  peak memory of one export alone %.1f MB, of the bare write alone %.1f MB (table held in both)\n",
                    ours.peakKb / 1024.0, plain.peakKb / 1024.0);
        std::remove(exported.c_str());
        std::remove(bare.c_str());
    }
    return ok ? 0 : 1;
}
