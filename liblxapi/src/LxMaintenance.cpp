// The maintenance interface: DevIOCtrl and its table of service handlers, DevRead, DevWrite, and the
// service exports (raw, calibration and factory data, manual measurement with raw data, dark
// calibration, list items, periodic-calibration date, writing stored measurements).
#include "LxCommands.h"
#include "LxExportSupport.h"
#include "lxAPI.h"

#include <cstring>

namespace {

using Handler = int32_t (*)(cITervanSDK&, void*);

// Ties one control code to the handler that runs it. The handler gets the caller's untyped buffer
// and casts it itself, so a code bound to the wrong handler still compiles and reads the caller's
// memory as the wrong type.
struct IoCtrlRow {
    uint32_t code;
    Handler handler;
    const char* name;
};

// Stops the scan in LookupIOCtrlModule, which keeps no row count. The row with this code must
// therefore stay last, and no real control code may use the value.
constexpr uint32_t kEndOfTable = 0xFFFFFFFFu;

// Stands in for codes that are listed but have no operation: they answer kInternalFailure and
// leave the buffer untouched.
int32_t DEVIOCTRL_NOT(cITervanSDK&, void*) { return kInternalFailure; }

// The get and set codes of a pair share one device method and differ in the leading flag: true for
// the get, false for the set.
int32_t DevIO_GetLED(cITervanSDK& d, void* p) { return d.CtrlLED(true, static_cast<tLED_STATUS*>(p)); }
int32_t DevIO_SetLED(cITervanSDK& d, void* p) { return d.CtrlLED(false, static_cast<tLED_STATUS*>(p)); }
int32_t DevIO_SetLCD(cITervanSDK& d, void* p)
{
    uint32_t pattern;
    // Copying the bytes out means the caller's buffer needs no particular alignment, but it must
    // hold at least four bytes. The number goes on to TestLCD without a range check here.
    std::memcpy(&pattern, p, sizeof(pattern));
    return d.TestLCD(static_cast<tLCDTEST_TYPES>(pattern));
}

// Layout of the caller's buffer for codes 0xA6 and 0xA7: the port first, then its level. The port
// is input for both codes; the level is output for the get and input for the set.
struct tIOPORT {
    uint32_t port;
    uint32_t value;
};

int32_t DevIO_GetIO(cITervanSDK& d, void* p)
{
    auto* io = static_cast<tIOPORT*>(p);
    int value = 0;
    const int32_t r = d.SetGetIOPort(true, static_cast<int>(io->port), &value);
    // The caller's level is written only on success and is reduced to 0 or 1, so a port value of 8
    // is reported as 1.
    if (r == 0) io->value = value != 0 ? 1u : 0u;
    return r;
}

int32_t DevIO_SetIO(cITervanSDK& d, void* p)
{
    auto* io = static_cast<tIOPORT*>(p);
    // Any non-zero level is sent as 1, so 5 and 1 make the same request. The local copy also keeps
    // the caller's buffer unchanged by a set.
    int value = io->value != 0 ? 1 : 0;
    return d.SetGetIOPort(false, static_cast<int>(io->port), &value);
}

int32_t DevIO_GetMeasFactor(cITervanSDK& d, void* p) { return d.SetGetMeasFactor(true, static_cast<tMEASFACTOR*>(p)); }
int32_t DevIO_SetMeasFactor(cITervanSDK& d, void* p) { return d.SetGetMeasFactor(false, static_cast<tMEASFACTOR*>(p)); }
int32_t DevIO_GetExpose(cITervanSDK& d, void* p) { return d.CtrlExpose(true, static_cast<tEXPOSE*>(p)); }
int32_t DevIO_SetExpose(cITervanSDK& d, void* p) { return d.CtrlExpose(false, static_cast<tEXPOSE*>(p)); }
int32_t DevIO_GetRawdata(cITervanSDK& d, void* p) { return d.QueryRawData(static_cast<tRAWDATA*>(p)); }
int32_t DevIO_GetAvgRawdata(cITervanSDK& d, void* p) { return d.QueryAvgRawData(static_cast<tRAWDATA*>(p)); }
int32_t DevIO_InitSettings(cITervanSDK& d, void*) { return d.InitSettings(); }
int32_t DevIO_GetBatteryExchangedDate(cITervanSDK& d, void* p)
{
    return d.GetBatteryExchangedDate(static_cast<tLX_DEVDATETIME*>(p));
}
int32_t DevIO_SetBatteryExchangedDate(cITervanSDK& d, void* p)
{
    return d.SetBatteryExchangedDate(static_cast<const tLX_DEVDATETIME*>(p));
}
int32_t DevIO_GetPwrIC(cITervanSDK& d, void* p) { return d.CtrlPower(true, static_cast<tPWRICPARM*>(p)); }
int32_t DevIO_SetPwrIC(cITervanSDK& d, void* p) { return d.CtrlPower(false, static_cast<tPWRICPARM*>(p)); }
// Codes 0xBB and 0xBC call the same method name as 0xB5 and 0xB6 with the same flags. Only the
// pointer type differs, so the cast decides which setting is reached.
int32_t DevIO_GetAutoOfftime(cITervanSDK& d, void* p) { return d.CtrlPower(true, static_cast<unsigned int*>(p)); }
int32_t DevIO_SetAutoOfftime(cITervanSDK& d, void* p) { return d.CtrlPower(false, static_cast<unsigned int*>(p)); }
int32_t DevIO_GetBattery(cITervanSDK& d, void* p) { return d.GetBettery(static_cast<tBATTERY*>(p)); }
int32_t DevIO_GetButton(cITervanSDK& d, void* p) { return d.GetButton(static_cast<tLX_KEYINFO*>(p)); }

int32_t DevIO_GetDateTime(cITervanSDK& d, void* p)
{
    // CtrlRTCDatatime takes a whole tLX_SYSTEMSETTING, while the buffer of this code holds just
    // the clock part. Passing the caller's pointer straight on would treat that smaller buffer as
    // the full structure.
    tLX_SYSTEMSETTING setting = {};
    const int32_t r = d.CtrlRTCDatatime(true, &setting);
    if (r == 0) std::memcpy(p, &setting.clock, sizeof(setting.clock));
    return r;
}

int32_t DevIO_SetDateTime(cITervanSDK& d, void* p)
{
    // Zeroed before the clock is copied in, so the other members reach CtrlRTCDatatime as zero and
    // not as leftover stack content.
    tLX_SYSTEMSETTING setting = {};
    std::memcpy(&setting.clock, p, sizeof(setting.clock));
    return d.CtrlRTCDatatime(false, &setting);
}

int32_t DevIO_GetFirmVersion(cITervanSDK& d, void* p) { return d.GetVersion(static_cast<tVERSION*>(p)); }
int32_t DevIO_CtrlFactoryData(cITervanSDK& d, void* p) { return d.CtrlFactoryData(static_cast<tDEVIOFACTORYDATA*>(p)); }
int32_t DevIO_ResetPeriodicCalInfo(cITervanSDK& d, void*) { return d.ResetPeriodicCalInfo(); }
int32_t DevIO_GetSupportData(cITervanSDK& d, void* p) { return d.CtrlSupportData(true, static_cast<tDEVIOCRECORD*>(p)); }
int32_t DevIO_SetSupportData(cITervanSDK& d, void* p) { return d.CtrlSupportData(false, static_cast<tDEVIOCRECORD*>(p)); }

// Codes run without a gap from 0xA0 to 0xCB and then from 0xF0 to 0xF3. The lookup compares codes,
// not positions, so rows may be moved as long as the end row stays last; if a code appeared twice,
// the first row would win.
const IoCtrlRow ListDevIoCtrl[] = {
    {0xA0, DEVIOCTRL_NOT, ""},
    {0xA1, DEVIOCTRL_NOT, ""},
    {0xA2, DevIO_GetLED, ""},
    {0xA3, DevIO_SetLED, ""},
    {0xA4, DevIO_SetLCD, ""},
    {0xA5, DEVIOCTRL_NOT, ""},
    {0xA6, DevIO_GetIO, ""},
    {0xA7, DevIO_SetIO, ""},
    {0xA8, DEVIOCTRL_NOT, ""},
    {0xA9, DEVIOCTRL_NOT, ""},
    {0xAA, DevIO_GetMeasFactor, ""},
    {0xAB, DevIO_SetMeasFactor, ""},
    {0xAC, DevIO_GetExpose, ""},
    {0xAD, DevIO_SetExpose, ""},
    {0xAE, DevIO_GetRawdata, ""},
    {0xAF, DevIO_GetAvgRawdata, ""},
    {0xB0, DEVIOCTRL_NOT, ""},
    {0xB1, DEVIOCTRL_NOT, ""},
    {0xB2, DevIO_InitSettings, ""},
    {0xB3, DevIO_GetBatteryExchangedDate, ""},
    {0xB4, DevIO_SetBatteryExchangedDate, ""},
    {0xB5, DevIO_GetPwrIC, ""},
    {0xB6, DevIO_SetPwrIC, ""},
    {0xB7, DEVIOCTRL_NOT, ""},
    {0xB8, DEVIOCTRL_NOT, ""},
    {0xB9, DEVIOCTRL_NOT, ""},
    {0xBA, DEVIOCTRL_NOT, ""},
    {0xBB, DevIO_GetAutoOfftime, ""},
    {0xBC, DevIO_SetAutoOfftime, ""},
    {0xBD, DevIO_GetBattery, ""},
    {0xBE, DEVIOCTRL_NOT, ""},
    {0xBF, DevIO_GetButton, ""},
    {0xC0, DEVIOCTRL_NOT, ""},
    {0xC1, DEVIOCTRL_NOT, ""},
    {0xC2, DEVIOCTRL_NOT, ""},
    {0xC3, DEVIOCTRL_NOT, ""},
    {0xC4, DevIO_GetDateTime, ""},
    {0xC5, DevIO_SetDateTime, ""},
    {0xC6, DEVIOCTRL_NOT, ""},
    {0xC7, DEVIOCTRL_NOT, ""},
    {0xC8, DEVIOCTRL_NOT, ""},
    {0xC9, DEVIOCTRL_NOT, ""},
    {0xCA, DEVIOCTRL_NOT, ""},
    {0xCB, DevIO_GetFirmVersion, ""},
    {0xF0, DevIO_CtrlFactoryData, ""},
    {0xF1, DevIO_ResetPeriodicCalInfo, ""},
    {0xF2, DevIO_GetSupportData, ""},
    {0xF3, DevIO_SetSupportData, ""},
    {kEndOfTable, nullptr, ""},
};

// Walks the table from the top and returns the handler's result unchanged. Code 0xA2 matches the
// third row and runs DevIO_GetLED; 0xD0 matches none, so the walk reaches the end row and the
// result is 0 with data untouched.
int32_t LookupIOCtrlModule(cITervanSDK& device, uint32_t code, void* data)
{
    for (const IoCtrlRow* row = ListDevIoCtrl; row->code != kEndOfTable; ++row)
        if (row->code == code) return row->handler(device, data);
    return 0;
}

} // namespace

