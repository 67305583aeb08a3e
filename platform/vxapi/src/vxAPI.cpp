// The C interface of the handhelds: every call goes to the simulated instrument.
#include "vxAPI.h"

#include "CVXInstrument.h"

extern "C" {

// The functions of this interface check nothing themselves: the arguments go unchanged to the one
// shared instrument, and its result comes straight back. A null pointer here gives
// DI_ERR_ARGUMENT, and with no instrument attached the handle is set to nullptr.
VXAPI_API int DIEnumDevice(DIHANDLE* handle)
{
    return CVXInstrument::Instance().EnumDevice(handle);
}

VXAPI_API int DICloseDevice(DIHANDLE handle)
{
    return CVXInstrument::Instance().CloseDevice(handle);
}

VXAPI_API int DISetProperty(DIHANDLE handle, int property, const int* value)
{
    return CVXInstrument::Instance().SetProperty(handle, property, value);
}

VXAPI_API int DIGetProperty(DIHANDLE handle, int property, int* value)
{
    return CVXInstrument::Instance().GetProperty(handle, property, value);
}

VXAPI_API int DIGetDevInfo(DIHANDLE handle, DI_DEVINFO* info)
{
    return CVXInstrument::Instance().GetDevInfo(handle, info);
}

VXAPI_API int DIGetButtonStatus(DIHANDLE handle, uint32_t status[2])
{
    return CVXInstrument::Instance().GetButtonStatus(handle, status);
}

VXAPI_API int DIDoMeasurement(DIHANDLE handle)
{
    return CVXInstrument::Instance().DoMeasurement(handle);
}

// Returns a count, not a result code, so a refused handle gives 0 here instead of DI_ERR_HANDLE.
VXAPI_API int DIGetNumSamples(DIHANDLE handle)
{
    return CVXInstrument::Instance().GetNumSamples(handle);
}

// `sample` counts from 0: after a strip of 7 the index 6 is the last, and 7 gives DI_ERR_SAMPLE.
VXAPI_API int DIGetPreRadianceFactor(DIHANDLE handle, unsigned int sample, float block[DI_BLOCK_VALUES])
{
    return CVXInstrument::Instance().GetPreRadianceFactor(handle, sample, block);
}

VXAPI_API int DIGetColor(DIHANDLE handle, unsigned int sample, float xyz[3])
{
    return CVXInstrument::Instance().GetColor(handle, sample, xyz);
}

VXAPI_API int DIGetUserIlluminant(DIHANDLE handle, float spd[DI_ILLUMINANT_VALUES])
{
    return CVXInstrument::Instance().GetUserIlluminant(handle, spd);
}

} // extern "C"
