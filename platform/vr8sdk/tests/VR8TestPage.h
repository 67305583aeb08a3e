#ifndef VR8TESTPAGE_H
#define VR8TESTPAGE_H
// Chart pages for the sheet tray in the tests: a one-sheet chart of one or more areas and the QR code top left,
// written the way the program's TIFF output writes pages for printing (300 dpi, RGB or CMYK).  Call
// Magick::InitializeMagick once before writing.
#include "VR8SDK.h"

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const double kPixelsPerUnit = 300.0 / 2540.0; // pixels per 0.01 mm at 300 dpi

// One patch area of a test chart: its grid and where it lies (0.01 mm; the gaps are pitches).
struct TestArea {
    int Rows = 0, Columns = 0;
    tVR8_ChartCoordinate::VR8_AreaCoordinate Place{};
};

// A rectangle printed over the patches (0.01 mm), to spoil a page.
struct TestMark {
    int Left, Top, Width, Height;
    std::array<float, 4> Colour;
};

// A one-sheet chart: areas of patches and the QR code top left.  Without `Areas` the chart has one area
// of Rows x Columns, 18 mm patches 3 mm apart.
struct TestChart {
    int Rows = 0, Columns = 0;
    int Width = 21000, Height = 29700; // A4 portrait
    bool Cmyk = false;
    std::vector<TestArea> Areas;
    std::vector<std::array<float, 4>> Colours; // area by area, row by row
    bool Barcode = true;
    std::vector<TestMark> Marks;               // printed after the patches
    std::vector<TestMark> Card;                // printed before the patches: a card they lie on
    bool SmoothEdges = false;                  // RGB pages: patches drawn off whole pixels, as a drawing
                                               // program smooths them: a ring of half-covered pixels
    std::array<float, 4> Paper{255, 255, 255, 0}; // RGB pages: the paper as a scan shows it
    int Noise = 0;                             // RGB pages: each value off by up to this, as in a scan
    int Dpi = 300;                             // the pixels of the page file, stated in it

    std::vector<TestArea> Layout() const
    {
        if (!Areas.empty())
            return Areas;
        return {TestArea{Rows, Columns, {1500, 6000, 1800, 1800, 2100, 2100}}};
    }
    tVR8_ChartCoordinate Coordinate() const
    {
        tVR8_ChartCoordinate c{};
        c.Width = Width;
        c.Height = Height;
        // The instrument's record holds 50 areas; a page may print more.
        const std::vector<TestArea> areas = Layout();
        c.AreaCount = std::min(int(areas.size()), int(VR8_MAX_AREAS));
        int left = int(Colours.size());
        for (size_t a = 0; a < size_t(c.AreaCount); ++a) {
            const int patches = std::min(left, areas[a].Rows * areas[a].Columns);
            left -= patches;
            c.AreaLayout[a] = tVR8_AreaLayout{areas[a].Rows, areas[a].Columns, patches};
            c.AreaCoordinate[a] = areas[a].Place;
        }
        c.PatchCount = int(Colours.size());
        return c;
    }
    tVR8_BarcodeData Payload() const
    {
        const tVR8_ChartCoordinate c = Coordinate();
        tVR8_BarcodeData p{};
        std::memcpy(p.Instrument, "VR-8", 4);
        std::memcpy(p.Type, "000", 3);
        std::memcpy(p.ChartId, "TRAYTEST", 8);
        p.SheetCount = 1;
        p.SheetNumber = 1;
        p.PatchCount = c.PatchCount;
        p.AreaCount = c.AreaCount;
        for (int a = 0; a < c.AreaCount; ++a)
            p.AreaLayout[a] = tVR8_BarcodeAreaLayout{c.AreaLayout[a].RowCount, c.AreaLayout[a].ColumnCount,
                                                     c.AreaLayout[a].PatchCount};
        return p;
    }
};

int Px(int units)
{
    return int(units * kPixelsPerUnit);
}

