// cITervanSDK: the instrument's service commands - measuring factor, exposure control, raw read-outs,
// memory access, lamps, power, battery, standby, display test, beeper, clock register, ports, echo,
// firmware version and list items.
#include "LxCommands.h"
#include "LxRecordPackets.h"
#include "cITervanSDK.h"

#include <algorithm>
#include <cstring>


// Byte 0 set to 1 marks a write, and byte 1 is free for the command concerned. The date pointer is
// not checked here, so the callers must do that.
int32_t cITervanSDK::SendDate(uint8_t code, uint8_t byte1, const tLX_DEVDATETIME* date, ResPacket& answer)
{
    uint8_t p[kParamSize] = {};
    p[0] = 1;
    p[1] = byte1;
    PutDateBlock(p, *date);
    return Exchange(code, p, kParamSize, answer);
}

// The order of the fields differs from the order on the wire: field 1 is in bytes 16 to 19, field
// 2 in byte 8 and field 11 in byte 13. Reading and writing list the same offsets separately, so a
// change to one must be made in the other.
int32_t cITervanSDK::SetGetMeasFactor(bool read, tMEASFACTOR* f)
{
    if (!f) return 3101;
    uint8_t p[kParamSize] = {};
    ResPacket answer;
    if (read) {
        // Only the first byte is sent, and its 0 asks for a read.
        if (const int32_t r = Exchange(lxcmd::MeasuringFactor, p, 1, answer)) {
            setPrevError(r);
            return 3102;
        }
        const uint8_t* a = answer.PointerParam();
        f->field[0] = ReadBE32(&a[4]);
        f->field[1] = ReadBE32(&a[16]);
        f->field[2] = a[8];
        f->field[3] = a[10];
        f->field[4] = a[11];
        f->field[5] = a[12];
        f->field[6] = ReadBE32(&a[20]);
        for (int i = 0; i < 4; ++i) f->field[7 + i] = a[24 + i];
        f->field[11] = a[13];
        return 0;
    }
    p[0] = 1;
    // The wide fields travel as big-endian words; 1208 becomes 00 00 04 B8.
    WriteBE32(&p[4], f->field[0]);
    WriteBE32(&p[16], f->field[1]);
    // Only the low eight bits travel, so 300 would arrive as 44. This field holds the accumulation
    // count of a manual measurement, and callers must keep it below 256.
    p[8] = static_cast<uint8_t>(f->field[2]);
    p[10] = static_cast<uint8_t>(f->field[3]);
    p[11] = static_cast<uint8_t>(f->field[4]);
    p[12] = static_cast<uint8_t>(f->field[5]);
    WriteBE32(&p[20], f->field[6]);
    for (int i = 0; i < 4; ++i) p[24 + i] = static_cast<uint8_t>(f->field[7 + i]);
    p[13] = static_cast<uint8_t>(f->field[11]);
    if (const int32_t r = Exchange(lxcmd::MeasuringFactor, p, kParamSize, answer)) {
        setPrevError(r);
        return 3103;
    }
    return 0;
}

int32_t cITervanSDK::CtrlExpose(bool read, tEXPOSE* e)
{
    // A missing record is refused like an invalid one, before anything is sent.
    if (!e) return 3201;
    // A leading 2 asks for the current state; when writing it is replaced by the wanted state, 0
    // or 1.
    uint8_t p[3] = {2, 0, 0};
    if (!read) {
        if (e->state > 1) return 3201;
        if (e->flag > 1) return 3202;
        if (e->mode > 4) return 3203;
        p[0] = static_cast<uint8_t>(e->state);
        p[1] = static_cast<uint8_t>(e->mode);
        p[2] = static_cast<uint8_t>(e->flag);
    }
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::ExposureControl, p, 3, answer)) {
        setPrevError(r);
        return 3204;
    }
    if (!read) return 0;
    // The answer codes the state differently from the request: 2 is reported as 0 and 1 stays 1.
    // Anything else is refused with 3205, and the record is left as it was.
    const uint8_t state = answer.PointerParam()[0];
    if (state == 2) e->state = 0;
    else if (state == 1) e->state = 1;
    else return 3205;
    return 0;
}

