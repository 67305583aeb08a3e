// The density window's side of density data out, without the window: the
// automatic upload and its report (sending box, file removed, held-back VR-8
// status, hand-shake in both orders), failures that open the save dialog,
// printers the run names but nobody registered, the printer a code names by
// its address and port, the one selected in the save dialog after a code,
// and the settings flow.
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "CDensityDataOut.h"
#include "CVCMeasureDataSave.h"
#include "CVCPrinterAdd.h"
#include "CVR8SDKController.h"
#include "DensityOutRig.h"
#include "ModalWatcher.h"
#include "PrinterPeer.h"
#include "MessageTables.h"
#include "TextChecks.h"
#include "ui_MeasureDataSaveDialog.h"
#include "ui_PrinterAddDialog.h"

namespace {

const QByteArray SUCCESS = "SUCCESS. Data were written to the machine.";
const char* const SAVE_TITLE = "Save Measurement data";
const char* const FULL = "New printer could not be registered, because maximum number of printers have already been "
                         "registered.";

// The name of the printer selected in a save dialog showing its printers;
// empty when none is (or the dialog is no save dialog).
QString SelectedPrinter(QDialog* dialog)
{
    auto* save = qobject_cast<CVCMeasureDataSave*>(dialog);
    if (!save || !save->GetForm()->radioPrinter->isChecked())
        return QString();
    QTableWidget* table = save->GetForm()->tableSaveList;
    return table->currentRow() >= 0 ? table->item(table->currentRow(), 0)->text() : QString();
}

// Fills "Add Printer" with name|address|port (the address only where the
// field is empty) and presses OK; Cancel when OK leaves it open or when
// typed is empty.
void FillPrinterAdd(CVCPrinterAdd* add, const QString& typed)
{
    const QStringList printer = typed.split(QLatin1Char('|'));
    if (printer.size() == 3) {
        add->GetForm()->editPrinterName->setText(printer[0]);
        add->GetForm()->editPassword->setText(QStringLiteral("pw"));
        if (add->GetForm()->editIPAddress->text().remove(QLatin1Char(' ')) == QStringLiteral("..."))
            add->GetForm()->editIPAddress->setText(printer[1]);
        add->GetForm()->editPort->setText(printer[2]);
        add->GetForm()->pushOK->click();
    }
    if (add->isVisible())
        add->GetForm()->pushCancel->click();
}

// Two printers answering success on this computer at the same address:
// "Used", the one used last, and "Named", the one a page's code names.
struct TwoPrinters
{
    TwoPrinters()
    {
        used.handler = [](const PeerRequest&, int) { return PeerAnswer::Page(200, SUCCESS); };
        named.handler = used.handler;
    }
    // The printer target with "Used" selected; registered: "Used" alone,
    // then "Named", then others elsewhere (at most five).
    tAdjustDensitySaveSetting Setting(int registered, bool autoSend) const
    {
        tAdjustDensitySaveSetting setting;
        const QString pw = QStringLiteral("pw");
        setting.Printers[0] = { QStringLiteral("Used"), pw, QStringLiteral("127.0.0.1"), used.PortText() };
        if (registered > 1)
            setting.Printers[1] = { QStringLiteral("Named"), pw, QStringLiteral("127.0.0.1"), named.PortText() };
        for (int i = 2; i < registered; ++i)
            setting.Printers[i] = { QStringLiteral("P%1").arg(i), pw, QStringLiteral("127.0.0.%1").arg(i + 1),
                                    QStringLiteral("80") };
        setting.SaveLocation = 1;
        setting.SaveListIndex = 0;
        setting.AutoSave = autoSend;
        return setting;
    }

    PrinterPeer used;
    PrinterPeer named;
};

} // namespace

class TestDensityDataOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void automaticUpload_data();
    void automaticUpload();
    void automaticUploadNamesAPasswordInClearOnce();
    void unregisteredPrinter_data();
    void unregisteredPrinter();
    void settingsFlowPacksAndKeepsNames();
    void storedPrinterRefusedBeforeConnecting();
    void codeWithPortFindsItsPrinter();
    void addPrinterTakesTheCodesAddress_data();
    void addPrinterTakesTheCodesAddress();
    void saveDialogSelectsTheCodesPrinter_data();
    void saveDialogSelectsTheCodesPrinter();

