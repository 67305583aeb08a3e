// The chart designer on a large page: loading a stored chart, drawing the
// page, the duplicate-ID check, building the chart record that is stored,
// and one ID edit (the undo step with its duplicate check and font fit).
// Each is run on a page of 5000 patches (ten areas of 25 x 20) and of 500
// patches (one such area).  At the end:
//   per patch, each operation on 5000 patches against the same on 500
//   (a linear operation stays near 1, the target is at most 1.3);
//   one ID edit on 5000 patches against one on 500 (linear gives about 10,
//   the target is at most 12; quadratic would give about 100).
// Opening the "Scramble" tab, a flip and a turn are compared per patch in the
// same way; one 100 x 50 area against one 25 x 20 area shows how the
// scramble grows with the size of an area.

#include "CLanguage.h"
#include "CModel.h"
#include "CVCCreateChart.h"
#include "RatioReporter.h"
#include "UndoCommandPatch.h"
#include "common/RecordHelpers.h"
#include "ui_CreateChartDialog.h"

#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <memory>

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 20;
constexpr int kAreaPatches = kRows * kColumns;

CModel* g_model = nullptr;

// A one-page chart of `areas` areas of rows x columns patches, IDs 1, 2, ...;
// with `seeded`, RGB colours from a seeded generator.
tChartDefinitionDataSheets MakeChart(int areas, int rows = kRows, int columns = kColumns, bool seeded = false)
{
    const int areaPatches = rows * columns;
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> level(0, 255);
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = QStringLiteral("Bench");
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 28000;
    sheet.Height = 90000;
    sheet.AreaCount = static_cast<unsigned>(areas);
    sheet.PatchCount = static_cast<unsigned>(areas * areaPatches);
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    int next = 0;
    for (int a = 0; a < areas; ++a) {
        sheet.AreaLayout[a] = { rows, columns, areaPatches };
        sheet.AreaCoordinate[a] = { 400 + (a % 2) * 13000, (a / 2) * 15500, 600, 600, 600, 600 };
        for (int i = 0; i < areaPatches; ++i) {
            auto& patch = sheet.PatchColors[next];
            patch.ID = ++next;
            patch.Area = a;
            patch.Row = i / columns;
            patch.Column = i % columns;
            patch.ColorSpace = 1;
            patch.ColorValue[0] = float(i % 256);
            if (seeded) {
                for (int c = 0; c < 3; ++c)
                    patch.ColorValue[c] = float(level(random));
            }
        }
    }
    chart.ChartPatchCount = sheet.PatchCount;
    return chart;
}

std::unique_ptr<CVCCreateChart> OpenDesigner(const tChartDefinitionDataSheets& chart)
{
    auto dialog = std::make_unique<CVCCreateChart>(g_model, CVCCreateChart::SaveModeModify, nullptr);
    dialog->SetChartDefinitionData(chart);
    dialog->resize(1024, 768);
    dialog->Prepare();
    return dialog;
}

void Load(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)));
    CVCCreateChart dialog(g_model, CVCCreateChart::SaveModeModify, nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog.SetChartDefinitionData(chart));
    FreeChart(chart);
}

void Draw(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)));
    auto dialog = OpenDesigner(chart);
    for (auto _ : state)
        dialog->DisplayDataChartView(false);
    FreeChart(chart);
}

void DuplicateCheck(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)));
    auto dialog = OpenDesigner(chart);
    for (auto _ : state)
        benchmark::DoNotOptimize(dialog->IsDuplicatedID());
    FreeChart(chart);
}

void BuildRecord(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)));
    auto dialog = OpenDesigner(chart);
    for (auto _ : state) {
        tChartDefinitionDataSheets record;
        ClearChart(record);
        dialog->CreateChartDefinitionData(record);
        benchmark::DoNotOptimize(record.ChartPatchCount);
        FreeChart(record);
    }
    FreeChart(chart);
}