// Sends one control request and then reads the state until it is 1, at most kExposeWaitReads times
// and without a pause of its own. Running out of reads gives 3205, the same code CtrlExpose uses
// for an unknown state, so the caller cannot tell the two apart.
int32_t cITervanSDK::WaitExposeReady()
{
    tEXPOSE e = {0, 2, 0};
    if (const int32_t r = CtrlExpose(false, &e)) return r;
    for (int i = 0; i < kExposeWaitReads; ++i) {
        if (const int32_t r = CtrlExpose(true, &e)) return r;
        if (e.state == 1) return 0;
    }
    return 3205;
}

namespace {

// The values of a raw-data answer in arrival order, width 2 or 4 bytes each (big-endian); the first
// report begins with a header of 4 bytes.  sink(value, isHeader) answers false to stop.
template <typename Sink>
void ForEachRawValue(const cDataStream<ResPacket>& stream, int width, bool withHeader, Sink sink)
{
    // The header's 4 bytes are two values at width 2 and one value at width 4, so skipping it
    // means starting at index 2 or 1.
    const int perReport = kParamSize / width;
    const int headerValues = 4 / width;
    // Only the first report is shortened by the header; the following ones are read from their
    // first byte.
    for (int i = 0; i < stream.Count(); ++i)
        for (int k = (i == 0 && !withHeader) ? headerValues : 0; k < perReport; ++k) {
            const uint8_t* p = stream[i].PointerParam() + width * k;
            // Leaves both loops, so a full destination also ends the reports still to come.
            if (!sink(width == 2 ? ReadBE16(p) : ReadBE32(p), i == 0 && k < headerValues)) return;
        }
}

} // namespace

// Sends the selector as a big-endian word and collects all answer reports. Errors are recorded
// here, so the callers only choose their own return code.
int32_t cITervanSDK::RawExchange(uint32_t selector, cDataStream<ResPacket>& stream)
{
    uint8_t p[4];
    WriteBE32(p, selector);
    CmdPacket cmd(lxcmd::RawData, lxpkt::Single, 0);
    cmd.SetParam(p, 4);
    const int32_t r = ExecCommand(cmd, stream);
    if (r) setPrevError(r);
    return r;
}

// Copies at most capacity values and drops the rest without an error. The number stored is not
// reported, so the caller must know how many values its selector yields. A null array is accepted
// only with a capacity of 0.
int32_t cITervanSDK::QueryRawData(tRAWDATA* raw)
{
    if (!raw || (!raw->values && raw->capacity > 0)) return 9701;
    cDataStream<ResPacket> stream;
    if (RawExchange(raw->selector, stream)) return 9701;
    auto* out = static_cast<uint16_t*>(raw->values);
    uint32_t stored = 0;
    ForEachRawValue(stream, 2, false, [&](uint32_t v, bool) {
        if (stored >= raw->capacity) return false;
        // The two lowest bits are not part of the count: 4092 on the wire is stored as 1023.
        out[stored++] = static_cast<uint16_t>(v >> 2);
        return true;
    });
    return 0;
}

// Same path as QueryRawData, but the values are 32 bits wide and stored unshifted. The array must
// therefore hold capacity elements of four bytes.
int32_t cITervanSDK::QueryAvgRawData(tRAWDATA* raw)
{
    if (!raw || (!raw->values && raw->capacity > 0)) return 9801;
    cDataStream<ResPacket> stream;
    if (RawExchange(raw->selector, stream)) return 9801;
    auto* out = static_cast<uint32_t*>(raw->values);
    uint32_t stored = 0;
    ForEachRawValue(stream, 4, false, [&](uint32_t v, bool) {
        if (stored >= raw->capacity) return false;
        out[stored++] = v;
        return true;
    });
    return 0;
}

