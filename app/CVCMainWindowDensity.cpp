// CVCMainWindow: opening and closing the density-balance window.

#include "CVCMainWindow.h"

#include "CVCAdjustDensity.h"
#include "ui_MainWindow.h"

void CVCMainWindow::SetComponentsAdjustDensity()
{
    // One window for the program's lifetime, top-level beside this one.
    m_adjustDensity = new CVCAdjustDensity(m_model, nullptr);
    connect(m_ui->actionToolAdjustDensity, &QAction::triggered, this,
            &CVCMainWindow::actionCvcAdjustDensityTriggered);
    connect(m_adjustDensity, &CVCAdjustDensity::closeAdjustDensity, this, &CVCMainWindow::UpdateAppStatusMain);
    connect(m_adjustDensity, &CVCAdjustDensity::closeAdjustDensity, this, &CVCMainWindow::CloseAdjustDensity);
}

void CVCMainWindow::actionCvcAdjustDensityTriggered()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
    if (!m_adjustDensity->Initialize(this)) {
        m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
        return;
    }
    CancelJob();
    hide();
    m_adjustDensity->show();
    m_adjustDensity->raise();
    m_adjustDensity->activateWindow();
    // The VR-6 does not share the computer with a connected VR-8.
    m_vr8DroppedForDensity = false;
    if (m_adjustDensity->GetTemplateInstrumentNo() == 1 && m_model->GetVR8ConnectStatus()) {
        // Remembered even when the disconnection fails, so that closing the
        // density window connects again.
        m_vr8DroppedForDensity = true;
        CancelJob();
        if (FuncSucceeded(m_model->DisconnectVR8()))
            emit setVR8Connected(false);
        else
            m_ui->actionVR8ConnectDisconnect->setChecked(true);
    }
}

void CVCMainWindow::CloseAdjustDensity()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
    // The density window may have connected, lost or dropped the VR-8.
    UpdateVR8StatusMessage(m_model->GetVR8Status());
    emit setVR8Connected(m_model->GetVR8ConnectStatus());
    show();
    if (m_vr8DroppedForDensity) {
        m_vr8DroppedForDensity = false;
        actionVR8ConnectTriggered(false);
    }
    // The model holds no chart of the main window any more: select the
    // freeform row anew.
    m_ui->treeRecognition->setCurrentItem(nullptr);
    m_ui->treeRecognition->setCurrentItem(m_ui->treeRecognition->topLevelItem(0));
}
