// CModel: the steps of a VR-8 sheet run: QR codes, pre-measurement, measured results, saving and stopping.

#include "CModel.h"

#include <QThread>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "CDataBuffer.h"
#include "ColorConversion.h"
#include "Vocabulary.h"
#include "CDocumentData.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "RecordHelpers.h"

#include <VR8SDK.h>

// ---------------------------------------------------------------------------
// Steps of a VR-8 sheet run

void CModel::ClearMeasureData()
{
    EndRun();
}

void CModel::EndRun()
{
    m_buffer->ClearCurrentPageNo();
    m_buffer->SetChartSheets(0);
    m_barcodeList.clear();
    m_handyRunPages.clear();
}

void CModel::ClearBarcodeData()
{
    if (!m_barcodeList.isEmpty()) {
        // Only the main window marks a broken-off measurement.
        if (!m_buffer->IsFirstPage() && m_appStatus.load() == APP_STATUS_MAIN) {
            emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
        }
        m_buffer->ClearCurrentPageNo();
    }
    m_barcodeList.clear();
}

bool CModel::IsBarcodeData() const
{
    return !m_barcodeList.isEmpty();
}

bool CModel::IsPageBarcodeData(unsigned sheetNo) const
{
    for (const tVR8_BarcodeData& seen : m_barcodeList) {
        if (seen.SheetNumber >= 1 && unsigned(seen.SheetNumber) == sheetNo) {
            return true;
        }
    }
    return false;
}

namespace {

// A QR record read from a sheet is outside input: its numbers are used only
// when they describe a possible sheet.
bool IsPlausibleBarcode(const tVR8_BarcodeData& record)
{
    return record.SheetCount >= 1 && record.SheetNumber >= 1 && record.SheetNumber <= record.SheetCount
        && record.AreaCount >= 0 && record.AreaCount <= VR8_MAX_AREAS && record.PatchCount >= 0;
}

QByteArray ChartIdOf(const tVR8_BarcodeData& record)
{
    const char* end = static_cast<const char*>(std::memchr(record.ChartId, 0, sizeof record.ChartId));
    return QByteArray(record.ChartId, int(end ? end - record.ChartId : std::ptrdiff_t(sizeof record.ChartId)));
}

// The sheet a QR record names, as the messages show it: "2 of 3".
QString SheetText(const tVR8_BarcodeData& record)
{
    return QStringLiteral("%1 of %2").arg(record.SheetNumber).arg(record.SheetCount);
}

QString ChartNameOf(const tVR8_BarcodeData& record)
{
    return QString::fromLocal8Bit(ChartIdOf(record));
}

} // namespace

bool CModel::IsMatchBarcodeData(const tVR8_BarcodeData& record) const
{
    if (m_barcodeList.isEmpty() || !IsPlausibleBarcode(record)) {
        return false;
    }
    const tVR8_BarcodeData& first = m_barcodeList.first();
    if (ChartIdOf(record) != ChartIdOf(first) || record.SheetCount != first.SheetCount) {
        return false;
    }
    return !IsPageBarcodeData(unsigned(record.SheetNumber));
}

FuncRetCode CModel::SetSelectDataListFromJobID(unsigned jobID)
{
    if (!m_buffer->IsFirstPage()) {
        return 0;
    }
    // Job IDs reported with a sheet are outside input: only a chart that
    // holds the job is selected, never a stand-in for an unknown job.
    const int status = m_appStatus.load();
    int fileID = 0;
    DataType chartType = DataTypeDesignationChart;
    if (status == APP_STATUS_DENSITY_CHART) {
        const tDensityBalanceData* record = jobID != 0 ? m_documents->FindDensityChartByJob(jobID) : nullptr;
        fileID = record ? record->FileID : 0;
        chartType = DataTypeDensityChart;
    } else if (status == APP_STATUS_MAIN) {
        const tChartDesigData* record = jobID != 0 ? m_documents->FindDesignationChartByJob(jobID) : nullptr;
        fileID = record ? record->FileID : 0;
    }
    if (fileID <= 0) {
        return ErrorJobChart;
    }
    // Only the chart itself counts as selected: a measurement that happens to
    // have the same file ID is measured against another chart.
    if (m_selectDataType == chartType && m_selectFileID == fileID) {
        return 0;
    }
    m_buffer->InitializeReadingStatus();
    if (chartType == DataTypeDensityChart) {
        emit SelectDensityChartFromFileID(fileID);
    } else {
        emit SelectDesigChartFromFileID(fileID);
    }
    FuncRetCode result = 0;
    for (int i = 0; i < 10 && m_buffer->IsReadingData(); ++i) {
        QThread::msleep(10);
    }
    if (m_buffer->IsReadingData()) {
        result = ErrorJobChart;
    }
    if (m_selectDataType != chartType || m_selectFileID != fileID) {
        return ErrorJobChart;
    }
    return result;
}

