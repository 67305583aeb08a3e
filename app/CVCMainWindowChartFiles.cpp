// CVCMainWindow: chart files - "Open Chart File" (import with the layout
// questions) and the chart menu's "Save" as the program's own chart XML.
#include "CVCMainWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeWidget>

#include "CIODataFile.h"
#include "CVCInputChartLayout.h"
#include "CVCSelectCgatsFormat.h"
#include "CgatsText.h"
#include "MessageTables.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "TextChecks.h"
#include "ui_MainWindow.h"

namespace {

QString StartFolder(const CModel* model)
{
    const QString folder = model->GetSavePath();
    return QDir(folder).exists() ? folder : GetDefaultSaveDirectory();
}

QString FolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

} // namespace

void CVCMainWindow::SetComponentsChartFiles()
{
    connect(m_ui->actionFileOpen, &QAction::triggered, this, &CVCMainWindow::actionFileOpenTriggered);
}

void CVCMainWindow::actionFileOpenTriggered()
{
    if (m_model->CheckDesignationCountMax()) {
        return;
    }
    ImportChartFile();
    m_model->CheckDesignationCountMax();
}

void CVCMainWindow::ImportChartFile()
{
    const QStringList filters { tr("xml File (*.xml)"), tr("csv File (*.csv)"), tr("cxf File (*.cxf)"),
                                tr("cgats File (*.txt)") };
    QString selected = filters.value(m_model->GetFormatInputChart(), filters.first());
    const QString path = QFileDialog::getOpenFileName(this, tr("Open"), StartFolder(m_model),
                                                      filters.join(QStringLiteral(";;")), &selected);
    if (path.isEmpty()) {
        return;
    }
    m_model->SetSavePath(FolderOf(path));
    const int filterIndex = filters.indexOf(selected);
    m_model->SetFormatInputChart(filterIndex);

    tChartDefinitionDataSheets chart;
    InputFileFormatType kind = InputFileFormatNone;
    int patchCount = 0;
    CgatsSetsFault setsFault;
    FuncRetCode result = m_model->InputChartDefinition(chart, kind, patchCount, path, filterIndex, &setsFault);

    // A file with patches but no layout: the user gives one and the file is
    // read again; a cancelled question ends the import without a message.
    if ((filterIndex == 0 || filterIndex == 3) && patchCount > 0 && FuncFailed(result)) {
        if (kind == InputFileFormatTargetXml || kind == InputFileFormatCgatsUnknown) {
            CVCInputChartLayout question(this, patchCount);
            if (question.exec() != 1) {
                FreeChart(chart);
                return;
            }
            FreeChart(chart);
            result = kind == InputFileFormatTargetXml
                ? m_model->InputChartDefinitionXmlFormatVRCUnknown(chart, path, question.GetRowNumber(),
                                                                   question.GetColumnNumber())
                : m_model->InputChartDefinitionCgatsFormatUnknown(chart, path, question.GetRowNumber(),
                                                                  question.GetColumnNumber());
        } else if (kind == InputFileFormatCgatsIso12642) {
            CVCSelectCgatsFormat question(this);
            if (question.exec() != 1) {
                FreeChart(chart);
                return;
            }
            FreeChart(chart);
            result = m_model->InputChartDefinitionCgatsFormatIso12642(chart, path, question.GetPatchLocationType());
        }
    }
    // A filter that reads nothing leaves no chart to store.
    if (result == 0 && (chart.SheetCount == 0 || !chart.Sheets)) {
        result = CIODataFile::ErrorFileContent;
    }
    // A CGATS file whose rows are not the count it declares is told with
    // what it holds and where its data ends.
    if (FuncFailed(result) && setsFault.found) {
        m_model->CheckError(result, MessageChartFileSetsMismatch,
                            QStringList { QString::number(setsFault.rows), QString::number(setsFault.stated),
                                          QString::number(setsFault.endLine) });
        FreeChart(chart);
        return;
    }
    if (m_model->CheckError(result, 5) != 0 || FuncFailed(result)) {
        FreeChart(chart);
        return;
    }

    // The name: the file's (or the file's own name), kept whole when a chart
    // name may hold all its characters, else cleaned and cut to what a chart
    // name can be; when nothing is left the store gives the chart a name of
    // its own.  A chart stored under another name than the file gives is
    // told with the name it was stored under.
    const tImportedChartName imported = GetImportedChartName(chart.ChartName, path, CIODataFile::CHART_NAME_MAX);
    chart.ChartName = imported.name;

    const FuncRetCode stored = m_model->CreateDesignationChart(chart);
    FreeChart(chart);
    if (FuncSucceeded(stored) && !m_model->GetDesignationChart().isEmpty()) {
        m_model->TellImportedChartName(imported, m_model->GetDesignationChart().last().Name);
    } else if (imported.cleaned) {
        m_model->CheckError(127, 47);
    }
    m_model->CheckError(stored, 58);
}

void CVCMainWindow::actionSaveFileDesignationTriggered()
{
    tChartDefinitionDataSheets* chart = nullptr;
    m_model->GetDesigChartData(&chart);
    if (!chart || chart->SheetCount == 0) {
        return;
    }
    const QString proposed =
        StartFolder(m_model) + QLatin1Char('/') + CModel::SafeFileName(chart->ChartName) + QStringLiteral(".xml");
    const QString path = QFileDialog::getSaveFileName(this, tr("Save"), proposed, tr("xml File (*.xml)"));
    if (path.isEmpty()) {
        return;
    }
    m_model->SetSavePath(FolderOf(path));
    m_model->OutputFileChartData(path, *chart);
}
