// CModel: the working buffer: chart pages, the selected chart and measurement, copies and conversions.

#include "CModel.h"

#include "CDataBuffer.h"
#include "CDocumentData.h"

// ---------------------------------------------------------------------------
// Buffer

CDataBuffer* CModel::GetDataBuffer() const
{
    return m_buffer;
}

void CModel::SetChartSheets(int sheets)
{
    m_buffer->SetChartSheets(sheets);
}

void CModel::SetChartCurrentPageNo(int page)
{
    m_buffer->SetChartCurrentPageNo(page);
}

int CModel::GetChartCurrentPageNo() const
{
    return m_buffer->GetChartCurrentPageNo();
}

bool CModel::IsFirstPage() const
{
    return m_buffer->IsFirstPage();
}

bool CModel::IsLastPage() const
{
    return m_buffer->IsLastPage();
}

QList<int> CModel::GetChartPages() const
{
    return m_buffer->GetChartPages();
}

QList<int> CModel::GetMeasurePages() const
{
    return m_buffer->GetMeasurePages();
}

int CModel::GetSavedPatchNumber() const
{
    return m_buffer->GetSavedPatchNumber();
}

bool CModel::EqualMeasuredCountAllPatchCount() const
{
    return m_buffer->EqualMeasuredCountAllPatchCount();
}

// Hands out the buffer's own chart, not a copy: a change made through the pointer changes the
// chart the other methods here work on.
tChartDefinitionDataSheets* CModel::GetSelectChartDefinition() const
{
    return m_buffer->GetChart();
}

// A null argument is accepted and the result is 0 either way, so the return code says nothing
// about whether a chart was delivered.
FuncRetCode CModel::GetDesigChartData(tChartDefinitionDataSheets** chart) const
{
    if (chart) {
        *chart = m_buffer->GetChart();
    }
    return 0;
}

// Density adjustment has no chart slot of its own: it gets the same pointer as GetDesigChartData,
// with the same handling of null.
FuncRetCode CModel::GetAdjustDensityChartData(tChartDefinitionDataSheets** chart) const
{
    return GetDesigChartData(chart);
}

FuncRetCode CModel::GetSelectMeasurementData(tMeasurementDataSheets** measure) const
{
    return m_buffer->GetMeasure(measure);
}

// Reads the same buffer measurement as GetSelectMeasurementData and GetAdjustDensityMeasureData,
// so a change made through one of the three pointers shows through the others.
FuncRetCode CModel::GetDesigMeasureData(tMeasurementDataSheets** measure) const
{
    return m_buffer->GetMeasure(measure);
}

FuncRetCode CModel::GetAdjustDensityMeasureData(tMeasurementDataSheets** measure) const
{
    return m_buffer->GetMeasure(measure);
}

tChartDefinitionDataSheets CModel::GetResisterChart() const
{
    return m_buffer->GetResisterChart();
}

FuncRetCode CModel::ConvertValidRegion(tChartDefinitionData* outSheet, tMeasurementData* outMeasure,
                                       const tChartDefinitionData* sheet,
                                       const tMeasurementData* measure,
                                       const QList<tChartDefinitionData::PatchColor>* invalid)
{
    return m_buffer->ConvertValidRegion(outSheet, outMeasure, sheet, measure, invalid);
}

void CModel::CopyMeasureData()
{
    m_buffer->CopyMeasureData();
}

void CModel::RestoreMeasureData()
{
    m_buffer->RestoreMeasureData();
}

void CModel::CopyChartData()
{
    m_buffer->CopyChartData();
}

void CModel::RestoreChartData()
{
    m_buffer->RestoreChartData();
}

void CModel::ClearClipData(unsigned index)
{
    m_buffer->ClearClipData(index);
}

int CModel::SaveChartPage(const tChartDefinitionData& sheet, unsigned index)
{
    return m_buffer->SaveChartPage(sheet, index);
}

int CModel::SaveMeasurePage(const tMeasurementData& sheet, unsigned index)
{
    return m_buffer->SaveMeasurePage(sheet, index);
}

// The flag is kept in the buffer and not in the model, so code that holds the buffer from
// GetDataBuffer sees the same value.
void CModel::SetChartRotated(bool rotated)
{
    m_buffer->m_bChartRotated = rotated;
}

bool CModel::GetChartRotated() const
{
    return m_buffer->m_bChartRotated;
}

// On success the pointer leads into the buffer's own sheet array. On ErrorSheetIndex the caller's
// pointer is left as it was, so the result must be tested before it is used. With a null argument
// the call only checks that the current page has a sheet.
FuncRetCode CModel::GetSelectChartCurrentSheet(tChartDefinitionData** sheet) const
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int page = m_buffer->GetChartCurrentPageNo();
    // The page number is a zero-based index: with a SheetCount of 3, pages 0 to 2 pass and 3 is
    // refused. The sign is tested before the cast to unsigned.
    if (page < 0 || unsigned(page) >= chart->SheetCount || !chart->Sheets) {
        return ErrorSheetIndex;
    }
    if (sheet) {
        *sheet = &chart->Sheets[page];
    }
    return 0;
}