bool CModel::CheckMeasurementBarcodeData(const tVR8_BarcodeData& record)
{
    const int status = m_appStatus.load();
    if (status == APP_STATUS_DENSITY_CHART || status == APP_STATUS_DENSITY) {
        return CheckDensityBarcodeData(record);
    }
    if (status != APP_STATUS_MAIN) {
        ClearBarcodeData();
        return false;
    }
    if (!IsPlausibleBarcode(record)) {
        // Not a sheet of any chart: measured like a sheet without a QR code.
        return true;
    }
    if (!m_barcodeList.isEmpty()) {
        const tVR8_BarcodeData& first = m_barcodeList.first();
        if (IsMatchBarcodeData(record)) {
            if (!m_documents->IsMatchDesignationChart(record, m_selectChartID)) {
                // The stored chart is no longer the one its pages were printed from.
                ClearBarcodeData();
                CheckError(ErrorJobChart, MessageSheetChartNotListed, { SheetText(record), ChartNameOf(record) });
                return false;
            }
            m_buffer->SetChartCurrentPageNo(record.SheetNumber - 1);
            m_barcodeList.append(record);
            m_sheetByCode = true;
            m_vr8->StartRecognition(CVR8SDKController::MEASURE_METHOD_DESIGNATION);
            return true;
        }
        const bool otherChart = ChartIdOf(record) != ChartIdOf(first) || record.SheetCount != first.SheetCount;
        if (otherChart && !m_buffer->IsFirstPage()) {
            // A page of another chart never becomes a sheet of the run under
            // way, and does not end it: the run waits for its own sheets.
            RefuseSheet(MessageSheetOfAnotherChart,
                        { SheetText(record), ChartNameOf(record), m_buffer->GetChart()->ChartName });
            return true;
        }
        ClearBarcodeData();
    }
    if (m_documents->FindDesignationChart(record)) {
        m_barcodeList.append(record);
        m_sheetByCode = true;
        return true;
    }
    // The QR code names a chart that is not stored.  Without a selected chart
    // the sheet is recognised as it is; it is never measured against a
    // selected chart that is not its own.
    if (m_selectDataState == SELECT_DATASTATE_CHART) {
        CheckError(ErrorJobChart, MessageSheetChartNotListed, { SheetText(record), ChartNameOf(record) });
        return false;
    }
    return true;
}

void CModel::RefuseSheet(ErrorCode code, const QStringList& args)
{
    // The sheet ends unmeasured; the run keeps its sheets and QR codes.  The
    // message is shown once the instrument is stopped, so it never parks.
    // (Should the instrument refuse the stop, the message stops it as any
    // failure does.)
    m_vr8->RefuseSheet();
    CheckError(ErrorSheetRefused, code, args);
}

void CModel::SheetFed()
{
    m_sheetByCode = false;
}

bool CModel::FailedSheetHasPlace() const
{
    if (m_sheetByCode.load()) {
        return true;
    }
    // The pages of a chart that prints its QR code name their sheets; one
    // whose code was not read (a blank page, a cut one) is none of them.
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    return !(chart && chart->Barcode) && m_barcodeList.isEmpty();
}

bool CModel::SheetsNamedByCode() const
{
    // The pages of a chart of several sheets that prints its QR code name
    // their sheets, and so do those of a run begun by a page's code.  (The
    // one page of a single-sheet chart can take no other sheet's place.)
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    return (chart && chart->Barcode && chart->SheetCount > 1)
        || (!m_barcodeList.isEmpty() && !m_buffer->IsFirstPage());
}

