// The exported C interface: each export finds its device in the registry, clears its status where the
// interface asks for it, and calls one operation of the device object.
#include "LxExportSupport.h"
#include "lxAPI.h"

extern "C" {

// Forms the C boundary of the library: callers hold an opaque handle from LXOpenDevice, and the
// calls that take one, apart from LXCloseDevice, go through WithDevice, which looks it up on each
// call. The device object's own code is returned unchanged, next to the interface's 10 for a bad
// handle, 14 for a missing value and 15 for an exception. Most calls clear the device's status
// first; the two that report a warning or earlier errors do not. LXGetSDKVersion works without a
// handle.
LXAPI_API int32_t LXOpenDevice(void** handle)
{
    if (!handle) return kNullHandle;
    return Guarded([&] { return cTervanFactory::GetInstance().ProductHandle(handle); });
}

// Answers 0 for any non-null handle unless an exception occurs, so the result does not tell
// whether the handle was registered.
LXAPI_API int32_t LXCloseDevice(void* handle)
{
    if (!handle) return kNullHandle;
    return Guarded([&] {
        cTervanFactory::GetInstance().CloseHandle(handle);
        return int32_t{0};
    });
}

LXAPI_API int32_t LXSetRemoteMode(void* handle, int32_t mode)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) {
        // CtrlRemoteMode takes an unsigned number by pointer for both directions, hence the local
        // copy. The conversion wraps negative input: -1 arrives as 4294967295.
        uint32_t m = static_cast<uint32_t>(mode);
        return d.CtrlRemoteMode(false, &m);
    });
}

LXAPI_API int32_t LXGetRemoteMode(void* handle, int32_t* mode)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) {
        // Tested only after the lookup, so an unknown handle answers 10 even when this pointer is
        // null too. The code is 301 here, not the usual 14.
        if (!mode) return int32_t{301};
        uint32_t m = 0;
        const int32_t r = d.CtrlRemoteMode(true, &m);
        // The caller's variable changes only on success; after an error it still holds its old
        // value.
        if (r == 0) *mode = static_cast<int32_t>(m);
        return r;
    });
}

LXAPI_API int32_t LXGetDeviceID(void* handle, tLX_DEVID* id)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetDeviceID(id); });
}

LXAPI_API int32_t LXGetSDKVersion(tLX_SDK_VERSION* versions)
{
    return Guarded([&] { return cITervanSDK::GetSDKVersion(versions); });
}

// Passes false, so ClearStatus does not run before the read. Fetch the warning before the next
// export that clears the status.
LXAPI_API int32_t LXGetWarning(void* handle, tWR_CODE* warning)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) { return d.GetWarning(warning); });
}

// Reads without clearing first, like LXGetWarning, and answers 14 for a null list before the
// device object is asked.
LXAPI_API int32_t LXGetPrevError(void* handle, tER_LIST* list)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) { return list ? d.GetPrevError(list) : kNullValue; });
}

LXAPI_API int32_t LXGetButtonStatus(void* handle, tLX_KEYINFO* keys)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetButton(keys); });
}

LXAPI_API int32_t LXGetPeriodicCalDate(void* handle, int32_t type, tLX_DEVDATETIME* date)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetPeriodicCalDate(type, date); });
}

LXAPI_API int32_t LXGetProperty(void* handle, int32_t property, int* value)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetProperty(property, value); });
}

LXAPI_API int32_t LXSetProperty(void* handle, int32_t property, int value)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SetProperty(property, value); });
}

LXAPI_API int32_t LXSetSystemSetting(void* handle, int32_t type, tLX_SYSTEMSETTING* value)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) {
        if (!value) return kNullValue;
        // The shared get-and-set method takes a writable pointer, so it works on a copy and the
        // caller's setting cannot be altered by a set call.
        tLX_SYSTEMSETTING copy = *value;
        return d.CtrlSystemSetting(false, type, &copy);
    });
}

