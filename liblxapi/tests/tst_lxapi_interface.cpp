// The exported interface on the simulated LX-610K: registry and handles, remote mode with what switching
// on reads, identity, versions, properties, status and the settings.
#include <QtTest>

#include "LxIntegerCalls.h"
#include "LxTestSupport.h"
#include "lxAPI.h"

#include <vector>

using lxtest::Errors;
using lxtest::OpenRemote;
using lxtest::Requests;
using Request = std::pair<int, int>;
using Requests_t = std::vector<Request>;
// The macro takes a single argument, so the vector of pairs goes in under an alias: written out in
// full, the comma in std::pair<int, int> would split it in two.
Q_DECLARE_METATYPE(Requests_t)

class TestLxapiInterface : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and again before each data row, so a fault,
    // firmware version or open handle left by one row cannot leak into the next. The tests count
    // on the reset leaving one instrument plugged in at index 0, with serial number 61000001, and
    // an empty registry.
    void init() { lxtest::ResetInterface(); }
    // Runs once, after the last test.
    void cleanupTestCase() { lxtest::ResetInterface(); }

    // Each private slot is a test. A slot with the suffix _data is not a test itself: it fills the
    // rows for the slot of the same name, which then runs once per row.
    void openWithoutInstrument();
    void twoInstrumentsTwoHandles();
    void closedOrUnknownHandleIsRefused_data();
    void closedOrUnknownHandleIsRefused();
    void remoteModeAboveOneSendsNothing();
    void remoteOnReadsAFixedSequence();
    void remoteOnFailures_data();
    void remoteOnFailures();
    void deviceId_data();
    void deviceId();
    void deviceIdWithoutRemoteOnInThisRun();
    void deviceIdSendsTheVersionCommand();
    void sdkVersions();
    void properties_data();
    void properties();
    void statusSurvivesTheReadersButNotTheNextCall();
    void measurementSettings_data();
    void measurementSettings();
    void systemSettings_data();
    void systemSettings();
    void settingRoundTrip();
    void periodicCalibrationDates_data();
    void periodicCalibrationDates();
    void keys();
    void moduleName();
};

void TestLxapiInterface::openWithoutInstrument()
{
    LXSim_UnplugAll();
    // An arbitrary non-null value: finding it unchanged below shows that a failed open leaves the
    // caller's variable alone.
    void* handle = reinterpret_cast<void*>(0x1234);
    QCOMPARE(LXOpenDevice(&handle), 13);
    QCOMPARE(handle, reinterpret_cast<void*>(0x1234));
    // Nothing is plugged in here either, yet the answer is 10 and not 13: the null pointer takes
    // precedence over the missing instrument.
    QCOMPARE(LXOpenDevice(nullptr), 10);
    QCOMPARE(cTervanFactory::GetInstance().Count(), 0);
    // No instrument was addressed.
    QCOMPARE(LXSim_ExchangeCount(), 0);
}

void TestLxapiInterface::twoInstrumentsTwoHandles()
{
    // Joins the instrument that init() left, so the simulator now has indexes 0 and 1. A negative
    // return would mean that plugging failed.
    QVERIFY(LXSim_Plug("61000002") >= 0);
    void* first = nullptr;
    void* second = nullptr;
    QCOMPARE(LXOpenDevice(&first), 0);
    QCOMPARE(LXOpenDevice(&second), 0);
    QVERIFY(first && second && first != second);
    auto& registry = cTervanFactory::GetInstance();
    QCOMPARE(registry.Count(), 2);
    QCOMPARE(static_cast<void*>(registry.GetHandle(0)), first);
    // A negative index answers the first handle, while an index past the end, such as 2 with two
    // handles open, answers null.
    QCOMPARE(static_cast<void*>(registry.GetHandle(-5)), first);
    QCOMPARE(static_cast<void*>(registry.GetHandle(1)), second);
    QVERIFY(!registry.GetHandle(2));
    // A third has nothing left to open.
    void* third = nullptr;
    // Both instruments are plugged in but already open, which gives the same code as having none
    // at all.
    QCOMPARE(LXOpenDevice(&third), 13);
    // Each handle reaches its own instrument.
    QCOMPARE(LXSetRemoteMode(second, LX_REMOTE_ON), 0);
    // Only the second instrument may have switched. Simulator indexes follow the order of
    // plugging, and the handles were given out in that same order.
    QCOMPARE(LXSim_RemoteMode(0), 0);
    QCOMPARE(LXSim_RemoteMode(1), 1);
    QCOMPARE(LXCloseDevice(first), 0);
    // Closing the first handle moves the second down from index 1 to 0, so an index must not be
    // kept across a close.
    QCOMPARE(static_cast<void*>(registry.GetHandle(0)), second);
}