extern "C" {

LXAPI_API int32_t DevIOCtrl(void* handle, uint32_t code, void* data)
{
    return Guarded([&] {
        cITervanSDK* device = cTervanFactory::GetInstance().Find(handle);
        // A null buffer is refused for every code, including 0xB2 and 0xF1, whose handlers ignore
        // it, so callers must pass some non-null pointer there too. An unknown handle gets the
        // same kNullValue.
        if (!device || !data) return kNullValue;
        return LookupIOCtrlModule(*device, code, data);
    });
}

LXAPI_API int32_t DevRead(void* handle, void* destination, int length)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) {
        // The null third argument means that the number of bytes transferred is not asked for; the
        // caller gets the result code alone.
        return d.Read(destination, length, nullptr, kReportTimeoutMs);
    });
}

LXAPI_API int32_t DevWrite(void* /*handle*/, const void* /*source*/, int /*length*/)
{
    // Answers the same for every call, a null handle included, because no argument is looked at.
    return kInternalFailure;
}

LXAPI_API int32_t LXGetRawDataSDK(void* handle, tAVGRAWDATA* destination, int* exposure, int capacity, int* count)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) {
        return d.GetRawDataSDK(destination, exposure, capacity, count);
    });
}

LXAPI_API int32_t LXGetCalibDataSDK(void* handle, tCALIBDATA* destination)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) { return d.GetCalibDataSDK(destination); });
}

