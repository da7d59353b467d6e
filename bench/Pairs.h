#pragma once
// Side-by-side timing: the work under test (A) and its baseline (B) run in turn, A B B A A B …,
// in one process, and each pair gives one ratio A/B. A machine that speeds up or slows down
// during the run moves both sides of a pair alike, so the ratios hold where absolute times drift.
//
//   const PairFigures f = RunPairs(9, [&] { return TimeOurs(); }, [&] { return TimeBaseline(); });
//   PrintPairs("save one bill", f, 1.3);
//
// Each side returns the seconds of its own work, so it can leave out its own set-up.
// LANHE_BENCH_EACH=1 in the environment prints every pair on stderr.
// Whole-process peak memory is read from the kernel's accounting of this process (RUSAGE_SELF),
// or of a child process run by RunChild, as /usr/bin/time -v reports it.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Runs f once and returns its wall-clock seconds.
template <class F>
double Time(F&& f)
{
    const double t0 = Seconds();
    f();
    return Seconds() - t0;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread SpreadOf(std::vector<double> v)
{
    Spread s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

struct PairFigures {
    Spread a, b, ratio;   // seconds of A, seconds of B, A/B pair by pair
    int pairs = 0;
};

// `pairs` pairs after one unmeasured warm-up of each side; the side that goes first alternates.
inline PairFigures RunPairs(int pairs, const std::function<double()>& a, const std::function<double()>& b)
{
    a();
    b();
    std::vector<double> ta, tb, r;
    for (int i = 0; i < pairs; ++i) {
        double x, y;
        if (i % 2 == 0) {
            x = a();
            y = b();
        } else {
            y = b();
            x = a();
        }
        ta.push_back(x);
        tb.push_back(y);
        r.push_back(y > 0 ? x / y : 0);
        if (std::getenv("LANHE_BENCH_EACH"))
            std::fprintf(stderr, "pair %d: %.3f / %.3f = %.3f\n", i, x, y, r.back());
    }
    return {SpreadOf(ta), SpreadOf(tb), SpreadOf(r), pairs};
}

// Peak resident memory of this whole process so far, in kB.
inline long PeakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// "tmpfs" or "disk" for the file system holding `path`.
inline const char* FileSystemKind(const char* path)
{
    struct statfs s {};
    if (statfs(path, &s) != 0)
        return "?";
    return s.f_type == 0x01021994 ? "tmpfs" : "disk";   // TMPFS_MAGIC
}

// The folder a bench writes its files in: the first argument `--dir FOLDER`, else $LANHE_BENCH_DIR,
// else /var/tmp (a real disk where /tmp is tmpfs). Run once with --dir /dev/shm for the CPU alone.
inline std::string BenchDir(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--dir") == 0)
            return argv[i + 1];
    if (const char* e = std::getenv("LANHE_BENCH_DIR"); e && *e)
        return e;
    return "/var/tmp";
}

inline void PrintPairs(const char* what, const PairFigures& f, double goal, long peakKb = PeakKb())
{
    std::printf("%s: %d pairs\n", what, f.pairs);
    std::printf("  ours      median %9.3f ms  (min %9.3f, max %9.3f)\n", f.a.median * 1e3, f.a.min * 1e3, f.a.max * 1e3);
    std::printf("  baseline  median %9.3f ms  (min %9.3f, max %9.3f)\n", f.b.median * 1e3, f.b.min * 1e3, f.b.max * 1e3);
    std::printf("  ratio     median %9.3f     (min %9.3f, max %9.3f)  goal at most %.2f: %s\n", f.ratio.median,
                f.ratio.min, f.ratio.max, goal, f.ratio.median <= goal ? "met" : "not met");
    std::printf("  whole-process peak memory %.1f MB\n", peakKb / 1024.0);
    std::fflush(stdout);
}

struct ChildRun {
    double seconds = 0;   // wall clock, fork to reap
    double cpu = 0;       // user + system seconds of the child
    long peakKb = 0;      // the child's peak resident memory
};

#ifdef LANHE_BENCH_SPAWN
// A child that could not run, or failed, has no figures to give: the bench ends, saying why.
[[noreturn]] inline void ChildFailed(const std::vector<std::string>& argv, const std::string& why)
{
    std::string command;
    for (const std::string& a : argv)
        command += (command.empty() ? "" : " ") + a;
    std::fprintf(stderr, "bench stopped: %s %s\n", command.c_str(), why.c_str());
    std::exit(1);
}

// Runs argv[0] with its arguments as a process of its own, its output sent to /dev/null unless
// `keepOutput`, and reads the kernel's accounting of it when it ends. The command is started by
// the small launcher bench_spawn: forked from this process, it would count this process's memory
// at the fork in its own peak. A command that cannot start, is killed or exits with a status
// other than 0 ends the bench with a message and exit status 1.
inline ChildRun RunChild(const std::vector<std::string>& argv, bool keepOutput = false)
{
    ChildRun r;
    std::vector<std::string> all{LANHE_BENCH_SPAWN, keepOutput ? "1" : "0"};
    all.insert(all.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const std::string& s : all)
        args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);
    int report[2];
    if (pipe(report) != 0)
        ChildFailed(argv, "could not start: no pipe");
    std::fflush(nullptr);   // or the child hands our buffered output on a second time
    const pid_t pid = fork();
    if (pid == 0) {
        if (dup2(report[1], 3) < 0)
            _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    close(report[1]);
    char line[128] = {};
    size_t got = 0;
    for (ssize_t n; pid > 0 && got + 1 < sizeof line && (n = read(report[0], line + got, sizeof line - 1 - got)) > 0;)
        got += size_t(n);
    close(report[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ChildFailed(argv, "could not be started by " LANHE_BENCH_SPAWN);
    int exitStatus = 0;   // the command's own, as the launcher reports it; -1 when it was killed
    if (std::sscanf(line, "%lf %lf %ld %d", &r.seconds, &r.cpu, &r.peakKb, &exitStatus) != 4)
        ChildFailed(argv, "gave no report of its run");
    if (exitStatus == -1)
        ChildFailed(argv, "was killed");
    if (exitStatus != 0)
        ChildFailed(argv, "exited with status " + std::to_string(exitStatus));
    return r;
}
#endif

} // namespace bench
