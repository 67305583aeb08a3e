// The measuring exports: the measurement and zero calibration of one device, and the multi-device
// functions with their process-wide state.
#include "LxExportSupport.h"
#include "LxMeasuring.h"
#include "lxAPI.h"

#include <algorithm>

namespace {

// Size of the three arrays below. TakeDevices refuses a larger count before storing it, so an
// index under s_HandleCount stays inside them.
constexpr int kMaxAllDevices = 127;
// Answer of LXPollingMeasure while a multi-device measurement is active.
constexpr int32_t kMultiRunning = 16;

// The multi-device state, used only by the ...All functions and LXPollingMeasure.
uint8_t s_bAllMeas = 0;
// Number of slots in use. The arrays run in parallel: slot i holds the handle, the finish flag and
// the result code of one device. The set is fixed by TakeDevices, so a device opened later does
// not join a running measurement.
int32_t s_HandleCount = 0;
void* s_Handles[kMaxAllDevices];
uint8_t s_bFinish[kMaxAllDevices];
int32_t s_ResultMeas[kMaxAllDevices];

void clearAllMeasStatus()
{
    std::fill(std::begin(s_Handles), std::end(s_Handles), nullptr);
    std::fill(std::begin(s_bFinish), std::end(s_bFinish), uint8_t{0});
    std::fill(std::begin(s_ResultMeas), std::end(s_ResultMeas), int32_t{0});
    s_bAllMeas = 0;
    s_HandleCount = 0;
}

// Registered devices whose instrument answers remote mode 1 (a failed query counts as off).
int getRealDeviceCount()
{
    const cTervanFactory& registry = cTervanFactory::GetInstance();
    int count = 0;
    for (int i = 0; i < registry.Count(); ++i) {
        uint32_t mode = 0;
        if (registry.GetHandle(i)->CtrlRemoteMode(true, &mode) == 0 && mode == 1) ++count;
    }
    return count;
}

// Clears the state and takes the registered devices: 0, noDevice when none or more than the state
// holds, notRemote when not every one is in remote mode.
int32_t TakeDevices(int32_t noDevice, int32_t notRemote)
{
    // Clearing comes first, so s_bAllMeas is 0 after any refusal below and LXPollingMeasureAll
    // then answers idle.
    clearAllMeasStatus();
    const cTervanFactory& registry = cTervanFactory::GetInstance();
    const int count = registry.Count();
    if (count < 1 || count > kMaxAllDevices) return noDevice;
    s_HandleCount = count;
    // All registered devices must take part: with three registered and two in remote mode the
    // whole start is refused, and no handle is stored.
    if (getRealDeviceCount() != s_HandleCount) return notRemote;
    for (int i = 0; i < s_HandleCount; ++i) s_Handles[i] = registry.GetHandle(i);
    return 0;
}

// The stored pointers do not own the devices. Looking each one up again at every use yields null
// for a device that has left the registry, where the stored pointer itself would dangle.
cITervanSDK* Participant(int i)
{
    return cTervanFactory::GetInstance().Find(s_Handles[i]);
}

// Clears each device's results and reads its calibration state: 0, remoteOff (1102), failed, or
// notReady for a state other than 1 or 2.
int32_t CheckCalibrationStates(int32_t remoteOff, int32_t failed, int32_t notReady)
{
    for (int i = 0; i < s_HandleCount; ++i) {
        cITervanSDK* device = Participant(i);
        if (!device) return failed;
        // Happens device by device before the state is read, so when the third device is refused,
        // the results of the first two are already gone as well.
        device->Results().ClearAll();
        int32_t state = LX_CALIBSTATE_READY;
        const int32_t r = device->GetCalibrateStatus(&state);
        // Kept apart from other failures so that the caller can name the cause: in
        // LXDoMeasurementAll 1102 becomes 10803, another failure 10804 and an unsuitable state
        // 10802.
        if (r == 1102) return remoteOff;
        if (r != 0) return failed;
        if (state != LX_CALIBSTATE_READY && state != LX_CALIBSTATE_WARNING) return notReady;
    }
    return 0;
}

// Stops every registered device, not just those in the slots, and ignores the single results so
// that one failing device does not keep the rest from being stopped.
int32_t StopAll()
{
    const cTervanFactory& registry = cTervanFactory::GetInstance();
    for (int i = 0; i < registry.Count(); ++i) registry.GetHandle(i)->StopMeasurement();
    clearAllMeasStatus();
    return 0;
}

// The base lets two exports share the checks: 1300 yields 1328 to 1330, and 10800 yields 10828 to
// 10830. Exposure 40 with cumulative number 10 passes both single checks, since each occurs in the
// table, and fails as a pair with base + 30.
int32_t ManualRangeCode(int exposureTime, int cumulativeNum, int32_t base)
{
    const cMeasTimeRangeChecker checker;
    // A negative argument turns into a very large unsigned number, which is not in the table, so
    // the checks below refuse it.
    const uint32_t t = static_cast<uint32_t>(exposureTime);
    const uint32_t n = static_cast<uint32_t>(cumulativeNum);
    if (!checker.IsValidExposureTime(t)) return base + 28;
    if (!checker.IsValidCumulativeNum(n)) return base + 29;
    if (!checker.IsValidPair(t, n)) return base + 30;
    return 0;
}

} // namespace

