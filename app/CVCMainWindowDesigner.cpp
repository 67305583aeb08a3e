// The main window's way into the chart designer: "New Chart", "New Chart File" and "Edit Chart".
#include "CVCMainWindow.h"

#include "CVCCreateChart.h"
#include "ui_MainWindow.h"

#include <QAction>
#include <QTreeWidget>

// Wires the commands that open the chart designer and runs it as a modal dialog, with the
// application status set to chart creation while it is open and back to main afterwards. A new
// chart needs only room in the designation list. Editing first turns the selected tree row into
// file ids, reads the stored chart and, if a measurement row was selected, its measurement, and
// hands both to the designer before showing it. A failure on the way ends the command before the
// status has changed.
void CVCMainWindow::SetComponentsDesigner(QAction* editChart)
{
    connect(m_ui->actionFileNewChart, &QAction::triggered, this, &CVCMainWindow::actionFileNewChartTriggered);
    connect(m_ui->pushNewChart, &QPushButton::clicked, this, &CVCMainWindow::actionFileNewChartTriggered);
    connect(m_ui->pushEditChart, &QPushButton::clicked, this, &CVCMainWindow::actionModifyDesignationTriggered);
    connect(editChart, &QAction::triggered, this, &CVCMainWindow::actionModifyDesignationTriggered);
}

// Returns false without touching the outputs when no row is current. A top-level row is a chart
// and gives measureFileID 0; a child row is a measurement and its parent supplies the chart id.
bool CVCMainWindow::GetSelectedFileID(int& chartFileID, int& measureFileID) const
{
    const QTreeWidgetItem* current = m_ui->treeDesignation->currentItem();
    if (!current)
        return false;
    // Row data that does not convert to an integer becomes id 0, which the edit command treats as
    // no measurement.
    auto idOf = [](const QTreeWidgetItem* item) {
        bool ok = false;
        const int id = item->data(0, Qt::UserRole).toInt(&ok);
        return ok ? id : 0;
    };
    if (const QTreeWidgetItem* chart = current->parent()) {
        chartFileID = idOf(chart);
        measureFileID = idOf(current);
    } else {
        chartFileID = idOf(current);
        measureFileID = 0;
    }
    return true;
}

void CVCMainWindow::actionFileNewChartTriggered()
{
    if (m_model->CheckDesignationCountMax())
        return;
    CVCCreateChart designer(m_model, CVCCreateChart::SaveModeNew, this);
    m_model->UpdateAppStatus(CModel::APP_STATUS_CREATE_CHART);
    designer.exec();
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}

void CVCMainWindow::actionModifyDesignationTriggered()
{
    int chartFileID = 0;
    int measureFileID = 0;
    if (!GetSelectedFileID(chartFileID, measureFileID))
        return;
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    const FuncRetCode read = m_model->ReadDesignationChart(chart, chartFileID);
    if (FuncFailed(read)) {
        m_model->CheckError(read, 3);
        return;
    }
    // With the chart list at its maximum the designer runs in overwrite mode, otherwise in modify
    // mode.
    CVCCreateChart designer(m_model,
                            m_model->IsMaxCountDesignationChart() ? CVCCreateChart::SaveModeOverwrite
                                                                  : CVCCreateChart::SaveModeModify,
                            this);
    designer.SetIsMeasure(m_model->IsDesignationMeasure(chartFileID));
    const bool loaded = designer.SetChartDefinitionData(chart);
    // Freed before the result is looked at, so the refused and the accepted chart are both
    // released.
    FreeChart(chart);
    if (!loaded) {
        // A stored chart the designer cannot hold as it is: the reason is named, nothing is shown.
        m_model->CheckError(CVCCreateChart::ErrorChartNotEditable, designer.GetRefusal(), designer.GetRefusalArgs());
        return;
    }
    // Only a measurement row gets here with an id above 0; for a chart row the designer opens
    // without image data.
    if (measureFileID > 0) {
        tMeasurementDataSheets measure;
        ClearMeasure(measure);
        const FuncRetCode code = m_model->ReadDesignationMeasure(measure, measureFileID, chartFileID);
        if (FuncFailed(code)) {
            FreeMeasure(measure);
            m_model->CheckError(code, 3);
            return;
        }
        designer.SetImageData(measure);
        FreeMeasure(measure);
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_CREATE_CHART);
    designer.exec();
    m_model->UpdateAppStatus(CModel::APP_STATUS_MAIN);
}
