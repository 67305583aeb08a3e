#pragma once
// "Save Measurement data": where a density-balance file goes (one of up to
// five folders, or one of up to five registered printers), its name from the
// PrintID and an additional name, and the density output settings.  Settings
// mode edits the lists and options only; save mode also has the model write
// the file and, for a printer, uploads it and removes the file afterwards.
// The caller stores the settings the dialog hands back.

#include <QList>
#include <QString>
#include <QStringList>

#include "CVCDialog.h"
#include "SettingRecords.h"

class CModel;
class CMeasureDataPrinterSave;
class CVCPrinterAdd;
class Ui_MeasureDataSaveDialog;

class CVCMeasureDataSave : public CVCDialog
{
    Q_OBJECT

public:
    // Result codes of the input checks.
    enum : int { ErrorNoLocation = 6001, ErrorNoPrintID = 6002, ErrorPrintIDCharacter = 6003 };

    CVCMeasureDataSave(CModel* model, QWidget* parent);
    ~CVCMeasureDataSave() override;

    Ui_MeasureDataSaveDialog* GetForm() const { return m_ui; }
    CVCPrinterAdd* GetPrinterAdd() const { return m_printerAdd; }

    // Settings mode.
    void Initialize();
    // Save mode: the measurement's date text, its instrument type (0 VR-8,
    // 1 VR-6, 2 VR-3, 3 VR-3 WL), the template's adjustment type and
    // template type, and the window's instrument number (0 VR-8).
    void Initialize(const QString& date, unsigned instrumentType, int adjustmentType, int templateType,
                    int instrumentNo);
    void SetTextPrintID(const QString& text);
    void SetTextAddFileName(const QString& text);
    // The address a printer's QR code gives ("a.b.c.d" or "a.b.c.d:port"):
    // shows the printer view with the printer at that address selected, or
    // none when no listed printer is there.  Empty: forgets the address.
    void SetPrinterIPAddress(const QString& address);
    // Shows the printer view with the printer of that name, address and
    // port selected (a printer just registered elsewhere); nothing when no
    // listed printer is that one.
    void SelectPrinter(const tPrinterSetting& printer);
    tAdjustDensitySaveSetting* GetAdjustDensitySettingData(tAdjustDensitySaveSetting* out);
    // The file being saved or uploaded (empty before a Save).
    QString GetFilePath() const { return m_filePath; }
    bool IsUploading() const { return m_uploading; }
    // Upload limits handed to each uploader (defaults: the uploader's).
    void SetUploadLimits(int transferTimeoutMs, int deadlineMs, qint64 replyMaxBytes);
    static void DeleteMeasurementFile(const QString& path);

public slots:
    void done(int r) override;
    void pushAddClicked();
    void pushDeleteClicked();
    void pushSaveClicked();
    void pushOkClicked();
    void editPrintIDEditingFinished();
    void editAddFileNameEditingFinished();
    void measureDataSaveFinished(int replyCode, int responseCode, const QString& errorMessage);
    void setFolderInfo(bool isShow);
    void setPrinterInfo(bool isShow);
    void setPrinterInfo();
    void addFolderInfo();
    void addPrinterInfo();
    void deleteFolderInfo();
    void deletePrinterInfo();

protected:
    // Asks for a folder to add (a folder chooser); empty when none was chosen.
    virtual QString ChooseFolder(const QString& start);

private:
    void LoadSetting();
    void BuildFolderList();
    void BuildPrinterList();
    void ShowFolderView();
    void ShowPrinterView();
    void SwitchView(int kind, bool mayAddPrinter);
    void SelectRowOfIndex(int index);
    void UpdateButtons();
    int CurrentListIndex() const;
    void SetSaveFileName();
    int CheckInputData();
    QString BuildFilePath(const QString& folder) const;
    bool IsFileSave(const QString& path);
    void SaveInputData();
    void ShowStoredKind();
    void EndUpload(bool removeFile);
    void Warn(const QString& text);

    Ui_MeasureDataSaveDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    tAdjustDensitySaveSetting m_setting;
    QList<tPrinterSetting> m_printers;
    // The printer of the running upload (without its password), and whether
    // it took the password readable.
    tPrinterSetting m_uploadPrinter;
    bool m_uploadSentInClear = false;
    QStringList m_folders;
    QString m_date;
    unsigned m_instrumentType = 0;
    CVCPrinterAdd* m_printerAdd = nullptr;
    int m_selectFolder = 0;
    int m_selectPrinter = 0;
    QString m_targetFolder;
    QString m_filePath;
    bool m_uploading = false;
    int m_templateType = 0;
    bool m_vrdSuffix = false;
    QString m_pendingIPAddress;
    int m_shownKind = -1; // 0 folder view, 1 printer view, -1 none yet
    int m_transferTimeoutMs = -1;
    int m_deadlineMs = -1;
    qint64 m_replyMaxBytes = -1;
};
