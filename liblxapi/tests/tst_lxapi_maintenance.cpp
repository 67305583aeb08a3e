// liblxAPI maintenance interface through the exports against the simulated LX-610K: DevIOCtrl's table
// and checks, DevRead and DevWrite, the manual measurement with raw data and its bounded exposure wait,
// the raw records, the dark calibration and a main factory-data write.
#include <QtTest>

#include "LxTestSupport.h"
#include "lxAPI.h"

#include <cstring>
#include <vector>

using namespace lxtest;

namespace {

// Counts single reports on the command pipe, not whole requests: a transfer split over several
// reports counts once for each report whose first byte is code. The log keeps earlier traffic
// until LXSim_ClearLog, so clear it just before the call under test.
int CountCommandReports(int code)
{
    int n = 0;
    for (const tLXSIM_LOGENTRY& e : Log(LXSIM_PIPE_CMD_OUT))
        if (e.report[0] == code) ++n;
    return n;
}

// Searches the whole list, so a check holds wherever the code stands among the other errors
// recorded for the device.
bool HasCode(void* handle, int code)
{
    const auto errors = Errors(handle);
    return std::find(errors.begin(), errors.end(), code) != errors.end();
}

} // namespace

class TestLxApiMaintenance : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function and again before each row of a data-driven one.
    // The tests neither close their handles nor take back their faults; they rely on this reset.
    void init() { ResetInterface(); }

    void devIoCtrlTable_data();
    void devIoCtrlTable();
    void devIoCtrlPortValueBecomesOne();
    void devReadAndWrite();
    void manualMeasurementKeepsOneRecord();
    void manualMeasurementFaults_data();
    void manualMeasurementFaults();
    void rawDataOutputs_data();
    void rawDataOutputs();
    void darkCalibration_data();
    void darkCalibration();
    void mainFactoryWriteReadsBackEqual();
    void factoryWriteOfWrongSizeSendsNothing();
};

void TestLxApiMaintenance::devIoCtrlTable_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<bool>("withData");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("exchanges");

    // A code outside the table answers 0 just as a handled one does, so the result cannot tell
    // them apart. The exchanges column does, through the simulator's log.
    QTest::newRow("0x00: not in the table") << 0x00u << true << 0 << false;
    QTest::newRow("0xFFFFFFFF: the end mark is no row") << 0xFFFFFFFFu << true << 0 << false;
    QTest::newRow("0xB0: no handler") << 0xB0u << true << 15 << false;
    QTest::newRow("0xA0: no handler") << 0xA0u << true << 15 << false;
    QTest::newRow("0xCA: no handler") << 0xCAu << true << 15 << false;
    QTest::newRow("0xB2 without data") << 0xB2u << false << 14 << false;
    // Without data the answer is 14 even for 0x00, which answers 0 with data: the null check comes
    // before the table lookup.
    QTest::newRow("0x00 without data") << 0x00u << false << 14 << false;
    QTest::newRow("0xB2: settings initialised") << 0xB2u << true << 0 << true;
    QTest::newRow("0xCB: firmware version") << 0xCBu << true << 0 << true;
}

void TestLxApiMaintenance::devIoCtrlTable()
{
    QFETCH(uint, code);
    QFETCH(bool, withData);
    QFETCH(int, expected);
    QFETCH(bool, exchanges);
    void* h = OpenRemote();
    QVERIFY(h);
    // DevIOCtrl takes no length, so the caller must offer enough room for whatever the code
    // writes. One large zeroed buffer serves each row.
    std::vector<uint8_t> data(64 * 1024, 0);
    LXSim_ClearLog();
    QCOMPARE(DevIOCtrl(h, code, withData ? data.data() : nullptr), expected);
    QCOMPARE(LXSim_LogCount() > 0, exchanges);
    // The device check does not depend on the code either: rows that answer 0 or 15 with a good
    // handle must answer 14 here.
    QCOMPARE(DevIOCtrl(nullptr, code, data.data()), 14);
    QCOMPARE(DevIOCtrl(&data, code, data.data()), 14);  // an address that is no registered device
}

