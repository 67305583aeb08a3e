// liblxcolor: cost of the colour computations that run per patch and per
// light measurement, as ratios to a baseline measured in the same run (a
// 421-value inner product, the least any emissive computation must do).
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "lxcolor.h"

namespace {

// A smooth step from near 0.2 to near 0.8, sampled every 10 nm from 380 to 730 nm. Its midpoint is
// at i = 18, 560 nm, where the value is 0.2 + 0.6 / 2 = 0.5.
std::vector<float> Reflectance()
{
    std::vector<float> r(36);
    for (int i = 0; i < 36; ++i) r[i] = 0.2f + 0.6f / (1.0f + std::exp(-(380.0f + 10.0f * i - 560.0f) / 25.0f));
    return r;
}

// CIE F11 from the library's table, linear to the 1 nm emissive grid.
std::vector<float> Light()
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    GetIlluminantTable(&table, &count);
    std::vector<float> s(421);
    for (int i = 0; i < 421; ++i) {
        // The table has 5 nm steps and starts 60 nm below the first output sample. For i = 3, k =
        // 63 / 5 = 12 and t = 0.6, which gives 0.4 * value[12] + 0.6 * value[13].
        const int k = (60 + i) / 5;
        const float t = ((60 + i) % 5) / 5.0f;
        // Only i = 420 reaches k = 96, the last entry used; taking it directly avoids reading
        // value[97].
        s[i] = k >= 96 ? table[12].value[96] : table[12].value[k] * (1 - t) + table[12].value[k + 1] * t;
    }
    return s;
}

// Both operands are built before the loop, so only the inner product is timed and not the
// interpolation in Light().
void Baseline_InnerProduct421(benchmark::State& state)
{
    const auto s = Light();
    const auto w = Light();
    for (auto _ : state) {
        float v = InnerProduct(s.data(), w.data(), 421);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(Baseline_InnerProduct421);

void Reflective_Lab_D50_2(benchmark::State& state)
{
    const auto r = Reflectance();
    tCOLOR c{};
    c.colorSpace = COLORSPACE_LAB;
    c.illuminant = ILLUMINANT_D50;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SpectrumToColor(r.data(), 36, &c));
        benchmark::DoNotOptimize(c.values[0]);
    }
}
BENCHMARK(Reflective_Lab_D50_2);

// Uses the same 36-value curve as the Lab case, so the two reflective timings differ by the
// computation and not by the input.
void Density_StatusT(benchmark::State& state)
{
    const auto r = Reflectance();
    tDENSITY d{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(SpectrumToDensity(r.data(), 36, &d, DENSITY_STATUS_T));
        benchmark::DoNotOptimize(d.red);
    }
}
BENCHMARK(Density_StatusT);

// Takes the same 421-value spectrum as the baseline, so the ratio compares work on equal input.
void Emissive_TcpDuv_JIS(benchmark::State& state)
{
    const auto s = Light();
    tCOLOR c{};
    c.colorSpace = COLORSPACE_TCP_JIS;
    c.illuminant = ILLUMINANT_EMISSIVE;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SpectrumToColor(s.data(), 421, &c));
        benchmark::DoNotOptimize(c.values[1]);
    }
}
BENCHMARK(Emissive_TcpDuv_JIS);

void Emissive_ColourRendering(benchmark::State& state)
{
    const auto s = Light();
    tCOLOR c{};
    c.colorSpace = COLORSPACE_RENDERING;
    c.illuminant = ILLUMINANT_EMISSIVE;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SpectrumToColor(s.data(), 421, &c));
        benchmark::DoNotOptimize(c.values[0]);
    }
}
BENCHMARK(Emissive_ColourRendering);

} // namespace

int main(int argc, char** argv)
{
    return RatioReporter::RunAll(argc, argv, "Baseline_InnerProduct421");
}