private:
    QString WriteRunFile();
    void RegisterPrinters(int count, const QString& port, int location);
    // The printer of the code ("a.b.c.d" or "a.b.c.d:port") kept with the
    // buffered measurement, as a run of a printed page keeps it.
    void SetCodeAddress(const QString& address);

    DensityOutRig m_rig;
    QWidget* m_window = nullptr;
    CVCMeasureDataSave* m_dialog = nullptr;
    CDensityDataOut* m_out = nullptr;
    int m_statusApplied = 0;
};

void TestDensityDataOut::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
}

void TestDensityDataOut::init()
{
    QVERIFY(m_rig.Start());
    QVERIFY(m_rig.StoreDensity(0));
    m_rig.model->UpdateAppStatus(CModel::APP_STATUS_DENSITY);
    m_window = new QWidget;
    m_dialog = new CVCMeasureDataSave(m_rig.model.get(), m_window);
    m_out = new CDensityDataOut(m_rig.model.get(), m_window, m_dialog);
    m_out->SetTemplate(1, 1, 0);
    m_statusApplied = 0;
    m_out->SetApplyVR8Status([this] { ++m_statusApplied; });
    m_out->SetHasCurrentChart([] { return false; });
    // Limits a loaded machine does not reach; a test of a hanging printer sets short ones.
    m_out->SetUploadLimits(60000, 120000, 4096);
    m_rig.model->SetMeasureCompletion(0);
    m_rig.model->SetExitMeasurement(0);
}

void TestDensityDataOut::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_rig.Stop();
}

QString TestDensityDataOut::WriteRunFile()
{
    const QString path = GetHomeDirectory() + QStringLiteral("/A12.txt");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("ORIGINATOR\t\"QELVARIN, INC.\"\n");
    return path;
}

void TestDensityDataOut::RegisterPrinters(int count, const QString& port, int location)
{
    tAdjustDensitySaveSetting setting;
    for (int i = 0; i < count; ++i)
        setting.Printers[i] = { QStringLiteral("P%1").arg(i), QStringLiteral("pw"),
                                QStringLiteral("127.0.0.%1").arg(i + 1), port };
    setting.SaveLocation = location;
    setting.PrintID = QStringLiteral("KEEP");
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
}

void TestDensityDataOut::SetCodeAddress(const QString& address)
{
    tMeasurementDataSheets* measure = nullptr;
    QVERIFY(FuncSucceeded(m_rig.model->GetSelectMeasurementData(&measure)) && measure);
    measure->MeasureName = QStringLiteral("A12");
    measure->MeasureDate = address;
}

void TestDensityDataOut::automaticUpload_data()
{
    QTest::addColumn<int>("answer");      // 0 success page, 1 "too large" page, 2 nothing, 3 no HTTP
    QTest::addColumn<int>("completion");  // the VR-8's measurement had ended (1) or not (0)
    QTest::addColumn<QString>("warning"); // empty: success
    QTest::newRow("success, measurement still running") << 0 << 0 << QString();
    QTest::newRow("success, measurement ended") << 0 << 1 << QString();
    QTest::newRow("printer refuses the data") << 1 << 0 << "Data size is too large.";
    QTest::newRow("printer hangs") << 2 << 0 << "The printer did not answer in time.";
    QTest::newRow("answer is no HTTP") << 3 << 0
                                       << "Failed to save measurement data to printer. "
                                          "The printer's answer could not be read.";
}

