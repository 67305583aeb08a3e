// Measurement export of a large run: 20 sheets of 1617 patches, all measured,
// every value on (densities, L*a*b*, L*C*h, XYZ, spectra, patch colours), in
// every writer, both orders, one and three measuring conditions.
//
// Baseline: a pre-built text as large as the CGATS text of one condition,
// written with QSaveFile into the same folder.  Each Export case reports the
// split of its time as counters: calc_ms (the colour calculation of every
// row, measured alone), write_ms (writing a pre-built text of the file's
// size), format_ms (the rest: building the rows' texts and the file) and
// fmt_write_x, formatting plus writing as a multiple of writing alone.
// Calc/<sheets> times the calculation alone per patch and condition
// (calc_ns_per_row), which must stay flat as the run grows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "CDocumentData.h"
#include "CIODataFile.h"
#include "CModel.h"
#include "ExportRows.h"
#include "RatioReporter.h"
#include "VR8SDKSimulator.h"

namespace {

constexpr int SHEETS = 20;
constexpr int ROWS = 33;
constexpr int COLUMNS = 49;
constexpr int PATCHES = ROWS * COLUMNS; // 1617

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

tChartDefinitionDataSheets MakeChart(int sheets)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("Large");
    chart.SheetCount = unsigned(sheets);
    chart.ChartPatchCount = unsigned(sheets * PATCHES);
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.PatchCount = PATCHES;
        sheet.AreaLayout[0] = { ROWS, COLUMNS, PATCHES };
        sheet.AreaCoordinate[0] = { 500, 500, 400, 400, 410, 410 };
        sheet.PatchColors = new tChartDefinitionData::PatchColor[PATCHES]();
        for (int p = 0; p < PATCHES; ++p) {
            auto& patch = sheet.PatchColors[p];
            patch.ID = s * PATCHES + p + 1;
            patch.Row = p / COLUMNS;
            patch.Column = p % COLUMNS;
            patch.ColorSpace = ColorSpaceCMYK;
            for (int c = 0; c < 4; ++c) {
                patch.ColorValue[c] = float((p * 7 + c * 13) % 101);
            }
        }
    }
    return chart;
}

tMeasurementDataSheets MakeMeasurement(int sheets)
{
    // A hundred printed tints as the simulated VR-8 measures them.
    static std::vector<tPreRadFactorValue> blocks;
    for (int i = int(blocks.size()); i < 100; ++i) {
        const float tints[4] = { float(i), float((i * 37) % 100), float((i * 61) % 100), float((i * 13) % 100) };
        tPreRadFactorValue block;
        VR8Sim_PrintedBlock(tints, 4, nullptr, block.Value);
        blocks.push_back(block);
    }
    tMeasurementDataSheets measurement;
    measurement.SerialNumber = QStringLiteral("V8000001");
    measurement.SheetCount = unsigned(sheets);
    measurement.Sheets = new tMeasurementData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tMeasurementData& sheet = measurement.Sheets[s];
        sheet.Page = s + 1;
        sheet.PatchCount = PATCHES;
        sheet.MeasuredCount = PATCHES;
        sheet.MeasureData = new tMeasurementData::tMeasureData[PATCHES]();
        for (int p = 0; p < PATCHES; ++p) {
            auto& point = sheet.MeasureData[p];
            point.ID = p + 1;
            point.Row = p / COLUMNS;
            point.Column = p % COLUMNS;
            point.PreRadFactor = blocks[std::size_t((p + s) % 100)];
        }
        measurement.MeasuredCount += PATCHES;
    }
    return measurement;
}

tMeasureConditionSetting AllOn()
{
    tMeasureConditionSetting setting;
    setting.DensityEnable = 1;
    setting.DensityStatus = 1;
    setting.ColorValueEnable = 1;
    setting.LabEnable = 1;
    setting.LChEnable = 1;
    setting.XYZEnable = 1;
    setting.Illuminant = ColorIlluminantAuto;
    setting.SpectralEnable = 1;
    setting.PatchColorEnable = 1;
    return setting;
}

struct Fixture
{
    QStringList arguments;
    CModel model { nullptr, &arguments };
    CIODataFile files { &model };
    QTemporaryDir folder;
    tChartDefinitionDataSheets chart = MakeChart(SHEETS);
    tMeasurementDataSheets measurement = MakeMeasurement(SHEETS);
    const FuncRetCode initialized = model.Initialize();

