// The density-balance window driven as a user would, offscreen: the template
// and instrument choice, openings with a handheld instrument and the VR-8,
// a VR-8 run of a pre-installed chart registered by its tick, a run of a
// chart found by its printer QR code that is sent to the printer (a real
// HTTP peer on 127.0.0.1) or saved through the save dialog, the lost
// connection, the settings dock for the VR-6, and the chart list's names and
// dates whole at the first opening.
#include <QtTest>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <QFileDialog>

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QHelpEvent>
#include <QProcess>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "CLanguage.h"
#include "CDensityDataOut.h"
#include "CDocumentData.h"
#include "CModel.h"
#include "CutTextCheck.h"
#include "CVCAdjustDensity.h"
#include "CVCMainWindow.h"
#include "ui_MainWindow.h"
#include "COutputImage.h"
#include "CVCSelectAdjustDensity.h"
#include "DensityWindowFixture.h"
#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "Paths.h"
#include "PrinterPeer.h"
#include "SpectralBlock.h"
#include "TiffTestChart.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"
#include "ui_AdjustDensity.h"
#include "vxAPI.h"
#include "vxAPISimulator.h"

namespace {

// Answers the template and instrument choice with a template row and an
// instrument number; other dialogs are rejected.
std::vector<float> Block(int p)
{
    std::vector<float> block(VR8_BLOCK_VALUES);
    float reflectance[36];
    for (int w = 0; w < 36; ++w) {
        reflectance[w] = 0.05f + 0.005f * float(p % 100) + 0.001f * float(w);
    }
    SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
    return block;
}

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

QStringList StatusTexts(QStatusBar* bar)
{
    QStringList texts;
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        texts << label->text();
    }
    return texts;
}

// Feeds the one sheet of `chart` with the print job `job`, or with a
// printer's QR code.
void FeedSheet(const tChartDefinitionData& sheet, unsigned job, const tVR8_BarcodeData* code = nullptr)
{
    tVR8_ChartCoordinate c;
    std::memset(&c, 0, sizeof c);
    c.Width = int(sheet.Width);
    c.Height = int(sheet.Height);
    c.AreaCount = int(sheet.AreaCount);
    c.PatchCount = int(sheet.PatchCount);
    for (unsigned a = 0; a < sheet.AreaCount; ++a) {
        const auto& l = sheet.AreaLayout[a];
        const auto& g = sheet.AreaCoordinate[a];
        c.AreaLayout[a] = { l.RowCount, l.ColumnCount, l.PatchCount };
        c.AreaCoordinate[a] = { g.LeftTopX, g.LeftTopY, g.PatchWidth, g.PatchHeight, g.PatchWidthGap,
                                g.PatchHeightGap };
    }
    VR8Sim_Sheet* fed = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(fed, &c, nullptr, 0);
    std::vector<float> blocks;
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const std::vector<float> one = Block(int(p));
        blocks.insert(blocks.end(), one.begin(), one.end());
    }
    VR8Sim_SheetSetBlocks(fed, blocks.data(), sheet.PatchCount);
    VR8Sim_SheetSetJob(fed, job);
    if (code) {
        VR8Sim_SheetSetBarcode(fed, VR8_BARCODE_READ, code);
    }
    VR8Sim_FeedSheet(fed);
    VR8Sim_SheetFree(fed);
}

QStringList MenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions()) {
        titles << action->text();
    }
    return titles;
}

} // namespace

class TestAdjustDensity : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void choiceListsTheTemplatesInstruments_data();
    void choiceListsTheTemplatesInstruments();
    void unreadableMeasurementIsNamed_data();
    void unreadableMeasurementIsNamed();
    void cancelledChoiceLeavesTheMainWindow();
    void handheldThenVR8Opening();
    void closingBringsTheMainWindowUpToDate_data();
    void closingBringsTheMainWindowUpToDate();
    void tickedChartIsMeasuredOnTheVR8();
    void printerChartRunIsSentOrSaved_data();
    void printerChartRunIsSentOrSaved();
    void lostConnectionIsReported();
    void secondStartBringsTheDensityWindowForward();
    void placeStoredOnALargerScreenComesBackOnTheScreen();
    void choiceOpensOverTheMainWindow();
    void questionAboutAnotherVR8IsNotCovered_data();
    void questionAboutAnotherVR8IsNotCovered();
    void vr6LocksSpectralValues();
    void handheldRunThroughAnUnplug();
    void firstOpeningShowsNamesAndDates_data();
    void firstOpeningShowsNamesAndDates();
    void tabTitlesStayWholeInANarrowWindow();
    void chartListKeepsMeasurementsReadable();
    void addChartImportsAFile_data();
    void addChartImportsAFile();
    void chartSaveWritesChartXml();
    void chartTiffPagesAreWritten_data();
    void chartTiffPagesAreWritten();
    void qrPageDuringARunEndsInAMessage_data();
    void qrPageDuringARunEndsInAMessage();
    void savedPagesAreMeasuredFromTheTray_data();
    void savedPagesAreMeasuredFromTheTray();
    void printerCodeRoadThroughTheTray_data();
    void printerCodeRoadThroughTheTray();
    void pageDroppedWhileAskingIsMeasured();
    void printerAddressOfTheCodeIsOffered_data();
    void printerAddressOfTheCodeIsOffered();

private:
    // Opens the density window from the main window with a choice.
    bool Open(int templateRow, int instrumentNo);
    CVCAdjustDensity* Window() const { return m_window->GetAdjustDensity(); }
    Ui_AdjustDensity* Form() const { return Window()->Form(); }
    QTreeWidgetItem* ChartItem(const QString& name) const;
    // The chart menu's entry with `text` (the menu of a chart item).
    QAction* ChartMenuAction(const QString& text) const;
    // Saves the pages of the chart item `name` through its menu's "Save Tiff
    // image data" as `path` (NAME.tiff: pages NAME_001.tiff ...); the name the
    // dialog proposed.
    QString SaveTiffPages(const QString& name, const QString& path);
    // Lays a page file into the simulated VR-8's tray.
    bool DropInTray(const QString& page, const QString& name);
    // Opens the main window as at the first start (no stored settings), in
    // the font start-up sets, and lets it settle; returns the font to
    // restore afterwards.
    QFont OpenFirstStartWindow();
    // Ticks the chart item `chart`, feeds `sheet` to the simulated VR-8 and
    // waits until its measurement is stored and the run has ended.
    void MeasureTickedSheet(QTreeWidgetItem* chart, const tChartDefinitionData& sheet);

    std::unique_ptr<QTemporaryDir> m_tray;
};

void TestAdjustDensity::MeasureTickedSheet(QTreeWidgetItem* chart, const tChartDefinitionData& sheet)
{
    const int measurements = m_model->GetDensityMeasure().size();
    chart->setCheckState(0, Qt::Checked);
    FeedSheet(sheet, m_model->GetSelectDensityChart().JobID);
    QTRY_VERIFY_WITH_TIMEOUT(m_model->GetDensityMeasure().size() > measurements && !Window()->IsMeasuring(), 20000);
}

QFont TestAdjustDensity::OpenFirstStartWindow()
{
    CloseWindow();
    QFile::remove(GetHomeDirectory() + QStringLiteral("/Setting.bin"));
    const QFont before = QApplication::font();
    QApplication::setFont(GetBasicFont());
    OpenWindow();
    QTest::qWait(800);
    return before;
}

void TestAdjustDensity::initTestCase()
{
    COutputImage::InitializeImageMagick("tst_adjustdensity");
    InitApplication();
}

