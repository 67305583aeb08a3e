// A measurement leaves the chart it measured alone.  The program's own pages of a stored chart are fed
// through the simulated VR-8's sheet tray, found by their QR code and measured into the real store: the
// chart's file keeps every byte, on the first measurement after the program starts as on a later one, and
// after a recognition measurement as well.  A sheet pre-scanned for recognition and then measured against
// a stored chart changes only the sheet's layout in that chart, never its colours.
#include <QtTest>

#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CModel.h"
#include "COutputImage.h"
#include "CVR8SDKController.h"
#include "Paths.h"
#include "VR8SDKSimulator.h"
#include "VR8TestPage.h"
#include "VR8TestRig.h"

namespace {

constexpr int ROWS = 5;
constexpr int COLUMNS = 6;
constexpr int PATCHES = ROWS * COLUMNS;

// A one-sheet chart of the program's own in `colorSpace` (1 RGB, 2 CMYK, 3 to 6 five to eight inks): one
// area of 5 x 6 patches of 12 mm, the QR code top left.  An RGB chart holds the paper white and a mid grey
// among its colours.
tChartDefinitionDataSheets DesignedChart(int colorSpace)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("KEPT");
    chart.SheetCount = 1;
    chart.ChartPatchCount = PATCHES;
    chart.MeasurementDiameter = 2;
    chart.Barcode = 1;
    chart.Recog = VR8_RECOG_DEFINITION;
    chart.Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart.Sheets[0];
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = { ROWS, COLUMNS, PATCHES };
    sheet.AreaCoordinate[0] = { 2000, 6000, 1200, 1200, 1500, 1500 };
    sheet.BarcodeCoordinate = { 1000, 1000, 0, 0 };
    sheet.ImageDPI = 300;
    sheet.PatchCount = PATCHES;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[PATCHES]();
    for (int i = 0; i < PATCHES; ++i) {
        auto& patch = sheet.PatchColors[i];
        patch.ID = i + 1;
        patch.Row = i / COLUMNS;
        patch.Column = i % COLUMNS;
        patch.ColorSpace = colorSpace;
        for (int k = 0; k < colorSpace + 2; ++k) {
            patch.ColorValue[k] = colorSpace == 1 ? float(40 + (i * 37 + k * 71) % 180) : float((i * 17 + k * 29) % 80);
        }
    }
    if (colorSpace == 1) {
        std::fill(sheet.PatchColors[0].ColorValue, sheet.PatchColors[0].ColorValue + 3, 255.0f);
        std::fill(sheet.PatchColors[1].ColorValue, sheet.PatchColors[1].ColorValue + 3, 128.0f);
    }
    return chart;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestVR8TrayKeepsChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void measuringKeepsTheChartFile_data();
    void measuringKeepsTheChartFile();
    void editedSheetChangesOnlyTheLayout_data();
    void editedSheetChangesOnlyTheLayout();

private:
    CDocumentData* Store() const { return m_model->GetDocumentData(); }
    QString ChartFile(int chartID) const;
    // Lays a copy of a page into the tray.
    bool LayPage(const QString& page);
    // Lays a page into the tray and waits until `patches` patches more are shown or an error is reported.
    bool FeedPage(const QString& page, int patches);

    QTemporaryDir m_dir;
    QString m_tray;
    CModel* m_model = nullptr;
    QList<int> m_errors;
    QList<int> m_statuses;
    int m_patchesShown = 0;
    int m_fed = 0;
};

void TestVR8TrayKeepsChart::initTestCase()
{
    COutputImage::InitializeImageMagick(nullptr);
    QVERIFY(m_dir.isValid());
    m_tray = m_dir.filePath(QStringLiteral("tray"));
    qputenv("MERVIK_VR8_TRAY", QFile::encodeName(m_tray));
}

void TestVR8TrayKeepsChart::init()
{
    // Every test starts the program afresh: a new model on an empty store.
    QVERIFY(QDir(GetHomeDirectory()).removeRecursively());
    QVERIFY(StartModel(m_model, m_tray));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->GetSetting().Environment = QStringLiteral("Data");
    m_errors.clear();
    m_statuses.clear();
    m_patchesShown = 0;
    m_fed = 0;
    WatchErrorsAndStatuses(m_model, m_errors, m_statuses);
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, m_model, [this] { ++m_patchesShown; });
    // What the main window does when a QR code names a stored chart.
    QObject::connect(m_model, &CModel::FindDesignationChartFound, m_model, [this](int id, int pageNo) {
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
        m_model->SetSelectFileID(DataTypeDesignationChart, id, 0);
        m_model->SetChartCurrentPageNo(pageNo);
        m_model->StartRecognition(1);
    });
}

