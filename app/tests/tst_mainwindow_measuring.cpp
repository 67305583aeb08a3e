// The main window and the simulated VR-8: connecting, measuring, pre-scanned pages edited, charts made of pages.
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <QtCharts/QChart>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "CVCEditMeasuredPointGraphicsView.h"
#include "CVCMeasuredPointGraphicsPatch.h"
#include "CVCModifyPatchArea.h"
#include "MainWindowTestSupport.h"
#include "VR8SDKSimulator.h"
#include "VR8TestPage.h"
#include "Vocabulary.h"
#include "DensityWindowFixture.h"
#include "CVCAdjustDensity.h"
#include "ui_MainWindow.h"

namespace {

// Delivers the simulated instrument's events until none is left.
void Drain()
{
    // The pass count is a bound: if the simulator kept producing events, the loop would end after
    // 20000 rounds instead of hanging the test. Reaching the bound is not reported here, so the
    // checks after the call have to notice it.
    for (int i = 0; i < 20000; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (VR8Sim_PendingEvents() == 0) {
            // Handling the last simulator event may itself have posted Qt events, and these may
            // make the simulator queue more. So the Qt queue is run once more, and the function
            // returns when the simulator is still idle after that.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            if (VR8Sim_PendingEvents() == 0)
                return;
        }
    }
}

// Builds a sheet in the simulator, feeds it and gives up its own handle on it. A jobId of 0 means
// a sheet without a print job. Without a payload no barcode is set on the sheet. The tests call
// Drain() afterwards, because the window learns of the sheet through the simulator's events.
void FeedSheet(unsigned jobId, const tVR8_BarcodeData* payload = nullptr, int rows = kRows, int columns = kColumns)
{
    const int patches = rows * columns;
    tVR8_ChartCoordinate layout;
    // The layout is a plain C struct with room for several areas. Zeroing it first leaves the
    // fields and areas not set below at 0 instead of at stack contents.
    std::memset(&layout, 0, sizeof layout);
    // Lengths are in hundredths of a millimetre: 21000 x 29700 is an A4 page of 210 x 297 mm.
    layout.Width = 21000;
    layout.Height = 29700;
    layout.AreaCount = 1;
    layout.AreaLayout[0] = { rows, columns, patches };
    // The same area geometry as in MeasuringChart(), so that a sheet of the default size lies
    // where that chart has its patches. Change both together.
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

// Builds a one-sheet chart of kRows x kColumns grey patches. The caller owns the two arrays
// allocated here and releases them with FreeChart(), usually as soon as the model has stored the
// chart. Returning the struct by value hands over the pointers.
tChartDefinitionDataSheets MeasuringChart(const QString& name = QStringLiteral("Greys"))
{
    tChartDefinitionDataSheets chart;
    ClearChart(chart);
    chart.ChartName = name;
    chart.SheetCount = 1;
    chart.ChartPatchCount = kPatches;
    chart.MeasurementDiameter = 2;
    chart.Recog = VR8_RECOG_DEFINITION;
    // The empty parentheses value-initialise the element. A plain new[] could leave the fields
    // that are not assigned below undefined.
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
        // IDs count from 1, rows and columns from 0, row by row. With 3 columns, p = 4 becomes ID
        // 5 in row 1, column 1.
        patch.ID = p + 1;
        patch.Row = p / kColumns;
        patch.Column = p % kColumns;
        patch.ColorSpace = 1;
        // The greys fall from 255 in steps of 40, so the six patches get 255, 215, 175, 135, 95
        // and 55. The formula stays within 0 to 255 up to p = 6 (15); a larger chart would need
        // smaller steps.
        const float level = p == 0 ? 255.0f : float(255 - 40 * p);
        patch.ColorValue[0] = patch.ColorValue[1] = patch.ColorValue[2] = level;
    }
    return chart;
}

// MeasuringChart on two sheets alike.
tChartDefinitionDataSheets TwoSheetChart(const QString& name)
{
    // Starts from the one-sheet chart and swaps its sheet array for one of two sheets. The result
    // is released with a single FreeChart(), like that of MeasuringChart().
    tChartDefinitionDataSheets chart = MeasuringChart(name);
    auto* sheets = new tChartDefinitionData[2]();
    for (int s = 0; s < 2; ++s) {
        // The assignment copies the PatchColors pointer along with the rest of the sheet. The next
        // line replaces it with an array of the sheet's own; otherwise both sheets would share one
        // array and it would be freed twice.
        sheets[s] = chart.Sheets[0];
        sheets[s].PatchColors = new tChartDefinitionData::PatchColor[kPatches]();
        for (int p = 0; p < kPatches; ++p) {
            sheets[s].PatchColors[p] = chart.Sheets[0].PatchColors[p];
            // The numbering runs on over the sheets: with six patches a sheet, sheet 0 has IDs 1
            // to 6 and sheet 1 has 7 to 12.
            sheets[s].PatchColors[p].ID = s * kPatches + p + 1;
        }
    }
    // The original is released after the loops, which still read from it, and its patch array goes
    // before the sheet array that holds the pointer to it.
    delete[] chart.Sheets[0].PatchColors;
    delete[] chart.Sheets;
    chart.Sheets = sheets;
    chart.SheetCount = 2;
    // The chart's count covers both sheets, 12 patches, while the PatchCount of each sheet stays
    // at the 6 copied from the original.
    chart.ChartPatchCount = 2 * kPatches;
    return chart;
}

// A printed 3 x 3 grid of 15 mm patches, 20 mm apart, without QR code.
TestChart GridPage()
{
    TestChart page;
    page.Barcode = false;
    // The area starts 20 mm from the left and 60 mm from the top. The centre of the first patch is
    // therefore at 2750, 6750, and its neighbours follow every 2000. ColoursUnlikePrinted() and
    // editMeasurementPoints() calculate with these figures.
    page.Areas = { TestArea { 3, 3, { 2000, 6000, 1500, 1500, 2000, 2000 } } };
    // Colours are listed row by row, from 40, 200, 120 to 200, 80, 120. Neighbours in a row differ
    // by 20 in the first channel and 15 in the second, far more than the 2 units
    // ColoursUnlikePrinted() allows, so a colour taken from the wrong patch shows up.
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
        // Area, row and column pair the chart's patch with its measuring point. The order of the
        // two lists plays no part, so they need not be sorted alike.
        const tMeasurementData::tMeasureData* point = nullptr;
        for (int m = 0; m < sheet.PatchCount && !point; ++m) {
            const tMeasurementData::tMeasureData& candidate = sheet.MeasureData[m];
            if (candidate.Area == patch.Area && candidate.Row == patch.Row && candidate.Column == patch.Column)
                point = &candidate;
        }
        // The printed colour of the point's place on the 3 x 3 grid (20 mm apart from 20, 60 mm).
        const int row = point ? qRound((point->PositionY - 6750) / 2000.0) : -1;
        // The place on the paper comes from the point's position and not from its row and column
        // numbers, so it does not depend on how the cells are numbered once points were deleted.
        // An X of 4760 gives (4760 - 2750) / 2000 = 1.005, which is column 1. A patch without a
        // point gets -1.
        const int column = point ? qRound((point->PositionX - 2750) / 2000.0) : -1;
        // Besides reporting the patch, this keeps the index into page.Colours below within its
        // nine entries.
        if (row < 0 || row >= 3 || column < 0 || column >= 3) {
            wrong << QStringLiteral("%1: no measuring point on the grid").arg(patch.ID);
            continue;
        }
        const std::array<float, 4>& printed = page.Colours[size_t(3 * row + column)];
        // Values in another colour space are not comparable with the printed RGB, so they count as
        // wrong even if the numbers happen to be close.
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
    // The view and the button are found by their object names in the dialog's form. Both are used
    // without a check, so the names have to exist there.
    auto* view = editor->findChild<CVCEditMeasuredPointGraphicsView*>(QStringLiteral("graphicsView"));
    // items() returns a list of its own, so changing the selection inside the loop does not
    // disturb the iteration.
    for (QGraphicsItem* item : view->scene()->items()) {
        if (auto* point = dynamic_cast<CVCMeasuredPointGraphicsPatch*>(item)) {
            int area = 0, row = 0, column = 0;
            point->GetPosition(area, row, column);
            // Passing false for the other points also clears a selection that was there before, so
            // that the Delete button acts on just these two. The area is not compared, which suits
            // GridPage() with its single area: 7 of its 9 points remain.
            point->setSelected(row == 0 && column < 2);
        }
    }
    editor->findChild<QPushButton*>(QStringLiteral("pushDelete"))->click();
}

} // namespace

