#include "RecordHelpers.h"

namespace {
constexpr unsigned kDefaultCisImageDpi = 150;
}

unsigned GetCisImageDpi(unsigned dpi)
{
    return dpi == 0 ? kDefaultCisImageDpi : dpi;
}