// Writes the page as the program's TIFF output does: at the chart's Dpi (the program's 300), patches as filled rectangles (RGB) or a
// CMYK raster, the QR image of the SDK at (10 mm, 10 mm).  damage: a white bar across the QR symbol;
// sideways: the page lies on its side, turned a quarter clockwise (1) or counter-clockwise (-1).
void WritePage(const TestChart& chart, const QString& qrPath, const QString& path, bool turned = false,
               bool damage = false, int sideways = 0)
{
    const auto px = [&chart](int units) { return int(units * (chart.Dpi / 2540.0)); };
    const int w = px(chart.Width), h = px(chart.Height);
    const int channels = chart.Cmyk ? 4 : 3;
    std::vector<unsigned char> raster(size_t(w) * h * channels, chart.Cmyk ? 0 : 255);
    if (!chart.Cmyk) {
        const unsigned char paper[3] = {(unsigned char)chart.Paper[0], (unsigned char)chart.Paper[1],
                                        (unsigned char)chart.Paper[2]};
        unsigned char* const end = raster.data() + raster.size();
        for (unsigned char* p = raster.data(); p != end; p += 3)
            std::memcpy(p, paper, 3);
    }
    auto bytes = [&](const std::array<float, 4>& colour, unsigned char* out) {
        for (int k = 0; k < channels; ++k)
            out[k] = chart.Cmyk ? (unsigned char)(colour[size_t(k)] / 100.0f * 255.0f) : (unsigned char)colour[size_t(k)];
    };
    auto put = [&](int x, int y, const std::array<float, 4>& colour) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        bytes(colour, &raster[(size_t(y) * w + x) * channels]);
    };
    // A block of one colour, clipped to the page, written row by row.
    auto fill = [&](int left, int top, int right, int bottom, const std::array<float, 4>& colour) {
        unsigned char pixel[4];
        bytes(colour, pixel);
        left = std::max(left, 0), top = std::max(top, 0), right = std::min(right, w), bottom = std::min(bottom, h);
        for (int y = top; y < bottom; ++y) {
            unsigned char* p = raster.data() + (size_t(y) * w + size_t(left)) * channels;
            for (int x = left; x < right; ++x, p += channels)
                std::memcpy(p, pixel, size_t(channels));
        }
    };
    for (const TestMark& m : chart.Card)
        fill(px(m.Left), px(m.Top), px(m.Left + m.Width), px(m.Top + m.Height), m.Colour);
    size_t next = 0;
    for (const TestArea& area : chart.Layout()) {
        const auto& a = area.Place;
        for (int i = 0; i < area.Rows * area.Columns && next < chart.Colours.size(); ++i, ++next) {
            const int r = i / area.Columns, col = i % area.Columns;
            const int left = px(a.LeftTopX + col * a.PatchWidthGap), top = px(a.LeftTopY + r * a.PatchHeightGap);
            const int right = left + px(a.PatchWidth), bottom = top + px(a.PatchHeight);
            fill(left, top, right, bottom, chart.Colours[next]);
            if (chart.SmoothEdges && !chart.Cmyk) {
                // Half a pixel further on every side: the pixels round it half patch, half what lay there
                // (a quarter at the corners).
                for (int y = top - 1; y <= bottom; ++y)
                    for (int x = left - 1; x <= right; ++x) {
                        const bool column = x == left - 1 || x == right, row = y == top - 1 || y == bottom;
                        if ((!column && !row) || x < 0 || y < 0 || x >= w || y >= h)
                            continue;
                        unsigned char* p = &raster[(size_t(y) * w + x) * channels];
                        const float share = column && row ? 0.25f : 0.5f;
                        for (int k = 0; k < channels; ++k)
                            p[k] = (unsigned char)std::lround(p[k] + share * (chart.Colours[next][size_t(k)] - p[k]));
                    }
            }
        }
    }
    for (const TestMark& m : chart.Marks)
        fill(px(m.Left), px(m.Top), px(m.Left + m.Width), px(m.Top + m.Height), m.Colour);
    if (chart.Barcode) {
        const QImage qr = QImage(qrPath).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!qr.isNull());
        const std::array<float, 4> ink = chart.Cmyk ? std::array<float, 4>{0, 0, 0, 100} : std::array<float, 4>{0, 0, 0, 0};
        const std::array<float, 4> paper = chart.Cmyk ? std::array<float, 4>{0, 0, 0, 0} : std::array<float, 4>{255, 255, 255, 0};
        for (int y = 0; y < qr.height(); ++y)
            for (int x = 0; x < qr.width(); ++x) {
                bool dark = qr.constScanLine(y)[x] < 128;
                if (damage && y > qr.height() / 3 && y < qr.height() * 2 / 3)
                    dark = false;
                put(px(1000) + x, px(1000) + y, dark ? ink : paper);
            }
    }
    if (chart.Noise > 0 && !chart.Cmyk) {
        uint32_t state = 12345u; // the same noise on every run
        unsigned char* const end = raster.data() + raster.size();
        for (unsigned char* p = raster.data(); p != end; ++p) {
            unsigned char& v = *p;
            state = state * 1664525u + 1013904223u;
            const int offset = int((state >> 16) % unsigned(2 * chart.Noise + 1)) - chart.Noise;
            v = (unsigned char)std::clamp(int(v) + offset, 0, 255);
        }
    }
    if (turned) {
        unsigned char* p = raster.data();
        unsigned char pixel[4];
        for (size_t i = 0, j = size_t(w) * h - 1; i < j; ++i, --j) {
            std::memcpy(pixel, p + i * channels, size_t(channels));
            std::memmove(p + i * channels, p + j * channels, size_t(channels));
            std::memcpy(p + j * channels, pixel, size_t(channels));
        }
    }
    int outWidth = w, outHeight = h;
    if (sideways != 0) {
        // Clockwise (x, y) goes to (h - 1 - y, x), counter-clockwise to (y, w - 1 - x).
        std::vector<unsigned char> turnedRaster(raster.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int nx = sideways > 0 ? h - 1 - y : y, ny = sideways > 0 ? x : w - 1 - x;
                std::copy_n(&raster[(size_t(y) * w + x) * channels], channels, &turnedRaster[(size_t(ny) * h + nx) * channels]);
            }
        raster.swap(turnedRaster);
        std::swap(outWidth, outHeight);
    }
    Magick::Image image(size_t(outWidth), size_t(outHeight), chart.Cmyk ? "CMYK" : "RGB", Magick::CharPixel,
                        raster.data());
    image.density(Magick::Geometry(size_t(chart.Dpi), size_t(chart.Dpi)));
    image.resolutionUnits(MagickCore::PixelsPerInchResolution);
    image.depth(8);
    // Written under a hidden name and renamed, as a copy into the tray would be.
    const QString hidden = QFileInfo(path).dir().filePath(QLatin1Char('.') + QFileInfo(path).fileName());
    // Encoded in memory: the image library would read codes ("%d", "[0]") in a file name.
    Magick::Blob blob;
    image.magick(path.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive)
                         || path.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive)
                     ? "TIFF"
                     : QFileInfo(path).suffix().toUpper().toStdString());
    image.write(&blob);
    QFile file(hidden);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(static_cast<const char*>(blob.data()), qint64(blob.length())), qint64(blob.length()));
    file.close();
    QVERIFY(QFile::rename(hidden, path));
}

