/* See LxIntegerCalls.h. */
#include "LxIntegerCalls.h"

/* Each function casts its integer to the enumeration the export expects and returns the export's
   code unchanged. No range is checked, so a value such as -1 reaches the library, and the cast has
   to stay in a C source. */
int32_t LxCall_SetRemoteMode(void* handle, int32_t mode)
{
    return LXSetRemoteMode(handle, (eLX_REMOTEMODE)mode);
}

int32_t LxCall_GetProperty(void* handle, int32_t property, int* value)
{
    return LXGetProperty(handle, (ePROPERTIES)property, value);
}

int32_t LxCall_SetProperty(void* handle, int32_t property, int value)
{
    /* The new setting travels by value here, so only property needs the cast. */
    return LXSetProperty(handle, (ePROPERTIES)property, value);
}

int32_t LxCall_SetSystemSetting(void* handle, int32_t type, tLX_SYSTEMSETTING* value)
{
    return LXSetSystemSetting(handle, (eLX_SYSTEMTYPE)type, value);
}

int32_t LxCall_SetMeasSetting(void* handle, int32_t type, tLX_MEASSETTING* value)
{
    return LXSetMeasSetting(handle, (eLX_MEASSETTYPE)type, value);
}

int32_t LxCall_GetMeasSetting(void* handle, int32_t type, tLX_MEASSETTING* value)
{
    return LXGetMeasSetting(handle, (eLX_MEASSETTYPE)type, value);
}

int32_t LxCall_GetPeriodicCalDate(void* handle, int32_t type, tLX_DEVDATETIME* date)
{
    return LXGetPeriodicCalDate(handle, (eLX_PERIODICCAL_TYPE)type, date);
}