void TestDensityDataOut::automaticUpload()
{
    QFETCH(int, answer);
    QFETCH(int, completion);
    QFETCH(QString, warning);
    PrinterPeer peer;
    peer.handler = [&](const PeerRequest&, int) {
        if (answer == 2)
            return PeerAnswer::Nothing();
        if (answer == 3)
            return PeerAnswer::Raw("Connection closed\r\n");
        return PeerAnswer::Page(200, answer == 0 ? SUCCESS : QByteArray("Data size is too large."));
    };
    RegisterPrinters(1, peer.PortText(), 1);
    if (answer == 2)
        m_out->SetUploadLimits(300, 1500, 4096);
    m_rig.model->SetMeasureCompletion(completion);
    const QString path = WriteRunFile();
    ModalWatcher watcher;
    QSignalSpy running(m_out, &CDensityDataOut::UploadRunning);

    m_out->MeasureDataPrinterSave(QStringLiteral("127.0.0.1"), path);
    QVERIFY(m_out->GetSendingBox()->isVisible());
    QCOMPARE(m_out->GetSendingBox()->text(), QStringLiteral("Measurement Data File Sending..."));
    QCOMPARE(m_out->GetUploadPath(), path);
    QTRY_VERIFY_WITH_TIMEOUT(m_out->GetUploadPath().isEmpty(), 180000);
    QVERIFY(!m_out->GetSendingBox()->isVisible());
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_statusApplied, 1);
    QCOMPARE(running.count(), 2);
    QCOMPARE(running.at(1).at(0).toBool(), false);
    QCOMPARE(peer.requests.size(), 1);
    if (warning.isEmpty()) {
        QCOMPARE(watcher.boxes, QStringList());
        QCOMPARE(watcher.dialogs, QStringList());
    } else {
        // The warning, then the save dialog to save elsewhere or send again.
        QCOMPARE(watcher.boxes, QStringList({ warning }));
        QCOMPARE(watcher.dialogs, QStringList({ SAVE_TITLE }));
    }
    // The hand-shake: ended now, or the model is asked to end it.
    CVR8SDKController* vr8 = m_rig.model->GetVR8Controller();
    QCOMPARE(vr8->GetMeasureCompletion(), 0);
    QCOMPARE(vr8->GetExitMeasurement(), completion == 1 ? 0 : 1);
    QCOMPARE(m_rig.model->GetAppStatus(), CModel::APP_STATUS_DENSITY);
}

// The automatic upload to a printer that asks for Basic authentication: it
// goes through as any other, and the person is told once for the printer
// that the password went out readable.
void TestDensityDataOut::automaticUploadNamesAPasswordInClearOnce()
{
    PrinterPeer peer;
    QList<QByteArray> answers;
    peer.handler = [&](const PeerRequest& request, int) {
        const QByteArray answer = request.Header("Authorization");
        if (answer.isEmpty())
            return PeerAnswer::Page(401, "no", "WWW-Authenticate: Basic realm=\"press\"\r\n");
        answers << answer;
        return PeerAnswer::Page(200, SUCCESS);
    };
    RegisterPrinters(1, peer.PortText(), 1);
    ModalWatcher watcher;
    for (int upload = 0; upload < 2; ++upload) {
        const QString path = WriteRunFile();
        m_out->MeasureDataPrinterSave(QStringLiteral("127.0.0.1"), path);
        QTRY_VERIFY_WITH_TIMEOUT(m_out->GetUploadPath().isEmpty(), 120000);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(m_rig.codes, QList<int>({ int(MessagePrinterPasswordInClear) }));
    }
    const QByteArray basic = "Basic " + QByteArray("admin:pw").toBase64();
    QCOMPARE(answers, QList<QByteArray>({ basic, basic }));
    const QString text = m_rig.model->ErrorMessageText(MessagePrinterPasswordInClear);
    QVERIFY2(text.contains(QStringLiteral("\"P0\" (127.0.0.1:") + peer.PortText() + QLatin1Char(')')), qPrintable(text));
    // A success: no failure box, no save dialog.
    QCOMPARE(watcher.boxes, QStringList());
    QCOMPARE(watcher.dialogs, QStringList());
}

