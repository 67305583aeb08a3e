#pragma once
// Small measurements to export: a two-sheet chart with two areas on its first
// sheet, patch IDs out of layout order (ID 1 on both sheets), a paper-white
// patch, an unmeasured patch, a record outside the layout, and the printed
// colours the simulated VR-8 measures for them.

#include <QtGlobal>

#include <cstring>
#include <vector>

#include "ChartRecords.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"

struct tFixturePatch
{
    int page; // 1-based
    int id;
    int area;
    int row;
    int column;
};

// The chart's patches in array order.
inline const std::vector<tFixturePatch>& FixturePatches()
{
    static const std::vector<tFixturePatch> patches = {
        { 1, 3, 0, 0, 0 }, { 1, 1, 0, 0, 1 }, { 1, 2, 0, 0, 2 }, { 1, 6, 0, 1, 0 }, { 1, 5, 0, 1, 1 },
        { 1, 4, 0, 1, 2 }, { 1, 7, 1, 0, 0 }, { 1, 8, 1, 0, 1 },
        { 2, 1, 0, 0, 0 }, { 2, 9, 0, 0, 1 }, { 2, 10, 0, 0, 2 },
    };
    return patches;
}

// Channel values of a patch: ID 8 is paper white, the others tints.
inline void FixtureColour(int id, int colorSpace, float* values)
{
    const int channels = colorSpace == ColorSpaceNone ? 0 : colorSpace + 2;
    for (int c = 0; c < PATCH_COLOR_VALUE_MAX; ++c) {
        values[c] = 0.0f;
    }
    if (id == 8) {
        if (colorSpace == ColorSpaceRGB) {
            values[0] = values[1] = values[2] = 255.0f;
        }
        return;
    }
    for (int c = 0; c < channels; ++c) {
        const float tint = float((id * 17 + c * 29) % 90) + (c == 0 ? 0.25f : 0.0f);
        values[c] = colorSpace == ColorSpaceRGB ? float((id * 53 + c * 71) % 256) : tint;
    }
}

// The chart, colour space as asked (patches of ColorSpaceNone carry no values).
inline tChartDefinitionDataSheets MakeFixtureChart(int colorSpace, const QString& name = QStringLiteral("Proof A"))
{
    tChartDefinitionDataSheets chart;
    chart.Kind = 0;
    chart.SheetCount = 2;
    chart.ChartName = name;
    chart.CreateTime = QStringLiteral("2024/03/01 09:00:00");
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[2]();
    const int layouts[2][2][2] = { { { 2, 3 }, { 1, 2 } }, { { 1, 3 }, { 0, 0 } } };
    for (int s = 0; s < 2; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = s == 0 ? 2 : 1;
        for (unsigned a = 0; a < sheet.AreaCount; ++a) {
            sheet.AreaLayout[a].RowCount = layouts[s][a][0];
            sheet.AreaLayout[a].ColumnCount = layouts[s][a][1];
            sheet.AreaLayout[a].PatchCount = layouts[s][a][0] * layouts[s][a][1];
            sheet.AreaCoordinate[a].LeftTopX = 1000 + int(a) * 8000;
            sheet.AreaCoordinate[a].LeftTopY = 2000;
            sheet.AreaCoordinate[a].PatchWidth = 600;
            sheet.AreaCoordinate[a].PatchHeight = 600;
            sheet.AreaCoordinate[a].PatchWidthGap = 700;
            sheet.AreaCoordinate[a].PatchHeightGap = 700;
        }
        std::vector<tFixturePatch> onSheet;
        for (const tFixturePatch& p : FixturePatches()) {
            if (p.page == s + 1) {
                onSheet.push_back(p);
            }
        }
        sheet.PatchCount = unsigned(onSheet.size());
        sheet.PatchColors = new tChartDefinitionData::PatchColor[onSheet.size()]();
        for (std::size_t i = 0; i < onSheet.size(); ++i) {
            tChartDefinitionData::PatchColor& patch = sheet.PatchColors[i];
            patch.ID = onSheet[i].id;
            patch.Area = onSheet[i].area;
            patch.Row = onSheet[i].row;
            patch.Column = onSheet[i].column;
            patch.ColorSpace = colorSpace;
            FixtureColour(patch.ID, colorSpace, patch.ColorValue);
        }
        chart.ChartPatchCount += sheet.PatchCount;
    }
    return chart;
}

// The block the simulated VR-8 measures on a printed patch.
inline void FixtureBlock(const tChartDefinitionData::PatchColor& patch, float* block)
{
    float values[PATCH_COLOR_VALUE_MAX];
    FixtureColour(patch.ID, ColorSpaceCMYK, values);
    const int result = VR8Sim_PrintedBlock(values, 4, nullptr, block);
    Q_ASSERT(result == 0);
    Q_UNUSED(result);
}

// The measurement of the chart: page 1 then page 2; on page 1 the patch with
// ID 5 is not measured and one extra record lies outside the layout.
inline tMeasurementDataSheets MakeFixtureMeasurement(const tChartDefinitionDataSheets& chart)
{
    tMeasurementDataSheets measurement;
    measurement.MeasureDevice = 0;
    measurement.SerialNumber = QStringLiteral("V8000001");
    measurement.SheetCount = 2;
    measurement.MeasurementDiameter = 1;
    measurement.Sheets = new tMeasurementData[2]();
    for (int s = 0; s < 2; ++s) {
        const tChartDefinitionData& chartSheet = chart.Sheets[s];
        tMeasurementData& sheet = measurement.Sheets[s];
        sheet.Page = s + 1;
        const int extra = s == 0 ? 1 : 0;
        sheet.PatchCount = int(chartSheet.PatchCount) + extra;
        sheet.MeasureData = new tMeasurementData::tMeasureData[std::size_t(sheet.PatchCount)]();
        // Records in reverse array order, so that layout order is the
        // writers' own doing.
        for (unsigned i = 0; i < chartSheet.PatchCount; ++i) {
            const tChartDefinitionData::PatchColor& patch = chartSheet.PatchColors[chartSheet.PatchCount - 1 - i];
            tMeasurementData::tMeasureData& record = sheet.MeasureData[i];
            record.ID = int(i) + 1;
            record.Area = patch.Area;
            record.Row = patch.Row;
            record.Column = patch.Column;
            record.PositionX = 1000 + patch.Column * 700;
            record.PositionY = 2000 + patch.Row * 700;
            if (patch.ID != 5) {
                FixtureBlock(patch, record.PreRadFactor.Value);
                ++sheet.MeasuredCount;
            }
        }
        if (extra) {
            tMeasurementData::tMeasureData& record = sheet.MeasureData[sheet.PatchCount - 1];
            record.ID = sheet.PatchCount;
            record.Area = 0;
            record.Row = 5;
            record.Column = 0;
            FixtureBlock(chartSheet.PatchColors[0], record.PreRadFactor.Value);
            ++sheet.MeasuredCount;
        }
        measurement.MeasuredCount += unsigned(sheet.MeasuredCount);
    }
    return measurement;
}
