#pragma once

// The tolerance dialog of the instrument diagnosis: switches the five
// difference items and edits their tolerance for each of the 14 tiles.

#include "CVCDialog.h"
#include "DiagnoseRecords.h"
#include "ResultCodes.h"

class CModel;
class Ui_InstrumentToleranceSettingDialog;

class CVCInstrumentToleranceSetting : public CVCDialog
{
    Q_OBJECT

public:
    enum : FuncRetCode {
        ErrorToleranceValue = 5002, // a tolerance that is not a number above 0
        ErrorNoItem = 5003          // no item switched on
    };

    CVCInstrumentToleranceSetting(CModel* model, QWidget* parent);
    ~CVCInstrumentToleranceSetting() override;

    void SetComponents();
    void SetComponentsDialogButton();
    void DisplayTableToleranceHeader();
    void DisplayTableToleranceValue();
    FuncRetCode CheckInputData();
    void UpdateToleranceData();

public slots:
    int exec() override;
    void pushOKClicked();
    void pushSetDefaultValueClicked();

private:
    Ui_InstrumentToleranceSettingDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    tToleranceSetting m_records[DIAGNOSE_FORMULA_COUNT];
};
