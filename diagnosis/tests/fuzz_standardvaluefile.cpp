// libFuzzer target: the standard-value file reader on arbitrary bytes.
#include "StandardValueFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > size_t(STANDARD_VALUE_FILE_MAX_BYTES))
        return 0; // the dialog refuses larger files before reading
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    tInstrumentStandardData records[DIAGNOSE_TILE_COUNT];
    tInstrumentStandardInfo info;
    int line = 0;
    ParseStandardValueFile(bytes, records, info, &line);
    return 0;
}
