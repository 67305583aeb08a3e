// Chart pages as TIFF images: page rasters, the QR block, and the RGB, CMYK and multi-ink writers.
#include "COutputImage.h"

#include "CModel.h"
#include "ColorConversion.h"
#include "DurableSave.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "Units.h"

#include <Magick++.h>
#include <tiffio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace {

constexpr int PAGE_DPI = 300;
constexpr unsigned UNIT_MM = 0;
// The white round the QR modules, quiet zone included, in 0.01 mm: 10 mm on each side.
constexpr int BARCODE_WHITE_FRAME = 1000;
// The largest raster a page may take; larger pages fail instead of asking
// the system for memory it will not have.
constexpr std::uint64_t RASTER_MAX_BYTES = std::uint64_t(1) << 32;

// A length in 0.01 mm as whole pixels at 300 ppi, truncated toward zero; the
// arithmetic is wide so that a damaged chart cannot overflow it.
int Pixels(std::int64_t scaled)
{
    const double px = std::trunc(double(PAGE_DPI) * double(scaled) / 25.4 / 100.0);
    const double limit = double(std::numeric_limits<int>::max() / 2);
    return int(std::clamp(px, -limit, limit));
}

unsigned FirstColorSpace(const tChartDefinitionData& sheet)
{
    return sheet.PatchCount > 0 && sheet.PatchColors ? unsigned(sheet.PatchColors[0].ColorSpace) : 0u;
}

// The sample of a tint 0..100, or of an RGB value 0..255 when `rgb`.
std::uint16_t Sample(float value, unsigned bits, bool rgb)
{
    const double full = bits == 16 ? 65535.0 : 255.0;
    const double v = rgb ? std::round(double(value) / 255.0 * full) : std::trunc(double(value) / 100.0 * full);
    return std::uint16_t(std::clamp(v, 0.0, full));
}

// The raster of an ink page, `channels` samples per pixel, 0 being no ink.
struct PageRaster
{
    int Width = 0;
    int Height = 0;
    unsigned Channels = 0;
    unsigned Bits = 8;
    unsigned char* Data = nullptr;

    std::size_t PixelBytes() const { return std::size_t(Channels) * (Bits / 8); }
    std::size_t RowBytes() const { return PixelBytes() * std::size_t(Width); }

    // Writes one pixel's samples, given as 16-bit values of the raster's depth.
    void StorePixel(unsigned char* at, const std::uint16_t* samples) const
    {
        if (Bits == 16) {
            std::memcpy(at, samples, PixelBytes());
        } else {
            for (unsigned k = 0; k < Channels; ++k)
                at[k] = static_cast<unsigned char>(samples[k]);
        }
    }

    // Fills the rectangle [left, right) x [top, bottom), cut at the page edge.
    void Fill(int left, int top, int right, int bottom, const std::uint16_t* samples) const
    {
        left = std::max(left, 0);
        top = std::max(top, 0);
        right = std::min(right, Width);
        bottom = std::min(bottom, Height);
        if (left >= right || top >= bottom)
            return;
        const std::size_t pixel = PixelBytes();
        unsigned char* first = Data + std::size_t(top) * RowBytes() + std::size_t(left) * pixel;
        StorePixel(first, samples);
        const std::size_t span = std::size_t(right - left) * pixel;
        // Double the filled part of the first row until the span is full, then copy that row down.
        for (std::size_t done = pixel; done < span;) {
            const std::size_t n = std::min(done, span - done);
            std::memcpy(first + done, first, n);
            done += n;
        }
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(first + std::size_t(y - top) * RowBytes(), first, span);
    }
};

// Allocates the raster of an ink page, no ink anywhere: false when the page has no size or the
// raster would be too large or cannot be had.
bool AllocateRaster(PageRaster& raster, const tChartDefinitionData& sheet, unsigned channels, unsigned bits)
{
    raster.Width = Pixels(sheet.Width);
    raster.Height = Pixels(sheet.Height);
    raster.Channels = channels;
    raster.Bits = bits;
    if (raster.Width <= 0 || raster.Height <= 0 || channels == 0)
        return false;
    const std::uint64_t bytes = std::uint64_t(raster.Width) * std::uint64_t(raster.Height) * raster.PixelBytes();
    if (bytes > RASTER_MAX_BYTES || bytes > std::numeric_limits<std::size_t>::max())
        return false;
    raster.Data = static_cast<unsigned char*>(std::calloc(std::size_t(bytes), 1));
    return raster.Data != nullptr;
}