bool CModel::RefuseSheetWithoutCode()
{
    if (m_appStatus.load() != APP_STATUS_MAIN || m_selectDataState != SELECT_DATASTATE_CHART
        || m_sheetByCode.load() || !SheetsNamedByCode()) {
        return false;
    }
    // Its patches may well be found, but measured as the next sheet in order
    // it could take the place of the sheet it is not.
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    RefuseSheet(MessageSheetCodeUnread, { chart ? chart->ChartName : QString() });
    return true;
}

void CModel::LeaveOutFailedSheet()
{
    if (m_buffer->IsFirstPage()) {
        // No run under way: none is begun by the failed page.
        EndRun();
    }
}

FuncRetCode CModel::SavePreMeasurementResult(const tVR8_ChartCoordinate* layout, const tVR8_Image* image,
                                             const tVR8_PatchMeasurePoint* points, unsigned count)
{
    if (!image) {
        return ErrorNoPreScanImage;
    }
    unsigned aperture = 0;
    const int method = m_vr8->GetMeasureMethod();
    if (method == CVR8SDKController::MEASURE_METHOD_RECOGNITION) {
        aperture = unsigned(qMax(0, GetSetting().Diameter));
    } else if (method == CVR8SDKController::MEASURE_METHOD_DESIGNATION) {
        aperture = unsigned(qMax(0, m_buffer->GetChart()->MeasurementDiameter));
    }
    const FuncRetCode result = m_buffer->SavePreMeasurementResult(layout, image, points, count, aperture);
    if (FuncFailed(result)) {
        return result;
    }
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    if (chartPage >= 0 && measurePage >= 0 && unsigned(chartPage) < chart->SheetCount
        && unsigned(measurePage) < chart->SheetCount && measure && unsigned(measurePage) < measure->SheetCount) {
        const int status = m_appStatus.load();
        MeasurementData* sheet = &measure->Sheets[measurePage];
        if (status == APP_STATUS_DENSITY_CHART) {
            emit SetMeasurePointDisplayDensity(sheet, uint(chartPage + 1), chart->SheetCount);
            emit SetChartDisplayDensity(chart, uint(chartPage + 1), chart->UNIT);
        } else if (status == APP_STATUS_MAIN) {
            emit SetMeasuredPointDisplay(sheet, uint(chartPage + 1), chart->SheetCount);
            emit SetChartDisplay(chart, uint(chartPage + 1), chart->UNIT, count, uint(method));
        }
    }
    return 0;
}

FuncRetCode CModel::SaveMeasureResult(unsigned index, const tVR8_PatchPosition* position,
                                      const tPreRadFactorValue* value, const tFakeColorValue* colour)
{
    if (!position || !value || !colour) {
        return ErrorPatchResult;
    }
    // The instrument reports positions of the sheet as it lay; on a sheet fed
    // turned by 90 degrees the chart's rows are its columns.
    tVR8_PatchPosition place = *position;
    if (m_buffer->m_bChartRotated) {
        std::swap(place.Row, place.Column);
    }
    position = &place;
    FuncRetCode result = 0;
    bool stored = false;
    const int method = m_vr8->GetMeasureMethod();
    // A recognised chart takes the colours the instrument saw; a stored chart
    // keeps its designed ones, also when its sheet was pre-scanned for
    // recognition first.
    if (method == CVR8SDKController::MEASURE_METHOD_RECOGNITION) {
        result = m_buffer->SaveMeasureResult(index, position, value, colour, CDataBuffer::SAVETO_BOTH);
        stored = true;
    } else if (method == CVR8SDKController::MEASURE_METHOD_DESIGNATION) {
        result = m_buffer->SaveMeasureResult(index, position, value, colour, CDataBuffer::SAVETO_MEASURE);
        stored = true;
    }
    CheckError(result, 24);
    const int measured = m_buffer->GetSavedPatchNumber();
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    if (stored && FuncSucceeded(result)
        && (chartPage < 0 || measurePage < 0 || unsigned(chartPage) >= chart->SheetCount
            || unsigned(measurePage) >= chart->SheetCount || !measure || unsigned(measurePage) >= measure->SheetCount)) {
        result = ErrorSheetPage;
    }
    if (FuncFailed(result) || m_vr8->GetStopMeasurement() || !stored) {
        return result;
    }
    const tMeasurementData& sheet = measure->Sheets[measurePage];
    const float* c = colour->MeasureColor.ColorValue;
    emit SetPatchColorDisplay(index, uint(sheet.PatchCount), int(position->Area), int(position->Row),
                              int(position->Column), uint(colour->MeasureColor.ColorSpace), c[0], c[1], c[2], c[3],
                              c[4], c[5], c[6], c[7]);
    if (measured == int(chart->Sheets[chartPage].PatchCount) || measured == sheet.PatchCount) {
        result = method == CVR8SDKController::MEASURE_METHOD_DESIGNATION ? SaveDesigMeasureData(false)
                                                                         : SaveRecogMeasureData();
        CheckError(result, 51);
    }
    return result;
}

