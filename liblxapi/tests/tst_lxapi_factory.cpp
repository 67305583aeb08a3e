// liblxAPI's factory and calibration data against the simulated LX-610K: the factory-memory transfer
// with its refusals, the support data, the accessors, the remote-on reload, and the closed loop from a
// measurement's raw counts through liblxcalib back to the simulator's lamp.
#include <QtTest>

#include "LxCommands.h"
#include "LxTestSupport.h"
#include "lx610k.h"
#include "lxcalib.h"

#include <cmath>
#include <cstring>

using namespace lxtest;

// Tests how factory, calibration and support data travel between the host records and the
// simulated instrument's memory, and what happens when a transfer is refused or breaks off. A
// request names an operation, a kind, a size and a buffer; it is checked before anything is sent,
// and a read reaches the caller's record only if the whole transfer succeeded. Switching remote
// mode on loads the factory and calibration data, which the accessors then hand out as copies. The
// final test joins these parts: it measures, fetches the raw counts and converts them with the
// loaded data into the spectrum of the lamp.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Switching on also loads the factory and calibration data, so a device from here has its records
// filled. A failure gives a null pointer, which the callers check first.
std::unique_ptr<cITervanSDK> RemoteOn()
{
    auto dev = OpenSimulated();
    uint32_t on = 1;
    if (dev->CtrlRemoteMode(false, &on) != 0) return nullptr;
    return dev;
}

// One measurement record (leading exposure time and the raw read-out) from the data pipe.
bool FetchMeasurement(cITervanSDK& dev, int32_t* exposure, tAVGRAWDATA* raw)
{
    uint8_t record[532] = {};
    int position = 0;
    // The 532 bytes arrive 60 at a time: eight full reports give 480, and the ninth brings the
    // last 52. The limit of nine also ends the loop if no report is marked as the last.
    for (int reports = 0; reports < 9; ++reports) {
        uint8_t report[64];
        uint32_t n = 0;
        if (dev.Read(report, 64, &n, kMeasurementDataTimeoutMs) != 0) return false;
        // A report has 4 header bytes before its data. The final one carries more room than the
        // record needs, so the copy is cut to what is left.
        const int take = std::min(60, 532 - position);
        std::memcpy(record + position, report + 4, size_t(take));
        position += take;
        if (report[1] == lxpkt::Last) break;
    }
    std::memcpy(exposure, record, 4);
    std::memcpy(raw, record + 4, sizeof(tAVGRAWDATA));
    // An end marker that comes too early leaves the record incomplete, which counts as a failure
    // even though the reads succeeded.
    return position == 532;
}

// Sends a command with a one-byte subcommand. The answer is handed over even if the exchange
// failed, so the return value has to be checked before the answer is used.
int Command(cITervanSDK& dev, uint8_t code, uint8_t sub, ResPacket* answer = nullptr)
{
    CmdPacket cmd(code, lxpkt::Single, 0);
    cmd.SetParam(&sub, 1);
    ResPacket res;
    const int r = dev.ExecCommand(cmd, res);
    if (answer) *answer = res;
    return r;
}

} // namespace