// The patch of every grid position of every area, found by one pass over the
// patch list: false when a position has none (an area whose grid holds more
// positions than the sheet has patches fails before anything is allocated).
// An area whose last row is short (its patch count between the positions of
// its full rows and all of its positions, as the pre-installed density
// charts have) needs patches only up to its patch count: the positions after
// it stay -1, bare paper.
bool IndexPatches(const tChartDefinitionData& sheet, std::vector<std::vector<int>>& index)
{
    const unsigned areas = std::min(sheet.AreaCount, unsigned(CHART_AREA_MAX));
    index.assign(areas, {});
    std::vector<std::int64_t> needed(areas, 0);
    if (sheet.PatchCount > 0 && !sheet.PatchColors)
        return false;
    for (unsigned a = 0; a < areas; ++a) {
        const auto& layout = sheet.AreaLayout[a];
        if (layout.RowCount <= 0)
            continue;
        if (layout.ColumnCount <= 0)
            return false;
        const std::int64_t positions = std::int64_t(layout.RowCount) * layout.ColumnCount;
        const bool shortRow = layout.PatchCount > positions - layout.ColumnCount && layout.PatchCount < positions;
        needed[a] = shortRow ? layout.PatchCount : positions;
        if (needed[a] > std::int64_t(sheet.PatchCount))
            return false;
        index[a].assign(std::size_t(positions), -1);
    }
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const auto& patch = sheet.PatchColors[p];
        if (patch.Area < 0 || unsigned(patch.Area) >= areas || index[unsigned(patch.Area)].empty())
            continue;
        const auto& layout = sheet.AreaLayout[patch.Area];
        if (patch.Row < 0 || patch.Row >= layout.RowCount || patch.Column < 0 || patch.Column >= layout.ColumnCount)
            continue;
        int& slot = index[unsigned(patch.Area)][std::size_t(patch.Row) * unsigned(layout.ColumnCount) + unsigned(patch.Column)];
        if (slot < 0)
            slot = int(p);
    }
    for (unsigned a = 0; a < areas; ++a)
        if (std::find(index[a].begin(), index[a].begin() + needed[a], -1) != index[a].begin() + needed[a])
            return false;
    return true;
}

// Paints every patch into an ink raster: the first `channels` tints of each.
bool PaintPatches(const PageRaster& raster, const tChartDefinitionData& sheet)
{
    std::vector<std::vector<int>> index;
    if (!IndexPatches(sheet, index))
        return false;
    std::uint16_t samples[PATCH_COLOR_VALUE_MAX] = {};
    for (unsigned a = 0; a < index.size(); ++a) {
        const auto& place = sheet.AreaCoordinate[a];
        const int columns = sheet.AreaLayout[a].ColumnCount;
        for (std::size_t i = 0; i < index[a].size(); ++i) {
            if (index[a][i] < 0)
                continue; // after the last patch of a short last row: paper
            const int row = int(i / unsigned(columns));
            const int column = int(i % unsigned(columns));
            const auto& patch = sheet.PatchColors[index[a][i]];
            for (unsigned k = 0; k < raster.Channels && k < PATCH_COLOR_VALUE_MAX; ++k)
                samples[k] = Sample(patch.ColorValue[k], raster.Bits, false);
            raster.Fill(COutputImage::GetPatchLeft(place, column), COutputImage::GetPatchTop(place, row),
                        COutputImage::GetPatchRight(place, column), COutputImage::GetPatchBottom(place, row), samples);
        }
    }
    return true;
}

