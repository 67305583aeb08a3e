#include "CVR8Page.h"

#include "CVR8BarcodeWriter.h"
#include "CVR8GridFinder.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <ZXing/ReadBarcode.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

const uint64_t kMaxPixels = uint64_t(VR8_IMAGE_MAX_WIDTH) * 2 * (VR8_IMAGE_MAX_HEIGHT + 1000);
const unsigned kPaperMargin = 12 * 257; // below the paper's own level (of 65535), still bare paper
const unsigned kPaperTint = 3 * 655;    // tints below 3 % count as bare paper
const double kUniformLimit = 6.0;       // largest standard deviation (of 255) inside a recognised patch
// Two printed pixels side by side belong to different patches when a channel differs by more than this
// (of 65535): 2 % of a tint, or 16 levels of an RGB channel, well above a scan's noise between
// neighbouring pixels and below the step between the patches of a tint ramp.
const unsigned kInkBoundary = 2 * 655;
const unsigned kRgbBoundary = 16 * 257;

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

void QuietTiff(const char*, const char*, va_list) {}

// The display information of the extra inks in a Photoshop image-resource block: L*a*b* x 100 each.
std::vector<std::array<float, 3>> ExtraInkLabs(const uint8_t* data, uint32_t size)
{
    std::vector<std::array<float, 3>> labs;
    auto be16 = [](const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); };
    auto be32 = [](const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; };
    uint32_t at = 0;
    while (at + 12 <= size && std::memcmp(data + at, "8BIM", 4) == 0) {
        const uint16_t id = be16(data + at + 4);
        uint32_t name = 1u + data[at + 6];
        name += name & 1u;
        const uint32_t lengthAt = at + 6 + name;
        if (lengthAt + 4 > size)
            break;
        const uint32_t length = be32(data + lengthAt);
        const uint32_t body = lengthAt + 4;
        if (length > size - body)
            break;
        if (id == 1007) {
            for (uint32_t k = 0; k + 14 <= length; k += 14) {
                const uint8_t* p = data + body + k;
                if (be16(p) != 7)
                    labs.push_back({50.0f, 0.0f, 0.0f});
                else
                    labs.push_back({int16_t(be16(p + 2)) / 100.0f, int16_t(be16(p + 4)) / 100.0f,
                                    int16_t(be16(p + 6)) / 100.0f});
            }
        }
        at = body + length + (length & 1u);
    }
    return labs;
}

// The resolution an image file states, in dots per inch, 0 when it states none: a PNG's pHYs chunk in
// pixels per metre, a JPEG's JFIF density in dots per inch or centimetre, a BMP's pixels per metre, a
// TIFF's resolution tag.  Only the file's header is read.  Qt's readers give a file that says nothing the
// screen's 96 dpi, which is no statement about the page.
double StatedDpi(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    const qint64 size = file.size();
    const QByteArray head = file.read(16);
    auto be16 = [](const char* p) { return unsigned(uint8_t(p[0])) << 8 | uint8_t(p[1]); };
    auto be32 = [](const char* p) {
        return uint32_t(uint8_t(p[0])) << 24 | uint32_t(uint8_t(p[1])) << 16 | uint32_t(uint8_t(p[2])) << 8
               | uint8_t(p[3]);
    };
    if (head.startsWith("\x89PNG\r\n\x1a\n")) {
        // The chunks before the image data: length, type, data, check sum.
        qint64 at = 8;
        while (at + 12 <= size && file.seek(at)) {
            const QByteArray chunk = file.read(8);
            if (chunk.size() < 8)
                return 0.0;
            const qint64 length = be32(chunk.constData());
            const QByteArray type = chunk.mid(4, 4);
            if (length > size - at - 12 || type == "IDAT" || type == "IEND")
                return 0.0;
            if (type == "pHYs") {
                const QByteArray data = file.read(9);
                if (length != 9 || data.size() != 9 || data[8] != 1)
                    return 0.0;
                return be32(data.constData()) * 0.0254;
            }
            at += 12 + length;
        }
        return 0.0;
    }
    if (head.startsWith("\xff\xd8")) {
        // The segments before the scan: marker, length (counting itself), data.
        qint64 at = 2;
        while (at + 4 <= size && file.seek(at)) {
            const QByteArray segment = file.read(4);
            if (segment.size() < 4 || uint8_t(segment[0]) != 0xff)
                return 0.0;
            const uint8_t marker = uint8_t(segment[1]);
            const unsigned length = be16(segment.constData() + 2);
            if (marker == 0xda || marker == 0xd9 || length < 2 || length > size - at - 2)
                return 0.0;
            if (marker == 0xe0 && length >= 16) {
                const QByteArray app = file.read(14);
                if (app.size() == 14 && app.startsWith(QByteArray("JFIF\0", 5))) {
                    const unsigned density = be16(app.constData() + 8);
                    if (app[7] == 1)
                        return density;
                    return app[7] == 2 ? density * 2.54 : 0.0;
                }
            }
            at += 2 + length;
        }
        return 0.0;
    }
    if (head.startsWith("BM") && head.size() >= 16) {
        // A Windows bitmap header (40 bytes or more) carries its pixels per metre at byte 38.
        const uint32_t header = uint8_t(head[14]) | uint32_t(uint8_t(head[15])) << 8;
        if (header < 40 || !file.seek(38))
            return 0.0;
        const QByteArray x = file.read(4);
        if (x.size() < 4)
            return 0.0;
        const uint32_t perMetre = uint8_t(x[0]) | uint32_t(uint8_t(x[1])) << 8 | uint32_t(uint8_t(x[2])) << 16
                                  | uint32_t(uint8_t(x[3])) << 24;
        return perMetre > 0 && perMetre < 0x80000000u ? perMetre * 0.0254 : 0.0;
    }
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))) {
        file.close();
        TIFFSetWarningHandler(QuietTiff);
        TIFFSetErrorHandler(QuietTiff);
        std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
        float resolution = 0.0f;
        uint16_t unit = RESUNIT_INCH;
        if (!tiff || !TIFFGetField(tiff.get(), TIFFTAG_XRESOLUTION, &resolution) || !(resolution > 0.0f))
            return 0.0;
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        return unit == RESUNIT_CENTIMETER ? resolution * 2.54 : (unit == RESUNIT_INCH ? resolution : 0.0);
    }
    return 0.0;
}