void TestAdjustDensity::init()
{
    VXSim_Reset();
    // Pages laid into this folder are fed to the simulated VR-8.
    m_tray = std::make_unique<QTemporaryDir>();
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray->path()));
    MainWindowOptions options;
    // The simulated VR-8 is the stored instrument: the window connects it at start-up.
    options.prepare = [](CModel& model) { StoreSimulatedVR8(model); };
    Start(options);
    // The main window's connection at start-up comes first, as for a user.
    QTest::qWait(800);
}

void TestAdjustDensity::cleanup()
{
    if (Window()->isVisible()) {
        Window()->close();
    }
    Stop();
}

bool TestAdjustDensity::DropInTray(const QString& page, const QString& name)
{
    // Copied under a hidden name first: the tray takes a page once it is whole.
    const QString hidden = QDir(m_tray->path()).filePath(QLatin1Char('.') + name);
    return QFile::copy(page, hidden) && QFile::rename(hidden, QDir(m_tray->path()).filePath(name));
}

bool TestAdjustDensity::Open(int templateRow, int instrumentNo)
{
    m_watcher->onDialog = ChooseDensityWindow(templateRow, instrumentNo);
    m_window->actionCvcAdjustDensityTriggered();
    m_watcher->onDialog = nullptr;
    return Window()->isVisible();
}

QTreeWidgetItem* TestAdjustDensity::ChartItem(const QString& name) const
{
    QTreeWidget* tree = Form()->treeChartList;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name) {
            return tree->topLevelItem(i);
        }
    }
    return nullptr;
}

QAction* TestAdjustDensity::ChartMenuAction(const QString& text) const
{
    for (QMenu* menu : Window()->findChildren<QMenu*>()) {
        const QList<QAction*> actions = menu->actions();
        if (actions.isEmpty() || actions.first()->text() != QStringLiteral("Save")
            || actions.last()->text() != QStringLiteral("Delete")) {
            continue;
        }
        for (QAction* action : actions) {
            if (action->text() == text) {
                return action;
            }
        }
    }
    return nullptr;
}

QString TestAdjustDensity::SaveTiffPages(const QString& name, const QString& path)
{
    QTreeWidgetItem* chart = ChartItem(name);
    if (!chart) {
        return QString();
    }
    Form()->treeChartList->setCurrentItem(chart);
    QString proposed;
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        AcceptFileDialog(files, path);
    };
    QAction* action = ChartMenuAction(QStringLiteral("Save Tiff image data"));
    if (action && action->isEnabled()) {
        action->trigger();
    }
    m_watcher->onDialog = nullptr;
    return proposed;
}

// Prints a printer's QR code onto a page with the simulated VR-8's tool, as a
// person makes a printer's page for the tray (platform/vr8sdk/README.md).
static bool StampPrinterCode(const QString& page, const QString& kind, const QString& printID,
                             const QString& address, const QString& out)
{
    QProcess tool;
    tool.start(QStringLiteral(MERVIK_VR8_PRINTERCODE), { page, kind, printID, address, out });
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0
        && QFile::exists(out);
}

void TestAdjustDensity::unreadableMeasurementIsNamed_data()
{
    // Whether the file is cut to half its length or loses its last 8 bytes.
    QTest::addColumn<bool>("half");
    QTest::newRow("8 bytes short") << false;
    QTest::newRow("cut to half") << true;
}

void TestAdjustDensity::unreadableMeasurementIsNamed()
{
    QFETCH(bool, half);
    QVERIFY(Open(0, 0));
    QTreeWidget* tree = Form()->treeChartList;
    QTreeWidgetItem* chartItem = tree->topLevelItem(0);
    QVERIFY(chartItem);
    tree->setCurrentItem(chartItem);
    const int chartID = chartItem->data(0, Qt::UserRole).toInt();
    tMeasurementDataSheets measure;
    measure.SheetCount = 1;
    measure.Sheets = new tMeasurementData[1]();
    measure.Sheets[0].Page = 1;
    measure.Sheets[0].PatchCount = 3;
    measure.Sheets[0].MeasuredCount = 3;
    measure.Sheets[0].MeasureData = new tMeasurementData::tMeasureData[3]();
    int measureID = 0;
    QCOMPARE(m_model->GetDocumentData()->CreateDensityMeasure(measureID, chartID, measure), 0);
    FreeMeasure(measure);
    QTreeWidgetItem* measureItem = nullptr;
    const auto listed = [&] {
        for (int i = 0; i < chartItem->childCount() && !measureItem; ++i) {
            if (chartItem->child(i)->data(0, Qt::UserRole).toInt() == measureID)
                measureItem = chartItem->child(i);
        }
        return measureItem != nullptr;
    };
    QTRY_VERIFY(listed());

    const QString path = m_model->GetDocumentFilePath(DataTypeDensityMeasure, measureID, chartID);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // The store is kept from one test to the next: the measurement goes.
    const auto remove = qScopeGuard([&] {
        file.close();
        QFile::remove(path);
    });
    QVERIFY(file.resize(half ? whole.size() / 2 : whole.size() - 8));
    file.flush();

    // Selected, it cannot be read: nothing of it is shown, and one box
    // names its file.
    tree->setCurrentItem(chartItem);
    const int boxes = m_watcher->boxes.size();
    tree->setCurrentItem(measureItem);
    QTRY_COMPARE(m_watcher->boxes.size(), boxes + 1);
    QCOMPARE(m_watcher->boxes.last(),
             GetErrorData(MessageDocumentUnreadable).message.arg(QDir::toNativeSeparators(path)));
    QTest::qWait(100);
    QCOMPARE(m_watcher->boxes.size(), boxes + 1);
}

void TestAdjustDensity::choiceListsTheTemplatesInstruments_data()
{
    QTest::addColumn<int>("templateRow");
    QTest::addColumn<QStringList>("instruments");
    QTest::addColumn<QString>("title");
    QTest::newRow("C7") << 0 << QStringList({ "VR-8", "VR-3", "VR-3 WL" })
                        << QStringLiteral("Qelvarin PrintPro C7 Density Balance : VR-8");
    QTest::newRow("C7 SRA3") << 1 << QStringList({ "VR-8", "VR-6", "VR-3", "VR-3 WL" })
                             << QStringLiteral("Qelvarin PrintPro C7 SRA3 Density Balance : VR-8");
    QTest::newRow("C9 colour") << 3 << QStringList({ "VR-8", "VR-6" })
                               << QStringLiteral("Qelvarin PrintPro C9 Color Density Balance : VR-8");
}

void TestAdjustDensity::choiceListsTheTemplatesInstruments()
{
    QFETCH(int, templateRow);
    QFETCH(QStringList, instruments);
    QFETCH(QString, title);
    CVCSelectAdjustDensity choice(m_model, nullptr);
    QStringList listed;
    int templateNo = -2;
    int instrumentNo = -2;
    QString shownTitle;
    bool okEnabled = false;
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* templates = dialog->findChild<QListWidget*>(QStringLiteral("listTemplate"));
        QCOMPARE(templates->count(), m_model->GetTemplateNames().size());
        templates->setCurrentRow(templateRow);
        auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listInstrument"));
        for (int i = 0; i < list->count(); ++i) {
            listed << list->item(i)->text();
        }
        okEnabled = dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->isEnabled();
        templateNo = choice.GetTemplateNo();
        instrumentNo = choice.GetInstrumentNo();
        shownTitle = choice.GetTitle();
        dialog->accept();
    };
    QCOMPARE(choice.exec(), 1);
    QCOMPARE(listed, instruments);
    QVERIFY(okEnabled);
    QCOMPARE(templateNo, templateRow);
    QCOMPARE(instrumentNo, 0);
    QCOMPARE(shownTitle, title);
}

