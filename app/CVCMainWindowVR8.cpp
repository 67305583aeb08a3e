// CVCMainWindow: the VR-8 menu, connection and status, and the messages of a measuring run.

#include "CVCMainWindow.h"

#include "ui_MainWindow.h"

#include "CVCChartGraphicsView.h"
#include "CVCAdjustDensity.h"
#include "CVCConnectSetting.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "CVCPeriodicCalibrationDialog.h"
#include "CVCProgressMessage.h"
#include "MeasurementDataTree.h"
#include "MessageTables.h"
#include "WindowHelpers.h"

#include "VR8SDK.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <cstring>

// ---- VR-8 connection and status ------------------------------------------------------------------------

void CVCMainWindow::actionVR8ConnectTriggered(bool findDevice)
{
    // The start-up connection is not due any more: it would otherwise start
    // a second attempt from inside this one's failure box or dialog, or
    // connect again after the user's connection was lost or ended.
    m_connectTried = true;
    // The box has no buttons to wait for: it is only shown, and taken away again as soon as
    // ConnectVR8 has returned.
    m_connectingBox.setText(GetConnectingVR8Message());
    m_connectingBox.show();
    // Gives the box a chance to be painted, since control does not go back to the event loop by
    // itself before ConnectVR8 returns. Other waiting events run here too, such as the start-up
    // timer, which finds m_connectTried set and does nothing.
    QCoreApplication::processEvents();
    const FuncRetCode result = m_model->ConnectVR8(findDevice);
    m_connectingBox.hide();
    // A different instrument than the stored one is taken only after the user
    // agreed (DifferentVR8Answered), inside the call; it then counts as a
    // connection although the first attempt reports the mismatch.
    const bool connected = result == 0 || m_model->GetVR8ConnectStatus();
    emit setVR8Connected(connected);
    // A failure opens the connection settings, and accepting them comes back here with findDevice
    // false. The two methods call each other in this way until an attempt succeeds or the dialog
    // is closed without being accepted.
    if (!connected)
        actionSettingConnectTriggered(false);
}

