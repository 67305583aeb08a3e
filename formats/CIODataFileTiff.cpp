// CIODataFile: chart pages and scanned sheet images as TIFF files.
#include "CIODataFile.h"

#include "CModel.h"
#include "COutputImage.h"
#include "DurableSave.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <cstring>

// Chart pages are delegated to a short-lived COutputImage built on the shared model, while scanned
// sheets are turned into pixels here and encoded by Qt. Both name their files through
// COutputImage::PagePath, so sheet 0 of "scan.tif" becomes "scan_001.tif". The two barcode checks
// apply the same tests that chart output runs before it writes a page, so a caller can ask
// beforehand.
FuncRetCode CIODataFile::OutputChartDefinitionTiff(const QString& path, const tChartDefinitionDataSheets& chart,
                                                   QStringList* written, QStringList* failed)
{
    COutputImage image(m_model);
    COutputImage::tPagesWritten outcome;
    const FuncRetCode result =
        image.OutputChartDefinitionTiff(path, chart, m_model->GetSetting().TiffBitDepth, &outcome);
    // Replaces the caller's list even when the result is an error: pages finished before the
    // failing one stay on disk and are listed here. A chart refused by the checks at the start
    // leaves both lists empty.
    if (written)
        *written = outcome.written;
    if (failed)
        *failed = outcome.failed;
    return result;
}

// True also for a chart without a barcode.
bool CIODataFile::IsChartDefinitionBarcodeOnPage(const tChartDefinitionDataSheets& chart)
{
    const COutputImage image(m_model);
    return image.IsBarcodeOnPage(chart);
}

// False for a chart without a barcode; a block that only touches a patch's edge does not count as
// over it.
bool CIODataFile::IsChartDefinitionBarcodeOverPatch(const tChartDefinitionDataSheets& chart)
{
    const COutputImage image(m_model);
    return image.IsBarcodeOverPatch(chart);
}

void CIODataFile::OutputMeasurementTiffCIS(const QString& path, const tMeasurementDataSheets& measurement)
{
    // A skipped sheet keeps its number: if the second of three has no image, the files are _001
    // and _003.
    for (unsigned i = 0; measurement.Sheets && i < measurement.SheetCount; ++i) {
        const tMeasurementData& sheet = measurement.Sheets[i];
        if (!sheet.ImageData || sheet.ImageWidth <= 0 || sheet.ImageHeight <= 0)
            continue;
        QImage image(sheet.ImageWidth, sheet.ImageHeight, QImage::Format_ARGB32);
        if (image.isNull())
            continue;
        const unsigned char* bytes = sheet.ImageData;
        for (int y = 0; y < sheet.ImageHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < sheet.ImageWidth; ++x) {
                // Rows are packed without padding, and the product is widened before multiplying
                // so a large scan cannot overflow int. At width 100, x 5, y 2, k is 205 and a
                // 24-bit pixel starts at byte 615.
                const std::size_t k = std::size_t(y) * std::size_t(sheet.ImageWidth) + std::size_t(x);
                // Stays black for a depth other than 8, 16 or 24.
                QRgb pixel = qRgb(0, 0, 0);
                if (sheet.BitPerPixel == 8) {
                    pixel = qRgb(bytes[k], bytes[k], bytes[k]);
                } else if (sheet.BitPerPixel == 24) {
                    pixel = qRgb(bytes[3 * k], bytes[3 * k + 1], bytes[3 * k + 2]);
                } else if (sheet.BitPerPixel == 16) {
                    // 5-6-5, in the machine's byte order.
                    quint16 v = 0;
                    std::memcpy(&v, bytes + 2 * k, 2);
                    // Each field is scaled to 0..255, rounding down: 0x7BEF holds 15, 31, 15 and
                    // gives 123, 125, 123.
                    pixel = qRgb(int(((v >> 11) & 0x1F) * 255 / 31), int(((v >> 5) & 0x3F) * 255 / 63),
                                 int((v & 0x1F) * 255 / 31));
                }
                line[x] = pixel;
            }
        }
        // Encoded in memory and written whole under its name, or not at all.
        QBuffer encoded;
        encoded.open(QIODevice::WriteOnly);
        QImageWriter writer(&encoded, QByteArrayLiteral("TIFF"));
        if (writer.write(image))
            WriteFileDurably(COutputImage::PagePath(path, i), encoded.data());
    }
}

// Returns an index, not a flag: 0 is a valid hit, so compare with -1. The first record at the
// position decides, and -1 means its Area is -1 or no record matches.
int CIODataFile::IsBlankPatch(const QVector<tChartDefinitionData::PatchColor>& patches, int row, int column)
{
    for (int i = 0; i < patches.size(); ++i) {
        if (patches[i].Row == row && patches[i].Column == column)
            return patches[i].Area == -1 ? -1 : i;
    }
    return -1;
}
