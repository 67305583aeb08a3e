// liblxAPI: cost of a factory-data read through the simulated LX-610K per answer report - the device-ID
// part (56 bytes, 1 report) is the baseline, the main factory data (33872 bytes, 565 reports) must stay
// within 1.3 times of it per report, i.e. O(reports) with nothing growing per report.
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "LxLibrary.h"
#include "cITervanSDK.h"
#include "lxhidSimulator.h"

namespace {

cITervanSDK& Device()
{
    static std::unique_ptr<cITervanSDK> device = [] {
        setenv("MERVIK_LX610K", "simulator", 1);
        LibDICom().Initialize(0, 0, 0);
        LXSim_Reset();
        auto d = std::make_unique<cITervanSDK>(&LibDICom());
        d->Open();
        return d;
    }();
    return *device;
}

// Both cases move 565 answer reports per iteration, so their times compare per report.
constexpr int kReports = 565;

// Reads one kind `reads` times.
void ReadKind(benchmark::State& state, uint32_t kind, int32_t size, int reads)
{
    cITervanSDK& device = Device();
    static auto factory = std::make_unique<tFACTORYDATA>();
    void* record = kind == FACTORY_DEVICEID ? static_cast<void*>(&factory->deviceId) : static_cast<void*>(&factory->main);
    tDEVIOFACTORYDATA request = {FACTORY_READ, kind, size, record};
    for (auto _ : state) {
        for (int i = 0; i < reads; ++i)
            if (device.CtrlFactoryData(&request) != 0) {
                state.SkipWithError("factory-data read failed");
                return;
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kReports);
}

// 565 reads of the device-ID part, one report each.
void Baseline_DeviceId565Reads(benchmark::State& state)
{
    ReadKind(state, FACTORY_DEVICEID, kDeviceIdSize, kReports);
}
BENCHMARK(Baseline_DeviceId565Reads);

// One read of the main factory data, 565 reports.
void MainFactoryDataOneRead(benchmark::State& state)
{
    ReadKind(state, FACTORY_MAIN, kMainFactorySize, 1);
}
BENCHMARK(MainFactoryDataOneRead);

} // namespace

int main(int argc, char** argv)
{
    return RatioReporter::RunAll(argc, argv, "Baseline_DeviceId565Reads");
}
