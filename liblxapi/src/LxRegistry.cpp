// cTervanFactory: opening, registering, finding and closing devices.
#include "LxRegistry.h"

#include "LxLibrary.h"

#include <new>

// Manages the life of device objects, from opening through lookup to closing. The factory keeps
// its state in the library's device list, which owns the registered objects, so a handle is valid
// only until CloseHandle erases its entry.
cTervanFactory& cTervanFactory::GetInstance()
{
    static cTervanFactory factory;
    return factory;
}

int32_t cTervanFactory::ProductHandle(void** handle)
{
    std::unique_ptr<cITervanSDK> device(new (std::nothrow) cITervanSDK(&LibDICom()));
    if (!device) {
        *handle = nullptr;
        return 13;
    }
    // An unopened device is destroyed on return and *handle stays untouched, so callers must go by
    // the result.
    if (!device->Open()) return 13;
    try {
        lxapi::Library().devices.push_back(std::move(device));
    } catch (const std::bad_alloc&) {
        // A failed push_back leaves ownership here, so the opened device still has to be closed.
        if (device) device->Close();
        *handle = nullptr;
        return 13;
    }
    *handle = lxapi::Library().devices.back().get();
    return 0;
}

void cTervanFactory::CloseHandle(void* handle)
{
    auto& devices = lxapi::Library().devices;
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        if (it->get() == handle) {
            (*it)->Close();
            devices.erase(it);
            return;
        }
    }
}

int cTervanFactory::Count() const
{
    return static_cast<int>(lxapi::Library().devices.size());
}

cITervanSDK* cTervanFactory::GetHandle(int i) const
{
    const auto& devices = lxapi::Library().devices;
    if (i < 0) i = 0;
    // Positions shift on removal: after the first device closes, index 0 yields the former second.
    for (const auto& device : devices)
        if (i-- == 0) return device.get();
    return nullptr;
}

cITervanSDK* cTervanFactory::Find(void* handle) const
{
    if (!handle) return nullptr;
    for (const auto& device : lxapi::Library().devices)
        if (device.get() == handle) return device.get();
    return nullptr;
}
