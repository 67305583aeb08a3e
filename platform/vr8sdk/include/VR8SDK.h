/*
 * VR8SDK.h - the C interface of the VR-8 auto-scanning spectrodensitometer.
 *
 * This libVR8SDK is Mervik's own simulated VR-8: it speaks the instrument's C interface and is driven by
 * sheets that are fed through the simulator hooks (VR8SDKSimulator.h).  Every record below keeps the
 * instrument's byte layout on x86-64 Linux; the layouts are checked at compile time at the end of this file.
 *
 * Conventions
 *   - Every call is synchronous and returns an int: 0 success, otherwise one of the VR8_RESULT codes.
 *   - Inputs are const pointers; the caller owns every buffer it passes, the SDK only fills them.
 *   - Events reach the one registered handler, one at a time, through the Qt event loop of the thread that
 *     registered it.  An event raised by a call made inside the handler is delivered after the handler
 *     returns.  A QCoreApplication must exist before VR8_RegisterDeviceEventHandler.
 *   - Lengths on a sheet are integers in 0.01 mm; images are 8-bit grey at 300 dpi.
 */
#ifndef VR8SDK_H
#define VR8SDK_H

#include <stdbool.h>
#include <stdint.h>

#include "VR8BarcodeData.h"

#if defined(VR8SDK_BUILDING)
#define VR8SDK_API __attribute__((visibility("default")))
#else
#define VR8SDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ------------------------------------------------------------------------------------ */

enum VR8_RESULT {
    VR8_OK = 0,
    VR8_RESULT_PREMEASUREMENT_ERROR = 1001, /* patch recognition failed; VR8_GetPremeasurementError says why */
    VR8_RESULT_NO_POINTS = 1005,            /* VR8_GetChartImage: image delivered, no point buffer given */
    VR8_RESULT_CALIBRATION_DUE = 1901,      /* VR8_Connect: connected, periodic calibration is due */
    VR8_RESULT_NO_BARCODE = 1902,           /* VR8_GetPatchRecogResult: layout delivered, no QR code read */
    VR8_ERR_ARGUMENT = 2001,                /* missing pointer, value out of range or unknown */
    VR8_ERR_NOT_CONNECTED = 2002,           /* the call needs a connection */
    VR8_ERR_ALREADY_CONNECTED = 2003,       /* VR8_Connect while connected */
    VR8_ERR_DEVICE_NOT_FOUND = 2004,        /* VR8_Connect: no instrument answers at that port or address */
    VR8_ERR_STATE = 2005,                   /* the instrument is not at the step this call belongs to */
    VR8_ERR_UNKNOWN_JOB = 2006,             /* VR8_DeleteJob: no such job */
    VR8_ERR_JOB_TABLE_FULL = 2007,          /* VR8_RegisterJob: the instrument holds VR8_MAX_JOBS jobs */
    VR8_ERR_BUFFER_TOO_SMALL = 2008,        /* a count or size given is too small for the answer */
    VR8_ERR_NO_DATA = 2009,                 /* VR8_GetData: that patch has not been measured */
    VR8_ERR_OPTION = 2010,                  /* VR8_SetOption: unknown option or value */
    VR8_ERR_CALCULATION = 2011,             /* VR8_CalculateData: the block cannot be evaluated */
    VR8_ERR_NO_USER_ILLUMINANT = 2012,      /* a calculation under the user illuminant before one was registered */
    VR8_ERR_FILE = 2013,                    /* VR8_CreateBarcodeImage: the image cannot be written */
    VR8_ERR_BARCODE_TOO_LONG = 2014,        /* VR8_CreateBarcodeImage: the payload does not fit in a QR symbol */
    VR8_ERR_CONNECTION_LOST = 2015,         /* the instrument went away; disconnect and connect again */
    VR8_ERR_BUSY = 2016,                    /* another client holds the instrument */
    VR8_ERR_NO_TILES = 2017,                /* JIG_TileMeasurement: no tile strip lies in the instrument */
    VR8_ERR_COVER_OPEN = 2018               /* JIG_TileMeasurement: the cover is open */
};

/* ---- Enumerations ------------------------------------------------------------------------------------ */

