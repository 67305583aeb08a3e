/*
 * Lets the user choose the VR-8 to connect to, either from the list of devices found or by typing
 * a USB device name or an IP address. exec() first loads the device list and then shows the stored
 * setting, since the state of the connect button depends on both. Pressing connect checks the
 * input, stores it through the model, emits connectVR8 and closes the dialog with result 1. The
 * rows of the tree and the entries of m_devices are kept in the same order, and the saved device
 * is found by its row number.
 */
#include "CVCConnectSetting.h"

#include "ui_ConnectSettingDialog.h"

#include "CModel.h"
#include "SettingRecords.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QRegularExpressionValidator>

namespace {

constexpr int kUsbLength = 32;
constexpr int kNetworkNameLength = 16;

// A fixed-size text field of the instrument layer, without its NUL padding.
QString FieldText(const char* field, int size)
{
    // The size is passed along because a completely filled field has no closing NUL to stop at.
    return QString::fromLocal8Bit(QByteArray(field, size)).remove(QChar(0));
}

} // namespace

CVCConnectSetting::CVCConnectSetting(CModel* model, QWidget* parent, bool displayError)
    : CVCDialog(parent, Qt::Dialog)
    , m_ui(new Ui_ConnectSettingDialog)
    , m_model(model)
    , m_displayError(displayError)
{
    m_ui->setupUi(this);
    SetComponents();
}

CVCConnectSetting::~CVCConnectSetting()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete m_ui;
}

QString CVCConnectSetting::GetConnectState(ConnectState state)
{
    return state == ConnectEthernet ? QStringLiteral("Ethernet") : QStringLiteral("USB");
}

// Only the exact text Ethernet counts as such; anything else, an empty string included, becomes
// USB.
CVCConnectSetting::ConnectState CVCConnectSetting::GetConnectState(const QString& text)
{
    return text == QLatin1String("Ethernet") ? ConnectEthernet : ConnectUSB;
}

void CVCConnectSetting::SetComponents()
{
    m_ui->labelUSB->setText(tr("Device File Name"));

    m_ui->editUSB->setMaxLength(kUsbLength);
    // The pattern asks for the full length, but a shorter text counts as unfinished input, which a
    // QLineEdit lets the user type. It therefore blocks wrong characters and not short names.
    m_ui->editUSB->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{%1}").arg(kUsbLength)), m_ui->editUSB));
    m_ui->editNetworkName->setMaxLength(kNetworkNameLength);
    m_ui->editNetworkName->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9-.]{%1}").arg(kNetworkNameLength)), m_ui->editNetworkName));
    m_ui->editIPAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9 ]{3}\\.[0-9 ]{3}\\.[0-9 ]{3}\\.[0-9 ]{3}")), m_ui->editIPAddress));
    // A 0 in the mask is an optional digit, so a part of the address may be short or empty;
    // CheckData has to catch the empty ones.
    m_ui->editIPAddress->setInputMask(QStringLiteral("000.000.000.000"));

    connect(m_ui->radioSelectDevice, &QRadioButton::toggled, m_ui->treeDeviceList, &QWidget::setEnabled);
    connect(m_ui->radioSpecifyDevice, &QRadioButton::toggled, m_ui->radioUSB, &QWidget::setEnabled);
    connect(m_ui->radioSpecifyDevice, &QRadioButton::toggled, m_ui->radioEthernet, &QWidget::setEnabled);
    connect(m_ui->radioSpecifyDevice, &QRadioButton::toggled, this, &CVCConnectSetting::setSpecifyDeviceEnabled);
    connect(m_ui->radioUSB, &QRadioButton::toggled, m_ui->labelUSB, &QWidget::setEnabled);
    connect(m_ui->radioUSB, &QRadioButton::toggled, m_ui->editUSB, &QWidget::setEnabled);
    connect(m_ui->radioEthernet, &QRadioButton::toggled, m_ui->radioIPAddress, &QWidget::setEnabled);
    connect(m_ui->radioEthernet, &QRadioButton::toggled, m_ui->editIPAddress, &QWidget::setEnabled);
    // textChanged also fires when code changes the text, so filling the fields in DisplayData can
    // move the radio buttons as well.
    connect(m_ui->editNetworkName, &QLineEdit::textChanged, this, &CVCConnectSetting::onTextChanged);
    connect(m_ui->editIPAddress, &QLineEdit::textChanged, this, &CVCConnectSetting::onCurrentTextChanged);
    connect(m_ui->pushConnect, &QPushButton::clicked, this, &CVCConnectSetting::pushConnectClicked);
    connect(this, &CVCConnectSetting::setEnabledPushConnect, m_ui->pushConnect, &QWidget::setEnabled);

    SetComponentsDialogButton();
}

void CVCConnectSetting::SetComponentsDialogButton()
{
    auto* box = new QDialogButtonBox;
    box->addButton(m_ui->pushConnect, QDialogButtonBox::AcceptRole);
    box->addButton(m_ui->pushCancel, QDialogButtonBox::RejectRole);
    m_ui->hLayoutFooter->addWidget(box);
}

// The result of UpdateDevice is not needed: after a failure m_devices is empty, and DisplayData
// sets the connect button from that.
int CVCConnectSetting::exec()
{
    UpdateDevice();
    DisplayData();
    return CVCDialog::exec();
}

