/*
 * Builds charts as in-memory records and reads finished TIFF files back into plain values to
 * compare with them. MakeTiffChart derives the colours from the patch, channel and sheet indices,
 * so an expected sample can be worked out without a table. AddSinglePatchAreas then enlarges such
 * a chart in place and copies its first patch, so the chart must already have one. ReadTiffPage
 * knows nothing of charts; its Read flag should be checked before At is used on the pixels.
 */
#pragma once
// Charts for the TIFF page tests and the page reader they check the files with (libtiff).

#include <QByteArray>
#include <QFile>
#include <QString>

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ChartRecords.h"

// One area of `rows` x `columns` 6 mm patches on an 8 mm pitch, 60 mm from the top; `patches` of them
// filled (rows x columns when 0).  The QR code 10 mm from the top-left corner.
inline tChartDefinitionDataSheets MakeTiffChart(int width, int height, int colorSpace, int rows, int columns,
                                                unsigned sheets = 1, int barcode = 1, int patches = 0,
                                                const QString& name = QStringLiteral("TIFFTEST"))
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = name;
    chart.SheetCount = sheets;
    chart.MeasurementDiameter = 1;
    chart.Barcode = barcode;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[sheets]();
    // A positive count fills the grid row by row and leaves the last cells empty: 2 rows of 3 with
    // 4 patches end at row 1, column 0.
    const int count = patches > 0 ? patches : rows * columns;
    for (unsigned s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = width;
        sheet.Height = height;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = { rows, columns, count };
        // Lengths are hundredths of a millimetre, so 600 is 6 mm. The last two values are the
        // pitch from patch to patch, not the blank between patches.
        sheet.AreaCoordinate[0] = { 2000, 6000, 600, 600, 800, 800 };
        sheet.BarcodeCoordinate = { 1000, 1000, 0, 0 };
        sheet.ImageDPI = 300;
        sheet.PatchCount = unsigned(count);
        sheet.PatchColors = new tChartDefinitionData::PatchColor[std::size_t(count)]();
        for (int i = 0; i < count; ++i) {
            auto& patch = sheet.PatchColors[i];
            patch.ID = i + 1;
            patch.Area = 0;
            patch.Row = i / columns;
            patch.Column = i % columns;
            patch.ColorSpace = colorSpace;
            // The channel count is the colour space plus 2, so RGB (1) has three. Patch 3, channel
            // 1 of sheet 0 gets 159 + 91 = 250 in RGB; on sheet 1 it wraps to 267 % 256 = 11.
            for (int k = 0; k < colorSpace + 2; ++k)
                patch.ColorValue[k] = colorSpace == 1 ? float((i * 53 + k * 91 + int(s) * 17) % 256)
                                                      : float((i * 7 + k * 29 + int(s) * 11) % 101);
        }
        chart.ChartPatchCount += sheet.PatchCount;
    }
    // The sheet and patch arrays go with the returned record, and the caller has to free them.
    return chart;
}

// A TIFF page as libtiff reads it.
struct TiffPage
{
    // Stays false when the file does not open, its planes are separate or a scanline fails.
    bool Read = false;
    std::uint32_t Width = 0, Height = 0, RowsPerStrip = 0;
    std::uint16_t Bits = 0, Samples = 0, Photometric = 0, Compression = 0, Planar = 0, ResolutionUnit = 0;
    float XResolution = 0, YResolution = 0;
    std::vector<std::uint16_t> ExtraSamples;
    QByteArray Photoshop;
    std::vector<unsigned char> Pixels;

    // The samples of pixel (x, y) widened to 16 bits (8-bit values as they are).
    std::vector<unsigned> At(int x, int y) const
    {
        std::vector<unsigned> out(Samples);
        // Bytes per pixel: four samples of 16 bits take 8. The index takes the samples as
        // interleaved and the rows as unpadded.
        const std::size_t pixel = std::size_t(Samples) * (Bits / 8);
        const unsigned char* p = Pixels.data() + (std::size_t(y) * Width + std::size_t(x)) * pixel;
        for (unsigned k = 0; k < Samples; ++k) {
            if (Bits == 16) {
                std::uint16_t v;
                // Copied by bytes because p need not be aligned for 16 bits; libtiff has already
                // put the value in the machine's byte order.
                std::memcpy(&v, p + 2 * k, 2);
                out[k] = v;
            } else {
                out[k] = p[k];
            }
        }
        return out;
    }
};

inline TiffPage ReadTiffPage(const QString& path)
{
    TiffPage page;
    // The handler is global to the process, so libtiff warnings stay off after this call too.
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "r");
    if (!tiff)
        return page;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.Width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.Height);
    // The Defaulted calls supply the TIFF default for a tag left out; the plain ones leave the
    // member at zero.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &page.Bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &page.Samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &page.Photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &page.Compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &page.Planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &page.RowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &page.XResolution);
    TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &page.YResolution);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &page.ResolutionUnit);
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    // The array belongs to libtiff and ends with TIFFClose, so it is copied here.
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extra)
        page.ExtraSamples.assign(extra, extra + extraCount);
    std::uint32_t psCount = 0;
    void* ps = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_PHOTOSHOP, &psCount, &ps) && ps)
        page.Photoshop = QByteArray(static_cast<const char*>(ps), int(psCount));
    const tmsize_t line = TIFFScanlineSize(tiff);
    page.Pixels.resize(std::size_t(line) * page.Height);
    // With separate planes a scanline holds one sample per pixel, which At could not index, so no
    // row is read.
    bool ok = page.Planar == PLANARCONFIG_CONTIG;
    for (std::uint32_t y = 0; ok && y < page.Height; ++y)
        ok = TIFFReadScanline(tiff, page.Pixels.data() + std::size_t(line) * y, y) >= 0;
    TIFFClose(tiff);
    page.Read = ok;
    return page;
}

// Adds `count` areas of one patch each to every sheet, in a column 5 mm apart from (x, y): a chart of more
// areas carries a longer QR payload, so that its code takes a larger size sooner as its name grows.
inline void AddSinglePatchAreas(tChartDefinitionDataSheets& chart, unsigned count, int x = 15000, int y = 6000)
{
    for (unsigned s = 0; s < chart.SheetCount; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        auto* patches = new tChartDefinitionData::PatchColor[sheet.PatchCount + count]();
        std::copy(sheet.PatchColors, sheet.PatchColors + sheet.PatchCount, patches);
        for (unsigned k = 0; k < count; ++k) {
            // AreaCount grows only after the loop, so the new indices run on without gaps.
            const unsigned area = sheet.AreaCount + k;
            sheet.AreaLayout[area] = { 1, 1, 1 };
            sheet.AreaCoordinate[area] = { x, y + int(k) * 500, 400, 400, 400, 400 };
            auto& patch = patches[sheet.PatchCount + k];
            // Takes colour and colour space from the old array, which must therefore live until
            // the loop is done.
            patch = sheet.PatchColors[0];
            patch.ID = int(sheet.PatchCount + k + 1);
            patch.Area = int(area);
            patch.Row = 0;
            patch.Column = 0;
        }
        delete[] sheet.PatchColors;
        sheet.PatchColors = patches;
        sheet.PatchCount += count;
        sheet.AreaCount += count;
        chart.ChartPatchCount += count;
    }
}
