// liblxAPI: cost of reading the measurements stored in the instrument, per record - 10 stored records
// read 10 times is the baseline, 100 records read once must stay within 1.3 times of it per record,
// i.e. reading n records is O(n) (no walk from the head of the copy per record).  Each read rebuilds the
// library's copy from the simulated LX-610K and hands every record over.
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "LxLibrary.h"
#include "cITervanSDK.h"
#include "lxhidSimulator.h"

namespace {

// Two instruments in remote mode: the first holds 10 records, the second 100.
cITervanSDK& Device(int which)
{
    static std::unique_ptr<cITervanSDK> devices[2];
    static const bool ready = [] {
        setenv("MERVIK_LX610K", "simulator", 1);
        LibDICom().Initialize(0, 0, 0);
        LXSim_Reset();
        LXSim_Plug("61000002");
        const int counts[2] = {10, 100};
        for (int i = 0; i < 2; ++i) {
            tLXSIM_RECORD r;
            LXSim_GetRecord(i, 1, &r);
            LXSim_ClearRecords(i);
            for (int k = 0; k < counts[i]; ++k) LXSim_AddRecord(i, &r);
            devices[i] = std::make_unique<cITervanSDK>(&LibDICom());
            devices[i]->Open();
            uint32_t on = 1;
            devices[i]->CtrlRemoteMode(false, &on);
        }
        return true;
    }();
    (void)ready;
    return *devices[which];
}

constexpr int kRecordsPerIteration = 100;

void ReadStored(benchmark::State& state, int which, int count, int reads)
{
    cITervanSDK& device = Device(which);
    std::vector<tLX_LISTDATA> records(static_cast<size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < reads; ++i) {
            if (device.readDeviceMeasData() != 0 ||
                device.GetDeviceStoredData(records.data(), LX_CS_SPECTRUM, count) != 0) {
                state.SkipWithError("reading the stored records failed");
                return;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecordsPerIteration);
}

void Baseline_TenRecordsTenTimes(benchmark::State& state)
{
    ReadStored(state, 0, 10, 10);
}
BENCHMARK(Baseline_TenRecordsTenTimes);

void HundredRecordsOnce(benchmark::State& state)
{
    ReadStored(state, 1, 100, 1);
}
BENCHMARK(HundredRecordsOnce);

} // namespace

int main(int argc, char** argv)
{
    return RatioReporter::RunAll(argc, argv, "Baseline_TenRecordsTenTimes");
}