void TestAdjustDensity::cancelledChoiceLeavesTheMainWindow()
{
    m_watcher->onDialog = nullptr;
    m_window->actionCvcAdjustDensityTriggered();
    QCOMPARE(m_watcher->dialogs, QStringList({ "Select Printer, Adjustment item, and Instrument" }));
    QVERIFY(!Window()->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
    QCOMPARE(Window()->GetTemplateInstrumentNo(), -1);
}

void TestAdjustDensity::handheldThenVR8Opening()
{
    QCOMPARE(VXSim_Plug(DI_MODEL_VR3, 4711), 0);
    QVERIFY(Open(0, 2));
    QVERIFY(!m_window->isVisible());
    QCOMPARE(Window()->windowTitle(), QStringLiteral("Qelvarin PrintPro C7 Density Balance : VR-3"));
    QCOMPARE(MenuTitles(Form()->menuBar), QStringList({ "File(&F)", "View(&V)", "Instrument(&I)" }));
    QCOMPARE(Form()->tabChartCanvas->count(), 1);
    QCOMPARE(Form()->tabChartCanvas->widget(0), Form()->tabHandyDensitometerChartLayout);
    QStringList labels;
    for (QLabel* label : Form()->statusBar->findChildren<QLabel*>()) {
        labels << label->text();
    }
    QVERIFY2(labels.contains(QStringLiteral("VR-3 4711")), qPrintable(labels.join('|')));
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    Window()->close();
    QVERIFY(m_window->isVisible());
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);

    QVERIFY(Open(0, 0));
    QCOMPARE(MenuTitles(Form()->menuBar),
             QStringList({ "File(&F)", "View(&V)", "Settings(&S)", "Instrument(&I)" }));
    QCOMPARE(Form()->tabChartCanvas->count(), 2);
    QVERIFY(m_model->GetVR8ConnectStatus());
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    // Connect, Disconnect and Cancel run their slots once per click, whatever
    // was bound by earlier openings.
    Form()->actionVR8Disconnect->trigger();
    QVERIFY(!m_model->GetVR8ConnectStatus());
    const unsigned connects = VR8Sim_CallCount("VR8_Connect");
    Form()->actionVR8Connect->trigger();
    QCOMPARE(VR8Sim_CallCount("VR8_Connect"), connects + 1);
    QVERIFY(m_model->GetVR8ConnectStatus());
}

void TestAdjustDensity::closingBringsTheMainWindowUpToDate_data()
{
    QTest::addColumn<int>("templateRow");
    QTest::addColumn<int>("instrumentNo");
    QTest::addColumn<bool>("disconnectInside");
    QTest::addColumn<bool>("connectedAfter");
    // The density window keeps the VR-8 and the user disconnects it there.
    QTest::newRow("VR-8, disconnected in the density window") << 0 << 0 << true << false;
    // The density window keeps the VR-8 connected.
    QTest::newRow("VR-8, left connected") << 0 << 0 << false << true;
    // The VR-6 does not share the computer with the VR-8: the main window
    // drops it on opening and connects it again on closing.
    QTest::newRow("VR-6") << 1 << 1 << false << true;
}

void TestAdjustDensity::closingBringsTheMainWindowUpToDate()
{
    QFETCH(int, templateRow);
    QFETCH(int, instrumentNo);
    QFETCH(bool, disconnectInside);
    QFETCH(bool, connectedAfter);
    if (instrumentNo == 1)
        QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 4712), 0);
    Ui_MainWindow* main = m_window->GetForm();
    QVERIFY(m_model->GetVR8ConnectStatus());
    auto* statusLine = main->statusBar->findChild<QLabel*>(QStringLiteral("labelStatus1"));
    auto* unitLine = main->statusBar->findChild<QLabel*>(QStringLiteral("labelStatus2"));
    QVERIFY(statusLine && unitLine);
    const QString connectedText = unitLine->text();
    QCOMPARE(connectedText, QStringLiteral("VR-8 V8000001"));
    main->treeRecognition->setCurrentItem(nullptr);

    QVERIFY(Open(templateRow, instrumentNo));
    QCOMPARE(m_model->GetVR8ConnectStatus(), instrumentNo == 0);
    if (instrumentNo == 1) {
        // Dropped for the density window: shown so at once.
        QVERIFY(!main->actionVR8ConnectDisconnect->isChecked());
        QVERIFY(main->actionVR8Connect->isVisible());
    }
    if (disconnectInside) {
        Form()->actionVR8Disconnect->trigger();
        QVERIFY(!m_model->GetVR8ConnectStatus());
    }
    Window()->close();
    QTRY_VERIFY(m_window->isVisible());
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);

    QCOMPARE(m_model->GetVR8ConnectStatus(), connectedAfter);
    QCOMPARE(main->actionVR8ConnectDisconnect->isChecked(), connectedAfter);
    QCOMPARE(main->actionVR8Disconnect->isVisible(), connectedAfter);
    QCOMPARE(unitLine->text(), connectedAfter ? connectedText : QString());
    QTRY_COMPARE(statusLine->text(), CModel::GetUpdateVR8StatusMessage(m_model->GetVR8Status()));
    if (!connectedAfter)
        QCOMPARE(statusLine->text(), CModel::GetUpdateVR8StatusMessage(CModel::VR8_STATUS_DISCONNECTED));
    QVERIFY(main->treeRecognition->currentItem());
    QCOMPARE(main->treeRecognition->currentItem(), main->treeRecognition->topLevelItem(0));
    QCOMPARE(main->treeRecognition->currentItem()->text(0), QStringLiteral("<Freeform Chart>"));
}

void TestAdjustDensity::tickedChartIsMeasuredOnTheVR8()
{
    m_model->GetSetting().DeleteJob = true;
    QVERIFY(Open(0, 0));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    QCOMPARE(chart->checkState(0), Qt::Unchecked);
    chart->setCheckState(0, Qt::Checked);
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_DENSITY_CHART);
    const unsigned job = m_model->GetSelectDensityChart().JobID;
    QVERIFY(job != 0);

    QList<bool> stopEnabled;
    QList<int> statuses;
    connect(Window(), &CVCAdjustDensity::setMeasurementStopEnable, this, [&](bool on) { stopEnabled << on; });
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    FeedSheet(stored.Sheets[0], job);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->GetDensityMeasure().isEmpty() && !Window()->IsMeasuring()
                                 && statuses.contains(CModel::VR8_STATUS_WAIT_SHEET),
                             20000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    // The stop controls were on while measuring and are off again.
    QVERIFY(stopEnabled.contains(true));
    QCOMPARE(stopEnabled.last(), false);
    QVERIFY(!Form()->pushMeasurementCancel->isEnabled());
    QVERIFY(Form()->dockChartList->isEnabled());
    QCOMPARE(m_model->GetDensityMeasure().size(), 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().first();
    QCOMPARE(record.MeasuredCount, int(stored.Sheets[0].PatchCount));
    // The new measurement is listed under its chart and current; the chart is unticked.
    QTreeWidgetItem* current = Form()->treeChartList->currentItem();
    QVERIFY(current);
    QCOMPARE(current->parent(), chart);
    QCOMPARE(current->data(0, Qt::UserRole).toInt(), record.FileID);
    QCOMPARE(chart->checkState(0), Qt::Unchecked);
    QCOMPARE(VR8Sim_JobCount(), 0u);
    FreeChart(stored);
}

