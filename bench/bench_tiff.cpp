// Chart pages as TIFF: one A3 page (3507 x 4960 pixels at 300 ppi, a full grid of 6 mm patches and the
// QR block) of each kind, RGB 8 bit, CMYK 16 bit and 6 inks 16 bit, written by the program.
//
// Baseline: libtiff writing an uncompressed raster of the same size, samples and depth in one-row
// strips (Raw/<kind>).  Each Page/<kind> case reports x_raw, its time as a multiple of its own kind's
// raw write measured in the same run; the table at the end gives every case against Raw/RGB8.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CModel.h"
#include "COutputImage.h"
#include "RatioReporter.h"
#include "VR8SDKSimulator.h"

namespace {

constexpr int PAGE_WIDTH = 29700;  // A3, 0.01 mm
constexpr int PAGE_HEIGHT = 42000;
constexpr int PATCH = 600;         // 6 mm patches edge to edge
constexpr int LEFT = 1000;
constexpr int TOP = 6000;          // below the QR block
constexpr int COLUMNS = (PAGE_WIDTH - 2 * LEFT) / PATCH;
constexpr int ROWS = (PAGE_HEIGHT - TOP - LEFT) / PATCH;

struct Kind
{
    const char* Name;
    int ColorSpace;
    int BitsChoice;
};
const Kind KINDS[] = { { "RGB8", 1, 0 }, { "CMYK16", 2, 1 }, { "Ink6_16", 4, 1 } };

tChartDefinitionDataSheets MakeChart(int colorSpace)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("BENCH");
    chart.SheetCount = 1;
    chart.Barcode = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = PAGE_WIDTH;
    sheet.Height = PAGE_HEIGHT;
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = { ROWS, COLUMNS, ROWS * COLUMNS };
    sheet.AreaCoordinate[0] = { LEFT, TOP, PATCH, PATCH, PATCH, PATCH };
    sheet.BarcodeCoordinate = { 1000, 1000, 0, 0 };
    sheet.PatchCount = unsigned(ROWS * COLUMNS);
    chart.ChartPatchCount = sheet.PatchCount;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    for (unsigned i = 0; i < sheet.PatchCount; ++i) {
        auto& patch = sheet.PatchColors[i];
        patch.ID = int(i) + 1;
        patch.Row = int(i) / COLUMNS;
        patch.Column = int(i) % COLUMNS;
        patch.ColorSpace = colorSpace;
        for (int k = 0; k < colorSpace + 2; ++k)
            patch.ColorValue[k] = colorSpace == 1 ? float((i * 37 + unsigned(k) * 91) % 256)
                                                  : float((i * 7 + unsigned(k) * 29) % 101);
    }
    return chart;
}

// The page's pixel size, as the program computes it.
int Pixels(int scaled)
{
    return int(300.0 * scaled / 25.4 / 100.0);
}

// libtiff writing an uncompressed raster of the kind's samples and depth, one row per strip.
void WriteRaw(const std::string& path, const std::vector<unsigned char>& raster, const Kind& kind)
{
    const std::uint32_t w = std::uint32_t(Pixels(PAGE_WIDTH));
    const std::uint32_t h = std::uint32_t(Pixels(PAGE_HEIGHT));
    const unsigned channels = unsigned(kind.ColorSpace + 2);
    const unsigned bits = kind.BitsChoice ? 16 : 8;
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t(bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_SEPARATED);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (channels > 4) {
        const std::vector<std::uint16_t> extra(channels - 4, 0);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, std::uint16_t(extra.size()), extra.data());
    }
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::uint32_t(1));
    const std::size_t row = std::size_t(w) * channels * (bits / 8);
    for (std::uint32_t y = 0; y < h; ++y)
        TIFFWriteEncodedStrip(tiff, y, const_cast<unsigned char*>(raster.data()) + row * y, tmsize_t(row));
    TIFFClose(tiff);
}

std::vector<unsigned char> RawRaster(const Kind& kind)
{
    const std::size_t bytes = std::size_t(Pixels(PAGE_WIDTH)) * std::size_t(Pixels(PAGE_HEIGHT))
        * std::size_t(kind.ColorSpace + 2) * (kind.BitsChoice ? 2 : 1);
    std::vector<unsigned char> raster(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        raster[i] = static_cast<unsigned char>(i * 31 % 251);
    return raster;
}

struct Fixture
{
    QStringList arguments { QStringLiteral("bench_tiff") };
    std::unique_ptr<CModel> model;
    QTemporaryDir dir;
    std::map<std::string, double> rawSeconds;

    Fixture()
    {
        VR8Sim_Reset();
        model.reset(new CModel(nullptr, &arguments));
        model->Initialize();
    }
};

Fixture* g_fixture = nullptr;

using Clock = std::chrono::steady_clock;

double TimeRaw(const Kind& kind, const std::vector<unsigned char>& raster)
{
    const std::string path = QFile::encodeName(g_fixture->dir.filePath(QStringLiteral("raw.tiff"))).toStdString();
    const auto start = Clock::now();
    WriteRaw(path, raster, kind);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Raw(benchmark::State& state, const Kind& kind)
{
    const std::vector<unsigned char> raster = RawRaster(kind);
    double best = 1e9;
    for (auto _ : state)
        best = std::min(best, TimeRaw(kind, raster));
    g_fixture->rawSeconds[kind.Name] = best;
}

void Page(benchmark::State& state, const Kind& kind)
{
    tChartDefinitionDataSheets chart = MakeChart(kind.ColorSpace);
    g_fixture->model->GetSetting().TiffBitDepth = kind.BitsChoice;
    // The kind's raw write measured here too, so that the ratio holds even when run alone.
    double raw = 1e9;
    {
        const std::vector<unsigned char> raster = RawRaster(kind);
        for (int i = 0; i < 3; ++i)
            raw = std::min(raw, TimeRaw(kind, raster));
    }
    const QString path = g_fixture->dir.filePath(QStringLiteral("page.tiff"));
    double best = 1e9;
    for (auto _ : state) {
        const auto start = Clock::now();
        if (g_fixture->model->OutputFileChartDataTiff(path, chart) != 0)
            state.SkipWithError("the page was not written");
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["x_raw"] = best / raw;
    FreeChart(chart);
}

} // namespace

int main(int argc, char** argv)
{
    COutputImage::InitializeImageMagick(argv[0]);
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    Fixture fixture;
    g_fixture = &fixture;
    for (const Kind& kind : KINDS) {
        benchmark::RegisterBenchmark((std::string("Raw/") + kind.Name).c_str(), Raw, kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("Page/") + kind.Name).c_str(), Page, kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return RatioReporter::RunAll(argc, argv, "Raw/RGB8/iterations:3");
}