void TestLxApiMaintenance::devIoCtrlPortValueBecomesOne()
{
    void* h = OpenRemote();
    QVERIFY(h);
    uint32_t io[2] = {3, 0};
    // The fault argument packs 2 into the high byte and 5 into the low one, 2 * 256 + 5 = 517, yet
    // io[1] comes back as 1: a nonzero value is reduced to one. The second call sets no new fault
    // and must read 0.
    QCOMPARE(LXSim_SetFault(LXSIM_FAULT_ANSWER_BYTE, 1, (2 << 8) | 5), 0);
    QCOMPARE(DevIOCtrl(h, 0xA6, io), 0);
    QCOMPARE(io[1], 1u);
    QCOMPARE(DevIOCtrl(h, 0xA6, io), 0);
    QCOMPARE(io[1], 0u);
}

void TestLxApiMaintenance::devReadAndWrite()
{
    void* h = OpenRemote();
    QVERIFY(h);
    uint8_t report[64];
    // The first three calls each break one condition and keep the others good, so each code
    // belongs to one check: 10 for the handle, 7102 for the length, 7101 for the buffer.
    QCOMPARE(DevRead(nullptr, report, 64), 10);
    QCOMPARE(DevRead(h, report, 63), 7102);
    QCOMPARE(DevRead(h, nullptr, 64), 7101);
    QCOMPARE(DevRead(h, report, 64), 7103);  // nothing waiting on the data pipe
    // The answer is 15 with good arguments and with none, so it does not depend on them.
    QCOMPARE(DevWrite(h, report, 64), 15);
    QCOMPARE(DevWrite(nullptr, nullptr, 0), 15);
}

void TestLxApiMaintenance::manualMeasurementKeepsOneRecord()
{
    void* h = OpenRemote();
    QVERIFY(h);
    LXSim_ClearLog();
    QCOMPARE(LXManualMeasurement(h, 0, 4000, 1), 0);
    // Starting at -1 keeps an output that was never written from passing as a real value.
    int count = -1, exposure = -1;
    tAVGRAWDATA raw[2];
    // Room for two records is offered and one comes back, so the count follows what is held and
    // not the capacity.
    QCOMPARE(LXGetRawDataSDK(h, raw, &exposure, 2, &count), 0);
    QCOMPARE(count, 1);
    QCOMPARE(exposure, 4000);
    // Under the demo lamp the reading lies well inside the sensor's range and gives a spectrum.
    QVERIFY(*std::max_element(raw[0].count, raw[0].count + 128) < 20000.0f);
    tLX_MEASDATA data;
    // Result 1 still delivers values but carries a range warning, so both results are accepted
    // here; Ev must then lie between 490 and 510.
    const int32_t r = LXGetMeasData(h, LX_CS_EVXY, &data);
    QVERIFY(r == 0 || r == 1);
    QVERIFY(std::fabs(data.value[0] - 500.0f) <= 10.0f);
}

enum ManualFault { CountAt57, ExposeNeverReady, RemoteOff };

void TestLxApiMaintenance::manualMeasurementFaults_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("recorded");

    // A recorded value of 0 means that the error list is not checked for that row.
    QTest::newRow("pixel 57 at 20000.0") << int(CountAt57) << 11006 << 0;
    QTest::newRow("exposure control never ready") << int(ExposeNeverReady) << 11004 << 3205;
    QTest::newRow("remote mode off") << int(RemoteOff) << 11001 << 0;
}

