// VR-8 density runs through the density-balance window, offscreen, with the
// real store: a ticked chart of several sheets whose pages go through the
// simulated VR-8's tray (or are fed with the chart's print job), measured to
// one measurement that holds every sheet; the end of a run (the chart
// unticked, its job gone); and the progress row's patch count.
#include <QtTest>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstring>
#include <vector>

#include "CModel.h"
#include "COutputImage.h"
#include "CVCAdjustDensity.h"
#include "CVCMainWindow.h"
#include "CVCSelectAdjustDensity.h"
#include "DensityWindowFixture.h"
#include "MainWindowFixture.h"
#include "MessageTables.h"
#include "SpectralBlock.h"
#include "VR8SDKSimulator.h"
#include "VR8TestPage.h"
#include "Vocabulary.h"
#include "ui_AdjustDensity.h"

namespace {

// Every sheet of the test chart: a 3 x 4 grid of 10 mm patches at a 15 mm
// pitch on an 80 x 60 mm page; the first patch of sheet s is a cyan tint of
// 5 s %, so that the sheets tell themselves apart once measured.
constexpr int kRows = 3;
constexpr int kColumns = 4;
constexpr int kPatches = kRows * kColumns;
const TestArea kArea { kRows, kColumns, { 1000, 1500, 1000, 1000, 1500, 1500 } };

std::array<float, 4> Tint(int sheet, int patch)
{
    if (patch == 0) {
        return { float(5 * sheet), 0.0f, 0.0f, 0.0f };
    }
    return { float((patch * 7) % 60), float((patch * 13) % 60), float((patch * 29) % 60), 0.0f };
}

TestChart Page(int sheet)
{
    TestChart page;
    page.Width = 8000;
    page.Height = 6000;
    page.Cmyk = true;
    page.Barcode = false;
    page.Areas = { kArea };
    for (int p = 0; p < kPatches; ++p) {
        page.Colours.push_back(Tint(sheet, p));
    }
    return page;
}

// The stored density chart of `sheets` such pages.
tChartDefinitionDataSheets DensityChart(int sheets, const QString& name)
{
    tChartDefinitionDataSheets chart;
    chart.Kind = 1;
    chart.ChartName = name;
    chart.SheetCount = unsigned(sheets);
    chart.ChartPatchCount = unsigned(sheets * kPatches);
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[std::size_t(sheets)]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 8000;
        sheet.Height = 6000;
        sheet.AreaCount = 1;
        sheet.PatchCount = kPatches;
        sheet.ImageDPI = 300;
        sheet.AreaLayout[0] = { kRows, kColumns, kPatches };
        const auto& place = kArea.Place;
        sheet.AreaCoordinate[0] = { place.LeftTopX, place.LeftTopY, place.PatchWidth, place.PatchHeight,
                                    place.PatchWidthGap, place.PatchHeightGap };
        sheet.PatchColors = new tChartDefinitionData::PatchColor[kPatches]();
        for (int p = 0; p < kPatches; ++p) {
            auto& patch = sheet.PatchColors[p];
            patch.ID = p + 1;
            patch.Row = p / kColumns;
            patch.Column = p % kColumns;
            patch.ColorSpace = ColorSpaceCMYK;
            const std::array<float, 4> tint = Tint(s, p);
            std::copy(tint.begin(), tint.end(), patch.ColorValue);
        }
    }
    return chart;
}

