// The measuring flow end to end: sheets fed into the simulated VR-8, found by
// print job, by QR code or recognised without a chart, measured patch by patch
// and saved page by page into a temporary document store; stops and sheets of
// unknown charts; then the values of a selected patch, averages over a chart
// colour and the paper-white base, computed from what was stored.
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <vector>

#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CModel.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "SpectralBlock.h"
#include "VR8SDKSimulator.h"
#include "VR8TestRig.h"

namespace {

// Every sheet in these tests has this one small area. A patch index p counts row by row, so row is
// p / COLUMNS and column is p % COLUMNS: patch 4 is row 1, column 1.
constexpr int ROWS = 2;
constexpr int COLUMNS = 3;
constexpr int PATCHES = ROWS * COLUMNS;

// Layout fed to the simulator. MakeChart() and Payload() repeat the same area and patch count, so
// a change here must be made there too, or the fed sheet no longer fits the stored chart.
tVR8_ChartCoordinate Layout()
{
    tVR8_ChartCoordinate c;
    // Zeroing first leaves the area entries beyond the first one empty.
    std::memset(&c, 0, sizeof c);
    c.Width = 21000;
    c.Height = 29700;
    c.AreaCount = 1;
    c.AreaLayout[0] = { ROWS, COLUMNS, PATCHES };
    c.AreaCoordinate[0] = { 1000, 1000, 1000, 1000, 1200, 1200 };
    c.PatchCount = PATCHES;
    return c;
}

// The spectral block of patch p on sheet `sheet` (1-based): a grey whose
// reflectance differs on every patch of every sheet; patch 0 is paper white.
std::vector<float> Block(int sheet, int p)
{
    std::vector<float> block(VR8_BLOCK_VALUES);
    float reflectance[36];
    for (int w = 0; w < 36; ++w) {
        // Patch 4 of sheet 2 runs from 0.1 + 0.16 + 0.2 = 0.46 at band 0 to 0.53 at band 35. Steps
        // of 0.04 per patch and 0.2 per sheet never meet within a band, so a swapped patch or page
        // shows up in the comparisons. Patch 0 is a flat 0.9 on every sheet and cannot tell sheets
        // apart.
        reflectance[w] = p == 0 ? 0.9f : 0.1f + 0.04f * float(p) + 0.2f * float(sheet - 1) + 0.002f * float(w);
    }
    SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
    return block;
}

// Joins the blocks of one sheet end to end in patch order, which is the order the tests expect
// when they index the stored points by p.
std::vector<float> SheetBlocks(int sheet)
{
    std::vector<float> blocks;
    for (int p = 0; p < PATCHES; ++p) {
        const std::vector<float> one = Block(sheet, p);
        blocks.insert(blocks.end(), one.begin(), one.end());
    }
    return blocks;
}

// Contents of a QR code for sheet `number` (1-based) of `sheets`, with the same area as Layout().
tVR8_BarcodeData Payload(const char* chartId, int sheets, int number)
{
    tVR8_BarcodeData payload;
    std::memset(&payload, 0, sizeof payload);
    // Only the characters are copied, without a terminator; whatever is left of these fields stays
    // zero from the memset.
    std::memcpy(payload.Instrument, "VR-8", 4);
    std::memcpy(payload.Type, "000", 3);
    // strncpy pads a short chart name with zeros. A name that fills the whole field gets no
    // terminator.
    std::strncpy(payload.ChartId, chartId, sizeof payload.ChartId);
    payload.SheetCount = sheets;
    payload.SheetNumber = number;
    payload.PatchCount = PATCHES;
    payload.AreaCount = 1;
    payload.AreaLayout[0] = { ROWS, COLUMNS, PATCHES };
    return payload;
}

// Feeds sheet `sheet` (1-based) of the test chart.
void Feed(int sheet, unsigned jobId = 0, const tVR8_BarcodeData* payload = nullptr)
{
    // With the default arguments the sheet carries neither a job nor a code. The measured blocks
    // depend on `sheet` alone, so the caller has to pass the same number here and in the payload
    // if the stored values are to land on the expected page. Results are to be checked only after
    // Drain().
    VR8Sim_Sheet* fed = VR8Sim_SheetCreate();
    const tVR8_ChartCoordinate layout = Layout();
    VR8Sim_SheetSetLayout(fed, &layout, nullptr, 0);
    const std::vector<float> blocks = SheetBlocks(sheet);
    VR8Sim_SheetSetBlocks(fed, blocks.data(), PATCHES);
    VR8Sim_SheetSetJob(fed, jobId);
    if (payload) {
        VR8Sim_SheetSetBarcode(fed, VR8_BARCODE_READ, payload);
    }
    VR8Sim_FeedSheet(fed);
    VR8Sim_SheetFree(fed);
}

// A chart of `sheets` sheets of one 2 x 3 area.  Patch colours repeat over
// columns (so every colour appears twice a sheet); the first patch of every
// sheet is paper white unless `paperWhite` is false.
tChartDefinitionDataSheets MakeChart(const QString& name, int sheets, bool paperWhite = true)
{
    const tVR8_ChartCoordinate layout = Layout();
    tChartDefinitionDataSheets chart;
    chart.ChartName = name;
    chart.SheetCount = unsigned(sheets);
    chart.ChartPatchCount = unsigned(sheets * PATCHES);
    chart.MeasurementDiameter = 2;
    chart.Recog = VR8_RECOG_DEFINITION;
    // The sheets and their patch colours are allocated here and handed to the caller, who releases
    // them with FreeChart(). The parentheses zero the fields that are not set below.
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = layout.Width;
        sheet.Height = layout.Height;
        sheet.AreaCount = 1;
        sheet.PatchCount = PATCHES;
        sheet.ImageDPI = 300;
        sheet.AreaLayout[0] = { ROWS, COLUMNS, PATCHES };
        sheet.AreaCoordinate[0] = { 1000, 1000, 1000, 1000, 1200, 1200 };
        sheet.PatchColors = new tChartDefinitionData::PatchColor[PATCHES]();
        for (int p = 0; p < PATCHES; ++p) {
            auto& patch = sheet.PatchColors[p];
            // IDs run on through the chart from 1: sheet index 1 starts at 7. The colours are the
            // same on each sheet, so the ID is what tells two sheets' patches apart.
            patch.ID = s * PATCHES + p + 1;
            patch.Row = p / COLUMNS;
            patch.Column = p % COLUMNS;
            patch.ColorSpace = 1;
            // Columns 0, 1 and 2 get the levels 20, 60 and 100. With paper white on, patch 0 takes
            // 255 instead and only patch 3 keeps level 20; without it patch 0 is an ordinary 20,
            // although the block fed for it still reflects 0.9.
            const float level = p == 0 && paperWhite ? 255.0f : float(40 * (p % COLUMNS) + 20);
            patch.ColorValue[0] = patch.ColorValue[1] = patch.ColorValue[2] = level;
        }
    }
    return chart;
}

