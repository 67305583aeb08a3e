/*
 * liblxAPI - the C interface of the LX-610K illuminance spectrophotometer.
 *
 * Records and enumerations that cross the interface.  Records are laid out with natural alignment
 * (4-byte fields on 4-byte boundaries), integers little-endian as in the caller's memory, floats
 * IEEE single precision; the layout is fixed (see the static checks at the end).  Spectra are 421
 * floats for 360..780 nm in 1 nm steps.  The instrument's factory and calibration records and its
 * raw read-out (tFACTORYDATA, tCALIBDATA, tAVGRAWDATA) are liblxcalib's own (lxcalib.h).
 */
#ifndef LXAPI_H
#define LXAPI_H

#include <stddef.h>
#include <stdint.h>

#include "lxcalib.h"

#if defined(__GNUC__)
#  define LXAPI_API __attribute__((visibility("default")))
#else
#  define LXAPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Shared pieces ------------------------------------------------------------------------------ */

#define LX_SPECTRUM_VALUES 421

/* Version record: major, minor, revision. */
typedef struct tLX_VERSION {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} tLX_VERSION;

/* Date and time (year 2011..2100 where the library checks a date). */
typedef struct tLX_DEVDATETIME {
    uint32_t year;
    uint32_t month;
    uint32_t day;
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
} tLX_DEVDATETIME;

/* ---- Identity and versions ---------------------------------------------------------------------- */

typedef struct tLX_DEVID {
    uint32_t identification;    /* first four bytes of the device-ID data, as stored */
    uint8_t byte12;             /* byte 12 of the device-ID data */
    uint8_t reserved5[3];
    uint32_t serialNumber;      /* eight BCD digits as a decimal number */
    tLX_VERSION version[3];     /* from the instrument's version command; the first is the firmware */
    uint8_t reserved48[12];
    uint32_t value16;           /* the 16-bit value at bytes 16 and 17 of the device-ID data */
    uint32_t value18;           /* byte 18 */
    uint32_t value19;           /* byte 19 */
    uint8_t reserved72[12];
    uint32_t modelNumber;       /* four BCD digits as a decimal number (100 for the LX-610K) */
} tLX_DEVID;

/* liblxAPI, liblxcalib, liblxhid, liblxcolor, in this order. */
typedef struct tLX_SDK_VERSION {
    tLX_VERSION api;
    tLX_VERSION calib;
    tLX_VERSION hid;
    tLX_VERSION color;
} tLX_SDK_VERSION;

/* Key states (1 on). */
typedef struct tLX_KEYINFO {
    uint32_t key[5];
} tLX_KEYINFO;

/* ---- Status ------------------------------------------------------------------------------------- */

/* Inner error codes of the last operation, innermost first; entries beyond count hold 9. */
typedef struct tER_LIST {
    int32_t code[10];
    int32_t count;
} tER_LIST;

/* Warning of the last operation: 0 none; 1 calibration state 2 at the start; 2 illuminance at or below
   the exposure-time setting's lower limit; 3 a colour value out of range; 4 no rank matched; 6 a raw
   count above the range table's upper limit; 7 the highest raw count below its lower limit. */
typedef int32_t tWR_CODE;

/* ---- Spectra and colour values ------------------------------------------------------------------ */

typedef struct tLX_SPCDATA {
    float value[LX_SPECTRUM_VALUES];
} tLX_SPCDATA;

/* Colour space 8: the spectrum; others: the colour values first, unused values -50000.0. */
typedef struct tLX_MEASDATA {
    float value[LX_SPECTRUM_VALUES];
} tLX_MEASDATA;

typedef struct tLX_EvxyDATA {
    float Ev;
    float x;
    float y;
} tLX_EvxyDATA;

/* Colour differences: at most the first 16 are filled (-11000.0: not computable). */
typedef struct tLX_DIFFDATA {
    float value[16];
} tLX_DIFFDATA;

/* ---- Ranks -------------------------------------------------------------------------------------- */

typedef struct tLX_RANK {
    float Ev;
    char name[16];              /* first 15 characters of the matching rank; "N/A" when none */
    int32_t number;             /* slot 1..20; -10000 when none matched */
} tLX_RANK;

typedef struct tLX_RANK_DATA {
    uint32_t pointKind;         /* 0 x, y; 1 T and delta-uv */
    char name[41];
    uint8_t reserved45[3];
    float xy[10][2];
    float tduv[10][2];
    uint32_t pointCount;        /* 3..10 in a valid rank */
    uint32_t enabled;
} tLX_RANK_DATA;

/* ---- Records stored in the instrument ------------------------------------------------------------ */

