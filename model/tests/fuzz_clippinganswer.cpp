// libFuzzer target for the reading of the VR-8's clipping answer: any coordinate record the instrument
// hands back is either refused or has counts that index its arrays and size a small point buffer, which
// the model then fills as it does (the points following the record in the input).
#include "CVR8SDKController.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tVR8_ChartCoordinate answer;
    std::memset(&answer, 0, sizeof answer);
    const size_t record = offsetof(tVR8_ChartCoordinate, Image); // the pointer is not the instrument's to give
    std::memcpy(&answer, data, std::min(size, record));
    if (!CVR8SDKController::IsClippingResultConsistent(answer)) {
        return 0;
    }
    if (answer.AreaCount < 0 || answer.AreaCount > VR8_MAX_AREAS || answer.PatchCount < 0
        || answer.PatchCount > VR8_MAX_AREAS * CVR8SDKController::MAX_AREA_CELLS
        || (answer.Clip == 1 && (answer.ClipAreaCount < 0 || answer.ClipAreaCount > VR8_MAX_AREAS))) {
        std::abort();
    }
    long long sum = 0;
    for (int a = 0; a < answer.AreaCount; ++a) {
        const tVR8_AreaLayout& l = answer.AreaLayout[a];
        if (l.PatchCount > (long long)l.RowCount * l.ColumnCount) {
            std::abort();
        }
        sum += l.PatchCount;
    }
    if (sum != answer.PatchCount) {
        std::abort();
    }
    // The model's point buffer and what the instrument writes into it.
    std::vector<tVR8_PatchMeasurePoint> points(std::size_t(answer.PatchCount));
    const size_t given = size > record ? (size - record) / sizeof(tVR8_PatchMeasurePoint) : 0;
    const size_t written = std::min(given, points.size());
    if (written) {
        std::memcpy(points.data(), data + record, written * sizeof(tVR8_PatchMeasurePoint));
    }
    return 0;
}
