/*
 * vxAPI.h - the C interface of the VR-6, VR-3 and VR-3 WL handheld spectrodensitometers.
 *
 * This libvxAPI is Mervik's own simulated handheld: it speaks the instruments' C interface and is driven
 * through the simulator hooks (vxAPISimulator.h) or, for a person trying Mervik without an instrument,
 * by the MERVIK_HANDHELD demo mode described in platform/vxapi/README.md.
 *
 * Conventions
 *   - Every call is synchronous and returns an int: 0 success, otherwise one of the DI_RESULT codes,
 *     except DIGetNumSamples, which returns a count.
 *   - An instrument is reached through the opaque handle that DIEnumDevice gives out.  A null, closed or
 *     unknown handle is refused with DI_ERR_HANDLE; it is never dereferenced.
 *   - Inputs are const pointers; the caller owns every buffer it passes, the library only fills them.
 *   - The instrument measures only under the computer's control: PC mode (property 8) must be on for the
 *     button, the measurement and its samples.
 *   - A measured sample is delivered as the 152-value spectral block of platform/spectral/SpectralBlock.h.
 */
#ifndef VXAPI_H
#define VXAPI_H

#include <stddef.h>
#include <stdint.h>

#if defined(VXAPI_BUILDING)
#define VXAPI_API __attribute__((visibility("default")))
#else
#define VXAPI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Result codes ------------------------------------------------------------------------------------ */

enum DI_RESULT {
    DI_OK = 0,
    DI_ERR_HANDLE = 1,          /* null, closed or unknown handle */
    DI_ERR_NO_DEVICE = 2,       /* no instrument attached, or the instrument of the handle went away */
    DI_ERR_BUSY = 3,            /* DIEnumDevice: the attached instrument is already open */
    DI_ERR_NOT_REMOTE = 4,      /* the call needs PC mode (property 8) on */
    DI_ERR_PROPERTY = 5,        /* unknown property, or a value outside its range */
    DI_ERR_ARGUMENT = 6,        /* missing pointer */
    DI_ERR_NO_MEASUREMENT = 7,  /* DIDoMeasurement: nothing to measure (no strip scanned in scan mode) */
    DI_ERR_SAMPLE = 8,          /* sample number not below DIGetNumSamples, or its reading failed */
    DI_ERR_NO_DATA = 9,         /* DIGetUserIlluminant: the instrument holds no user illuminant */
    DI_ERR_CALCULATION = 10,    /* DIGetColor: the sample's block cannot be evaluated */
    DI_ERR_COMMUNICATION = 11   /* the instrument did not answer */
};

/* ---- Handle and records ------------------------------------------------------------------------------ */

/* An open instrument.  Its inner representation is none of the caller's business. */
typedef struct DI_DEVICE* DIHANDLE;

/* Properties of DISetProperty / DIGetProperty. */
typedef enum DI_PROPERTY {
    DI_PROPERTY_MODE = 0,        /* 0 spot (one patch per button press), 1 scan (a strip per pass) */
    DI_PROPERTY_ILLUMINANT = 1,  /* illuminant of DIGetColor: 0 A, 1 C, 2 D50, 3 D65 (default 2) */
    DI_PROPERTY_OBSERVER = 2,    /* observer of DIGetColor: 0 2 degree, 1 10 degree (default 0) */
    DI_PROPERTY_DENSITY = 3,     /* density status shown on the display: 0 T, 1 E, 2 A, 3 I (default 3) */
    DI_PROPERTY_CONDITION = 4,   /* measurement condition: 0 M0, 1 M1, 2 M2 (default 1) */
    DI_PROPERTY_AVERAGE = 5,     /* readings averaged per patch, 1..4 (default 1) */
    DI_PROPERTY_BEEP = 6,        /* 1 the instrument beeps after a reading, 0 silent (default 1) */
    DI_PROPERTY_PC_MODE = 8      /* 1 under the computer's control, 0 back to the instrument's keys; reading
                                    it fails with DI_ERR_NO_DEVICE once the instrument has gone away */
} DI_PROPERTY;

/* Model numbers of DI_DEVINFO.ModelNumber. */
enum {
    DI_MODEL_VR6 = 100,
    DI_MODEL_VR3 = 200,
    DI_MODEL_VR3WL = 210
};

