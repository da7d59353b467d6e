#include "app/ExitCopy.h"

#include "data/DatabaseCopy.h"
#include "data/dbware.h"

#include <QDir>

namespace lanhe {

QString ExitCopyName(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyyMMddHHmmss")).left(10) + QStringLiteral("qmkdemo.db");
}

void MakeExitCopy(const QString& folder, const QDateTime& now) noexcept
{
    try {
        if (dbhouse)
            dbhouse->CloseConnection();
        if (folder.isEmpty())
            return;
        const QDir dir(folder);
        if (!dir.exists())
            QDir().mkdir(folder);
        if (!dir.exists())
            return;
        // A copy that fails or does not pass its check leaves the earlier copy of the hour.
        SnapshotDatabase(dbhouse->DatabasePath(), dir.filePath(ExitCopyName(now)));
    } catch (...) {
    }
}

} // namespace lanhe
