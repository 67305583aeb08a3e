#include <QAction>
#include <QDockWidget>
#include <QHelpEvent>
#include <QIcon>
#include <QSet>
#include <QGraphicsItem>
#include <QHeaderView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPointer>
#include <QRegularExpression>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QMessageBox>
#include <QAbstractButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CDocumentData.h"
#include "CLanguage.h"
#include "Paths.h"
#include "SpectrumGraph.h"
#include "WindowHelpers.h"
#include "CModel.h"
#include "CutTextCheck.h"
#include "MeasurementDataTree.h"
#include "CVCMainWindow.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "CVCMeasuredPointGraphicsView.h"
#include "COutputImage.h"
#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCModifyPatchArea.h"
#include "CVCProgressMessage.h"
#include "MessageTables.h"
#include "MainWindowFixture.h"
#include "SpectralBlock.h"
#include "VR8SDKSimulator.h"
#include "VR8TestPage.h"
#include "Vocabulary.h"
#include "ui_MainWindow.h"

namespace {

// A designation chart of `sheets` pages with one 2 x 2 area each.
tChartDefinitionDataSheets MakeChart(const QString& name, int sheets, bool barcode = false)
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.Kind = 0;
    chart.SheetCount = sheets;
    chart.ChartName = name;
    chart.Barcode = barcode ? 1 : 0;
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0].RowCount = 2;
        sheet.AreaLayout[0].ColumnCount = 2;
        sheet.AreaLayout[0].PatchCount = 4;
        sheet.AreaCoordinate[0].LeftTopX = 1000;
        sheet.AreaCoordinate[0].LeftTopY = 1000;
        sheet.AreaCoordinate[0].PatchWidth = 1000;
        sheet.AreaCoordinate[0].PatchHeight = 1000;
        sheet.AreaCoordinate[0].PatchWidthGap = 1200;
        sheet.AreaCoordinate[0].PatchHeightGap = 1200;
        sheet.PatchCount = 4;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[4]();
        for (int i = 0; i < 4; ++i) {
            tChartDefinitionData::PatchColor& patch = sheet.PatchColors[i];
            patch.ID = i + 1;
            patch.Row = i / 2;
            patch.Column = i % 2;
            patch.ColorSpace = 1;
            patch.ColorValue[0] = 60.0f * i;
            patch.ColorValue[1] = 255.0f - 60.0f * i;
            patch.ColorValue[2] = 128.0f;
        }
    }
    chart.ChartPatchCount = 4 * sheets;
    return chart;
}

// Delivers the simulated instrument's events until none is left.
void Drain()
{
    for (int i = 0; i < 20000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (VR8Sim_PendingEvents() == 0) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (VR8Sim_PendingEvents() == 0)
                return;
        }
    }
}

// One sheet of the measuring test: a 2 x 3 area of greys whose reflectance
// rises from patch to patch; the first is paper white.
constexpr int kRows = 2;
constexpr int kColumns = 3;
constexpr int kPatches = kRows * kColumns;

std::vector<float> SheetBlocks(int patches = kPatches)
{
    std::vector<float> blocks;
    for (int p = 0; p < patches; ++p) {
        std::vector<float> block(VR8_BLOCK_VALUES);
        float reflectance[36];
        for (int w = 0; w < 36; ++w)
            reflectance[w] = p == 0 ? 0.9f : 0.1f + 0.1f * float(p) + 0.002f * float(w);
        SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    return blocks;
}

void FeedSheet(unsigned jobId, const tVR8_BarcodeData* payload = nullptr, int rows = kRows, int columns = kColumns)
{
    const int patches = rows * columns;
    tVR8_ChartCoordinate layout;
    std::memset(&layout, 0, sizeof layout);
    layout.Width = 21000;
    layout.Height = 29700;
    layout.AreaCount = 1;
    layout.AreaLayout[0] = { rows, columns, patches };
    layout.AreaCoordinate[0] = { 1000, 1000, 1000, 1000, 1200, 1200 };
    layout.PatchCount = patches;
    VR8Sim_Sheet* fed = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(fed, &layout, nullptr, 0);
    const std::vector<float> blocks = SheetBlocks(patches);
    VR8Sim_SheetSetBlocks(fed, blocks.data(), patches);
    VR8Sim_SheetSetJob(fed, jobId);
    if (payload)
        VR8Sim_SheetSetBarcode(fed, VR8_BARCODE_READ, payload);
    VR8Sim_FeedSheet(fed);
    VR8Sim_SheetFree(fed);
}

tChartDefinitionDataSheets MeasuringChart(const QString& name = QStringLiteral("Greys"))
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = name;
    chart.SheetCount = 1;
    chart.ChartPatchCount = kPatches;
    chart.MeasurementDiameter = 2;
    chart.Recog = VR8_RECOG_DEFINITION;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = 1;
    sheet.PatchCount = kPatches;
    sheet.ImageDPI = 300;
    sheet.AreaLayout[0].RowCount = kRows;
    sheet.AreaLayout[0].ColumnCount = kColumns;
    sheet.AreaLayout[0].PatchCount = kPatches;
    sheet.AreaCoordinate[0] = { 1000, 1000, 1000, 1000, 1200, 1200 };
    sheet.PatchColors = new tChartDefinitionData::PatchColor[kPatches]();
    for (int p = 0; p < kPatches; ++p) {
        tChartDefinitionData::PatchColor& patch = sheet.PatchColors[p];
        patch.ID = p + 1;
        patch.Row = p / kColumns;
        patch.Column = p % kColumns;
        patch.ColorSpace = 1;
        const float level = p == 0 ? 255.0f : float(255 - 40 * p);
        patch.ColorValue[0] = patch.ColorValue[1] = patch.ColorValue[2] = level;
    }
    return chart;
}

// The measuring points the measured-point tab shows.
int ShownPoints(CVCMeasuredPointGraphicsView* view)
{
    int points = 0;
    for (QGraphicsItem* item : view->scene()->items())
        points += dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item) != nullptr ? 1 : 0;
    return points;
}

// A printed 3 x 3 grid of 15 mm patches, 20 mm apart, without QR code.
TestChart GridPage()
{
    TestChart page;
    page.Barcode = false;
    page.Areas = { TestArea { 3, 3, { 2000, 6000, 1500, 1500, 2000, 2000 } } };
    for (int i = 0; i < 9; ++i)
        page.Colours.push_back({ float(40 + 20 * i), float(200 - 15 * i), 120.0f, 0.0f });
    return page;
}

// The patches of a chart registered from a GridPage sheet measured as
// `sheet` whose colour is not the RGB printed at their measuring point's
// place within 2 units (the stand-in's proof printer reproduces a printed
// colour to a few hundredths of a dE): one text each, saying both.
QStringList ColoursUnlikePrinted(const TestChart& page, const tChartDefinitionData& chartSheet,
                                 const tMeasurementData& sheet)
{
    QStringList wrong;
    for (unsigned p = 0; p < chartSheet.PatchCount; ++p) {
        const tChartDefinitionData::PatchColor& patch = chartSheet.PatchColors[p];
        const tMeasurementData::tMeasureData* point = nullptr;
        for (int m = 0; m < sheet.PatchCount && !point; ++m) {
            const tMeasurementData::tMeasureData& candidate = sheet.MeasureData[m];
            if (candidate.Area == patch.Area && candidate.Row == patch.Row && candidate.Column == patch.Column)
                point = &candidate;
        }
        // The printed colour of the point's place on the 3 x 3 grid (20 mm apart from 20, 60 mm).
        const int row = point ? qRound((point->PositionY - 6750) / 2000.0) : -1;
        const int column = point ? qRound((point->PositionX - 2750) / 2000.0) : -1;
        if (row < 0 || row >= 3 || column < 0 || column >= 3) {
            wrong << QStringLiteral("%1: no measuring point on the grid").arg(patch.ID);
            continue;
        }
        const std::array<float, 4>& printed = page.Colours[size_t(3 * row + column)];
        bool same = patch.ColorSpace == int(ColorSpaceRGB);
        for (int c = 0; c < 3; ++c)
            same = same && std::fabs(patch.ColorValue[c] - printed[size_t(c)]) < 2.0f;
        if (!same)
            wrong << QStringLiteral("%1: %2 %3 %4, printed %5 %6 %7")
                         .arg(patch.ID)
                         .arg(patch.ColorValue[0]).arg(patch.ColorValue[1]).arg(patch.ColorValue[2])
                         .arg(printed[0]).arg(printed[1]).arg(printed[2]);
    }
    return wrong;
}

// Deletes the first two points of the first row in "Edit Patch Area".
void DeleteFirstTwoPoints(CVCModifyPatchArea* editor)
{
    auto* view = editor->findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* point = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item)) {
            int area = 0, row = 0, column = 0;
            point->GetPosition(area, row, column);
            point->setSelected(row == 0 && column < 2);
        }
    }
    editor->findChild<QPushButton*>(QStringLiteral("pushDelete"))->click();
}

QLabel* StatusLabel(CVCMainWindow& window, int n)
{
    return window.findChild<QLabel*>(QStringLiteral("labelStatus%1").arg(n));
}

} // namespace