void CVCMainWindow::actionSettingConnectTriggered(bool displayError)
{
    // The model stays in the connect state only while the dialog is open. It is back in the main
    // state before the next attempt, so both calls have to be kept as a pair around the dialog.
    m_model->UpdateAppStatus(CModel::APP_STATUS_CONNECT);
    int accepted = 0;
    {
        CVCConnectSetting dialog(m_model, this, displayError);
        accepted = dialog.exec();
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
    // Connect after the dialog is gone, so that a failure opens a fresh one.
    if (accepted == 1)
        actionVR8ConnectTriggered(false);
}

void CVCMainWindow::actionVR8DisconnectTriggered()
{
    // Jobs are cancelled and their rows unticked while the instrument is still connected, so that
    // no job is left pointing at a closed connection.
    CancelJob();
    // When disconnecting fails the instrument still counts as connected, so the toggle action is
    // ticked again. setVR8Connected(false) is sent only after a real disconnection.
    if (FuncSucceeded(m_model->DisconnectVR8()))
        emit setVR8Connected(false);
    else
        m_ui->actionVR8ConnectDisconnect->setChecked(true);
}

// Acts only when the wanted state differs from the real one. When DropConnection ticks the action
// again after a failed disconnection, toggle and connected are both true, neither branch is taken,
// and no new connection is started.
void CVCMainWindow::actionVR8ConnectDisconnectToggled(bool toggle)
{
    const bool connected = m_model->GetVR8ConnectStatus();
    if (toggle && !connected)
        actionVR8ConnectTriggered(true);
    else if (!toggle && connected)
        actionVR8DisconnectTriggered();
}

void CVCMainWindow::StartupConnection()
{
    // ReportAfterStartUp starts this through a 500 ms timer. If the user has connected or tried to
    // in the meantime, that attempt counts and this one is dropped.
    if (m_connectTried || m_model->GetVR8ConnectStatus())
        return;
    actionVR8ConnectTriggered(true);
}

// Shows one of the two menu entries and hides the other, so that the menu offers just the step
// that is possible now.
void CVCMainWindow::SetVR8ConnectMenuVisible(bool connected)
{
    m_ui->actionVR8Connect->setVisible(!connected);
    m_ui->actionVR8Disconnect->setVisible(connected);
}

// Builds the text that names the instrument: empty without a connection, "VR-8" when the system
// information can't be read, and "VR-8" with the serial number otherwise.
void CVCMainWindow::setVR8Connect(bool status)
{
    QString text;
    if (status) {
        tVR8_SystemInfo info;
        std::memset(&info, 0, sizeof info);
        text = QStringLiteral("VR-8");
        if (FuncSucceeded(m_model->GetSystemInfo(&info))) {
            // The serial number is read up to its first zero byte, or to the end of the array if
            // there is none, so a number that fills the whole field is not read past its end.
            const QByteArray serial(info.SerialNumber, int(qstrnlen(info.SerialNumber, sizeof info.SerialNumber)));
            text = QStringLiteral("VR-8 %1").arg(QString::fromLocal8Bit(serial));
        }
    }
    // The instrument's network setting is reached through a USB connection only.
    emit setNetworkSettingsEnable(status && m_model->GetConnectSetting(nullptr).ConnectKind == 0);
    // This is the overload that takes a QString, a signal, and not a second call of this method.
    emit setVR8Connect(text);
}

void CVCMainWindow::DetectPeriodCalibration()
{
    CVCPeriodicCalibrationDialog dialog(m_model, this);
    dialog.exec();
}

void CVCMainWindow::DifferentVR8Answered(QString storedSerial, QString connectedSerial)
{
    const QString text = tr("The connected VR-8 (%1) is not the registered VR-8 (%2).\nDo you want to use it?")
                             .arg(connectedSerial, storedSerial);
    // Asked while a window connects: its "Connecting to VR-8..." stays on
    // top of everything and would cover the question.  It comes back while
    // the instrument is taken.
    bool take = false;
    {
        const CProgressBoxesAside aside(QList<QWidget*>({ &m_connectingBox, m_preMeasureMessage })
                                        + m_adjustDensity->ProgressBoxes());
        // The answer is kept in a variable so that the helper is destroyed at the end of the
        // block, before the instrument is taken below.
        take = QuestionBox(text, FrontWindow());
    }
    // The return value is not needed here: actionVR8ConnectTriggered is still waiting in its own
    // ConnectVR8 call and asks GetVR8ConnectStatus afterwards. After a "no" nothing is connected,
    // and the first attempt's mismatch stands as a failure.
    if (take)
        m_model->ConnectVR8(false, true);
}

void CVCMainWindow::CancelJob()
{
    m_model->CancelAllJob();
    QTreeWidget* tree = m_ui->treeDesignation;
    // Unticking a row sends itemChanged. Without the disconnection each row would run
    // treeDesignationItemChanged, which is meant for changes made by the user, while the jobs are
    // being cancelled.
    disconnect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    // Has to be restored on every way out, and only once: a second connection would run the slot
    // twice for each tick.
    connect(tree, &QTreeWidget::itemChanged, this, &CVCMainWindow::treeDesignationItemChanged, Qt::DirectConnection);
}

void CVCMainWindow::DropConnection()
{
    CancelJob();
    if (FuncSucceeded(m_model->DisconnectVR8()))
        emit setVR8Connected(false);
    else
        m_ui->actionVR8ConnectDisconnect->setChecked(true);
}

// Hands one status to each part of the window in turn. The helpers don't depend on each other's
// result; each has its own list of statuses and leaves its controls alone for those it does not
// list.
void CVCMainWindow::UpdateVR8Status(int status)
{
    const CModel::VR8_STATUS value = CModel::VR8_STATUS(status);
    UpdateVR8StatusMessage(value);
    UpdatePreMeasureMessageBox(value);
    UpdatePushModifyPatch(value);
    UpdateMeasureComponents(value);
    UpdatePushMeasureRestart(value);
    UpdateStatusBar(value);
    // Handled last, after the controls have taken the new status. The connection is dropped before
    // the error is raised, so the window already shows the disconnected state when the user is
    // told.
    if (status == CModel::VR8_STATUS_LOST) {
        DropConnection();
        m_model->CheckError(125, 31, false);
    }
}

void CVCMainWindow::UpdateVR8StatusMessage(CModel::VR8_STATUS status)
{
    const bool red = status == CModel::VR8_STATUS_COVER_OPEN || status == CModel::VR8_STATUS_PAPER_JAM;
    // An empty style sheet takes the red away again once the cover is closed or the jam is
    // cleared.
    emit setVR8StatusStyleSheet(red ? QStringLiteral("background-color : red;") : QString());
    emit setVR8Status(CModel::GetUpdateVR8StatusMessage(status));
}

// The box is tied to one status: any other one hides it, so a run that stops or fails during the
// prescan does not leave it standing.
void CVCMainWindow::UpdatePreMeasureMessageBox(CModel::VR8_STATUS status)
{
    if (status == CModel::VR8_STATUS_PRESCANNING) {
        m_preMeasureMessage->SetMessage(GetPreMeasurementMessage());
        m_preMeasureMessage->show();
    } else {
        m_preMeasureMessage->hide();
    }
}

void CVCMainWindow::UpdatePushModifyPatch(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 8: case 12:
        // Enabling needs points on the canvas, while disabling below does not. With status 0 and
        // an empty canvas the button keeps the state it had.
        if (m_ui->graphicsViewMeasuredPoint->IsMeasuredPoint())
            m_ui->pushMeasuredPointModifyPatch->setEnabled(true);
        break;
    case 5: case 7: case 9:
        m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
        break;
    default:
        break;
    }
}

