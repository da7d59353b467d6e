/*
 * Compares paths after reducing them to one normal form, and tests whether a chosen backup folder
 * can take files by making and removing a probe subfolder in it.
 */
#include "admin/BackupFiles.h"

#include <QDir>
#include <QFileInfo>

namespace lanhe {
namespace {

QString NormalPath(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed())));
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so such a path falls back to
    // its cleaned absolute form and links are not followed.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

bool SameFilePath(const QString& a, const QString& b)
{
    // The case-insensitive compare lets "C:/Data" and "c:/data" match.
    return NormalPath(a).compare(NormalPath(b), Qt::CaseInsensitive) == 0;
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
    // Both the mkdir and the rmdir have to succeed; a probe that is made but cannot be removed
    // also counts as not writable.
    if (!dir.mkdir(QStringLiteral("data")) || !QDir(folder).rmdir(QStringLiteral("data")))
        return TFolderWrite::NotWritable;
    return TFolderWrite::Writable;
}

} // namespace lanhe
