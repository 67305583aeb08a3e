// The instrument's command codes, packet types, return codes and their translation.
#pragma once

#include <cstdint>

// Command codes of the LX-610K (byte 0 of a request).
namespace lxcmd {
constexpr uint8_t RemoteMode = 1;
constexpr uint8_t ZeroCalibration = 16;
constexpr uint8_t Measurement = 17;
constexpr uint8_t FactoryData = 18;
constexpr uint8_t StoredMeasurement = 19;
constexpr uint8_t Target = 20;
constexpr uint8_t UserCalibration = 21;
constexpr uint8_t Rank = 22;
constexpr uint8_t TargetNumber = 26;
constexpr uint8_t UserCalibrationChannel = 27;
constexpr uint8_t MeasuringMode = 28;
constexpr uint8_t Observer = 32;
constexpr uint8_t ColorSpace = 33;
constexpr uint8_t DisplayType = 34;
constexpr uint8_t ExposureTimeSetting = 35;
constexpr uint8_t IlluminanceUnit = 36;
constexpr uint8_t UserCustom = 37;
constexpr uint8_t Timer = 38;
constexpr uint8_t UserWavelength = 39;
constexpr uint8_t DateFormat = 49;
constexpr uint8_t UserCalibrationLimit = 50;
constexpr uint8_t AutoPowerOff = 51;
constexpr uint8_t PeriodicCalibrationNotice = 52;
constexpr uint8_t ListItem = 53;
constexpr uint8_t PeriodicCalibrationDate = 54;
constexpr uint8_t SupportData = 144;
constexpr uint8_t MeasuringFactor = 160;
constexpr uint8_t ExposureControl = 162;
constexpr uint8_t RawData = 163;
constexpr uint8_t StatusLamps = 164;
constexpr uint8_t AnnounceMemoryWrite = 176;
constexpr uint8_t MemoryWriteData = 177;
constexpr uint8_t AnnounceMemoryRead = 178;
constexpr uint8_t MemoryReadData = 179;
constexpr uint8_t InitSettings = 180;
constexpr uint8_t ResetPeriodicCalibration = 181;
constexpr uint8_t BatteryExchangeDate = 182;
constexpr uint8_t PowerControl = 192;
constexpr uint8_t Battery = 193;
constexpr uint8_t Standby = 194;
constexpr uint8_t Keys = 208;
constexpr uint8_t DisplayDirection = 210;
constexpr uint8_t DisplayTest = 211;
constexpr uint8_t Beeper = 212;
constexpr uint8_t Clock = 213;
constexpr uint8_t ClockRegister = 214;
constexpr uint8_t Language = 215;
constexpr uint8_t IoPort = 216;
constexpr uint8_t BeepSetting = 217;
constexpr uint8_t EchoCommandPipe = 224;
constexpr uint8_t EchoDataPipe = 225;
constexpr uint8_t FirmwareVersion = 241;
} // namespace lxcmd

// Packet types (byte 1 of a report).
namespace lxpkt {
constexpr uint8_t First = 1;
constexpr uint8_t Middle = 2;
constexpr uint8_t Last = 3;
constexpr uint8_t Single = 4;
} // namespace lxpkt

// Time-outs of one report, in ms.
constexpr uint32_t kReportTimeoutMs = 5000;
constexpr uint32_t kMeasurementDataTimeoutMs = 130000;

// The instrument's return codes (byte 0 of an answer on the command pipe).
enum enumRETCODE : uint8_t {
    RETCODE_OK = 1,
    RETCODE_ERROR2 = 2,
    RETCODE_ERROR3 = 3,
    RETCODE_ERROR4 = 4,
    RETCODE_ERROR6 = 6,
    RETCODE_ERROR15 = 15,
    RETCODE_OK17 = 17
};

// Translated codes of the return-code table.
constexpr int32_t kRetNotInTable = 2906;

// Looks a return code up: true and its translation (0 for the two successes) when it is in the table.
bool LookupRetCode(uint8_t code, int32_t* translated);
// The translated code of one return code (2906 for one not in the table).
int32_t changeER_CODE(enumRETCODE code);
