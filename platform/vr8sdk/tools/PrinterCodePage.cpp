// Prints a printer's density-chart QR code onto a page for the simulated VR-8's tray, as a printer prints
// its own density chart with the code naming the print job:
//
//   mervik_vr8_printercode <page.tiff> <kind> <print ID> <printer address> <out.tiff>
//
// The code is the simulator's text form "VR-8:011<kind>:<print ID> <printer address>" (README.md), drawn
// with 7 pixels per module and laid 10 mm from the page's left and bottom edges.  The page is a TIFF page
// as the program writes it for printing (RGB or CMYK, 8 or 16 bits, samples side by side).

#include "VR8SDK.h"
#include "VR8SDKSimulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using Tiff = std::unique_ptr<TIFF, TiffCloser>;

int Fail(const char* what)
{
    std::fprintf(stderr, "mervik_vr8_printercode: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 6 || std::strlen(argv[2]) != 1) {
        std::fprintf(stderr, "usage: mervik_vr8_printercode <page.tiff> <kind> <print ID> <printer address> "
                             "<out.tiff>\n");
        return 2;
    }
    QByteArray text("VR-8:011");
    text.append(argv[2]).append(':').append(argv[3]).append(' ').append(argv[4]);
    tVR8_BarcodeData code;
    if (VR8Sim_ParseBarcodeText(text.constData(), &code) != 0)
        return Fail("the kind must be one printable character and the text at most 512 bytes");
    QTemporaryDir folder;
    const QByteArray symbolPath = QFile::encodeName(folder.filePath(QStringLiteral("code.png")));
    const int level = 1, pixelsPerModule = 7;
    if (!folder.isValid() || VR8_CreateBarcodeImage(symbolPath.constData(), &code, &level, &pixelsPerModule) != 0)
        return Fail("the QR code could not be made");
    const QImage symbol = QImage(QString::fromLocal8Bit(symbolPath)).convertToFormat(QImage::Format_Grayscale8);

    Tiff in(TIFFOpen(argv[1], "r"));
    if (!in)
        return Fail("the page cannot be read");
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(in.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(in.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(in.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(in.get(), TIFFTAG_PLANARCONFIG, &planar);
    const bool inks = photometric == PHOTOMETRIC_SEPARATED;
    if ((bits != 8 && bits != 16) || planar != PLANARCONFIG_CONTIG || (!inks && photometric != PHOTOMETRIC_RGB)
        || samples < (inks ? 4 : 3) || width == 0 || height == 0)
        return Fail("not a page as the program writes it (RGB or CMYK, 8 or 16 bits, samples side by side)");
    const tmsize_t line = TIFFScanlineSize(in.get());
    if (line <= 0 || uint64_t(line) != uint64_t(width) * samples * (bits / 8))
        return Fail("the page's lines cannot be read");
    std::vector<uint8_t> pixels(size_t(line) * height);
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(in.get(), pixels.data() + size_t(y) * size_t(line), y) < 0)
            return Fail("the page cannot be read");

    // 10 mm (118 pixels at 300 dpi) from the left and bottom edges.
    const int left = 118, top = int(height) - 118 - symbol.height();
    if (top < 0 || left + symbol.width() > int(width))
        return Fail("the page is too small for the code");
    const unsigned full = bits == 16 ? 65535u : 255u;
    for (int sy = 0; sy < symbol.height(); ++sy) {
        const uchar* row = symbol.constScanLine(sy);
        for (int sx = 0; sx < symbol.width(); ++sx) {
            const bool dark = row[sx] < 128;
            uint8_t* p = pixels.data() + size_t(top + sy) * size_t(line) + size_t(left + sx) * samples * (bits / 8);
            for (unsigned c = 0; c < samples; ++c) {
                // Inks: black only where a module is, no ink elsewhere.  RGB: black or white.
                const unsigned v = inks ? (dark && c == 3 ? full : 0u) : (c < 3 ? (dark ? 0u : full) : full);
                if (bits == 16) {
                    const uint16_t w = uint16_t(v);
                    std::memcpy(p + 2 * c, &w, 2);
                } else {
                    p[c] = uint8_t(v);
                }
            }
        }
    }

    Tiff out(TIFFOpen(argv[5], "w"));
    if (!out)
        return Fail("the output cannot be written");
    TIFFSetField(out.get(), TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out.get(), TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(out.get(), TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(out.get(), TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(out.get(), TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(out.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(out.get(), TIFFTAG_ROWSPERSTRIP, 1u);
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFGetField(in.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra) && extraCount)
        TIFFSetField(out.get(), TIFFTAG_EXTRASAMPLES, extraCount, extra);
    float resolution = 0.0f;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(in.get(), TIFFTAG_XRESOLUTION, &resolution))
        TIFFSetField(out.get(), TIFFTAG_XRESOLUTION, resolution);
    if (TIFFGetField(in.get(), TIFFTAG_YRESOLUTION, &resolution))
        TIFFSetField(out.get(), TIFFTAG_YRESOLUTION, resolution);
    if (TIFFGetField(in.get(), TIFFTAG_RESOLUTIONUNIT, &unit))
        TIFFSetField(out.get(), TIFFTAG_RESOLUTIONUNIT, unit);
    uint16_t inkSet = 0;
    if (inks && TIFFGetField(in.get(), TIFFTAG_INKSET, &inkSet))
        TIFFSetField(out.get(), TIFFTAG_INKSET, inkSet);
    // The extra inks' names and colours of a multi-ink page.
    uint32_t resourceSize = 0;
    void* resources = nullptr;
    if (TIFFGetField(in.get(), TIFFTAG_PHOTOSHOP, &resourceSize, &resources) && resourceSize)
        TIFFSetField(out.get(), TIFFTAG_PHOTOSHOP, resourceSize, resources);
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFWriteScanline(out.get(), pixels.data() + size_t(y) * size_t(line), y, 0) < 0)
            return Fail("the output cannot be written");
    return 0;
}
