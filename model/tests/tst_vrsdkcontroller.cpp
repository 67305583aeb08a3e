// The handheld controller against the simulated handheld of libvxAPI: connection, the button poll, spot
// and strip measurements into the buffer, a lost instrument (during a run and while none waits), failures per
// call and the user illuminant.
#include <QtTest>

#include <memory>
#include <vector>

#include "CDataBuffer.h"
#include "CModel.h"
#include "CVRSDKController.h"
#include "ColorConversion.h"
#include "MessageTables.h"
#include "SpectralBlock.h"
#include "vxAPISimulator.h"

namespace {

struct Position
{
    int area;
    int row;
    int column;
};

using Block = std::vector<float>;

// A distinct valid block per sample: a flat reflectance that grows with the number.
Block SampleBlock(int number)
{
    float reflectance[SPECTRAL_BLOCK_REFLECTANCE_36];
    std::fill(std::begin(reflectance), std::end(reflectance), 0.05f + 0.01f * float(number));
    Block block(DI_BLOCK_VALUES, 0.0f);
    SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR3);
    return block;
}

std::vector<float> Strip(int samples, int first = 0)
{
    std::vector<float> strip;
    for (int i = 0; i < samples; ++i) {
        const Block block = SampleBlock(first + i);
        strip.insert(strip.end(), block.begin(), block.end());
    }
    return strip;
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class TestVRSDKController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectEachModel_data();
    void connectEachModel();
    void connectFailures_data();
    void connectFailures();
    void connectWhileConnectedResetsThePoll();
    void disconnect();
    void pollWritesTheMeasuringProperties();
    void spotMeasuresOncePerPress();
    void spotSampleThatCannotBeRead();
    void pollWhileTheWarningIsOpen();
    void scan_data();
    void scan();
    void scanStripOverAWholeSheet();
    void scanSampleThatCannotBeRead();
    void measurementFailuresPerCall_data();
    void measurementFailuresPerCall();
    void noPositionsMeasuresNothing();
    void unplugDuringPolling();
    void lostInstrumentThroughTheModel();
    void unplugWhileNoReadingIsAwaited_data();
    void unplugWhileNoReadingIsAwaited();
    void goneOutsideARunThroughTheModel();
    void readingTakenWhileNoWaitIsDropped_data();
    void readingTakenWhileNoWaitIsDropped();
    void stopRequestEndsThePoll();
    void illuminant();
    void illuminantWithoutInstrumentDoesNotAskTheLibrary();
    void throughTheModel();

private:
    void PrepareSheet(int rows, int columns);
    void SetPositions(const QList<Position>& positions);
    tMeasurementData& Sheet();
    const tMeasurementData::tMeasureData& Entry(int row, int column);
    bool Connect(unsigned model = DI_MODEL_VR3);
    // The model's own controller connects a VR-6 in the density window; the
    // messages the model shows are kept in `shown`.
    void ConnectThroughTheModel(QList<int>* shown);
    void Poll(int times = 1);

    std::unique_ptr<CModel> m_model;
    std::unique_ptr<CVRSDKController> m_controller;
    QStringList m_arguments;
    std::vector<tVRSDK_PatchPosition> m_positions;
    QList<tVRSDK_PatchPosition*> m_positionList;
    QList<unsigned long> m_sleeps;
    QStringList m_warnings;
    int m_columns = 0;
};

void TestVRSDKController::init()
{
    VXSim_Reset();
    m_sleeps.clear();
    m_warnings.clear();
    CVRSDKController::SetSleepFunction([this](unsigned long ms) { m_sleeps.append(ms); });
    CVRSDKController::SetWarningFunction([this](const QString& text) { m_warnings.append(text); });
    m_model.reset(new CModel(nullptr, &m_arguments));
    m_controller.reset(new CVRSDKController(m_model.get()));
}

void TestVRSDKController::cleanup()
{
    m_controller.reset();
    m_model.reset();
    m_positionList.clear();
    m_positions.clear();
}

// One density sheet of rows x columns patches in the buffer, prepared for a handheld measurement.
void TestVRSDKController::PrepareSheet(int rows, int columns)
{
    m_columns = columns;
    CDataBuffer* buffer = m_model->GetDataBuffer();
    tChartDefinitionDataSheets* chart = buffer->GetChart();
    chart->SheetCount = 1;
    chart->ChartPatchCount = unsigned(rows * columns);
    chart->Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart->Sheets[0];
    sheet.AreaCount = 1;
    sheet.AreaLayout[0] = {rows, columns, rows * columns};
    sheet.PatchCount = unsigned(rows * columns);
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    for (int i = 0; i < rows * columns; ++i) {
        sheet.PatchColors[i].ID = i + 1;
        sheet.PatchColors[i].Row = i / columns;
        sheet.PatchColors[i].Column = i % columns;
    }
    QCOMPARE(buffer->SavePreMeasurementResultVRSDK(CVRSDKController::InstrumentVR3), 0);
}