/* Event numbers given to the registered handler. */
typedef enum VR8_eSDKStatus {
    VR8_SDK_ANOTHER_CLIENT = 0,      /* another computer has taken the instrument */
    VR8_SDK_WAIT_SHEET = 1,          /* ready with no sheet inside: waiting for a sheet */
    VR8_SDK_FEED_START = 2,          /* (progress; not raised by this instrument) */
    VR8_SDK_FEED_DONE = 3,           /* sheet fed; call VR8_StartCapture */
    VR8_SDK_CAPTURE_START = 4,       /* (progress; not raised) */
    VR8_SDK_CAPTURE_DONE = 5,        /* sheet captured; job id argument set when the sheet is a print job's */
    VR8_SDK_RECOGNITION_START = 6,   /* (progress; not raised) */
    VR8_SDK_RECOGNITION_DONE = 7,    /* patches recognised */
    VR8_SDK_MEASUREMENT_START = 8,   /* (progress; not raised) */
    VR8_SDK_SHEET_DONE = 9,          /* sheet measured; count = patches measured on it */
    VR8_SDK_MEASUREMENT_STOPPED = 10,/* the sheet was stopped and left the measuring mode */
    VR8_SDK_PATCH_DATA = 11,         /* patch data ready; count = patches measured so far on the sheet */
    VR8_SDK_COVER_OPEN = 101,
    VR8_SDK_PAPER_JAM = 102,
    VR8_SDK_CONNECTION_TIMEOUT = 103,
    VR8_SDK_PRESCAN_FAILURE = 201,
    VR8_SDK_MEASUREMENT_FAILURE = 202,
    VR8_SDK_SENSOR_NO_RESPONSE = 203,
    VR8_SDK_CALCULATION_FAILURE = 204,
    VR8_SDK_CHART_TOO_LONG = 205,    /* the sheet is longer than VR8_IMAGE_MAX_HEIGHT pixels at 300 dpi */
    VR8_SDK_OUT_OF_MEMORY = 206,
    VR8_SDK_CHART_TOO_WIDE = 207,    /* the sheet is wider than VR8_IMAGE_MAX_WIDTH pixels (308 mm) at 300 dpi */
    VR8_SDK_FATAL_ERROR = 301
} VR8_eSDKStatus;

/* Patch recognition modes. */
typedef enum VR8_eRecogMode {
    VR8_RECOG_AUTO = 0,       /* the instrument finds the chart on the sheet */
    VR8_RECOG_DEFINITION = 1, /* the chart coordinate is given, with the patch colours when known */
    VR8_RECOG_COORDINATE = 2, /* an edited chart coordinate is given */
    VR8_RECOG_MATRIX = 3,     /* only rows and columns of one area are given */
    VR8_RECOG_COMBINE = 4
} VR8_eRecogMode;

/* 0: a QR code was read; any other value: none was. */
typedef enum VR8_eBarcodeResult { VR8_BARCODE_READ = 0, VR8_BARCODE_NONE = 1 } VR8_eBarcodeResult;

/* Why a pre-scan failed (VR8_GetPremeasurementError after the answer 1001). */
typedef enum VR8_ePremeasurementError {
    VR8_PREMEAS_NONE = 0,
    VR8_PREMEAS_COLOR_MISMATCH = 1,
    VR8_PREMEAS_AREA_SIZE_MISMATCH = 2,
    VR8_PREMEAS_CONTENT_MISMATCH = 3,
    VR8_PREMEAS_TOO_MANY_AREAS = 4,
    VR8_PREMEAS_TOO_MANY_PATCHES = 5,
    VR8_PREMEAS_CHART_TOO_LONG = 6,
    VR8_PREMEAS_NO_IMAGE = 7,
    VR8_PREMEAS_DETECTION_FAILED = 8,
    VR8_PREMEAS_TEMPORARY_FILE = 9,
    VR8_PREMEAS_OUT_OF_MEMORY = 10,
    VR8_PREMEAS_UNEXPECTED = 11
} VR8_ePremeasurementError;

/* Reliability of a recognition result (VR8_GetPatchRecognitionResult2). */
enum { VR8_RELIABLE = 0, VR8_RELIABILITY_COLOR_MISMATCH = 0x4000 };

