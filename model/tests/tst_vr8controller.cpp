// The VR-8 controller and the model's side of the VR-8, driven through the
// simulated instrument: connection, device list, status, whole sheets from
// feed to measured patches, stops, error events, recognition and its checks.
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CCheckChartCoordinate.h"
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

// Builds one entry of the simulated device list. The record is zeroed first, so a serial shorter
// than 8 characters ends in zero bytes. An 8-character one fills the field without a terminator
// and has to be read back with an explicit length of 8, as deviceListHoldsTen does.
tVR8_DeviceData Device(uint32_t type, const char* port, const char* serial)
{
    tVR8_DeviceData d;
    std::memset(&d, 0, sizeof d);
    d.ConnectionType = type;
    // strncpy fills the rest of the field with zeros but adds no terminator when the text fills
    // it, so the port texts used here have to stay shorter than the field.
    std::strncpy(d.Port, port, sizeof d.Port);
    std::memcpy(d.SerialNumber, serial, std::min<std::size_t>(8, std::strlen(serial)));
    return d;
}

// Turns {rows, columns} pairs into a chart coordinate with the areas stacked from top to bottom.
// For { 2, 3 }, { 3, 4 } the first area starts at y 1000 and the second at 1000 + 2 * 1200 + 500 =
// 3900, with 6 + 12 = 18 patches in all. The number of pairs is not checked against the size of
// the coordinate's area arrays, so the caller has to keep it within them.
tVR8_ChartCoordinate Layout(const std::vector<std::pair<int, int>>& areas)
{
    tVR8_ChartCoordinate c;
    std::memset(&c, 0, sizeof c);
    c.Width = 21000;
    c.Height = 29700;
    c.AreaCount = int(areas.size());
    int y = 1000;
    for (std::size_t a = 0; a < areas.size(); ++a) {
        const int rows = areas[a].first;
        const int columns = areas[a].second;
        // Every area starts out full. Tests that want a short or contradictory area overwrite
        // these counts afterwards and have to adjust the sheet's PatchCount themselves.
        c.AreaLayout[a] = { rows, columns, rows * columns };
        c.AreaCoordinate[a] = { 1000, y, 1000, 1000, 1200, 1200 };
        c.PatchCount += rows * columns;
        // Moves down by the same 1200 row pitch that is written into the area's coordinate, plus
        // 500, so that areas do not overlap.
        y += rows * 1200 + 500;
    }
    return c;
}

// Grey blocks of rising reflectance, one per patch.
std::vector<float> Blocks(int patches)
{
    // All 36 bands of a patch get the same value, which makes it grey, and each patch is 0.05
    // above the one before: patch 0 is 0.10, patch 5 is 0.35. The result depends on the count
    // alone, so a test can call this again and compare measured values with what was fed, float
    // for float.
    std::vector<float> blocks(std::size_t(patches) * VR8_BLOCK_VALUES);
    for (int p = 0; p < patches; ++p) {
        float reflectance[36];
        for (float& r : reflectance) {
            r = 0.1f + 0.05f * float(p);
        }
        SpectralBlockFromReflectance36(&blocks[std::size_t(p) * VR8_BLOCK_VALUES], reflectance,
                                       SPECTRAL_SOURCE_VR8);
    }
    return blocks;
}

// The plan of one sheet, which Feed hands to the simulator. The layout has no initial value while
// withLayout is on by default, so a test has to assign it before feeding. The barcode result and
// payload take effect only when barcode is set.
struct ScriptedSheet
{
    tVR8_ChartCoordinate layout;
    bool withLayout = true;
    // One answer per recognition of the same sheet, in order: { 5, 0 } gives 5 to the first
    // recognition and 0 to the second. When empty, nothing is scripted and the simulator's own
    // answer stands.
    std::vector<unsigned> reliability;
    unsigned preError = 0;
    unsigned jobId = 0;
    bool barcode = false;
    tVR8_BarcodeData payload {};
    VR8_eBarcodeResult barcodeResult = VR8_BARCODE_NONE;
};

// Translates the plan into a simulator sheet, feeds it and frees the handle again, so a plan can
// be fed more than once. Tests look at the outcome only after Drain, or after waiting for the
// signals when the controller works on another thread.
void Feed(const ScriptedSheet& sheetPlan)
{
    VR8Sim_Sheet* sheet = VR8Sim_SheetCreate();
    if (sheetPlan.withLayout) {
        VR8Sim_SheetSetLayout(sheet, &sheetPlan.layout, nullptr, 0);
        // The number of blocks follows the sheet's PatchCount, not rows times columns, so a test
        // that shortens an area also changes how many blocks are fed.
        const std::vector<float> blocks = Blocks(sheetPlan.layout.PatchCount);
        VR8Sim_SheetSetBlocks(sheet, blocks.data(), unsigned(sheetPlan.layout.PatchCount));
    }
    if (!sheetPlan.reliability.empty()) {
        VR8Sim_SheetSetReliability(sheet, sheetPlan.reliability.data(), unsigned(sheetPlan.reliability.size()));
    }
    VR8Sim_SheetSetPremeasurementError(sheet, sheetPlan.preError);
    VR8Sim_SheetSetJob(sheet, sheetPlan.jobId);
    if (sheetPlan.barcode) {
        VR8Sim_SheetSetBarcode(sheet, sheetPlan.barcodeResult, &sheetPlan.payload);
    }
    VR8Sim_FeedSheet(sheet);
    VR8Sim_SheetFree(sheet);
}

// A one-sheet designation chart in the model's buffer, areas as given,
// patches coloured in `colorSpace`.
void PutChart(CModel& model, const std::vector<std::pair<int, int>>& areas, int recog, int colorSpace = 1)
{
    // The chart is first built in the model's own data buffer, then stored and selected, so the
    // model ends up in the state of a designation measurement. Existing contents have to be
    // released before the new arrays replace the pointers to them.
    tChartDefinitionDataSheets* chart = model.GetDataBuffer()->GetChart();
    FreeChart(*chart);
    // The same layout function serves the fed sheets, so equal area lists give a chart and a sheet
    // that agree exactly.
    const tVR8_ChartCoordinate layout = Layout(areas);
    chart->SheetCount = 1;
    chart->ChartPatchCount = unsigned(layout.PatchCount);
    // Differs from the diameters the tests put into the settings, so an area code of 2 shows that
    // the chart's diameter was used. Tests with a chart rely on this value.
    chart->MeasurementDiameter = 2;
    chart->Recog = recog;
    chart->ChartName = QStringLiteral("CHART");
    // The trailing parentheses zero-initialise the plain members, so what is not set below starts
    // out as 0. The array belongs to the buffer's chart from here on; nothing in this function
    // frees it.
    chart->Sheets = new tChartDefinitionData[1]();
    tChartDefinitionData& sheet = chart->Sheets[0];
    sheet.Width = layout.Width;
    sheet.Height = layout.Height;
    sheet.AreaCount = unsigned(layout.AreaCount);
    sheet.PatchCount = unsigned(layout.PatchCount);
    sheet.ImageDPI = 300;
    sheet.PatchColors = new tChartDefinitionData::PatchColor[sheet.PatchCount]();
    int id = 0;
    for (int a = 0; a < layout.AreaCount; ++a) {
        sheet.AreaLayout[a] = { layout.AreaLayout[a].RowCount, layout.AreaLayout[a].ColumnCount,
                                layout.AreaLayout[a].PatchCount };
        const auto& c = layout.AreaCoordinate[a];
        sheet.AreaCoordinate[a] = { c.LeftTopX, c.LeftTopY, c.PatchWidth, c.PatchHeight, c.PatchWidthGap,
                                    c.PatchHeightGap };
        for (int r = 0; r < layout.AreaLayout[a].RowCount; ++r) {
            for (int col = 0; col < layout.AreaLayout[a].ColumnCount; ++col) {
                // The reference is taken before id goes up, so index 0 gets ID 1: indexes count
                // from 0 and IDs from 1.
                auto& patch = sheet.PatchColors[id];
                patch.ID = ++id;
                patch.Area = a;
                patch.Row = r;
                patch.Column = col;
                patch.ColorSpace = colorSpace;
                for (int v = 0; v < 8; ++v) {
                    // Uses the ID already raised, so the patch with ID 1 gets 1, 11, 21 up to 71,
                    // and no two patches share a set of values.
                    patch.ColorValue[v] = float(10 * v + id);
                }
            }
        }
    }
    // Measurements are saved against a stored chart: the chart goes into the
    // store and is selected from there.
    CDocumentData* store = model.GetDocumentData();
    // A failing QCOMPARE returns from this helper only. The test is marked as failed but runs on,
    // so later messages of the same test may merely follow from this one.
    QCOMPARE(store->CreateDesignationChart(*chart, false), 0);
    // The chart just created is the last in the store's list, which is how its file ID is found.
    QCOMPARE(model.SetSelectFileID(DataTypeDesignationChart, store->GetDesignationChart().last().FileID, 0), 0);
    model.SetSelectDataState(CModel::SELECT_DATASTATE_CHART);
}

} // namespace

