// Saved reports (.prp) opened in the preview with "打开" and the first page painted, each in a
// process of its own: files the preview saved, and files made to cost the most (a giant page, one
// huge text, millions of items, a picture that is a FIFO or a device). Each line gives what the
// preview did (shown or refused with the message), the wall-clock time and the whole-process
// peak memory of that process. Goal: any file of a few MB shown or refused within a few seconds
// and a few hundred MB.
//
//   bench_openprepared [--dir FOLDER]    (default /var/tmp; --dir /dev/shm for the CPU alone)
#include "common/Dialogs.h"
#include "report/PreparedFile.h"
#include "report/Report.h"
#include "report/ReportPreview.h"

#include "../Pairs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

using namespace lanhe::report;

namespace {

constexpr double GoalSeconds = 5;
constexpr double GoalMb = 300;
// Files up to this size are the "few MB" the goal speaks of; bigger ones are shown for the record.
constexpr qint64 FewMb = 8 << 20;

// Answers the file chooser with one file and notes whether the preview showed its error box.
class TOpenDialogs final : public lanhe::TUserDialogs
{
public:
    explicit TOpenDialogs(QString file) : m_file(std::move(file)) { lanhe::SetDialogs(this); }
    ~TOpenDialogs() override { lanhe::SetDialogs(nullptr); }
    bool refused = false;

    void ShowMessage(const QString&, lanhe::TMessageIcon) override {}
    void Inform(const QString&, const QString&, lanhe::TMessageIcon icon) override
    {
        refused = refused || icon == lanhe::TMessageIcon::Error;
    }
    bool Ask(const QString&, const QString&, lanhe::TMessageIcon) override { return false; }
    bool Confirm(const QString&, const QString&, lanhe::TMessageIcon) override { return false; }
    QString OpenFileName(const QString&, const QString&, const QString&) override { return m_file; }
    QString SaveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QStringList&, int&) override { return {}; }
    void OpenFolder(const QString&) override {}
    QString InputText(const QString&, const QString&, const QString&) override { return {}; }

private:
    QString m_file;
};

// The side in a process of its own: a preview over one empty page opens the file as the
// operator does, and shows it.
int OpenInPreview(const QString& file)
{
    TReport report;
    report.PrepareReport();
    TOpenDialogs dialogs(file);
    TReportPreview preview(report);
    preview.resize(1000, 760);
    preview.show();
    QApplication::processEvents();
    preview.findChild<QAction*>(QStringLiteral("load"))->trigger();
    QApplication::processEvents();
    const QImage shown = preview.grab().toImage();   // the page painted as on the screen
    std::printf("%s, %d pages, %dx%d\n", dialogs.refused ? "refused" : "shown", preview.PageCount(), shown.width(),
                shown.height());
    return 0;
}