// Unlike the overload with a record, this one has no capacity limit and keeps the header.
int32_t cITervanSDK::QueryRawData(int selector, cDataStream<unsigned short>& values, const tMEASFACTOR& /*factor*/)
{
    cDataStream<ResPacket> stream;
    if (RawExchange(static_cast<uint32_t>(selector), stream)) return 9901;
    // New values are appended to what the stream already holds, so the existing count is part of
    // the reservation.
    values.Reserve(static_cast<size_t>(values.Count()) + 30u * static_cast<size_t>(stream.Count()));
    ForEachRawValue(stream, 2, true, [&](uint32_t v, bool header) {
        // The two header values are stored as received; only the counts behind them lose their two
        // lowest bits.
        values.Push(static_cast<unsigned short>(header ? v : v >> 2));
        return true;
    });
    return 0;
}

// Announces the address and length of a transfer. WriteMemory and ReadMemory send it first,
// because their data packets carry only an order number and no address.
int32_t cITervanSDK::NotifyMemory(uint32_t address, uint32_t length, bool read, uint32_t /*reserved*/)
{
    uint8_t p[12] = {2};
    WriteBE32(&p[4], address);
    WriteBE32(&p[8], length);
    ResPacket answer;
    if (const int32_t r = Exchange(read ? lxcmd::AnnounceMemoryRead : lxcmd::AnnounceMemoryWrite, p, 12, answer)) {
        setPrevError(r);
        return 9901;
    }
    return 0;
}

// Sends the data in blocks of up to kParamSize bytes and waits for the answer to each before going
// on. With a length of 0 the transfer is announced and then ends successfully without a data
// packet.
int32_t cITervanSDK::WriteMemory(uint32_t address, const uint8_t* data, uint32_t length)
{
    if (!m_opened) return 3501;
    if (!data) return 3502;
    if (const int32_t r = NotifyMemory(address, length, false, 0)) {
        setPrevError(r);
        return 3507;
    }
    uint32_t offset = 0;
    uint16_t order = 0;
    // Counts failures in a row for the current block and starts again after each accepted one.
    int repeats = 0;
    while (offset < length) {
        const uint32_t chunk = std::min<uint32_t>(kParamSize, length - offset);
        // A length of exactly kParamSize is sent as Last, as Single is used only for shorter data.
        // While more than one block remains, the type is Middle.
        const uint8_t type = length < kParamSize ? lxpkt::Single : length - offset <= kParamSize ? lxpkt::Last
                                                                                                 : lxpkt::Middle;
        // Offset and order advance only after acceptance, so a repeat sends the same block under
        // the same number.
        CmdPacket cmd(lxcmd::MemoryWriteData, type, order);
        cmd.SetParam(data + offset, static_cast<int>(chunk));
        if (!cmd.Send(*this)) return 3503;
        cDataStream<ResPacket> stream;
        if (!Streaming(stream, *this)) return 3504;
        // Anything but exactly one answer leads to a repeat, and the third miss in a row gives up
        // with 3506. A single answer whose low four bits are not 1 ends the transfer at once.
        if (stream.Count() == 1) {
            if ((stream[0].GetRetCode() & 0x0f) != 1) return 3505;
            offset += chunk;
            ++order;
            repeats = 0;
        } else if (++repeats >= 3) {
            return 3506;
        }
    }
    return 0;
}

// Requests one block at a time, with the same order and repeat rules as WriteMemory. After a
// failure the buffer may already hold the blocks received so far.
int32_t cITervanSDK::ReadMemory(uint32_t address, uint8_t* buffer, uint32_t length)
{
    if (!m_opened) return 3601;
    if (!buffer) return 3602;
    if (const int32_t r = NotifyMemory(address, length, true, 0)) {
        setPrevError(r);
        return 3607;
    }
    uint32_t offset = 0;
    uint16_t order = 0;
    int repeats = 0;
    while (offset < length) {
        const uint32_t remaining = length - offset;
        CmdPacket cmd(lxcmd::MemoryReadData, remaining <= kParamSize ? lxpkt::Last : lxpkt::Middle, order);
        // A repeat is marked with 4 instead of 3, so the request for a block already asked for
        // differs from a first one.
        const uint8_t p0 = repeats > 0 ? 4 : 3;
        cmd.SetParam(&p0, 1);
        if (!cmd.Send(*this)) return 3603;
        cDataStream<ResPacket> stream;
        if (!Streaming(stream, *this)) return 3604;
        if (stream.Count() == 1) {
            if ((stream[0].GetRetCode() & 0x0f) != 1) return 3605;
            // The last block may be shorter than the report; copying only what remains keeps the
            // write inside the caller's buffer.
            const uint32_t n = std::min<uint32_t>(kParamSize, remaining);
            std::memcpy(buffer + offset, stream[0].PointerParam(), n);
            offset += n;
            ++order;
            repeats = 0;
        } else if (++repeats >= 3) {
            return 3606;
        }
    }
    return 0;
}