// The one rule of every page kind: a page counts at the resolution its file states, and at 300 dpi when
// it states none, states one no printed page has, or states 72 dpi (what writers put in when they know
// nothing).
double PageDpi(double stated)
{
    if (!(stated >= 50.0 && stated <= 2400.0) || std::fabs(stated - 72.0) < 0.5)
        return 300.0;
    return stated;
}

} // namespace

int CVR8Page::WidthUnits() const
{
    return int(std::lround(m_width / PixelsPerUnit()));
}

int CVR8Page::HeightUnits() const
{
    return int(std::lround(m_height / PixelsPerUnit()));
}

bool CVR8Page::Load(const QString& path, QString* reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("the file cannot be read (%1)").arg(file.errorString());
        return false;
    }
    if (file.size() == 0) {
        *reason = QStringLiteral("the file is empty");
        return false;
    }
    file.close();
    bool tryOther = true;
    const QString lower = path.toLower();
    bool loaded = false;
    if (lower.endsWith(".tif") || lower.endsWith(".tiff"))
        loaded = LoadTiff(path, reason, &tryOther);
    if (!loaded && tryOther)
        loaded = LoadQImage(path, reason);
    if (!loaded)
        return false;
    if (m_oversize)
        return true; // fed as it is, to be refused by its size; nothing on it is looked at
    MakeGrey();
    ReadBarcode();
    MakeInk();
    m_blank = !m_barcodeRead && std::none_of(m_ink.begin(), m_ink.end(), [](uint8_t ink) { return ink != 0; });
    return true;
}

bool CVR8Page::LoadTiff(const QString& path, QString* reason, bool* tryOther)
{
    TIFFSetWarningHandler(QuietTiff);
    TIFFSetErrorHandler(QuietTiff);
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(QFile::encodeName(path).constData(), "r"));
    if (!tiff) {
        *reason = QStringLiteral("not a readable TIFF file");
        *tryOther = false;
        return false;
    }
    uint32_t width = 0, height = 0;
    uint16_t spp = 1, bps = 8, photometric = PHOTOMETRIC_RGB, planar = PLANARCONFIG_CONTIG,
             format = SAMPLEFORMAT_UINT;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLEFORMAT, &format);
    if (!TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = PHOTOMETRIC_MINISBLACK;
    // The declared size first, whatever the kind of image: a small file may declare one of gigabytes.
    m_dpi = PageDpi(StatedDpi(path));
    if (width > 0 && height > 0 && TakeOversize(width, height)) {
        *tryOther = false;
        return true;
    }
    const bool separated = photometric == PHOTOMETRIC_SEPARATED && spp >= 4 && spp <= 8;
    const bool rgb = photometric == PHOTOMETRIC_RGB && spp >= 3;
    if (!(separated || rgb) || planar != PLANARCONFIG_CONTIG || (bps != 8 && bps != 16)
        || format != SAMPLEFORMAT_UINT)
        return false; // grey, palette and other kinds go through the general reader
    *tryOther = false;
    if (width == 0 || height == 0) {
        *reason = QStringLiteral("the image is empty");
        return false;
    }
    if (uint64_t(width) * height > kMaxPixels) {
        *reason = QStringLiteral("the image is larger than a sheet");
        return false;
    }
    m_width = width;
    m_height = height;
    m_kind = separated ? Kind::Inks : Kind::Rgb;
    m_channels = separated ? spp : 3;
    m_pixels.assign(size_t(width) * height * m_channels, 0);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tiff.get())));
    if (line.size() < size_t(width) * spp * (bps / 8)) {
        *reason = QStringLiteral("damaged TIFF file");
        return false;
    }
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.get(), line.data(), y, 0) < 0) {
            *reason = QStringLiteral("damaged TIFF file");
            return false;
        }
        // Plain pointers: the page has millions of samples, and every build should read it quickly.
        uint16_t* out = m_pixels.data() + size_t(y) * width * m_channels;
        const uint8_t* in = line.data();
        const unsigned channels = m_channels;
        if (bps == 8) {
            for (uint32_t x = 0; x < width; ++x, in += spp, out += channels)
                for (unsigned c = 0; c < channels; ++c)
                    out[c] = uint16_t(in[c] * 257u);
        } else {
            for (uint32_t x = 0; x < width; ++x, in += 2 * spp, out += channels)
                std::memcpy(out, in, 2 * size_t(channels));
        }
    }
    if (separated && spp > 4) {
        uint32_t size = 0;
        void* data = nullptr;
        std::vector<std::array<float, 3>> labs;
        if (TIFFGetField(tiff.get(), TIFFTAG_PHOTOSHOP, &size, &data) && data)
            labs = ExtraInkLabs(static_cast<const uint8_t*>(data), size);
        for (unsigned k = 4; k < spp; ++k) {
            // An ink the file does not describe prints as a middle grey.
            const std::array<float, 3> lab = k - 4 < labs.size() ? labs[k - 4] : std::array<float, 3>{50.0f, 0.0f, 0.0f};
            m_extraInks.push_back(CVR8PrintingModel::SpotInkDensity(lab.data()));
        }
    }
    return true;
}