class TestMainWindow : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsEverything();
    void formDefaults();
    void statusTable_data();
    void statusTable();
    void statusAboveTwelveOnlyClearsTheLine();
    void closeIsRefusedWhileMeasuring();
    void geometryAndStatusBarSurviveARestart();
    void windowFitsASmallScreen_data();
    void windowFitsASmallScreen();
    void firstStartDataListShowsNamesAndDates_data();
    void firstStartDataListShowsNamesAndDates();
    void dataListKeepsChartsAddedReadable_data();
    void dataListKeepsChartsAddedReadable();
    void firstStartShowsAPatchsValues();
    void dockSizesSurviveARestart_data();
    void dockSizesSurviveARestart();
    void connectAndDisconnect();
    void failedConnectOpensTheDialog();
    void startupConnectionWaitsForAnAttemptUnderWay();
    void lostConnectionIsDroppedAndReported();
    void startupConnectionNotAfterTheUsersOwn();
    void instrumentMenuOffersConnectAloneUntilConnected();
    void questionAboutAnotherVR8IsNotCovered_data();
    void questionAboutAnotherVR8IsNotCovered();
    void secondStartBringsTheWindowForward();
    void errorBoxesOutsideTheTableShowNothing_data();
    void errorBoxesOutsideTheTableShowNothing();
    void errorBoxShownWhileTreesAreRebuilt();
    void dataListMirrorsTheStore();
    void deletedMeasurementLeavesTheTabs_data();
    void deletedMeasurementLeavesTheTabs();
    void renameRejectedByTheModelIsUndone();
    void tickWithTooManyPagesIsRefused();
    void tickNobodyConfirmsIsUndoneAndReported();
    void measurementIsFollowedAndShown();
    void qrCodeSelectsTheChartAndStartsRecognition();
    void illuminantOutsideTheDropDownIsNotStored();
    void patchCountAndProgress_data();
    void patchCountAndProgress();
    void destroyedWhileVisible();
    void toolBarPictograms();
    void patchOfTheSecondPage();
    void spectralGraphLabelsFitTheDock_data();
    void spectralGraphLabelsFitTheDock();
    void cancelShowsTheSelectedMeasurementAgain_data();
    void cancelShowsTheSelectedMeasurementAgain();
    void editMeasurementPoints_data();
    void editMeasurementPoints();
    void chartRegisteredBeforeMeasuringTakesTheColours();
    void chartRegisteredFromTheDataListMatchesItsPage();
    void damagedStoreFilesAreNamedOnce_data();
    void damagedStoreFilesAreNamedOnce();
    void unreadableDocumentIsNamed_data();
    void unreadableDocumentIsNamed();

private:
    QTreeWidgetItem* ChartRow(const QString& name) const;
    void StoreSimulatedUnit();
    void SelectTwoPageMeasurement();
    // Stores a measurement of both pages of the chart of `chartRow`, made as SelectTwoPageMeasurement's.
    void AddTwoPageMeasurement(QTreeWidgetItem* chartRow);
    // Opens the window as at the first start (no stored settings), in the
    // font start-up sets; returns the font to restore afterwards.
    QFont OpenFirstStartWindow();
};

QFont TestMainWindow::OpenFirstStartWindow()
{
    CloseWindow();
    const QFont before = QApplication::font();
    QApplication::setFont(GetBasicFont());
    QFile::remove(GetHomeDirectory() + QStringLiteral("/Setting.bin"));
    OpenWindow();
    return before;
}

void TestMainWindow::initTestCase()
{
    InitApplication();
    COutputImage::InitializeImageMagick(nullptr);
}

void TestMainWindow::init()
{
    Start();
}

void TestMainWindow::cleanup()
{
    Stop();
}

QTreeWidgetItem* TestMainWindow::ChartRow(const QString& name) const
{
    QTreeWidget* tree = m_window->GetForm()->treeDesignation;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name)
            return tree->topLevelItem(i);
    }
    return nullptr;
}

void TestMainWindow::firstStartShowsEverything()
{
    Ui_MainWindow* ui = m_window->GetForm();
    QCOMPARE(m_window->size(), QSize(1024, 768));
    const QList<QAction*> entries = ui->menuView->actions();
    QCOMPARE(entries.size(), 6);
    for (QAction* entry : entries)
        QVERIFY2(entry->isChecked(), qPrintable(entry->text()));
    for (QWidget* widget : std::initializer_list<QWidget*>{ ui->toolBar, ui->statusBar, ui->dockDataList,
                                                             ui->dockMeasureSetting, ui->dockMeasureData,
                                                             ui->dockSpectrumGraph })
        QVERIFY2(widget->isVisible(), qPrintable(widget->objectName()));
    // An empty store: only the fixed row, current; nothing to export or edit.
    QCOMPARE(ui->treeDesignation->topLevelItemCount(), 0);
    QCOMPARE(ui->treeRecognition->topLevelItemCount(), 1);
    QCOMPARE(ui->treeRecognition->currentItem(), ui->treeRecognition->topLevelItem(0));
    QCOMPARE(ui->treeRecognition->topLevelItem(0)->text(0), QStringLiteral("<Freeform Chart>"));
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled());
    QVERIFY(!ui->pushEditChart->isEnabled());
    QVERIFY(!ui->pushMeasuredPointModifyPatch->isEnabled());
    QCOMPARE(ui->pushChartLayoutPage->text(), QStringLiteral("1 / 1"));
    QCOMPARE(ui->sliderChartLayoutZoom->value(), 100);
    // The measuring conditions of the settings fill the dock.
    QVERIFY(ui->treeMeasureSetting->topLevelItemCount() >= 5);
    QVERIFY(m_window->IsShownOnce());
}

void TestMainWindow::formDefaults()
{
    Ui_MainWindow* ui = m_window->GetForm();
    QCOMPARE(ui->actionQuit->menuRole(), QAction::QuitRole);
    QVERIFY(!ui->actionQuit->isVisible());
    QVERIFY(!ui->actionQuit->isEnabled());
    for (QAction* action : m_window->findChildren<QAction*>()) {
        if (action != ui->actionQuit && !action->objectName().isEmpty())
            QVERIFY2(action->menuRole() == QAction::NoRole, qPrintable(action->objectName()));
    }
    QVERIFY(!ui->actionVR8ConnectDisconnect->isChecked());
    QVERIFY(!ui->actionSettingNetwork->isEnabled());
    for (QWidget* widget : std::initializer_list<QWidget*>{ ui->pushChartLayoutCancel, ui->pushMeasuredPointCancel,
                                                             ui->pushChartLayoutRestart, ui->pushMeasuredPointRestart })
        QVERIFY2(!widget->isEnabled(), qPrintable(widget->objectName()));
    QCOMPARE(ui->actionFileClose->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Q));
    QVERIFY(ui->actionVR8Connect->isVisible());
    QVERIFY(!ui->actionVR8Disconnect->isVisible() || !m_model->GetVR8ConnectStatus());
}

void TestMainWindow::statusTable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("preScanShown");
    QTest::addColumn<bool>("measuring");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<bool>("stop");
    QTest::newRow("0 disconnected") << 0 << "" << false << false << false << false << false;
    QTest::newRow("2 waiting") << 2 << "Waiting. please insert chart." << false << false << false << false << false;
    QTest::newRow("3 feeding") << 3 << "Feeding paper..." << false << false << false << false << false;
    QTest::newRow("4 fatal") << 4 << "A fatal error has occurred." << false << false << false << false << false;
    QTest::newRow("5 pre-scanning") << 5 << "Pre-scanning..." << false << true << true << false << false;
    QTest::newRow("6 pre-scanned") << 6 << "Pre-scanning completed." << false << false << false << true << true;
    QTest::newRow("7 measuring") << 7 << "Now measuring..." << false << false << false << false << true;
    QTest::newRow("8 waiting") << 8 << "Waiting. please insert chart." << false << false << false << false << false;
    QTest::newRow("9 next sheet") << 9 << "Waiting. please insert chart." << false << false << false << false << true;
    QTest::newRow("10 cover") << 10 << "Cover is opened." << true << false << false << false << false;
    QTest::newRow("11 jam") << 11 << "Paper is jammed." << true << false << false << false << false;
    QTest::newRow("12 other pc") << 12 << "Another PC is connecting." << false << false << false << false << false;
}

void TestMainWindow::statusTable()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(bool, red);
    QFETCH(bool, preScanShown);
    QFETCH(bool, measuring);
    QFETCH(bool, restart);
    QFETCH(bool, stop);
    Ui_MainWindow* ui = m_window->GetForm();
    m_window->UpdateVR8Status(status);
    QCOMPARE(StatusLabel(*m_window, 1)->text(), text);
    QCOMPARE(StatusLabel(*m_window, 1)->styleSheet().contains(QLatin1String("red")), red);
    QCOMPARE(m_window->GetPreMeasureMessage()->isVisible(), preScanShown);
    QCOMPARE(m_window->IsMeasuring(), measuring);
    QCOMPARE(ui->treeDesignation->isEnabled(), !measuring);
    QCOMPARE(ui->menuFile->isEnabled(), !measuring);
    QCOMPARE(ui->toolBar->isEnabled(), !measuring);
    QVERIFY(ui->menuVR8->isEnabled());
    QCOMPARE(ui->pushChartLayoutRestart->isEnabled(), restart);
    QCOMPARE(ui->actionVR8Restart->isEnabled(), restart);
    QCOMPARE(ui->pushMeasuredPointCancel->isEnabled(), stop);
    QCOMPARE(ui->actionVR8Cancel->isEnabled(), stop);
    m_window->UpdateVR8Status(0);
}

void TestMainWindow::statusAboveTwelveOnlyClearsTheLine()
{
    m_window->UpdateVR8Status(11);
    QVERIFY(StatusLabel(*m_window, 1)->styleSheet().contains(QLatin1String("red")));
    m_window->UpdateVR8Status(6);
    m_window->UpdateVR8Status(13);
    QCOMPARE(StatusLabel(*m_window, 1)->text(), QString());
    QCOMPARE(StatusLabel(*m_window, 1)->styleSheet(), QString());
    // The buttons of status 6 stay as they were.
    QVERIFY(m_window->GetForm()->pushChartLayoutRestart->isEnabled());
    m_window->UpdateVR8Status(0);
}

void TestMainWindow::closeIsRefusedWhileMeasuring()
{
    m_window->UpdateVR8Status(5);
    QVERIFY(!m_window->close());
    QVERIFY(m_window->isVisible());
    m_window->UpdateVR8Status(7);
    QVERIFY(!m_window->close());
    m_window->UpdateVR8Status(2);
    QVERIFY(m_window->close());
}

void TestMainWindow::geometryAndStatusBarSurviveARestart()
{
    m_window->GetForm()->actionViewStatusBar->setChecked(false);
    m_window->resize(900, 700);
    CloseWindow();
    OpenWindow();
    QVERIFY(!m_window->GetForm()->statusBar->isVisible());
    QVERIFY(!m_window->GetForm()->actionViewStatusBar->isChecked());
    QCOMPARE(m_window->size(), QSize(900, 700));
    m_window->GetForm()->actionViewStatusBar->setChecked(true);
}