// Most tests follow one path: register the simulated unit, connect, bring in a sheet, let the
// events run, then compare the data lists, the model and the view. Sheets come either from
// FeedSheet() or as a page written into the tray folder. m_watcher records the message boxes and
// dialogs that appear and answers them, so an unexpected box shows up in its lists.
class TestMainWindowMeasuring : public MainWindowTest
{
    Q_OBJECT

private slots:
    void connectAndDisconnect();
    void failedConnectOpensTheDialog();
    void startupConnectionWaitsForAnAttemptUnderWay();
    void lostConnectionIsDroppedAndReported();
    void startupConnectionNotAfterTheUsersOwn();
    void instrumentMenuOffersConnectAloneUntilConnected();
    void questionAboutAnotherVR8IsNotCovered_data();
    void questionAboutAnotherVR8IsNotCovered();
    void measurementIsFollowedAndShown();
    void qrCodeSelectsTheChartAndStartsRecognition();
    void patchCountAndProgress_data();
    void patchCountAndProgress();
    void cancelShowsTheSelectedMeasurementAgain_data();
    void cancelShowsTheSelectedMeasurementAgain();
    void editMeasurementPoints_data();
    void editMeasurementPoints();
    void chartRegisteredBeforeMeasuringTakesTheColours();
    void chartRegisteredThenCancelledIsRemoved_data();
    void chartRegisteredThenCancelledIsRemoved();
    void chartRegisteredFromTheDataListMatchesItsPage();
    void highlightedRowIsActedOnBetweenSheets_data();
    void highlightedRowIsActedOnBetweenSheets();
    void highlightedRowIsActedOnAfterARoad_data();
    void highlightedRowIsActedOnAfterARoad();

private:
    // Registers the simulated VR-8 in the model's connection settings. Called before connecting in
    // the tests that need the connection to succeed.
    void StoreSimulatedUnit();
    // The highlighted row of the data lists is the current one, and the
    // model's selection (what Export and the other commands act on) is its item.
    void CheckHighlightedRowIsActedOn();
};

void TestMainWindowMeasuring::StoreSimulatedUnit()
{
    // A failing QCOMPARE returns from this helper and not from the test that called it. The test
    // is marked as failed but runs on.
    QCOMPARE(StoreSimulatedVR8(*m_model), 0);
}