void TestVRSDKController::SetPositions(const QList<Position>& positions)
{
    m_positions.clear();
    for (const Position& p : positions) {
        tVRSDK_PatchPosition position;
        position.Area = quint32(p.area);
        position.Row = quint32(p.row);
        position.Column = quint32(p.column);
        m_positions.push_back(position);
    }
    m_positionList.clear();
    for (auto& position : m_positions) {
        m_positionList.append(&position);
    }
    m_model->SetHandyPatchPosition(m_positionList);
}

tMeasurementData& TestVRSDKController::Sheet()
{
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetDataBuffer()->GetMeasure(&measure);
    return measure->Sheets[0];
}

const tMeasurementData::tMeasureData& TestVRSDKController::Entry(int row, int column)
{
    return Sheet().MeasureData[row * m_columns + column];
}

bool TestVRSDKController::Connect(unsigned model)
{
    VXSim_Plug(model, 30000123);
    unsigned kind = 0;
    unsigned serial = 0;
    return m_controller->Connect(&kind, &serial) == 0;
}

void TestVRSDKController::ConnectThroughTheModel(QList<int>* shown)
{
    m_controller.reset();
    connect(m_model.get(), &CModel::ErrorMessageDensity, this, [this, shown](int code) {
        *shown << code;
        m_model->ErrorMessagePushOK();
    });
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
    VXSim_Plug(DI_MODEL_VR6, 61234567);
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(m_model->ConnectVRSDK(&kind, &serial), 0);
}

void TestVRSDKController::Poll(int times)
{
    for (int i = 0; i < times; ++i) {
        m_controller->waitTimeout();
    }
}

void TestVRSDKController::connectEachModel_data()
{
    QTest::addColumn<unsigned>("model");
    QTest::addColumn<unsigned>("kind");
    QTest::newRow("VR-6") << unsigned(DI_MODEL_VR6) << 1u;
    QTest::newRow("VR-3") << unsigned(DI_MODEL_VR3) << 2u;
    QTest::newRow("VR-3 WL") << unsigned(DI_MODEL_VR3WL) << 3u;
    QTest::newRow("model 300 leaves the kind") << 300u << 77u;
}

void TestVRSDKController::connectEachModel()
{
    QFETCH(unsigned, model);
    QFETCH(unsigned, kind);
    QCOMPARE(VXSim_Plug(model, 4000000123u), 0);
    unsigned gotKind = 77;
    unsigned serial = 0;
    QCOMPARE(m_controller->Connect(&gotKind, &serial), 0);
    QCOMPARE(gotKind, kind);
    QCOMPARE(serial, 4000000123u);
    QVERIFY(m_controller->IsConnect());
    QCOMPARE(m_controller->GetSerial(), QStringLiteral("4000000123"));
    QCOMPARE(m_controller->GetInstrument(), kind == 77u ? 0u : kind);
    int pcMode = 0;
    QCOMPARE(VXSim_GetProperty(DI_PROPERTY_PC_MODE, &pcMode), 0);
    QCOMPARE(pcMode, 1);
    QVERIFY(!m_controller->IsMeasurement());
}

void TestVRSDKController::connectFailures_data()
{
    QTest::addColumn<bool>("attached");
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<int>("result");
    QTest::newRow("nothing attached") << false << QByteArray() << 30002;
    QTest::newRow("enumeration fails") << true << QByteArray("DIEnumDevice") << 30002;
    QTest::newRow("PC mode refused") << true << QByteArray("DISetProperty") << 30007;
    QTest::newRow("device information unreadable") << true << QByteArray("DIGetDevInfo") << 30008;
}

void TestVRSDKController::connectFailures()
{
    QFETCH(bool, attached);
    QFETCH(QByteArray, failing);
    QFETCH(int, result);
    if (attached) {
        VXSim_Plug(DI_MODEL_VR6, 1);
    }
    if (!failing.isEmpty()) {
        QCOMPARE(VXSim_FailCall(failing.constData(), DI_ERR_COMMUNICATION, 1), 0);
    }
    unsigned kind = 9;
    unsigned serial = 9;
    QCOMPARE(m_controller->Connect(&kind, &serial), result);
    QCOMPARE(kind, 9u);
    QCOMPARE(serial, 9u);
    // A half-made connection is closed, not kept: the next attempt really tries again.
    QVERIFY(!m_controller->IsConnect());
    QCOMPARE(VXSim_IsOpen(), 0);
    if (attached) {
        QCOMPARE(m_controller->Connect(&kind, &serial), 0);
        QCOMPARE(kind, 1u);
    }
}