bool CVCConnectSetting::UpdateDevice()
{
    m_devices.clear();
    QList<tVR8_DeviceData> list;
    // m_devices is already empty here, but the tree keeps its rows; the range check in SaveData
    // refuses a row without an entry.
    if (FuncFailed(m_model->GetDeviceList(list, m_displayError)))
        return false;
    m_devices = list;
    m_ui->treeDeviceList->clear();
    for (const tVR8_DeviceData& device : m_devices) {
        auto* item = new QTreeWidgetItem(m_ui->treeDeviceList);
        item->setText(0, QString::fromLocal8Bit(QByteArray(device.SerialNumber, int(sizeof device.SerialNumber))));
        item->setText(1, device.ConnectionType != 0 ? QStringLiteral("USB") : QStringLiteral("Ethernet"));
        item->setText(2, FieldText(device.Port, int(sizeof device.Port)));
    }
    if (!m_devices.isEmpty())
        m_ui->treeDeviceList->setCurrentItem(m_ui->treeDeviceList->topLevelItem(0));
    return true;
}

void CVCConnectSetting::DisplayData()
{
    const tConnectSetting setting = m_model->GetConnectSetting(nullptr);
    if (setting.ConnectKind != 0)
        m_ui->radioEthernet->setChecked(true);
    m_ui->editUSB->setText(setting.UsbDevice);
    m_ui->radioIPAddress->setChecked(true);
    m_ui->editNetworkName->clear();
    m_ui->editIPAddress->setText(setting.IPAddress);
    // With devices found, connecting is possible unless a connection exists. With none found and
    // selection from the list stored, there is nothing to connect to. The remaining case, a typed
    // device, is settled by the last call below.
    if (!m_devices.isEmpty())
        emit setEnabledPushConnect(!m_model->GetVR8ConnectStatus());
    else if (setting.SelectKind == 0)
        emit setEnabledPushConnect(false);
    if (setting.SelectKind == 1)
        m_ui->radioSpecifyDevice->setChecked(true);
    // Called directly because toggled does not fire when the radio button already had the right
    // state.
    setSpecifyDeviceEnabled(setting.SelectKind == 1);
}

void CVCConnectSetting::onTextChanged()
{
    m_ui->radioNetwork->setChecked(true);
}

void CVCConnectSetting::onCurrentTextChanged()
{
    m_ui->radioIPAddress->setChecked(true);
}

// Switching to the list while it has devices leaves the connect button as it is; only an empty
// list disables it.
void CVCConnectSetting::setSpecifyDeviceEnabled(bool enable)
{
    if (enable)
        emit setEnabledPushConnect(!m_model->GetVR8ConnectStatus());
    else if (m_devices.isEmpty())
        emit setEnabledPushConnect(false);
    if (m_ui->radioUSB->isChecked()) {
        m_ui->labelUSB->setEnabled(enable);
        m_ui->editUSB->setEnabled(enable);
    }
    if (m_ui->radioEthernet->isChecked()) {
        m_ui->radioIPAddress->setEnabled(enable);
        m_ui->editIPAddress->setEnabled(enable);
    }
}

void CVCConnectSetting::Warning(const QString& text)
{
    QMessageBox::warning(this, QString(), text, QMessageBox::Ok);
}

bool CVCConnectSetting::CheckData()
{
    // A device from the list has no typed data to check.
    if (m_ui->radioSelectDevice->isChecked())
        return true;
    if (m_ui->radioUSB->isChecked() && m_ui->editUSB->text().isEmpty()) {
        Warning(tr("Please enter Device File Name."));
        return false;
    }
    if (!m_ui->radioEthernet->isChecked())
        return true;
    QString text = m_ui->editIPAddress->text();
    text.remove(QLatin1Char(' '));
    for (const QString& part : text.split(QLatin1Char('.'))) {
        bool ok = false;
        const int value = part.toInt(&ok, 10);
        if (!ok || value < 0 || value > 255) {
            Warning(tr("IP Address is 0 - 255"));
            return false;
        }
    }
    return true;
}

bool CVCConnectSetting::SaveData()
{
    // Starts from the stored setting, so fields that the chosen branch does not touch keep their
    // values.
    tConnectSetting setting = m_model->GetConnectSetting(nullptr);
    setting.SelectKind = m_ui->radioSelectDevice->isChecked() ? 0 : 1;
    if (setting.SelectKind == 0) {
        const int row = m_ui->treeDeviceList->indexOfTopLevelItem(m_ui->treeDeviceList->currentItem());
        // The row is -1 when nothing is selected in the tree.
        if (row < 0 || row >= m_devices.size())
            return false;
        const tVR8_DeviceData& device = m_devices[row];
        setting.SerialNumber = QString::fromLocal8Bit(QByteArray(device.SerialNumber, int(sizeof device.SerialNumber)));
        const QString port = FieldText(device.Port, int(sizeof device.Port));
        // The two codings run opposite ways: ConnectionType 0 is Ethernet, while ConnectKind 1 is.
        // Port holds the IP address or the USB device name accordingly.
        if (device.ConnectionType == 0) {
            setting.ConnectKind = 1;
            setting.AddressKind = 1;
            setting.IPAddress = port;
        } else {
            setting.ConnectKind = 0;
            setting.UsbDevice = port;
        }
    } else {
        setting.ConnectKind = m_ui->radioUSB->isChecked() ? 0 : 1;
        setting.UsbDevice = m_ui->editUSB->text();
        setting.AddressKind = m_ui->radioNetwork->isChecked() ? 0 : 1;
        setting.NetworkName = m_ui->editNetworkName->text();
        setting.IPAddress = m_ui->editIPAddress->text();
    }
    return FuncSucceeded(m_model->SetConnectSetting(setting));
}

// The setting must be stored before connectVR8 goes out, so that a receiver reads the new one from
// the model. If the check or the saving fails, the dialog stays open and no connection is
// requested.
void CVCConnectSetting::pushConnectClicked()
{
    if (!CheckData())
        return;
    if (!SaveData())
        return;
    emit connectVR8();
    done(1);
}