bool CVR8Page::TakeOversize(unsigned width, unsigned height)
{
    // The size the file declares, as the camera would see it at 300 dpi: a page wider or longer than the
    // instrument takes is fed undecoded and refused by the instrument with the event that says so.
    const double scale = 300.0 / m_dpi;
    const double greyWidth = std::max(1.0, std::round(width * scale));
    const double greyHeight = std::max(1.0, std::round(height * scale));
    if (greyWidth <= VR8_IMAGE_MAX_WIDTH && greyHeight <= VR8_IMAGE_MAX_HEIGHT)
        return false;
    m_oversize = true;
    m_width = width;
    m_height = height;
    m_greyWidth = unsigned(std::min(greyWidth, 4294967295.0));
    m_greyHeight = unsigned(std::min(greyHeight, 4294967295.0));
    return true;
}

bool CVR8Page::LoadQImage(const QString& path, QString* reason)
{
    // The declared size first: a small file may declare an image of gigabytes.
    QImageReader reader(path);
    if (!reader.canRead()) {
        *reason = QStringLiteral("not an image file");
        return false;
    }
    const QSize declared = reader.size();
    m_dpi = PageDpi(StatedDpi(path));
    if (declared.isValid()) {
        if (declared.isEmpty()) {
            *reason = QStringLiteral("the image is empty");
            return false;
        }
        if (TakeOversize(unsigned(declared.width()), unsigned(declared.height())))
            return true;
        if (uint64_t(declared.width()) * uint64_t(declared.height()) > kMaxPixels) {
            *reason = QStringLiteral("the image is larger than a sheet");
            return false;
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        *reason = QStringLiteral("not an image file");
        return false;
    }
    if (TakeOversize(unsigned(image.width()), unsigned(image.height())))
        return true;
    if (uint64_t(image.width()) * image.height() > kMaxPixels) {
        *reason = QStringLiteral("the image is larger than a sheet");
        return false;
    }
    image = image.convertToFormat(QImage::Format_RGB888);
    m_kind = Kind::Rgb;
    m_channels = 3;
    m_width = unsigned(image.width());
    m_height = unsigned(image.height());
    m_pixels.assign(size_t(m_width) * m_height * 3, 0);
    for (unsigned y = 0; y < m_height; ++y) {
        const uchar* line = image.constScanLine(int(y));
        for (unsigned i = 0; i < m_width * 3; ++i)
            m_pixels[size_t(y) * m_width * 3 + i] = uint16_t(line[i] * 257u);
    }
    return true;
}

void CVR8Page::MakeGrey()
{
    // The camera sees the page at 300 dpi; a simple luminance of the printed colour is enough for it.
    const double scale = 300.0 / m_dpi;
    m_greyWidth = std::max(1u, unsigned(std::lround(m_width * scale)));
    m_greyHeight = std::max(1u, unsigned(std::lround(m_height * scale)));
    m_grey = QByteArray(int(m_greyWidth * m_greyHeight), char(255));
    std::vector<size_t> pageX(m_greyWidth);
    for (unsigned gx = 0; gx < m_greyWidth; ++gx)
        pageX[gx] = size_t(std::min(m_width - 1, unsigned(gx / scale))) * m_channels;
    char* grey = m_grey.data();
    for (unsigned gy = 0; gy < m_greyHeight; ++gy) {
        const unsigned y = std::min(m_height - 1, unsigned(gy / scale));
        const uint16_t* line = m_pixels.data() + size_t(y) * m_width * m_channels;
        char* out = grey + size_t(gy) * m_greyWidth;
        for (unsigned gx = 0; gx < m_greyWidth; ++gx) {
            const uint16_t* p = line + pageX[gx];
            double v;
            if (m_kind == Kind::Rgb) {
                v = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 65535.0;
            } else {
                double ink = 0.30 * p[0] + 0.59 * p[1] + 0.11 * p[2] + p[3];
                for (unsigned c = 4; c < m_channels; ++c)
                    ink += 0.5 * p[c];
                v = 1.0 - std::min(1.0, ink / 65535.0);
            }
            out[gx] = char(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        }
    }
}

void CVR8Page::ReadBarcode()
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryRotate(true);
    const ZXing::ImageView view(reinterpret_cast<const uint8_t*>(m_grey.constData()), int(m_greyWidth),
                                int(m_greyHeight), ZXing::ImageFormat::Lum);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return;
    const ZXing::ByteArray& bytes = result.bytes();
    tVR8_BarcodeData payload{};
    if (!CVR8BarcodeWriter::ParseTextForm(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
                                          payload))
        return; // a QR code, but not a chart's
    m_barcodeRead = true;
    m_payload = payload;
    const double toPage = m_dpi / 300.0;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const auto& p : result.position()) {
        left = std::min(left, int(p.x * toPage));
        right = std::max(right, int(p.x * toPage));
        top = std::min(top, int(p.y * toPage));
        bottom = std::max(bottom, int(p.y * toPage));
    }
    // The finder corners lie inside the symbol's edge; the quiet zone and the printed block around it
    // are kept clear of patches, so a margin of a fifth of the symbol covers the block.
    const int margin = std::max(right - left, bottom - top) / 5 + 2;
    m_qrLeft = std::max(0, left - margin);
    m_qrTop = std::max(0, top - margin);
    m_qrRight = std::min(int(m_width) - 1, right + margin);
    m_qrBottom = std::min(int(m_height) - 1, bottom + margin);
    // A page that lay upside down or on its side is turned the way the chart lays it out.
    const int degrees = (result.orientation() % 360 + 360) % 360;
    const int quarters = (degrees + 45) / 90 % 4; // the symbol's clockwise quarter turns
    if (quarters)
        Turn(4 - quarters);
}

