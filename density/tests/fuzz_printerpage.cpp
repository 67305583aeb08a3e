// libFuzzer entry of the printer's answer page: any bytes give one of the known response codes.
#include "CMeasureDataPrinterSave.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray page(reinterpret_cast<const char*>(data), int(size));
    const int code = CMeasureDataPrinterSave::EvaluatePage(page);
    if (code < 0 || code > 5)
        std::abort();
    return 0;
}
