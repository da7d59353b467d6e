// Export of a household list of 16,000 rows by 17 columns to an Excel 2.1 file, against a bare
// write of the same bytes with the same sync (BareWrite.h). Both sides run in turn in one
// process; the ratio of each pair is ours / bare. Run on a real disk (default /var/tmp) and on
// tmpfs (--dir /dev/shm): the second is the processor alone.
//
//   bench_xlswriter [--dir FOLDER]
//
// Whole-process peak memory of each side is taken from a run of this program that does only
// that side once (--side export|bare), with the table built as in the timed run.
#include "common/XlsExport.h"

#include "../BareWrite.h"
#include "../Pairs.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <string>

using namespace lanhe;

namespace {

constexpr int Rows = 16000;
constexpr int Pairs = 9;
constexpr double Goal = 3.0;

TXlsTable HouseholdList()
{
    TXlsTable table;
    for (const char* title : {"户号", "户名", "所属区域", "水单价", "照明电单价", "动力电单价", "面积",
                              "物业费单价", "水表底数", "照明表底数", "动力表底数", "损耗比", "拼音码",
                              "电话", "序号", "备注", "是否收费"})
        table.columns.push_back({QString::fromUtf8(title), true});
    const QStringList names = {QStringLiteral("张三丰"), QStringLiteral("李四"), QStringLiteral("王小明"),
                               QStringLiteral("欧阳修远")};
    const QStringList areas = {QStringLiteral("岚禾一期"), QStringLiteral("岚禾二期东区")};
    for (int r = 0; r < Rows; ++r) {
        table.rows.push_back({QStringLiteral("%1-%2").arg(r / 500 + 1, 2, 10, QLatin1Char('0')).arg(r, 5, 10, QLatin1Char('0')),
                              names[r % names.size()], areas[r % areas.size()], 3.45, 0.58, 0.92,
                              88.5 + r % 50, 1.2, r % 9000, r * 7 % 60000, 70000 + r, 0.05,
                              QStringLiteral("zsf"), QStringLiteral("1380000%1").arg(r % 10000, 4, 10, QLatin1Char('0')),
                              r, QStringLiteral("按时缴费"), QStringLiteral("是")});
    }
    return table;
}

QByteArray FileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One side once, for its peak memory.
int RunSide(const std::string& dir, const std::string& side)
{
    const TXlsTable table = HouseholdList();
    const std::string exported = dir + "/bench_xlswriter.xls";
    if (side == "export")
        return WriteXlsTable(QString::fromStdString(exported), table).isEmpty() ? 0 : 1;
    return bench::BareWrite(dir + "/bench_xlswriter_bare.xls", FileBytes(exported)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string dir = bench::BenchDir(argc, argv);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--side") == 0)
            return RunSide(dir, argv[i + 1]);

    const TXlsTable table = HouseholdList();
    const std::string exported = dir + "/bench_xlswriter.xls";
    const std::string bare = dir + "/bench_xlswriter_bare.xls";
    const QString target = QString::fromStdString(exported);
    QString error = WriteXlsTable(target, table);
    const QByteArray bytes = FileBytes(exported);
    if (!error.isEmpty() || bytes.isEmpty()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    bool written = true;
    const bench::PairFigures figures = bench::RunPairs(
        Pairs, [&] { return bench::Time([&] { error = WriteXlsTable(target, table); }); },
        [&] { return bench::Time([&] { written = bench::BareWrite(bare, bytes) && written; }); });
    const bench::ChildRun ours = bench::RunChild({argv[0], "--dir", dir, "--side", "export"});
    const bench::ChildRun plain = bench::RunChild({argv[0], "--dir", dir, "--side", "bare"});
    std::printf("Excel 2.1 export, %d rows x %zu columns, %lld bytes, in %s (%s)\n", Rows, table.columns.size(),
                static_cast<long long>(bytes.size()), dir.c_str(), bench::FileSystemKind(dir.c_str()));
    bench::PrintPairs("  export against the bare write", figures, Goal);
    std::printf("  peak memory of one export alone %.1f MB, of the bare write alone %.1f MB (table held in both)\n",
                ours.peakKb / 1024.0, plain.peakKb / 1024.0);
    std::remove(exported.c_str());
    std::remove(bare.c_str());
    return error.isEmpty() && written ? 0 : 1;
}