// Paints the QR block into an ink raster with its top-left corner at (x, y),
// cut at the page edge: each pixel black or white (full scale or not) turned
// into CMYK, with no extra ink.
void PaintBarcode(const PageRaster& raster, const Magick::Image& block, int x, int y)
{
    const int w = int(block.columns());
    const int h = int(block.rows());
    if (w <= 0 || h <= 0)
        return;
    std::vector<std::uint16_t> pixels(std::size_t(w) * std::size_t(h) * 3);
    const_cast<Magick::Image&>(block).write(0, 0, std::size_t(w), std::size_t(h), "RGB", Magick::ShortPixel,
                                            pixels.data());
    std::uint16_t samples[PATCH_COLOR_VALUE_MAX] = {};
    for (int row = 0; row < h; ++row) {
        const int py = y + row;
        if (py < 0 || py >= raster.Height)
            continue;
        for (int column = 0; column < w; ++column) {
            const int px = x + column;
            if (px < 0 || px >= raster.Width)
                continue;
            const std::uint16_t* source = &pixels[(std::size_t(row) * unsigned(w) + unsigned(column)) * 3];
            float colour[3];
            for (unsigned k = 0; k < 3; ++k)
                colour[k] = source[k] == 65535 ? 255.0f : 0.0f;
            float cmyk[4];
            CalculateSRGBtoCMYK(cmyk, colour);
            for (unsigned k = 0; k < raster.Channels; ++k)
                samples[k] = k < 4 ? Sample(cmyk[k], raster.Bits, false) : 0;
            raster.StorePixel(raster.Data + std::size_t(py) * raster.RowBytes() + std::size_t(px) * raster.PixelBytes(),
                              samples);
        }
    }
}

int BarcodeLeft(const tChartDefinitionData& sheet) { return Pixels(sheet.BarcodeCoordinate.LeftTopX); }
int BarcodeTop(const tChartDefinitionData& sheet) { return Pixels(sheet.BarcodeCoordinate.LeftTopY); }

// True when a QR block of `width` x `height` pixels at the sheet's QR corner lies whole on the page.
bool BarcodeBlockFits(const tChartDefinitionData& sheet, std::int64_t width, std::int64_t height)
{
    const std::int64_t left = BarcodeLeft(sheet);
    const std::int64_t top = BarcodeTop(sheet);
    return left >= 0 && top >= 0 && left + width <= Pixels(sheet.Width) && top + height <= Pixels(sheet.Height);
}

// True when `block` (page pixels) covers a pixel of a patch of the sheet as the patch prints.  Only the
// grid positions that hold a patch count: those of an area's patch count, which a short last row ends.
bool BlockCoversPatch(const tChartDefinitionData& sheet, const QRect& block)
{
    if (block.isEmpty())
        return false;
    const std::int64_t blockLeft = block.x();
    const std::int64_t blockTop = block.y();
    const std::int64_t blockRight = blockLeft + block.width();
    const std::int64_t blockBottom = blockTop + block.height();
    const unsigned areas = std::min(sheet.AreaCount, unsigned(CHART_AREA_MAX));
    for (unsigned a = 0; a < areas; ++a) {
        const auto& layout = sheet.AreaLayout[a];
        const auto& place = sheet.AreaCoordinate[a];
        if (layout.RowCount <= 0 || layout.ColumnCount <= 0)
            continue;
        // Each position needs a patch record of its own, so the sheet's records bound the walk.
        const std::int64_t positions = std::min({ std::int64_t(layout.RowCount) * layout.ColumnCount,
                                                  std::int64_t(std::max(layout.PatchCount, 0)),
                                                  std::int64_t(sheet.PatchCount) });
        const std::int64_t columns = layout.ColumnCount;
        for (std::int64_t row = 0; row * columns < positions; ++row) {
            if (COutputImage::GetPatchTop(place, int(row)) >= blockBottom
                || COutputImage::GetPatchBottom(place, int(row)) <= blockTop)
                continue;
            const std::int64_t inRow = std::min(columns, positions - row * columns);
            for (std::int64_t column = 0; column < inRow; ++column) {
                if (COutputImage::GetPatchLeft(place, int(column)) < blockRight
                    && COutputImage::GetPatchRight(place, int(column)) > blockLeft)
                    return true;
            }
        }
    }
    return false;
}

using RasterPtr = std::unique_ptr<unsigned char, void (*)(void*)>;

// Checks a page against the image library's own limits (its policy caps a
// side at 16384 pixels on Debian): it asserts instead of failing beyond them.
void CheckMagickLimits(int width, int height)
{
    const auto w = MagickCore::MagickSizeType(width);
    const auto h = MagickCore::MagickSizeType(height);
    if (width <= 0 || height <= 0 || w > Magick::ResourceLimits::width() || h > Magick::ResourceLimits::height()
        || w * h > Magick::ResourceLimits::area())
        throw std::runtime_error("page outside the image library's limits");
}