void TestAdjustDensity::printerChartRunIsSentOrSaved_data()
{
    QTest::addColumn<bool>("autoSend");
    QTest::addColumn<QStringList>("dialogs"); // dialogs seen after the run
    QTest::addColumn<int>("uploads");         // requests the printer received
    QTest::newRow("sending on: uploaded") << true << QStringList() << 1;
    QTest::newRow("sending off: the save dialog") << false << QStringList({ "Save Measurement data" }) << 0;
}

void TestAdjustDensity::printerChartRunIsSentOrSaved()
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

void TestAdjustDensity::lostConnectionIsReported()
{
    QVERIFY(Open(0, 0));
    QVERIFY(m_model->GetVR8ConnectStatus());
    // The instrument goes away: the model reports the lost connection.
    VR8Sim_Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->boxes.size(), 1, 10000);
    QCOMPARE(m_watcher->boxes.first(), GetErrorData(31).message);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(Form()->actionVR8Connect->isVisible());
}

void TestAdjustDensity::secondStartBringsTheDensityWindowForward()
{
    // The density window is what the person works in (the main window is
    // hidden): minimised and another window in front, a second start brings
    // it back active.
    QVERIFY(Open(0, 0));
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    Window()->showMinimized();
    QTRY_VERIFY(Window()->isMinimized());
    m_window->BringForward();
    QTRY_VERIFY(!Window()->isMinimized());
    QTRY_VERIFY(Window()->isActiveWindow());
    QVERIFY(!m_window->isVisible());
}

void TestAdjustDensity::placeStoredOnALargerScreenComesBackOnTheScreen()
{
    // Left at 1100 x 900 on a larger screen, opened again on a 1024 x 768
    // desktop: the window comes back whole on it, its Cancel and "Add
    // Chart" with it.
    QVERIFY(Open(0, 0));
    Window()->setGeometry(60, 40, 1100, 900);
    QTRY_COMPARE(Window()->size(), QSize(1100, 900));
    Window()->close();
    QTRY_VERIFY(m_window->isVisible());
    const QRect desktop(0, 0, 1024, 768);
    SetFittingDesktop(desktop);
    // The next openings come at the form's size again.
    const auto back = qScopeGuard([this] {
        SetFittingDesktop(LargeDesktop);
        Window()->resize(1024, 768);
    });
    QVERIFY(Open(0, 0));
    QTRY_VERIFY2(desktop.contains(Window()->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1x%2 at %3,%4")
                                .arg(Window()->frameGeometry().width())
                                .arg(Window()->frameGeometry().height())
                                .arg(Window()->frameGeometry().x())
                                .arg(Window()->frameGeometry().y())));
    for (QPushButton* button : { Form()->pushMeasurementCancel, Form()->pushAddChart }) {
        QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
        QVERIFY2(desktop.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())),
                 qPrintable(button->objectName()));
    }
}

void TestAdjustDensity::choiceOpensOverTheMainWindow()
{
    // The density window was left at a place of a larger screen, off this
    // 1024 x 768 one: "Select Printer, Adjustment item, and Instrument" opens
    // over the main window the person works in, not over that hidden place.
    QVERIFY(Open(0, 0));
    const QRect densityBefore = Window()->geometry();
    const QRect mainBefore = m_window->geometry();
    // The next openings come at the places of before.
    const auto back = qScopeGuard([&] {
        Window()->setGeometry(densityBefore);
        m_window->setGeometry(mainBefore);
    });
    Window()->setGeometry(500, 400, 1024, 768);
    QTRY_VERIFY((Window()->pos() - QPoint(500, 400)).manhattanLength() <= 4);
    Window()->close();
    QTRY_VERIFY(m_window->isVisible());
    const QRect desktop(0, 0, 1024, 768);
    m_window->setGeometry(60, 40, 900, 680);
    QTRY_COMPARE(m_window->geometry(), QRect(60, 40, 900, 680));
    QRect choice;
    const auto choose = ChooseDensityWindow(0, 0);
    m_watcher->onDialog = [&](QDialog* dialog) {
        if (qobject_cast<CVCSelectAdjustDensity*>(dialog))
            choice = dialog->frameGeometry();
        choose(dialog);
    };
    m_window->actionCvcAdjustDensityTriggered();
    m_watcher->onDialog = nullptr;
    QVERIFY(Window()->isVisible());
    const QString where = QStringLiteral("choice %1x%2 at %3,%4")
                              .arg(choice.width()).arg(choice.height()).arg(choice.x()).arg(choice.y());
    QVERIFY2(desktop.contains(choice), qPrintable(where));
    const QPoint offset = choice.center() - QRect(60, 40, 900, 680).center();
    QVERIFY2(offset.manhattanLength() <= 4, qPrintable(where));
}

void TestAdjustDensity::questionAboutAnotherVR8IsNotCovered_data()
{
    QTest::addColumn<bool>("take"); // the answer: Yes takes the connected VR-8
    QTest::newRow("No") << false;
    QTest::newRow("Yes") << true;
}

void TestAdjustDensity::questionAboutAnotherVR8IsNotCovered()
{
    // The density window connects the VR-8 at its opening and the unit that
    // answers is not the registered one: its "Connecting to VR-8..." box
    // does not cover the question, and the window follows the answer: Yes
    // leaves the VR-8 connected and named in the status bar, with no
    // connection dialog; No leaves it disconnected.
    QFETCH(bool, take);
    m_model->DisconnectVR8();
    tConnectSetting setting = m_model->GetConnectSetting(nullptr);
    setting.SerialNumber = QStringLiteral("V8000002");
    QCOMPARE(m_model->SetConnectSetting(setting), 0);
    QStringList shownWhileAsked;
    m_watcher->answer = take ? QMessageBox::Yes : QMessageBox::No;
    m_watcher->beforeAnswer = [&](QMessageBox*) {
        for (QWidget* box : Window()->ProgressBoxes() + QList<QWidget*>({ m_window->GetConnectingBox() })) {
            if (box->isVisible())
                shownWhileAsked << box->objectName() + QLatin1Char(':') + box->metaObject()->className();
        }
    };
    m_watcher->dialogs.clear();
    QVERIFY(Open(0, 0));
    QCOMPARE(m_watcher->boxes.join(QLatin1Char('|')),
             QStringLiteral("The connected VR-8 (V8000001) is not the registered VR-8 (V8000002).\n"
                            "Do you want to use it?"));
    QVERIFY2(shownWhileAsked.isEmpty(), qPrintable(shownWhileAsked.join(QStringLiteral(", "))));
    QCOMPARE(m_model->GetVR8ConnectStatus(), take);
    for (QWidget* box : Window()->ProgressBoxes())
        QVERIFY(!box->isVisible());
    if (!take)
        return;
    QCOMPARE(m_watcher->dialogs, QStringList({ "Select Printer, Adjustment item, and Instrument" }));
    QStringList labels;
    for (QLabel* label : Form()->statusBar->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("VR-8 V8000001")), qPrintable(labels.join(QLatin1Char('|'))));
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    QVERIFY(!Form()->actionVR8Connect->isVisible());
}

void TestAdjustDensity::vr6LocksSpectralValues()
{
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    QVERIFY(Open(1, 1));
    QLabel* handheld = nullptr;
    for (QLabel* label : Form()->statusBar->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("VR-6"))) {
            handheld = label;
        }
    }
    QVERIFY(handheld);
    QCOMPARE(handheld->text(), QStringLiteral("VR-6 1234"));
    QTreeWidgetItem* spectral = Form()->treeMeasurementCondition->topLevelItem(MeasurementSettingTopSpectral);
    QVERIFY(spectral);
    QCOMPARE(spectral->checkState(1), Qt::Unchecked);
    QVERIFY(!(spectral->flags() & Qt::ItemIsUserCheckable));
    QCOMPARE(m_model->GetMeasureConditionSetting(DensityBalanceWindow).SpectralEnable, 0);
}

