// liblxhid: the choice of backend, the interface checks and the simulated LX-610K as a device on the wire.
#include <QtTest>

#include "lx610k.h"
#include "lxhid.h"
#include "lxhidSimulator.h"

#include <cstring>

namespace {

using Report = std::array<uint8_t, DICOM_REPORT_SIZE>;

// Parameters start at byte 4 and all other bytes stay zero: Request(19, {2, 0, 0, 2}) begins 19,
// 4, 0, 0, 2, 0, 0, 2.
Report Request(uint8_t code, std::initializer_list<uint8_t> params, uint8_t type = 4)
{
    Report r{};
    r[0] = code;
    r[1] = type;
    int i = 4;
    for (uint8_t p : params) r[static_cast<size_t>(i++)] = p;
    return r;
}

uint32_t BE32(const uint8_t* p)
{
    // Each byte is widened before the shift; as a plain int, a byte of 128 or more shifted by 24
    // would reach the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Puts the bits together as an integer first, so the result does not depend on the byte order of
// the host.
float BEFloat(const uint8_t* p)
{
    const uint32_t u = BE32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

} // namespace

// Most tests follow one pattern: StartSimulator opens a fresh instrument, Send writes a request
// and Answer reads one report back, while the LXSim hooks set up or inspect the other side.
class TestLxhid : public QObject {
    Q_OBJECT

private:
    tagDICOM_INTERFACE* m_iface = nullptr;

    // The order matters: the variable must be set before DICOM_Initialize chooses the backend, and
    // the reset must come before the enumeration because it invalidates open interfaces. A failing
    // QCOMPARE leaves only this helper, not the test that called it.
    void StartSimulator()
    {
        qputenv("MERVIK_LX610K", "simulator");
        QCOMPARE(DICOM_Initialize(0, 0, 0), DICOM_SUCCESS);
        LXSim_Reset();
        m_iface = nullptr;
        QCOMPARE(DICOM_EnumDevice(&m_iface), DICOM_SUCCESS);
    }

    tDICOM_ERROR_TYPE Send(const Report& r)
    {
        uint32_t n = 0;
        return DICOM_WriteCmd(m_iface, r.data(), &n, 5000);
    }

    // Reads one report from the command pipe or the data pipe. A failed read is marked by 0xEE in
    // byte 0, where the answers checked here carry 1 or 2.
    Report Answer(bool dataPipe = false)
    {
        Report r{};
        uint32_t n = 0;
        const tDICOM_ERROR_TYPE result = dataPipe ? DICOM_ReadData(m_iface, r.data(), &n, 5000)
                                                  : DICOM_ReadCmd(m_iface, r.data(), &n, 5000);
        if (result != DICOM_SUCCESS) r[0] = 0xEE;
        return r;
    }

private slots:
    // Qt Test runs this after each test and each data row, also after a failed one. The simulator
    // outlives a test, so a fault left set would spoil the next.
    void cleanup()
    {
        LXSim_ClearFaults();
        DICOM_Exit();
    }

    void backendComesFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("backend");
        QTest::newRow("simulator") << QByteArray("simulator") << int(DICOM_SUCCESS) << "simulator";
        QTest::newRow("usb") << QByteArray("usb") << int(DICOM_SUCCESS) << "usb";
        // No silent fallback to invented data: an unknown value is an error.
        QTest::newRow("capitalised") << QByteArray("Simulator") << int(DICOM_ERR_BACKEND) << "";
        QTest::newRow("unknown") << QByteArray("demo") << int(DICOM_ERR_BACKEND) << "";
    }

    void backendComesFromTheEnvironment()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, result);
        QFETCH(QString, backend);
        qputenv("MERVIK_LX610K", value);
        QCOMPARE(int(DICOM_Initialize(0x1234, 0x5678, 0)), result);
        QCOMPARE(QString(DICOM_GetBackendName()), backend);
        tagDICOM_INTERFACE* iface = nullptr;
        // After a refused value the library must count as not initialized, so enumeration fails
        // too.
        if (result != DICOM_SUCCESS) QCOMPARE(DICOM_EnumDevice(&iface), DICOM_ERR_NOT_INITIALIZED);
    }

    // Without identifiers the USB backend starts but finds nothing: enumeration gives no device
    // and leaves the pointer null.
    void usbWithoutIdentifiersOpensNothing()
    {
        qputenv("MERVIK_LX610K", "usb");
        QCOMPARE(DICOM_Initialize(0, 0, 0), DICOM_SUCCESS);
        tagDICOM_INTERFACE* iface = nullptr;
        QCOMPARE(DICOM_EnumDevice(&iface), DICOM_ERR_NO_DEVICE);
        QVERIFY(!iface);
        // Starts at 99 so that the 0 below proves the call wrote it.
        uint32_t count = 99;
        QCOMPARE(DICOM_GetNumConnected(&count, 0), DICOM_SUCCESS);
        QCOMPARE(count, 0u);
    }

    // StartSimulator has already opened instrument 0, so the newly plugged one gets index 1 and
    // the next enumeration. A third finds nothing free until the second is closed.
    void eachEnumerationOpensTheNextInstrument()
    {
        StartSimulator();
        QCOMPARE(LXSim_Plug("12345678"), 1);
        QCOMPARE(LXSim_Plug("1234567"), -1);
        tagDICOM_INTERFACE* second = nullptr;
        tagDICOM_INTERFACE* third = nullptr;
        QCOMPARE(DICOM_EnumDevice(&second), DICOM_SUCCESS);
        QVERIFY(second != m_iface);
        QCOMPARE(DICOM_EnumDevice(&third), DICOM_ERR_NO_DEVICE);
        wchar_t serial[33];
        QCOMPARE(DICOM_GetSerialNumber(second, serial, 33), DICOM_SUCCESS);
        QCOMPARE(QString::fromWCharArray(serial), QString("12345678"));
        // A short buffer keeps capacity - 1 characters and is terminated.
        wchar_t shortBuffer[5];
        QCOMPARE(DICOM_GetSerialNumber(m_iface, shortBuffer, 5), DICOM_SUCCESS);
        QCOMPARE(QString::fromWCharArray(shortBuffer), QString("6100"));
        QCOMPARE(DICOM_CloseDevice(second), DICOM_SUCCESS);
        QCOMPARE(DICOM_EnumDevice(&third), DICOM_SUCCESS);
    }

    void interfacesAndPointersAreChecked()
    {
        StartSimulator();
        Report r = Request(241, {});
        uint32_t n = 0;
        QCOMPARE(DICOM_WriteCmd(m_iface, r.data(), nullptr, 5000), DICOM_ERR_ARGUMENT);
        QCOMPARE(DICOM_WriteCmd(m_iface, nullptr, &n, 5000), DICOM_ERR_ARGUMENT);
        // A pointer that never came from DICOM_EnumDevice must be turned down.
        auto* invented = reinterpret_cast<tagDICOM_INTERFACE*>(r.data());
        QCOMPARE(DICOM_WriteCmd(invented, r.data(), &n, 5000), DICOM_ERR_ARGUMENT);
        // No report reached the simulator, so the checks come before the write.
        QCOMPARE(LXSim_LogCount(), 0);
        // An interface of a reset simulator is unknown.
        LXSim_Reset();
        QCOMPARE(DICOM_WriteCmd(m_iface, r.data(), &n, 5000), DICOM_ERR_ARGUMENT);
    }

    // The long timeout must make no difference: with an empty queue the simulator reports the
    // timeout straight away and sets the byte count, 7 before, to 0.
    void readWithNothingQueuedFailsAtOnce()
    {
        StartSimulator();
        Report r{};
        uint32_t n = 7;
        QCOMPARE(DICOM_ReadCmd(m_iface, r.data(), &n, 130000), DICOM_ERR_TIMEOUT);
        QCOMPARE(n, 0u);
        QCOMPARE(DICOM_ReadData(m_iface, r.data(), &n, 130000), DICOM_ERR_TIMEOUT);
    }

    // Parameters 1, 1 switch remote mode on, and byte 5 of the answer gives the mode. After
    // closing and opening again, both the hook and a request with parameter 0 must still find 1.
    void remoteModeIsKeptAcrossOpens()
    {
        StartSimulator();
        QCOMPARE(Send(Request(1, {1, 1})), DICOM_SUCCESS);
        QCOMPARE(Answer()[5], uint8_t(1));
        QCOMPARE(DICOM_CloseDevice(m_iface), DICOM_SUCCESS);
        QCOMPARE(DICOM_EnumDevice(&m_iface), DICOM_SUCCESS);
        QCOMPARE(LXSim_RemoteMode(0), 1);
        QCOMPARE(Send(Request(1, {0})), DICOM_SUCCESS);
        QCOMPARE(Answer()[5], uint8_t(1));
    }

    void firmwareAnswersInBcd()
    {
        StartSimulator();
        QCOMPARE(Send(Request(241, {})), DICOM_SUCCESS);
        const Report a = Answer();
        QCOMPARE(a[0], uint8_t(1));
        QCOMPARE(a[1], uint8_t(4));
        // In BCD the byte 0x12 reads as twelve, so this is 1, 12 and 5. The length is given
        // because the bytes contain a zero, which would end a plain string.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(&a[4]), 4), QByteArray("\x01\x12\x00\x05", 4));
    }

    void storedRecordsArePublishedIlluminants()
    {
        StartSimulator();
        QCOMPARE(LXSim_RecordCount(0), 3);
        for (int number = 1; number <= 3; ++number) {
            tLXSIM_RECORD r;
            QCOMPARE(LXSim_GetRecord(0, number, &r), 0);
            QCOMPARE(int(r.year), 2026);
            float peak = 0.0f;
            for (float v : r.spectrum) {
                QVERIFY(v >= 0.0f);
                peak = std::max(peak, v);
            }
            // Indoor light of some hundred lux peaks at a few mW per square metre and nanometre.
            QVERIFY2(peak > 1e-3f && peak < 0.5f, qPrintable(QString::number(peak)));
        }
        // A record as the instrument sends it: number, spectrum and date, big-endian.
        QCOMPARE(Send(Request(19, {0, 0, 0, 2})), DICOM_SUCCESS);
        // The first report of a record has type 1, and its spectrum starts at byte 8.
        Report first = Answer();
        QCOMPARE(first[1], uint8_t(1));
        tLXSIM_RECORD second;
        LXSim_GetRecord(0, 2, &second);
        QCOMPARE(BEFloat(&first[8]), second.spectrum[0]);
    }

    // With request 19, a first parameter of 2 deletes the record named by the last one. Once
    // record 2 is gone, the former third must answer to number 2; one spectrum value is compared
    // to recognize it.
    void deletedRecordsMoveUp()
    {
        StartSimulator();
        tLXSIM_RECORD third;
        LXSim_GetRecord(0, 3, &third);
        QCOMPARE(Send(Request(19, {2, 0, 0, 2})), DICOM_SUCCESS);
        QCOMPARE(Answer()[0], uint8_t(1));
        QCOMPARE(LXSim_RecordCount(0), 2);
        tLXSIM_RECORD now;
        LXSim_GetRecord(0, 2, &now);
        QCOMPARE(now.spectrum[200], third.spectrum[200]);
    }

    void measurementDataAreNineReportsOfKindTwo_data()
    {
        QTest::addColumn<bool>("overflow");
        QTest::newRow("lamp") << false;
        QTest::newRow("counts at 20000") << true;
    }

    // One measurement fills the data pipe with nine reports, the first of type 1 and the last of
    // type 3. The first count is a big-endian float at byte 8 of the first report.
    void measurementDataAreNineReportsOfKindTwo()
    {
        QFETCH(bool, overflow);
        StartSimulator();
        LXSim_SetFault(LXSIM_FAULT_COUNT_20000, 0, overflow ? 1 : 0);
        QCOMPARE(Send(Request(17, {3})), DICOM_SUCCESS);
        QCOMPARE(Answer()[0], uint8_t(1));
        std::vector<Report> reports;
        // Reads until Answer gives its 0xEE mark, which here means the pipe is empty.
        for (Report r = Answer(true); r[0] != 0xEE; r = Answer(true)) reports.push_back(r);
        QCOMPARE(int(reports.size()), 9);
        QCOMPARE(reports.front()[0], uint8_t(2));
        QCOMPARE(reports.front()[1], uint8_t(1));
        QCOMPARE(reports.back()[1], uint8_t(3));
        const float count0 = BEFloat(&reports[0][8]);
        // With the fault the count is exactly 20000; with the normal lamp it must lie between 200
        // and 20000.
        QVERIFY(overflow ? count0 == 20000.0f : count0 > 200.0f && count0 < 20000.0f);
    }

    void exposureControlCanNeverBeReady_data()
    {
        QTest::addColumn<bool>("never");
        QTest::addColumn<int>("secondRead");
        QTest::newRow("ready after one read") << false << 1;
        QTest::newRow("never ready") << true << 2;
    }

    // Parameters 0, 2, 0 start the exposure control and a lone 2 asks for its state. Byte 4
    // answers 2 while it is busy and 1 once it is ready, so the normal row goes from 2 to 1 and
    // the fault row stays at 2.
    void exposureControlCanNeverBeReady()
    {
        QFETCH(bool, never);
        QFETCH(int, secondRead);
        StartSimulator();
        LXSim_SetFault(LXSIM_FAULT_EXPOSE_NEVER_READY, 0, never);
        Send(Request(162, {0, 2, 0}));
        Answer();
        Send(Request(162, {2}));
        QCOMPARE(int(Answer()[4]), 2);
        Send(Request(162, {2}));
        QCOMPARE(int(Answer()[4]), secondRead);
    }

    void standingFaultsBendTheAnswers_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("value");
        QTest::newRow("no measuring time") << int(LXSIM_FAULT_NO_MEASURE_TIME) << 1;
        QTest::newRow("stored count 20000") << int(LXSIM_FAULT_STORED_COUNT) << 20000;
        QTest::newRow("calibration leading -20") << int(LXSIM_FAULT_CALIB_LEADING) << -20;
    }

    // Each row sets one standing fault, looks for it in the answer it bends, then clears it and
    // checks that the true record count is back.
    void standingFaultsBendTheAnswers()
    {
        QFETCH(int, fault);
        QFETCH(int, value);
        StartSimulator();
        QCOMPARE(LXSim_SetFault(fault, 0, value), 0);
        if (fault == LXSIM_FAULT_NO_MEASURE_TIME) {
            Send(Request(17, {0}));
            Answer();
            Send(Request(17, {1}));
            const Report status = Answer();
            QCOMPARE(int(status[5]), 3);
            // The time is a 32-bit number at byte 8, and the fault makes it zero.
            QCOMPARE(BE32(&status[8]), 0u);
        } else if (fault == LXSIM_FAULT_STORED_COUNT) {
            Send(Request(19, {3}));
            const Report count = Answer();
            // The count is in bytes 6 and 7, high byte first: 20000 is 0x4E20, so they hold 0x4E
            // and 0x20.
            QCOMPARE(int(count[6] << 8 | count[7]), value);
        } else {
            Send(Request(16, {3, 0, 0, 1}));
            QCOMPARE(Answer()[0], uint8_t(1));
            const Report first = Answer(true);
            // The leading value is signed: -20 travels as 0xFFFFFFEC and needs the cast to compare
            // equal.
            QCOMPARE(int32_t(BE32(&first[4])), value);
        }
        LXSim_ClearFaults();
        Send(Request(19, {3}));
        // Byte 7 alone is enough for a count of 3. Data reports left unread by the calibration row
        // do not matter, as this answer comes through the command pipe.
        QCOMPARE(int(Answer()[7]), 3);
    }

    // The name is checked first, so an unknown function gives -1. The forced failure has a count
    // of 1: the first Send uses it up and the second goes through.
    void callsCanBeMadeToFail()
    {
        StartSimulator();
        QCOMPARE(LXSim_FailCall("DICOM_Nothing", 3, 1), -1);
        QCOMPARE(LXSim_FailCall("DICOM_WriteCmd", DICOM_ERR_IO, 1), 0);
        QCOMPARE(Send(Request(241, {})), DICOM_ERR_IO);
        QCOMPARE(Send(Request(241, {})), DICOM_SUCCESS);
        // A read fault on report 2 of the command pipe.
        LXSim_SetFault(LXSIM_FAULT_READ_CMD_REPORT, 2, DICOM_ERR_TIMEOUT);
        // The answer to the second Send is still waiting. Reading it is report 1 after the fault
        // was set and passes; the answer to the next request is report 2 and fails.
        QCOMPARE(Answer()[0], uint8_t(1));
        Send(Request(241, {}));
        QCOMPARE(Answer()[0], uint8_t(0xEE));
    }

    // One request and its answer make two log entries but a single exchange. Entry 0 is the older
    // one, the request, and index 2 lies past the end.
    void logRecordsEveryReport()
    {
        StartSimulator();
        Send(Request(241, {}));
        Answer();
        QCOMPARE(LXSim_LogCount(), 2);
        tLXSIM_LOGENTRY e;
        QCOMPARE(LXSim_LogEntry(0, &e), 0);
        QCOMPARE(e.pipe, int(LXSIM_PIPE_CMD_OUT));
        QCOMPARE(e.report[0], uint8_t(241));
        QCOMPARE(LXSim_LogEntry(1, &e), 0);
        QCOMPARE(e.pipe, int(LXSIM_PIPE_CMD_IN));
        QCOMPARE(LXSim_LogEntry(2, &e), -1);
        QCOMPARE(LXSim_ExchangeCount(), 1);
    }
};

// Supplies main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLxhid)
#include "tst_lxhid.moc"