// QtTest calls init and cleanup around each test and each row of its data, so every row gets a
// model of its own. The handlers connected in init record the model's signals in the members, and
// the tests compare whole lists rather than single entries, so a signal that comes twice or out of
// order fails too.
class TestVR8Controller : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connect_data();
    void connect();
    void secondConnectChangesNothing();
    void deviceListHoldsTen();
    void findDeviceSecondPass();
    void searchReachesAnotherInstrument();
    void anotherInstrumentIsAskedFor();
    void connectSettingValidity_data();
    void connectSettingValidity();
    void statusTexts_data();
    void statusTexts();
    void disconnectReportsStatus();
    void laterModelOutlivesAnEarlierOne();
    void instrumentRecordsStartCleared_data();
    void instrumentRecordsStartCleared();

    void sheetFromFeedToMeasuredPatches();
    void stopAtEveryStage_data();
    void stopAtEveryStage();
    void errorEvents_data();
    void errorEvents();
    void errorDuringSheetIsShownAfterStop();
    void preMeasurementError_data();
    void preMeasurementError();
    void autoFeedAfterError_data();
    void autoFeedAfterError();
    void unknownJobIsNoMatch();
    void failPayloadGoesOnWithNextSheet();

    void recognitionModes_data();
    void recognitionModes();
    void reliability_data();
    void reliability();
    void rotatedSheetIsMeasured();
    void layoutMismatchAsks();
    void inconsistentLayout_data();
    void inconsistentLayout();
    void lastRowPartlyFilled_data();
    void lastRowPartlyFilled();
    void noPatchesDisablesRestart();
    void editedRecognitionIsRecognisedAgain();
    void layoutCheck_data();
    void layoutCheck();

    void eventsOnAnotherThread();

    void jobs();
    void networkAddresses_data();
    void networkAddresses();

private:
    // Asks the model each time instead of keeping the pointer, because the model is replaced
    // between tests.
    CVR8SDKController* Controller() const { return m_model->GetVR8Controller(); }

    // Set by StartModel in init and deleted in cleanup; it also serves as context object for the
    // connections, which therefore end with it.
    CModel* m_model = nullptr;
    // Message numbers in the order they were reported, filled by WatchErrorsAndStatuses.
    QList<int> m_errors;
    // VR-8 status values in the order they were reported; tests usually look at the last one,
    // which is what a window would be showing.
    QList<int> m_statuses;
    int m_periodic = 0;
    int m_colourWarnings = 0;
    int m_lowWarnings = 0;
    QList<int> m_matching;
    // The signal's bool is stored as an int, so false is compared as 0.
    QList<int> m_restart;
    // Counted by a handler connected in init. Qt calls handlers in the order they were connected,
    // so a handler added later by a test already sees the current patch included.
    int m_patchesShown = 0;
};

// Creates the model, then clears the records, then connects the handlers, so signals raised while
// the model starts are not recorded. If StartModel fails, QVERIFY leaves here and QtTest does not
// run the test.
void TestVR8Controller::init()
{
    // The settings file is written when a connection is stored.
    QVERIFY(StartModel(m_model, GetHomeDirectory()));
    m_errors.clear();
    m_statuses.clear();
    m_matching.clear();
    m_restart.clear();
    m_periodic = m_colourWarnings = m_lowWarnings = m_patchesShown = 0;
    WatchErrorsAndStatuses(m_model, m_errors, m_statuses);
    // With the model as context object these handlers run in the model's thread. That matters in
    // eventsOnAnotherThread, where the signals come from a worker: they are queued to this thread
    // and the counters are not touched from two threads.
    QObject::connect(m_model, &CModel::DetectPeriodCalibration, m_model, [this] { ++m_periodic; });
    QObject::connect(m_model, &CModel::DisplayMainWindowPatchColorUnmatchMessage, m_model,
                     [this] { ++m_colourWarnings; });
    QObject::connect(m_model, &CModel::DisplayMainWindowReliableLowMessage, m_model, [this] { ++m_lowWarnings; });
    QObject::connect(m_model, &CModel::MatchingMessageBox, m_model, [this](int r) { m_matching << r; });
    QObject::connect(m_model, &CModel::setMeasurementRestartEnable, m_model, [this](bool on) { m_restart << on; });
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, m_model, [this] { ++m_patchesShown; });
}

// The model goes first and the pending events are drained afterwards, so that leftovers of this
// test are dealt with before the next init builds a model.
void TestVR8Controller::cleanup()
{
    delete m_model;
    m_model = nullptr;
    Drain();
}

// ---------------------------------------------------------------------------
// Connection

void TestVR8Controller::connect_data()
{
    QTest::addColumn<int>("sdkAnswer"); // 0, 1901 (calibration due) or a failure to script
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<int>("periodic");
    // The plain row is the reference for the next one: a due calibration changes neither the
    // result nor the connection, only the number of calibration notices.
    QTest::newRow("connected") << 0 << 0 << true << 0;
    QTest::newRow("calibration due") << 1901 << 0 << true << 1;
    QTest::newRow("failure") << int(VR8_ERR_DEVICE_NOT_FOUND) << int(CVR8SDKController::ErrorConnect) << false << 0;
}

// This slot hides QObject::connect inside the class. That is why the tests spell out
// QObject::connect for signal connections; a bare connect with arguments would not compile here.
void TestVR8Controller::connect()
{
    QFETCH(int, sdkAnswer);
    QFETCH(int, result);
    QFETCH(bool, connected);
    QFETCH(int, periodic);
    // A due calibration is a state of the instrument, not a failed call, so it is set up
    // separately from the scripted failures.
    if (sdkAnswer == 1901) {
        VR8Sim_SetCalibrationDue(1);
    } else if (sdkAnswer != 0) {
        VR8Sim_FailCall("VR8_Connect", sdkAnswer, -1);
    }
    tConnectSetting setting;
    // Only the address is set. With no serial number stored there is nothing to compare the
    // instrument's with, so connecting goes through without a question;
    // anotherInstrumentIsAskedFor covers the other case.
    setting.UsbDevice = QStringLiteral("vr8sim0");
    m_model->SetConnectSetting(setting);

    const FuncRetCode answer = m_model->ConnectVR8(false);
    QCOMPARE(answer, FuncRetCode(result));
    QCOMPARE(m_model->GetVR8ConnectStatus(), connected);
    QCOMPARE(m_periodic, periodic);
    if (connected) {
        // The serial number of the instrument is stored with the setting.
        QCOMPARE(m_model->GetConnectSetting().SerialNumber, QStringLiteral("V8000001"));
        tVR8_Status status;
        QCOMPARE(m_model->GetVR8Status(&status), 0);
        // The same number serves twice: the notice is counted once when calibration is due, and
        // the status flag then reads 1.
        QCOMPARE(status.PeriodicCalibration, uint32_t(periodic));
        char client[128] = {};
        QCOMPARE(VR8Sim_GetClientName(client, sizeof client), 0);
        QVERIFY(QByteArray(client).endsWith(')'));
        QVERIFY(m_errors.isEmpty());
    } else {
        QCOMPARE(m_errors, QList<int>({ 4 }));
        // A failed connection still reports a status, so a window does not stay at an earlier one.
        QCOMPARE(m_statuses.last(), 0);
        // No handler stays registered: an event raised now reaches nobody.
        VR8Sim_RaiseEvent(VR8_SDK_COVER_OPEN, 0, 0, 0);
        Drain();
        QVERIFY(!m_statuses.contains(CModel::VR8_STATUS_COVER_OPEN));
        tVR8_Status status;
        // Without a connection the status query has its own error code, different from the one for
        // connecting.
        QCOMPARE(m_model->GetVR8Status(&status), FuncRetCode(CVR8SDKController::ErrorStatus));
    }
}

// Calls ConnectVR8 again with both values of its first argument. Each returns success without
// reaching the SDK, and the calibration notice is not repeated although calibration is still due.
void TestVR8Controller::secondConnectChangesNothing()
{
    VR8Sim_SetCalibrationDue(1);
    QVERIFY(ConnectSimulator(m_model));
    QCOMPARE(m_periodic, 1);
    const unsigned connects = VR8Sim_CallCount("VR8_Connect");
    QCOMPARE(m_model->ConnectVR8(false), 0);
    QCOMPARE(m_model->ConnectVR8(true), 0);
    QCOMPARE(VR8Sim_CallCount("VR8_Connect"), connects);
    QCOMPARE(m_periodic, 1);
}

