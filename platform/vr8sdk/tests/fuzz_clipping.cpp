// libFuzzer target for the instrument's reading of a clipping record: any record over any page mask and
// any given layout gives boxes on the page and at most one area per quadrilateral, never a crash or an
// index out of range.  The input: two bytes of page width, the record's count and the layout's area
// count (one signed byte each), the count's quadrilaterals (32 bytes each), the layout's areas (rows,
// columns, patches and the six lengths, 36 bytes each), then the ink mask, eight pixels a byte.
#include "CVR8Clipping.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Copies up to `size` bytes from the input into `to`, zero beyond its end.
void Take(void* to, size_t size, const uint8_t*& data, size_t& left)
{
    const size_t n = std::min(size, left);
    std::memset(to, 0, size);
    std::memcpy(to, data, n);
    data += n;
    left -= n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int width = 8 + (data[0] | (data[1] << 8)) % 1024;
    tVR8_ClipRects rects{};
    rects.Count = int8_t(data[2]);
    tVR8_ChartCoordinate layout{};
    layout.AreaCount = int8_t(data[3]);
    const uint8_t* at = data + 4;
    size_t left = size - 4;
    for (int i = 0; i < std::clamp(rects.Count, 0, int(VR8_MAX_AREAS)); ++i)
        Take(&rects.Rects[i], sizeof rects.Rects[i], at, left);
    for (int a = 0; a < std::clamp(layout.AreaCount, 0, int(VR8_MAX_AREAS)); ++a) {
        Take(&layout.AreaLayout[a], sizeof layout.AreaLayout[a], at, left);
        Take(&layout.AreaCoordinate[a], sizeof layout.AreaCoordinate[a], at, left);
    }
    const int height = std::max(1, int(left * 8 / size_t(width)));
    std::vector<uint8_t> ink(size_t(width) * size_t(height), 0);
    for (size_t i = 0; i < ink.size() && i / 8 < left; ++i)
        ink[i] = (at[i / 8] >> (i % 8)) & 1;

    std::vector<CVR8Clipping::Box> boxes;
    if (CVR8Clipping::Boxes(rects, width, height, boxes) != VR8_OK) {
        if (!boxes.empty())
            std::abort();
        return 0;
    }
    if (boxes.size() != size_t(rects.Count))
        std::abort();
    for (const CVR8Clipping::Box& b : boxes)
        if (b.Left < 0 || b.Top < 0 || b.Right > width || b.Bottom > height || b.Right <= b.Left || b.Bottom <= b.Top)
            std::abort();
    for (int pass = 0; pass < 2; ++pass) {
        tVR8_ChartCoordinate found{};
        if (pass == 0)
            CVR8Clipping::FindGrids(ink.data(), width, height, boxes, found);
        else
            CVR8Clipping::FindAreas(layout, boxes, found);
        if (found.AreaCount < 0 || found.AreaCount > rects.Count || found.PatchCount < 0)
            std::abort();
        long long sum = 0;
        for (int a = 0; a < found.AreaCount; ++a) {
            const tVR8_AreaLayout& l = found.AreaLayout[a];
            if (l.RowCount < 1 || l.ColumnCount < 1 || l.PatchCount < 1
                || l.PatchCount > (long long)l.RowCount * l.ColumnCount)
                std::abort();
            sum += l.PatchCount;
        }
        if (std::min<long long>(sum, 2147483647LL) != found.PatchCount)
            std::abort();
    }
    return 0;
}
