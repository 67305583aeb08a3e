// Density-balance runs end to end in the model: printed density charts fed
// into the simulated VR-8 and found by their printer QR code, by the size of
// the sheet or by print job, measured and saved sheet by sheet into a store
// with the pre-installed charts; what happens after the last sheet (the
// density-balance file, the printer upload or the save dialog); stopped runs;
// and the handheld's page saves.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <vector>

#include "CApplicationData.h"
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

// The pre-installed chart "Type1_A4" of template 0: one A4 sheet of 10 x 16
// patches; its printer QR key is "1TA".
constexpr int TYPE1_A4_ID = 1;

tVR8_ChartCoordinate LayoutOf(const tChartDefinitionData& sheet)
{
    tVR8_ChartCoordinate c;
    std::memset(&c, 0, sizeof c);
    c.Width = int(sheet.Width);
    c.Height = int(sheet.Height);
    c.AreaCount = int(sheet.AreaCount);
    for (unsigned a = 0; a < sheet.AreaCount; ++a) {
        const auto& l = sheet.AreaLayout[a];
        const auto& g = sheet.AreaCoordinate[a];
        c.AreaLayout[a] = { l.RowCount, l.ColumnCount, l.PatchCount };
        c.AreaCoordinate[a] = { g.LeftTopX, g.LeftTopY, g.PatchWidth, g.PatchHeight, g.PatchWidthGap,
                                g.PatchHeightGap };
    }
    c.PatchCount = int(sheet.PatchCount);
    return c;
}

std::vector<float> Block(int sheet, int p)
{
    std::vector<float> block(VR8_BLOCK_VALUES);
    float reflectance[36];
    for (int w = 0; w < 36; ++w) {
        reflectance[w] = 0.05f + 0.004f * float(p % 100) + 0.1f * float(sheet - 1) + 0.001f * float(w);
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

// Feeds sheet `sheetNo` (1-based) of `chart`, with a QR code, a job or neither.
void Feed(const tChartDefinitionDataSheets& chart, int sheetNo, const tVR8_BarcodeData* payload, unsigned job = 0)
{
    const tChartDefinitionData& sheet = chart.Sheets[sheetNo - 1];
    VR8Sim_Sheet* fed = VR8Sim_SheetCreate();
    const tVR8_ChartCoordinate layout = LayoutOf(sheet);
    VR8Sim_SheetSetLayout(fed, &layout, nullptr, 0);
    std::vector<float> blocks;
    for (unsigned p = 0; p < sheet.PatchCount; ++p) {
        const std::vector<float> one = Block(sheetNo, int(p));
        blocks.insert(blocks.end(), one.begin(), one.end());
    }
    VR8Sim_SheetSetBlocks(fed, blocks.data(), sheet.PatchCount);
    VR8Sim_SheetSetJob(fed, job);
    if (payload) {
        VR8Sim_SheetSetBarcode(fed, VR8_BARCODE_READ, payload);
    }
    VR8Sim_FeedSheet(fed);
    VR8Sim_SheetFree(fed);
}

// A density chart of `sheets` sheets of one rows x columns area on a page of
// width x height (0.01 mm).
tChartDefinitionDataSheets MakeChart(const QString& name, int sheets, int rows, int columns, int width = 21000,
                                     int height = 29700)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = name;
    chart.Kind = 1;
    chart.SheetCount = unsigned(sheets);
    chart.ChartPatchCount = unsigned(sheets * rows * columns);
    chart.MeasurementDiameter = 2;
    chart.Recog = VR8_RECOG_DEFINITION;
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = unsigned(width);
        sheet.Height = unsigned(height);
        sheet.AreaCount = 1;
        sheet.PatchCount = unsigned(rows * columns);
        sheet.ImageDPI = 300;
        sheet.AreaLayout[0] = { rows, columns, rows * columns };
        sheet.AreaCoordinate[0] = { 1000, 1000, 600, 600, 600, 600 };
        sheet.PatchColors = new tChartDefinitionData::PatchColor[rows * columns]();
        for (int p = 0; p < rows * columns; ++p) {
            auto& patch = sheet.PatchColors[p];
            patch.ID = s * rows * columns + p + 1;
            patch.Row = p / columns;
            patch.Column = p % columns;
            patch.ColorSpace = 2;
            patch.ColorValue[p % 4] = float(p % 11) * 10.0f;
        }
    }
    return chart;
}

} // namespace

class TestDensityFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void qrRunFindsThePreInstalledChart_data();
    void qrRunFindsThePreInstalledChart();
    void handPickedChartOnlyFinishes();
    void unreadableCodeAsksTheWindow();
    void sheetNamingNoChartIsRefused_data();
    void sheetNamingNoChartIsRefused();
    void listedLettersAskForTheNearestSize_data();
    void listedLettersAskForTheNearestSize();
    void sizeSearch_data();
    void sizeSearch();
    void stoppedRunKeepsWhatWasMeasured_data();
    void stoppedRunKeepsWhatWasMeasured();
    void outputPathStaysInTheHomeFolder_data();
    void outputPathStaysInTheHomeFolder();

private:
    CDocumentData* Store() const { return m_model->GetDocumentData(); }
    int StoreChart(const tChartDefinitionDataSheets& chart, unsigned templateNo = 0);
    // What the density window does with the model's signals.
    void ActLikeTheWindow();

    CModel* m_model = nullptr;
    QList<int> m_errors;
    QList<int> m_statuses;
    QList<QPair<int, int>> m_finished;
    QList<QPair<QString, QString>> m_printerSaves;
    int m_saveDialogs = 0;
    QList<int> m_continue;
    QList<int> m_checkedOff;
};

void TestDensityFlow::init()
{
    QVERIFY(StartModel(m_model, GetHomeDirectory()));
    QCOMPARE(m_model->Initialize(), 0);
    m_model->GetSetting().Environment = QStringLiteral("Data");
    m_errors.clear();
    m_statuses.clear();
    m_finished.clear();
    m_printerSaves.clear();
    m_saveDialogs = 0;
    m_continue.clear();
    m_checkedOff.clear();
    QObject::connect(m_model, &CModel::ErrorMessageDensity, m_model, [this](int code) {
        m_errors << code;
        m_model->ErrorMessagePushOK();
    });
    QObject::connect(m_model, &CModel::UpdateVR8StatusDensity, m_model, [this](int s) { m_statuses << s; });
    QObject::connect(m_model, &CModel::MeasurementFinished, m_model,
                     [this](int type, int id) { m_finished << qMakePair(type, id); });
    QObject::connect(m_model, &CModel::MeasureDataPrinterSave, m_model,
                     [this](const QString& a, const QString& p) { m_printerSaves << qMakePair(a, p); });
    QObject::connect(m_model, &CModel::MeasureDataSave, m_model, [this] { ++m_saveDialogs; });
    QObject::connect(m_model, &CModel::DisplayDensityMeasureContinue, m_model, [this](int id) { m_continue << id; });
    QObject::connect(m_model, &CModel::CheckOffDensityBalanceFromFileID, m_model,
                     [this](int id) { m_checkedOff << id; });
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
    m_model->SetTemplateNo(0);
    QVERIFY(ConnectSimulator(m_model));
}

void TestDensityFlow::cleanup()
{
    delete m_model;
    m_model = nullptr;
    Drain();
}

int TestDensityFlow::StoreChart(const tChartDefinitionDataSheets& chart, unsigned templateNo)
{
    // The store names a new chart itself; the window then gives it the chart's name.
    if (Store()->CreateDensityChart(templateNo, 0, chart) != 0) {
        return -1;
    }
    const int id = Store()->GetDensityChart().last().FileID;
    return Store()->UpdateDensityChart(id, chart.ChartName) == 0 ? id : -1;
}

void TestDensityFlow::ActLikeTheWindow()
{
    // A chart named by its QR code becomes the list's current item, which
    // selects it for measuring, and its recognition starts; a chart of a job
    // is selected the same way.
    QObject::connect(m_model, &CModel::FindDensityChartFound, m_model, [this](int id) {
        m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
        m_model->SetSelectFileID(DataTypeDensityChart, id, 0);
        m_model->StartRecognition(1);
    });
    QObject::connect(m_model, &CModel::SelectDensityChartFromFileID, m_model, [this](int id) {
        m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
        m_model->SetSelectFileID(DataTypeDensityChart, id, 0);
    });
}

