#include "CChartTiffSave.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>

#include "CModel.h"
#include "MessageTables.h"
#include "Paths.h"
#include "RecordHelpers.h"

namespace {

// A chart printed with its QR code may have at most this many sheets.
constexpr unsigned TIFF_BARCODE_SHEET_MAX = 100;
// The replaced page files the overwrite question names one by one; more are counted.
constexpr int TIFF_EXISTING_NAMED_MAX = 10;

void Warning(QWidget* parent, const QString& text)
{
    QMessageBox::warning(parent, QString(), text, QMessageBox::Ok);
}

bool Question(QWidget* parent, const QString& text)
{
    return QMessageBox::warning(parent, QString(), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

QString CChartTiffSave::ExistingPagesQuestion(const QStringList& files)
{
    QStringList lines = files.mid(0, TIFF_EXISTING_NAMED_MAX);
    if (files.size() > TIFF_EXISTING_NAMED_MAX)
        lines << tr("... and %n more", nullptr, files.size() - TIFF_EXISTING_NAMED_MAX);
    return GetErrorData(MessageTiffPagesExist).message.arg(lines.join(QLatin1Char('\n')));
}

bool CChartTiffSave::Save(QWidget* parent, CModel* model, const tChartDefinitionDataSheets& chart,
                          const QString& name)
{
    const QString cannotCreate = tr("Tiff image cannot be created.");
    if (chart.Barcode == 1) {
        if (chart.ChartName.size() > CHART_BARCODE_NAME_MAX) {
            Warning(parent, tr("The chart name is too long. If you want save the TIFF image of the chart with QR "
                               "code, please use at most 16 characters."));
            return false;
        }
        if (chart.SheetCount > TIFF_BARCODE_SHEET_MAX) {
            Warning(parent, tr("The chart is too many pages. If you want save the TIFF image of the chart with QR "
                               "code, please be less than %1 pages.")
                                .arg(TIFF_BARCODE_SHEET_MAX));
            return false;
        }
    }
    // Patches off the page could not be printed: refused before anything is asked.
    if (!IsChartDefinitionOnPage(chart)) {
        Warning(parent, GetErrorData(65).message);
        return false;
    }
    // Nor could a QR code cut at the page's edge be read by the instrument.
    if (chart.Barcode == 1 && !model->IsChartBarcodeOnPage(chart)) {
        Warning(parent, GetErrorData(MessageBarcodeOffPage).message);
        return false;
    }
    // Nor may the code's white block cover a patch: the instrument would measure the white.
    if (chart.Barcode == 1 && model->IsChartBarcodeOverPatch(chart)) {
        Warning(parent, GetErrorData(MessageBarcodeOverPatch).message);
        return false;
    }
    if (!IsChartDefinitionRange(chart)
        && !Question(parent, tr("A patch exists out of a print range.\nDo want to save image data?"))) {
        return false;
    }

    QString folder = model->GetSavePath();
    if (!QDir(folder).exists()) {
        folder = GetDefaultSaveDirectory();
    }
    const QString proposed = folder + QLatin1Char('/') + name + QStringLiteral(".tiff");
    QString path;
    for (;;) {
        path = QFileDialog::getSaveFileName(parent, tr("Save"), proposed, tr("tiff File (*.tiff)"));
        if (path.isEmpty()) {
            return false;
        }
        // The page files are named after the chosen one (chart_001.tiff ...): those are what would be
        // replaced, and only those are named.
        QStringList existing;
        for (unsigned i = 0; i < chart.SheetCount; ++i) {
            const QFileInfo page(model->GetTiffPagePath(path, i));
            if (page.exists())
                existing << page.fileName();
        }
        if (existing.isEmpty() || Question(parent, ExistingPagesQuestion(existing))) {
            break;
        }
    }
    // The pages are written even when the folder cannot be remembered.
    model->SetSavePath(QFileInfo(path).absolutePath());
    if (model->OutputFileChartDataTiff(path, chart) != 0) {
        Warning(parent, cannotCreate);
        return false;
    }
    return true;
}
