/*
 * While the object lives, every write right is taken from the path; if the path stays writable
 * anyway, chattr marks it immutable, and if even that fails the test program stops. The destructor
 * clears the flag and restores owner read and write.
 */
#include "ReadOnlyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

ReadOnlyFile::ReadOnlyFile(const QString& path)
    : m_path(path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther);
    if (QFileInfo(path).isWritable())
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    if (QFileInfo(path).isWritable())
        qFatal("cannot make %s read-only", qPrintable(path));
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_immutable)
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
    // These rights are set whatever the path allowed before the lock.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
}
