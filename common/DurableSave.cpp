#include "DurableSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool CommitDurably(QSaveFile& file)
{
    // QSaveFile flushes on its own before the rename but ignores a failure
    // there; the failure decides here, before the old file is replaced.
    if (!file.flush() || ::fdatasync(file.handle()) != 0) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    return SyncFolder(QFileInfo(file.fileName()).absolutePath());
}

QString TemporaryPathBeside(const QString& target)
{
    constexpr int NAME_BYTES_MAX = 255;
    const QFileInfo info(target);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? name.left(dot) : name;
    QString suffix = dot > 0 ? name.mid(dot) : QString();
    if (QFile::encodeName(suffix).size() > NAME_BYTES_MAX / 2)
        suffix.clear();
    QString path;
    do {
        const QString tag = QString::number(QRandomGenerator::global()->generate(), 36);
        QString hidden = QLatin1Char('.') + stem + QLatin1Char('.') + tag + suffix;
        // A target whose name is near the limit still gets a temporary.
        while (QFile::encodeName(hidden).size() > NAME_BYTES_MAX && !stem.isEmpty()) {
            stem.chop(1);
            hidden = QLatin1Char('.') + stem + QLatin1Char('.') + tag + suffix;
        }
        path = info.dir().filePath(hidden);
    } while (QFileInfo::exists(path));
    return path;
}

CDurableFile::~CDurableFile()
{
    Discard();
}

bool CDurableFile::Open(const QString& target)
{
    Discard();
    m_target = target;
    m_error.clear();
    const QFileInfo info(target);
    if (target.isEmpty() || info.fileName().isEmpty()) {
        Fail(ENOENT);
        return false;
    }
    if (info.isDir()) {
        Fail(EISDIR);
        return false;
    }
    // Created by this object alone (O_EXCL); the mode the umask leaves, or
    // that of the file it is to replace.
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = TemporaryPathBeside(target);
        m_fd = ::open(QFile::encodeName(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_temporary.clear();
        Fail(errno);
        return false;
    }
    struct stat old;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(m_fd, old.st_mode & 07777);
    return true;
}

bool CDurableFile::Write(const char* data, qint64 size)
{
    if (m_fd < 0 || !m_error.isEmpty())
        return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t written = ::write(m_fd, data + done, size_t(size - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write that takes nothing and says nothing is a full device.
            Fail(written == 0 ? ENOSPC : errno);
            return false;
        }
        done += written;
    }
    return true;
}

void CDurableFile::SetFailed(const QString& cause)
{
    if (m_error.isEmpty())
        m_error = cause.isEmpty() ? qt_error_string(EIO) : cause;
}

bool CDurableFile::Commit()
{
    if (m_fd < 0) {
        if (m_error.isEmpty())
            Fail(EBADF);
        Discard();
        return false;
    }
    if (m_error.isEmpty() && ::fdatasync(m_fd) != 0 && errno != EINVAL)
        Fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && m_error.isEmpty())
        Fail(errno);
    if (m_error.isEmpty()
        && std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) != 0)
        Fail(errno);
    if (!m_error.isEmpty()) {
        Discard();
        return false;
    }
    m_temporary.clear();
    // The file is whole under its name; a folder that cannot be flushed
    // does not undo that.
    SyncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void CDurableFile::Cancel()
{
    Discard();
}

void CDurableFile::Fail(int error)
{
    if (m_error.isEmpty())
        m_error = qt_error_string(error);
}

void CDurableFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(QFile::encodeName(m_temporary).constData());
        m_temporary.clear();
    }
}

bool WriteFileDurably(const QString& target, const QByteArray& bytes, QString* error)
{
    CDurableFile file;
    const bool written = file.Open(target) && file.Write(bytes) && file.Commit();
    if (!written && error)
        *error = file.ErrorString();
    return written;
}

bool CommitFileDurably(const QString& written, const QString& target)
{
    const QByteArray from = QFile::encodeName(written);
    bool flushed = false;
    const int fd = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        flushed = ::fdatasync(fd) == 0;
        ::close(fd);
    }
    // rename() replaces the target in one step, which QFile::rename does not.
    if (!flushed || std::rename(from.constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(written);
        return false;
    }
    return SyncFolder(QFileInfo(target).absolutePath());
}

bool SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result = ::fsync(fd);
    if (result != 0 && errno == EINVAL)
        result = 0;
    ::close(fd);
    return result == 0;
}

bool CreateFolderDurably(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir())
        return true;
    // The folders to make, the uppermost first.
    QStringList missing;
    for (QString level = path; !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString& level : missing) {
        // Made meanwhile by someone else: its entry is flushed all the same.
        if (!QDir().mkdir(level) && !QFileInfo(level).isDir())
            return false;
        if (!SyncFolder(QFileInfo(level).path()))
            return false;
    }
    return QFileInfo(path).isDir();
}

bool CopyFileDurably(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Block by block: a damaged file may be of any size.
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(block.data(), block.size());
        if (read == 0)
            break;
        if (read < 0 || out.write(block.constData(), read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    return CommitDurably(out);
}

tDamagedStoreFile KeepDamagedStoreFile(const QString& path)
{
    tDamagedStoreFile kept;
    kept.Path = path;
    const QString copy = path + QStringLiteral(".damaged");
    // The copy is on the disk before the store may write over the file.
    if (CopyFileDurably(path, copy))
        kept.CopyPath = copy;
    return kept;
}
