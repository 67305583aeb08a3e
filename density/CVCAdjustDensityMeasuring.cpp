// CVCAdjustDensity: measuring: the instruments' connections and labels, the questions and messages of a VR-8 run, the error hand-shake and the handheld cycle.

#include "CVCAdjustDensity.h"
#include "WindowHelpers.h"

#include "CDensityDataOut.h"
#include "CVCConnectSetting.h"
#include "CVCProgressMessage.h"
#include "CVRSDKController.h"
#include "MessageTables.h"
#include "ui_AdjustDensity.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <cstring>

// ---------------------------------------------------------------------------
// The VR-8's connection

void CVCAdjustDensity::actionVR8ConnectTriggered(bool findDevice)
{
    m_messageBox.setText(GetConnectingVR8Message());
    m_messageBox.show();
    QApplication::processEvents();
    const FuncRetCode result = m_model->ConnectVR8(findDevice);
    m_messageBox.hide();
    // Another VR-8 than the registered one is taken once the user agreed to
    // it inside the call: connected, although the call reports the mismatch.
    const bool connected = FuncSucceeded(result) || m_model->GetVR8ConnectStatus();
    emit setVR8Connected(connected);
    if (!connected) {
        actionSettingConnectTriggered();
    }
}

void CVCAdjustDensity::actionSettingConnectTriggered()
{
    UpdateAppStatus(CModel::APP_STATUS_DENSITY_CONNECT);
    int answer = 0;
    {
        CVCConnectSetting dialog(m_model, this, true);
        answer = dialog.exec();
    }
    if (answer == 1) {
        actionVR8ConnectTriggered(false);
    }
    UpdateAppStatusDensityMain();
}

void CVCAdjustDensity::actionVR8DisconnectTriggered()
{
    m_model->StopMeasurementVR8(false);
    CancelJob();
    if (FuncSucceeded(m_model->DisconnectVR8())) {
        emit setVR8Connected(false);
    }
}

void CVCAdjustDensity::actionVR8ConnectDisconnectToggled(bool toggle)
{
    const bool connected = m_model->GetVR8ConnectStatus();
    if (toggle && !connected) {
        actionVR8ConnectTriggered(true);
    } else if (!toggle && connected) {
        actionVR8DisconnectTriggered();
    }
}

void CVCAdjustDensity::SetVR8ConnectMenuVisible(bool connected)
{
    ui->actionVR8Connect->setVisible(!connected);
    ui->actionVR8Disconnect->setVisible(connected);
}

void CVCAdjustDensity::setVR8Connect(bool status)
{
    QString text;
    if (status) {
        tVR8_SystemInfo info;
        std::memset(&info, 0, sizeof info);
        if (FuncFailed(m_model->GetSystemInfo(&info))) {
            text = QStringLiteral("VR-8");
        } else {
            const char* bytes = reinterpret_cast<const char*>(&info) + 28;
            const char* end = static_cast<const char*>(std::memchr(bytes, 0, 8));
            text = QStringLiteral("VR-8 %1").arg(QString::fromLatin1(bytes, int(end ? end - bytes : 8)));
        }
    }
    emit setVR8Connect(text);
}

void CVCAdjustDensity::StopMeasurementVR8()
{
    m_model->StopMeasurementVR8(false);
}

// ---------------------------------------------------------------------------
// The handheld's connection

FuncRetCode CVCAdjustDensity::ConnectHandy()
{
    m_handyResult = m_model->ConnectVRSDK(&m_handyKind, &m_handySerial);
    if (FuncFailed(m_handyResult)) {
        m_handyKind = 0;
        m_handySerial = 0;
    }
    return m_handyResult;
}

FuncRetCode CVCAdjustDensity::DisconnectHandy()
{
    m_handyResult = m_model->DisconnectVRSDK();
    m_handyKind = 0;
    m_handySerial = 0;
    return m_handyResult;
}

