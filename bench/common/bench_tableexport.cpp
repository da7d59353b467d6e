// Export of a year of bill lines, 60,000 rows by 20 columns, to an Excel workbook and to csv,
// each against one plain buffered write of the same bytes that ends with the same sync.
#include "common/TableFiles.h"

#include "../Median.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace lanhe;

namespace {

constexpr int Rows = 60000;
constexpr int Columns = 20;
constexpr int Runs = 7;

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

double MedianSeconds(const std::function<void()>& run)
{
    std::vector<double> seconds;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        seconds.push_back(t.nsecsElapsed() / 1e9);
    }
    return Median(seconds);
}

// Writes the bytes as the export writes its file: buffered, put in place once on the disk.
bool PlainWrite(const QString& fileName, const QByteArray& bytes)
{
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    constexpr qsizetype Chunk = 64 * 1024;
    for (qsizetype at = 0; at < bytes.size(); at += Chunk)
        out.write(bytes.constData() + at, std::min(Chunk, bytes.size() - at));
    return out.commit();
}

bool Measure(const char* name, TExportFormat format, const TExportTable& table, const QTemporaryDir& dir)
{
    const QString exported = dir.filePath(QStringLiteral("export.") + QLatin1String(name));
    const QString plain = dir.filePath(QStringLiteral("plain.") + QLatin1String(name));
    QString error;
    const double exportSeconds = MedianSeconds([&] { error = WriteExportFile(exported, format, table); });
    QFile file(exported);
    if (!error.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s export failed: %s\n", name, qPrintable(error));
        return false;
    }
    const QByteArray bytes = file.readAll();
    bool written = true;
    const double plainSeconds = MedianSeconds([&] { written = written && PlainWrite(plain, bytes); });
    if (!written)
        return false;
    std::printf("%-4s file size        : %lld bytes\n", name, static_cast<long long>(bytes.size()));
    std::printf("%-4s export           : %.1f ms, %.0f rows/s\n", name, exportSeconds * 1e3, Rows / exportSeconds);
    std::printf("%-4s plain write+sync : %.1f ms\n", name, plainSeconds * 1e3);
    std::printf("%-4s ratio            : %.2f (goal <= 3)\n", name, exportSeconds / plainSeconds);
    return true;
}

} // namespace

int main()
{
    const std::vector<std::vector<QVariant>> rows = BillLines();
    TExportTable table;
    for (int c = 0; c < Columns; ++c)
        table.titles << QStringLiteral("列%1").arg(c + 1);
    table.rowCount = Rows;
    table.value = [&rows](int r, int c) { return &rows[r][c]; };
    table.footer.assign(Columns, QVariant());
    table.footer[1] = QStringLiteral("合计：");
    table.footer[8] = 7812345.5;
    QTemporaryDir dir;
    std::printf("rows x columns         : %d x %d\n", Rows, Columns);
    const bool ok = Measure("xls", TExportFormat::Xls, table, dir) && Measure("csv", TExportFormat::Csv, table, dir);
    return ok ? 0 : 1;
}
