// CModel: density-balance measuring: the window's template, the density chart of a fed sheet, the sheets of a VR-8 or handheld density run and the density-balance file.

#include "CModel.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include "CApplicationData.h"
#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "Paths.h"
#include "TextChecks.h"

#include <VR8SDK.h>

namespace {

// The two words of a printer's QR text: the print ID and the printer's
// address.  The text is split at every blank, empty parts kept; a missing
// word is empty.
QStringList PrinterWords(const tVR8_BarcodeData& record)
{
    const char* end = static_cast<const char*>(std::memchr(record.Text, 0, sizeof record.Text));
    const int length = int(end ? end - record.Text : std::ptrdiff_t(sizeof record.Text));
    return QString::fromLocal8Bit(record.Text, length).split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

} // namespace

void CModel::SetTemplateNo(int templateNo)
{
    m_densityTemplateNo = templateNo;
}

int CModel::GetTemplateNo() const
{
    return m_densityTemplateNo;
}

// ---------------------------------------------------------------------------
// The density chart of a fed sheet

bool CModel::CheckDensityBarcodeData(const tVR8_BarcodeData& record)
{
    if (std::memcmp(record.Type, "011", sizeof record.Type) != 0) {
        // Not a printer's code (a chart of this program's, say): it names no
        // density chart, so the sheet is measured as one without a QR code,
        // with the chart selected in the window.
        return true;
    }
    if (!m_barcodeList.isEmpty() && !m_buffer->IsFirstPage()) {
        // A run under way takes the sheets of its own print job only: a page
        // of another job (or another chart) is refused, and the run waits.
        const tVR8_BarcodeData& first = m_barcodeList.first();
        const QStringList words = PrinterWords(record);
        if (record.Kind != first.Kind || words != PrinterWords(first)) {
            RefuseSheet(MessageSheetOfAnotherPrintJob,
                        { words.value(0), words.value(1), PrinterWords(first).value(0) });
            return true;
        }
    }
    const tVR8_BarcodeData converted = m_resources->ConvertBarcodeData(record);
    // The store names the chart it found to the window (FindDensityChartFound).
    if (m_documents->FindDensityChart(converted, m_densityTemplateNo)) {
        m_barcodeList.append(record);
        return true;
    }
    const int type = m_resources->GetAdjustmentType(m_densityTemplateNo);
    if (type != 0 && type != 1) {
        // No chart of the code and no way to look for one: the code was
        // read but names no chart of this template; the sheet is not measured.
        CheckError(ErrorNoDensityChart, 63);
        return false;
    }
    // No chart of the code: the controller looks for the nearest sheet size.
    m_vr8->SetSearchDensityChartFlag(true);
    m_vr8->SetDensityChartType(type);
    m_barcodeList.append(record);
    return true;
}

FuncRetCode CModel::SearchNearDensityChart(int width, int height, const QString& key)
{
    if (width == 0 && height == 0) {
        // The QR code could not be read: the window says so and stops.
        emit DisplayDensityMeasureContinue(-1);
        return 0;
    }
    if (key.size() < 3) {
        return ErrorNoBarcodeEntries;
    }
    QList<QPair<QString, tVR8_BarcodeData>> entries = m_resources->GetBarcodeData(key.at(1), key.at(2));
    if (entries.isEmpty()) {
        return ErrorNoBarcodeEntries;
    }
    const unsigned templateNo = unsigned(qMax(0, m_densityTemplateNo));
    if (width > 30799 && height > 27099) {
        // A large sheet prefers the charts of the "D" codes when there are any.
        QList<QPair<QString, tVR8_BarcodeData>> large;
        for (const auto& entry : entries) {
            if (entry.first.startsWith(QLatin1Char('D'))) {
                large.append(entry);
            }
        }
        if (!large.isEmpty() && !m_documents->GetDensityChartFileIDs(large, templateNo).isEmpty()) {
            entries = large;
        }
    }
    const QList<int> ids = m_documents->GetDensityChartFileIDs(entries, templateNo);
    if (ids.isEmpty()) {
        return ErrorNoDensityChart;
    }
    int best = -1;
    qint64 bestDistance = 0;
    for (int id : ids) {
        tChartDefinitionDataSheets chart;
        if (FuncSucceeded(m_documents->ReadDensityChart(chart, id)) && chart.SheetCount == 1 && chart.Sheets) {
            const qint64 distance = qAbs(qint64(chart.Sheets[0].Width) - width)
                + qAbs(qint64(chart.Sheets[0].Height) - height);
            if (best < 0 || distance < bestDistance) {
                best = id;
                bestDistance = distance;
            }
        }
        FreeChart(chart);
    }
    if (best < 0) {
        return ErrorNoSingleSheetChart;
    }
    emit DisplayDensityMeasureContinue(best);
    return 0;
}

// ---------------------------------------------------------------------------
// A VR-8 density run

FuncRetCode CModel::SaveMeasureResultDensity(unsigned index, const tVR8_PatchPosition* position,
                                             const tPreRadFactorValue* value, const tFakeColorValue* colour)
{
    if (!position || !value || !colour) {
        return ErrorPatchResult;
    }
    FuncRetCode result = m_buffer->SaveMeasureResult(index, position, value, colour, CDataBuffer::SAVETO_MEASURE);
    CheckError(result, 24);
    const int measured = m_buffer->GetSavedPatchNumber();
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    // Both page indexes must lie within the chart and the measurement: they
    // index the sheets below.
    if (FuncSucceeded(result)
        && (!chart->Sheets || chartPage < 0 || measurePage < 0 || unsigned(chartPage) >= chart->SheetCount
            || unsigned(measurePage) >= chart->SheetCount || !measure || !measure->Sheets
            || unsigned(measurePage) >= measure->SheetCount)) {
        result = ErrorSheetPage;
    }
    if (FuncFailed(result) || m_vr8->GetStopMeasurement()) {
        return result;
    }
    const float* c = colour->MeasureColor.ColorValue;
    emit SetPatchColorDisplayDensity(index, chart->Sheets[measurePage].PatchCount, int(position->Area),
                                     int(position->Row), int(position->Column),
                                     uint(colour->MeasureColor.ColorSpace), c[0], c[1], c[2], c[3], c[4], c[5],
                                     c[6], c[7]);
    const bool chartSheetDone = measured == int(chart->Sheets[chartPage].PatchCount);
    const bool measureSheetDone =
        unsigned(chartPage) < measure->SheetCount && measured == measure->Sheets[chartPage].PatchCount;
    if (chartSheetDone || measureSheetDone) {
        result = SaveDensityMeasureData();
        CheckError(result, 51);
    }
    return result;
}

FuncRetCode CModel::SaveDensityMeasureData(bool stopped)
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    if (!measure || !measure->Sheets || chartPage < 0 || measurePage < 0 || unsigned(chartPage) >= chart->SheetCount
        || unsigned(measurePage) >= measure->SheetCount) {
        return ErrorSheetPage;
    }
    if (!m_barcodeList.isEmpty()) {
        // Kept in the density measurement file: the print ID and the address.
        const QStringList words = PrinterWords(m_barcodeList.first());
        measure->MeasureName = words.value(0);
        measure->MeasureDate = words.value(1);
    }
    measure->Sheets[measurePage].Page = chartPage + 1;
    FuncRetCode result = 0;
    if (m_buffer->IsFirstPage()) {
        int newID = 0;
        result = m_documents->CreateDensityMeasure(newID, m_selectChartID, *measure);
        if (FuncSucceeded(result)) {
            m_runningMeasureID = newID;
            m_selectFileID = newID;
            m_selectDataType = DataTypeDensityMeasure;
        }
    } else {
        result = m_documents->AppendDensityMeasure(m_runningMeasureID, measure->Sheets[measurePage]);
    }
    if (FuncFailed(result)) {
        // The page counters stay: the sheet was not saved.
        return result;
    }
    m_buffer->IncremenetCurrentPageNo();
    if (stopped || m_buffer->IsLastPage()) {
        result = FinishDensityRun(stopped);
    }
    return result;
}