void TestMainWindowMeasuring::connectAndDisconnect()
{
    StoreSimulatedUnit();
    Ui_MainWindow* ui = m_window->GetForm();
    // setChecked() emits toggled() but not triggered(), so this checks that the window connects on
    // the change of the check state, and further down that it disconnects the same way.
    ui->actionVR8ConnectDisconnect->setChecked(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    QCOMPARE(StatusLabel(*m_window, 2)->text(), QStringLiteral("VR-8 V8000001"));
    QVERIFY(ui->actionVR8Disconnect->isVisible());
    // Connect and Disconnect take turns in the menu: one of them is visible at a time, depending
    // on the connection.
    QVERIFY(!ui->actionVR8Connect->isVisible());
    QVERIFY(m_watcher->boxes.isEmpty());

    ui->actionVR8ConnectDisconnect->setChecked(false);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QCOMPARE(StatusLabel(*m_window, 2)->text(), QString());
    QVERIFY(ui->actionVR8Connect->isVisible());
    QVERIFY(!ui->actionVR8Disconnect->isVisible());
}

void TestMainWindowMeasuring::failedConnectOpensTheDialog()
{
    // With an empty device list the simulator has no unit to offer, so the attempt has to fail.
    VR8Sim_SetDevices(nullptr, 0);
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Failed to connect to VR-8.")));
    QCOMPARE(m_watcher->dialogs, QStringList { QStringLiteral("Instrument Connection Settings") });
    QVERIFY(!m_model->GetVR8ConnectStatus());
    Ui_MainWindow* ui = m_window->GetForm();
    // After the failure the window has to look as it did before the attempt: the toggle unchecked,
    // Connect on offer, no serial number in the status bar, the "connecting" box gone and the
    // application status back at its main value.
    QVERIFY(!ui->actionVR8ConnectDisconnect->isChecked());
    QVERIFY(ui->actionVR8Connect->isVisible());
    QCOMPARE(StatusLabel(*m_window, 2)->text(), QString());
    QVERIFY(!m_window->GetConnectingBox()->isVisible());
    QCOMPARE(m_model->GetAppStatus(), CModel::APP_STATUS_MAIN);
}

void TestMainWindowMeasuring::startupConnectionWaitsForAnAttemptUnderWay()
{
    // The window was just shown with the start-up connection on, so its
    // 500 ms timer is pending.  A connection the user starts at once fails and
    // keeps its dialog open past that time: the timer must not start a second
    // attempt (a second failure box and dialog) from inside the dialog.
    QVERIFY(m_model->GetSetting().StartupConnect);
    VR8Sim_SetDevices(nullptr, 0);
    // The dialog stays open for 800 ms, longer than the 500 ms of the start-up timer, so the timer
    // expires while the dialog's own event loop is running. With the dialog as its context, the
    // single shot is dropped if the dialog is destroyed earlier.
    m_watcher->onDialog = [](QDialog* dialog) { QTimer::singleShot(800, dialog, &QDialog::reject); };
    m_window->actionVR8ConnectTriggered(true);
    QCOMPARE(m_watcher->boxes, QStringList { QStringLiteral("Failed to connect to VR-8.") });
    QCOMPARE(m_watcher->dialogs, QStringList { QStringLiteral("Instrument Connection Settings") });
    // Also catches a start-up attempt that was merely put off until the dialog had closed.
    QTest::qWait(100);
    QCOMPARE(m_watcher->dialogs.size(), 1);
    QVERIFY(!m_model->GetVR8ConnectStatus());
}

void TestMainWindowMeasuring::lostConnectionIsDroppedAndReported()
{
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    // The status is handed straight to the window, without the simulator taking part. The window
    // has to drop the connection in the model, uncheck its toggle and tell the user.
    m_window->UpdateVR8Status(1);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(!m_window->GetForm()->actionVR8ConnectDisconnect->isChecked());
    QVERIFY(m_watcher->boxes.contains(QStringLiteral("Connect timeout.")));
}

void TestMainWindowMeasuring::startupConnectionNotAfterTheUsersOwn()
{
    // The user connects and disconnects before the start-up connection's
    // 500 ms have passed: the instrument stays disconnected afterwards.
    QVERIFY(m_model->GetSetting().StartupConnect);
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    m_window->actionVR8DisconnectTriggered();
    QVERIFY(!m_model->GetVR8ConnectStatus());
    // 800 ms is well past the 500 ms of the start-up timer, so a connection it made would be there
    // by the next check.
    QTest::qWait(800);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(m_watcher->boxes.isEmpty());
}

void TestMainWindowMeasuring::instrumentMenuOffersConnectAloneUntilConnected()
{
    // The start-up connection off: nothing is connected, so the Instrument
    // menu has no Disconnect to offer.
    Stop();
    MainWindowOptions options;
    options.startupConnect = false;
    // The unit is registered through the model passed to the callback, as part of the start, so
    // that Connect can succeed later in the test.
    options.prepare = [](CModel& model) { StoreSimulatedVR8(model); };
    Start(options);
    // The form belongs to the window that Start() opened, so it is fetched after that call and not
    // before Stop().
    Ui_MainWindow* ui = m_window->GetForm();
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QVERIFY(ui->actionVR8Connect->isVisible());
    QVERIFY(!ui->actionVR8Disconnect->isVisible());
    ui->actionVR8Connect->trigger();
    QVERIFY(m_model->GetVR8ConnectStatus());
    QVERIFY(!ui->actionVR8Connect->isVisible());
    QVERIFY(ui->actionVR8Disconnect->isVisible());
}

void TestMainWindowMeasuring::questionAboutAnotherVR8IsNotCovered_data()
{
    QTest::addColumn<bool>("take");
    QTest::newRow("taken") << true;
    QTest::newRow("refused") << false;
}

void TestMainWindowMeasuring::questionAboutAnotherVR8IsNotCovered()
{
    // The registered VR-8 is not the simulated unit that answers: the
    // question names both, and "Connecting to VR-8..." does not cover it.
    QFETCH(bool, take);
    tConnectSetting setting = m_model->GetConnectSetting(nullptr);
    setting.ConnectKind = 0;
    setting.UsbDevice = QStringLiteral("vr8sim0");
    // The simulated unit answers as V8000001. Registering another serial number for the same USB
    // device is what provokes the question.
    setting.SerialNumber = QStringLiteral("V8000002");
    QCOMPARE(m_model->SetConnectSetting(setting), 0);
    // Starts as true so that the test fails if the question never appears and the callback below
    // does not run.
    bool covered = true;
    m_watcher->answer = take ? QMessageBox::Yes : QMessageBox::No;
    // Whether the connecting box is visible has to be read while the question is open. After the
    // answer it is hidden in either case, which is checked separately below.
    m_watcher->beforeAnswer = [&](QMessageBox*) { covered = m_window->GetConnectingBox()->isVisible(); };
    m_window->actionVR8ConnectTriggered(true);
    QCOMPARE(m_watcher->boxes,
             QStringList({ QStringLiteral("The connected VR-8 (V8000001) is not the registered VR-8 (V8000002).\n"
                                          "Do you want to use it?") }));
    QVERIFY(!covered);
    QVERIFY(!m_window->GetConnectingBox()->isVisible());
    QCOMPARE(m_model->GetVR8ConnectStatus(), take);
    QCOMPARE(m_window->GetForm()->actionVR8Disconnect->isVisible(), take);
    // Accepting the unit also registers it, so the question would not come up for it again.
    // Refusing leaves the registered number as it was.
    QCOMPARE(m_model->GetConnectSetting().SerialNumber,
             take ? QStringLiteral("V8000001") : QStringLiteral("V8000002"));
    // Refused, the connection dialog opens as after any failed connection.
    QCOMPARE(m_watcher->dialogs,
             take ? QStringList() : QStringList({ QStringLiteral("Instrument Connection Settings") }));
}

void TestMainWindowMeasuring::measurementIsFollowedAndShown()
{
    Ui_MainWindow* ui = m_window->GetForm();
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    tChartDefinitionDataSheets chart = MeasuringChart();
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    // Releases the arrays of the local chart. From here on the test works with what the model
    // stored and with the row in the list.
    FreeChart(chart);
    QTreeWidgetItem* row = ChartRow(QStringLiteral("Greys"));
    QVERIFY(row);
    const int chartID = row->data(0, Qt::UserRole).toInt();

    // Ticking the row registers the chart's print job.
    row->setCheckState(0, Qt::Checked);
    QCOMPARE(row->checkState(0), Qt::Checked);
    // 0 stands for no print job, so it also shows that no record with the chart's ID was found.
    // The number is read after the row was ticked, because ticking is what assigns it.
    unsigned job = 0;
    for (const tChartDesigData& record : m_model->GetDesignationChart()) {
        if (record.FileID == chartID)
            job = record.JobID;
    }
    QVERIFY(job != 0);

    // The selection is elsewhere when the sheet comes; the job brings it back.
    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    // The spies have to exist before the sheet is fed; they do not see calls made earlier.
    QSignalSpy progress(m_window, &CVCMainWindow::setProgressMeasurement);
    QSignalSpy statuses(m_window, &CVCMainWindow::setVR8Status);
    FeedSheet(job);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));

    // Patch by patch: 1 / 6 .. 6 / 6.
    QList<int> steps;
    for (const QList<QVariant>& call : progress) {
        // Calls with 0 are left out, so a reset of the progress display does not disturb the
        // sequence compared below.
        if (call.at(0).toInt() > 0)
            steps << call.at(0).toInt();
    }
    // The percentages are cut off, not rounded: 1 of 6 is 16.67 and shows as 16, and 4 of 6 is
    // 66.67 and shows as 66.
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
    // A measurement is a child row of its chart, while a chart is a top-level row without a
    // parent.
    QVERIFY(current->parent());
    QCOMPARE(current->parent()->data(0, Qt::UserRole).toInt(), chartID);
    QCOMPARE(current->text(2), QString::number(kPatches));
    QVERIFY(current->background(0).style() == Qt::NoBrush);
    QVERIFY(ui->graphicsViewMeasuredPoint->IsMeasuredPoint());

    // Picking a patch fills the data tree and the spectral graph.
    QVERIFY(m_window->GetSpectrumChart()->series().isEmpty());
    m_window->SelectPatch(0, 0, 2);
    QVERIFY(!m_window->GetSpectrumChart()->series().isEmpty());
    // Looks for one visible cell that reads as a number, which is enough to show that the tree was
    // filled. Column 0 is left out, and both loops stop at the first hit.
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