// A sheet fed through the simulator's hooks with the chart's print job: the
// layout of the chart and, for its first patch, a reflectance that falls
// with the sheet number.
void FeedWithJob(const tChartDefinitionData& sheet, int number, unsigned job)
{
    tVR8_ChartCoordinate c;
    std::memset(&c, 0, sizeof c);
    c.Width = sheet.Width;
    c.Height = sheet.Height;
    c.AreaCount = 1;
    c.PatchCount = int(sheet.PatchCount);
    c.AreaLayout[0] = { kRows, kColumns, kPatches };
    const auto& g = sheet.AreaCoordinate[0];
    c.AreaCoordinate[0] = { g.LeftTopX, g.LeftTopY, g.PatchWidth, g.PatchHeight, g.PatchWidthGap, g.PatchHeightGap };
    std::vector<float> blocks;
    for (int p = 0; p < kPatches; ++p) {
        std::vector<float> block(VR8_BLOCK_VALUES);
        float reflectance[36];
        for (int w = 0; w < 36; ++w) {
            reflectance[w] = p == 0 ? 0.9f - 0.04f * float(number) : 0.2f + 0.02f * float(p);
        }
        SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    VR8Sim_Sheet* fed = VR8Sim_SheetCreate();
    VR8Sim_SheetSetLayout(fed, &c, nullptr, 0);
    VR8Sim_SheetSetBlocks(fed, blocks.data(), kPatches);
    VR8Sim_SheetSetJob(fed, job);
    VR8Sim_FeedSheet(fed);
    VR8Sim_SheetFree(fed);
}

} // namespace

class TestDensityRun : public QObject, protected MainWindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runOfManySheetsIsOneMeasurement_data();
    void runOfManySheetsIsOneMeasurement();
    void finishedRunUnticksTheChart_data();
    void finishedRunUnticksTheChart();
    void progressShowsWholeCounts();
    void highlightedRowIsActedOnAfterARun_data();
    void highlightedRowIsActedOnAfterARun();
    void runStoppedBetweenSheetsSaysSo_data();
    void runStoppedBetweenSheetsSaysSo();

private:
    bool Open();
    CVCAdjustDensity* Window() const { return m_window->GetAdjustDensity(); }
    Ui_AdjustDensity* Form() const { return Window()->Form(); }
    QTreeWidgetItem* ChartItem(const QString& name) const;
    // Stores a density chart of `sheets` sheets for the first template and
    // the VR-8, listed in the open window; its file ID.
    int StoreChart(int sheets, const QString& name);

    // What a run has left so far, for a failure's message.
    QString RunState(int before) const;

    QTemporaryDir m_dir;
    QString m_tray;
};

QString TestDensityRun::RunState(int before) const
{
    QStringList counts;
    for (int i = before; i < m_model->GetDensityMeasure().size(); ++i) {
        counts << QString::number(m_model->GetDensityMeasure().at(i).MeasuredCount);
    }
    return QStringLiteral("measurements of %1 patches; status %2; messages: %3")
        .arg(counts.join(QLatin1Char(',')))
        .arg(int(m_model->GetVR8Status()))
        .arg(m_watcher->boxes.join(QLatin1Char('|')));
}

void TestDensityRun::initTestCase()
{
    InitApplication();
    COutputImage::InitializeImageMagick(nullptr);
    QVERIFY(m_dir.isValid());
    m_tray = m_dir.filePath(QStringLiteral("tray"));
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray));
}

void TestDensityRun::init()
{
    QDir(m_tray).removeRecursively();
    MainWindowOptions options;
    options.prepare = [](CModel& model) { StoreSimulatedVR8(model); };
    Start(options);
    QTest::qWait(800);
}

void TestDensityRun::cleanup()
{
    if (Window()->isVisible()) {
        Window()->close();
    }
    Stop();
}

bool TestDensityRun::Open()
{
    m_watcher->onDialog = ChooseDensityWindow(0, 0);
    m_window->actionCvcAdjustDensityTriggered();
    m_watcher->onDialog = nullptr;
    return Window()->isVisible();
}

QTreeWidgetItem* TestDensityRun::ChartItem(const QString& name) const
{
    QTreeWidget* tree = Form()->treeChartList;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->text(0) == name) {
            return tree->topLevelItem(i);
        }
    }
    return nullptr;
}