void TestLxapiInterface::closedOrUnknownHandleIsRefused_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("null") << QStringLiteral("null");
    QTest::newRow("never opened") << QStringLiteral("unknown");
    QTest::newRow("closed") << QStringLiteral("closed");
}

void TestLxapiInterface::closedOrUnknownHandleIsRefused()
{
    QFETCH(QString, which);
    int local = 0;
    void* handle = nullptr;
    if (which == QLatin1String("unknown")) {
        // The address of a live variable: non-null, but never handed out by LXOpenDevice, so it
        // must fail the lookup.
        handle = &local;
    } else if (which == QLatin1String("closed")) {
        handle = OpenRemote();
        QVERIFY(handle);
        QCOMPARE(LXCloseDevice(handle), 0);
    }
    // Opening and closing in the "closed" row may have logged requests. They are dropped here so
    // that the count at the end covers only the refused calls.
    LXSim_ClearLog();
    // Close is more lenient than the other calls: a handle that is unknown or already closed gives
    // 0, and only null gives 10. Closing twice is therefore not an error for the caller.
    const int expectedClose = which == QLatin1String("null") ? 10 : 0;
    QCOMPARE(LXCloseDevice(handle), expectedClose);
    eLX_REMOTEMODE mode = LX_REMOTE_OFF;
    tLX_DEVID id;
    tWR_CODE warning = 0;
    tER_LIST list;
    int value = 0;
    tLX_MEASSETTING meas = {};
    tLX_SYSTEMSETTING sys = {};
    tLX_MEASDATA data;
    tLX_DIFFDATA diff;
    tLX_RANK rank;
    tLX_RANK_DATA rankData = {};
    tLX_TARGET_DATA target = {};
    tLX_SPCDATA spc = {};
    tLX_LISTDATA records[1];
    tLX_KEYINFO keys;
    tLX_DEVDATETIME date;
    // The calls run in the order listed, all before the first comparison. Their other arguments
    // are non-null, so the 10 comes from the handle. A new exported function that takes a handle
    // belongs in this list.
    const std::vector<int> results = {
        LXSetRemoteMode(handle, LX_REMOTE_ON), LXGetRemoteMode(handle, &mode), LXGetDeviceID(handle, &id),
        LXGetWarning(handle, &warning), LXGetPrevError(handle, &list), LXGetButtonStatus(handle, &keys),
        LXGetPeriodicCalDate(handle, LX_PERIODICCAL_0, &date), LXGetProperty(handle, LX_PROPERTY_OBSERVER, &value),
        LXSetProperty(handle, LX_PROPERTY_OBSERVER, 0), LXSetSystemSetting(handle, LX_SYS_BEEP, &sys),
        LXGetSystemSetting(handle, LX_SYS_BEEP, &sys), LXSetMeasSetting(handle, LX_MEASSET_OBSERVER, &meas),
        LXGetMeasSetting(handle, LX_MEASSET_OBSERVER, &meas), LXGetMeasData(handle, LX_CS_EVXY, &data),
        LXGetColorDifference(handle, LX_CS_EVXY, &diff), LXSortOutRank(handle, &rank),
        LXSetUserCalibrationData(handle, 1, &target), LXGetUserCalibrationData(handle, 1, &target),
        LXDeleteUserCalibrationData(handle, 1), LXCalcUserCalibrationData(handle, &spc, &spc, &spc),
        LXGetTargetData(handle, 1, &target), LXSetTargetData(handle, 1, &target), LXDeleteTargetData(handle, 1),
        LXSetRankData(handle, 1, &rankData), LXGetRankData(handle, 1, &rankData), LXDeleteRankData(handle, 1),
        LXGetDeviceStoredData(handle, records, LX_CS_SPECTRUM, 1), LXGetDeviceStoredDataNum(handle, &value),
        LXDeleteDeviceStoredData(handle, 1)};
    // One comparison per element; the first mismatch ends the test.
    for (size_t i = 0; i < results.size(); ++i) QCOMPARE(results[i], 10);
    QCOMPARE(LXSim_LogCount(), 0);
}

