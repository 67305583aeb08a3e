// Patch-grid finding of the simulated VR-8 on a 300 dpi A4 page (2480 x 3508 pixels): what automatic
// recognition does with every sheet that comes without a coordinate.  Each case is printed at the end
// as a ratio to Baseline_ScanMask, one pass over the page's pixels counting the printed ones:
//   FindGrids/1    one grid of 30 patches (18 mm patches, 3 mm gaps);
//   FindGrids/3    three grids of 1104 patches together (6 mm patches on 7 mm, 8 mm on 10 mm,
//                  5 mm on 6 mm), as dense as chart pages get;
//   FindGrids/0    a page without patches.
#include "CVR8GridFinder.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

int Px(double mm)
{
    return int(mm * 300.0 / 25.4);
}

struct Grid {
    int Rows, Columns;
    double Side, Pitch, Left, Top; // mm
};

std::vector<uint8_t> Page(const std::vector<Grid>& grids)
{
    std::vector<uint8_t> ink(size_t(kWidth) * kHeight, 0);
    // The QR code's block is paper to the finder; a few words of text are not patches.
    for (int word = 0; word < 40; ++word)
        for (int y = Px(12); y < Px(15); ++y)
            for (int x = Px(60 + 3.5 * word); x < Px(62 + 3.5 * word); ++x)
                ink[size_t(y) * kWidth + size_t(x)] = 1;
    for (const Grid& g : grids)
        for (int r = 0; r < g.Rows; ++r)
            for (int c = 0; c < g.Columns; ++c)
                for (int y = Px(g.Top + r * g.Pitch); y < Px(g.Top + r * g.Pitch + g.Side); ++y)
                    for (int x = Px(g.Left + c * g.Pitch); x < Px(g.Left + c * g.Pitch + g.Side); ++x)
                        ink[size_t(y) * kWidth + size_t(x)] = 1;
    return ink;
}

const std::vector<uint8_t>& PageOf(int grids)
{
    static const std::vector<uint8_t> blank = Page({});
    static const std::vector<uint8_t> one = Page({{5, 6, 18, 21, 15, 60}});
    // 22 x 20 + 14 x 5 + 18 x 33 = 440 + 70 + 594 patches.
    static const std::vector<uint8_t> three = Page({{22, 20, 6, 7, 10, 25}, {14, 5, 8, 10, 155, 25}, {18, 33, 5, 6, 10, 185}});
    return grids == 0 ? blank : (grids == 1 ? one : three);
}

void Baseline_ScanMask(benchmark::State& state)
{
    const std::vector<uint8_t>& ink = PageOf(3);
    for (auto _ : state) {
        size_t printed = 0;
        for (uint8_t v : ink)
            printed += v;
        benchmark::DoNotOptimize(printed);
    }
}

void FindGrids(benchmark::State& state)
{
    const std::vector<uint8_t>& ink = PageOf(int(state.range(0)));
    size_t grids = 0;
    for (auto _ : state) {
        const std::vector<tVR8FoundGrid> found = CVR8GridFinder::Find(ink.data(), kWidth, kHeight, Px(2.5));
        grids = found.size();
        benchmark::DoNotOptimize(grids);
    }
    if (grids != size_t(state.range(0)))
        state.SkipWithError("the page's grids were not found");
}

} // namespace

BENCHMARK(Baseline_ScanMask);
BENCHMARK(FindGrids)->Arg(0)->Arg(1)->Arg(3);

int main(int argc, char** argv)
{
    return RatioReporter::RunAll(argc, argv, "Baseline_ScanMask");
}
