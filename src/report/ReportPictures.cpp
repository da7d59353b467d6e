/*
 * Reads the files that picture objects name, checking the file kind and size before anything is
 * decoded. OpenRegularFile stats the path, opens it without blocking, confirms with fstat that the
 * opened descriptor is a regular file, then restores blocking mode and hands the descriptor to
 * QFile. TPictures::entry keeps one Entry per path from its first request, failures included, so
 * Read and Picture open a file at most once. m_bytes sums the decoded pictures, checked against
 * the total limit.
 */
#include "report/ReportPictures.h"

#include "report/ReportLimits.h"

#include <QBuffer>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lanhe::report {

TFileKind OpenRegularFile(QFile& file, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat before {};
    // An empty path, a failing stat and a folder all count as missing.
    if (path.isEmpty() || ::stat(name.constData(), &before) != 0 || S_ISDIR(before.st_mode))
        return TFileKind::Missing;
    if (!S_ISREG(before.st_mode))
        return TFileKind::Other;
    // Opened without waiting and checked again: the path may have become a FIFO meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return TFileKind::Missing;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return TFileKind::Other;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return TFileKind::Missing;
    }
    return TFileKind::Regular;
}

const TPictures::Entry& TPictures::entry(const QString& path) const
{
    // A cached entry is returned as it is, so a failed read is never retried.
    if (const auto found = m_pictures.find(path); found != m_pictures.end())
        return found->second;
    Entry& e = m_pictures[path];
    e.read = TPictureRead::Missing;
    QFile file;
    switch (OpenRegularFile(file, path)) {
    case TFileKind::Missing:
        return e;
    case TFileKind::Other:
        e.read = TPictureRead::Refused;
        return e;
    case TFileKind::Regular:
        break;
    }
    // One byte over the limit is enough to know the file is too big, whatever its size said.
    const QByteArray bytes = file.read(limits::MaxPictureFileBytes + 1);
    if (bytes.size() > limits::MaxPictureFileBytes) {
        e.read = TPictureRead::Refused;
        return e;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // QImageReader takes its allocation limit in megabytes, hence the shift by 20.
    reader.setAllocationLimit(int(limits::MaxPictureBytes >> 20));
    const QSize size = reader.size();
    // Estimates the decoded size from the header at 4 bytes per pixel, before any pixels are
    // decoded.
    const qint64 decoded = qint64(size.width()) * size.height() * 4;
    if (decoded > limits::MaxPictureBytes || m_bytes + decoded > limits::MaxPicturesBytes) {
        e.read = TPictureRead::Refused;
        return e;
    }
    e.image = reader.read();
    if (!e.image.isNull()) {
        e.read = TPictureRead::Read;
        m_bytes += e.image.sizeInBytes();
    }
    return e;
}

TPictureRead TPictures::Read(const QString& path) const { return entry(path).read; }

const QImage& TPictures::Picture(const QString& path) const { return entry(path).image; }

} // namespace lanhe::report
