/*
 * VR8SDKSimulator.h - the hooks of the simulated VR-8 behind libVR8SDK.
 *
 * Tests and the sheet tray drive the simulated instrument through these calls: which instruments are
 * plugged in, what the next connection answers, which sheets lie in the feeder and what the instrument
 * finds on them, which calls fail, which events to raise, and what the instrument's status words say.
 * Nothing here is part of the instrument's own interface (VR8SDK.h).  Every hook may be called from any
 * thread; events are still delivered on the thread that registered the handler.
 */
#ifndef VR8SDKSIMULATOR_H
#define VR8SDKSIMULATOR_H

#include "VR8SDK.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The instrument as a whole ----------------------------------------------------------------------- */

/* Back to the state after loading: one USB instrument "vr8sim0", serial "V8000001", no jobs, nothing fed,
   no failures scripted, calls not recorded, options at their defaults.  A connection is dropped and the
   handler unregistered; undelivered events are discarded. */
VR8SDK_API void VR8Sim_Reset(void);

/* Replaces the instruments that are plugged in.  A connected instrument missing from the new list is
   unplugged (see VR8Sim_Unplug). */
VR8SDK_API void VR8Sim_SetDevices(const tVR8_DeviceData* devices, unsigned int count);
/* The connected instrument goes away: its sheet is dropped, event 103 is raised, and every call that needs
   the connection answers VR8_ERR_CONNECTION_LOST until VR8_Disconnect. */
VR8SDK_API void VR8Sim_Unplug(void);
/* The next connections answer 1901 while due is non-zero. */
VR8SDK_API void VR8Sim_SetCalibrationDue(int due);
/* The instrument's own choice to go on with the next sheet of its feeder after an error during an
   auto-feed run.  Pages lying in the tray go on after an error whatever it is set to. */
VR8SDK_API void VR8Sim_SetContinueAfterError(int on);
/* Overrides one 32-bit word of the status record (byte offset 0..28, multiple of 4, not 24) until
   VR8Sim_ClearStatusWords; returns 0, or -1 for a bad offset. */
VR8SDK_API int VR8Sim_SetStatusWord(unsigned int offset, uint32_t value);
VR8SDK_API void VR8Sim_ClearStatusWords(void);
/* Opens (1) or closes (0) the cover.  Opening it during a sheet raises event 101. */
VR8SDK_API void VR8Sim_SetCoverOpen(int open);
/* Lays a strip of tiles into the instrument for JIG_TileMeasurement: count blocks of 152 values, kept
   until the next call; count 0 takes every strip out.  Returns 0, or -1 for blocks null with a count. */
VR8SDK_API int VR8Sim_SetTileStrip(const float* blocks, unsigned int count);
/* Puts the built-in reference tiles back (the state after loading): the strip the tile dialog asks for
   lies, as a person lays it: a measurement whose records go 7 records past those of the last strip-1
   measurement (the dialog's one buffer, strip 1 first) is strip 2 (tiles 7..13), every other one strip 1
   (tiles 0..6).  After a connection the next one is strip 1. */
VR8SDK_API void VR8Sim_UseBuiltInTiles(void);
/* The built-in block of reference tile 0..13 (WHITE .. BLACK); returns 0, or -1 for another tile. */
VR8SDK_API int VR8Sim_BuiltInTileBlock(unsigned int tile, float block[VR8_BLOCK_VALUES]);
/* The next count status reads answer these instrument states (tVR8_Status.State), one each, in order. */
VR8SDK_API void VR8Sim_ScriptStates(const uint32_t* states, unsigned int count);
/* JIG_TileMeasurement blocks for this long before it answers (0 after loading). */
VR8SDK_API void VR8Sim_SetTileMeasurementTime(unsigned int milliseconds);

/* ---- Sheets ------------------------------------------------------------------------------------------ */

/* A sheet to feed; build it with the calls below, then VR8Sim_FeedSheet. */
typedef struct VR8Sim_Sheet VR8Sim_Sheet;

VR8SDK_API VR8Sim_Sheet* VR8Sim_SheetCreate(void);
VR8SDK_API void VR8Sim_SheetFree(VR8Sim_Sheet* sheet);
/* The print job the sheet belongs to (reported with event 5); 0 for none.  Not checked. */
VR8SDK_API void VR8Sim_SheetSetJob(VR8Sim_Sheet* sheet, unsigned int jobId);
/* What the QR reader answers for this sheet: the result and the payload, as given (default: none read,
   payload zero). */
VR8SDK_API void VR8Sim_SheetSetBarcode(VR8Sim_Sheet* sheet, VR8_eBarcodeResult result,
                                       const tVR8_BarcodeData* payload);
/* The capture image, 8 bits per pixel (copied).  Default: white, the size of the recognised layout, or
   A4, at 300 dpi. */
VR8SDK_API int VR8Sim_SheetSetImage(VR8Sim_Sheet* sheet, const tVR8_Image* image);
/* What the instrument recognises on the sheet, in every mode: the layout and its measuring points (copied;
   points null: the centres of the layout's patches).  Without it the instrument recognises the coordinate
   it is given (Definition, Coordinate, Combine), and fails with pre-measurement error 8 in the modes
   without one. */
