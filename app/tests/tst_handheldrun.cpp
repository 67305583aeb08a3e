// Handheld density runs through the density-balance window, offscreen, with
// the simulated VR-6 and the pre-installed two-sheet chart Type2_SRA3: its
// sheets, measured strip by strip in either order, make one measurement whose
// density-balance file gives every row its own patch's ID and whose pages
// show their own readings; a run left between its sheets; and the
// instrument unplugged while no run waits is shown as not connected.
#include <QtTest>

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "CModel.h"
#include "COutputImage.h"
#include "CVCAdjustDensity.h"
#include "CVCGraphicsPatch.h"
#include "CVCMainWindow.h"
#include "CVRSDKController.h"
#include "DensityWindowFixture.h"
#include "MainWindowFixture.h"
#include "MeasurementDataTree.h"
#include "MessageTables.h"
#include "SpectralBlock.h"
#include "ui_AdjustDensity.h"
#include "vxAPI.h"
#include "vxAPISimulator.h"

namespace {

// The reading of the patch with `id` on chart sheet `sheet` (0-based): a flat
// reflectance that grows with the ID, the second sheet well above the first.
float Reflectance(int sheet, int id, int firstID)
{
    return 0.05f + 0.3f * float(sheet) + 0.0005f * float(id - firstID);
}

std::vector<float> FlatBlock(float reflectance)
{
    float values[SPECTRAL_BLOCK_REFLECTANCE_36];
    std::fill(std::begin(values), std::end(values), reflectance);
    std::vector<float> block(DI_BLOCK_VALUES, 0.0f);
    SpectralBlockFromReflectance36(block.data(), values, SPECTRAL_SOURCE_VR6);
    return block;
}

int FirstID(const tChartDefinitionData& sheet)
{
    int first = INT_MAX;
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        first = std::min(first, sheet.PatchColors[p].ID);
    }
    return first;
}

// The ID of the patch at a position of a chart sheet; 0 for none.
int PatchID(const tChartDefinitionData& sheet, const tVRSDK_PatchPosition& position)
{
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const auto& patch = sheet.PatchColors[p];
        if (unsigned(patch.Area) == position.Area && unsigned(patch.Row) == position.Row
            && unsigned(patch.Column) == position.Column) {
            return patch.ID;
        }
    }
    return 0;
}

// The colours a handheld canvas fills its patches with, by the patches' places (area, row, column); a
// stored measurement fills them with their measured colours.
std::map<std::tuple<int, int, int>, QColor> ShownColours(QGraphicsView* view)
{
    std::map<std::tuple<int, int, int>, QColor> colours;
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* patch = dynamic_cast<CVCGraphicsPatch*>(item)) {
            int area = 0;
            int row = 0;
            int column = 0;
            patch->GetPosition(area, row, column);
            colours[std::make_tuple(area, row, column)] = patch->GetDesignColor();
        }
    }
    return colours;
}

} // namespace

class TestHandheldRun : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void twoSheetChartIsOneMeasurement_data();
    void twoSheetChartIsOneMeasurement();
    void runEndsBetweenSheets_data();
    void runEndsBetweenSheets();
    void unplugOutsideARunShowsNotConnected();
    void runLeftBetweenSheetsIsCompletedLater_data();
    void runLeftBetweenSheetsIsCompletedLater();
    void eachPageShowsItsOwnIDs_data();
    void eachPageShowsItsOwnIDs();
    void spotReadingsMeasureTheChosenColumn();
    void everyModelShowsConnectedAlike_data();
    void everyModelShowsConnectedAlike();

private:
    CVCAdjustDensity* Window() const { return m_window->GetAdjustDensity(); }
    Ui_AdjustDensity* Form() const { return Window()->Form(); }
    // Opens the window for "Qelvarin PrintPro C7 SRA3 Density Balance" with
    // the VR-6 and makes Type2_SRA3 current.
    void OpenWithTheChart();
    QTreeWidgetItem* ChartItem() const;
    // The status-bar label that shows the handheld.
    QLabel* HandheldLabel() const;
    // Shows a page on the handheld canvas through its page menu.
    void ChoosePage(int page);
    // Presses Measurement and scans a strip over every column the canvas
    // selects until the page is stored; the chart page it measured.
    int MeasureSheet();
    // The measurement item with `fileID` under the chart; null for none.
    QTreeWidgetItem* MeasureItem(int fileID) const;
};