void TestVR8TrayKeepsChart::cleanup()
{
    delete m_model;
    m_model = nullptr;
    Drain();
    VR8Sim_Reset();
}

QString TestVR8TrayKeepsChart::ChartFile(int chartID) const
{
    return Store()->GetChartFilePath(Store()->GetChartPath(Store()->GetHomePath()), chartID);
}

bool TestVR8TrayKeepsChart::LayPage(const QString& page)
{
    const QString name = QStringLiteral("page%1.tiff").arg(++m_fed);
    const QString hidden = QDir(m_tray).filePath(QStringLiteral(".") + name);
    return QFile::copy(page, hidden) && QFile::rename(hidden, QDir(m_tray).filePath(name));
}

bool TestVR8TrayKeepsChart::FeedPage(const QString& page, int patches)
{
    const int target = m_patchesShown + patches;
    if (!LayPage(page)) {
        return false;
    }
    // The bound only ends a test whose sheet never comes: a loaded machine
    // takes many times as long as an idle one to read and measure a page.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 240 * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (m_patchesShown >= target || !m_errors.isEmpty()) {
            Drain();
            return m_errors.isEmpty();
        }
    }
    return false;
}

void TestVR8TrayKeepsChart::measuringKeepsTheChartFile_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<bool>("recognitionFirst");
    QTest::newRow("RGB") << 1 << false;
    QTest::newRow("CMYK") << 2 << false;
    QTest::newRow("6 inks") << 4 << false;
    QTest::newRow("RGB after a recognition measurement") << 1 << true;
    QTest::newRow("6 inks after a recognition measurement") << 4 << true;
}

