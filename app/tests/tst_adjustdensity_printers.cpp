// The density window's printers: runs sent (to an HTTP peer on 127.0.0.1) or saved, printers' codes, Add Printer.
#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <cstring>

#include "AdjustDensityTestSupport.h"
#include "CDensityDataOut.h"
#include "Paths.h"
#include "CVCMeasureDataSave.h"
#include "PrinterPeer.h"
#include "ui_AdjustDensity.h"
#include "ui_MeasureDataSaveDialog.h"

namespace {

// A printer's QR code: type "011", kind `kind`, the text "<print ID> <address>".
tVR8_BarcodeData PrinterCode(char kind, const QByteArray& text)
{
    tVR8_BarcodeData payload;
    std::memset(&payload, 0, sizeof payload);
    std::memcpy(payload.Instrument, "VR-8", 4);
    std::memcpy(payload.Type, "011", 3);
    payload.Kind = kind;
    std::strncpy(payload.Text, text.constData(), sizeof payload.Text - 1);
    return payload;
}

} // namespace

class TestAdjustDensityPrinters : public AdjustDensityTest
{
    Q_OBJECT

private slots:
    void printerChartRunIsSentOrSaved_data();
    void printerChartRunIsSentOrSaved();
    void printerCodeRoadThroughTheTray_data();
    void printerCodeRoadThroughTheTray();
    void printerAddressOfTheCodeIsOffered_data();
    void printerAddressOfTheCodeIsOffered();
    void saveDialogOffersThePrinterOfTheUpload_data();
    void saveDialogOffersThePrinterOfTheUpload();
};

void TestAdjustDensityPrinters::printerChartRunIsSentOrSaved_data()
{
    QTest::addColumn<bool>("autoSend");
    QTest::addColumn<QStringList>("dialogs"); // dialogs seen after the run
    QTest::addColumn<int>("uploads");         // requests the printer received
    QTest::newRow("sending on: uploaded") << true << QStringList() << 1;
    QTest::newRow("sending off: the save dialog") << false << QStringList({ "Save Measurement data" }) << 0;
}

