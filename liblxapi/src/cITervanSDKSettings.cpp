// cITervanSDK: the instrument's settings - the two dispatchers and the nineteen setting operations.
#include "LxCommands.h"
#include "LxRecordPackets.h"
#include "cITervanSDK.h"

#include <cstring>

namespace {

// Firmware that knows the measuring mode, the timer and the user wavelengths.
const tVERSION kFirmware1_12 = {{{1, 12, 0}, {0, 0, 0}, {0, 0, 0}}};

} // namespace

// The first parameter byte gives the direction: 0 reads the setting, 1 writes it. Callers put
// their value in the bytes after it, so p must be kParamSize bytes long, and whatever stood in
// p[0] is overwritten. The code of Exchange is passed on unchanged, zero meaning success.
int32_t cITervanSDK::SettingExchange(bool get, uint8_t code, uint8_t* p, ResPacket& answer)
{
    p[0] = get ? 0 : 1;
    return Exchange(code, p, kParamSize, answer);
}

// Shared path for the settings that travel in one byte, at offset 1 in both directions. The range,
// read and write arguments are the caller's own error codes; the code of a failed exchange goes to
// setPrevError instead. On a failed read *field keeps its old value. For example, CtrlDispType
// with displayType 3 and a maximum of 2 returns 7201 before anything is sent.
int32_t cITervanSDK::SettingByte(bool get, uint8_t code, uint32_t* field, uint32_t max, int32_t range, int32_t read,
                                 int32_t write, bool signedByte)
{
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, code, p, answer)) {
            setPrevError(r);
            return read;
        }
        // With signedByte the byte is sign-extended, so 0xFF reaches the field as 0xFFFFFFFF,
        // which is -1 when seen as int32_t; without it the field gets 255.
        const uint8_t b = answer.PointerParam()[1];
        *field = signedByte ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))) : b;
        return 0;
    }
    // The test has to come before the cast, which keeps the low eight bits: 256 would otherwise go
    // out as 0.
    if (*field > max) return range;
    p[1] = static_cast<uint8_t>(*field);
    if (const int32_t r = SettingExchange(false, code, p, answer)) {
        setPrevError(r);
        return write;
    }
    return 0;
}

// A null value gives 601 even while remote mode is off, and the operations can then use the
// pointer without a test of their own. Their codes come back unchanged; 602 is left for a type
// outside the list.
int32_t cITervanSDK::CtrlSystemSetting(bool get, int32_t type, tLX_SYSTEMSETTING* value)
{
    if (!value) return 601;
    if (!isRemoteON()) return 603;
    switch (static_cast<uint32_t>(type)) {
    case LX_SYS_CLOCK: return CtrlRTCDatatime(get, value);
    case LX_SYS_LCD_VIEW_DIRECTION: return CtrlLCDViewDirection(get, value);
    case LX_SYS_BEEP: return CtrlBeepSetting(get, value);
    case LX_SYS_LANGUAGE: return CtrlLangMode(get, value);
    case LX_SYS_DATE_FORMAT: return CtrlDateFromat(get, value);
    case LX_SYS_USERCAL_LIMIT: return CtrlUCalLimit(get, value);
    case LX_SYS_AUTO_POWER_OFF: return CtrlAutoPowerOff(get, value);
    case LX_SYS_PERIODICCAL_NOTICE: return CtrlPeriodicCalibNotify(get, value);
    default: return 602;
    }
}

// Same order of checks as CtrlSystemSetting, with other codes: 1001 for null, 1002 without remote
// mode, 1003 for an unlisted type. The last three operations add a firmware check before they
// touch the value.
int32_t cITervanSDK::CtrlMeasSetting(bool get, int32_t type, tLX_MEASSETTING* value)
{
    if (!value) return 1001;
    if (!isRemoteON()) return 1002;
    switch (static_cast<uint32_t>(type)) {
    case LX_MEASSET_DISPLAY_TYPE: return CtrlDispType(get, value);
    case LX_MEASSET_OBSERVER: return CtrlObserver(get, value);
    case LX_MEASSET_COLOR_SPACE: return CtrlColorSpace(get, value);
    case LX_MEASSET_ILLUMINANT_UNIT: return CtrlIlluminantUnit(get, value);
    case LX_MEASSET_EXPOSURE_TIME: return CtrlExposureTime(get, value);
    case LX_MEASSET_USERCAL_CHANNEL: return CtrlUserCalibCh(get, value);
    case LX_MEASSET_TARGET_NUMBER: return CtrlTargetNo(get, value);
    case LX_MEASSET_USER_CUSTOM: return CtrlUserCustom(get, value);
    case LX_MEASSET_MEASURING_MODE: return CtrlMeasMode(get, value);
    case LX_MEASSET_TIMER: return CtrlTimerConf(get, value);
    case LX_MEASSET_USER_WAVELENGTH: return CtrlUserWavelength(get, value);
    default: return 1003;
    }
}