void TestAdjustDensity::handheldRunThroughAnUnplug()
{
    // A VR-6 run of Type2_SRA3 as a person goes through it with the simulated handheld: a strip scanned
    // before Measurement is pressed is no reading of the run; the instrument unplugged during the run is
    // reported and shown as not connected while the run waits, and once it is plugged in again its strip
    // measures column A.
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    QVERIFY(Open(1, 1));
    QLabel* handheld = nullptr;
    for (QLabel* label : Form()->statusBar->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("VR-6 1234")) {
            handheld = label;
        }
    }
    QVERIFY(handheld);
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type2_SRA3"));
    QVERIFY(chart);
    Form()->treeChartList->setCurrentItem(chart);
    QVERIFY(Form()->pushHandyDensitometerChartLayoutMeasurement->isEnabled());
    QSignalSpy finished(m_model, &CModel::HandyMeasurementFinished);

    QCOMPARE(VXSim_ScanStrip(nullptr, 8), 0);   // before the run
    Form()->pushHandyDensitometerChartLayoutMeasurement->click();
    QVERIFY(Window()->IsMeasuring());
    QList<tVRSDK_PatchPosition*>* positions = nullptr;
    m_model->GetHandyPatchPosition(&positions);
    QVERIFY(positions && !positions->isEmpty());
    const unsigned strip = unsigned(positions->size()) + 2;
    QTest::qWait(1500);   // three polls
    QCOMPARE(finished.count(), 0);
    QVERIFY(!m_model->IsHandyMeasurement());

    QString labelWhileTold;
    m_watcher->beforeAnswer = [&](QMessageBox*) { labelWhileTold = handheld->text() + QLatin1Char('|'); };
    VXSim_Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->boxes.size(), 1, 5000);
    QCOMPARE(m_watcher->boxes.first(), GetErrorData(MessageHandheldLost).message);
    QCOMPARE(labelWhileTold, QStringLiteral("|"));   // not connected when the person is told
    QVERIFY(Form()->actionVR8Connect->isVisible());
    QVERIFY(Window()->IsMeasuring());
    QVERIFY(Form()->pushHandyDensitometerChartLayoutCancel->isVisible());

    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    QTRY_COMPARE_WITH_TIMEOUT(handheld->text(), QStringLiteral("VR-6 1234"), 5000);
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    QCOMPARE(VXSim_ScanStrip(nullptr, strip), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QVERIFY(m_model->IsHandyMeasurement());
    QCOMPARE(m_watcher->boxes.size(), 1);
    m_watcher->beforeAnswer = nullptr;
    Form()->pushHandyDensitometerChartLayoutCancel->click();
    QVERIFY(!Window()->IsMeasuring());
}

void TestAdjustDensity::firstOpeningShowsNamesAndDates_data()
{
    QTest::addColumn<int>("templateRow");
    QTest::addColumn<int>("instrumentNo");
    QTest::addColumn<bool>("measure");
    QTest::addColumn<int>("frame");
    QTest::newRow("C7, VR-8: Type1_A4 and Type1_A3") << 0 << 0 << false << 0;
    QTest::newRow("C9 colour, VR-8: Type4_A4") << 3 << 0 << false << 0;
    QTest::newRow("C7 SRA3, VR-6: Type2_SRA3") << 1 << 1 << false << 0;
    // A page measured, a patch of it selected: its values show whole too.
    QTest::newRow("C7, VR-8: a patch's values") << 0 << 0 << true << 0;
    // A desktop's frame: the window is made smaller by it right after it is
    // shown, as a window that fits the screen but for its frame is.
    QTest::newRow("C7, VR-8: a patch's values, window fitted with its frame") << 0 << 0 << true << 8;
}

void TestAdjustDensity::chartListKeepsMeasurementsReadable()
{
    // The window's first opening at 1024 x 768 in the program's font: a
    // page measured while the window is open lists its measurement under
    // its chart with its date whole and its name as whole as the window has
    // room for (not "Density..."); a name still cut shows whole in its tool
    // tip.
    const QFont before = OpenFirstStartWindow();
    const bool opened = Open(0, 0);
    const QSize size = Window()->size();
    QCoreApplication::processEvents();
    QTreeWidgetItem* chart = opened ? ChartItem(QStringLiteral("Type1_A4")) : nullptr;
    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    QTreeWidget* tree = Form()->treeChartList;
    QStringList cut;
    QStringList names;
    QStringList tips;
    int centralWidth = 0;
    int centralLeast = 0;
    if (chart && m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()) == 0) {
        MeasureTickedSheet(chart, stored.Sheets[0]);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(50);
        CutTextCheck::CheckColumnsInView(tree, { 0, 1 }, cut);
        CutTextCheck::CheckCellTexts(tree, 0, names);
        centralWidth = Window()->centralWidget()->width();
        // The least the central widget can take, in the font it is shown in.
        centralLeast = qMax(Window()->centralWidget()->minimumWidth(),
                            Window()->centralWidget()->minimumSizeHint().width());
        // Every name still cut shows whole in its tool tip.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QRect row = tree->visualItemRect(*it);
            if (row.isEmpty())
                continue;
            const QPoint at(tree->header()->sectionViewportPosition(0) + tree->header()->sectionSize(0) - 4,
                            row.center().y());
            QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree->viewport(), &help);
            if (QToolTip::isVisible())
                tips << QToolTip::text();
            QToolTip::hideText();
        }
    }
    FreeChart(stored);
    QApplication::setFont(before);
    QVERIFY(chart);
    QCOMPARE(size, QSize(1024, 768));
    QVERIFY(chart->childCount() > 0);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    // A name still cut shows whole in its tool tip, and only when the list
    // has taken all the room the central widget can give.
    for (const QString& name : names) {
        const QString text = name.section(QLatin1Char('"'), 1, 1);
        QVERIFY2(tips.contains(text), qPrintable(name));
    }
    if (!names.isEmpty())
        QCOMPARE(centralWidth, centralLeast);
}