void TestMainWindow::windowFitsASmallScreen_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("first start") << false;
    QTest::newRow("place stored on a larger screen") << true;
}

void TestMainWindow::windowFitsASmallScreen()
{
    // On the 800 x 600 virtual screen the window does not stay 1024 x 768,
    // partly off the screen: it shrinks, as far as its least size lets it,
    // and lies on the screen.
    QFETCH(bool, stored);
    if (stored) {
        m_window->setGeometry(100, 80, 1024, 768);
        QTRY_COMPARE(m_window->size(), QSize(1024, 768));
    }
    CloseWindow();
    if (!stored)
        QFile::remove(GetHomeDirectory() + QStringLiteral("/Setting.bin"));
    SetFittingDesktop(QRect());
    // The next tests start with the default window again.
    const auto back = qScopeGuard([this] {
        SetFittingDesktop(LargeDesktop);
        if (m_window)
            m_window->resize(1024, 768);
    });
    OpenWindow();
    const QRect desktop = m_window->screen()->availableGeometry();
    QCOMPARE(desktop, QRect(0, 0, 800, 600));
    // Its least size fits this screen.
    QVERIFY(m_window->minimumSizeHint().width() < desktop.width());
    QVERIFY(m_window->minimumSizeHint().height() < desktop.height());
    QTRY_VERIFY2(desktop.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("frame %1x%2 at %3,%4")
                                .arg(m_window->frameGeometry().width())
                                .arg(m_window->frameGeometry().height())
                                .arg(m_window->frameGeometry().x())
                                .arg(m_window->frameGeometry().y())));
}

void TestMainWindow::StoreSimulatedUnit()
{
    QCOMPARE(StoreSimulatedVR8(*m_model), 0);
}

void TestMainWindow::firstStartDataListShowsNamesAndDates_data()
{
    QTest::addColumn<QString>("chart"); // a chart in the store, none when empty
    QTest::addColumn<int>("frame");
    QTest::newRow("empty store") << QString() << 0;
    QTest::newRow("a chart in the store") << QStringLiteral("rgb48") << 0;
    // A desktop's frame: the window is made smaller by it right after it is
    // shown, as a window that fits the screen but for its frame is.
    QTest::newRow("a chart in the store, window fitted with its frame") << QStringLiteral("rgb48") << 8;
    // Too long for the room: the name is cut, its date still shows whole,
    // and the right-hand column keeps what its titles need.
    const QString longName = QStringLiteral("Monthly press check of the second shift, coated stock, sheet A");
    QTest::newRow("a chart with a long name") << longName << 0;
    QTest::newRow("a chart with a long name, window fitted with its frame") << longName << 8;
}

