#include "DurableSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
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
