// Measurements stored in the instrument through the exported interface on the simulated LX-610K:
// counting, reading as stored and as colour values, the library's copy, deleting.
#include <QtTest>

#include "LxTestSupport.h"
#include "lxAPI.h"
#include "lxcolor.h"

#include <cmath>
#include <vector>

using lxtest::Errors;
using lxtest::OpenRemote;
using lxtest::Requests;
using Requests_t = std::vector<std::pair<int, int>>;

namespace {

// The spectrum rises by a thousandth of the level per point, so neighbouring points differ and a
// shifted copy shows. A level of 0.25 gives 0.25 at index 0 and 0.355 at index 420. Tests tell
// records apart by the level, which is the first value. The three carried fields get different
// patterns so that an exchange of two of them is noticed.
tLXSIM_RECORD MakeRecord(float level, uint8_t observer = 0)
{
    tLXSIM_RECORD r = {};
    for (int i = 0; i < 421; ++i) r.spectrum[i] = level * (1.0f + 0.001f * static_cast<float>(i));
    r.year = 2024;
    r.month = 3;
    r.day = 5;
    r.hour = 7;
    r.minute = 8;
    r.second = 9;
    r.observer = observer;
    r.carriedA = 0xBEEF;
    r.carriedB = 0x1234;
    r.carriedC = 0x56;
    return r;
}

// The requests of a complete read as pairs: the count {19, 3} is asked twice, then one {19, 0}
// follows for each record. For n = 3 that makes six requests.
Requests_t ReadAll(int n)
{
    Requests_t r = {{1, 0}, {19, 3}, {19, 3}};
    for (int i = 0; i < n; ++i) r.push_back({19, 0});
    return r;
}

} // namespace

// After a reset the simulated instrument holds three records, and the expected counts build on
// that. The instrument numbers its records from 1, while the caller's array and the library's copy
// are indexed from 0, so record 3 is found at index 2.
class TestLxapiStored : public QObject {
    Q_OBJECT

private slots:
    // Runs ahead of each test and each data row, so records added or deleted in one do not change
    // the counts in the next.
    void init() { lxtest::ResetInterface(); }
    void cleanupTestCase() { lxtest::ResetInterface(); }

    void countAndNothingStored();
    void capacityBelowTheCount();
    void recordsAsStored();
    void colourValuesKeepTheRestOfTheRecord();
    void unreadableObserverFailsTheColour();
    void repeatedReadSendsOnlyTheCount();
    void copyIsReadAgainAfterRemoteOn();
    void countAboveAHundredIsNoCount();
    void deleteOne();
    void deleteAll();
    void deleteRefused_data();
    void deleteRefused();
    void managerHoldsAtMostAHundred();
    void remoteOffAndNull_data();
    void remoteOffAndNull();
};

// An empty instrument is a valid result for the count but an error for the read: the first gives 0
// records and returns 0, the second returns 5809. The count starts at -1 to show that the 0 was
// really written.
void TestLxapiStored::countAndNothingStored()
{
    LXSim_ClearRecords(0);
    void* handle = OpenRemote();
    QVERIFY(handle);
    int count = -1;
    QCOMPARE(LXGetDeviceStoredDataNum(handle, &count), 0);
    QCOMPARE(count, 0);
    tLX_LISTDATA records[2];
    QCOMPARE(LXGetDeviceStoredData(handle, records, LX_CS_SPECTRUM, 2), 5809);
    QCOMPARE(LXGetDeviceStoredDataNum(handle, nullptr), 5901);
}

// Three records and two added ones make five, one more than the array holds. The read is refused
// with 5804 and does not deliver the first four, and the request list ends after the count, so no
// record is fetched in vain.
void TestLxapiStored::capacityBelowTheCount()
{
    const tLXSIM_RECORD r = MakeRecord(1.0f);
    LXSim_AddRecord(0, &r);
    LXSim_AddRecord(0, &r);
    QCOMPARE(LXSim_RecordCount(0), 5);
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    std::vector<tLX_LISTDATA> records(4);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 4), 5804);
    QCOMPARE(Requests(), (Requests_t{{1, 0}, {19, 3}}));
}

