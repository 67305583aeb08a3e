// The density window's side of density data out, without the window: the
// automatic upload and its report (sending box, file removed, held-back VR-8
// status, hand-shake in both orders), failures that open the save dialog,
// printers the run names but nobody registered, and the settings flow.
#include <QFile>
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
#include "ui_MeasureDataSaveDialog.h"
#include "ui_PrinterAddDialog.h"

namespace {

const QByteArray SUCCESS = "SUCCESS. Data were written to the machine.";
const char* const SAVE_TITLE = "Save Measurement data";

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
    void unregisteredPrinter_data();
    void unregisteredPrinter();
    void settingsFlowPacksAndKeepsNames();
    void storedPrinterRefusedBeforeConnecting();

private:
    QString WriteRunFile();
    void RegisterPrinters(int count, const QString& port, int location);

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
    m_out->SetUploadLimits(300, 1500, 4096);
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
    m_rig.model->SetMeasureCompletion(completion);
    const QString path = WriteRunFile();
    ModalWatcher watcher;
    QSignalSpy running(m_out, &CDensityDataOut::UploadRunning);

    m_out->MeasureDataPrinterSave(QStringLiteral("127.0.0.1"), path);
    QVERIFY(m_out->GetSendingBox()->isVisible());
    QCOMPARE(m_out->GetSendingBox()->text(), QStringLiteral("Measurement Data File Sending..."));
    QCOMPARE(m_out->GetUploadPath(), path);
    QTRY_VERIFY_WITH_TIMEOUT(m_out->GetUploadPath().isEmpty(), 5000);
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
    const QString full = QStringLiteral(
        "New printer could not be registered, because maximum number of printers have already been registered.");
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
        << 2 << 1 << "127.0.0.2:80" << "P1|127.0.0.2|80" << QStringList()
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
            add->GetForm()->editPrinterName->setText(printer[0]);
            add->GetForm()->editPassword->setText(QStringLiteral("pw"));
            if (add->GetForm()->editIPAddress->text().remove(QLatin1Char(' ')) == QStringLiteral("..."))
                add->GetForm()->editIPAddress->setText(printer[1]);
            add->GetForm()->editPort->setText(printer[2]);
            add->GetForm()->pushOK->click();
            if (add->isVisible())
                add->GetForm()->pushCancel->click();
            return;
        }
        statusInDialog << int(m_rig.model->GetAppStatus());
        if (auto* save = qobject_cast<CVCMeasureDataSave*>(dialog)) {
            QTableWidget* table = save->GetForm()->tableSaveList;
            if (save->GetForm()->radioPrinter->isChecked() && table->currentRow() >= 0)
                selectedInDialog = table->item(table->currentRow(), 0)->text();
        }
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

QTEST_MAIN(TestDensityDataOut)
#include "tst_densitydataout.moc"
