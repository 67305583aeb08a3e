// Wire images of the stored records and their conversions; the date and name checks.
#include "LxRecordPackets.h"

#include "LxRecords.h"

#include <cstring>

namespace {

// Translates stored measurements, targets, user calibrations and ranks between big-endian packets
// with fixed byte offsets and the interface records. Each packet writer clears the whole packet
// first, so unassigned bytes go out as zero, then puts the fields at the offsets its reading
// counterpart uses. The conversions do not validate values; checkDate and checkChar do that
// separately and return 0 or an error code. Packet buffers must have the full size of their kind.
float ReadBEFloat(const uint8_t* p)
{
    const uint32_t bits = ReadBE32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void WriteBEFloat(uint8_t* p, float f)
{
    uint32_t bits;
    // Copies the bit pattern instead of converting the value: an IEEE 1.0f goes out as the bytes
    // 3F 80 00 00.
    std::memcpy(&bits, &f, 4);
    WriteBE32(p, bits);
}

// The 7-byte date of the packets: 16-bit year, month, day, hour, minute, second.
void GetSlimDate(const uint8_t* p, tLX_DEVDATETIME* d)
{
    d->year = ReadBE16(p);
    d->month = p[2];
    d->day = p[3];
    d->hour = p[4];
    d->minute = p[5];
    d->second = p[6];
}

void PutSlimDate(uint8_t* p, const tLX_DEVDATETIME& d)
{
    WriteBE16(p, d.year & 0xFFFFu);
    p[2] = static_cast<uint8_t>(d.month);
    p[3] = static_cast<uint8_t>(d.day);
    p[4] = static_cast<uint8_t>(d.hour);
    p[5] = static_cast<uint8_t>(d.minute);
    p[6] = static_cast<uint8_t>(d.second);
}

} // namespace

void convertToListData(const uint8_t* w, tLX_LISTDATA* r)
{
    // The space between offsets 4 and 1688 holds 421 floats of 4 bytes; a larger
    // LX_SPECTRUM_VALUES would run into the date.
    for (int i = 0; i < LX_SPECTRUM_VALUES; ++i) r->value[i] = ReadBEFloat(&w[4 + 4 * i]);
    GetSlimDate(&w[1688], &r->date);
    r->observer = w[1696];
    r->carriedC = w[1697];
    r->carriedA = ReadBE16(&w[1698]);
    r->carriedB = ReadBE16(&w[1700]);
}

void convertToMeasPacket(const tLX_LISTDATA& r, uint8_t subCommand, int number, uint8_t* w)
{
    std::memset(w, 0, kMeasPacketSize);
    w[0] = subCommand;
    WriteBE16(&w[2], static_cast<uint32_t>(number));
    for (int i = 0; i < LX_SPECTRUM_VALUES; ++i) WriteBEFloat(&w[4 + 4 * i], r.value[i]);
    PutSlimDate(&w[1688], r.date);
    w[1696] = static_cast<uint8_t>(r.observer);
    w[1697] = static_cast<uint8_t>(r.carriedC);
    WriteBE16(&w[1698], r.carriedA & 0xFFFFu);
    WriteBE16(&w[1700], r.carriedB & 0xFFFFu);
}

void convertToTargetData(const uint8_t* w, tLX_TARGET_DATA* r)
{
    GetSlimDate(&w[4], &r->date);
    std::memset(r->name, 0, sizeof(r->name));
    std::memcpy(r->name, &w[12], kRecordNameMax);
    for (int i = 0; i < LX_SPECTRUM_VALUES; ++i) r->value[i] = ReadBEFloat(&w[24 + 4 * i]);
}

void convertToTargetPacket(const tLX_TARGET_DATA& r, uint8_t subCommand, int number, uint8_t* w)
{
    std::memset(w, 0, kTargetPacketSize);
    w[0] = subCommand;
    WriteBE16(&w[2], static_cast<uint32_t>(number));
    PutSlimDate(&w[4], r.date);
    // Copying stops at the terminator or after 12 characters. A full 12-character name therefore
    // has no terminator in the packet, and convertToTargetData has to clear the name field before
    // it copies.
    std::memcpy(&w[12], r.name, ::strnlen(r.name, kRecordNameMax));
    for (int i = 0; i < LX_SPECTRUM_VALUES; ++i) WriteBEFloat(&w[24 + 4 * i], r.value[i]);
}

void convertToRankData(const uint8_t* w, tLX_RANK_DATA* r)
{
    std::memset(r, 0, sizeof(*r));
    r->pointKind = w[2];
    r->pointCount = w[3];
    std::memcpy(r->name, &w[4], 40);
    r->enabled = w[44];
    for (int i = 0; i < 10; ++i) {
        // The ten xy pairs fill bytes 48..127 and the ten tduv pairs 128..207: for i = 9 the last
        // float starts at 132 + 72 = 204 and ends the 208-byte packet. All ten are converted
        // whatever pointCount says.
        r->xy[i][0] = ReadBEFloat(&w[48 + 8 * i]);
        r->xy[i][1] = ReadBEFloat(&w[52 + 8 * i]);
        r->tduv[i][0] = ReadBEFloat(&w[128 + 8 * i]);
        r->tduv[i][1] = ReadBEFloat(&w[132 + 8 * i]);
    }
}

void convertToRankPacket(const tLX_RANK_DATA& r, uint8_t subCommand, int slot, uint8_t* w)
{
    std::memset(w, 0, kRankPacketSize);
    w[0] = subCommand;
    w[1] = static_cast<uint8_t>(slot);
    w[2] = static_cast<uint8_t>(r.pointKind);
    w[3] = static_cast<uint8_t>(r.pointCount);
    std::memcpy(&w[4], r.name, ::strnlen(r.name, 40));
    w[44] = static_cast<uint8_t>(r.enabled);
    for (int i = 0; i < 10; ++i) {
        WriteBEFloat(&w[48 + 8 * i], r.xy[i][0]);
        WriteBEFloat(&w[52 + 8 * i], r.xy[i][1]);
        WriteBEFloat(&w[128 + 8 * i], r.tduv[i][0]);
        WriteBEFloat(&w[132 + 8 * i], r.tduv[i][1]);
    }
}

int32_t checkDate(const tLX_DEVDATETIME* d)
{
    if (!d) return 6101;
    if (d->year < 2011 || d->year > 2100) return 6102;
    // Must come before the day check, because the month indexes the table of days.
    if (d->month < 1 || d->month > 12) return 6103;
    static const uint32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t last = days[d->month - 1];
    // Gregorian leap rule: February 2024 gets 29 days, while 2100, divisible by 100 but not by
    // 400, keeps 28.
    if (d->month == 2 && d->year % 4 == 0 && (d->year % 100 != 0 || d->year % 400 == 0)) last = 29;
    if (d->day < 1 || d->day > last) return 6104;
    if (d->hour > 23) return 6105;
    if (d->minute > 59) return 6106;
    if (d->second > 59) return 6107;
    return 0;
}

int32_t checkChar(const char* name, int maxLength)
{
    if (!name) return 6502;
    int length = 0;
    while (length <= maxLength && name[length] != '\0') ++length;
    if (length > maxLength) return 6501;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // Bytes of 128 and above, such as those of UTF-8 multi-byte characters, exceed 125 and
        // give 6502. An empty name skips the loop and passes.
        if (c < 32 || c > 125) return 6502;
    }
    return 0;
}

void PutDateBlock(uint8_t* p, const tLX_DEVDATETIME& d)
{
    // Only bytes 4..10 are written; the caller fills or clears the rest of the block itself.
    WriteBE16(&p[4], d.year);
    p[6] = static_cast<uint8_t>(d.month);
    p[7] = static_cast<uint8_t>(d.day);
    p[8] = static_cast<uint8_t>(d.hour);
    p[9] = static_cast<uint8_t>(d.minute);
    p[10] = static_cast<uint8_t>(d.second);
}

void GetDateBlock(const uint8_t* p, tLX_DEVDATETIME* d)
{
    d->year = ReadBE16(&p[4]);
    d->month = p[6];
    d->day = p[7];
    d->hour = p[8];
    d->minute = p[9];
    d->second = p[10];
}
