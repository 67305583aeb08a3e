// The main window itself: first start, status line, size and docks kept and fitted, texts whole, messages, bad files.
#include <QAbstractButton>
#include <QAction>
#include <QDockWidget>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>
#include <QtCharts/QChart>
#include <QtCharts/QValueAxis>

#include <algorithm>

#include "CVCProgressMessage.h"
#include "CutTextCheck.h"
#include "MainWindowTestSupport.h"
#include "MeasurementDataTree.h"
#include "MessageTables.h"
#include "Paths.h"
#include "SpectrumGraph.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"
#include "ui_MainWindow.h"

class TestMainWindow : public MainWindowTest
{
    Q_OBJECT

private slots:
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
    void secondStartBringsTheWindowForward();
    void errorBoxesOutsideTheTableShowNothing_data();
    void errorBoxesOutsideTheTableShowNothing();
    void errorBoxShownWhileTreesAreRebuilt();
    void illuminantOutsideTheDropDownIsNotStored();
    void destroyedWhileVisible();
    void toolBarPictograms();
    void spectralGraphLabelsFitTheDock_data();
    void spectralGraphLabelsFitTheDock();
    void damagedStoreFilesAreNamedOnce_data();
    void damagedStoreFilesAreNamedOnce();

private:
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

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
