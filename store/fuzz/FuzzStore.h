#pragma once

// Shared set-up of the store's fuzz targets: the process gets a private
// home (the stores find their files there), no keyring (so that printer
// passwords fail fast instead of waiting for a bus), and a way to put the
// fuzzer's bytes into a store file.  With MERVIK_FUZZ_WRITE_SEEDS=<folder>
// in the environment a target writes sound sample files of its kind into
// that folder through the store's own writers and exits: a starting corpus.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>

inline const QString& FuzzHome()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/mervik-fuzz-XXXXXX"));
    static const QString home = [] {
        qputenv("HOME", dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
        QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
        QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(data);
        return data;
    }();
    return home;
}

inline void WriteFuzzFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

// Runs `write(folder)` and exits when seeds are asked for.
inline void WriteFuzzSeedsIfAsked(const std::function<void(const QString& folder)>& write)
{
    const QByteArray folder = qgetenv("MERVIK_FUZZ_WRITE_SEEDS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    write(QString::fromLocal8Bit(folder));
    std::exit(0);
}

inline void CopyFuzzSeed(const QString& from, const QString& folder, const QString& name)
{
    QFile::remove(folder + QLatin1Char('/') + name);
    QFile::copy(from, folder + QLatin1Char('/') + name);
}
