#pragma once

// Shared set-up of the store's fuzz targets: the process gets a private
// home (the stores find their files there), no keyring (so that printer
// passwords fail fast instead of waiting for a bus), and a way to put the
// fuzzer's bytes into a store file.  With MERVIK_FUZZ_WRITE_SEEDS=<folder>
// in the environment a target writes sound sample files of its kind into
// that folder through the store's own writers and exits: a starting corpus.

#include "ChartRecords.h"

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

// A sound one-page chart of one 2 x 3 RGB area: the seed of the chart readers.
inline tChartDefinitionDataSheets FuzzSampleChart()
{
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = {2, 3, 6};
    sheet.AreaCoordinate[0] = {1000, 1000, 600, 600, 700, 700};
    sheet.PatchCount = 6;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[6]();
    for (int p = 0; p < 6; ++p) {
        sheet.PatchColors[p].ID = p + 1;
        sheet.PatchColors[p].Row = p / 3;
        sheet.PatchColors[p].Column = p % 3;
        sheet.PatchColors[p].ColorSpace = 1;
        sheet.PatchColors[p].ColorValue[0] = float(40 * p);
    }
    return chart;
}