void CVR8Page::Turn(int quarters)
{
    m_turned = true;
    if (quarters == 1 || quarters == 3) {
        TurnQuarter(quarters == 1);
        return;
    }
    // Upside down.
    const size_t pixels = size_t(m_width) * m_height;
    uint16_t* px = m_pixels.data();
    const unsigned channels = m_channels;
    for (size_t i = 0, j = pixels - 1; i < j; ++i, --j)
        std::swap_ranges(px + i * channels, px + (i + 1) * channels, px + j * channels);
    std::reverse(m_grey.begin(), m_grey.end());
    const int left = int(m_width) - 1 - m_qrRight, right = int(m_width) - 1 - m_qrLeft;
    const int top = int(m_height) - 1 - m_qrBottom, bottom = int(m_height) - 1 - m_qrTop;
    m_qrLeft = left;
    m_qrRight = right;
    m_qrTop = top;
    m_qrBottom = bottom;
}

void CVR8Page::TurnQuarter(bool clockwise)
{
    // Clockwise a pixel (x, y) goes to (height - 1 - y, x), counter-clockwise to (y, width - 1 - x).
    auto place = [clockwise](unsigned x, unsigned y, unsigned w, unsigned h) {
        return clockwise ? std::make_pair(h - 1 - y, x) : std::make_pair(y, w - 1 - x);
    };
    std::vector<uint16_t> pixels(m_pixels.size());
    for (unsigned y = 0; y < m_height; ++y)
        for (unsigned x = 0; x < m_width; ++x) {
            const auto [nx, ny] = place(x, y, m_width, m_height);
            std::copy_n(&m_pixels[(size_t(y) * m_width + x) * m_channels], m_channels,
                        &pixels[(size_t(ny) * m_height + nx) * m_channels]);
        }
    m_pixels.swap(pixels);
    QByteArray grey(m_grey.size(), char(255));
    char* to = grey.data();
    const char* from = m_grey.constData();
    for (unsigned y = 0; y < m_greyHeight; ++y)
        for (unsigned x = 0; x < m_greyWidth; ++x) {
            const auto [nx, ny] = place(x, y, m_greyWidth, m_greyHeight);
            to[size_t(ny) * m_greyHeight + nx] = from[size_t(y) * m_greyWidth + x];
        }
    m_grey = grey;
    const auto [x0, y0] = place(unsigned(m_qrLeft), unsigned(m_qrTop), m_width, m_height);
    const auto [x1, y1] = place(unsigned(m_qrRight), unsigned(m_qrBottom), m_width, m_height);
    m_qrLeft = int(std::min(x0, x1));
    m_qrRight = int(std::max(x0, x1));
    m_qrTop = int(std::min(y0, y1));
    m_qrBottom = int(std::max(y0, y1));
    std::swap(m_width, m_height);
    std::swap(m_greyWidth, m_greyHeight);
}

