#include "app/ExitCopy.h"

#include "data/dbware.h"

#include <QDir>
#include <QFile>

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
        const QString target = dir.filePath(ExitCopyName(now));
        const QString partial = target + QStringLiteral(".part");
        QFile::remove(partial);
        // Copy beside the target first, so a failed copy leaves the earlier copy of the hour intact.
        if (!QFile::copy(dbhouse->DatabasePath(), partial))
            return;
        QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(target);
        if (!QFile::rename(partial, target))
            QFile::remove(partial);
    } catch (...) {
    }
}

} // namespace lanhe