// With the default tolerance of zero the values must agree exactly, which suits results that come
// from the same calculation on the same block.
bool SameValue(const tMeasurementValue& a, const tMeasurementValue& b, float tolerance = 0.0f)
{
    auto near = [tolerance](const float* x, const float* y, int n) {
        for (int i = 0; i < n; ++i) {
            if (qAbs(x[i] - y[i]) > tolerance) {
                return false;
            }
        }
        return true;
    };
    return near(a.Density, b.Density, 4) && near(a.Lab, b.Lab, 3) && near(a.LCh, b.LCh, 3)
        && near(a.XYZ, b.XYZ, 3) && near(a.Spectrum, b.Spectrum, MEASURE_SPECTRUM_COUNT);
}

} // namespace

// Qt Test runs init() before and cleanup() after each test and each row of a _data slot, so every
// case starts with a newly started model and a newly connected simulator. The lambdas set up in
// init() collect what the model signals in the member lists; a test feeds sheets, calls Drain()
// and then compares the lists and the store with what was fed.
class TestMeasuringFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void jobRunSavesEveryPage();
    void runIsExportedAutomatically();
    void qrRunIsSortedBySheetNumber();
    void qrRunKnowsItsSheets_data();
    void qrRunKnowsItsSheets();
    void recognitionOfAnUnknownSheet();
    void stopLeavesTheStoreConsistent_data();
    void stopLeavesTheStoreConsistent();
    void sheetOfNoKnownChart_data();
    void sheetOfNoKnownChart();
    void failedSaveKeepsThePage();

    void selectedPatchValues_data();
    void selectedPatchValues();
    void averageOverAChartColour();
    void paperWhiteBase_data();
    void paperWhiteBase();
    void paperWhitePatches_data();
    void paperWhitePatches();

private:
    CVR8SDKController* Controller() const { return m_model->GetVR8Controller(); }
    CDocumentData* Store() const { return m_model->GetDocumentData(); }
    // Gives the FileID of the new chart, or -1 if the store refused it.
    int StoreChart(const QString& name, int sheets, bool paperWhite = true);
    void RunJob(int chartID, int sheets);
    // Fills `out` from the store; the caller releases it with FreeMeasure().
    bool ReadBack(int measureID, int chartID, tMeasurementDataSheets& out);

    // Owned by the test object: started in init(), deleted in cleanup().
    CModel* m_model = nullptr;
    // Message numbers in the order they were reported; most tests want this list empty.
    QList<int> m_errors;
    QList<int> m_statuses;
    // Data type and FileID of each finished run, one entry per run and not per page.
    QList<QPair<int, int>> m_finished;
    // FileIDs for which the data list was asked to change an item's colour, the mark of a
    // broken-off measurement.
    QList<int> m_incomplete;
};

void TestMeasuringFlow::init()
{
    QVERIFY(StartModel(m_model, GetHomeDirectory()));
    // The lists belong to the test object, which outlives each model, so without clearing them a
    // case would see the results of the one before.
    m_errors.clear();
    m_statuses.clear();
    m_finished.clear();
    m_incomplete.clear();
    WatchErrorsAndStatuses(m_model, m_errors, m_statuses);
    // The model is also the context object of these connections, so they end when cleanup()
    // deletes it and the next init() does not leave two sets active.
    QObject::connect(m_model, &CModel::MeasurementFinished, m_model,
                     [this](int type, int id) { m_finished << qMakePair(type, id); });
    QObject::connect(m_model, QOverload<int>::of(&CModel::SetDesignationMeasureItemBackColor), m_model,
                     [this](int id) { m_incomplete << id; });
    // What the main window does: a print job's chart is selected from the
    // data list; a QR code's chart is selected at the sheet it names and
    // recognised against it.
    QObject::connect(m_model, &CModel::SelectDesigChartFromFileID, m_model,
                     [this](int id) { m_model->SetSelectFileID(DataTypeDesignationChart, id, 0); });
    QObject::connect(m_model, &CModel::FindDesignationChartFound, m_model, [this](int id, int page) {
        // The order matters: the chart is selected first and its page set next, so that both are
        // in place when recognition starts.
        m_model->SetSelectFileID(DataTypeDesignationChart, id, 0);
        m_model->SetChartCurrentPageNo(page);
        Controller()->StartRecognition(CVR8SDKController::MEASURE_METHOD_DESIGNATION);
    });

    tConnectSetting setting;
    setting.ConnectKind = 0;
    setting.UsbDevice = QStringLiteral("vr8sim0");
    setting.SerialNumber = QStringLiteral("V8000001");
    m_model->SetConnectSetting(setting);
    // Connecting comes last, so whatever the model signals while it connects already reaches the
    // lists.
    QCOMPARE(m_model->ConnectVR8(false), 0);
}

