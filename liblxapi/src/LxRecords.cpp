// Byte-order helpers, the BCD conversions and the byte-order conversion of the factory records.
#include "LxRecords.h"

#include <cstring>

// Converts between big-endian or BCD data and host values. The read and write helpers work byte by
// byte, so they need neither alignment nor a particular host order. The factory-record conversions
// swap whole fields instead, and only on a little-endian host; running one twice restores the
// record.
uint16_t ReadBE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t ReadBE32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, since a first byte of 128 or more shifted
    // by 24 would overflow a signed int.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           p[3];
}

void WriteBE16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void WriteBE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

int bcdtoi(uint32_t value)
{
    // 0x1234 gives 4 + 30 + 200 + 1000 = 1234. Digits above 9 are not rejected: 0x1A gives 10 + 10
    // = 20.
    return static_cast<int>((value & 15) + ((value >> 4) & 15) * 10 + ((value >> 8) & 15) * 100 +
                            ((value >> 12) & 15) * 1000);
}

uint32_t itobcd(int value)
{
    // Clamping keeps the result within four digits: -5 becomes 0 and 12000 becomes 0x9999.
    if (value < 0) value = 0;
    if (value > 9999) value = 9999;
    return static_cast<uint32_t>(value % 10 | (value / 10 % 10) << 4 | (value / 100 % 10) << 8 |
                                 (value / 1000 % 10) << 12);
}

void convert_bcd_version(tLX_VERSION* record, uint32_t word)
{
    if (!record) return;
    record->major = static_cast<uint32_t>(bcdtoi(word >> 24 & 0xff));
    record->minor = static_cast<uint32_t>(bcdtoi(word >> 16 & 0xff));
    // The last two bytes form one number: 0x01020304 gives major 1, minor 2 and revision 3 * 100 +
    // 4 = 304.
    record->revision = static_cast<uint32_t>(bcdtoi(word >> 8 & 0xff) * 100 + bcdtoi(word & 0xff));
}

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr bool kHostIsBigEndian = true;
#else
constexpr bool kHostIsBigEndian = false;
#endif

// Reverses the bytes of the 32-bit words in [from, to) of the record (nothing on a big-endian host).
void SwapWords(uint8_t* record, size_t from, size_t to)
{
    if (kHostIsBigEndian) return;
    // Bytes 01 02 03 04 become 04 03 02 01; an incomplete word at the end of the range is left
    // alone.
    for (size_t i = from; i + 4 <= to; i += 4) {
        uint8_t t = record[i];
        record[i] = record[i + 3];
        record[i + 3] = t;
        t = record[i + 1];
        record[i + 1] = record[i + 2];
        record[i + 2] = t;
    }
}

} // namespace

bool SwapFacotryData(const tDEVICEID* source, tDEVICEID* destination)
{
    if (!source || !destination) return false;
    uint8_t bytes[kDeviceIdSize];
    // The local copy lets source and destination be the same record. Only the 16-bit field at
    // bytes 16 and 17 needs swapping.
    std::memcpy(bytes, source, sizeof(bytes));
    if (!kHostIsBigEndian) {
        const uint8_t t = bytes[16];
        bytes[16] = bytes[17];
        bytes[17] = t;
    }
    std::memcpy(destination, bytes, sizeof(bytes));
    return true;
}

bool SwapFacotryData(const tMAINFACTORYDATA* source, tMAINFACTORYDATA* destination)
{
    if (!source || !destination) return false;
    if (source != destination) std::memmove(destination, source, sizeof(tMAINFACTORYDATA));
    auto* bytes = reinterpret_cast<uint8_t*>(destination);
    // Bytes 0..3 and 32..43 are copied unchanged; every other field is a 32-bit word.
    SwapWords(bytes, 4, 32);
    SwapWords(bytes, 44, kMainFactorySize);
    return true;
}

bool SwapFacotryData(const tCALIBDATA* source, tCALIBDATA* destination)
{
    if (!source || !destination) return false;
    if (source != destination) std::memmove(destination, source, sizeof(tCALIBDATA));
    SwapWords(reinterpret_cast<uint8_t*>(destination), 0, kCalibSize);
    return true;
}
