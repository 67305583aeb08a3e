// The density window as the main window opens it: choice, openings, closing, connection, place, VR-6, texts whole.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <algorithm>

#include "AdjustDensityTestSupport.h"
#include "CDocumentData.h"
#include "CutTextCheck.h"
#include "CVCSelectAdjustDensity.h"
#include "DensityWindowFixture.h"
#include "MeasurementDataTree.h"
#include "MeasurementSettingsTree.h"
#include "MessageTables.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"
#include "Vocabulary.h"
#include "WindowHelpers.h"
#include "ui_AdjustDensity.h"
#include "ui_MainWindow.h"
#include "vxAPI.h"
#include "vxAPISimulator.h"

namespace {

QStringList MenuTitles(QMenuBar* bar)
{
    QStringList titles;
    for (QAction* action : bar->actions()) {
        titles << action->text();
    }
    return titles;
}

} // namespace

class TestAdjustDensity : public AdjustDensityTest
{
    Q_OBJECT

private slots:
    void choiceListsTheTemplatesInstruments_data();
    void choiceListsTheTemplatesInstruments();
    void unreadableMeasurementIsNamed_data();
    void unreadableMeasurementIsNamed();
    void cancelledChoiceLeavesTheMainWindow();
    void handheldThenVR8Opening();
    void closingBringsTheMainWindowUpToDate_data();
    void closingBringsTheMainWindowUpToDate();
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

private:
    // Opens the main window as at the first start (no stored settings), in
    // the font start-up sets, and lets it settle; returns the font to
    // restore afterwards.
    QFont OpenFirstStartWindow();
    // Ticks the chart item `chart`, feeds `sheet` to the simulated VR-8 and
    // waits until its measurement is stored and the run has ended.
    void MeasureTickedSheet(QTreeWidgetItem* chart, const tChartDefinitionData& sheet);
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

QTEST_MAIN(TestAdjustDensity)
#include "tst_adjustdensity.moc"