// Reading as LX_CS_SPECTRUM must hand the records over without any conversion, so the spectra are
// compared bit by bit and not within a tolerance.
void TestLxapiStored::recordsAsStored()
{
    const tLXSIM_RECORD added = MakeRecord(0.25f, 1);
    QCOMPARE(LXSim_AddRecord(0, &added), 4);
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    std::vector<tLX_LISTDATA> records(4);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 4), 0);
    QCOMPARE(Requests(), ReadAll(4));
    for (int i = 0; i < 4; ++i) {
        tLXSIM_RECORD stored;
        // The simulator is asked by record number, hence i + 1 for index i.
        QCOMPARE(LXSim_GetRecord(0, i + 1, &stored), 0);
        QCOMPARE(std::memcmp(records[size_t(i)].value, stored.spectrum, sizeof(stored.spectrum)), 0);
        QCOMPARE(records[size_t(i)].date.year, uint32_t(stored.year));
        QCOMPARE(records[size_t(i)].date.second, uint32_t(stored.second));
    }
    // The record added above came last and has known values in all its fields. Its date differs
    // from that of the first record, so dates assigned to the wrong record would show.
    const tLX_LISTDATA& last = records[3];
    QCOMPARE(last.date.month, 3u);
    QCOMPARE(last.date.day, 5u);
    QCOMPARE(last.date.hour, 7u);
    QCOMPARE(last.date.minute, 8u);
    QCOMPARE(last.observer, 1u);
    QCOMPARE(last.carriedA, 0xBEEFu);
    QCOMPARE(last.carriedB, 0x1234u);
    QCOMPARE(last.carriedC, 0x56u);
    QCOMPARE(records[0].date.year, 2026u);
    QCOMPARE(records[0].date.hour, 9u);
}

// For colour values only the first three entries of the value array are written. The remaining
// entries keep what the caller had there, and the date, observer and carried fields are the same
// as in a read of the spectrum.
void TestLxapiStored::colourValuesKeepTheRestOfTheRecord()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    std::vector<tLX_LISTDATA> asStored(3), evxy(3);
    QCOMPARE(LXGetDeviceStoredData(handle, asStored.data(), LX_CS_SPECTRUM, 3), 0);
    // The 7s mark the entries that the call has to leave alone, from index 3 to 420.
    for (auto& r : evxy)
        for (float& v : r.value) v = 7.0f;
    QCOMPARE(LXGetDeviceStoredData(handle, evxy.data(), LX_CS_EVXY, 3), 0);
    for (size_t i = 0; i < 3; ++i) {
        // The value array takes 421 * 4 = 1684 bytes. The 40 bytes after it are the rest of the
        // record: six date fields, the observer and three carried values of four bytes each.
        QCOMPARE(std::memcmp(reinterpret_cast<const uint8_t*>(&evxy[i]) + 1684,
                             reinterpret_cast<const uint8_t*>(&asStored[i]) + 1684, 40),
                 0);
        QCOMPARE(evxy[i].value[3], 7.0f);
        QCOMPARE(evxy[i].value[420], 7.0f);
        // The same numbers liblxcolor gives for the stored spectrum.
        tCOLOR c = {};
        // The observer comes from the record itself, so each spectrum is evaluated with the one it
        // was stored with.
        c.colorSpace = COLORSPACE_EVXY;
        c.observer = asStored[i].observer;
        c.illuminant = ILLUMINANT_EMISSIVE2;
        QCOMPARE(SpectrumToColor(asStored[i].value, 421, &c), 0);
        // The two libraries order the numbers differently: liblxcolor puts the illuminance last,
        // at index 2, while the record has it first, followed by x and y.
        QCOMPARE(evxy[i].value[0], c.values[2]);
        QCOMPARE(evxy[i].value[1], c.values[0]);
        QCOMPARE(evxy[i].value[2], c.values[1]);
    }
    // The first record is D65 at 1000 lx.
    QVERIFY(std::fabs(evxy[0].value[0] - 1000.0f) < 1.0f);
    QVERIFY(std::fabs(evxy[0].value[1] - 0.3127f) < 0.001f);
    QVERIFY(std::fabs(evxy[0].value[2] - 0.3290f) < 0.001f);
}

// Observer 2 cannot be used for a colour calculation. One such record among four fails the whole
// call with 5808, and the cause, 30104, is left in the error list.
void TestLxapiStored::unreadableObserverFailsTheColour()
{
    const tLXSIM_RECORD odd = MakeRecord(0.5f, 2);
    LXSim_AddRecord(0, &odd);
    void* handle = OpenRemote();
    QVERIFY(handle);
    std::vector<tLX_LISTDATA> records(4);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_EVXY, 4), 5808);
    QCOMPARE(Errors(handle), std::vector<int>{30104});
    // As stored it is handed over all the same.
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 4), 0);
    QCOMPARE(records[3].observer, 2u);
}

