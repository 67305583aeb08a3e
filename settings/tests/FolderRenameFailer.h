#pragma once

// Takes the place of the C library's rename and renameat2 in a test program:
// counts the renames of folders under a chosen root and fails every one from
// the Nth on with EIO, as a disk that turns read-only half-way does (so that
// the folders already moved cannot be moved back either).  Other renames,
// files and folders elsewhere, go through untouched.  Include it in one
// source of a test program only.

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FolderRenameFailer {

// The folder under which folder renames are counted; empty: none.
inline QByteArray& Root()
{
    static QByteArray root;
    return root;
}

// The first counted rename that fails (1 the first); 0: none fails.
inline int& FailFrom()
{
    static int from = 0;
    return from;
}

inline int& Counted()
{
    static int count = 0;
    return count;
}

inline void Reset(const QString& root = QString(), int failFrom = 0)
{
    Root() = root.toLocal8Bit();
    FailFrom() = failFrom;
    Counted() = 0;
}

// True when the rename of `path` is to fail.
inline bool Fails(const char* path)
{
    if (Root().isEmpty() || !path || !QByteArray(path).startsWith(Root() + '/'))
        return false;
    struct stat status;
    if (::lstat(path, &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    ++Counted();
    return FailFrom() > 0 && Counted() >= FailFrom();
}

} // namespace FolderRenameFailer

extern "C" int rename(const char* from, const char* to)
{
    if (FolderRenameFailer::Fails(from)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    if (FolderRenameFailer::Fails(from)) {
        errno = EIO;
        return -1;
    }
    return int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}