void TestAdjustDensityPrinters::printerChartRunIsSentOrSaved()
{
    QFETCH(bool, autoSend);
    QFETCH(QStringList, dialogs);
    QFETCH(int, uploads);
    PrinterPeer peer;
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = autoSend;
    save.SaveLocation = 1;
    save.Printers[0] = { QStringLiteral("Press"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), peer.PortText() };
    QCOMPARE(m_model->SetAdjustDensitySaveSetting(save), FuncRetCode(0));
    QVERIFY(Open(0, 0));
    m_watcher->dialogs.clear();
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);

    const int measurementsBefore = m_model->GetDensityMeasure().size();
    QList<int> statuses;
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });
    const QString sentPath = GetHomeDirectory() + QStringLiteral("/T00000000A_T1A4.txt");
    const QString coverOpen = CModel::GetUpdateVR8StatusMessage(CModel::VR8_STATUS_COVER_OPEN);
    QByteArray fileWhileSending;
    bool controlsWhileSending = true;
    bool boxWhileSending = false;
    QStringList textsWhileSending;
    peer.handler = [&](const PeerRequest&, int) {
        QFile file(sentPath);
        if (file.open(QIODevice::ReadOnly)) {
            fileWhileSending = file.readAll();
        }
        controlsWhileSending = Form()->dockChartList->isEnabled() || Form()->menuSetting->isEnabled();
        boxWhileSending = Window()->DataOut()->GetSendingBox()->isVisible();
        // The run's own statuses first; then the instrument reports an open
        // cover while the file is still being sent.
        QDeadlineTimer deadline(10000);
        while (!statuses.contains(CModel::VR8_STATUS_WAIT_SHEET) && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        m_model->UpdateVR8Status(CModel::VR8_STATUS_COVER_OPEN);
        textsWhileSending = StatusTexts(Form()->statusBar);
        return PeerAnswer::Page(200, "SUCCESS. Data were written to the machine.");
    };
    QStringList textsAfterSending;
    connect(Window()->DataOut(), &CDensityDataOut::UploadRunning, this, [&](bool running) {
        if (!running) {
            textsAfterSending = StatusTexts(Form()->statusBar);
        }
    });
    QList<int> statusInDialog;
    QString printIDInDialog;
    m_watcher->onDialog = [&](QDialog* dialog) {
        statusInDialog << int(m_model->GetAppStatus());
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("editPrintID"))) {
            printIDInDialog = edit->text();
        }
        dialog->reject();
    };

    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    const tVR8_BarcodeData code = PrinterCode('1', "T00000000A 127.0.0.1");
    FeedSheet(stored.Sheets[0], 0, &code);
    FreeChart(stored);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == measurementsBefore + 1
                                 && !Window()->IsMeasuring() && statuses.contains(CModel::VR8_STATUS_WAIT_SHEET),
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->dialogs, dialogs, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(peer.requests.size(), uploads, 10000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    // The sending state has ended: no path, no box, the controls back, the
    // model's file gone.
    QTRY_VERIFY_WITH_TIMEOUT(Window()->DataOut()->GetUploadPath().isEmpty(), 10000);
    QVERIFY(!Window()->DataOut()->GetSendingBox()->isVisible());
    QVERIFY(Form()->dockChartList->isEnabled());
    QVERIFY(Form()->menuSetting->isEnabled());
    QVERIFY(!QFile::exists(sentPath));
    if (uploads > 0) {
        const PeerRequest& request = peer.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/goform/ColorMeasuring_en.html"));
        // The density-balance file the model wrote travels whole.
        QVERIFY(fileWhileSending.startsWith("ORIGINATOR"));
        QVERIFY(request.body.contains(fileWhileSending));
        QVERIFY(request.body.contains("T00000000A_T1A4.txt"));
        QVERIFY(boxWhileSending);
        QVERIFY(!controlsWhileSending);
        // The status that came during the send was held back and shown once
        // the send was over.
        QVERIFY2(!textsWhileSending.contains(coverOpen), qPrintable(textsWhileSending.join('|')));
        QVERIFY2(textsAfterSending.contains(coverOpen), qPrintable(textsAfterSending.join('|')));
        QVERIFY(statusInDialog.isEmpty());
    } else {
        QCOMPARE(statusInDialog, QList<int>({ int(CModel::APP_STATUS_DENSITY_SAVE) }));
        QCOMPARE(printIDInDialog, QStringLiteral("T00000000A"));
        // The measurement's "Save" opens the same dialog for the current
        // measurement, and the Settings entry opens it for the settings.
        QAction* measureSave = nullptr;
        for (QMenu* menu : Window()->findChildren<QMenu*>()) {
            QStringList texts;
            for (QAction* action : menu->actions()) {
                texts << action->text();
            }
            if (texts == QStringList({ "Edit Name", "Save", "Delete" })) {
                measureSave = menu->actions().at(1);
            }
        }
        QVERIFY(measureSave);
        QVERIFY(measureSave->isEnabled());
        QVERIFY(Form()->actionMeasureDataSave->isEnabled());
        // The window keeps one save dialog, which the watcher answers only
        // once: later openings are answered here.
        const auto answerNextOpening = [&] {
            QTimer::singleShot(50, this, [&] {
                for (QDialog* dialog : Window()->findChildren<QDialog*>()) {
                    if (dialog->isVisible() && !qobject_cast<QMessageBox*>(dialog)) {
                        m_watcher->dialogs << dialog->windowTitle();
                        m_watcher->onDialog(dialog);
                        return;
                    }
                }
            });
        };
        printIDInDialog.clear();
        answerNextOpening();
        measureSave->trigger();
        QCOMPARE(printIDInDialog, QStringLiteral("T00000000A"));
        answerNextOpening();
        Form()->actionMeasureDataSave->trigger();
        const QString title = QStringLiteral("Save Measurement data");
        QCOMPARE(m_watcher->dialogs, QStringList({ title, title, title }));
        const int saving = int(CModel::APP_STATUS_DENSITY_SAVE);
        QCOMPARE(statusInDialog, QList<int>({ saving, saving, saving }));
    }
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_DENSITY_CHART);
    QCOMPARE(m_model->GetDensityMeasure().size(), measurementsBefore + 1);
}

