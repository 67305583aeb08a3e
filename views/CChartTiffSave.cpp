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
#include "SaveProgress.h"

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
    // Nor could patches of two areas printed over each other be measured.
    for (unsigned i = 0; chart.Sheets && i < chart.SheetCount; ++i) {
        int first = -1;
        int second = -1;
        if (FindOverlappingAreas(chart.Sheets[i], first, second)) {
            Warning(parent, GetErrorData(MessageTiffAreasOverlap)
                                .message.arg(first + 1)
                                .arg(second + 1)
                                .arg(i + 1));
            return false;
        }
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
    QStringList written;
    QStringList failed;
    // Pages take seconds each: the file dialog goes and a box shows the work.
    const int result = RunWithSaveProgress(
        parent, path, [&] { return int(model->OutputFileChartDataTiff(path, chart, &written, &failed)); });
    if (result != 0) {
        // A page that could not be written is named with its cause, and the
        // pages written before it.
        if (failed.isEmpty()) {
            Warning(parent, cannotCreate);
        } else if (written.isEmpty()) {
            Warning(parent, cannotCreate + QStringLiteral("\n\n")
                                + GetErrorData(MessageFilesNotWritten).message.arg(failed.join(QLatin1Char('\n'))));
        } else {
            Warning(parent, cannotCreate + QStringLiteral("\n\n")
                                + GetErrorData(MessageExportPartlyWritten)
                                      .message.arg(failed.join(QLatin1Char('\n')), written.join(QLatin1Char('\n'))));
        }
        return false;
    }
    return true;
}