// The flag true selects reading, and the caller's own structure is handed over because the result
// has to land there.
LXAPI_API int32_t LXGetSystemSetting(void* handle, int32_t type, tLX_SYSTEMSETTING* value)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.CtrlSystemSetting(true, type, value); });
}

LXAPI_API int32_t LXSetMeasSetting(void* handle, int32_t type, tLX_MEASSETTING* value)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) {
        if (!value) return kNullValue;
        // Copied for the same reason as in LXSetSystemSetting: the method behind it also serves
        // reading.
        tLX_MEASSETTING copy = *value;
        return d.CtrlMeasSetting(false, type, &copy);
    });
}

LXAPI_API int32_t LXGetMeasSetting(void* handle, int32_t type, tLX_MEASSETTING* value)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.CtrlMeasSetting(true, type, value); });
}

// The colour space travels as a plain number, not as an enumeration value, so one out of range can
// still be checked further in.
LXAPI_API int32_t LXGetMeasData(void* handle, int32_t space, tLX_MEASDATA* data)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetMeasData(space, data); });
}

LXAPI_API int32_t LXGetColorDifference(void* handle, int32_t space, tLX_DIFFDATA* diff)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetColorDifference(space, diff); });
}

LXAPI_API int32_t LXSortOutRank(void* handle, tLX_RANK* rank)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SortOutRank(rank); });
}

// Unlike the two setting calls, this one makes no copy: the caller's record goes on through a
// non-const pointer.
LXAPI_API int32_t LXSetUserCalibrationData(void* handle, int channel, tLX_USERCALIB_DATA* data)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SetUserCalibrationData(channel, data); });
}

LXAPI_API int32_t LXGetUserCalibrationData(void* handle, int channel, tLX_USERCALIB_DATA* data)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetUserCalibrationData(channel, data); });
}

LXAPI_API int32_t LXDeleteUserCalibrationData(void* handle, int channel)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.DeleteUserCalibrationData(channel); });
}

// A pure calculation on the three spectra that does not use the device object. The handle must
// still be registered, or the call answers 10, and the device's status is cleared as usual.
LXAPI_API int32_t LXCalcUserCalibrationData(void* handle, tLX_SPCDATA* factors, tLX_SPCDATA* target,
                                            tLX_SPCDATA* measured)
{
    return WithDevice(handle, true, [&](cITervanSDK&) {
        return cITervanSDK::CalcUserCalibrationData(factors, target, measured);
    });
}

LXAPI_API int32_t LXGetTargetData(void* handle, int number, tLX_TARGET_DATA* target)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetTargetData(number, target); });
}

// The caller's record is passed on directly, without a copy, and the number is not range-checked
// at this level.
LXAPI_API int32_t LXSetTargetData(void* handle, int number, tLX_TARGET_DATA* target)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SetTargetData(number, target); });
}

LXAPI_API int32_t LXDeleteTargetData(void* handle, int number)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.DeleteTargetData(number); });
}

LXAPI_API int32_t LXSetRankData(void* handle, int slot, tLX_RANK_DATA* rank)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SetRankData(slot, rank); });
}

LXAPI_API int32_t LXGetRankData(void* handle, int slot, tLX_RANK_DATA* rank)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetRankData(slot, rank); });
}

// The slot goes on unchecked at this level; whatever code the device object gives for it comes
// back unchanged.
LXAPI_API int32_t LXDeleteRankData(void* handle, int slot)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.DeleteRankData(slot); });
}

// The capacity comes last, after the colour space. Both are 32-bit integers on common platforms,
// so swapped arguments would compile unnoticed.
LXAPI_API int32_t LXGetDeviceStoredData(void* handle, tLX_LISTDATA* records, int32_t space, int capacity)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetDeviceStoredData(records, space, capacity); });
}

LXAPI_API int32_t LXGetDeviceStoredDataNum(void* handle, int* count)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.GetDeviceStoredDataNum(count); });
}

LXAPI_API int32_t LXDeleteDeviceStoredData(void* handle, int number)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.DeleteDeviceStoredData(number); });
}

} // extern "C"