LXAPI_API int32_t LXGetFactoryDataSDK(void* handle, tFACTORYDATA* destination)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) { return d.GetFactoryDataSDK(destination); });
}

LXAPI_API int32_t LXSetCalibDataSDK(void* handle, tCALIBDATA* source)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) { return d.SetCalibDataSDK(source); });
}

LXAPI_API uint32_t LXCalWavelengthShift(const tAVGRAWDATA* records, const tFACTORYDATA* factory, tCALIBDATA* calib)
{
    // Needs no handle: the caller supplies the records and the factory data, for example from
    // LXGetRawDataSDK and LXGetFactoryDataSDK. The call goes straight to the calculation, outside
    // Guarded, and its unsigned code is returned as it is.
    return CalcWavelengthShift_JIGU(records, factory, calib);
}

LXAPI_API int32_t LXSetPeriodicCalDate(void* handle, const tLX_DEVDATETIME* date)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SetPeriodicCalDate(date); });
}

LXAPI_API int32_t LXSetDeviceStoredData(void* handle, tLX_LISTDATA* records, int count)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.SetDeviceStoredData(records, count); });
}

LXAPI_API int32_t LXManualMeasurement(void* handle, unsigned factor, unsigned exposure, unsigned cumulative)
{
    return WithDevice(handle, true, [&](cITervanSDK& d) { return d.ManualMeasurement(factor, exposure, cumulative); });
}