/* Colour-difference target (reference spectrum) and user calibration (factors 0.001..1000). */
typedef struct tLX_TARGET_DATA {
    float value[LX_SPECTRUM_VALUES];
    tLX_DEVDATETIME date;
    char name[13];
    uint8_t reserved1721[3];
} tLX_TARGET_DATA;

typedef tLX_TARGET_DATA tLX_USERCALIB_DATA;

/* One measurement stored in the instrument. */
typedef struct tLX_LISTDATA {
    float value[LX_SPECTRUM_VALUES];  /* the spectrum (colour space 8) or colour values */
    tLX_DEVDATETIME date;
    uint32_t observer;                /* eLX_OBSERVER */
    uint32_t carriedA;                /* carried values: moved, never interpreted */
    uint32_t carriedB;
    uint32_t carriedC;
} tLX_LISTDATA;

/* ---- Settings ----------------------------------------------------------------------------------- */

typedef struct tLX_SYSTEMSETTING {
    tLX_DEVDATETIME clock;
    uint32_t lcdViewDirection;
    uint32_t beep;
    uint32_t language;
    uint32_t dateFormat;
    uint32_t userCalibrationLimit;
    uint32_t autoPowerOff;
    uint32_t periodicCalibrationNotice;
    uint8_t reserved52[4];
} tLX_SYSTEMSETTING;

typedef struct tLX_MEASSETTING {
    uint32_t displayType;
    uint32_t observer;
    uint32_t colorSpace;
    uint32_t illuminanceUnit;
    uint32_t exposureTime;
    uint32_t userCalibrationChannel;
    uint32_t targetNumber;
    uint32_t userCustom[4];
    uint32_t measuringMode;
    uint16_t timer[3];
    uint16_t userWavelength[4];
    uint8_t reserved62[2];
} tLX_MEASSETTING;

/* ---- Enumerations ------------------------------------------------------------------------------- */

typedef enum eLX_REMOTEMODE { LX_REMOTE_OFF = 0, LX_REMOTE_ON = 1 } eLX_REMOTEMODE;
typedef enum ePROPERTIES { LX_PROPERTY_OBSERVER = 0, LX_PROPERTY_ILLUMINANT_UNIT = 1 } ePROPERTIES;
typedef enum eLX_OBSERVER { LX_OBSERVER_2 = 0, LX_OBSERVER_10 = 1 } eLX_OBSERVER;
typedef enum eILLMINANT_UNIT { LX_UNIT_LUX = 0, LX_UNIT_FOOTCANDLE = 1 } eILLMINANT_UNIT;
typedef enum eLX_MEASSTATUS { LX_MEAS_IDLE = 0, LX_MEAS_MEASURING = 1, LX_MEAS_FINISHED = 2 } eLX_MEASSTATUS;
typedef enum eLX_CALIBMEASSTATUS {
    LX_CALIB_IDLE = 0,
    LX_CALIB_CALIBRATING = 1,
    LX_CALIB_FINISHED = 2
} eLX_CALIBMEASSTATUS;
/* 1 a measurement is allowed; 2 allowed with warning 1; anything else refuses a measurement. */
typedef enum eLX_CALIBSTATUS { LX_CALIBSTATE_READY = 1, LX_CALIBSTATE_WARNING = 2 } eLX_CALIBSTATUS;
typedef enum eLX_PERIODICCAL_TYPE { LX_PERIODICCAL_0 = 0, LX_PERIODICCAL_1 = 1 } eLX_PERIODICCAL_TYPE;
typedef enum eLX_SYSTEMTYPE {
    LX_SYS_CLOCK = 0,
    LX_SYS_LCD_VIEW_DIRECTION = 1,
    LX_SYS_BEEP = 2,
    LX_SYS_LANGUAGE = 3,
    LX_SYS_DATE_FORMAT = 4,
    LX_SYS_USERCAL_LIMIT = 5,
    LX_SYS_AUTO_POWER_OFF = 6,
    LX_SYS_PERIODICCAL_NOTICE = 7
} eLX_SYSTEMTYPE;
typedef enum eLX_MEASSETTYPE {
    LX_MEASSET_DISPLAY_TYPE = 0,
    LX_MEASSET_OBSERVER = 1,
    LX_MEASSET_COLOR_SPACE = 2,
    LX_MEASSET_ILLUMINANT_UNIT = 3,
    LX_MEASSET_EXPOSURE_TIME = 4,
    LX_MEASSET_USERCAL_CHANNEL = 5,
    LX_MEASSET_TARGET_NUMBER = 6,
    LX_MEASSET_USER_CUSTOM = 7,
    LX_MEASSET_MEASURING_MODE = 8,
    LX_MEASSET_TIMER = 9,
    LX_MEASSET_USER_WAVELENGTH = 10
} eLX_MEASSETTYPE;
typedef enum eLX_COLORSPACE {
    LX_CS_EVXY = 0,
    LX_CS_EVUV = 1,
    LX_CS_TCP_JIS = 2,
    LX_CS_TCP_FORMULA = 3,
    LX_CS_DOMINANT = 4,
    LX_CS_XYZ = 5,
    LX_CS_RENDERING = 6,
    LX_CS_PEAK = 7,
    LX_CS_SPECTRUM = 8,
    LX_CS_SCOTOPIC = 9
} eLX_COLORSPACE;

