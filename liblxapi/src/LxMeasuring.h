// The measuring operations of the instrument: the table of manual exposure times, the measurement
// (command 17) and zero-calibration (command 16) operations, and the transfer of one measurement record.
#pragma once

#include "lxcalib.h"

#include <cstdint>

class cITervanSDK;

// One measurement or calibration reading as the data reports carry it (532 bytes).
struct tagMeasData {
    int32_t exposure;  // the reading's exposure time
    tAVGRAWDATA raw;
};
static_assert(sizeof(tagMeasData) == 532, "tagMeasData is 532 bytes");

// The valid manual pairs of exposure time and cumulative number, with the limits of the highest
// corrected raw count of a manual measurement.
class cMeasTimeRangeChecker {
public:
    static constexpr int kRows = 7;
    cMeasTimeRangeChecker() = default;
    bool IsValidExposureTime(uint32_t exposure) const;
    bool IsValidCumulativeNum(uint32_t cumulative) const;
    bool IsValidPair(uint32_t exposure, uint32_t cumulative) const;
    // The row of the pair (the later of two), all bits set when none.
    uint32_t GetRangeNo(uint32_t exposure, uint32_t cumulative) const;
    uint32_t GetUpperLimit(uint32_t exposure, uint32_t cumulative) const;
    uint32_t GetLowerLimit(uint32_t exposure, uint32_t cumulative) const;

private:
    struct Row {
        uint32_t exposure, cumulative, upper, lower;
    };
    static const Row kTable[kRows];
};

// Codes of the measuring operations (recorded plus 40000, code 1 as 1).
enum eOP_ERCODE : int32_t {
    OP_OK = 0,
    OP_CALIB_NULL_STATUS = 50,
    OP_START_FAILED = 101,
    OP_TIME_STATUS_FAILED = 102,
    OP_STATUS_FAILED = 103,
    OP_TRANSFER_FAILED = 104,
    OP_STOP_FAILED = 105,
    OP_COUNT_OVER = 106,
    OP_MULTI_START_FAILED = 107,
    OP_GETTIME_FAILED = 108,
    OP_GETTIME_NO_TIME = 109,
    OP_NO_TIME = 116,
    OP_CALIB_START_FAILED = 120,
    OP_CALIB_STATUS_FAILED = 121,
    OP_CALIB_REQUEST_FAILED = 122,
    OP_CALIB_TRANSFER_FAILED = 123,
    OP_CALIB_LEADING_INVALID = 124,
    OP_CALIB_COUNT_OVER = 125,
    OP_CALIB_MARKED_INVALID = 126,
};

class Operation {
public:
    virtual ~Operation() = default;
    virtual int32_t Execute(cITervanSDK& device) = 0;
    void Initialize() { m_exec = 0; }
    void SetExecStatus(uint8_t flag) { m_exec = flag; }
    uint8_t GetExecStatus() const { return m_exec; }
    // False when any of the first n values is 20000.0 or more.
    static bool checkRawDataOver(const float* values, int n);

    // Bounds of the wait for a measuring time: the instrument is expected to report one (or the end)
    // within a few status queries.
    static constexpr int kTimeWaitQueries = 1000;
    static constexpr int kTimeWaitMs = 30000;

private:
    uint8_t m_exec = 0;
};

class OperationIrrad : public Operation {
public:
    int32_t Execute(cITervanSDK& device) override;
    int32_t Polling(cITervanSDK& device, uint32_t* status);
    int32_t Stop(cITervanSDK& device);
    int32_t Start(cITervanSDK& device);
    int32_t StartManualMeas(cITervanSDK& device);
    int32_t GetTime(cITervanSDK& device);
    uint32_t MeasureTime() const { return m_time; }

private:
    // Status queries until the instrument reports a time or the end (bounded): 0 with a time,
    // noTime at the end without one, failed when a query fails or the bound is reached.
    int32_t WaitForTime(cITervanSDK& device, int32_t failed, int32_t noTime);
    uint32_t m_time = 0;
};

class OperationCalibrate : public Operation {
public:
    int32_t Execute(cITervanSDK& device) override;
    int32_t Polling(cITervanSDK& device, uint32_t* status);
};

// Reads the data reports of one record into out: at most the reports 532 bytes need; false when a read
// fails or the last of them is not the last packet.
bool GetOneMeasData(cITervanSDK& device, tagMeasData* out, uint32_t unused = 0);
