// Reads three full-size workbooks (65,535 rows x 28 columns, written by python3-xlwt at run time):
// a payment file, the same with its dates as plain day numbers, and one with a different number
// format in every column. For each, side by side
// in one run: this reader loading and rendering every cell's text, whole-process and in-process,
// and xlsdump writing every cell to /dev/null; python3-xlrd reading every cell; and Debian's C
// reader libfreexl reading every value (no texts). Each time is the best of a few runs.
// Goals: the whole-process time at most libfreexl's, the peak memory at most 2.5 times the file,
// xlsdump to /dev/null at most 1.3 times the in-process load and render.
#include "ProcessMemory.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kRuns = 5;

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

// One run of a program: wall time and processor time (user and system) in seconds.
struct TTimes
{
    double wall = 0;
    double cpu = 0;
    void Best(const TTimes& other)
    {
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

double Seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Runs a program to its end with its standard output going to `outputFile`; the bench ends
// when it fails.
TTimes Run(const QString& program, const QStringList& args, const QString& outputFile)
{
    std::vector<std::string> words{program.toStdString()};
    for (const QString& a : args)
        words.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    int status = 0;
    rusage usage{};
    const bool ok = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0
                 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double wall = double(timer.nsecsElapsed()) / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return {wall, Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
}

// The best times of `runs` runs of a program; `output` gets the last run's standard output.
TTimes BestRun(const QString& program, const QStringList& args, const QString& outputFile, QByteArray* output = nullptr,
               int runs = kRuns)
{
    TTimes best{1e9, 1e9};
    for (int i = 0; i < runs; ++i)
        best.Best(Run(program, args, outputFile));
    if (output) {
        QFile f(outputFile);
        *output = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    return best;
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void Compare(const QString& name, const QString& file, const QString& scratch)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QString binDir = QFileInfo(self).absolutePath();
    const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);

    QByteArray childOut;
    const TTimes whole = BestRun(self, {QStringLiteral("--render"), file}, scratch, &childOut);
    const QList<QByteArray> child = childOut.trimmed().split(' ');
    const double peakMb = child.value(2).toDouble() / 1024.0;

    TTimes inProcess{1e9, 1e9};
    TRendered r;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = CpuSeconds();
        r = LoadAndRender(file.toLocal8Bit().constData());
        inProcess.Best({double(timer.nsecsElapsed()) / 1e9, CpuSeconds() - cpu});
    }

    const TTimes dump = BestRun(binDir + QStringLiteral("/../bin/xlsdump"), {file}, QStringLiteral("/dev/null"));
    QByteArray freexlOut;
    const TTimes freexl = BestRun(binDir + QStringLiteral("/bench_freexl"), {file}, scratch, &freexlOut, 1);
    QByteArray xlrdOut;
    const TTimes xlrd = BestRun(Python(), {BenchDir() + QStringLiteral("/xlrd_read.py"), file}, scratch, &xlrdOut, 2);
    const QList<QByteArray> xlrdFields = xlrdOut.trimmed().split(' ');

    std::printf("\n%s workbook: %.1f MB, %lld cells, %lld characters of text (xlrd read %s cells, libfreexl %s)\n",
                qPrintable(name), fileMb, r.cells, r.chars, xlrdFields.value(1).constData(),
                freexlOut.trimmed().split(' ').value(0).constData());
    std::printf("  seconds, best of runs:       wall   processor\n");
    const auto line = [](const char* what, const TTimes& t) { std::printf("  %-28s %6.3f  %6.3f\n", what, t.wall, t.cpu); };
    line("this reader, whole process", whole);
    line("this reader, in process", inProcess);
    line("xlsdump to /dev/null", dump);
    line("libfreexl, values only", freexl);
    line("python3-xlrd", xlrd);
    std::printf("  this reader against libfreexl:      %.3fx its time (processor %.3fx; goal: at most 1x)\n",
                whole.wall / freexl.wall, whole.cpu / freexl.cpu);
    std::printf("  this reader against python3-xlrd:   %.1fx faster (processor %.1fx)\n", xlrd.wall / whole.wall,
                xlrd.cpu / whole.cpu);
    std::printf("  xlsdump against in-process:         %.2fx (processor %.2fx; goal: at most 1.3x)\n",
                dump.wall / inProcess.wall, dump.cpu / inProcess.cpu);
    std::printf("  peak memory: %.1f MB above the start -> %.2fx the file size (goal: at most 2.5x)\n", peakMb,
                peakMb / fileMb);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--render") == 0)
        return RenderChild(argv[2]);
    QCoreApplication app(argc, argv);
    // bench_workbook [PAYMENT.xls UNDATED.xls MASKS.xls]: workbooks made before, or made now.
    QTemporaryDir dir;
    const QStringList kinds{QStringLiteral("payment"), QStringLiteral("undated"), QStringLiteral("masks")};
    QStringList files;
    for (int i = 0; i < kinds.size(); ++i) {
        files << (argc == 4 ? QString::fromLocal8Bit(argv[i + 1]) : dir.filePath(kinds[i] + QStringLiteral(".xls")));
        if (argc != 4)
            Run(Python(), {BenchDir() + QStringLiteral("/make_bench_book.py"), files[i], kinds[i]}, QStringLiteral("/dev/null"));
    }
    try {
        const QString scratch = dir.filePath(QStringLiteral("output.txt"));
        Compare(QStringLiteral("payment"), files[0], scratch);
        Compare(QStringLiteral("payment, dates as day numbers,"), files[1], scratch);
        Compare(QStringLiteral("number-format"), files[2], scratch);
    } catch (const lanhe::EWorkbookError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