void TestLxApiMaintenance::manualMeasurementFaults()
{
    QFETCH(int, fault);
    QFETCH(int, expected);
    QFETCH(int, recorded);
    void* h = OpenRemote();
    QVERIFY(h);
    // A previous measurement's data are gone after a failed one.
    QCOMPARE(LXManualMeasurement(h, 0, 4000, 1), 0);
    switch (fault) {
    // The fault takes 58 for the pixel that the row calls 57, one more than its index.
    case CountAt57: LXSim_SetFault(LXSIM_FAULT_ONE_COUNT_20000, 0, 58); break;
    case ExposeNeverReady: LXSim_SetFault(LXSIM_FAULT_EXPOSE_NEVER_READY, 0, 1); break;
    case RemoteOff: QCOMPARE(LXSetRemoteMode(h, LX_REMOTE_OFF), 0); break;
    }
    QCOMPARE(LXManualMeasurement(h, 0, 4000, 1), expected);
    if (recorded) QVERIFY(HasCode(h, recorded));
    int count = -1, exposure = -1;
    tAVGRAWDATA raw;
    // No records and 3703 show that the failed start dropped the first measurement's data. Without
    // that earlier success the checks would also pass on a device that had never measured. The
    // remote-off row checks the result alone.
    if (fault != RemoteOff) {
        QCOMPARE(LXGetRawDataSDK(h, &raw, &exposure, 1, &count), 0);
        QCOMPARE(count, 0);
        tLX_MEASDATA data;
        QCOMPARE(LXGetMeasData(h, LX_CS_EVXY, &data), 3703);
    }
}

void TestLxApiMaintenance::rawDataOutputs_data()
{
    QTest::addColumn<bool>("destination");
    QTest::addColumn<bool>("exposureOut");
    QTest::addColumn<bool>("countOut");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("count");

    // The last column is what the count output must hold afterwards, -1 meaning untouched. With
    // capacity 0 or no destination the call fails but still reports the one record held.
    QTest::newRow("capacity 0") << true << true << true << 0 << 1702 << 1;
    QTest::newRow("capacity 1") << true << true << true << 1 << 0 << 1;
    QTest::newRow("no destination") << false << true << true << 1 << 1701 << 1;
    QTest::newRow("no count output: nothing written") << true << true << false << 1 << 1701 << -1;
    QTest::newRow("no exposure output: nothing written") << true << false << true << 1 << 1701 << -1;
}

void TestLxApiMaintenance::rawDataOutputs()
{
    QFETCH(bool, destination);
    QFETCH(bool, exposureOut);
    QFETCH(bool, countOut);
    QFETCH(int, capacity);
    QFETCH(int, expected);
    QFETCH(int, count);
    void* h = OpenRemote();
    QVERIFY(h);
    QCOMPARE(LXManualMeasurement(h, 0, 4000, 1), 0);
    tAVGRAWDATA raw;
    // A fixed pattern in the record makes a write visible: after a refused call it must still
    // equal the copy byte for byte.
    std::memset(&raw, 0xA5, sizeof(raw));
    tAVGRAWDATA untouched;
    std::memcpy(&untouched, &raw, sizeof(raw));
    int n = -1, exposure = -1;
    QCOMPARE(LXGetRawDataSDK(h, destination ? &raw : nullptr, exposureOut ? &exposure : nullptr, capacity,
                             countOut ? &n : nullptr),
             expected);
    QCOMPARE(n, countOut ? count : -1);
    // Unlike the count, the exposure is written on success only: with capacity 0, n becomes 1
    // while exposure stays -1.
    QCOMPARE(exposure, expected == 0 ? 4000 : -1);
    QCOMPARE(std::memcmp(&raw, &untouched, sizeof(raw)) != 0, expected == 0);
    QCOMPARE(LXGetRawDataSDK(nullptr, &raw, &exposure, 1, &n), 10);
}

void TestLxApiMaintenance::darkCalibration_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("neverReady");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("manualStarts");

    QTest::newRow("no record") << true << false << false << 13001 << 0;
    QTest::newRow("remote off: the first failure, no second") << false << false << true << 11001 << 0;
    // One start, not two: the failure of the first manual measurement ends the calibration.
    QTest::newRow("exposure never ready: the first failure") << true << true << true << 11004 << 1;
}

