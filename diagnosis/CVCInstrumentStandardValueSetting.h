#pragma once

// The standard-value dialog of the instrument diagnosis: takes the 14 tiles'
// standard values from a tile measurement or a standard-value file, exports
// them to such a file, and stores them with their origin on OK.

#include "CVCDialog.h"
#include "DiagnoseRecords.h"
#include "ResultCodes.h"

class CModel;
class CVCInstrumentTileMeasurement;
class Ui_InstrumentStandardValueSettingDialog;

class CVCInstrumentStandardValueSetting : public CVCDialog
{
    Q_OBJECT

public:
    enum : FuncRetCode {
        ErrorStandardFile = 5001, // the file could not be read, was rejected or not written
        ErrorStandardValue = 5002 // a value cell that is not a number
    };

    CVCInstrumentStandardValueSetting(CModel* model, QWidget* parent);
    ~CVCInstrumentStandardValueSetting() override;

    void SetComponents();
    void SetComponentsDialogButton();
    void DisplayTableStandardHeader();
    void DisplayTableStandardValue();
    FuncRetCode CheckInputData();
    void UpdateStandardData();
    FuncRetCode ExportStandardFile();
    void ImportStandardFile();
    // Reads the file at path; a file that cannot be read or is rejected gives
    // message 36 and changes nothing.
    FuncRetCode ImportStandardData(const QString& path);
    // Writes the current values to path (atomically); a failure gives message 2.
    FuncRetCode ExportStandardData(const QString& path);
    void DisplayMeasurementInfo();
    void GetStandardData(tInstrumentStandardData** out);
    void GetTileMeasurementData();
    void UpdateAppStatus(int status);
    const tInstrumentStandardInfo& StandardInfo() const { return m_info; }
    CVCInstrumentTileMeasurement* TileMeasurementDialog() const { return m_tileDialog; }

public slots:
    int exec() override;
    void pushOKClicked();
    void pushExportClicked();
    void pushImportClicked();
    void pushMeasurementClicked();

private:
    Ui_InstrumentStandardValueSettingDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    CVCInstrumentTileMeasurement* m_tileDialog = nullptr;
    tInstrumentStandardData m_records[DIAGNOSE_TILE_COUNT];
    tInstrumentStandardInfo m_info;
};
