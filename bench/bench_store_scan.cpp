// The start-up scan of the chart and measurement store.  Two stores in
// temporary homes hold the same charts and measurements (several sheets
// each, up to 1394 patches per sheet); in one every sheet carries a
// full-size scan (3886 x 17717 pixels at 300 dpi, kept as holes in sparse
// files), in the other none.  Both are scanned the way the program reads the
// store at start and after a change of data group.  The scan reads the index
// fields and skips the scans by their lengths, so its cost follows the number
// of files, not the bytes of their images: the closing line prints
//   store-scan ratio: R      (scan time with scans / scan time without)
// and the time per file of both stores.
//
// A second pair of stores holds the same files without scans, ten
// measurements per chart, whose three sheets hold 20 measured points each in
// one store and 1617 in the other (the charts are the same): the scan of a
// measurement reads its index fields and the head of each sheet, and finds
// where the sheets and the file end from the counts and lengths without
// reading the points, so the time per file must not follow the measured
// points:
//   point ratio: R           (time per file with 1617 patches / with 20)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "CDocumentData.h"
#include "CDocumentFile.h"
#include "CModel.h"

namespace {

constexpr int SCAN_WIDTH = 3886;
constexpr int SCAN_HEIGHT = 17717;
constexpr int CHARTS = 8;
constexpr int MEASURES_PER_CHART = 3;
constexpr int RECOGNITIONS = 4;
constexpr int DENSITY_CHARTS = 4;
constexpr int DENSITY_MEASURES_PER_CHART = 2;
constexpr int SHEET_PATCHES[] = {1394, 600, 120};   // patches of the sheets of every document
constexpr int SHEETS = 3;
constexpr int COLUMNS = 41;

// Patches of the sheets of every document: SHEET_PATCHES, or the same
// number on every sheet.
int SheetPatches(int sheet, int perSheet)
{
    return perSheet > 0 ? perSheet : SHEET_PATCHES[sheet];
}

void FillChartSheet(tChartDefinitionData& sheet, int patches, bool scan)
{
    const int rows = (patches + COLUMNS - 1) / COLUMNS;
    sheet.Width = 32900;
    sheet.Height = 48300;
    sheet.PatchCount = unsigned(patches);
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = {rows, COLUMNS, patches};
    sheet.AreaCoordinate[0] = {1000, 1000, 600, 600, 700, 700};
    sheet.PatchColors = new tChartDefinitionData::PatchColor[patches]();
    for (int p = 0; p < patches; ++p) {
        auto& patch = sheet.PatchColors[p];
        patch.ID = p + 1;
        patch.Row = p / COLUMNS;
        patch.Column = p % COLUMNS;
        patch.ColorSpace = 2;
        patch.ColorValue[p % 4] = float(p % 101);
    }
    if (scan) {
        // Sizes without pixels: the writer leaves the scan as a hole.
        sheet.Clip = 1;
        sheet.ImageWidth = SCAN_WIDTH;
        sheet.ImageHeight = SCAN_HEIGHT;
        sheet.BitPerPixel = 8;
        sheet.ImageDPI = 300;
    }
}

void FillMeasureSheet(tMeasurementData& sheet, int page, int patches, bool scan)
{
    sheet.Page = page;
    sheet.PatchCount = patches;
    sheet.MeasuredCount = patches;
    sheet.ImageDPI = 300;
    if (scan) {
        sheet.ImageWidth = SCAN_WIDTH;
        sheet.ImageHeight = SCAN_HEIGHT;
        sheet.BitPerPixel = 8;
    }
    sheet.MeasureData = new tMeasurementData::tMeasureData[patches]();
    for (int p = 0; p < patches; ++p) {
        auto& point = sheet.MeasureData[p];
        point.Row = p / COLUMNS;
        point.Column = p % COLUMNS;
        point.PositionX = 1300 + 700 * point.Column;
        point.PositionY = 1300 + 700 * point.Row;
        for (int k = 0; k < PRE_RAD_FACTOR_COUNT; ++k)
            point.PreRadFactor.Value[k] = 0.001f * float((p + k) % 997);
        point.ColorSpace = 1;
        point.ColorValue[0] = float(p % 256);
    }
}

tChartDefinitionDataSheets MakeChart(bool scan, int perSheet)
{
    tChartDefinitionDataSheets chart;
    chart.SheetCount = SHEETS;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[SHEETS]();
    for (int s = 0; s < SHEETS; ++s) {
        FillChartSheet(chart.Sheets[s], SheetPatches(s, perSheet), scan);
        chart.ChartPatchCount += unsigned(SheetPatches(s, perSheet));
    }
    return chart;
}

tMeasurementDataSheets MakeMeasure(bool scan, int perSheet)
{
    tMeasurementDataSheets measure;
    measure.SheetCount = SHEETS;
    measure.SerialNumber = QStringLiteral("00001234");
    measure.Sheets = new tMeasurementData[SHEETS]();
    for (int s = 0; s < SHEETS; ++s)
        FillMeasureSheet(measure.Sheets[s], s + 1, SheetPatches(s, perSheet), scan);
    return measure;
}

// One store in a temporary home.  The home folder of a store is fixed when
// it is made, from the data location of that moment.
struct Store
{
    QTemporaryDir home;
    QStringList arguments;
    std::unique_ptr<CModel> model;
    CDocumentData* documents = nullptr;
    int files = 0;
    int measuresPerChart = MEASURES_PER_CHART;

