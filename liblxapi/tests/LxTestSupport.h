// Shared by liblxAPI's tests: a device object opened on a freshly reset simulated LX-610K, and the
// simulator's report log as a list.
#pragma once

#include "LxLibrary.h"
#include "LxRegistry.h"
#include "cITervanSDK.h"
#include "lxhidSimulator.h"

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

namespace lxtest {

// Resets the simulator, starts the wrapper on it and opens the first instrument.
inline std::unique_ptr<cITervanSDK> OpenSimulated()
{
    qputenv("MERVIK_LX610K", "simulator");
    LibDICom().Initialize(0, 0, 0);
    LXSim_Reset();
    auto device = std::make_unique<cITervanSDK>(&LibDICom());
    device->Open();
    return device;
}

// Closes every device the exported interface registered and resets the simulator behind the wrapper.
inline void ResetInterface()
{
    qputenv("MERVIK_LX610K", "simulator");
    for (cITervanSDK* d = cTervanFactory::GetInstance().GetHandle(0); d; d = cTervanFactory::GetInstance().GetHandle(0))
        LXCloseDevice(d);
    LibDICom().Initialize(0, 0, 0);
    LXSim_Reset();
}

// Opens the first simulated instrument through the interface and switches it to remote mode.
inline void* OpenRemote()
{
    void* handle = nullptr;
    if (LXOpenDevice(&handle) != 0) return nullptr;
    if (LXSetRemoteMode(handle, LX_REMOTE_ON) != 0) return nullptr;
    return handle;
}

// The requests the host sent since the log was cleared: command code and parameter byte 0 of the
// first report of each.
inline std::vector<std::pair<int, int>> Requests()
{
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < LXSim_LogCount(); ++i) {
        tLXSIM_LOGENTRY e;
        if (LXSim_LogEntry(i, &e) == 0 && e.pipe == LXSIM_PIPE_CMD_OUT && (e.report[1] == 1 || e.report[1] == 4))
            out.emplace_back(e.report[0], e.report[4]);
    }
    return out;
}

inline std::vector<int> Errors(void* handle)
{
    tER_LIST list;
    LXGetPrevError(handle, &list);
    return std::vector<int>(list.code, list.code + list.count);
}

inline std::vector<tLXSIM_LOGENTRY> Log(int pipe)
{
    std::vector<tLXSIM_LOGENTRY> out;
    for (int i = 0; i < LXSim_LogCount(); ++i) {
        tLXSIM_LOGENTRY e;
        if (LXSim_LogEntry(i, &e) == 0 && e.pipe == pipe) out.push_back(e);
    }
    return out;
}

inline std::vector<int> Errors(const cITervanSDK& device)
{
    tER_LIST list;
    device.GetPrevError(&list);
    return std::vector<int>(list.code, list.code + list.count);
}

inline int Sent()
{
    return static_cast<int>(Log(LXSIM_PIPE_CMD_OUT).size());
}

inline std::vector<int> Types(const std::vector<tLXSIM_LOGENTRY>& entries)
{
    std::vector<int> types;
    for (const auto& e : entries) types.push_back(e.report[1]);
    return types;
}

inline std::vector<int> Orders(const std::vector<tLXSIM_LOGENTRY>& entries)
{
    std::vector<int> orders;
    for (const auto& e : entries) orders.push_back(e.report[2] << 8 | e.report[3]);
    return orders;
}

} // namespace lxtest