bool CVR8Page::Sample(int x, int y, int side, float* values) const
{
    const double k = PixelsPerUnit();
    const int half = std::max(0, int(side * k / 2.0));
    const int cx = int(std::floor(x * k)), cy = int(std::floor(y * k));
    if (cx < 0 || cy < 0 || cx >= int(m_width) || cy >= int(m_height))
        return false;
    const int x0 = std::max(0, cx - half), x1 = std::min(int(m_width) - 1, cx + half);
    const int y0 = std::max(0, cy - half), y1 = std::min(int(m_height) - 1, cy + half);
    std::vector<double> sum(m_channels, 0.0);
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px)
            for (unsigned c = 0; c < m_channels; ++c)
                sum[c] += m_pixels[(size_t(py) * m_width + px) * m_channels + c];
    const double n = double(x1 - x0 + 1) * (y1 - y0 + 1);
    const double full = m_kind == Kind::Rgb ? 255.0 : 100.0;
    for (unsigned c = 0; c < m_channels; ++c)
        values[c] = float(sum[c] / n / 65535.0 * full);
    return true;
}

bool CVR8Page::Measure(int x, int y, int side, CVR8PrintingModel::tBlock& block) const
{
    float values[8] = {};
    if (!Sample(x, y, side, values))
        return false;
    block = m_kind == Kind::Rgb ? CVR8PrintingModel::PrintRgb(values)
                                : CVR8PrintingModel::PrintInks(values, m_channels, m_extraInks);
    return true;
}

void CVR8Page::MakeInk()
{
    // What the camera tells from bare paper, at its 300 dpi.  The paper of an RGB page is its brightest
    // common level: the level that the brightest 2 % of the pixels reach, per channel (a scan's paper is
    // seldom pure white), less a margin for the scan's noise.
    if (m_kind == Kind::Rgb) {
        const size_t pixels = size_t(m_width) * m_height;
        const size_t step = std::max<size_t>(1, pixels / 500000);
        for (unsigned c = 0; c < 3; ++c) {
            std::vector<size_t> histogram(256, 0);
            size_t counted = 0;
            for (size_t i = 0; i < pixels; i += step, ++counted)
                ++histogram[m_pixels[i * m_channels + c] >> 8];
            size_t brightest = 0;
            int level = 255;
            while (level > 0 && (brightest += histogram[size_t(level)]) < counted / 50)
                --level;
            const unsigned paper = unsigned(level) * 257u;
            m_paperRgb[c] = paper > kPaperMargin ? paper - kPaperMargin : 0u;
        }
    }
    const double scale = 300.0 / m_dpi;
    std::vector<unsigned> pageX(m_greyWidth);
    for (unsigned gx = 0; gx < m_greyWidth; ++gx)
        pageX[gx] = std::min(m_width - 1, unsigned(gx / scale));
    m_ink.assign(size_t(m_greyWidth) * m_greyHeight, 0);
    // Bare paper: an RGB pixel at the paper's level or above in every channel, an ink pixel with every
    // ink below the tint limit; the QR block is not a patch either.
    const bool rgb = m_kind == Kind::Rgb;
    const unsigned channels = m_channels;
    const unsigned paper[3] = {m_paperRgb[0], m_paperRgb[1], m_paperRgb[2]};
    for (unsigned gy = 0; gy < m_greyHeight; ++gy) {
        const unsigned y = std::min(m_height - 1, unsigned(gy / scale));
        const bool qrRow = int(y) >= m_qrTop && int(y) <= m_qrBottom;
        const uint16_t* line = m_pixels.data() + size_t(y) * m_width * channels;
        uint8_t* row = m_ink.data() + size_t(gy) * m_greyWidth;
        for (unsigned gx = 0; gx < m_greyWidth; ++gx) {
            const unsigned x = pageX[gx];
            if (qrRow && int(x) >= m_qrLeft && int(x) <= m_qrRight)
                continue; // 0: paper
            const uint16_t* p = line + size_t(x) * channels;
            bool bare = true;
            if (rgb) {
                bare = p[0] >= paper[0] && p[1] >= paper[1] && p[2] >= paper[2];
            } else {
                for (unsigned c = 0; c < channels && bare; ++c)
                    bare = p[c] < kPaperTint;
            }
            row[gx] = bare ? 0 : 1;
        }
    }
}

bool CVR8Page::EvenColour(int left, int top, int right, int bottom) const
{
    const double toPage = m_dpi / 300.0;
    const int w = right - left, h = bottom - top;
    const int x0 = int((left + w / 4) * toPage), x1 = int((left + 3 * w / 4) * toPage);
    const int y0 = int((top + h / 4) * toPage), y1 = int((top + 3 * h / 4) * toPage);
    if (x0 < 0 || y0 < 0 || x1 > int(m_width) || y1 > int(m_height) || x1 <= x0 || y1 <= y0)
        return false;
    const int step = std::max(1, int(toPage)); // about one sample per camera pixel
    for (unsigned ch = 0; ch < m_channels; ++ch) {
        double sum = 0.0, squares = 0.0, n = 0.0;
        for (int y = y0; y < y1; y += step)
            for (int x = x0; x < x1; x += step) {
                const double v = m_pixels[(size_t(y) * m_width + size_t(x)) * m_channels + ch] / 257.0;
                sum += v;
                squares += v * v;
                n += 1.0;
            }
        const double mean = sum / n;
        if (std::sqrt(std::max(0.0, squares / n - mean * mean)) > kUniformLimit)
            return false;
    }
    return true;
}