// Bytes 1 to 3 carry the three lamps, each with a state from 0 to 2. When a read meets a larger
// value it stops with 4302, and the lamps before it are already updated in the record.
int32_t cITervanSDK::CtrlLED(bool read, tLED_STATUS* status)
{
    if (!status) return 4301;
    uint8_t p[4] = {0};
    ResPacket answer;
    if (read) {
        if (const int32_t r = Exchange(lxcmd::StatusLamps, p, 4, answer)) {
            setPrevError(r);
            return 4307;
        }
        for (int i = 0; i < 3; ++i) {
            const uint8_t s = answer.PointerParam()[1 + i];
            if (s > 2) return 4302;
            status->state[i] = s;
        }
        return 0;
    }
    // All three states are checked before sending, so an invalid one leaves every lamp as it was.
    for (int i = 0; i < 3; ++i)
        if (status->state[i] > 2) return 4304;
    p[0] = 1;
    for (int i = 0; i < 3; ++i) p[1 + i] = static_cast<uint8_t>(status->state[i]);
    if (const int32_t r = Exchange(lxcmd::StatusLamps, p, 4, answer)) {
        setPrevError(r);
        return 4306;
    }
    return 0;
}

int32_t cITervanSDK::InitSettings()
{
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::InitSettings, nullptr, 0, answer)) {
        setPrevError(r);
        return 10001;
    }
    return 0;
}

int32_t cITervanSDK::ResetPeriodicCalInfo()
{
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::ResetPeriodicCalibration, nullptr, 0, answer)) {
        setPrevError(r);
        return 10101;
    }
    return 0;
}

// A null date and a failed exchange give the same code; only the failed exchange records a
// previous error.
int32_t cITervanSDK::SetBatteryExchangedDate(const tLX_DEVDATETIME* date)
{
    if (!date) return 10201;
    ResPacket answer;
    if (const int32_t r = SendDate(lxcmd::BatteryExchangeDate, 0, date, answer)) {
        setPrevError(r);
        return 10201;
    }
    return 0;
}

// A first byte of 0 reads, where SendDate uses 1 to write. The caller's date is written only after
// a successful exchange.
int32_t cITervanSDK::GetBatteryExchangedDate(tLX_DEVDATETIME* date)
{
    if (!date) return 10301;
    const uint8_t p0 = 0;
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::BatteryExchangeDate, &p0, 1, answer)) {
        setPrevError(r);
        return 10301;
    }
    GetDateBlock(answer.PointerParam(), date);
    return 0;
}

// The 4 in byte 1 selects this group of three switches, held as bits 0 to 2 of byte 3. Switching
// on the first and third gives 5.
int32_t cITervanSDK::CtrlPower(bool read, tPWRICPARM* param)
{
    if (!param) return 2701;
    uint8_t p[4] = {static_cast<uint8_t>(read ? 0 : 1), 4, 0, 0};
    if (!read)
        for (int i = 0; i < 3; ++i)
            if (param->sw[i] == 1) p[3] = static_cast<uint8_t>(p[3] | 1u << i);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::PowerControl, p, 4, answer)) {
        setPrevError(r);
        return read ? 2702 : 2703;
    }
    // The shift binds tighter than the mask, so an answer of 6 is read as 0, 1, 1.
    if (read)
        for (int i = 0; i < 3; ++i) param->sw[i] = answer.PointerParam()[3] >> i & 1u;
    return 0;
}