void TestVR8Controller::deviceListHoldsTen()
{
    std::vector<tVR8_DeviceData> devices;
    for (int i = 0; i < 12; ++i) {
        // Adding 10 keeps the number at two digits, so each serial is exactly 8 characters long.
        // The texts from qPrintable are temporaries that last until the end of this statement,
        // long enough for Device to copy them.
        devices.push_back(Device(VR8_CONNECTION_ETHERNET, qPrintable(QStringLiteral("10.0.0.%1").arg(i + 1)),
                                 qPrintable(QStringLiteral("V80000%1").arg(i + 10))));
    }
    VR8Sim_SetDevices(devices.data(), unsigned(devices.size()));
    QList<tVR8_DeviceData> list;
    QCOMPARE(m_model->GetDeviceList(list, true), 0);
    QCOMPARE(list.size(), 10);
    QCOMPARE(QByteArray(list.at(9).Port), QByteArray("10.0.0.10"));
    QCOMPARE(QByteArray(list.at(9).SerialNumber, 8), QByteArray("V8000019"));

    // The list still holds ten entries from the call above, so the empty list below shows that a
    // failed query clears it rather than leaving the old instruments in place.
    VR8Sim_FailCall("VR8_GetDeviceList", VR8_ERR_STATE, 1);
    QCOMPARE(m_model->GetDeviceList(list, true), FuncRetCode(CVR8SDKController::ErrorDeviceList));
    QVERIFY(list.isEmpty());
    QCOMPARE(m_errors, QList<int>({ 56 }));

    tConnectSetting one;
    // Twelve instruments are listed again, and with more than one there is no single setting to
    // return.
    QCOMPARE(m_model->GetOneDeviceSetting(one), FuncRetCode(CModel::ErrorOneDevice));
    // Announces only the first instrument. Its port text ends up both as IP address and as network
    // name.
    VR8Sim_SetDevices(devices.data(), 1);
    QCOMPARE(m_model->GetOneDeviceSetting(one), 0);
    QCOMPARE(one.ConnectKind, 1);
    QCOMPARE(one.IPAddress, QStringLiteral("10.0.0.1"));
    QCOMPARE(one.NetworkName, QStringLiteral("10.0.0.1"));
}

// The stored USB address is listed but belongs to V8000002, while the stored serial V8000001 is
// listed on Ethernet. The serial has to win over the address, otherwise the program would switch
// to another instrument unnoticed.
void TestVR8Controller::findDeviceSecondPass()
{
    // The stored instrument is now listed on Ethernet only; a full 8-char serial.
    const tVR8_DeviceData devices[] = { Device(VR8_CONNECTION_USB, "vr8sim0", "V8000002"),
                                        Device(VR8_CONNECTION_ETHERNET, "192.168.1.20", "V8000001") };
    VR8Sim_SetDevices(devices, 2);
    tConnectSetting stored;
    stored.ConnectKind = 0;
    stored.UsbDevice = QStringLiteral("vr8sim0");
    stored.SerialNumber = QStringLiteral("V8000001");
    m_model->SetConnectSetting(stored);
    tConnectSetting found;
    QVERIFY(m_model->FindDevice(found));
    QCOMPARE(found.ConnectKind, 1);
    QCOMPARE(found.AddressKind, 1);
    QCOMPARE(found.IPAddress, QStringLiteral("192.168.1.20"));
    QCOMPARE(found.SerialNumber, QStringLiteral("V8000001"));

    // With true the search runs as part of connecting. The serial numbers agree, so the Ethernet
    // setting that was found replaces the stored USB one.
    QCOMPARE(m_model->ConnectVR8(true), 0);
    QCOMPARE(m_model->GetConnectSetting().ConnectKind, 1);
    QCOMPARE(m_model->GetSerial(CModel::SDK_KIND_VR8), QStringLiteral("V8000001"));
}

// With an empty list the search falls back to the stored address, where V8000001 answers instead
// of V8009999. The attempt is refused, the message is shown and the model ends up disconnected.
void TestVR8Controller::searchReachesAnotherInstrument()
{
    // Nothing listed; the stored USB address now holds another instrument.
    tConnectSetting stored;
    stored.UsbDevice = QStringLiteral("vr8sim0");
    stored.SerialNumber = QStringLiteral("V8009999");
    m_model->SetConnectSetting(stored);
    VR8Sim_FailCall("VR8_GetDeviceList", VR8_ERR_STATE, 1); // the list comes back empty
    QCOMPARE(m_model->ConnectVR8(true), FuncRetCode(CModel::ErrorOtherInstrument));
    QCOMPARE(m_errors, QList<int>({ 4 }));
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QCOMPARE(m_statuses.last(), 0);
    // The fallback to the stored setting never rewrites it.
    QCOMPARE(m_model->GetConnectSetting().SerialNumber, QStringLiteral("V8009999"));
}

// Goes through the three ways a differing serial number can end: refused with a message when
// nothing is connected to the question signal, refused with a question when something is, and
// accepted once the caller passes the user's consent.
void TestVR8Controller::anotherInstrumentIsAskedFor()
{
    tConnectSetting stored;
    stored.UsbDevice = QStringLiteral("vr8sim0");
    stored.SerialNumber = QStringLiteral("V8009999");
    m_model->SetConnectSetting(stored);

    // Nobody to ask: refused with the connection message.
    QCOMPARE(m_model->ConnectVR8(false), FuncRetCode(CModel::ErrorOtherInstrument));
    QCOMPARE(m_errors, QList<int>({ 4 }));
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QCOMPARE(m_model->GetConnectSetting().SerialNumber, QStringLiteral("V8009999"));

    // A window asks instead; the user agrees.
    QStringList asked;
    QObject::connect(m_model, &CModel::DifferentVR8Answered, m_model,
                     [&](const QString& was, const QString& now) { asked << was << now; });
    // The return value is the same as before. What differs is that the signal carries the stored
    // and the actual serial number, and the error list still holds only the first attempt's
    // message.
    QCOMPARE(m_model->ConnectVR8(false), FuncRetCode(CModel::ErrorOtherInstrument));
    QCOMPARE(asked, QStringList({ QStringLiteral("V8009999"), QStringLiteral("V8000001") }));
    QCOMPARE(m_errors, QList<int>({ 4 }));
    QVERIFY(!m_model->GetVR8ConnectStatus());
    // The second argument stands for the user's consent. Only now is the stored serial number
    // replaced by that of the connected instrument.
    QCOMPARE(m_model->ConnectVR8(false, true), 0);
    QVERIFY(m_model->GetVR8ConnectStatus());
    QCOMPARE(m_model->GetConnectSetting().SerialNumber, QStringLiteral("V8000001"));
}

void TestVR8Controller::connectSettingValidity_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("addressKind");
    QTest::addColumn<QString>("usb");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // Only the field picked by the two kinds decides: the USB device for kind 0, the IP address
    // for kind 1 with address kind 1, the name for kind 1 with address kind 0.
    QTest::newRow("usb set") << 0 << 0 << "vr8" << "" << "" << true;
    // The address and the name are filled in on purpose, to show that they do not make up for a
    // missing USB device.
    QTest::newRow("usb empty") << 0 << 1 << "" << "1.2.3.4" << "x" << false;
    QTest::newRow("ip set") << 1 << 1 << "" << "1.2.3.4" << "" << true;
    QTest::newRow("by name, name empty") << 1 << 0 << "vr8" << "1.2.3.4" << "" << false;
    // An address kind other than 0 and 1 is accepted even with all fields empty.
    QTest::newRow("other address kind") << 1 << 5 << "" << "" << "" << true;
}

void TestVR8Controller::connectSettingValidity()
{
    QFETCH(int, kind);
    QFETCH(int, addressKind);
    QFETCH(QString, usb);
    QFETCH(QString, ip);
    QFETCH(QString, name);
    QFETCH(bool, valid);
    tConnectSetting s;
    s.ConnectKind = kind;
    s.AddressKind = addressKind;
    s.UsbDevice = usb;
    s.IPAddress = ip;
    s.NetworkName = name;
    m_model->SetConnectSetting(s);
    // Starts with the opposite of the expected answer, so a call that leaves the flag untouched
    // fails.
    bool isValid = !valid;
    m_model->GetConnectSetting(&isValid);
    QCOMPARE(isValid, valid);
}

void TestVR8Controller::statusTexts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    // An empty text is not the same as a null one here: statuses 0 and 1 are known and show
    // nothing, while 13 below is unknown and gives a null string.
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "";
    QTest::newRow("2") << 2 << "Waiting. please insert chart.";
    QTest::newRow("3") << 3 << "Feeding paper...";
    QTest::newRow("4") << 4 << "A fatal error has occurred.";
    QTest::newRow("5") << 5 << "Pre-scanning...";
    QTest::newRow("6") << 6 << "Pre-scanning completed.";
    QTest::newRow("7") << 7 << "Now measuring...";
    QTest::newRow("8") << 8 << "Waiting. please insert chart.";
    QTest::newRow("9") << 9 << "Waiting. please insert chart.";
    QTest::newRow("10") << 10 << "Cover is opened.";
    QTest::newRow("11") << 11 << "Paper is jammed.";
    QTest::newRow("12") << 12 << "Another PC is connecting.";
    QTest::newRow("13") << 13 << QString();
}

