// The library's process-wide objects and the one place that fixes their order of construction:
// the registry's list of devices, the global device object, then the HID wrapper LibDICom.
#pragma once

#include "CLibDICom.h"
#include "cITervanSDK.h"

#include <list>
#include <memory>

namespace lxapi {

class CLibrary {
public:
    CLibrary();
    // Closes every registered device first, then the wrapper ends the transport.
    ~CLibrary();

    // Registered devices in order of opening (filled by the registry of the exported interface).
    std::list<std::unique_ptr<cITervanSDK>> devices;
    // The global device object: bound to the wrapper, never opened by the library itself.
    cITervanSDK globalDevice;
    CLibDICom dicom;
};

// Created on first use; the shared library creates it when it is loaded.
CLibrary& Library();

// USB identifiers of the instrument, from the build configuration (0: not configured).
uint16_t ConfiguredVendorId();
uint16_t ConfiguredProductId();

// The file that holds the library (asked of the dynamic loader), and its folder with a final '/'.
const char* GetModuleName();
const char* GetModulePath();

} // namespace lxapi

// The one HID wrapper of the library.
inline CLibDICom& LibDICom()
{
    return lxapi::Library().dicom;
}