void TestHandheldRun::initTestCase()
{
    COutputImage::InitializeImageMagick("tst_handheldrun");
    InitApplication();
}

void TestHandheldRun::init()
{
    VXSim_Reset();
    CVRSDKController::SetSleepFunction([](unsigned long) {});
    MainWindowOptions options;
    options.startupConnect = false;
    Start(options);
}

void TestHandheldRun::cleanup()
{
    if (Window()->isVisible()) {
        Window()->close();
    }
    Stop();
    CVRSDKController::SetSleepFunction(nullptr);
}

void TestHandheldRun::OpenWithTheChart()
{
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    m_watcher->onDialog = ChooseDensityWindow(1, 1);
    m_window->actionCvcAdjustDensityTriggered();
    m_watcher->onDialog = nullptr;
    QVERIFY(Window()->isVisible());
    QTreeWidgetItem* chart = ChartItem();
    QVERIFY(chart);
    Form()->treeChartList->setCurrentItem(chart);
    QCOMPARE(m_model->GetSelectChartDefinition()->SheetCount, 2u);
}

QTreeWidgetItem* TestHandheldRun::ChartItem() const
{
    QTreeWidget* tree = Form()->treeChartList;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == QStringLiteral("Type2_SRA3")) {
            return tree->topLevelItem(i);
        }
    }
    return nullptr;
}

QLabel* TestHandheldRun::HandheldLabel() const
{
    for (QLabel* label : Form()->statusBar->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("VR-6 1234")) {
            return label;
        }
    }
    return nullptr;
}

void TestHandheldRun::ChoosePage(int page)
{
    QMenu* menu = Form()->pushHandyDensitometerChartLayoutPage->menu();
    QVERIFY(menu && page < menu->actions().size());
    menu->actions().at(page)->trigger();
    QCOMPARE(Form()->pushHandyDensitometerChartLayoutPage->text(), QStringLiteral("%1 / 2").arg(page + 1));
}

int TestHandheldRun::MeasureSheet()
{
    Form()->pushHandyDensitometerChartLayoutMeasurement->click();
    if (!Window()->IsMeasuring()) {
        return -1;
    }
    const int page = m_model->GetChartCurrentPageNo();
    const tChartDefinitionData& sheet = m_model->GetSelectChartDefinition()->Sheets[page];
    const int firstID = FirstID(sheet);
    for (int strips = 0; Window()->IsMeasuring() && strips < 500; ++strips) {
        QList<tVRSDK_PatchPosition*>* positions = nullptr;
        m_model->GetHandyPatchPosition(&positions);
        if (!positions || positions->isEmpty()) {
            return -1;
        }
        std::vector<float> strip = FlatBlock(0.9f);   // the paper before the strip
        for (const tVRSDK_PatchPosition* position : qAsConst(*positions)) {
            const std::vector<float> block = FlatBlock(Reflectance(page, PatchID(sheet, *position), firstID));
            strip.insert(strip.end(), block.begin(), block.end());
        }
        const std::vector<float> paper = FlatBlock(0.9f);
        strip.insert(strip.end(), paper.begin(), paper.end());
        if (VXSim_ScanStrip(strip.data(), unsigned(positions->size()) + 2) != 0) {
            return -1;
        }
        m_model->GetHandyController()->waitTimeout();   // the poll, without waiting for its timer
    }
    return Window()->IsMeasuring() ? -1 : page;
}

QTreeWidgetItem* TestHandheldRun::MeasureItem(int fileID) const
{
    QTreeWidgetItem* chart = ChartItem();
    for (int i = 0; chart && i < chart->childCount(); ++i) {
        if (chart->child(i)->data(0, Qt::UserRole).toInt() == fileID) {
            return chart->child(i);
        }
    }
    return nullptr;
}