class TestLxapiFactory : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { LXSim_ClearFaults(); }

    void remoteOnReadsTheFactoryData()
    {
        auto dev = RemoteOn();
        QVERIFY(dev);
        tFACTORYDATA factory;
        QCOMPARE(dev->GetFactoryDataSDK(&factory), 0);
        const tDEVICEID& id = factory.deviceId;
        QCOMPARE(QByteArray(id.signature, 4), QByteArray(LX610K_FACTORY_SIGNATURE));
        // Model 01 00; the BCD serial equals the USB serial string.
        QCOMPARE(int(id.model[0]), 0x01);
        QCOMPARE(int(id.model[1]), 0x00);
        QString serial;
        // Each BCD byte holds two decimal digits, the high one first: 0x12 becomes "12".
        for (uint8_t b : id.serial) serial += QString("%1%2").arg(b >> 4).arg(b & 15);
        QCOMPARE(serial, QString::fromWCharArray(dev->GetSerialNumber()));
        // 258 is 0x0102. Its two bytes differ, so a swapped byte order would give 513.
        QCOMPARE(int(id.word16), 258);
        QCOMPARE(factory.main.referenceWavelength[0], 360.0f);
        QCOMPARE(factory.main.referenceWavelength[127], 780.0f);
        QCOMPARE(factory.main.referenceExposure, 4000);
        tCALIBDATA calib;
        QCOMPARE(dev->GetCalibDataSDK(&calib), 0);
        QCOMPARE(calib.flags & 3u, 3u);
        // The calibration data repeats the wavelengths of the factory data. Comparing an element
        // in the middle shows that the conversion did not shift the array.
        QCOMPARE(calib.pixelWavelength[64], factory.main.referenceWavelength[64]);
    }

    void failedCalibrationTransferSwitchesRemoteOff()
    {
        auto dev = OpenSimulated();
        // Exchanges: remote on, device ID, main data, calibration data.
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 4, 2);
        uint32_t on = 1;
        QCOMPARE(dev->CtrlRemoteMode(false, &on), 305);
        // The instrument had already accepted remote mode when the fourth exchange failed. It must
        // be switched off again, or it would stay in remote mode while the host holds no usable
        // calibration data.
        QCOMPARE(LXSim_RemoteMode(0), 0);
        // The list runs from the cause outwards: the translated return code, the block transfer,
        // the factory-memory read and finally the reload.
        QCOMPARE(Errors(*dev), (std::vector<int>{2901, 1505, 4411, 6204}));
    }

    // The device ID takes exactly 56 bytes and the calibration data exactly 3092. Kind 2 has an
    // upper limit instead, so it is tried one byte above it and with a negative size. An unknown
    // kind also records 9502.
    void sizesAreRefusedBeforeAnyExchange_data()
    {
        QTest::addColumn<uint>("operation");
        QTest::addColumn<uint>("kind");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("code");
        QTest::addColumn<std::vector<int>>("recorded");
        QTest::newRow("read device ID short") << 0u << 0u << 55 << 4409 << std::vector<int>{};
        QTest::newRow("read device ID long") << 0u << 0u << 57 << 4409 << std::vector<int>{};
        QTest::newRow("read main data as calibration size") << 0u << 1u << 3092 << 4409 << std::vector<int>{};
        QTest::newRow("read calibration long") << 2u << 3u << 33872 << 4409 << std::vector<int>{};
        QTest::newRow("read kind 2 beyond the buffer") << 0u << 2u << 33885 << 4409 << std::vector<int>{};
        QTest::newRow("read kind 2 negative") << 0u << 2u << -4 << 4409 << std::vector<int>{};
        QTest::newRow("read kind 4") << 0u << 4u << 56 << 4409 << std::vector<int>{9502};
        QTest::newRow("write device ID long") << 1u << 0u << 33884 << 4404 << std::vector<int>{};
        QTest::newRow("write main data short") << 1u << 1u << 100 << 4404 << std::vector<int>{};
        QTest::newRow("write calibration") << 1u << 3u << 3092 << 4405 << std::vector<int>{};
        QTest::newRow("operation 5") << 5u << 0u << 56 << 4413 << std::vector<int>{};
        QTest::newRow("operation 3 kind 4") << 3u << 4u << 0 << 4402 << std::vector<int>{9502};
    }

    // The empty log proves that a refusal happens before any transfer, and the filled record that
    // nothing was written to it. The buffer is larger than every size in the table.
    void sizesAreRefusedBeforeAnyExchange()
    {
        QFETCH(uint, operation);
        QFETCH(uint, kind);
        QFETCH(int, size);
        QFETCH(int, code);
        QFETCH(std::vector<int>, recorded);
        auto dev = OpenSimulated();
        std::vector<uint8_t> record(40000, 0x5A);
        tDEVIOFACTORYDATA request = {operation, kind, size, record.data()};
        QCOMPARE(dev->CtrlFactoryData(&request), code);
        QCOMPARE(LXSim_LogCount(), 0);
        QCOMPARE(Errors(*dev), recorded);
        QCOMPARE(int(record[0]), 0x5A);
        QCOMPARE(dev->CtrlFactoryData(nullptr), 4401);
    }

    // One exchange takes place, so the request passes the size check and fails only afterwards,
    // for lack of a conversion. The raw bytes are not handed over as a substitute.
    void kindTwoIsTransferredButNotConverted()
    {
        auto dev = OpenSimulated();
        std::vector<uint8_t> record(kKind2MaxSize, 0x5A);
        tDEVIOFACTORYDATA request = {FACTORY_READ, FACTORY_KIND2, kKind2MaxSize, record.data()};
        QCOMPARE(dev->CtrlFactoryData(&request), 4412);
        QCOMPARE(LXSim_ExchangeCount(), 1);
        for (uint8_t b : record) QCOMPARE(int(b), 0x5A);
    }

    void failedReadLeavesTheRecordUntouched()
    {
        auto dev = OpenSimulated();
        // The answer stops at 120 bytes, a small part of the header and the 3092 bytes asked for.
        // Those bytes did arrive, yet none may show up in the caller's record.
        LXSim_SetFault(LXSIM_FAULT_SHORT_BLOCK, 1, 120);
        tCALIBDATA calib;
        std::memset(&calib, 0x5A, sizeof(calib));
        tDEVIOFACTORYDATA request = {FACTORY_READ, FACTORY_CALIB, kCalibSize, &calib};
        QCOMPARE(dev->CtrlFactoryData(&request), 4411);
        QCOMPARE(Errors(*dev), std::vector<int>{1504});
        QCOMPARE(int(reinterpret_cast<uint8_t*>(&calib)[0]), 0x5A);
    }

    // Reads the device ID first and changes two fields, so the rest of what is written back is
    // what the instrument held.
    void writtenDeviceIdIsReadBack()
    {
        auto dev = OpenSimulated();
        tDEVICEID id = {};
        tDEVIOFACTORYDATA read = {FACTORY_READ, FACTORY_DEVICEID, kDeviceIdSize, &id};
        QCOMPARE(dev->CtrlFactoryData(&read), 0);
        id.word16 = 0x1234;
        id.byte18 = 42;
        tDEVIOFACTORYDATA write = {FACTORY_WRITE, FACTORY_DEVICEID, kDeviceIdSize, &id};
        // Removes the reports of the first read, so the log shows the write alone.
        LXSim_ClearLog();
        QCOMPARE(dev->CtrlFactoryData(&write), 0);
        // 60 bytes: one request report, big-endian on the wire.
        const auto sent = Log(LXSIM_PIPE_CMD_OUT);
        QCOMPARE(int(sent.size()), 1);
        QCOMPARE(int(sent[0].report[4]), 1);
        // The offset is 4 bytes of report header, 4 of request header and 16 to the field within
        // the record. 0x12, the high byte of 0x1234, comes first on the wire.
        QCOMPARE(int(sent[0].report[4 + 4 + 16]), 0x12);
        tDEVICEID back = {};
        tDEVIOFACTORYDATA again = {FACTORY_READ, FACTORY_DEVICEID, kDeviceIdSize, &back};
        QCOMPARE(dev->CtrlFactoryData(&again), 0);
        QCOMPARE(int(back.word16), 0x1234);
        QCOMPARE(int(back.byte18), 42);
    }

    // The caller gets 4408 for the failed write. The instrument's reason, code 6, is found only in
    // the error list, as 2904.
    void refusedWriteRecordsTheTranslation()
    {
        auto dev = OpenSimulated();
        tDEVICEID id = {};
        tDEVIOFACTORYDATA write = {FACTORY_WRITE, FACTORY_DEVICEID, kDeviceIdSize, &id};
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 6);
        QCOMPARE(dev->CtrlFactoryData(&write), 4408);
        QCOMPARE(Errors(*dev), std::vector<int>{2904});
    }

    // This operation carries no data, so a size of 0 and a null pointer are valid here, unlike for
    // reads and writes.
    void commandsWithoutData()
    {
        auto dev = OpenSimulated();
        tDEVIOFACTORYDATA cmd = {FACTORY_CMD3, FACTORY_CALIB, 0, nullptr};
        QCOMPARE(dev->CtrlFactoryData(&cmd), 0);
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 3);
        QCOMPARE(dev->CtrlFactoryData(&cmd), 4403);
        QCOMPARE(Errors(*dev), std::vector<int>{2902});
    }

    void supportDataRoundTrip()
    {
        auto dev = OpenSimulated();
        auto record = std::make_unique<tDEVIOCRECORD>();
        QCOMPARE(dev->CtrlSupportData(true, record.get()), 0);
        // All eight bytes differ, so every wrong byte order would give another number.
        QCOMPARE(record->value, 0x0102030405060708ull);
        QCOMPARE(int(record->values[3999]), 3999);
        record->value = 0x1122334455667788ull;
        // The values run from 40000 down to 36001. All are above 32767, so treating them as signed
        // anywhere on the way would show.
        for (int i = 0; i < 4000; ++i) record->values[i] = uint16_t(40000 - i);
        LXSim_ClearLog();
        QCOMPARE(dev->CtrlSupportData(false, record.get()), 0);
        // The record has 8008 bytes: 8 for the value and 2 for each of the 4000 words. At 60 per
        // report, 133 reports hold only 7980, so 134 are needed.
        QCOMPARE(int(Log(LXSIM_PIPE_CMD_OUT).size()), 134);
        auto back = std::make_unique<tDEVIOCRECORD>();
        QCOMPARE(dev->CtrlSupportData(true, back.get()), 0);
        QCOMPARE(back->value, record->value);
        QCOMPARE(std::memcmp(back->values, record->values, sizeof(back->values)), 0);
        QCOMPARE(dev->CtrlSupportData(true, nullptr), 2601);
    }

    // Two ways a write can fail after all the data was sent: an answer that is not marked as a
    // single report (2607), and a proper answer with a failing return code (2606).
    void supportDataWriteAnswerMustBeOneReport()
    {
        auto dev = OpenSimulated();
        auto record = std::make_unique<tDEVIOCRECORD>();
        LXSim_SetFault(LXSIM_FAULT_ANSWER_TYPE, 1, 1);
        QCOMPARE(dev->CtrlSupportData(false, record.get()), 2607);
        LXSim_SetFault(LXSIM_FAULT_RETURN_CODE, 1, 2);
        QCOMPARE(dev->CtrlSupportData(false, record.get()), 2606);
    }

    // Works without remote mode, as these calls only touch the records held by the device object.
    void accessorsCopyTheHeldRecords()
    {
        auto dev = OpenSimulated();
        QCOMPARE(dev->GetFactoryDataSDK(nullptr), 1901);
        QCOMPARE(dev->GetCalibDataSDK(nullptr), 1801);
        QCOMPARE(dev->SetCalibDataSDK(nullptr), 14001);
        tCALIBDATA set;
        auto* bytes = reinterpret_cast<uint8_t*>(&set);
        // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a shifted or
        // shortened copy does not match.
        for (size_t i = 0; i < sizeof(set); ++i) bytes[i] = uint8_t(i * 13);
        QCOMPARE(dev->SetCalibDataSDK(&set), 0);
        tCALIBDATA got;
        QCOMPARE(dev->GetCalibDataSDK(&got), 0);
        QCOMPARE(std::memcmp(&got, &set, sizeof(set)), 0);
    }

    // A record fetched by command 17 over the data pipe, converted with the data of command 18, gives
    // the simulator's lamp back.
    void closedLoopGivesTheLampBack_data()
    {
        QTest::addColumn<bool>("defaultLamp");
        QTest::newRow("tungsten lamp") << true;
        QTest::newRow("smooth daylight-like lamp") << false;
    }

    // The expected spectrum is known, because the simulator derives its counts from this lamp. The
    // result therefore covers the transfer, both conversions and the calculation together, not one
    // of them alone.
    void closedLoopGivesTheLampBack()
    {
        QFETCH(bool, defaultLamp);
        auto dev = RemoteOn();
        QVERIFY(dev);
        float lamp[421];
        if (defaultLamp) {
            LXSim_DefaultLamp(lamp);
        } else {
            for (int i = 0; i < 421; ++i) {
                // A bell curve around 470 nm on a constant floor: 0.010 at the peak, and 0.0062 at
                // 590 nm, where x is 1.
                const double x = (360.0 + i - 470.0) / 120.0;
                lamp[i] = float(0.004 + 0.006 * std::exp(-x * x));
            }
            LXSim_SetLamp(0, lamp);
        }
        QCOMPARE(Command(*dev, lxcmd::Measurement, 0), 0);
        ResPacket status;
        int polls = 0;
        // Subcommand 1 asks for the state until it is 3, at most ten times. The loop also ends
        // when the limit is reached, so the state is checked once more below.
        do {
            QCOMPARE(Command(*dev, lxcmd::Measurement, 1, &status), 0);
        } while (status.PointerParam()[1] != 3 && ++polls < 10);
        QCOMPARE(int(status.PointerParam()[1]), 3);
        // Only now is the record requested; subcommand 3 puts it on the data pipe, from where
        // FetchMeasurement reads it.
        QCOMPARE(Command(*dev, lxcmd::Measurement, 3), 0);
        int32_t exposure = 0;
        tAVGRAWDATA raw;
        QVERIFY(FetchMeasurement(*dev, &exposure, &raw));
        tFACTORYDATA factory;
        tCALIBDATA calib;
        dev->GetFactoryDataSDK(&factory);
        dev->GetCalibDataSDK(&calib);
        float spectrum[421];
        // Uses the exposure time that came with the record, because the counts have a meaning only
        // together with it.
        QCOMPARE(CalcIrradiance(&raw, uint32_t(exposure), 1, &factory, &calib, spectrum, 0), uint32_t(CALIB_SUCCESS));
        // The spectrum starts at 360 nm in steps of 1 nm, so 400 nm is index 40. The allowed 2 %
        // is relative to the lamp at each wavelength, so dim parts are held to the same standard
        // as bright ones.
        for (int nm = 400; nm <= 700; nm += 5) {
            const float want = lamp[nm - 360];
            const float got = spectrum[nm - 360];
            QVERIFY2(std::fabs(got - want) <= 0.02f * want,
                     qPrintable(QString("%1 nm: %2 instead of %3").arg(nm).arg(got).arg(want)));
        }
    }
};

QTEST_GUILESS_MAIN(TestLxapiFactory)
#include "tst_lxapi_factory.moc"
