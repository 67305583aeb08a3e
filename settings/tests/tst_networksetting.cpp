// The VR-8 network dialog on the simulated VR-8.
#include <QtTest>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstring>

#include "CVCNetworkSetting.h"
#include "ModalWatcher.h"
#include "SettingsTestRig.h"
#include "VR8SDKSimulator.h"
#include "ui_NetworkSettingDialog.h"

namespace {

// The record is zeroed before the read, so whatever the read does not fill in is zero and not
// stack garbage. A read that failed would thus give an empty name, which the check for 'V' in
// instrumentFailures would notice.
tVR8_NetworkSetting InstrumentRecord()
{
    tVR8_NetworkSetting record;
    std::memset(&record, 0, sizeof record);
    VR8_GetNetworkSetting(&record);
    return record;
}

} // namespace

class TestNetworkSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shownAsTheInstrumentHoldsIt();
    void okWithoutChangeWritesNothing();
    void changesAreWrittenOnce_data();
    void changesAreWrittenOnce();
    void names_data();
    void names();
    void nameFieldTakesSixteenAllowedCharacters();
    void instrumentFailures_data();
    void instrumentFailures();
    void cancelWritesNothing();

private:
    // Opens the dialog modally, calls act on it from inside its event loop and returns the result
    // of exec(). If the dialog is not visible by then, act is not called; shown, when given,
    // receives that visibility.
    int Run(const std::function<void(CVCNetworkSetting&, Ui_NetworkSettingDialog*)>& act, bool* shown = nullptr);

    SettingsTestRig m_rig;
    CModel* m_model = nullptr;
};

void TestNetworkSetting::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    SetTranslate();
    SetTranslateError();
}

void TestNetworkSetting::init()
{
    VR8Sim_Reset();
    m_rig.Start();
    m_model = m_rig.model.get();
    tConnectSetting setting;
    setting.UsbDevice = QStringLiteral("vr8sim0");
    QCOMPARE(m_model->SetConnectSetting(setting), 0);
    QCOMPARE(m_model->ConnectVR8(false), 0);
    // The instrument holds a fixed address it does not use yet.
    tVR8_NetworkSetting record = InstrumentRecord();
    const uint8_t address[4] = { 192, 168, 0, 5 };
    const uint8_t mask[4] = { 255, 255, 255, 0 };
    std::memcpy(record.IPAddress, address, 4);
    std::memcpy(record.SubnetMask, mask, 4);
    QCOMPARE(VR8_SetNetworkSetting(&record), 0);
    m_model->UpdateAppStatus(CModel::APP_STATUS_NETWORK);
    // The write of the fixed address above is logged too. Clearing the log here lets the tests
    // count only the writes the dialog makes.
    VR8Sim_ClearCallLog();
}

void TestNetworkSetting::cleanup()
{
    m_model->DisconnectVR8();
    m_rig.Stop();
}

int TestNetworkSetting::Run(const std::function<void(CVCNetworkSetting&, Ui_NetworkSettingDialog*)>& act,
                            bool* shown)
{
    CVCNetworkSetting dialog(m_model, nullptr);
    bool visible = false;
    // exec() blocks, so act has to be queued beforehand and runs once the event loop turns. With
    // the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&] {
        visible = dialog.isVisible();
        if (!visible)
            return;
        act(dialog, dialog.GetForm());
        // An act that leaves the dialog open, as after a refused OK, would keep exec() from
        // returning. Rejecting here makes Run return 0 in that case.
        if (dialog.isVisible())
            dialog.reject();
    });
    const int result = dialog.exec();
    // If exec() returned before the timer fired, the pending call runs here, while the dialog and
    // the captured locals still exist.
    QCoreApplication::processEvents();
    if (shown)
        *shown = visible;
    return result;
}