// The 8 in byte 1 selects this group. Its four switches have one bit each in byte 4, so request
// and answer are one byte longer than for the other group.
int32_t cITervanSDK::CtrlPower(bool read, tPWRSUPPLYPARM* param)
{
    if (!param) return 2801;
    uint8_t p[5] = {static_cast<uint8_t>(read ? 0 : 1), 8, 0, 0, 0};
    if (!read)
        for (int i = 0; i < 4; ++i)
            if (param->sw[i] != 1) p[4] = static_cast<uint8_t>(p[4] | 1u << i);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::PowerControl, p, 5, answer)) {
        setPrevError(r);
        return read ? 2802 : 2803;
    }
    if (read)
        for (int i = 0; i < 4; ++i) param->sw[i] = answer.PointerParam()[4] >> i & 1u;
    return 0;
}

// The 2 in byte 1 selects the automatic power-off, whose value is a big-endian 16-bit number in
// bytes 8 and 9. The caller's variable changes only on a successful read.
int32_t cITervanSDK::CtrlPower(bool read, unsigned int* autoPowerOff)
{
    if (!autoPowerOff) return 2901;
    uint8_t p[10] = {static_cast<uint8_t>(read ? 0 : 1), 2};
    if (!read) WriteBE16(&p[8], *autoPowerOff);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::PowerControl, p, 10, answer)) {
        setPrevError(r);
        return read ? 2902 : 2903;
    }
    if (read) *autoPowerOff = ReadBE16(&answer.PointerParam()[8]);
    return 0;
}

int32_t cITervanSDK::GetBettery(tBATTERY* battery)
{
    if (!battery) return 3001;
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::Battery, nullptr, 0, answer)) {
        setPrevError(r);
        return 3002;
    }
    const uint8_t level = answer.PointerParam()[0];
    // Levels 1 to 4 become 0 to 3, and every other answer, such as 0 or 5, becomes 4.
    battery->level = level >= 1 && level <= 4 ? level - 1u : 4u;
    battery->value = ReadBE16(&answer.PointerParam()[4]);
    return 0;
}

int32_t cITervanSDK::CtrlStandby(tSTANDBY_TYPES type)
{
    if (type != STANDBY_1 && type != STANDBY_2) return 3901;
    const uint8_t p0 = static_cast<uint8_t>(type);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::Standby, &p0, 1, answer)) {
        setPrevError(r);
        return 3902;
    }
    return 0;
}

int32_t cITervanSDK::TestLCD(tLCDTEST_TYPES pattern)
{
    // The cast makes a negative pattern a large number, so one comparison refuses both ends.
    if (static_cast<uint32_t>(pattern) > 3) return 4101;
    const uint8_t p0 = static_cast<uint8_t>(pattern);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::DisplayTest, &p0, 1, answer)) {
        setPrevError(r);
        return 4102;
    }
    return 0;
}

// A read passes the exchange error on unchanged and records nothing, while a write records it and
// returns 4003. Callers must expect both forms.
int32_t cITervanSDK::CtrlBeep(bool read, eBEEP* value)
{
    if (!value) return 4001;
    uint8_t p[2] = {0, 0};
    ResPacket answer;
    if (read) {
        if (const int32_t r = Exchange(lxcmd::Beeper, p, 2, answer)) return r;
        const uint8_t v = answer.PointerParam()[1];
        // The byte is checked before the conversion, so the caller does not receive an undefined
        // enumerator.
        if (v > 1) return 4002;
        *value = static_cast<eBEEP>(v);
        return 0;
    }
    p[0] = 1;
    p[1] = static_cast<uint8_t>(*value);
    if (const int32_t r = Exchange(lxcmd::Beeper, p, 2, answer)) {
        setPrevError(r);
        return 4003;
    }
    return 0;
}

// Three bytes are copied as received, without conversion, so the destination must have room for
// them.
int32_t cITervanSDK::CtrlRTCRegister(unsigned char* destination)
{
    if (!destination) return 3801;
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::ClockRegister, nullptr, 0, answer)) {
        setPrevError(r);
        return 3802;
    }
    std::memcpy(destination, answer.PointerParam(), 3);
    return 0;
}

