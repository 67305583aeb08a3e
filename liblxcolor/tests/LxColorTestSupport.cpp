// What liblxcolor's test programs share (LxColorTestSupport.h).
#include "LxColorTestSupport.h"

#include <cstddef>

// Builds test inputs: constant spectra, table illuminants resampled to 1 nm, and zeroed colour
// records. Emissive returns an empty vector on failure.
std::vector<float> Flat(float v, int n)
{
    return std::vector<float>(static_cast<size_t>(n), v);
}

std::vector<float> Emissive(uint32_t identifier)
{
    const tILLUMINANT* table = nullptr;
    int count = 0;
    if (GetIlluminantTable(&table, &count) != 0) return {};
    for (int r = 0; r < count; ++r) {
        if (table[r].identifier != identifier) continue;
        std::vector<float> s(421);
        for (int i = 0; i < 421; ++i) {
            const int nm = 360 + i;
            const int k = (nm - 300) / 5;
            const float t = ((nm - 300) % 5) / 5.0f;
            // 562 nm gives k = 52 and t = 0.4, so 0.6 of value 52 plus 0.4 of value 53. At 780 nm
            // k is 96, which has no right neighbour.
            s[i] = k >= 96 ? table[r].value[96] : table[r].value[k] * (1 - t) + table[r].value[k + 1] * t;
        }
        return s;
    }
    return {};
}

tCOLOR Request(uint32_t space, uint32_t observer, uint32_t illuminant)
{
    tCOLOR c{};
    c.colorSpace = space;
    c.observer = observer;
    c.illuminant = illuminant;
    return c;
}
