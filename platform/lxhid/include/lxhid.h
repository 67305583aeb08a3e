/*
 * liblxhid - the USB HID transport of the LX-610K.
 *
 * Moves 64-byte reports between the host and the instrument on three pipes: the outgoing command
 * pipe, the incoming command pipe (answers) and the incoming data pipe (bulk answers, measurement
 * data).  Two backends stand behind the one set of calls, chosen once by DICOM_Initialize from the
 * environment variable MERVIK_LX610K:
 *   unset or "usb"  a real instrument through hidapi (hidraw), opened by its USB vendor and product
 *                   identifiers;
 *   "simulator"     the simulated LX-610K of lxhidSimulator.h, answering in the calling thread.
 * Any other value makes DICOM_Initialize fail; a failed backend is never replaced by the simulator.
 *
 * Nothing here is thread-safe: the caller serialises all calls.
 */
#ifndef LXHID_H
#define LXHID_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#if defined(__GNUC__)
#  define LXHID_API __attribute__((visibility("default")))
#else
#  define LXHID_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Results ------------------------------------------------------------------------------------ */

/* A plain 32-bit result (0 success), so that any value a transport may answer is well defined. */
typedef int32_t tDICOM_ERROR_TYPE;
enum eDICOM_RESULT {
    DICOM_SUCCESS = 0,
    DICOM_ERR_NO_DEVICE = 1,       /* no (further) instrument with the configured identifiers */
    DICOM_ERR_IO = 2,              /* the operating system refused the transfer */
    DICOM_ERR_TIMEOUT = 3,         /* no report within the time-out (the simulator: none queued) */
    DICOM_ERR_REPORT_SIZE = 4,     /* a report that is not 64 bytes arrived */
    DICOM_ERR_INTERNAL = 5,        /* out of memory or another failure inside the transport */
    DICOM_ERR_ARGUMENT = 6,        /* a missing pointer or interface */
    DICOM_ERR_NOT_INITIALIZED = 7, /* DICOM_Initialize was not called or failed */
    DICOM_ERR_BACKEND = 8,         /* MERVIK_LX610K names no backend, or the backend cannot start */
    DICOM_ERR_DISCONNECTED = 9     /* the instrument of this interface has gone */
};

/* ---- Types -------------------------------------------------------------------------------------- */

/* One opened instrument; its representation is the transport's own business. */
typedef struct tagDICOM_INTERFACE tagDICOM_INTERFACE;

/* Version of the transport. */
typedef struct tDICOM_VERSION {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
} tDICOM_VERSION;

/* Size of every report, in bytes. */
#define DICOM_REPORT_SIZE 64

/* ---- Life cycle --------------------------------------------------------------------------------- */

/* Chooses the backend (see above) and starts it for instruments with exactly these identifiers.
   Identifiers of 0 are "not configured": the USB backend then opens nothing. */
LXHID_API tDICOM_ERROR_TYPE DICOM_Initialize(uint16_t vendorId, uint16_t productId, uint64_t reserved);
/* Closes every interface still open and ends the backend. */
LXHID_API tDICOM_ERROR_TYPE DICOM_Exit(void);
/* The backend chosen by the last successful DICOM_Initialize: "usb", "simulator", or "" when none. */
LXHID_API const char* DICOM_GetBackendName(void);

/* ---- Instruments -------------------------------------------------------------------------------- */

/* Opens the next attached instrument that is not open yet and stores its interface. */
LXHID_API tDICOM_ERROR_TYPE DICOM_EnumDevice(tagDICOM_INTERFACE** iface);
LXHID_API tDICOM_ERROR_TYPE DICOM_CloseDevice(tagDICOM_INTERFACE* iface);
/* The instrument's USB serial string, at most capacity - 1 wide characters, always terminated. */
LXHID_API tDICOM_ERROR_TYPE DICOM_GetSerialNumber(tagDICOM_INTERFACE* iface, wchar_t* buffer, size_t capacity);
/* Number of attached instruments with the configured identifiers (open or not). */
LXHID_API tDICOM_ERROR_TYPE DICOM_GetNumConnected(uint32_t* count, uint32_t reserved);
/* DICOM_SUCCESS while the instrument of the interface is still attached. */
LXHID_API tDICOM_ERROR_TYPE DICOM_IsConnected(tagDICOM_INTERFACE* iface);

/* ---- Reports (always DICOM_REPORT_SIZE bytes; *transferred receives the bytes moved) ----------- */

LXHID_API tDICOM_ERROR_TYPE DICOM_WriteCmd(tagDICOM_INTERFACE* iface, const uint8_t* report, uint32_t* transferred,
                                           uint32_t timeoutMs);
LXHID_API tDICOM_ERROR_TYPE DICOM_ReadCmd(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred,
                                          uint32_t timeoutMs);
LXHID_API tDICOM_ERROR_TYPE DICOM_ReadData(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred,
                                           uint32_t timeoutMs);
/* Discard whatever input is pending on the pipe. */
LXHID_API tDICOM_ERROR_TYPE DICOM_FlashCmdBuffer(tagDICOM_INTERFACE* iface);
LXHID_API tDICOM_ERROR_TYPE DICOM_FlashDataBuffer(tagDICOM_INTERFACE* iface);

/* ---- Version ------------------------------------------------------------------------------------ */

LXHID_API tDICOM_ERROR_TYPE DICOM_GetVersion(tDICOM_VERSION* version);

#ifdef __cplusplus
}
#endif

#endif /* LXHID_H */
