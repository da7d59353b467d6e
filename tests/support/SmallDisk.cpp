/*
 * Mounts a size-limited tmpfs on a folder in the constructor and detaches it in the destructor. A
 * test can then call FillLeaving to use up all but a chosen amount of its room and watch later
 * writes fail.
 */
#include "SmallDisk.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

SmallDisk::SmallDisk(const QString& folder, const char* size)
    : m_folder(QFile::encodeName(folder))
{
    QDir().mkpath(folder);
    const QByteArray options = QByteArray("mode=0700,size=") + size;
    // The mount is made with nosuid and nodev. When it fails, m_mounted stays false and `error`
    // gets the errno text, for example when the test lacks the right to mount.
    if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
        m_mounted = true;
    else
        error = QString::fromLocal8Bit(std::strerror(errno));
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
}

void SmallDisk::FillLeaving(qint64 bytes)
{
    struct statvfs disk{};
    if (::statvfs(m_folder.constData(), &disk) != 0)
        qFatal("cannot read the free room");
    // Free room is the available blocks times the fragment size, for example 2048 × 4096 = 8388608
    // bytes.
    const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    QFile other(QFile::decodeName(m_folder) + QStringLiteral("/other files"));
    if (!other.open(QIODevice::WriteOnly))
        qFatal("cannot fill the disk");
    // qMax turns a negative size into zero, so asking to leave more than is free writes an empty
    // file.
    other.write(QByteArray(qMax<qint64>(0, free - bytes), '\0'));
}
