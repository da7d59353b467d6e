#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <stdexcept>

namespace lanhe {
namespace {
QString& folderOverride() { static QString s; return s; }
QString& exeOverride() { static QString s; return s; }

QString withSlash(QString p)
{
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}
} // namespace

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    if (!exeOverride().isEmpty())
        return withSlash(QFileInfo(exeOverride()).absolutePath());
    return withSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder)
{
    folderOverride() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

QString ExecutablePath()
{
    if (!exeOverride().isEmpty())
        return exeOverride();
    return QCoreApplication::applicationFilePath();
}

void SetExecutablePath(const QString& path) { exeOverride() = path; }

void TakeProgramFolderFromEnvironment()
{
    const QString folder = qEnvironmentVariable("LANHE_PROGRAM_FOLDER");
    if (!folder.isEmpty())
        SetProgramFolder(folder);
}

QStringList PutShippedFiles(const QString& shipped, const QString& folder)
{
    // The iterator hands out paths as given, "bin/../shipped/…", which QDir measures from the
    // cleaned path: both must start from the same text.
    const QString root = QDir::cleanPath(QDir(shipped).absolutePath());
    const QDir from(root);
    const QDir to(folder);
    QStringList placed;
    QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString name = from.relativeFilePath(source);
        const QString target = to.filePath(name);
        // A link the office set up counts as its file, even where it leads nowhere.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            continue;
        // QFile::copy never replaces a file: one another start put there meanwhile stays.
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || (!QFile::copy(source, target) && !QFileInfo::exists(target)))
            throw std::runtime_error(QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(target)).toStdString());
        placed.append(name);
    }
    placed.sort();
    return placed;
}

} // namespace lanhe