void TestMainWindow::firstStartDataListShowsNamesAndDates()
{
    // The first start's window at its default size, in the program's font:
    // both trees of the data list show their name and date columns whole,
    // not the names and the first letters of "Date", the right-hand docks
    // their titles whole, and the texts of the chart tabs stay whole.
    QFETCH(QString, chart);
    QFETCH(int, frame);
    int chartID = 0;
    if (!chart.isEmpty()) {
        // A name of its own at every call: the store outlives the test functions.
        static int made = 0;
        chart += QStringLiteral(" %1").arg(++made);
        tChartDefinitionDataSheets sheets = MakeChart(chart, 1);
        QCOMPARE(m_model->CreateDesignationChart(sheets), 0);
        FreeChart(sheets);
        QTreeWidgetItem* row = ChartRow(chart);
        QVERIFY(row);
        chartID = row->data(0, Qt::UserRole).toInt();
    }
    const QFont before = OpenFirstStartWindow();
    Ui_MainWindow* ui = m_window->GetForm();
    const QSize size = m_window->size();
    if (frame > 0)
        NarrowByFrame(m_window, QSize(frame, CutTextCheck::TitleBarHeight));
    QCoreApplication::processEvents();
    QStringList cut;
    for (const QTreeWidget* tree : { ui->treeDesignation, ui->treeRecognition })
        CutTextCheck::CheckColumnsInView(tree, { 0, 1 }, cut);
    cut << CutDockTitles({ ui->dockDataList, ui->dockMeasureSetting, ui->dockMeasureData, ui->dockSpectrumGraph });
    // The rows under the chart tabs keep their texts whole while the central
    // widget gives way.
    for (QWidget* page : { ui->ChartLayout, ui->MeasuredPoint }) {
        ui->tabChartCanvas->setCurrentWidget(page);
        QCoreApplication::processEvents();
        cut << CutTextCheck::FindCutTexts(page);
    }
    ui->tabChartCanvas->setCurrentIndex(0);
    // The next tests start with the default window again.
    m_window->resize(1024, 768);
    QApplication::setFont(before);
    if (chartID > 0)
        QCOMPARE(m_model->DeleteDesignationChart(chartID), 0);
    QCOMPARE(size, QSize(1024, 768));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void TestMainWindow::dataListKeepsChartsAddedReadable_data()
{
    QTest::addColumn<QStringList>("charts"); // saved one after the other during the session
    QTest::addColumn<bool>("whole");         // whether the room suffices for the names
    QTest::newRow("a chart saved into an empty list") << QStringList{ "Chart 1" } << true;
    QTest::newRow("charts saved one after the other") << QStringList{ "Chart 1", "New chart", "Proof A3" } << true;
    // Too long for the room the window has: the name is cut, its date still
    // shows whole, and the tool tip shows the name whole.
    QTest::newRow("a name too long for the window")
        << QStringList{ "Chart 1", "Monthly press check of the second shift, coated stock, sheet A" } << false;
}

void TestMainWindow::dataListKeepsChartsAddedReadable()
{
    // The first start's window at 1024 x 768 with nothing stored, in the
    // program's font; charts saved or imported during the session show their
    // names and dates whole (not "Ch..."), as far as the window has room.
    QFETCH(QStringList, charts);
    QFETCH(bool, whole);
    const QFont before = OpenFirstStartWindow();
    Ui_MainWindow* ui = m_window->GetForm();
    const QSize size = m_window->size();
    QCoreApplication::processEvents();
    QList<int> chartIDs;
    QStringList names;
    for (const QString& chart : charts) {
        // A name of its own at every call: the store outlives the test functions.
        static int made = 0;
        const QString name = chart + QStringLiteral(" %1").arg(++made);
        tChartDefinitionDataSheets sheets = MakeChart(name, 1);
        QCOMPARE(m_model->CreateDesignationChart(sheets), 0);
        FreeChart(sheets);
        QTreeWidgetItem* row = ChartRow(name);
        QVERIFY(row);
        chartIDs << row->data(0, Qt::UserRole).toInt();
        names << name;
        QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    QStringList cut;
    QTreeWidget* tree = ui->treeDesignation;
    CutTextCheck::CheckColumnsInView(tree, { 0, 1 }, cut);
    QStringList namesCut;
    CutTextCheck::CheckCellTexts(tree, 0, namesCut);
    cut << CutDockTitles({ ui->dockDataList, ui->dockMeasureSetting, ui->dockMeasureData, ui->dockSpectrumGraph });
    // The cut name shows whole in its tool tip.
    QString tip;
    if (!whole) {
        QTreeWidgetItem* row = ChartRow(names.last());
        const QRect cell = tree->visualItemRect(row);
        const QPoint at(tree->header()->sectionViewportPosition(0) + tree->header()->sectionSize(0) / 2,
                        cell.center().y());
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        tip = QToolTip::text();
        QToolTip::hideText();
    }
    m_window->resize(1024, 768);
    QApplication::setFont(before);
    for (int id : chartIDs)
        QCOMPARE(m_model->DeleteDesignationChart(id), 0);
    QCOMPARE(size, QSize(1024, 768));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    if (whole) {
        QVERIFY2(namesCut.isEmpty(), qPrintable(namesCut.join(QStringLiteral(", "))));
    } else {
        QCOMPARE(namesCut.size(), 1);
        QVERIFY2(namesCut.first().contains(names.last()), qPrintable(namesCut.first()));
        QCOMPARE(tip, names.last());
    }
}

void TestMainWindow::firstStartShowsAPatchsValues()
{
    // The first start's window at 1024 x 768 in the program's font: a
    // clicked patch's values under the first measuring condition show whole
    // in the Measurement Data dock without scrolling sideways (not "255.00,
    // 255"), for an RGB patch.
    const QFont before = OpenFirstStartWindow();
    Ui_MainWindow* ui = m_window->GetForm();
    const QSize size = m_window->size();
    QCoreApplication::processEvents();
    QStringList cut;
    struct Patch { int colorSpace; float colour; float density; };
    for (const Patch& patch : { Patch{ ColorSpaceRGB, 255.0f, 0.169f }, Patch{ ColorSpaceRGB, 100.0f, 1.864f } }) {
        tPatchValue value;
        value.ID = 12345;
        value.ColorSpace = patch.colorSpace;
        value.Averaged = true;
        std::fill_n(value.ColorValue, 4, patch.colour);
        for (tMeasurementValue* blocks : { value.MeasureValue, value.AverageValue }) {
            for (int c = 0; c < 2; ++c) {
                std::fill_n(blocks[c].Density, 4, patch.density);
                blocks[c].Lab[0] = 95.25f;
                blocks[c].Lab[1] = -12.5f;
                blocks[c].Lab[2] = -105.75f;
                std::fill_n(blocks[c].Spectrum, 36, 0.875f);
            }
        }
        DisplayDataMeasurementData(ui->treeMeasureData, ui->treeMeasureSetting, &value, true);
        QCoreApplication::processEvents();
        QVERIFY(ui->treeMeasureData->columnCount() >= 2);
        CutTextCheck::CheckColumnsInView(ui->treeMeasureData, { 0, 1 }, cut);
        CutTextCheck::CheckCellTexts(ui->treeMeasureData, 0, cut);
    }
    cut << CutDockTitles({ ui->dockDataList, ui->dockMeasureSetting, ui->dockMeasureData, ui->dockSpectrumGraph });
    for (const QTreeWidget* tree : { ui->treeDesignation, ui->treeRecognition })
        CutTextCheck::CheckColumnsInView(tree, { 0, 1 }, cut);
    QApplication::setFont(before);
    QCOMPARE(size, QSize(1024, 768));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

void TestMainWindow::dockSizesSurviveARestart_data()
{
    QTest::addColumn<bool>("maximized");
    QTest::newRow("normal window") << false;
    QTest::newRow("maximized window") << true;
}

void TestMainWindow::dockSizesSurviveARestart()
{
    // The docks come back as wide and high as they were left, in the font
    // the program starts with (a smaller one on the test platform's 800 x 600
    // screen for a maximized window).  A maximized window is shown at its
    // normal size first and gets the screen's size from the platform
    // afterwards.
    QFETCH(bool, maximized);
    const QFont before = QApplication::font();
    QFont font = GetBasicFont();
    if (maximized)
        font.setPointSize(7);
    QApplication::setFont(font);
    Stop();
    QFile::remove(GetHomeDirectory() + QStringLiteral("/Setting.bin"));
    Start();
    Ui_MainWindow* ui = m_window->GetForm();
    if (maximized) {
        m_window->resize(700, 500);
        m_window->showMaximized();
        QTRY_VERIFY(m_window->width() > 700 && m_window->height() > 500);
    }
    m_window->resizeDocks({ ui->dockDataList }, { 300 }, Qt::Horizontal);
    m_window->resizeDocks({ ui->dockMeasureSetting, ui->dockMeasureData, ui->dockSpectrumGraph }, { 150, 200, 250 },
                          Qt::Vertical);
    QCoreApplication::processEvents();
    const QSize window = m_window->size();
    const QSize dataList = ui->dockDataList->size();
    const QSize settings = ui->dockMeasureSetting->size();
    const QSize graph = ui->dockSpectrumGraph->size();
    QVERIFY2(dataList.width() > 220, qPrintable(QString::number(dataList.width())));
    CloseWindow();
    OpenWindow();
    ui = m_window->GetForm();
    QCOMPARE(m_window->isMaximized(), maximized);
    QTRY_COMPARE(m_window->size(), window);
    QCoreApplication::processEvents();
    const QSize dataListAfter = ui->dockDataList->size();
    const QSize settingsAfter = ui->dockMeasureSetting->size();
    const QSize graphAfter = ui->dockSpectrumGraph->size();
    // The next tests start with the default window again.
    m_window->showNormal();
    m_window->resize(1024, 768);
    QApplication::setFont(before);
    QCOMPARE(dataListAfter, dataList);
    QCOMPARE(settingsAfter, settings);
    QCOMPARE(graphAfter, graph);
}

void TestMainWindow::connectAndDisconnect()
{
    StoreSimulatedUnit();
    Ui_MainWindow* ui = m_window->GetForm();
    ui->actionVR8ConnectDisconnect->setChecked(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    QCOMPARE(StatusLabel(*m_window, 2)->text(), QStringLiteral("VR-8 V8000001"));
    QVERIFY(ui->actionVR8Disconnect->isVisible());
    QVERIFY(!ui->actionVR8Connect->isVisible());
    QVERIFY(m_watcher->boxes.isEmpty());

    ui->actionVR8ConnectDisconnect->setChecked(false);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QCOMPARE(StatusLabel(*m_window, 2)->text(), QString());
    QVERIFY(ui->actionVR8Connect->isVisible());
    QVERIFY(!ui->actionVR8Disconnect->isVisible());
}

void TestMainWindow::failedConnectOpensTheDialog()
{
    VR8Sim_SetDevices(nullptr, 0);
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Failed to connect to VR-8.")));
    QCOMPARE(m_watcher->dialogs, QStringList { QStringLiteral("Instrument Connection Settings") });
    QVERIFY(!m_model->GetVR8ConnectStatus());
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(!ui->actionVR8ConnectDisconnect->isChecked());
    QVERIFY(ui->actionVR8Connect->isVisible());
    QCOMPARE(StatusLabel(*m_window, 2)->text(), QString());
    QVERIFY(!m_window->GetConnectingBox()->isVisible());
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
}

void TestMainWindow::startupConnectionWaitsForAnAttemptUnderWay()
{
    // The window was just shown with the start-up connection on, so its
    // 500 ms timer is pending.  A connection the user starts at once fails and
    // keeps its dialog open past that time: the timer must not start a second
    // attempt (a second failure box and dialog) from inside the dialog.
    QVERIFY(m_model->GetSetting().StartupConnect);
    VR8Sim_SetDevices(nullptr, 0);
    m_watcher->onDialog = [](QDialog* dialog) { QTimer::singleShot(800, dialog, &QDialog::reject); };
    m_window->actionVR8ConnectTriggered(true);
    QCOMPARE(m_watcher->boxes, QStringList { QStringLiteral("Failed to connect to VR-8.") });
    QCOMPARE(m_watcher->dialogs, QStringList { QStringLiteral("Instrument Connection Settings") });
    QTest::qWait(100);
    QCOMPARE(m_watcher->dialogs.size(), 1);
    QVERIFY(!m_model->GetVR8ConnectStatus());
}

void TestMainWindow::lostConnectionIsDroppedAndReported()
{
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    m_window->UpdateVR8Status(1);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(!m_window->GetForm()->actionVR8ConnectDisconnect->isChecked());
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Connect timeout.")));
}

void TestMainWindow::startupConnectionNotAfterTheUsersOwn()
{
    // The user connects and disconnects before the start-up connection's
    // 500 ms have passed: the instrument stays disconnected afterwards.
    QVERIFY(m_model->GetSetting().StartupConnect);
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    m_window->actionVR8DisconnectTriggered();
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QTest::qWait(800);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(m_watcher->boxes.isEmpty());
}

void TestMainWindow::instrumentMenuOffersConnectAloneUntilConnected()
{
    // The start-up connection off: nothing is connected, so the Instrument
    // menu has no Disconnect to offer.
    Stop();
    MainWindowOptions options;
    options.startupConnect = false;
    options.prepare = [](CModel& model) { StoreSimulatedVR8(model); };
    Start(options);
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(ui->actionVR8Connect->isVisible());
    QVERIFY(!ui->actionVR8Disconnect->isVisible());
    ui->actionVR8Connect->trigger();
    QVERIFY(m_model->GetVR8ConnectStatus());
    QVERIFY(!ui->actionVR8Connect->isVisible());
    QVERIFY(ui->actionVR8Disconnect->isVisible());
}

void TestMainWindow::questionAboutAnotherVR8IsNotCovered_data()
{
    QTest::addColumn<bool>("take");
    QTest::newRow("taken") << true;
    QTest::newRow("refused") << false;
}

void TestMainWindow::questionAboutAnotherVR8IsNotCovered()
{
    // The registered VR-8 is not the simulated unit that answers: the
    // question names both, and "Connecting to VR-8..." does not cover it.
    QFETCH(bool, take);
    tConnectSetting setting = m_model->GetConnectSetting(nullptr);
    setting.ConnectKind = 0;
    setting.UsbDevice = QStringLiteral("vr8sim0");
    setting.SerialNumber = QStringLiteral("V8000002");
    QCOMPARE(m_model->SetConnectSetting(setting), 0);
    bool covered = true;
    m_watcher->answer = take ? QMessageBox::Yes : QMessageBox::No;
    m_watcher->beforeAnswer = [&](QMessageBox*) { covered = m_window->GetConnectingBox()->isVisible(); };
    m_window->actionVR8ConnectTriggered(true);
    QCOMPARE(m_watcher->boxes,
             QStringList({ QStringLiteral("The connected VR-8 (V8000001) is not the registered VR-8 (V8000002).\n"
                                          "Do you want to use it?") }));
    QVERIFY(!covered);
    QVERIFY(!m_window->GetConnectingBox()->isVisible());
    QCOMPARE(m_model->GetVR8ConnectStatus(), take);
    QCOMPARE(m_window->GetForm()->actionVR8Disconnect->isVisible(), take);
    QCOMPARE(m_model->GetConnectSetting().SerialNumber,
             take ? QStringLiteral("V8000001") : QStringLiteral("V8000002"));
    // Refused, the connection dialog opens as after any failed connection.
    QCOMPARE(m_watcher->dialogs,
             take ? QStringList() : QStringList({ QStringLiteral("Instrument Connection Settings") }));
}

void TestMainWindow::secondStartBringsTheWindowForward()
{
    // Minimised and another window in front: a second start brings it back
    // and makes it the active window, with the dialog open over it.
    QWidget other;
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    m_window->showMinimized();
    QTRY_VERIFY(m_window->isMinimized());
    m_window->BringForward();
    QTRY_VERIFY(!m_window->isMinimized());
    QTRY_VERIFY(m_window->isActiveWindow());

    // The About box open over it: the box is what comes forward active.
    bool otherActive = false;
    bool boxActive = false;
    m_watcher->onDialog = [&](QDialog* dialog) {
        other.activateWindow();
        otherActive = QTest::qWaitFor([&] { return other.isActiveWindow(); });
        m_window->BringForward();
        boxActive = QTest::qWaitFor([&] { return dialog->isActiveWindow(); });
        dialog->reject();
    };
    m_window->actionHelpVersionTriggered();
    QVERIFY(otherActive);
    QVERIFY(boxActive);
}

void TestMainWindow::errorBoxesOutsideTheTableShowNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("shown");
    QTest::newRow("past the last message") << ERROR_CODE_MAX + 1 << false;
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("2") << 2 << true;
}

void TestMainWindow::errorBoxesOutsideTheTableShowNothing()
{
    QFETCH(int, code);
    QFETCH(bool, shown);
    m_window->ErrorMessage(code);
    QCOMPARE(!m_watcher->boxes.isEmpty(), shown);
}

void TestMainWindow::errorBoxShownWhileTreesAreRebuilt()
{
    // A message that arrives while the data list is rebuilt (here: from the
    // rebuild's own selection) is still shown.
    bool seen = false;
    connect(m_model, &CModel::ReadRecognitionMeasureFinished, this, [&] {
        m_window->ErrorMessage(3);
        seen = true;
    });
    QCOMPARE(m_model->ReadChart(), 0);
    QVERIFY(seen);
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Failed to load the file.")));
}

void TestMainWindow::dataListMirrorsTheStore()
{
    Ui_MainWindow* ui = m_window->GetForm();
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Proof"), 2);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Proof"));
    QVERIFY(row);
    QCOMPARE(ui->treeDesignation->currentItem(), row);
    QCOMPARE(row->text(2), QStringLiteral("8"));
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    QCOMPARE(ui->pushChartLayoutPage->text(), QStringLiteral("1 / 2"));
    QVERIFY(ui->pushChartLayoutPage->menu());

    // Rename through the row: the store renames, the row keeps the new name.
    row->setText(0, QStringLiteral("Proof A"));
    QCOMPARE(ChartRow(QStringLiteral("Proof A")), row);
    int found = 0;
    for (const tChartDesigData& record : m_model->GetDesignationChart())
        found += record.Name == QStringLiteral("Proof A");
    QCOMPARE(found, 1);

    // A re-read of the store gives the same rows.
    QCOMPARE(m_model->ReadChart(), 0);
    QVERIFY(ChartRow(QStringLiteral("Proof A")));
    QCOMPARE(ui->treeDesignation->topLevelItemCount(), 1);

    // Delete, answering Yes.
    m_watcher->answer = QMessageBox::Yes;
    ui->treeDesignation->clearSelection();
    ChartRow(QStringLiteral("Proof A"))->setSelected(true);
    m_window->actionDeleteDesignationTriggered();
    QCOMPARE(ui->treeDesignation->topLevelItemCount(), 0);
    QVERIFY(m_model->GetDesignationChart().isEmpty());
    QCOMPARE(ui->treeRecognition->currentItem(), ui->treeRecognition->topLevelItem(0));
}

void TestMainWindow::deletedMeasurementLeavesTheTabs_data()
{
    // How many measurements the chart has; the last one is shown and deleted.
    QTest::addColumn<int>("measurements");
    QTest::newRow("the chart's only measurement") << 1;
    QTest::newRow("one of the chart's two measurements") << 2;
}

void TestMainWindow::deletedMeasurementLeavesTheTabs()
{
    // A measurement shown with a patch picked, then deleted from the data
    // list: nothing of it stays on the tabs, in the values or the spectral
    // graph; another measurement of the chart takes its place when there is one.
    QFETCH(int, measurements);
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QTreeWidgetItem* chartRow = ui->treeDesignation->currentItem()->parent();
    QVERIFY(chartRow);
    for (int i = 1; i < measurements; ++i)
        AddTwoPageMeasurement(chartRow);
    QTRY_COMPARE(chartRow->childCount(), measurements);
    QTreeWidgetItem* row = chartRow->child(measurements - 1);
    ui->treeDesignation->setCurrentItem(row);
    const int deletedID = row->data(0, Qt::UserRole).toInt();
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 4);
    m_window->SelectPatch(0, 0, 1);
    QVERIFY(!m_window->GetSpectrumChart()->series().isEmpty());

    m_watcher->answer = QMessageBox::Yes;
    ui->treeDesignation->clearSelection();
    row->setSelected(true);
    m_window->actionDeleteDesignationTriggered();

    int fileID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&fileID, &type);
    QVERIFY(!(type == DataTypeDesignationMeasure && fileID == deletedID));
    QVERIFY(m_window->GetSpectrumChart()->series().isEmpty());
    // The values' tree holds no value column and shows no row.
    QCOMPARE(ui->treeMeasureData->columnCount(), 1);
    for (int i = 0; i < ui->treeMeasureData->topLevelItemCount(); ++i)
        QVERIFY(ui->treeMeasureData->topLevelItem(i)->isHidden());
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled() || measurements == 2);
    if (measurements == 1) {
        QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 0);
        QVERIFY(ui->graphicsViewChartLayout->scene()->items().isEmpty());
        QVERIFY(!ui->pushMeasuredPointModifyPatch->isEnabled());
    } else {
        QTreeWidgetItem* current = ui->treeDesignation->currentItem();
        QVERIFY(current && current->parent());
        QVERIFY(current->data(0, Qt::UserRole).toInt() != deletedID);
        QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 4);
    }
}