/* ---- Enumerated arguments ------------------------------------------------------------------------
 * Callers pass the enumerations above.  The library itself receives the 32-bit integer of the same
 * size (the binary interface is the same) and checks it before it takes it for an enumeration value,
 * so that every value a caller can pass, in range or not, is answered with a result code. */
#if defined(LXAPI_BUILDING_LIBRARY)
#  define LXAPI_ENUM(type) int32_t
#else
#  define LXAPI_ENUM(type) type
#endif

/* ---- Exported functions -------------------------------------------------------------------------
 * Every function answers a 32-bit code: 0 success; 1 success with a warning pending (LXGetWarning);
 * 10 a null or unknown handle; 15 memory exhausted inside the library (no exception leaves it);
 * otherwise a code of the operation's own block of 100.  A handle is valid
 * from the LXOpenDevice that returned it until LXCloseDevice with it.  Calls must not overlap. */

/* Registry. */
LXAPI_API int32_t LXOpenDevice(void** handle);
LXAPI_API int32_t LXCloseDevice(void* handle);

/* Remote mode: switching on reads the instrument's factory, calibration, rank, exposure and
   user-calibration data. */
LXAPI_API int32_t LXSetRemoteMode(void* handle, LXAPI_ENUM(eLX_REMOTEMODE) mode);
LXAPI_API int32_t LXGetRemoteMode(void* handle, LXAPI_ENUM(eLX_REMOTEMODE)* mode);

/* Identity, status, versions and keys. */
LXAPI_API int32_t LXGetDeviceID(void* handle, tLX_DEVID* id);
LXAPI_API int32_t LXGetSDKVersion(tLX_SDK_VERSION* versions);
LXAPI_API int32_t LXGetWarning(void* handle, tWR_CODE* warning);
LXAPI_API int32_t LXGetPrevError(void* handle, tER_LIST* list);
LXAPI_API int32_t LXGetButtonStatus(void* handle, tLX_KEYINFO* keys);
LXAPI_API int32_t LXGetPeriodicCalDate(void* handle, LXAPI_ENUM(eLX_PERIODICCAL_TYPE) type, tLX_DEVDATETIME* date);

/* Local properties and the instrument's settings. */
LXAPI_API int32_t LXGetProperty(void* handle, LXAPI_ENUM(ePROPERTIES) property, int* value);
LXAPI_API int32_t LXSetProperty(void* handle, LXAPI_ENUM(ePROPERTIES) property, int value);
LXAPI_API int32_t LXSetSystemSetting(void* handle, LXAPI_ENUM(eLX_SYSTEMTYPE) type, tLX_SYSTEMSETTING* value);
LXAPI_API int32_t LXGetSystemSetting(void* handle, LXAPI_ENUM(eLX_SYSTEMTYPE) type, tLX_SYSTEMSETTING* value);
LXAPI_API int32_t LXSetMeasSetting(void* handle, LXAPI_ENUM(eLX_MEASSETTYPE) type, tLX_MEASSETTING* value);
LXAPI_API int32_t LXGetMeasSetting(void* handle, LXAPI_ENUM(eLX_MEASSETTYPE) type, tLX_MEASSETTING* value);

/* Measurement and zero calibration of one instrument: start, then poll until status 2. */
LXAPI_API int32_t LXDoMeasurement(void* handle, int* measureTime);
LXAPI_API int32_t LXDoManualMeasurement(void* handle, int exposureTime, int cumulativeNum);
LXAPI_API int32_t LXPollingMeasure(void* handle, LXAPI_ENUM(eLX_MEASSTATUS)* status);
LXAPI_API int32_t LXStopMeasurement(void* handle);
LXAPI_API int32_t LXDoCalibration(void* handle);
LXAPI_API int32_t LXPollingCalibration(void* handle, LXAPI_ENUM(eLX_CALIBMEASSTATUS)* status);
LXAPI_API int32_t LXGetCalibrateStatus(void* handle, LXAPI_ENUM(eLX_CALIBSTATUS)* status);

