#include "admin/BackupFiles.h"

#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace lanhe {
namespace {

QString NormalPath(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed())));
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool SameFilePath(const QString& a, const QString& b)
{
    return NormalPath(a).compare(NormalPath(b), Qt::CaseInsensitive) == 0;
}

bool CopyFileBytes(const QString& source, const QString& target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buffer, n) != n)
            return false;
    }
    return out.flush() && out.error() == QFileDevice::NoError;
}

bool ReplaceFileWithCopy(const QString& source, const QString& target, const TFileCopier& copier,
                         const TCopyCheck& check)
{
    // The temporary file is made with owner-only rights; it stays so after the rename.
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    temp.close();
    const QString copy = temp.fileName();
    if (!copier(source, copy))
        return false;
    if (QFileInfo(copy).size() != QFileInfo(source).size())
        return false;
    if (check && !check(copy))
        return false;
    // rename() replaces the target in one step: readers see the old file or the new one.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(copy.toStdString()),
                            std::filesystem::path(target.toStdString()), error);
    if (error)
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool IsSystemDatabaseFile(const QString& path)
{
    const QString connection = QStringLiteral("lanhe-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool fits = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery sound(db);
            fits = sound.exec(QStringLiteral("PRAGMA quick_check")) && sound.next()
                && sound.value(0).toString() == QLatin1String("ok");
            sound.finish();
            if (fits) {
                QStringList present = db.tables();
                for (QString& table : present)
                    table = table.toLower();
                for (const QString& table : TableNames())
                    fits = fits && present.contains(table.toLower());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return fits;
}

TFolderWrite CheckFolderWritable(const QString& folder, bool readOnlyMedia)
{
    if (readOnlyMedia)
        return TFolderWrite::ReadOnlyMedia;
    const QDir dir(folder);
    if (!dir.exists())
        return TFolderWrite::NotWritable;
    if (dir.exists(QStringLiteral("data")))
        return TFolderWrite::Writable;
    if (!dir.mkdir(QStringLiteral("data")) || !QDir(folder).rmdir(QStringLiteral("data")))
        return TFolderWrite::NotWritable;
    return TFolderWrite::Writable;
}

} // namespace lanhe
