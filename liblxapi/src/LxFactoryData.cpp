// Factory and calibration data: the factory-memory transfer (command 18), the support data (command
// 144) and the device object's accessors of the held records.
#include "LxCommands.h"
#include "LxLibrary.h"
#include "cITervanSDK.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The one transfer buffer of all device objects: the header and the largest record.
alignas(8) uint8_t s_transfer[kFactoryBufferSize];

// The record size a kind must be given with; kind 2 accepts 1..33884 bytes.
bool SizeFits(uint32_t kind, int32_t size)
{
    // Kinds outside this list never fit, which stops them before a transfer. For kind 2 the upper
    // bound keeps header and record within s_transfer; zero and negative sizes fail as well.
    switch (kind) {
    case FACTORY_DEVICEID: return size == kDeviceIdSize;
    case FACTORY_MAIN: return size == kMainFactorySize;
    case FACTORY_KIND2: return size >= 1 && size <= kKind2MaxSize;
    case FACTORY_CALIB: return size == kCalibSize;
    default: return false;
    }
}

} // namespace

// Both numbers are checked before they are narrowed to a byte; otherwise kind 256 would go out as
// kind 0.
int32_t cITervanSDK::setReqFactoryParam(tConfDataFactory* header, const tDEVIOFACTORYDATA* request)
{
    if (request->operation > 4) return 9501;
    if (request->kind > 3) return 9502;
    header->operation = static_cast<uint8_t>(request->operation);
    header->kind = static_cast<uint8_t>(request->kind);
    header->reserved[0] = header->reserved[1] = 0;
    return 0;
}

// The returned 44xx code names the step that failed, while the code underneath, where there is
// one, goes to setPrevError. Reads and writes use s_transfer, which all device objects share, so
// two such transfers must not overlap, not even on different instruments.
int32_t cITervanSDK::CtrlFactoryData(tDEVIOFACTORYDATA* request)
{
    if (!request) return 4401;
    if (request->operation > 4) return 4413;
    tConfDataFactory header;
    const uint32_t op = request->operation;

    if (op == FACTORY_READ || op == FACTORY_READ2) {
        if (const int32_t r = setReqFactoryParam(&header, request)) {
            setPrevError(r);
            // This code also covers a missing record or a wrong size below, but only a refused
            // header leaves a detail through setPrevError.
            return 4409;
        }
        // The record must be the kind's own size: the transfer buffer and the conversion fill exactly that.
        if (!request->record || !SizeFits(request->kind, request->size)) return 4409;
        CmdPacket cmd(lxcmd::FactoryData, lxpkt::Single, 0);
        cmd.SetParam(&header, sizeof(header));
        // The answer repeats the header's space in front of the record, so the header size is
        // added to the length and skipped again for the body.
        if (const int32_t r = ExecCommand(cmd, s_transfer, request->size + kFactoryHeaderSize)) {
            setPrevError(r);
            return 4411;
        }
        const uint8_t* body = s_transfer + kFactoryHeaderSize;
        // The casts rely on the kind alone: the caller's record must really be of the type that
        // belongs to it, since only its size was compared.
        switch (request->kind) {
        case FACTORY_CALIB:
            SwapFacotryData(reinterpret_cast<const tCALIBDATA*>(body), static_cast<tCALIBDATA*>(request->record));
            return 0;
        case FACTORY_MAIN:
            SwapFacotryData(reinterpret_cast<const tMAINFACTORYDATA*>(body),
                            static_cast<tMAINFACTORYDATA*>(request->record));
            return 0;
        case FACTORY_DEVICEID:
            SwapFacotryData(reinterpret_cast<const tDEVICEID*>(body), static_cast<tDEVICEID*>(request->record));
            return 0;
        default:
            return 4412;
        }
    }

    if (op == FACTORY_WRITE) {
        if (const int32_t r = setReqFactoryParam(&header, request)) {
            setPrevError(r);
            return 4404;
        }
        // Calibration data and kind 2 cannot be written; they are refused before their size is
        // looked at.
        if (request->kind != FACTORY_MAIN && request->kind != FACTORY_DEVICEID) return 4405;
        if (!request->record || !SizeFits(request->kind, request->size)) return 4404;
        std::memcpy(s_transfer, &header, sizeof(header));
        // The converted record is built behind the header in the transfer buffer, so the caller's
        // record stays unchanged.
        uint8_t* body = s_transfer + kFactoryHeaderSize;
        if (request->kind == FACTORY_MAIN)
            SwapFacotryData(static_cast<const tMAINFACTORYDATA*>(request->record),
                            reinterpret_cast<tMAINFACTORYDATA*>(body));
        else
            SwapFacotryData(static_cast<const tDEVICEID*>(request->record), reinterpret_cast<tDEVICEID*>(body));
        if (!SendPacketStream(lxcmd::FactoryData, s_transfer, request->size + kFactoryHeaderSize, *this)) return 4406;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ResPacket answer;
        if (!answer.Recieve(*this)) return 4407;
        // LookupRetCode fills this in both outcomes, so setPrevError gets a defined number. Device
        // code 3 is stored as 2902, one not in the table as 2906, and both return 4408; 1 and 17
        // pass.
        int32_t translated;
        if (!LookupRetCode(answer.GetRetCode(), &translated) || translated != 0) {
            setPrevError(translated);
            return 4408;
        }
        return 0;
    }

    // Operations 3 and 4: the header alone.
    if (const int32_t r = setReqFactoryParam(&header, request)) {
        setPrevError(r);
        return 4402;
    }
    CmdPacket cmd(lxcmd::FactoryData, lxpkt::Single, 0);
    cmd.SetParam(&header, sizeof(header));
    // Only a return code is expected, so one packet takes the answer; the request's record and
    // size are not used.
    ResPacket answer;
    if (const int32_t r = ExecCommand(cmd, answer)) {
        setPrevError(r);
        return 4403;
    }
    return 0;
}

