// CVCAdjustDensity: getting data out: the save dialog, the automatic upload and the VR-8 status held back while a file is sent.

#include "CVCAdjustDensity.h"

#include "CDensityDataOut.h"
#include "CVCMeasureDataSave.h"
#include "ui_AdjustDensity.h"

void CVCAdjustDensity::SetComponentsDataOut()
{
    m_saveDialog = new CVCMeasureDataSave(m_model, this);
    m_dataOut = new CDensityDataOut(m_model, this, m_saveDialog, &m_messageBox);
    m_dataOut->SetHasCurrentChart([this] { return ui->treeChartList->currentItem() != nullptr; });
    // Only a status that came during the upload is shown late: showing an
    // older one again would repeat what it did (a lost connection would be
    // reported twice).
    m_dataOut->SetApplyVR8Status([this] {
        if (m_heldVR8Status) {
            m_heldVR8Status = false;
            UpdateVR8Status(m_lastVR8Status);
        }
    });
    connect(m_dataOut, &CDensityDataOut::UploadRunning, this, &CVCAdjustDensity::SetUploadRunning);
}

bool CVCAdjustDensity::IsUploading() const
{
    return m_dataOut && !m_dataOut->GetUploadPath().isEmpty();
}

void CVCAdjustDensity::SetUploadRunning(bool running)
{
    // While a file is sent nothing may open the save dialog again or delete
    // the measurement; afterwards the controls follow the VR-8 status just
    // applied.
    SetEnableMeasureComponents(!running && !m_measuring);
}

void CVCAdjustDensity::actionMeasureDataSaveMenuTriggered()
{
    m_dataOut->EditSettings();
}

void CVCAdjustDensity::actionMeasureDataSaveTriggered()
{
    // The save dialog needs the selected measurement; the entry belongs to
    // a measurement's menu, so without one current there is nothing to save.
    if (!IsCurrentItemMeasureData()) {
        return;
    }
    DisplayMeasureDataSave(false);
}

void CVCAdjustDensity::DisplayMeasureDataSave(bool DefaultAddFileName)
{
    m_dataOut->DisplayMeasureDataSave(DefaultAddFileName);
}

void CVCAdjustDensity::MeasureDataPrinterSave(QString ipAddress, QString filePath)
{
    m_dataOut->MeasureDataPrinterSave(ipAddress, filePath);
}