void TestVR8Controller::statusTexts()
{
    QFETCH(int, status);
    QFETCH(QString, text);
    const QString shown = CModel::GetUpdateVR8StatusMessage(CModel::VR8_STATUS(status));
    QCOMPARE(shown, text);
    // QCOMPARE treats null and empty strings as equal, so the difference needs this check of its
    // own. Known statuses end at 12.
    QCOMPARE(shown.isNull(), status > 12);
}

// Disconnecting without a connection succeeds and reports no status. With one, status 0 is
// reported and the serial number is forgotten, so GetSerial returns an empty string.
void TestVR8Controller::disconnectReportsStatus()
{
    QCOMPARE(m_model->DisconnectVR8(), 0); // not connected: nothing to do
    QVERIFY(m_statuses.isEmpty());
    QVERIFY(ConnectSimulator(m_model));
    QCOMPARE(m_model->DisconnectVR8(), 0);
    QCOMPARE(m_statuses.last(), 0);
    QVERIFY(!m_model->GetVR8ConnectStatus());
    QCOMPARE(m_model->GetSerial(CModel::SDK_KIND_VR8), QString());
}

void TestVR8Controller::laterModelOutlivesAnEarlierOne()
{
    // A second model made while the first still lives takes over the instrument; destroying the first
    // afterwards must not cut the second one off from its own instrument's reports.
    CModel* earlier = new CModel(nullptr, nullptr);
    CModel* later = new CModel(nullptr, nullptr);
    // This model does not go through StartModel, so its environment name is set by hand before it
    // connects.
    later->GetSetting().Environment = QStringLiteral("Data");
    QList<int> errors;
    QList<int> statuses;
    WatchErrorsAndStatuses(later, errors, statuses);
    // The earlier model has to go before the later one connects; the checks below then show that
    // the reports still reach the later one.
    delete earlier;
    QVERIFY(ConnectSimulator(later));
    QCOMPARE(later->DisconnectVR8(), 0);
    // Also guards the next line, as last() must not be called on an empty list.
    QVERIFY(!statuses.isEmpty());
    QCOMPARE(statuses.last(), int(CModel::VR8_STATUS_DISCONNECTED));
    // Deleted by hand while the two local lists, which its handlers write to, still exist.
    delete later;
}

void TestVR8Controller::instrumentRecordsStartCleared_data()
{
    // The instrument writes only what it knows (and nothing when it refuses):
    // whatever the caller's record held before must not come back.
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("refusal");   // 0: the instrument answers
    // Each record is tried both ways, because a refused call writes nothing and an answered one
    // may leave members untouched.
    QTest::newRow("status, answered") << "status" << 0;
    QTest::newRow("status, refused") << "status" << int(VR8_ERR_NOT_CONNECTED);
    QTest::newRow("system info, answered") << "system info" << 0;
    QTest::newRow("system info, refused") << "system info" << int(VR8_ERR_NOT_CONNECTED);
}

// Fills the caller's record with a pattern, asks the model for it and checks that no part of the
// pattern is left where the instrument wrote nothing.
void TestVR8Controller::instrumentRecordsStartCleared()
{
    QFETCH(QString, record);
    QFETCH(int, refusal);
    QVERIFY(ConnectSimulator(m_model));
    const bool status = record == QLatin1String("status");
    if (refusal != 0) {
        QCOMPARE(VR8Sim_FailCall(status ? "VR8_GetStatus" : "VR8_GetSystemInfo", refusal, 1), 0);
    }
    if (status) {
        tVR8_Status out;
        // A 32-bit member that nobody clears would read 0xABABABAB, which no comparison below
        // accepts.
        std::memset(&out, 0xAB, sizeof out);
        QCOMPARE(m_model->GetVR8Status(&out), FuncRetCode(refusal));
        QCOMPARE(out.Reserved, 0u);
        QCOMPARE(out.PeriodicCalibration, 0u);
        QCOMPARE(out.LastError, 0u);
        // These members are compared only after a refusal, since an answering instrument may put
        // values of its own into them.
        if (refusal != 0) {
            QCOMPARE(out.State, 0u);
            QCOMPARE(out.FeederSheets, 0u);
        }
    } else {
        tVR8_SystemInfo out;
        std::memset(&out, 0xAB, sizeof out);
        QCOMPARE(m_model->GetSystemInfo(&out), FuncRetCode(refusal));
        QVERIFY(std::all_of(std::begin(out.Reserved), std::end(out.Reserved), [](uint32_t word) { return word == 0; }));
        // The serial fills its 8 bytes without a terminator, so the length is given explicitly.
        // After a refusal all eight have to be zero.
        const QByteArray serial(out.SerialNumber, sizeof out.SerialNumber);
        QCOMPARE(serial, refusal != 0 ? QByteArray(8, '\0') : QByteArray("V8000001"));
    }
}

// ---------------------------------------------------------------------------
// Sheets

void TestVR8Controller::sheetFromFeedToMeasuredPatches()
{
    QVERIFY(ConnectSimulator(m_model));
    // Copies the current setting, changes it and writes it back whole, so the other values keep
    // what StartModel gave them.
    tSetting setting = m_model->GetSetting();
    // With no chart selected the setting's diameter is used: it shows up as area code 3 and as the
    // recognised chart's MeasurementDiameter.
    setting.Diameter = 3;
    // Only the recognised chart follows this value. The measured entries checked below keep colour
    // space 1.
    setting.ColorSystem = 2;
    m_model->SetSetting(setting);
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 3 } });
    Feed(sheetPlan);
    Drain();

    // value(0) yields 0 for an empty list where at(0) would not be allowed, so the failure text
    // can be built in either case.
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    // waiting (the instrument ready after connecting), feeding, pre-scanning, pre-scanned, measuring,
    // waiting (the sheet done), waiting (the instrument idle again).
    QCOMPARE(m_statuses, QList<int>({ 2, 3, 5, 6, 7, 2, 2 }));
    // Without a designation chart the instrument is left to find the layout itself.
    QCOMPARE(VR8Sim_LastRecognitionMode(), int(VR8_RECOG_AUTO));
    QCOMPARE(VR8Sim_LastAreaCode(), 3u);
    QCOMPARE(m_patchesShown, 6);
    QVERIFY(Controller()->GetStopMeasurement());

    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    QCOMPARE(measure->SheetCount, 1u);
    QCOMPARE(measure->SerialNumber, QStringLiteral("V8000001"));
    const tMeasurementData& sheet = measure->Sheets[0];
    QCOMPARE(sheet.PatchCount, 6);
    QCOMPARE(sheet.MeasuredCount, 6);
    const std::vector<float> blocks = Blocks(6);
    // Entries are stored row by row with three columns: entry 4 is row 1, column 1. The spectral
    // block at the same index has to be the one that was fed, so a mix-up of patches cannot pass.
    for (int p = 0; p < 6; ++p) {
        const auto& entry = sheet.MeasureData[p];
        QCOMPARE(entry.Area, 0);
        QCOMPARE(entry.Row, p / 3);
        QCOMPARE(entry.Column, p % 3);
        QVERIFY(std::equal(entry.PreRadFactor.Value, entry.PreRadFactor.Value + VR8_BLOCK_VALUES,
                           &blocks[std::size_t(p) * VR8_BLOCK_VALUES]));
        // A grey: equal RGB channels, lighter with every patch.
        QCOMPARE(entry.ColorSpace, 1);
        // Channels 0 and 2 may differ slightly through the colour conversion, hence the tolerance
        // of 2 instead of equality.
        QVERIFY(qAbs(entry.ColorValue[0] - entry.ColorValue[2]) < 2.0f);
        if (p > 0) {
            QVERIFY(entry.ColorValue[0] > sheet.MeasureData[p - 1].ColorValue[0]);
        }
    }
    // The recognised chart carries the display colours in the chart's colour space.
    const tChartDefinitionDataSheets* chart = m_model->GetDataBuffer()->GetChart();
    QCOMPARE(chart->Sheets[0].PatchColors[0].ColorSpace, 2);
    QCOMPARE(chart->MeasurementDiameter, 3);
}

void TestVR8Controller::stopAtEveryStage_data()
{
    // The number 100 is not a VR-8 status, so the status handler cannot match it and only the
    // patch handler stops the sheet.
    QTest::addColumn<int>("stage"); // stop when the model reports this VR-8 status; 100 = after 2 patches
    QTest::newRow("feeding") << 3;
    QTest::newRow("pre-scanning") << 5;
    QTest::newRow("pre-scanned") << 6;
    QTest::newRow("measuring") << 7;
    QTest::newRow("during patches") << 100;
}

