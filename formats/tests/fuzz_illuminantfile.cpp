// libFuzzer entry of the user-illuminant reader: both formats over any bytes.
#include "IlluminantFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    for (unsigned format = 0; format < 3; ++format) {
        tIlluminantData record;
        IlluminantFile::Parse(record, bytes, format, QStringLiteral("20260101000000"));
    }
    return 0;
}