void TestMeasuringFlow::cleanup()
{
    delete m_model;
    m_model = nullptr;
    // Lets events still pending after the model's end run out before the next case begins.
    Drain();
}

int TestMeasuringFlow::StoreChart(const QString& name, int sheets, bool paperWhite)
{
    // The local chart is freed whether or not the store took it. On success the FileID is read
    // from the last list entry, which relies on the store adding new charts at the end.
    tChartDefinitionDataSheets chart = MakeChart(name, sheets, paperWhite);
    const FuncRetCode result = Store()->CreateDesignationChart(chart, false);
    FreeChart(chart);
    return result == 0 ? Store()->GetDesignationChart().last().FileID : -1;
}

// Registers the chart's job and feeds its sheets in order, the job's ID on
// each; the selection is elsewhere when the sheets come.
void TestMeasuringFlow::RunJob(int chartID, int sheets)
{
    // A failing check in this helper returns only from the helper; the calling test is marked as
    // failed but carries on with its own lines.
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    QCOMPARE(m_model->RegisterJob(), 0);
    // The job ID is read from the store after RegisterJob(), since registering is what gives the
    // chart one; 0 means it has none.
    const unsigned job = Store()->GetDesignationChart(chartID).JobID;
    QVERIFY(job != 0);
    // Selecting something other than the chart forces the model to find it again through the job
    // ID on the sheet.
    m_model->SetSelectFileID(DataTypeRecognitionMeasure, 0, 0);
    for (int s = 1; s <= sheets; ++s) {
        Feed(s, job);
    }
}

bool TestMeasuringFlow::ReadBack(int measureID, int chartID, tMeasurementDataSheets& out)
{
    return Store()->ReadDesignationMeasure(out, measureID, chartID) == 0;
}

void TestMeasuringFlow::jobRunSavesEveryPage()
{
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    QVERIFY(chartID > 0);
    // The spies have to exist before the first sheet is fed. The first page creates the
    // measurement and the second is appended to it, hence one signal of each kind for two sheets.
    QSignalSpy created(m_model, &CModel::CreateDesignationMeasureFinished);
    QSignalSpy appended(m_model, &CModel::UpdateDesignationMeasureFinished);
    RunJob(chartID, 2);
    Drain();

    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(Store()->GetDesignationMeasure().size(), 1);
    const int measureID = Store()->GetDesignationMeasure().first().FileID;
    QCOMPARE(m_finished, (QList<QPair<int, int>> { { int(DataTypeDesignationMeasure), measureID } }));
    QCOMPARE(created.count(), 1);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(Store()->GetDesignationMeasure().first().MeasuredCount, 2 * PATCHES);
    // The run is over: the selection is the new measurement, no run pending.
    int selected = 0;
    // Both variables start with values other than the expected ones, so a call that leaves them
    // alone fails the checks below.
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&selected, &type);
    QCOMPARE(selected, measureID);
    QCOMPARE(type, DataTypeDesignationMeasure);
    QCOMPARE(m_model->GetSelectChartID(), chartID);
    QVERIFY(m_model->GetDataBuffer()->IsSavedMeasureData());
    QVERIFY(m_model->IsFirstPage());

    tMeasurementDataSheets stored;
    QVERIFY(ReadBack(measureID, chartID, stored));
    QCOMPARE(stored.SheetCount, 2u);
    for (int s = 0; s < 2; ++s) {
        const tMeasurementData& sheet = stored.Sheets[s];
        QCOMPARE(sheet.Page, s + 1);
        QCOMPARE(sheet.PatchCount, PATCHES);
        QCOMPARE(sheet.MeasuredCount, PATCHES);
        QVERIFY(sheet.ImageData != nullptr);
        for (int p = 0; p < PATCHES; ++p) {
            tMeasurementData::tMeasureData point;
            // The point is looked up by area, row and column rather than by its place in the
            // array, so patch 5 is asked for as area 0, row 1, column 2.
            QVERIFY(GetPatchMeasureData(point, sheet.MeasureData, unsigned(sheet.PatchCount), 0, unsigned(p / COLUMNS),
                                        unsigned(p % COLUMNS)));
            const std::vector<float> expected = Block(s + 1, p);
            // An exact comparison over the whole block: the floats must come back from the store
            // just as they were fed.
            QVERIFY2(std::equal(expected.begin(), expected.end(), point.PreRadFactor.Value),
                     qPrintable(QStringLiteral("sheet %1 patch %2").arg(s + 1).arg(p)));
        }
    }
    FreeMeasure(stored);
}

