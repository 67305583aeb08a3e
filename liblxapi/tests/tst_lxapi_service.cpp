// liblxAPI's service commands against the simulated LX-610K: what each sends, what it takes from the
// answer, its range checks before sending, and the chunked memory transfer.
#include <QtTest>

#include "LxCommands.h"
#include "LxTestSupport.h"

#include <cstring>

using namespace lxtest;

// addColumn and QFETCH pass values through Qt's meta-type system, so the list of expected types or
// orders needs this to be a column of its own.
Q_DECLARE_METATYPE(std::vector<int>)

class TestLxapiService : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and after each data row. Faults are set in the simulator and
    // not on a device object, so one that was never reached would otherwise hit an exchange of the
    // next test.
    void cleanup() { LXSim_ClearFaults(); }

    // The version is read twice on the same open device with the simulator's firmware changed in
    // between. The second answer has to be 1.11.9 and no longer 1.12.5, so GetVersion must ask the
    // instrument each time and not keep an earlier answer. A null target has its own code, 4201.
    void firmwareVersion()
    {
        auto dev = OpenSimulated();
        tVERSION v = {};
        QCOMPARE(dev->GetVersion(&v), 0);
        QCOMPARE(v.record[0].major, 1u);
        QCOMPARE(v.record[0].minor, 12u);
        QCOMPARE(v.record[0].revision, 5u);
        QCOMPARE(v.record[2].major, 2u);
        QCOMPARE(v.record[2].revision, 1u);
        QCOMPARE(dev->GetVersion(nullptr), 4201);
        LXSim_SetFirmware(0, 1, 11, 9);
        QCOMPARE(dev->GetVersion(&v), 0);
        QCOMPARE(v.record[0].minor, 11u);
        QCOMPARE(v.record[0].revision, 9u);
    }

    // A report carries 60 data bytes, and the row at 60 marks the border: 59 bytes go out as one
    // report of type 4, while a full 60 already go as type 3. 130 bytes are cut into 60, 60 and
    // 10, so two reports of type 2 are followed by a closing type 3. The orders count from 0.
    void memoryWriteChunks_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<std::vector<int>>("types");
        QTest::addColumn<std::vector<int>>("orders");
        QTest::newRow("59 bytes") << 59 << std::vector<int>{4} << std::vector<int>{0};
        QTest::newRow("60 bytes") << 60 << std::vector<int>{3} << std::vector<int>{0};
        QTest::newRow("130 bytes") << 130 << std::vector<int>{2, 2, 3} << std::vector<int>{0, 1, 2};
    }

    // Writes a pattern, checks how it was cut up, then reads it back from the same address. In the
    // longest row the pattern runs from 3 to 132 without a repeat, so a chunk that is lost,
    // doubled or stored in the wrong place changes the comparison.
    void memoryWriteChunks()
    {
        QFETCH(int, length);
        QFETCH(std::vector<int>, types);
        QFETCH(std::vector<int>, orders);
        auto dev = OpenSimulated();
        std::vector<uint8_t> data(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) data[size_t(i)] = uint8_t(i + 3);
        QCOMPARE(dev->WriteMemory(0x100, data.data(), uint32_t(length)), 0);
        auto sent = Log(LXSIM_PIPE_CMD_OUT);
        QCOMPARE(int(sent.front().report[0]), int(lxcmd::AnnounceMemoryWrite));
        // The announcement goes ahead of the chunks and is not in the expected lists, so it is
        // dropped before types and orders are compared.
        sent.erase(sent.begin());
        QCOMPARE(Types(sent), types);
        QCOMPARE(Orders(sent), orders);
        std::vector<uint8_t> back(static_cast<size_t>(length));
        QCOMPARE(dev->ReadMemory(0x100, back.data(), uint32_t(length)), 0);
        QCOMPARE(back, data);
    }

    // An answer with more reports than expected makes the library ask for the same chunk again
    // instead of failing. The 130 bytes need chunks 0, 1 and 2, and the disturbed chunk 1 appears
    // twice, which gives the orders 0, 1, 1, 2. The bytes must still come back complete, with
    // nothing taken twice.
    void memoryReadAsksAgainAfterALongAnswer()
    {
        auto dev = OpenSimulated();
        std::vector<uint8_t> data(130);
        for (int i = 0; i < 130; ++i) data[size_t(i)] = uint8_t(255 - i);
        QCOMPARE(dev->WriteMemory(0, data.data(), 130), 0);
        // Removes the reports of the write, so that the log begins with the announcement of the
        // read.
        LXSim_ClearLog();
        // Exchanges: the announcement, chunk 0, chunk 1 (answered by two reports), chunk 1 again, chunk 2.
        LXSim_SetFault(LXSIM_FAULT_EXTRA_REPORTS, 3, 1);
        std::vector<uint8_t> back(130);
        QCOMPARE(dev->ReadMemory(0, back.data(), 130), 0);
        auto sent = Log(LXSIM_PIPE_CMD_OUT);
        sent.erase(sent.begin());
        QCOMPARE(Types(sent), (std::vector<int>{2, 2, 2, 3}));
        QCOMPARE(Orders(sent), (std::vector<int>{0, 1, 1, 2}));
        // Both requests for chunk 1 have the same type and order. The first parameter byte tells
        // them apart: 3 in the first request, 4 in the repeated one.
        QCOMPARE(int(sent[1].report[4]), 3);
        QCOMPARE(int(sent[2].report[4]), 4);
        QCOMPARE(back, data);
    }

    // The retry is limited to three attempts per chunk. The same test also pins the codes for a
    // null buffer, a refused announcement and a closed device; writing uses 35xx and reading 36xx.
    void memoryGivesUpAfterThreeLongAnswers()
    {
        auto dev = OpenSimulated();
        std::vector<uint8_t> data(10, 1);
        // Exchange 1 is the announcement. Exchanges 2, 3 and 4 are the three attempts at the only
        // chunk, and each gets one report too many, so the write ends with 3506.
        for (int k = 2; k <= 4; ++k) LXSim_SetFault(LXSIM_FAULT_EXTRA_REPORTS, k, 1);
        QCOMPARE(dev->WriteMemory(0, data.data(), 10), 3506);
        QCOMPARE(dev->WriteMemory(0, nullptr, 10), 3502);
        QCOMPARE(dev->ReadMemory(0, nullptr, 10), 3602);
        // Faults are counted from the moment they are set, so exchange 1 is the announcement of
        // the read that follows.
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 2);
        QCOMPARE(dev->ReadMemory(0, data.data(), 10), 3607);
        dev->Close();
        QCOMPARE(dev->WriteMemory(0, data.data(), 10), 3501);
        QCOMPARE(dev->ReadMemory(0, data.data(), 10), 3601);
    }

    // A lamp state may be 0, 1 or 2. On writing, all lamps are checked before anything is sent; on
    // reading, the answer is checked lamp by lamp while it is stored, so a bad answer can leave
    // the caller's structure partly filled.
    void lampStates()
    {
        auto dev = OpenSimulated();
        tLED_STATUS bad = {{0, 1, 3}};
        QCOMPARE(dev->CtrlLED(false, &bad), 4304);
        // The 3 is in the last lamp, and still nothing went out for the two valid ones before it.
        QCOMPARE(LXSim_LogCount(), 0);
        tLED_STATUS good = {{2, 0, 1}};
        QCOMPARE(dev->CtrlLED(false, &good), 0);
        tLED_STATUS read = {};
        QCOMPARE(dev->CtrlLED(true, &read), 0);
        QCOMPARE(read.state[0], 2u);
        QCOMPARE(read.state[2], 1u);
        // An answered state of 3 in the second lamp: the first is stored, then 4302.
        LXSim_SetFault(LXSIM_FAULT_ANSWER_BYTE, 1, 2 << 8 | 3);
        // The fault value packs a position and a byte: 2 << 8 | 3 puts 3 into answer byte 2, which
        // holds the second lamp. The 9s show which fields were written, since no lamp state has
        // that value.
        tLED_STATUS partly = {{9, 9, 9}};
        QCOMPARE(dev->CtrlLED(true, &partly), 4302);
        QCOMPARE(partly.state[0], 2u);
        QCOMPARE(partly.state[1], 9u);
        QCOMPARE(dev->CtrlLED(true, nullptr), 4301);
    }

    // The answered 1 and 4 become the levels 0 and 3, one less each. The answered 0 and 7 lie
    // outside that range and both become 4, and the call still returns 0, so a caller has to look
    // at the level itself.
    void batteryLevels_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<uint>("level");
        QTest::newRow("1") << 1 << 0u;
        QTest::newRow("4") << 4 << 3u;
        QTest::newRow("0") << 0 << 4u;
        QTest::newRow("7") << 7 << 4u;
    }

    void batteryLevels()
    {
        QFETCH(int, answered);
        QFETCH(uint, level);
        auto dev = OpenSimulated();
        // With nothing in its upper byte, the fault value replaces answer byte 0, the level. The
        // battery value next to it must stay as answered.
        LXSim_SetFault(LXSIM_FAULT_ANSWER_BYTE, 1, answered);
        tBATTERY b = {};
        QCOMPARE(dev->GetBettery(&b), 0);
        QCOMPARE(b.level, level);
        QCOMPARE(b.value, 0x0E10u);
    }

    // The rows sit on both sides of each limit: ports 1 and 240 pass while 0 and 241 fail, and
    // values -1 and 1 pass while -2 and 2 fail. A bad port and a bad value share the code 2501.
    void ioPortChecks_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("code");
        QTest::newRow("port 0") << 0 << 0 << 2501;
        QTest::newRow("port 241") << 241 << 0 << 2501;
        QTest::newRow("value 2") << 5 << 2 << 2501;
        QTest::newRow("value -2") << 5 << -2 << 2501;
        QTest::newRow("port 1, value -1") << 1 << -1 << 0;
        QTest::newRow("port 240, value 1") << 240 << 1 << 0;
    }

    void ioPortChecks()
    {
        QFETCH(int, port);
        QFETCH(int, value);
        QFETCH(int, code);
        auto dev = OpenSimulated();
        int v = value;
        QCOMPARE(dev->SetGetIOPort(false, port, &v), code);
        // A refused call must not reach the instrument; an accepted one takes exactly one report.
        QCOMPARE(Sent(), code ? 0 : 1);
        // Only an accepted value can be read back. The row with -1 shows that the sign survives
        // the way out and back.
        if (code == 0) {
            int read = 0;
            QCOMPARE(dev->SetGetIOPort(true, port, &read), 0);
            QCOMPARE(read, value);
        }
    }

    void autoPowerOffTravelsBigEndian()
    {
        auto dev = OpenSimulated();
        unsigned int t = 300;
        QCOMPARE(dev->CtrlPower(false, &t), 0);
        const auto sent = Log(LXSIM_PIPE_CMD_OUT);
        // Parameters start after the four header bytes, hence the 4 + offset. 300 is 0x012C, so
        // the high byte 0x01 stands at parameter 8 and the low byte 0x2C at parameter 9.
        QCOMPARE(int(sent[0].report[4 + 8]), 0x01);
        QCOMPARE(int(sent[0].report[4 + 9]), 0x2C);
        unsigned int back = 0;
        QCOMPARE(dev->CtrlPower(true, &back), 0);
        QCOMPARE(back, 300u);
        // CtrlPower is overloaded on its pointer type, and a bare nullptr would fit more than one
        // overload. The cast selects the one for the power-off time.
        QCOMPARE(dev->CtrlPower(true, static_cast<unsigned int*>(nullptr)), 2901);
    }

    void powerSwitches()
    {
        auto dev = OpenSimulated();
        tPWRICPARM ic = {{1, 0, 1}};
        QCOMPARE(dev->CtrlPower(false, &ic), 0);
        // Switch i is bit i: the switches {1, 0, 1} set bits 0 and 2, which is 0x5.
        QCOMPARE(int(Log(LXSIM_PIPE_CMD_OUT)[0].report[4 + 3]), 0x5);
        tPWRICPARM icBack = {};
        QCOMPARE(dev->CtrlPower(true, &icBack), 0);
        QCOMPARE(icBack.sw[0], 1u);
        QCOMPARE(icBack.sw[1], 0u);
        LXSim_ClearLog();
        // The supply switches are written inverted: a bit for every switch that is not 1.
        tPWRSUPPLYPARM supply = {{1, 0, 1, 0}};
        QCOMPARE(dev->CtrlPower(false, &supply), 0);
        // In {1, 0, 1, 0} the switches 1 and 3 are not 1, so bits 1 and 3 are set, which is 0xA.
        // Written like the switches above, the same input would have given 0x5.
        QCOMPARE(int(Log(LXSIM_PIPE_CMD_OUT)[0].report[4 + 4]), 0xA);
        QCOMPARE(dev->CtrlPower(false, static_cast<tPWRSUPPLYPARM*>(nullptr)), 2801);
    }

    // The values are picked so that conversion mistakes show: 50000 does not fit a signed 16-bit
    // number, and 0x01020304 has four different bytes, so a swapped or lost byte changes it. Two
    // bytes are checked on the wire, since a round trip alone would also pass if writing and
    // reading shared the same wrong layout.
    void measuringFactorRoundTrip()
    {
        auto dev = OpenSimulated();
        tMEASFACTOR f = {};
        f.field[0] = 1208;
        f.field[1] = 50000;
        f.field[2] = 2;
        f.field[6] = 0x01020304;
        f.field[7] = 100;
        f.field[11] = 7;
        QCOMPARE(dev->SetGetMeasFactor(false, &f), 0);
        const auto sent = Log(LXSIM_PIPE_CMD_OUT);
        QCOMPARE(int(sent[0].report[4 + 6]), 1208 >> 8);
        QCOMPARE(int(sent[0].report[4 + 24]), 100);
        tMEASFACTOR back = {};
        QCOMPARE(dev->SetGetMeasFactor(true, &back), 0);
        QCOMPARE(std::memcmp(back.field, f.field, sizeof(f.field)), 0);
        QCOMPARE(dev->SetGetMeasFactor(true, nullptr), 3101);
    }

    // Each refused row breaks one field and keeps the other two valid, which ties 3201 to the
    // state, 3202 to the flag and 3203 to the mode. The state and the flag go up to 1, the mode up
    // to 4.
    void exposureControl_data()
    {
        QTest::addColumn<uint>("state");
        QTest::addColumn<uint>("mode");
        QTest::addColumn<uint>("flag");
        QTest::addColumn<int>("code");
        QTest::newRow("valid") << 0u << 4u << 1u << 0;
        QTest::newRow("state 2") << 2u << 0u << 0u << 3201;
        QTest::newRow("flag 2") << 0u << 0u << 2u << 3202;
        QTest::newRow("mode 5") << 1u << 5u << 0u << 3203;
    }

    void exposureControl()
    {
        QFETCH(uint, state);
        QFETCH(uint, mode);
        QFETCH(uint, flag);
        QFETCH(int, code);
        auto dev = OpenSimulated();
        tEXPOSE e = {state, mode, flag};
        QCOMPARE(dev->CtrlExpose(false, &e), code);
        QCOMPARE(Sent(), code ? 0 : 1);
    }

    void exposureWaitIsBounded_data()
    {
        QTest::addColumn<bool>("never");
        QTest::addColumn<int>("code");
        QTest::newRow("ready") << false << 0;
        QTest::newRow("never ready") << true << 3205;
    }

    // Waiting must end with 3205 when the instrument never becomes ready. The limit is a number of
    // reads, kExposeWaitReads, and the 1 allows for one further report.
    void exposureWaitIsBounded()
    {
        QFETCH(bool, never);
        QFETCH(int, code);
        auto dev = OpenSimulated();
        LXSim_SetFault(LXSIM_FAULT_EXPOSE_NEVER_READY, 0, never);
        QCOMPARE(dev->WaitExposeReady(), code);
        QVERIFY(Sent() <= 1 + cITervanSDK::kExposeWaitReads);
    }

    // Both queries fill a buffer of the caller's, whose capacity is counted in values and not in
    // bytes. The averaged counts serve as the reference for the 16-bit ones, which are the same
    // numbers with the fraction cut off.
    void rawDataAreBoundedByCapacity()
    {
        auto dev = OpenSimulated();
        uint32_t words[132] = {};
        tRAWDATA avg = {0, 132, words};
        QCOMPARE(dev->QueryAvgRawData(&avg), 0);
        // The 32-bit words hold the bits of floats, so they are copied bytewise into a float array
        // and not converted as numbers.
        float counts[132];
        std::memcpy(counts, words, sizeof(counts));
        QCOMPARE(counts[128], 25.0f);  // the sensor temperature follows the 128 counts
        // 16-bit values: an answer of two reports and a capacity of 58 give 28 and 30 values.
        LXSim_SetFault(LXSIM_FAULT_SHORT_BLOCK, 1, 120);
        // The buffer is larger than the capacity passed on, so entry 58 shows whether the call
        // writes past its limit. Entries 27 and 57 are the last values of the two reports; the
        // first report gives two fewer because it begins with the selector and the count.
        std::vector<uint16_t> values(64, 0xFFFF);
        tRAWDATA raw = {1, 58, values.data()};
        QCOMPARE(dev->QueryRawData(&raw), 0);
        QCOMPARE(int(values[0]), int(counts[0]));
        QCOMPARE(int(values[27]), int(counts[27]));
        QCOMPARE(int(values[57]), int(counts[57]));
        QCOMPARE(int(values[58]), 0xFFFF);
        QCOMPARE(dev->QueryRawData(nullptr), 9701);
    }

    // This overload hands over whole reports, 30 values of 16 bits each, with the header left in.
    // Two header values and 128 counts are 130 values, more than the 120 of four reports, so five
    // arrive and the sequence has 150 entries. A caller must skip the first two and stop after the
    // count.
    void rawSequenceKeepsTheHeader()
    {
        auto dev = OpenSimulated();
        cDataStream<unsigned short> seq;
        tMEASFACTOR f = {};
        QCOMPARE(dev->QueryRawData(7, seq, f), 0);
        QCOMPARE(seq.Count(), 5 * 30);
        QCOMPARE(int(seq[0]), 7);    // selector, unshifted
        QCOMPARE(int(seq[1]), 128);  // count, unshifted
    }

    void listItemNeedsRemoteModeFirst()
    {
        auto dev = OpenSimulated();
        // Both pointers are null here as well, so 12001 also shows that remote mode is checked
        // ahead of the arguments.
        QCOMPARE(dev->CtrlListItem(true, nullptr, nullptr), 12001);
        uint32_t on = 1;
        QCOMPARE(dev->CtrlRemoteMode(false, &on), 0);
        tLIST_TYPES item = LIST_ITEM_1;
        tDISP_TYPES state = DISP_ON;
        QCOMPARE(dev->CtrlListItem(true, nullptr, &state), 12002);
        QCOMPARE(dev->CtrlListItem(true, &item, nullptr), 12003);
        QCOMPARE(dev->CtrlListItem(false, &item, &state), 0);
        // Set to the other state first, so that the 1 read back can only come from the instrument.
        state = DISP_OFF;
        QCOMPARE(dev->CtrlListItem(true, &item, &state), 0);
        QCOMPARE(int(state), 1);
        state = static_cast<tDISP_TYPES>(2);
        QCOMPARE(dev->CtrlListItem(false, &item, &state), 12007);
        // The state still holds the invalid 2, but this call reads, so only the item is objected
        // to, with 12004.
        item = static_cast<tLIST_TYPES>(2);
        QCOMPARE(dev->CtrlListItem(true, &item, &state), 12004);
    }

    void smallCommands()
    {
        auto dev = OpenSimulated();
        QCOMPARE(dev->CtrlStandby(static_cast<tSTANDBY_TYPES>(3)), 3901);
        QCOMPARE(dev->CtrlStandby(STANDBY_2), 0);
        QCOMPARE(dev->TestLCD(static_cast<tLCDTEST_TYPES>(4)), 4101);
        QCOMPARE(dev->TestLCD(LCDTEST_3), 0);
        QCOMPARE(dev->InitSettings(), 0);
        QCOMPARE(dev->ResetPeriodicCalInfo(), 0);
        eBEEP beep = BEEP_ON;
        QCOMPARE(dev->CtrlBeep(true, &beep), 0);
        QCOMPARE(int(beep), 1);
        // Puts 5 into answer byte 1, the beep setting. The call has to report it with 4002 and not
        // hand an unknown value to the caller as an eBEEP.
        LXSim_SetFault(LXSIM_FAULT_ANSWER_BYTE, 1, 1 << 8 | 5);
        QCOMPARE(dev->CtrlBeep(true, &beep), 4002);
        unsigned char rtc[3] = {};
        QCOMPARE(dev->CtrlRTCRegister(rtc), 0);
        QCOMPARE(int(rtc[1]), 0x34);
        tLX_DEVDATETIME date = {2026, 2, 28, 13, 45, 59};
        QCOMPARE(dev->SetBatteryExchangedDate(&date), 0);
        tLX_DEVDATETIME back = {};
        QCOMPARE(dev->GetBatteryExchangedDate(&back), 0);
        QCOMPARE(std::memcmp(&back, &date, sizeof(date)), 0);
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 15);
        QCOMPARE(dev->InitSettings(), 10001);
        // The return value 10001 says only that InitSettings failed. The code for the instrument's
        // answer 15 is in the error list, which has to be fetched separately.
        tER_LIST list;
        dev->GetPrevError(&list);
        QCOMPARE(list.code[0], 2905);
    }
};

// A core application without a GUI is enough here, so the test needs no display.
QTEST_GUILESS_MAIN(TestLxapiService)
#include "tst_lxapi_service.moc"
