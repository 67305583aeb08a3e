// The data buffer: the cost per patch of finding measuring points by
// position and of cutting a sheet to its valid patches, for a small and a
// large sheet, and the cost of an undo copy of a sheet with a full-size scan.
// Each case is printed as a ratio to a baseline of the same run; per-patch
// costs that stay flat from 500 to 4000 patches show work linear in the sheet.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CDataBuffer.h"
#include "CModel.h"
#include "RatioReporter.h"

namespace {

constexpr int COLUMNS = 50;

struct Fixture
{
    QStringList arguments;
    CModel model { nullptr, &arguments };
    CDataBuffer* buffer = model.GetDataBuffer();

    // One chart sheet and one measurement sheet of `patches` patches in one
    // area of 50 columns, optionally with a scan of scanBytes bytes.
    explicit Fixture(int patches, std::size_t scanBytes = 0)
    {
        tChartDefinitionDataSheets* chart = buffer->GetChart();
        chart->SheetCount = 1;
        chart->Sheets = new tChartDefinitionData[1]();
        tChartDefinitionData& sheet = chart->Sheets[0];
        const int rows = (patches + COLUMNS - 1) / COLUMNS;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = { rows, COLUMNS, patches };
        sheet.AreaCoordinate[0] = { 1000, 1000, 300, 300, 350, 350 };
        sheet.PatchCount = unsigned(patches);
        sheet.PatchColors = new tChartDefinitionData::PatchColor[patches]();
        tMeasurementDataSheets* measure = nullptr;
        buffer->GetMeasure(&measure);
        measure->SheetCount = 1;
        measure->Sheets = new tMeasurementData[1]();
        tMeasurementData& measured = measure->Sheets[0];
        measured.PatchCount = patches;
        measured.MeasureData = new tMeasurementData::tMeasureData[patches]();
        for (int i = 0; i < patches; ++i) {
            sheet.PatchColors[i].Area = 0;
            sheet.PatchColors[i].Row = i / COLUMNS;
            sheet.PatchColors[i].Column = i % COLUMNS;
            measured.MeasureData[i].Row = i / COLUMNS;
            measured.MeasureData[i].Column = i % COLUMNS;
        }
        if (scanBytes) {
            measured.ImageWidth = 4000;
            measured.ImageHeight = int(scanBytes / 4000);
            measured.BitPerPixel = 8;
            measured.ImageData = new unsigned char[scanBytes];
            std::memset(measured.ImageData, 1, scanBytes);
        }
    }
};

// Baseline: touching every point of a sheet once, the least any per-patch
// pass must do.
void Baseline_WalkPoints(benchmark::State& state)
{
    Fixture fixture(int(state.range(0)));
    tMeasurementDataSheets* measure = nullptr;
    fixture.buffer->GetMeasure(&measure);
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < measure->Sheets[0].PatchCount; ++i) {
            sum += measure->Sheets[0].MeasureData[i].Column;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FindEveryPoint(benchmark::State& state)
{
    const int patches = int(state.range(0));
    Fixture fixture(patches);
    for (auto _ : state) {
        long sum = 0;
        for (int i = patches - 1; i >= 0; --i) {
            sum += fixture.buffer->FindMeasureEntry(0, 0, i / COLUMNS, i % COLUMNS);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * patches);
}

void CutToValidPatches(benchmark::State& state)
{
    const int patches = int(state.range(0));
    Fixture fixture(patches);
    tChartDefinitionData& sheet = fixture.buffer->GetChart()->Sheets[0];
    tMeasurementDataSheets* measure = nullptr;
    fixture.buffer->GetMeasure(&measure);
    QList<tChartDefinitionData::PatchColor> removed;
    for (int i : { 7, patches / 2, patches - 3 }) {  // three misprinted patches
        removed << sheet.PatchColors[i];
    }
    tChartDefinitionData outSheet = sheet;
    outSheet.PatchColors = new tChartDefinitionData::PatchColor[patches]();
    tMeasurementData outMeasure = measure->Sheets[0];
    outMeasure.MeasureData = new tMeasurementData::tMeasureData[patches]();
    outMeasure.ImageData = nullptr;
    for (auto _ : state) {
        outSheet.PatchCount = unsigned(patches);
        outMeasure.PatchCount = patches;
        if (fixture.buffer->ConvertValidRegion(&outSheet, &outMeasure, &sheet, &measure->Sheets[0],
                                               &removed) != 0) {
            state.SkipWithError("the sheet was not cut");
            break;
        }
    }
    delete[] outSheet.PatchColors;
    delete[] outMeasure.MeasureData;
    state.SetItemsProcessed(state.iterations() * patches);
}

// An undo copy and its restore for a sheet of 1000 points, without and with
// a 60 MB scan: the scan is shared, so both cost about the same.
void UndoCopy(benchmark::State& state)
{
    Fixture fixture(1000, std::size_t(state.range(0)));
    for (auto _ : state) {
        fixture.buffer->CopyMeasureData();
        fixture.buffer->RestoreMeasureData();
    }
}

BENCHMARK(Baseline_WalkPoints)->Arg(500)->Arg(4000);
BENCHMARK(FindEveryPoint)->Arg(500)->Arg(4000);
BENCHMARK(CutToValidPatches)->Arg(500)->Arg(4000);
BENCHMARK(UndoCopy)->Arg(0)->Arg(60 * 1000 * 1000);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("Baseline_WalkPoints/500");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Medians of the repetitions (--benchmark_repetitions=5).
    std::map<std::string, double> times = reporter.Times();
    auto perPatch = [&](const char* name, int patches) {
        return times[std::string(name) + "/" + std::to_string(patches)] / patches;
    };
    const double baseline = perPatch("Baseline_WalkPoints", 500);
    if (baseline > 0) {
        for (const char* name : { "FindEveryPoint", "CutToValidPatches" }) {
            std::printf("%s per patch vs baseline: %.1f (500 patches), %.1f (4000 patches); "
                        "4000/500 per-patch ratio %.2f\n",
                        name, perPatch(name, 500) / baseline, perPatch(name, 4000) / baseline,
                        perPatch(name, 4000) / perPatch(name, 500));
        }
    }
    const double noScan = times["UndoCopy/0"];
    if (noScan > 0) {
        std::printf("undo copy with a 60 MB scan vs without: %.2f\n",
                    times["UndoCopy/60000000"] / noScan);
    }
    return 0;
}
