// Prepares the program folder given as argument: creates the database of a new installation and
// puts the shipped files (lanhe.conf, report templates, import template) there where they are
// missing. An existing database and every file the office has there are never touched.
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: lanhe-setup <program folder> [<folder of shipped files>]\n");
        return 2;
    }
    try {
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
