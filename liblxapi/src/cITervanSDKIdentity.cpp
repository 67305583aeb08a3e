// cITervanSDK: identity of the instrument, local properties, firmware check, versions, keys and the
// periodic-calibration dates; the module path of the library.
#include "LxCommands.h"
#include "LxRecordPackets.h"
#include "cITervanSDK.h"
#include "lx610k.h"
#include "lxcolor.h"
#include "lxhid.h"

#include <dlfcn.h>

#include <cstring>

// Answers questions about the instrument and the library from three sources: factory data already
// in memory, fresh command exchanges, and version calls into the linked libraries. Operations that
// concern the instrument mostly begin with isRemoteON, which matters for GetDeviceID because
// switching remote mode on is what loads m_factory. The two properties live in m_properties on the
// host, yet they need remote mode as well. Failed exchanges for keys and dates record their cause
// and return the method's own code. The module path functions stand apart and use only the dynamic
// loader.
int32_t cITervanSDK::GetDeviceID(tLX_DEVID* id)
{
    if (!id) return 901;
    if (!isRemoteON()) return 903;
    std::memset(id, 0, sizeof(*id));
    const tDEVICEID& d = m_factory.deviceId;
    if (std::memcmp(d.signature, LX610K_FACTORY_SIGNATURE, LX610K_FACTORY_SIGNATURE_SIZE) != 0) return 902;
    std::memcpy(&id->identification, d.identification, 4);
    id->byte12 = d.byte12;
    uint32_t serial = 0;
    // Each byte adds two decimal digits: decoded values 12, 34, 56 and 78 give 12345678.
    for (int i = 0; i < 4; ++i) serial = serial * 100 + static_cast<uint32_t>(bcdtoi(d.serial[i]));
    id->serialNumber = serial;
    id->modelNumber = static_cast<uint32_t>(bcdtoi(d.model[0]) * 100 + bcdtoi(d.model[1]));
    tVERSION versions = {};
    // The version is optional: if the query fails, id->version stays zero and the call still
    // succeeds.
    if (GetVersion(&versions) == 0)
        for (int i = 0; i < 3; ++i) id->version[i] = versions.record[i];
    id->value16 = d.word16;
    id->value18 = d.byte18;
    id->value19 = d.byte19;
    return 0;
}

int32_t cITervanSDK::GetProperty(int32_t property, int* value)
{
    if (!value) return 401;
    if (!isRemoteON()) return 403;
    switch (static_cast<uint32_t>(property)) {
    case LX_PROPERTY_OBSERVER: *value = m_properties.Obserber(); return 0;
    case LX_PROPERTY_ILLUMINANT_UNIT: *value = m_properties.IlluminantUnit(); return 0;
    default: return 402;
    }
}

int32_t cITervanSDK::SetProperty(int32_t property, int value)
{
    if (!isRemoteON()) return 503;
    switch (static_cast<uint32_t>(property)) {
    case LX_PROPERTY_OBSERVER:
        // A refused value gives 501 and the old observer stays in force.
        return m_properties.Obserber(value) ? 0 : 501;
    case LX_PROPERTY_ILLUMINANT_UNIT:
        return m_properties.IlluminantUnit(value) ? 0 : 502;
    default:
        return 504;
    }
}

bool cITervanSDK::isFirmVersionNewerThan(const tVERSION* version)
{
    if (!version) return false;
    tVERSION firmware = {};
    // After a failed query the comparison runs against version 0.0.0.
    if (GetVersion(&firmware) != 0) firmware = tVERSION{};
    const tLX_VERSION& have = firmware.record[0];
    const tLX_VERSION& want = version->record[0];
    if (have.major != want.major) return have.major > want.major;
    if (have.minor != want.minor) return have.minor > want.minor;
    // An equal version also gives true: 1.2.3 passes against 1.2.3. Against 1.2.9, 1.3.0 passes
    // already at the minor number.
    return have.revision >= want.revision;
}