FuncRetCode CModel::FinishDensityRun(bool stopped)
{
    FuncRetCode result = 0;
    if (m_runningMeasureID > 0) {
        // The run's own measurement is what is finished, sent and shown,
        // whatever a later sheet's code selected on its way in.
        m_selectFileID = m_runningMeasureID;
        m_selectDataType = DataTypeDensityMeasure;
    }
    if (!m_barcodeList.isEmpty()) {
        // A printed chart of a printer.  A run the user stopped holds partial
        // densities that would mis-balance the printer: it is never sent by
        // itself; the save dialog lets the user decide.
        if (!stopped && m_settings->IsMeasureDataAutoSave()) {
            result = SendDensityMeasureData();
        } else {
            emit MeasureDataSave();
        }
    }
    emit MeasurementFinished(int(m_selectDataType), m_runningMeasureID);
    EndRun();
    if (IsMaxCountMeasureAll()) {
        CheckError(ErrorMeasureCountMax, 52);
    }
    return result;
}

FuncRetCode CModel::SendDensityMeasureData()
{
    const QStringList words = PrinterWords(m_barcodeList.first());
    const QString path = GetDensityOutputPath(words.value(0), m_buffer->GetChart()->ChartName);
    if (path.isEmpty()) {
        // The print ID comes from paper and cannot name a file: nothing is
        // written; the measurement is stored and the save dialog opens.
        emit MeasureDataSave();
        return 0;
    }
    const tChartDesigMeasureData* measureRecord = m_documents->FindDensityMeasure(m_runningMeasureID);
    const tDensityBalanceData* chartRecord = m_documents->FindDensityChart(m_selectChartID);
    if (!measureRecord || !chartRecord) {
        return ErrorSheetPage;
    }
    const FuncRetCode result = OutputDensityMeasurement(path, measureRecord->Date,
                                                        m_resources->GetTemplateType(int(chartRecord->TemplateNo)),
                                                        GetMeasureConditionSetting(DensityBalanceWindow));
    if (FuncSucceeded(result)) {
        emit MeasureDataPrinterSave(words.value(1), path);
    } else if (ReportFileNotWritten(result, path)) {
        // The file to send could not be written (nothing of it is left): the
        // measurement is stored, the person is told why, and the save dialog
        // opens as when no file could be named.
        emit MeasureDataSave();
        return 0;
    }
    return result;
}