void TestLxapiInterface::remoteModeAboveOneSendsNothing()
{
    void* handle = nullptr;
    QCOMPARE(LXOpenDevice(&handle), 0);
    LXSim_ClearLog();
    // The LxCall_ form takes a plain integer, so a value outside the enumeration can be passed
    // without a cast. The value 2 is refused with 302 before any request goes out.
    QCOMPARE(LxCall_SetRemoteMode(handle, 2), 302);
    QCOMPARE(LXSim_LogCount(), 0);
    // The null pointer gets its own code, 301, although remote mode was never switched on.
    QCOMPARE(LXGetRemoteMode(handle, nullptr), 301);
}

void TestLxapiInterface::remoteOnReadsAFixedSequence()
{
    // The first switch-on only prepares the state. The sequence under test is that of the second
    // one, further down.
    void* handle = OpenRemote();
    QVERIFY(handle);
    // Channel 4 holds a user calibration and is the current one: it is read too.
    tLX_USERCALIB_DATA cal = {};
    for (float& f : cal.value) f = 2.0f;
    cal.date = {2026, 1, 2, 3, 4, 5};
    QCOMPARE(LXSetUserCalibrationData(handle, 4, &cal), 0);
    tLX_MEASSETTING s = {};
    s.userCalibrationChannel = 4;
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USERCAL_CHANNEL, &s), 0);
    // The channel and its calibration are kept by the instrument, so they outlast remote mode.
    // Switching off first makes the next call a real switch-on, and doing it before the log is
    // cleared keeps its traffic out of the comparison.
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_OFF), 0);

    LXSim_ClearLog();
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_ON), 0);
    // Each pair is one request. The first is the switch itself, followed by the three factory
    // parts.
    Requests_t expected = {{1, 1}, {18, 0}, {18, 0}, {18, 0}};
    // All 20 rank slots are asked for their information with {22, 3}; the record, {22, 0}, is
    // fetched only where a slot is in use. With one rank in slot 1 that makes 21 requests, numbers
    // 5 to 25 of the sequence.
    for (int slot = 1; slot <= 20; ++slot) {
        expected.push_back({22, 3});
        if (slot == 1) expected.push_back({22, 0});  // the simulator's one rank
    }
    // A remote-mode query {1, 0} precedes each setting read and the calibration read. The last two
    // requests repeat the rank pattern of information, then record, for the calibration in channel
    // 4. In total 32 requests are expected, and any added, dropped or moved read fails the test.
    expected.insert(expected.end(), {{1, 0}, {35, 0}, {1, 0}, {27, 0}, {1, 0}, {21, 3}, {21, 0}});
    QCOMPARE(Requests(), expected);
    QCOMPARE(LXSim_RemoteMode(0), 1);
}

void TestLxapiInterface::remoteOnFailures_data()
{
    // The 1-based number of the exchange that is made to fail. It follows the order checked in
    // remoteOnReadsAFixedSequence, so a change there shifts these numbers too.
    QTest::addColumn<int>("exchange");
    QTest::addColumn<int>("result");
    QTest::addColumn<QVector<int>>("tail");
    // The simulator's remote mode after the failure, where -1 means not checked. A failed factory
    // or rank read switches remote mode off again (0), but a failed settings read leaves it on
    // (1).
    QTest::addColumn<int>("remoteAfter");
    // Exchanges: 1 switch, 2..4 factory parts, 5 rank slot 1 information, 6 its record, ...
    // (What a refusing instrument does with its own mode is its matter: not checked.)
    QTest::newRow("switch refused") << 1 << 304 << QVector<int>{2901} << -1;
    // The three factory reads share the result 305 and the inner code 4411; only the last code
    // tells which part failed, here 6204 for exchange 4 against 6202 for exchange 2.
    QTest::newRow("calibration part") << 4 << 305 << QVector<int>{4411, 6204} << 0;
    QTest::newRow("device-ID part") << 2 << 305 << QVector<int>{4411, 6202} << 0;
    QTest::newRow("rank information") << 5 << 306 << QVector<int>{8601, 8304} << 0;
    QTest::newRow("rank record") << 6 << 306 << QVector<int>{8501, 8302} << 0;
    // Exchanges 7..25: the other slots' information; 26 remote query, 27 exposure setting.
    QTest::newRow("exposure-time setting") << 27 << 307 << QVector<int>{2901, 7602} << 1;
}