void TestVRSDKController::connectWhileConnectedResetsThePoll()
{
    PrepareSheet(1, 3);
    SetPositions({{0, 0, 0}});
    QVERIFY(Connect());
    VXSim_PressButton();
    Poll();
    QVERIFY(m_controller->IsMeasurement());
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(m_controller->Connect(&kind, &serial), 30001);
    QVERIFY(!m_controller->IsMeasurement());
    // Armed again: the button still held down counts as a new press.
    QSignalSpy finished(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    Poll();
    QCOMPARE(finished.count(), 1);
}

void TestVRSDKController::disconnect()
{
    QCOMPARE(m_controller->Disconnect(), 0);
    QVERIFY(m_sleeps.isEmpty());

    QVERIFY(Connect());
    m_controller->DoMeasurementWait();
    QVERIFY(m_controller->IsPolling());
    QCOMPARE(m_controller->Disconnect(), 0);
    QVERIFY(!m_controller->IsPolling());
    QCOMPARE(m_sleeps, QList<unsigned long>{1000});
    QCOMPARE(VXSim_IsOpen(), 0);
    int pcMode = 1;
    QCOMPARE(VXSim_GetProperty(DI_PROPERTY_PC_MODE, &pcMode), 0);
    QCOMPARE(pcMode, 0);

    // Closing fails: reported, and the handle is given up all the same.
    QVERIFY(Connect());
    QCOMPARE(VXSim_FailCall("DICloseDevice", DI_ERR_COMMUNICATION, 1), 0);
    QCOMPARE(m_controller->Disconnect(), 30003);
    QVERIFY(!m_controller->IsConnect());
}

void TestVRSDKController::pollWritesTheMeasuringProperties()
{
    QVERIFY(Connect());
    const QList<int> expected{0, 2, 0, 3, 2, 2, 0};
    for (bool scan : {false, true}) {
        m_model->SetHandyScanMode(scan);
        Poll();
        QList<int> values;
        for (int property = 0; property <= 6; ++property) {
            int value = -1;
            QCOMPARE(VXSim_GetProperty(property, &value), 0);
            values.append(value);
        }
        QList<int> want = expected;
        want[0] = scan ? 1 : 0;
        QCOMPARE(values, want);
    }
}

void TestVRSDKController::spotMeasuresOncePerPress()
{
    PrepareSheet(2, 3);
    SetPositions({{0, 1, 2}});
    QVERIFY(Connect());
    QSignalSpy finished(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    QSignalSpy shown(m_model.get(), &CModel::SetHandyPatchColorDisplay);
    const Block patch = SampleBlock(40);
    VXSim_SetSpotSample(patch.data());

    Poll(2);
    QCOMPARE(finished.count(), 0);
    VXSim_PressButton();
    Poll(4);                      // held across several polls
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_controller->IsMeasurement());
    QCOMPARE(Sheet().MeasuredCount, 1);
    const auto& entry = Entry(1, 2);
    QVERIFY(std::equal(patch.begin(), patch.end(), entry.PreRadFactor.Value));
    // Its display colour is the sRGB of the instrument's XYZ: a flat reflectance r under D50 (2 degree)
    // is r times the white point 96.422 / 100 / 82.521; 0.5 covers the rounding of the weights.
    QCOMPARE(entry.ColorSpace, 1);
    const float r = 0.05f + 0.01f * 40.0f;
    const float xyz[3] = {r * 96.422f, r * 100.0f, r * 82.521f};
    float rgb[3] = {};
    CalculateXYZtoSRGB(rgb, xyz);
    for (int c = 0; c < 3; ++c) {
        QVERIFY2(qAbs(entry.ColorValue[c] - rgb[c]) < 0.5f, qPrintable(QString::number(entry.ColorValue[c])));
    }
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).toUInt(), 0u);                    // the position's index
    QCOMPARE(shown.at(0).at(1).toUInt(), 6u);                    // patches of the sheet
    QCOMPARE(shown.at(0).at(3).toInt(), 1);
    QCOMPARE(shown.at(0).at(4).toInt(), 2);
    QCOMPARE(shown.at(0).at(14).toUInt(), 1u);

    // Let go, press again: a second reading of the same position replaces the first without counting twice.
    VXSim_ReleaseButton();
    Poll();
    const Block second = SampleBlock(41);
    VXSim_SetSpotSample(second.data());
    VXSim_PressButton();
    Poll();
    QCOMPARE(finished.count(), 2);
    QVERIFY(std::equal(second.begin(), second.end(), Entry(1, 2).PreRadFactor.Value));
    QCOMPARE(Sheet().MeasuredCount, 1);
    QVERIFY(m_warnings.isEmpty());
}

