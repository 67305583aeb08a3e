#pragma once

// The VR-8's own network setting (name, automatic or fixed address): read
// from the connected instrument when the dialog opens, written back on OK
// only when a field changed.

#include "CVCDialog.h"

class CModel;
class Ui_NetworkSettingDialog;

class CVCNetworkSetting : public CVCDialog
{
    Q_OBJECT

public:
    CVCNetworkSetting(CModel* model, QWidget* parent);
    ~CVCNetworkSetting() override;

    Ui_NetworkSettingDialog* GetForm() const { return m_ui; }

public slots:
    int exec() override;
    void pushOKClicked();

private:
    void SetComponents();
    void SetComponentsDialogButton();
    bool DisplayData();
    bool CheckData();
    bool SaveData(bool& changed);

    Ui_NetworkSettingDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
};