void TestLxapiInterface::remoteOnFailures()
{
    QFETCH(int, exchange);
    QFETCH(int, result);
    QFETCH(QVector<int>, tail);
    QFETCH(int, remoteAfter);
    void* handle = nullptr;
    QCOMPARE(LXOpenDevice(&handle), 0);
    // Exchanges are counted from this call, so whatever opening the device sent does not shift the
    // numbers.
    LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, exchange, 2);
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_ON), result);
    // The list ends with the chain of causes, innermost first.
    const std::vector<int> errors = Errors(handle);
    // Must come before the next line, where a list shorter than the tail would put end() -
    // tail.size() before the beginning.
    QVERIFY(errors.size() >= size_t(tail.size()));
    QCOMPARE(QVector<int>(errors.end() - tail.size(), errors.end()), tail);
    if (remoteAfter >= 0) QCOMPARE(LXSim_RemoteMode(0), remoteAfter);
}

void TestLxapiInterface::deviceId_data()
{
    // Eight digits as text; the library reports them as a number, so "00000042" comes back as 42.
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("model");
    QTest::addColumn<unsigned>("serialNumber");
    QTest::newRow("12345678, LX-610K") << QByteArray("12345678") << 100 << 12345678u;
    QTest::newRow("leading zeros, model 9999") << QByteArray("00000042") << 9999 << 42u;
}

void TestLxapiInterface::deviceId()
{
    QFETCH(QByteArray, serial);
    QFETCH(int, model);
    QFETCH(unsigned, serialNumber);
    // The default instrument has to go first, or OpenRemote() could open that one instead of the
    // instrument set up here.
    LXSim_UnplugAll();
    const int index = LXSim_Plug(serial.constData());
    QCOMPARE(LXSim_SetModel(index, unsigned(model)), 0);
    LXSim_SetFirmware(index, 1, 12, 5);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_DEVID id;
    // Filled with a non-zero pattern, so that the zero bytes checked below must have been written
    // by the call and were not there by chance.
    std::memset(&id, 0xAB, sizeof(id));
    QCOMPARE(LXGetDeviceID(handle, &id), 0);
    QCOMPARE(id.serialNumber, serialNumber);
    QCOMPARE(id.modelNumber, unsigned(model));
    QCOMPARE(id.version[0].major, 1u);
    QCOMPARE(id.version[0].minor, 12u);
    QCOMPARE(id.version[0].revision, 5u);
    // Compares the four bytes as they lie in memory, so the check does not depend on the byte
    // order of an integer.
    QCOMPARE(std::memcmp(&id.identification, "LX61", 4), 0);
    QCOMPARE(id.byte12, uint8_t(1));
    QCOMPARE(id.value16, 0x0102u);
    QCOMPARE(id.value18, 3u);
    QCOMPARE(id.value19, 4u);
    // Unnamed bytes are zero.
    QCOMPARE(int(id.reserved5[0]) + id.reserved48[0] + id.reserved72[11], 0);
    QCOMPARE(LXGetDeviceID(handle, nullptr), 901);
}

void TestLxapiInterface::deviceIdWithoutRemoteOnInThisRun()
{
    // An earlier run left the instrument in remote mode.
    void* earlier = OpenRemote();
    QVERIFY(earlier);
    QCOMPARE(LXCloseDevice(earlier), 0);
    // Closing a handle does not switch the instrument back: remote mode belongs to the instrument
    // and outlives the handle.
    QCOMPARE(LXSim_RemoteMode(0), 1);
    void* handle = nullptr;
    QCOMPARE(LXOpenDevice(&handle), 0);
    tLX_DEVID id;
    // The instrument is in remote mode, but this handle never made the switch-on that reads the
    // factory data, so there is no identity to report: 902. The structure is still cleared, as the
    // serial number of 0 shows.
    QCOMPARE(LXGetDeviceID(handle, &id), 902);
    QCOMPARE(id.serialNumber, 0u);
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_OFF), 0);
    // The identity is still missing, yet the answer is now 903: remote mode is checked before the
    // data.
    QCOMPARE(LXGetDeviceID(handle, &id), 903);
}