// A page of the image library: white paper (RGB) or no ink (CMYK), 300 ppi.
Magick::Image MakeMagickPage(int width, int height, bool cmyk, unsigned bits)
{
    CheckMagickLimits(width, height);
    Magick::Image image(Magick::Geometry(std::size_t(width), std::size_t(height)),
                        cmyk ? Magick::Color(0, 0, 0, 0) : Magick::Color("white"));
    image.quiet(true);
    if (cmyk)
        image.colorspaceType(Magick::CMYKColorspace);
    // Telling the writer the kind spares it a pass over every pixel to see whether the page is grey.
    image.type(cmyk ? Magick::ColorSeparationType : Magick::TrueColorType);
    image.magick("TIFF");
    image.depth(bits);
    image.resolutionUnits(Magick::PixelsPerInchResolution);
    image.density(Magick::Geometry(PAGE_DPI, PAGE_DPI));
    image.compressType(Magick::NoCompression);
    image.defineValue("tiff", "rows-per-strip", "1");
    return image;
}

// The image library's value of a sample of the page's depth.
Magick::Quantum ToQuantum(std::uint16_t sample, unsigned bits)
{
    return Magick::Quantum(bits == 16 ? sample : sample * 257u);
}

// Paints every patch straight into the image's pixels: RGB values or CMYK tints.
bool PaintPatches(Magick::Image& image, const tChartDefinitionData& sheet, bool cmyk, unsigned bits)
{
    std::vector<std::vector<int>> index;
    if (!IndexPatches(sheet, index))
        return false;
    const int width = int(image.columns());
    const int height = int(image.rows());
    image.modifyImage();
    Magick::Pixels view(image);
    for (unsigned a = 0; a < index.size(); ++a) {
        const auto& place = sheet.AreaCoordinate[a];
        const int columns = sheet.AreaLayout[a].ColumnCount;
        for (std::size_t i = 0; i < index[a].size(); ++i) {
            if (index[a][i] < 0)
                continue; // after the last patch of a short last row: paper
            const int row = int(i / unsigned(columns));
            const int column = int(i % unsigned(columns));
            const auto& patch = sheet.PatchColors[index[a][i]];
            const int left = std::max(COutputImage::GetPatchLeft(place, column), 0);
            const int top = std::max(COutputImage::GetPatchTop(place, row), 0);
            const int right = std::min(COutputImage::GetPatchRight(place, column), width);
            const int bottom = std::min(COutputImage::GetPatchBottom(place, row), height);
            if (left >= right || top >= bottom)
                continue;
            MagickCore::PixelPacket colour {};
            colour.red = ToQuantum(Sample(patch.ColorValue[0], bits, !cmyk), bits);
            colour.green = ToQuantum(Sample(patch.ColorValue[1], bits, !cmyk), bits);
            colour.blue = ToQuantum(Sample(patch.ColorValue[2], bits, !cmyk), bits);
            colour.opacity = 0;
            const Magick::Quantum black = cmyk ? ToQuantum(Sample(patch.ColorValue[3], bits, false), bits) : 0;
            const std::size_t w = std::size_t(right - left);
            const std::size_t h = std::size_t(bottom - top);
            MagickCore::PixelPacket* pixels = view.get(left, top, w, h);
            if (!pixels)
                throw std::runtime_error("pixels of the page not available");
            std::fill(pixels, pixels + w * h, colour);
            if (cmyk) {
                MagickCore::IndexPacket* inks = view.indexes();
                if (!inks)
                    throw std::runtime_error("black channel of the page not available");
                std::fill(inks, inks + w * h, MagickCore::IndexPacket(black));
            }
            view.sync();
        }
    }
    return true;
}

// Composites the QR block over the page at its corner, cut at the page edge.
void CompositeBarcode(Magick::Image& image, const Magick::Image& block, const tChartDefinitionData& sheet)
{
    if (block.isValid())
        image.composite(block, BarcodeLeft(sheet), BarcodeTop(sheet), Magick::OverCompositeOp);
}