void CVCAdjustDensity::actionHandyConnectTriggered()
{
    emit setHandyConnected(FuncSucceeded(ConnectHandy()));
}

void CVCAdjustDensity::actionHandyDisconnectTriggered()
{
    DisconnectHandy();
    emit setHandyConnected(false);
}

void CVCAdjustDensity::HandyInstrumentLost()
{
    // The run keeps waiting: the model reports the loss, and the instrument
    // plugged in again takes the reading (or Cancel ends the run).
    m_handyResult = CVRSDKController::ErrorInstrumentLost;
    m_handyKind = 0;
    m_handySerial = 0;
    emit setHandyConnected(false);
}

void CVCAdjustDensity::HandyInstrumentBack(uint kind, uint serial)
{
    m_handyResult = 0;
    m_handyKind = kind;
    m_handySerial = serial;
    emit setHandyConnected(true);
}

void CVCAdjustDensity::setHandyConnect(bool status)
{
    QString text;
    if (status) {
        // Every handheld model is named with its serial number alike.
        switch (m_handyKind) {
        case CVRSDKController::InstrumentVR6:
            text = QStringLiteral("VR-6 %1").arg(m_handySerial);
            break;
        case CVRSDKController::InstrumentVR3:
            text = QStringLiteral("VR-3 %1").arg(m_handySerial);
            break;
        case CVRSDKController::InstrumentVR3WL:
            text = QStringLiteral("VR-3 WL %1").arg(m_handySerial);
            break;
        default:
            break;
        }
        ui->actionVR8Connect->setVisible(false);
        ui->actionVR8Disconnect->setVisible(true);
    } else {
        ui->actionVR8Connect->setVisible(true);
        ui->actionVR8Disconnect->setVisible(false);
    }
    emit setHandyConnect(text);
}

// ---------------------------------------------------------------------------
// A VR-8 run

void CVCAdjustDensity::SetPatchColorDisplay(uint measuredIndex, uint allPatchNumber, int area, int row, int column,
                                            uint colorSpace, float c1, float c2, float c3, float c4, float c5,
                                            float c6, float c7, float c8)
{
    const uint n = measuredIndex + 1;
    int progress = 100;
    if (n != allPatchNumber) {
        progress = allPatchNumber == 0 ? 0 : int(float(double(n) * (100.0 / double(allPatchNumber))));
    }
    emit setProgressMeasurement(progress);
    emit setMeasuredPatchCount(QStringLiteral("%1 / %2").arg(n).arg(allPatchNumber));
    tChartDefinitionData::PatchColor patch;
    patch.ID = 0;
    patch.Area = area;
    patch.Row = row;
    patch.Column = column;
    patch.ColorSpace = int(colorSpace);
    const float values[] = { c1, c2, c3, c4, c5, c6, c7, c8 };
    std::copy(std::begin(values), std::end(values), patch.ColorValue);
    emit ui->graphicsViewVR8ChartLayout->SetPatchColor(patch);
}