void IdEdit(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)));
    auto dialog = OpenDesigner(chart);
    const CVCCreateChart::tPatch stored = dialog->GetPages(CVCCreateChart::ListOriginal)[0].PatchArea[0].Patch[0];
    CVCCreateChart::tPatch edited;
    int id = 9000;
    for (auto _ : state) {
        edited.ID = ++id > 9999 ? (id = 9001) : id;
        dialog->GetUndoStack()->push(dialog->CreateUndoCommand(0, 0, 0, 0, stored, edited));
    }
    FreeChart(chart);
}

BENCHMARK(Load)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Draw)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(DuplicateCheck)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildRecord)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(IdEdit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The event loop's turn after a click: the scene polishes the items a redraw
// added.  Until it does, the scene keeps them in a list that grows with every
// redraw and that it searches for each item it deletes, so operations that
// redraw the page run it as the program's loop would between two clicks.
void RunEventLoopTurn()
{
    QCoreApplication::processEvents();
}

// Times opening the "Scramble" tab (copy, scramble, draw); going back is not timed.
void TimeScrambleTab(benchmark::State& state, tChartDefinitionDataSheets chart)
{
    auto dialog = OpenDesigner(chart);
    QTabWidget* tabs = dialog->GetForm()->tabChartCanvas;
    RunEventLoopTurn();
    for (auto _ : state) {
        tabs->setCurrentIndex(1);
        RunEventLoopTurn();
        state.PauseTiming();
        tabs->setCurrentIndex(0);
        RunEventLoopTurn();
        state.ResumeTiming();
    }
    FreeChart(chart);
}

// Opening the "Scramble" tab on ten areas against one.
void OpenScramble(benchmark::State& state)
{
    TimeScrambleTab(state, MakeChart(static_cast<int>(state.range(0)), kRows, kColumns, true));
}

// The scramble of one area: 25 x 20 (argument 0) against 100 x 50 (argument 1).
void ScrambleArea(benchmark::State& state)
{
    const bool large = state.range(0) == 1;
    TimeScrambleTab(state, MakeChart(1, large ? 100 : kRows, large ? 50 : kColumns, true));
}

void Flip(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)), kRows, kColumns, true);
    auto dialog = OpenDesigner(chart);
    for (auto _ : state)
        dialog->pushFlipVerticalClicked();
    FreeChart(chart);
}

void Rotate(benchmark::State& state)
{
    tChartDefinitionDataSheets chart = MakeChart(static_cast<int>(state.range(0)), kRows, kColumns, true);
    auto dialog = OpenDesigner(chart);
    RunEventLoopTurn();
    for (auto _ : state) {
        dialog->pushRotateClicked();
        RunEventLoopTurn();
    }
    FreeChart(chart);
}

BENCHMARK(OpenScramble)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Flip)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(Rotate)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrambleArea)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The store lives in a throw-away home folder; the dialog needs no screen.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    CLanguage language;
    QStringList arguments;
    CModel model(&language, &arguments);
    if (model.Initialize() != 0)
        return 1;
    g_model = &model;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter("Load/1");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto& times = reporter.Times();
    std::printf("\nPer patch, 5000 patches against 500 (target at most 1.3):\n");
    for (const char* name : { "Load", "Draw", "DuplicateCheck", "BuildRecord", "OpenScramble", "Flip", "Rotate" }) {
        const auto small = times.find(std::string(name) + "/1");
        const auto large = times.find(std::string(name) + "/10");
        if (small != times.end() && large != times.end() && small->second > 0)
            std::printf("  %-16s x %.2f\n", name, large->second / 10.0 / small->second);
    }
    const auto small = times.find("IdEdit/1");
    const auto large = times.find("IdEdit/10");
    if (small != times.end() && large != times.end() && small->second > 0)
        std::printf("One ID edit, 5000 patches against 500 (target at most 12): x %.2f\n",
                    large->second / small->second);
    const auto area = times.find("ScrambleArea/0");
    const auto bigArea = times.find("ScrambleArea/1");
    if (area != times.end() && bigArea != times.end() && area->second > 0)
        std::printf("Scramble per patch, one 100 x 50 area against one 25 x 20 (the partner search is linear per "
                    "step): x %.2f\n",
                    bigArea->second / 10.0 / area->second);
    model.Finalize();
    return 0;
}