void TestDensityFlow::qrRunFindsThePreInstalledChart_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("autoSend");
    QTest::addColumn<QString>("printID");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("saveDialogs");
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("blocked"); // a folder stands where the file to send goes
    QTest::newRow("sending off: the save dialog")
        << QByteArray("T00000000A 127.0.0.1") << false << QStringLiteral("T00000000A") << QStringLiteral("127.0.0.1")
        << 1 << QList<int>() << false << false;
    QTest::newRow("print ID only") << QByteArray("T00000000A") << false << QStringLiteral("T00000000A") << QString()
                                   << 1 << QList<int>() << false << false;
    // The density-balance file is written beside the store and handed to
    // the printer upload.
    QTest::newRow("sending on: written and sent")
        << QByteArray("T00000000A 127.0.0.1") << true << QStringLiteral("T00000000A") << QStringLiteral("127.0.0.1")
        << 0 << QList<int>() << true << false;
    // A print ID that cannot name a file writes nothing and asks the user.
    QTest::newRow("sending on, print ID with a slash")
        << QByteArray("T0/../00.A 127.0.0.1") << true << QStringLiteral("T0/../00.A") << QStringLiteral("127.0.0.1")
        << 1 << QList<int>() << false << false;
    // A file to send that cannot be written: named with its cause, nothing
    // sent, the measurement kept and the save dialog asked for.
    QTest::newRow("sending on, the file cannot be written")
        << QByteArray("T00000000A 127.0.0.1") << true << QStringLiteral("T00000000A") << QStringLiteral("127.0.0.1")
        << 1 << QList<int> { MessageFilesNotWritten } << false << true;
}

void TestDensityFlow::qrRunFindsThePreInstalledChart()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, autoSend);
    QFETCH(QString, printID);
    QFETCH(QString, address);
    QFETCH(int, saveDialogs);
    QFETCH(QList<int>, errors);
    QFETCH(bool, sent);
    QFETCH(bool, blocked);
    const QString sentFile = GetHomeDirectory() + QStringLiteral("/T00000000A_T1A4.txt");
    if (blocked)
        QVERIFY(QDir().mkpath(sentFile));
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = autoSend;
    m_model->SetAdjustDensitySaveSetting(save);
    ActLikeTheWindow();
    QSignalSpy found(m_model, &CModel::FindDensityChartFound);

    tChartDefinitionDataSheets chart;
    QCOMPARE(m_model->ReadDensityChart(chart, TYPE1_A4_ID), 0);
    QCOMPARE(chart.SheetCount, 1u);
    const tVR8_BarcodeData code = PrinterCode('1', text);
    Feed(chart, 1, &code);
    Drain();

    QCOMPARE(found.count(), 1);
    QCOMPARE(found.first().first().toInt(), TYPE1_A4_ID);
    QCOMPARE(m_errors, errors);
    QCOMPARE(Store()->GetDensityMeasure().size(), 1);
    const tChartDesigMeasureData record = Store()->GetDensityMeasure().first();
    QCOMPARE(record.ChartFileID, TYPE1_A4_ID);
    QCOMPARE(record.MeasuredCount, int(chart.Sheets[0].PatchCount));
    QCOMPARE(m_finished, (QList<QPair<int, int>>{ { int(DataTypeDensityMeasure), record.FileID } }));
    QCOMPARE(m_saveDialogs, saveDialogs);
    if (blocked) {
        QCOMPARE(m_model->ErrorMessageText(MessageFilesNotWritten),
                 GetErrorData(MessageFilesNotWritten).message.arg(sentFile + QStringLiteral(": Is a directory")));
        QVERIFY(m_printerSaves.isEmpty());
        QVERIFY(QFileInfo(sentFile).isDir());
    } else if (sent) {
        QCOMPARE(m_printerSaves, (QList<QPair<QString, QString>>{ { address, sentFile } }));
        QVERIFY(QFile::exists(sentFile));
    } else {
        QVERIFY(m_printerSaves.isEmpty());
        QVERIFY(!QFile::exists(sentFile));
    }
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET));
    // The new measurement is the selection; the run is over.
    int selected = 0;
    DataType type = DataTypeRecognitionMeasure;
    m_model->GetSelectFileID(&selected, &type);
    QCOMPARE(selected, record.FileID);
    QCOMPARE(type, DataTypeDensityMeasure);
    QVERIFY(m_model->IsFirstPage());
    QVERIFY(!m_model->IsBarcodeData());
    // A print ID that cannot name a file wrote nothing anywhere.
    QVERIFY(!QFile::exists(GetHomeDirectory() + QStringLiteral("/T0.txt")));

    tMeasurementDataSheets stored;
    QCOMPARE(Store()->ReadDensityMeasure(stored, record.FileID, TYPE1_A4_ID), 0);
    QCOMPARE(stored.SheetCount, 1u);
    QCOMPARE(stored.MeasureName, printID);
    QCOMPARE(stored.MeasureDate, address);
    QCOMPARE(stored.Sheets[0].Page, 1);
    QCOMPARE(stored.Sheets[0].MeasuredCount, int(chart.Sheets[0].PatchCount));
    for (int p = 0; p < stored.Sheets[0].PatchCount; ++p) {
        const auto& point = stored.Sheets[0].MeasureData[p];
        const int index = point.Row * 16 + point.Column;
        const std::vector<float> expected = Block(1, index);
        QVERIFY2(std::equal(expected.begin(), expected.end(), point.PreRadFactor.Value),
                 qPrintable(QStringLiteral("patch %1").arg(p)));
    }
    FreeMeasure(stored);
    FreeChart(chart);
}

