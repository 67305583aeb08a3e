// The return-code table of the command engine.
#include "LxCommands.h"

namespace {

struct RetPair {
    uint8_t device;
    int32_t translated;
};

// Searched in this order; 1 and 17 are success.
constexpr RetPair kRetTable[] = {{1, 0}, {2, 2901}, {3, 2902}, {4, 2903}, {6, 2904}, {15, 2905}, {17, 0}};

} // namespace

bool LookupRetCode(uint8_t code, int32_t* translated)
{
    for (const RetPair& pair : kRetTable)
        if (pair.device == code) {
            *translated = pair.translated;
            return true;
        }
    *translated = kRetNotInTable;
    return false;
}

int32_t changeER_CODE(enumRETCODE code)
{
    int32_t translated;
    LookupRetCode(static_cast<uint8_t>(code), &translated);
    return translated;
}
