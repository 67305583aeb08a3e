#pragma once

// The settings dialog: measurement options and automatic export (page 0),
// new-chart defaults, ink channels, language, data group, data-list columns
// and start-up connection (page 1).  It edits a copy of the stored settings
// and hands it to the model at OK.

#include "CVCDialog.h"

#include "ResultCodes.h"
#include "SettingRecords.h"

#include <QStringList>

class CModel;
class QLabel;
class QTreeWidgetItem;
class Ui_SettingDialog;

class CVCSetting : public CVCDialog
{
    Q_OBJECT

public:
    enum : FuncRetCode {
        ErrorLanguage = 601,     // the language code was refused
        ErrorNoCondition = 605,  // the export has no measuring condition (message 59)
        ErrorExportPath = 606,   // the export folder is no full path
        ErrorFileNameLength = 607 // the export's file names would be too long
    };

    CVCSetting(CModel* model, int page, QWidget* parent);
    ~CVCSetting() override;

    Ui_SettingDialog* GetForm() const { return m_ui; }

    // The first file of `folder` whose name ends in `extension` (any letter
    // case) and begins with `name` (exact case); empty when there is none.
    // The folder is listed once, and the listing stops at the first match.
    static QString FindExportFile(const QString& folder, const QString& name, const QString& extension);

public slots:
    int exec() override;
    void done(int r) override;
    void itemColllapsedAndExpanded();
    void treeMeasureConditionItemChanged(QTreeWidgetItem* item);
    void treeMeasureConditionCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void pushSavePathClicked();
    void spinColor5EditingFinished();
    void spinColor6EditingFinished();
    void spinColor7EditingFinished();
    void spinColor8EditingFinished();
    void pushDefaultClicked();
    void pushChangeClicked();

private:
    void SetComponents(int page);
    void SetComponentsAutoSave();
    void SetComponentsChannel();
    void SetComponentsLanguage();
    void SetComponentsDialogButton();
    void SetComponentsScrollArea();
    void DisplayData();
    void DisplayDataChannel(const QList<tSetting::Channel>& channels);
    void DisplayDataChannelColor(QLabel* label, float L, float a, float b);
    void DisplayEditedChannelColor(int channel);
    bool CheckData();
    // True when a file of the next automatic export under the entered name
    // would be named too long; illuminant names the user illuminant whose
    // name makes it so, when that is the cause.
    bool IsExportFileNameTooLong(QString* illuminant = nullptr);
    FuncRetCode SaveData();
    void CreateSetting(tSetting& setting);
    void Warning(const QString& text);

    Ui_SettingDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    int m_languageRow = -1;
    QStringList m_environments;
    tSetting m_setting;
};
