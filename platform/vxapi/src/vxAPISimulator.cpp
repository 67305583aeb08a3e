// The hooks of the simulated handheld.
#include "vxAPISimulator.h"

#include "CVXInstrument.h"
#include "CVXSampleLibrary.h"

extern "C" {

// The hooks take no handle: they act on the same shared instrument that the interface calls reach,
// so a change made here shows in the next call there.
VXAPI_API void VXSim_Reset(void)
{
    CVXInstrument::Instance().Reset();
}

VXAPI_API int VXSim_Plug(unsigned int model, uint32_t serial)
{
    return CVXInstrument::Instance().Plug(model, serial);
}

VXAPI_API void VXSim_Unplug(void)
{
    CVXInstrument::Instance().Unplug();
}

VXAPI_API int VXSim_IsOpen(void)
{
    return CVXInstrument::Instance().IsOpen();
}

VXAPI_API int VXSim_GetProperty(int property, int* value)
{
    return CVXInstrument::Instance().PeekProperty(property, value);
}

VXAPI_API void VXSim_PressButton(void)
{
    CVXInstrument::Instance().PressButton();
}

VXAPI_API void VXSim_ReleaseButton(void)
{
    CVXInstrument::Instance().ReleaseButton();
}

VXAPI_API void VXSim_SetSpotSample(const float* block)
{
    CVXInstrument::Instance().SetSpotSample(block);
}

// With `blocks` null the instrument makes up a demo strip of `count` samples. The strip waits
// until DIDoMeasurement takes it in scan mode.
VXAPI_API int VXSim_ScanStrip(const float* blocks, unsigned int count)
{
    return CVXInstrument::Instance().ScanStrip(blocks, count);
}

VXAPI_API int VXSim_SetUserIlluminant(const float* spd)
{
    return CVXInstrument::Instance().SetUserIlluminant(spd);
}

VXAPI_API int VXSim_FailCall(const char* function, int result, int times)
{
    return CVXInstrument::Instance().FailCall(function, result, times);
}

VXAPI_API void VXSim_FailSample(unsigned int sample)
{
    CVXInstrument::Instance().FailSample(sample);
}

VXAPI_API void VXSim_ClearFailures(void)
{
    CVXInstrument::Instance().ClearFailures();
}

VXAPI_API unsigned int VXSim_CallCount(const char* function)
{
    return CVXInstrument::Instance().CallCount(function);
}

VXAPI_API void VXSim_ClearCallLog(void)
{
    CVXInstrument::Instance().ClearCallLog();
}

VXAPI_API int VXSim_SetControlFile(const char* path)
{
    return CVXInstrument::Instance().SetControlFile(path);
}

// Asks the sample library directly, so it needs no instrument plugged in. The source is fixed to
// 0, so the stamp can differ from that of the same patch measured by an instrument; compare from
// SPECTRAL_BLOCK_REFLECTANCE on. A null block is ignored.
VXAPI_API void VXSim_DemoPatch(unsigned int index, float block[DI_BLOCK_VALUES])
{
    if (block)
        CVXSampleLibrary::DemoPatch(index, 0, block);
}

} // extern "C"