// Takes out what a PNG, JPEG or BMP page file says of its resolution, as many writers leave it out (e.g.
// `convert -size 2480x3508 xc:white page.png`): a PNG loses its pHYs chunk, a JPEG's JFIF density becomes a
// mere aspect ratio, a BMP's pixels per metre become 0.
inline void DropResolution(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    auto be32 = [&bytes](int at) {
        return int(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
                   | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]));
    };
    if (bytes.startsWith("\x89PNG")) {
        for (int at = 8; at + 12 <= bytes.size();) {
            const int length = be32(at);
            if (bytes.mid(at + 4, 4) == "pHYs") {
                bytes.remove(at, 12 + length);
                break;
            }
            at += 12 + length;
        }
    } else if (bytes.startsWith("\xff\xd8")) {
        QVERIFY(bytes.mid(6, 5) == QByteArray("JFIF\0", 5)); // APP0 right after the start
        bytes[13] = 0;                                       // units: none, an aspect ratio only
        bytes[14] = 0, bytes[15] = 1, bytes[16] = 0, bytes[17] = 1;
    } else {
        QVERIFY(bytes.startsWith("BM") && bytes.size() > 46);
        for (int at = 38; at < 46; ++at)
            bytes[at] = 0;
    }
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The RGB test chart: colours of natural objects and a range of greys, as a person would design a chart
// to check a printer, plus the white of the paper (last).
TestChart RgbChart()
{
    TestChart chart;
    chart.Rows = 5;
    chart.Columns = 6;
    const float colours[][3] = {
        {115, 82, 68},  {194, 150, 130}, {98, 122, 157}, {87, 108, 67},  {133, 128, 177}, {103, 189, 170},
        {214, 126, 44}, {80, 91, 166},   {193, 90, 99},  {94, 60, 108},  {157, 188, 64},  {224, 163, 46},
        {56, 61, 150},  {70, 148, 73},   {175, 54, 60},  {231, 199, 31}, {187, 86, 149},  {8, 133, 161},
        {200, 200, 200}, {160, 160, 160}, {122, 122, 121}, {85, 85, 85}, {52, 52, 52},    {20, 20, 20},
        {230, 120, 120}, {120, 200, 230}, {40, 90, 40},  {150, 40, 150}, {210, 210, 150}, {255, 255, 255}};
    for (const auto& c : colours)
        chart.Colours.push_back({c[0], c[1], c[2], 0});
    return chart;
}

