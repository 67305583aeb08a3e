// The HID report protocol: packet classes of one 64-byte report, the answer stream, splitting a long
// request and collecting and reassembling an answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class cITervanSDK;

constexpr int kReportSize = 64;
constexpr int kParamSize = 60;
// Ceiling of a stream answer's reports: above the largest answer the library reads (the support
// data, 8012 bytes in 134 reports).
constexpr int kMaxStreamReports = 256;

// Reports needed for n bytes of parameters (at least one).
inline int ReportsFor(long long bytes)
{
    return bytes <= kParamSize ? 1 : static_cast<int>((bytes + kParamSize - 1) / kParamSize);
}

class Packet {
public:
    Packet() { std::memset(m_report, 0, sizeof(m_report)); }
    virtual ~Packet() = default;
    Packet(const Packet&) = default;
    Packet& operator=(const Packet&) = default;

    void SetCode(uint8_t code) { m_report[0] = code; }
    uint8_t GetCode() const { return m_report[0]; }
    void SetType(uint8_t type) { m_report[1] = type; }
    uint8_t GetType() const { return m_report[1]; }
    bool IsLastPacket() const { return m_report[1] == 3 || m_report[1] == 4; }
    void SetOrderNo(uint16_t order);
    uint16_t GetOrderNo() const;
    uint8_t* PointerParam() { return m_report + 4; }
    const uint8_t* PointerParam() const { return m_report + 4; }
    uint8_t* Report() { return m_report; }
    const uint8_t* Report() const { return m_report; }
    int32_t GetLastErr() const;
    bool WriteCmdIF(cITervanSDK& device);
    bool ReadCmdIF(cITervanSDK& device);
    bool ReadDataIF(cITervanSDK& device);
    // Reads one report into the object; the base class reads nothing.
    virtual bool Recieve(cITervanSDK& device);

protected:
    uint8_t m_report[kReportSize];
};

class CmdPacket : public Packet {
public:
    CmdPacket() = default;
    CmdPacket(uint8_t code, uint8_t type, uint16_t order);
    void SetCmdCode(uint8_t code) { SetCode(code); }
    uint8_t GetCmdCode() const { return GetCode(); }
    // Copies 1..60 bytes into the parameter bytes; false for a missing source or another length.
    bool SetParam(const void* source, int length);
    bool Send(cITervanSDK& device);
};

class ResPacket : public Packet {
public:
    uint8_t GetRetCode() const { return GetCode(); }
    bool GetParam(void* destination, int length) const;
    bool Recieve(cITervanSDK& device) override;
};

class DataPacket : public Packet {
public:
    uint8_t GetDataCode() const { return GetCode(); }
    bool Recieve(cITervanSDK& device) override;
};

// An ordered, growable sequence; storage is reserved once from the expected size.
template <typename T>
class cDataStream {
public:
    void Push(const T& item) { m_items.push_back(item); }
    void Reserve(size_t n) { m_items.reserve(n); }
    void Clear() { m_items.clear(); }
    int Count() const { return static_cast<int>(m_items.size()); }
    const T& operator[](int i) const { return m_items[static_cast<size_t>(i)]; }
    T& operator[](int i) { return m_items[static_cast<size_t>(i)]; }

private:
    std::vector<T> m_items;
};

// Sends a request of length bytes as one report (up to 60) or a stream of reports.
bool SendPacketStream(int code, const void* request, int length, cITervanSDK& device);
// Collects one answer (at most maxReports reports; an answer that needs more fails).
bool Streaming(cDataStream<ResPacket>& stream, cITervanSDK& device, int maxReports = kMaxStreamReports);
// As Streaming, but an answer that goes on beyond maxReports counts as collected: its first maxReports
// reports are all a block of known size needs (the rest stays unread and is discarded before the next
// command).
bool StreamingUpTo(cDataStream<ResPacket>& stream, cITervanSDK& device, int maxReports);
bool Streaming(cDataStream<DataPacket>& stream, cITervanSDK& device, int maxReports = kMaxStreamReports);
// Concatenates the parameter bytes of the stream into destination (cleared first).
bool GetParameterBlock(const cDataStream<ResPacket>* stream, void* destination, int size);