// A bill sheet with a text and a picture, three rows on two pages: a file the preview writes.
QByteArray SavedFile(const QString& folder)
{
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    logo.save(folder + QStringLiteral("/logo.png"));
    TReportTemplate tpl;
    tpl.page = TPageSetup{241, 93, false, 6, 4, 6, 4};
    TReportBand master;
    master.height = 40;
    master.dataset = QStringLiteral("qkdst_s");
    TReportObject name;
    name.rect = QRectF(0, 0, 120, 8);
    name.text = QStringLiteral("户名：[qkdst_s.yhmc]");
    TReportObject picture;
    picture.kind = ObjectKind::Picture;
    picture.rect = QRectF(150, 0, 40, 20);
    picture.text = QStringLiteral("logo.png");
    master.objects = {name, picture};
    tpl.bands.push_back(master);
    TMemoryDataset bills({QStringLiteral("yhmc")});
    for (int i = 0; i < 3; ++i)
        bills.AddRow({QStringLiteral("住户%1").arg(i)});
    const TPreparedReport prepared = PrepareReport(tpl, {{QStringLiteral("qkdst_s"), &bills}}, folder);
    const QString path = folder + QStringLiteral("/saved.prp");
    QString error;
    if (!WritePreparedReport(path, prepared, &error)) {
        std::fprintf(stderr, "cannot save a report: %s\n", qPrintable(error));
        std::exit(1);
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray Replaced(const QByteArray& file, const char* pattern, const QString& with)
{
    QString text = QString::fromUtf8(file);
    text.replace(QRegularExpression(QString::fromUtf8(pattern)), with);
    return text.toUtf8();
}

QByteArray WithPage(const QByteArray& file, const QString& size)
{
    return Replaced(file, "<page width=\"[^\"]*\" height=\"[^\"]*\"",
                    QStringLiteral("<page width=\"%1\" height=\"%1\"").arg(size));
}

// Items inserted before the end of the first page.
QByteArray WithItems(const QByteArray& file, const QByteArray& item, int count)
{
    QByteArray out = file;
    const qsizetype at = out.indexOf("</page>");
    out.insert(at, item.repeated(count));
    return out;
}

// Pages put before the pages of the file, so the first page shown is one of them.
QByteArray PagesFirst(const QByteArray& file, const QByteArray& page, int count)
{
    QByteArray out = file;
    out.insert(out.indexOf("</report>") + qsizetype(std::strlen("</report>")), page.repeated(count));
    return out;
}

struct Hostile
{
    const char* what;
    QByteArray bytes;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) {
        alarm(120);   // a preview that hangs ends the bench instead of holding it for good
        QApplication app(argc, argv);
        return OpenInPreview(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    const std::string where = bench::BenchDir(argc, argv);
    QTemporaryDir dir(QString::fromStdString(where) + QStringLiteral("/lanhe-open-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot write in %s\n", where.c_str());
        return 1;
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0) {
        std::fprintf(stderr, "cannot make a FIFO in %s\n", where.c_str());
        return 1;
    }
    const QByteArray saved = SavedFile(dir.path());
    const QByteArray item = "  <item band=\"masterData\" object=\"0\" x=\"6\" y=\"4\" text=\"住户\"/>\n";
    const std::vector<Hostile> files{
        {"saved by the preview", saved},
        {"the fullest pages, 10,000 items each", PagesFirst(saved, "<page>\n" + item.repeated(10000) + "</page>\n", 12)},
        {"a million empty pages", PagesFirst(saved, "<page/>", 999'997)},
        {"page 9,999 mm", WithPage(saved, QStringLiteral("9999"))},
        {"page 3,000 mm", WithPage(saved, QStringLiteral("3000"))},
        {"page 0 mm", WithPage(saved, QStringLiteral("0"))},
        {"page -210 mm", WithPage(saved, QStringLiteral("-210"))},
        {"page inf", WithPage(saved, QStringLiteral("inf"))},
        {"page nan", WithPage(saved, QStringLiteral("nan"))},
        {"page 10 km", WithPage(saved, QStringLiteral("10000000"))},
        {"one text of 64 MB", Replaced(saved, "text=\"户名：住户0\"", QStringLiteral("text=\"%1\"").arg(QString(64 << 20, u'a')))},
        {"2 million items on one page", WithItems(saved, item, 2'000'000)},
        {"picture naming a FIFO", Replaced(saved, "logo\\.png", fifo)},
        {"picture naming /dev/zero", Replaced(saved, "logo\\.png", QStringLiteral("/dev/zero"))},
    };
    std::printf("%s (%s)\n", where.c_str(), bench::FileSystemKind(where.c_str()));
    bool met = true;
    int n = 0;
    for (const Hostile& h : files) {
        const QString path = dir.filePath(QStringLiteral("%1.prp").arg(++n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(h.bytes) != h.bytes.size() || !f.flush()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        f.close();
        std::printf("%-40s %9.1f KB: ", h.what, h.bytes.size() / 1024.0);
        const bench::ChildRun run = bench::RunChild({argv[0], "--open", path.toStdString()}, true);
        const bool few = h.bytes.size() <= FewMb;
        const bool within = run.seconds <= GoalSeconds && run.peakKb / 1024.0 <= GoalMb;
        met = met && (within || !few);
        std::printf("  %8.3f s  peak %7.1f MB%s\n", run.seconds, run.peakKb / 1024.0,
                    few ? (within ? "" : "  over the goal") : "  (not a few MB)");
        QFile::remove(path);
    }
    std::printf("every file of a few MB within %.0f s and %.0f MB: %s\n", GoalSeconds, GoalMb, met ? "met" : "not met");
    return 0;
}