void TestAdjustDensityPrinters::printerCodeRoadThroughTheTray_data()
{
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("templateRow");
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("printID");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("withPort"); // the code gives the printer's port after its address
    // Kind 1 and the print ID's first and tenth characters give the key 1TA
    // (Type1_A4, one sheet), kind 3 the key 3TB (Type4_A4, two sheets).
    QTest::newRow("uploaded after the last sheet")
        << false << 0 << QStringLiteral("Type1_A4") << QStringLiteral("1") << QStringLiteral("T00000000A")
        << QStringLiteral("T00000000A_T1A4.txt") << false;
    QTest::newRow("two sheets, uploaded after the last one")
        << false << 3 << QStringLiteral("Type4_A4") << QStringLiteral("3") << QStringLiteral("T00000000B")
        << QStringLiteral("T00000000B_T4A4.txt") << false;
    QTest::newRow("a stopped run is never uploaded")
        << true << 0 << QStringLiteral("Type1_A4") << QStringLiteral("1") << QStringLiteral("T00000000A")
        << QStringLiteral("T00000000A_T1A4.txt") << false;
    // The printer registered with that address and port is the code's.
    QTest::newRow("code with a port, uploaded to the printer of that port")
        << false << 0 << QStringLiteral("Type1_A4") << QStringLiteral("1") << QStringLiteral("T00000000A")
        << QStringLiteral("T00000000A_T1A4.txt") << true;
}

