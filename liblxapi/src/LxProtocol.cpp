// The report protocol: packets, request streams, answer collection and reassembly.
#include "LxProtocol.h"

#include "LxCommands.h"
#include "LxLibrary.h"
#include "cITervanSDK.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Splits outgoing requests into 64-byte reports of 60 parameter bytes each and gathers the reports
// of an answer again. A caller sends with SendPacketStream, collects with one of the Streaming
// functions and, for command answers, copies the parameters out with GetParameterBlock. Transfers
// go through the LibDICom object on the device's interface; the packet class of the stream decides
// whether the command read or the data read is used. The type in byte 1 of a report tells where a
// stream ends.
void PauseOneMs()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

void Packet::SetOrderNo(uint16_t order)
{
    // High byte first: order 258 is stored as 1 in byte 2 and 2 in byte 3.
    m_report[2] = static_cast<uint8_t>(order >> 8);
    m_report[3] = static_cast<uint8_t>(order);
}

uint16_t Packet::GetOrderNo() const
{
    return static_cast<uint16_t>(m_report[2] << 8 | m_report[3]);
}

int32_t Packet::GetLastErr() const
{
    return LibDICom().GetLastErr();
}

bool Packet::WriteCmdIF(cITervanSDK& device)
{
    uint32_t transferred = 0;
    return LibDICom().WriteCmd(device.GetInterface(), m_report, &transferred, kReportTimeoutMs) == 0;
}

bool Packet::ReadCmdIF(cITervanSDK& device)
{
    uint32_t transferred = 0;
    return LibDICom().ReadCmd(device.GetInterface(), m_report, &transferred, kReportTimeoutMs) == 0;
}

bool Packet::ReadDataIF(cITervanSDK& device)
{
    uint32_t transferred = 0;
    return LibDICom().ReadData(device.GetInterface(), m_report, &transferred, kReportTimeoutMs) == 0;
}

bool Packet::Recieve(cITervanSDK& /*device*/)
{
    return false;
}

CmdPacket::CmdPacket(uint8_t code, uint8_t type, uint16_t order)
{
    SetCode(code);
    SetType(type);
    SetOrderNo(order);
}

bool CmdPacket::SetParam(const void* source, int length)
{
    // Bytes past length keep their value, which is zero in a freshly built packet, so a short
    // parameter block goes out padded with zeros.
    if (!source || length < 1 || length > kParamSize) return false;
    std::memcpy(PointerParam(), source, static_cast<size_t>(length));
    return true;
}

bool CmdPacket::Send(cITervanSDK& device)
{
    return WriteCmdIF(device);
}

bool ResPacket::GetParam(void* destination, int length) const
{
    if (!destination || length < 1 || length > kParamSize) return false;
    std::memcpy(destination, PointerParam(), static_cast<size_t>(length));
    return true;
}

bool ResPacket::Recieve(cITervanSDK& device)
{
    return ReadCmdIF(device);
}

bool DataPacket::Recieve(cITervanSDK& device)
{
    return ReadDataIF(device);
}

bool SendPacketStream(int code, const void* request, int length, cITervanSDK& device)
{
    // The pointer is required even when length is 0; that case sends a single report whose
    // parameters are all zero.
    if (!request) return false;
    const auto* bytes = static_cast<const uint8_t*>(request);
    if (length <= kParamSize) {
        CmdPacket packet(static_cast<uint8_t>(code), lxpkt::Single, 0);
        if (length >= 1) packet.SetParam(bytes, length);
        return packet.Send(device);
    }
    int offset = 0;
    uint16_t order = 0;
    while (offset < length) {
        const int remaining = length - offset;
        // A 150-byte request goes out as First with bytes 0..59, Middle with 60..119 and Last with
        // the remaining 30, under order numbers 0, 1 and 2; 120 bytes need only First and Last.
        const uint8_t type = offset == 0 ? lxpkt::First : remaining > kParamSize ? lxpkt::Middle : lxpkt::Last;
        CmdPacket packet(static_cast<uint8_t>(code), type, order++);
        packet.SetParam(bytes + offset, std::min(remaining, kParamSize));
        PauseOneMs();
        if (!packet.Send(device)) return false;
        offset += kParamSize;
    }
    return true;
}

template <typename T>
static bool CollectAnswer(cDataStream<T>& stream, cITervanSDK& device, int maxReports, bool* capped = nullptr)
{
    if (capped) *capped = false;
    stream.Clear();
    if (maxReports < 1) maxReports = 1;
    stream.Reserve(static_cast<size_t>(maxReports));
    T packet;
    if (!packet.Recieve(device)) return false;
    stream.Push(packet);
    const uint8_t type = packet.GetType();
    if (type < lxpkt::First || type > lxpkt::Single) return false;
    if (type == lxpkt::Single) return true;
    // A stream whose first report is of type 3 also continues to the next type 3 or 4. The answer
    // never grows beyond what it can need.
    while (stream.Count() < maxReports) {
        if (!packet.Recieve(device)) return false;
        stream.Push(packet);
        const uint8_t t = packet.GetType();
        if (t == lxpkt::Last || t == lxpkt::Single) return true;
        if (t < lxpkt::First || t > lxpkt::Single) return false;
    }
    // Reached only when maxReports reports arrived without an end. The flag separates this from a
    // failed read or an invalid type, which also return false, so that StreamingUpTo can accept
    // this case alone.
    if (capped) *capped = true;
    return false;
}

bool Streaming(cDataStream<ResPacket>& stream, cITervanSDK& device, int maxReports)
{
    return CollectAnswer(stream, device, maxReports);
}

bool StreamingUpTo(cDataStream<ResPacket>& stream, cITervanSDK& device, int maxReports)
{
    bool capped = false;
    return CollectAnswer(stream, device, maxReports, &capped) || capped;
}

bool Streaming(cDataStream<DataPacket>& stream, cITervanSDK& device, int maxReports)
{
    return CollectAnswer(stream, device, maxReports);
}

bool GetParameterBlock(const cDataStream<ResPacket>* stream, void* destination, int size)
{
    if (!stream || !destination) return false;
    if (size <= 0) return true;
    auto* out = static_cast<uint8_t*>(destination);
    std::memset(out, 0, static_cast<size_t>(size));
    int copied = 0;
    // A 532-byte block takes 60 bytes from each of eight reports and 52 from the ninth. When the
    // stream holds fewer reports, the rest stays zero and the result is still true.
    for (int i = 0; i < stream->Count() && copied < size; ++i) {
        const int n = std::min(kParamSize, size - copied);
        std::memcpy(out + copied, (*stream)[i].PointerParam(), static_cast<size_t>(n));
        copied += n;
    }
    return true;
}