void TestHandheldRun::twoSheetChartIsOneMeasurement_data()
{
    QTest::addColumn<int>("firstPage");   // the page shown when Measurement is first pressed
    QTest::newRow("sheet 1 first") << 0;
    QTest::newRow("sheet 2 first") << 1;
}

void TestHandheldRun::twoSheetChartIsOneMeasurement()
{
    QFETCH(int, firstPage);
    OpenWithTheChart();
    const int before = m_model->GetDensityMeasure().size();
    if (firstPage != 0) {
        ChoosePage(firstPage);
    }

    // The first sheet is stored; the window shows the other one, which the next Measurement measures into
    // the same measurement.
    QCOMPARE(MeasureSheet(), firstPage);
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    QVERIFY(!m_model->IsFirstPage());
    QCOMPARE(Form()->pushHandyDensitometerChartLayoutPage->text(), QStringLiteral("%1 / 2").arg(2 - firstPage));
    QVERIFY(Form()->pushHandyDensitometerChartLayoutMeasurement->isVisible());
    QCOMPARE(MeasureSheet(), 1 - firstPage);

    // One measurement of both sheets, made current.
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    QVERIFY(m_model->IsFirstPage());
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.MeasuredCount, 768);
    QTreeWidgetItem* current = Form()->treeChartList->currentItem();
    QVERIFY(current && current->parent());
    QCOMPARE(current->data(0, Qt::UserRole).toInt(), record.FileID);
    QVERIFY(m_watcher->boxes.isEmpty());

    // Each page shows its own sheet's readings: every patch of sheet 1 darker than every patch of sheet 2.
    QCOMPARE(Form()->pushHandyDensitometerChartLayoutPage->text(), QStringLiteral("1 / 2"));
    const auto first = ShownColours(Form()->graphicsViewHandyChartLayout);
    ChoosePage(1);
    const auto second = ShownColours(Form()->graphicsViewHandyChartLayout);
    QCOMPARE(int(first.size()), 384);
    QCOMPARE(int(second.size()), 384);
    int darkestSecond = 255;
    for (const auto& patch : second) {
        darkestSecond = std::min(darkestSecond, patch.second.lightness());
    }
    for (const auto& patch : first) {
        QVERIFY(patch.second.lightness() < darkestSecond);
    }

    // The density-balance file: one row per patch of both sheets, each with its own ID (sheet 2 holds
    // 385-768), the readings growing with the ID as they were scanned.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PID.txt"));
    const int templateType = m_model->GetTemplateType(m_model->GetTemplateNo());
    QCOMPARE(m_model->OutputDensityMeasurement(path, record.Date, templateType,
                                               m_model->GetMeasureConditionSetting(DensityBalanceWindow)),
             0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A VR-6's file is plain text.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const int header = lines.indexOf(QRegularExpression(QStringLiteral("^SAMPLE_ID\t.*")));
    QVERIFY(header > 0);
    const QStringList fields = lines.at(header).split(QLatin1Char('\t'));
    const int column = fields.indexOf(templateType == 0 ? QStringLiteral("nm550") : QStringLiteral("LAB_L"));
    QVERIFY(column > 0);
    std::map<int, double> values;
    for (int i = lines.indexOf(QStringLiteral("BEGIN_DATA")) + 1; i > 0 && i < lines.size(); ++i) {
        if (lines.at(i) == QStringLiteral("END_DATA")) {
            break;
        }
        const QStringList row = lines.at(i).split(QLatin1Char('\t'));
        QVERIFY2(values.emplace(row.at(0).toInt(), row.value(column).toDouble()).second, qPrintable(lines.at(i)));
    }
    QCOMPARE(int(values.size()), 768);
    QCOMPARE(values.begin()->first, 1);
    QCOMPARE(values.rbegin()->first, 768);
    double previous = -1e9;
    for (const auto& row : values) {
        QVERIFY2(row.second > previous, qPrintable(QString::number(row.first)));
        previous = row.second;
    }
}