void TestMainWindowMeasuring::qrCodeSelectsTheChartAndStartsRecognition()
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
    // Zeroing the payload also terminates its texts: the two memcpy calls below copy the
    // characters without a closing zero.
    std::memset(&payload, 0, sizeof payload);
    std::memcpy(payload.Instrument, "VR-8", 4);
    std::memcpy(payload.Type, "000", 3);
    // The code carries the name in capitals while the chart is called "Qr greys", so the window
    // has to match the two regardless of case.
    std::strncpy(payload.ChartId, "QR GREYS", sizeof payload.ChartId);
    payload.SheetCount = 1;
    payload.SheetNumber = 1;
    // The counts and the area layout agree with MeasuringChart(), as they would on a sheet printed
    // from that chart.
    payload.PatchCount = kPatches;
    payload.AreaCount = 1;
    payload.AreaLayout[0] = { kRows, kColumns, kPatches };
    FeedSheet(0, &payload);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QTreeWidgetItem* current = ui->treeDesignation->currentItem();
    QVERIFY(current);
    // The measurement has to end up under the chart named in the code, although a row of the other
    // list was current when the sheet came.
    QCOMPARE(current->parent(), row);
    QCOMPARE(current->text(2), QString::number(kPatches));
}

void TestMainWindowMeasuring::patchCountAndProgress_data()
{
    QTest::addColumn<uint>("index");
    QTest::addColumn<uint>("all");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("count");
    // The index counts from 0 while the display counts from 1: index 2 of 4 is the third patch, so
    // (2 + 1) * 100 / 4 = 75 percent and the text "3 / 4".
    QTest::newRow("3rd of 4") << 2u << 4u << 75 << "3 / 4";
    QTest::newRow("4th of 4") << 3u << 4u << 100 << "4 / 4";
    // A third is 33.33 percent and is shown as 33, which pins down that the fraction is dropped.
    QTest::newRow("1st of 3") << 0u << 3u << 33 << "1 / 3";
}

void TestMainWindowMeasuring::patchCountAndProgress()
{
    QFETCH(uint, index);
    QFETCH(uint, all);
    QFETCH(int, progress);
    QFETCH(QString, count);
    // Calls the window's display method directly, so neither a connection nor a sheet is needed.
    // The first two arguments are the ones under test.
    m_window->SetPatchColorDisplay(index, all, 0, 0, 0, 1, 10, 20, 30, 0, 0, 0, 0, 0);
    Ui_MainWindow* ui = m_window->GetForm();
    QCOMPARE(ui->progressChartLayout->value(), progress);
    QCOMPARE(ui->labelMeasuredPointProgress->text(), QString::number(progress));
    QCOMPARE(ui->labelChartLayoutMeasuredPatchCount->text(), count);
}