extern "C" {

LXAPI_API int32_t LXDoMeasurement(void* handle, int* measureTime)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.DoMeasurement(measureTime); });
}

LXAPI_API int32_t LXDoManualMeasurement(void* handle, int exposureTime, int cumulativeNum)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) {
        if (const int32_t r = ManualRangeCode(exposureTime, cumulativeNum, 1300)) return r;
        return d.DoManualMeasurement(static_cast<uint32_t>(exposureTime), static_cast<uint32_t>(cumulativeNum));
    });
}

LXAPI_API int32_t LXPollingMeasure(void* handle, int32_t* status)
{
    // Tested before the handle is looked at, so even an invalid handle gets this answer. Polling
    // one participant separately could take the finished state that LXPollingMeasureAll is waiting
    // for.
    if (s_bAllMeas == 1) return kMultiRunning;
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.PollingMeasure(status); });
}

LXAPI_API int32_t LXStopMeasurement(void* handle)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.StopMeasurement(); });
}

LXAPI_API int32_t LXDoCalibration(void* handle)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.StartCalibration(); });
}

LXAPI_API int32_t LXPollingCalibration(void* handle, int32_t* status)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.PollingCalibration(status); });
}

LXAPI_API int32_t LXGetCalibrateStatus(void* handle, int32_t* status)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetCalibrateStatus(status); });
}

LXAPI_API int32_t LXDoMeasurementAll(int* maxMeasureTime)
{
    return Guarded([&] {
        if (const int32_t r = TakeDevices(10801, 10807)) return r;
        if (const int32_t r = CheckCalibrationStates(10803, 10804, 10802)) return r;
        // All devices are started before the first one is asked for its time, which keeps the
        // starts close together. If one start fails, StopAll also ends those already running.
        for (int i = 0; i < s_HandleCount; ++i) {
            cITervanSDK* device = Participant(i);
            if (!device || device->StartMeasure() != 0) {
                StopAll();
                return int32_t{10805};
            }
        }
        int longest = 0;
        for (int i = 0; i < s_HandleCount; ++i) {
            cITervanSDK* device = Participant(i);
            int time = 0;
            if (!device || device->GetMeasureTime(&time) != 0) {
                StopAll();
                return int32_t{10806};
            }
            // The group is done when its slowest device is: times of 300, 1200 and 800 give 1200.
            longest = std::max(longest, time);
        }
        // Set only after each device has started and given its time, so a failed start never
        // leaves the group marked as running.
        s_bAllMeas = 1;
        if (maxMeasureTime) *maxMeasureTime = longest;
        return int32_t{0};
    });
}