// An RGB or CMYK page through the image library: false when it has no size or
// a grid position has no patch.
bool WriteMagickPage(CDurableFile& file, const tChartDefinitionData& sheet, const Magick::Image& qrBlock,
                     unsigned bits, bool cmyk)
{
    const int width = Pixels(sheet.Width);
    const int height = Pixels(sheet.Height);
    if (width <= 0 || height <= 0)
        return false;
    Magick::Image image = MakeMagickPage(width, height, cmyk, bits);
    if (!PaintPatches(image, sheet, cmyk, bits))
        return false;
    CompositeBarcode(image, qrBlock, sheet);
    // Encoded in memory: the library never sees the file's name, which it
    // would read as codes ("%d", "[...]", "tiff:").
    Magick::Blob blob;
    image.magick("TIFF");
    image.write(&blob);
    return blob.length() > 0 && file.Write(static_cast<const char*>(blob.data()), qint64(blob.length()));
}

} // namespace

constexpr unsigned COutputImage::BitsDepth[2];

COutputImage::COutputImage(CModel* model)
    : m_model(model)
{
}

COutputImage::~COutputImage() = default;

void COutputImage::InitializeImageMagick(const char* path)
{
    Magick::InitializeMagick(path);
}

QString COutputImage::PagePath(const QString& path, unsigned index)
{
    const QString number = QStringLiteral("_%1").arg(index + 1, 3, 10, QLatin1Char('0'));
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (name.isEmpty() || dot < 0)
        return path + number;
    const int at = path.size() - name.size() + dot;
    return path.left(at) + number + path.mid(at);
}

FuncRetCode COutputImage::OutputChartDefinitionTiff(const QString& path, const tChartDefinitionDataSheets& chart,
                                                    ExportImageBits bitsChoice, tPagesWritten* outcome)
{
    // A patch off its page would be cut or lost on the print: such a chart is
    // refused before any page is written.
    if (!IsChartDefinitionOnPage(chart))
        return ErrorPage;
    // Nor may the patches of two areas print over each other.
    for (unsigned i = 0; chart.Sheets && i < chart.SheetCount; ++i) {
        int first = -1;
        int second = -1;
        if (FindOverlappingAreas(chart.Sheets[i], first, second))
            return ErrorPage;
    }
    // So would a QR code reaching past its page's edge, and a cut code cannot be read; a code's white
    // block over a patch would change the colour the instrument measures there.
    if (!IsBarcodeOnPage(chart) || IsBarcodeOverPatch(chart))
        return ErrorPage;
    const unsigned bits = BitsDepth[bitsChoice == 1 ? 1 : 0];
    FuncRetCode barcodeFailure = 0;
    try {
        for (unsigned i = 0; i < chart.SheetCount && chart.Sheets; ++i) {
            const tChartDefinitionData& sheet = chart.Sheets[i];
            Magick::Image block;
            const FuncRetCode made = CreateBarcodeImage(block, chart, int(i), bits);
            if (made != 0) {
                if (barcodeFailure == 0)
                    barcodeFailure = made;
                continue;
            }
            // The image the instrument's library drew may be larger than the size list said.
            if (block.isValid()
                && (!BarcodeBlockFits(sheet, std::int64_t(block.columns()), std::int64_t(block.rows()))
                    || BlockCoversPatch(sheet, QRect(BarcodeLeft(sheet), BarcodeTop(sheet), int(block.columns()),
                                                     int(block.rows())))))
                return ErrorPage;
            // A page cut short must not take the place of a good one: it gets its name only when whole.
            const QString pagePath = PagePath(path, i);
            const FuncRetCode page = OutputPage(pagePath, sheet, block, bits);
            if (page != 0) {
                if (outcome)
                    outcome->failed << QDir::toNativeSeparators(pagePath) + QStringLiteral(": ") + m_pageError;
                return ErrorPage;
            }
            if (outcome)
                outcome->written << QDir::toNativeSeparators(pagePath);
        }
    } catch (const std::exception&) {
        return ErrorImageLibrary;
    }
    return barcodeFailure;
}