void TestDensityDataOut::unregisteredPrinter_data()
{
    QTest::addColumn<int>("registered"); // stored printers P0 .. P<n-1>, port 80, at 127.0.0.1 ..
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("code");     // the printer address of the page's code
    QTest::addColumn<QString>("typed");    // name|address|port typed in "Add Printer" (the address only
                                           // where the field is empty)
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QList<int>>("messages");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("selected"); // the printer selected when the save dialog opens
    const QString full = QString::fromLatin1(FULL);
    const QString typed = QStringLiteral("New|127.0.0.9|30091");
    QTest::newRow("folder target") << 1 << 0 << "10.1.2.3" << typed << QStringList() << QStringList({ SAVE_TITLE })
                                   << QList<int>() << false << "";
    QTest::newRow("five registered") << 5 << 1 << "10.1.2.3" << typed << QStringList({ full })
                                     << QStringList({ SAVE_TITLE }) << QList<int>() << false << "P0";
    QTest::newRow("registered now") << 2 << 1 << "10.1.2.3" << "New|10.1.2.3|30091" << QStringList()
                                    << QStringList({ "Add Printer", SAVE_TITLE }) << QList<int>() << true << "New";
    // The field cannot hold the code's address: the user types the host and
    // the port, and the data goes to that printer, not to the one used last.
    QTest::newRow("registered now, code with a port")
        << 2 << 1 << "127.0.0.9:30091" << typed << QStringList() << QStringList({ "Add Printer", SAVE_TITLE })
        << QList<int>() << true << "New";
    // A second P1 at P1's address and port would take P1's keyring entry.
    QTest::newRow("same name, address and port as a registered printer")
        << 2 << 1 << "127.0.0.2:30091" << "P1|127.0.0.2|80" << QStringList()
        << QStringList({ "Add Printer", SAVE_TITLE }) << QList<int>({ int(MessagePrinterRegistered) }) << false
        << "P0";
    // Blanks around the name and zeros in the address and port name the
    // same printer: two rows of it would keep two passwords.
    QTest::newRow("P1 again, typed with blanks and zeros")
        << 2 << 1 << "127.0.0.2:30091" << " P1 |127.000.000.002|080" << QStringList()
        << QStringList({ "Add Printer", SAVE_TITLE }) << QList<int>({ int(MessagePrinterRegistered) }) << false
        << "P0";
}

void TestDensityDataOut::unregisteredPrinter()
{
    QFETCH(int, registered);
    QFETCH(int, location);
    QFETCH(QString, code);
    QFETCH(QString, typed);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, dialogs);
    QFETCH(QList<int>, messages);
    QFETCH(bool, added);
    QFETCH(QString, selected);
    RegisterPrinters(registered, QStringLiteral("80"), location);
    const QString path = WriteRunFile();
    const QStringList printer = typed.split(QLatin1Char('|'));
    ModalWatcher watcher;
    QList<int> statusInDialog;
    QString selectedInDialog;
    watcher.onDialog = [&](QDialog* dialog) {
        if (auto* add = qobject_cast<CVCPrinterAdd*>(dialog)) {
            FillPrinterAdd(add, typed);
            return;
        }
        statusInDialog << int(m_rig.model->GetAppStatus());
        selectedInDialog = SelectedPrinter(dialog);
        dialog->reject();
    };
    m_out->MeasureDataPrinterSave(code, path);
    QCOMPARE(watcher.boxes, boxes);
    QCOMPARE(watcher.dialogs, dialogs);
    QCOMPARE(m_rig.codes, messages);
    QCOMPARE(statusInDialog, QList<int>({ int(CModel::APP_STATUS_DENSITY_SAVE) }));
    QCOMPARE(selectedInDialog, selected);
    QCOMPARE(m_rig.model->GetAppStatus(), CModel::APP_STATUS_DENSITY);
    // The model's file stays: the save dialog writes its own.
    QVERIFY(QFile::exists(path));
    const tAdjustDensitySaveSetting& stored = m_rig.model->GetAdjustDensitySaveSetting();
    QCOMPARE(stored.PrinterCount, registered + (added ? 1 : 0));
    if (added) {
        tPrinterSetting found;
        QVERIFY(m_rig.model->SearchPrinterSetting(found, printer[1]));
        QCOMPARE(found.PrinterName, QStringLiteral("New"));
        // On disk at once: the next start knows it.
        QVERIFY(m_rig.Restart());
        QVERIFY(m_rig.model->SearchPrinterSetting(found, printer[1]));
        QCOMPARE(found.Password, QStringLiteral("pw"));
    }
}

