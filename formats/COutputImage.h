#ifndef COUTPUTIMAGE_H
#define COUTPUTIMAGE_H

// Chart pages as TIFF images for printing: one file per sheet at 300 pixels
// per inch, 8 or 16 bits per sample, with the chart's QR code when it prints
// one.  RGB and CMYK pages go through Magick++, pages of 5 to 8 inks through
// libtiff (separated samples, extra samples and the Photoshop resources that
// name the extra inks).  An instance lives for one output and keeps only the
// model it asks for settings and QR images.

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "ChartRecords.h"
#include "ResultCodes.h"

namespace Magick {
class Image;
}

class CModel;
class CDurableFile;

class COutputImage
{
public:
    enum : FuncRetCode {
        ErrorPage = 100001,       // a page could not be written
        ErrorImageLibrary = 100002, // the image library failed (reading, converting, writing)
        ErrorRGBPage = 100003,    // page code of a failed RGB page
        ErrorCMYKPage = 100004,   // page code of a failed CMYK page
        ErrorMultiColorPage = 100005 // page code of a failed multi-ink page
    };

    // The settings' choice of bit depth (0 8 bits, 1 16 bits).
    using ExportImageBits = int;
    static constexpr unsigned BitsDepth[2] = { 8, 16 };

    explicit COutputImage(CModel* model);
    virtual ~COutputImage();

    // Starts the image library; called once, first thing in main.
    static void InitializeImageMagick(const char* path);

    // All pages of the chart: 0, 100001 (a patch lies off its page, two
    // patch areas of a page overlap, or a QR
    // code would be cut at its edge or print over a patch: nothing is
    // written; or a page failed: earlier pages stay), 100002 (image library)
    // or the first QR image failure's code (that sheet is skipped, the others
    // are written).  Each page is written under a temporary name beside its
    // own and takes its name only when whole, so a page file that existed
    // keeps its old content until the new one replaces it.
    // The page files written, and the one not written with its cause
    // ("file: cause"), when a page failed.
    struct tPagesWritten
    {
        QStringList written;
        QStringList failed;
    };
    FuncRetCode OutputChartDefinitionTiff(const QString& path, const tChartDefinitionDataSheets& chart,
                                          ExportImageBits bitsChoice, tPagesWritten* outcome = nullptr);
    // The file of sheet `index`: "_001" ... before the file name's last ".",
    // or appended when the file name has none.
    static QString PagePath(const QString& path, unsigned index);

    // The QR block of one sheet (white square, QR image in its middle); left
    // empty when the chart prints no QR code.  Its top-left corner goes to
    // the corner of the sheet's QR rectangle.
    FuncRetCode CreateBarcodeImage(Magick::Image& out, const tChartDefinitionDataSheets& chart, int sheet,
                                   unsigned bits);
    // The side in page pixels of the QR block of sheet `sheet`: the code's
    // size from the list of QR sizes (the stored square when the list has
    // none for its payload) with the white margin round it; 0 without QR code.
    int GetBarcodeBlockSide(const tChartDefinitionDataSheets& chart, int sheet) const;
    // False when the QR block of some sheet would reach past its page's edge
    // and print cut; true for a chart without QR code.
    bool IsBarcodeOnPage(const tChartDefinitionDataSheets& chart) const;
    // The QR block of sheet `sheet` where it prints, in page pixels: its
    // corner at the sheet's QR corner, its side GetBarcodeBlockSide; empty
    // without QR code.
    QRect GetBarcodeBlock(const tChartDefinitionDataSheets& chart, int sheet) const;
    // True when the QR block of some sheet, as it prints for the chart's
    // name, would cover a pixel of one of the sheet's patches; false for a
    // chart without QR code.
    bool IsBarcodeOverPatch(const tChartDefinitionDataSheets& chart) const;
    // One page by the colour kind of its first patch: 0, 100003 (RGB),
    // 100004 (CMYK) or 100005 (multi-ink).  A failed page leaves no file
    // (an older file of its name is kept); PageError gives the cause.
    FuncRetCode OutputPage(const QString& pagePath, const tChartDefinitionData& sheet, Magick::Image& qrBlock,
                           unsigned bits);
    QString PageError() const { return m_pageError; }
    // The page's bytes into `file`; false when the page cannot be made or
    // a write failed.
    bool OutputRGB(CDurableFile& file, const tChartDefinitionData& sheet, const Magick::Image& qrBlock,
                   unsigned bits);
    bool OutputCMYK(CDurableFile& file, const tChartDefinitionData& sheet, const Magick::Image& qrBlock,
                    unsigned bits);
    bool OutputMultiColor(CDurableFile& file, const tChartDefinitionData& sheet, Magick::Image& qrBlock,
                          unsigned bits);

    // The page raster of N = colour space + 2 channels, zero (no ink) where
    // no patch lies; null when a grid position has no patch, the page has no
    // size or the raster cannot be allocated.  Free with DelteRasterImage.
    unsigned char* CreateRasterImage(const tChartDefinitionData& sheet, unsigned bits);
    static void DelteRasterImage(void* raster);
    // The three Photoshop image-resource blocks naming the extra inks.
    QByteArray CreatePhotoshopImageResource(const tChartDefinitionData& sheet);

    static int GetPatchLeft(const tChartDefinitionData::tAreaCoordinate& area, int column);
    static int GetPatchTop(const tChartDefinitionData::tAreaCoordinate& area, int row);
    // The far edges (exclusive) from the patch's own absolute end, so that patches whose size equals
    // their step meet without a seam.
    static int GetPatchRight(const tChartDefinitionData::tAreaCoordinate& area, int column);
    static int GetPatchBottom(const tChartDefinitionData::tAreaCoordinate& area, int row);
    static int GetPatchWidth(const tChartDefinitionData::tAreaCoordinate& area);
    static int GetPatchHeight(const tChartDefinitionData::tAreaCoordinate& area);
    // The first patch at (area, row, column): its colour space and all values.
    static bool GetPatchColor(unsigned& colorSpace, float* values, int area, int row, int column,
                              const tChartDefinitionData::PatchColor* patches, unsigned count);

    static void AppendToBigEndian(QByteArray& data, short value);
    static void AppendToBigEndian(QByteArray& data, int value);

private:
    // The white added on each side of the QR image, in page pixels.
    int GetBarcodePad() const;

    CModel* m_model;
    QString m_pageError; // the cause of the last page that failed
};

#endif // COUTPUTIMAGE_H