void CVCAdjustDensity::MatchingMessageBox(int sdkResult)
{
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    if (!chart) {
        // No chart to measure against: the run cannot go on.
        m_model->StopMeasurementVR8(false);
        return;
    }
    const tMatchingResultMessage row = GetMatchingResultMessage(sdkResult);
    QMessageBox box(QMessageBox::Warning, QString(), row.message, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setInformativeText(row.advice);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.button(QMessageBox::Ok)->setText(tr("Measurement"));
    if (box.exec() == QMessageBox::Ok) {
        m_model->StartMeasurement2VR8(unsigned(qMax(0, chart->MeasurementDiameter)),
                                      m_model->GetSetting().CorrectionPosGapOff);
    } else {
        m_model->StopMeasurementVR8(false);
    }
}

void CVCAdjustDensity::DisplayDensityMeasureContinue(int fileID)
{
    m_progressMessage->WaitProgress();
    if (fileID < 0) {
        QMessageBox box(QMessageBox::Warning, QString(),
                        tr("Failed to decode QR code normally. Measurement will be canceled. Please try again or "
                           "try without QR code."),
                        QMessageBox::Cancel, this);
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.exec();
        m_model->StopMeasurementVR8(false);
        return;
    }
    QMessageBox box(QMessageBox::Question, QString(),
                    tr("There is no chart definition data matching QR code. Measurement will be performed using "
                       "chart definition data with closest size."),
                    QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    if (box.exec() == QMessageBox::Ok) {
        m_progressMessage->ResumeProgress();
        emit m_model->FindDensityChartFound(fileID);
    } else {
        m_model->StopMeasurementVR8(false);
    }
}

void CVCAdjustDensity::MeasurementFinished(int dataType, int fileID)
{
    if (dataType != DataTypeDensityMeasure) {
        return;
    }
    for (int i = 0; i < ui->treeChartList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* chart = ui->treeChartList->topLevelItem(i);
        for (int c = 0; c < chart->childCount(); ++c) {
            if (FileIDOf(chart->child(c)) != fileID) {
                continue;
            }
            if (ui->treeChartList->currentItem() == chart->child(c)) {
                // Made current quietly while the run went on, or its missing
                // sheets were measured into it: shown now, whole, as a new
                // measurement is.
                treeChartListCurrentItemChanged(chart->child(c));
            } else {
                ui->treeChartList->setCurrentItem(chart->child(c));
            }
            m_quietlyCurrentMeasureID = 0;
        }
    }
}

void CVCAdjustDensity::ErrorMessage(int errorCode)
{
    if (m_progressMessage->isVisible()) {
        m_progressMessage->hide();
    }
    if (m_messageBox.isVisible()) {
        m_messageBox.hide();
    }
    const tErrorData row = GetErrorData(errorCode);
    QString message = m_model->ErrorMessageText(errorCode);
    QString advice;
    const int preCode = errorCode == 23 ? m_model->GetPreMeasurementError() : errorCode == 35 ? 6 : 0;
    if (preCode > 0) {
        const tErrorPreMeasure pre = GetPreMeasurementError(preCode);
        message = pre.message;
        advice = pre.advice;
    }
    // In front of whatever dialog is open (the save dialog's messages come
    // while it runs), else of the window.
    QWidget* modal = QApplication::activeModalWidget();
    QMessageBox box(QMessageBox::Icon(row.icon), QString(), BreakLongRuns(message), QMessageBox::Ok,
                    modal ? modal : this);
    if (!advice.isEmpty()) {
        box.setInformativeText(advice);
    }
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
    m_model->ErrorMessagePushOK();
}

// ---------------------------------------------------------------------------
// The handheld cycle

void CVCAdjustDensity::SetHandyPatchColorDisplay(uint, uint, int area, int row, int column, uint colorSpace,
                                                 float c1, float c2, float c3, float c4, float c5, float c6, float c7,
                                                 float c8, uint)
{
    tChartDefinitionData::PatchColor patch;
    patch.ID = 0;
    patch.Area = area;
    patch.Row = row;
    patch.Column = column;
    patch.ColorSpace = int(colorSpace);
    const float values[] = { c1, c2, c3, c4, c5, c6, c7, c8 };
    std::copy(std::begin(values), std::end(values), patch.ColorValue);
    emit ui->graphicsViewHandyChartLayout->SetPatchColor(patch);
}

void CVCAdjustDensity::SetEnableHandyMeasureComponents(bool enable)
{
    ui->dockChartList->setEnabled(enable);
    ui->menuFile->setEnabled(enable);
    ui->menuSetting->setEnabled(enable);
}

void CVCAdjustDensity::SetVisibleHandyMeasureComponents(bool visible)
{
    ui->pushHandyDensitometerChartLayoutCancel->setVisible(!visible);
    ui->pushHandyDensitometerChartLayoutMeasurement->setEnabled(true);
    ui->pushHandyDensitometerChartLayoutMeasurement->setVisible(visible);
}

void CVCAdjustDensity::pushHandyDensitometerChartLayoutMeasurementClicked()
{
    if (m_model->IsMaxCountMeasureAll()) {
        m_model->CheckError(301, 52);
        return;
    }
    if (!m_model->IsConnectVRSDK()) {
        actionHandyConnectTriggered();
        if (FuncFailed(m_handyResult)) {
            return;
        }
    }
    // A measurement selected that lacks sheets of its chart (a run left
    // between its sheets) gets its missing sheets measured into it.
    // (One whose stored sheets name no chart page cannot be completed: a new
    // measurement of the chart begins, as for a whole one.)
    if (IsCurrentItemMeasureData() && m_model->IsFirstPage() && CurrentMeasureLacksSheets()) {
        m_model->ResumeHandyMeasure();
    }
    const bool runGoesOn = !m_model->IsFirstPage();
    // The page measured is the one the handheld canvas shows, unless the run
    // under way has stored it already: then the run's next sheet is shown
    // and measured.
    const int page = m_model->GetHandyMeasurePage(m_handyPage);
    if (page != m_handyPage) {
        ShowHandyPage(page);
    }
    m_model->SetChartCurrentPageNo(page);
    if (FuncFailed(m_model->SavePreMeasurementResultVRSDK())) {
        return;
    }
    ui->actionVR8Disconnect->setEnabled(false);
    m_model->DoHandyMeasurementWait();
    if (IsCurrentItemMeasureData() && !runGoesOn) {
        // A new measurement of the chart begins: its page without colours.
        ShowChartSheet(true, m_handyPage);
        ui->graphicsViewHandyChartLayout->SetPatchMeasureColor(tMeasurementData());
    }
    emit handyChartLayoutSetDisplay(1);
    SetEnableHandyMeasureComponents(false);
    SetVisibleHandyMeasureComponents(false);
    ClearSelectPatchData();
    m_measuring = true;
}

bool CVCAdjustDensity::CurrentMeasureLacksSheets() const
{
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    tMeasurementDataSheets* measure = nullptr;
    if (!chart || FuncFailed(m_model->GetSelectMeasurementData(&measure)) || !measure
        || measure->MeasureDevice == 0) {
        return false;
    }
    return CDensityDataOut::MeasuredSheetCount(*measure) < int(chart->SheetCount);
}

void CVCAdjustDensity::handyChartLayoutAllMeasurementFinished()
{
    m_model->SaveHandyMeasureData();
    EndHandyMeasurement();
    if (!m_model->IsFirstPage()) {
        // The chart has sheets still to measure: the next one is shown, and
        // Measurement measures it into the same measurement.
        ShowHandyPage(m_model->GetHandyMeasurePage(m_handyPage));
    }
}

void CVCAdjustDensity::pushHandyDensitometerChartLayoutCancelClicked()
{
    // The item is shown again as stored: this page's readings are dropped.
    const int page = m_handyPage;
    treeChartListCurrentItemChanged(ui->treeChartList->currentItem());
    EndHandyMeasurement();
    if (!m_model->IsFirstPage()) {
        // The sheets stored before stay in the run: the page dropped is
        // measured again with the next Measurement.
        ShowHandyPage(page);
    }
}

void CVCAdjustDensity::ShowHandyPage(int page)
{
    QAction* action = m_handyPageMenu ? m_handyPageMenu->actions().value(page) : nullptr;
    if (!action) {
        return;
    }
    action->setChecked(true);
    menuHandyChartLayoutPageTriggered(action);
}

void CVCAdjustDensity::EndHandyMeasurement()
{
    emit handyChartLayoutSetDisplay(0);
    SetEnableHandyMeasureComponents(true);
    SetVisibleHandyMeasureComponents(true);
    m_model->StopHandyMeasurementWait();
    ui->actionVR8Disconnect->setEnabled(true);
    m_measuring = false;
}
