// liblxcalib: cost of one irradiance computation (run for every LX-610K
// measurement), as a ratio to a baseline in the same run: the 128 x 128
// matrix-vector product that the stray-light step alone must do.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lxcalib.h"

namespace {

std::unique_ptr<tFACTORYDATA> Factory()
{
    auto f = std::make_unique<tFACTORYDATA>();
    std::memset(f.get(), 0, sizeof(tFACTORYDATA));
    for (int i = 0; i < 128; ++i) {
        f->main.referenceWavelength[i] = 330.0f + 3.6f * i;
        f->main.level[i] = 1.0f;
        for (int j = 0; j < 64; ++j) f->main.strayLight[i][j] = (j == i / 2) ? 1.0f : -0.001f;
    }
    f->main.referenceExposure = 10000;
    f->main.deconvolution = {0.5f, 0.0f, 0.05f, 0.0f, 6.0f};
    return f;
}

void Baseline_MatrixVector128(benchmark::State& state)
{
    std::vector<float> m(128 * 128, 0.01f), v(128, 1.0f), out(128);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MMULT(out.data(), m.data(), 128, 128, v.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Baseline_MatrixVector128);

void Irradiance(benchmark::State& state)
{
    auto f = Factory();
    tCALIBDATA c;
    std::memset(&c, 0, sizeof(c));
    std::memcpy(c.pixelWavelength, f->main.referenceWavelength, sizeof(c.pixelWavelength));
    tAVGRAWDATA raw;
    std::memset(&raw, 0, sizeof(raw));
    for (int i = 0; i < 128; ++i) raw.count[i] = 1000.0f + 500.0f * std::sin(i * 0.1f);
    float out[421];
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalcIrradiance(&raw, 10000, 1, f.get(), &c, out, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Irradiance);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                m_ns[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_ns.find("Baseline_MatrixVector128");
        if (base == m_ns.end() || base->second <= 0.0) return;
        std::printf("\nRatio to Baseline_MatrixVector128 (%.1f ns):\n", base->second);
        for (const auto& [name, ns] : m_ns)
            std::printf("  %-28s %10.1f ns  x %8.2f\n", name.c_str(), ns, ns / base->second);
    }

private:
    std::map<std::string, double> m_ns;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