void TestDensityFlow::handPickedChartOnlyFinishes()
{
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = true;
    m_model->SetAdjustDensitySaveSetting(save);
    m_model->GetSetting().DeleteJob = true;
    ActLikeTheWindow();
    tChartDefinitionDataSheets chart = MakeChart(QStringLiteral("Two sheets"), 2, 3, 4);
    const int chartID = StoreChart(chart);
    QVERIFY(chartID > 0);
    QCOMPARE(m_model->SetSelectFileID(DataTypeDensityChart, chartID, 0), 0);
    QCOMPARE(m_model->RegisterDensityJob(), 0);
    const unsigned job = Store()->GetDensityChart(chartID).JobID;
    QVERIFY(job != 0);
    m_model->SetSelectFileID(DataTypeDensityChart, TYPE1_A4_ID, 0);
    QSignalSpy appended(m_model, &CModel::UpdateDensityMeasureFinished);
    Feed(chart, 1, nullptr, job);
    Drain();
    Feed(chart, 2, nullptr, job);
    Drain();

    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(Store()->GetDensityMeasure().size(), 1);
    const tChartDesigMeasureData record = Store()->GetDensityMeasure().first();
    QCOMPARE(record.ChartFileID, chartID);
    QCOMPARE(record.MeasuredCount, 24);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(m_finished, (QList<QPair<int, int>>{ { int(DataTypeDensityMeasure), record.FileID } }));
    QCOMPARE(m_saveDialogs, 0);
    QVERIFY(m_printerSaves.isEmpty());
    // The job is deleted after the last sheet and the chart unticked.
    QCOMPARE(m_checkedOff, QList<int>({ chartID }));
    QCOMPARE(VR8Sim_JobCount(), 0u);

    tMeasurementDataSheets stored;
    QCOMPARE(Store()->ReadDensityMeasure(stored, record.FileID, chartID), 0);
    QCOMPARE(stored.SheetCount, 2u);
    for (unsigned s = 0; s < 2; ++s) {
        QCOMPARE(stored.Sheets[s].Page, int(s) + 1);
        QCOMPARE(stored.Sheets[s].MeasuredCount, 12);
        const std::vector<float> expected = Block(int(s) + 1, 5);
        QVERIFY(std::equal(expected.begin(), expected.end(), stored.Sheets[s].MeasureData[5].PreRadFactor.Value));
    }
    FreeMeasure(stored);
    FreeChart(chart);
}

void TestDensityFlow::unreadableCodeAsksTheWindow()
{
    ActLikeTheWindow();
    tChartDefinitionDataSheets chart;
    QCOMPARE(m_model->ReadDensityChart(chart, TYPE1_A4_ID), 0);
    tVR8_BarcodeData code = PrinterCode('1', "T00000000A 127.0.0.1");
    std::memcpy(&code, "FAIL", 4);
    Feed(chart, 1, &code);
    Drain();
    QCOMPARE(m_continue, QList<int>({ -1 }));
    QVERIFY(Store()->GetDensityMeasure().isEmpty());
    QVERIFY(m_finished.isEmpty());
    FreeChart(chart);
}

