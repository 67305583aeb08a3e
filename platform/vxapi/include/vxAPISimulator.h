/*
 * vxAPISimulator.h - the hooks of the simulated handheld behind libvxAPI.
 *
 * Tests and the demo mode drive the simulated instrument through these calls: which instrument is
 * attached, what the user does with its button, which strip is scanned and what lies under the aperture,
 * the user illuminant it stores, and which calls fail.  Nothing here is part of the instrument's own
 * interface (vxAPI.h).  Every hook may be called from any thread.
 */
#ifndef VXAPISIMULATOR_H
#define VXAPISIMULATOR_H

#include "vxAPI.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The instrument as a whole ----------------------------------------------------------------------- */

/* Back to an empty desk: no instrument attached, no control file, no failures scripted, calls not
   recorded.  Open handles become unknown.  The demo mode (MERVIK_HANDHELD) is not applied again. */
VXAPI_API void VXSim_Reset(void);
/* Attaches an instrument that reports that model number (DI_MODEL_VR6, DI_MODEL_VR3, DI_MODEL_VR3WL, or
   any other non-zero number, as a model the caller does not know would) and serial number, with its
   properties at their defaults and no user illuminant stored.  An instrument attached before is taken
   away first (see VXSim_Unplug).  Returns 0, or -1 for model number 0. */
VXAPI_API int VXSim_Plug(unsigned int model, uint32_t serial);
/* The attached instrument goes away: the open handle stays known, but every call with it except
   DICloseDevice answers DI_ERR_NO_DEVICE. */
VXAPI_API void VXSim_Unplug(void);
/* 1 while an instrument is attached and open through DIEnumDevice, else 0. */
VXAPI_API int VXSim_IsOpen(void);
/* The current value of a property of the attached instrument (also without a handle); -1 when no
   instrument is attached or the property is unknown. */
VXAPI_API int VXSim_GetProperty(int property, int* value);

/* ---- What the user does ------------------------------------------------------------------------------ */

/* The button is held down / let go. */
VXAPI_API void VXSim_PressButton(void);
VXAPI_API void VXSim_ReleaseButton(void);
/* The patch under the aperture for the next spot readings: a 152-value block (copied).  Null goes back to
   the built-in demo patches, one after the other. */
VXAPI_API void VXSim_SetSpotSample(const float* block);
/* A strip has been scanned: count blocks of 152 values (copied), the paper before the first patch first
   and the paper after the last patch last.  Null blocks: count samples of paper and demo patches.  The
   strip waits for DIDoMeasurement (button status word 0).  Returns 0, or -1 when nothing is attached. */
VXAPI_API int VXSim_ScanStrip(const float* blocks, unsigned int count);
/* The user illuminant stored in the instrument: 97 values, 300..780 nm in 5 nm steps (copied); null
   removes it.  Returns 0, or -1 when nothing is attached. */
VXAPI_API int VXSim_SetUserIlluminant(const float* spd);

/* ---- Failures and the record of calls ---------------------------------------------------------------- */

/* The next `times` calls of the named function (e.g. "DIDoMeasurement") answer `result` and do nothing
   else; times < 0: every call.  For DIGetNumSamples the result is the count returned.  result 0 clears.
   Returns -1 for a name that is not a function of vxAPI.h. */
VXAPI_API int VXSim_FailCall(const char* function, int result, int times);
/* DIGetPreRadianceFactor and DIGetColor of that sample number answer DI_ERR_SAMPLE until the failures
   are cleared. */
VXAPI_API void VXSim_FailSample(unsigned int sample);
VXAPI_API void VXSim_ClearFailures(void);
/* Number of calls of the named function since the last reset or VXSim_ClearCallLog; every call counts,
   also one that fails. */
VXAPI_API unsigned int VXSim_CallCount(const char* function);
VXAPI_API void VXSim_ClearCallLog(void);

/* ---- Demo mode --------------------------------------------------------------------------------------- */

/* Reads commands from the text file at path: every line appended to it after this call is one command
   (see platform/vxapi/README.md), taken at the next call of the instrument.  Null stops reading.
   Returns 0, or -1 when the path is empty. */
VXAPI_API int VXSim_SetControlFile(const char* path);
/* The block of built-in demo patch number index (the sequence repeats): 0 is the paper. */
VXAPI_API void VXSim_DemoPatch(unsigned int index, float block[DI_BLOCK_VALUES]);

#ifdef __cplusplus
}
#endif

#endif /* VXAPISIMULATOR_H */