void TestAdjustDensity::firstOpeningShowsNamesAndDates()
{
    // The window's first opening, nothing stored about its layout, at the
    // form's size (a 1024 x 768 screen) in the program's font: the names and
    // dates of the pre-installed charts, the titles of the docks and the
    // values of a measured patch show whole, without scrolling sideways.
    QFETCH(int, templateRow);
    QFETCH(int, instrumentNo);
    QFETCH(bool, measure);
    QFETCH(int, frame);
    if (instrumentNo == 1) {
        QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    }
    const QFont before = OpenFirstStartWindow();
    const bool opened = Open(templateRow, instrumentNo);
    const QSize size = Window()->size();
    if (opened && frame > 0) {
        NarrowByFrame(Window(), QSize(frame, CutTextCheck::TitleBarHeight));
    }
    QCoreApplication::processEvents();
    // A page of Type1_A4 measured and its first patch selected.
    int valueColumns = 0;
    QTreeWidgetItem* chart = opened && measure ? ChartItem(QStringLiteral("Type1_A4")) : nullptr;
    tChartDefinitionDataSheets stored;
    ClearChart(stored);
    if (chart && m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()) == 0) {
        MeasureTickedSheet(chart, stored.Sheets[0]);
        if (QTest::currentTestFailed())
            return;
        Window()->SelectPatch(0, 0, 0);
        QCoreApplication::processEvents();
        valueColumns = Form()->treeMeasurementData->columnCount() - 1;
    }
    FreeChart(stored);
    QStringList cut;
    CutTextCheck::CheckColumnsInView(Form()->treeMeasurementData, { 0, 1 }, cut);
    if (valueColumns > 0) {
        // The values of a four-colour solid, the widest a patch of these
        // CMYK charts can have, show whole too.
        tPatchValue solid;
        solid.ColorSpace = ColorSpaceCMYK;
        solid.Averaged = true;
        std::fill_n(solid.ColorValue, 4, 100.0f);
        std::fill_n(solid.MeasureValue[0].Density, 4, 1.864f);
        std::fill_n(solid.AverageValue[0].Density, 4, 1.858f);
        DisplayDataMeasurementData(Form()->treeMeasurementData, Form()->treeMeasurementCondition, &solid, true);
        CutTextCheck::CheckColumnsInView(Form()->treeMeasurementData, { 0, 1 }, cut);
    }
    const int charts = Form()->treeChartList->topLevelItemCount();
    CutTextCheck::CheckColumnsInView(Form()->treeChartList, { 0, 1 }, cut);
    cut << CutDockTitles({ Form()->dockChartList, Form()->dockMeasurementCondition, Form()->dockMeasurementData });
    // The tabs' titles show whole, and the page rows keep their texts whole
    // while the central widget gives way.
    CutTextCheck::CheckTabBar(Form()->tabChartCanvas->tabBar(), cut);
    for (int page = 0; page < Form()->tabChartCanvas->count(); ++page) {
        Form()->tabChartCanvas->setCurrentIndex(page);
        QCoreApplication::processEvents();
        cut << CutTextCheck::FindCutTexts(Form()->tabChartCanvas->currentWidget());
    }
    Form()->tabChartCanvas->setCurrentIndex(0);
    if (frame > 0) {
        Window()->resize(1024, 768);
    }
    QApplication::setFont(before);
    QVERIFY(opened);
    QCOMPARE(size, QSize(1024, 768));
    QVERIFY(charts > 0);
    QCOMPARE(valueColumns, measure ? 1 : 0);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void TestAdjustDensity::tabTitlesStayWholeInANarrowWindow()
{
    // The window made narrow, in the program's font: the docks give way
    // before the chart canvas's tabs, whose titles stay whole ("Measured
    // Point", not "Measured Po...").
    const QFont before = OpenFirstStartWindow();
    const bool opened = Open(0, 0);
    QStringList cut;
    if (opened) {
        Window()->resize(640, 600);
        QTRY_VERIFY(Window()->width() < 1024);
        QCoreApplication::processEvents();
        CutTextCheck::CheckTabBar(Form()->tabChartCanvas->tabBar(), cut);
    }
    QApplication::setFont(before);
    QVERIFY(opened);
    QCOMPARE(Form()->tabChartCanvas->count(), 2);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

QTEST_MAIN(TestAdjustDensity)
#include "tst_adjustdensity.moc"

void TestAdjustDensity::addChartImportsAFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("csv patch list") << QByteArray("SAMPLE_ID,CMYK_C,CMYK_M,CMYK_Y,CMYK_K\n1,100,0,0,0\n2,0,100,0,0\n")
                                    << true;
    // A file that cannot be read is reported, and nothing is stored.
    QTest::newRow("unreadable") << QByteArray("SAMPLE_ID,CMYK_C\n1,abc\n") << false;
}

void TestAdjustDensity::addChartImportsAFile()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, stored);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Press_Check.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();

    QVERIFY(Open(0, 0));
    const int before = m_model->GetDensityChart().size();
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        files->selectNameFilter(QStringLiteral("csv File (*.csv)"));
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    };
    QVERIFY(Form()->pushAddChart->isEnabled());
    Form()->pushAddChart->click();
    m_watcher->onDialog = nullptr;

    if (stored) {
        QCOMPARE(m_model->GetDensityChart().size(), before + 1);
        QTRY_VERIFY(ChartItem(QStringLiteral("Press_Check")) != nullptr);
        QCOMPARE(Form()->treeChartList->currentItem(), ChartItem(QStringLiteral("Press_Check")));
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    } else {
        QCOMPARE(m_model->GetDensityChart().size(), before);
        QTRY_COMPARE(m_watcher->boxes, QStringList({ GetErrorData(3).message }));
    }
    // The chosen file's folder is remembered for the next dialog.
    QCOMPARE(m_model->GetSavePath(), QFileInfo(path).absolutePath());
}

void TestAdjustDensity::chartSaveWritesChartXml()
{
    QVERIFY(Open(0, 0));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    Form()->treeChartList->setCurrentItem(chart);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("density.xml"));
    QString proposed;
    m_watcher->onDialog = [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files) {
            dialog->reject();
            return;
        }
        proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
    };
    QAction* save = ChartMenuAction(QStringLiteral("Save"));
    QVERIFY(save);
    QVERIFY(save->isEnabled());
    save->trigger();
    m_watcher->onDialog = nullptr;

    QCOMPARE(proposed, QStringLiteral("Type1_A4.xml"));
    QVERIFY(QFile::exists(path));
    // What was written reads back as the same chart.
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
    tChartDefinitionDataSheets read;
    InputFileFormatType kind = InputFileFormatType(0);
    int patchCount = 0;
    QCOMPARE(m_model->InputChartDefinition(read, kind, patchCount, path, 0), 0);
    QCOMPARE(read.SheetCount, stored.SheetCount);
    QCOMPARE(read.ChartPatchCount, stored.ChartPatchCount);
    QCOMPARE(read.ChartName, stored.ChartName);
    FreeChart(read);
    FreeChart(stored);
    QCOMPARE(m_model->GetSavePath(), QFileInfo(path).absolutePath());
}

// The chart menu's "Save Tiff image data" writes a density chart's pages for
// printing: one page per sheet, of the chart's page size at 300 dpi, with
// the chart's patches in their places.
void TestAdjustDensity::chartTiffPagesAreWritten_data()
{
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<int>("width");  // pixels at 300 dpi
    QTest::addColumn<int>("height");
    QTest::newRow("Type1_A4") << QStringLiteral("Type1_A4") << 2480 << 3507;
    // 320 patches in 14 rows of 24: the last row is short, its rest paper.
    QTest::newRow("Type1_A3, a short last row") << QStringLiteral("Type1_A3") << 3507 << 4960;
}

void TestAdjustDensity::chartTiffPagesAreWritten()
{
    QFETCH(QString, chartName);
    QFETCH(int, width);
    QFETCH(int, height);
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    QCOMPARE(SaveTiffPages(chartName, folder.filePath(QStringLiteral("density.tiff"))), chartName + ".tiff");
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({ "density_001.tiff" }));
    const TiffPage page = ReadTiffPage(folder.filePath(QStringLiteral("density_001.tiff")));
    QVERIFY(page.Read);
    // The page size at 300 dpi, CMYK.
    QCOMPARE(int(page.Width), width);
    QCOMPARE(int(page.Height), height);
    QCOMPARE(int(page.Samples), 4);
    QCOMPARE(page.XResolution, 300.0f);
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, ChartItem(chartName)->data(0, Qt::UserRole).toInt()), 0);
    const tChartDefinitionData& sheet = stored.Sheets[0];
    QCOMPARE(stored.Barcode, 0);
    const auto& area = sheet.AreaCoordinate[0];
    auto middle = [&](int row, int column) {
        return page.At(int((area.LeftTopX + column * area.PatchWidthGap + area.PatchWidth / 2) * 300 / 2540),
                       int((area.LeftTopY + row * area.PatchHeightGap + area.PatchHeight / 2) * 300 / 2540));
    };
    // Every patch at the middle of its place has its tints; the corner is paper.
    const double full = page.Bits == 16 ? 65535.0 : 255.0;
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const auto& patch = sheet.PatchColors[p];
        const std::vector<unsigned> at = middle(patch.Row, patch.Column);
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(at[size_t(k)], unsigned(double(patch.ColorValue[k]) / 100.0 * full));
        }
    }
    const std::vector<unsigned> paper({ 0, 0, 0, 0 });
    QCOMPARE(page.At(5, 5), paper);
    const int cells = sheet.AreaLayout[0].RowCount * sheet.AreaLayout[0].ColumnCount;
    for (int cell = int(sheet.PatchCount); cell < cells; ++cell) {
        QCOMPARE(middle(cell / sheet.AreaLayout[0].ColumnCount, cell % sheet.AreaLayout[0].ColumnCount), paper);
    }
    FreeChart(stored);
    QCOMPARE(m_model->GetSavePath(), QFileInfo(folder.path()).absoluteFilePath());
}