void TestMainWindow::renameRejectedByTheModelIsUndone()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Keep"), 1);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Keep"));
    QVERIFY(row);
    row->setText(0, QString(101, QLatin1Char('x')));
    QCOMPARE(row->text(0), QStringLiteral("Keep"));
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("The length of item name is out of range.")));
    row->setText(0, QStringLiteral("Bad*Name"));
    QCOMPARE(row->text(0), QStringLiteral("Keep"));
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Unusable character is included.")));
}

void TestMainWindow::tickWithTooManyPagesIsRefused()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Long"), 101);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Long"));
    QVERIFY(row);
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    QCOMPARE(m_watcher->boxes,
             QStringList { QStringLiteral("The chart is too many pages. If you want register job, please be less "
                                          "than 100 pages.") });
}

void TestMainWindow::tickNobodyConfirmsIsUndoneAndReported()
{
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Job"), 1);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Job"));
    QVERIFY(row);
    // Not connected: the VR-8 takes no job; the tick goes and the user is told.
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Failed to register Job.")));
    for (const tChartDesigData& record : m_model->GetDesignationChart())
        QCOMPARE(record.JobID, 0u);
}

void TestMainWindow::measurementIsFollowedAndShown()
{
    Ui_MainWindow* ui = m_window->GetForm();
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    tChartDefinitionDataSheets chart = MeasuringChart();
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Greys"));
    QVERIFY(row);
    const int chartID = row->data(0, Qt::UserRole).toInt();

    // Ticking the row registers the chart's print job.
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(row->checkState(0), Qt::Checked);
    unsigned job = 0;
    for (const tChartDesigData& record : m_model->GetDesignationChart()) {
        if (record.FileID == chartID)
            job = record.JobID;
    }
    QVERIFY(job != 0);

    // The selection is elsewhere when the sheet comes; the job brings it back.
    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    QSignalSpy progress(m_window, &CVCMainWindow::setProgressMeasurement);
    QSignalSpy statuses(m_window, &CVCMainWindow::setVR8Status);
    FeedSheet(job);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));

    // Patch by patch: 1 / 6 .. 6 / 6.
    QList<int> steps;
    for (const QList<QVariant>& call : progress) {
        if (call.at(0).toInt() > 0)
            steps << call.at(0).toInt();
    }
    QCOMPARE(steps, (QList<int> { 16, 33, 50, 66, 83, 100 }));
    QStringList texts;
    for (const QList<QVariant>& call : statuses)
        texts << call.at(0).toString();
    QVERIFY(texts.contains(QStringLiteral("Pre-scanning...")));
    QVERIFY(texts.contains(QStringLiteral("Now measuring...")));
    QVERIFY(!m_window->IsMeasuring());

    // The finished measurement is the current row, under its chart, and shown.
    QTreeWidgetItem* current = ui->treeDesignation->currentItem();
    QVERIFY(current);
    QVERIFY(current->parent());
    QCOMPARE(current->parent()->data(0, Qt::UserRole).toInt(), chartID);
    QCOMPARE(current->text(2), QString::number(kPatches));
    QVERIFY(current->background(0).style() == Qt::NoBrush);
    QVERIFY(ui->graphicsViewMeasuredPoint->IsMeasuredPoint());

    // Picking a patch fills the data tree and the spectral graph.
    QVERIFY(m_window->GetSpectrumChart()->series().isEmpty());
    m_window->SelectPatch(0, 0, 2);
    QVERIFY(!m_window->GetSpectrumChart()->series().isEmpty());
    bool number = false;
    for (QTreeWidgetItemIterator it(ui->treeMeasureData); *it && !number; ++it) {
        for (int column = 1; column < ui->treeMeasureData->columnCount() && !number; ++column) {
            bool ok = false;
            (*it)->text(column).toDouble(&ok);
            number = ok && !(*it)->isHidden();
        }
    }
    QVERIFY(number);
    // A click beside the patches clears both again.
    m_window->ClearSelectPatchData();
    QVERIFY(m_window->GetSpectrumChart()->series().isEmpty());
}

void TestMainWindow::qrCodeSelectsTheChartAndStartsRecognition()
{
    Ui_MainWindow* ui = m_window->GetForm();
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    tChartDefinitionDataSheets chart = MeasuringChart(QStringLiteral("Qr greys"));
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Qr greys"));
    QVERIFY(row);
    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));

    // No print job: the sheet's QR code names the chart, the window selects
    // it and has the sheet recognised against it.
    tVR8_BarcodeData payload;
    std::memset(&payload, 0, sizeof payload);
    std::memcpy(payload.Instrument, "VR-8", 4);
    std::memcpy(payload.Type, "000", 3);
    std::strncpy(payload.ChartId, "QR GREYS", sizeof payload.ChartId);
    payload.SheetCount = 1;
    payload.SheetNumber = 1;
    payload.PatchCount = kPatches;
    payload.AreaCount = 1;
    payload.AreaLayout[0] = { kRows, kColumns, kPatches };
    FeedSheet(0, &payload);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QTreeWidgetItem* current = ui->treeDesignation->currentItem();
    QVERIFY(current);
    QCOMPARE(current->parent(), row);
    QCOMPARE(current->text(2), QString::number(kPatches));
}

void TestMainWindow::illuminantOutsideTheDropDownIsNotStored()
{
    QTreeWidget* tree = m_window->GetForm()->treeMeasureSetting;
    QTreeWidgetItem* illuminant = tree->topLevelItem(2)->child(4);
    QVERIFY(illuminant);
    tree->setCurrentItem(illuminant);
    QVERIFY(tree->itemWidget(illuminant, 1));
    const int before = m_model->GetMeasureConditionSetting(MainWindow).Illuminant;
    m_window->conditionIlluminantChanged(999);
    m_window->conditionIlluminantChanged(-1);
    QCOMPARE(m_model->GetMeasureConditionSetting(MainWindow).Illuminant, before);
    tree->setCurrentItem(tree->topLevelItem(0));
    QVERIFY(m_model->GetMeasureConditionSetting(MainWindow).Illuminant >= 0);
}

void TestMainWindow::patchCountAndProgress_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("all");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("count");
    QTest::newRow("3rd of 4") << 2u << 4u << 75 << "3 / 4";
    QTest::newRow("4th of 4") << 3u << 4u << 100 << "4 / 4";
    QTest::newRow("1st of 3") << 0u << 3u << 33 << "1 / 3";
}

