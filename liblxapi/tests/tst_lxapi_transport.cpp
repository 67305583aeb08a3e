// liblxAPI's HID wrapper and report protocol against the simulated LX-610K: argument checks and the
// translation of liblxhid's results, splitting a request, collecting and reassembling an answer, and
// reading one data report.
#include <QtTest>

#include "LxCommands.h"
#include "LxTestSupport.h"

#include <cstring>

using namespace lxtest;

Q_DECLARE_METATYPE(std::vector<int>)

class TestLxapiTransport : public QObject {
    Q_OBJECT

private slots:
    // Some tests choose another backend or leave the wrapper uninitialised, so the normal state is
    // restored after each of them. The variable has to be set before Initialize, which picks the
    // backend from it.
    void cleanup()
    {
        LXSim_ClearFaults();
        qputenv("MERVIK_LX610K", "simulator");
        LibDICom().Initialize(0, 0, 0);
    }

    void liblxhidResultsAreTranslated_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("wrapper");
        // Pairs of a liblxhid result and the wrapper's own code. The numbers do not run in
        // parallel, for example 1 becomes 2 and 7 becomes 1. Results without a counterpart, such
        // as 5, 8, 12 and -1, become -1.
        const int table[][2] = {{0, 0}, {1, 2}, {2, 6}, {3, 7}, {4, 8}, {5, -1}, {6, 3},
                                {7, 1}, {8, -1}, {9, 4}, {12, -1}, {-1, -1}};
        for (const auto& row : table)
            QTest::addRow("%d", row[0]) << row[0] << row[1];
    }

    // Checks the translation twice, first as a plain function and then through a call that is made
    // to fail. GetLastErr must give the same code that the call returned.
    void liblxhidResultsAreTranslated()
    {
        QFETCH(int, result);
        QFETCH(int, wrapper);
        QCOMPARE(CLibDICom::Translate(result), wrapper);
        // The same translation reaches the caller of a real call.
        auto device = OpenSimulated();
        // Success cannot be injected as a failure, so the first row ends here.
        if (result == 0) return;
        LXSim_FailCall("DICOM_FlashCmdBuffer", result, 1);
        QCOMPARE(LibDICom().FlashCmdBuffer(device->GetInterface()), wrapper);
        QCOMPARE(LibDICom().GetLastErr(), wrapper);
    }

    // Once initialisation has failed, the other calls must return an error of their own and not
    // reach into a transport that does not exist. Each signals it in its own way: EnumDevice with
    // 5, Open and GetSerialNumber with false, GetNumConnected with -1.
    void failedInitialisationLeavesEveryCallUnanswered()
    {
        auto device = OpenSimulated();
        device->Close();
        LXSim_FailCall("DICOM_Initialize", DICOM_ERR_BACKEND, 1);
        LibDICom().Initialize(0, 0, 0);
        QVERIFY(!LibDICom().IsInitialized());
        QCOMPARE(LibDICom().GetLastErr(), 1);
        tagDICOM_INTERFACE* iface = nullptr;
        QCOMPARE(LibDICom().EnumDevice(&iface), 5);
        QVERIFY(!device->Open());
        // The pointer is not null but belongs to no interface, so the call has to give up before
        // it looks at what is behind it.
        QVERIFY(!LibDICom().GetSerialNumber(reinterpret_cast<tagDICOM_INTERFACE*>(&iface)));
        QCOMPARE(LibDICom().GetNumConnected(0), -1);
    }

    // The accepted word is "simulator". Falling back to it for "simulated" would give a user
    // simulated readings in place of an error.
    void unknownBackendIsAnErrorNotTheSimulator()
    {
        qputenv("MERVIK_LX610K", "simulated");
        LibDICom().Initialize(0, 0, 0);
        QVERIFY(!LibDICom().IsInitialized());
        cITervanSDK device(&LibDICom());
        QVERIFY(!device.Open());
    }

    void usbWithoutConfiguredIdentifiersOpensNothing()
    {
        qputenv("MERVIK_LX610K", "usb");
        LibDICom().Initialize(lxapi::ConfiguredVendorId(), lxapi::ConfiguredProductId(), 0);
        cITervanSDK device(&LibDICom());
        // With an identifier of 0 there is nothing to search for, so Open must fail. With both
        // configured the outcome would depend on the hardware attached, so it is not checked.
        if (lxapi::ConfiguredVendorId() == 0 || lxapi::ConfiguredProductId() == 0) QVERIFY(!device.Open());
        QCOMPARE(LibDICom().GetLastErr(), 2);  // no device
    }

    // WriteCmd has to report the number of bytes written, so a missing count pointer is refused
    // with 3 before the report goes out. The empty log shows that the instrument saw nothing.
    void missingCountPointerSendsNothing()
    {
        auto device = OpenSimulated();
        uint8_t report[64] = {241, 4};
        QCOMPARE(LibDICom().WriteCmd(device->GetInterface(), report, nullptr, 5000), 3);
        QCOMPARE(LibDICom().WriteCmd(nullptr, report, nullptr, 5000), 3);
        QCOMPARE(LXSim_LogCount(), 0);
    }

    void reinitialisingEndsTheRunningTransport()
    {
        auto device = OpenSimulated();
        // The test proves something only if the instrument is still held when Initialize runs
        // again, so that is made certain first.
        QVERIFY(device->isOpened());
        LibDICom().Initialize(0, 0, 0);
        // DICOM_Exit closed the interface: the instrument can be opened again.
        cITervanSDK second(&LibDICom());
        QVERIFY(second.Open());
    }

    void serialIsKeptTerminated()
    {
        auto device = OpenSimulated();
        QCOMPARE(QString::fromWCharArray(device->GetSerialNumber()), QString("61000001"));
        // A failing serial query leaves the wrapper's translated result and no serial.
        LXSim_FailCall("DICOM_GetSerialNumber", 7, 1);
        QVERIFY(!LibDICom().GetSerialNumber(device->GetInterface()));
        QCOMPARE(LibDICom().GetLastErr(), 1);
    }

    // A request is cut into pieces of 60 bytes. One piece goes out as type 4, and this includes a
    // request without data, which still needs its report. Several pieces begin with type 1, end
    // with type 3 and have type 2 in between. 120 and 180 bytes divide evenly and get no empty
    // report at the end.
    void requestsAreSplitIntoReports_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<std::vector<int>>("types");
        QTest::addColumn<std::vector<int>>("orders");
        QTest::newRow("0 bytes") << 0 << std::vector<int>{4} << std::vector<int>{0};
        QTest::newRow("60 bytes") << 60 << std::vector<int>{4} << std::vector<int>{0};
        QTest::newRow("61 bytes") << 61 << std::vector<int>{1, 3} << std::vector<int>{0, 1};
        QTest::newRow("120 bytes") << 120 << std::vector<int>{1, 3} << std::vector<int>{0, 1};
        QTest::newRow("180 bytes") << 180 << std::vector<int>{1, 2, 3} << std::vector<int>{0, 1, 2};
    }

    void requestsAreSplitIntoReports()
    {
        QFETCH(int, length);
        QFETCH(std::vector<int>, types);
        QFETCH(std::vector<int>, orders);
        auto device = OpenSimulated();
        // One byte more than needed, because data() of an empty vector may be null in the row of 0
        // bytes.
        std::vector<uint8_t> request(size_t(length) + 1);
        // The values run from 1 to at most 180 and never reach 0, so data cannot be mistaken for
        // padding.
        for (int i = 0; i < length; ++i) request[size_t(i)] = uint8_t(i + 1);
        QVERIFY(SendPacketStream(lxcmd::SupportData, request.data(), length, *device));
        const auto sent = Log(LXSIM_PIPE_CMD_OUT);
        QCOMPARE(Types(sent), types);
        QCOMPARE(Orders(sent), orders);
        // The bytes arrive in order, the last report zero-padded.
        std::vector<uint8_t> joined;
        // Skips the four header bytes of each report. For 61 bytes the two reports join to 120:
        // the values 1 to 61, then 59 zeros.
        for (const auto& e : sent) joined.insert(joined.end(), e.report + 4, e.report + 64);
        for (int i = 0; i < int(joined.size()); ++i) QCOMPARE(int(joined[size_t(i)]), i < length ? i + 1 : 0);
        QVERIFY(!SendPacketStream(lxcmd::SupportData, nullptr, 10, *device));
    }

    // 180 bytes need three reports and the second one fails. Only the first is counted as sent, so
    // the third was not tried after the failure.
    void firstFailingWriteEndsTheStream()
    {
        auto device = OpenSimulated();
        std::vector<uint8_t> request(180, 1);
        LXSim_SetFault(LXSIM_FAULT_WRITE_REPORT, 2, DICOM_ERR_IO);
        QVERIFY(!SendPacketStream(lxcmd::SupportData, request.data(), 180, *device));
        QCOMPARE(Sent(), 1);
    }

    // Three extra reports turn the single answer into the types 1, 2, 2, 3. If the third read
    // fails, the result is false, but the two reports already received stay in the stream, so a
    // caller must go by the result and not by the count.
    void answersAreCollectedToTheirLastReport_data()
    {
        QTest::addColumn<int>("extra");
        QTest::addColumn<int>("failingRead");
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("reports");
        QTest::newRow("single") << 0 << 0 << true << 1;
        QTest::newRow("1, 2, 2, 3") << 3 << 0 << true << 4;
        QTest::newRow("third read fails") << 3 << 3 << false << 2;
    }

    void answersAreCollectedToTheirLastReport()
    {
        QFETCH(int, extra);
        QFETCH(int, failingRead);
        QFETCH(bool, complete);
        QFETCH(int, reports);
        auto device = OpenSimulated();
        if (extra) LXSim_SetFault(LXSIM_FAULT_EXTRA_REPORTS, 1, extra);
        if (failingRead) LXSim_SetFault(LXSIM_FAULT_READ_CMD_REPORT, failingRead, DICOM_ERR_TIMEOUT);
        CmdPacket cmd(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        QVERIFY(cmd.Send(*device));
        cDataStream<ResPacket> stream;
        QCOMPARE(Streaming(stream, *device), complete);
        QCOMPARE(stream.Count(), reports);
    }

    void answerTypesOutsideOneToFourFail_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("complete");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("5") << 5 << false;
        QTest::newRow("255") << 255 << false;
        // A leading type 3 goes on to the next type 3 or 4, which never comes here.
        QTest::newRow("leading 3") << 3 << false;
    }

    // The count is 1 in each row: the report is in the stream even though its type made the
    // collection fail.
    void answerTypesOutsideOneToFourFail()
    {
        QFETCH(int, type);
        QFETCH(bool, complete);
        auto device = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_ANSWER_TYPE, 1, type);
        CmdPacket cmd(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        QVERIFY(cmd.Send(*device));
        cDataStream<ResPacket> stream;
        QCOMPARE(Streaming(stream, *device), complete);
        QCOMPARE(stream.Count(), 1);
    }

    // An answer without a last report must not keep the caller reading forever. The limit can be
    // passed in, here 10, and is kMaxStreamReports otherwise. The second call gets the same stream
    // and ends at exactly that number, so the ten earlier reports do not come on top.
    void endlessAnswerStopsAtItsCeiling()
    {
        auto device = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_ENDLESS, 1, 0);
        CmdPacket cmd(lxcmd::FirmwareVersion, lxpkt::Single, 0);
        QVERIFY(cmd.Send(*device));
        cDataStream<ResPacket> stream;
        QVERIFY(!Streaming(stream, *device, 10));
        QCOMPARE(stream.Count(), 10);
        QVERIFY(!Streaming(stream, *device));
        QCOMPARE(stream.Count(), kMaxStreamReports);
    }

    // Three reports hold 180 bytes. A block of 100 takes only the first 100 of them; a block of
    // 200 takes all 180 and gets zeros for the last 20.
    void parameterBlockIsClippedAndZeroFilled_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("copied");
        QTest::newRow("100 of 180") << 100 << 100;
        QTest::newRow("200 of 180") << 200 << 180;
    }

    void parameterBlockIsClippedAndZeroFilled()
    {
        QFETCH(int, size);
        QFETCH(int, copied);
        cDataStream<ResPacket> stream;
        for (int r = 0; r < 3; ++r) {
            ResPacket p;
            // Each report has its own fill value, so byte i must be 0x40 + i / 60. Byte 99, for
            // example, comes from the second report and is 0x41.
            std::memset(p.PointerParam(), 0x40 + r, 60);
            stream.Push(p);
        }
        // Eight bytes beyond the block keep 0xAA, which shows that neither the copy nor the zero
        // fill runs past the given size.
        std::vector<uint8_t> out(size_t(size) + 8, 0xAA);
        QVERIFY(GetParameterBlock(&stream, out.data(), size));
        for (int i = 0; i < size; ++i) QCOMPARE(int(out[size_t(i)]), i < copied ? 0x40 + i / 60 : 0);
        QCOMPARE(int(out[size_t(size)]), 0xAA);
        QVERIFY(!GetParameterBlock(nullptr, out.data(), size));
        QVERIFY(!GetParameterBlock(&stream, nullptr, size));
    }

    // The measurement sends nine data reports, and Read takes one per call. The 16-bit and 32-bit
    // fields in them have to arrive in the byte order of the host.
    void dataReportsAreConvertedByKind()
    {
        auto device = OpenSimulated();
        CmdPacket cmd(lxcmd::Measurement, lxpkt::Single, 0);
        const uint8_t send = 3;
        cmd.SetParam(&send, 1);
        ResPacket res;
        QCOMPARE(device->ExecCommand(cmd, res), 0);
        uint8_t out[64];
        uint32_t n = 0;
        // A buffer below 64 bytes and a null buffer are refused without using up a report: nine
        // reads still succeed afterwards, and only the tenth finds nothing and returns 7103.
        QCOMPARE(device->Read(out, 63, &n, kMeasurementDataTimeoutMs), 7102);
        QCOMPARE(device->Read(nullptr, 64, &n, kMeasurementDataTimeoutMs), 7101);
        QCOMPARE(device->Read(out, 64, &n, kMeasurementDataTimeoutMs), 0);
        QCOMPARE(int(out[0]), 2);
        uint32_t exposure;
        std::memcpy(&exposure, out + 4, 4);
        QCOMPARE(exposure, 4000u);  // the leading exposure time, now in host order
        uint16_t order;
        std::memcpy(&order, out + 2, 2);
        QCOMPARE(order, uint16_t(0));
        // Nothing left after the nine reports.
        for (int i = 1; i < 9; ++i) QCOMPARE(device->Read(out, 64, &n, kMeasurementDataTimeoutMs), 0);
        QCOMPARE(device->Read(out, 64, &n, kMeasurementDataTimeoutMs), 7103);
    }

    // Echoed bytes must come back exactly as sent. The pattern falls by one from 200 to 141, so a
    // conversion of the byte order would exchange different neighbours and show. The first
    // argument may be 0 or 1, and 2 is refused with 2804.
    void dataReportsOfKindThreeStayUnchanged()
    {
        auto device = OpenSimulated();
        uint8_t in[60], echoed[60];
        for (int i = 0; i < 60; ++i) in[i] = uint8_t(200 - i);
        QCOMPARE(device->ExecEchoBack(1, in, echoed), 0);
        QCOMPARE(std::memcmp(in, echoed, 60), 0);
        QCOMPARE(device->ExecEchoBack(0, in, echoed), 0);
        QCOMPARE(std::memcmp(in, echoed, 60), 0);
        QCOMPARE(device->ExecEchoBack(2, in, echoed), 2804);
    }
};

QTEST_GUILESS_MAIN(TestLxapiTransport)
#include "tst_lxapi_transport.moc"