void TestVRSDKController::spotSampleThatCannotBeRead()
{
    PrepareSheet(1, 4);
    SetPositions({{0, 0, 1}});
    QVERIFY(Connect());
    QSignalSpy finished(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    VXSim_FailSample(0);
    VXSim_PressButton();
    Poll();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(Sheet().MeasuredCount, 0);
    QVERIFY(!SpectralBlockIsMeasured(Entry(0, 1).PreRadFactor.Value));
    QCOMPARE(m_warnings, QStringList{QStringLiteral("One or more patches could not be measured.")});

    // The position is still the one asked for: the next press measures it.
    VXSim_ClearFailures();
    VXSim_ReleaseButton();
    Poll();
    VXSim_PressButton();
    Poll();
    QCOMPARE(finished.count(), 1);
    QVERIFY(SpectralBlockIsMeasured(Entry(0, 1).PreRadFactor.Value));
}

void TestVRSDKController::pollWhileTheWarningIsOpen()
{
    // The warning box runs an event loop of its own, in which the poll timer goes on: with the button
    // still held, those polls must not measure again and stack warnings.
    PrepareSheet(1, 2);
    SetPositions({{0, 0, 0}});
    QVERIFY(Connect());
    CVRSDKController::SetWarningFunction([this](const QString& text) {
        m_warnings.append(text);
        Poll(3);
    });
    VXSim_FailSample(0);
    VXSim_PressButton();
    Poll();
    QCOMPARE(m_warnings.size(), 1);
    QCOMPARE(VXSim_CallCount("DIDoMeasurement"), 1u);
    Poll();   // still held: measured once per press
    QCOMPARE(VXSim_CallCount("DIDoMeasurement"), 1u);
}

void TestVRSDKController::scan_data()
{
    QTest::addColumn<int>("samples");
    QTest::addColumn<QList<int>>("storedColumns");   // columns of row 1 that hold a block, in sample order
    QTest::addColumn<bool>("finished");

    // Positions are row 1, columns 0..4 of a 2 x 6 sheet: sample i + 1 belongs to column i.
    QTest::newRow("7 samples for 5 positions") << 7 << QList<int>{0, 1, 2, 3, 4} << true;
    QTest::newRow("6 samples for 5 positions") << 6 << QList<int>{0, 1, 2, 3} << false;
    QTest::newRow("9 samples for 5 positions") << 9 << QList<int>{0, 1, 2, 3, 4} << false;
    QTest::newRow("2 samples") << 2 << QList<int>{} << false;
    QTest::newRow("no samples") << 0 << QList<int>{} << false;
}

void TestVRSDKController::scan()
{
    QFETCH(int, samples);
    QFETCH(QList<int>, storedColumns);
    QFETCH(bool, finished);
    PrepareSheet(2, 6);
    SetPositions({{0, 1, 0}, {0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}});
    m_model->SetHandyScanMode(true);
    QVERIFY(Connect());
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);

    Poll();
    QVERIFY(!m_controller->IsMeasurement());
    const std::vector<float> strip = Strip(samples);
    QCOMPARE(VXSim_ScanStrip(samples ? strip.data() : nullptr, unsigned(samples)), 0);
    Poll();
    QVERIFY(m_controller->IsMeasurement());

    QCOMPARE(done.count(), finished ? 1 : 0);
    QCOMPARE(Sheet().MeasuredCount, storedColumns.size());
    for (int column = 0; column < 6; ++column) {
        const int sample = storedColumns.indexOf(column);
        const float* stored = Entry(1, column).PreRadFactor.Value;
        if (sample < 0) {
            QVERIFY(!SpectralBlockIsMeasured(stored));
            continue;
        }
        const Block block = SampleBlock(sample + 1);
        QVERIFY2(std::equal(block.begin(), block.end(), stored), qPrintable(QString::number(column)));
    }
    for (int column = 0; column < 6; ++column) {
        QVERIFY(!SpectralBlockIsMeasured(Entry(0, column).PreRadFactor.Value));
    }
    const bool warned = samples >= 3 && samples - 2 != 5;
    QCOMPARE(m_warnings.size(), warned ? 1 : 0);
}