// A density chart's page as a printer prints it, with the printer's QR code
// naming the print job, fed to the tray without a tick: the chart is found
// by the code, the print ID and the printer's address are kept in the
// measurement, and the density-balance file is sent to that printer (a real
// HTTP peer on 127.0.0.1) with one POST after the last sheet; a run stopped
// on its way sends nothing.
void TestAdjustDensityPrinters::printerCodeRoadThroughTheTray()
{
    QFETCH(bool, stop);
    QFETCH(int, templateRow);
    QFETCH(QString, chartName);
    QFETCH(QString, kind);
    QFETCH(QString, printID);
    QFETCH(QString, fileName);
    QFETCH(bool, withPort);
    PrinterPeer peer;
    peer.handler = [](const PeerRequest&, int) {
        return PeerAnswer::Page(200, "SUCCESS. Data were written to the machine.");
    };
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = true;
    save.SaveLocation = 1;
    save.Printers[0] = { QStringLiteral("Press"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), peer.PortText() };
    QCOMPARE(m_model->SetAdjustDensitySaveSetting(save), FuncRetCode(0));
    const QString address = withPort ? QStringLiteral("127.0.0.1:") + peer.PortText() : QStringLiteral("127.0.0.1");
    QVERIFY(Open(templateRow, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(chartName, folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    Form()->treeChartList->setCurrentItem(nullptr);
    QTreeWidgetItem* chart = ChartItem(chartName);
    QVERIFY(chart);
    QCOMPARE(chart->checkState(0), Qt::Unchecked);
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    const int patches = int(stored.ChartPatchCount);
    const unsigned sheets = stored.SheetCount;
    FreeChart(stored);
    // Every page printed with the printer's code.
    QStringList pages;
    for (unsigned s = 1; s <= sheets; ++s) {
        const QString number = QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'));
        pages << folder.filePath(QStringLiteral("printed_%1.tiff").arg(number));
        QVERIFY(StampPrinterCode(folder.filePath(QStringLiteral("page_%1.tiff").arg(number)), kind, printID, address,
                                 pages.last()));
    }
    const int before = m_model->GetDensityMeasure().size();
    const QString sentPath = GetHomeDirectory() + QLatin1Char('/') + fileName;
    QList<int> statuses;
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });
    bool stopped = false;
    if (stop) {
        // Instrument > Cancel once the first patches are measured.
        connect(Window(), &CVCAdjustDensity::setMeasuredPatchCount, this, [&](const QString& count) {
            if (!stopped && count.startsWith(QStringLiteral("10 /"))) {
                stopped = true;
                QTimer::singleShot(0, Form()->actionVR8Cancel, &QAction::trigger);
            }
        });
    }
    for (const QString& page : pages)
        QVERIFY2(DropInTray(page, QFileInfo(page).fileName()), qPrintable(m_watcher->boxes.join('|')));
    if (stop) {
        QTRY_VERIFY_WITH_TIMEOUT(stopped, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!Window()->IsMeasuring() && !Form()->pushMeasurementCancel->isEnabled(), 20000);
        // Nothing is written for the printer, and nothing is sent.
        QTest::qWait(2000);
        QCOMPARE(peer.requests.size(), 0);
        QVERIFY(!QFile::exists(sentPath));
        QVERIFY(Window()->DataOut()->GetUploadPath().isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1, 60000);
    QTRY_COMPARE_WITH_TIMEOUT(peer.requests.size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Window()->DataOut()->GetUploadPath().isEmpty() && !Window()->IsMeasuring(), 20000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    // One POST of the density-balance file, and no other after it.
    QTest::qWait(1000);
    QCOMPARE(peer.requests.size(), 1);
    const PeerRequest& request = peer.requests.first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/goform/ColorMeasuring_en.html"));
    QVERIFY(request.body.contains(fileName.toLatin1()));
    QVERIFY(request.body.contains("ORIGINATOR"));
    QVERIFY(!QFile::exists(sentPath));
    // One measurement of every sheet, as the chart the code names; the print
    // ID and the printer's address read back from the stored measurement.
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.ChartFileID, chart->data(0, Qt::UserRole).toInt());
    QCOMPARE(record.MeasuredCount, patches);
    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDensityMeasure(measure, record.FileID, record.ChartFileID), 0);
    QCOMPARE(measure.MeasureName, printID);
    QCOMPARE(measure.MeasureDate, address);
    QCOMPARE(measure.SheetCount, sheets);
    for (unsigned s = 0; s < sheets; ++s)
        QCOMPARE(measure.Sheets[s].MeasuredCount, patches / int(sheets));
    FreeMeasure(measure);
}

void TestAdjustDensityPrinters::printerAddressOfTheCodeIsOffered_data()
{
    QTest::addColumn<QString>("address"); // the printer's address in the code
    QTest::addColumn<QString>("field");   // what "Add Printer" offers in its address field
    QTest::addColumn<QString>("port");    // and in its port field
    QTest::newRow("bare address") << QStringLiteral("192.168.0.10") << QStringLiteral("192.168.0.10") << QString();
    QTest::newRow("address with a port") << QStringLiteral("127.0.0.1:18210") << QStringLiteral("127.0.0.1")
                                         << QStringLiteral("18210");
}

// A run of a printer's page whose address no registered printer has, with
// the density data sent to printers: "Add Printer" opens with the code's
// address in its field, and the port of an address with a port in its own;
// nothing is shown beside them.
void TestAdjustDensityPrinters::printerAddressOfTheCodeIsOffered()
{
    QFETCH(QString, address);
    QFETCH(QString, field);
    QFETCH(QString, port);
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = true;
    save.SaveLocation = 1;
    QCOMPARE(m_model->SetAdjustDensitySaveSetting(save), FuncRetCode(0));
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(QStringLiteral("Type1_A4"), folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    const QString printed = folder.filePath(QStringLiteral("printed.tiff"));
    QVERIFY(StampPrinterCode(folder.filePath(QStringLiteral("page_001.tiff")), QStringLiteral("1"),
                             QStringLiteral("T00000000A"), address, printed));
    Form()->treeChartList->setCurrentItem(nullptr);
    QString offered;
    QString offeredPort;
    QString shown;
    bool added = false;
    m_watcher->onDialog = [&](QDialog* dialog) {
        if (dialog->windowTitle() == QStringLiteral("Add Printer") && !added) {
            added = true;
            offered = dialog->findChild<QLineEdit*>(QStringLiteral("editIPAddress"))->text().remove(QLatin1Char(' '));
            offeredPort = dialog->findChild<QLineEdit*>(QStringLiteral("editPort"))->text();
            auto* label = dialog->findChild<QLabel*>(QStringLiteral("labelCodeAddress"));
            shown = label && label->isVisible() ? label->text() : QString();
        }
        dialog->reject();
    };
    QVERIFY(DropInTray(printed, QStringLiteral("printed.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(added, qPrintable(m_watcher->boxes.join('|') + m_watcher->dialogs.join('|')), 60000);
    m_watcher->onDialog = nullptr;
    QCOMPARE(offered, field);
    QCOMPARE(offeredPort, port);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}

void TestAdjustDensityPrinters::saveDialogOffersThePrinterOfTheUpload_data()
{
    QTest::addColumn<bool>("autoSend");
    QTest::newRow("the upload failed") << true;
    QTest::newRow("sending off") << false;
}

// Three printers registered at one address, and a page whose code gives
// that address alone: the automatic upload goes to the first of them, and
// the save dialog that follows (after its failure, or at once without
// automatic sending) has that same printer selected, so that Save sends
// there and to no other.
void TestAdjustDensityPrinters::saveDialogOffersThePrinterOfTheUpload()
{
    QFETCH(bool, autoSend);
    PrinterPeer first;
    PrinterPeer second;
    PrinterPeer last;
    // The first printer cannot write the file the automatic upload sends.
    first.handler = [autoSend](const PeerRequest&, int index) {
        return PeerAnswer::Page(200, autoSend && index == 0 ? "FAILURE. Data were't written to the machine."
                                                            : "SUCCESS. Data were written to the machine.");
    };
    second.handler = [](const PeerRequest&, int) {
        return PeerAnswer::Page(200, "SUCCESS. Data were written to the machine.");
    };
    last.handler = second.handler;
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = autoSend;
    save.SaveLocation = 1;
    save.SaveListIndex = 0;
    save.Printers[0] = { QStringLiteral("First"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), first.PortText() };
    save.Printers[1] = { QStringLiteral("Second"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"),
                         second.PortText() };
    save.Printers[2] = { QStringLiteral("Last"), QStringLiteral("pw"), QStringLiteral("127.0.0.1"), last.PortText() };
    QCOMPARE(m_model->SetAdjustDensitySaveSetting(save), FuncRetCode(0));
    QVERIFY(Open(0, 0));
    m_watcher->dialogs.clear();
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);

    QString selected;
    bool saved = false;
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* saveDialog = qobject_cast<CVCMeasureDataSave*>(dialog);
        if (!saveDialog) {
            dialog->reject();
            return;
        }
        QTableWidget* table = saveDialog->GetForm()->tableSaveList;
        if (saveDialog->GetForm()->radioPrinter->isChecked() && table->currentRow() >= 0) {
            selected = table->item(table->currentRow(), 0)->text();
        }
        saveDialog->GetForm()->pushSave->click();
        QTRY_VERIFY_WITH_TIMEOUT(!saveDialog->IsUploading(), 20000);
        saved = !saveDialog->isVisible();
        if (saveDialog->isVisible()) {
            saveDialog->reject();
        }
    };
    const int before = m_model->GetDensityMeasure().size();
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    const tVR8_BarcodeData code = PrinterCode('1', "T00000000A 127.0.0.1");
    FeedSheet(stored.Sheets[0], 0, &code);
    FreeChart(stored);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1 && !Window()->IsMeasuring(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->dialogs, QStringList({ "Save Measurement data" }), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Window()->DataOut()->GetUploadPath().isEmpty(), 10000);
    m_watcher->onDialog = nullptr;
    // The upload, when it ran, went to the first printer and failed there.
    QVERIFY2(m_watcher->boxes == (autoSend ? QStringList({ "Failed to write data." }) : QStringList()),
             qPrintable(m_watcher->boxes.join('|')));
    QCOMPARE(selected, QStringLiteral("First"));
    QVERIFY(saved);
    QCOMPARE(first.requests.size(), autoSend ? 2 : 1);
    QCOMPARE(second.requests.size(), 0);
    QCOMPARE(last.requests.size(), 0);
    QVERIFY(first.requests.last().body.contains("ORIGINATOR"));
}

QTEST_MAIN(TestAdjustDensityPrinters)
#include "tst_adjustdensity_printers.moc"