/* VR8_SetOption options and the values of option 3. */
enum VR8_eOption {
    VR8_OPTION_CONDITION = 0,  /* measurement condition: 0 A (M0), 1 C, 2 D50 (M1), 3 D65, 4 ID50, 5 ID65,
                                  6..13 F2, F6..F12, 14 user illuminant, 15 UV-cut (M2) */
    VR8_OPTION_ILLUMINANT = 1, /* colorimetric illuminant: the same codes, 16 = the condition's own */
    VR8_OPTION_OBSERVER = 2,   /* 0 = 2 degree, 1 = 10 degree */
    VR8_OPTION_OUTPUT = 3      /* one of VR8_eOutput */
};
typedef enum VR8_eOutput {
    VR8_OUTPUT_LAB = 0, VR8_OUTPUT_LCH = 1, VR8_OUTPUT_XYZ = 2,
    VR8_OUTPUT_DENSITY_T = 3, VR8_OUTPUT_DENSITY_E = 4, VR8_OUTPUT_DENSITY_A = 5, VR8_OUTPUT_DENSITY_I = 6,
    VR8_OUTPUT_DENSITY_DIN = 7,
    VR8_OUTPUT_REFLECTANCE = 11, /* 36 values, 380..730 nm in 10 nm steps */
    VR8_OUTPUT_BLOCK = 12        /* the 152-value spectral block (platform/spectral/SpectralBlock.h) */
} VR8_eOutput;
enum { VR8_ILLUMINANT_USER = 14, VR8_ILLUMINANT_UVCUT = 15, VR8_ILLUMINANT_AUTO = 16 };

/* Area codes of VR8_StartMeasurement2: aperture index 0 Auto, 1 "1x1" .. 4 "4x4", plus this flag. */
enum { VR8_AREA_NO_POSITION_CORRECTION = 8 };

enum {
    VR8_CONNECTION_ETHERNET = 0,
    VR8_CONNECTION_USB = 1,
    VR8_DEVICE_LIST_CAPACITY = 10,
    VR8_MAX_AREAS = 50,
    VR8_MAX_JOBS = 100,
    VR8_BLOCK_VALUES = 152,
    VR8_REFLECTANCE_VALUES = 36,
    VR8_USER_ILLUMINANT_VALUES = 97, /* 300..780 nm in 5 nm steps */
    VR8_IMAGE_MAX_WIDTH = 3638,      /* pixels at 300 dpi */
    VR8_IMAGE_MAX_HEIGHT = 19000
};

/* Instrument states (tVR8_Status.State). */
enum {
    VR8_STATE_STANDBY = 1,   /* ready, no sheet inside */
    VR8_STATE_SHEET = 2,     /* a sheet is fed, captured or recognised */
    VR8_STATE_MEASURING = 3, /* patches are being measured */
    VR8_STATE_SHEET_DONE = 4,/* the sheet is measured; the measuring mode is still open */
    VR8_STATE_COVER_OPEN = 101,
    VR8_STATE_PAPER_JAM = 102,
    VR8_STATE_FATAL = 301
};

/* ---- Records ----------------------------------------------------------------------------------------- */

/* One entry of the device list, and the connection record of VR8_Connect (serial zero there). */
typedef struct tVR8_DeviceData {
    uint32_t ConnectionType; /* VR8_CONNECTION_USB or VR8_CONNECTION_ETHERNET */
    char Port[32];           /* USB device file name, network name or IP address text; no terminator at 32 */
    char SerialNumber[8];    /* no terminator when all 8 are used */
} tVR8_DeviceData;

typedef struct tVR8_Status {
    uint32_t FeederSheets;        /* sheets waiting in the feeder */
    uint32_t MeasuringMode;       /* 1 from a fed sheet until the measuring mode is left */
    uint32_t LastEvent;           /* number of the last event raised */
    uint32_t LastError;           /* last error event (101 and up), 0 when none since connecting */
    uint32_t State;               /* VR8_STATE_... */
    uint32_t AutoFeedContinue;    /* 1 while an auto-feed run goes on after an error on a sheet */
    uint32_t PeriodicCalibration; /* not written by the instrument; the program's own flag */
    uint32_t Reserved;
} tVR8_Status;

typedef struct tVR8_SystemInfo {
    char Model[16];           /* "VR-8" */
    uint32_t Firmware[3];     /* major, minor, revision */
    char SerialNumber[8];     /* no terminator when all 8 are used */
    uint32_t ConnectionType;
    char Port[32];
    uint32_t Reserved[7];
} tVR8_SystemInfo;

