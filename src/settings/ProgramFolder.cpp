#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

} // namespace lanhe