FuncRetCode COutputImage::CreateBarcodeImage(Magick::Image& out, const tChartDefinitionDataSheets& chart, int sheet,
                                             unsigned bits)
{
    out = Magick::Image();
    if (chart.Barcode != 1)
        return 0;
    const tVR8_BarcodeData payload = CreateBarcodeData(chart, sheet);
    // The code's picture passes through a file of its own in a folder that
    // is removed again: nothing of it stays in the data folder, and two
    // pages made at once do not share one file.
    QTemporaryDir folder;
    if (!folder.isValid())
        return ErrorImageLibrary;
    const QString file = folder.filePath(GetBarcodeImageFileName());
    const FuncRetCode made = m_model->CreateBarcodeImage(file, payload);
    if (made != 0)
        return made;
    // Read from its bytes: the library would read codes in the file's name.
    // A file that cannot be read gives no bytes, which the library refuses
    // as it refused a missing file.
    QFile symbol(file);
    const QByteArray bytes = symbol.open(QIODevice::ReadOnly) ? symbol.readAll() : QByteArray();
    symbol.close();
    Magick::Image qr;
    qr.quiet(true);
    qr.read(Magick::Blob(bytes.constData(), std::size_t(bytes.size())));
    const int pad = GetBarcodePad();
    // The list of QR sizes knows no size for a payload longer than it lists (or when it could not be
    // read): the block then follows the image itself, so that no module of the code is cut off.
    const int image = int(std::max(qr.columns(), qr.rows()));
    const int side = std::max(m_model->GetBarcodeSize(payload), image) + 2 * pad;
    Magick::Image block(Magick::Geometry(std::size_t(std::max(side, 1)), std::size_t(std::max(side, 1))),
                        Magick::Color("white"));
    block.quiet(true);
    const unsigned colorSpace = sheet >= 0 && unsigned(sheet) < chart.SheetCount && chart.Sheets
        ? FirstColorSpace(chart.Sheets[sheet]) : 0u;
    if (colorSpace == 1 || colorSpace == 2) {
        // RGB pages keep the library's sRGB: its "RGB" is linear light and would shift every grey.
        for (Magick::Image* image : { &qr, &block }) {
            image->depth(bits);
            if (colorSpace == 2)
                image->colorSpace(Magick::CMYKColorspace);
        }
    }
    block.composite(qr, (side - int(qr.columns())) / 2, (side - int(qr.rows())) / 2, Magick::OverCompositeOp);
    out = block;
    return 0;
}

int COutputImage::GetBarcodePad() const
{
    const int margin = ConvertUnitDataFromPixel(UNIT_MM, m_model->GetBarcodeImageMargin(), PAGE_DPI);
    return Pixels(BARCODE_WHITE_FRAME - margin);
}

int COutputImage::GetBarcodeBlockSide(const tChartDefinitionDataSheets& chart, int sheet) const
{
    if (chart.Barcode != 1 || !chart.Sheets || sheet < 0 || unsigned(sheet) >= chart.SheetCount)
        return 0;
    int code = m_model->GetBarcodeSize(CreateBarcodeData(chart, sheet));
    if (code <= 0) {
        // No size listed for the payload: the square the designer stored is the best known.
        const auto& stored = chart.Sheets[sheet].BarcodeCoordinate;
        code = std::max(Pixels(stored.Width), Pixels(stored.Height));
    }
    return std::max(code, 0) + 2 * GetBarcodePad();
}

bool COutputImage::IsBarcodeOnPage(const tChartDefinitionDataSheets& chart) const
{
    if (chart.Barcode != 1 || !chart.Sheets)
        return true;
    for (unsigned i = 0; i < chart.SheetCount; ++i) {
        const std::int64_t side = GetBarcodeBlockSide(chart, int(i));
        if (!BarcodeBlockFits(chart.Sheets[i], side, side))
            return false;
    }
    return true;
}

QRect COutputImage::GetBarcodeBlock(const tChartDefinitionDataSheets& chart, int sheet) const
{
    const int side = GetBarcodeBlockSide(chart, sheet);
    if (side <= 0)
        return QRect();
    return QRect(BarcodeLeft(chart.Sheets[sheet]), BarcodeTop(chart.Sheets[sheet]), side, side);
}

bool COutputImage::IsBarcodeOverPatch(const tChartDefinitionDataSheets& chart) const
{
    if (chart.Barcode != 1 || !chart.Sheets)
        return false;
    for (unsigned i = 0; i < chart.SheetCount; ++i) {
        if (BlockCoversPatch(chart.Sheets[i], GetBarcodeBlock(chart, int(i))))
            return true;
    }
    return false;
}

