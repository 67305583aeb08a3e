// CVCMainWindow: saving the selected chart's pages as TIFF images for printing ("Save Tiff image data").
#include "CVCMainWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTreeWidget>

#include <algorithm>

#include "Paths.h"
#include "RecordHelpers.h"
#include "ui_MainWindow.h"

namespace {

// A chart printed with its QR code may have a name of at most this many
// characters and at most this many sheets.
constexpr int TIFF_BARCODE_NAME_MAX = 16;
constexpr unsigned TIFF_BARCODE_SHEET_MAX = 100;

} // namespace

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
    if (chart->Barcode == 1) {
        if (chart->ChartName.size() > TIFF_BARCODE_NAME_MAX) {
            WarningBox(tr("The chart name is too long. If you want save the TIFF image of the chart with QR code, "
                          "please be less than 16 characters."));
            return;
        }
        if (chart->SheetCount > TIFF_BARCODE_SHEET_MAX) {
            WarningBox(tr("The chart is too many pages. If you want save the TIFF image of the chart with QR code, "
                          "please be less than %1 pages.")
                           .arg(TIFF_BARCODE_SHEET_MAX));
            return;
        }
    }
    if (!IsChartDefinitionRange(*chart)
        && !QuestionBox(tr("A patch exists out of a print range.\nDo want to save image data?"))) {
        return;
    }

    QString folder = m_model->GetSavePath();
    if (!QDir(folder).exists()) {
        folder = GetDefaultSaveDirectory();
    }
    const QString proposed = folder + QLatin1Char('/') + row->text(0) + QStringLiteral(".tiff");
    QString path;
    for (;;) {
        path = QFileDialog::getSaveFileName(this, tr("Save"), proposed, tr("tiff File (*.tiff)"));
        if (path.isEmpty()) {
            return;
        }
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const QString directory = path.left(std::max(slash, 0));
        const QString fileName = path.mid(slash + 1);
        const QString baseName = fileName.section(QLatin1Char('.'), 0, 0);
        bool exists = false;
        for (const QString& name : QDir(directory).entryList({ QStringLiteral("*.tiff") }, QDir::Files)) {
            if (name.startsWith(baseName)) {
                exists = true;
                break;
            }
        }
        if (!exists || QuestionBox(fileName + tr(" already exists. Are you sure you want to overwrite?"))) {
            break;
        }
    }
    // The pages are written even when the folder cannot be remembered.
    m_model->SetSavePath(QFileInfo(path).absolutePath());
    if (m_model->OutputFileChartDataTiff(path, *chart) != 0) {
        WarningBox(tr("Tiff image cannot be created."));
    }
}
