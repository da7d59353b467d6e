// Another instance of the program taking a snapshot of the database, as a backup or the exit copy
// does, so that a test can stop it part-way for real.
// Usage: lanhe_snapshot <program folder> <database> <copy>; exit code 0 when the copy is made.
#include "data/DatabaseCopy.h"
#include "settings/ProgramFolder.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    lanhe::SetProgramFolder(args[1]);
    return lanhe::SnapshotDatabase(args[2], args[3]) ? 0 : 1;
}