/* Device information, 104 bytes; the caller zeroes it before DIGetDevInfo. */
typedef struct DI_DEVINFO {
    uint32_t StructSize;         /*   0: 104 */
    uint32_t FirmwareVersion;    /*   4: major x 100 + minor */
    uint32_t SerialNumber;       /*   8 */
    char ModelName[32];          /*  12: "VR-6", "VR-3" or "VR-3 WL", NUL-terminated */
    char CalibrationDate[16];    /*  44: "yyyy-MM-dd", NUL-terminated */
    uint8_t Reserved[40];        /*  60: 0 */
    uint32_t ModelNumber;        /* 100: DI_MODEL_VR6, DI_MODEL_VR3 or DI_MODEL_VR3WL */
} DI_DEVINFO;

enum {
    DI_BLOCK_VALUES = 152,          /* values of a sample's spectral block */
    DI_ILLUMINANT_VALUES = 97       /* values of the user illuminant: 300..780 nm, 5 nm */
};

/* ---- Instrument -------------------------------------------------------------------------------------- */

/* Opens the attached instrument and stores its handle in *handle (null on failure).
   DI_ERR_NO_DEVICE when none is attached, DI_ERR_BUSY when it is already open. */
VXAPI_API int DIEnumDevice(DIHANDLE* handle);
/* Closes the instrument and releases the handle, also after the instrument went away. */
VXAPI_API int DICloseDevice(DIHANDLE handle);
/* Sets one property to *value. */
VXAPI_API int DISetProperty(DIHANDLE handle, int property, const int* value);
/* Reads one property into *value. */
VXAPI_API int DIGetProperty(DIHANDLE handle, int property, int* value);
/* Fills the device information; info->StructSize must be 0 (zeroed record) or 104. */
VXAPI_API int DIGetDevInfo(DIHANDLE handle, DI_DEVINFO* info);

/* ---- Measurement ------------------------------------------------------------------------------------- */

/* status[0]: non-zero when a strip has been scanned and waits for DIDoMeasurement (scan mode);
   status[1]: non-zero while the button is held down. */
VXAPI_API int DIGetButtonStatus(DIHANDLE handle, uint32_t status[2]);
/* Takes the pending measurement into the instrument's samples: in spot mode a reading of the patch under
   the aperture (one sample), in scan mode the strip last scanned (its samples; the first and the last lie
   on the paper before and after the patches).  DI_ERR_NO_MEASUREMENT when no strip waits in scan mode. */
VXAPI_API int DIDoMeasurement(DIHANDLE handle);
/* Samples of the last measurement; 0 for a bad handle or when nothing was measured. */
VXAPI_API int DIGetNumSamples(DIHANDLE handle);
/* The 152-value spectral block of one sample (0-based). */
VXAPI_API int DIGetPreRadianceFactor(DIHANDLE handle, unsigned int sample, float block[DI_BLOCK_VALUES]);
/* CIE XYZ of one sample (Y = 100 for the perfect reflecting diffuser), under the illuminant and observer
   of properties 1 and 2, the sample lit as the measurement condition of property 4 says; the properties
   count as they were when the sample was measured. */
VXAPI_API int DIGetColor(DIHANDLE handle, unsigned int sample, float xyz[3]);

/* ---- User illuminant --------------------------------------------------------------------------------- */

/* The light source spectrum stored in the instrument, 300..780 nm in 5 nm steps.  DI_ERR_NO_DATA when
   the instrument holds none. */
VXAPI_API int DIGetUserIlluminant(DIHANDLE handle, float spd[DI_ILLUMINANT_VALUES]);

#ifdef __cplusplus
}
#endif

/* ---- Layout checks ----------------------------------------------------------------------------------- */

#ifdef __cplusplus
static_assert(sizeof(DI_DEVINFO) == 104, "DI_DEVINFO is 104 bytes");
static_assert(offsetof(DI_DEVINFO, SerialNumber) == 8, "serial number at byte 8");
static_assert(offsetof(DI_DEVINFO, ModelNumber) == 100, "model number at byte 100");
#else
_Static_assert(sizeof(DI_DEVINFO) == 104, "DI_DEVINFO is 104 bytes");
_Static_assert(offsetof(DI_DEVINFO, SerialNumber) == 8, "serial number at byte 8");
_Static_assert(offsetof(DI_DEVINFO, ModelNumber) == 100, "model number at byte 100");
#endif

#endif /* VXAPI_H */
