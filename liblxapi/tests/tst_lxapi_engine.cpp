// liblxAPI's command engine against the simulated LX-610K: the return-code table, the four exchange
// operations with their codes, and what each records in the error list.
#include <QtTest>

#include "LxCommands.h"
#include "LxTestSupport.h"

#include <cstring>

using namespace lxtest;

// Drives the command engine of a simulated instrument through its four exchanges (single report,
// block, stream, calibration) and checks what each returns, copies and records. A test usually
// opens a device, arms a fault in the simulator, runs one exchange, then looks at the return code,
// the caller's buffer and the error list. Return codes of the instrument are translated first; the
// block and stream exchanges put the translation into the error list and return a code of their
// own. The last tests cover the state kept by the device object: errors, the pending warning and
// remote mode. Faults live in the simulator and not in the device, so they are cleared after every
// case.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A request of the factory-memory command for the calibration data (a 3096-byte block answer).
CmdPacket CalibrationRequest()
{
    // Operation 0 (read) and kind 3 (calibration data) are the first two header bytes. The answer
    // needs many reports, which the block and stream tests depend on.
    CmdPacket cmd(lxcmd::FactoryData, lxpkt::Single, 0);
    const uint8_t header[4] = {0, 3, 0, 0};
    cmd.SetParam(header, 4);
    return cmd;
}

// Chooses the call under test. The test tables store it as int, because that needs no metatype
// registration.
enum Exchange { Single, Block, Stream, Calib };

} // namespace