void TestVRSDKController::scanStripOverAWholeSheet()
{
    // Every patch of the sheet in one strip: the last patch is stored too.
    PrepareSheet(1, 4);
    SetPositions({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    m_model->SetHandyScanMode(true);
    QVERIFY(Connect());
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    QSignalSpy shown(m_model.get(), &CModel::SetHandyPatchColorDisplay);
    const std::vector<float> strip = Strip(6);
    QCOMPARE(VXSim_ScanStrip(strip.data(), 6), 0);
    Poll();
    QCOMPARE(done.count(), 1);
    QCOMPARE(Sheet().MeasuredCount, 4);
    QVERIFY(m_model->EqualMeasuredCountAllPatchCount());
    const Block last = SampleBlock(4);
    QVERIFY(std::equal(last.begin(), last.end(), Entry(0, 3).PreRadFactor.Value));
    QCOMPARE(shown.count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(shown.at(i).at(0).toUInt(), uint(i));
        QCOMPARE(shown.at(i).at(14).toUInt(), 4u);
    }
}

void TestVRSDKController::scanSampleThatCannotBeRead()
{
    PrepareSheet(1, 5);
    SetPositions({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}});
    m_model->SetHandyScanMode(true);
    QVERIFY(Connect());
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    const std::vector<float> strip = Strip(7);
    QCOMPARE(VXSim_ScanStrip(strip.data(), 7), 0);
    VXSim_FailSample(3);
    Poll();
    QCOMPARE(done.count(), 0);
    QCOMPARE(Sheet().MeasuredCount, 2);   // samples 1 and 2
    QVERIFY(!SpectralBlockIsMeasured(Entry(0, 2).PreRadFactor.Value));
    QCOMPARE(m_warnings.size(), 1);
}

void TestVRSDKController::measurementFailuresPerCall_data()
{
    QTest::addColumn<QByteArray>("failing");
    QTest::addColumn<int>("measured");
    QTest::addColumn<bool>("finished");
    QTest::newRow("DIGetButtonStatus") << QByteArray("DIGetButtonStatus") << 0 << false;
    QTest::newRow("DIDoMeasurement") << QByteArray("DIDoMeasurement") << 0 << false;
    QTest::newRow("DIGetPreRadianceFactor") << QByteArray("DIGetPreRadianceFactor") << 0 << false;
    // The colour only feeds the display: the patch is stored in black.
    QTest::newRow("DIGetColor") << QByteArray("DIGetColor") << 1 << true;
}

void TestVRSDKController::measurementFailuresPerCall()
{
    QFETCH(QByteArray, failing);
    QFETCH(int, measured);
    QFETCH(bool, finished);
    PrepareSheet(1, 2);
    SetPositions({{0, 0, 1}});
    QVERIFY(Connect());
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    QCOMPARE(VXSim_FailCall(failing.constData(), DI_ERR_COMMUNICATION, -1), 0);
    VXSim_PressButton();
    Poll();
    QCOMPARE(done.count(), finished ? 1 : 0);
    QCOMPARE(Sheet().MeasuredCount, measured);
    if (finished) {
        QCOMPARE(Entry(0, 1).ColorValue[0], 0.0f);
    }
}

void TestVRSDKController::noPositionsMeasuresNothing()
{
    PrepareSheet(1, 2);
    QVERIFY(Connect());
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    VXSim_PressButton();
    Poll();
    QVERIFY(m_controller->IsMeasurement());
    QCOMPARE(done.count(), 0);
    QCOMPARE(Sheet().MeasuredCount, 0);
}

void TestVRSDKController::unplugDuringPolling()
{
    // The instrument goes away while a reading is awaited: the poll closes it and says so, keeps waiting,
    // opens the instrument attached again and takes the reading from it.
    PrepareSheet(1, 2);
    SetPositions({{0, 0, 1}});
    QVERIFY(Connect(DI_MODEL_VR3));
    m_controller->DoMeasurementWait();
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    QSignalSpy lost(m_controller.get(), &CVRSDKController::HandyInstrumentLost);
    QSignalSpy back(m_controller.get(), &CVRSDKController::HandyInstrumentBack);
    VXSim_Unplug();
    VXSim_PressButton();   // nothing attached: no press
    Poll();
    QCOMPARE(lost.count(), 1);
    QCOMPARE(m_sleeps, QList<unsigned long>{1000});
    QCOMPARE(VXSim_CallCount("DICloseDevice"), 1u);
    QCOMPARE(VXSim_IsOpen(), 0);
    QCOMPARE(m_controller->GetInstrument(), 0u);
    QVERIFY(m_controller->GetSerial().isEmpty());
    QVERIFY(m_controller->IsPolling());

    Poll(2);   // still nothing attached
    QCOMPARE(lost.count(), 1);
    QCOMPARE(back.count(), 0);
    // Asking for the connection meanwhile (Instrument > Connect tries it) does not end the wait.
    QVERIFY(!m_controller->IsConnect());
    QVERIFY(m_controller->IsPolling());

    // Another instrument is plugged in: the next poll opens it, in PC mode, and the wait goes on with it.
    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 4242), 0);
    Poll();
    QCOMPARE(back.count(), 1);
    QCOMPARE(back.at(0).at(0).toUInt(), 1u);
    QCOMPARE(back.at(0).at(1).toUInt(), 4242u);
    QCOMPARE(VXSim_IsOpen(), 1);
    int pcMode = 0;
    QCOMPARE(VXSim_GetProperty(DI_PROPERTY_PC_MODE, &pcMode), 0);
    QCOMPARE(pcMode, 1);
    QCOMPARE(done.count(), 0);
    const Block patch = SampleBlock(7);
    VXSim_SetSpotSample(patch.data());
    VXSim_PressButton();
    Poll();
    QCOMPARE(done.count(), 1);
    QVERIFY(std::equal(patch.begin(), patch.end(), Entry(0, 1).PreRadFactor.Value));
    QCOMPARE(lost.count(), 1);
    QVERIFY(m_warnings.isEmpty());

    // A button status that fails while the instrument still answers is no loss.
    QCOMPARE(VXSim_FailCall("DIGetButtonStatus", DI_ERR_COMMUNICATION, 1), 0);
    Poll();
    QCOMPARE(lost.count(), 1);
    QCOMPARE(VXSim_IsOpen(), 1);
}

