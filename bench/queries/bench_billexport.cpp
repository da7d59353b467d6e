// "导出Excel" of the bill query page as the operator waits for it: the page lists the bills, and
// the export writes its grid (GridExportTable of the listing, as ExportGridToFile does) to a
// file; against a bare write of the same bytes with the same sync (BareWrite.h), in interleaved
// pairs. csv over 100,000 listed bills, xls over the 60,000 bills of one year (a workbook sheet
// holds 65,536 rows). Also the memory the export takes while it writes (peak resident memory
// above what the listed page holds) and what it keeps once the file is written (heap in use
// after the first export against before it).
//
//     bench_billexport [--dir FOLDER]         (default /var/tmp; --dir /dev/shm for the CPU alone)
//     bench_billexport --write FOLDER BILLS   (writes the five export files of BILLS listed bills)
//     bench_billexport --once FORMAT [--dir FOLDER]   (one export of the listing, csv of 100,000 bills
//                                                     or xls of one year, for an instruction count)
#include "../BareWrite.h"
#include "Pairs.h"
#include "common/Rights.h"
#include "common/TableFiles.h"
#include "common/widgets/GridExport.h"
#include "common/widgets/ResultGrid.h"
#include "data/Schema.h"
#include "data/dbware.h"
#include "queries/PageBillQuery.h"
#include "settings/ProgramFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int Households = 5000;
constexpr int Pairs = 15;
constexpr double Goal = 2.0;

// Households H00001.. in areas 0区..11区, one bill a month from January 2009, every column a
// bill carries filled; written by the command-line program, so the bench's memory stays its own.
void Populate(const QString& file, int bills)
{
    QString sql = QStringLiteral(
        "begin;"
        "with recursive n(i) as (select 0 union all select i+1 from n where i<HOUSEHOLDS-1) "
        "insert into x_yhmcb (xh,yhbh,yhmc,pyzjh,ssqy,sdj,ddj,mj,dj,sfmj) "
        "select i+1, printf('H%05d',i+1), '住户'||(i+1), 'zh'||(i+1), (i%12)||'区', 3.2, 0.58, 88.5, 1.2, '是' from n;"
        "with recursive n(i, m, h) as (select 0, 0, 0 union all "
        " select i+1, (i+1)/HOUSEHOLDS, (i+1)%HOUSEHOLDS from n where i<BILLS-1) "
        "insert into x_dfdjb (djh,yhbh,yhmc,pyzjh,ssqy,nf,yf,drq,dyf,sfrq,qm1,zm1,cjdl1,hj1,dj1,je1,qm2,zm2,cjdl2,"
        "hj2,dj2,je2,zje,scjy,ysje,ssje,bcjy,skr,cbr,kxnr1,kxje1,mj,dj,wysl,wyje,wybzsm,sbzsm,dbzsm,bzsm,drrq,sfxz) "
        "select printf('%04d%02d%06d', 2009+m/12, m%12+1, h+1), printf('H%05d', h+1), '住户'||(h+1), 'zh', (h%12)||'区',"
        " 2009+m/12, m%12+1, printf('%04d-%02d-15', 2009+m/12, m%12+1), case when i%3=0 then '否' else '是' end,"
        " case when i%3=0 then null else printf('%04d-%02d-20', 2009+m/12, m%12+1) end,"
        " 100+m, 110+m, 10, 10, 3.2, 32, 500+m, 520+m, 20, 20, 0.58, 11.6, 149.8, 0, 149.8, 149.8, 0,"
        " '李收', '王抄', '卫生费', 6, 88.5, 1.2, 1, 106.2, '物业', '2009.1-2009.2 水', '照明', '', '1990-01-01', 0 from n;"
        "commit;");
    sql.replace(QStringLiteral("HOUSEHOLDS"), QString::number(Households)).replace(QStringLiteral("BILLS"), QString::number(bills));
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("sqlite3 failed: %s", p.readAllStandardError().constData());
}

// The bill query page on the open database, every bill of the bill dates given listed.
class TListedBills
{
public:
    TListedBills()
    {
        Memo2.Fill(QStringLiteral("所有|"));
        m_page.AttachData();
        m_page.FillYearList(QDate(2026, 12, 12));
        m_page.resize(1280, 800);
        m_page.show();
        m_page.findChild<QComboBox*>(QStringLiteral("ComboBox8"))->setEditText(QString());
        m_page.findChild<QCheckBox*>(QStringLiteral("ccbb1"))->setChecked(true);
        QApplication::processEvents();
    }

    void List(const QString& from, const QString& to)
    {
        m_page.findChild<QLineEdit*>(QStringLiteral("Edit14"))->setText(from);
        m_page.findChild<QLineEdit*>(QStringLiteral("Edit19"))->setText(to);
        m_page.findChild<QAbstractButton*>(QStringLiteral("BitBtn6"))->click();
        QApplication::processEvents();
    }

    const TResultGrid& Grid() const { return *m_page.Grid(); }

private:
    TPageBillQuery m_page;
};

