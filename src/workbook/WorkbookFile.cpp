/*
 * Opens the workbook file read-only and unbuffered and records its size once. It then reads bytes
 * at absolute offsets with pread on the file's descriptor, so reads share no seek position.
 */
#include "workbook/WorkbookFile.h"

#include "workbook/WorkbookMessages.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lanhe {

TWorkbookFile::TWorkbookFile(const QString& fileName) : m_file(fileName)
{
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EWorkbookError(QString::fromLatin1(MsgCannotOpenFile).arg(fileName, m_file.errorString()));
    m_size = std::uint64_t(m_file.size());
}

void TWorkbookFile::ReadAt(std::uint64_t offset, char* out, std::uint64_t count) const
{
    const int fd = m_file.handle();
    while (count > 0) {
        // A read starting at or past the recorded size counts as end of file, and an interrupted
        // call is retried.
        const ssize_t got = offset < m_size ? pread(fd, out, count, off_t(offset)) : 0;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EWorkbookError(QString::fromLatin1(MsgCannotReadFile).arg(m_file.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
        if (got == 0) {
            // For example, 10 bytes asked for 4 bytes before the end give 4 bytes read on the
            // first pass, then 6 zeros.
            std::memset(out, 0, count);
            return;
        }
        out += got;
        offset += std::uint64_t(got);
        count -= std::uint64_t(got);
    }
}

} // namespace lanhe
