// Creates the database of a new installation in the program folder given as argument.
// An existing database is never touched.
#include "data/Schema.h"
#include "data/dbware.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: lanhe-setup <program folder>\n");
        return 2;
    }
    lanhe::SetProgramFolder(args[1]);
    const QString path = lanhe::ProgramFolder() + Tdbhouse::DatabaseFileName();
    try {
        if (lanhe::CreateDatabaseIfMissing(path))
            std::printf("Created %s\n", qPrintable(path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lanhe-setup: %s\n", e.what());
        return 1;
    }
    return 0;
}