void TestMainWindow::patchCountAndProgress()
{
    QFETCH(uint, index);
    QFETCH(uint, all);
    QFETCH(int, progress);
    QFETCH(QString, count);
    m_window->SetPatchColorDisplay(index, all, 0, 0, 0, 1, 10, 20, 30, 0, 0, 0, 0, 0);
    Ui_MainWindow* ui = m_window->GetForm();
    QCOMPARE(ui->progressChartLayout->value(), progress);
    QCOMPARE(ui->labelMeasuredPointProgress->text(), QString::number(progress));
    QCOMPARE(ui->labelChartLayoutMeasuredPatchCount->text(), count);
}

void TestMainWindow::destroyedWhileVisible()
{
    // Without closing first, as when the program ends with the window up.
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(ui->dockSpectrumGraph->isVisible());
    const QPointer<QDockWidget> dock = ui->dockSpectrumGraph;
    delete m_window;
    m_window = nullptr;
    QVERIFY(dock.isNull());
}

void TestMainWindow::SelectTwoPageMeasurement()
{
    Ui_MainWindow* ui = m_window->GetForm();
    // A two-page chart whose second page has patch IDs 101.. and other
    // colours, and a measurement of both pages.
    // A name of its own at every call: the store outlives the test functions.
    static int made = 0;
    const QString name = QStringLiteral("Two pages %1").arg(++made);
    tChartDefinitionDataSheets chart = MakeChart(name, 2);
    for (int i = 0; i < 4; ++i) {
        tChartDefinitionData::PatchColor& patch = chart.Sheets[1].PatchColors[i];
        patch.ID = 101 + i;
        patch.ColorValue[2] = 30.0f;
    }
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(name);
    QVERIFY(row);
    const int chartID = row->data(0, Qt::UserRole).toInt();

    AddTwoPageMeasurement(row);
    QTRY_COMPARE(row->childCount(), 1);
    ui->treeDesignation->setCurrentItem(row->child(0));
}

void TestMainWindow::AddTwoPageMeasurement(QTreeWidgetItem* chartRow)
{
    const int chartID = chartRow->data(0, Qt::UserRole).toInt();
    tMeasurementDataSheets measure;
    measure.SheetCount = 2;
    measure.MeasuredCount = 8;
    measure.Sheets = new tMeasurementData[2]();
    const std::vector<float> blocks = SheetBlocks();
    for (int s = 0; s < 2; ++s) {
        tMeasurementData& sheet = measure.Sheets[s];
        sheet.Page = s + 1;
        sheet.PatchCount = 4;
        sheet.MeasuredCount = 4;
        sheet.MeasureData = new tMeasurementData::tMeasureData[4]();
        for (int i = 0; i < 4; ++i) {
            tMeasurementData::tMeasureData& point = sheet.MeasureData[i];
            point.Row = i / 2;
            point.Column = i % 2;
            std::copy_n(blocks.begin() + (i + 1) * VR8_BLOCK_VALUES, VR8_BLOCK_VALUES, point.PreRadFactor.Value);
        }
    }
    int measureID = 0;
    // Created with its first sheet, then the second appended, as a run stores them.
    QCOMPARE(m_model->GetDocumentData()->CreateDesignationMeasure(measureID, chartID, measure), 0);
    QCOMPARE(m_model->GetDocumentData()->AppendDesignationMeasure(measureID, measure.Sheets[1]), 0);
    FreeMeasure(measure);
}

void TestMainWindow::patchOfTheSecondPage()
{
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QMenu* pages = ui->pushChartLayoutPage->menu();
    QVERIFY(pages);
    QCOMPARE(pages->actions().size(), 2);
    pages->actions().at(1)->trigger();
    QCOMPARE(ui->pushChartLayoutPage->text(), QStringLiteral("2 / 2"));

    m_window->SelectPatch(0, 0, 1);
    QTreeWidgetItem* id = ui->treeMeasureData->topLevelItem(0);
    QVERIFY(id && id->child(0));
    QCOMPARE(id->text(1), QStringLiteral("102"));
    QCOMPARE(id->child(0)->text(1).split(QRegularExpression(QStringLiteral("[^0-9.]+")), Qt::SkipEmptyParts),
             (QStringList{ "60.00", "195.00", "30.00" }));
    QVERIFY(!m_window->GetSpectrumChart()->series().isEmpty());

    // Back on the first page, its own patch.
    pages->actions().at(0)->trigger();
    m_window->SelectPatch(0, 0, 1);
    QCOMPARE(ui->treeMeasureData->topLevelItem(0)->text(1), QStringLiteral("2"));
}

void TestMainWindow::toolBarPictograms()
{
    // Every tool-bar action shows a coloured picture of its own, and a grey,
    // paler one while disabled.
    Ui_MainWindow* ui = m_window->GetForm();
    QSet<QByteArray> pictures;
    int actions = 0;
    for (QAction* action : ui->toolBar->actions()) {
        if (action->isSeparator())
            continue;
        ++actions;
        const QIcon icon = action->icon();
        QVERIFY2(!icon.isNull(), qPrintable(action->objectName()));
        const QImage normal = icon.pixmap(32, QIcon::Normal, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage disabled = icon.pixmap(32, QIcon::Disabled, QIcon::Off).toImage().convertToFormat(QImage::Format_ARGB32);
        int coloured = 0;
        qint64 alphaNormal = 0;
        qint64 alphaDisabled = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QColor a = normal.pixelColor(x, y);
                const QColor b = disabled.pixelColor(x, y);
                alphaNormal += a.alpha();
                alphaDisabled += b.alpha();
                if (a.alpha() > 128 && a.hsvSaturation() > 100)
                    ++coloured;
                QVERIFY2(b.alpha() == 0 || b.hsvSaturation() < 20, qPrintable(action->objectName()));
            }
        }
        QVERIFY2(coloured >= 20, qPrintable(action->objectName()));
        QVERIFY2(alphaDisabled * 2 < alphaNormal, qPrintable(action->objectName()));
        QByteArray bytes(reinterpret_cast<const char*>(normal.constBits()), int(normal.sizeInBytes()));
        QVERIFY2(!pictures.contains(bytes), qPrintable(action->objectName()));
        pictures.insert(bytes);
    }
    QCOMPARE(actions, 10);
    // The connection button shows whether the instrument is connected.
    const QIcon connection = ui->actionVR8ConnectDisconnect->icon();
    QVERIFY(connection.pixmap(32, QIcon::Normal, QIcon::Off).toImage()
            != connection.pixmap(32, QIcon::Normal, QIcon::On).toImage());
}

void TestMainWindow::spectralGraphLabelsFitTheDock_data()
{
    QTest::addColumn<QString>("graph");
    QTest::newRow("empty") << "empty";
    QTest::newRow("fluorescent scale") << "over 100";
    QTest::newRow("three lines and their legend") << "patch";
}

void TestMainWindow::spectralGraphLabelsFitTheDock()
{
    // The first start's window, at its default size and dock layout, with the
    // application font that start-up sets.
    QFETCH(QString, graph);
    const QFont before = OpenFirstStartWindow();
    Ui_MainWindow* ui = m_window->GetForm();
    QCOMPARE(m_window->size(), QSize(1024, 768));
    QtCharts::QChart* chart = m_window->GetSpectrumChart();
    if (graph == QLatin1String("over 100")) {
        auto* x = qobject_cast<QtCharts::QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
        auto* y = qobject_cast<QtCharts::QValueAxis*>(chart->axes(Qt::Vertical).value(0));
        QVERIFY(x && y);
        ResetSpectrumGraph(chart, x, y, true);
    } else if (graph == QLatin1String("patch")) {
        SelectTwoPageMeasurement();
        m_window->SelectPatch(0, 0, 1);
        QCOMPARE(chart->series().size(), 3);
    }
    QVERIFY(ui->dockSpectrumGraph->isVisible());
    // Laid out as it is painted, the axes it replaced gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ui->dockSpectrumGraph->grab();

    QStringList texts;
    for (QGraphicsItem* item : chart->scene()->items()) {
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text && text->isVisible() && !text->toPlainText().isEmpty())
            texts << text->toPlainText();
    }
    QApplication::setFont(before);
    QVERIFY2(texts.contains(QStringLiteral("380")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("740")));
    QVERIFY2(texts.contains(QStringLiteral("1.0")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(texts.contains(QStringLiteral("Wavelength (nm)")));
    QVERIFY(texts.contains(QStringLiteral("Reflectance")));
    for (const QString& text : texts)
        QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(QChar(0x2026)), qPrintable(texts.join('|')));
}

void TestMainWindow::cancelShowsTheSelectedMeasurementAgain_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Instrument menu") << true;
}

void TestMainWindow::cancelShowsTheSelectedMeasurementAgain()
{
    QFETCH(bool, menu);
    Ui_MainWindow* ui = m_window->GetForm();
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    // A freeform sheet of 2 x 3 patches, measured and selected.
    tSetting setting = m_model->GetSetting();
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
    FeedSheet(0);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QTreeWidgetItem* measured = ui->treeRecognition->currentItem();
    QVERIFY(measured && measured != ui->treeRecognition->topLevelItem(0));
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), kPatches);

    // The next sheet, of 3 x 3, waits for confirmation after its pre-scan;
    // the user cancels it.
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    FeedSheet(0, nullptr, 3, 3);
    Drain();
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 9);
    QVERIFY(ui->pushMeasuredPointCancel->isEnabled());
    if (menu)
        ui->actionVR8Cancel->trigger();
    else
        ui->pushMeasuredPointCancel->click();
    Drain();

    QCOMPARE(ui->treeRecognition->currentItem(), measured);
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), kPatches);
    tMeasurementDataSheets* buffer = nullptr;
    QCOMPARE(m_model->GetSelectMeasurementData(&buffer), 0);
    QVERIFY(buffer && buffer->Sheets);
    QCOMPARE(buffer->Sheets[0].PatchCount, kPatches);
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
}