void TestLxapiInterface::deviceIdSendsTheVersionCommand()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    tLX_DEVID id;
    QCOMPARE(LXGetDeviceID(handle, &id), 0);
    // Only the remote-mode query and the version command go out. Serial and model number come from
    // what was read when remote mode was switched on.
    QCOMPARE(Requests(), (Requests_t{{1, 0}, {241, 0}}));
    // A failing version command leaves the versions at 0 and succeeds.
    LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 2, 2);
    // Exchange 1 is the remote-mode query and exchange 2 the version command, so the fault hits
    // the versions only and the serial number remains valid.
    QCOMPARE(LXGetDeviceID(handle, &id), 0);
    QCOMPARE(id.serialNumber, 61000001u);
    QCOMPARE(id.version[0].major + id.version[0].minor + id.version[0].revision, 0u);
}

void TestLxapiInterface::sdkVersions()
{
    tLX_SDK_VERSION v;
    // No handle is involved: the versions can be read without an instrument.
    QCOMPARE(LXGetSDKVersion(nullptr), 101);
    QCOMPARE(LXGetSDKVersion(&v), 0);
    // The expected versions are written out here, so raising a component's version means changing
    // these lines as well.
    QCOMPARE(v.api.major, 1u);
    QCOMPARE(v.api.minor, 21u);
    QCOMPARE(v.api.revision, 0u);
    QCOMPARE(v.calib.major, 1u);
    QCOMPARE(v.calib.minor, 20u);
    QCOMPARE(v.hid.major, 1u);
    QCOMPARE(v.color.minor, 21u);
    QCOMPARE(v.color.revision, 1u);
}

void TestLxapiInterface::properties_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    // The value read back afterwards. A refused value leaves the default 0 in place; -1 marks a
    // property that cannot be read at all, for which reading gives 402.
    QTest::addColumn<int>("after");
    QTest::newRow("observer 10 degree") << 0 << 1 << 0 << 1;
    QTest::newRow("observer 2 refused") << 0 << 2 << 501 << 0;
    QTest::newRow("unit foot-candle") << 1 << 1 << 0 << 1;
    QTest::newRow("unit 2 refused") << 1 << 2 << 502 << 0;
    QTest::newRow("property 2") << 2 << 0 << 504 << -1;
}

void TestLxapiInterface::properties()
{
    QFETCH(int, property);
    QFETCH(int, value);
    QFETCH(int, result);
    QFETCH(int, after);
    void* handle = OpenRemote();
    QVERIFY(handle);
    // Uses the integer form because the rows include property 2 and value 2, which are outside the
    // accepted ranges.
    QCOMPARE(LxCall_SetProperty(handle, property, value), result);
    int got = -1;
    QCOMPARE(LxCall_GetProperty(handle, property, &got), after < 0 ? 402 : 0);
    if (after >= 0) QCOMPARE(got, after);
    QCOMPARE(LXGetProperty(handle, LX_PROPERTY_OBSERVER, nullptr), 401);
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_OFF), 0);
    // Both directions need remote mode, even with a valid property and value. Setting answers 503
    // and reading 403.
    QCOMPARE(LXSetProperty(handle, LX_PROPERTY_OBSERVER, 0), 503);
    QCOMPARE(LXGetProperty(handle, LX_PROPERTY_OBSERVER, &got), 403);
}

