// libFuzzer target: the default-tolerance file reader on arbitrary bytes.
#include "ToleranceDefaults.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(TOLERANCE_FILE_MAX_BYTES))
        return 0; // larger files are refused before reading
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    float tolerances[DIAGNOSE_FORMULA_COUNT][DIAGNOSE_TILE_COUNT];
    ParseDefaultToleranceFile(bytes, tolerances);
    return 0;
}