// "Edit measurement points" on a tray page pre-scanned by the simulated VR-8
// that waits for confirmation (status 6): the editor runs in its own
// application status; two points deleted, then Cancel keeps the sheet,
// "Register Chart" stores the edited layout as a chart of the data list, and
// "Measurement" measures the sheet without the deleted points.
void TestMainWindow::editMeasurementPoints_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    QTest::newRow("Cancel") << "pushCancel" << 0;
    QTest::newRow("Register Chart") << "pushRegisterChart" << 1;
    QTest::newRow("Measurement") << "pushStartMeasurement" << 2;
}

void TestMainWindow::editMeasurementPoints()
{
    QFETCH(QString, ending);
    QFETCH(int, result);
    Ui_MainWindow* ui = m_window->GetForm();
    QTemporaryDir trayDir;
    QVERIFY(trayDir.isValid());
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(trayDir.path()));
    struct TrayGuard {
        ~TrayGuard() { qunsetenv("MERVIK_VR8_TRAY"); }
    } trayGuard;
    tSetting setting = m_model->GetSetting();
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    WritePage(GridPage(), QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid.tif")));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->IsCompletePremesurement(), 30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 9);
    QVERIFY(ui->pushMeasuredPointModifyPatch->isEnabled());
    const int charts = m_model->GetDesignationChart().size();

    int editorResult = -1;
    CModel::APP_STATUS statusWhileOpen = CModel::APP_STATUS_MAIN;
    m_watcher->onDialog = [&](QDialog* shown) {
        auto* editor = qobject_cast<CVCModifyPatchArea*>(shown);
        if (!editor) {
            shown->reject();
            return;
        }
        statusWhileOpen = m_model->GetAppStatus();
        DeleteFirstTwoPoints(editor);
        editor->findChild<QPushButton*>(ending)->click();
        editorResult = editor->result();
    };
    ui->pushMeasuredPointModifyPatch->click();
    Drain();
    QVERIFY2(m_watcher->dialogs.contains(QStringLiteral("Edit Patch Area")), qPrintable(m_watcher->dialogs.join('|')));
    QCOMPARE(editorResult, result);
    QCOMPARE(int(statusWhileOpen), int(CModel::APP_STATUS_EDIT_POINTS));
    QCOMPARE(int(m_model->GetAppStatus()), int(CModel::APP_STATUS_MAIN));

    tMeasurementDataSheets* measure = nullptr;
    if (result == 0) {
        // Still waiting for confirmation, every point kept.
        QVERIFY(m_model->IsCompletePremesurement());
        QCOMPARE(m_model->GetSelectMeasurementData(&measure), 0);
        QVERIFY(measure && measure->Sheets);
        QCOMPARE(measure->Sheets[0].PatchCount, 9);
        QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 9);
        QCOMPARE(m_model->GetDesignationChart().size(), charts);
    } else if (result == 1) {
        QCOMPARE(m_model->GetDesignationChart().size(), charts + 1);
        const tChartDesigData& stored = m_model->GetDesignationChart().last();
        QCOMPARE(stored.PatchCount, 7);
        QCOMPARE(stored.MeasurementDiameter, 1);
        QVERIFY(ChartRow(stored.Name));
        QVERIFY(ui->pushEditChart->isEnabled());
        QVERIFY(ui->pushMeasuredPointRestart->isEnabled());
        QCOMPARE(ui->tabChartCanvas->currentIndex(), 0);
    } else {
        // The sheet is recognised again at the corrected points.  The layout
        // found on a freeform sheet carries no design colours, so the
        // instrument asks to confirm the colours; the user goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->boxes.isEmpty(), 20000);
        QCOMPARE(m_watcher->boxes.size(), 1);
        QVERIFY2(m_watcher->boxes.first().startsWith(
                     QStringLiteral("Patch color/density does not match selected defined chart.")),
                 qPrintable(m_watcher->boxes.first()));
        QCOMPARE(VR8Sim_LastRecognitionMode(), int(VR8_RECOG_COORDINATE));
        QVERIFY(ui->actionVR8Restart->isEnabled());
        ui->actionVR8Restart->trigger();
        // Measured at the corrected points: seven, every one with its spectrum.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsMeasuring() && !m_model->IsCompletePremesurement(), 20000);
        Drain();
        QCOMPARE(m_watcher->boxes.size(), 1);
        QCOMPARE(m_model->GetSelectMeasurementData(&measure), 0);
        QVERIFY(measure && measure->Sheets);
        const tMeasurementData& sheet = measure->Sheets[0];
        QCOMPARE(sheet.PatchCount, 7);
        int firstRow = 0;
        for (int i = 0; i < sheet.PatchCount; ++i) {
            const tMeasurementData::tMeasureData& point = sheet.MeasureData[i];
            QVERIFY2(std::any_of(point.PreRadFactor.Value, point.PreRadFactor.Value + PRE_RAD_FACTOR_COUNT,
                                 [](float v) { return v != 0.0f; }),
                     qPrintable(QString::number(i)));
            // The first row's centres lie 7.5 mm below its top at 60 mm.
            firstRow += qAbs(point.PositionY - 6750) < 300 ? 1 : 0;
        }
        QCOMPARE(firstRow, 1);
        QCOMPARE(m_model->GetDesignationChart().size(), charts);
    }
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
}