/* Every registered instrument at once (at most 127). */
LXAPI_API int32_t LXDoMeasurementAll(int* maxMeasureTime);
LXAPI_API int32_t LXStopMeasurementAll(void);
LXAPI_API int32_t LXDoManualMeasurementAll(int exposureTime, int cumulativeNum);
LXAPI_API int32_t LXPollingMeasureAll(int* status);

/* Results of the last measurement. */
LXAPI_API int32_t LXGetMeasData(void* handle, LXAPI_ENUM(eLX_COLORSPACE) space, tLX_MEASDATA* data);
LXAPI_API int32_t LXGetColorDifference(void* handle, LXAPI_ENUM(eLX_COLORSPACE) space, tLX_DIFFDATA* diff);
LXAPI_API int32_t LXSortOutRank(void* handle, tLX_RANK* rank);

/* Targets, user calibrations and ranks stored in the instrument. */
LXAPI_API int32_t LXSetUserCalibrationData(void* handle, int channel, tLX_USERCALIB_DATA* data);
LXAPI_API int32_t LXGetUserCalibrationData(void* handle, int channel, tLX_USERCALIB_DATA* data);
LXAPI_API int32_t LXDeleteUserCalibrationData(void* handle, int channel);
LXAPI_API int32_t LXCalcUserCalibrationData(void* handle, tLX_SPCDATA* factors, tLX_SPCDATA* target,
                                            tLX_SPCDATA* measured);
LXAPI_API int32_t LXGetTargetData(void* handle, int number, tLX_TARGET_DATA* target);
LXAPI_API int32_t LXSetTargetData(void* handle, int number, tLX_TARGET_DATA* target);
LXAPI_API int32_t LXDeleteTargetData(void* handle, int number);
LXAPI_API int32_t LXSetRankData(void* handle, int slot, tLX_RANK_DATA* rank);
LXAPI_API int32_t LXGetRankData(void* handle, int slot, tLX_RANK_DATA* rank);
LXAPI_API int32_t LXDeleteRankData(void* handle, int slot);

/* Measurements stored in the instrument: colour space 8 hands them over as stored (spectra). */
LXAPI_API int32_t LXGetDeviceStoredData(void* handle, tLX_LISTDATA* records, LXAPI_ENUM(eLX_COLORSPACE) space,
                                        int capacity);
LXAPI_API int32_t LXGetDeviceStoredDataNum(void* handle, int* count);
LXAPI_API int32_t LXDeleteDeviceStoredData(void* handle, int number);

/* Maintenance interface for service tools.  DevIOCtrl runs one service command chosen by code on the
 * record data points to (its layout belongs to the code); codes without a command answer 15, codes
 * outside the table 0.  Writes are checked before anything is sent. */
LXAPI_API int32_t DevIOCtrl(void* handle, uint32_t code, void* data);
LXAPI_API int32_t DevRead(void* handle, void* destination, int length);
LXAPI_API int32_t DevWrite(void* handle, const void* source, int length);
LXAPI_API int32_t LXGetRawDataSDK(void* handle, tAVGRAWDATA* destination, int* exposure, int capacity, int* count);
LXAPI_API int32_t LXGetCalibDataSDK(void* handle, tCALIBDATA* destination);
LXAPI_API int32_t LXGetFactoryDataSDK(void* handle, tFACTORYDATA* destination);
LXAPI_API int32_t LXSetCalibDataSDK(void* handle, tCALIBDATA* source);
LXAPI_API uint32_t LXCalWavelengthShift(const tAVGRAWDATA* records, const tFACTORYDATA* factory, tCALIBDATA* calib);
LXAPI_API int32_t LXSetPeriodicCalDate(void* handle, const tLX_DEVDATETIME* date);
LXAPI_API int32_t LXSetDeviceStoredData(void* handle, tLX_LISTDATA* records, int count);
LXAPI_API int32_t LXManualMeasurement(void* handle, unsigned factor, unsigned exposure, unsigned cumulative);
LXAPI_API int32_t LXGetListItem(void* handle, unsigned item, unsigned* state);
LXAPI_API int32_t LXSetListItem(void* handle, unsigned item, unsigned state);
LXAPI_API int32_t LXDoDarkCalib(void* handle, tCALIBDATA* calib, unsigned exposure1, unsigned exposure2);

/* ---- Layout checks ------------------------------------------------------------------------------- */

#if defined(__cplusplus)
#  define LXAPI_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#  define LXAPI_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

