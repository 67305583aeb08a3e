// Saving a VR-8 density run page by page: the model saves each measured sheet
// of a 20-sheet density chart through the document store, the first sheet
// creating the density measurement file and every further sheet appending to
// it.  Every sheet carries a full-size scan (an A4 sheet at 300 dpi, 8 bits:
// 8.7 MB), and the file ends with the run's print ID and printer address.
//
// SavePage/k times the save of page k alone (the pages before it are saved
// untimed) and counts the bytes of the file it writes.  Appending copies the
// stored pages as bytes, so the time of a page should grow no faster than the
// bytes it writes: the program checks
//     time(page 20) / time(page 1) <= 1.2 x bytes(page 20) / bytes(page 1)
// and, after a whole run, that every stored scan reads back byte for byte.
// It exits with 1 when either fails.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CDocumentFile.h"
#include "CModel.h"
#include "BenchRunChart.h"
#include "Paths.h"
#include "RatioReporter.h"

namespace {

using namespace bench_run;

constexpr std::size_t SCAN_BYTES = std::size_t(SCAN_WIDTH) * SCAN_HEIGHT;

unsigned char ScanByte(int sheet, std::size_t i)
{
    return static_cast<unsigned char>((i * 7 + std::size_t(sheet) * 31) >> 3);
}

// The model in the density window with a stored 20-sheet density chart
// selected and a fully measured run of 20 sheets in its buffer.
struct Fixture
{
    QStringList arguments;
    CModel model { nullptr, &arguments };
    CDocumentData* store = model.GetDocumentData();
    int chartID = 0;

    Fixture()
    {
        model.GetSetting().Environment = QStringLiteral("Bench");
        model.UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
        tChartDefinitionDataSheets chart = MakeChart();
        store->CreateDensityChart(0, 0, chart);
        FreeChart(chart);
        chartID = store->GetDensityChart().last().FileID;
        model.SetSelectFileID(DataTypeDensityChart, chartID, 0);

        tMeasurementDataSheets* measure = nullptr;
        model.GetSelectMeasurementData(&measure);
        measure->SheetCount = SHEETS;
        measure->MeasurementDiameter = 2;
        measure->SerialNumber = QStringLiteral("V8000001");
        measure->MeasureName = QStringLiteral("T00000000A");
        measure->MeasureDate = QStringLiteral("127.0.0.1");
        measure->Sheets = new tMeasurementData[SHEETS]();
        for (int s = 0; s < SHEETS; ++s) {
            tMeasurementData& sheet = measure->Sheets[s];
            sheet.ImageWidth = SCAN_WIDTH;
            sheet.ImageHeight = SCAN_HEIGHT;
            sheet.BitPerPixel = 8;
            sheet.ImageDPI = 300;
            sheet.ImageData = new unsigned char[SCAN_BYTES];
            for (std::size_t i = 0; i < SCAN_BYTES; ++i) {
                sheet.ImageData[i] = ScanByte(s, i);
            }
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

    // The size of the one density measurement file in the store.
    qint64 FileBytes() const
    {
        QDirIterator it(GetHomeDirectory(), { QStringLiteral("*") + CDocumentFile::GetMeasureSuffix() },
                        QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? QFileInfo(it.next()).size() : 0;
    }

    void BeginRun()
    {
        model.ClearMeasureData();
        model.SetChartSheets(SHEETS);
    }

    void EndRun()
    {
        const QList<tChartDesigMeasureData> measures = store->GetDensityMeasure();
        for (const tChartDesigMeasureData& record : measures) {
            store->DeleteDensityMeasure(record.FileID);
        }
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

std::map<int, double> g_bytes;

void SavePage(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int page = int(state.range(0));
    for (auto _ : state) {
        f.BeginRun();
        for (int j = 1; j < page; ++j) {
            f.model.SaveDensityMeasureData();
        }
        const auto start = std::chrono::steady_clock::now();
        const FuncRetCode result = f.model.SaveDensityMeasureData();
        const auto end = std::chrono::steady_clock::now();
        if (result != 0) {
            state.SkipWithError("save failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        g_bytes[page] = double(f.FileBytes());
        state.counters["bytes"] = g_bytes[page];
        f.EndRun();
    }
}

BENCHMARK(SavePage)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Arg(20)->UseManualTime()->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A whole run saved and read back: every scan must come back byte for byte.
bool ScansReadBack()
{
    Fixture& f = TheFixture();
    f.BeginRun();
    for (int j = 1; j <= SHEETS; ++j) {
        if (f.model.SaveDensityMeasureData() != 0) {
            return false;
        }
    }
    if (f.store->GetDensityMeasure().size() != 1) {
        return false;
    }
    tMeasurementDataSheets back;
    bool same = f.store->ReadDensityMeasure(back, f.store->GetDensityMeasure().first().FileID, f.chartID) == 0
        && back.SheetCount == SHEETS && back.MeasureName == QStringLiteral("T00000000A")
        && back.MeasureDate == QStringLiteral("127.0.0.1");
    for (unsigned s = 0; same && s < back.SheetCount; ++s) {
        const tMeasurementData& sheet = back.Sheets[s];
        same = sheet.Page == int(s) + 1 && sheet.ImageData && sheet.ImageWidth == int(SCAN_WIDTH)
            && sheet.ImageHeight == int(SCAN_HEIGHT);
        for (std::size_t i = 0; same && i < SCAN_BYTES; ++i) {
            same = sheet.ImageData[i] == ScanByte(int(s), i);
        }
    }
    FreeMeasure(back);
    f.EndRun();
    return same;
}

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
    int status = 0;
    const double baseline = times["SavePage/1/iterations:3/manual_time"];
    if (baseline > 0 && g_bytes[1] > 0) {
        for (int page : { 2, 5, 10, 20 }) {
            const std::string name = "SavePage/" + std::to_string(page) + "/iterations:3/manual_time";
            std::printf("page %2d vs page 1: time x %.2f, bytes x %.2f\n", page, times[name] / baseline,
                        g_bytes[page] / g_bytes[1]);
        }
        const double timeRatio = times["SavePage/20/iterations:3/manual_time"] / baseline;
        const double bytesRatio = g_bytes[20] / g_bytes[1];
        const bool met = timeRatio <= 1.2 * bytesRatio;
        std::printf("target time(20)/time(1) <= 1.2 x bytes(20)/bytes(1): %.2f <= %.2f: %s\n", timeRatio,
                    1.2 * bytesRatio, met ? "met" : "MISSED");
        if (!met) {
            status = 1;
        }
    }
    const bool readBack = ScansReadBack();
    std::printf("20-sheet density run read back with every scan byte-equal: %s\n", readBack ? "yes" : "NO");
    return readBack ? status : 1;
}
