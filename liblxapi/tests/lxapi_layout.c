/* Compiled as C: the public header is valid C, and its records have the same layout here as in C++. */
#include "lxAPI.h"

#include <stddef.h>

_Static_assert(sizeof(tLX_LISTDATA) == 1724, "tLX_LISTDATA in C");
_Static_assert(offsetof(tLX_DEVID, modelNumber) == 84, "tLX_DEVID model in C");
_Static_assert(offsetof(tLX_RANK_DATA, enabled) == 212, "tLX_RANK_DATA enabled in C");

/* Offsets and sizes as this C compiler lays them out, in the order the layout test lists them. */
const size_t lxapi_c_layout[] = {
    sizeof(tLX_DEVDATETIME),
    sizeof(tLX_DEVID),
    offsetof(tLX_DEVID, byte12),
    offsetof(tLX_DEVID, serialNumber),
    offsetof(tLX_DEVID, version),
    offsetof(tLX_DEVID, value16),
    offsetof(tLX_DEVID, value18),
    offsetof(tLX_DEVID, value19),
    offsetof(tLX_DEVID, modelNumber),
    sizeof(tLX_SDK_VERSION),
    sizeof(tLX_KEYINFO),
    sizeof(tER_LIST),
    offsetof(tER_LIST, count),
    sizeof(tLX_MEASDATA),
    sizeof(tLX_EvxyDATA),
    sizeof(tLX_RANK),
    offsetof(tLX_RANK, name),
    offsetof(tLX_RANK, number),
    sizeof(tLX_RANK_DATA),
    offsetof(tLX_RANK_DATA, name),
    offsetof(tLX_RANK_DATA, xy),
    offsetof(tLX_RANK_DATA, tduv),
    offsetof(tLX_RANK_DATA, pointCount),
    offsetof(tLX_RANK_DATA, enabled),
    sizeof(tLX_TARGET_DATA),
    offsetof(tLX_TARGET_DATA, date),
    offsetof(tLX_TARGET_DATA, name),
    sizeof(tLX_LISTDATA),
    offsetof(tLX_LISTDATA, date),
    offsetof(tLX_LISTDATA, observer),
    offsetof(tLX_LISTDATA, carriedA),
    offsetof(tLX_LISTDATA, carriedB),
    offsetof(tLX_LISTDATA, carriedC),
    sizeof(tLX_SYSTEMSETTING),
    offsetof(tLX_SYSTEMSETTING, lcdViewDirection),
    offsetof(tLX_SYSTEMSETTING, periodicCalibrationNotice),
    sizeof(tLX_MEASSETTING),
    offsetof(tLX_MEASSETTING, exposureTime),
    offsetof(tLX_MEASSETTING, userCustom),
    offsetof(tLX_MEASSETTING, measuringMode),
    offsetof(tLX_MEASSETTING, timer),
    offsetof(tLX_MEASSETTING, userWavelength),
    sizeof(eLX_COLORSPACE),
    sizeof(tAVGRAWDATA),
    sizeof(tFACTORYDATA),
    sizeof(tCALIBDATA)};
const size_t lxapi_c_layout_count = sizeof(lxapi_c_layout) / sizeof(lxapi_c_layout[0]);
