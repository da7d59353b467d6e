#pragma once
#include <QByteArray>
#include <QString>

// A small filesystem of its own (tmpfs) mounted on a folder while it lives, so that writes there
// run out of room. Mounting needs the right to mount (root): when it fails, mounted() is false
// and `error` tells why, and the test skips the full disk.
class SmallDisk
{
public:
    SmallDisk(const QString& folder, const char* size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString error;

    // Writes a file "other files" that leaves about `bytes` free.
    void FillLeaving(qint64 bytes);

private:
    QByteArray m_folder;
    bool m_mounted = false;
};