// Stops a sheet from within the model's own signals, once at each stage, with a second sheet
// waiting in the feeder. Whatever the stage, the end is the same: no message, waiting again, and
// an empty feeder.
void TestVR8Controller::stopAtEveryStage()
{
    QFETCH(int, stage);
    QVERIFY(ConnectSimulator(m_model));
    bool stopped = false;
    // The flag is set before the call, so that a status reported while StopMeasurement is still
    // running does not stop the sheet a second time.
    auto stop = [&] {
        if (!stopped) {
            stopped = true;
            Controller()->StopMeasurement(false);
        }
    };
    QObject::connect(m_model, QOverload<int>::of(&CModel::UpdateVR8Status), m_model, [&](int status) {
        if (status == stage) {
            stop();
        }
    });
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, m_model, [&] {
        // The count already includes this patch, because the counting handler from init was
        // connected first.
        if (stage == 100 && m_patchesShown == 2) {
            stop();
        }
    });
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 3 } });
    Feed(sheetPlan);
    Feed(sheetPlan); // stopping with nextFeed false gives this one back
    Drain();

    QVERIFY(stopped);
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_statuses.last(), 2);
    // The last event the controller kept has to be the instrument's stop report. The member is
    // static, so it is read through the class.
    QCOMPARE(CVR8SDKController::m_sdkEvent.load(), int(VR8_SDK_MEASUREMENT_STOPPED));
    QVERIFY(Controller()->GetStopMeasurement());
    QVERIFY(m_patchesShown < 6);
    // Stopping at the second patch lets no third one through; at the earlier stages no patch is
    // shown.
    QCOMPARE(m_patchesShown, stage == 100 ? 2 : 0);
    QCOMPARE(VR8Sim_FeederCount(), 0u);
    // Measuring is not started when the sheet is stopped at 3, 5 or 6. At 7 the call has already
    // been made by the time the status is reported, so that row and the patch row expect one.
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), stage >= 7 ? 1u : 0u);
}

void TestVR8Controller::errorEvents_data()
{
    QTest::addColumn<unsigned>("event");
    QTest::addColumn<int>("message"); // -1: none shown
    QTest::addColumn<int>("status");
    // Events that only change what the instrument can do show up as a status, without a message.
    QTest::newRow("another client") << 0u << -1 << 12;
    QTest::newRow("cover") << 101u << -1 << 10;
    QTest::newRow("jam") << 102u << -1 << 11;
    QTest::newRow("time-out") << 103u << -1 << 1;
    // From here on each event brings a message, and the status goes back to waiting.
    QTest::newRow("pre-scan") << 201u << 23 << 2;
    QTest::newRow("measurement") << 202u << 24 << 2;
    QTest::newRow("sensor") << 203u << 25 << 2;
    QTest::newRow("calculation") << 204u << 34 << 2;
    QTest::newRow("too long") << 205u << 35 << 2;
    QTest::newRow("memory") << 206u << 54 << 2;
    QTest::newRow("fatal") << 301u << 20 << 2;
    // A number between the known ones falls back to a general message instead of being dropped.
    QTest::newRow("unknown") << 150u << 61 << 2;
}

// Raises the event from the handler of the measuring status, so it arrives in the middle of a
// sheet. The whole error list is compared, so a message shown twice fails as well.
void TestVR8Controller::errorEvents()
{
    QFETCH(unsigned, event);
    QFETCH(int, message);
    QFETCH(int, status);
    QVERIFY(ConnectSimulator(m_model));
    // The error arrives while the sheet is being measured.
    bool raised = false;
    QObject::connect(m_model, QOverload<int>::of(&CModel::UpdateVR8Status), m_model, [&](int s) {
        // The flag limits this to a single event, even if the measuring status is reported again.
        if (s == CModel::VR8_STATUS_MEASURING && !raised) {
            raised = true;
            VR8Sim_RaiseEvent(event, 0, 0, 0);
        }
    });
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 2 } });
    Feed(sheetPlan);
    Drain();
    QVERIFY(raised);
    QCOMPARE(m_errors, message < 0 ? QList<int>() : QList<int>({ message }));
    QCOMPARE(m_statuses.last(), status);
    QVERIFY(Controller()->GetStopMeasurement());
    if (message >= 0) {
        // The number has to lead to a text in the message table, otherwise the window would have
        // nothing to show.
        QVERIFY(!GetErrorData(message).message.isEmpty());
    }
}

void TestVR8Controller::errorDuringSheetIsShownAfterStop()
{
    // A failure reported while a sheet runs stops it; its message waits for
    // the instrument's stop report and is shown once.
    QVERIFY(ConnectSimulator(m_model));
    bool reported = false;
    QObject::connect(m_model, QOverload<int>::of(&CModel::UpdateVR8Status), m_model, [&](int s) {
        if (s == CModel::VR8_STATUS_MEASURING && !reported) {
            // Set before CheckError, which may itself lead to further status reports.
            reported = true;
            m_model->CheckError(20031, 23, false);
            // The first error is held back at this point. A failure here leaves only the handler,
            // but still marks the test as failed.
            QVERIFY(m_errors.isEmpty());
            // A second failure during the same stop neither replaces the first nor adds to it; at
            // the end the list holds 23 alone.
            m_model->CheckError(20032, 24, false);
        }
    });
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 1, 3 } });
    Feed(sheetPlan);
    Drain();
    QVERIFY(reported);
    QCOMPARE(m_errors, QList<int>({ 23 }));
    QCOMPARE(m_statuses.last(), 2);
}

void TestVR8Controller::preMeasurementError_data()
{
    QTest::addColumn<unsigned>("error");
    // Each of the numbers 1 to 11 must have a row of its own with a text in the pre-measurement
    // table.
    for (unsigned e = 1; e <= 11; ++e) {
        QTest::newRow(qPrintable(QString::number(e))) << e;
    }
}

// Message 23 is the same for all of these errors, so the controller has to keep the particular
// number for the window to look up. The sheet is not measured.
void TestVR8Controller::preMeasurementError()
{
    QFETCH(unsigned, error);
    QVERIFY(ConnectSimulator(m_model));
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 2 } });
    sheetPlan.preError = error;
    Feed(sheetPlan);
    Drain();
    // Reported as a failed pre-scan once the instrument has stopped; the
    // window shows the pre-measurement table's row in its place.
    QCOMPARE(m_errors, QList<int>({ 23 }));
    QCOMPARE(int(Controller()->GetPreMeasurementError()), int(error));
    const tErrorPreMeasure row = GetPreMeasurementError(int(error));
    QCOMPARE(row.code, int(error));
    QVERIFY(!row.message.isEmpty());
    QCOMPARE(m_statuses.last(), 2);
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), 0u);
    QCOMPARE(m_patchesShown, 0);
}

void TestVR8Controller::autoFeedAfterError_data()
{
    QTest::addColumn<int>("errorChart"); // 0 pause, 1 continue
    QTest::addColumn<int>("event");
    QTest::addColumn<QList<int>>("errors");
    QTest::addColumn<int>("nextSheetPatches");
    // When continuing, the measurement failure passes silently, and the three patches counted
    // afterwards belong to the next sheet.
    QTest::newRow("continue, measurement failure") << 1 << 202 << QList<int>() << 3;
    QTest::newRow("continue, sensor (shown during auto-feed)") << 1 << 203 << QList<int>({ 25 }) << 3;
    // When pausing, the message is shown and the next sheet is given back unmeasured, hence no
    // further patches.
    QTest::newRow("pause") << 0 << 202 << QList<int>({ 24 }) << 0;
}

// Breaks off the first of two sheets after its second patch and checks whether the second sheet is
// still measured.
void TestVR8Controller::autoFeedAfterError()
{
    QFETCH(int, errorChart);
    QFETCH(int, event);
    QFETCH(QList<int>, errors);
    QFETCH(int, nextSheetPatches);
    QVERIFY(ConnectSimulator(m_model));
    tSetting setting = m_model->GetSetting();
    setting.ErrorChart = errorChart;
    m_model->SetSetting(setting);
    // The instrument's own choice follows the setting.
    VR8Sim_SetContinueAfterError(errorChart);
    bool raised = false;
    int shownBeforeError = 0;
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, m_model, [&] {
        if (!raised && m_patchesShown == 2) {
            raised = true;
            shownBeforeError = m_patchesShown;
            VR8Sim_RaiseEvent(unsigned(event), 0, 0, 0);
        }
    });
    ScriptedSheet first;
    first.layout = Layout({ { 2, 3 } });
    Feed(first);
    ScriptedSheet second;
    // Three patches instead of six. Had the first sheet gone on after the error, four more would
    // have been counted, so the difference tells which sheet was measured.
    second.layout = Layout({ { 1, 3 } });
    Feed(second);
    Drain();
    QVERIFY(raised);
    QCOMPARE(m_errors, errors);
    QCOMPARE(m_patchesShown - shownBeforeError, nextSheetPatches);
    QCOMPARE(m_statuses.last(), 2);
    // The feeder is empty either way: the second sheet was either measured or given back.
    QCOMPARE(VR8Sim_FeederCount(), 0u);
}

