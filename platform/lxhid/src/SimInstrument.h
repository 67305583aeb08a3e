// The simulated LX-610K: one instrument's memory, its sensor model and the answers to every command.
#pragma once

#include "lxhidSimulator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lxsim {

using Report = std::array<uint8_t, DICOM_REPORT_SIZE>;

// First-in first-out reports, taken in O(1); storage grows once and is then reused.
class CReportQueue {
public:
    void Push(const Report& r) { m_items.push_back(r); }
    bool Empty() const { return m_head >= m_items.size(); }
    size_t Size() const { return m_items.size() - m_head; }
    Report& Back() { return m_items.back(); }
    void DropBack()
    {
        if (!Empty()) m_items.pop_back();
    }
    Report& At(size_t i) { return m_items[m_head + i]; }
    bool Pop(Report* out)
    {
        if (Empty()) return false;
        *out = m_items[m_head++];
        if (m_head == m_items.size()) Clear();
        return true;
    }
    void Clear()
    {
        m_items.clear();
        m_head = 0;
    }

private:
    std::vector<Report> m_items;
    size_t m_head = 0;
};

// Big-endian helpers for the wire images.
void PutU16(uint8_t* p, uint32_t v);
void PutU32(uint8_t* p, uint32_t v);
void PutF32(uint8_t* p, float v);
uint32_t GetU16(const uint8_t* p);
uint32_t GetU32(const uint8_t* p);
float GetF32(const uint8_t* p);

// Record sizes of the factory-memory kinds (0 device ID, 1 main factory data, 2 opaque, 3 calibration).
constexpr size_t kKindSize[4] = {56, 33872, 33884, 3092};

struct CInstrument {
    std::string serial;          // 8 decimal digits, also the USB serial string
    bool open = false;
    uint8_t remote = 0;
    std::vector<uint8_t> kind[4];  // wire images (big-endian) of the factory-memory kinds
    std::vector<tLXSIM_RECORD> records;
    float lamp[421] = {};
    unsigned firmware[3] = {1, 12, 5};
    // Plain settings: the 60 parameter bytes last written, per command (and selector byte).
    std::vector<std::pair<uint32_t, std::array<uint8_t, 60>>> settings;
    std::vector<uint8_t> targets[20], userCal[10], ranks[20];
    std::vector<uint8_t> supportData;
    std::vector<uint8_t> memory;
    uint32_t memoryAddress = 0, memoryLength = 0;
    uint8_t exposeState = 1;
    int exposeReads = 0;
    bool measuring = false, measured = false, manual = false, calibrating = false;
    int stepsLeft = 0;
    std::vector<uint8_t> stream;  // a request stream being reassembled
    int streamCode = -1;
    CReportQueue cmdIn, dataIn;
    bool endless = false;         // the current answer never ends
    uint8_t endlessCode = 1;
    uint16_t endlessOrder = 0;

    explicit CInstrument(const std::string& serialNumber);
    void ResetContents();
};

// ---- Sensor model (SimSensor.cpp) ----
// Fills the factory-memory kinds of a fresh instrument (device ID from the serial number).
void BuildFactoryData(CInstrument& inst);
// The default smooth lamp in W m^-2 nm^-1.
void DefaultLamp(float* spectrum);
// The published illuminants the instrument holds when it is new.
void DefaultRecords(std::vector<tLXSIM_RECORD>& records);
// 132 floats (128 counts, temperature, three monitor values) of a reading of the lamp, and its
// exposure time; dark=true reads with the shutter closed at the given exposure.
void RawReading(const CInstrument& inst, bool dark, uint32_t exposure, float out[132], uint32_t* usedExposure);
// Exposure time of a normal reading.
uint32_t ReadingExposure();

} // namespace lxsim

namespace lxsim {

struct CFault {
    int kind;
    long long target;  // absolute report or exchange number it applies to
    int value;
};

// The whole simulated desk: attached instruments, the report log, counters and faults.
class CSimulator {
public:
    CSimulator();
    void Reset();

    std::vector<CInstrument*> instruments;  // owned
    ~CSimulator();
    int Plug(const std::string& serial);
    void UnplugAll();

    // Report traffic of one instrument.
    tDICOM_ERROR_TYPE Write(int index, const Report& report);
    tDICOM_ERROR_TYPE Read(int index, bool dataPipe, Report* report);
    void Flush(int index, bool dataPipe);

    // Log.
    static constexpr size_t kLogCapacity = 4096;
    std::vector<tLXSIM_LOGENTRY> log;  // ring, allocated once
    long long logTotal = 0;
    long long logCleared = 0;
    void Log(int index, int pipe, const Report& report);

    // Counters and faults.
    long long writes = 0, cmdReads = 0, dataReads = 0, exchanges = 0, exchangesCleared = 0;
    std::vector<CFault> faults;
    int measureSteps = 2;
    bool count20000 = false;
    int calibLeading = 0;
    bool exposeNever = false;
    bool noMeasureTime = false;
    bool timeNever = false;
    int oneCount20000 = 0;
    int storedCount = -1;
    // Scripted answers of the next request, per pipe (empty: none); set[pipe] tells whether one is set.
    std::vector<Report> scripted[2];
    bool scriptedSet[2] = {false, false};

    // Forced results per liblxhid call.
    struct CForced {
        std::string function;
        int result;
        int times;
    };

private:
    void Request(CInstrument& inst, int code, const uint8_t* p, size_t n);
    void Handle(CInstrument& inst, int code, const uint8_t* p, size_t n, size_t blockLimit);
    int TakeFault(int kind, long long target, int* value);
};

CSimulator& Sim();
// Results scripted per liblxhid call (kept apart so that the USB backend never builds the simulator).
std::vector<CSimulator::CForced>& ForcedCalls();

} // namespace lxsim