// With the automatic export on, every finished run is written to the export
// folder under the next running number, dated as the store lists it.
void TestMeasuringFlow::runIsExportedAutomatically()
{
    QTemporaryDir folder;
    // The current settings are copied and only the export fields changed, so the rest goes back as
    // it was.
    tSetting setting = m_model->GetSetting();
    setting.AutoSave = true;
    setting.SavePath = folder.path();
    setting.SaveFormat = MeasureFileFormatCgatsTxt;
    setting.FileNameKind = 1;
    setting.FileName = QStringLiteral("Run");
    // The last number used, so the first run becomes Run0001.txt and the second Run0002.txt. Two
    // runs show that the number moves on and the first file is not overwritten.
    setting.FileNumber = 0;
    setting.OutputMethod = 1;
    m_model->SetSetting(setting);
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    QVERIFY(chartID > 0);
    for (int run = 1; run <= 2; ++run) {
        RunJob(chartID, 2);
        Drain();
        QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
        const QString path = folder.filePath(QStringLiteral("Run%1.txt").arg(run, 4, 10, QLatin1Char('0')));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray text = file.readAll();
        // The newest measurement is the last in the list, so in the second pass this is the date
        // of the second run.
        const QString date = Store()->GetDesignationMeasure().last().Date;
        const QDateTime created = QDateTime::fromString(date, QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        // The store writes the date with slashes and a space, the export in ISO form. The first 19
        // characters are the date and time down to the second; anything after them, such as a zone
        // offset, is left out of the comparison.
        QVERIFY(text.contains("CREATED\t\"" + created.toString(Qt::ISODate).left(19).toUtf8()));
        QVERIFY(text.contains(QByteArray("NUMBER_OF_SETS\t") + QByteArray::number(2 * PATCHES) + "\n"));
        // Retried with the event loop running, since the counter may be stepped a little later
        // than the file is written.
        QTRY_COMPARE(m_model->GetSetting().FileNumber, run);
    }
}

void TestMeasuringFlow::qrRunIsSortedBySheetNumber()
{
    // The chart name and the name in the code differ only in upper and lower case, so this test
    // also requires that the match ignores case.
    const int chartID = StoreChart(QStringLiteral("Qr chart"), 3);
    QVERIFY(chartID > 0);
    // Sheets come in the order 2, 3, 1; nothing is selected beforehand.
    for (int number : { 2, 3, 1 }) {
        const tVR8_BarcodeData payload = Payload("QR CHART", 3, number);
        // The blocks follow the sheet number and not the feeding order: sheet 2 comes first but
        // must be stored as page 2.
        Feed(number, 0, &payload);
    }
    Drain();

    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(Store()->GetDesignationMeasure().size(), 1);
    const int measureID = Store()->GetDesignationMeasure().first().FileID;
    QCOMPARE(m_finished, (QList<QPair<int, int>> { { int(DataTypeDesignationMeasure), measureID } }));
    // Once the third sheet is in, the run is closed and no code data is left that a later sheet
    // could be matched against.
    QVERIFY(!m_model->IsBarcodeData());

    tMeasurementDataSheets stored;
    QVERIFY(ReadBack(measureID, chartID, stored));
    QCOMPARE(stored.SheetCount, 3u);
    for (int s = 0; s < 3; ++s) {
        const tMeasurementData& sheet = stored.Sheets[s];
        QCOMPARE(sheet.Page, s + 1);
        QCOMPARE(sheet.MeasuredCount, PATCHES);
        for (int p = 0; p < PATCHES; ++p) {
            const std::vector<float> expected = Block(s + 1, p);
            QVERIFY2(std::equal(expected.begin(), expected.end(), sheet.MeasureData[p].PreRadFactor.Value),
                     qPrintable(QStringLiteral("sheet %1 patch %2").arg(s + 1).arg(p)));
        }
    }
    FreeMeasure(stored);
}

void TestMeasuringFlow::qrRunKnowsItsSheets_data()
{
    // The columns are the sheet numbers fed so far, the sheet number asked about and whether the
    // run should already hold it. No row feeds more than two of the three sheets, because the
    // third would finish the run and clear its state.
    QTest::addColumn<QList<int>>("fed");
    QTest::addColumn<unsigned>("sheetNo");
    QTest::addColumn<bool>("held");
    QTest::newRow("no run") << QList<int> {} << 1u << false;
    QTest::newRow("first sheet fed") << QList<int> { 2 } << 2u << true;
    QTest::newRow("sheet still to come") << QList<int> { 2 } << 3u << false;
    QTest::newRow("second sheet fed") << QList<int> { 2, 3 } << 3u << true;
    QTest::newRow("earlier sheet kept") << QList<int> { 2, 3 } << 2u << true;
    QTest::newRow("last sheet to come") << QList<int> { 2, 3 } << 1u << false;
    QTest::newRow("no sheet 0") << QList<int> { 2, 3 } << 0u << false;
    QTest::newRow("beyond the chart") << QList<int> { 2, 3 } << 4u << false;
}

// While a QR run is under way the model knows which sheets it has seen, and
// a sheet already seen is no new sheet of the run.
void TestMeasuringFlow::qrRunKnowsItsSheets()
{
    QFETCH(QList<int>, fed);
    QFETCH(unsigned, sheetNo);
    QFETCH(bool, held);
    QVERIFY(StoreChart(QStringLiteral("Qr chart"), 3) > 0);
    for (int number : fed) {
        const tVR8_BarcodeData payload = Payload("QR CHART", 3, number);
        Feed(number, 0, &payload);
        // Drained after each sheet, so one sheet is dealt with completely before the next arrives.
        Drain();
    }
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_model->IsBarcodeData(), !fed.isEmpty());
    QCOMPARE(m_model->IsPageBarcodeData(sheetNo), held);
    // A match is asked for only while a run is open and for sheet numbers the chart has. After
    // sheet 2 alone, a code for sheet 3 belongs to the run, but a second code for sheet 2 does
    // not.
    if (!fed.isEmpty() && sheetNo >= 1 && sheetNo <= 3) {
        QCOMPARE(m_model->IsMatchBarcodeData(Payload("QR CHART", 3, int(sheetNo))), !held);
    }
}