typedef struct tVR8_Image {
    uint32_t Width;        /* pixels */
    uint32_t Height;       /* pixels */
    uint32_t BitPerPixel;  /* 8 */
    uint32_t Padding;
    unsigned char* pData;  /* Width x Height x BitPerPixel / 8 bytes, row after row; owned by the caller */
} tVR8_Image;

typedef struct tVR8_AreaLayout {
    int32_t RowCount;
    int32_t ColumnCount;
    int32_t PatchCount;
} tVR8_AreaLayout;

typedef struct tVR8_ClipArea {
    int32_t LeftTopX, LeftTopY, RightTopX, RightTopY, LeftBottomX, LeftBottomY, RightBottomX, RightBottomY;
} tVR8_ClipArea;

typedef struct tVR8_ChartCoordinate {
    int32_t Width;
    int32_t Height;
    int32_t AreaCount; /* at most VR8_MAX_AREAS */
    int32_t PatchCount;
    tVR8_AreaLayout AreaLayout[VR8_MAX_AREAS];
    struct VR8_AreaCoordinate {
        int32_t LeftTopX, LeftTopY, PatchWidth, PatchHeight, PatchWidthGap, PatchHeightGap;
    } AreaCoordinate[VR8_MAX_AREAS];
    int32_t Clip;          /* 1: the clip data below is valid */
    int32_t ClipAreaCount;
    tVR8_ClipArea ClipArea[VR8_MAX_AREAS];
    tVR8_Image Image;      /* the clipped sheet */
} tVR8_ChartCoordinate;

typedef struct tVR8_PatchMeasurePoint {
    int32_t X, Y;              /* measuring point on the sheet */
    int32_t Area, Row, Column; /* 0-based */
} tVR8_PatchMeasurePoint;

typedef struct tVR8_PatchPosition {
    uint32_t Area, Row, Column;
} tVR8_PatchPosition;

typedef struct tVR8_PatchColor {
    uint32_t Area, Row, Column;
    float Color[4];
} tVR8_PatchColor;

typedef struct tVR8_PatchColors {
    int32_t ColorType;          /* 0 CMYK (0..100), 1 RGB (0..255) */
    uint32_t Count;
    tVR8_PatchColor* pColors;   /* Count entries */
} tVR8_PatchColors;

/* The quadrilaterals of VR8_ClippingChart, corners in 0.01 mm of the sheet: Count (1..VR8_MAX_AREAS) of
   them in Rects; the rest of Rects is not read.  Callers zero the record before filling it. */
typedef struct tVR8_ClipRects {
    int32_t Count;
    tVR8_ClipArea Rects[VR8_MAX_AREAS];
} tVR8_ClipRects;

typedef struct tVR8_NetworkSetting {
    char NetworkName[16];  /* no terminator when all 16 are used */
    uint32_t AddressMode;  /* 0 acquire automatically, otherwise use the addresses below */
    uint8_t IPAddress[4];
    uint8_t SubnetMask[4];
    uint8_t DefaultGateway[4];
} tVR8_NetworkSetting;

/* The QR payload printed on a chart sheet, tVR8_BarcodeData (1172 bytes): VR8BarcodeData.h. */

typedef void (*VR8_DeviceEventHandler)(VR8_eSDKStatus event, unsigned int jobId, unsigned int sheet,
                                       unsigned int count);

/* ---- Connection -------------------------------------------------------------------------------------- */

/* Registers the handler (null unregisters).  Events go to the thread that calls this. */
VR8SDK_API int VR8_RegisterDeviceEventHandler(VR8_DeviceEventHandler handler);
/* Lists up to *capacity instruments; *count receives the number written. */
VR8SDK_API int VR8_GetDeviceList(tVR8_DeviceData* list, unsigned int* count, const unsigned int* capacity);
/* 0 connected, 1901 connected with periodic calibration due, else failure. */
VR8SDK_API int VR8_Connect(const tVR8_DeviceData* device, const char* clientName);
VR8SDK_API int VR8_Disconnect(void);
VR8SDK_API int VR8_GetStatus(tVR8_Status* status);
VR8SDK_API int VR8_GetSystemInfo(tVR8_SystemInfo* info);
VR8SDK_API int VR8_GetNetworkSetting(tVR8_NetworkSetting* setting);
/* Stored in the instrument; it takes effect when the instrument restarts. */
VR8SDK_API int VR8_SetNetworkSetting(const tVR8_NetworkSetting* setting);

