// The exports with enumerated arguments, called as a C caller may call them: with any 32-bit value,
// inside the enumeration or not (lxapi_integer_calls.c; C lets an enumeration hold any value of its
// integer type, C++ does not).
#pragma once

#include "lxAPI.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t LxCall_SetRemoteMode(void* handle, int32_t mode);
int32_t LxCall_GetProperty(void* handle, int32_t property, int* value);
int32_t LxCall_SetProperty(void* handle, int32_t property, int value);
int32_t LxCall_SetSystemSetting(void* handle, int32_t type, tLX_SYSTEMSETTING* value);
int32_t LxCall_SetMeasSetting(void* handle, int32_t type, tLX_MEASSETTING* value);
int32_t LxCall_GetMeasSetting(void* handle, int32_t type, tLX_MEASSETTING* value);
int32_t LxCall_GetPeriodicCalDate(void* handle, int32_t type, tLX_DEVDATETIME* date);

#ifdef __cplusplus
}
#endif