void TestVRSDKController::lostInstrumentThroughTheModel()
{
    // The model's own controller and its real poll: the loss reaches the windows and is reported with its
    // message; the instrument plugged in again reaches them too, and the run goes on.
    QList<int> shown;
    ConnectThroughTheModel(&shown);
    PrepareSheet(1, 3);
    QCOMPARE(m_model->SavePreMeasurementResultVRSDK(), 0);
    SetPositions({{0, 0, 1}});
    QSignalSpy lost(m_model.get(), &CModel::HandyInstrumentLost);
    QSignalSpy back(m_model.get(), &CModel::HandyInstrumentBack);
    QSignalSpy finished(m_model.get(), &CModel::HandyMeasurementFinished);
    m_model->DoHandyMeasurementWait();
    VXSim_Unplug();
    QVERIFY(lost.wait(3000));
    QCOMPARE(shown, QList<int>{MessageHandheldLost});
    QCOMPARE(VXSim_IsOpen(), 0);

    QCOMPARE(VXSim_Plug(DI_MODEL_VR3, 777), 0);
    QVERIFY(back.wait(3000));
    QCOMPARE(back.at(0).at(0).toUInt(), 2u);
    QCOMPARE(back.at(0).at(1).toUInt(), 777u);
    VXSim_PressButton();
    QVERIFY(finished.wait(3000));
    QVERIFY(SpectralBlockIsMeasured(Entry(0, 1).PreRadFactor.Value));
    QCOMPARE(lost.count(), 1);
    QCOMPARE(shown.size(), 1);
    m_model->DisconnectVRSDK();
}

void TestVRSDKController::unplugWhileNoReadingIsAwaited_data()
{
    QTest::addColumn<bool>("askConnection");
    // The watch notices by itself, or a caller asks whether the instrument is connected before it does.
    QTest::newRow("watch") << false;
    QTest::newRow("asked") << true;
}

void TestVRSDKController::unplugWhileNoReadingIsAwaited()
{
    // Outside a run the connected instrument is watched: one that goes away is closed and said to be gone
    // (no run is told it was lost), and one attached again is opened and said to be back.
    QFETCH(bool, askConnection);
    QVERIFY(Connect(DI_MODEL_VR6));
    QVERIFY(m_controller->IsWatching());
    QVERIFY(!m_controller->IsPolling());
    QSignalSpy gone(m_controller.get(), &CVRSDKController::HandyInstrumentGone);
    QSignalSpy lost(m_controller.get(), &CVRSDKController::HandyInstrumentLost);
    QSignalSpy back(m_controller.get(), &CVRSDKController::HandyInstrumentBack);
    m_controller->watchTimeout();   // still there
    QCOMPARE(gone.count(), 0);

    VXSim_Unplug();
    if (askConnection) {
        QVERIFY(!m_controller->IsConnect());
    } else {
        m_controller->watchTimeout();
        QVERIFY(!m_controller->IsConnect());
    }
    QCOMPARE(gone.count(), 1);
    QCOMPARE(lost.count(), 0);
    QCOMPARE(VXSim_CallCount("DICloseDevice"), 1u);
    QCOMPARE(VXSim_IsOpen(), 0);
    QVERIFY(m_controller->GetSerial().isEmpty());
    m_controller->watchTimeout();   // nothing attached
    QCOMPARE(back.count(), 0);
    QCOMPARE(gone.count(), 1);
    QVERIFY(m_controller->IsWatching());

    QCOMPARE(VXSim_Plug(DI_MODEL_VR3, 4243), 0);
    m_controller->watchTimeout();
    QCOMPARE(back.count(), 1);
    QCOMPARE(back.at(0).at(0).toUInt(), 2u);
    QCOMPARE(back.at(0).at(1).toUInt(), 4243u);
    QVERIFY(m_controller->IsConnect());
    int pcMode = 0;
    QCOMPARE(VXSim_GetProperty(DI_PROPERTY_PC_MODE, &pcMode), 0);
    QCOMPARE(pcMode, 1);

    // Disconnected by the person, it is no longer watched.
    QCOMPARE(m_controller->Disconnect(), 0);
    QVERIFY(!m_controller->IsWatching());
    VXSim_Unplug();
    QCOMPARE(gone.count(), 1);
}