/* ---- Print jobs -------------------------------------------------------------------------------------- */

/* name: 16 bytes, no terminator needed; job ids are never 0. reserved must be null. */
VR8SDK_API int VR8_RegisterJob(unsigned int* jobId, const char name[16], const unsigned int* sheets,
                               const void* reserved);
VR8SDK_API int VR8_DeleteJob(const unsigned int* jobId);

/* ---- One sheet --------------------------------------------------------------------------------------- */

VR8SDK_API int VR8_StartCapture(void);
/* With image null, *size receives the byte size of the capture image; with an image whose pData holds
   *size bytes, the image is filled.  The QR result and payload are filled in both cases. */
VR8SDK_API int VR8_GetCaptureResult(VR8_eBarcodeResult* result, tVR8_BarcodeData* payload, unsigned int* size,
                                    tVR8_Image* image);
/* 0 started, 1001 pre-measurement error. rows/columns are read in Matrix mode only. */
VR8SDK_API int VR8_StartPatchRecognition(const unsigned int* mode, const tVR8_ChartCoordinate* coordinate,
                                         const tVR8_PatchColors* colors, const unsigned int* rows,
                                         const unsigned int* columns);
VR8SDK_API int VR8_GetPremeasurementError(void* reserved1, void* reserved2);
VR8SDK_API int VR8_GetPatchRecognitionResult2(unsigned int* reliability, void* reserved,
                                              tVR8_ChartCoordinate* coordinate);
/* Points in area-row-column order; *count: capacity in, points written out. */
VR8SDK_API int VR8_GetMeasurePoint(tVR8_PatchMeasurePoint* points, unsigned int* count);
VR8SDK_API int VR8_StartMeasurement2(const unsigned int* areaCode, const unsigned int* one);
/* request: {patch serial number, 0xFFFFFFFF, 0xFFFFFFFF} or a real {area, row, column}.
   *count: capacity in, values written out; the values are those of option 3 under options 0 to 2. */
VR8SDK_API int VR8_GetData(tVR8_PatchPosition* position, float* data, unsigned int* count,
                           const tVR8_PatchPosition* request);
/* Stops the sheet; *nextFeed true lets the auto-feed run go on with the next sheet. */
VR8SDK_API int VR8_StopMeasurement(const bool* nextFeed);
/* Leaves the measuring mode; a sheet still in progress is stopped (event 10).  zero must point to 0. */
VR8SDK_API int VR8_ExitMeasurement(const unsigned int* zero, void* reserved);

/* ---- Manual clipping of a fed sheet ------------------------------------------------------------------ */

/* Finds the patch grid inside each quadrilateral of the captured sheet: one area per quadrilateral that
   holds one, in the record's order.  VR8_ERR_ARGUMENT for a Count outside 1..VR8_MAX_AREAS or a
   quadrilateral that lies off the sheet. */
VR8SDK_API int VR8_ClippingChart(const tVR8_ClipRects* rects);
/* The areas the clipping found (none: PatchCount 0), with the sheet's QR result. */
VR8SDK_API int VR8_GetPatchRecogResult(unsigned int* codeFound, tVR8_BarcodeData* payload, void* reserved,
                                       tVR8_ChartCoordinate* coordinate);
/* image->pData must hold Width x Height bytes (both 0: VR8_IMAGE_MAX_WIDTH x VR8_IMAGE_MAX_HEIGHT).
   The clipped patch centres in area-row-column order; *count: capacity in, points written out
   (VR8_ERR_BUFFER_TOO_SMALL when more were found). */
VR8SDK_API int VR8_GetChartImage(tVR8_Image* image, tVR8_PatchMeasurePoint* points, unsigned int* count);

/* ---- Colour calculation (no connection needed) ------------------------------------------------------- */

VR8SDK_API int VR8_SetOption(const unsigned int* option, const unsigned int* value);
/* in: 152-value block or 36 reflectance values; out: 3 colour values, 4 densities (C, M, Y, visual),
   36 reflectance values or 152 block values by option 3.  Counts: capacity / size in, written out. */