void TestMeasuringFlow::recognitionOfAnUnknownSheet()
{
    QSignalSpy created(m_model, &CModel::CreateRecognitionMeasureFinished);
    // No job, no code and no chart selected: the sheet has to be recognised on its own and is
    // filed as a recognition measurement.
    Feed(1);
    Drain();

    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(created.count(), 1);
    QCOMPARE(Store()->GetRecognitionMeasure().size(), 1);
    const int id = Store()->GetRecognitionMeasure().first().FileID;
    QCOMPARE(m_finished, (QList<QPair<int, int>> { { int(DataTypeRecognitionMeasure), id } }));
    QVERIFY(Store()->GetDesignationMeasure().isEmpty());

    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    // A recognition measurement brings its own chart description, so both structures are filled
    // here and both are freed at the end.
    QCOMPARE(Store()->ReadRecognitionMeasure(chart, measure, id), 0);
    QCOMPARE(chart.SheetCount, 1u);
    QCOMPARE(chart.Sheets[0].PatchCount, unsigned(PATCHES));
    QCOMPARE(measure.SheetCount, 1u);
    QCOMPARE(measure.Sheets[0].Page, 1);
    QCOMPARE(measure.Sheets[0].MeasuredCount, PATCHES);
    for (int p = 0; p < PATCHES; ++p) {
        const std::vector<float> expected = Block(1, p);
        QVERIFY(std::equal(expected.begin(), expected.end(), measure.Sheets[0].MeasureData[p].PreRadFactor.Value));
    }
    FreeChart(chart);
    FreeMeasure(measure);
}

void TestMeasuringFlow::stopLeavesTheStoreConsistent_data()
{
    QTest::addColumn<int>("stopSheet");   // 1-based sheet during which the window stops
    QTest::addColumn<int>("stopPatches"); // patches measured on it when stopping; -1: at pre-scan
    QTest::addColumn<int>("pages");       // pages in the store afterwards
    QTest::addColumn<int>("listed");      // the data list's count: an appended page counts its points
    QTest::addColumn<int>("measured");    // measured points in the store afterwards
    QTest::newRow("first sheet, 2 patches") << 1 << 2 << 1 << 2 << 2;
    // Six points of the first page and two of the second make 8 measured points, while the list
    // shows 12 because the appended page is counted in full.
    QTest::newRow("second sheet, 2 patches") << 2 << 2 << 2 << 2 * PATCHES << PATCHES + 2;
    // With no patch measured the second page is not stored at all, so one page and its six points
    // remain.
    QTest::newRow("second sheet, before its patches") << 2 << 0 << 1 << PATCHES << PATCHES;
    QTest::newRow("second sheet, at pre-scan") << 2 << -1 << 1 << PATCHES << PATCHES;
}

void TestMeasuringFlow::stopLeavesTheStoreConsistent()
{
    QFETCH(int, stopSheet);
    QFETCH(int, stopPatches);
    QFETCH(int, pages);
    QFETCH(int, listed);
    QFETCH(int, measured);
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    int sheet = 0;
    int patches = 0;
    bool stopped = false;
    // Called from inside the model's own signals, in the middle of a sheet. The flag keeps later
    // signals from stopping a second time.
    auto stop = [&] {
        if (!stopped) {
            stopped = true;
            m_model->StopMeasurementVR8(false);
        }
    };
    QObject::connect(m_model, QOverload<int>::of(&CModel::UpdateVR8Status), m_model, [&](int status) {
        // Each feeding status begins a new sheet, which gives the 1-based number compared with
        // stopSheet and restarts the patch count.
        if (status == CModel::VR8_STATUS_FEEDING) {
            ++sheet;
            patches = 0;
        }
        if (sheet != stopSheet) {
            return;
        }
        // The stops without measured patches are tied to a status: -1 to pre-scanning, 0 to the
        // start of measuring. Positive counts are handled by the patch signal below.
        if ((stopPatches == -1 && status == CModel::VR8_STATUS_PRESCANNING)
            || (stopPatches == 0 && status == CModel::VR8_STATUS_MEASURING)) {
            stop();
        }
    });
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, m_model, [&] {
        // The counter rises only on the sheet in question and is at least 1 when compared, so the
        // rows with 0 and -1 never stop here.
        if (sheet == stopSheet && ++patches == stopPatches) {
            stop();
        }
    });
    RunJob(chartID, 2);
    Drain();

    QVERIFY(stopped);
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET));
    // Both sheets were fed before the stop, so this also checks that a stop on the first sheet
    // leaves none waiting in the feeder.
    QCOMPARE(VR8Sim_FeederCount(), 0u);
    // The run is over and no half-saved state is left behind.
    QVERIFY(m_model->GetDataBuffer()->IsSavedMeasureData());
    QVERIFY(m_model->IsFirstPage());
    QVERIFY(!m_model->IsBarcodeData());
    QCOMPARE(Store()->GetDesignationMeasure().size(), 1);
    const tChartDesigMeasureData& record = Store()->GetDesignationMeasure().first();
    QCOMPARE(record.MeasuredCount, listed);
    // The broken-off measurement is marked as incomplete in the data list.
    QCOMPARE(m_incomplete, QList<int>({ record.FileID }));

    tMeasurementDataSheets stored;
    QVERIFY(ReadBack(record.FileID, chartID, stored));
    QCOMPARE(int(stored.SheetCount), pages);
    int storedMeasured = 0;
    for (unsigned s = 0; s < stored.SheetCount; ++s) {
        const tMeasurementData& page = stored.Sheets[s];
        QCOMPARE(page.Page, int(s) + 1);
        // The measured patches are counted from the blocks themselves, so a page whose stored
        // count disagrees with its data fails.
        int blocks = 0;
        for (int p = 0; p < page.PatchCount; ++p) {
            blocks += IsPatchMeasured(page.MeasureData[p].PreRadFactor.Value) ? 1 : 0;
        }
        QCOMPARE(page.MeasuredCount, blocks);
        storedMeasured += blocks;
    }
    QCOMPARE(storedMeasured, measured);
    FreeMeasure(stored);
}

