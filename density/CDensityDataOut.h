#pragma once
// The density-balance window's side of getting density data out, kept apart
// from the window: editing the output settings and saving a measurement
// through the save dialog, the automatic upload after a VR-8 run and its
// report, registering a printer the run named, and the end-of-saving
// hand-shake that lets the VR-8 leave its measurement mode.  The window owns
// one, hands it its save dialog and sending box, and forwards its slots.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

#include "ChartRecords.h"
#include "SettingRecords.h"

class CModel;
class CVCMeasureDataSave;
class QWidget;

class CDensityDataOut : public QObject
{
    Q_OBJECT

public:
    // window: parent of the dialogs and boxes; saveDialog: the window's one
    // save dialog; sendingBox: the window's waiting box (a box of its own
    // when null).
    CDensityDataOut(CModel* model, QWidget* window, CVCMeasureDataSave* saveDialog, QMessageBox* sendingBox = nullptr);

    // What the window chose at start: the template's adjustment type and
    // template type, and the instrument number (0 the VR-8).
    void SetTemplate(int adjustmentType, int templateType, int instrumentNo);
    // Asked after the dialog closes: true when the chart list has a current
    // item (status 7), false otherwise (status 8).
    void SetHasCurrentChart(std::function<bool()> hasCurrentChart);
    // Re-applies the last VR-8 status the window received.
    void SetApplyVR8Status(std::function<void()> applyVR8Status);
    // Upload limits handed to each uploader (defaults: the uploader's).
    void SetUploadLimits(int transferTimeoutMs, int deadlineMs, qint64 replyMaxBytes);

    QString GetUploadPath() const { return m_uploadPath; }
    QMessageBox* GetSendingBox() const { return m_sendingBox; }

    // Builds the record to store from the dialog's: folders and printers
    // packed from slot 0; with keepNames the print ID and additional file
    // name keep their stored values.
    tAdjustDensitySaveSetting MergeDialogSetting(const tAdjustDensitySaveSetting& dialog, bool keepNames) const;
    // The chart sheets a measurement holds readings of.
    static int MeasuredSheetCount(const tMeasurementDataSheets& measure);

signals:
    // True while an automatic upload runs: the window disables its controls.
    void UploadRunning(bool running);

public slots:
    // Settings menu "Measurement Data Save".
    void EditSettings();
    // The measurement's "Save", CModel::MeasureDataSave, and after a failed
    // or impossible automatic upload (with the default additional name).
    void DisplayMeasureDataSave(bool defaultAddFileName = false);
    // CModel::MeasureDataPrinterSave.
    void MeasureDataPrinterSave(const QString& ipAddress, const QString& filePath);
    // The automatic upload's report.
    void measureDataPrinterSaveFinished(int error, int code, const QString& message);
    // The end-of-saving hand-shake.
    void EndOfSaving();

private:
    // The save dialog; registered: a printer just registered for this
    // measurement, selected in it (null: none).
    void OpenSaveDialog(bool defaultAddFileName, const tPrinterSetting* registered);
    // True when the selected measurement holds every sheet of its chart, or
    // when the user chooses to save it without the sheets it lacks.
    bool AskSaveWithoutMissingSheets(const tMeasurementDataSheets& measure);
    void RestoreStatus();
    void ClearPrinterAddress();
    void UploadFailed(const QString& message);

    CModel* m_model = nullptr;
    QWidget* m_window = nullptr;
    CVCMeasureDataSave* m_saveDialog = nullptr;
    QPointer<QMessageBox> m_sendingBox;
    QString m_uploadPath;
    // The printer of the running automatic upload (without its password),
    // and whether it took the password readable.
    tPrinterSetting m_uploadPrinter;
    bool m_uploadSentInClear = false;
    int m_adjustmentType = 0;
    int m_templateType = 0;
    int m_instrumentNo = 0;
    std::function<bool()> m_hasCurrentChart;
    std::function<void()> m_applyVR8Status;
    int m_transferTimeoutMs = -1;
    int m_deadlineMs = -1;
    qint64 m_replyMaxBytes = -1;
};
