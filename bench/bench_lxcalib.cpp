// liblxcalib: cost of one irradiance computation (run for every LX-610K
// measurement), as a ratio to a baseline in the same run: the 128 x 128
// matrix-vector product that the stray-light step alone must do.
#include "RatioReporter.h"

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

// Fields not set below stay zero, so the benchmark runs on these synthetic values alone, the same
// in every run.
std::unique_ptr<tFACTORYDATA> Factory()
{
    auto f = std::make_unique<tFACTORYDATA>();
    std::memset(f.get(), 0, sizeof(tFACTORYDATA));
    for (int i = 0; i < 128; ++i) {
        f->main.referenceWavelength[i] = 330.0f + 3.6f * i;
        f->main.level[i] = 1.0f;
        // Each row has 1 in column i / 2 and -0.001 in its other 63 columns; rows 6 and 7, for
        // instance, both have their 1 in column 3.
        for (int j = 0; j < 64; ++j) f->main.strayLight[i][j] = (j == i / 2) ? 1.0f : -0.001f;
    }
    f->main.referenceExposure = 10000;
    f->main.deconvolution = {0.5f, 0.0f, 0.05f, 0.0f, 6.0f};
    return f;
}

void Baseline_MatrixVector128(benchmark::State& state)
{
    // Each output comes to 128 * 0.01 = 1.28. The buffers are made before the loop, so their
    // allocation is not timed.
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
    // Counts swing between about 500 and 1500 over two periods, as i * 0.1 runs up to 12.7
    // radians.
    for (int i = 0; i < 128; ++i) raw.count[i] = 1000.0f + 500.0f * std::sin(i * 0.1f);
    float out[421];
    for (auto _ : state) {
        benchmark::DoNotOptimize(CalcIrradiance(&raw, 10000, 1, f.get(), &c, out, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Irradiance);

} // namespace

int main(int argc, char** argv)
{
    // The string must match the name of the registered baseline function.
    return RatioReporter::RunAll(argc, argv, "Baseline_MatrixVector128");
}