FuncRetCode CModel::SaveMeasureErrorData(const tVR8_Image* image, SELECT_DATASTATE state)
{
    return m_buffer->SaveMeasureErrorData(image, unsigned(state));
}

FuncRetCode CModel::SaveDesigMeasureData(bool keptFailedSheet)
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    const bool chartPageValid = chartPage >= 0 && unsigned(chartPage) < chart->SheetCount && chart->Sheets;
    FuncRetCode result = 0;
    if (m_vr8->GetMeasureMethodChange()) {
        // A sheet pre-scanned for recognition and then measured against the
        // chart: the chart takes the sheet's layout as it was recognised.
        result = chartPageValid ? UpdateChartSheetLayout(m_selectChartID, chart->Sheets[chartPage], chartPage)
                                : FuncRetCode(ErrorSheetPage);
    } else if (!chartPageValid || measurePage < 0 || unsigned(measurePage) >= chart->SheetCount) {
        return ErrorSheetPage;
    }
    if (FuncFailed(result)) {
        return result;
    }
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    if (!measure || !measure->Sheets || measurePage < 0 || unsigned(measurePage) >= measure->SheetCount) {
        return ErrorSheetPage;
    }
    measure->Sheets[measurePage].Page = chartPage + 1;
    if (m_buffer->IsFirstPage()) {
        int newID = 0;
        result = m_documents->CreateDesignationMeasure(newID, m_selectChartID, *measure);
        if (FuncSucceeded(result)) {
            m_runningMeasureID = newID;
            m_selectFileID = newID;
            m_selectDataType = DataTypeDesignationMeasure;
        }
    } else {
        result = m_documents->AppendDesignationMeasure(m_runningMeasureID, measure->Sheets[measurePage]);
    }
    if (FuncFailed(result)) {
        // The page counters stay: the sheet was not saved.
        return result;
    }
    m_buffer->IncremenetCurrentPageNo();
    if (m_buffer->IsLastPage()) {
        m_vr8->SetMeasureMethodChange(false);
        // Sheets read by their QR codes come in any order: they are stored in
        // page order, a failed sheet kept in the run (which has no code) in
        // the place of the page it was measured as.
        if (!m_barcodeList.isEmpty() && measure->SheetCount > 1) {
            result = m_documents->SortDeignationMeasure(m_runningMeasureID);
        }
        emit MeasurementFinished(int(m_selectDataType), m_runningMeasureID);
        EndRun();
        if (IsMaxCountMeasureAll()) {
            CheckError(ErrorMeasureCountMax, 52);
        }
    } else if (keptFailedSheet) {
        emit SetDesignationErrorDisplay(m_buffer->GetMeasureCurrentPageNo() - 1);
    }
    return result;
}

