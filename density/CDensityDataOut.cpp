// The density window's flows for saving and uploading density data.
#include "CDensityDataOut.h"

#include <QFile>
#include <QMessageBox>
#include <QNetworkReply>

#include "CMeasureDataPrinterSave.h"
#include "CModel.h"
#include "CVCMeasureDataSave.h"
#include "CVCPrinterAdd.h"
#include "MessageTables.h"

// The window becomes the Qt parent of this object and of a box created here. A box passed in is
// used as it is.
CDensityDataOut::CDensityDataOut(CModel* model, QWidget* window, CVCMeasureDataSave* saveDialog,
                                 QMessageBox* sendingBox)
    : QObject(window), m_model(model), m_window(window), m_saveDialog(saveDialog), m_sendingBox(sendingBox)
{
    if (!m_sendingBox) {
        m_sendingBox = new QMessageBox(QMessageBox::NoIcon, QString(), QString(), QMessageBox::NoButton, window);
        m_sendingBox->setWindowFlags(m_sendingBox->windowFlags() | Qt::WindowStaysOnTopHint);
        // Not modal and without buttons: the upload runs in the event loop, and the box is hidden
        // by code when it finishes.
        m_sendingBox->setModal(false);
    }
}

void CDensityDataOut::SetTemplate(int adjustmentType, int templateType, int instrumentNo)
{
    m_adjustmentType = adjustmentType;
    m_templateType = templateType;
    m_instrumentNo = instrumentNo;
}

void CDensityDataOut::SetHasCurrentChart(std::function<bool()> hasCurrentChart)
{
    m_hasCurrentChart = std::move(hasCurrentChart);
}

void CDensityDataOut::SetApplyVR8Status(std::function<void()> applyVR8Status)
{
    m_applyVR8Status = std::move(applyVR8Status);
}

// The three limits go to the uploader together, and only if the transfer timeout is not negative;
// otherwise the uploader keeps its own.
void CDensityDataOut::SetUploadLimits(int transferTimeoutMs, int deadlineMs, qint64 replyMaxBytes)
{
    m_transferTimeoutMs = transferTimeoutMs;
    m_deadlineMs = deadlineMs;
    m_replyMaxBytes = replyMaxBytes;
}

// Leaves the saving status for one of the two density statuses that EndOfSaving() requires.
// Without a callback it is taken that there is no chart.
void CDensityDataOut::RestoreStatus()
{
    const bool chart = m_hasCurrentChart && m_hasCurrentChart();
    m_model->UpdateAppStatus(chart ? CModel::APP_STATUS_DENSITY_CHART : CModel::APP_STATUS_DENSITY);
}

// With keepNames the stored print ID and additional file name survive, because EditSettings()
// opens the dialog without a measurement to take them from. After a real save the dialog's own
// values are stored.
tAdjustDensitySaveSetting CDensityDataOut::MergeDialogSetting(const tAdjustDensitySaveSetting& dialog,
                                                              bool keepNames) const
{
    tAdjustDensitySaveSetting record = CModel::PackAdjustDensitySaveSetting(dialog);
    if (keepNames) {
        const tAdjustDensitySaveSetting& stored = m_model->GetAdjustDensitySaveSetting();
        record.PrintID = stored.PrintID;
        record.AddFileName = stored.AddFileName;
    }
    return record;
}

void CDensityDataOut::EditSettings()
{
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_SAVE);
    m_saveDialog->Initialize();
    const int result = m_saveDialog->exec();
    // Restored before the result is looked at, so cancelling also leaves the saving status.
    RestoreStatus();
    if (result == 1) {
        tAdjustDensitySaveSetting dialog;
        m_saveDialog->GetAdjustDensitySettingData(&dialog);
        m_model->SetAdjustDensitySaveSetting(MergeDialogSetting(dialog, true));
    }
}

void CDensityDataOut::ClearPrinterAddress()
{
    tMeasurementDataSheets* measure = nullptr;
    if (FuncSucceeded(m_model->GetSelectMeasurementData(&measure)) && measure) {
        // Despite its name, this field is used here as the printer address: OpenSaveDialog()
        // passes it to SetPrinterIPAddress().
        measure->MeasureDate.clear();
    }
}

void CDensityDataOut::DisplayMeasureDataSave(bool defaultAddFileName)
{
    OpenSaveDialog(defaultAddFileName, nullptr);
}

