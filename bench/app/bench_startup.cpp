// Time from process start to the login dialog on screen, as a ratio to a bare Qt program that
// shows one empty dialog (goal: at most 1.5).
//
// The program ends as soon as its login dialog has been painted when started with
// LANHE_BENCH_EXIT_AT_LOGIN=1 in its environment; an operator never sets that variable, and
// without it the program starts as usual. Both programs run in a fresh copy of the program
// folder, each several times; the medians are compared.
//
//     xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_startup build/bin
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Runs = 15;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time of one run in milliseconds; negative when the program failed.
double timeOnce(const QString& program, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(program);
    QElapsedTimer clock;
    clock.start();
    p.start();
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6;
}

std::vector<double> timeRuns(const QString& program, const QProcessEnvironment& env)
{
    std::vector<double> times;
    timeOnce(program, env);   // warm the file cache
    for (int i = 0; i < Runs; ++i) {
        const double t = timeOnce(program, env);
        if (t < 0) {
            std::fprintf(stderr, "%s failed\n", qPrintable(program));
            std::exit(1);
        }
        times.push_back(t);
    }
    return times;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_startup <folder with lanhe, lanhe-setup and lanhe.conf>\n");
        return 2;
    }
    const QDir bin(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    for (const char* file : {"lanhe", "lanhe.conf"})
        QFile::copy(bin.filePath(QLatin1String(file)), folder.filePath(QLatin1String(file)));
    if (QProcess::execute(bin.filePath(QStringLiteral("lanhe-setup")), {folder.path()}) != 0) {
        std::fprintf(stderr, "setup failed\n");
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::vector<double> bare = timeRuns(QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_dialog"), env);
    env.insert(QStringLiteral("LANHE_BENCH_EXIT_AT_LOGIN"), QStringLiteral("1"));
    const std::vector<double> program = timeRuns(folder.filePath(QStringLiteral("lanhe")), env);

    const double b = median(bare), p = median(program);
    std::printf("runs each:                      %d\n", Runs);
    std::printf("bare Qt dialog shown (median):  %.1f ms (min %.1f)\n", b, *std::min_element(bare.begin(), bare.end()));
    std::printf("login dialog shown (median):    %.1f ms (min %.1f)\n", p, *std::min_element(program.begin(), program.end()));
    std::printf("ratio:                          %.2f (goal at most 1.50)\n", p / b);
    return 0;
}