void TestMainWindowMeasuring::cancelShowsTheSelectedMeasurementAgain_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Instrument menu") << true;
}

void TestMainWindowMeasuring::cancelShowsTheSelectedMeasurementAgain()
{
    QFETCH(bool, menu);
    Ui_MainWindow* ui = m_window->GetForm();
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    // A freeform sheet of 2 x 3 patches, measured and selected.
    tSetting setting = m_model->GetSetting();
    // With ConfirmChart off the sheet is measured right through. The test turns it on for the
    // second sheet, which then stops after its pre-scan.
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
    FeedSheet(0);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    // The row is remembered by its pointer. After the cancel the same item has to be current
    // again, not just one that looks like it.
    QTreeWidgetItem* measured = ui->treeRecognition->currentItem();
    QVERIFY(measured && measured != ui->treeRecognition->topLevelItem(0));
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), kPatches);

    // The next sheet, of 3 x 3, waits for confirmation after its pre-scan;
    // the user cancels it.
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    // Nine points against the six of the first sheet: the number of points shown tells which of
    // the two sheets is on display.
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
    // The view alone is not enough. The model's selected data has to be the first measurement
    // again too, since the pre-scan of the second sheet was on display in between.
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
void TestMainWindowMeasuring::editMeasurementPoints_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("result");
    // The second column is the dialog's result code. 0 and 1 are the usual QDialog values for
    // rejected and accepted; 2 is the editor's own value for going on to measure.
    QTest::newRow("Cancel") << "pushCancel" << 0;
    QTest::newRow("Register Chart") << "pushRegisterChart" << 1;
    QTest::newRow("Measurement") << "pushStartMeasurement" << 2;
}

void TestMainWindowMeasuring::editMeasurementPoints()
{
    QFETCH(QString, ending);
    QFETCH(int, result);
    Ui_MainWindow* ui = m_window->GetForm();
    QTemporaryDir trayDir;
    QVERIFY(trayDir.isValid());
    // The simulator takes pages from the folder named by this variable. It is set before
    // connecting and has to be removed afterwards, because it would otherwise stay set for the
    // tests that follow in the same process.
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(trayDir.path()));
    // A failing QVERIFY or QCOMPARE returns from the function at once. The destructor removes the
    // variable on those paths as well.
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
    // The page arrives as a file, so the test first waits until it has been picked up and
    // pre-scanned. Drain() alone could return before that, with no event pending yet.
    QTRY_VERIFY_WITH_TIMEOUT(m_model->IsCompletePremesurement(), 30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), 9);
    QVERIFY(ui->pushMeasuredPointModifyPatch->isEnabled());
    const int charts = m_model->GetDesignationChart().size();

    // None of the three endings gives -1, so the comparison below fails if the editor never
    // opened. The status variable starts with the main status for the same reason.
    int editorResult = -1;
    CModel::APP_STATUS statusWhileOpen = CModel::APP_STATUS_MAIN;
    // Runs while the dialog is open, which is the one moment when the application status of the
    // editor can be observed.
    m_watcher->onDialog = [&](QDialog* shown) {
        auto* editor = qobject_cast<CVCModifyPatchArea*>(shown);
        // Some other dialog is closed at once, so that it cannot block the test. It stays in the
        // watcher's list for the message below.
        if (!editor) {
            shown->reject();
            return;
        }
        statusWhileOpen = m_model->GetAppStatus();
        DeleteFirstTwoPoints(editor);
        editor->findChild<QPushButton*>(ending)->click();
        // Clicking the button ends the dialog, and the result is read here while the editor is
        // still at hand.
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
        // Nine points of the grid less the two deleted ones.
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
        // The sheet has to be recognised by the coordinates of the edited points, not searched for
        // patches again, which would bring the deleted ones back.
        QCOMPARE(VR8Sim_LastRecognitionMode(), int(VR8_RECOG_COORDINATE));
        QVERIFY(ui->actionVR8Restart->isEnabled());
        // Going on from the warning uses the same command that starts the measurement of a waiting
        // sheet.
        ui->actionVR8Restart->trigger();
        // Measured at the corrected points: seven, every one with its spectrum.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsMeasuring() && !m_model->IsCompletePremesurement(), 20000);
        Drain();
        // Still the one warning about the colours: the measurement itself raised no further box.
        QCOMPARE(m_watcher->boxes.size(), 1);
        QCOMPARE(m_model->GetSelectMeasurementData(&measure), 0);
        QVERIFY(measure && measure->Sheets);
        const tMeasurementData& sheet = measure->Sheets[0];
        QCOMPARE(sheet.PatchCount, 7);
        int firstRow = 0;
        for (int i = 0; i < sheet.PatchCount; ++i) {
            const tMeasurementData::tMeasureData& point = sheet.MeasureData[i];
            // A point whose spectrum is zero throughout was not measured. One value other than 0
            // is enough here.
            QVERIFY2(std::any_of(point.PreRadFactor.Value, point.PreRadFactor.Value + PRE_RAD_FACTOR_COUNT,
                                 [](float v) { return v != 0.0f; }),
                     qPrintable(QString::number(i)));
            // The first row's centres lie 7.5 mm below its top at 60 mm.
            firstRow += qAbs(point.PositionY - 6750) < 300 ? 1 : 0;
        }
        // The first row had three points and lost two. The window of 3 mm around its centre line
        // cannot take in the second row, which lies 20 mm lower at 8750.
        QCOMPARE(firstRow, 1);
        QCOMPARE(m_model->GetDesignationChart().size(), charts);
    }
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
}