void TestMainWindow::chartRegisteredBeforeMeasuringTakesTheColours()
{
    // A page without a QR code waits after pre-scanning; two points deleted
    // and "Register Chart" pressed, the page is measured against the chart
    // registered: it matches (no colour warning), and the chart takes the
    // colours measured.  Fed again for the chart, the page matches it.
    Ui_MainWindow* ui = m_window->GetForm();
    QTemporaryDir trayDir;
    QVERIFY(trayDir.isValid());
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(trayDir.path()));
    tSetting setting = m_model->GetSetting();
    const auto restore = qScopeGuard([&] {
        qunsetenv("MERVIK_VR8_TRAY");
        setting.ConfirmChart = false;
        m_model->SetSetting(setting);
    });
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    QCOMPARE(m_model->GetSetting().ColorSystem, int(ColorSpaceRGB));
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    const TestChart page = GridPage();
    WritePage(page, QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid.tif")));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->IsCompletePremesurement(), 30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));

    m_watcher->onDialog = [&](QDialog* shown) {
        auto* editor = qobject_cast<CVCModifyPatchArea*>(shown);
        if (!editor) {
            shown->reject();
            return;
        }
        DeleteFirstTwoPoints(editor);
        editor->findChild<QPushButton*>(QStringLiteral("pushRegisterChart"))->click();
    };
    ui->pushMeasuredPointModifyPatch->click();
    Drain();
    m_watcher->onDialog = nullptr;
    const int chartID = m_model->GetDesignationChart().last().FileID;
    QTreeWidgetItem* chartRow = ChartRow(m_model->GetDesignationChart().last().Name);
    QVERIFY(chartRow);

    // Measured at once against the chart, without a word about its colours.
    QVERIFY(ui->actionVR8Restart->isEnabled());
    ui->actionVR8Restart->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsMeasuring() && !m_model->IsCompletePremesurement(), 20000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QTRY_COMPARE(chartRow->childCount(), 1);

    // Every patch carries the colour measured at its place: the colour
    // printed there, which the stand-in's proof printer reproduces to a few
    // hundredths of a dE, comes back within a unit or two.
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDesignationChart(chart, chartID), 0);
    QCOMPARE(m_model->ReadDesignationMeasure(measure, chartRow->child(0)->data(0, Qt::UserRole).toInt(), chartID), 0);
    const auto freeRecords = qScopeGuard([&] {
        FreeChart(chart);
        FreeMeasure(measure);
    });
    QCOMPARE(chart.SheetCount, 1u);
    QCOMPARE(chart.Sheets[0].PatchCount, 7u);
    QCOMPARE(measure.SheetCount, 1u);
    const tMeasurementData& sheet = measure.Sheets[0];
    QCOMPARE(sheet.PatchCount, 7);
    const QStringList wrong = ColoursUnlikePrinted(page, chart.Sheets[0], sheet);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(" | "))));

    // The page fed again for the chart's job is measured as the chart.
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
    chartRow->setCheckState(0, Qt::Checked);
    QCOMPARE(chartRow->checkState(0), Qt::Checked);
    WritePage(page, QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid again.tif")));
    QTRY_VERIFY2_WITH_TIMEOUT(chartRow->childCount() == 2, qPrintable(m_watcher->boxes.join(QLatin1Char('|'))),
                              30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
}

void TestMainWindow::chartRegisteredFromTheDataListMatchesItsPage()
{
    // A page without a QR code measured with no chart selected; its
    // measurement registered as a chart from the data list: the chart takes
    // the colours printed, and the page fed again for the chart is measured
    // as the chart, without a word about its colours.
    Ui_MainWindow* ui = m_window->GetForm();
    QTemporaryDir trayDir;
    QVERIFY(trayDir.isValid());
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(trayDir.path()));
    const auto restore = qScopeGuard([&] { qunsetenv("MERVIK_VR8_TRAY"); });
    QCOMPARE(m_model->GetSetting().ColorSystem, int(ColorSpaceRGB));
    QVERIFY(!m_model->GetSetting().ConfirmChart);
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    const int recognised = ui->treeRecognition->topLevelItemCount();
    const TestChart page = GridPage();
    WritePage(page, QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid.tif")));
    QTRY_COMPARE_WITH_TIMEOUT(ui->treeRecognition->topLevelItemCount(), recognised + 1, 30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QTreeWidgetItem* measured = ui->treeRecognition->topLevelItem(recognised);
    const int recognitionID = measured->data(0, Qt::UserRole).toInt();

    const int charts = m_model->GetDesignationChart().size();
    ui->treeRecognition->setCurrentItem(measured);
    m_window->actionRegisterChartRecognitionTriggered();
    QTRY_COMPARE(m_model->GetDesignationChart().size(), charts + 1);
    const int chartID = m_model->GetDesignationChart().last().FileID;
    QTreeWidgetItem* chartRow = ChartRow(m_model->GetDesignationChart().last().Name);
    QVERIFY(chartRow);

    tChartDefinitionDataSheets chart;
    tChartDefinitionDataSheets recognitionChart;
    tMeasurementDataSheets measure;
    const auto freeRecords = qScopeGuard([&] {
        FreeChart(chart);
        FreeChart(recognitionChart);
        FreeMeasure(measure);
    });
    QCOMPARE(m_model->ReadDesignationChart(chart, chartID), 0);
    QCOMPARE(m_model->ReadRecognitionMeasure(recognitionChart, measure, recognitionID), 0);
    QCOMPARE(chart.SheetCount, 1u);
    QCOMPARE(chart.Sheets[0].PatchCount, 9u);
    QCOMPARE(measure.SheetCount, 1u);
    const QStringList wrong = ColoursUnlikePrinted(page, chart.Sheets[0], measure.Sheets[0]);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(" | "))));

    chartRow->setCheckState(0, Qt::Checked);
    QCOMPARE(chartRow->checkState(0), Qt::Checked);
    WritePage(page, QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid again.tif")));
    QTRY_VERIFY2_WITH_TIMEOUT(chartRow->childCount() == 1, qPrintable(m_watcher->boxes.join(QLatin1Char('|'))),
                              30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
}

void TestMainWindow::damagedStoreFilesAreNamedOnce_data()
{
    // Chart files cut short, and whether Setting.bin is cut too.
    QTest::addColumn<int>("charts");
    QTest::addColumn<bool>("setting");
    // The data folder's path is 500 characters long.
    QTest::addColumn<bool>("deep");
    QTest::newRow("a sound store") << 0 << false << false;
    QTest::newRow("a damaged chart file and Setting.bin") << 1 << true << false;
    QTest::newRow("nine damaged files") << 8 << true << false;
    QTest::newRow("thirty damaged chart files") << 30 << false << false;
    QTest::newRow("a damaged chart file in a data folder of 500 characters") << 1 << false << true;
}

void TestMainWindow::damagedStoreFilesAreNamedOnce()
{
    // Once the window is up and before the automatic connection, one box
    // names every file passed over with the copy kept of it, and fits a
    // small screen with its frame, its details open or not.  No VR-8 is
    // attached, so the connection that follows fails with its own box.
    QFETCH(int, charts);
    QFETCH(bool, setting);
    QFETCH(bool, deep);
    QTemporaryDir deepRoot;
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const auto restoreDataHome = qScopeGuard([&] {
        if (deep) {
            Stop();
            qputenv("XDG_DATA_HOME", dataHome);
            Start();
        }
    });
    if (deep) {
        // Folders of 99 characters below the temporary one, up to a data
        // folder (XDG_DATA_HOME/QELVARIN/Mervik) of 500 characters.
        QString folder = deepRoot.path();
        const int tail = int(qstrlen("/QELVARIN/Mervik"));
        while (folder.size() + tail < 500)
            folder += QLatin1Char('/') + QString(qMin(99, 500 - tail - folder.size() - 1), QLatin1Char('d'));
        QVERIFY(QDir().mkpath(folder));
        Stop();
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
        Start();
        QCOMPARE(GetHomeDirectory().size(), 500);
    }
    QStringList chartFiles;
    for (int i = 0; i < qMax(charts, 1); ++i) {
        tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Lost %1").arg(i), 1);
        QCOMPARE(m_model->CreateDesignationChart(chart), 0);
        FreeChart(chart);
        chartFiles << GetHomeDirectory()
                + QStringLiteral("/Chart/%1.mvchart").arg(GetBaseName(m_model->GetDesignationChart().last().FileID, 5));
    }
    QStringList damagedFiles = chartFiles.mid(0, charts);
    if (setting)
        damagedFiles << GetHomeDirectory() + QStringLiteral("/Setting.bin");
    Stop();
    for (const QString& path : damagedFiles) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2));
    }
    const QString message = GetErrorData(64).message.section(QLatin1Char('%'), 0, 0);
    QString text;
    QString details;
    bool fitsClosed = false;
    bool fitsOpen = false;
    MainWindowOptions options;
    options.prepare = [&](CModel&) {
        VR8Sim_SetDevices(nullptr, 0);
        m_watcher->beforeAnswer = [&](QMessageBox* box) {
            if (!box->text().startsWith(message))
                return;
            text = box->text();
            details = box->detailedText();
            fitsClosed = CutTextCheck::FitsSmallScreen(box);
            for (QAbstractButton* button : box->buttons()) {
                if (box->buttonRole(button) == QMessageBox::ActionRole)
                    button->click();
            }
            QApplication::processEvents();
            fitsOpen = CutTextCheck::FitsSmallScreen(box);
        };
    };
    Start(options);
    const QString failed = QStringLiteral("Failed to connect to VR-8.");
    QTRY_VERIFY(m_watcher->boxes.contains(failed));
    QTest::qWait(300);
    if (!damagedFiles.isEmpty()) {
        QCOMPARE(m_watcher->boxes.size(), 2);
        QCOMPARE(m_watcher->boxes.first(), text);
        QVERIFY2(fitsClosed, qPrintable(text));
        QVERIFY2(fitsOpen, qPrintable(details));
        // The folder is named once (a long one cut in its middle); the
        // details hold each file whole with its copy.
        if (deep) {
            QVERIFY2(!text.contains(QDir::toNativeSeparators(GetHomeDirectory())), qPrintable(text));
            QCOMPARE(text.count(QChar(0x2026)), 1);
            QCOMPARE(details.count(QDir::toNativeSeparators(GetHomeDirectory())), 2 * damagedFiles.size());
        } else {
            QCOMPARE(text.count(QDir::toNativeSeparators(GetHomeDirectory())), 1);
        }
        for (const QString& path : damagedFiles) {
            const QString native = QDir::toNativeSeparators(path);
            QVERIFY2(details.contains(native + QStringLiteral("\n")), qPrintable(details));
            QVERIFY2(details.contains(native + QStringLiteral(".damaged")), qPrintable(details));
        }
        QCOMPARE(m_watcher->boxes.last(), failed);
        QVERIFY(!ChartRow(QStringLiteral("Lost 0")));
    } else {
        QCOMPARE(m_watcher->boxes, QStringList { failed });
        QVERIFY(ChartRow(QStringLiteral("Lost 0")));
    }
    for (const QString& path : damagedFiles)
        QFile::remove(path + QStringLiteral(".damaged"));
    for (const QString& path : chartFiles)
        QFile::remove(path);
    QCOMPARE(m_model->ReadChart(), 0);
}

void TestMainWindow::unreadableDocumentIsNamed_data()
{
    // The row selected and how much of its file is left; the store listed
    // the file whole, then it was cut short.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("half");
    QTest::newRow("designation measurement, 8 bytes short") << int(DataTypeDesignationMeasure) << false;
    QTest::newRow("designation measurement, cut to half") << int(DataTypeDesignationMeasure) << true;
    QTest::newRow("recognition measurement, 8 bytes short") << int(DataTypeRecognitionMeasure) << false;
    QTest::newRow("recognition measurement, cut to half") << int(DataTypeRecognitionMeasure) << true;
    QTest::newRow("designation chart, cut to half") << int(DataTypeDesignationChart) << true;
}

void TestMainWindow::unreadableDocumentIsNamed()
{
    QFETCH(int, type);
    QFETCH(bool, half);
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QTreeWidgetItem* measureRow = ui->treeDesignation->currentItem();
    QVERIFY(measureRow && measureRow->parent());
    QTreeWidgetItem* chartRow = measureRow->parent();
    const int chartID = chartRow->data(0, Qt::UserRole).toInt();
    const int measureID = measureRow->data(0, Qt::UserRole).toInt();
    QVERIFY(ui->actionFileSaveMeasureData->isEnabled());

    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Recognised"), 1);
    tMeasurementDataSheets measure;
    measure.SheetCount = 1;
    measure.Sheets = new tMeasurementData[1]();
    measure.Sheets[0].Page = 1;
    measure.Sheets[0].PatchCount = 4;
    measure.Sheets[0].MeasuredCount = 4;
    measure.Sheets[0].MeasureData = new tMeasurementData::tMeasureData[4]();
    for (int i = 0; i < 4; ++i) {
        measure.Sheets[0].MeasureData[i].Row = i / 2;
        measure.Sheets[0].MeasureData[i].Column = i % 2;
    }
    int recognitionID = 0;
    QCOMPARE(m_model->GetDocumentData()->CreateRecognitionMeasure(recognitionID, chart, measure), 0);
    FreeChart(chart);
    FreeMeasure(measure);
    QTreeWidgetItem* recognitionRow = nullptr;
    QTRY_VERIFY((recognitionRow = ui->treeRecognition->topLevelItem(ui->treeRecognition->topLevelItemCount() - 1))
                && recognitionRow->data(0, Qt::UserRole).toInt() == recognitionID);

    const int fileID = type == DataTypeDesignationMeasure ? measureID
        : type == DataTypeRecognitionMeasure              ? recognitionID
                                                          : chartID;
    const QString path = m_model->GetDocumentFilePath(DataType(type), fileID, chartID);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QByteArray whole = file.readAll();
    // The store is kept from one test to the next: the file is whole again
    // after this one.
    const auto restore = qScopeGuard([&] {
        file.resize(0);
        file.seek(0);
        file.write(whole);
        file.close();
    });
    QVERIFY(file.resize(half ? whole.size() / 2 : whole.size() - 8));
    file.flush();

    // Away from the row, then onto it again: it cannot be read, nothing of
    // it is shown, it cannot be saved, and one box names its file.  (Only
    // that box is counted: the window's automatic VR-8 connection may still
    // report its own failure meanwhile.)
    const QString named = GetErrorData(MessageDocumentUnreadable).message.arg(QDir::toNativeSeparators(path));
    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    const int boxes = m_watcher->boxes.count(named);
    if (type == DataTypeRecognitionMeasure)
        ui->treeRecognition->setCurrentItem(recognitionRow);
    else
        ui->treeDesignation->setCurrentItem(type == DataTypeDesignationMeasure ? measureRow : chartRow);
    QTRY_COMPARE(m_watcher->boxes.count(named), boxes + 1);
    QVERIFY(!ui->actionFileSaveMeasureData->isEnabled());
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 0);
    QTest::qWait(100);
    QCOMPARE(m_watcher->boxes.count(named), boxes + 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