void TestMeasuringFlow::sheetOfNoKnownChart_data()
{
    QTest::addColumn<bool>("byJob"); // else by QR code
    QTest::newRow("unknown job") << true;
    QTest::newRow("unknown QR chart") << false;
}

void TestMeasuringFlow::sheetOfNoKnownChart()
{
    QFETCH(bool, byJob);
    // A chart with a job is selected: a sheet of another chart must not be
    // measured against it.
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    QCOMPARE(m_model->RegisterJob(), 0);
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
    const unsigned job = Store()->GetDesignationChart(chartID).JobID;
    if (byJob) {
        // Only one job is registered in this test, so an ID 100 higher belongs to no chart.
        Feed(1, job + 100);
    } else {
        const tVR8_BarcodeData payload = Payload("NO SUCH CHART", 2, 1);
        Feed(1, 0, &payload);
    }
    Drain();

    // A code naming a chart the data list does not hold says so; an unknown job fails the sheet.
    QCOMPARE(m_errors, QList<int>({ byJob ? 24 : MessageSheetChartNotListed }));
    // The sheet has to be turned away before the instrument is told to recognise or measure
    // anything.
    QCOMPARE(VR8Sim_CallCount("VR8_StartPatchRecognition"), 0u);
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), 0u);
    QVERIFY(Store()->GetDesignationMeasure().isEmpty());
    QVERIFY(Store()->GetRecognitionMeasure().isEmpty());
    QVERIFY(m_finished.isEmpty());
    QVERIFY(!m_model->IsBarcodeData());
    int selected = 0;
    m_model->GetSelectFileID(&selected, nullptr);
    QCOMPARE(selected, chartID);
}

void TestMeasuringFlow::failedSaveKeepsThePage()
{
    // The data group's folder cannot be made: the page is reported with
    // message 51 and the page counters stay where they were.
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    // A plain file takes the place of the folder, so the folder can be neither used nor created.
    // This happens after the chart is stored and selected, so that only the saving of the
    // measurement runs into it.
    QDir(GetHomeDirectory() + "/Chart/Data").removeRecursively();
    QFile blocker(GetHomeDirectory() + "/Chart/Data");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
    Feed(1);
    Drain();

    // Only the presence of message 51 is required; others may come with it.
    QVERIFY(m_errors.contains(51));
    QVERIFY(Store()->GetDesignationMeasure().isEmpty());
    QVERIFY(m_finished.isEmpty());
}

// ---------------------------------------------------------------------------
// Selected-patch values

void TestMeasuringFlow::selectedPatchValues_data()
{
    // Each row pairs another measuring condition with another density status. Pages count from 1
    // and patches from 0, so page 2, patch 5 is row 1, column 2 of the second sheet.
    QTest::addColumn<int>("condition");
    QTest::addColumn<int>("status"); // density status
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("patch");
    QTest::newRow("M0, sheet 1") << int(MeasureConditionM0) << 0 << 1 << 4;
    QTest::newRow("M1, sheet 2") << int(MeasureConditionM1) << 1 << 2 << 5;
    QTest::newRow("M2, status A") << int(MeasureConditionM2) << 2 << 1 << 1;
    QTest::newRow("D65") << int(MeasureConditionD65) << 3 << 2 << 2;
    QTest::newRow("F11") << int(MeasureConditionF11) << 4 << 1 << 3;
}

