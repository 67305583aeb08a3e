// Helpers of the exported functions: the interface codes, the guard that keeps exceptions inside the
// library, and the lookup of a handle in the registry.
#pragma once

#include "LxRegistry.h"
#include "lxAPI.h"

namespace lxexport {

inline constexpr int32_t kNullHandle = 10;
inline constexpr int32_t kNullValue = 14;
// No exception leaves the interface: memory exhausted inside an operation answers this.
inline constexpr int32_t kInternalFailure = 15;

template <typename F>
inline int32_t Guarded(F call)
{
    try {
        return call();
    } catch (...) {
        return kInternalFailure;
    }
}

// Runs op on the registered device of handle, after ClearStatus when clear; 10 for a null or
// unknown handle, which is never dereferenced.
template <typename Op>
inline int32_t WithDevice(void* handle, bool clear, Op op)
{
    return Guarded([&] {
        cITervanSDK* device = cTervanFactory::GetInstance().Find(handle);
        if (!device) return kNullHandle;
        if (clear) device->ClearStatus();
        return static_cast<int32_t>(op(*device));
    });
}

} // namespace lxexport

using lxexport::Guarded;
using lxexport::kInternalFailure;
using lxexport::kNullHandle;
using lxexport::kNullValue;
using lxexport::WithDevice;