FuncRetCode CModel::UpdateChartSheetLayout(int chartID, const tChartDefinitionData& measured, int page)
{
    tChartDefinitionDataSheets stored;
    FuncRetCode result = m_documents->ReadDesignationChart(stored, chartID);
    if (FuncSucceeded(result) && (page < 0 || unsigned(page) >= stored.SheetCount || !stored.Sheets)) {
        result = ErrorSheetPage;
    }
    if (FuncSucceeded(result)) {
        // The design stays the stored chart's: each patch's number, colour
        // space and channel values, and where the QR code is printed. The
        // layout and the patch places are the measured sheet's.
        const tChartDefinitionData& designed = stored.Sheets[page];
        std::map<std::tuple<int, int, int>, const tChartDefinitionData::PatchColor*> design;
        for (unsigned d = 0; designed.PatchColors && d < designed.PatchCount; ++d) {
            const auto& patch = designed.PatchColors[d];
            design.emplace(std::make_tuple(patch.Area, patch.Row, patch.Column), &patch);
        }
        std::vector<tChartDefinitionData::PatchColor> patches;
        if (measured.PatchColors) {
            patches.assign(measured.PatchColors, measured.PatchColors + measured.PatchCount);
        }
        for (auto& patch : patches) {
            const auto found = design.find(std::make_tuple(patch.Area, patch.Row, patch.Column));
            if (found != design.end()) {
                const tChartDefinitionData::PatchColor* kept = found->second;
                patch.ID = kept->ID;
                patch.ColorSpace = kept->ColorSpace;
                std::copy(kept->ColorValue, kept->ColorValue + PATCH_COLOR_VALUE_MAX, patch.ColorValue);
            }
        }
        if (chartID == m_chartColouredByMeasurement.load()) {
            TakeMeasuredColours(patches);
            m_chartColouredByMeasurement = 0;
        }
        tChartDefinitionData sheet = measured; // a view: the image stays the buffer's
        sheet.PatchColors = patches.empty() ? nullptr : patches.data();
        sheet.BarcodeCoordinate = designed.BarcodeCoordinate;
        result = m_documents->UpdateDesignationChart(chartID, sheet, page, false);
    }
    FreeChart(stored);
    return result;
}

void CModel::TakeMeasuredColours(std::vector<tChartDefinitionData::PatchColor>& patches)
{
    // Each patch takes the colour measured at its place (MeasuredChartColour).
    // A patch whose point was not measured (its spectral block all zero)
    // stays as it is.
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int page = m_buffer->GetMeasureCurrentPageNo();
    if (!measure || !measure->Sheets || page < 0 || unsigned(page) >= measure->SheetCount) {
        return;
    }
    const tMeasurementData& sheet = measure->Sheets[page];
    const int count = sheet.MeasureData ? std::max(0, sheet.PatchCount) : 0;
    std::map<std::tuple<int, int, int>, const tMeasurementData::tMeasureData*> points;
    for (int p = 0; p < count; ++p) {
        const auto& point = sheet.MeasureData[p];
        if (IsPatchMeasured(point.PreRadFactor.Value))
            points.emplace(std::make_tuple(point.Area, point.Row, point.Column), &point);
    }
    for (auto& patch : patches) {
        const auto found = points.find(std::make_tuple(patch.Area, patch.Row, patch.Column));
        if (found != points.end()) {
            MeasuredChartColour(found->second->PreRadFactor.Value, patch);
        }
    }
}

bool CModel::MeasuredChartColour(const float* block, tChartDefinitionData::PatchColor& patch)
{
    // The colour measured under M1 (D50), in the chart colour space of the
    // settings as the program reads a chart's colours (sRGB against the D50
    // white): printed, the chart gives the sheet's colours again, which the
    // instrument then finds matching.
    tMeasurementValue value;
    if (!block || !IsPatchMeasured(block)
        || FuncFailed(CalculateMeasureData(&value, block, GetDefaultMeasureConditionSetting(), MeasureConditionM1))) {
        return false;
    }
    const unsigned colorSpace = unsigned(GetSetting().ColorSystem);
    std::fill(patch.ColorValue, patch.ColorValue + PATCH_COLOR_VALUE_MAX, 0.0f);
    patch.ColorSpace = int(colorSpace);
    ConvertColorSpaceData(patch.ColorValue, colorSpace, value.XYZ, GetColorSpaceInit(colorSpace));
    return true;
}

FuncRetCode CModel::SaveRecogMeasureData()
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (measure && measure->SheetCount > 0 && measure->Sheets && chart->SheetCount > 0) {
        measure->Sheets[0].Page = 1;
    }
    int newID = 0;
    FuncRetCode result = measure ? m_documents->CreateRecognitionMeasure(newID, *chart, *measure)
                                 : FuncRetCode(ErrorSheetPage);
    if (FuncSucceeded(result)) {
        m_selectFileID = newID;
        m_selectDataType = DataTypeRecognitionMeasure;
        m_selectChartID = 0;
        emit MeasurementFinished(int(DataTypeRecognitionMeasure), newID);
    } else {
        emit MeasurementFinished(int(m_selectDataType), m_runningMeasureID);
    }
    EndRun();
    if (IsMaxCountMeasureAll()) {
        CheckError(ErrorMeasureCountMax, 52);
    }
    return result;
}