void TestMainWindowMeasuring::chartRegisteredBeforeMeasuringTakesTheColours()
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
    // Runs on every way out of the function, including a failed check. The guard refers to the
    // variable `setting` and therefore writes back its contents at that time, with just
    // ConfirmChart turned off. It is declared after `setting`, so it is destroyed first.
    const auto restore = qScopeGuard([&] {
        qunsetenv("MERVIK_VR8_TRAY");
        setting.ConfirmChart = false;
        m_model->SetSetting(setting);
    });
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    // ColoursUnlikePrinted() compares with printed RGB values, so the chart has to be registered
    // in that colour system.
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
    // The handler has done its work. Without it, a later dialog is not mistaken for the editor and
    // edited again.
    m_watcher->onDialog = nullptr;
    // A new chart is appended to the model's list, so the last record is the one just registered.
    const int chartID = m_model->GetDesignationChart().last().FileID;
    QTreeWidgetItem* chartRow = ChartRow(m_model->GetDesignationChart().last().Name);
    QVERIFY(chartRow);

    // Measured at once against the chart, without a word about its colours.
    QVERIFY(ui->actionVR8Restart->isEnabled());
    ui->actionVR8Restart->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->IsMeasuring() && !m_model->IsCompletePremesurement(), 20000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    // The waiting sheet becomes a measurement of the new chart and not a freeform one in the other
    // list.
    QTRY_COMPARE(chartRow->childCount(), 1);

    // Every patch carries the colour measured at its place: the colour
    // printed there, which the stand-in's proof printer reproduces to a few
    // hundredths of a dE, comes back within a unit or two.
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    QCOMPARE(m_model->ReadDesignationChart(chart, chartID), 0);
    // The child row carries the ID of the measurement, and the chart's ID is needed as well to
    // read it.
    QCOMPARE(m_model->ReadDesignationMeasure(measure, chartRow->child(0)->data(0, Qt::UserRole).toInt(), chartID), 0);
    const auto freeRecords = qScopeGuard([&] {
        FreeChart(chart);
        FreeMeasure(measure);
    });
    QCOMPARE(chart.SheetCount, 1u);
    // The chart keeps the edited layout of seven patches after it has taken over the colours.
    QCOMPARE(chart.Sheets[0].PatchCount, 7u);
    QCOMPARE(measure.SheetCount, 1u);
    const tMeasurementData& sheet = measure.Sheets[0];
    QCOMPARE(sheet.PatchCount, 7);
    const QStringList wrong = ColoursUnlikePrinted(page, chart.Sheets[0], sheet);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String(" | "))));

    // The page fed again for the chart's job is measured as the chart.
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);
    // Ticking gives the chart a print job, so that the next page is taken for this chart and not
    // as a freeform sheet.
    chartRow->setCheckState(0, Qt::Checked);
    QCOMPARE(chartRow->checkState(0), Qt::Checked);
    // A second file name, so that grid.tif stays as it is and the page comes in as a new sheet.
    WritePage(page, QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid again.tif")));
    // The first measurement is the one made right after registering, so the page fed again brings
    // the count to two.
    QTRY_VERIFY2_WITH_TIMEOUT(chartRow->childCount() == 2, qPrintable(m_watcher->boxes.join(QLatin1Char('|'))),
                              30000);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
}

void TestMainWindowMeasuring::chartRegisteredThenCancelledIsRemoved_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Cancel in the instrument menu") << true;
}

void TestMainWindowMeasuring::chartRegisteredThenCancelledIsRemoved()
{
    // "Register Chart" on a page not measured yet stores a chart whose
    // colours come from measuring the page.  Cancelled instead of measured,
    // the chart would keep no colours (every patch white): it is removed and
    // the person told; no chart without colours is left, after a restart either.
    QFETCH(bool, byMenu);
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
    // The sheet waits after pre-scanning, for its points to be edited.
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    // Counted before the chart is registered: the number has to rise by one and come back to this
    // value after the cancel.
    const int charts = m_model->GetDesignationChart().size();

    WritePage(GridPage(), QString(), QDir(trayDir.path()).filePath(QStringLiteral("grid.tif")));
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
    QCOMPARE(m_model->GetDesignationChart().size(), charts + 1);
    // A copy of the name, because the record it comes from disappears with the cancel.
    const QString name = m_model->GetDesignationChart().last().Name;
    QVERIFY(ChartRow(name));

    if (byMenu) {
        QVERIFY(ui->actionVR8Cancel->isEnabled());
        ui->actionVR8Cancel->trigger();
    } else {
        QVERIFY(ui->pushMeasuredPointCancel->isEnabled());
        ui->pushMeasuredPointCancel->click();
    }
    // The removal may take place after the click has returned, so these checks keep trying while
    // the event loop runs.
    QTRY_COMPARE(m_model->GetDesignationChart().size(), charts);
    QTRY_VERIFY(!ChartRow(name));
    // The text is taken from the message table, so rewording it does not break the test. Comparing
    // the whole list also shows that nothing else was reported.
    QTRY_COMPARE(m_watcher->boxes, QStringList { GetErrorData(MessageRegisteredChartRemoved).message });
    // Once the chart is gone, the model may no longer name it as the one to be coloured by the
    // coming measurement.
    QCOMPARE(m_model->GetChartColouredByMeasurement(), 0);
}

void TestMainWindowMeasuring::chartRegisteredFromTheDataListMatchesItsPage()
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
    // Has to be off here: with confirmation on, the page would wait after its pre-scan and no
    // measurement would be added to the list.
    QVERIFY(!m_model->GetSetting().ConfirmChart);
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());

    ui->treeRecognition->setCurrentItem(ui->treeRecognition->topLevelItem(0));
    // The count before the page is also the index of the new row, since the list gets it at its
    // end.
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
    // A freeform measurement is stored together with the layout found on the sheet, so both are
    // read in one call. Only the measurement goes into the comparison below.
    QCOMPARE(m_model->ReadRecognitionMeasure(recognitionChart, measure, recognitionID), 0);
    QCOMPARE(chart.SheetCount, 1u);
    // No points were edited on this road, so the chart has the nine patches of the grid.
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