void TestHandheldRun::runEndsBetweenSheets_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another item chosen") << "choose";
    QTest::newRow("the window closed") << "close";
    QTest::newRow("its measurement deleted") << "delete";
}

void TestHandheldRun::runEndsBetweenSheets()
{
    // A run left after its first sheet keeps that sheet as a measurement of its own; the next Measurement
    // begins a new measurement with the page shown, and nothing is added to the one left or deleted.
    QFETCH(QString, how);
    OpenWithTheChart();
    const int before = m_model->GetDensityMeasure().size();
    QCOMPARE(MeasureSheet(), 0);
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData left = m_model->GetDensityMeasure().last();
    QCOMPARE(left.MeasuredCount, 384);
    QTreeWidgetItem* item = ChartItem()->child(ChartItem()->childCount() - 1);
    QCOMPARE(item->data(0, Qt::UserRole).toInt(), left.FileID);

    int kept = before + 1;
    if (how == QStringLiteral("choose")) {
        Form()->treeChartList->setCurrentItem(item);
        Form()->treeChartList->setCurrentItem(ChartItem());
    } else if (how == QStringLiteral("close")) {
        Window()->close();
        QVERIFY(!Window()->isVisible());
        OpenWithTheChart();
    } else {
        m_watcher->answer = QMessageBox::Yes;
        Form()->treeChartList->clearSelection();
        item->setSelected(true);
        // The measurement's menu: Edit Name, Save, Delete.
        QAction* remove = nullptr;
        for (QMenu* menu : Window()->findChildren<QMenu*>()) {
            const QList<QAction*> actions = menu->actions();
            if (!actions.isEmpty() && actions.first()->text() == QStringLiteral("Edit Name")
                && actions.last()->text() == QStringLiteral("Delete")) {
                remove = actions.last();
            }
        }
        QVERIFY(remove);
        remove->trigger();
        m_watcher->answer = QMessageBox::NoButton;
        kept = before;
        QCOMPARE(m_model->GetDensityMeasure().size(), kept);
    }
    // Choosing the chart again, or opening the window, shows its first page; a deletion leaves the page
    // shown as it was, the second.
    const int shown = how == QStringLiteral("delete") ? 1 : 0;
    QCOMPARE(Form()->pushHandyDensitometerChartLayoutPage->text(), QStringLiteral("%1 / 2").arg(shown + 1));

    QCOMPARE(MeasureSheet(), shown);
    QCOMPARE(m_model->GetDensityMeasure().size(), kept + 1);
    const tChartDesigMeasureData started = m_model->GetDensityMeasure().last();
    QVERIFY(started.FileID != left.FileID);
    QCOMPARE(started.MeasuredCount, 384);
    for (const tChartDesigMeasureData& record : m_model->GetDensityMeasure()) {
        if (record.FileID == left.FileID) {
            QCOMPARE(record.MeasuredCount, 384);
        }
    }
    QVERIFY(!m_model->IsFirstPage());   // the new run waits for its second sheet
    QCOMPARE(m_watcher->boxes.size(), how == QStringLiteral("delete") ? 1 : 0);
}

void TestHandheldRun::unplugOutsideARunShowsNotConnected()
{
    OpenWithTheChart();
    QLabel* label = HandheldLabel();
    QVERIFY(label);
    QVERIFY(Form()->actionVR8Disconnect->isVisible());

    // Taken away with no run waiting: shown as not connected without Measurement being pressed, and without
    // a message.
    VXSim_Unplug();
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QString(), 3000);
    QVERIFY(Form()->actionVR8Connect->isVisible());
    QVERIFY(!Form()->actionVR8Disconnect->isVisible());
    QVERIFY(!m_model->IsConnectVRSDK());
    QVERIFY(m_watcher->boxes.isEmpty());

    // Plugged in again, it is shown as connected, and Measurement starts a run with it.
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 1234), 0);
    QTRY_COMPARE_WITH_TIMEOUT(label->text(), QStringLiteral("VR-6 1234"), 3000);
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    Form()->pushHandyDensitometerChartLayoutMeasurement->click();
    QVERIFY(Window()->IsMeasuring());
    QVERIFY(m_watcher->boxes.isEmpty());
    Form()->pushHandyDensitometerChartLayoutCancel->click();
    QVERIFY(!Window()->IsMeasuring());
}