// Chart and sheet agree in layout, so only the job number can be the reason for the refusal. It is
// refused before recognition starts.
void TestVR8Controller::unknownJobIsNoMatch()
{
    QVERIFY(ConnectSimulator(m_model));
    PutChart(*m_model, { { 2, 2 } }, VR8_RECOG_DEFINITION);
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 2 } });
    sheetPlan.jobId = 77; // a job the program never registered
    Feed(sheetPlan);
    Drain();
    QCOMPARE(m_errors, QList<int>({ 24 }));
    QCOMPARE(VR8Sim_CallCount("VR8_StartPatchRecognition"), 0u);
    QCOMPARE(m_patchesShown, 0);
}

// A sheet whose barcode payload begins with FAIL is passed over before recognition and without a
// message. Only the next sheet is recognised, and the two patches shown are its own.
void TestVR8Controller::failPayloadGoesOnWithNextSheet()
{
    QVERIFY(ConnectSimulator(m_model));
    ScriptedSheet failed;
    failed.layout = Layout({ { 2, 2 } });
    failed.barcode = true;
    failed.barcodeResult = VR8_BARCODE_NONE;
    // Copies the four letters without a terminator; the rest of the payload is zero from its
    // initialiser.
    std::memcpy(&failed.payload, "FAIL", 4);
    Feed(failed);
    ScriptedSheet next;
    next.layout = Layout({ { 1, 2 } });
    Feed(next);
    Drain();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(VR8Sim_CallCount("VR8_StartPatchRecognition"), 1u);
    QCOMPARE(m_patchesShown, 2);
    QCOMPARE(m_statuses.last(), 2);
}

// ---------------------------------------------------------------------------
// Recognition

void TestVR8Controller::recognitionModes_data()
{
    QTest::addColumn<int>("appStatus");
    QTest::addColumn<int>("chartMode"); // -1: no chart selected (recognition)
    QTest::addColumn<int>("sdkMode");
    QTest::newRow("recognition") << 0 << -1 << 0;
    // In the main window the chart's mode reaches the instrument unchanged.
    for (int mode = 0; mode <= 4; ++mode) {
        QTest::newRow(qPrintable(QStringLiteral("main, mode %1").arg(mode))) << 0 << mode << mode;
    }
    // In the density window modes are replaced: 1 and 2 both become 1, 3 and 4 both become 3.
    QTest::newRow("density, Definition") << 7 << 1 << 1;
    QTest::newRow("density, Coordinate") << 7 << 2 << 1;
    QTest::newRow("density, Matrix") << 7 << 3 << 3;
    QTest::newRow("density, Combine") << 7 << 4 << 3;
}

void TestVR8Controller::recognitionModes()
{
    QFETCH(int, appStatus);
    QFETCH(int, chartMode);
    QFETCH(int, sdkMode);
    QVERIFY(ConnectSimulator(m_model));
    // The application status has to be set before the sheet is fed, since it takes part in
    // choosing the recognition mode.
    m_model->UpdateAppStatus(CModel::APP_STATUS(appStatus));
    if (chartMode >= 0) {
        PutChart(*m_model, { { 3, 4 } }, chartMode);
    }
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 3, 4 } });
    Feed(sheetPlan);
    Drain();
    QCOMPARE(VR8Sim_LastRecognitionMode(), sdkMode);
    // The method is 1 when a chart is selected and 0 for plain recognition, whichever mode is sent
    // to the instrument.
    QCOMPARE(int(Controller()->GetMeasureMethod()), chartMode >= 0 ? 1 : 0);
    if (appStatus == 0) {
        QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
        QCOMPARE(m_patchesShown, 12);
        // A chart brings its own diameter, 2 from PutChart; without one the setting's diameter
        // applies.
        QCOMPARE(VR8Sim_LastAreaCode(), chartMode >= 0 ? 2u : unsigned(m_model->GetSetting().Diameter));
    }
}

void TestVR8Controller::reliability_data()
{
    QTest::addColumn<QList<unsigned>>("answers"); // reliability of the 1st, 2nd recognition
    QTest::addColumn<bool>("noColourWarning");
    QTest::addColumn<int>("recognitions");
    QTest::addColumn<bool>("measured");
    QTest::addColumn<int>("colourWarnings");
    QTest::addColumn<QList<int>>("errors");
    QTest::newRow("reliable") << QList<unsigned>({ 0 }) << false << 1 << true << 0 << QList<int>();
    // A colour mismatch is not an error: the layout was found, but the user is asked before
    // measuring.
    QTest::newRow("colour mismatch") << QList<unsigned>({ 16384 }) << false << 1 << false << 1 << QList<int>();
    QTest::newRow("colour mismatch, no warning") << QList<unsigned>({ 16384 }) << true << 1 << true << 0
                                                 << QList<int>();
    // A low value gets one more try. If the second is low too, the sheet is given up with message
    // 24 and there is no third.
    QTest::newRow("low, then reliable") << QList<unsigned>({ 5, 0 }) << false << 2 << true << 0 << QList<int>();
    QTest::newRow("low twice") << QList<unsigned>({ 5, 5 }) << false << 2 << false << 0 << QList<int>({ 24 });
    // The second recognition is judged like a first one, so it can still end in the colour
    // question.
    QTest::newRow("low, then colours") << QList<unsigned>({ 5, 16384 }) << false << 2 << false << 1 << QList<int>();
}

// Scripts the answers of successive recognitions and counts how often the instrument was asked,
// whether measuring started and what the user got to see.
void TestVR8Controller::reliability()
{
    QFETCH(QList<unsigned>, answers);
    QFETCH(bool, noColourWarning);
    QFETCH(int, recognitions);
    QFETCH(bool, measured);
    QFETCH(int, colourWarnings);
    QFETCH(QList<int>, errors);
    QVERIFY(ConnectSimulator(m_model));
    tSetting setting = m_model->GetSetting();
    setting.NoChartDefColorWarning = noColourWarning;
    m_model->SetSetting(setting);
    PutChart(*m_model, { { 2, 3 } }, VR8_RECOG_DEFINITION);
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 3 } });
    sheetPlan.reliability = std::vector<unsigned>(answers.begin(), answers.end());
    Feed(sheetPlan);
    Drain();
    QCOMPARE(int(VR8Sim_CallCount("VR8_StartPatchRecognition")), recognitions);
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), measured ? 1u : 0u);
    QCOMPARE(m_patchesShown, measured ? 6 : 0);
    QCOMPARE(m_colourWarnings, colourWarnings);
    QCOMPARE(m_errors, errors);
    // The sheet stays in the instrument after the warning. DesignationChartColorSequence stands
    // for the user's agreement and measures it with the chart's diameter, without recognising it
    // again.
    if (colourWarnings) {
        // Measuring waits for the user's answer, then goes on.
        QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_PRESCANNED));
        QCOMPARE(Controller()->DesignationChartColorSequence(), 0);
        Drain();
        QCOMPARE(m_patchesShown, 6);
        QCOMPARE(VR8Sim_LastAreaCode(), 2u);
    }
}

// Every area comes back with rows and columns exchanged, which counts as a sheet fed turned by a
// quarter. It is measured without a question, and all 15 + 12 = 27 patches are stored.
void TestVR8Controller::rotatedSheetIsMeasured()
{
    QVERIFY(ConnectSimulator(m_model));
    PutChart(*m_model, { { 3, 5 }, { 2, 6 } }, VR8_RECOG_DEFINITION);
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 5, 3 }, { 6, 2 } });
    Feed(sheetPlan);
    Drain();
    QVERIFY(m_matching.isEmpty());
    QVERIFY(m_model->GetChartRotated());
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_patchesShown, 27);
    // Every patch is stored at its place in the chart: the second area's
    // patch (row 1, column 5) of the definition was the instrument's (5, 1).
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    QCOMPARE(measure->Sheets[0].MeasuredCount, 27);
    // Looks for sheet 0, area 1, row 1, column 5. That place exists only in the chart's own 2 x 6
    // layout, not in the instrument's 6 x 2, so finding it shows that the positions were turned
    // back.
    const int at = m_model->GetDataBuffer()->FindMeasureEntry(0, 1, 1, 5);
    QVERIFY(at >= 0);
    QVERIFY(IsPatchMeasured(measure->Sheets[0].MeasureData[at].PreRadFactor.Value));
}