void TestDensityFlow::sheetNamingNoChartIsRefused_data()
{
    QTest::addColumn<int>("status");     // the window's application status: 7 a chart selected, 8 none
    QTest::addColumn<int>("templateNo");
    QTest::addColumn<QString>("code");   // "none", "own" (a chart's own code) or a printer's kind and text
    QTest::addColumn<int>("message");
    QTest::newRow("no code, no chart selected") << 8 << 0 << "none" << 62;
    QTest::newRow("own chart's code, no chart selected") << 8 << 0 << "own" << 62;
    // Kind 1 with Q and Z: no Barcode.lst key ends in Q and Z.
    QTest::newRow("printer code of unlisted letters") << 8 << 0 << "1:QXXXXXXXXZ 127.0.0.1" << 63;
    QTest::newRow("printer code of unlisted letters, a chart selected") << 7 << 0 << "1:QXXXXXXXXZ 127.0.0.1" << 63;
    // The letters T and A name charts of other templates only.
    QTest::newRow("printer code of another template's charts") << 8 << 1 << "1:T00000000A 127.0.0.1" << 63;
    // Past the exact key, the template's adjustment picks the letters, not
    // the code's kind: a density-balance template reads the print ID's 1st
    // and 10th characters (0 and 0 here) also for a kind of the other form.
    QTest::newRow("kind 5, density balance reads 1st and 10th") << 8 << 0 << "5:00TA000000 127.0.0.1" << 63;
    // A colour density control template reads the 3rd and 4th (0 and 0).
    QTest::newRow("kind 1, colour density control reads 3rd and 4th") << 8 << 7 << "1:A000000001 127.0.0.1" << 63;
}

// A sheet the density window has nothing to measure as is refused with a
// message that says why, the window is not asked about it, and the
// instrument waits for the next sheet.
void TestDensityFlow::sheetNamingNoChartIsRefused()
{
    QFETCH(int, status);
    QFETCH(int, templateNo);
    QFETCH(QString, code);
    QFETCH(int, message);
    ActLikeTheWindow();
    m_model->SetTemplateNo(templateNo);
    m_model->UpdateAppStatus(CModel::APP_STATUS(status));
    if (status == CModel::APP_STATUS_DENSITY_CHART) {
        m_model->SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
        QCOMPARE(m_model->SetSelectFileID(DataTypeDensityChart, TYPE1_A4_ID, 0), 0);
    }
    tVR8_BarcodeData payload;
    if (code == QStringLiteral("own")) {
        std::memset(&payload, 0, sizeof payload);
        std::memcpy(payload.Instrument, "VR-8", 4);
        std::memcpy(payload.Type, "000", 3);
        payload.Kind = '0';
        std::memcpy(payload.ChartId, "TIFFTEST", 8);
    } else if (code != QStringLiteral("none")) {
        payload = PrinterCode(code.at(0).toLatin1(), code.mid(2).toLatin1());
    }
    tChartDefinitionDataSheets chart;
    QCOMPARE(m_model->ReadDensityChart(chart, TYPE1_A4_ID), 0);
    Feed(chart, 1, code == QStringLiteral("none") ? nullptr : &payload);
    Drain();
    FreeChart(chart);
    QCOMPARE(m_errors, QList<int>({ message }));
    QVERIFY(m_continue.isEmpty());
    QVERIFY(Store()->GetDensityMeasure().isEmpty());
    QVERIFY(m_finished.isEmpty());
    QVERIFY(!m_statuses.contains(CModel::VR8_STATUS_MEASURING));
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_WAIT_SHEET));
    QVERIFY(!m_model->IsBarcodeData());
}