// ---- Measurement settings ----

int32_t cITervanSDK::CtrlDispType(bool get, tLX_MEASSETTING* v)
{
    return SettingByte(get, lxcmd::DisplayType, &v->displayType, 2, 7201, 7202, 7203);
}

int32_t cITervanSDK::CtrlObserver(bool get, tLX_MEASSETTING* v)
{
    return SettingByte(get, lxcmd::Observer, &v->observer, 1, 7301, 7302, 7303);
}

int32_t cITervanSDK::CtrlColorSpace(bool get, tLX_MEASSETTING* v)
{
    return SettingByte(get, lxcmd::ColorSpace, &v->colorSpace, 7, 7401, 7402, 7403);
}

int32_t cITervanSDK::CtrlIlluminantUnit(bool get, tLX_MEASSETTING* v)
{
    return SettingByte(get, lxcmd::IlluminanceUnit, &v->illuminanceUnit, 1, 7501, 7502, 7503);
}

int32_t cITervanSDK::CtrlExposureTime(bool get, tLX_MEASSETTING* v)
{
    const int32_t r = SettingByte(get, lxcmd::ExposureTimeSetting, &v->exposureTime, 3, 7601, 7602, 7603);
    // The member follows a successful write; a read leaves it as it was, whatever exposure setting
    // the instrument reports.
    if (r == 0 && !get) m_exposureSetting = v->exposureTime;
    return r;
}

// The channel takes two bytes, big-endian at offsets 2 and 3, so SettingByte cannot carry it.
// Channel 10 goes out as 1, 0, 0, 10.
int32_t cITervanSDK::CtrlUserCalibCh(bool get, tLX_MEASSETTING* v)
{
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, lxcmd::UserCalibrationChannel, p, answer)) {
            setPrevError(r);
            return 7702;
        }
        v->userCalibrationChannel = ReadBE16(answer.PointerParam() + 2);
        return 0;
    }
    if (v->userCalibrationChannel > 10) return 7701;
    WriteBE16(&p[2], v->userCalibrationChannel);
    if (const int32_t r = SettingExchange(false, lxcmd::UserCalibrationChannel, p, answer)) {
        setPrevError(r);
        // The exchange result 2904 is told apart from the other failures, which become 7704.
        return r == 2904 ? 7703 : 7704;
    }
    // The instrument has already accepted the channel at this point, so 7705 means that the reload
    // failed, not the write. Writing the channel the library already holds skips the reload.
    if (static_cast<int>(v->userCalibrationChannel) != m_userCalibChannel) {
        if (const int32_t r = reloadCurrentUserCalibData()) {
            setPrevError(r);
            return 7705;
        }
    }
    return 0;
}

int32_t cITervanSDK::CtrlTargetNo(bool get, tLX_MEASSETTING* v)
{
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, lxcmd::TargetNumber, p, answer)) {
            setPrevError(r);
            return 7802;
        }
        v->targetNumber = ReadBE16(answer.PointerParam() + 2);
        return 0;
    }
    // Targets count from 1, so 0 is refused here although it is accepted as a calibration channel.
    if (v->targetNumber < 1 || v->targetNumber > 20) return 7801;
    WriteBE16(&p[2], v->targetNumber);
    if (const int32_t r = SettingExchange(false, lxcmd::TargetNumber, p, answer)) {
        setPrevError(r);
        return 7803;
    }
    return 0;
}

int32_t cITervanSDK::CtrlUserCustom(bool get, tLX_MEASSETTING* v)
{
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, lxcmd::UserCustom, p, answer)) {
            setPrevError(r);
            return 7902;
        }
        for (int i = 0; i < 4; ++i) v->userCustom[i] = answer.PointerParam()[1 + i];
        return 0;
    }
    // Checking and filling share the loop, but the exchange comes after it: one value above 40
    // returns 7901 and nothing is sent, not even the values that passed.
    for (int i = 0; i < 4; ++i) {
        if (v->userCustom[i] > 40) return 7901;
        p[1 + i] = static_cast<uint8_t>(v->userCustom[i]);
    }
    if (const int32_t r = SettingExchange(false, lxcmd::UserCustom, p, answer)) {
        setPrevError(r);
        return 7903;
    }
    return 0;
}

int32_t cITervanSDK::CtrlMeasMode(bool get, tLX_MEASSETTING* v)
{
    // The check comes first so that firmware failing it is not sent the command; reading and
    // writing then both give 15004.
    if (!isFirmVersionNewerThan(&kFirmware1_12)) return 15004;
    return SettingByte(get, lxcmd::MeasuringMode, &v->measuringMode, 2, 15001, 15002, 15003);
}