int TestDensityRun::StoreChart(int sheets, const QString& name)
{
    tChartDefinitionDataSheets chart = DensityChart(sheets, name);
    const FuncRetCode created = m_model->CreateDensityChart(0, 0, chart);
    FreeChart(chart);
    if (FuncFailed(created) || m_model->GetDensityChart().isEmpty()) {
        return -1;
    }
    // The store names a new chart itself; the list follows the rename.
    if (FuncFailed(m_model->UpdateDensityChart(name))) {
        return -1;
    }
    QTreeWidgetItem* item = ChartItem(name);
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

void TestDensityRun::runOfManySheetsIsOneMeasurement_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<bool>("tray"); // pages through the tray, else fed with the job
    QTest::newRow("3 pages through the tray") << 3 << true;
    QTest::newRow("20 pages through the tray") << 20 << true;
    QTest::newRow("3 sheets with the job") << 3 << false;
    QTest::newRow("20 sheets with the job") << 20 << false;
}

void TestDensityRun::runOfManySheetsIsOneMeasurement()
{
    QFETCH(int, sheets);
    QFETCH(bool, tray);
    QVERIFY(Open());
    const QString name = QStringLiteral("%1%2").arg(tray ? "TRAY" : "JOB").arg(sheets);
    const int chartID = StoreChart(sheets, name);
    QVERIFY(chartID > 0);
    QTreeWidgetItem* chart = ChartItem(name);
    QVERIFY(chart);
    chart->setCheckState(0, Qt::Checked);
    const unsigned job = m_model->GetSelectDensityChart().JobID;
    QVERIFY(job != 0);
    const int before = m_model->GetDensityMeasure().size();

    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chartID), 0);
    QCOMPARE(int(stored.SheetCount), sheets);
    if (tray) {
        // Written beside the tray and moved in at once, in name order.
        QTemporaryDir pages;
        for (int s = 0; s < sheets; ++s) {
            const QString file = QStringLiteral("page_%1.tif").arg(s + 1, 3, 10, QLatin1Char('0'));
            WritePage(Page(s), QString(), pages.filePath(file));
        }
        for (int s = 0; s < sheets; ++s) {
            const QString file = QStringLiteral("page_%1.tif").arg(s + 1, 3, 10, QLatin1Char('0'));
            QVERIFY(QFile::rename(pages.filePath(file), QDir(m_tray).filePath(file)));
        }
    } else {
        for (int s = 0; s < sheets; ++s) {
            FeedWithJob(stored.Sheets[s], s, job);
        }
    }
    // The run is over when every patch of the last sheet is stored and the
    // instrument waits for a new chart.
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() > before && !Window()->IsMeasuring()
                                  && m_model->GetVR8Status() == CModel::VR8_STATUS_WAIT_SHEET
                                  && m_model->GetDensityMeasure().last().MeasuredCount == sheets * kPatches,
                              qPrintable(RunState(before)), sheets * 3000);
    QTest::qWait(300);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    QCOMPARE(m_model->GetDensityMeasure().size(), before + 1);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();
    QCOMPARE(record.ChartFileID, chartID);
    QCOMPARE(record.MeasuredCount, sheets * kPatches);

    // Every sheet reads back from the store, in order, each its own page.
    tMeasurementDataSheets measured;
    QCOMPARE(m_model->ReadDensityMeasure(measured, record.FileID, chartID), 0);
    QCOMPARE(int(measured.SheetCount), sheets);
    float previous = 1e9f;
    for (int s = 0; s < sheets; ++s) {
        const tMeasurementData& sheet = measured.Sheets[s];
        QCOMPARE(sheet.Page, s + 1);
        QCOMPARE(sheet.PatchCount, kPatches);
        QCOMPARE(sheet.MeasuredCount, kPatches);
        QVERIFY(sheet.MeasureData);
        // The first patch reflects less red (650 nm) from sheet to sheet.
        const float red = sheet.MeasureData[0].PreRadFactor.Value[SPECTRAL_BLOCK_REFLECTANCE + 27];
        QVERIFY2(red < previous, qPrintable(QStringLiteral("sheet %1: %2 after %3").arg(s + 1).arg(red).arg(previous)));
        previous = red;
    }
    FreeMeasure(measured);
    FreeChart(stored);
    if (tray) {
        QCOMPARE(QDir(m_tray).entryList(QStringList { QStringLiteral("*.tif") }, QDir::Files).size(), 0);
    }
    // The new measurement is listed under its chart and current.
    QTreeWidgetItem* current = Form()->treeChartList->currentItem();
    QVERIFY(current);
    QCOMPARE(current->parent(), chart);
    QCOMPARE(current->data(0, Qt::UserRole).toInt(), record.FileID);
    QCOMPARE(chart->childCount(), 1);
}