// The block holds the direction in byte 0, the 64-bit value in bytes 4 to 11 and 4000 16-bit
// values from byte 12, the last one at bytes 8010 and 8011. Numbers are stored high byte first.
int32_t cITervanSDK::CtrlSupportData(bool read, tDEVIOCRECORD* record)
{
    if (!record) return 2601;
    uint8_t block[kSupportBlockSize];
    if (read) {
        CmdPacket cmd(lxcmd::SupportData, lxpkt::Single, 0);
        const uint8_t p0 = 0;
        cmd.SetParam(&p0, 1);
        cDataStream<ResPacket> stream;
        if (const int32_t r = ExecCommand(cmd, stream)) {
            setPrevError(r);
            return 2602;
        }
        GetParameterBlock(&stream, block, sizeof(block));
        // The high word must be widened before the shift, because shifting a 32-bit number by 32
        // is undefined. Words 1 and 2 give 4294967298.
        record->value = static_cast<uint64_t>(ReadBE32(&block[4])) << 32 | ReadBE32(&block[8]);
        for (int i = 0; i < 4000; ++i) record->values[i] = ReadBE16(&block[12 + 2 * i]);
        return 0;
    }
    // Clears bytes 1 to 3, which are not set below, so that no leftover stack contents are sent.
    std::memset(block, 0, sizeof(block));
    block[0] = 1;
    WriteBE32(&block[4], static_cast<uint32_t>(record->value >> 32));
    WriteBE32(&block[8], static_cast<uint32_t>(record->value));
    for (int i = 0; i < 4000; ++i) WriteBE16(&block[12 + 2 * i], record->values[i]);
    if (!SendPacketStream(lxcmd::SupportData, block, sizeof(block), *this)) return 2604;
    ResPacket answer;
    if (!answer.Recieve(*this)) return 2605;
    // Only the low four bits count, so 1 and 17 (0x11) both pass, as in the return-code table. The
    // write path reports by its return value alone, without setPrevError.
    if ((answer.GetRetCode() & 0x0f) != 1) return 2606;
    if (answer.GetType() != lxpkt::Single) return 2607;
    return 0;
}

// Hands out a copy of the held record; later changes to it do not reach the caller.
int32_t cITervanSDK::GetFactoryDataSDK(tFACTORYDATA* destination) const
{
    if (!destination) return 1901;
    std::memcpy(destination, &m_factory, sizeof(m_factory));
    return 0;
}

int32_t cITervanSDK::GetCalibDataSDK(tCALIBDATA* destination) const
{
    if (!destination) return 1801;
    std::memcpy(destination, &m_calib, sizeof(m_calib));
    return 0;
}

// Replaces only the record held in this object; nothing is sent to the instrument.
int32_t cITervanSDK::SetCalibDataSDK(const tCALIBDATA* source)
{
    if (!source) return 14001;
    std::memcpy(&m_calib, source, sizeof(m_calib));
    return 0;
}