    // chartPatches, measurePatches > 0: that many patches on every sheet of
    // the charts and of the measurements; measures: measurements per chart.
    explicit Store(bool scans, int chartPatches = 0, int measurePatches = 0, int measures = MEASURES_PER_CHART)
        : measuresPerChart(measures)
    {
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
        model.reset(new CModel(nullptr, &arguments));
        model->GetSetting().Environment = QStringLiteral("Data");
        documents = new CDocumentData(model.get());
        Build(scans, chartPatches, measurePatches);
    }

    void Build(bool scans, int chartPatches, int measurePatches)
    {
        tChartDefinitionDataSheets chart = MakeChart(scans, chartPatches);
        tMeasurementDataSheets measure = MakeMeasure(scans, measurePatches);
        for (int c = 0; c < CHARTS; ++c) {
            if (documents->CreateDesignationChart(chart, false) != 0)
                qFatal("cannot create a chart");
            const int chartID = documents->GetDesignationChart().last().FileID;
            for (int m = 0; m < measuresPerChart; ++m) {
                tChartDesigMeasureData record;
                record.FileID = m + 1 + c * measuresPerChart;
                record.ChartFileID = chartID;
                record.Name = QStringLiteral("Meas");
                const QString path = documents->GetMeasureFilePath(documents->GetChartPath(documents->GetHomePath()),
                                                                   record.FileID, chartID);
                if (CDocumentFile::WriteDesignationMeasure(path, record, measure, nullptr, -1) != 0)
                    qFatal("cannot write a measurement");
            }
        }
        for (int r = 0; r < RECOGNITIONS; ++r) {
            int id = 0;
            tChartDefinitionDataSheets one = chart;
            one.SheetCount = 1;
            tMeasurementDataSheets first = measure;
            first.SheetCount = 1;
            QDir().mkpath(documents->GetMeasurePath(documents->GetChartPath(documents->GetHomePath()), 0));
            if (documents->CreateRecognitionMeasure(id, one, first) != 0)
                qFatal("cannot write a recognition measurement");
        }
        for (int d = 0; d < DENSITY_CHARTS; ++d) {
            if (documents->CreateDensityChart(0, 0, chart) != 0)
                qFatal("cannot create a density chart");
            const int chartID = documents->GetDensityChart().last().FileID;
            for (int m = 0; m < DENSITY_MEASURES_PER_CHART; ++m) {
                tChartDesigMeasureData record;
                record.FileID = m + 1 + d * DENSITY_MEASURES_PER_CHART;
                record.ChartFileID = chartID;
                const QString path = documents->GetMeasureFilePath(
                    documents->GetDensityPath(documents->GetHomePath()), record.FileID, chartID);
                if (CDocumentFile::WriteDensityMeasure(path, record, measure, nullptr, -1) != 0)
                    qFatal("cannot write a density measurement");
            }
        }
        FreeMeasure(measure);
        FreeChart(chart);
        files = CHARTS * (1 + measuresPerChart) + RECOGNITIONS + DENSITY_CHARTS * (1 + DENSITY_MEASURES_PER_CHART);
    }

