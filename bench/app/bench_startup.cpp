// Time from process start to the login dialog on screen, against a bare Qt program that shows
// one empty dialog (bench_bare_dialog). Side by side, in pairs: each side one process, from its
// start until it has ended right after painting its dialog.
// Goal: the program at most 1.2 times the bare dialog.
//
// The program ends as soon as its login dialog has been painted when started with
// LANHE_BENCH_EXIT_AT_LOGIN=1 in its environment; an operator never sets that variable, and
// without it the program starts as usual. It runs in a program folder of its own, made in the
// bench folder, with a database made by lanhe-setup.
//
//     xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_startup build/bin [--dir FOLDER]
//
// FOLDER defaults to /var/tmp (a real disk); --dir /dev/shm puts the program folder on tmpfs.
// The peak memory is each process's own, as the kernel accounts it when the process is reaped.
#include "Pairs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Each start takes tens of milliseconds on a machine other work shares: many pairs.
constexpr int Pairs = 41;

bench::ChildRun Start(const std::string& program) { return bench::RunChild({program}); }

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: bench_startup <build/bin, with lanhe and lanhe-setup> [--dir FOLDER]\n");
        return 2;
    }
    const QDir bin(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir folder(QString::fromStdString(where) + QStringLiteral("/lanhe-startup-XXXXXX"));
    if (!QFile::copy(bin.filePath(QStringLiteral("lanhe")), folder.filePath(QStringLiteral("lanhe")))) {
        std::fprintf(stderr, "cannot copy lanhe\n");
        return 1;
    }
    QFile::setPermissions(folder.filePath(QStringLiteral("lanhe")), QFile::permissions(bin.filePath(QStringLiteral("lanhe"))));
    // The program folder as an office gets it: the database and the shipped files (lanhe.conf).
    if (QProcess::execute(bin.filePath(QStringLiteral("lanhe-setup")), {folder.path(), QDir::cleanPath(bin.filePath(QStringLiteral("../shipped")))}) != 0) {
        std::fprintf(stderr, "setup failed\n");
        return 1;
    }
    setenv("LANHE_BENCH_EXIT_AT_LOGIN", "1", 1);
    const std::string program = folder.filePath(QStringLiteral("lanhe")).toStdString();
    const std::string bare = (QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_dialog")).toStdString();

    long programPeak = 0, barePeak = 0;
    std::vector<double> programCpu, bareCpu;
    const bench::PairFigures f = bench::RunPairs(
        Pairs,
        [&] {
            const bench::ChildRun run = Start(program);
            programPeak = std::max(programPeak, run.peakKb);
            programCpu.push_back(run.cpu);
            return run.seconds;
        },
        [&] {
            const bench::ChildRun run = Start(bare);
            barePeak = std::max(barePeak, run.peakKb);
            bareCpu.push_back(run.cpu);
            return run.seconds;
        });
    std::printf("program folder on %s (%s)\n", where.c_str(), bench::FileSystemKind(where.c_str()));
    bench::PrintPairs("start until the login dialog is painted, against a bare Qt dialog", f, 1.2, programPeak);
    std::printf("  peak memory of the bare dialog: %.1f MB\n", barePeak / 1024.0);
    // The processor time of all threads, for where the wall-clock time goes.
    std::printf("  cpu time  median %9.3f ms against %.3f ms of the bare dialog\n",
                bench::SpreadOf(programCpu).median * 1e3, bench::SpreadOf(bareCpu).median * 1e3);
    return 0;
}