void TestHandheldRun::runLeftBetweenSheetsIsCompletedLater_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("another item chosen") << "choose";
    QTest::newRow("the window closed") << "close";
    QTest::newRow("the program ended") << "restart";
}

// A run left after its first sheet: the list says the measurement lacks a
// sheet, its second page shows no colours (not the chart's design colours),
// Save asks before writing a file without that sheet, and Measurement with
// the measurement selected measures the missing sheet into it.
void TestHandheldRun::runLeftBetweenSheetsIsCompletedLater()
{
    QFETCH(QString, how);
    OpenWithTheChart();
    const int before = m_model->GetDensityMeasure().size();
    QCOMPARE(MeasureSheet(), 0);
    const tChartDesigMeasureData left = m_model->GetDensityMeasure().last();
    if (how == QStringLiteral("choose")) {
        Form()->treeChartList->setCurrentItem(ChartItem());
    } else {
        Window()->close();
        if (how == QStringLiteral("restart")) {
            Stop();
            MainWindowOptions options;
            options.startupConnect = false;
            Start(options);
        }
        OpenWithTheChart();
    }
    QTreeWidgetItem* item = MeasureItem(left.FileID);
    QVERIFY(item);
    QCOMPARE(item->text(2), QStringLiteral("384 (1 of 2 sheets)"));

    // Its pages: the first with its readings, the second without colours.
    Form()->treeChartList->setCurrentItem(item);
    const auto first = ShownColours(Form()->graphicsViewHandyChartLayout);
    QVERIFY(std::any_of(first.begin(), first.end(), [](const auto& p) { return p.second != QColor(Qt::white); }));
    ChoosePage(1);
    const auto second = ShownColours(Form()->graphicsViewHandyChartLayout);
    QCOMPARE(int(second.size()), 384);
    QVERIFY(std::all_of(second.begin(), second.end(), [](const auto& p) { return p.second == QColor(Qt::white); }));

    // Save says what the file would lack; No writes nothing.
    QAction* save = DensityMeasureMenuAction(Window(), QStringLiteral("Save"));
    QVERIFY(save);
    m_watcher->boxes.clear();
    m_watcher->dialogs.clear();
    m_watcher->answer = QMessageBox::No;
    m_watcher->onDialog = [](QDialog* dialog) { dialog->reject(); };
    save->trigger();
    m_watcher->answer = QMessageBox::NoButton;
    QCOMPARE(m_watcher->boxes, QStringList({ GetErrorData(MessageDensityMeasureLacksSheets).message.arg(1).arg(2) }));
    QCOMPARE(m_watcher->dialogs, QStringList());
    m_watcher->boxes.clear();

    // Measurement with it selected measures the second sheet into it.
    ChoosePage(0);
    QCOMPARE(MeasureSheet(), 1);
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData whole = m_model->GetDensityMeasure().last();
    QCOMPARE(whole.FileID, left.FileID);
    QCOMPARE(whole.MeasuredCount, 768);
    QVERIFY(m_model->IsFirstPage());
    item = MeasureItem(left.FileID);
    QVERIFY(item);
    QCOMPARE(item->text(2), QStringLiteral("768"));
    QCOMPARE(Form()->treeChartList->currentItem(), item);
    tMeasurementDataSheets stored;
    QCOMPARE(m_model->ReadDensityMeasure(stored, left.FileID, left.ChartFileID), 0);
    QCOMPARE(stored.SheetCount, 2u);
    QCOMPARE(stored.Sheets[0].Page + stored.Sheets[1].Page, 3);
    FreeMeasure(stored);

    // Whole now: Save opens the save dialog without a question.
    save->trigger();
    QCOMPARE(m_watcher->boxes, QStringList());
    QCOMPARE(m_watcher->dialogs, QStringList({ "Save Measurement data" }));
    m_watcher->onDialog = nullptr;
}

