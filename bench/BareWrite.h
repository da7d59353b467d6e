#pragma once
// The baseline of the file exports: the same bytes as a plain program writes a file it wants
// safe, at its fastest: a new file beside the target, one write of everything, fdatasync (as the
// exports' safe save does), then the rename over the target.
#include <QByteArray>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace bench {

inline bool BareWrite(const std::string& target, const QByteArray& bytes)
{
    const std::string temporary = target + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        at += n;
        left -= n;
    }
    const bool synced = ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && synced && std::rename(temporary.c_str(), target.c_str()) == 0;
}

} // namespace bench