// Status 5 begins a run and 0, 2, 4, 8 and 12 end it. The others change nothing, so through a
// sequence such as 5, 7, 9 m_measuring stays true and the controls stay locked until, say, 8
// arrives.
void CVCMainWindow::UpdateMeasureComponents(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 2: case 4: case 8: case 12:
        SetEnableMeasureComponents(true);
        m_measuring = false;
        break;
    case 5:
        // Everything left from the previous measurement is emptied before the new run brings its
        // first values, so that old and new results are never mixed on the tabs.
        m_ui->graphicsViewChartLayout->Reset();
        m_ui->graphicsViewMeasuredPoint->Reset();
        ResetPatchSelection();
        ClearComponentsMeasurementData(m_ui->treeMeasureData);
        ClearSpectrumGraph(false);
        SetEnableMeasureComponents(false);
        m_measuring = true;
        break;
    default:
        break;
    }
}

// Three states are possible: neither button, stop alone (7 and 9), or both (6). Restart is never
// offered without stop.
void CVCMainWindow::UpdatePushMeasureRestart(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 8: case 12:
        emit setMeasurementRestartEnable(false);
        emit setMeasurementStopEnable(false);
        break;
    case 7: case 9:
        emit setMeasurementRestartEnable(false);
        emit setMeasurementStopEnable(true);
        break;
    case 6:
        emit setMeasurementRestartEnable(true);
        emit setMeasurementStopEnable(true);
        break;
    default:
        break;
    }
}

// Clears the patch count at the same five statuses with which UpdateMeasureComponents ends a run;
// the two lists should be kept alike.
void CVCMainWindow::UpdateStatusBar(CModel::VR8_STATUS status)
{
    switch (status) {
    case 0: case 2: case 4: case 8: case 12:
        ClearMeasuredPatchCount();
        break;
    default:
        break;
    }
}

void CVCMainWindow::actionVR8RestartTriggered()
{
    if (!m_model->IsCompletePremesurement())
        return;
    // The colour mismatch comes first, since it was raised for the sheet now in the instrument.
    // The flag is cleared before going on, so the next press takes one of the ways below.
    if (m_colorMismatch) {
        m_colorMismatch = false;
        m_model->DesignationChartColorSequence();
        return;
    }
    if (m_registeredChart == 1) {
        const FuncRetCode result = m_model->RecognitionModifySequence(1);
        // Cleared whatever the result, so recognition is tried once for a registered chart. After
        // a failure the next press starts the measurement directly.
        m_registeredChart = 0;
        if (FuncSucceeded(result))
            m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNING);
        return;
    }
    // Here the diameter comes from the settings, whereas MatchingMessageBox takes it from the
    // selected chart.
    const tSetting& setting = m_model->GetSetting();
    m_model->StartMeasurement2VR8(unsigned(setting.Diameter), setting.CorrectionPosGapOff);
}

void CVCMainWindow::actionVR8CancelTriggered()
{
    // After a colour mismatch the selection is kept and the tabs are not redrawn; only the run is
    // stopped and an uncoloured chart removed.
    if (m_colorMismatch) {
        m_colorMismatch = false;
        m_model->StopMeasurementVR8(false);
        DiscardUncolouredChart();
        return;
    }
    m_model->StopMeasurementVR8(false);
    // The file selection is reset before the chart is removed, and the tabs are filled last, from
    // the rows that are still there.
    m_model->ResetSelectFileID();
    DiscardUncolouredChart();
    ShowSelectionAgain();
}

void CVCMainWindow::DiscardUncolouredChart()
{
    // "Register Chart" on a sheet not measured yet stored a chart whose
    // colours come from measuring the sheet.  Cancelled instead, the chart
    // would stay without colours (every patch white) and print blank: it is
    // removed, and the person told.
    m_registeredChart = 0;
    // The result is the removed chart's ID, 0 if there was none to remove, or a negative value if
    // removing it failed.
    const int chartID = m_model->DiscardChartColouredByMeasurement();
    if (chartID == 0)
        return;
    if (chartID < 0) {
        m_model->CheckError(CModel::ErrorDelete, 2, true);
        return;
    }
    QTreeWidget* tree = m_ui->treeDesignation;
    // Runs from the last row to the first because deleting a row moves the later ones up. Going
    // forwards, the row after a deleted one would be skipped.
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        bool ok = false;
        if (item->data(0, Qt::UserRole).toInt(&ok) == chartID && ok)
            delete item;
    }
    if (tree->topLevelItemCount() == 0)
        ShowNothingAfterDelete();
    else
        ShowNothingOfDeletedData();
    FitDataListColumns(tree);
    m_model->CheckError(CModel::ErrorDelete, MessageRegisteredChartRemoved, true);
}