void TestAdjustDensity::qrPageDuringARunEndsInAMessage_data()
{
    QTest::addColumn<bool>("ticked");
    // "designed": a chart of the main window's with its own QR code; "saved": a pre-installed chart's
    // page (patches edge to edge, no QR code); "own code": that chart's page printed with its own QR
    // code; "printer": the saved page with a printer's code of the print ID.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("printID");
    QTest::addColumn<int>("message"); // 0: measured as the ticked chart's sheet
    // "Confirm chart recognition result before start of measurement" (a sheet recognised
    // on its own would wait for its points to be checked in the main window).
    QTest::addColumn<bool>("confirm");
    QTest::newRow("own chart code, no chart ticked") << false << "designed" << QString() << 62 << false;
    QTest::newRow("pre-installed chart's own code, no chart ticked")
        << false << "own code" << QString() << 62 << false;
    QTest::newRow("pre-installed chart's own code, no chart ticked, points confirmed")
        << false << "own code" << QString() << 62 << true;
    QTest::newRow("pre-installed chart's page, no chart ticked") << false << "saved" << QString() << 62 << false;
    QTest::newRow("own chart code, a chart ticked") << true << "designed" << QString() << 0 << false;
    QTest::newRow("own chart code, a chart ticked, points confirmed") << true << "designed" << QString() << 0 << true;
    // Kind 1 with Q and Z gives the key 1QZ, which names no chart, and no
    // chart answers to its Q and Z either.
    QTest::newRow("printer code naming no chart") << false << "printer" << QStringLiteral("QXXXXXXXXZ") << 63 << false;
    QTest::newRow("printer code naming no chart, a chart ticked")
        << true << "printer" << QStringLiteral("QXXXXXXXXZ") << 63 << false;
}

