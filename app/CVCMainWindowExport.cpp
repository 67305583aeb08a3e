// CVCMainWindow: exporting the selected measurement to a file ("Export Data"
// and the data list's "Save").
#include "CVCMainWindow.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTreeWidget>

#include <algorithm>

#include "MeasurementSettingsTree.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "SaveProgress.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

namespace {

// Exports the measurement selected in one of two trees, a current recognition row taking
// precedence over a designation row. The command derives a file name and date from the row, checks
// the measuring conditions, then asks for a path until it is cancelled or accepted. The model
// writes the data behind a progress box. Chosen format and folder go back to the model, so the
// next export starts from them.
int RowFileID(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

} // namespace

void CVCMainWindow::SetComponentsExport()
{
    m_ui->actionFileSaveMeasureData->setEnabled(false);
    connect(m_ui->actionFileSaveMeasureData, &QAction::triggered, this,
            &CVCMainWindow::actionFileSaveMeasureDataTriggered);
}

void CVCMainWindow::actionFileSaveMeasureDataTriggered()
{
    // The measurement, its proposed file name and its date.
    QString proposed;
    QString dateText;
    if (QTreeWidgetItem* recognition = m_ui->treeRecognition->currentItem()) {
        // Column 1 holds the date passed on to the export; a recognition row without one is
        // refused with a message.
        if (recognition->text(1).isEmpty()) {
            m_model->CheckError(122, 49);
            return;
        }
        proposed = GetBaseName(RowFileID(recognition), 5);
        dateText = recognition->text(1);
    } else {
        QTreeWidgetItem* designation = m_ui->treeDesignation->currentItem();
        if (!designation) {
            return;
        }
        // A top-level designation row is a chart, not a measurement, so there is nothing to export
        // from it.
        if (!designation->parent()) {
            m_model->CheckError(121, 2);
            return;
        }
        static const QRegularExpression storeName(QStringLiteral("^Meas[0-9]{5}$"));
        const QString name = designation->text(0);
        // A name such as Meas00012 says nothing about its chart, so the chart's name and an
        // underscore go in front of the base name built from the file id. The pattern wants
        // exactly five digits: Meas12 or a name of another form is proposed as it stands.
        proposed = storeName.match(name).hasMatch()
            ? designation->parent()->text(0) + QLatin1Char('_') + GetBaseName(RowFileID(designation), 5)
            : name;
        dateText = designation->text(1);
    }
    // A proposed name never leads out of the folder.
    proposed = CModel::SafeFileName(proposed);

    tMeasureConditionSetting setting = m_model->GetMeasureConditionSetting(MainWindow);
    // Checked before the file dialog opens, so the user does not pick a path for an export that
    // has no condition switched on.
    if (IsIlluminantConditionAllOff(setting)) {
        m_model->CheckError(129, 59);
        return;
    }
    // When the paper white cannot be set, the export is not abandoned: after the message the white
    // base falls back to 0 in the model and in the settings tree alike, and the data is written
    // with that.
    if (setting.DensityEnable == 1 && setting.DensityWhiteBase == 1 && !m_model->SetPaperWhiteBase()) {
        m_model->CheckError(123, 33);
        setting.DensityWhiteBase = 0;
        m_model->SetMeasureConditionSetting(setting, MainWindow);
        SetMeasurementSettingWhiteRefCurrentIndex(m_ui->treeMeasureSetting, 0);
    }

    QString folder = m_model->GetSavePath();
    if (!QDir(folder).exists()) {
        folder = GetDefaultSaveDirectory();
    }
    const QStringList filters = GetMeasureFileFormatStringList();
    int format = m_model->GetFormatOutputMeasure();
    // Declining to overwrite leads back here. The dialog then opens with the same folder and
    // proposed name but with the format chosen last, since that is updated on every pass.
    for (;;) {
        QString selected = filters.value(format);
        const QString path = QFileDialog::getSaveFileName(
            this, tr("Save"), folder + QLatin1Char('/') + proposed + GetMeasfileExtension(unsigned(format)),
            filters.join(QStringLiteral(";;")), &selected);
        if (path.isEmpty()) {
            return;
        }
        format = filters.indexOf(selected);
        m_model->SetFormatOutputMeasure(format);
        // With output method 1 the question about existing files is skipped.
        if (m_model->GetSetting().OutputMethod != 1 && !CheckDuplicateMeasureFileName(path)) {
            continue;
        }
        // The folder is remembered only once the path is accepted, whereas the format has been
        // stored already, even if the user then declines or cancels.
        m_model->SetSavePath(QFileInfo(path).absolutePath());
        // A large export takes seconds: the file dialog goes and a box shows the work.
        RunWithSaveProgress(this, path, [&] {
            return int(m_model->OutputFileMeasureData(path, MeasureFileFormatIndex(format), dateText));
        });
        return;
    }
}

// One chosen path can stand for several files, depending on the condition flags. The single answer
// covers all of them: Yes lets the export go ahead even if more files exist than the one named in
// the question.
bool CVCMainWindow::CheckDuplicateMeasureFileName(const QString& path)
{
    // The files the export would write, named as the model names them; of
    // those that exist, the first by name (ignoring case) is asked about.
    QStringList existing;
    const tMeasureConditionSetting& setting = m_model->GetMeasureConditionSetting(MainWindow);
    for (const QString& written :
         m_model->CreateMeasureConditionFilePaths(path, GetMeasureConditionIndexList(setting.MeasureConditionFlag))) {
        const QFileInfo file(written);
        // A directory with the same name does not count as an existing file.
        if (file.isFile()) {
            existing << file.fileName();
        }
    }
    if (existing.isEmpty()) {
        return true;
    }
    std::sort(existing.begin(), existing.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    const QMessageBox::StandardButton answer = QMessageBox::warning(
        this, QString(), existing.first() + tr(" already exists. Are you sure you want to overwrite?"),
        QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes;
}
