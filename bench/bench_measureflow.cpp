// Saving a VR-8 run page by page: the model saves each measured sheet of a
// 20-sheet chart through the document store, the first sheet creating the
// measurement file and every further sheet appending to it.  Every sheet
// carries a full-size scan (an A4 sheet at 300 dpi, 8 bits: 8.7 MB).
//
// SavePage/k times the save of page k alone (the pages before it are saved
// untimed); its ratio to SavePage/1 (creating the file) shows how the cost of
// a save grows as the run grows.  Run20 times the whole run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CModel.h"
#include "BenchRunChart.h"
#include "Paths.h"
#include "RatioReporter.h"

namespace {

using namespace bench_run;

// The model with a stored 20-sheet chart selected and a fully measured run of
// 20 sheets in its buffer, each with its own scan.
struct Fixture
{
    QStringList arguments;
    CModel model { nullptr, &arguments };
    CDocumentData* store = model.GetDocumentData();
    int chartID = 0;

    Fixture()
    {
        model.GetSetting().Environment = QStringLiteral("Bench");
        tChartDefinitionDataSheets chart = MakeChart();
        store->CreateDesignationChart(chart, false);
        FreeChart(chart);
        chartID = store->GetDesignationChart().last().FileID;
        model.SetSelectFileID(DataTypeDesignationChart, chartID, 0);

        tMeasurementDataSheets* measure = nullptr;
        model.GetSelectMeasurementData(&measure);
        measure->SheetCount = SHEETS;
        measure->MeasurementDiameter = 2;
        measure->SerialNumber = QStringLiteral("V8000001");
        measure->Sheets = new tMeasurementData[SHEETS]();
        for (int s = 0; s < SHEETS; ++s) {
            tMeasurementData& sheet = measure->Sheets[s];
            sheet.ImageWidth = SCAN_WIDTH;
            sheet.ImageHeight = SCAN_HEIGHT;
            sheet.BitPerPixel = 8;
            sheet.ImageDPI = 300;
            sheet.ImageData = new unsigned char[std::size_t(SCAN_WIDTH) * SCAN_HEIGHT];
            std::memset(sheet.ImageData, 200 + s, std::size_t(SCAN_WIDTH) * SCAN_HEIGHT);
            sheet.PatchCount = PATCHES;
            sheet.MeasuredCount = PATCHES;
            sheet.MeasureData = new tMeasurementData::tMeasureData[PATCHES]();
            for (int p = 0; p < PATCHES; ++p) {
                auto& point = sheet.MeasureData[p];
                point.ID = p + 1;
                point.Row = p / COLUMNS;
                point.Column = p % COLUMNS;
                for (int v = 0; v < PRE_RAD_FACTOR_COUNT; ++v) {
                    point.PreRadFactor.Value[v] = 0.001f * float(v + p + s);
                }
            }
        }
    }

    void EndRun()
    {
        for (const tChartDesigMeasureData& record : store->GetDesignationMeasure()) {
            store->DeleteDesignationMeasure(record.FileID);
            break;
        }
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BeginRun(Fixture& f)
{
    f.model.ClearMeasureData();
    f.model.SetChartSheets(SHEETS);
}

void SavePage(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int page = int(state.range(0));
    for (auto _ : state) {
        BeginRun(f);
        for (int j = 1; j < page; ++j) {
            f.model.SaveDesigMeasureData(false);
        }
        const auto start = std::chrono::steady_clock::now();
        const FuncRetCode result = f.model.SaveDesigMeasureData(false);
        const auto end = std::chrono::steady_clock::now();
        if (result != 0) {
            state.SkipWithError("save failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        f.EndRun();
    }
}

void Run20(benchmark::State& state)
{
    Fixture& f = TheFixture();
    for (auto _ : state) {
        BeginRun(f);
        for (int j = 1; j <= SHEETS; ++j) {
            if (f.model.SaveDesigMeasureData(false) != 0) {
                state.SkipWithError("save failed");
                break;
            }
        }
        state.PauseTiming();
        f.EndRun();
        state.ResumeTiming();
    }
}

BENCHMARK(SavePage)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->UseManualTime()->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Run20)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The store lives in a throw-away home folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("SavePage/1/iterations:3/manual_time");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Medians of the repetitions (--benchmark_repetitions=5).
    std::map<std::string, double> times = reporter.Times();
    const double baseline = times["SavePage/1/iterations:3/manual_time"];
    if (baseline > 0) {
        for (int page : { 2, 5, 10, 20 }) {
            const std::string name = "SavePage/" + std::to_string(page) + "/iterations:3/manual_time";
            std::printf("saving page %d vs page 1: %.2f\n", page, times[name] / baseline);
        }
        const double run = times["Run20/iterations:2"];
        std::printf("20-sheet run, mean time per page vs page 1: %.2f\n", run / SHEETS / baseline);
    }
    return 0;
}