    ~Fixture()
    {
        FreeChart(chart);
        FreeMeasure(measurement);
    }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

// Writes `bytes` bytes of pre-built text with QSaveFile, in 1 MB pieces.
double WriteText(const QString& path, qint64 bytes)
{
    static const QByteArray piece(1 << 20, 'x');
    const auto start = Clock::now();
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    for (qint64 left = bytes; left > 0; left -= piece.size()) {
        file.write(piece.constData(), qMin<qint64>(left, piece.size()));
    }
    file.commit();
    return Seconds(start);
}

// The colour calculation of every row of an export, alone.
double Calculate(Fixture& f, const tMeasurementDataSheets& measurement, const tChartDefinitionDataSheets& chart,
                 const QVector<MeasureConditionIndex>& conditions, long long* rows)
{
    const tMeasureConditionSetting setting = AllOn();
    const QVector<tExportRowSource> sources =
        CIODataFile::CreateRowSources(measurement, chart, CIODataFile::PATCH_ORDER_LAYOUT, QStringList());
    const auto start = Clock::now();
    for (MeasureConditionIndex condition : conditions) {
        for (const tExportRowSource& source : sources) {
            tMeasurementValue value;
            f.model.CalculateMeasureData(&value, source.Record->PreRadFactor.Value, &setting, condition);
            benchmark::DoNotOptimize(value);
        }
    }
    *rows = (long long)sources.size() * conditions.size();
    return Seconds(start);
}

qint64 CgatsTextBytes()
{
    Fixture& f = TheFixture();
    const QString path = f.folder.filePath(QStringLiteral("size.txt"));
    f.files.OutputMeasurement(path, MeasureFileFormatCgatsTxt, QStringLiteral("2024/03/01 09:30:00"), AllOn(),
                              { MeasureConditionM1 }, f.measurement, f.chart);
    return QFileInfo(path).size();
}

void Baseline(benchmark::State& state)
{
    Fixture& f = TheFixture();
    static const qint64 bytes = CgatsTextBytes();
    const QString path = f.folder.filePath(QStringLiteral("baseline.txt"));
    for (auto _ : state) {
        WriteText(path, bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// range(0): format 0..9; range(1): 1 or 3 conditions.
void Export(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const MeasureFileFormatIndex format = MeasureFileFormatIndex(state.range(0));
    const QVector<MeasureConditionIndex> conditions = state.range(1) == 1
        ? QVector<MeasureConditionIndex> { MeasureConditionM1 }
        : QVector<MeasureConditionIndex> { MeasureConditionM0, MeasureConditionM1, MeasureConditionM2 };
    const QString path = f.folder.filePath(QStringLiteral("export%1").arg(int(format)));
    double total = 0.0;
    double calc = 0.0;
    double write = 0.0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const FuncRetCode result = f.files.OutputMeasurement(path, format, QStringLiteral("2024/03/01 09:30:00"),
                                                             AllOn(), conditions, f.measurement, f.chart);
        total += Seconds(start);
        if (result != 0) {
            state.SkipWithError(("export failed: " + std::to_string(result)).c_str());
            break;
        }
        state.PauseTiming();
        bytes = QFileInfo(path).size();
        long long rows = 0;
        calc += Calculate(f, f.measurement, f.chart, conditions, &rows);
        write += WriteText(f.folder.filePath(QStringLiteral("same-size")), bytes);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["calc_ms"] = 1000.0 * calc / n;
    state.counters["write_ms"] = 1000.0 * write / n;
    state.counters["format_ms"] = 1000.0 * (total - calc - write) / n;
    state.counters["fmt_write_x"] = (total - calc) / write;
    state.counters["MB"] = double(bytes) / (1 << 20);
}

// The calculation alone per patch and condition, as the run grows.
void Calc(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int sheets = int(state.range(0));
    // Views of the run's first sheets (they own nothing).
    tMeasurementDataSheets measurement = f.measurement;
    tChartDefinitionDataSheets chart = f.chart;
    measurement.SheetCount = chart.SheetCount = unsigned(sheets);
    long long rows = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        seconds += Calculate(f, measurement, chart, { MeasureConditionM1 }, &rows);
    }
    state.counters["calc_ns_per_row"] = 1e9 * seconds / double(state.iterations()) / double(rows);
}

// The whole CGATS text export per row as the run grows: flat when nothing
// searches through the sheets or patches per row.
void ExportGrowth(benchmark::State& state)
{
    Fixture& f = TheFixture();
    const int sheets = int(state.range(0));
    // Views of the run's first sheets (they own nothing).
    tMeasurementDataSheets measurement = f.measurement;
    tChartDefinitionDataSheets chart = f.chart;
    measurement.SheetCount = chart.SheetCount = unsigned(sheets);
    const QString path = f.folder.filePath(QStringLiteral("growth.txt"));
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        f.files.OutputMeasurement(path, MeasureFileFormatCgatsTxtIdOrder, QStringLiteral("2024/03/01 09:30:00"),
                                  AllOn(), { MeasureConditionM1 }, measurement, chart);
        seconds += Seconds(start);
    }
    state.counters["ns_per_row"] = 1e9 * seconds / double(state.iterations()) / double(sheets * PATCHES);
}

// Each case, the baseline included, is the median of its repetitions: one write of 15 MB varies
// several times over within a run on a busy disk.
constexpr int REPETITIONS = 5;
BENCHMARK(Baseline)->Iterations(3)->Repetitions(REPETITIONS)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)
    ->ArgsProduct({ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, { 1, 3 } })
    ->Iterations(1)
    ->Repetitions(REPETITIONS)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Calc)->Arg(1)->Arg(5)->Arg(20)->Iterations(1)->Repetitions(REPETITIONS)->Unit(benchmark::kMillisecond);
BENCHMARK(ExportGrowth)
    ->Arg(1)
    ->Arg(5)
    ->Arg(20)
    ->Iterations(1)
    ->Repetitions(REPETITIONS)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The model's store lives in a throw-away home folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    if (qEnvironmentVariableIsSet("DBG")) {
        Fixture& f = TheFixture();
        tMeasurementValue v;
        tMeasureConditionSetting s = AllOn();
        fprintf(stderr, "init %d calc %d\n", f.initialized, f.model.CalculateMeasureData(&v, f.measurement.Sheets[0].MeasureData[0].PreRadFactor.Value, &s, MeasureConditionM1));
        float t[4] = {10,20,30,40}; float b[152];
        fprintf(stderr, "printed %d\n", VR8Sim_PrintedBlock(t, 4, nullptr, b));
    }
    return RatioReporter::RunAll(argc, argv, "Baseline/iterations:3");
}
