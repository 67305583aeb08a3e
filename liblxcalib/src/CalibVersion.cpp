// Version of liblxcalib.
#include "lxcalib.h"

// Reports version 1.20.0 through the caller's record, or an argument error for null.
extern "C" LXCALIB_API uint32_t GetCalibVerion(tCALIB_VERSION* version)
{
    if (!version) return CALIB_ERR_ARGUMENT;
    version->major = 1;
    version->minor = 20;
    version->third = 0;
    return CALIB_SUCCESS;
}