LXAPI_API int32_t LXGetListItem(void* handle, unsigned item, unsigned* state)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) {
        tLIST_TYPES i = static_cast<tLIST_TYPES>(item);
        tDISP_TYPES s = DISP_OFF;
        // A null state is passed on as null, so refusing it is left to CtrlListItem; the write
        // below relies on that call not returning 0 in this case.
        const int32_t r = d.CtrlListItem(true, &i, state ? &s : nullptr);
        if (r == 0) *state = static_cast<unsigned>(s);
        return r;
    });
}

LXAPI_API int32_t LXSetListItem(void* handle, unsigned item, unsigned state)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) {
        // The caller's numbers become enum values without a range check here, so rejecting an
        // unknown item or state is up to CtrlListItem.
        tLIST_TYPES i = static_cast<tLIST_TYPES>(item);
        tDISP_TYPES s = static_cast<tDISP_TYPES>(state);
        return d.CtrlListItem(false, &i, &s);
    });
}

// Takes one reading at each of the two exposures and computes calib from the pair. A null calib
// gives 13001, a failed calculation 13002, and a failed device step its own code. The result is
// only handed back; sending it to the instrument takes a separate call of LXSetCalibDataSDK.
LXAPI_API int32_t LXDoDarkCalib(void* handle, tCALIBDATA* calib, unsigned exposure1, unsigned exposure2)
{
    return WithDevice(handle, false, [&](cITervanSDK& d) {
        if (!calib) return int32_t{13001};
        tAVGRAWDATA records[2];
        std::memset(records, 0, sizeof(records));
        const unsigned exposures[2] = {exposure1, exposure2};
        // Each reading is fetched before the next one starts, with room for a single record.
        // Reading i lands in records[i], which keeps the records in the same order as exposure1
        // and exposure2 in the calculation below.
        for (int i = 0; i < 2; ++i) {
            if (const int32_t r = d.ManualMeasurement(0, exposures[i], 200)) return r;
            int exposure = 0, count = 0;
            if (const int32_t r = d.GetRawDataSDK(&records[i], &exposure, 1, &count)) return r;
        }
        if (CalcCalibRadiance_JIGU(records, 2, &d.FactoryData(), calib, exposure1, exposure2) != 0) return int32_t{13002};
        return int32_t{0};
    });
}

} // extern "C"