namespace {

using VR8Camera::Units;

// A page's colours as the camera sees them, for telling patches apart by colour.
struct tPageView {
    const uint8_t* Ink; // the ink mask
    unsigned Width, Height;
    const uint16_t* const* Row; // per camera row, the page's row of pixels
    const size_t* X;            // per camera column, the offset of its pixel in a page row
    unsigned Limit;             // two pixels differ when a channel differs by more than this
};

// Clears in `ink` the boundaries between printed pixels of different colours.  The later pixel of two
// side by side or one above the other goes when they differ, and so does a pixel in the middle of a soft
// step (a drawing's smoothed edge, a scan's blur), whose neighbours on either side differ while it
// differs from neither.  The blobs are joined across corners too, so a pixel that still touches one of
// another colour across a corner above it goes as well, unless the two are joined through a pixel kept
// beside them anyway.  A patch lying on a card of another colour is so parted from it all round (at its
// last pixel the card touches it only across the corner), and still loses only its first row and column.
template <class Channels>
void ClearBoundaries(const tPageView& page, Channels channels, uint8_t* ink)
{
    const unsigned width = page.Width, height = page.Height, limit = page.Limit;
    const uint8_t* const mask = page.Ink;
    auto pixel = [&page](unsigned gx, unsigned gy) { return page.Row[gy] + page.X[gx]; };
    auto differ = [channels, limit](const uint16_t* a, const uint16_t* b) {
        for (unsigned c = 0; c < unsigned(channels); ++c)
            if (unsigned(std::abs(int(a[c]) - int(b[c]))) > limit)
                return true;
        return false;
    };
    auto between = [&differ](const uint16_t* here, const uint16_t* a, const uint16_t* b) {
        return differ(a, b) && !differ(here, a) && !differ(here, b);
    };
    const size_t up = width;
    for (unsigned gy = 0; gy < height; ++gy)
        for (unsigned gx = 0; gx < width; ++gx) {
            const size_t at = size_t(gy) * width + gx;
            if (!mask[at])
                continue;
            const uint16_t* here = pixel(gx, gy);
            const bool left = gx > 0 && mask[at - 1], right = gx + 1 < width && mask[at + 1];
            const bool above = gy > 0 && mask[at - up], below = gy + 1 < height && mask[at + up];
            if ((left && differ(here, pixel(gx - 1, gy))) || (above && differ(here, pixel(gx, gy - 1)))
                || (left && right && between(here, pixel(gx - 1, gy), pixel(gx + 1, gy)))
                || (above && below && between(here, pixel(gx, gy - 1), pixel(gx, gy + 1)))) {
                ink[at] = 0;
                continue;
            }
            if (gy == 0 || ink[at - up])
                continue; // joined to the row above through the pixel kept above it
            // Touching a kept pixel only across a corner: of another colour, or with a soft step across
            // the two (this pixel or that one in its middle).
            auto across = [&](unsigned cx, unsigned ox, unsigned bx) {
                if (!ink[size_t(gy - 1) * width + cx])
                    return false;
                const uint16_t* corner = pixel(cx, gy - 1);
                return differ(here, corner)
                    || (ox < width && gy + 1 < height && mask[size_t(gy + 1) * width + ox]
                        && between(here, corner, pixel(ox, gy + 1)))
                    || (bx < width && gy >= 2 && mask[size_t(gy - 2) * width + bx]
                        && between(corner, here, pixel(bx, gy - 2)));
            };
            if ((gx > 0 && !ink[at - 1] && across(gx - 1, gx + 1, gx - 2))
                || (gx + 1 < width && across(gx + 1, gx - 1, gx + 2)))
                ink[at] = 0;
        }
}

// Grows a grid to rows x columns (blank cells to the right and below) when it fits on the mask.
bool Extend(tVR8FoundGrid& grid, int rows, int columns, int width, int height)
{
    if (grid.Rows > rows || grid.Columns > columns)
        return false;
    if (grid.Rows == rows && grid.Columns == columns)
        return true;
    if (grid.CellLeft(columns - 1) + grid.PatchWidth > width || grid.CellTop(rows - 1) + grid.PatchHeight > height)
        return false;
    std::vector<int> cells(size_t(rows) * size_t(columns), -1);
    for (int r = 0; r < grid.Rows; ++r)
        for (int c = 0; c < grid.Columns; ++c)
            cells[size_t(r) * size_t(columns) + size_t(c)] = grid.Cells[size_t(r) * size_t(grid.Columns) + size_t(c)];
    grid.Cells = std::move(cells);
    grid.Rows = rows;
    grid.Columns = columns;
    return true;
}

// The grids that make the areas: with rows and columns (Matrix) the one grid of that size, with a
// reference the grid of each of its areas and then the others; without either all of them.  Returns how
// many of the areas asked for found a grid of exactly their size.
int SelectGrids(std::vector<tVR8FoundGrid> grids, const tVR8_ChartCoordinate* reference, int rows, int columns,
                int width, int height, std::vector<tVR8FoundGrid>& chosen, std::vector<int>& patchesOf)
{
    int exact = 0;
    if (rows > 0 || columns > 0) {
        // Matrix: the grid of that size; else the fullest one that grows to it with blank cells.
        int best = -1;
        for (size_t g = 0; g < grids.size() && best < 0; ++g)
            if (grids[g].Rows == rows && grids[g].Columns == columns)
                best = int(g);
        exact = best >= 0 ? 1 : 0;
        for (size_t g = 0; g < grids.size() && !exact; ++g) {
            tVR8FoundGrid grown = grids[g];
            if (Extend(grown, rows, columns, width, height)
                && (best < 0 || grids[g].Boxes.size() > grids[size_t(best)].Boxes.size()))
                best = int(g);
        }
        if (best >= 0) {
            Extend(grids[size_t(best)], rows, columns, width, height);
            const tVR8FoundGrid& grid = grids[size_t(best)];
            // A grid of exactly that size whose last row ends early (no patch in its last cells, while the
            // row has one) is an area with a short last row: its patches end with the last one printed.
            int trailing = 0;
            while (exact && trailing < grid.Columns && grid.Cells[grid.Cells.size() - 1 - size_t(trailing)] < 0)
                ++trailing;
            patchesOf.push_back(exact && trailing > 0 && trailing < grid.Columns ? grid.Rows * grid.Columns - trailing
                                                                                   : -1);
            chosen.push_back(grid);
        }
    } else if (reference && reference->AreaCount > 0) {
        // Each area of the reference takes the grid of its size nearest to its place (the first one in
        // reading order when the reference gives no places), or one that grows to its size; grids that
        // no area takes follow in reading order.
        std::vector<bool> taken(grids.size(), false);
        const int areas = std::min(reference->AreaCount, int(VR8_MAX_AREAS));
        for (int a = 0; a < areas; ++a) {
            const tVR8_AreaLayout& want = reference->AreaLayout[a];
            const auto& place = reference->AreaCoordinate[a];
            const bool placed = place.PatchWidth > 0 && place.PatchHeight > 0;
            int best = -1;
            double bestCost = 0.0;
            for (size_t g = 0; g < grids.size(); ++g) {
                if (taken[g])
                    continue;
                tVR8FoundGrid grown = grids[g];
                const bool same = grids[g].Rows == want.RowCount && grids[g].Columns == want.ColumnCount;
                if (!same && !Extend(grown, want.RowCount, want.ColumnCount, width, height))
                    continue;
                double cost = same ? 0.0 : 1e9;
                if (placed)
                    cost += std::fabs(Units(grids[g].Left) - place.LeftTopX) + std::fabs(Units(grids[g].Top) - place.LeftTopY);
                if (best < 0 || cost < bestCost) {
                    best = int(g);
                    bestCost = cost;
                }
            }
            if (best >= 0) {
                taken[size_t(best)] = true;
                tVR8FoundGrid& grid = grids[size_t(best)];
                if (grid.Rows == want.RowCount && grid.Columns == want.ColumnCount)
                    ++exact;
                Extend(grid, want.RowCount, want.ColumnCount, width, height);
                // An area whose last row is short, as the reference says: the cells after its last
                // patch are no patches when nothing is printed there.
                const int cells = grid.Rows * grid.Columns;
                bool shortRow = want.PatchCount > cells - grid.Columns && want.PatchCount < cells;
                for (int cell = std::max(0, want.PatchCount); shortRow && cell < cells; ++cell)
                    shortRow = grid.Cells[size_t(cell)] < 0;
                patchesOf.resize(chosen.size(), -1);
                patchesOf.push_back(shortRow ? want.PatchCount : -1);
                chosen.push_back(grid);
            }
        }
        for (size_t g = 0; g < grids.size(); ++g)
            if (!taken[g])
                chosen.push_back(grids[g]);
    } else {
        chosen = std::move(grids);
    }
    patchesOf.resize(chosen.size(), -1);
    return exact;
}

size_t PrintedPatches(const std::vector<tVR8FoundGrid>& grids)
{
    size_t n = 0;
    for (const tVR8FoundGrid& grid : grids)
        n += grid.Boxes.size();
    return n;
}

} // namespace