FuncRetCode CModel::AutoCancelJob()
{
    // In the density-balance window a finished run always ends its chart's
    // job (the chart is unticked); the setting is the main window's.
    const int status = m_appStatus.load();
    const bool densityWindow = status == APP_STATUS_DENSITY_CHART || status == APP_STATUS_DENSITY;
    if (!GetSetting().DeleteJob && !densityWindow) {
        return 0;
    }
    int chartID = 0;
    switch (m_selectDataType) {
    case DataTypeDesignationChart:
    case DataTypeDensityChart:
        chartID = m_selectFileID;
        break;
    case DataTypeDesignationMeasure:
    case DataTypeDensityMeasure:
        chartID = m_selectChartID;
        break;
    default:
        return 0;
    }
    const bool density = m_selectDataType == DataTypeDensityChart || m_selectDataType == DataTypeDensityMeasure;
    unsigned jobID = 0;
    if (density) {
        const tDensityBalanceData* record = m_documents->FindDensityChart(chartID);
        jobID = record ? record->JobID : 0;
    } else {
        const tChartDesigData* record = m_documents->FindDesignationChart(chartID);
        jobID = record ? record->JobID : 0;
    }
    if (jobID == 0) {
        return 0;
    }
    const FuncRetCode result = m_vr8->DeleteJob(jobID);
    if (FuncSucceeded(result)) {
        if (density) {
            emit CheckOffDensityBalanceFromFileID(chartID);
        } else {
            emit CheckOffDesigChartFromFileID(chartID);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Stopping a run

void CModel::StopMeasurementVR8(bool bNextFeed)
{
    const bool pending = m_buffer->IsSaveMeasureData() && !m_buffer->IsSavedMeasureData();
    if (m_vr8->GetStopMeasurement()) {
        if (m_vr8Status.load() != VR8_STATUS_WAIT_NEXT_SHEET) {
            return;
        }
        UpdateVR8Status(VR8_STATUS_WAIT_SHEET);
        if (pending) {
            emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
            if (m_buffer->IsLastPage() && IsMaxCountMeasureAll()) {
                CheckError(ErrorMeasureCountMax, 52);
            }
        }
        EndRun();
        return;
    }
    const int status = m_appStatus.load();
    const bool density = status == APP_STATUS_DENSITY_CHART || status == APP_STATUS_DENSITY;
    // The instrument's stop breaks off a QR run; a density run still needs its
    // codes (print ID and address) and its pages to keep what was measured.
    const QList<tVR8_BarcodeData> codes = m_barcodeList;
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    m_vr8->StopMeasurement(bNextFeed);
    if (density) {
        m_barcodeList = codes;
        m_buffer->SetChartCurrentPageNo(chartPage);
        m_buffer->SetMeasureCurrentPageNo(measurePage);
    }
    // Only a sheet with measured patches is kept; a sheet stopped before its
    // first patch would be saved as an empty page.
    if (pending && m_buffer->GetSavedPatchNumber() > 0) {
        FuncRetCode result = 0;
        if (m_vr8->GetMeasureMethod() == CVR8SDKController::MEASURE_METHOD_DESIGNATION) {
            if (status == APP_STATUS_MAIN) {
                result = SaveDesigMeasureData(false);
                emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
            } else if (density) {
                // The measured part of the sheet is kept and the run ends.
                result = SaveDensityMeasureData(true);
            }
        } else {
            result = SaveRecogMeasureData();
        }
        CheckError(result, 51);
    } else if (density && !m_buffer->IsFirstPage()) {
        // Earlier sheets of the density run are stored: the run ends with them.
        CheckError(FinishDensityRun(true), 51);
    } else if (pending && !m_buffer->IsFirstPage()) {
        emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
    }
    if (!m_buffer->IsLastPage() && IsMaxCountMeasureAll()) {
        CheckError(ErrorMeasureCountMax, 52);
    }
    EndRun();
}
