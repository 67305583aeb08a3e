#pragma once

// The VR-8 connection dialog: a unit from the list the instrument layer finds,
// or a device given by hand (USB device file name or IP address).  It only
// stores the choice through the model; the caller connects afterwards.

#include "CVCDialog.h"

#include "VR8SDK.h"

#include <QList>

class CModel;
class Ui_ConnectSettingDialog;

class CVCConnectSetting : public CVCDialog
{
    Q_OBJECT

public:
    enum ConnectState {
        ConnectUSB = 0,
        ConnectEthernet = 1
    };

    CVCConnectSetting(CModel* model, QWidget* parent, bool displayError);
    ~CVCConnectSetting() override;

    static QString GetConnectState(ConnectState state);
    static ConnectState GetConnectState(const QString& text);

    Ui_ConnectSettingDialog* GetForm() const { return m_ui; }

public slots:
    int exec() override;
    void onTextChanged();
    void onCurrentTextChanged();
    void pushConnectClicked();
    void setSpecifyDeviceEnabled(bool enable);

signals:
    void connectVR8();
    void setEnabledPushConnect(bool enable);

private:
    void SetComponents();
    void SetComponentsDialogButton();
    bool UpdateDevice();
    void DisplayData();
    bool CheckData();
    bool SaveData();
    void Warning(const QString& text);

    Ui_ConnectSettingDialog* m_ui = nullptr;
    CModel* m_model = nullptr;
    bool m_displayError = true;
    QList<tVR8_DeviceData> m_devices;
};
