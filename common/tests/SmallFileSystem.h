#pragma once

// A small file system that really fills up, for tests of what a writer does
// on a full disk: a tmpfs of a few KiB mounted over a folder of the test's
// own, unmounted when the object goes.  Mounting needs root (CI runs as
// root); where it cannot mount, Reason() says why and the test skips.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

class CSmallFileSystem
{
public:
    explicit CSmallFileSystem(int kib = 16)
    {
        if (!m_dir.isValid()) {
            m_reason = QStringLiteral("no temporary folder");
            return;
        }
        m_path = m_dir.path() + QStringLiteral("/small");
        QDir().mkpath(m_path);
        const QByteArray options = "size=" + QByteArray::number(kib) + "k";
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_reason = QStringLiteral("a small tmpfs cannot be mounted here (%1): run as root")
                           .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~CSmallFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    CSmallFileSystem(const CSmallFileSystem&) = delete;
    CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

    bool IsMounted() const { return m_mounted; }
    QString Reason() const { return m_reason; }
    QString Path() const { return m_path; }

    // The bytes still free.
    qint64 Free() const
    {
        struct statvfs info;
        if (::statvfs(QFile::encodeName(m_path).constData(), &info) != 0)
            return -1;
        return qint64(info.f_bavail) * qint64(info.f_frsize);
    }

    // Takes space with a file of its own until `keep` bytes (rounded down to
    // whole blocks) are left free.  False when that cannot be done.
    bool LeaveFree(qint64 keep)
    {
        const qint64 take = Free() - keep;
        if (take < 0)
            return false;
        QFile filler(m_path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(int(take), 'x');
        return filler.write(block) == block.size() && filler.flush();
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_reason;
    bool m_mounted = false;
};
