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
    const QFileInfo info(target);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    QString path;
    do {
        const QString tag = QString::number(QRandomGenerator::global()->generate(), 36);
        path = info.dir().filePath(QLatin1Char('.') + stem + QLatin1Char('.') + tag + suffix);
    } while (QFileInfo::exists(path));
    return path;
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
