#include "RecordHelpers.h"

namespace {
constexpr unsigned kDefaultCisImageDpi = 150;
}

unsigned GetCisImageDpi(unsigned dpi)
{
    return dpi == 0 ? kDefaultCisImageDpi : dpi;
}

bool IsPatchMeasured(const float* block)
{
    if (!block) {
        return false;
    }
    for (int i = 0; i < 152; ++i) {
        if (!(block[i] == 0.0f)) {
            return true;
        }
    }
    return false;
}
