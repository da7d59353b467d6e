// Reads a full-size payment workbook (65,535 rows x 28 columns, written by python3-xlwt at run
// time) and renders every cell's text; compares the time with python3-xlrd reading the same file
// in the same run, and reports peak memory as a multiple of the file size.
// Goals: at least 30 times faster than xlrd, at most 5 times the file size in memory.
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QByteArray RunPython(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(Python(), QStringList{QStringLiteral(LANHE_BENCH_DIR) + '/' + script} + args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(script), p.readAllStandardError().constData());
        std::exit(1);
    }
    return p.readAllStandardOutput();
}

// Resident memory now, in kB (VmRSS), and the peak so far (VmHWM).
long Status(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.xls"));
    RunPython(QStringLiteral("make_bench_book.py"), {file});
    const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);

    const QList<QByteArray> xlrd = RunPython(QStringLiteral("xlrd_read.py"), {file}).trimmed().split(' ');
    const double xlrdSeconds = xlrd.value(0).toDouble();

    const long baseKb = Status("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    lanhe::TWorkbook book;
    book.SetFilename(file);
    book.LoadWorkbook();
    qint64 cells = 0, chars = 0;
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        lanhe::TSheet& sheet = book.SheetByIndex(s);
        sheet.ForEachCellText([&](int, int, QStringView text) {
            chars += text.size();
            ++cells;
        });
    }
    const double ourSeconds = double(timer.nsecsElapsed()) / 1e9;
    const long peakKb = Status("VmHWM:");
    const double peakMb = double(peakKb - baseKb) / 1024.0;

    std::printf("file:            %.1f MB, %lld cells (xlrd read %s), %lld characters of text\n", fileMb,
                static_cast<long long>(cells), xlrd.value(1).constData(), static_cast<long long>(chars));
    std::printf("xlrd:            %.3f s\n", xlrdSeconds);
    std::printf("this reader:     %.3f s  -> %.1fx faster (goal: at least 30x)\n", ourSeconds, xlrdSeconds / ourSeconds);
    std::printf("peak memory:     %.1f MB above start -> %.2fx the file size (goal: at most 5x)\n", peakMb, peakMb / fileMb);
    return 0;
}
