// CModel: the values of the selected patch, their averages and the paper-white base.

#include "CModel.h"

#include "CDataBuffer.h"
#include "CVR8SDKController.h"
#include "RecordHelpers.h"

// ---------------------------------------------------------------------------
// Selected-patch values and the paper-white base

bool CModel::IsPatchWhite(const tChartDefinitionData::PatchColor& patch)
{
    // This case must come before the count below, where -2 would give 0 values and be answered
    // with false. No colour value is looked at here.
    if (patch.ColorSpace == -2) {
        return true;
    }
    // Without this line a patch of this space with two zero values would pass the test below as
    // white.
    if (patch.ColorSpace == 0) {
        return false;
    }
    // Here white is the top of the range, not zero: 255, 255, 255 is white, while 0, 0, 0 would
    // wrongly pass the all-zero test below.
    if (patch.ColorSpace == 1) {
        return patch.ColorValue[0] == 255.0f && patch.ColorValue[1] == 255.0f && patch.ColorValue[2] == 255.0f;
    }
    // For the remaining spaces the number of values follows from the space itself: -1 gives 1
    // value and 2 gives 4, and the patch is white when all of them are exactly 0. The check that
    // follows turns away spaces below -2 and keeps the loop inside ColorValue.
    const int count = patch.ColorSpace + 2;
    if (count <= 0 || count > PATCH_COLOR_VALUE_MAX) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (patch.ColorValue[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

FuncRetCode CModel::CalculateMeasureData(tMeasurementValue* out, const float* block,
                                         const tMeasureConditionSetting* setting, MeasureConditionIndex condition)
{
    // The controller takes the result by reference, so a null pointer has to be stopped before it
    // is dereferenced.
    if (!out) {
        return ErrorPatchResult;
    }
    return m_vr8->CalculateMeasureData(*out, block, setting, condition);
}

// Returns 0 both when a value was calculated and when there is nothing to show, so the caller
// tells the two apart by measured. That flag is written only once the patch has been found; on the
// earlier returns it and out keep what the caller put there, so the caller should set measured to
// false first.
FuncRetCode CModel::GetSelectPatchMeasureData(tMeasurementValue* out, bool& measured, unsigned page, int area,
                                              int row, int column, MeasureConditionIndex condition,
                                              const tMeasureConditionSetting& conditions)
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    if (!measure || !measure->Sheets || area < 0 || row < 0 || column < 0) {
        return 0;
    }
    for (unsigned s = 0; s < measure->SheetCount; ++s) {
        const tMeasurementData& sheet = measure->Sheets[s];
        // The sign is tested before the cast, as a page of -1 would otherwise turn into a huge
        // unsigned number that could equal the page asked for.
        if (sheet.Page < 0 || unsigned(sheet.Page) != page) {
            continue;
        }
        if (!sheet.MeasureData || sheet.PatchCount <= 0) {
            return 0;
        }
        tMeasurementData::tMeasureData point;
        if (!GetPatchMeasureData(point, sheet.MeasureData, unsigned(sheet.PatchCount), unsigned(area),
                                 unsigned(row), unsigned(column))) {
            return 0;
        }
        // A patch that is found but not yet measured is no error. If the calculation after this
        // fails, measured stays true and the failure is in the result.
        measured = IsPatchMeasured(point.PreRadFactor.Value);
        if (!measured) {
            return 0;
        }
        return CalculateMeasureData(out, point.PreRadFactor.Value, &conditions, condition);
    }
    return 0;
}

FuncRetCode CModel::GetSelectPatchValueData(tPatchValue* value)
{
    if (!value) {
        return ErrorPatchResult;
    }
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    // The sheet the caller names (1-based), whose patch the values beside
    // these are of; without one, the sheet a run is on.
    const int page = value->Page >= 1 ? value->Page - 1 : m_buffer->GetChartCurrentPageNo();
    // The fallback page may be negative, so that is ruled out before the unsigned comparison. A
    // Page of 3 has become index 2 by now and needs at least three sheets.
    if (page < 0 || unsigned(page) >= chart->SheetCount || !chart->Sheets) {
        return ErrorSheetIndex;
    }
    const tChartDefinitionData& sheet = chart->Sheets[page];
    tChartDefinitionData::PatchColor patch;
    const bool found = value->Area >= 0 && value->Row >= 0 && value->Column >= 0 && sheet.PatchColors
        && GetPatchColorData(patch, sheet.PatchColors, sheet.PatchCount, unsigned(value->Area),
                             unsigned(value->Row), unsigned(value->Column));
    // A position without a patch still succeeds: ID, space and all colour values are set to zero,
    // so nothing of an earlier selection remains in value.
    value->ID = found ? patch.ID : 0;
    value->ColorSpace = found ? patch.ColorSpace : 0;
    for (int i = 0; i < PATCH_COLOR_VALUE_MAX; ++i) {
        value->ColorValue[i] = found ? patch.ColorValue[i] : 0.0f;
    }
    return 0;
}

namespace {

void AddMeasurementValue(tMeasurementValue& sum, const tMeasurementValue& add)
{
    for (int i = 0; i < 4; ++i) {
        sum.Density[i] += add.Density[i];
    }
    for (int i = 0; i < 3; ++i) {
        sum.Lab[i] += add.Lab[i];
        sum.LCh[i] += add.LCh[i];
        sum.XYZ[i] += add.XYZ[i];
    }
    for (int i = 0; i < MEASURE_SPECTRUM_COUNT; ++i) {
        sum.Spectrum[i] += add.Spectrum[i];
    }
}

// The count must not be zero; GetSelectPatchAverageData calls this only for conditions that had at
// least one value added.
void DivideMeasurementValue(tMeasurementValue& value, float count)
{
    for (float& v : value.Density) {
        v /= count;
    }
    for (int i = 0; i < 3; ++i) {
        value.Lab[i] /= count;
        value.LCh[i] /= count;
        value.XYZ[i] /= count;
    }
    for (float& v : value.Spectrum) {
        v /= count;
    }
}

} // namespace

// Averages all measured patches, over all sheets, whose colour values equal those in value.
// ColorValue must therefore be filled beforehand, as GetSelectPatchValueData does, and
// AverageValue must start at zero because the sums are built up in it.
FuncRetCode CModel::GetSelectPatchAverageData(tPatchValue* value, QVector<MeasureConditionIndex> conditions,
                                              const tMeasureConditionSetting& setting)
{
    if (!value) {
        return ErrorPatchResult;
    }
    // Conditions past the maximum are ignored, which keeps k inside the fixed-size arrays.
    const int used = qMin(conditions.size(), PATCH_VALUE_CONDITION_MAX);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    FuncRetCode result = 0;
    int counted = 0;
    // Each condition has its own divisor, since a calculation may fail for one and work for
    // another. With three matching patches and one failure under condition 1, that sum is divided
    // by 2 and the others by 3.
    int added[PATCH_VALUE_CONDITION_MAX] = {};
    if (measure && measure->Sheets && chart->Sheets) {
        for (unsigned s = 0; s < measure->SheetCount; ++s) {
            const tMeasurementData& sheet = measure->Sheets[s];
            // Page counts from 1, so 0 is skipped along with pages beyond the chart; the index
            // below is Page - 1.
            if (sheet.Page < 1 || unsigned(sheet.Page) > chart->SheetCount || !sheet.MeasureData
                || sheet.PatchCount <= 0) {
                continue;
            }
            const tChartDefinitionData& chartSheet = chart->Sheets[sheet.Page - 1];
            if (!chartSheet.PatchColors) {
                continue;
            }
            const unsigned areas = qMin(chartSheet.AreaCount, unsigned(CHART_AREA_MAX));
            for (unsigned a = 0; a < areas; ++a) {
                const int rows = chartSheet.AreaLayout[a].RowCount;
                const int columns = chartSheet.AreaLayout[a].ColumnCount;
                for (int r = 0; r < rows; ++r) {
                    for (int c = 0; c < columns; ++c) {
                        tChartDefinitionData::PatchColor patch;
                        tMeasurementData::tMeasureData point;
                        // The order matters: patch and point are read only after both lookups have
                        // succeeded. The colour comparison is exact and covers every slot of the
                        // array, including those the colour space does not use.
                        if (!GetPatchColorData(patch, chartSheet.PatchColors, chartSheet.PatchCount, a, unsigned(r),
                                               unsigned(c))
                            || !GetPatchMeasureData(point, sheet.MeasureData, unsigned(sheet.PatchCount), a,
                                                    unsigned(r), unsigned(c))
                            || !IsPatchMeasured(point.PreRadFactor.Value)
                            || !std::equal(patch.ColorValue, patch.ColorValue + PATCH_COLOR_VALUE_MAX,
                                           value->ColorValue)) {
                            continue;
                        }
                        for (int k = 0; k < used; ++k) {
                            // A condition that cannot be calculated is left
                            // out of its own average only.
                            if (value->Uncalculated[k]) {
                                continue;
                            }
                            tMeasurementValue computed;
                            result = CalculateMeasureData(&computed, point.PreRadFactor.Value, &setting,
                                                          conditions[k]);
                            if (FuncSucceeded(result)) {
                                AddMeasurementValue(value->AverageValue[k], computed);
                                ++added[k];
                            }
                        }
                        ++counted;
                    }
                }
            }
        }
    }
    if (counted > 0) {
        for (int k = 0; k < used; ++k) {
            if (added[k] > 0) {
                DivideMeasurementValue(value->AverageValue[k], float(added[k]));
            }
        }
        // One matching patch is its own average, so only two or more set the flag. It is never
        // cleared here.
        if (counted > 1) {
            value->Averaged = true;
        }
    }
    return result;
}

// Goes through the chart in sheet and patch order and stops at the first white patch whose
// measurement the controller accepts as base.
bool CModel::SetPaperWhiteBase(const tMeasureConditionSetting* conditions)
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    // Without conditions from the caller, those of the window that belongs to the current
    // application status apply.
    const tMeasureConditionSetting& setting = conditions ? *conditions
        : GetMeasureConditionSetting(m_appStatus.load() == APP_STATUS_MAIN ? MainWindow : DensityBalanceWindow);
    const QVector<MeasureConditionIndex> list = GetMeasureConditionIndexList(setting.MeasureConditionFlag);
    if (!measure || !measure->Sheets || !chart->Sheets) {
        return false;
    }
    for (unsigned k = 0; k < chart->SheetCount; ++k) {
        const tChartDefinitionData& chartSheet = chart->Sheets[k];
        if (!chartSheet.PatchColors) {
            continue;
        }
        for (unsigned s = 0; s < measure->SheetCount; ++s) {
            const tMeasurementData& sheet = measure->Sheets[s];
            if (sheet.Page != int(k + 1) || !sheet.MeasureData) {
                continue;
            }
            // Limits the search to entries that are both measured and present: 12 measured of 10
            // patches gives 10, and a negative count gives 0. The inner qMax keeps the upper bound
            // from falling below the lower one.
            const int looked = qBound(0, sheet.MeasuredCount, qMax(0, sheet.PatchCount));
            for (unsigned p = 0; p < chartSheet.PatchCount; ++p) {
                const tChartDefinitionData::PatchColor& patch = chartSheet.PatchColors[p];
                if (!IsPatchWhite(patch)) {
                    continue;
                }
                for (int i = 0; i < looked; ++i) {
                    // Chart patch and measurement are paired by position, not by their index in
                    // the two arrays.
                    if (!EqualPatchPosition(patch, sheet.MeasureData[i])) {
                        continue;
                    }
                    if (FuncSucceeded(m_vr8->SetPaperWhiteBase(sheet.MeasureData[i].PreRadFactor.Value, &setting,
                                                               list))) {
                        return true;
                    }
                    // The controller refused this patch's measurement, so the search moves on to
                    // the next white patch.
                    break;
                }
            }
        }
    }
    // Reached when no white patch had a matching measurement or every one tried was refused.
    return false;
}
