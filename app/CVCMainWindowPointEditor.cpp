// The main window's "Edit measurement points": runs the measuring-point editor and acts on its result.
#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "CVCModifyPatchArea.h"

// Runs the measuring-point editor for the current page and brings the window in line with its
// result code. Result 2 redraws the measured points and layout and starts a new recognition
// sequence; result 1 takes the chart as registered and enables editing it; anything else marks it
// as not registered. The editor is refused while the designation count is at its limit, and the
// count is checked again once the dialog is gone.
void CVCMainWindow::pushMeasuredPointModifyPatchClicked()
{
    if (m_model->CheckDesignationCountMax())
        return;
    auto* dialog = new CVCModifyPatchArea(this, m_model, m_measuredPageIndex, m_model->IsCompletePremesurement());
    m_model->UpdateAppStatus(CModel::APP_STATUS_EDIT_POINTS);
    const int result = dialog->exec();
    if (result == 2) {
        tMeasurementDataSheets* measure = nullptr;
        const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
        if (FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure) {
            m_ui->tabChartCanvas->setCurrentIndex(0);
            m_fitMeasuredPoint = true;
            // The page indexes are the window's own and may not fit the data just fetched, so each
            // is checked against its sheet count before use.
            if (measure->Sheets && m_measuredPageIndex >= 0 && unsigned(m_measuredPageIndex) < measure->SheetCount)
                m_ui->graphicsViewMeasuredPoint->SetMeasuredPoint(measure->Sheets[m_measuredPageIndex]);
            if (chart && chart->Sheets && m_layoutPageIndex >= 0 && unsigned(m_layoutPageIndex) < chart->SheetCount)
                m_ui->graphicsViewChartLayout->SetChart(chart->Sheets[m_layoutPageIndex], 0, 0, 0, nullptr);
            const FuncRetCode started = m_model->RecognitionModifySequence(0);
            m_registeredChart = 0;
            // The prescanning status is set only if the sequence really started; the chart counts
            // as unregistered either way.
            if (FuncSucceeded(started))
                m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNING);
        }
    } else if (result == 1) {
        m_ui->tabChartCanvas->setCurrentIndex(0);
        const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
        if (chart)
            SetComponentsChartCanvasChartLayoutMenu(m_model->GetChartPages(), int(chart->SheetCount));
        m_fitMeasuredPoint = true;
        m_ui->pushEditChart->setEnabled(true);
        m_registeredChart = 1;
        const bool patches = chart && chart->Sheets && m_layoutPageIndex >= 0
                             && unsigned(m_layoutPageIndex) < chart->SheetCount
                             && chart->Sheets[m_layoutPageIndex].PatchCount > 0;
        // A restart needs both a layout page with at least one patch and a completed
        // premeasurement; otherwise the signal switches it off.
        emit setMeasurementRestartEnable(patches && m_model->IsCompletePremesurement());
    } else {
        m_registeredChart = 0;
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
    delete dialog;
    // Called for its own effect; the answer is not needed here.
    m_model->CheckDesignationCountMax();
}