FuncRetCode COutputImage::OutputPage(const QString& pagePath, const tChartDefinitionData& sheet,
                                     Magick::Image& qrBlock, unsigned bits)
{
    const unsigned colorSpace = FirstColorSpace(sheet);
    const FuncRetCode failure = colorSpace == 2 ? ErrorCMYKPage : colorSpace == 1 ? ErrorRGBPage : ErrorMultiColorPage;
    m_pageError.clear();
    // Written under a temporary name beside the page's own; the file takes
    // the page's name only when every write, the flush and the close held.
    // An exception of the image library drops the temporary with `file`.
    CDurableFile file;
    if (!file.Open(pagePath)) {
        m_pageError = file.ErrorString();
        return failure;
    }
    bool written = false;
    if (colorSpace == 2)
        written = OutputCMYK(file, sheet, qrBlock, bits);
    else if (colorSpace == 1)
        written = OutputRGB(file, sheet, qrBlock, bits);
    else
        written = OutputMultiColor(file, sheet, qrBlock, bits);
    if (!written)
        file.SetFailed(QCoreApplication::translate("QObject", "the page image could not be made"));
    if (file.Commit())
        return 0;
    m_pageError = file.ErrorString();
    return failure;
}

bool COutputImage::OutputRGB(CDurableFile& file, const tChartDefinitionData& sheet, const Magick::Image& qrBlock,
                             unsigned bits)
{
    return WriteMagickPage(file, sheet, qrBlock, bits, false);
}

bool COutputImage::OutputCMYK(CDurableFile& file, const tChartDefinitionData& sheet, const Magick::Image& qrBlock,
                              unsigned bits)
{
    return WriteMagickPage(file, sheet, qrBlock, bits, true);
}

bool COutputImage::OutputMultiColor(CDurableFile& file, const tChartDefinitionData& sheet,
                                    Magick::Image& qrBlock, unsigned bits)
{
    const unsigned colorSpace = FirstColorSpace(sheet);
    if (colorSpace < 3 || colorSpace > 6)
        return false;
    const unsigned channels = colorSpace + 2;
    PageRaster raster;
    raster.Data = CreateRasterImage(sheet, bits);
    if (!raster.Data)
        return false;
    RasterPtr owner(raster.Data, &DelteRasterImage);
    raster.Width = Pixels(sheet.Width);
    raster.Height = Pixels(sheet.Height);
    raster.Channels = channels;
    raster.Bits = bits;
    if (qrBlock.isValid())
        PaintBarcode(raster, qrBlock, BarcodeLeft(sheet), BarcodeTop(sheet));

    // Through a descriptor of its own on the temporary file: the library
    // closes it, the file's own descriptor stays for the commit.
    const int fd = ::dup(file.Descriptor());
    if (fd < 0)
        return false;
    TIFF* tiff = TIFFFdOpen(fd, "page.tiff", "w");
    if (!tiff) {
        ::close(fd);
        return false;
    }
    const QByteArray resources = CreatePhotoshopImageResource(sheet);
    const std::vector<std::uint16_t> extra(channels - 4, EXTRASAMPLE_UNSPECIFIED);
    const bool fields = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, std::uint32_t(raster.Width))
        && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, std::uint32_t(raster.Height))
        && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits))
        && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(channels))
        && TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE)
        && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED)
        && TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB)
        && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, double(PAGE_DPI))
        && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, double(PAGE_DPI))
        && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        && TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, std::uint16_t(extra.size()), extra.data())
        && TIFFSetField(tiff, TIFFTAG_PHOTOSHOP, std::uint32_t(resources.size()), resources.constData())
        && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(1));
    bool written = fields;
    const tmsize_t rowBytes = tmsize_t(raster.RowBytes());
    for (int y = 0; written && y < raster.Height; ++y)
        written = TIFFWriteEncodedStrip(tiff, std::uint32_t(y), raster.Data + std::size_t(y) * raster.RowBytes(),
                                        rowBytes) == rowBytes;
    // The directory is written by the flush: a full disk there fails the page.
    written = written && TIFFFlush(tiff) == 1;
    TIFFClose(tiff);
    return written;
}

unsigned char* COutputImage::CreateRasterImage(const tChartDefinitionData& sheet, unsigned bits)
{
    const unsigned colorSpace = FirstColorSpace(sheet);
    if (colorSpace < 2 || colorSpace > 6 || (bits != 8 && bits != 16))
        return nullptr;
    PageRaster raster;
    if (!AllocateRaster(raster, sheet, colorSpace + 2, bits))
        return nullptr;
    if (!PaintPatches(raster, sheet)) {
        DelteRasterImage(raster.Data);
        return nullptr;
    }
    return raster.Data;
}