void TestNetworkSetting::shownAsTheInstrumentHoldsIt()
{
    QString name;
    bool automatic = false;
    bool groupEnabled = true;
    Run([&](CVCNetworkSetting&, Ui_NetworkSettingDialog* ui) {
        name = ui->editNetworkName->text();
        automatic = ui->radioAuto->isChecked();
        groupEnabled = ui->groupUse->isEnabled();
        ui->radioUse->setChecked(true);
        // The flag ends false only if the group was disabled at first and enabled after the
        // switch. Disabled then enabled gives false || !true = false; a group enabled from the
        // start, or one that stays disabled, gives true.
        groupEnabled = groupEnabled || !ui->groupUse->isEnabled();
    });
    QCOMPARE(name, QStringLiteral("VR8-V8000001"));
    QVERIFY(automatic);
    QVERIFY(!groupEnabled); // disabled with "automatically", enabled with "use the following"
}

void TestNetworkSetting::okWithoutChangeWritesNothing()
{
    ModalWatcher watcher;
    const int result = Run([](CVCNetworkSetting&, Ui_NetworkSettingDialog* ui) { ui->pushOK->click(); });
    QCOMPARE(result, 1);
    QCOMPARE(VR8Sim_CallCount("VR8_SetNetworkSetting"), 0u);
    QCOMPARE(watcher.boxes, QStringList());
}

void TestNetworkSetting::changesAreWrittenOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("storedName");
    QTest::addColumn<int>("firstByte");
    QTest::newRow("the address mode only") << "" << true << "" << 1 << QByteArray("VR8-V8000001") << 192;
    QTest::newRow("the name only") << "Lab-01" << false << "" << 0 << QByteArray("Lab-01") << 192;
    QTest::newRow("an address while automatic") << "" << false << "10.168.1.20" << 0 << QByteArray("VR8-V8000001")
                                                << 10;
}

void TestNetworkSetting::changesAreWrittenOnce()
{
    QFETCH(QString, name);
    QFETCH(bool, fixed);
    QFETCH(QString, address);
    QFETCH(int, mode);
    QFETCH(QByteArray, storedName);
    QFETCH(int, firstByte);
    ModalWatcher watcher;
    const int result = Run([&](CVCNetworkSetting&, Ui_NetworkSettingDialog* ui) {
        if (!name.isEmpty())
            ui->editNetworkName->setText(name);
        if (fixed)
            ui->radioUse->setChecked(true);
        if (!address.isEmpty())
            ui->editIPAddress->setText(address);
        ui->pushOK->click();
    });
    QCOMPARE(result, 1);
    QCOMPARE(VR8Sim_CallCount("VR8_SetNetworkSetting"), 1u);
    QCOMPARE(watcher.boxes, QStringList { QStringLiteral("Please reboot VR-8.") });
    const tVR8_NetworkSetting record = InstrumentRecord();
    QCOMPARE(int(record.AddressMode), mode);
    // The length is bounded by the size of the field, so a name that fills it without a
    // terminating zero is not read past its end.
    QCOMPARE(QByteArray(record.NetworkName, int(qstrnlen(record.NetworkName, sizeof record.NetworkName))),
             storedName);
    QCOMPARE(int(record.IPAddress[0]), firstByte);
}

// Among these names, those of digits and dots alone are refused, while ".5a" passes because of its
// letter. The box text also tells names() which outcome to expect: the reboot notice means
// accepted, with the dialog closed and one write.
void TestNetworkSetting::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::newRow("digits only") << "1234" << "Invalid character is contained in network name. ";
    QTest::newRow("an address") << "192.168.0.1" << "Invalid character is contained in network name. ";
    QTest::newRow("empty") << "" << "Network name is not entered.";
    QTest::newRow("letters, digits and a dash") << "Lab-01" << "Please reboot VR-8.";
    QTest::newRow("leading dot") << ".5a" << "Please reboot VR-8.";
}