// A page with a QR code fed while the density window measures is measured or
// answered with a message; it is never dropped without a word, and after the
// message the window waits for the next page, which is measured.  A page
// without a printer's code (a chart of the main window's with its own code,
// or a page without a code) names no density chart: with a chart ticked it is
// measured as that chart's sheet, without one it is refused (it is not
// recognised on its own and left waiting for its points to be checked, which
// only the main window can do).  A printer's code that names no chart of the
// template is refused as such.
void TestAdjustDensity::qrPageDuringARunEndsInAMessage()
{
    QFETCH(bool, ticked);
    QFETCH(QString, page);
    QFETCH(QString, printID);
    QFETCH(int, message);
    QFETCH(bool, confirm);
    m_model->GetSetting().ConfirmChart = confirm;
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    const QString fed = folder.filePath(QStringLiteral("qr.tiff"));
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    // The pages are written as "Save Tiff image data" writes them, without
    // selecting anything in the list.
    const QString saved = folder.filePath(QStringLiteral("page_001.tiff"));
    {
        tChartDefinitionDataSheets stored;
        QCOMPARE(m_model->ReadDensityChart(stored, chart->data(0, Qt::UserRole).toInt()), 0);
        QCOMPARE(m_model->OutputFileChartDataTiff(folder.filePath(QStringLiteral("page.tiff")), stored), 0);
        FreeChart(stored);
    }
    if (page == QStringLiteral("designed") || page == QStringLiteral("own code")) {
        tChartDefinitionDataSheets qrChart;
        if (page == QStringLiteral("designed")) {
            qrChart = MakeTiffChart(21000, 29700, 2, 10, 16, 1, 1);
        } else {
            QCOMPARE(m_model->ReadDensityChart(qrChart, chart->data(0, Qt::UserRole).toInt()), 0);
            qrChart.Barcode = 1;
            // The code goes where its white block lies on the page and covers no patch, as the output
            // demands: the first such corner on a 10 mm grid.
            auto& corner = qrChart.Sheets[0].BarcodeCoordinate;
            const auto printable = [&] {
                return m_model->IsChartBarcodeOnPage(qrChart) && !m_model->IsChartBarcodeOverPatch(qrChart);
            };
            bool placed = false;
            for (int y = 0; !placed && y < qrChart.Sheets[0].Height; y += 1000) {
                for (int x = 0; !placed && x < qrChart.Sheets[0].Width; x += 1000) {
                    corner.LeftTopX = x;
                    corner.LeftTopY = y;
                    placed = printable();
                }
            }
            QVERIFY(placed);
        }
        QCOMPARE(m_model->OutputFileChartDataTiff(fed, qrChart), 0);
        FreeChart(qrChart);
        QVERIFY(QFile::rename(folder.filePath(QStringLiteral("qr_001.tiff")), fed));
    } else if (page == QStringLiteral("saved")) {
        QVERIFY(QFile::copy(saved, fed));
    } else {
        QVERIFY(StampPrinterCode(saved, QStringLiteral("1"), printID, QStringLiteral("127.0.0.1"), fed));
    }
    if (ticked) {
        chart->setCheckState(0, Qt::Checked);
        QVERIFY(m_model->GetSelectDensityChart().JobID != 0);
    } else {
        QVERIFY(!Form()->treeChartList->currentItem());
    }
    const int before = m_model->GetDensityMeasure().size();
    QList<int> statuses;
    connect(m_model, &CModel::UpdateVR8StatusDensity, this, [&](int s) { statuses << s; });
    QVERIFY(DropInTray(fed, QStringLiteral("qr.tiff")));
    QTRY_VERIFY_WITH_TIMEOUT(statuses.contains(CModel::VR8_STATUS_PRESCANNING), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty() || m_model->GetDensityMeasure().size() > before, 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(!Window()->IsMeasuring(), qPrintable(m_watcher->boxes.join('|')), 20000);
    if (message == 0) {
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
        QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
        return;
    }
    QCOMPARE(m_watcher->boxes, QStringList({ GetErrorData(message).message }));
    QCOMPARE(m_model->GetDensityMeasure().size(), before);
    // Back to waiting for a chart: the next page, of the chart now ticked, is measured.
    QTRY_COMPARE_WITH_TIMEOUT(int(m_model->GetVR8Status()), int(CModel::VR8_STATUS_WAIT_SHEET), 10000);
    QVERIFY(StatusTexts(Form()->statusBar).contains(QStringLiteral("Waiting. please insert chart.")));
    if (!ticked) {
        chart->setCheckState(0, Qt::Checked);
        QVERIFY(m_model->GetSelectDensityChart().JobID != 0);
    }
    QVERIFY(DropInTray(saved, QStringLiteral("next.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1 && !Window()->IsMeasuring(),
                              qPrintable(m_watcher->boxes.join('|')), 60000);
    QCOMPARE(m_watcher->boxes.size(), 1);
    QCOMPARE(m_model->GetDensityMeasure().last().ChartFileID, chart->data(0, Qt::UserRole).toInt());
    QCOMPARE(m_model->GetDensityMeasure().last().MeasuredCount, 160);
}

void TestAdjustDensity::savedPagesAreMeasuredFromTheTray_data()
{
    QTest::addColumn<int>("templateRow");
    QTest::addColumn<QString>("chartName");
    QTest::newRow("Type1_A4, 10 x 16") << 0 << QStringLiteral("Type1_A4");
    QTest::newRow("Type3_A4, 12 x 20") << 2 << QStringLiteral("Type3_A4");
    QTest::newRow("Type1_A3, 14 x 24 with a short last row") << 0 << QStringLiteral("Type1_A3");
    QTest::newRow("Type4_A4, two sheets") << 3 << QStringLiteral("Type4_A4");
}

// The pre-installed density charts lay their patches edge to edge.  Their
// pages as "Save Tiff image data" writes them, fed to the tray with the
// chart ticked, are measured: every patch at its place on the page.
void TestAdjustDensity::savedPagesAreMeasuredFromTheTray()
{
    QFETCH(int, templateRow);
    QFETCH(QString, chartName);
    QVERIFY(Open(templateRow, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(chartName, folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    QTreeWidgetItem* chart = ChartItem(chartName);
    QVERIFY(chart);
    const int chartID = chart->data(0, Qt::UserRole).toInt();
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chartID), 0);
    chart->setCheckState(0, Qt::Checked);
    QVERIFY(m_model->GetSelectDensityChart().JobID != 0);
    const int before = m_model->GetDensityMeasure().size();
    for (unsigned s = 0; s < stored.SheetCount; ++s) {
        const QString page = QStringLiteral("page_%1.tiff").arg(s + 1, 3, 10, QLatin1Char('0'));
        QVERIFY2(DropInTray(folder.filePath(page), page),
                 qPrintable(QDir(folder.path()).entryList(QDir::Files).join('|') + m_watcher->boxes.join('|')));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty() || m_model->GetDensityMeasure().size() > before, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!Window()->IsMeasuring(), 20000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.MeasuredCount, int(stored.ChartPatchCount));

    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDensityMeasure(measure, record.FileID, chartID), 0);
    QCOMPARE(measure.SheetCount, stored.SheetCount);
    for (unsigned s = 0; s < stored.SheetCount; ++s) {
        const tChartDefinitionData& sheet = stored.Sheets[s];
        const tMeasurementData& measured = measure.Sheets[s];
        QCOMPARE(measured.MeasuredCount, int(sheet.PatchCount));
        float paper = -1.0f, black = 1e9f;
        for (int p = 0; p < measured.PatchCount; ++p) {
            const auto& point = measured.MeasureData[p];
            const auto& area = sheet.AreaCoordinate[point.Area];
            // Each point lies inside the chart's patch of its area, row and column.
            const int left = area.LeftTopX + point.Column * area.PatchWidthGap;
            const int top = area.LeftTopY + point.Row * area.PatchHeightGap;
            QVERIFY2(point.PositionX > left && point.PositionX < left + area.PatchWidth
                         && point.PositionY > top && point.PositionY < top + area.PatchHeight,
                     qPrintable(QStringLiteral("patch %1 (%2, %3) at %4, %5")
                                    .arg(p).arg(point.Row).arg(point.Column).arg(point.PositionX).arg(point.PositionY)));
            for (unsigned c = 0; c < sheet.PatchCount; ++c) {
                const auto& patch = sheet.PatchColors[c];
                if (patch.Row != point.Row || patch.Column != point.Column || patch.Area != point.Area) {
                    continue;
                }
                const float* v = patch.ColorValue;
                const float brightness = point.ColorValue[0] + point.ColorValue[1] + point.ColorValue[2];
                if (v[0] == 0.0f && v[1] == 0.0f && v[2] == 0.0f && v[3] == 0.0f) {
                    paper = brightness;
                } else if (v[3] == 100.0f) {
                    black = brightness;
                }
            }
        }
        // The paper patch and the solid black were measured as what they are.
        QVERIFY2(paper > 3.0f * black, qPrintable(QStringLiteral("%1 %2").arg(paper).arg(black)));
    }
    FreeMeasure(measure);
    FreeChart(stored);
}

void TestAdjustDensity::printerCodeRoadThroughTheTray_data()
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
void TestAdjustDensity::printerCodeRoadThroughTheTray()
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

// A printer's code whose chart is not stored for this template, but whose
// key letters are those of a chart that is (kind 3 and T, A: Type3_A4, of
// another template; the letters T, A also give Type1_A4): the window asks
// first whether to measure the chart of the nearest size.  A page dropped
// into the tray while the question is open waits there; the question
// cancelled, that page is fed and measured.
void TestAdjustDensity::pageDroppedWhileAskingIsMeasured()
{
    QVERIFY(Open(0, 0));
    QTemporaryDir folder;
    QVERIFY(!SaveTiffPages(QStringLiteral("Type1_A4"), folder.filePath(QStringLiteral("page.tiff"))).isEmpty());
    const QString saved = folder.filePath(QStringLiteral("page_001.tiff"));
    const QString asking = folder.filePath(QStringLiteral("asking.tiff"));
    const QString found = folder.filePath(QStringLiteral("found.tiff"));
    QVERIFY(StampPrinterCode(saved, QStringLiteral("3"), QStringLiteral("T00000000A"), QStringLiteral("127.0.0.1"),
                             asking));
    QVERIFY(StampPrinterCode(saved, QStringLiteral("1"), QStringLiteral("T00000000A"), QStringLiteral("127.0.0.2"),
                             found));
    Form()->treeChartList->setCurrentItem(nullptr);
    QTreeWidgetItem* chart = ChartItem(QStringLiteral("Type1_A4"));
    QVERIFY(chart);
    const int before = m_model->GetDensityMeasure().size();
    const QString question = QStringLiteral("There is no chart definition data matching QR code. Measurement will be "
                                            "performed using chart definition data with closest size.");
    bool dropped = false;
    m_watcher->answer = QMessageBox::Cancel;
    m_watcher->beforeAnswer = [&](QMessageBox* box) {
        if (dropped || box->text() != question)
            return;
        dropped = DropInTray(found, QStringLiteral("found.tiff"));
        // Time enough for the tray to take a page twice over.
        QTest::qWait(1500);
    };
    QVERIFY(DropInTray(asking, QStringLiteral("asking.tiff")));
    QTRY_VERIFY2_WITH_TIMEOUT(dropped, qPrintable(m_watcher->boxes.join('|')), 30000);
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() == before + 1 && !Window()->IsMeasuring(),
                              qPrintable(QStringLiteral("%1; tray: %2")
                                             .arg(m_watcher->boxes.join('|'))
                                             .arg(QDir(m_tray->path()).entryList(QDir::Files).join('|'))),
                              60000);
    m_watcher->beforeAnswer = nullptr;
    QCOMPARE(m_watcher->boxes.first(), question);
    // The page found by its code, measured as its chart.
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.ChartFileID, chart->data(0, Qt::UserRole).toInt());
    QCOMPARE(record.MeasuredCount, 160);
    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDensityMeasure(measure, record.FileID, record.ChartFileID), 0);
    QCOMPARE(measure.MeasureDate, QStringLiteral("127.0.0.2"));
    FreeMeasure(measure);
    QVERIFY(QDir(m_tray->path()).entryList(QDir::Files).isEmpty());
}

void TestAdjustDensity::printerAddressOfTheCodeIsOffered_data()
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
void TestAdjustDensity::printerAddressOfTheCodeIsOffered()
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