void TestHandheldRun::eachPageShowsItsOwnIDs_data()
{
    QTest::addColumn<QString>("shown");
    QTest::newRow("the chart") << "chart";
    QTest::newRow("between the sheets of a run") << "run";
    QTest::newRow("the measurement of both sheets") << "measurement";
}

// A patch chosen on the second page shows that page's patch ID in the
// Measurement Data panel, not the ID of the first page's patch at the same
// place; a patch of the page left is no longer shown.
void TestHandheldRun::eachPageShowsItsOwnIDs()
{
    QFETCH(QString, shown);
    OpenWithTheChart();
    const tChartDefinitionDataSheets* chart = m_model->GetSelectChartDefinition();
    const tChartDefinitionData::PatchColor onFirst = chart->Sheets[0].PatchColors[25];
    tChartDefinitionData::PatchColor onSecond;
    for (unsigned p = 0; p < chart->Sheets[1].PatchCount; ++p) {
        const auto& patch = chart->Sheets[1].PatchColors[p];
        if (patch.Area == onFirst.Area && patch.Row == onFirst.Row && patch.Column == onFirst.Column) {
            onSecond = patch;
        }
    }
    QVERIFY(onSecond.ID != 0 && onSecond.ID != onFirst.ID);
    if (shown != QStringLiteral("chart")) {
        QCOMPARE(MeasureSheet(), 0);
        QCOMPARE(Form()->pushHandyDensitometerChartLayoutPage->text(), QStringLiteral("2 / 2"));
    }
    if (shown == QStringLiteral("measurement")) {
        QCOMPARE(MeasureSheet(), 1);
        QVERIFY(Form()->treeChartList->currentItem()->parent());
    }
    // The ID the panel shows; empty while its row is hidden.
    const auto idShown = [this] {
        QTreeWidgetItem* id = Form()->treeMeasurementData->topLevelItem(MeasurementDataTopID);
        return id && !id->isHidden() ? id->text(1) : QString();
    };
    if (shown != QStringLiteral("run")) {
        ChoosePage(0);
        Window()->SelectPatch(onFirst.Area, onFirst.Row, onFirst.Column);
        QCOMPARE(idShown(), QString::number(onFirst.ID));
        ChoosePage(1);
        QVERIFY(idShown() != QString::number(onFirst.ID));
    }
    Window()->SelectPatch(onSecond.Area, onSecond.Row, onSecond.Column);
    QCOMPARE(idShown(), QString::number(onSecond.ID));
}

