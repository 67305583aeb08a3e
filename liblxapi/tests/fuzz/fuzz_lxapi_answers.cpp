// Fuzzes the readers of instrument answers: the input is cut into 64-byte reports that the simulated
// LX-610K sends, on the command and the data pipe, in answer to one exchange of liblxAPI.
//   byte 0: which exchange (see LxOperations.h); byte 1: how many reports go to the command pipe;
//   the rest: the reports.
#include "LxOperations.h"
#include "LxLibrary.h"
#include "lxhidSimulator.h"

#include <cstdlib>
#include <memory>

namespace {

cITervanSDK& Device()
{
    static std::unique_ptr<cITervanSDK> device = [] {
        auto d = std::make_unique<cITervanSDK>(&LibDICom());
        d->Open();
        return d;
    }();
    return *device;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("MERVIK_LX610K", "simulator", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const auto& ops = lxtest::Operations();
    const lxtest::Operation& op = ops[data[0] % ops.size()];
    const size_t reports = (size - 2) / 64;
    const size_t toCommand = reports ? data[1] % (reports + 1) : 0;
    const uint8_t* body = data + 2;
    LXSim_ScriptAnswer(LXSIM_PIPE_CMD_IN, body, static_cast<int>(toCommand));
    LXSim_ScriptAnswer(LXSIM_PIPE_DATA_IN, body + toCommand * 64, static_cast<int>(reports - toCommand));
    const int result = op.run(Device());
    if (result != 0 && !op.codes.count(result)) std::abort();
    LXSim_ClearFaults();
    return 0;
}