void TestDensityRun::finishedRunUnticksTheChart_data()
{
    // Whatever the main window's "Disable chart after completion of
    // measurement" says, a density run ends its chart's job.
    QTest::addColumn<bool>("deleteJobSetting");
    QTest::newRow("setting off") << false;
    QTest::newRow("setting on") << true;
}

void TestDensityRun::finishedRunUnticksTheChart()
{
    QFETCH(bool, deleteJobSetting);
    m_model->GetSetting().DeleteJob = deleteJobSetting;
    QVERIFY(Open());
    // Each row's chart has a name of its own: two charts of a template never share one.
    const QString name = QStringLiteral("TWO ") + QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(','));
    const int chartID = StoreChart(2, name);
    QVERIFY(chartID > 0);
    QTreeWidgetItem* chart = ChartItem(name);
    chart->setCheckState(0, Qt::Checked);
    const unsigned job = m_model->GetSelectDensityChart().JobID;
    QVERIFY(job != 0);
    QCOMPARE(VR8Sim_JobCount(), 1u);

    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chartID), 0);
    FeedWithJob(stored.Sheets[0], 0, job);
    FeedWithJob(stored.Sheets[1], 1, job);
    FreeChart(stored);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->GetDensityMeasure().isEmpty() && !Window()->IsMeasuring()
                                 && m_model->GetVR8Status() == CModel::VR8_STATUS_WAIT_SHEET
                                 && m_model->GetDensityMeasure().last().MeasuredCount == 2 * kPatches,
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(chart->checkState(0), Qt::Unchecked, 5000);
    QCOMPARE(VR8Sim_JobCount(), 0u);
    for (const tDensityBalanceData& record : m_model->GetDensityChart()) {
        if (record.FileID == chartID) {
            QCOMPARE(record.JobID, 0u);
        }
    }
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
}

void TestDensityRun::progressShowsWholeCounts()
{
    QVERIFY(Open());
    // The window as it first opens: the form's size, nothing stored.
    QCOMPARE(Window()->size(), QSize(1024, 768));
    const QList<QPair<QLabel*, int>> rows { { Form()->labelMeasuredPatchCount, 0 },
                                             { Form()->labelMeasuredPointPatchCount, 1 } };
    for (const auto& row : rows) {
        Form()->tabChartCanvas->setCurrentIndex(row.second);
        for (const auto& count : QList<QPair<uint, uint>> { { 22, 1440 }, { 1022, 1440 }, { 4999, 5000 } }) {
            Window()->SetPatchColorDisplay(count.first, count.second, 0, 0, 0, ColorSpaceRGB, 0, 0, 0, 0, 0, 0, 0, 0);
            QApplication::processEvents();
            QLabel* label = row.first;
            const QString text = QStringLiteral("%1 / %2").arg(count.first + 1).arg(count.second);
            QCOMPARE(label->text(), text);
            QVERIFY(label->isVisible());
            const int needed = label->fontMetrics().horizontalAdvance(text);
            QVERIFY2(label->contentsRect().width() >= needed,
                     qPrintable(QStringLiteral("%1: %2 of %3 pixels").arg(text).arg(label->contentsRect().width())
                                    .arg(needed)));
        }
    }
}

