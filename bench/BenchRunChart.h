// The 20-sheet run chart (10 x 10 patches on A4 scans) that the measuring
// and density flow benchmarks store and measure.
#pragma once

#include <QString>

#include "ChartRecords.h"

namespace bench_run {

constexpr int SHEETS = 20;
constexpr int ROWS = 10;
constexpr int COLUMNS = 10;
constexpr int PATCHES = ROWS * COLUMNS;
constexpr unsigned SCAN_WIDTH = 2480;  // 210 mm at 300 dpi
constexpr unsigned SCAN_HEIGHT = 3508; // 297 mm at 300 dpi

inline tChartDefinitionDataSheets MakeChart()
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("Run");
    chart.SheetCount = SHEETS;
    chart.ChartPatchCount = SHEETS * PATCHES;
    chart.MeasurementDiameter = 2;
    chart.Sheets = new tChartDefinitionData[SHEETS]();
    for (int s = 0; s < SHEETS; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.PatchCount = PATCHES;
        sheet.AreaLayout[0] = { ROWS, COLUMNS, PATCHES };
        sheet.AreaCoordinate[0] = { 1000, 1000, 1000, 1000, 1200, 1200 };
        sheet.PatchColors = new tChartDefinitionData::PatchColor[PATCHES]();
        for (int p = 0; p < PATCHES; ++p) {
            auto& patch = sheet.PatchColors[p];
            patch.ID = s * PATCHES + p + 1;
            patch.Row = p / COLUMNS;
            patch.Column = p % COLUMNS;
            patch.ColorSpace = 1;
            patch.ColorValue[0] = float(p);
        }
    }
    return chart;
}

} // namespace bench_run