std::vector<uint8_t> CVR8Page::ColourBoundaries() const
{
    // The ink mask with the boundaries between printed pixels of different colours cleared: patches laid
    // edge to edge, which are one printed blob to the ink mask, lie apart by a line of a pixel, as if
    // printed with a gap.
    std::vector<uint8_t> ink = m_ink;
    const double scale = 300.0 / m_dpi;
    const unsigned limit = m_kind == Kind::Rgb ? kRgbBoundary : kInkBoundary;
    // Where each camera pixel reads the page.
    std::vector<size_t> pageX(m_greyWidth);
    for (unsigned gx = 0; gx < m_greyWidth; ++gx)
        pageX[gx] = size_t(std::min(m_width - 1, unsigned(gx / scale))) * m_channels;
    std::vector<const uint16_t*> pageRow(m_greyHeight);
    for (unsigned gy = 0; gy < m_greyHeight; ++gy)
        pageRow[gy] = m_pixels.data() + size_t(std::min(m_height - 1, unsigned(gy / scale))) * m_width * m_channels;
    const tPageView page{m_ink.data(), m_greyWidth, m_greyHeight, pageRow.data(), pageX.data(), limit};
    // RGB and CMYK pages, nearly all, with their channels known to the compiler.
    if (m_channels == 3)
        ClearBoundaries(page, std::integral_constant<unsigned, 3>(), ink.data());
    else if (m_channels == 4)
        ClearBoundaries(page, std::integral_constant<unsigned, 4>(), ink.data());
    else
        ClearBoundaries(page, m_channels, ink.data());
    return ink;
}