void TestDensityFlow::listedLettersAskForTheNearestSize_data()
{
    QTest::addColumn<int>("templateNo");
    QTest::addColumn<char>("kind");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("offered"); // the stored chart the window is asked about
    // Density balance: the key 3TA names Type3_A4, a chart of another
    // template; of this template's charts Type1_A4 (1TA) shares T and A.
    QTest::newRow("density balance") << 0 << '3' << QByteArray("T00000000A 127.0.0.1") << "Type1_A4";
    // Colour density control: the key 6A1 names no chart; A4_1 (5A1) shares
    // the print ID's 3rd and 4th characters.
    QTest::newRow("colour density control") << 7 << '6' << QByteArray("00A1000000 127.0.0.1") << "A4_1";
    // The letters follow the template's adjustment, whatever the code's kind.
    QTest::newRow("density balance, kind 5") << 0 << '5' << QByteArray("T01234567A 127.0.0.1") << "Type1_A4";
    QTest::newRow("colour density control, kind 1") << 7 << '1' << QByteArray("00A1000000 127.0.0.1") << "A4_1";
    QTest::newRow("density balance, kind of neither form") << 0 << 'Z' << QByteArray("T00000000A 127.0.0.1")
                                                           << "Type1_A4";
}

// A printer's code whose chart is not stored for the template, but whose key
// shares its letters with charts of the template, asks the window about the
// one nearest to the sheet's size; nothing is refused.
void TestDensityFlow::listedLettersAskForTheNearestSize()
{
    QFETCH(int, templateNo);
    QFETCH(char, kind);
    QFETCH(QByteArray, text);
    QFETCH(QString, offered);
    int offeredID = -1;
    for (const tDensityBalanceData& record : Store()->GetDensityChart()) {
        if (record.Name == offered && int(record.TemplateNo) == templateNo) {
            offeredID = record.FileID;
        }
    }
    QVERIFY(offeredID > 0);
    m_model->SetTemplateNo(templateNo);
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY);
    tChartDefinitionDataSheets chart;
    QCOMPARE(m_model->ReadDensityChart(chart, offeredID), 0);
    const tVR8_BarcodeData code = PrinterCode(kind, text);
    Feed(chart, 1, &code);
    Drain();
    FreeChart(chart);
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_continue, QList<int>({ offeredID }));
}

void TestDensityFlow::sizeSearch_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("key");
    QTest::addColumn<unsigned>("templateNo");
    QTest::addColumn<FuncRetCode>("result");
    QTest::addColumn<int>("offered"); // index of the stored chart offered; -2 none, -1 the unread code
    // Stored for template 20: "Type1_A4" 297 x 210 mm, "Type3_A4" 305 x 215 mm
    // (both single-sheet), "Type2_SRA3" with two sheets.
    QTest::newRow("unread code") << 0 << 0 << QString() << 20u << FuncRetCode(0) << -1;
    QTest::newRow("nearest of two") << 30000 << 21200 << QStringLiteral("1TA") << 20u << FuncRetCode(0) << 0;
    QTest::newRow("nearer to the larger") << 30400 << 21450 << QStringLiteral("1TA") << 20u << FuncRetCode(0) << 1;
    QTest::newRow("equal distances: the first") << 30100 << 21250 << QStringLiteral("1TA") << 20u << FuncRetCode(0)
                                                << 0;
    QTest::newRow("key too short") << 30000 << 21200 << QStringLiteral("1T") << 20u
                                   << FuncRetCode(CModel::ErrorNoBarcodeEntries) << -2;
    QTest::newRow("no entries for the key") << 30000 << 21200 << QStringLiteral("1ZZ") << 20u
                                            << FuncRetCode(CModel::ErrorNoBarcodeEntries) << -2;
    QTest::newRow("no chart of the template") << 30000 << 21200 << QStringLiteral("1TA") << 21u
                                              << FuncRetCode(CModel::ErrorNoDensityChart) << -2;
    QTest::newRow("only a two-sheet chart") << 30000 << 21200 << QStringLiteral("1TS") << 20u
                                            << FuncRetCode(CModel::ErrorNoSingleSheetChart) << -2;
}