// The library keeps a copy of what it has read. When the instrument's count still equals that of
// the copy, the records come from the copy, and two requests are sent where a full read of three
// records takes six.
void TestLxapiStored::repeatedReadSendsOnlyTheCount()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    std::vector<tLX_LISTDATA> records(3);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
    LXSim_ClearLog();
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
    QCOMPARE(Requests(), (Requests_t{{1, 0}, {19, 3}}));
}

// The copy is checked against the instrument by the count alone. An exchange of records that
// leaves the count at 3 therefore goes unnoticed until remote mode is switched on again, which
// makes the next read fetch everything.
void TestLxapiStored::copyIsReadAgainAfterRemoteOn()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    std::vector<tLX_LISTDATA> records(3);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
    // The user deletes one and measures another on the instrument: the count stays 3.
    tLXSIM_RECORD kept[2];
    // The records to keep must be fetched before the simulator is cleared. They return as numbers
    // 1 and 2, and the new measurement becomes number 3.
    LXSim_GetRecord(0, 2, &kept[0]);
    LXSim_GetRecord(0, 3, &kept[1]);
    LXSim_ClearRecords(0);
    LXSim_AddRecord(0, &kept[0]);
    LXSim_AddRecord(0, &kept[1]);
    const tLXSIM_RECORD fresh = MakeRecord(3.0f);
    LXSim_AddRecord(0, &fresh);
    // Without a new remote-on the copy is taken as current.
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
    // The third record is still the old one, which shows that it came from the copy.
    QVERIFY(records[2].value[0] != fresh.spectrum[0]);
    // Remote off and on: the copy is read again.
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_OFF), 0);
    QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_ON), 0);
    LXSim_ClearLog();
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
    QCOMPARE(Requests(), ReadAll(3));
    QCOMPARE(records[2].value[0], fresh.spectrum[0]);
    // The former record 2 has moved to the first place, so the earlier records were read anew too
    // and not just the last one.
    QCOMPARE(records[0].value[100], kept[0].spectrum[100]);
}

// 100 is the largest count the library accepts. An answer of 101 is an error for both calls, even
// with room for 200 records, and the caller's count keeps its -1. The 100 afterwards shows that
// the limit itself is still valid.
void TestLxapiStored::countAboveAHundredIsNoCount()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_SetFault(LXSIM_FAULT_STORED_COUNT, 0, 101);
    int count = -1;
    QCOMPARE(LXGetDeviceStoredDataNum(handle, &count), 5903);
    QCOMPARE(count, -1);
    std::vector<tLX_LISTDATA> records(200);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 200), 5803);
    LXSim_SetFault(LXSIM_FAULT_STORED_COUNT, 0, 100);
    QCOMPARE(LXGetDeviceStoredDataNum(handle, &count), 0);
    QCOMPARE(count, 100);
}

// Deletes record 3 of 5 and checks that the instrument and the library's copy stay in step. What
// was number 4 becomes number 3 in both.
void TestLxapiStored::deleteOne()
{
    const tLXSIM_RECORD a = MakeRecord(4.0f), b = MakeRecord(5.0f);
    LXSim_AddRecord(0, &a);
    LXSim_AddRecord(0, &b);
    void* handle = OpenRemote();
    QVERIFY(handle);
    std::vector<tLX_LISTDATA> records(5);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 5), 0);
    LXSim_ClearLog();
    QCOMPARE(LXDeleteDeviceStoredData(handle, 3), 0);
    // The count is asked ahead of the delete request {19, 2}, because the number has to be
    // compared with what is stored now.
    QCOMPARE(Requests(), (Requests_t{{1, 0}, {1, 0}, {19, 3}, {19, 2}}));
    QCOMPARE(LXSim_RecordCount(0), 4);
    // The copy moved its later records up, like the instrument.
    const cMeasDataMng& copy = cTervanFactory::GetInstance().Find(handle)->StoredCopy();
    QCOMPARE(copy.GetCount(), 4);
    tLX_LISTDATA third;
    QCOMPARE(copy.GetData(&third, 2), 0);
    QCOMPARE(third.value[0], a.spectrum[0]);
    LXSim_ClearLog();
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 5), 0);
    // The read after the deletion needs only the count: the copy also has four records and still
    // serves. Had it been discarded, the requests of a full read would follow.
    QCOMPARE(Requests(), (Requests_t{{1, 0}, {19, 3}}));
    QCOMPARE(records[3].value[0], b.spectrum[0]);
}