// A grid of square patches given in mm: rows, columns, patch side, pitch, left, top.
struct TestGrid {
    int Rows, Columns;
    double Side, Pitch, Left, Top;

    static int Units(double mm) { return int(std::lround(mm * 100.0)); }
    // The centre of a patch in 0.01 mm.
    int CentreX(int column) const { return Units(Left + column * Pitch + Side / 2); }
    int CentreY(int row) const { return Units(Top + row * Pitch + Side / 2); }
};

// An A4 page of these grids without a QR code, the patches of varied colours darker than the paper.
inline TestChart GridsPage(const std::vector<TestGrid>& grids)
{
    TestChart chart;
    chart.Barcode = false;
    for (const TestGrid& g : grids) {
        const int side = TestGrid::Units(g.Side), pitch = TestGrid::Units(g.Pitch);
        chart.Areas.push_back(TestArea{g.Rows, g.Columns, {TestGrid::Units(g.Left), TestGrid::Units(g.Top), side, side, pitch, pitch}});
        for (int i = 0; i < g.Rows * g.Columns; ++i) {
            const int n = int(chart.Colours.size());
            chart.Colours.push_back({float(30 + (n * 37) % 180), float(30 + (n * 59) % 180), float(30 + (n * 83) % 180), 0});
        }
    }
    return chart;
}

// The clipping quadrilateral of a rectangle given in mm (left, top, right, bottom), as the program's
// measurement-point editor sends it.
inline tVR8_ClipArea ClipRect(double left, double top, double right, double bottom)
{
    const int l = TestGrid::Units(left), t = TestGrid::Units(top), r = TestGrid::Units(right), b = TestGrid::Units(bottom);
    return tVR8_ClipArea{l, t, r, t, l, b, r, b};
}

// Checks what a clipping found against the grids it should have found, one area each in this order:
// rows, columns and places within two pixels of the design, and one point per patch at the patch's
// centre, area by area, row by row, column by column.
inline void CheckClipped(const tVR8_ChartCoordinate& layout, const tVR8_PatchMeasurePoint* points, int count,
                         const QList<TestGrid>& grids)
{
    const int pixel = 9; // 0.01 mm per pixel at 300 dpi, rounded up
    QCOMPARE(layout.AreaCount, int(grids.size()));
    int patches = 0;
    for (int a = 0; a < grids.size(); ++a) {
        const TestGrid& g = grids[a];
        QCOMPARE(layout.AreaLayout[a].RowCount, g.Rows);
        QCOMPARE(layout.AreaLayout[a].ColumnCount, g.Columns);
        QCOMPARE(layout.AreaLayout[a].PatchCount, g.Rows * g.Columns);
        const auto& place = layout.AreaCoordinate[a];
        QVERIFY(std::abs(place.LeftTopX - TestGrid::Units(g.Left)) <= 2 * pixel);
        QVERIFY(std::abs(place.LeftTopY - TestGrid::Units(g.Top)) <= 2 * pixel);
        QVERIFY(std::abs(place.PatchWidth - TestGrid::Units(g.Side)) <= 2 * pixel);
        QVERIFY(std::abs(place.PatchHeight - TestGrid::Units(g.Side)) <= 2 * pixel);
        QVERIFY(std::abs(place.PatchWidthGap - TestGrid::Units(g.Pitch)) <= pixel);
        QVERIFY(std::abs(place.PatchHeightGap - TestGrid::Units(g.Pitch)) <= pixel);
        patches += g.Rows * g.Columns;
    }
    QCOMPARE(layout.PatchCount, patches);
    QCOMPARE(count, patches);
    int next = 0;
    for (int a = 0; a < grids.size(); ++a) {
        const TestGrid& g = grids[a];
        for (int r = 0; r < g.Rows; ++r)
            for (int c = 0; c < g.Columns; ++c, ++next) {
                const tVR8_PatchMeasurePoint& p = points[next];
                const QString where = QStringLiteral("area %1 row %2 column %3: %4, %5").arg(a).arg(r).arg(c).arg(p.X).arg(p.Y);
                QVERIFY2(p.Area == a && p.Row == r && p.Column == c, qPrintable(where));
                QVERIFY2(std::abs(p.X - g.CentreX(c)) <= 2 * pixel, qPrintable(where));
                QVERIFY2(std::abs(p.Y - g.CentreY(r)) <= 2 * pixel, qPrintable(where));
            }
    }
}

} // namespace

#endif