void TestLxapiInterface::statusSurvivesTheReadersButNotTheNextCall()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_SYSTEMSETTING s = {};
    // April has 30 days, so the clock is refused. The call returns 9602, while the cause, 6104,
    // goes into the error list.
    s.clock = {2026, 4, 31, 0, 0, 0};
    QCOMPARE(LXSetSystemSetting(handle, LX_SYS_CLOCK, &s), 9602);
    // The readers keep what the failing call left.
    tWR_CODE warning = 5;
    // The 5 must be overwritten with 0, which shows that the call really delivers a warning value.
    QCOMPARE(LXGetWarning(handle, &warning), 0);
    QCOMPARE(warning, 0);
    QCOMPARE(Errors(handle), std::vector<int>{6104});
    // The second read gives the same list, so reading does not use it up.
    QCOMPARE(Errors(handle), std::vector<int>{6104});
    QCOMPARE(LXGetPrevError(handle, nullptr), 14);
    // A call that clears the status empties the list.
    int count = 0;
    QCOMPARE(LXGetDeviceStoredDataNum(handle, &count), 0);
    tER_LIST list;
    QCOMPARE(LXGetPrevError(handle, &list), 0);
    QCOMPARE(list.count, 0);
    // Entries that hold no error are filled with 9, not 0, so count has to be used to tell how
    // many are real.
    QCOMPARE(list.code[0], 9);
    QCOMPARE(list.code[9], 9);
    // The warning needs remote mode; remote off answers 10001.
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_OFF), 0);
    QCOMPARE(LXGetWarning(handle, &warning), 10001);
}

void TestLxapiInterface::measurementSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("value");  // meaning per type, see below
    QTest::addColumn<int>("result");
    // Whether the setting command itself may reach the instrument. Values out of range must be
    // stopped in the library.
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("firmware111");
    QTest::newRow("display type 3") << 0 << true << 3 << 7201 << false << false;
    QTest::newRow("colour space 7") << 2 << true << 7 << 0 << true << false;
    QTest::newRow("exposure 4") << 4 << true << 4 << 7601 << false << false;
    QTest::newRow("channel 11") << 5 << true << 11 << 7701 << false << false;
    QTest::newRow("target 0") << 6 << true << 0 << 7801 << false << false;
    QTest::newRow("target 20") << 6 << true << 20 << 0 << true << false;
    QTest::newRow("user custom 41") << 7 << true << 41 << 7901 << false << false;
    QTest::newRow("timer 1000") << 9 << true << 1000 << 15201 << false << false;
    QTest::newRow("timer 999") << 9 << true << 999 << 0 << true << false;
    QTest::newRow("wavelength 359") << 10 << true << 359 << 15501 << false << false;
    QTest::newRow("wavelength 780") << 10 << true << 780 << 0 << true << false;
    // Firmware 1.11 does not offer the measuring mode or the timer. The timer row uses 5, which is
    // in range, so its 15104 can only come from the firmware check.
    QTest::newRow("measuring mode, firmware 1.11") << 8 << false << 0 << 15004 << false << true;
    QTest::newRow("timer, firmware 1.11") << 9 << true << 5 << 15104 << false << true;
    QTest::newRow("type 11") << 11 << false << 0 << 1003 << false << false;
}

void TestLxapiInterface::measurementSettings()
{
    QFETCH(int, type);
    QFETCH(bool, write);
    QFETCH(int, value);
    QFETCH(int, result);
    QFETCH(bool, sent);
    QFETCH(bool, firmware111);
    if (firmware111) LXSim_SetFirmware(0, 1, 11, 0);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_MEASSETTING s = {};
    // The same value goes into every field a row may select, so one body serves all types; the
    // type decides which field counts.
    s.displayType = s.colorSpace = s.exposureTime = s.userCalibrationChannel = s.targetNumber =
        static_cast<uint32_t>(value);
    s.userCustom[2] = static_cast<uint32_t>(value);
    s.timer[0] = static_cast<uint16_t>(value);
    // Far above the limit of 999, yet the "timer 999" row expects success: only the first timer
    // entry is checked for this call.
    s.timer[1] = s.timer[2] = 65535;
    // The other wavelengths stay valid, so the last one alone decides the result: 359 is refused
    // and 780 accepted.
    for (auto& w : s.userWavelength) w = 500;
    s.userWavelength[3] = static_cast<uint16_t>(value);
    LXSim_ClearLog();
    QCOMPARE(write ? LxCall_SetMeasSetting(handle, type, &s)
                   : LxCall_GetMeasSetting(handle, type, &s),
             result);
    bool settingSent = false;
    // Command 1 is the remote-mode query and 241 the version query. Both may precede a setting, so
    // only other commands count as sent.
    for (const Request& r : Requests())
        if (r.first != 1 && r.first != 241) settingSent = true;
    QCOMPARE(settingSent, sent);
    // Holds for every row, including the unknown type 11 and firmware 1.11: the null pointer is
    // reported ahead of those refusals.
    QCOMPARE(LxCall_SetMeasSetting(handle, type, nullptr), 14);
    QCOMPARE(LxCall_GetMeasSetting(handle, type, nullptr), 1001);
}

