/*
 * Measures, copies and frees the two owning records, charts and measurements, by the same steps
 * for both. A copy takes the plain fields over by assignment and then gets newly allocated arrays
 * in place of the source's pointers. Freeing releases the arrays inside the sheets before the
 * sheets themselves, and copying relies on it to clean up when an allocation fails.
 */
#include "ChartRecords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The 64-bit parameters hold both the unsigned sizes of a chart and the signed ones of a
// measurement, and keep the product from outgrowing 32 bits: 7015 x 9921 x 32 is 2227066080 bits,
// beyond a 32-bit int, and gives 278383260 bytes.
std::size_t ImageByteCount(std::int64_t width, std::int64_t height, std::int64_t bitsPerPixel)
{
    if (width <= 0 || height <= 0 || bitsPerPixel <= 0)
        return 0;
    // Dividing last matters for depths below 8 bits, where bitsPerPixel / 8 alone would be 0.
    return static_cast<std::size_t>(width * height * bitsPerPixel / 8);
}

// The caller owns the result and must release it with delete[], as FreeChart and FreeMeasure do.
unsigned char* CopyImage(const unsigned char* source, std::size_t bytes)
{
    if (source == nullptr || bytes == 0)
        return nullptr;
    unsigned char* copy = new unsigned char[bytes];
    std::memcpy(copy, source, bytes);
    return copy;
}

} // namespace

std::size_t ChartImageByteCount(const tChartDefinitionData& sheet)
{
    return ImageByteCount(sheet.ImageWidth, sheet.ImageHeight, sheet.BitPerPixel);
}

std::size_t MeasureImageByteCount(const tMeasurementData& sheet)
{
    return ImageByteCount(sheet.ImageWidth, sheet.ImageHeight, sheet.BitPerPixel);
}

void ClearChart(tChartDefinitionDataSheets& sheets)
{
    sheets = tChartDefinitionDataSheets();
}

void FreeChart(tChartDefinitionDataSheets& sheets)
{
    if (sheets.Sheets != nullptr) {
        for (unsigned int i = 0; i < sheets.SheetCount; ++i) {
            delete[] sheets.Sheets[i].ImageData;
            delete[] sheets.Sheets[i].PatchColors;
        }
        delete[] sheets.Sheets;
    }
    // Drops the released pointers and the count, so a second call finds Sheets null and frees
    // nothing.
    ClearChart(sheets);
}

tChartDefinitionDataSheets CopyChart(const tChartDefinitionDataSheets& sheets)
{
    tChartDefinitionDataSheets copy = sheets;
    // From here on the copy must not hold the source's pointer, or the clean-up below would free
    // the source's sheets.
    copy.Sheets = nullptr;
    if (sheets.SheetCount == 0) {
        copy.SheetCount = 0;
        return copy;
    }

    try {
        // The parentheses zero the sheets, so those the loop has not reached when an allocation
        // throws hold null pointers, which delete[] ignores.
        copy.Sheets = new tChartDefinitionData[sheets.SheetCount]();
        if (sheets.Sheets == nullptr)
            return copy; // a damaged source: keep the promise that Sheets exists
        for (unsigned int i = 0; i < sheets.SheetCount; ++i) {
            const tChartDefinitionData& source = sheets.Sheets[i];
            tChartDefinitionData& target = copy.Sheets[i];
            target = source;
            // The assignment brought in the source's pointers. Both are cleared before the first
            // allocation, because a throw would otherwise make FreeChart delete arrays that the
            // source still owns.
            target.ImageData = nullptr;
            target.PatchColors = nullptr;
            target.ImageData = CopyImage(source.ImageData, ChartImageByteCount(source));
            if (source.PatchCount > 0) {
                // Allocated even when the source has a count but no patches, so PatchCount always
                // matches a real array, then zero-filled.
                target.PatchColors = new tChartDefinitionData::PatchColor[source.PatchCount]();
                if (source.PatchColors != nullptr)
                    std::copy(source.PatchColors, source.PatchColors + source.PatchCount,
                              target.PatchColors);
            }
        }
    } catch (...) {
        FreeChart(copy);
        throw;
    }
    return copy;
}

void ClearMeasure(tMeasurementDataSheets& sheets)
{
    sheets = tMeasurementDataSheets();
}

void FreeMeasure(tMeasurementDataSheets& sheets)
{
    if (sheets.Sheets != nullptr) {
        for (unsigned int i = 0; i < sheets.SheetCount; ++i) {
            delete[] sheets.Sheets[i].ImageData;
            delete[] sheets.Sheets[i].MeasureData;
        }
        delete[] sheets.Sheets;
    }
    ClearMeasure(sheets);
}

tMeasurementDataSheets CopyMeasure(const tMeasurementDataSheets& sheets)
{
    tMeasurementDataSheets copy = sheets;
    copy.Sheets = nullptr;
    if (sheets.SheetCount == 0) {
        copy.SheetCount = 0;
        return copy;
    }

    try {
        copy.Sheets = new tMeasurementData[sheets.SheetCount]();
        if (sheets.Sheets == nullptr)
            return copy;
        for (unsigned int i = 0; i < sheets.SheetCount; ++i) {
            const tMeasurementData& source = sheets.Sheets[i];
            tMeasurementData& target = copy.Sheets[i];
            target = source;
            // As in CopyChart, both pointers are cleared before anything can throw.
            target.ImageData = nullptr;
            target.MeasureData = nullptr;
            target.ImageData = CopyImage(source.ImageData, MeasureImageByteCount(source));
            // PatchCount is signed here; the test keeps a negative count from turning into a huge
            // unsigned one in the cast.
            if (source.PatchCount > 0) {
                const unsigned int count = static_cast<unsigned int>(source.PatchCount);
                target.MeasureData = new tMeasurementData::tMeasureData[count]();
                if (source.MeasureData != nullptr)
                    std::copy(source.MeasureData, source.MeasureData + count, target.MeasureData);
            }
        }
    } catch (...) {
        FreeMeasure(copy);
        throw;
    }
    return copy;
}