void TestDensityFlow::sizeSearch()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, key);
    QFETCH(unsigned, templateNo);
    QFETCH(FuncRetCode, result);
    QFETCH(int, offered);
    QList<int> ids;
    {
        tChartDefinitionDataSheets a = MakeChart(QStringLiteral("Type1_A4"), 1, 10, 16, 29700, 21000);
        tChartDefinitionDataSheets b = MakeChart(QStringLiteral("Type3_A4"), 1, 12, 20, 30500, 21500);
        // Two sheets of 16 x 24, 768 patches, as the pre-installed chart and Barcode.lst have it.
        tChartDefinitionDataSheets c = MakeChart(QStringLiteral("Type2_SRA3"), 2, 16, 24, 30000, 21200);
        ids << StoreChart(a, 20) << StoreChart(b, 20) << StoreChart(c, 20);
        FreeChart(a);
        FreeChart(b);
        FreeChart(c);
    }
    QVERIFY(!ids.contains(-1));
    m_model->SetTemplateNo(int(templateNo));
    QCOMPARE(m_model->SearchNearDensityChart(width, height, key), result);
    if (offered == -2) {
        QVERIFY(m_continue.isEmpty());
    } else {
        QCOMPARE(m_continue, QList<int>({ offered == -1 ? -1 : ids.at(offered) }));
    }
}

void TestDensityFlow::stoppedRunKeepsWhatWasMeasured_data()
{
    QTest::addColumn<bool>("byCode");     // the pre-installed one-sheet chart by QR code, else a two-sheet job
    QTest::addColumn<int>("status");      // the density window's application status at the stop
    QTest::addColumn<int>("stopSheet");   // 1-based sheet during which the user stops
    QTest::addColumn<int>("stopPatches"); // patches measured on it when stopping; 0: before its first
    QTest::addColumn<int>("pages");       // pages stored afterwards
    QTest::addColumn<int>("measured");    // measured points stored afterwards
    QTest::newRow("job, sheet 1 of 2, 5 patches") << false << 7 << 1 << 5 << 1 << 5;
    QTest::newRow("job, sheet 2 of 2, 5 patches") << false << 7 << 2 << 5 << 2 << 12 + 5;
    QTest::newRow("job, sheet 2, before its patches") << false << 7 << 2 << 0 << 1 << 12;
    QTest::newRow("job, sheet 1, before its patches") << false << 7 << 1 << 0 << 0 << 0;
    QTest::newRow("job, no chart current, sheet 2") << false << 8 << 2 << 5 << 2 << 12 + 5;
    QTest::newRow("QR code, 5 patches") << true << 7 << 1 << 5 << 1 << 5;
    QTest::newRow("QR code, no chart current, 7 patches") << true << 8 << 1 << 7 << 1 << 7;
}