void TestDensityRun::highlightedRowIsActedOnAfterARun_data()
{
    QTest::addColumn<bool>("cancel"); // Instrument > Cancel while the run waits for sheet 2
    QTest::newRow("Cancel while waiting for sheet 2") << true;
    QTest::newRow("the run's end") << false;
}

void TestDensityRun::highlightedRowIsActedOnAfterARun()
{
    QFETCH(bool, cancel);
    QVERIFY(Open());
    const QString name = cancel ? QStringLiteral("CANCEL2") : QStringLiteral("END2");
    const int chartID = StoreChart(2, name);
    QVERIFY(chartID > 0);
    QTreeWidgetItem* chart = ChartItem(name);
    QVERIFY(chart);
    chart->setCheckState(0, Qt::Checked);
    const unsigned job = m_model->GetSelectDensityChart().JobID;
    QVERIFY(job != 0);
    const int before = m_model->GetDensityMeasure().size();
    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chartID), 0);

    // Sheet 1 is stored; the run waits for sheet 2.
    FeedWithJob(stored.Sheets[0], 0, job);
    QTRY_VERIFY2_WITH_TIMEOUT(m_model->GetDensityMeasure().size() > before
                                  && m_model->GetDensityMeasure().last().MeasuredCount == kPatches
                                  && m_model->GetVR8Status() == CModel::VR8_STATUS_WAIT_NEXT_SHEET,
                              qPrintable(RunState(before)), 30000);
    if (cancel)
        Form()->actionVR8Cancel->trigger();
    else
        FeedWithJob(stored.Sheets[1], 1, job);
    FreeChart(stored);
    QTRY_VERIFY2_WITH_TIMEOUT(!Window()->IsMeasuring() && m_model->GetVR8Status() == CModel::VR8_STATUS_WAIT_SHEET
                                  && m_model->GetDensityMeasure().last().MeasuredCount == (cancel ? 1 : 2) * kPatches,
                              qPrintable(RunState(before)), 30000);
    const tChartDesigMeasureData record = m_model->GetDensityMeasure().last();

    // The row highlighted is the current one, and the model's selection.
    QTreeWidgetItem* current = Form()->treeChartList->currentItem();
    QVERIFY(current);
    QCOMPARE(current->data(0, Qt::UserRole).toInt(), record.FileID);
    QCOMPARE(Form()->treeChartList->selectedItems(), QList<QTreeWidgetItem*> { current });
    int selected = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&selected, &type);
    QCOMPARE(selected, record.FileID);
    QCOMPARE(int(type), int(DataTypeDensityMeasure));
}

void TestDensityRun::runStoppedBetweenSheetsSaysSo_data()
{
    QTest::addColumn<int>("sheets"); // of the chart
    QTest::addColumn<int>("fed");    // before the run is stopped; all: not stopped
    QTest::addColumn<bool>("restart");
    QTest::newRow("stopped after 1 of 2") << 2 << 1 << false;
    QTest::newRow("stopped after 2 of 3") << 3 << 2 << false;
    QTest::newRow("stopped after 1 of 2, program restarted") << 2 << 1 << true;
    QTest::newRow("every sheet of 2") << 2 << 2 << false;
    QTest::newRow("every sheet of 3, program restarted") << 3 << 3 << true;
}