LXAPI_API int32_t LXStopMeasurementAll(void)
{
    return Guarded([&] { return StopAll(); });
}

LXAPI_API int32_t LXDoManualMeasurementAll(int exposureTime, int cumulativeNum)
{
    return Guarded([&] {
        // Checked before TakeDevices clears the shared state, so a wrong pair leaves that state as
        // it was.
        if (const int32_t r = ManualRangeCode(exposureTime, cumulativeNum, 10800)) return r;
        if (const int32_t r = TakeDevices(10821, 10827)) return r;
        const tVERSION wanted = {{tLX_VERSION{1, 12, 0}, tLX_VERSION{}, tLX_VERSION{}}};
        for (int i = 0; i < s_HandleCount; ++i) {
            cITervanSDK* device = Participant(i);
            // The firmware of all devices is checked before any results are cleared or parameters
            // sent, so one unsuitable device refuses the group while the others are still
            // unchanged.
            if (!device || !device->isFirmVersionNewerThan(&wanted)) return int32_t{10826};
        }
        if (const int32_t r = CheckCalibrationStates(10823, 10824, 10822)) return r;
        // All devices receive their parameters before the first one starts, so a refusal here
        // comes before this call has started anything.
        for (int i = 0; i < s_HandleCount; ++i) {
            if (Participant(i)->SetManualMeasParameters(static_cast<uint32_t>(exposureTime),
                                                        static_cast<uint32_t>(cumulativeNum)) != 0) {
                StopAll();
                return int32_t{10831};
            }
        }
        for (int i = 0; i < s_HandleCount; ++i) {
            if (Participant(i)->StartManualMeasure() != 0) {
                StopAll();
                return int32_t{10825};
            }
        }
        s_bAllMeas = 1;
        return int32_t{0};
    });
}

LXAPI_API int32_t LXPollingMeasureAll(int* status)
{
    return Guarded([&] {
        if (!status) return kNullValue;
        if (s_bAllMeas != 1) {
            *status = LX_MEAS_IDLE;
            return int32_t{0};
        }
        if (s_HandleCount < 1) {
            *status = LX_MEAS_FINISHED;
            s_bAllMeas = 0;
            return int32_t{0};
        }
        for (int i = 0; i < s_HandleCount; ++i) {
            if (s_bFinish[i]) continue;
            // Preset to finished so that a poll that fails without writing a state still completes
            // its slot. Otherwise one failing device would keep the group measuring forever.
            int32_t state = LX_MEAS_FINISHED;
            // A device closed during the measurement has nothing more to report: it counts as a
            // finished device with a failure.
            cITervanSDK* device = Participant(i);
            const int32_t r = device ? device->PollingMeasure(&state) : kNullHandle;
            // The code is only stored here and returned once the whole group is done. Finished
            // slots are skipped in later calls, so a stored code is not overwritten by another
            // poll.
            if (r == 1202) s_ResultMeas[i] = 10902;
            else if (r == 1204 || r == 1206) s_ResultMeas[i] = 10903;
            else if (r != 0) s_ResultMeas[i] = 10904;
            // Devices are waited for in slot order: while slot 1 is measuring, slot 2 is not
            // polled in this call. The outcome is the same, because the group counts as finished
            // only when every flag is set.
            if (state == LX_MEAS_MEASURING) break;
            if (state == LX_MEAS_FINISHED) s_bFinish[i] = 1;
        }
        for (int i = 0; i < s_HandleCount; ++i) {
            if (!s_bFinish[i]) {
                *status = LX_MEAS_MEASURING;
                return int32_t{0};
            }
        }
        *status = LX_MEAS_FINISHED;
        int32_t result = 0;
        // The first failure in slot order wins: stored codes 0, 10903 and 10902 return 10903. The
        // status is finished in that case too, so callers must look at both values.
        for (int i = 0; i < s_HandleCount && result == 0; ++i) result = s_ResultMeas[i];
        s_bAllMeas = 0;
        return result;
    });
}

} // extern "C"