void TestLxapiInterface::systemSettings_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("result");
    // Only a refused date leaves an entry in the error list. The other refusals return their code
    // and leave the list empty.
    QTest::addColumn<QVector<int>>("errors");
    QTest::newRow("31 April") << 0 << 31 << 9602 << QVector<int>{6104};
    QTest::newRow("29 February 2096") << 0 << 29 << 0 << QVector<int>{};
    QTest::newRow("LCD direction 2") << 1 << 2 << 5001 << QVector<int>{};
    QTest::newRow("language 3") << 3 << 3 << 2001 << QVector<int>{};
    QTest::newRow("language 2") << 3 << 2 << 0 << QVector<int>{};
    QTest::newRow("calibration limit 5") << 5 << 5 << 8001 << QVector<int>{};
    QTest::newRow("auto power off 2") << 6 << 2 << 10502 << QVector<int>{};
    QTest::newRow("periodic notice 2") << 7 << 2 << 10402 << QVector<int>{};
    QTest::newRow("type 8") << 8 << 0 << 602 << QVector<int>{};
}

void TestLxapiInterface::systemSettings()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(int, result);
    QFETCH(QVector<int>, errors);
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_SYSTEMSETTING s = {};
    // For the clock rows the value is the day: 29 selects 29 February 2096, a leap year, and 31
    // gives 31 April 2026. The other types ignore this field.
    s.clock = {value == 29 ? 2096u : 2026u, value == 29 ? 2u : 4u, static_cast<uint32_t>(value), 12, 0, 0};
    s.lcdViewDirection = s.language = s.userCalibrationLimit = s.autoPowerOff = s.periodicCalibrationNotice =
        static_cast<uint32_t>(value);
    QCOMPARE(LxCall_SetSystemSetting(handle, type, &s), result);
    const std::vector<int> got = Errors(handle);
    QCOMPARE(QVector<int>(got.begin(), got.end()), errors);
    // Remote mode off: 603 whatever the type.
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_OFF), 0);
    // Type 8 gets 603 here as well instead of 602, so remote mode is checked before type and
    // value.
    QCOMPARE(LxCall_SetSystemSetting(handle, type, &s), 603);
}

void TestLxapiInterface::settingRoundTrip()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_MEASSETTING s = {};
    s.targetNumber = 17;
    // The largest value accepted here, since 41 is refused in measurementSettings. The wavelengths
    // 360 and 780 below are likewise the two ends of their range.
    s.userCustom[0] = 40;
    s.userCustom[3] = 7;
    s.userWavelength[0] = 360;
    s.userWavelength[1] = 555;
    s.userWavelength[2] = 700;
    s.userWavelength[3] = 780;
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_TARGET_NUMBER, &s), 0);
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USER_CUSTOM, &s), 0);
    QCOMPARE(LXSetMeasSetting(handle, LX_MEASSET_USER_WAVELENGTH, &s), 0);
    // Starts at zero and collects three reads in turn; each fills its own field and must leave the
    // earlier ones as they are.
    tLX_MEASSETTING back = {};
    QCOMPARE(LXGetMeasSetting(handle, LX_MEASSET_TARGET_NUMBER, &back), 0);
    QCOMPARE(LXGetMeasSetting(handle, LX_MEASSET_USER_CUSTOM, &back), 0);
    QCOMPARE(LXGetMeasSetting(handle, LX_MEASSET_USER_WAVELENGTH, &back), 0);
    QCOMPARE(back.targetNumber, 17u);
    QCOMPARE(back.userCustom[0], 40u);
    QCOMPARE(back.userCustom[3], 7u);
    QCOMPARE(back.userWavelength[1], uint16_t(555));
    QCOMPARE(back.userWavelength[3], uint16_t(780));
    // Only the selected field is touched by a read.
    QCOMPARE(back.displayType, 0u);
    tLX_SYSTEMSETTING sys = {};
    // The last second of a year: a simulated clock that advanced by one second before the read
    // would return 2031 and second 0.
    sys.clock = {2030, 12, 31, 23, 59, 59};
    QCOMPARE(LXSetSystemSetting(handle, LX_SYS_CLOCK, &sys), 0);
    tLX_SYSTEMSETTING sysBack = {};
    QCOMPARE(LXGetSystemSetting(handle, LX_SYS_CLOCK, &sysBack), 0);
    QCOMPARE(sysBack.clock.year, 2030u);
    QCOMPARE(sysBack.clock.second, 59u);
}