void TestVR8Controller::layoutMismatchAsks()
{
    QVERIFY(ConnectSimulator(m_model));
    PutChart(*m_model, { { 3, 5 }, { 2, 6 } }, VR8_RECOG_DEFINITION);
    ScriptedSheet sheetPlan;
    // Only the second area is exchanged. A turned sheet would have both exchanged, so this cannot
    // be explained by rotation, although the 27 patches still add up.
    sheetPlan.layout = Layout({ { 3, 5 }, { 6, 2 } });
    Feed(sheetPlan);
    Drain();
    QCOMPARE(m_matching, QList<int>({ CCheckChartCoordinate::MATCH_AREA_LAYOUT }));
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_PRESCANNED));
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), 0u);
    // The user measures anyway.
    QCOMPARE(Controller()->StartMeasurement2(2, false), 0);
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_MEASURING));
    QCOMPARE(VR8Sim_LastAreaCode(), 2u);
    Drain();
    QVERIFY(m_patchesShown > 0);
}

void TestVR8Controller::inconsistentLayout_data()
{
    QTest::addColumn<int>("fault");
    // Each row breaks one rule and keeps the others intact, so that the check in question is the
    // one that has to catch it.
    QTest::newRow("area patches differ from rows x columns") << 0;
    QTest::newRow("sum differs from the patch count") << 1;
    QTest::newRow("a row short that is not the last") << 2;
}

void TestVR8Controller::inconsistentLayout()
{
    QFETCH(int, fault);
    QVERIFY(ConnectSimulator(m_model));
    // The instrument hands back a coordinate that does not add up.
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 2 }, { 1, 3 } });
    if (fault == 0) {
        // The second area has 1 x 3 places but claims 4 patches. The total is raised to 4 + 4 = 8
        // so that the sum still agrees.
        sheetPlan.layout.AreaLayout[1].PatchCount = 4;
        sheetPlan.layout.PatchCount = 8;
    } else if (fault == 1) {
        // The areas are consistent and hold 4 + 3 = 7 patches; only the total is wrong.
        sheetPlan.layout.PatchCount = 9;
    } else {
        // Two patches in a 2 x 2 area fill the first row and leave the last one empty. A last row
        // may be short but must hold at least one patch; the total 2 + 3 = 5 is correct.
        sheetPlan.layout.AreaLayout[0].PatchCount = 2; // the second of two rows empty
        sheetPlan.layout.PatchCount = 5;
    }
    Feed(sheetPlan);
    Drain();
    QCOMPARE(m_errors, QList<int>({ 26 }));
    QCOMPARE(m_patchesShown, 0);
    // The layout is refused before any measuring point is asked for.
    QCOMPARE(VR8Sim_CallCount("VR8_GetMeasurePoint"), 0u);
    QCOMPARE(m_statuses.last(), 2);
}

void TestVR8Controller::lastRowPartlyFilled_data()
{
    QTest::addColumn<int>("firstAreaPatches");  // of 2 x 3
    QTest::addColumn<int>("secondAreaPatches"); // of 3 x 4
    QTest::newRow("both full") << 6 << 12;
    // The allowed counts run from one patch in the last row up to a full one: 4 to 6 for the 2 x 3
    // area, 9 to 12 for the 3 x 4 area.
    QTest::newRow("first area's last row holds 2 of 3") << 5 << 12;
    QTest::newRow("second area's last row holds 1 of 4") << 6 << 9;
    QTest::newRow("both short") << 4 << 10;
}

void TestVR8Controller::lastRowPartlyFilled()
{
    // A chart's area fills its rows from the top and its last row may be short; such a recognised
    // coordinate is measured, every patch of it.
    QFETCH(int, firstAreaPatches);
    QFETCH(int, secondAreaPatches);
    QVERIFY(ConnectSimulator(m_model));
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 3 }, { 3, 4 } });
    // Layout made both areas full, so both counts and the total are replaced together; a total
    // left at 18 would be refused as inconsistent.
    sheetPlan.layout.AreaLayout[0].PatchCount = firstAreaPatches;
    sheetPlan.layout.AreaLayout[1].PatchCount = secondAreaPatches;
    sheetPlan.layout.PatchCount = firstAreaPatches + secondAreaPatches;
    Feed(sheetPlan);
    Drain();
    QVERIFY2(m_errors.isEmpty(), qPrintable(QString::number(m_errors.value(0))));
    QCOMPARE(m_patchesShown, firstAreaPatches + secondAreaPatches);
    tMeasurementDataSheets* measure = nullptr;
    m_model->GetSelectMeasurementData(&measure);
    // Stops the test before Sheets[0] is read when no measurement was stored.
    QVERIFY(measure && measure->SheetCount == 1);
    const tMeasurementData& sheet = measure->Sheets[0];
    QCOMPARE(sheet.MeasuredCount, firstAreaPatches + secondAreaPatches);
    // Area by area, row by row: the last patch of each area sits in its short last row.
    const int lastOfFirst = firstAreaPatches - 1;
    QCOMPARE(sheet.MeasureData[lastOfFirst].Area, 0);
    // With 5 patches the last index is 4, which is row 1, column 1 of three columns.
    QCOMPARE(sheet.MeasureData[lastOfFirst].Row, lastOfFirst / 3);
    QCOMPARE(sheet.MeasureData[lastOfFirst].Column, lastOfFirst % 3);
    const int lastOfSecond = secondAreaPatches - 1;
    QCOMPARE(sheet.MeasureData[sheet.PatchCount - 1].Area, 1);
    // The second area's patches follow directly on the first's. With 6 and 9 patches the last
    // entry is 14, which is patch 8 of its area: row 2, column 0.
    QCOMPARE(sheet.MeasureData[sheet.PatchCount - 1].Row, lastOfSecond / 4);
    QCOMPARE(sheet.MeasureData[sheet.PatchCount - 1].Column, lastOfSecond % 4);
}

// A sheet without any area ends after the pre-scan: nothing is measured, and restarting is
// disabled exactly once.
void TestVR8Controller::noPatchesDisablesRestart()
{
    QVERIFY(ConnectSimulator(m_model));
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({});
    Feed(sheetPlan);
    Drain();
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), 0u);
    QCOMPARE(m_restart, QList<int>({ false }));
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_PRESCANNED));
}

void TestVR8Controller::editedRecognitionIsRecognisedAgain()
{
    // The user confirms recognition results before measuring; after editing
    // the recognised chart it is recognised again from its coordinate and
    // measured with the recognition aperture.
    QVERIFY(ConnectSimulator(m_model));
    tSetting setting = m_model->GetSetting();
    // With this setting a recognised sheet waits for the user instead of being measured at once,
    // which leaves time to edit the chart.
    setting.ConfirmChart = true;
    setting.Diameter = 4;
    m_model->SetSetting(setting);
    QList<int> canvases;
    QObject::connect(m_model, QOverload<int>::of(&CModel::SetMainWindowChartCanvas), m_model,
                     [&](int page) { canvases << page; });
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 2 } });
    Feed(sheetPlan);
    Drain();
    // The measured page is shown once, and the controller holds the sheet until
    // RecognitionModifySequence is called.
    QCOMPARE(canvases, QList<int>({ int(CModel::CHART_CANVAS_MEASURED) }));
    QCOMPARE(VR8Sim_CallCount("VR8_StartMeasurement2"), 0u);
    QCOMPARE(m_statuses.last(), int(CModel::VR8_STATUS_PRESCANNED));
    // The edited sheet is measured against a stored chart, which takes the
    // sheet as edited.
    CDocumentData* store = m_model->GetDocumentData();
    QCOMPARE(store->CreateDesignationChart(*m_model->GetDataBuffer()->GetChart(), false), 0);
    const int chartID = store->GetDesignationChart().last().FileID;
    // The chart has to be stored and selected before the sequence starts, because the measurement
    // is saved under the selected chart's file ID.
    QCOMPARE(m_model->SetSelectFileID(DataTypeDesignationChart, chartID, 0), 0);

    QCOMPARE(Controller()->RecognitionModifySequence(CVR8SDKController::MEASURE_METHOD_DESIGNATION), 0);
    // The layout is now known, so the instrument is given the coordinate rather than asked to find
    // it again.
    QCOMPARE(VR8Sim_LastRecognitionMode(), int(VR8_RECOG_COORDINATE));
    QVERIFY(Controller()->GetMeasureMethodChange());
    Drain();
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(VR8Sim_LastAreaCode(), 4u);
    QCOMPARE(m_patchesShown, 4);
    // One measurement is stored and it points to the edited chart, not to a recognition without a
    // chart.
    QCOMPARE(store->GetDesignationMeasure().size(), 1);
    QCOMPARE(store->GetDesignationMeasure().first().ChartFileID, chartID);
}

