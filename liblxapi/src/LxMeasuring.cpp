// The measuring operations: the manual range table, the measurement and zero-calibration operations
// of the instrument and the transfer of one measurement record from the data pipe.
#include "LxMeasuring.h"
#include "LxCommands.h"
#include "LxRecords.h"
#include "cITervanSDK.h"

#include <chrono>
#include <cstring>

namespace {

// The sub-commands are the first of the four parameter bytes in a request. Measurement and zero
// calibration share the values for start, status and send data.
constexpr uint8_t kSubStart = 0;
constexpr uint8_t kSubStatus = 1;
constexpr uint8_t kSubStop = 2;
constexpr uint8_t kSubSendData = 3;
constexpr uint8_t kSubStartManual = 4;
// The two state values are compared with byte 1 of the answer to a status request.
constexpr uint8_t kStateMeasuring = 4;
constexpr uint8_t kStateFinished = 3;
constexpr float kCountLimit = 20000.0f;
constexpr int kCalibReadings = 4;

bool CountsOver(const tAVGRAWDATA& raw)
{
    // checkRawDataOver returns true when all values are below the limit, the reverse of what its
    // name suggests, hence the negation. A count of 19999 passes; a single 20000 makes the record
    // count as over.
    return !Operation::checkRawDataOver(raw.count, 128);
}

} // namespace

// ---- cMeasTimeRangeChecker ----

const cMeasTimeRangeChecker::Row cMeasTimeRangeChecker::kTable[kRows] = {
    {40, 100, 16384, 656}, {400, 10, 6560, 656}, {4000, 1, 6560, 820}, {20000, 1, 4100, 740},
    {50000, 1, 1850, 817}, {50000, 2, 817, 400},  {50000, 4, 400, 0},
};

bool cMeasTimeRangeChecker::IsValidExposureTime(uint32_t exposure) const
{
    for (const Row& r : kTable)
        if (r.exposure == exposure) return true;
    return false;
}

bool cMeasTimeRangeChecker::IsValidCumulativeNum(uint32_t cumulative) const
{
    // Looks at this column alone: 2 is valid although only exposure 50000 offers it. Whether two
    // values belong together is decided by IsValidPair.
    for (const Row& r : kTable)
        if (r.cumulative == cumulative) return true;
    return false;
}

bool cMeasTimeRangeChecker::IsValidPair(uint32_t exposure, uint32_t cumulative) const
{
    return GetRangeNo(exposure, cumulative) != UINT32_MAX;
}

// Both values must match in the same row. Exposure 50000 with cumulative number 2 gives row 5; 40
// with 10 gives UINT32_MAX, although each value occurs somewhere in the table.
uint32_t cMeasTimeRangeChecker::GetRangeNo(uint32_t exposure, uint32_t cumulative) const
{
    uint32_t row = UINT32_MAX;
    for (uint32_t i = 0; i < kRows; ++i)
        if (kTable[i].exposure == exposure && kTable[i].cumulative == cumulative) row = i;
    return row;
}

uint32_t cMeasTimeRangeChecker::GetUpperLimit(uint32_t exposure, uint32_t cumulative) const
{
    const uint32_t row = GetRangeNo(exposure, cumulative);
    // The UINT32_MAX of an unknown pair fails this comparison, so it gives 0 and never indexes the
    // table.
    return row < kRows ? kTable[row].upper : 0;
}

uint32_t cMeasTimeRangeChecker::GetLowerLimit(uint32_t exposure, uint32_t cumulative) const
{
    const uint32_t row = GetRangeNo(exposure, cumulative);
    return row < kRows ? kTable[row].lower : 0;
}

// ---- Operation ----

bool Operation::checkRawDataOver(const float* values, int n)
{
    for (int i = 0; i < n; ++i)
        if (values[i] >= kCountLimit) return false;
    return true;
}

// ---- OperationIrrad ----