long StatusKb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key)));
    return 0;
}

// Starts a new peak of resident memory from what the process holds now.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double HeapInUseMb() { return double(mallinfo2().uordblks) / (1024 * 1024); }

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Export(const TResultGrid& grid, const QString& file, lanhe::TExportFormat format)
{
    return lanhe::WriteExportFile(file, format, lanhe::GridExportTable(grid));
}

struct TFormat
{
    const char* name;
    lanhe::TExportFormat format;
};

bool Bench(const TListedBills& screen, const std::string& dir, const TFormat& f)
{
    const TResultGrid& grid = screen.Grid();
    const QString target = QString::fromStdString(dir + "/bench_billexport." + f.name);
    const std::string bare = dir + "/bench_billexport_bare." + f.name;

    // The first export after the listing: what it takes while writing and what it keeps.
    const long rssBefore = StatusKb("VmRSS:");
    const double heapBefore = HeapInUseMb();
    ResetPeak();
    QString error = Export(grid, target, f.format);
    const long peak = StatusKb("VmHWM:");
    const double heapAfter = HeapInUseMb();
    const long rssAfter = StatusKb("VmRSS:");
    const QByteArray bytes = FileBytes(target);
    if (!error.isEmpty() || bytes.isEmpty()) {
        std::fprintf(stderr, "%s export failed: %s\n", f.name, qPrintable(error));
        return false;
    }
    bool written = true;
    const bench::PairFigures figures = bench::RunPairs(
        Pairs, [&] { return bench::Time([&] { error = Export(grid, target, f.format); }); },
        [&] { return bench::Time([&] { written = bench::BareWrite(bare, bytes) && written; }); });
    std::printf("%s of %d listed bills, %lld bytes\n", f.name, dbhouse->qdjcx.RecordCount(), static_cast<long long>(bytes.size()));
    bench::PrintPairs(("  " + std::string(f.name) + " export of the page's grid against the bare write").c_str(), figures, Goal);
    std::printf("  first export: peak resident memory %.1f MB above the listed page (%.1f MB before it), "
                "kept after it: heap %+.1f MB, resident %+.1f MB\n",
                (peak - rssBefore) / 1024.0, rssBefore / 1024.0, heapAfter - heapBefore, (rssAfter - rssBefore) / 1024.0);
    std::fflush(stdout);
    QFile::remove(target);
    std::remove(bare.c_str());
    return error.isEmpty() && written;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool writeAll = argc == 4 && std::strcmp(argv[1], "--write") == 0;
    const char* once = argc >= 3 && std::strcmp(argv[1], "--once") == 0 ? argv[2] : nullptr;
    const std::string where = writeAll ? std::string(argv[2]) : bench::BenchDir(argc, argv);
    const int bills = writeAll ? std::atoi(argv[3]) : 100000;
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-billexport-XXXXXX"));
    lanhe::SetProgramFolder(dir.path());
    Tdbhouse house;
    lanhe::CreateDatabaseIfMissing(house.DatabasePath());
    Populate(house.DatabasePath(), bills);
    dbhouse = &house;
    if (!house.OpenDatabaseConnection())
        qFatal("no database");
    TListedBills screen;
    screen.List(QStringLiteral("2000-01-01"), QStringLiteral("2099-12-31"));

    if (writeAll) {
        // Every format of the listing, for comparing the files of two versions byte for byte.
        const char* names[] = {"xls", "txt", "csv", "htm", "rtf"};
        for (int i = 0; i < 5; ++i) {
            const QString file = QString::fromStdString(where) + QStringLiteral("/bills.") + QLatin1String(names[i]);
            const QString error = Export(screen.Grid(), file, lanhe::TExportFormat(i));
            if (!error.isEmpty())
                std::fprintf(stderr, "%s: %s\n", names[i], qPrintable(error));
        }
        return 0;
    }

    if (once) {
        const bool xls = std::strcmp(once, "xls") == 0;
        if (xls)
            screen.List(QStringLiteral("2009-01-01"), QStringLiteral("2009-12-31"));
        const QString file = QString::fromStdString(where) + QStringLiteral("/bench_billexport_once.") + QLatin1String(once);
        const QString error = Export(screen.Grid(), file, xls ? lanhe::TExportFormat::Xls : lanhe::TExportFormat::Csv);
        QFile::remove(file);
        return error.isEmpty() ? 0 : 1;
    }

    std::printf("bill query page export, %d households, %d bills, in %s (%s)\n", Households, bills, where.c_str(),
                bench::FileSystemKind(where.c_str()));
    bool ok = Bench(screen, where, {"csv", lanhe::TExportFormat::Csv});
    // One year of bills fits a workbook sheet.
    screen.List(QStringLiteral("2009-01-01"), QStringLiteral("2009-12-31"));
    ok = Bench(screen, where, {"xls", lanhe::TExportFormat::Xls}) && ok;
    return ok ? 0 : 1;
}
