// The shipped files put into a program folder: only where missing, so that the office's own
// designs, settings and data survive every new build.
#include "settings/ProgramFolder.h"

#include "ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Parent folders are created first because shipped names contain subfolders. Any failure ends the
// whole test program, not just one test.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An unreadable or absent file reads as "<missing>", so it cannot be mistaken for an empty file
// like the one in the "an emptied template" row.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What a build ships: the settings of the office, two templates, the import template.
const QStringList Shipped = {"lanhe.conf", "report/st.rpt", "report/st2.rpt", "导入模板/交费记录导入格式.xls"};

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT

private slots:
    // The office's folder before the files are put in place: "name=text" for each of its files,
    // "name->target" for a link. Afterwards every file the office had reads as it did, and every
    // shipped file it lacked reads as shipped.
    void shippedFilesOnlyWhereMissing_data()
    {
        // "placed" is the list PutShippedFiles must return, in the same order as Shipped.
        QTest::addColumn<QStringList>("office");
        QTest::addColumn<QStringList>("placed");
        QTest::newRow("new folder") << QStringList{} << Shipped;
        QTest::newRow("a designed template and edited settings")
            << QStringList{"report/st.rpt=designed", "lanhe.conf=[login]\ndefault_password=9"}
            << QStringList{"report/st2.rpt", "导入模板/交费记录导入格式.xls"};
        // An empty file still counts as present: st2.rpt stays empty and is not placed again.
        QTest::newRow("an emptied template") << QStringList{"report/st2.rpt="} << QStringList{"lanhe.conf", "report/st.rpt", "导入模板/交费记录导入格式.xls"};
        QTest::newRow("everything there, and more")
            << QStringList{"lanhe.conf=own", "report/st.rpt=own", "report/st2.rpt=own", "导入模板/交费记录导入格式.xls=own",
                           "report/mine.rpt=own", "qmkDemo.db=bills", "backup/2024031514qmkdemo.db=copy"}
            << QStringList{};
        // A link whose target does not exist also counts as present, so lanhe.conf is neither
        // placed nor written through the link.
        QTest::newRow("a link of the office, leading nowhere") << QStringList{"lanhe.conf->/nonexistent/lanhe.conf"}
                                                              << QStringList{"report/st.rpt", "report/st2.rpt", "导入模板/交费记录导入格式.xls"};
    }

    void shippedFilesOnlyWhereMissing()
    {
        QFETCH(QStringList, office);
        QFETCH(QStringList, placed);
        QTemporaryDir shipped, folder;
        // Each shipped file holds "shipped " plus its own name, so every placed file can be
        // checked against the right source.
        for (const QString& name : Shipped)
            Write(shipped.filePath(name), "shipped " + name.toUtf8());
        QHash<QString, QByteArray> own;
        for (const QString& entry : office) {
            // Link entries are not added to "own", so only regular files are compared afterwards;
            // a link has no content to check.
            if (entry.contains(QStringLiteral("->"))) {
                const QString name = entry.section(QStringLiteral("->"), 0, 0);
                // QFile::link takes the target first, then the link's own path inside the office
                // folder.
                QVERIFY(QFile::link(entry.section(QStringLiteral("->"), 1), folder.filePath(name)));
                continue;
            }
            const QString name = entry.section(u'=', 0, 0);
            own.insert(name, entry.section(u'=', 1).toUtf8());
            Write(folder.filePath(name), own.value(name));
        }
        QCOMPARE(lanhe::PutShippedFiles(shipped.path(), folder.path()), placed);
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            QCOMPARE(Read(folder.filePath(it.key())), it.value());
        for (const QString& name : placed)
            QCOMPARE(Read(folder.filePath(name)), "shipped " + name.toUtf8());
        // A second start finds nothing to do.
        QCOMPARE(lanhe::PutShippedFiles(shipped.path(), folder.path()), QStringList());
    }

    // The start script names the shipped folder from the build's bin folder, as "bin/../shipped".
    void shippedFolderNamedByAWayRound_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("through its neighbour") << QStringLiteral("bin/../shipped");
        // The path holds a '.', a doubled slash and a trailing "/.", all of which must resolve to
        // the same shipped folder.
        QTest::newRow("with a dot and doubled slashes") << QStringLiteral("./bin/..//shipped/.");
    }

    void shippedFolderNamedByAWayRound()
    {
        QFETCH(QString, way);
        QTemporaryDir build, folder;
        QVERIFY(QDir(build.path()).mkpath(QStringLiteral("bin")));
        for (const QString& name : Shipped)
            Write(build.filePath(QStringLiteral("shipped/") + name), "shipped " + name.toUtf8());
        // The relative path resolves against the current folder. It is set to the build folder and
        // restored before any QCOMPARE that could return early.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(build.path()));
        const QStringList placed = lanhe::PutShippedFiles(way, folder.path());
        QDir::setCurrent(before);
        QCOMPARE(placed, Shipped);
        for (const QString& name : Shipped)
            QCOMPARE(Read(folder.filePath(name)), "shipped " + name.toUtf8());
    }

    void folderThatCannotTakeTheFilesNamesThem()
    {
        QTemporaryDir shipped, folder;
        Write(shipped.filePath(QStringLiteral("report/st.rpt")), "shipped");
        const QString report = folder.filePath(QStringLiteral("report"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("report")));
        QString error;
        {
            // The ReadOnlyFile lock takes the write right from the report folder, so st.rpt cannot
            // be created inside it.
            ReadOnlyFile locked(report);
            try {
                lanhe::PutShippedFiles(shipped.path(), folder.path());
            } catch (const std::runtime_error& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // If no exception was thrown, "error" stays empty and this check fails.
        QVERIFY2(error.contains(QStringLiteral("report/st.rpt")), qPrintable(error));
        // The failed copy must leave no partial st.rpt behind.
        QVERIFY(!QFile::exists(report + QStringLiteral("/st.rpt")));
    }

    void folderFromTheEnvironment()
    {
        QTemporaryDir office;
        qputenv("LANHE_PROGRAM_FOLDER", QFile::encodeName(office.path()));
        lanhe::TakeProgramFolderFromEnvironment();
        // The folder taken from the environment is expected as an absolute path ending in '/'.
        QCOMPARE(lanhe::ProgramFolder(), QDir(office.path()).absolutePath() + u'/');
        // The folder is cleared first, so that with the variable unset the expected fallback is
        // the application's own folder plus '/'.
        lanhe::SetProgramFolder(QString());
        qunsetenv("LANHE_PROGRAM_FOLDER");
        lanhe::TakeProgramFolderFromEnvironment();
        QCOMPARE(lanhe::ProgramFolder(), QCoreApplication::applicationDirPath() + u'/');
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