// The value is range-checked on a read as well, so the caller must set it to something from -1 to
// 1 beforehand. After a write it is replaced by what the instrument answers.
int32_t cITervanSDK::SetGetIOPort(bool read, int port, int* value)
{
    if (port < 1 || port > 240 || !value || *value < -1 || *value > 1) return 2501;
    uint8_t p[3] = {static_cast<uint8_t>(read ? 0 : 1), static_cast<uint8_t>(port), 0};
    // A -1 is sent as byte 255, and the signed conversion of the answer turns 255 back into -1.
    if (!read) p[2] = static_cast<uint8_t>(*value);
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::IoPort, p, 3, answer)) {
        setPrevError(r);
        return 2502;
    }
    *value = static_cast<int8_t>(answer.PointerParam()[2]);
    return 0;
}

// Sends one block and returns what comes back on the chosen pipe: 0 for the command pipe, 1 for
// the data pipe. Both buffers must hold kParamSize bytes, as no length is passed. Comparing input
// with output is left to the caller.
int32_t cITervanSDK::ExecEchoBack(int pipe, const uint8_t* input, uint8_t* output)
{
    if (!m_opened) return 2801;
    if (!input) return 2802;
    if (!output) return 2803;
    if (pipe != 0 && pipe != 1) return 2804;
    CmdPacket cmd(pipe == 0 ? lxcmd::EchoCommandPipe : lxcmd::EchoDataPipe, lxpkt::Single, 0);
    cmd.SetParam(input, kParamSize);
    m_dicom->FlashCmdBuffer(m_interface);
    m_dicom->FlashDataBuffer(m_interface);
    if (!cmd.Send(*this)) return 2805;
    if (pipe == 0) {
        cDataStream<ResPacket> stream;
        if (!Streaming(stream, *this, 2)) return 2806;
        // The echo must be a single report; none or several is an error, and the output is then
        // untouched.
        if (stream.Count() != 1) return 2807;
        std::memcpy(output, stream[0].PointerParam(), kParamSize);
        return 0;
    }
    DataPacket data;
    if (!data.Recieve(*this)) return 2808;
    std::memcpy(output, data.PointerParam(), kParamSize);
    return 0;
}

int32_t cITervanSDK::GetVersion(tVERSION* version)
{
    if (!version) return 4201;
    ResPacket answer;
    if (const int32_t r = Exchange(lxcmd::FirmwareVersion, nullptr, 0, answer)) {
        setPrevError(r);
        return 4202;
    }
    // The answer holds three BCD versions, each a big-endian word, at offsets 0, 4 and 8.
    for (int i = 0; i < 3; ++i) convert_bcd_version(&version->record[i], ReadBE32(answer.PointerParam() + 4 * i));
    return 0;
}

// Reads or sets the display state of one list item. The item is checked in both directions, but
// the state only before a write, so a reader need not initialise it.
int32_t cITervanSDK::CtrlListItem(bool read, tLIST_TYPES* item, tDISP_TYPES* state)
{
    if (!isRemoteON()) return 12001;
    if (!item) return 12002;
    if (!state) return 12003;
    if (static_cast<uint32_t>(*item) > 1) return 12004;
    uint8_t p[3] = {0, static_cast<uint8_t>(*item), 0};
    ResPacket answer;
    if (read) {
        // A failed read gives 12005 without recording the cause, whereas a failed write records
        // it.
        if (Exchange(lxcmd::ListItem, p, 3, answer) != 0) return 12005;
        const uint8_t s = answer.PointerParam()[2];
        if (s > 1) return 12006;
        *state = static_cast<tDISP_TYPES>(s);
        return 0;
    }
    if (static_cast<uint32_t>(*state) > 1) return 12007;
    p[0] = 1;
    p[2] = static_cast<uint8_t>(*state);
    if (const int32_t r = Exchange(lxcmd::ListItem, p, 3, answer)) {
        setPrevError(r);
        return 12008;
    }
    return 0;
}
