// The exported C functions of libVR8SDK: argument checks, the call record, then the instrument.
#include "VR8SDK.h"

#include "CVR8BarcodeWriter.h"
#include "CVR8ColourEngine.h"
#include "CVR8Instrument.h"

// Declares the local `instrument` that the function bodies use and may return from the enclosing
// function, so it has to stand as a statement at function level, once per function. Any non-zero
// result of Enter is returned as it is, and because this comes before the argument checks, it
// takes precedence over VR8_ERR_ARGUMENT. The macro brings its own semicolon, which is why its
// uses have none.
#define VR8_ENTER(name)                                                                                      \
    CVR8Instrument& instrument = CVR8Instrument::Instance();                                                 \
    if (const int injected = instrument.Enter(name))                                                         \
        return injected;

extern "C" {

int VR8_RegisterDeviceEventHandler(VR8_DeviceEventHandler handler)
{
    // The handler goes on as given, null included.
    VR8_ENTER("VR8_RegisterDeviceEventHandler")
    return instrument.RegisterHandler(handler);
}

int VR8_GetDeviceList(tVR8_DeviceData* list, unsigned int* count, const unsigned int* capacity)
{
    VR8_ENTER("VR8_GetDeviceList")
    if (!list || !count || !capacity)
        return VR8_ERR_ARGUMENT;
    // The capacity is passed by value and the count by pointer, so the room in the list and the
    // number reported stay separate.
    return instrument.GetDeviceList(list, count, *capacity);
}

int VR8_Connect(const tVR8_DeviceData* device, const char* clientName)
{
    VR8_ENTER("VR8_Connect")
    if (!device)
        return VR8_ERR_ARGUMENT;
    // Only the device is required here; clientName is handed on even when null.
    return instrument.Connect(*device, clientName);
}

int VR8_Disconnect(void)
{
    VR8_ENTER("VR8_Disconnect")
    return instrument.Disconnect();
}

int VR8_GetStatus(tVR8_Status* status)
{
    VR8_ENTER("VR8_GetStatus")
    if (!status)
        return VR8_ERR_ARGUMENT;
    return instrument.GetStatus(*status);
}

int VR8_GetSystemInfo(tVR8_SystemInfo* info)
{
    VR8_ENTER("VR8_GetSystemInfo")
    if (!info)
        return VR8_ERR_ARGUMENT;
    return instrument.GetSystemInfo(*info);
}

int VR8_GetNetworkSetting(tVR8_NetworkSetting* setting)
{
    VR8_ENTER("VR8_GetNetworkSetting")
    if (!setting)
        return VR8_ERR_ARGUMENT;
    return instrument.GetNetworkSetting(*setting);
}

int VR8_SetNetworkSetting(const tVR8_NetworkSetting* setting)
{
    VR8_ENTER("VR8_SetNetworkSetting")
    if (!setting)
        return VR8_ERR_ARGUMENT;
    return instrument.SetNetworkSetting(*setting);
}

int VR8_RegisterJob(unsigned int* jobId, const char name[16], const unsigned int* sheets, const void* reserved)
{
    // Here a non-null reserved pointer is an argument error, whereas the functions that cast
    // theirs to void accept any value. The sheet count is read only once its pointer has passed
    // the check.
    VR8_ENTER("VR8_RegisterJob")
    if (!jobId || !name || !sheets || reserved)
        return VR8_ERR_ARGUMENT;
    return instrument.RegisterJob(jobId, name, *sheets);
}

int VR8_DeleteJob(const unsigned int* jobId)
{
    VR8_ENTER("VR8_DeleteJob")
    if (!jobId)
        return VR8_ERR_ARGUMENT;
    return instrument.DeleteJob(*jobId);
}

int VR8_StartCapture(void)
{
    VR8_ENTER("VR8_StartCapture")
    return instrument.StartCapture();
}

int VR8_GetCaptureResult(VR8_eBarcodeResult* result, tVR8_BarcodeData* payload, unsigned int* size,
                         tVR8_Image* image)
{
    // Each output is optional, but at least one must be asked for: a call with only `size` set
    // passes, one with four null pointers is refused.
    VR8_ENTER("VR8_GetCaptureResult")
    if (!size && !image && !result && !payload)
        return VR8_ERR_ARGUMENT;
    return instrument.GetCaptureResult(result, payload, size, image);
}

int VR8_StartPatchRecognition(const unsigned int* mode, const tVR8_ChartCoordinate* coordinate,
                              const tVR8_PatchColors* colors, const unsigned int* rows, const unsigned int* columns)
{
    // Only the mode is mandatory. Null coordinate, colors, rows or columns are passed on as null,
    // so the instrument can tell a missing value from a zero.
    VR8_ENTER("VR8_StartPatchRecognition")
    if (!mode)
        return VR8_ERR_ARGUMENT;
    // An empty colour list may have a null array; a list with a Count above 0 must bring one.
    if (colors && colors->Count && !colors->pColors)
        return VR8_ERR_ARGUMENT;
    return instrument.StartPatchRecognition(*mode, coordinate, colors, rows, columns);
}

int VR8_GetPremeasurementError(void* reserved1, void* reserved2)
{
    (void)reserved1;
    (void)reserved2;
    // The call is entered with Enter even though both parameters are ignored, so an injected
    // result can replace this answer too.
    VR8_ENTER("VR8_GetPremeasurementError")
    return instrument.GetPremeasurementError();
}

int VR8_GetPatchRecognitionResult2(unsigned int* reliability, void* reserved, tVR8_ChartCoordinate* coordinate)
{
    (void)reserved;
    VR8_ENTER("VR8_GetPatchRecognitionResult2")
    if (!reliability || !coordinate)
        return VR8_ERR_ARGUMENT;
    return instrument.GetPatchRecognitionResult(reliability, coordinate);
}

int VR8_GetMeasurePoint(tVR8_PatchMeasurePoint* points, unsigned int* count)
{
    VR8_ENTER("VR8_GetMeasurePoint")
    if (!points || !count)
        return VR8_ERR_ARGUMENT;
    return instrument.GetMeasurePoint(points, count);
}

int VR8_StartMeasurement2(const unsigned int* areaCode, const unsigned int* one)
{
    // `one` must point to the value 1 and is only checked, not passed on; a pointer to 0 or 2 is
    // refused like a null one.
    VR8_ENTER("VR8_StartMeasurement2")
    if (!areaCode || !one || *one != 1)
        return VR8_ERR_ARGUMENT;
    return instrument.StartMeasurement(*areaCode);
}

int VR8_GetData(tVR8_PatchPosition* position, float* data, unsigned int* count, const tVR8_PatchPosition* request)
{
    // `position` is not among the required pointers and may reach the instrument as null, while
    // the request is dereferenced and so must be there.
    VR8_ENTER("VR8_GetData")
    if (!data || !count || !request)
        return VR8_ERR_ARGUMENT;
    return instrument.GetData(position, data, count, *request);
}

int VR8_StopMeasurement(const bool* nextFeed)
{
    // The flag comes by pointer, so a missing flag is an error and not the same as false.
    VR8_ENTER("VR8_StopMeasurement")
    if (!nextFeed)
        return VR8_ERR_ARGUMENT;
    return instrument.StopMeasurement(*nextFeed);
}

int VR8_ExitMeasurement(const unsigned int* zero, void* reserved)
{
    (void)reserved;
    // The argument must be present and point to 0; any other value is refused before the
    // instrument is told to exit.
    VR8_ENTER("VR8_ExitMeasurement")
    if (!zero || *zero != 0)
        return VR8_ERR_ARGUMENT;
    return instrument.ExitMeasurement();
}

int VR8_ClippingChart(const tVR8_ClipRects* rects)
{
    VR8_ENTER("VR8_ClippingChart")
    if (!rects)
        return VR8_ERR_ARGUMENT;
    return instrument.ClippingChart(*rects);
}

int VR8_GetPatchRecogResult(unsigned int* codeFound, tVR8_BarcodeData* payload, void* reserved,
                            tVR8_ChartCoordinate* coordinate)
{
    (void)reserved;
    VR8_ENTER("VR8_GetPatchRecogResult")
    if (!codeFound || !payload || !coordinate)
        return VR8_ERR_ARGUMENT;
    return instrument.GetPatchRecogResult(codeFound, payload, coordinate);
}

int VR8_GetChartImage(tVR8_Image* image, tVR8_PatchMeasurePoint* points, unsigned int* count)
{
    // Only the image is required; points and count go on as given, so a caller can ask for the
    // image alone.
    VR8_ENTER("VR8_GetChartImage")
    if (!image)
        return VR8_ERR_ARGUMENT;
    return instrument.GetChartImage(*image, points, count);
}

int VR8_SetOption(const unsigned int* option, const unsigned int* value)
{
    VR8_ENTER("VR8_SetOption")
    if (!option || !value)
        return VR8_ERR_ARGUMENT;
    return instrument.SetOption(*option, *value);
}

int VR8_CalculateData(float* out, unsigned int* outCount, const float* in, unsigned int* inCount)
{
    // Both counts are pointers, but they are treated differently: the input count is read here and
    // passed by value, so the caller's variable stays as it was, while outCount itself is handed
    // on for the instrument to use.
    VR8_ENTER("VR8_CalculateData")
    if (!out || !outCount || !in || !inCount)
        return VR8_ERR_ARGUMENT;
    return instrument.CalculateData(out, outCount, in, *inCount);
}

int VR8_RegisterUserIlluminant(const float spd[97])
{
    // An array parameter is just a pointer in C, so the 97 is not enforced: the check catches
    // null, and the caller must supply all 97 values.
    VR8_ENTER("VR8_RegisterUserIlluminant")
    if (!spd)
        return VR8_ERR_ARGUMENT;
    return instrument.RegisterUserIlluminant(spd);
}

int VR8_CreateBarcodeImage(const char* path, const tVR8_BarcodeData* payload, const int* level,
                           const int* pixelsPerModule)
{
    // The image is made by the barcode writer; the instrument takes part only through Enter, whose
    // non-zero result keeps the writer from being called. Level and module size are passed by
    // value, with their ranges left to the writer.
    VR8_ENTER("VR8_CreateBarcodeImage")
    if (!path || !payload || !level || !pixelsPerModule)
        return VR8_ERR_ARGUMENT;
    return CVR8BarcodeWriter::Write(path, *payload, *level, *pixelsPerModule);
}

int JIG_TileMeasurement(float* out, int count)
{
    // Only the buffer is tested here; the count, zero and negative values included, goes on to the
    // instrument.
    VR8_ENTER("JIG_TileMeasurement")
    if (!out)
        return VR8_ERR_ARGUMENT;
    return instrument.TileMeasurement(out, count);
}

int JIG_CalculateDeltaE2000(float* out, const float* lab1, const float* lab2)
{
    // A pure calculation handed to the colour engine, with the three pointers passed on as they
    // are; the instrument is used for Enter alone.
    VR8_ENTER("JIG_CalculateDeltaE2000")
    return CVR8ColourEngine::DeltaE2000(out, lab1, lab2);
}

} // extern "C"