VR8SDK_API int VR8Sim_SheetSetLayout(VR8Sim_Sheet* sheet, const tVR8_ChartCoordinate* layout,
                                     const tVR8_PatchMeasurePoint* points, unsigned int count);
/* The reliability of the 1st, 2nd ... recognition of the sheet; the last one repeats (default 0). */
VR8SDK_API void VR8Sim_SheetSetReliability(VR8Sim_Sheet* sheet, const unsigned int* reliability,
                                           unsigned int count);
/* Patch recognition answers 1001 with this error (1..11); 0 for none. */
VR8SDK_API void VR8Sim_SheetSetPremeasurementError(VR8Sim_Sheet* sheet, unsigned int error);
/* The spectral blocks of the patches, count x 152 values in the order of the measuring points as given
   to VR8Sim_SheetSetLayout (or in area-row-column order).  Patches without a block measure as a grey of
   reflectance 0.5. */
VR8SDK_API int VR8Sim_SheetSetBlocks(VR8Sim_Sheet* sheet, const float* blocks, unsigned int count);
/* Patches reported per event 11 (default 1). */
VR8SDK_API void VR8Sim_SheetSetPatchesPerEvent(VR8Sim_Sheet* sheet, unsigned int patches);
/* Puts a copy of the sheet into the feeder.  An idle instrument feeds it at once (events 1 and 3);
   otherwise it waits for the sheets before it. */
VR8SDK_API int VR8Sim_FeedSheet(const VR8Sim_Sheet* sheet);
/* Sheets waiting in the feeder. */
VR8SDK_API unsigned int VR8Sim_FeederCount(void);

/* ---- The sheet tray ---------------------------------------------------------------------------------- */

/* While connected, the instrument feeds every page image dropped into its tray folder (MERVIK_VR8_TRAY,
   or "VR-8 tray" in the application-data location) and measures it through the printing model below.
   Copies the folder's path, terminated, into buffer; returns its length, or -1 when it does not fit. */
VR8SDK_API int VR8Sim_TrayFolder(char* buffer, unsigned int size);
/* The printing model of the tray: the block of a printed colour.  channels 0: the bare paper; 3: an sRGB
   value (0..255) on the proof printer; 4..8: tints (0..100) of C, M, Y, K and channels - 4 extra inks,
   whose solids' L*a*b* (D50, 2 degrees, M1) are in inkLabs, 3 values each (null: middle grey inks).
   Returns 0, or -1 for a bad argument. */
VR8SDK_API int VR8Sim_PrintedBlock(const float* values, unsigned int channels, const float* inkLabs,
                                   float block[VR8_BLOCK_VALUES]);

/* ---- Failures, events and the record of calls -------------------------------------------------------- */

/* The next `times` calls of the named function (e.g. "VR8_StartCapture") answer `result` and do nothing
   else; times < 0: every call.  result 0 clears.  Returns -1 for a name that is not an SDK function. */
VR8SDK_API int VR8Sim_FailCall(const char* function, int result, int times);
VR8SDK_API void VR8Sim_ClearFailures(void);
/* Raises an event as the instrument would (queued like every event).  Error events (0, 101 and up) end
   the sheet in progress first, as the instrument does. */
VR8SDK_API void VR8Sim_RaiseEvent(unsigned int event, unsigned int jobId, unsigned int sheet,
                                  unsigned int count);
/* Events waiting for delivery. */
VR8SDK_API unsigned int VR8Sim_PendingEvents(void);
/* Number of calls of the named SDK function since the last reset; every call is recorded by name. */
VR8SDK_API unsigned int VR8Sim_CallCount(const char* function);
VR8SDK_API unsigned int VR8Sim_CallLogSize(void);
/* Name of the i-th recorded call, or null; valid until the next reset. */
VR8SDK_API const char* VR8Sim_CallLogAt(unsigned int index);
VR8SDK_API void VR8Sim_ClearCallLog(void);

/* ---- Inspection -------------------------------------------------------------------------------------- */

/* The job registered under jobId: its name (16 bytes, copied) and sheets; -1 when there is none. */
VR8SDK_API int VR8Sim_GetJob(unsigned int jobId, char name[16], unsigned int* sheets);
VR8SDK_API unsigned int VR8Sim_JobCount(void);
/* The id the next job starts looking from (ids skip 0 and those registered). */
VR8SDK_API void VR8Sim_SetNextJobId(unsigned int jobId);
/* The client name of the current connection (copied, terminated); -1 when not connected. */
VR8SDK_API int VR8Sim_GetClientName(char* buffer, unsigned int size);
/* The last area code given to VR8_StartMeasurement2. */
VR8SDK_API unsigned int VR8Sim_LastAreaCode(void);
/* The recognition mode of the last VR8_StartPatchRecognition, or -1. */
VR8SDK_API int VR8Sim_LastRecognitionMode(void);
/* Parses the text form of a QR payload ("VR-8:0000NAME:sheets:sheet:patches:areas:r:c:p...:codes:text")
   into a record; returns 0, or -1 when the text is not such a form. */
VR8SDK_API int VR8Sim_ParseBarcodeText(const char* text, tVR8_BarcodeData* payload);

#ifdef __cplusplus
}
#endif

#endif /* VR8SDKSIMULATOR_H */