void TestDensityDataOut::settingsFlowPacksAndKeepsNames()
{
    tAdjustDensitySaveSetting setting;
    setting.Folders[0] = QStringLiteral("/data/a");
    setting.Folders[1] = QStringLiteral("/data/b");
    setting.Folders[2] = QStringLiteral("/data/c");
    setting.PrintID = QStringLiteral("KEEP");
    setting.AddFileName = QStringLiteral("ALSO");
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(setting), FuncRetCode(0));
    ModalWatcher watcher;
    watcher.onDialog = [&](QDialog* dialog) {
        auto* save = qobject_cast<CVCMeasureDataSave*>(dialog);
        QVERIFY(save);
        // Remove the first folder and accept.
        save->GetForm()->tableSaveList->setCurrentCell(0, 0);
        save->GetForm()->pushDelete->click();
        save->GetForm()->okButton->click();
    };
    m_out->EditSettings();
    QCOMPARE(watcher.dialogs, QStringList({ SAVE_TITLE }));
    const tAdjustDensitySaveSetting& stored = m_rig.model->GetAdjustDensitySaveSetting();
    QCOMPARE(stored.FolderCount, 2);
    QCOMPARE(stored.Folders[0], QStringLiteral("/data/b"));
    QCOMPARE(stored.Folders[1], QStringLiteral("/data/c"));
    QVERIFY(stored.Folders[2].isEmpty());
    QCOMPARE(stored.PrintID, QStringLiteral("KEEP"));
    QCOMPARE(stored.AddFileName, QStringLiteral("ALSO"));
    QCOMPARE(m_rig.model->GetAppStatus(), CModel::APP_STATUS_DENSITY);
}

void TestDensityDataOut::storedPrinterRefusedBeforeConnecting()
{
    RegisterPrinters(1, QStringLiteral("99999"), 1);
    const QString path = WriteRunFile();
    ModalWatcher watcher;
    m_out->MeasureDataPrinterSave(QStringLiteral("127.0.0.1"), path);
    QCOMPARE(m_rig.codes, QList<int>({ 45 }));
    QCOMPARE(watcher.dialogs, QStringList({ SAVE_TITLE }));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!m_out->GetSendingBox()->isVisible());
    QCOMPARE(m_statusApplied, 1);
}

// A page whose code gives its printer's address with a port: the printer
// registered from the first such page is the one the next page goes to,
// not the one used last at the same host.
void TestDensityDataOut::codeWithPortFindsItsPrinter()
{
    TwoPrinters peers;
    PrinterPeer& used = peers.used;
    PrinterPeer& named = peers.named;
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(peers.Setting(1, true)), FuncRetCode(0));
    const QString code = QStringLiteral("127.0.0.1:") + named.PortText();
    SetCodeAddress(code);
    ModalWatcher watcher;
    QString selected;
    watcher.onDialog = [&](QDialog* dialog) {
        if (auto* add = qobject_cast<CVCPrinterAdd*>(dialog)) {
            FillPrinterAdd(add, QStringLiteral("Named|127.0.0.1|") + named.PortText());
            return;
        }
        selected = SelectedPrinter(dialog);
        dialog->reject();
    };

    // The first page: nobody registered the code's printer yet.
    m_out->MeasureDataPrinterSave(code, WriteRunFile());
    QCOMPARE(watcher.dialogs, QStringList({ "Add Printer", SAVE_TITLE }));
    QCOMPARE(selected, QStringLiteral("Named"));
    QCOMPARE(m_rig.codes, QList<int>());
    QCOMPARE(m_rig.model->GetAdjustDensitySaveSetting().PrinterCount, 2);

    // The next page goes to it without a question.
    watcher.dialogs.clear();
    const QString path = WriteRunFile();
    m_out->MeasureDataPrinterSave(code, path);
    QCOMPARE(m_out->GetUploadPath(), path);
    QTRY_VERIFY_WITH_TIMEOUT(m_out->GetUploadPath().isEmpty(), 180000);
    QCOMPARE(watcher.dialogs, QStringList());
    QCOMPARE(watcher.boxes, QStringList());
    QCOMPARE(named.requests.size(), 1);
    QCOMPARE(used.requests.size(), 0);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_rig.model->GetAdjustDensitySaveSetting().PrinterCount, 2);
}