void CVCMainWindow::ShowSelectionAgain()
{
    // The tabs still show the discarded sheet.
    if (QTreeWidgetItem* current = m_ui->treeDesignation->currentItem())
        treeDesignationCurrentItemChanged(current);
    else if (QTreeWidgetItem* current = m_ui->treeRecognition->currentItem())
        treeRecognitionCurrentItemChanged(current);
}

// ---- messages and results ------------------------------------------------------------------------------

void CVCMainWindow::ErrorMessage(int errorCode)
{
    // The box is held back only before the window was first shown; a tree
    // that is being rebuilt does not swallow it.
    if (m_shown && errorCode >= 0 && errorCode <= ERROR_CODE_MAX) {
        // Either box could cover the error. They are not brought back afterwards, since the work
        // they announced has ended.
        if (m_preMeasureMessage->isVisible())
            m_preMeasureMessage->hide();
        if (m_connectingBox.isVisible())
            m_connectingBox.hide();
        const tErrorData row = GetErrorData(errorCode);
        QString message = m_model->ErrorMessageText(errorCode);
        QString advice;
        int preCode = 0;
        // Two codes take their text from the pre-measurement table: 23 asks the model for the row,
        // and 35 uses row 6. With preCode still 0 the ordinary message is kept.
        if (errorCode == 23)
            preCode = m_model->GetPreMeasurementError();
        else if (errorCode == 35)
            preCode = 6;
        if (preCode > 0) {
            const tErrorPreMeasure pre = GetPreMeasurementError(preCode);
            message = pre.message;
            advice = pre.advice;
        }
        // The data-group messages name the group that failed.
        const tUserEnvironmentFailure& group = m_model->GetUserEnvironmentFailure();
        if (errorCode == MessageDataGroupRenameFailed || errorCode == MessageDataGroupRenameUndoFailed)
            message = message.arg(group.From, group.To);
        else if (errorCode == MessageDataGroupAddFailed)
            message = message.arg(group.To);
        QMessageBox box(QMessageBox::Icon(row.icon), QString(), BreakLongRuns(message), QMessageBox::Ok, this);
        if (!advice.isEmpty())
            box.setInformativeText(advice);
        box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
        box.exec();
    }
    // Runs even when no box was shown, so the model is told that the message is dealt with in
    // either case.
    m_model->ErrorMessagePushOK();
}

// Returns true only if the user chose to measure and the measurement did start.
bool CVCMainWindow::MatchingMessageBox(int messageID)
{
    const tMatchingResultMessage row = GetMatchingResultMessage(messageID);
    m_ui->tabChartCanvas->setCurrentIndex(1);
    QMessageBox box(QMessageBox::Warning, QString(), row.message, QMessageBox::Ok | QMessageBox::Cancel, this);
    box.setInformativeText(row.advice);
    // Only the caption changes; the button still answers as Ok below.
    box.button(QMessageBox::Ok)->setText(tr("Measurement"));
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    const int answer = box.exec();
    if (answer == QMessageBox::Ok) {
        const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
        // Without a selected chart the area is passed as 0.
        const unsigned area = chart ? unsigned(chart->MeasurementDiameter) : 0;
        return FuncSucceeded(m_model->StartMeasurement2VR8(area, m_model->GetSetting().CorrectionPosGapOff));
    }
    // Esc and closing the box also answer Cancel, so these stop the run as well.
    if (answer == QMessageBox::Cancel)
        m_model->StopMeasurementVR8(false);
    return false;
}

void CVCMainWindow::DisplayReliableLowMessage()
{
    WarningBox(tr("Measurement points might not be recognized correctly.\nCheck the measurement points."));
}

void CVCMainWindow::DisplayMainWindowPatchColorUnmatchMessage()
{
    // The flag decides what the next restart or cancel does. It is set before the box opens,
    // because the box runs an event loop of its own.
    m_colorMismatch = true;
    m_ui->tabChartCanvas->setCurrentIndex(1);
    m_ui->pushMeasuredPointModifyPatch->setEnabled(false);
    const tErrorPreMeasure row = GetPreMeasurementError(1);
    QMessageBox box(QMessageBox::Warning, QString(), row.message, QMessageBox::Ok, this);
    box.setInformativeText(row.advice);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    box.exec();
}

void CVCMainWindow::UpdatedBarcodeData()
{
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    // The page index belongs to the layout tab and may not fit the chart now selected: index 2
    // with a SheetCount of 2 is skipped.
    if (chart && chart->Sheets && m_layoutPageIndex >= 0 && m_layoutPageIndex < chart->SheetCount)
        m_ui->graphicsViewChartLayout->SetBarcode(chart->Sheets[m_layoutPageIndex].BarcodeCoordinate);
}