void TestMainWindowMeasuring::highlightedRowIsActedOnBetweenSheets_data()
{
    QTest::addColumn<bool>("cancel"); // Cancel while the run waits for sheet 2; else sheet 2 ends it
    QTest::newRow("Cancel while waiting for sheet 2") << true;
    QTest::newRow("the run's end") << false;
}

void TestMainWindowMeasuring::highlightedRowIsActedOnBetweenSheets()
{
    QFETCH(bool, cancel);
    Ui_MainWindow* ui = m_window->GetForm();
    StoreSimulatedUnit();
    m_window->actionVR8ConnectTriggered(true);
    QVERIFY(m_model->GetVR8ConnectStatus());
    tSetting setting = m_model->GetSetting();
    setting.ConfirmChart = false;
    m_model->SetSetting(setting);

    // A name of its own for each data row, so a chart left from the first row could not be
    // confused with the second one's.
    const QString name = cancel ? QStringLiteral("Pair") : QStringLiteral("Pair2");
    tChartDefinitionDataSheets chart = TwoSheetChart(name);
    QCOMPARE(m_model->CreateDesignationChart(chart), 0);
    FreeChart(chart);
    const int chartID = m_model->GetDesignationChart().last().FileID;
    QTreeWidgetItem* chartRow = nullptr;
    // The row is found by the chart's file ID instead of by its name.
    for (int i = 0; i < ui->treeDesignation->topLevelItemCount(); ++i) {
        if (ui->treeDesignation->topLevelItem(i)->data(0, Qt::UserRole).toInt() == chartID)
            chartRow = ui->treeDesignation->topLevelItem(i);
    }
    QVERIFY(chartRow);
    QCOMPARE(chartRow->childCount(), 0);
    chartRow->setCheckState(0, Qt::Checked);
    unsigned job = 0;
    for (const tChartDesigData& record : m_model->GetDesignationChart()) {
        if (record.FileID == chartRow->data(0, Qt::UserRole).toInt())
            job = record.JobID;
    }
    QVERIFY(job != 0);

    // Sheet 1 is stored as a measurement of its own; the run waits for sheet 2.
    FeedSheet(job);
    Drain();
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    QCOMPARE(chartRow->childCount(), 1);
    // The pointer is kept over the rest of the run, since sheet 2 or the cancel has to leave this
    // very row selected.
    QTreeWidgetItem* measured = chartRow->child(0);
    QVERIFY(measured->isSelected());
    const int measureID = measured->data(0, Qt::UserRole).toInt();
    if (cancel) {
        ui->actionVR8Cancel->trigger();
    } else {
        // The same job number again: the run is waiting for its second sheet, and the job ties it
        // to the same chart.
        FeedSheet(job);
    }
    Drain();
    QVERIFY(!m_window->IsMeasuring());

    // The row highlighted is the current row, and the model has its measurement.
    QCOMPARE(ui->treeDesignation->selectedItems(), QList<QTreeWidgetItem*> { measured });
    QCOMPARE(ui->treeDesignation->currentItem(), measured);
    // ID and type start with values other than the expected ones, so a call that leaves them
    // untouched is noticed.
    int selectedID = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&selectedID, &type);
    QCOMPARE(selectedID, measureID);
    QCOMPARE(int(type), int(DataTypeDesignationMeasure));
    tMeasurementDataSheets* buffer = nullptr;
    QCOMPARE(m_model->GetSelectMeasurementData(&buffer), 0);
    QVERIFY(buffer && buffer->Sheets);
    // After the cancel the stored measurement has sheet 1 alone. At the end of the run the same
    // row holds both sheets.
    QCOMPARE(int(buffer->SheetCount), cancel ? 1 : 2);
    // The view shows one sheet at a time, so there are six points in both cases, not twelve.
    QCOMPARE(ShownPoints(ui->graphicsViewMeasuredPoint), kPatches);

    // File > Export Data offers that measurement.
    QStringList proposed;
    // Notes the file name the export dialog proposes and then rejects the dialog, so that nothing
    // is written.
    m_watcher->onDialog = [&](QDialog* dialog) {
        if (auto* files = qobject_cast<QFileDialog*>(dialog))
            proposed << QFileInfo(files->selectedFiles().value(0)).fileName();
        dialog->reject();
    };
    QVERIFY(ui->actionFileSaveMeasureData->isEnabled());
    ui->actionFileSaveMeasureData->trigger();
    // The proposed name is the chart's name and the measurement's ID filled up to five digits: ID
    // 7 of the chart "Pair" gives "Pair_00007.txt".
    QCOMPARE(proposed, QStringList { QStringLiteral("%1_%2.txt").arg(chartRow->text(0)).arg(measureID, 5, 10, QLatin1Char('0')) });
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
}

// Takes no expected row but compares the window with itself, so it can be called after any of the
// roads. A failure returns from this method alone, and callers that go on afterwards ask
// QTest::currentTestFailed().
void TestMainWindowMeasuring::CheckHighlightedRowIsActedOn()
{
    Ui_MainWindow* ui = m_window->GetForm();
    int selectedID = -1;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&selectedID, &type);
    // A selected chart has an ID too, but it is no measurement, and the Export command below has
    // to be disabled for it.
    const bool measurementSelected =
        selectedID > 0 && (type == DataTypeDesignationMeasure || type == DataTypeRecognitionMeasure);
    QTreeWidgetItem* designation = ui->treeDesignation->currentItem();
    QTreeWidgetItem* recognition = ui->treeRecognition->currentItem();
    // The two lists share one selection: a current row in one of them rules out a current row in
    // the other.
    QVERIFY(!(designation && recognition));
    if (designation) {
        QCOMPARE(ui->treeDesignation->selectedItems(), QList<QTreeWidgetItem*> { designation });
        QVERIFY(ui->treeRecognition->selectedItems().isEmpty());
        QCOMPARE(selectedID, designation->data(0, Qt::UserRole).toInt());
        // The position in the tree decides the expected type: a row with a parent is a
        // measurement, a top-level row is a chart.
        QCOMPARE(int(type), int(designation->parent() ? DataTypeDesignationMeasure : DataTypeDesignationChart));
    } else if (recognition) {
        QCOMPARE(ui->treeRecognition->selectedItems(), QList<QTreeWidgetItem*> { recognition });
        QVERIFY(ui->treeDesignation->selectedItems().isEmpty());
        QCOMPARE(selectedID, recognition->data(0, Qt::UserRole).toInt());
        QCOMPARE(int(type), int(DataTypeRecognitionMeasure));
    } else {
        // Nothing highlighted: the model has no measurement that Export would write.
        QVERIFY(ui->treeDesignation->selectedItems().isEmpty());
        QVERIFY(ui->treeRecognition->selectedItems().isEmpty());
        QVERIFY(!measurementSelected);
    }
    // Export is offered for a measurement selected, and only then.
    QCOMPARE(ui->actionFileSaveMeasureData->isEnabled(), measurementSelected);
    if (measurementSelected) {
        // An ID alone is not enough. The model has to have loaded the data of the selected
        // measurement, with at least one sheet.
        tMeasurementDataSheets* buffer = nullptr;
        QCOMPARE(m_model->GetSelectMeasurementData(&buffer), 0);
        QVERIFY(buffer && buffer->Sheets && buffer->SheetCount > 0);
    }
}

