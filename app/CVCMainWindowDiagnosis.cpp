// CVCMainWindow: the instrument diagnosis, opened from Tool > Diagnose instrument.
#include "CVCMainWindow.h"

#include "CVCInstrumentStandardValueSetting.h"
#include "CVCInstrumentTest.h"
#include "ui_MainWindow.h"

void CVCMainWindow::SetComponentsDiagnosis()
{
    m_instrumentTest = new CVCInstrumentTest(m_model, this);
    connect(m_instrumentTest, &CVCInstrumentTest::closeInstrumentTest, this, &CVCMainWindow::UpdateAppStatusMain);
    connect(m_ui->actionToolInstrumentTest, &QAction::triggered, this,
            &CVCMainWindow::actionCvcInstrumentTestTriggered);
}

void CVCMainWindow::actionCvcInstrumentTestTriggered()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_DIAGNOSIS);
    // Without a whole set of standard values (fewer than 14 count as none) they are set first.
    unsigned count = 0;
    tInstrumentStandardData* standard = nullptr;
    m_model->GetStandardData(&count, &standard);
    if (count < unsigned(DIAGNOSE_TILE_COUNT)) {
        CVCInstrumentStandardValueSetting dialog(m_model, this);
        if (dialog.exec() != 1) {
            m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
            return;
        }
    }
    m_instrumentTest->exec();
    emit setVR8Connected(m_model->GetVR8ConnectStatus());
}