void TestDensityDataOut::addPrinterTakesTheCodesAddress_data()
{
    QTest::addColumn<QString>("code");    // the printer address of the page's code
    QTest::addColumn<QString>("address"); // the fields as "Add Printer" opens
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("told");        // how the code's address is named: 0 not at all, -1 not an IP
                                          // address, else the message naming what it is
    QTest::newRow("address and port") << "127.0.0.9:30091" << "127.0.0.9" << "30091" << 0;
    QTest::newRow("address alone") << "127.0.0.9" << "127.0.0.9" << "" << 0;
    QTest::newRow("zeros in the address and port") << "127.000.000.009:08080" << "127.000.000.009" << "08080" << 0;
    QTest::newRow("a name with a port") << "printer.example:30091" << "" << "" << -1;
    QTest::newRow("a port out of range") << "127.0.0.9:70000" << "" << "" << -1;
    QTest::newRow("two ports") << "127.0.0.9:80:81" << "" << "" << -1;
    QTest::newRow("the unspecified address") << "0.0.0.0:30091" << "" << "" << int(MessagePrinterAddressUnspecified);
    QTest::newRow("the broadcast address") << "255.255.255.255" << "" << "" << int(MessagePrinterAddressBroadcast);
    QTest::newRow("a multicast address") << "224.0.0.251:30091" << "" << "" << int(MessagePrinterAddressMulticast);
    QTest::newRow("an IPv6 address") << "fd00::9" << "" << "" << int(MessagePrinterAddressIPv6);
    QTest::newRow("an IPv6 address with a port") << "[fd00::9]:30091" << "" << "" << int(MessagePrinterAddressIPv6);
}

void TestDensityDataOut::addPrinterTakesTheCodesAddress()
{
    // A code naming a printer nobody registered opens "Add Printer" with the
    // code's address and port filled in: the name and password are all the
    // user types, and the printer is registered at that address and port.
    QFETCH(QString, code);
    QFETCH(QString, address);
    QFETCH(QString, port);
    QFETCH(int, told);
    RegisterPrinters(1, QStringLiteral("80"), 1);
    ModalWatcher watcher;
    QString shownAddress;
    QString shownPort;
    QString shownNote;
    watcher.onDialog = [&](QDialog* dialog) {
        auto* add = qobject_cast<CVCPrinterAdd*>(dialog);
        if (!add) {
            dialog->reject();
            return;
        }
        shownAddress = add->GetForm()->editIPAddress->text().remove(QLatin1Char(' '));
        shownPort = add->GetForm()->editPort->text();
        auto* note = add->findChild<QLabel*>(QStringLiteral("labelCodeAddress"));
        shownNote = note && note->isVisible() ? note->text().remove(QChar(0x200B)) : QString(); // the address breaks anywhere
        add->GetForm()->editPrinterName->setText(QStringLiteral("New"));
        add->GetForm()->editPassword->setText(QStringLiteral("pw"));
        add->GetForm()->pushOK->click();
        if (add->isVisible())
            add->GetForm()->pushCancel->click();
    };
    m_out->MeasureDataPrinterSave(code, WriteRunFile());
    QCOMPARE(watcher.dialogs, QStringList({ "Add Printer", SAVE_TITLE }));
    QCOMPARE(shownAddress, address.isEmpty() ? QStringLiteral("...") : address);
    QCOMPARE(shownPort, port);
    QCOMPARE(shownNote,
             told < 0   ? QStringLiteral("The printer's QR code gives the address \"%1\", which is not an IP address.").arg(code)
             : told > 0 ? GetErrorData(told).message.arg(code)
                        : QString());
    const tAdjustDensitySaveSetting& stored = m_rig.model->GetAdjustDensitySaveSetting();
    const bool whole = !address.isEmpty() && !port.isEmpty();
    QCOMPARE(stored.PrinterCount, whole ? 2 : 1);
    if (whole) {
        QCOMPARE(stored.Printers[1].PrinterName, QStringLiteral("New"));
        QVERIFY(IsSameIPAddress(stored.Printers[1].IPAddress, address));
        QVERIFY(IsSamePortNumber(stored.Printers[1].Port, port));
    }
}