int32_t cITervanSDK::CtrlTimerConf(bool get, tLX_MEASSETTING* v)
{
    if (!isFirmVersionNewerThan(&kFirmware1_12)) return 15104;
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, lxcmd::Timer, p, answer)) {
            setPrevError(r);
            return 15102;
        }
        // The values are 16-bit big-endian from offset 2, so the third is taken from offsets 6 and
        // 7.
        for (int i = 0; i < 3; ++i) v->timer[i] = ReadBE16(answer.PointerParam() + 2 + 2 * i);
        return 0;
    }
    // Only the first value has a range.
    if (v->timer[0] > 999) return 15201;
    for (int i = 0; i < 3; ++i) WriteBE16(&p[2 + 2 * i], v->timer[i]);
    if (const int32_t r = SettingExchange(false, lxcmd::Timer, p, answer)) {
        setPrevError(r);
        return 15103;
    }
    return 0;
}

int32_t cITervanSDK::CtrlUserWavelength(bool get, tLX_MEASSETTING* v)
{
    if (!isFirmVersionNewerThan(&kFirmware1_12)) return 15504;
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, lxcmd::UserWavelength, p, answer)) {
            setPrevError(r);
            return 15502;
        }
        for (int i = 0; i < 4; ++i) v->userWavelength[i] = ReadBE16(answer.PointerParam() + 2 + 2 * i);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        // Both ends are allowed: 360 and 780 pass, 359 and 781 give 15501. Nothing has been sent
        // at that point.
        if (v->userWavelength[i] < 360 || v->userWavelength[i] > 780) return 15501;
        WriteBE16(&p[2 + 2 * i], v->userWavelength[i]);
    }
    if (const int32_t r = SettingExchange(false, lxcmd::UserWavelength, p, answer)) {
        setPrevError(r);
        return 15503;
    }
    return 0;
}

// ---- System settings ----

int32_t cITervanSDK::CtrlRTCDatatime(bool get, tLX_SYSTEMSETTING* v)
{
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (get) {
        if (const int32_t r = SettingExchange(true, lxcmd::Clock, p, answer)) {
            setPrevError(r);
            return 9601;
        }
        GetDateBlock(answer.PointerParam(), &v->clock);
        return 0;
    }
    // The date is checked before it is packed, so a bad one gives 9602 without an exchange, and
    // the code from checkDate goes to setPrevError.
    if (const int32_t r = checkDate(&v->clock)) {
        setPrevError(r);
        return 9602;
    }
    // SettingExchange writes the direction byte into this same buffer afterwards, so whatever
    // PutDateBlock leaves in p[0] does not affect the direction.
    PutDateBlock(p, v->clock);
    if (const int32_t r = SettingExchange(false, lxcmd::Clock, p, answer)) {
        setPrevError(r);
        return 9603;
    }
    return 0;
}

int32_t cITervanSDK::CtrlLCDViewDirection(bool get, tLX_SYSTEMSETTING* v)
{
    return SettingByte(get, lxcmd::DisplayDirection, &v->lcdViewDirection, 1, 5001, 5002, 5003);
}

int32_t cITervanSDK::CtrlBeepSetting(bool get, tLX_SYSTEMSETTING* v)
{
    return SettingByte(get, lxcmd::BeepSetting, &v->beep, 1, 1601, 1602, 1603);
}

int32_t cITervanSDK::CtrlLangMode(bool get, tLX_SYSTEMSETTING* v)
{
    return SettingByte(get, lxcmd::Language, &v->language, 2, 2001, 2002, 2003, true);
}

int32_t cITervanSDK::CtrlDateFromat(bool get, tLX_SYSTEMSETTING* v)
{
    return SettingByte(get, lxcmd::DateFormat, &v->dateFormat, 2, 4901, 4902, 4903);
}

int32_t cITervanSDK::CtrlUCalLimit(bool get, tLX_SYSTEMSETTING* v)
{
    return SettingByte(get, lxcmd::UserCalibrationLimit, &v->userCalibrationLimit, 4, 8001, 8002, 8003);
}

int32_t cITervanSDK::CtrlAutoPowerOff(bool get, tLX_SYSTEMSETTING* v)
{
    // This block and the next number their codes reading, range, writing.
    return SettingByte(get, lxcmd::AutoPowerOff, &v->autoPowerOff, 1, 10502, 10501, 10503);
}

int32_t cITervanSDK::CtrlPeriodicCalibNotify(bool get, tLX_SYSTEMSETTING* v)
{
    return SettingByte(get, lxcmd::PeriodicCalibrationNotice, &v->periodicCalibrationNotice, 1, 10402, 10401,
                       10403);
}
