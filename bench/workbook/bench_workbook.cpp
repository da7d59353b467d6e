// The workbook reader against Debian's C reader libfreexl, both as whole processes on the same
// full-size workbooks (65,535 rows x 28 columns, written by python3-xlwt into the bench folder):
// xlsdump loading a workbook and writing every cell's text to /dev/null, against libfreexl
// reading every cell's value (no texts). The two run in interleaved pairs; each pair gives one
// ratio of their wall times.
// Goals: the ratio at most 1 on the workbook whose dates are plain day numbers (libfreexl turns
// every date it reads into text a day at a time, which takes it seconds on the other two), and
// xlsdump's whole-process peak memory at most 2.5 times the file.
//
//   bench_workbook [--dir FOLDER] [--pairs N] [payment|undated|masks ...]
#include "Pairs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The folder of this program; xlsdump and bench_freexl are built beside it.
std::string ProgramFolder()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    path[n] = '\0';
    std::string s(path);
    return s.substr(0, s.rfind('/'));
}

long FileBytes(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : 0;
}

// Lines of a file: xlsdump writes one per cell and one per sheet.
long Lines(const std::string& path)
{
    std::ifstream f(path);
    long lines = 0;
    for (std::string line; std::getline(f, line);)
        ++lines;
    return lines;
}

// Runs a program to its end; RunChild stops the bench when it fails.
bench::ChildRun MustRun(const std::vector<std::string>& argv, bool keepOutput = false)
{
    return bench::RunChild(argv, keepOutput);
}

// Runs a program with its standard output going to `outputFile`.
void RunInto(const std::vector<std::string>& argv, const std::string& outputFile)
{
    std::vector<std::string> shell{"/bin/sh", "-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", outputFile};
    shell.insert(shell.end(), argv.begin(), argv.end());
    MustRun(shell, true);
}

void Compare(const std::string& kind, const std::string& file, const std::string& scratch, int pairs)
{
    const std::string bin = ProgramFolder();
    const std::vector<std::string> ours{bin + "/../bin/xlsdump", file};
    const std::vector<std::string> baseline{bin + "/bench_freexl", file};

    // Both sides read the whole workbook: a line per cell and sheet, a value per cell.
    RunInto(ours, scratch);
    const long dumpLines = Lines(scratch);
    RunInto(baseline, scratch);
    std::ifstream counts(scratch);
    long freexlCells = 0, freexlValues = 0;
    counts >> freexlCells >> freexlValues;

    std::vector<long> oursPeak, baselinePeak;
    std::vector<double> oursCpu, baselineCpu;
    const bench::PairFigures f = bench::RunPairs(
        pairs,
        [&] {
            const bench::ChildRun r = MustRun(ours);
            oursPeak.push_back(r.peakKb);
            oursCpu.push_back(r.cpu);
            return r.seconds;
        },
        [&] {
            const bench::ChildRun r = MustRun(baseline);
            baselinePeak.push_back(r.peakKb);
            baselineCpu.push_back(r.cpu);
            return r.seconds;
        });
    std::vector<double> cpuRatio;
    for (std::size_t i = 0; i < oursCpu.size() && i < baselineCpu.size(); ++i)
        cpuRatio.push_back(baselineCpu[i] > 0 ? oursCpu[i] / baselineCpu[i] : 0);

    const double fileMb = double(FileBytes(file)) / (1024.0 * 1024.0);
    const double oursPeakMb = double(*std::max_element(oursPeak.begin(), oursPeak.end())) / 1024.0;
    const double baselinePeakMb = double(*std::max_element(baselinePeak.begin(), baselinePeak.end())) / 1024.0;
    std::printf("\n%s workbook, %.1f MB in %s (%s): xlsdump wrote %ld lines, libfreexl read %ld values of %ld cells\n",
                kind.c_str(), fileMb, file.c_str(), bench::FileSystemKind(file.c_str()), dumpLines, freexlValues,
                freexlCells);
    const std::string what = "xlsdump to /dev/null against libfreexl reading the values, " + kind;
    bench::PrintPairs(what.c_str(), f, 1.0, long(oursPeakMb * 1024));
    const bench::Spread cpu = bench::SpreadOf(cpuRatio);
    std::printf("  processor time ratio median %.3f (min %.3f, max %.3f)\n", cpu.median, cpu.min, cpu.max);
    std::printf("  peak memory: xlsdump %.1f MB = %.2fx the file (goal at most 2.5: %s), libfreexl %.1f MB = %.2fx\n",
                oursPeakMb, oursPeakMb / fileMb, oursPeakMb <= 2.5 * fileMb ? "met" : "not met", baselinePeakMb,
                baselinePeakMb / fileMb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = bench::BenchDir(argc, argv) + "/lanhe_bench_workbook";
    int pairs = 9;
    std::vector<std::string> kinds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dir") == 0)
            ++i;
        else if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc)
            pairs = std::max(7, std::atoi(argv[++i]));
        else
            kinds.push_back(argv[i]);
    }
    if (kinds.empty())
        kinds = {"undated", "payment", "masks"};
    mkdir(dir.c_str(), 0755);
    const std::string maker = std::string(LANHE_BENCH_SOURCE) + "/make_bench_book.py";
    const std::string scratch = dir + "/output.txt";
    for (const std::string& kind : kinds) {
        const std::string file = dir + "/" + kind + ".xls";
        MustRun({"/usr/bin/python3", maker, file, kind});
        Compare(kind, file, scratch, pairs);
        std::remove(file.c_str());
    }
    std::remove(scratch.c_str());
    rmdir(dir.c_str());
    return 0;
}