void TestVR8TrayKeepsChart::measuringKeepsTheChartFile()
{
    QFETCH(int, colorSpace);
    QFETCH(bool, recognitionFirst);
    tChartDefinitionDataSheets definition = DesignedChart(colorSpace);
    QCOMPARE(Store()->CreateDesignationChart(definition, false), 0);
    const int chartID = Store()->GetDesignationChart().last().FileID;
    const QString pages = m_dir.filePath(QStringLiteral("pages"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    FreeChart(definition);
    const QString chartFile = ChartFile(chartID);
    const QByteArray stored = ReadAll(chartFile);
    QVERIFY(!stored.isEmpty());
    QVERIFY(ConnectSimulator(m_model));

    if (recognitionFirst) {
        // A page without a QR code, nothing selected: recognised and measured on its own.
        TestChart other = RgbChart();
        other.Barcode = false;
        WritePage(other, QString(), pages + QStringLiteral("/other.tiff"));
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_RECOGNITION);
        QVERIFY(FeedPage(pages + QStringLiteral("/other.tiff"), int(other.Colours.size())));
        QCOMPARE(Store()->GetRecognitionMeasure().size(), 1);
    }

    // The chart's page twice: the first measurement of the chart in this start of the program, then a
    // later one.
    for (int run = 1; run <= 2; ++run) {
        QVERIFY2(FeedPage(pages + QStringLiteral("/chart_001.tiff"), PATCHES),
                 qPrintable(QStringLiteral("run %1: error %2").arg(run).arg(m_errors.value(0))));
        QCOMPARE(Store()->GetDesignationMeasure().size(), run);
        QCOMPARE(Store()->GetDesignationMeasure().last().ChartFileID, chartID);
        QCOMPARE(Store()->GetDesignationMeasure().last().MeasuredCount, PATCHES);
        QVERIFY2(ReadAll(chartFile) == stored, qPrintable(QStringLiteral("run %1 rewrote the chart").arg(run)));
        // The chart the program holds for the measurement keeps its design too.
        const tChartDefinitionDataSheets* held = m_model->GetDataBuffer()->GetChart();
        QVERIFY(held && held->SheetCount == 1 && held->Sheets[0].PatchColors);
        QCOMPARE(held->Sheets[0].PatchColors[0].ColorSpace, colorSpace);
    }
}

void TestVR8TrayKeepsChart::editedSheetChangesOnlyTheLayout_data()
{
    QTest::addColumn<int>("colorSpace");
    QTest::newRow("RGB") << 1;
    QTest::newRow("CMYK") << 2;
    QTest::newRow("6 inks") << 4;
}

void TestVR8TrayKeepsChart::editedSheetChangesOnlyTheLayout()
{
    // The user confirms recognition results; a page recognised without a chart is registered as a stored
    // chart and measured against it, its sheet as the user edited it.
    QFETCH(int, colorSpace);
    tSetting setting = m_model->GetSetting();
    setting.ConfirmChart = true;
    m_model->SetSetting(setting);
    tChartDefinitionDataSheets definition = DesignedChart(colorSpace);
    const QString pages = m_dir.filePath(QStringLiteral("pages"));
    QVERIFY(QDir(pages).removeRecursively() && QDir().mkpath(pages));
    QCOMPARE(m_model->OutputFileChartDataTiff(pages + QStringLiteral("/chart.tiff"), definition), 0);
    QVERIFY(ConnectSimulator(m_model));
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_RECOGNITION);
    // Its QR code names no stored chart: the page is recognised and waits.
    QVERIFY(LayPage(pages + QStringLiteral("/chart_001.tiff")));
    QTRY_VERIFY_WITH_TIMEOUT(m_statuses.contains(int(CModel::VR8_STATUS_PRESCANNED)) || !m_errors.isEmpty(), 30000);
    Drain();
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_patchesShown, 0);

    // Registered with the designed colours, then selected.
    QCOMPARE(Store()->CreateDesignationChart(definition, false), 0);
    const int chartID = Store()->GetDesignationChart().last().FileID;
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    tChartDefinitionDataSheets before;
    QCOMPARE(Store()->ReadDesignationChart(before, chartID), 0);
    // The user moved the area and made its patches smaller.
    tChartDefinitionData& edited = m_model->GetDataBuffer()->GetChart()->Sheets[0];
    edited.AreaCoordinate[0].PatchWidth = 1000;
    edited.AreaCoordinate[0].PatchHeight = 1000;
    edited.AreaCoordinate[0].LeftTopX += 10;

    QCOMPARE(m_model->RecognitionModifySequence(1), 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_patchesShown >= PATCHES || !m_errors.isEmpty(), 30000);
    Drain();
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(Store()->GetDesignationMeasure().size(), 1);
    QCOMPARE(Store()->GetDesignationMeasure().first().ChartFileID, chartID);

    tChartDefinitionDataSheets after;
    QCOMPARE(Store()->ReadDesignationChart(after, chartID), 0);
    QCOMPARE(after.SheetCount, 1u);
    const tChartDefinitionData& was = before.Sheets[0];
    const tChartDefinitionData& now = after.Sheets[0];
    // The sheet's layout is the edited one...
    QCOMPARE(now.AreaCoordinate[0].PatchWidth, 1000);
    QCOMPARE(now.AreaCoordinate[0].PatchHeight, 1000);
    QCOMPARE(now.AreaCoordinate[0].LeftTopX, was.AreaCoordinate[0].LeftTopX + 10);
    QCOMPARE(now.AreaCoordinate[0].LeftTopY, was.AreaCoordinate[0].LeftTopY);
    QCOMPARE(now.PatchCount, was.PatchCount);
    QCOMPARE(now.AreaLayout[0].RowCount, was.AreaLayout[0].RowCount);
    QCOMPARE(now.AreaLayout[0].ColumnCount, was.AreaLayout[0].ColumnCount);
    // ...and every patch keeps its place and its designed colour.
    for (unsigned p = 0; p < now.PatchCount; ++p) {
        const auto& a = was.PatchColors[p];
        const auto& b = now.PatchColors[p];
        QCOMPARE(b.ID, a.ID);
        QCOMPARE(b.Area, a.Area);
        QCOMPARE(b.Row, a.Row);
        QCOMPARE(b.Column, a.Column);
        QCOMPARE(b.ColorSpace, colorSpace);
        for (int k = 0; k < PATCH_COLOR_VALUE_MAX; ++k) {
            QCOMPARE(b.ColorValue[k], a.ColorValue[k]);
        }
    }
    // The chart's own fields stay as they were.
    QCOMPARE(after.ChartName, before.ChartName);
    QCOMPARE(after.ChartPatchCount, before.ChartPatchCount);
    QCOMPARE(after.Barcode, before.Barcode);
    QCOMPARE(after.Recog, before.Recog);
    QCOMPARE(after.MeasurementDiameter, before.MeasurementDiameter);
    FreeChart(before);
    FreeChart(after);
    FreeChart(definition);
}

QTEST_MAIN(TestVR8TrayKeepsChart)
#include "tst_vr8traykeepschart.moc"