void TestLxApiMaintenance::darkCalibration()
{
    QFETCH(bool, remote);
    QFETCH(bool, neverReady);
    QFETCH(bool, record);
    QFETCH(int, expected);
    QFETCH(int, manualStarts);
    void* h = nullptr;
    // Opened without OpenRemote, so that a row can leave remote mode off.
    QCOMPARE(LXOpenDevice(&h), 0);
    if (remote) QCOMPARE(LXSetRemoteMode(h, LX_REMOTE_ON), 0);
    if (neverReady) LXSim_SetFault(LXSIM_FAULT_EXPOSE_NEVER_READY, 0, 1);
    tCALIBDATA calib;
    std::memset(&calib, 0, sizeof(calib));
    LXSim_ClearLog();
    QCOMPARE(LXDoDarkCalib(h, record ? &calib : nullptr, 50000, 1600), expected);
    // One measuring-factor write per manual measurement started.
    int factorWrites = 0;
    for (const auto& r : Requests())
        if (r == std::make_pair(160, 1)) ++factorWrites;
    QCOMPARE(factorWrites, manualStarts);
    QCOMPARE(LXDoDarkCalib(nullptr, &calib, 50000, 1600), 10);
}

void TestLxApiMaintenance::mainFactoryWriteReadsBackEqual()
{
    void* h = OpenRemote();
    QVERIFY(h);
    std::vector<uint8_t> main(kMainFactorySize);
    tDEVIOFACTORYDATA read = {FACTORY_READ, FACTORY_MAIN, kMainFactorySize, main.data()};
    QCOMPARE(DevIOCtrl(h, 0xF0, &read), 0);
    // XOR with a nonzero value changes each byte it touches, whatever it held: 0x00 becomes 0x5A.
    // The read-back therefore cannot match if the write had no effect.
    for (size_t i = 0; i < main.size(); i += 97) main[i] = static_cast<uint8_t>(main[i] ^ 0x5A);
    const std::vector<uint8_t> written = main;
    LXSim_ClearLog();
    tDEVIOFACTORYDATA write = {FACTORY_WRITE, FACTORY_MAIN, kMainFactorySize, main.data()};
    QCOMPARE(DevIOCtrl(h, 0xF0, &write), 0);
    // Counted before the read-back, so that only the write's own reports are in the log.
    QCOMPARE(CountCommandReports(18), 565);
    std::vector<uint8_t> back(kMainFactorySize, 0);
    tDEVIOFACTORYDATA again = {FACTORY_READ, FACTORY_MAIN, kMainFactorySize, back.data()};
    QCOMPARE(DevIOCtrl(h, 0xF0, &again), 0);
    QVERIFY(back == written);
}

void TestLxApiMaintenance::factoryWriteOfWrongSizeSendsNothing()
{
    void* h = OpenRemote();
    QVERIFY(h);
    // One byte too many, and below a right size without a buffer: both are refused with 4404
    // before any exchange.
    std::vector<uint8_t> main(kMainFactorySize + 1);
    LXSim_ClearLog();
    tDEVIOFACTORYDATA write = {FACTORY_WRITE, FACTORY_MAIN, kMainFactorySize + 1, main.data()};
    QCOMPARE(DevIOCtrl(h, 0xF0, &write), 4404);
    tDEVIOFACTORYDATA missing = {FACTORY_WRITE, FACTORY_MAIN, kMainFactorySize, nullptr};
    QCOMPARE(DevIOCtrl(h, 0xF0, &missing), 4404);
    QCOMPARE(LXSim_LogCount(), 0);
}

QTEST_GUILESS_MAIN(TestLxApiMaintenance)
#include "tst_lxapi_maintenance.moc"
