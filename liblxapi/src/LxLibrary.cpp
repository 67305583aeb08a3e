// Construction and tear-down of the library's process-wide objects, in one fixed order.
#include "LxLibrary.h"

#ifndef MERVIK_LX610K_VENDOR_ID
#define MERVIK_LX610K_VENDOR_ID 0
#endif
#ifndef MERVIK_LX610K_PRODUCT_ID
#define MERVIK_LX610K_PRODUCT_ID 0
#endif

namespace lxapi {

uint16_t ConfiguredVendorId()
{
    return static_cast<uint16_t>(MERVIK_LX610K_VENDOR_ID);
}

uint16_t ConfiguredProductId()
{
    return static_cast<uint16_t>(MERVIK_LX610K_PRODUCT_ID);
}

// Members are constructed in declaration order: the device list, the global device object (which
// only stores the wrapper's address), then the wrapper, which initialises liblxhid.
CLibrary::CLibrary()
    : globalDevice(&dicom), dicom(ConfiguredProductId(), ConfiguredVendorId(), 0)
{
}

CLibrary::~CLibrary()
{
    for (auto& device : devices)
        if (device) device->Close();
    devices.clear();
}

CLibrary& Library()
{
    static CLibrary library;
    return library;
}

} // namespace lxapi