QString CModel::GetDensityOutputPath(const QString& printID, const QString& chartName) const
{
    if (!IsSafeFileBaseName(printID)) {
        return QString();
    }
    QString base = printID;
    const QString added = m_resources->GetAddFileName(chartName);
    if (!added.isEmpty()) {
        if (!IsSafeFileBaseName(added)) {
            return QString();
        }
        base += QLatin1Char('_') + added;
    }
    const QDir home(GetHomeDirectory());
    const QString path = home.absoluteFilePath(base + QStringLiteral(".txt"));
    if (QFileInfo(path).absolutePath() != home.absolutePath()) {
        return QString();
    }
    return path;
}

// ---------------------------------------------------------------------------
// A handheld density measurement

FuncRetCode CModel::SaveHandyMeasureData()
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    const bool pagesValid = chartPage >= 0 && measurePage >= 0 && unsigned(chartPage) < chart->SheetCount
        && unsigned(measurePage) < chart->SheetCount;
    const bool hasSheet = measure && measure->Sheets && measurePage >= 0 && unsigned(measurePage) < measure->SheetCount;
    FuncRetCode result = 0;
    bool saved = false;
    if (m_buffer->IsFirstPage()) {
        if (measure && measure->SheetCount > 0) {
            if (!hasSheet || !pagesValid) {
                result = ErrorSheetPage;
            } else {
                measure->Sheets[measurePage].Page = chartPage + 1;
                int newID = 0;
                result = m_documents->CreateDensityMeasure(newID, m_selectChartID, *measure);
                if (FuncSucceeded(result)) {
                    m_runningMeasureID = newID;
                    m_selectFileID = newID;
                    m_selectDataType = DataTypeDensityMeasure;
                    saved = true;
                }
            }
        } else {
            result = pagesValid ? 0 : FuncRetCode(ErrorSheetPage);
        }
    } else if (!hasSheet || !pagesValid) {
        result = ErrorSheetPage;
    } else {
        measure->Sheets[measurePage].Page = chartPage + 1;
        result = m_documents->AppendDensityMeasure(m_runningMeasureID, measure->Sheets[measurePage]);
        saved = FuncSucceeded(result);
    }
    if (saved) {
        // The next sheet of the chart goes into the same measurement, which
        // is complete once every sheet is stored.
        m_handyRunPages.append(chartPage);
        m_buffer->SetMeasureCurrentPageNo(measurePage + 1);
        if (unsigned(measurePage + 1) >= chart->SheetCount) {
            m_selectFileID = m_runningMeasureID;
            m_selectDataType = DataTypeDensityMeasure;
            emit MeasurementFinished(int(m_selectDataType), m_runningMeasureID);
            EndRun();
        }
    }
    CheckError(result, 51);
    if (IsMaxCountMeasureAll()) {
        CheckError(ErrorMeasureCountMax, 52);
    }
    return result;
}

FuncRetCode CModel::UpdateSaveHandyMeasureData()
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    if (!measure || !measure->Sheets || chartPage < 0 || measurePage < 0
        || unsigned(measurePage) >= measure->SheetCount) {
        return ErrorSheetPage;
    }
    measure->Sheets[measurePage].Page = chartPage + 1;
    const FuncRetCode result = m_documents->UpdateDensityMeasure(m_selectFileID, measure->Sheets[measurePage]);
    EndRun();
    return result;
}
