// Export of a household list of 16,000 rows by 17 columns, against one plain write of the same bytes.
#include "common/XlsExport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace lanhe;

namespace {

constexpr int Rows = 16000;
constexpr int Runs = 7;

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

double BestSeconds(const std::function<void()>& run)
{
    double best = 1e9;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

} // namespace

int main()
{
    const TXlsTable table = HouseholdList();
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("export.xls"));
    const QString plain = dir.filePath(QStringLiteral("plain.xls"));

    QString error;
    const double exportSeconds = BestSeconds([&] { error = WriteXlsTable(exported, table); });
    if (!error.isEmpty()) {
        std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
        return 1;
    }
    QFile file(exported);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();

    const double plainSeconds = BestSeconds([&] {
        std::FILE* out = std::fopen(qPrintable(plain), "wb");
        std::fwrite(bytes.constData(), 1, bytes.size(), out);
        std::fclose(out);
    });
    // The export puts its file in place only once it is on the disk; this is what that alone costs.
    const double syncedSeconds = BestSeconds([&] {
        std::FILE* out = std::fopen(qPrintable(plain), "wb");
        std::fwrite(bytes.constData(), 1, bytes.size(), out);
        std::fflush(out);
        fdatasync(fileno(out));
        std::fclose(out);
    });

    std::printf("rows x columns      : %d x %zu\n", Rows, table.columns.size());
    std::printf("file size           : %lld bytes\n", static_cast<long long>(bytes.size()));
    std::printf("export              : %.2f ms, %.0f rows/s\n", exportSeconds * 1e3, Rows / exportSeconds);
    std::printf("plain write         : %.2f ms\n", plainSeconds * 1e3);
    std::printf("ratio export/plain  : %.2f (goal <= 3)\n", exportSeconds / plainSeconds);
    std::printf("plain write + sync  : %.2f ms (for reference only)\n", syncedSeconds * 1e3);
    return 0;
}