// A VR-8 run stopped between the sheets of its chart keeps the sheets
// measured as one measurement: the list says how many of the chart's sheets
// it holds, and Save asks before writing a file without the others (without
// promising to complete it: a VR-8 measurement is not measured into).  A
// measurement of every sheet is listed by its count alone and saved without
// a question.
void TestDensityRun::runStoppedBetweenSheetsSaysSo()
{
    QFETCH(int, sheets);
    QFETCH(int, fed);
    QFETCH(bool, restart);
    QVERIFY(Open());
    // A name of its own for each row: two charts of a template never share one.
    const QString name = QStringLiteral("SHEETS%1OF%2%3").arg(fed).arg(sheets).arg(restart ? "R" : "");
    const int chartID = StoreChart(sheets, name);
    QVERIFY(chartID > 0);
    QTreeWidgetItem* chart = ChartItem(name);
    chart->setCheckState(0, Qt::Checked);
    const unsigned job = m_model->GetSelectDensityChart().JobID;
    QVERIFY(job != 0);
    const int before = m_model->GetDensityMeasure().size();

    tChartDefinitionDataSheets stored;
    QCOMPARE(m_model->ReadDensityChart(stored, chartID), 0);
    for (int s = 0; s < fed; ++s) {
        FeedWithJob(stored.Sheets[s], s, job);
    }
    FreeChart(stored);
    const auto measured = [&] {
        return m_model->GetDensityMeasure().size() == before + 1
            && m_model->GetDensityMeasure().last().MeasuredCount == fed * kPatches;
    };
    if (fed < sheets) {
        QTRY_VERIFY2_WITH_TIMEOUT(measured() && m_model->GetVR8Status() == CModel::VR8_STATUS_WAIT_NEXT_SHEET
                                      && Form()->pushMeasurementCancel->isEnabled(),
                                  qPrintable(RunState(before)), 20000);
        Form()->pushMeasurementCancel->click();
    }
    QTRY_VERIFY2_WITH_TIMEOUT(measured() && !Window()->IsMeasuring()
                                  && m_model->GetVR8Status() == CModel::VR8_STATUS_WAIT_SHEET,
                              qPrintable(RunState(before)), 20000);
    QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    const int fileID = m_model->GetDensityMeasure().last().FileID;
    if (restart) {
        Window()->close();
        Stop();
        MainWindowOptions options;
        options.prepare = [](CModel& model) { StoreSimulatedVR8(model); };
        Start(options);
        QVERIFY(Open());
        chart = ChartItem(name);
        QVERIFY(chart);
    }
    QTreeWidgetItem* item = nullptr;
    for (int c = 0; c < chart->childCount(); ++c) {
        if (chart->child(c)->data(0, Qt::UserRole).toInt() == fileID) {
            item = chart->child(c);
        }
    }
    QVERIFY(item);
    const QString count = QString::number(fed * kPatches);
    QCOMPARE(item->text(2), fed < sheets ? QStringLiteral("%1 (%2 of %3 sheets)").arg(count).arg(fed).arg(sheets)
                                         : count);

    Form()->treeChartList->setCurrentItem(item);
    QAction* save = DensityMeasureMenuAction(Window(), QStringLiteral("Save"));
    QVERIFY(save);
    m_watcher->boxes.clear();
    m_watcher->dialogs.clear();
    m_watcher->onDialog = [](QDialog* dialog) { dialog->reject(); };
    if (fed < sheets) {
        // No: nothing is written, the save dialog does not open.
        m_watcher->answer = QMessageBox::No;
        save->trigger();
        const QString asked = GetErrorData(MessageDensityRunEndedLacksSheets).message.arg(fed).arg(sheets);
        QCOMPARE(m_watcher->boxes, QStringList({ asked }));
        QCOMPARE(m_watcher->dialogs, QStringList());
        // Yes: the save dialog opens for what the measurement holds.
        m_watcher->boxes.clear();
        m_watcher->answer = QMessageBox::Yes;
        save->trigger();
        QCOMPARE(m_watcher->boxes, QStringList({ asked }));
    } else {
        save->trigger();
        QVERIFY2(m_watcher->boxes.isEmpty(), qPrintable(m_watcher->boxes.join('|')));
    }
    QCOMPARE(m_watcher->dialogs, QStringList({ "Save Measurement data" }));
    m_watcher->answer = QMessageBox::NoButton;
    m_watcher->onDialog = nullptr;
}

QTEST_MAIN(TestDensityRun)
#include "tst_densityrun.moc"
