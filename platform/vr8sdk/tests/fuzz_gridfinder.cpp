// libFuzzer target for the patch-grid finder: any mask must give grids whose cells point at their
// patches, never a crash or an out-of-range index.  The first byte sets the smallest patch side and,
// with the second, the width; every further byte gives eight pixels.
#include "CVR8GridFinder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int width = 8 + (data[0] | (data[1] << 8)) % 1024;
    const int minSide = 1 + data[0] % 6;
    const size_t pixels = (size - 2) * 8;
    const int height = int(pixels / size_t(width));
    if (height == 0)
        return 0;
    std::vector<uint8_t> ink(size_t(width) * size_t(height));
    for (size_t i = 0; i < ink.size(); ++i)
        ink[i] = (data[2 + i / 8] >> (i % 8)) & 1;
    for (const tVR8FoundGrid& grid : CVR8GridFinder::Find(ink.data(), width, height, minSide)) {
        if (grid.Rows < 1 || grid.Columns < 1 || grid.Cells.size() != size_t(grid.Rows) * size_t(grid.Columns)
            || !(grid.PitchX > grid.PatchWidth) || !(grid.PitchY > grid.PatchHeight))
            std::abort();
        for (int cell : grid.Cells)
            if (cell >= int(grid.Boxes.size()))
                std::abort();
        for (const tVR8FoundGrid::Box& b : grid.Boxes)
            if (b.Left < 0 || b.Top < 0 || b.Right > width || b.Bottom > height)
                std::abort();
    }
    return 0;
}
