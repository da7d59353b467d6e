// Reads two full-size workbooks (65,535 rows x 28 columns, written by python3-xlwt at run time):
// a payment file and one with a different number format in every column. For each, side by side
// in one run: this reader loading and rendering every cell's text, whole-process and in-process,
// and xlsdump writing every cell to /dev/null; python3-xlrd reading every cell; and Debian's C
// reader libfreexl reading every value (no texts). Each time is the best of a few runs.
// Goals: the whole-process time at most libfreexl's, the peak memory at most 2.5 times the file,
// xlsdump to /dev/null at most 1.3 times the in-process load and render.
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int kRuns = 5;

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

struct TRendered
{
    long long cells = 0;
    long long chars = 0;
};

TRendered LoadAndRender(const char* file)
{
    lanhe::TWorkbook book;
    book.SetFilename(QString::fromLocal8Bit(file));
    book.LoadWorkbook();
    TRendered r;
    for (int s = 0; s < book.Sheets().Count(); ++s) {
        book.SheetByIndex(s).ForEachCellText([&](int, int, QStringView text) {
            r.chars += text.size();
            ++r.cells;
        });
    }
    return r;
}

// The whole-process run: no Qt application, only the load and the render; prints the counts and
// the peak memory above what the process held before the load.
int RenderChild(const char* file)
{
    const long baseKb = Status("VmRSS:");
    const TRendered r = LoadAndRender(file);
    std::printf("%lld %lld %ld\n", r.cells, r.chars, Status("VmHWM:") - baseKb);
    return 0;
}

QString Python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

QString BenchDir()
{
    return QStringLiteral(LANHE_BENCH_DIR);
}

// Runs a program to its end; its standard output, or the bench ends with its error.
QByteArray Run(const QString& program, const QStringList& args, const QString& outputFile = {})
{
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        std::exit(1);
    }
    return p.readAllStandardOutput();
}

// The best wall time of kRuns runs of a program, in seconds; `output` keeps the last run's output.
double BestRun(const QString& program, const QStringList& args, QByteArray* output = nullptr,
               const QString& outputFile = {}, int runs = kRuns)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray out = Run(program, args, outputFile);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
        if (output)
            *output = out;
    }
    return best;
}

void Compare(const QString& name, const QString& file)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString binDir = QFileInfo(self).absolutePath();
    const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);

    QByteArray childOut;
    const double whole = BestRun(self, {QStringLiteral("--render"), file}, &childOut);
    const QList<QByteArray> child = childOut.trimmed().split(' ');
    const double peakMb = child.value(2).toDouble() / 1024.0;

    double inProcess = 1e9;
    TRendered r;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        r = LoadAndRender(file.toLocal8Bit().constData());
        inProcess = std::min(inProcess, double(timer.nsecsElapsed()) / 1e9);
    }

    const double dump = BestRun(binDir + QStringLiteral("/../bin/xlsdump"), {file}, nullptr, QStringLiteral("/dev/null"));
    QByteArray freexlOut;
    const double freexl = BestRun(binDir + QStringLiteral("/bench_freexl"), {file}, &freexlOut);
    QByteArray xlrdOut;
    const double xlrd = BestRun(Python(), {BenchDir() + QStringLiteral("/xlrd_read.py"), file}, &xlrdOut, {}, 2);
    const QList<QByteArray> xlrdFields = xlrdOut.trimmed().split(' ');

    std::printf("\n%s workbook: %.1f MB, %lld cells, %lld characters of text (xlrd read %s cells, libfreexl %s)\n",
                qPrintable(name), fileMb, r.cells, r.chars, xlrdFields.value(1).constData(),
                freexlOut.trimmed().split(' ').value(0).constData());
    std::printf("  this reader, whole process:  %.3f s\n", whole);
    std::printf("  this reader, in process:     %.3f s\n", inProcess);
    std::printf("  xlsdump to /dev/null:        %.3f s  -> %.2fx the in-process load and render (goal: at most 1.3x)\n",
                dump, dump / inProcess);
    std::printf("  libfreexl, values only:      %.3f s  -> this reader takes %.2fx its time (goal: at most 1x)\n",
                freexl, whole / freexl);
    std::printf("  python3-xlrd:                %.3f s whole process (%s s in process) -> this reader is %.1fx faster\n",
                xlrd, xlrdFields.value(0).constData(), xlrd / whole);
    std::printf("  peak memory:                 %.1f MB above the start -> %.2fx the file size (goal: at most 2.5x)\n",
                peakMb, peakMb / fileMb);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--render") == 0)
        return RenderChild(argv[2]);
    QCoreApplication app(argc, argv);
    // bench_workbook [PAYMENT.xls MASKS.xls]: workbooks made before, or made now.
    QTemporaryDir dir;
    QString payment = dir.filePath(QStringLiteral("payment.xls"));
    QString masks = dir.filePath(QStringLiteral("masks.xls"));
    if (argc == 3) {
        payment = QString::fromLocal8Bit(argv[1]);
        masks = QString::fromLocal8Bit(argv[2]);
    } else {
        Run(Python(), {BenchDir() + QStringLiteral("/make_bench_book.py"), payment, QStringLiteral("payment")});
        Run(Python(), {BenchDir() + QStringLiteral("/make_bench_book.py"), masks, QStringLiteral("masks")});
    }
    try {
        Compare(QStringLiteral("payment"), payment);
        Compare(QStringLiteral("number-format"), masks);
    } catch (const lanhe::EWorkbookError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
