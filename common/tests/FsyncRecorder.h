#pragma once

// Takes the place of the C library's fsync in a test program: records the
// path of every file or folder flushed (as the system names it, links
// resolved) and fails the flush of one chosen path with EIO.  The flushes
// themselves still reach the disk.  Include it in one source of a test
// program only.

#include <QString>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/syscall.h>
#include <unistd.h>

namespace FsyncRecorder {

inline QStringList& Flushed()
{
    static QStringList paths;
    return paths;
}

// The path whose flush fails; empty: none.
inline QString& Failing()
{
    static QString path;
    return path;
}

inline void Reset()
{
    Flushed().clear();
    Failing().clear();
}

} // namespace FsyncRecorder

extern "C" int fsync(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    const QString path = length > 0 ? QString::fromLocal8Bit(target, int(length)) : QString();
    FsyncRecorder::Flushed() << path;
    if (!path.isEmpty() && path == FsyncRecorder::Failing()) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_fsync, fd));
}