void TestDensityDataOut::saveDialogSelectsTheCodesPrinter_data()
{
    QTest::addColumn<bool>("automatic");   // after a run with automatic sending (else without)
    QTest::addColumn<int>("registered");   // "Used" (the one used last), "Named", then others elsewhere
    QTest::addColumn<QString>("code");     // the printer address of the page's code; %1 Named's port
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<QString>("selected"); // the printer selected in the save dialog
    QTest::addColumn<QList<int>>("messages");
    const QStringList save({ SAVE_TITLE });
    const QStringList addThenSave({ "Add Printer", SAVE_TITLE });
    const QList<int> noLocation({ 40 });
    // The code names a printer nobody registered and Add Printer is
    // cancelled (or cannot register it): Save sends to no other printer.
    QTest::newRow("unknown address, Add Printer cancelled")
        << true << 1 << "127.0.0.9" << QStringList() << addThenSave << "" << noLocation;
    QTest::newRow("known host with another port, Add Printer cancelled")
        << true << 1 << "127.0.0.1:%1" << QStringList() << addThenSave << "" << noLocation;
    QTest::newRow("unknown address, five registered")
        << true << 5 << "127.0.0.9" << QStringList({ FULL }) << save << "" << noLocation;
    // Without automatic sending the save dialog opens at once, with the
    // code's printer selected.
    QTest::newRow("code with a port") << false << 2 << "127.0.0.1:%1" << QStringList() << save << "Named"
                                      << QList<int>();
    QTest::newRow("code with zeros in its address")
        << false << 2 << "127.000.000.001:%1" << QStringList() << save << "Named" << QList<int>();
    QTest::newRow("code naming no registered printer")
        << false << 2 << "127.0.0.1:1" << QStringList() << save << "" << noLocation;
}

void TestDensityDataOut::saveDialogSelectsTheCodesPrinter()
{
    QFETCH(bool, automatic);
    QFETCH(int, registered);
    QFETCH(QString, code);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, selected);
    QFETCH(QList<int>, messages);
    TwoPrinters peers;
    PrinterPeer& used = peers.used;
    PrinterPeer& named = peers.named;
    QCOMPARE(m_rig.model->SetAdjustDensitySaveSetting(peers.Setting(registered, automatic)), FuncRetCode(0));
    code = code.arg(named.PortText());
    SetCodeAddress(code);
    ModalWatcher watcher;
    QString selectedInDialog;
    watcher.onDialog = [&](QDialog* dialog) {
        if (auto* add = qobject_cast<CVCPrinterAdd*>(dialog)) {
            FillPrinterAdd(add, QString());
            return;
        }
        selectedInDialog = SelectedPrinter(dialog);
        auto* save = qobject_cast<CVCMeasureDataSave*>(dialog);
        QVERIFY(save);
        save->GetForm()->pushSave->click();
        if (!save->IsUploading() && save->isVisible())
            save->reject();
    };
    if (automatic)
        m_out->MeasureDataPrinterSave(code, WriteRunFile());
    else
        m_out->DisplayMeasureDataSave();
    QCOMPARE(watcher.boxes, boxes);
    QCOMPARE(watcher.dialogs, dialogs);
    QCOMPARE(selectedInDialog, selected);
    QCOMPARE(m_rig.codes, messages);
    // The data reached the selected printer, or none at all.
    QCOMPARE(named.requests.size(), selected.isEmpty() ? 0 : 1);
    QCOMPARE(used.requests.size(), 0);
}

QTEST_MAIN(TestDensityDataOut)
#include "tst_densitydataout.moc"