// Needs no instrument, so it is static and works without remote mode.
int32_t cITervanSDK::GetSDKVersion(tLX_SDK_VERSION* versions)
{
    if (!versions) return 101;
    versions->api = tLX_VERSION{1, 21, 0};
    tCALIB_VERSION calib = {};
    GetCalibVerion(&calib);
    versions->calib = tLX_VERSION{calib.major, calib.minor, calib.third};
    tDICOM_VERSION hid = {};
    DICOM_GetVersion(&hid);
    versions->hid = tLX_VERSION{hid.major, hid.minor, hid.revision};
    tCALCOLOR_VERSION color = {};
    GetCalColorVersion(&color);
    versions->color = tLX_VERSION{color.major, color.minor, color.third};
    return 0;
}

int32_t cITervanSDK::GetButton(tLX_KEYINFO* keys)
{
    if (!keys) return 801;
    if (!isRemoteON()) return 802;
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::Keys, nullptr, 0, answer)) {
        setPrevError(r);
        return 803;
    }
    const uint8_t* a = answer.PointerParam();
    // Positions in the answer for key[0] to key[4]; the last key comes from byte 4, out of
    // sequence. A value other than 1 is stored as 0.
    const int bytes[5] = {2, 3, 6, 7, 4};
    for (int i = 0; i < 5; ++i) keys->key[i] = a[bytes[i]] == 1 ? 1 : 0;
    return 0;
}

int32_t cITervanSDK::GetPeriodicCalDate(int32_t type, tLX_DEVDATETIME* date)
{
    if (!isRemoteON()) return 9302;
    if (!date) return 9303;
    // The unsigned cast makes a negative type very large, so one comparison refuses it too.
    if (static_cast<uint32_t>(type) > 1) return 9304;
    uint8_t p[2] = {0, static_cast<uint8_t>(type)};
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::PeriodicCalibrationDate, p, 2, answer)) {
        setPrevError(r);
        return 9301;
    }
    GetDateBlock(answer.PointerParam(), date);
    return 0;
}

int32_t cITervanSDK::SetPeriodicCalDate(const tLX_DEVDATETIME* date)
{
    if (!isRemoteON()) return 9402;
    if (!date) return 9403;
    // The date is checked before anything is sent; the detailed reason goes to the error list.
    if (const int32_t r = checkDate(date)) {
        setPrevError(r);
        return 9404;
    }
    ResPacket answer;
    if (const int32_t r = SendDate(lxcmd::PeriodicCalibrationDate, 0, date, answer)) {
        setPrevError(r);
        return 9401;
    }
    return 0;
}

// ---- Module path ----

namespace lxapi {

const char* GetModuleName()
{
    // The buffer is static, so the returned pointer stays valid and must not be freed. If the
    // lookup fails, the name stays empty and the next call tries again.
    static char name[1024] = {};
    if (name[0] == '\0') {
        Dl_info info = {};
        if (dladdr(reinterpret_cast<const void*>(&GetModuleName), &info) != 0 && info.dli_fname) {
            std::strncpy(name, info.dli_fname, sizeof(name) - 1);
            // strncpy adds no terminator when the name fills the space it is given.
            name[sizeof(name) - 1] = '\0';
        }
    }
    return name;
}

const char* GetModulePath()
{
    static char path[1024] = {};
    if (path[0] == '\0') {
        const char* name = GetModuleName();
        const char* slash = std::strrchr(name, '/');
        if (slash) {
            // The count includes the slash: "/usr/lib/x.so" has its last slash at index 8, so 9
            // characters give "/usr/lib/". A name without a slash leaves the path empty.
            const size_t n = static_cast<size_t>(slash - name) + 1;
            std::memcpy(path, name, n < sizeof(path) ? n : sizeof(path) - 1);
        }
    }
    return path;
}

} // namespace lxapi