void TestMainWindowMeasuring::highlightedRowIsActedOnAfterARoad_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("the current measurement deleted") << "delete";
    QTest::newRow("a restart of the program") << "restart";
    QTest::newRow("the density window opened and closed") << "density";
    QTest::newRow("another data group, then back") << "group";
}

void TestMainWindowMeasuring::highlightedRowIsActedOnAfterARoad()
{
    QFETCH(QString, road);
    StoreSimulatedUnit();
    Ui_MainWindow* ui = m_window->GetForm();
    SelectTwoPageMeasurement();
    QTreeWidgetItem* measured = ui->treeDesignation->currentItem();
    QVERIFY(measured && measured->parent());
    QTreeWidgetItem* chartRow = measured->parent();
    // Copied as text because the row items do not outlive the window or a rebuild of the list.
    // After the roads the chart is looked up by this name again.
    const QString chartName = chartRow->text(0);
    // A second measurement of the chart stays beside the one the road acts on.
    AddTwoPageMeasurement(chartRow);
    QTRY_COMPARE(chartRow->childCount(), 2);
    // Adding the second measurement may have moved the current row, so the first one is made
    // current again before the starting state is checked.
    ui->treeDesignation->setCurrentItem(measured);
    CheckHighlightedRowIsActedOn();
    if (QTest::currentTestFailed())
        return;

    if (road == QLatin1String("delete")) {
        m_watcher->answer = QMessageBox::Yes;
        // Deleting works on the selected rows, so the selection is set to exactly the one
        // measurement first.
        ui->treeDesignation->clearSelection();
        measured->setSelected(true);
        m_window->actionDeleteDesignationTriggered();
        m_watcher->answer = QMessageBox::NoButton;
        QCOMPARE(m_watcher->boxes, QStringList { QStringLiteral("Do you want to delete selected data?") });
        // The expected question is taken out of the list, so that the check after the roads sees
        // just the boxes nobody expected.
        m_watcher->boxes.clear();
        QCOMPARE(chartRow->childCount(), 1);
    } else if (road == QLatin1String("restart")) {
        CloseWindow();
        OpenWindow();
        // The old form went with the closed window. The items fetched before, `measured` and
        // `chartRow`, are not used after this point either.
        ui = m_window->GetForm();
    } else if (road == QLatin1String("density")) {
        // The handler answers the dialog that comes up on the way to the density window. It is
        // removed right after the call.
        m_watcher->onDialog = ChooseDensityWindow(0, 0);
        m_window->actionCvcAdjustDensityTriggered();
        m_watcher->onDialog = nullptr;
        CVCAdjustDensity* density = m_window->GetAdjustDensity();
        QVERIFY(density->isVisible());
        density->close();
        // Closing the density window brings the main window back, which may take some turns of the
        // event loop.
        QTRY_VERIFY(m_window->isVisible());
        QTRY_VERIFY(!density->isVisible());
    } else {
        const QString group = m_model->GetSetting().Environment;
        QStringList groups = m_model->GetUserEnvironments();
        // The group is added to the list if it is not there yet, which avoids a double entry. It
        // is registered before the setting switches to it.
        if (!groups.contains(QStringLiteral("Other")))
            groups << QStringLiteral("Other");
        QCOMPARE(m_model->SetUserEnvironments(groups), 0);
        tSetting setting = m_model->GetSetting();
        setting.Environment = QStringLiteral("Other");
        QCOMPARE(m_model->SetSetting(setting), 0);
        // Read back, because the zero returned above does not by itself show that the switch to
        // the group was kept.
        QCOMPARE(m_model->GetSetting().Environment, QStringLiteral("Other"));
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
        // The charts are shared by the groups; their measurements are the group's own.
        QTRY_VERIFY(ChartRow(chartName) && ChartRow(chartName)->childCount() == 0);
        // An intermediate check in the group without measurements: the selection from the first
        // group must not live on in the model, or Export would offer data the lists no longer
        // show.
        CheckHighlightedRowIsActedOn();
        if (QTest::currentTestFailed())
            return;
        setting.Environment = group;
        QCOMPARE(m_model->SetSetting(setting), 0);
        // Back in the first group both measurements have to be there again. The chart is looked up
        // by name each time, as its row may have been rebuilt.
        QTRY_VERIFY(ChartRow(chartName) && ChartRow(chartName)->childCount() == 2);
    }
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join(QLatin1Char('|'))));
    CheckHighlightedRowIsActedOn();
}

// Supplies main() with an application object and runs the private slots as tests, each once for
// every row of its _data function. The class with Q_OBJECT is defined in this .cpp, so the moc
// output has to be included below it for the program to link.
QTEST_MAIN(TestMainWindowMeasuring)
#include "tst_mainwindow_measuring.moc"