void TestNetworkSetting::names()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    ModalWatcher watcher;
    bool open = false;
    Run([&](CVCNetworkSetting& dialog, Ui_NetworkSettingDialog* ui) {
        ui->editNetworkName->setText(name);
        ui->pushOK->click();
        // Taken before act returns, because Run then rejects a dialog that is still open and the
        // difference would be lost.
        open = dialog.isVisible();
    });
    QCOMPARE(watcher.boxes, QStringList { box });
    const bool accepted = box == QLatin1String("Please reboot VR-8.");
    QCOMPARE(open, !accepted);
    QCOMPARE(VR8Sim_CallCount("VR8_SetNetworkSetting"), accepted ? 1u : 0u);
}

void TestNetworkSetting::nameFieldTakesSixteenAllowedCharacters()
{
    QString typed;
    QString longTyped;
    Run([&](CVCNetworkSetting&, Ui_NetworkSettingDialog* ui) {
        ui->editNetworkName->clear();
        // Keys are sent one at a time, since setText would bypass a validator on the field. The
        // underscore, slash, blank and exclamation mark are dropped, which leaves "abcdef.1-2"; of
        // twenty x, sixteen stay.
        QTest::keyClicks(ui->editNetworkName, QStringLiteral("ab_c/d e!f.1-2"));
        typed = ui->editNetworkName->text();
        ui->editNetworkName->clear();
        QTest::keyClicks(ui->editNetworkName, QString(20, QLatin1Char('x')));
        longTyped = ui->editNetworkName->text();
    });
    QCOMPARE(typed, QStringLiteral("abcdef.1-2"));
    QCOMPARE(longTyped.size(), 16);
}

void TestNetworkSetting::instrumentFailures_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("open");
    QTest::newRow("reading when opening") << QByteArray("VR8_GetNetworkSetting") << "" << false << false;
    QTest::newRow("writing") << QByteArray("VR8_SetNetworkSetting") << "" << true << true;
    QTest::newRow("an address part over 255") << QByteArray() << "10.0.0.256" << true << true;
}

// Each failure has to end in message 19, no message box, and an instrument that keeps its record.
// The failure is set before Run because the first row already fails while the dialog opens, so act
// never runs there and openAfterOK stays false.
void TestNetworkSetting::instrumentFailures()
{
    QFETCH(QByteArray, failing);
    QFETCH(QString, address);
    QFETCH(bool, shown);
    QFETCH(bool, open);
    if (!failing.isEmpty())
        QCOMPARE(VR8Sim_FailCall(failing.constData(), VR8_ERR_STATE, -1), 0);
    ModalWatcher watcher;
    bool openAfterOK = false;
    bool visible = false;
    const int result = Run([&](CVCNetworkSetting& dialog, Ui_NetworkSettingDialog* ui) {
        ui->editNetworkName->setText(QStringLiteral("Lab"));
        if (!address.isEmpty()) {
            ui->radioUse->setChecked(true);
            ui->editIPAddress->setText(address);
        }
        ui->pushOK->click();
        openAfterOK = dialog.isVisible();
    }, &visible);
    // The failures are lifted before InstrumentRecord reads below; otherwise the failing read of
    // the first row would hit that check as well. The name must still begin with the V of
    // VR8-V8000001, not the L of Lab.
    VR8Sim_ClearFailures();
    QCOMPARE(result, 0);
    QCOMPARE(visible, shown);
    QCOMPARE(openAfterOK, open);
    QCOMPARE(m_rig.ack->codes, QList<int> { 19 });
    QCOMPARE(watcher.boxes, QStringList());
    QCOMPARE(InstrumentRecord().NetworkName[0], 'V');
}

void TestNetworkSetting::cancelWritesNothing()
{
    const int result = Run([](CVCNetworkSetting&, Ui_NetworkSettingDialog* ui) {
        ui->editNetworkName->setText(QStringLiteral("Changed"));
        ui->cancelButton->click();
    });
    QCOMPARE(result, 0);
    QCOMPARE(VR8Sim_CallCount("VR8_SetNetworkSetting"), 0u);
}

QTEST_MAIN(TestNetworkSetting)
#include "tst_networksetting.moc"