class TestLxapiEngine : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { LXSim_ClearFaults(); }

    // 1 and 17 both count as success. 0, 5 and 255 have no entry of their own and share 2906, so
    // an unknown code is never taken for success.
    void returnCodesAreTranslated_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("translated");
        const int table[][2] = {{1, 0},    {2, 2901}, {3, 2902},  {4, 2903},  {6, 2904},
                                {15, 2905}, {17, 0},  {5, 2906}, {0, 2906}, {255, 2906}};
        for (const auto& row : table)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }

    // Checks the translation twice, as a plain function and through a real exchange. The answer
    // packet keeps the instrument's own code, so a caller can still see which unlisted code led to
    // 2906.
    void returnCodesAreTranslated()
    {
        QFETCH(int, device);
        QFETCH(int, translated);
        QCOMPARE(changeER_CODE(static_cast<enumRETCODE>(device)), translated);
        auto dev = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, device);
        CmdPacket cmd(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        ResPacket res;
        QCOMPARE(dev->ExecCommand(cmd, res), translated);
        QCOMPARE(int(res.GetRetCode()), device);
        QVERIFY(Errors(*dev).empty());  // the single-report exchange records nothing
    }

    void closedDeviceSendsNothing_data()
    {
        QTest::addColumn<int>("exchange");
        QTest::addColumn<int>("code");
        QTest::newRow("single") << int(Single) << 6001;
        QTest::newRow("block") << int(Block) << 1501;
        QTest::newRow("stream") << int(Stream) << 7001;
        QTest::newRow("calibration") << int(Calib) << 10301;
    }

    // The log is cleared after closing, so whatever opening and closing sent is not counted. An
    // empty log then proves that the check comes before any transfer.
    void closedDeviceSendsNothing()
    {
        QFETCH(int, exchange);
        QFETCH(int, code);
        auto dev = OpenSimulated();
        dev->Close();
        LXSim_ClearLog();
        CmdPacket cmd(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        ResPacket res;
        cDataStream<ResPacket> stream;
        uint8_t block[60];
        int result = 0;
        switch (exchange) {
        case Single: result = dev->ExecCommand(cmd, res); break;
        case Block: result = dev->ExecCommand(cmd, block, 60); break;
        case Stream: result = dev->ExecCommand(cmd, stream); break;
        default: result = dev->ExecCommand_Calib(cmd, res); break;
        }
        QCOMPARE(result, code);
        QCOMPARE(LXSim_LogCount(), 0);
    }

    // Within an exchange the last digit tells the stage: 2 for sending, 3 for the answer, 4 for
    // more reports than expected. Endless answers separate the exchanges: a stream reads until the
    // end and fails, while a block stops once it has its bytes.
    void transportFailuresHaveTheirCodes_data()
    {
        QTest::addColumn<int>("exchange");
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("single send") << int(Single) << int(LXSIM_FAULT_WRITE_REPORT) << 2 << 6002;
        QTest::newRow("single answer") << int(Single) << int(LXSIM_FAULT_READ_CMD_REPORT) << 3 << 6003;
        QTest::newRow("single two reports") << int(Single) << int(LXSIM_FAULT_EXTRA_REPORTS) << 1 << 6004;
        QTest::newRow("single endless") << int(Single) << int(LXSIM_FAULT_ENDLESS) << 0 << 6003;
        QTest::newRow("block send") << int(Block) << int(LXSIM_FAULT_WRITE_REPORT) << 2 << 1502;
        QTest::newRow("block answer") << int(Block) << int(LXSIM_FAULT_READ_CMD_REPORT) << 3 << 1503;
        // A block takes the reports it needs and leaves the endless rest to be discarded.
        QTest::newRow("block endless") << int(Block) << int(LXSIM_FAULT_ENDLESS) << 0 << 0;
        QTest::newRow("block type 0") << int(Block) << int(LXSIM_FAULT_ANSWER_TYPE) << 0 << 1503;
        QTest::newRow("stream send") << int(Stream) << int(LXSIM_FAULT_WRITE_REPORT) << 2 << 7002;
        QTest::newRow("stream answer") << int(Stream) << int(LXSIM_FAULT_READ_CMD_REPORT) << 3 << 7003;
        QTest::newRow("stream endless") << int(Stream) << int(LXSIM_FAULT_ENDLESS) << 0 << 7003;
        QTest::newRow("calibration send") << int(Calib) << int(LXSIM_FAULT_WRITE_REPORT) << 2 << 10302;
        QTest::newRow("calibration answer") << int(Calib) << int(LXSIM_FAULT_READ_CMD_REPORT) << 3 << 10303;
        QTest::newRow("calibration two reports") << int(Calib) << int(LXSIM_FAULT_EXTRA_REPORTS) << 1 << 10304;
    }

    void transportFailuresHaveTheirCodes()
    {
        QFETCH(int, exchange);
        QFETCH(int, fault);
        QFETCH(int, value);
        QFETCH(int, code);
        auto dev = OpenSimulated();
        // One exchange first, so that report numbers 2 and 3 fall into the one under test.
        CmdPacket version(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        ResPacket res;
        QCOMPARE(dev->ExecCommand(version, res), 0);
        // The report faults take a transport error as their value. The other faults take the
        // number in the row, for example 0 as the type of the answer.
        const bool reportFault = fault == LXSIM_FAULT_WRITE_REPORT || fault == LXSIM_FAULT_READ_CMD_REPORT;
        if (reportFault) LXSim_SetFault(fault, 1, DICOM_ERR_TIMEOUT);
        else LXSim_SetFault(fault, 1, value);
        // Block and stream get a request with a long answer. The single-report exchanges use the
        // version command, whose answer fits into one report.
        CmdPacket cmd = exchange == Single || exchange == Calib ? CmdPacket(lxcmd::FirmwareVersion, 4, 0)
                                                                : CalibrationRequest();
        std::vector<uint8_t> block(3096);
        cDataStream<ResPacket> stream;
        int result = 0;
        switch (exchange) {
        case Single: result = dev->ExecCommand(cmd, res); break;
        case Block: result = dev->ExecCommand(cmd, block.data(), 3096); break;
        case Stream: result = dev->ExecCommand(cmd, stream); break;
        default: result = dev->ExecCommand_Calib(cmd, res); break;
        }
        QCOMPARE(result, code);
        // Whatever the answer was, the next exchange is not confused by its remains.
        QCOMPARE(dev->ExecCommand(version, res), 0);
        // A success code alone could come from a report left over by the failed exchange. This
        // byte belongs to the version answer and shows that the right one was read.
        QCOMPARE(int(res.PointerParam()[1]), 0x12);
    }

    // 77 is put into the packet beforehand. It is still there afterwards, so a refused answer
    // leaves the caller's packet as it was.
    void twoReportAnswerIsNotCopied()
    {
        auto dev = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_EXTRA_REPORTS, 1, 1);
        CmdPacket cmd(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        ResPacket res;
        res.SetCode(77);
        QCOMPARE(dev->ExecCommand(cmd, res), 6004);
        QCOMPARE(int(res.GetRetCode()), 77);
    }

    // A report carries 60 bytes of data: 130 bytes need three (60 + 60 + 10), while an answer of
    // 120 ends after two and leaves 10 bytes missing, which gives 1504.
    void blockCopiesWhatTheAnswerCarries_data()
    {
        QTest::addColumn<int>("answerBytes");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("code");
        QTest::newRow("130 over three reports") << 130 << 130 << 0;
        QTest::newRow("130 over two reports") << 120 << 130 << 1504;
        QTest::newRow("size 0") << 130 << 0 << 0;
    }

    void blockCopiesWhatTheAnswerCarries()
    {
        QFETCH(int, answerBytes);
        QFETCH(int, size);
        QFETCH(int, code);
        auto dev = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_SHORT_BLOCK, 1, answerBytes);
        CmdPacket cmd = CalibrationRequest();
        // Larger than the requested size and filled with a pattern, so writing past the end shows
        // up in byte 130, the first one not asked for.
        std::vector<uint8_t> block(200, 0xAA);
        QCOMPARE(dev->ExecCommand(cmd, block.data(), size), code);
        if (size == 0) {
            QCOMPARE(int(block[0]), 0xAA);
            return;
        }
        // Header of the answer: operation 0, kind 3; then the calibration flags (3, big-endian).
        QCOMPARE(int(block[1]), 3);
        QCOMPARE(int(block[7]), 3);
        QCOMPARE(int(block[130]), 0xAA);
    }

    void failingReportCodeInABlockIsRecorded_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("recorded");
        QTest::newRow("3") << 3 << 2902;
        QTest::newRow("not in the table") << 9 << 2906;
    }

    // The first report of the answer is good and a later one reports the failure. The block
    // returns 1505 for the stage and records the translated cause, here 2902 for code 3.
    void failingReportCodeInABlockIsRecorded()
    {
        QFETCH(int, code);
        QFETCH(int, recorded);
        auto dev = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_LATER_RETURN_CODE, 1, code);
        CmdPacket cmd = CalibrationRequest();
        std::vector<uint8_t> block(130, 0);
        QCOMPARE(dev->ExecCommand(cmd, block.data(), 130), 1505);
        QCOMPARE(Errors(*dev), std::vector<int>{recorded});
        QCOMPARE(int(block[7]), 3);  // the first report's bytes stay
    }

    // Collection goes on after the failing report: 3096 bytes at 60 per report make 51.6, so 52
    // reports are in the stream. Although the call fails, the failing code is recorded once.
    void streamRecordsTheFirstFailingCode()
    {
        auto dev = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_LATER_RETURN_CODE, 1, 4);
        CmdPacket cmd = CalibrationRequest();
        cDataStream<ResPacket> stream;
        QCOMPARE(dev->ExecCommand(cmd, stream), 7004);
        QCOMPARE(Errors(*dev), std::vector<int>{2903});
        QCOMPARE(stream.Count(), 52);
    }

    // Twelve codes are offered to a list of ten. The first ten are kept and 11 and 12 are dropped,
    // so the original cause of a chain of errors survives. After clearing, unused entries hold 9
    // and not 0.
    void errorListKeepsTenCodes()
    {
        auto dev = OpenSimulated();
        for (int i = 1; i <= 12; ++i) dev->setPrevError(i);
        tER_LIST list;
        QCOMPARE(dev->GetPrevError(&list), 0);
        QCOMPARE(list.count, 10);
        QCOMPARE(list.code[9], 10);
        dev->ClearStatus();
        dev->GetPrevError(&list);
        QCOMPARE(list.count, 0);
        for (int c : list.code) QCOMPARE(c, 9);
    }

    // The warning is set before remote mode is on. Reading it is refused with 10001 and leaves the
    // output alone, but the warning itself is kept and is delivered once remote mode is on.
    void warningNeedsRemoteMode()
    {
        auto dev = OpenSimulated();
        dev->SetWarning(4);
        tWR_CODE warning = 0;
        QCOMPARE(dev->GetWarning(&warning), 10001);
        QCOMPARE(warning, 0);
        uint32_t on = 1;
        QCOMPARE(dev->CtrlRemoteMode(false, &on), 0);
        QCOMPARE(dev->GetWarning(&warning), 0);
        QCOMPARE(warning, 4);
        dev->ClearStatus();
        QCOMPARE(dev->GetWarning(&warning), 0);
        QCOMPARE(warning, 0);
    }

    void calibrationVariantDiscardsStaleData()
    {
        auto dev = OpenSimulated();
        // Stale measurement data on the data pipe...
        CmdPacket send(lxcmd::Measurement, lxpkt::Single, 0);
        // Subcommand 3 makes the instrument put its measurement data on the data pipe. Nothing
        // reads it here, so it stays there as the stale data.
        const uint8_t three = 3;
        send.SetParam(&three, 1);
        ResPacket res;
        QCOMPARE(dev->ExecCommand(send, res), 0);
        // ... is gone after the calibration start.
        CmdPacket start(lxcmd::ZeroCalibration, lxpkt::Single, 0);
        QCOMPARE(dev->ExecCommand_Calib(start, res), 0);
        uint8_t out[64];
        uint32_t n;
        // The read must find nothing and fail. Had the calibration start left the old data in
        // place, the first report of it would be returned here.
        QCOMPARE(dev->Read(out, 64, &n, kReportTimeoutMs), 7103);
    }

    // The flag chooses between asking (true) and switching (false). A null pointer and a mode
    // other than 0 or 1 are refused locally; the unchanged count of sent reports shows this for
    // mode 2.
    void remoteQueryAndSwitch()
    {
        auto dev = OpenSimulated();
        uint32_t mode = 7;
        QVERIFY(!dev->isRemoteON());
        QCOMPARE(dev->CtrlRemoteMode(true, nullptr), 301);
        mode = 2;
        const int before = Sent();
        QCOMPARE(dev->CtrlRemoteMode(false, &mode), 302);
        QCOMPARE(Sent(), before);
        mode = 1;
        QCOMPARE(dev->CtrlRemoteMode(false, &mode), 0);
        QVERIFY(dev->isRemoteON());
        QCOMPARE(LXSim_RemoteMode(0), 1);
        // The fault hits the next exchange, which is the query. Device code 2 appears in the error
        // list as 2901, and the call itself returns 303.
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 2);
        QCOMPARE(dev->CtrlRemoteMode(true, &mode), 303);
        QCOMPARE(Errors(*dev), std::vector<int>{2901});
    }
};

QTEST_GUILESS_MAIN(TestLxapiEngine)
#include "tst_lxapi_engine.moc"