void COutputImage::DelteRasterImage(void* raster)
{
    std::free(raster);
}

QByteArray COutputImage::CreatePhotoshopImageResource(const tChartDefinitionData& sheet)
{
    const unsigned channels = FirstColorSpace(sheet) + 2;
    const QList<tSetting::Channel>& inks = m_model->GetSetting().Channels;
    QByteArray names;
    QByteArray unicode;
    QByteArray display;
    for (int i = 4; i < int(channels) && i < inks.size(); ++i) {
        const tSetting::Channel& ink = inks[i];
        const QByteArray local = ink.Name.toLocal8Bit();
        names.append(char((local.size() + 1) % 256));
        names.append(local);
        names.append('\0');
        AppendToBigEndian(unicode, int(ink.Name.size() + 1));
        for (const QChar c : ink.Name)
            AppendToBigEndian(unicode, short(c.unicode()));
        AppendToBigEndian(unicode, short(0));
        AppendToBigEndian(display, short(7));
        AppendToBigEndian(display, short(ink.L));
        AppendToBigEndian(display, short(ink.A));
        AppendToBigEndian(display, short(ink.B));
        AppendToBigEndian(display, short(0));
        AppendToBigEndian(display, short(0));
        display.append('\2');
        display.append('\0');
    }
    QByteArray out;
    auto block = [&out](short id, const QByteArray& data, bool pad) {
        out.append("8BIM", 4);
        AppendToBigEndian(out, id);
        out.append('\0');
        out.append('\0');
        AppendToBigEndian(out, int(data.size()));
        out.append(data);
        if (pad && (data.size() % 2) != 0)
            out.append('\0');
    };
    block(1006, names, true);
    block(1045, unicode, false);
    block(1007, display, false);
    return out;
}

int COutputImage::GetPatchLeft(const tChartDefinitionData::tAreaCoordinate& area, int column)
{
    return Pixels(std::int64_t(area.LeftTopX) + std::int64_t(column) * area.PatchWidthGap);
}

int COutputImage::GetPatchTop(const tChartDefinitionData::tAreaCoordinate& area, int row)
{
    return Pixels(std::int64_t(area.LeftTopY) + std::int64_t(row) * area.PatchHeightGap);
}

// The far edges come from the patch's own absolute end, not from its start plus a rounded size: the
// roundings would add up and leave white seams between patches meant to touch.
int COutputImage::GetPatchRight(const tChartDefinitionData::tAreaCoordinate& area, int column)
{
    return Pixels(std::int64_t(area.LeftTopX) + std::int64_t(column) * area.PatchWidthGap + area.PatchWidth);
}

int COutputImage::GetPatchBottom(const tChartDefinitionData::tAreaCoordinate& area, int row)
{
    return Pixels(std::int64_t(area.LeftTopY) + std::int64_t(row) * area.PatchHeightGap + area.PatchHeight);
}

int COutputImage::GetPatchWidth(const tChartDefinitionData::tAreaCoordinate& area)
{
    return Pixels(area.PatchWidth);
}

int COutputImage::GetPatchHeight(const tChartDefinitionData::tAreaCoordinate& area)
{
    return Pixels(area.PatchHeight);
}

bool COutputImage::GetPatchColor(unsigned& colorSpace, float* values, int area, int row, int column,
                                 const tChartDefinitionData::PatchColor* patches, unsigned count)
{
    for (unsigned i = 0; patches && i < count; ++i) {
        const auto& patch = patches[i];
        if (patch.Area == area && patch.Row == row && patch.Column == column) {
            colorSpace = unsigned(patch.ColorSpace);
            std::copy(patch.ColorValue, patch.ColorValue + PATCH_COLOR_VALUE_MAX, values);
            return true;
        }
    }
    return false;
}

void COutputImage::AppendToBigEndian(QByteArray& data, short value)
{
    const auto v = static_cast<std::uint16_t>(value);
    data.append(char(v >> 8));
    data.append(char(v & 0xFF));
}

void COutputImage::AppendToBigEndian(QByteArray& data, int value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8)
        data.append(char((v >> shift) & 0xFF));
}
