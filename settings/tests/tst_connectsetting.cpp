/*
 * Drives the connection settings dialog against a live model and simulated units, and checks what
 * is stored after it closes. Before a case runs, a language, a model and an acknowledger are built
 * and a default connection setting is stored, so cases do not see one another's settings. Cases
 * that open the dialog modally hand their clicks and typing to Run as a function, which works
 * inside the dialog's event loop and has to bring about its closing. The outcome is then read from
 * the dialog's result, the message boxes the watcher collected and the setting the model gives
 * back.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>

#include "CLanguage.h"
#include "CModel.h"
#include "CVCConnectSetting.h"
#include "MessageTables.h"
#include "ModalWatcher.h"
#include "SettingsTestRig.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "ui_ConnectSettingDialog.h"

namespace {

// Builds one entry for the simulator's device list. The serial number is copied without its end
// mark and cut at the field's size, so a shorter one such as "V8001234" is ended by the zeros the
// record is filled with first.
tVR8_DeviceData Device(uint32_t type, const char* port, const char* serial)
{
    tVR8_DeviceData device;
    std::memset(&device, 0, sizeof device);
    device.ConnectionType = type;
    std::strncpy(device.Port, port, sizeof device.Port);
    std::memcpy(device.SerialNumber, serial, std::min(std::strlen(serial), sizeof device.SerialNumber));
    return device;
}

} // namespace


class TestConnectSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void ipAddressIsChecked_data();
    void ipAddressIsChecked();
    void usbNeedsADeviceFileName();
    void usbFieldTakesLettersAndDigitsOnly();
    void unitFromTheListIsStored_data();
    void unitFromTheListIsStored();
    void connectButtonFollowsModeAndConnection();
    void cancelStoresNothing();

private:
    // Runs the dialog; `act` works on it while it is open and closes it.
    int Run(const std::function<void(CVCConnectSetting&)>& act, bool displayError = true);

    // These objects are made in init and deleted in cleanup, so none outlives its case. The model
    // gets the address of m_arguments, which as a member of the test outlives it.
    CLanguage* m_language = nullptr;
    QStringList m_arguments;
    CModel* m_model = nullptr;
    Acknowledger* m_ack = nullptr;
};

// Qt derives its default settings and data locations from the application and organization names,
// so they are set before init makes the first model.
void TestConnectSetting::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
}

// The simulator is reset before the model exists, and the acknowledger is connected after
// Initialize, so it answers messages from then on. Nothing here empties the store; writing the
// default setting at the end is what separates the cases.
void TestConnectSetting::init()
{
    VR8Sim_Reset();
    m_language = new CLanguage();
    m_model = new CModel(m_language, &m_arguments);
    QCOMPARE(m_model->Initialize(), 0);
    m_ack = new Acknowledger(m_model);
    m_model->UpdateAppStatus(CModel::APP_STATUS_CONNECT);
    // Every case starts from the setting of a new installation.
    QCOMPARE(m_model->SetConnectSetting(tConnectSetting()), 0);
}

// The unit is disconnected while the model still exists. The acknowledger holds a pointer to the
// model and the model was given the language, so they are deleted in the reverse order of their
// making.
void TestConnectSetting::cleanup()
{
    m_model->DisconnectVR8();
    delete m_ack;
    delete m_model;
    delete m_language;
}

// The zero timer fires once exec has started the dialog's event loop, so `act` finds the dialog
// open. exec blocks until the dialog closes, which keeps `act` and the dialog alive for the
// captured references. Returns exec's result: 1 after an accepted Connect, 0 after a cancel.
int TestConnectSetting::Run(const std::function<void(CVCConnectSetting&)>& act, bool displayError)
{
    CVCConnectSetting dialog(m_model, nullptr, displayError);
    QTimer::singleShot(0, &dialog, [&] { act(dialog); });
    return dialog.exec();
}

// The refused rows have four parts as well: one is 256, the first value past the limit of 255, the
// other is left empty.
void TestConnectSetting::ipAddressIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("last part too large") << "192.168.1.256" << false;
    QTest::newRow("empty part") << "192.168..1" << false;
    QTest::newRow("plain address") << "10.0.0.1" << true;
    QTest::newRow("every part at its limit") << "255.255.255.255" << true;
}

void TestConnectSetting::ipAddressIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    ModalWatcher watcher;
    const int result = Run([&](CVCConnectSetting& dialog) {
        Ui_ConnectSettingDialog* ui = dialog.GetForm();
        ui->radioSpecifyDevice->setChecked(true);
        ui->radioEthernet->setChecked(true);
        ui->editIPAddress->setText(typed);
        ui->pushConnect->click();
        // A refused address leaves the dialog open, so it is closed here to let exec return 0; an
        // accepted one has already closed it.
        if (dialog.isVisible())
            dialog.reject();
    });
    const tConnectSetting stored = m_model->GetConnectSetting(nullptr);
    if (accepted) {
        QCOMPARE(result, 1);
        QVERIFY(watcher.boxes.isEmpty());
        QCOMPARE(stored.ConnectKind, 1);
        QCOMPARE(stored.AddressKind, 1);
        QCOMPARE(stored.SelectKind, 1);
        QCOMPARE(QString(stored.IPAddress).remove(QLatin1Char(' ')), typed);
        QCOMPARE(stored.NetworkName, QString());
    } else {
        QCOMPARE(result, 0);
        QCOMPARE(watcher.boxes, QStringList { QStringLiteral("IP Address is 0 - 255") });
        // Still the 0 that init stored; an accepted address would have made it 1.
        QCOMPARE(stored.SelectKind, 0);
    }
}

// One dialog takes both attempts: Connect with an empty field shows the message and stays open,
// then the typed name is accepted and closes it. The watcher must hold a single box, so the second
// attempt brings none.
void TestConnectSetting::usbNeedsADeviceFileName()
{
    ModalWatcher watcher;
    const int result = Run([&](CVCConnectSetting& dialog) {
        Ui_ConnectSettingDialog* ui = dialog.GetForm();
        ui->radioSpecifyDevice->setChecked(true);
        ui->editUSB->clear();
        ui->pushConnect->click();
        QVERIFY(dialog.isVisible());
        // The simulated unit's device name, typed as the README gives it.
        QTest::keyClicks(ui->editUSB, QStringLiteral("vr8sim0"));
        QCOMPARE(ui->editUSB->text(), QStringLiteral("vr8sim0"));
        ui->pushConnect->click();
    });
    QCOMPARE(result, 1);
    QCOMPARE(watcher.boxes, QStringList { QStringLiteral("Please enter Device File Name.") });
    const tConnectSetting stored = m_model->GetConnectSetting(nullptr);
    QCOMPARE(stored.ConnectKind, 0);
    QCOMPARE(stored.UsbDevice, QStringLiteral("vr8sim0"));
    // The name reaches the simulated unit.
    QCOMPARE(m_model->ConnectVR8(false), 0);
    QVERIFY(m_model->GetVR8ConnectStatus());
}

void TestConnectSetting::usbFieldTakesLettersAndDigitsOnly()
{
    CVCConnectSetting dialog(m_model, nullptr, true);
    QLineEdit* edit = dialog.GetForm()->editUSB;
    // A disabled field ignores key presses, and this one is disabled while a unit is to be picked
    // from the list.
    edit->setEnabled(true);
    QTest::keyClicks(edit, QStringLiteral("ab-c/1_2"));
    QCOMPARE(edit->text(), QStringLiteral("abc12"));
    edit->clear();
    QTest::keyClicks(edit, QString(40, QLatin1Char('x')));
    // Of the 40 letters typed, the field keeps 32.
    QCOMPARE(edit->text().size(), 32);
}

// The two numberings run opposite ways: device type 0 is stored as connection kind 1, type 1 as
// kind 0.
void TestConnectSetting::unitFromTheListIsStored_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("kind");
    QTest::newRow("ethernet unit") << uint(0) << "192.168.0.10" << 1;
    QTest::newRow("usb unit") << uint(1) << "vr8-sim7" << 0;
}

void TestConnectSetting::unitFromTheListIsStored()
{
    QFETCH(uint, type);
    QFETCH(QString, port);
    QFETCH(int, kind);
    tConnectSetting before = m_model->GetConnectSetting(nullptr);
    // Both addresses are filled beforehand, so the checks at the end can tell that taking a unit
    // over replaces the one for its own connection and leaves the other as it was.
    before.UsbDevice = QStringLiteral("keptusb");
    before.IPAddress = QStringLiteral("10.1.1.1");
    QCOMPARE(m_model->SetConnectSetting(before), 0);

    // The temporary Latin-1 text lives until the end of this statement, long enough for Device to
    // copy it.
    const tVR8_DeviceData device = Device(type, port.toLatin1().constData(), "V8001234");
    VR8Sim_SetDevices(&device, 1);
    QString shownPort;
    const int result = Run([&](CVCConnectSetting& dialog) {
        Ui_ConnectSettingDialog* ui = dialog.GetForm();
        QCOMPARE(ui->treeDeviceList->topLevelItemCount(), 1);
        shownPort = ui->treeDeviceList->topLevelItem(0)->text(2);
        // No row was clicked: a list with a unit in it is enough for Connect to be enabled.
        QVERIFY(ui->pushConnect->isEnabled());
        ui->pushConnect->click();
    });
    QCOMPARE(result, 1);
    QCOMPARE(shownPort, port);
    const tConnectSetting stored = m_model->GetConnectSetting(nullptr);
    QCOMPARE(stored.SelectKind, 0);
    QCOMPARE(stored.SerialNumber, QStringLiteral("V8001234"));
    QCOMPARE(stored.ConnectKind, kind);
    if (kind == 1) {
        QCOMPARE(stored.IPAddress, port);
        QCOMPARE(stored.IPAddress.size(), port.size());
        QCOMPARE(stored.AddressKind, 1);
        QCOMPARE(stored.UsbDevice, QStringLiteral("keptusb"));
    } else {
        QCOMPARE(stored.UsbDevice, port);
        QCOMPARE(stored.IPAddress, QStringLiteral("10.1.1.1"));
    }
}

// The first half runs without a unit, where the button depends on the mode: off for the empty
// list, on for a specified device. The second half runs with a unit connected, where it stays off
// in both modes.
void TestConnectSetting::connectButtonFollowsModeAndConnection()
{
    VR8Sim_SetDevices(nullptr, 0);
    Run([&](CVCConnectSetting& dialog) {
        Ui_ConnectSettingDialog* ui = dialog.GetForm();
        QVERIFY(!ui->pushConnect->isEnabled());
        ui->radioSpecifyDevice->setChecked(true);
        QVERIFY(ui->pushConnect->isEnabled());
        QVERIFY(ui->editUSB->isEnabled());
        QVERIFY(!ui->treeDeviceList->isEnabled());
        ui->radioSelectDevice->setChecked(true);
        QVERIFY(!ui->pushConnect->isEnabled());
        QVERIFY(!ui->editUSB->isEnabled());
        dialog.reject();
    }, false);

    // Undoes the empty device list, so that the unit set up below can be connected before the
    // dialog opens.
    VR8Sim_Reset();
    tConnectSetting unit;
    unit.UsbDevice = QStringLiteral("vr8sim0");
    unit.SerialNumber = QStringLiteral("V8000001");
    QCOMPARE(m_model->SetConnectSetting(unit), 0);
    QCOMPARE(m_model->ConnectVR8(true), 0);
    Run([&](CVCConnectSetting& dialog) {
        Ui_ConnectSettingDialog* ui = dialog.GetForm();
        QVERIFY(!ui->pushConnect->isEnabled());
        ui->radioSpecifyDevice->setChecked(true);
        QVERIFY(!ui->pushConnect->isEnabled());
        dialog.reject();
    });
}

// Changes mode, connection kind and address in the open dialog, then cancels. Comparing with the
// setting read beforehand shows that edits reach the store through Connect alone.
void TestConnectSetting::cancelStoresNothing()
{
    const tConnectSetting before = m_model->GetConnectSetting(nullptr);
    const int result = Run([&](CVCConnectSetting& dialog) {
        Ui_ConnectSettingDialog* ui = dialog.GetForm();
        ui->radioSpecifyDevice->setChecked(true);
        ui->radioEthernet->setChecked(true);
        ui->editIPAddress->setText(QStringLiteral("10.0.0.9"));
        ui->pushCancel->click();
    });
    QCOMPARE(result, 0);
    const tConnectSetting after = m_model->GetConnectSetting(nullptr);
    QCOMPARE(after.SelectKind, before.SelectKind);
    QCOMPARE(after.ConnectKind, before.ConnectKind);
    QCOMPARE(after.IPAddress, before.IPAddress);
}

QTEST_MAIN(TestConnectSetting)
#include "tst_connectsetting.moc"