void TestVRSDKController::goneOutsideARunThroughTheModel()
{
    // The model's own controller and its real watch: the instrument taken away outside a run reaches the
    // windows without a message, and so does the instrument plugged in again.
    QList<int> shown;
    ConnectThroughTheModel(&shown);
    QSignalSpy lost(m_model.get(), &CModel::HandyInstrumentLost);
    QSignalSpy back(m_model.get(), &CModel::HandyInstrumentBack);
    VXSim_Unplug();
    QVERIFY(lost.wait(3000));
    QVERIFY(shown.isEmpty());
    QVERIFY(!m_model->IsConnectVRSDK());

    QCOMPARE(VXSim_Plug(DI_MODEL_VR6, 61234567), 0);
    QVERIFY(back.wait(3000));
    QCOMPARE(back.at(0).at(0).toUInt(), 1u);
    QCOMPARE(back.at(0).at(1).toUInt(), 61234567u);
    QVERIFY(m_model->IsConnectVRSDK());
    QCOMPARE(lost.count(), 1);
    QVERIFY(shown.isEmpty());
    m_model->DisconnectVRSDK();
}

void TestVRSDKController::readingTakenWhileNoWaitIsDropped_data()
{
    QTest::addColumn<bool>("scanMode");
    QTest::addColumn<bool>("afterCancel");
    // A strip scanned, or the button held down, before the wait begins: before Measurement is pressed, or
    // after the previous wait was cancelled.
    QTest::newRow("strip before the first wait") << true << false;
    QTest::newRow("strip after a cancelled wait") << true << true;
    QTest::newRow("press before the first wait") << false << false;
    QTest::newRow("press after a cancelled wait") << false << true;
}

void TestVRSDKController::readingTakenWhileNoWaitIsDropped()
{
    QFETCH(bool, scanMode);
    QFETCH(bool, afterCancel);
    PrepareSheet(1, 4);
    if (scanMode) {
        SetPositions({{0, 0, 0}, {0, 0, 1}});
    } else {
        SetPositions({{0, 0, 0}});
    }
    m_model->SetHandyScanMode(scanMode);
    QVERIFY(Connect());
    QSignalSpy done(m_controller.get(), &CVRSDKController::HandyMeasurementFinished);
    if (afterCancel) {
        m_controller->DoMeasurementWait();
        m_controller->StopMeasurementWait();
        Poll();   // the poll already on its way
    }

    // The stray reading: a strip of samples 10.., or the spot patch 20 under a held button.
    const std::vector<float> stray = Strip(4, 10);
    const Block strayPatch = SampleBlock(20);
    if (scanMode) {
        QCOMPARE(VXSim_ScanStrip(stray.data(), 4), 0);
    } else {
        VXSim_SetSpotSample(strayPatch.data());
        VXSim_PressButton();
    }
    m_controller->DoMeasurementWait();
    Poll(2);
    QCOMPARE(done.count(), 0);
    QCOMPARE(Sheet().MeasuredCount, 0);
    QVERIFY(!SpectralBlockIsMeasured(Entry(0, 0).PreRadFactor.Value));

    // The reading taken during the wait is the one stored.
    if (scanMode) {
        const std::vector<float> strip = Strip(4, 30);
        QCOMPARE(VXSim_ScanStrip(strip.data(), 4), 0);
        Poll();
        QCOMPARE(done.count(), 1);
        const Block first = SampleBlock(31);
        QVERIFY(std::equal(first.begin(), first.end(), Entry(0, 0).PreRadFactor.Value));
        QCOMPARE(Sheet().MeasuredCount, 2);
    } else {
        VXSim_ReleaseButton();
        Poll();
        const Block patch = SampleBlock(40);
        VXSim_SetSpotSample(patch.data());
        VXSim_PressButton();
        Poll();
        QCOMPARE(done.count(), 1);
        QVERIFY(std::equal(patch.begin(), patch.end(), Entry(0, 0).PreRadFactor.Value));
        QCOMPARE(Sheet().MeasuredCount, 1);
    }
    QVERIFY(m_warnings.isEmpty());
}