unsigned CVR8Page::FindGrids(const tVR8_ChartCoordinate* reference, int rows, int columns,
                             tVR8_ChartCoordinate& found, unsigned& reliability) const
{
    const int width = int(m_greyWidth), height = int(m_greyHeight);
    const int minSide = VR8Camera::MinPatchPixels();
    std::vector<tVR8FoundGrid> chosen;
    std::vector<int> patchesOf; // beside chosen: the area's patches when its last row is short, else -1
    const int exact = SelectGrids(CVR8GridFinder::Find(m_ink.data(), width, height, minSide), reference, rows,
                                  columns, width, height, chosen, patchesOf);
    const int wanted = rows > 0 || columns > 0 ? 1
        : reference && reference->AreaCount > 0 ? std::min(reference->AreaCount, int(VR8_MAX_AREAS)) : -1;
    if (exact != wanted) {
        // The paper gaps alone do not give what the page should hold (patches laid edge to edge): the
        // boundaries between colours are looked at too, and taken when they give more of the areas
        // asked for, or more patches when nothing in particular is asked for.
        const std::vector<uint8_t> split = ColourBoundaries();
        std::vector<tVR8FoundGrid> byColour;
        std::vector<int> patchesByColour;
        const int exactByColour = SelectGrids(CVR8GridFinder::Find(split.data(), width, height, minSide), reference,
                                              rows, columns, width, height, byColour, patchesByColour);
        if (exactByColour > exact
            || (exactByColour == exact && PrintedPatches(byColour) > PrintedPatches(chosen))) {
            chosen = std::move(byColour);
            patchesOf = std::move(patchesByColour);
        }
    }
    patchesOf.resize(chosen.size(), -1);
    if (chosen.empty())
        return VR8_PREMEAS_DETECTION_FAILED;
    if (chosen.size() > VR8_MAX_AREAS)
        return VR8_PREMEAS_TOO_MANY_AREAS;

    found = tVR8_ChartCoordinate{};
    found.Width = WidthUnits();
    found.Height = HeightUnits();
    found.AreaCount = int(chosen.size());
    reliability = 0;
    for (size_t a = 0; a < chosen.size(); ++a) {
        const tVR8FoundGrid& grid = chosen[a];
        const int cells = patchesOf[a] >= 0 ? patchesOf[a] : grid.Rows * grid.Columns;
        found.AreaLayout[a] = tVR8_AreaLayout{grid.Rows, grid.Columns, cells};
        found.PatchCount += cells;
        found.AreaCoordinate[a] = {Units(grid.Left), Units(grid.Top), Units(grid.PatchWidth), Units(grid.PatchHeight),
                                   Units(grid.PitchX), Units(grid.PitchY)};
        if (grid.Irregular)
            reliability |= kIrregularGrid;
        // Every patch one even colour; a blank cell bare paper.
        for (int r = 0; r < grid.Rows && !(reliability & kUnevenPatch); ++r)
            for (int c = 0; c < grid.Columns && r * grid.Columns + c < cells && !(reliability & kUnevenPatch); ++c) {
                const int index = grid.Cells[size_t(r) * size_t(grid.Columns) + size_t(c)];
                if (index >= 0) {
                    const tVR8FoundGrid::Box& b = grid.Boxes[size_t(index)];
                    if (!EvenColour(b.Left, b.Top, b.Right, b.Bottom))
                        reliability |= kUnevenPatch;
                    continue;
                }
                const int x0 = std::max(0, grid.CellLeft(c)), y0 = std::max(0, grid.CellTop(r));
                const int x1 = std::min(width, x0 + int(grid.PatchWidth)), y1 = std::min(height, y0 + int(grid.PatchHeight));
                long long printed = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        printed += m_ink[size_t(y) * size_t(width) + size_t(x)];
                if (printed * 5 > (long long)(x1 - x0) * (y1 - y0))
                    reliability |= kUnevenPatch; // marks in a cell that are no patch
            }
    }
    return VR8_PREMEAS_NONE;
}