// Each output is optional and a null one is skipped. The sheet count, unit and recog value come
// straight from the buffer's chart; only the diameter may be replaced by the value of a stored
// record.
FuncRetCode CModel::GetSelectChartInfo(unsigned* diameter, unsigned* sheetCount, unsigned* unit,
                                       int* recog) const
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (sheetCount) {
        *sheetCount = chart->SheetCount;
    }
    if (unit) {
        *unit = chart->UNIT;
    }
    if (recog) {
        *recog = chart->Recog;
    }
    if (diameter) {
        // The measuring area is the chart's, as its index record holds it; a
        // chart that is in the buffer only keeps its own.
        int value = qMax(0, chart->MeasurementDiameter);
        // Replaces the chart's own value only when an ID is selected and the record found really
        // carries it. With 7 selected, a record with FileID 7 supplies its diameter; one with
        // FileID 0 leaves the chart's value in place, and so does a selected ID of 0.
        auto take = [&value](int recordID, int wantedID, int recordValue) {
            if (wantedID > 0 && recordID == wantedID) {
                value = recordValue;
            }
        };
        // For a measurement, m_selectFileID holds the ID of the measurement, as the density save
        // sets it, so its chart is looked up by m_selectChartID. For a chart, m_selectFileID is
        // the chart's own ID.
        switch (m_selectDataType) {
        case DataTypeDensityMeasure: {
            const tDensityBalanceData& record = m_documents->GetDensityChart(m_selectChartID);
            take(record.FileID, m_selectChartID, record.MeasurementDiameter);
            break;
        }
        case DataTypeDesignationMeasure: {
            const tChartDesigData& record = m_documents->GetDesignationChart(m_selectChartID);
            take(record.FileID, m_selectChartID, record.MeasurementDiameter);
            break;
        }
        case DataTypeDensityChart: {
            const tDensityBalanceData& record = m_documents->GetDensityChart(m_selectFileID);
            take(record.FileID, m_selectFileID, record.MeasurementDiameter);
            break;
        }
        // Takes every data type not named above and looks it up as a designation chart.
        default: {
            const tChartDesigData& record = m_documents->GetDesignationChart(m_selectFileID);
            take(record.FileID, m_selectFileID, record.MeasurementDiameter);
            break;
        }
        }
        *diameter = unsigned(value);
    }
    return 0;
}

// Converts one sheet of the buffer's chart and measurement in place, then brings both totals into
// line. The pointers handed out are the buffer's own objects, and they are set only on success.
FuncRetCode CModel::ConvertChart(tChartDefinitionDataSheets** chart, tMeasurementDataSheets** measure,
                                 const QList<tChartDefinitionData::PatchColor>* patches, unsigned sheet)
{
    tChartDefinitionDataSheets* bufferChart = m_buffer->GetChart();
    tMeasurementDataSheets* bufferMeasure = nullptr;
    m_buffer->GetMeasure(&bufferMeasure);
    // One index serves both arrays, so the sheet must exist in the chart and in the measurement
    // before either is touched.
    if (sheet >= bufferChart->SheetCount || !bufferChart->Sheets
        || sheet >= bufferMeasure->SheetCount || !bufferMeasure->Sheets) {
        return ErrorSheetIndex;
    }
    tChartDefinitionData* chartSheet = &bufferChart->Sheets[sheet];
    tMeasurementData* measureSheet = &bufferMeasure->Sheets[sheet];
    // The same sheets go in as source and as target, so ConvertValidRegion has to cope with output
    // and input being one object.
    const FuncRetCode result =
        m_buffer->ConvertValidRegion(chartSheet, measureSheet, chartSheet, measureSheet, patches);
    // Leaving here keeps the totals and the caller's pointers as they were.
    if (FuncFailed(result)) {
        return result;
    }
    // The total is summed again over all sheets, because the conversion may have changed the patch
    // count of this one: sheets of 100 and 80 patches give 180.
    unsigned patchCount = 0;
    for (unsigned i = 0; i < bufferChart->SheetCount; ++i) {
        patchCount += bufferChart->Sheets[i].PatchCount;
    }
    bufferChart->ChartPatchCount = patchCount;
    unsigned measured = 0;
    for (unsigned i = 0; i < bufferMeasure->SheetCount; ++i) {
        // A negative count adds nothing: 50, -1 and 30 give 80. Cast without the qMax, the -1
        // would wrap around and the sum would come out as 79.
        measured += unsigned(qMax(0, bufferMeasure->Sheets[i].PatchCount));
    }
    bufferMeasure->MeasuredCount = measured;
    if (chart) {
        *chart = bufferChart;
    }
    if (measure) {
        *measure = bufferMeasure;
    }
    return 0;
}
