// Prepares the program folder given as argument: creates the database of a new installation and
// puts the shipped files (lanhe.conf, report templates, import template) there where they are
// missing. An existing database and every file the office has there are never touched.
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <stdexcept>

namespace {

// The path a folder has, or will have once it is made: the links of its existing part followed.
QString ResolvedFolder(const QString& folder)
{
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    while (!QFileInfo(existing).exists() && existing != QDir::rootPath()) {
        missing.prepend(QFileInfo(existing).fileName());
        existing = QFileInfo(existing).absolutePath();
    }
    const QString resolved = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((resolved.isEmpty() ? existing : resolved) + u'/' + missing.join(u'/'));
}

// Shipped files come from a folder that exists, and one the program folder does not lie in:
// every start would otherwise copy the office's files, its database among them, one level
// deeper into the program folder.
void CheckShippedFolder(const QString& shipped, const QString& folder)
{
    if (!QFileInfo(shipped).isDir())
        throw std::runtime_error(qPrintable(QStringLiteral("the folder of shipped files %1 does not exist").arg(shipped)));
    const QString from = ResolvedFolder(shipped);
    const QString to = ResolvedFolder(folder);
    if (to == from || to.startsWith(from.endsWith(u'/') ? from : from + u'/'))
        throw std::runtime_error(
            qPrintable(QStringLiteral("the program folder %1 lies in the folder of shipped files %2").arg(folder, shipped)));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: lanhe-setup <program folder> [<folder of shipped files>]\n");
        return 2;
    }
    try {
        if (args.size() == 3)
            CheckShippedFolder(args[2], args[1]);
        if (!QDir().mkpath(args[1]))
            throw std::runtime_error(qPrintable(QStringLiteral("cannot make %1").arg(args[1])));
        lanhe::SetProgramFolder(args[1]);
        if (args.size() == 3) {
            for (const QString& file : lanhe::PutShippedFiles(args[2], lanhe::ProgramFolder()))
                std::printf("Put %s in place\n", qPrintable(lanhe::ProgramFolder() + file));
        }
        const QString path = lanhe::ProgramFolder() + Tdbhouse::DatabaseFileName();
        if (lanhe::CreateDatabaseIfMissing(path))
            std::printf("Created %s\n", qPrintable(path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lanhe-setup: %s\n", e.what());
        return 1;
    }
    return 0;
}