// A run the user stops keeps the sheets saved and the measured part of the
// sheet under way; it ends there and is never sent by itself: with a printer's
// QR code the save dialog opens instead.
void TestDensityFlow::stoppedRunKeepsWhatWasMeasured()
{
    QFETCH(bool, byCode);
    QFETCH(int, status);
    QFETCH(int, stopSheet);
    QFETCH(int, stopPatches);
    QFETCH(int, pages);
    QFETCH(int, measured);
    tAdjustDensitySaveSetting save = m_model->GetAdjustDensitySaveSetting();
    save.AutoSave = true;
    m_model->SetAdjustDensitySaveSetting(save);
    ActLikeTheWindow();
    tChartDefinitionDataSheets chart;
    int chartID = TYPE1_A4_ID;
    unsigned job = 0;
    if (byCode) {
        QCOMPARE(m_model->ReadDensityChart(chart, chartID), 0);
    } else {
        chart = MakeChart(QStringLiteral("Two sheets"), 2, 3, 4);
        chartID = StoreChart(chart);
        QVERIFY(chartID > 0);
        QCOMPARE(m_model->SetSelectFileID(DataTypeDensityChart, chartID, 0), 0);
        QCOMPARE(m_model->RegisterDensityJob(), 0);
        job = Store()->GetDensityChart(chartID).JobID;
        m_model->SetSelectFileID(DataTypeDensityChart, TYPE1_A4_ID, 0);
    }
    int sheet = 0;
    int patches = 0;
    bool stopped = false;
    auto stop = [&] {
        if (!stopped) {
            stopped = true;
            m_model->UpdateAppStatus(CModel::APP_STATUS(status));
            m_model->StopMeasurementVR8(false);
        }
    };
    QObject::connect(m_model, &CModel::UpdateVR8StatusDensity, m_model, [&](int s) {
        if (s == CModel::VR8_STATUS_FEEDING) {
            ++sheet;
            patches = 0;
        }
        if (sheet == stopSheet && stopPatches == 0 && s == CModel::VR8_STATUS_MEASURING) {
            stop();
        }
    });
    QObject::connect(m_model, &CModel::SetPatchColorDisplayDensity, m_model, [&] {
        if (sheet == stopSheet && ++patches == stopPatches) {
            stop();
        }
    });
    const tVR8_BarcodeData code = PrinterCode('1', "T00000000A 127.0.0.1");
    for (int s = 1; s <= int(chart.SheetCount) && !stopped; ++s) {
        Feed(chart, s, byCode ? &code : nullptr, job);
        Drain();
    }

    QVERIFY(stopped);
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QVERIFY(m_printerSaves.isEmpty());
    QVERIFY(m_model->IsFirstPage());
    QVERIFY(!m_model->IsBarcodeData());
    QCOMPARE(Store()->GetDensityMeasure().size(), pages > 0 ? 1 : 0);
    if (pages == 0) {
        QVERIFY(m_finished.isEmpty());
        QCOMPARE(m_saveDialogs, 0);
        FreeChart(chart);
        return;
    }
    const tChartDesigMeasureData record = Store()->GetDensityMeasure().first();
    QCOMPARE(m_finished, (QList<QPair<int, int>>{ { int(DataTypeDensityMeasure), record.FileID } }));
    QCOMPARE(m_saveDialogs, byCode ? 1 : 0);
    tMeasurementDataSheets back;
    QCOMPARE(Store()->ReadDensityMeasure(back, record.FileID, chartID), 0);
    QCOMPARE(int(back.SheetCount), pages);
    QCOMPARE(back.MeasureName, byCode ? QStringLiteral("T00000000A") : QString());
    int blocks = 0;
    for (unsigned s = 0; s < back.SheetCount; ++s) {
        QCOMPARE(back.Sheets[s].Page, int(s) + 1);
        for (int p = 0; p < back.Sheets[s].PatchCount; ++p) {
            blocks += IsPatchMeasured(back.Sheets[s].MeasureData[p].PreRadFactor.Value) ? 1 : 0;
        }
    }
    QCOMPARE(blocks, measured);
    FreeMeasure(back);
    FreeChart(chart);
}

void TestDensityFlow::outputPathStaysInTheHomeFolder_data()
{
    QTest::addColumn<QString>("printID");
    QTest::addColumn<QString>("chartName");
    QTest::addColumn<QString>("fileName"); // empty: no file may be written
    QTest::newRow("with an additional name") << QStringLiteral("T00000000A") << QStringLiteral("Type1_A4")
                                             << QStringLiteral("T00000000A_T1A4.txt");
    QTest::newRow("additional name of the first word")
        << QStringLiteral("PID01") << QStringLiteral("Type1_A3 copy") << QStringLiteral("PID01_T1A3.txt");
    QTest::newRow("no additional name") << QStringLiteral("PID01") << QStringLiteral("Own chart")
                                        << QStringLiteral("PID01.txt");
    QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("Type1_A4") << QString();
    QTest::newRow("parent folder") << QStringLiteral("..") << QStringLiteral("Own chart") << QString();
    QTest::newRow("absolute path") << QStringLiteral("/tmp/x") << QStringLiteral("Own chart") << QString();
    QTest::newRow("empty print ID") << QString() << QStringLiteral("Type1_A4") << QString();
    QTest::newRow("too long") << QString(65, QLatin1Char('P')) << QStringLiteral("Own chart") << QString();
}

void TestDensityFlow::outputPathStaysInTheHomeFolder()
{
    QFETCH(QString, printID);
    QFETCH(QString, chartName);
    QFETCH(QString, fileName);
    const QString path = m_model->GetDensityOutputPath(printID, chartName);
    if (fileName.isEmpty()) {
        QVERIFY2(path.isEmpty(), qPrintable(path));
    } else {
        QCOMPARE(path, QDir(GetHomeDirectory()).absoluteFilePath(fileName));
    }
}

QTEST_MAIN(TestDensityFlow)
#include "tst_densityflow.moc"
