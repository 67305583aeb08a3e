/*
 * Builds the paths under which the store, its lock file, the factory data and the default save
 * folder are found, and copies folder trees. The paths under the standard locations depend on the
 * organisation and application names, so start-up must set these before it asks for one. No path
 * is cached.
 */
#include "Paths.h"

#include "DurableSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QString GetHomeDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString GetStoreInstanceKey()
{
    // The folder may not exist yet (the first start makes it): the part of
    // the path that exists is resolved and the rest kept as it is written.
    QString rest;
    QFileInfo folder(QDir::cleanPath(QDir(GetHomeDirectory()).absolutePath()));
    // Walks up to the nearest folder that exists and puts each missing name in front of those
    // already collected: if only /home/u exists of /home/u/a/b, rest ends as "/a/b". The root test
    // ends the walk where even the root is missing.
    while (!folder.exists() && !folder.isRoot()) {
        rest.prepend(QLatin1Char('/') + folder.fileName());
        folder.setFile(folder.path());
    }
    const QString resolved = folder.canonicalFilePath();
    // cleanPath also removes the doubled slash that arises when the walk ended at the root ("/" +
    // "/a").
    return QStringLiteral("store:")
        + QDir::cleanPath((resolved.isEmpty() ? folder.absoluteFilePath() : resolved) + rest);
}

QString GetStoreLockFilePath()
{
    return GetHomeDirectory() + QStringLiteral("/instance.lock");
}

QString GetDefaultSaveDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
        + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName();
}

QString GetInitialDataPath()
{
    const QString executableDir = QCoreApplication::applicationDirPath();
    return executableDir.left(executableDir.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/InitialData");
}

QString GetSuffix()
{
    return QStringLiteral("bin");
}

QString GetFileName(const QString& name)
{
    return name + QLatin1Char('.') + GetSuffix();
}

QString GetBaseName(int n, int width)
{
    return QString::number(n).rightJustified(width, QLatin1Char('0'));
}

QString GetBarcodeImageFileName()
{
    return QStringLiteral("barcode_image.tiff");
}

QString GetBarcodeImageFilePath()
{
    return GetHomeDirectory() + QLatin1Char('/') + GetBarcodeImageFileName();
}

bool CopyRecursively(const QString& src, const QString& dst)
{
    const QFileInfo source(src);
    if (source.isDir()) {
        if (!CreateFolderDurably(dst))
            return false;
        // Hidden and system entries must be asked for, or entryList leaves them out; without
        // NoDotAndDotDot the recursion would enter the same folder again.
        const QStringList entries = QDir(src).entryList(
            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& name : entries) {
            if (!CopyRecursively(src + QLatin1Char('/') + name, dst + QLatin1Char('/') + name))
                return false;
        }
        return true;
    }
    if (source.exists())
        return !QFileInfo::exists(dst) && CopyFileDurably(src, dst);
    return true;
}