void TestVR8Controller::layoutCheck_data()
{
    QTest::addColumn<QList<int>>("defined");    // rows, columns pairs
    QTest::addColumn<QList<int>>("recognised");
    QTest::addColumn<int>("result");
    QTest::newRow("same") << QList<int>({ 3, 5, 2, 6 }) << QList<int>({ 3, 5, 2, 6 }) << 0;
    QTest::newRow("one area exchanged") << QList<int>({ 3, 5, 2, 6 }) << QList<int>({ 3, 5, 6, 2 }) << 2;
    QTest::newRow("all exchanged") << QList<int>({ 3, 5, 2, 6 }) << QList<int>({ 5, 3, 6, 2 }) << 1;
    // 3 x 9 also makes 27 patches, the same as 3 x 5 and 2 x 6 together, so only the number of
    // areas can decide this row.
    QTest::newRow("area count") << QList<int>({ 3, 5, 2, 6 }) << QList<int>({ 3, 9 }) << 3;
    // 25 patches instead of 27, with the number of areas unchanged.
    QTest::newRow("patch count") << QList<int>({ 3, 5, 2, 6 }) << QList<int>({ 3, 5, 2, 5 }) << 4;
    // A square area looks the same when exchanged, so equal layouts have to be reported as the
    // same before exchanging is considered.
    QTest::newRow("square exchanged is same") << QList<int>({ 4, 4 }) << QList<int>({ 4, 4 }) << 0;
}

void TestVR8Controller::layoutCheck()
{
    QFETCH(QList<int>, defined);
    QFETCH(QList<int>, recognised);
    QFETCH(int, result);
    // Reads two numbers at a time; a number left without a partner at the end is ignored.
    auto pairs = [](const QList<int>& v) {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i + 1 < v.size(); i += 2) {
            out.emplace_back(v[i], v[i + 1]);
        }
        return out;
    };
    // The chart's buffer serves only as the source of the defined sheet; nothing is connected or
    // fed here.
    PutChart(*m_model, pairs(defined), 1);
    const tVR8_ChartCoordinate found = Layout(pairs(recognised));
    const CCheckChartCoordinate check(found, &m_model->GetDataBuffer()->GetChart()->Sheets[0]);
    QCOMPARE(int(check.GetChartCheckResult()), result);
}

void TestVR8Controller::eventsOnAnotherThread()
{
    // The instrument is connected from a thread of its own, so its events
    // and everything the controller reports come from there; the windows'
    // side receives the model's signals queued, in order, with the records
    // they point to intact.
    QThread worker;
    worker.start();
    // This object does nothing but live in the worker thread, so that calls invoked on it are run
    // there.
    QObject onWorker;
    onWorker.moveToThread(&worker);
    bool connected = false;
    // Blocks until the worker has finished, so the local flag is written before it is read.
    // Invoked from the worker itself, this kind of call would deadlock.
    QMetaObject::invokeMethod(&onWorker, [&] { connected = ConnectSimulator(m_model); }, Qt::BlockingQueuedConnection);
    QVERIFY(connected);

    QObject receiver; // the windows' side; its connections end with it
    QList<QThread*> statusThreads;
    QList<unsigned> shownPatches;
    unsigned chartPatches = 0;
    QObject::connect(m_model, QOverload<int>::of(&CModel::UpdateVR8Status), &receiver,
                     [&](int) { statusThreads << QThread::currentThread(); });
    QObject::connect(m_model, &CModel::SetPatchColorDisplay, &receiver,
                     [&](uint index) { shownPatches << index; });
    // The chart is passed as a pointer and read only when the queued call arrives, so it has to be
    // still valid then. The count stays 0 unless both the pointer and the patch count fit.
    QObject::connect(m_model, &CModel::SetChartDisplay, &receiver,
                     [&](ChartDefinitionDataSheets* chart, uint, uint, uint count) {
                         chartPatches = chart && count == 4 ? chart->ChartPatchCount : 0;
                     });
    // Queued signals arrive only while this thread's event loop runs, which the QTRY macros see to
    // while they wait.
    QTRY_COMPARE(m_statuses, QList<int>({ 2 })); // ready after connecting
    m_statuses.clear();
    ScriptedSheet sheetPlan;
    sheetPlan.layout = Layout({ { 2, 2 } });
    Feed(sheetPlan);
    // Waits for the number of reports first and compares their order afterwards. The list is the
    // one from sheetFromFeedToMeasuredPatches without the leading 2, which was cleared above.
    QTRY_COMPARE_WITH_TIMEOUT(m_statuses.size(), 6, 10000);
    QCOMPARE(m_statuses, QList<int>({ 3, 5, 6, 7, 2, 2 }));
    QTRY_COMPARE(shownPatches, QList<unsigned>({ 0, 1, 2, 3 }));
    QCOMPARE(chartPatches, 4u);
    for (QThread* thread : statusThreads) {
        QCOMPARE(thread, QThread::currentThread());
    }
    QVERIFY(m_errors.isEmpty());

    // Disconnects on the thread that connected, and does so before that thread ends; cleanup then
    // deletes a model that is no longer connected.
    QMetaObject::invokeMethod(&onWorker, [&] { m_model->DisconnectVR8(); }, Qt::BlockingQueuedConnection);
    worker.quit();
    // Destroying a QThread that is still running aborts the program, so its end is awaited before
    // the local goes out of scope.
    worker.wait();
}

// ---------------------------------------------------------------------------
// Jobs and network

void TestVR8Controller::jobs()
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = QStringLiteral("A CHART NAME OF MANY BYTES");
    chart.SheetCount = 3;
    unsigned job = 0;
    // Both job calls are refused by the controller itself when nothing is connected; the call
    // count confirms that the SDK was not reached.
    QCOMPARE(Controller()->RegisterJob(&job, &chart), FuncRetCode(CVR8SDKController::ErrorRegisterJobNotConnected));
    QCOMPARE(VR8Sim_CallCount("VR8_RegisterJob"), 0u);
    QCOMPARE(Controller()->DeleteJob(1), FuncRetCode(CVR8SDKController::ErrorDeleteJobNotConnected));

    QVERIFY(ConnectSimulator(m_model));
    QCOMPARE(Controller()->RegisterJob(&job, &chart), 0);
    QVERIFY(job != 0);
    // Holds exactly the 16 bytes kept of a chart name, with no room for a terminator, so it is
    // compared by length. Of the 26 characters given, "A CHART NAME OF " including the last space
    // remains.
    char name[16];
    unsigned sheets = 0;
    QCOMPARE(VR8Sim_GetJob(job, name, &sheets), 0);
    QCOMPARE(QByteArray(name, 16), QByteArray("A CHART NAME OF "));
    QCOMPARE(sheets, 3u);
    QCOMPARE(Controller()->DeleteJob(job), 0);
    // Deleting the same job again fails, with a code that differs from the one for a missing
    // connection.
    QCOMPARE(Controller()->DeleteJob(job), FuncRetCode(CVR8SDKController::ErrorDeleteJob));
}

void TestVR8Controller::networkAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("four parts") << "192.168.0.10" << 0 << "192.168.0.10";
    // Missing parts at the end count as 0.
    QTest::newRow("three parts") << "192.168.0" << 0 << "192.168.0.0";
    // Parts are not limited to 255: 256 is accepted and keeps its low 8 bits, which are 0.
    QTest::newRow("low 8 bits") << "256.1.2.3" << 0 << "0.1.2.3";
    QTest::newRow("not a number") << "192.168.x.1" << int(CVR8SDKController::ErrorNetworkAddress) << "";
}

// Writes a setting and reads it back through the model, to see what the instrument really holds.
// One row has an address that cannot be parsed.
void TestVR8Controller::networkAddresses()
{
    QFETCH(QString, address);
    QFETCH(int, result);
    QFETCH(QString, readBack);
    QVERIFY(ConnectSimulator(m_model));
    tNetworkSetting setting;
    setting.NetworkName = QStringLiteral("PRESSROOM-VR8-NUMBER-1");
    setting.AddressMode = 1;
    setting.IPAddress = address;
    setting.SubnetMask = QStringLiteral("255.255.255.0");
    setting.DefaultGateway = QStringLiteral("192.168.0.1");
    QCOMPARE(Controller()->SetNetworkSetting(setting), FuncRetCode(result));
    if (result != 0) {
        // One unreadable part stops the whole setting before it is sent, so name and mask do not
        // change either.
        QCOMPARE(VR8Sim_CallCount("VR8_SetNetworkSetting"), 0u);
        return;
    }
    tNetworkSetting back;
    QCOMPARE(m_model->GetNetworkSetting(back), 0);
    QCOMPARE(back.IPAddress, readBack);
    QCOMPARE(back.SubnetMask, QStringLiteral("255.255.255.0"));
    // The name has 22 characters; what follows the first 16 is cut off without an error.
    QCOMPARE(back.NetworkName, QStringLiteral("PRESSROOM-VR8-NU")); // 16 bytes kept
    QCOMPARE(back.AddressMode, 1);
}

// Runs with a QCoreApplication, which gives the event loop that queued signals need without
// requiring a display.
QTEST_GUILESS_MAIN(TestVR8Controller)
#include "tst_vr8controller.moc"