VR8SDK_API int VR8_CalculateData(float* out, unsigned int* outCount, const float* in, unsigned int* inCount);
/* 97 relative powers, 300..780 nm in 5 nm steps; the illuminant of code 14 from now on. */
VR8SDK_API int VR8_RegisterUserIlluminant(const float spd[97]);
/* Writes a QR symbol of the payload's text form: level 0..3 (L, M, Q, H), pixels per module >= 1,
   a quiet zone of 4 modules, 8-bit grey at 300 dpi; the format follows the file name's suffix. */
VR8SDK_API int VR8_CreateBarcodeImage(const char* path, const tVR8_BarcodeData* payload, const int* level,
                                      const int* pixelsPerModule);

/* ---- Diagnosis --------------------------------------------------------------------------------------- */

/* Measures the strip of 7 tiles lying in the instrument: count (7) blocks of 152 values, strip order. */
VR8SDK_API int JIG_TileMeasurement(float* out, int count);
/* CIEDE2000 (kL = kC = kH = 1) of two L*a*b* triples into *out. */
VR8SDK_API int JIG_CalculateDeltaE2000(float* out, const float* lab1, const float* lab2);

#ifdef __cplusplus
}
#endif

/* ---- Byte layouts ------------------------------------------------------------------------------------ */

#if defined(__x86_64__)
#ifdef __cplusplus
#include <cstddef>
#define VR8SDK_STATIC_ASSERT static_assert
#else
#include <stddef.h>
#define VR8SDK_STATIC_ASSERT _Static_assert
#endif
VR8SDK_STATIC_ASSERT(sizeof(tVR8_DeviceData) == 44, "tVR8_DeviceData");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_DeviceData, Port) == 4, "tVR8_DeviceData.Port");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_DeviceData, SerialNumber) == 36, "tVR8_DeviceData.SerialNumber");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_Status) == 32, "tVR8_Status");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_Status, State) == 16, "tVR8_Status.State");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_Status, AutoFeedContinue) == 20, "tVR8_Status.AutoFeedContinue");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_Status, PeriodicCalibration) == 24, "tVR8_Status.PeriodicCalibration");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_SystemInfo) == 100, "tVR8_SystemInfo");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_SystemInfo, SerialNumber) == 28, "tVR8_SystemInfo.SerialNumber");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_Image) == 24, "tVR8_Image");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_Image, pData) == 16, "tVR8_Image.pData");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_ChartCoordinate) == 3448, "tVR8_ChartCoordinate");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, AreaCount) == 8, "tVR8_ChartCoordinate.AreaCount");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, PatchCount) == 12, "tVR8_ChartCoordinate.PatchCount");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, AreaLayout) == 16, "tVR8_ChartCoordinate.AreaLayout");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, AreaCoordinate) == 616, "tVR8_ChartCoordinate.AreaCoordinate");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, Clip) == 1816, "tVR8_ChartCoordinate.Clip");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, ClipAreaCount) == 1820, "tVR8_ChartCoordinate.ClipAreaCount");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, ClipArea) == 1824, "tVR8_ChartCoordinate.ClipArea");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ChartCoordinate, Image) == 3424, "tVR8_ChartCoordinate.Image");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_PatchMeasurePoint) == 20, "tVR8_PatchMeasurePoint");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_PatchPosition) == 12, "tVR8_PatchPosition");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_PatchColor) == 28, "tVR8_PatchColor");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_PatchColors) == 16, "tVR8_PatchColors");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_PatchColors, pColors) == 8, "tVR8_PatchColors.pColors");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_ClipArea) == 32, "tVR8_ClipArea");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_ClipRects) == 1604, "tVR8_ClipRects");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_ClipRects, Rects) == 4, "tVR8_ClipRects.Rects");
VR8SDK_STATIC_ASSERT(sizeof(tVR8_NetworkSetting) == 32, "tVR8_NetworkSetting");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_NetworkSetting, AddressMode) == 16, "tVR8_NetworkSetting.AddressMode");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_NetworkSetting, IPAddress) == 20, "tVR8_NetworkSetting.IPAddress");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_NetworkSetting, SubnetMask) == 24, "tVR8_NetworkSetting.SubnetMask");
VR8SDK_STATIC_ASSERT(offsetof(tVR8_NetworkSetting, DefaultGateway) == 28, "tVR8_NetworkSetting.DefaultGateway");
#undef VR8SDK_STATIC_ASSERT
#endif

#endif /* VR8SDK_H */