// Spot readings (the button pressed, no strip) while Measurement has a
// column chosen, as it has at first: each reading measures the column's next
// patch, the column moves on after its last, and the page is stored once
// every patch is read.
void TestHandheldRun::spotReadingsMeasureTheChosenColumn()
{
    OpenWithTheChart();
    const int before = m_model->GetDensityMeasure().size();
    Form()->pushHandyDensitometerChartLayoutMeasurement->click();
    QVERIFY(Window()->IsMeasuring());
    QVERIFY(m_model->GetHandyScanMode());
    const tChartDefinitionData& sheet = m_model->GetSelectChartDefinition()->Sheets[0];
    const int firstID = FirstID(sheet);
    std::map<int, int> readsOfID;
    for (int reading = 0; Window()->IsMeasuring() && reading < 1000; ++reading) {
        QList<tVRSDK_PatchPosition*>* positions = nullptr;
        m_model->GetHandyPatchPosition(&positions);
        QVERIFY(positions && !positions->isEmpty());
        // The patch under the aperture: the column's first patch not yet read.
        int id = 0;
        for (const tVRSDK_PatchPosition* position : qAsConst(*positions)) {
            if (readsOfID[PatchID(sheet, *position)] == 0) {
                id = PatchID(sheet, *position);
                break;
            }
        }
        QVERIFY2(id != 0, "a column chosen again whose patches were all read");
        const std::vector<float> block = FlatBlock(Reflectance(0, id, firstID));
        VXSim_SetSpotSample(block.data());
        ++readsOfID[id];
        VXSim_PressButton();
        m_model->GetHandyController()->waitTimeout();
        VXSim_ReleaseButton();
        m_model->GetHandyController()->waitTimeout();
    }
    QVERIFY(!Window()->IsMeasuring());
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    QCOMPARE(m_model->GetDensityMeasure().last().MeasuredCount, 384);
    QCOMPARE(int(readsOfID.size()), 384);
    QVERIFY(m_watcher->boxes.isEmpty());
    // Each patch holds its own reading: the stored values grow with the ID.
    tMeasurementDataSheets stored;
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(m_model->ReadDensityMeasure(stored, record.FileID, record.ChartFileID), 0);
    QCOMPARE(stored.SheetCount, 1u);
    std::map<int, float> reflectance;
    for (int p = 0; p < stored.Sheets[0].PatchCount; ++p) {
        const auto& point = stored.Sheets[0].MeasureData[p];
        tVRSDK_PatchPosition position;
        position.Area = quint32(point.Area);
        position.Row = quint32(point.Row);
        position.Column = quint32(point.Column);
        reflectance[PatchID(sheet, position)] = point.ColorValue[1];
    }
    FreeMeasure(stored);
    QCOMPARE(int(reflectance.size()), 384);
    QVERIFY(reflectance.begin()->second < reflectance.rbegin()->second);
    float previous = -1.0f;
    for (const auto& value : reflectance) {
        QVERIFY2(value.second >= previous, qPrintable(QString::number(value.first)));
        previous = value.second;
    }
}

void TestHandheldRun::everyModelShowsConnectedAlike_data()
{
    QTest::addColumn<uint>("model");
    QTest::addColumn<int>("instrumentNo");
    QTest::addColumn<QString>("shown");
    QTest::newRow("VR-6") << uint(DI_MODEL_VR6) << 1 << "VR-6 4321";
    QTest::newRow("VR-3") << uint(DI_MODEL_VR3) << 2 << "VR-3 4321";
    QTest::newRow("VR-3 WL") << uint(DI_MODEL_VR3WL) << 3 << "VR-3 WL 4321";
}

// Each handheld model is shown in the status bar with its serial number
// while connected, and as not connected once unplugged, and again once
// plugged back in; the Instrument menu follows.
void TestHandheldRun::everyModelShowsConnectedAlike()
{
    QFETCH(uint, model);
    QFETCH(int, instrumentNo);
    QFETCH(QString, shown);
    QCOMPARE(VXSim_Plug(model, 4321), 0);
    m_watcher->onDialog = ChooseDensityWindow(1, instrumentNo);
    m_window->actionCvcAdjustDensityTriggered();
    m_watcher->onDialog = nullptr;
    QVERIFY(Window()->isVisible());
    const auto texts = [this] {
        QStringList all;
        for (QLabel* label : Form()->statusBar->findChildren<QLabel*>()) {
            all << label->text();
        }
        return all;
    };
    QVERIFY2(texts().contains(shown), qPrintable(texts().join('|')));
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    QVERIFY(!Form()->actionVR8Connect->isVisible());

    VXSim_Unplug();
    QTRY_VERIFY2_WITH_TIMEOUT(!texts().contains(shown), qPrintable(texts().join('|')), 20000);
    QVERIFY(Form()->actionVR8Connect->isVisible());
    QVERIFY(!Form()->actionVR8Disconnect->isVisible());

    QCOMPARE(VXSim_Plug(model, 4321), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(texts().contains(shown), qPrintable(texts().join('|')), 20000);
    QVERIFY(Form()->actionVR8Disconnect->isVisible());
    QVERIFY(m_watcher->boxes.isEmpty());
}

QTEST_MAIN(TestHandheldRun)
#include "tst_handheldrun.moc"