void TestMeasuringFlow::selectedPatchValues()
{
    QFETCH(int, condition);
    QFETCH(int, status);
    QFETCH(int, page);
    QFETCH(int, patch);
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    RunJob(chartID, 2);
    Drain();
    QVERIFY(m_errors.isEmpty());
    const int measureID = Store()->GetDesignationMeasure().first().FileID;
    // The window selects the stored measurement.
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID), 0);

    tMeasureConditionSetting setting;
    setting.DensityEnable = 1;
    setting.DensityStatus = status;
    setting.ColorValueEnable = setting.LabEnable = setting.LChEnable = setting.XYZEnable = 1;
    setting.SpectralEnable = 1;
    // The setting wants the condition as a flag, while the calls below take it as an index, so
    // both forms are made from the same number.
    setting.MeasureConditionFlag = GetMeasureConditionFlag(MeasureConditionIndex(condition));
    const MeasureConditionIndex index = MeasureConditionIndex(condition);

    tMeasurementValue value;
    bool measured = false;
    QCOMPARE(m_model->GetSelectPatchMeasureData(&value, measured, unsigned(page), 0, patch / COLUMNS,
                                                patch % COLUMNS, index, setting),
             0);
    QVERIFY(measured);
    // Against the colour calculation of the block that was fed.
    tMeasurementValue expected;
    const std::vector<float> block = Block(page, patch);
    QCOMPARE(Controller()->CalculateMeasureData(expected, block.data(), &setting, index), 0);
    QVERIFY(SameValue(value, expected));
    // Guards against both sides being equal merely because nothing was computed.
    QVERIFY(value.XYZ[1] > 0.0f);

    // A position the sheet does not have, or a page not measured, leaves
    // everything untouched.
    bool untouched = true;
    tMeasurementValue none;
    QCOMPARE(m_model->GetSelectPatchMeasureData(&none, untouched, 3, 0, 0, 0, index, setting), 0);
    QCOMPARE(m_model->GetSelectPatchMeasureData(&none, untouched, 1, 0, ROWS, 0, index, setting), 0);
    QVERIFY(untouched);
    QVERIFY(SameValue(none, tMeasurementValue()));

    // The chart side of the selected patch, on the current chart sheet.
    tPatchValue selected;
    selected.Area = 0;
    selected.Row = patch / COLUMNS;
    selected.Column = patch % COLUMNS;
    QCOMPARE(m_model->GetSelectPatchValueData(&selected), 0);
    // The chart was just selected at its first sheet, so patch 4 must give ID 5; the same patch on
    // the second sheet would give 11.
    const tChartDefinitionData::PatchColor& chartPatch = m_model->GetDataBuffer()->GetChart()->Sheets[0].PatchColors[patch];
    QCOMPARE(selected.ID, chartPatch.ID);
    QCOMPARE(selected.ColorSpace, 1);
    QCOMPARE(selected.ColorValue[0], chartPatch.ColorValue[0]);
}

void TestMeasuringFlow::averageOverAChartColour()
{
    const int chartID = StoreChart(QStringLiteral("Two"), 2);
    RunJob(chartID, 2);
    Drain();
    const int measureID = Store()->GetDesignationMeasure().first().FileID;
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID), 0);

    tMeasureConditionSetting setting;
    setting.DensityEnable = setting.LabEnable = setting.XYZEnable = setting.SpectralEnable = 1;
    const QVector<MeasureConditionIndex> conditions { MeasureConditionM1, MeasureConditionD65 };

    // Column 1 holds one colour on both rows of both sheets: four patches.
    tPatchValue value;
    // Level 60 is 40 * 1 + 20, the colour of patches 1 and 4 on each sheet.
    value.ColorValue[0] = value.ColorValue[1] = value.ColorValue[2] = 60.0f;
    QCOMPARE(m_model->GetSelectPatchAverageData(&value, conditions, setting), 0);
    QVERIFY(value.Averaged);
    for (int k = 0; k < conditions.size(); ++k) {
        // Results are stored by position in `conditions`, so k = 0 is M1 and k = 1 is D65. The
        // expected figure is the mean of the four computed values, not a value computed from a
        // mean spectrum.
        tMeasurementValue sum;
        for (int s = 1; s <= 2; ++s) {
            for (int p : { 1, 4 }) {
                tMeasurementValue one;
                const std::vector<float> block = Block(s, p);
                QCOMPARE(Controller()->CalculateMeasureData(one, block.data(), &setting, conditions[k]), 0);
                for (int i = 0; i < 3; ++i) {
                    sum.Lab[i] += one.Lab[i] / 4.0f;
                    sum.XYZ[i] += one.XYZ[i] / 4.0f;
                }
                for (int i = 0; i < 4; ++i) {
                    sum.Density[i] += one.Density[i] / 4.0f;
                }
            }
        }
        // Float sums in another order: a few units in the last place.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(qAbs(value.AverageValue[k].Lab[i] - sum.Lab[i]) < 1e-3f);
            QVERIFY(qAbs(value.AverageValue[k].XYZ[i] - sum.XYZ[i]) < 1e-3f);
        }
        for (int i = 0; i < 4; ++i) {
            QVERIFY(qAbs(value.AverageValue[k].Density[i] - sum.Density[i]) < 1e-4f);
        }
    }
    // Only the conditions asked for are filled.
    QVERIFY(SameValue(value.AverageValue[2], tMeasurementValue()));

    // The paper-white colour appears once a sheet: two patches, still averaged.
    tPatchValue white;
    white.ColorValue[0] = white.ColorValue[1] = white.ColorValue[2] = 255.0f;
    QCOMPARE(m_model->GetSelectPatchAverageData(&white, conditions, setting), 0);
    QVERIFY(white.Averaged);

    // With only the first sheet loaded a colour measured once is no average.
    tMeasurementDataSheets* buffered = nullptr;
    // This gives the model's own buffer, not a copy: lowering SheetCount hides the second page
    // from the average, and it is set back to 2 below so that the model sees both pages again.
    m_model->GetSelectMeasurementData(&buffered);
    buffered->SheetCount = 1;
    tPatchValue once;
    once.ColorValue[0] = once.ColorValue[1] = once.ColorValue[2] = 255.0f;
    QCOMPARE(m_model->GetSelectPatchAverageData(&once, conditions, setting), 0);
    QVERIFY(!once.Averaged);
    tMeasurementValue direct;
    const std::vector<float> block = Block(1, 0);
    QCOMPARE(Controller()->CalculateMeasureData(direct, block.data(), &setting, conditions[0]), 0);
    // A single match gives the patch's own values exactly, with the average flag off.
    QVERIFY(SameValue(once.AverageValue[0], direct));
    buffered->SheetCount = 2;

    // A colour the chart does not have: nothing counted, nothing computed.
    tPatchValue missing;
    // The chart's levels are 20, 60, 100 and 255, so 1 matches no patch.
    missing.ColorValue[0] = 1.0f;
    QCOMPARE(m_model->GetSelectPatchAverageData(&missing, conditions, setting), 0);
    QVERIFY(!missing.Averaged);
    QVERIFY(SameValue(missing.AverageValue[0], tMeasurementValue()));
}

