#pragma once
#include <QFile>
#include <QImage>
#include <QString>
#include <map>

// Files a template or a saved report names, read safely: only a regular file is read (a FIFO
// would block the preview for good, a device never end), and a picture only once.
namespace lanhe::report {

enum class TFileKind { Regular, Missing, Other };

// Opens `path` for reading when it is a regular file; otherwise leaves `file` closed and says
// what the path is: missing (or unreadable, or a folder) or something else (a FIFO, a device).
TFileKind OpenRegularFile(QFile& file, const QString& path);

// How a picture was read: shown; not there (or no picture), so the object shows nothing; or
// refused, being no regular file or beyond the limits of report/ReportLimits.h.
enum class TPictureRead { Read, Missing, Refused };

// The pictures of picture objects by their full path, each read from its file the first time it
// is asked for and kept: a paint never touches the disk. Together they stay within
// limits::MaxPicturesBytes; a picture beyond that is refused.
class TPictures
{
public:
    TPictureRead Read(const QString& path) const;
    // The picture, read on first use; null when not read.
    const QImage& Picture(const QString& path) const;

private:
    struct Entry
    {
        TPictureRead read;
        QImage image;
    };
    const Entry& entry(const QString& path) const;
    mutable std::map<QString, Entry> m_pictures;
    mutable qint64 m_bytes = 0;
};

} // namespace lanhe::report
