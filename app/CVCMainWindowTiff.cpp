// CVCMainWindow: saving the selected chart's pages as TIFF images for printing ("Save Tiff image data").
#include "CVCMainWindow.h"

#include <QTreeWidget>

#include "CChartTiffSave.h"
#include "ui_MainWindow.h"

void CVCMainWindow::actionSaveImageDesignationTriggered()
{
    QTreeWidgetItem* row = m_ui->treeDesignation->currentItem();
    if (!row) {
        return;
    }
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    if (!chart) {
        return;
    }
    CChartTiffSave::Save(this, m_model, *chart, row->text(0));
}