// The caller passes -1 to delete everything. The copy has to be emptied as well, or it would keep
// records that no longer exist.
void TestLxapiStored::deleteAll()
{
    void* handle = OpenRemote();
    QVERIFY(handle);
    std::vector<tLX_LISTDATA> records(3);
    QCOMPARE(LXGetDeviceStoredData(handle, records.data(), LX_CS_SPECTRUM, 3), 0);
    LXSim_ClearLog();
    QCOMPARE(LXDeleteDeviceStoredData(handle, -1), 0);
    tLXSIM_LOGENTRY last;
    const auto log = lxtest::Log(LXSIM_PIPE_CMD_OUT);
    last = log.back();
    QCOMPARE(int(last.report[0]), 19);
    QCOMPARE(int(last.report[4]), 2);
    // Bytes 6 and 7 hold the record number, high byte first. The caller's -1 is sent as 0, a value
    // that the exported function refuses when a caller passes it.
    QCOMPARE(int(last.report[6]) << 8 | last.report[7], 0);
    QCOMPARE(LXSim_RecordCount(0), 0);
    QCOMPARE(cTervanFactory::GetInstance().Find(handle)->StoredCopy().GetCount(), 0);
}

// 4 is a possible record number but more than the three stored, which gives 8906. 0, 101 and -2
// lie outside 1 to 100 and are not the -1 for all, which gives 8901.
void TestLxapiStored::deleteRefused_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("result");
    QTest::newRow("above the stored count") << 4 << 8906;
    QTest::newRow("0") << 0 << 8901;
    QTest::newRow("101") << 101 << 8901;
    QTest::newRow("-2") << -2 << 8901;
}

void TestLxapiStored::deleteRefused()
{
    QFETCH(int, number);
    QFETCH(int, result);
    void* handle = OpenRemote();
    QVERIFY(handle);
    LXSim_ClearLog();
    QCOMPARE(LXDeleteDeviceStoredData(handle, number), result);
    // Other requests are allowed, since finding out that 4 is too high takes the count. Only the
    // delete request itself must not appear.
    for (const auto& r : Requests()) QVERIFY(!(r.first == 19 && r.second == 2));
    QCOMPARE(LXSim_RecordCount(0), 3);
}

// Uses the copy's container directly, without a device. The 101st record is refused with 101 and
// leaves the count at 100. Valid indexes run from 0 to 99, and both 100 and -1 give 102.
void TestLxapiStored::managerHoldsAtMostAHundred()
{
    cMeasDataMng copy;
    tLX_LISTDATA r = {};
    for (int i = 0; i < 100; ++i) {
        r.value[0] = float(i);
        QCOMPARE(copy.AddData(r), 0);
    }
    QCOMPARE(copy.AddData(r), 101);
    QCOMPARE(copy.GetCount(), 100);
    tLX_LISTDATA out;
    QCOMPARE(copy.GetData(&out, 100), 102);
    QCOMPARE(copy.GetData(&out, -1), 102);
    QCOMPARE(copy.DeleteData(0), 0);
    QCOMPARE(copy.GetData(&out, 0), 0);
    // Each record holds its own index as first value, so the 1 at index 0 shows that the later
    // records moved up.
    QCOMPARE(out.value[0], 1.0f);
}

// Each row has one expected code per call, for counting, reading and deleting. Deleting takes no
// pointer, so its part of the null row is record number 0.
void TestLxapiStored::remoteOffAndNull_data()
{
    QTest::addColumn<bool>("remote");
    QTest::addColumn<bool>("null");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("data");
    QTest::addColumn<int>("erase");
    QTest::newRow("remote off") << false << false << 5902 << 5802 << 8904;
    QTest::newRow("null") << true << true << 5901 << 5801 << 8901;
}

void TestLxapiStored::remoteOffAndNull()
{
    QFETCH(bool, remote);
    QFETCH(bool, null);
    QFETCH(int, num);
    QFETCH(int, data);
    QFETCH(int, erase);
    void* handle = nullptr;
    // Opened without the OpenRemote helper, because one of the rows needs a device with remote
    // mode still off.
    QCOMPARE(LXOpenDevice(&handle), 0);
    if (remote) QCOMPARE(LXSetRemoteMode(handle, LX_REMOTE_ON), 0);
    int count = 0;
    tLX_LISTDATA records[3];
    QCOMPARE(LXGetDeviceStoredDataNum(handle, null ? nullptr : &count), num);
    QCOMPARE(LXGetDeviceStoredData(handle, null ? nullptr : records, LX_CS_SPECTRUM, 3), data);
    QCOMPARE(LXDeleteDeviceStoredData(handle, null ? 0 : 1), erase);
}

// This variant creates no application object at all, so nothing in these tests may depend on an
// event loop.
QTEST_APPLESS_MAIN(TestLxapiStored)
#include "tst_lxapi_stored.moc"