void TestVRSDKController::stopRequestEndsThePoll()
{
    QVERIFY(Connect());
    m_controller->DoMeasurementWait();
    m_controller->StopMeasurementWait();
    VXSim_ClearCallLog();
    Poll();   // a poll that was already on its way
    QCOMPARE(VXSim_CallCount("DIGetButtonStatus"), 0u);
    Poll();
    QCOMPARE(VXSim_CallCount("DIGetButtonStatus"), 1u);
}

void TestVRSDKController::illuminant()
{
    QVERIFY(Connect(DI_MODEL_VR3WL));
    tIlluminantData data;
    data.Name = QStringLiteral("kept");
    QCOMPARE(m_controller->GetIlluminantData(&data), 30005);   // none stored
    float spd[DI_ILLUMINANT_VALUES];
    for (int i = 0; i < DI_ILLUMINANT_VALUES; ++i) {
        spd[i] = 100.0f + float(i);
    }
    QCOMPARE(VXSim_SetUserIlluminant(spd), 0);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QCOMPARE(m_controller->GetIlluminantData(&data), 0);
    QVERIFY(std::equal(spd, spd + DI_ILLUMINANT_VALUES, data.Spectrum));
    QCOMPARE(data.StartWavelength, 300);
    QCOMPARE(data.Pitch, 5);
    QCOMPARE(data.EndWavelength, 780);
    QCOMPARE(data.Device, 3);
    QCOMPARE(data.Name, QStringLiteral("kept"));
    const QDateTime date = QDateTime::fromString(data.Date, QStringLiteral("yyyyMMddhhmmss"));
    QVERIFY(date.isValid());
    QVERIFY(date >= before && date <= QDateTime::currentDateTime().addSecs(1));
    QCOMPARE(m_controller->GetIlluminantData(nullptr), 30005);
}

void TestVRSDKController::illuminantWithoutInstrumentDoesNotAskTheLibrary()
{
    VXSim_Plug(DI_MODEL_VR6, 1);
    tIlluminantData data;
    QCOMPARE(m_controller->GetIlluminantData(&data), 30004);
    QCOMPARE(VXSim_CallCount("DIGetUserIlluminant"), 0u);
    QCOMPARE(data.Pitch, 0);
}

void TestVRSDKController::throughTheModel()
{
    // The model's own controller, its real 500 ms poll and the relayed signal.
    m_controller.reset();
    int shownError = -1;
    connect(m_model.get(), &CModel::ErrorMessageDensity, this, [&](int code) {
        shownError = code;
        m_model->ErrorMessagePushOK();
    });
    m_model->UpdateAppStatus(CModel::APP_STATUS_DENSITY_CHART);
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(m_model->ConnectVRSDK(&kind, &serial), 30002);
    QCOMPARE(shownError, 10);   // "Failed to connect to instrument."

    VXSim_Plug(DI_MODEL_VR6, 61234567);
    QCOMPARE(m_model->ConnectVRSDK(&kind, &serial), 0);
    QCOMPARE(kind, 1u);
    QCOMPARE(m_model->GetSerial(CModel::SDK_KIND_HANDHELD), QStringLiteral("61234567"));
    QCOMPARE(m_model->ConnectVRSDK(&kind, &serial), 0);   // already connected: nothing to do
    QVERIFY(m_model->IsConnectVRSDK());

    PrepareSheet(1, 3);
    QCOMPARE(m_model->SavePreMeasurementResultVRSDK(), 0);
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetAdjustDensityMeasureData(&measure);
    QCOMPARE(measure->MeasureDevice, 1);
    QCOMPARE(measure->SerialNumber, QStringLiteral("61234567"));

    SetPositions({{0, 0, 2}});
    QSignalSpy finished(m_model.get(), &CModel::HandyMeasurementFinished);
    m_model->DoHandyMeasurementWait();
    VXSim_PressButton();
    QVERIFY(finished.wait(3000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_model->IsHandyMeasurement());
    QVERIFY(SpectralBlockIsMeasured(Entry(0, 2).PreRadFactor.Value));

    QCOMPARE(m_model->DisconnectVRSDK(), 0);
    QVERIFY(!m_model->IsConnectVRSDK());
    QCOMPARE(m_sleeps, QList<unsigned long>{1000});
}

QTEST_MAIN(TestVRSDKController)
#include "tst_vrsdkcontroller.moc"