    void Scan()
    {
        documents->ReadChart();
        documents->ReadDensity();
        const int listed = documents->GetDesignationChart().size() + documents->GetDesignationMeasure().size()
            + documents->GetRecognitionMeasure().size() + documents->GetDensityChart().size()
            + documents->GetDensityMeasure().size();
        if (listed != files)
            qFatal("the scan listed %d of %d files", listed, files);
    }
};

std::unique_ptr<Store> g_withScans;
std::unique_ptr<Store> g_withoutScans;
std::unique_ptr<Store> g_fewPoints;   // 20 patches per sheet
std::unique_ptr<Store> g_manyPoints;  // 1617 patches per sheet
constexpr int FEW_POINTS = 20;
constexpr int MANY_POINTS = 1617;

void BM_ScanWithoutScans(benchmark::State& state)
{
    for (auto _ : state)
        g_withoutScans->Scan();
    state.counters["files"] = g_withoutScans->files;
}

void BM_ScanWithScans(benchmark::State& state)
{
    for (auto _ : state)
        g_withScans->Scan();
    state.counters["files"] = g_withScans->files;
}

void BM_Scan20Patches(benchmark::State& state)
{
    for (auto _ : state)
        g_fewPoints->Scan();
    state.counters["files"] = g_fewPoints->files;
}

void BM_Scan1617Patches(benchmark::State& state)
{
    for (auto _ : state)
        g_manyPoints->Scan();
    state.counters["files"] = g_manyPoints->files;
}

BENCHMARK(BM_ScanWithoutScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanWithScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan20Patches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan1617Patches)->Unit(benchmark::kMillisecond);

// Keeps each case's time per iteration for the closing lines.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    g_withoutScans.reset(new Store(false));
    g_withScans.reset(new Store(true));
    // Charts of 20 patches per sheet in both, ten measurements per chart (a
    // store of 600 charts holds some 6000 measurements); only the measured
    // points differ.
    g_fewPoints.reset(new Store(false, FEW_POINTS, FEW_POINTS, 10));
    g_manyPoints.reset(new Store(false, FEW_POINTS, MANY_POINTS, 10));

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double without = reporter.m_seconds["BM_ScanWithoutScans"];
    const double with = reporter.m_seconds["BM_ScanWithScans"];
    if (without > 0 && with > 0) {
        std::printf("store-scan ratio: %.3f\n", with / without);
        std::printf("time per file: %.3f ms with scans, %.3f ms without (%d files, %d sheets of up to %d patches each)\n",
                    1000.0 * with / g_withScans->files, 1000.0 * without / g_withoutScans->files,
                    g_withScans->files, SHEETS, SHEET_PATCHES[0]);
    }
    const double few = reporter.m_seconds["BM_Scan20Patches"];
    const double many = reporter.m_seconds["BM_Scan1617Patches"];
    if (few > 0 && many > 0) {
        std::printf("point ratio: %.3f\n", many / few);
        std::printf("time per file: %.3f ms with %d patches per sheet, %.3f ms with %d (%d files, %d sheets)\n",
                    1000.0 * many / g_manyPoints->files, MANY_POINTS, 1000.0 * few / g_fewPoints->files, FEW_POINTS,
                    g_fewPoints->files, SHEETS);
    }
    g_withScans.reset();
    g_withoutScans.reset();
    g_fewPoints.reset();
    g_manyPoints.reset();
    benchmark::Shutdown();
    return 0;
}