LXAPI_STATIC_ASSERT(sizeof(tLX_DEVDATETIME) == 24, "tLX_DEVDATETIME");
LXAPI_STATIC_ASSERT(sizeof(tLX_DEVID) == 88, "tLX_DEVID");
LXAPI_STATIC_ASSERT(offsetof(tLX_DEVID, serialNumber) == 8, "tLX_DEVID serial");
LXAPI_STATIC_ASSERT(offsetof(tLX_DEVID, version) == 12, "tLX_DEVID versions");
LXAPI_STATIC_ASSERT(offsetof(tLX_DEVID, value16) == 60, "tLX_DEVID value16");
LXAPI_STATIC_ASSERT(offsetof(tLX_DEVID, modelNumber) == 84, "tLX_DEVID model");
LXAPI_STATIC_ASSERT(sizeof(tLX_SDK_VERSION) == 48, "tLX_SDK_VERSION");
LXAPI_STATIC_ASSERT(sizeof(tLX_KEYINFO) == 20, "tLX_KEYINFO");
LXAPI_STATIC_ASSERT(sizeof(tER_LIST) == 44, "tER_LIST");
LXAPI_STATIC_ASSERT(sizeof(tLX_SPCDATA) == 1684, "tLX_SPCDATA");
LXAPI_STATIC_ASSERT(sizeof(tLX_MEASDATA) == 1684, "tLX_MEASDATA");
LXAPI_STATIC_ASSERT(sizeof(tLX_EvxyDATA) == 12, "tLX_EvxyDATA");
LXAPI_STATIC_ASSERT(sizeof(tLX_RANK) == 24, "tLX_RANK");
LXAPI_STATIC_ASSERT(offsetof(tLX_RANK, number) == 20, "tLX_RANK number");
LXAPI_STATIC_ASSERT(sizeof(tLX_RANK_DATA) == 216, "tLX_RANK_DATA");
LXAPI_STATIC_ASSERT(offsetof(tLX_RANK_DATA, xy) == 48, "tLX_RANK_DATA xy");
LXAPI_STATIC_ASSERT(offsetof(tLX_RANK_DATA, tduv) == 128, "tLX_RANK_DATA tduv");
LXAPI_STATIC_ASSERT(offsetof(tLX_RANK_DATA, pointCount) == 208, "tLX_RANK_DATA count");
LXAPI_STATIC_ASSERT(sizeof(tLX_TARGET_DATA) == 1724, "tLX_TARGET_DATA");
LXAPI_STATIC_ASSERT(offsetof(tLX_TARGET_DATA, date) == 1684, "tLX_TARGET_DATA date");
LXAPI_STATIC_ASSERT(offsetof(tLX_TARGET_DATA, name) == 1708, "tLX_TARGET_DATA name");
LXAPI_STATIC_ASSERT(sizeof(tLX_LISTDATA) == 1724, "tLX_LISTDATA");
LXAPI_STATIC_ASSERT(offsetof(tLX_LISTDATA, date) == 1684, "tLX_LISTDATA date");
LXAPI_STATIC_ASSERT(offsetof(tLX_LISTDATA, observer) == 1708, "tLX_LISTDATA observer");
LXAPI_STATIC_ASSERT(offsetof(tLX_LISTDATA, carriedC) == 1720, "tLX_LISTDATA carried C");
LXAPI_STATIC_ASSERT(sizeof(tLX_SYSTEMSETTING) == 56, "tLX_SYSTEMSETTING");
LXAPI_STATIC_ASSERT(offsetof(tLX_SYSTEMSETTING, lcdViewDirection) == 24, "tLX_SYSTEMSETTING lcd");
LXAPI_STATIC_ASSERT(offsetof(tLX_SYSTEMSETTING, periodicCalibrationNotice) == 48, "tLX_SYSTEMSETTING notice");
LXAPI_STATIC_ASSERT(sizeof(tLX_MEASSETTING) == 64, "tLX_MEASSETTING");
LXAPI_STATIC_ASSERT(offsetof(tLX_MEASSETTING, userCustom) == 28, "tLX_MEASSETTING custom");
LXAPI_STATIC_ASSERT(offsetof(tLX_MEASSETTING, measuringMode) == 44, "tLX_MEASSETTING mode");
LXAPI_STATIC_ASSERT(offsetof(tLX_MEASSETTING, timer) == 48, "tLX_MEASSETTING timer");
LXAPI_STATIC_ASSERT(offsetof(tLX_MEASSETTING, userWavelength) == 54, "tLX_MEASSETTING wavelengths");
LXAPI_STATIC_ASSERT(sizeof(eLX_COLORSPACE) == 4, "enumerations are 32-bit");

#ifdef __cplusplus
}
#endif

#endif /* LXAPI_H */