// Prepares the dialog from the selected measurement, runs it and stores its settings if accepted.
// The early exits also go through EndOfSaving(), so the measurement is wound up whether or not
// something was saved.
void CDensityDataOut::OpenSaveDialog(bool defaultAddFileName, const tPrinterSetting* registered)
{
    tMeasurementDataSheets* measure = nullptr;
    if (FuncFailed(m_model->GetSelectMeasurementData(&measure)) || !measure) {
        EndOfSaving();
        return;
    }
    if (!AskSaveWithoutMissingSheets(*measure)) {
        EndOfSaving();
        return;
    }
    // A negative device number would turn into a huge unsigned value, so it is raised to 0.
    m_saveDialog->Initialize(m_model->GetSelectDensityMeasure().Date, unsigned(qMax(measure->MeasureDevice, 0)),
                             m_adjustmentType, m_templateType, m_instrumentNo);
    if (!measure->MeasureName.isEmpty()) {
        m_saveDialog->SetTextPrintID(measure->MeasureName);
    }
    // With save location 0 the address is dropped from the measurement itself, not just withheld
    // from the dialog.
    if (m_model->GetAdjustDensitySaveSetting().SaveLocation == 0) {
        measure->MeasureDate.clear();
    }
    if (!measure->MeasureDate.isEmpty()) {
        m_saveDialog->SetPrinterIPAddress(measure->MeasureDate);
    }
    if (registered) {
        // The printer the user registered for this page's code is where its
        // data goes, also when the user typed another address than the code
        // gives (a host name, which the address field cannot hold).
        m_saveDialog->SelectPrinter(*registered);
    }
    if (defaultAddFileName && m_instrumentNo == 0 && m_adjustmentType == 1) {
        const QString added = m_model->GetAddFileName(m_model->GetSelectDensityChart().Name);
        if (!added.isEmpty()) {
            m_saveDialog->SetTextAddFileName(added);
        }
    }
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_SAVE);
    const int result = m_saveDialog->exec();
    // The dialog object is reused, so the address is taken out again before the next opening.
    m_saveDialog->SetPrinterIPAddress(QString());
    // Must come before EndOfSaving(), which does nothing while the status is still
    // APP_STATUS_DENSITY_SAVE.
    RestoreStatus();
    if (result == 1) {
        tAdjustDensitySaveSetting dialog;
        m_saveDialog->GetAdjustDensitySettingData(&dialog);
        m_model->SetAdjustDensitySaveSetting(MergeDialogSetting(dialog, false));
    }
    EndOfSaving();
}

