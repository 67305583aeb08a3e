// CModel: the handheld instrument: its chart view, connection and measured results.

#include "CModel.h"

#include "CDataBuffer.h"
#include "CVRSDKController.h"
#include "MessageTables.h"

// ---------------------------------------------------------------------------
// Handheld chart view

void CModel::SetHandyScanMode(bool scanMode)
{
    m_handyScanMode = scanMode;
}

bool CModel::GetHandyScanMode() const
{
    return m_handyScanMode;
}

void CModel::SetHandyPatchPosition(QList<VRSDK_PatchPosition*>& listPatchPosition)
{
    // The model keeps copies: the canvas frees the records it sends.
    ClearHandyPatchPositions();
    if (m_handy) {
        m_handy->ResetSpotOfColumn();
    }
    for (const tVRSDK_PatchPosition* position : listPatchPosition) {
        if (position) {
            m_handyPatchPositions->append(new tVRSDK_PatchPosition(*position));
        }
    }
}

void CModel::ClearHandyPatchPositions()
{
    qDeleteAll(*m_handyPatchPositions);
    m_handyPatchPositions->clear();
}

void CModel::GetHandyPatchPosition(QList<tVRSDK_PatchPosition*>** out)
{
    if (out) {
        *out = m_handyPatchPositions;
    }
}

// ---------------------------------------------------------------------------
// Handheld instrument

FuncRetCode CModel::ConnectVRSDK(unsigned* kind, unsigned* serial)
{
    if (m_handy->IsConnect()) {
        // Connected before (by another window): the caller still learns
        // which instrument it is.
        const unsigned instrument = m_handy->GetInstrument();
        if (kind && instrument != CVRSDKController::InstrumentNone) {
            *kind = instrument;
        }
        if (serial) {
            *serial = m_handy->GetSerial().toUInt();
        }
        return 0;
    }
    const FuncRetCode result = m_handy->Connect(kind, serial);
    CheckError(result, 10);
    return result;
}

FuncRetCode CModel::DisconnectVRSDK()
{
    m_handy->StopMeasurementWait();
    return m_handy->Disconnect();
}

void CModel::StopHandyMeasurementWait()
{
    m_handy->StopMeasurementWait();
}

void CModel::DoHandyMeasurementWait()
{
    m_handy->DoMeasurementWait();
}

void CModel::ReportHandyInstrumentLost()
{
    // The windows show the instrument as not connected before the person is
    // told; the wait goes on, and the controller opens the instrument again
    // once it is attached.
    emit HandyInstrumentLost();
    CheckError(CVRSDKController::ErrorInstrumentLost, MessageHandheldLost, true);
}

bool CModel::IsConnectVRSDK()
{
    return m_handy->IsConnect();
}

bool CModel::IsHandyMeasurement() const
{
    return m_handy->IsMeasurement();
}

FuncRetCode CModel::SavePreMeasurementResultVRSDK()
{
    const bool runBegins = m_buffer->IsFirstPage();
    const FuncRetCode result = m_buffer->SavePreMeasurementResultVRSDK(m_handy->GetInstrument());
    if (FuncSucceeded(result) && runBegins) {
        // The sheets measured one after the other make one measurement,
        // complete once every sheet of the chart is stored.
        m_handyRunPages.clear();
        m_buffer->SetChartSheets(int(m_buffer->GetChart()->SheetCount));
    }
    return result;
}

int CModel::GetHandyMeasurePage(int shownPage) const
{
    if (m_buffer->IsFirstPage() || !m_handyRunPages.contains(shownPage)) {
        return shownPage;
    }
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    for (int page = 0; page < int(chart->SheetCount); ++page) {
        if (!m_handyRunPages.contains(page)) {
            return page;
        }
    }
    return shownPage;
}

FuncRetCode CModel::ResumeHandyMeasure()
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    if (!m_buffer->IsFirstPage() || m_selectDataType != DataTypeDensityMeasure || m_selectFileID < 1
        || !chart->Sheets || !measure || !measure->Sheets) {
        return ErrorSheetPage;
    }
    // The chart pages the stored sheets are of, each once.
    QList<int> stored;
    for (unsigned s = 0; s < measure->SheetCount; ++s) {
        const int page = measure->Sheets[s].Page - 1;
        if (page < 0 || unsigned(page) >= chart->SheetCount || stored.contains(page)) {
            return ErrorSheetPage;
        }
        stored.append(page);
    }
    if (stored.isEmpty() || unsigned(stored.size()) >= chart->SheetCount) {
        return ErrorSheetPage;
    }
    // The run goes on as if its stored sheets had just been measured: each
    // sheet measured now is appended to the measurement.
    m_runningMeasureID = m_selectFileID;
    m_handyRunPages = stored;
    m_buffer->SetChartSheets(int(chart->SheetCount));
    m_buffer->SetMeasureCurrentPageNo(stored.size());
    return 0;
}

void CModel::EndHandyRun()
{
    EndRun();
}

FuncRetCode CModel::SaveMeasureResultVRSDK(unsigned sample, const tVRSDK_PatchPosition* position,
                                           const tPreRadFactorValue* value, const tFakeColorValue* colour,
                                           unsigned sampleCount)
{
    if (!position || !value || !colour) {
        return ErrorMissingResult;
    }
    const FuncRetCode result =
        m_buffer->SaveMeasureResultVRSDK(sample, int(position->Area), int(position->Row), int(position->Column),
                                         value, colour, CDataBuffer::SAVETO_MEASURE);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int page = m_buffer->GetMeasureCurrentPageNo();
    if (page < 0 || unsigned(page) >= chart->SheetCount || !chart->Sheets) {
        return ErrorPageIndex;
    }
    if (FuncFailed(result)) {
        return result;
    }
    const float* c = colour->MeasureColor.ColorValue;
    emit SetHandyPatchColorDisplay(sample, chart->Sheets[page].PatchCount, int(position->Area),
                                   int(position->Row), int(position->Column),
                                   uint(colour->MeasureColor.ColorSpace), c[0], c[1], c[2], c[3], c[4],
                                   c[5], c[6], c[7], sampleCount);
    return 0;
}