void TestMeasuringFlow::paperWhiteBase_data()
{
    QTest::addColumn<bool>("paperPatch");
    QTest::newRow("measured paper patch") << true;
    QTest::newRow("no paper patch (message 33)") << false;
}

void TestMeasuringFlow::paperWhiteBase()
{
    QFETCH(bool, paperPatch);
    const int chartID = StoreChart(QStringLiteral("Two"), 2, paperPatch);
    RunJob(chartID, 2);
    Drain();
    const int measureID = Store()->GetDesignationMeasure().first().FileID;
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationMeasure, measureID, chartID), 0);

    tMeasureConditionSetting setting;
    setting.DensityEnable = 1;
    setting.DensityWhiteBase = 1;
    setting.MeasureConditionFlag = GetMeasureConditionFlag(MeasureConditionM0) | GetMeasureConditionFlag(MeasureConditionD65);
    m_model->SetMeasureConditionSetting(setting, MainWindow);

    // A base left over from before: densities of a dark block.
    const std::vector<float> dark = Block(2, 5);
    const QVector<MeasureConditionIndex> list { MeasureConditionM0, MeasureConditionD65 };
    QCOMPARE(Controller()->SetPaperWhiteBase(dark.data(), &setting, list), 0);

    // Paper white is found by the chart's colour. Without a white patch in the chart the call
    // gives false, even though patch 0 was measured with the same 0.9 reflectance.
    QCOMPARE(m_model->SetPaperWhiteBase(), paperPatch);

    const std::vector<float> white = Block(1, 0);
    for (MeasureConditionIndex condition : list) {
        tMeasurementValue value;
        QCOMPARE(Controller()->CalculateMeasureData(value, white.data(), &setting, condition), 0);
        tMeasurementValue absolute;
        // The same setting without the white base, to get the densities the relative ones are
        // worked out from.
        tMeasureConditionSetting absoluteSetting = setting;
        absoluteSetting.DensityWhiteBase = 0;
        QCOMPARE(Controller()->CalculateMeasureData(absolute, white.data(), &absoluteSetting, condition), 0);
        if (paperPatch) {
            // Paper white relative to itself is zero density.
            for (int i = 0; i < 4; ++i) {
                QVERIFY2(qAbs(value.Density[i]) < 1e-5f, qPrintable(QString::number(value.Density[i])));
            }
        } else {
            // The earlier base stays.
            tMeasurementValue darkAbsolute;
            QCOMPARE(Controller()->CalculateMeasureData(darkAbsolute, dark.data(), &absoluteSetting, condition), 0);
            for (int i = 0; i < 4; ++i) {
                // Relative density is the absolute one minus that of the base. White is lighter
                // than the dark base, so the result is negative here.
                QVERIFY(qAbs(value.Density[i] - (absolute.Density[i] - darkAbsolute.Density[i])) < 1e-5f);
            }
        }
    }
}

void TestMeasuringFlow::paperWhitePatches_data()
{
    // The limits are exact: one level below 255 in RGB or half a unit of K is no longer white. A
    // patch without a colour counts as white, but colour space 0 does not, even with zero values.
    QTest::addColumn<int>("space");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<bool>("white");
    QTest::newRow("no colour") << -2 << QVector<float> {} << true;
    QTest::newRow("RGB 255") << 1 << QVector<float> { 255, 255, 255 } << true;
    QTest::newRow("RGB 255/255/254") << 1 << QVector<float> { 255, 255, 254 } << false;
    QTest::newRow("CMYK no ink") << 2 << QVector<float> { 0, 0, 0, 0 } << true;
    QTest::newRow("CMYK a trace of K") << 2 << QVector<float> { 0, 0, 0, 0.5f } << false;
    QTest::newRow("colour space 0") << 0 << QVector<float> { 0, 0 } << false;
}

void TestMeasuringFlow::paperWhitePatches()
{
    QFETCH(int, space);
    QFETCH(QVector<float>, values);
    QFETCH(bool, white);
    // The braces zero every channel, so those a row does not list are 0 and not left undefined.
    tChartDefinitionData::PatchColor patch {};
    patch.ColorSpace = space;
    for (int i = 0; i < values.size(); ++i) {
        patch.ColorValue[i] = values[i];
    }
    QCOMPARE(CModel::IsPatchWhite(patch), white);
}

// Supplies main() with a Qt application object. The moc file is included after it because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(TestMeasuringFlow)
#include "tst_measuringflow.moc"