// Returns true without asking if enough sheets are held. With no chart selected the required
// number is 0, so there is no question. No is the default button, so Enter does not save an
// incomplete file.
bool CDensityDataOut::AskSaveWithoutMissingSheets(const tMeasurementDataSheets& measure)
{
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    const int sheets = chart ? int(chart->SheetCount) : 0;
    const int held = MeasuredSheetCount(measure);
    if (held >= sheets) {
        return true;
    }
    // A run ended before its last sheet: the file would lack their patches.
    // A handheld measurement can still be completed, a VR-8 one cannot.
    const tErrorData row = GetErrorData(measure.MeasureDevice == 0 ? MessageDensityRunEndedLacksSheets
                                                                   : MessageDensityMeasureLacksSheets);
    QMessageBox box(QMessageBox::Icon(row.icon), QString(), row.message.arg(held).arg(sheets),
                    QMessageBox::Yes | QMessageBox::No, m_window);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int CDensityDataOut::MeasuredSheetCount(const tMeasurementDataSheets& measure)
{
    // The sheets stored carry their chart page; a sheet a run has not
    // measured yet has none, and no readings.
    int held = 0;
    for (unsigned s = 0; measure.Sheets && s < measure.SheetCount; ++s) {
        if (measure.Sheets[s].Page >= 1 || measure.Sheets[s].MeasuredCount > 0) {
            ++held;
        }
    }
    return held;
}

// For a registered printer this starts the upload and returns; the rest happens in
// measureDataPrinterSaveFinished(). For an unknown address it may first offer to register the
// printer, then opens the save dialog.
void CDensityDataOut::MeasureDataPrinterSave(const QString& ipAddress, const QString& filePath)
{
    tPrinterSetting printer;
    if (m_model->SearchPrinterSetting(printer, ipAddress)) {
        m_sendingBox->setText(tr("Measurement Data File Sending..."));
        m_sendingBox->show();
        // Set before the printer check, so that the finishing step deletes the file on the early
        // failures too.
        m_uploadPath = filePath;
        emit UploadRunning(true);
        // A stored address or port that fails its check never reaches the network.
        if (!CVCPrinterAdd::CheckStoredPrinter(m_model, printer.IPAddress, printer.Port)) {
            // The empty message means that no warning box is shown from the finishing step; the
            // save dialog still opens.
            UploadFailed(QString());
            return;
        }
        auto* uploader = new CMeasureDataPrinterSave(this);
        if (m_transferTimeoutMs >= 0) {
            uploader->SetLimits(m_transferTimeoutMs, m_deadlineMs, m_replyMaxBytes);
        }
        m_uploadPrinter = printer;
        // The copy is kept only to name the printer in a later warning, so it does not need the
        // password.
        m_uploadPrinter.Password.clear();
        m_uploadSentInClear = false;
        // Connected before Start(), so a signal sent while starting is not missed. The flag is
        // read when the upload finishes.
        connect(uploader, &CMeasureDataPrinterSave::PasswordSentInClear, this, [this] { m_uploadSentInClear = true; });
        connect(uploader, &CMeasureDataPrinterSave::Finished, this, &CDensityDataOut::measureDataPrinterSaveFinished);
        // deleteLater because the uploader is still inside its own signal when this runs.
        connect(uploader, &CMeasureDataPrinterSave::Finished, uploader, &QObject::deleteLater);
        if (!uploader->Start(printer.IPAddress, printer.Port, printer.Password, filePath)) {
            delete uploader;
            UploadFailed(tr("The measurement data file could not be sent."));
        }
        return;
    }

    // Not registered: the file the model wrote stays; the save dialog writes its own.
    const tAdjustDensitySaveSetting& setting = m_model->GetAdjustDensitySaveSetting();
    tPrinterSetting registered;
    bool added = false;
    if (setting.SaveLocation == 1) {
        if (m_model->IsPrinterSettingCountMaX()) {
            QMessageBox::information(m_window, QString(),
                                     tr("New printer could not be registered, because maximum number of printers have "
                                        "already been registered."),
                                     QMessageBox::Ok);
        } else {
            QList<tPrinterSetting> printers;
            for (const tPrinterSetting& printer : setting.Printers) {
                // Entries without a name are unused places in the setting's list.
                if (!printer.PrinterName.isEmpty()) {
                    printers << printer;
                }
            }
            CVCPrinterAdd add(m_model, m_window);
            add.SetRegisteredPrinters(printers);
            add.SetIPAddress(ipAddress);
            if (add.exec() == 1) {
                add.GetPrinterInfo(registered.PrinterName, registered.Password, registered.IPAddress,
                                   registered.Port);
                // Stored at once, the password in the keyring.
                m_model->AddPrinterSetting(registered);
                added = true;
            }
        }
    }
    // Also reached when the registration was cancelled or the list is full, so the data can still
    // be saved. The local record outlives the call, because the dialog runs to its end inside it.
    OpenSaveDialog(true, added ? &registered : nullptr);
}

void CDensityDataOut::UploadFailed(const QString& message)
{
    // The nonzero error with code 0 is enough to take the failure branch, so a failed start ends
    // the same way as a failed transfer.
    measureDataPrinterSaveFinished(int(QNetworkReply::UnknownNetworkError), 0, message);
}

void CDensityDataOut::measureDataPrinterSaveFinished(int error, int code, const QString& message)
{
    if (!m_uploadPath.isEmpty()) {
        // The file is removed after success as well as failure, and the path is cleared so that a
        // later call does not delete it again.
        CVCMeasureDataSave::DeleteMeasurementFile(m_uploadPath);
        m_uploadPath.clear();
    }
    if (m_applyVR8Status) {
        m_applyVR8Status();
    }
    m_sendingBox->hide();
    // Pairs with the UploadRunning(true) sent at the start. It comes before the message boxes,
    // which block until they are closed.
    emit UploadRunning(false);
    if (m_uploadSentInClear) {
        m_uploadSentInClear = false;
        m_model->WarnPasswordSentInClear(m_uploadPrinter.PrinterName, m_uploadPrinter.IPAddress, m_uploadPrinter.Port);
    }
    // Only error 0 together with code 0 counts as sent.
    if (error != 0 || code != 0) {
        if (!message.isEmpty()) {
            QMessageBox::warning(m_window, QString(), message, QMessageBox::Ok);
        }
        if (m_model->GetAdjustDensitySaveSetting().SaveLocation == 0) {
            ClearPrinterAddress();
        }
        DisplayMeasureDataSave(true);
        // No EndOfSaving() here: OpenSaveDialog() has already called it on its way out.
        return;
    }
    EndOfSaving();
}

// Acts only in the two density statuses. If the measurement is complete it is exited now and both
// flags are reset; otherwise it is not exited here and only the exit flag is set to 1.
void CDensityDataOut::EndOfSaving()
{
    const CModel::APP_STATUS status = m_model->GetAppStatus();
    if (status != CModel::APP_STATUS_DENSITY_CHART && status != CModel::APP_STATUS_DENSITY) {
        return;
    }
    if (m_model->GetMeasureCompletion() == 1) {
        m_model->ExitMeasurement();
        m_model->SetMeasureCompletion(0);
        m_model->SetExitMeasurement(0);
    } else {
        m_model->SetExitMeasurement(1);
    }
}