int32_t OperationIrrad::WaitForTime(cITervanSDK& device, int32_t failed, int32_t noTime)
{
    // The wait has two limits, the number of queries and this deadline, and the first one reached
    // ends it. The deadline is tested after an answer, so a slow exchange may run past it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeWaitMs);
    uint8_t p[4] = {kSubStatus, 0, 0, 0};
    for (int query = 0; query < kTimeWaitQueries; ++query) {
        ResPacket answer;
        if (device.Exchange(lxcmd::Measurement, p, 4, answer) != 0) return failed;
        const uint8_t* a = answer.PointerParam();
        // The time is a big-endian number in bytes 4 to 7 of the answer: 00 00 05 DC is 1500. Zero
        // means that the instrument has not given a time yet.
        m_time = ReadBE32(&a[4]);
        if (m_time != 0) {
            // Marks the operation as running. Polling answers idle while the status is 0, whatever
            // the instrument reports.
            SetExecStatus(1);
            return 0;
        }
        // Finished with the time still zero: further queries are pointless, so this gets its own
        // code instead of using up the wait.
        if (a[1] == kStateFinished) return noTime;
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return failed;
}

int32_t OperationIrrad::Execute(cITervanSDK& device)
{
    device.Results().ClearAll();
    // Comes before the start command in all three measuring starts, so it cannot affect data of
    // the measurement about to begin.
    device.GetDICom()->FlashDataBuffer(device.GetInterface());
    uint8_t p[4] = {kSubStart, 0, 0, 0};
    ResPacket answer;
    if (device.Exchange(lxcmd::Measurement, p, 4, answer) != 0) return OP_START_FAILED;
    return WaitForTime(device, OP_TIME_STATUS_FAILED, OP_NO_TIME);
}

int32_t OperationIrrad::GetTime(cITervanSDK& device)
{
    return WaitForTime(device, OP_GETTIME_FAILED, OP_GETTIME_NO_TIME);
}

int32_t OperationIrrad::Start(cITervanSDK& device)
{
    // Unlike Execute, this neither clears the results nor sets the execution status. The caller
    // has to clear them beforehand, and GetTime has to succeed afterwards, or Polling will answer
    // idle.
    device.GetDICom()->FlashDataBuffer(device.GetInterface());
    uint8_t p[4] = {kSubStart, 0, 0, 0};
    ResPacket answer;
    return device.Exchange(lxcmd::Measurement, p, 4, answer) != 0 ? OP_MULTI_START_FAILED : OP_OK;
}

int32_t OperationIrrad::StartManualMeas(cITervanSDK& device)
{
    device.Results().ClearAll();
    device.GetDICom()->FlashDataBuffer(device.GetInterface());
    uint8_t p[4] = {kSubStartManual, 0, 0, 0};
    ResPacket answer;
    if (device.Exchange(lxcmd::Measurement, p, 4, answer) != 0) return OP_START_FAILED;
    // This start does not wait for a time, so the status that WaitForTime would set is set here.
    SetExecStatus(1);
    return OP_OK;
}

int32_t OperationIrrad::Stop(cITervanSDK& device)
{
    uint8_t p[4] = {kSubStop, 0, 0, 0};
    ResPacket answer;
    if (device.Exchange(lxcmd::Measurement, p, 4, answer) != 0) return OP_STOP_FAILED;
    // Reached only when the instrument has accepted the stop; after a failed stop the operation
    // keeps its state.
    Initialize();
    return OP_OK;
}

int32_t OperationIrrad::Polling(cITervanSDK& device, uint32_t* status)
{
    uint8_t p[4] = {kSubStatus, 0, 0, 0};
    ResPacket answer;
    // The instrument is asked before the execution status is looked at, so a failed exchange is
    // reported even when no measurement is running.
    if (device.Exchange(lxcmd::Measurement, p, 4, answer) != 0) return OP_STATUS_FAILED;
    if (GetExecStatus() == 0) {
        *status = LX_MEAS_IDLE;
        return OP_OK;
    }
    const uint8_t state = answer.PointerParam()[1];
    if (state == kStateMeasuring) {
        *status = LX_MEAS_MEASURING;
        return OP_OK;
    }
    // For any other state *status is not written, so the value the caller put there beforehand
    // stands.
    if (state != kStateFinished) return OP_OK;
    *status = LX_MEAS_FINISHED;
    // The status is already finished and the operation reset before the record is fetched, so a
    // failure below is returned together with finished, not with measuring.
    Initialize();
    p[0] = kSubSendData;
    if (device.Exchange(lxcmd::Measurement, p, 4, answer) != 0) return OP_START_FAILED;
    tagMeasData data;
    if (!GetOneMeasData(device, &data)) return OP_TRANSFER_FAILED;
    if (CountsOver(data.raw)) return OP_COUNT_OVER;
    cResultDataPool& pool = device.Results();
    // Nothing is stored until the counts have passed. Raw data and exposure go in before the
    // spectrum is calculated, so they remain in the pool if the calculation fails.
    pool.AddRaw(data.raw);
    pool.SetExTime(data.exposure);
    tSPC_RADIANCE spectrum;
    if (CalcIrradiance(&data.raw, static_cast<uint32_t>(data.exposure), 1, &device.FactoryData(),
                       &device.CalibData(), spectrum.value, 0) != 0)
        return OP_TRANSFER_FAILED;
    pool.SetSpectrum(spectrum);
    return OP_OK;
}

// ---- OperationCalibrate ----

int32_t OperationCalibrate::Execute(cITervanSDK& device)
{
    device.Results().ClearAll();
    CmdPacket cmd(lxcmd::ZeroCalibration, lxpkt::Single, 0);
    const uint8_t p[4] = {kSubStart, 0, 0, 0};
    cmd.SetParam(p, 4);
    ResPacket answer;
    if (device.ExecCommand_Calib(cmd, answer) != 0) return OP_CALIB_START_FAILED;
    SetExecStatus(1);
    return OP_OK;
}

int32_t OperationCalibrate::Polling(cITervanSDK& device, uint32_t* status)
{
    if (!status) return OP_CALIB_NULL_STATUS;
    uint8_t p[4] = {kSubStatus, 0, 0, 0};
    ResPacket answer;
    if (device.Exchange(lxcmd::ZeroCalibration, p, 4, answer) != 0) return OP_CALIB_STATUS_FAILED;
    if (GetExecStatus() == 0) {
        *status = LX_CALIB_IDLE;
        return OP_OK;
    }
    // Only this state means that calibration is still going on; any other one leads to fetching
    // the readings, whereas measurement polling tests for finished explicitly.
    if (answer.PointerParam()[1] == kStateMeasuring) {
        *status = LX_CALIB_CALIBRATING;
        return OP_OK;
    }
    *status = LX_CALIB_FINISHED;
    Initialize();
    // The readings are requested one at a time, with the index in the last parameter byte, and
    // each is read completely before the next request. The first bad one ends the loop, while
    // those already added stay in the results.
    for (int index = 0; index < kCalibReadings; ++index) {
        const uint8_t q[4] = {kSubSendData, 0, 0, static_cast<uint8_t>(index)};
        if (device.Exchange(lxcmd::ZeroCalibration, q, 4, answer) != 0) return OP_CALIB_REQUEST_FAILED;
        tagMeasData data;
        if (!GetOneMeasData(device, &data)) return OP_CALIB_TRANSFER_FAILED;
        // Must come before the next test, which would also catch -20: an exposure of -20 gives
        // OP_CALIB_MARKED_INVALID, while 0 or -5 gives OP_CALIB_LEADING_INVALID.
        if (data.exposure == -20) return OP_CALIB_MARKED_INVALID;
        if (data.exposure <= 0) return OP_CALIB_LEADING_INVALID;
        if (CountsOver(data.raw)) return OP_CALIB_COUNT_OVER;
        device.Results().AddRaw(data.raw);
    }
    device.GetProfileData(2);  // the calibration part again; its result does not change the poll's
    return OP_OK;
}

// ---- Transfer of one record ----

bool GetOneMeasData(cITervanSDK& device, tagMeasData* out, uint32_t /*unused*/)
{
    if (!out) return false;
    // If the instrument ends the record early, the part that was not received reads as zero
    // instead of leftover memory.
    std::memset(out, 0, sizeof(*out));
    constexpr int kSize = static_cast<int>(sizeof(tagMeasData));
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    // The record needs ceil(532 / 60) reports; an answer that goes on beyond them is refused rather
    // than read without end.
    const int reports = ReportsFor(kSize);
    int position = 0;
    for (int i = 0; i < reports; ++i) {
        uint8_t report[kReportSize];
        uint32_t transferred = 0;
        if (device.Read(report, kReportSize, &transferred, kMeasurementDataTimeoutMs) != 0) return false;
        if (position < kSize) {
            // The payload starts after four header bytes. Eight reports of 60 bytes fill 480 of
            // the 532 bytes, and the ninth supplies the remaining 52, so the copy never runs past
            // the record.
            const int n = kSize - position < kParamSize ? kSize - position : kParamSize;
            std::memcpy(bytes + position, report + 4, static_cast<size_t>(n));
            position += n;
        }
        // The value 3 in byte 1 marks the last report. It is tested after the copy because that
        // report carries data too.
        if (report[1] == 3) return true;
    }
    // Reached when nine reports came without an end mark: the record is refused even though all
    // its bytes were filled.
    return false;
}
