// The document store's own folder and file helpers, shared by its sources.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <cstring>

#include "platform/vr8sdk/VR8BarcodeData.h"

namespace DocumentStoreFiles {

// The folder number of recognition measurements.
constexpr int RECOGNITION_FOLDER_ID = 0;

// The files of a folder, by name: the scans and the repair list them so.
inline QFileInfoList ListFiles(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

// The text before the first dot, read as a decimal number.
inline bool FileNumber(const QFileInfo& info, int& number)
{
    bool ok = false;
    number = info.fileName().section(QLatin1Char('.'), 0, 0).toInt(&ok, 10);
    return ok;
}

// A name in the local 8-bit encoding compared with a QR payload's chart ID:
// as C strings limited to 16 bytes.
inline bool EqualChartId(const QString& name, const char* chartId)
{
    const QByteArray local = name.toLocal8Bit();
    char buffer[VR8_BARCODE_CHARTID_SIZE + 1] = {};
    std::memcpy(buffer, local.constData(), size_t(qMin(local.size(), VR8_BARCODE_CHARTID_SIZE)));
    return std::strncmp(buffer, chartId, VR8_BARCODE_CHARTID_SIZE) == 0;
}

} // namespace DocumentStoreFiles