void TestLxapiInterface::periodicCalibrationDates_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("recorded");
    // 2100 is divisible by 100 but not by 400, so it has no 29 February and the day is refused
    // with 6104. A plain divide-by-four rule would let it through.
    QTest::newRow("29 February 2100") << 2100 << 9404 << 6104;
    QTest::newRow("29 February 2096") << 2096 << 0 << 0;
    // 2000 is a leap year and the day exists, so it is the year that is refused, with a code of
    // its own, 6102.
    QTest::newRow("29 February 2000") << 2000 << 9404 << 6102;
}

void TestLxapiInterface::periodicCalibrationDates()
{
    QFETCH(int, year);
    QFETCH(int, result);
    QFETCH(int, recorded);
    void* handle = OpenRemote();
    QVERIFY(handle);
    // The date is set through the device object, not an exported function, so the object is looked
    // up by its handle.
    cITervanSDK* device = cTervanFactory::GetInstance().Find(handle);
    // Removes whatever opening left in the status, so the list compared below holds this call's
    // errors only.
    device->ClearStatus();
    const tLX_DEVDATETIME date = {static_cast<uint32_t>(year), 2, 29, 10, 20, 30};
    LXSim_ClearLog();
    QCOMPARE(device->SetPeriodicCalDate(&date), result);
    // A lone remote-mode query makes one request. More than one means the date went out, which may
    // happen only when it was accepted.
    QCOMPARE(Requests().size() > 1, result == 0);
    if (recorded) QCOMPARE(lxtest::Errors(*device), std::vector<int>{recorded});
    if (result == 0) {
        tLX_DEVDATETIME back = {};
        QCOMPARE(LXGetPeriodicCalDate(handle, LX_PERIODICCAL_0, &back), 0);
        QCOMPARE(back.year, 2096u);
        QCOMPARE(back.second, 30u);
    }
    LXSim_ClearLog();
    tLX_DEVDATETIME out;
    // Index 2 does not exist. It is refused after the remote-mode query, and no read request
    // follows.
    QCOMPARE(LxCall_GetPeriodicCalDate(handle, 2, &out), 9304);
    QCOMPARE(Requests(), (Requests_t{{1, 0}}));
}

void TestLxapiInterface::keys()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    tLX_KEYINFO k;
    QCOMPARE(LXGetButtonStatus(handle, nullptr), 801);
    QCOMPARE(LXGetButtonStatus(handle, &k), 0);
    for (uint32_t v : k.key) QVERIFY(v <= 1);
    // Exchange 1 is the remote-mode query, so the fault on exchange 2 hits the key request itself.
    LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 2, 2);
    QCOMPARE(LXGetButtonStatus(handle, &k), 803);
}

void TestLxapiInterface::moduleName()
{
    // Linked statically here, the library's code lies in the test program itself.
    const QString name = QString::fromLocal8Bit(lxapi::GetModuleName());
    QVERIFY(QFileInfo(name).isFile());
    // Resolves symbolic links on both sides, so two spellings of the same file compare equal.
    // /proc/self/exe ties this test to Linux.
    QCOMPARE(QFileInfo(name).canonicalFilePath(), QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath());
    const QString path = QString::fromLocal8Bit(lxapi::GetModulePath());
    QVERIFY(path.endsWith(QLatin1Char('/')));
    QVERIFY(name.startsWith(path));
    // With the path removed, only the bare file name may remain, so the path must be the complete
    // directory and not just a leading part of it.
    QVERIFY(!name.mid(path.size()).contains(QLatin1Char('/')));
}

// Creates no application object, so the tests must not depend on an event loop. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestLxapiInterface)
#include "tst_lxapi_interface.moc"
