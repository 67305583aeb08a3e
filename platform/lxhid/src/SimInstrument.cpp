// The simulated LX-610K's answers: request reassembly, every command code, and the faults that bend
// an answer.
#include "SimInstrument.h"

#include <algorithm>
#include <cstring>

namespace lxsim {

// Writes the low 16 bits with the high byte first, the byte order used for multi-byte values in
// the reports. Higher bits are dropped: 0x12345 becomes 23 45.
void PutU16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void PutU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Sends the float's bit pattern, not a converted number, so 1.0f becomes 3F 80 00 00. GetF32
// undoes it exactly.
void PutF32(uint8_t* p, float v)
{
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(p, u);
}

uint32_t GetU16(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

// Each byte is widened before the shift; a plain int would overflow for a first byte of 0x80 or
// more.
uint32_t GetU32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

float GetF32(const uint8_t* p)
{
    const uint32_t u = GetU32(p);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

namespace {

// The return code in byte 0 of an answer report: kOk for a command carried out, kRefused for one
// turned down.
constexpr uint8_t kOk = 1;
constexpr uint8_t kRefused = 2;
constexpr size_t kMemorySize = 65536;
// A stream grows in whole reports, so it can overshoot the data it carries: 33888 bytes need 565
// reports, which is 33900 bytes. The extra 60 leaves room for that padding.
constexpr size_t kStreamLimit = 33888 + 60;  // the longest request stream (factory data) and one report
constexpr uint32_t kMeasureTime = 1500;

// Packs the two lowest decimal digits, one per half byte: 12 becomes 0x12. Hundreds are lost, so
// the caller must split larger numbers first.
uint8_t Bcd(unsigned v)
{
    return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10));
}

// Queues an answer of n bytes (one report of type 4 up to 60 bytes, else types 1, 2 ..., 3).
void PushBlock(CReportQueue& q, uint8_t code, const uint8_t* bytes, size_t n)
{
    // An empty block still yields one report, so the host gets an answer. 1704 bytes give 29
    // reports, the last holding 24 bytes.
    const size_t reports = n <= 60 ? 1 : (n + 59) / 60;
    for (size_t r = 0; r < reports; ++r) {
        Report rep{};
        rep[0] = code;
        rep[1] = reports == 1 ? 4 : r == 0 ? 1 : r + 1 == reports ? 3 : 2;
        // Reports are numbered from 0 within one answer.
        PutU16(&rep[2], static_cast<uint32_t>(r));
        const size_t from = 60 * r;
        // The report starts zeroed, so whatever the last piece does not fill stays 0.
        if (bytes && from < n) std::memcpy(&rep[4], bytes + from, std::min<size_t>(60, n - from));
        q.Push(rep);
    }
}

// params60 must be null or point to 60 readable bytes, since all 60 are copied. Null sends zeros.
void PushSingle(CReportQueue& q, uint8_t code, const uint8_t* params60 = nullptr)
{
    PushBlock(q, code, params60, params60 ? 60 : 0);
}

// Four codes keep one value per selector byte, the others one value in all. Code 54 with selector
// 2 gives 13826 (54 * 256 + 2); code 160 gives 160 << 8 whatever its parameters, which the
// exposure lookups in Handle rely on.
uint32_t SettingKey(int code, const uint8_t* p)
{
    const bool selected = code == 53 || code == 54 || code == 192 || code == 216;
    return static_cast<uint32_t>(code) << 8 | (selected ? p[1] : 0);
}

// Fills bytes 4 to 10 only; the selector in byte 1 is left as the caller set it.
void DateBlock(uint8_t* p, unsigned year, unsigned month, unsigned day)
{
    PutU16(&p[4], year);
    p[6] = static_cast<uint8_t>(month);
    p[7] = static_cast<uint8_t>(day);
    p[8] = 8;
    p[9] = 30;
    p[10] = 0;
}

// The value a setting reads as until it is first written. The selector arrives as 0 for codes that
// SettingKey does not split, so byte 1 is then 0 unless a case below sets it.
std::array<uint8_t, 60> DefaultSetting(int code, uint8_t selector)
{
    std::array<uint8_t, 60> s{};
    s[1] = selector;
    switch (code) {
    case 35: s[1] = 2; break;              // exposure-time setting
    case 26: PutU16(&s[2], 1); break;      // target number
    case 38: PutU16(&s[2], 10); break;     // timer
    case 39:
        // Gives 450, 500, 550 and 600 in bytes 2 to 9.
        for (int i = 0; i < 4; ++i) PutU16(&s[2 + 2 * i], 450 + 50 * i);
        break;
    case 54: DateBlock(s.data(), 2027, 1 + selector, 1); break;
    case 182: DateBlock(s.data(), 2025, 6, 1); break;
    case 192:
        if (selector == 2) PutU16(&s[8], 300);
        if (selector == 4) s[3] = 0x5;
        break;
    case 212: s[1] = 1; break;
    case 213: DateBlock(s.data(), 2026, 12, 17); break;
    default: break;
    }
    return s;
}

// Builds the 1704-byte packet that command 19 sends; out must have that much room. The spectrum
// fills bytes 4 to 1687 (421 * 4 bytes), and the date and the remaining fields follow. Bytes not
// assigned stay 0 from the memset.
void MeasPacket(const tLXSIM_RECORD& r, uint32_t number, uint8_t* out)
{
    std::memset(out, 0, 1704);
    PutU16(&out[2], number);
    for (int i = 0; i < 421; ++i) PutF32(&out[4 + 4 * i], r.spectrum[i]);
    PutU16(&out[1688], r.year);
    out[1690] = r.month;
    out[1691] = r.day;
    out[1692] = r.hour;
    out[1693] = r.minute;
    out[1694] = r.second;
    out[1696] = r.observer;
    out[1697] = r.carriedC;
    PutU16(&out[1698], r.carriedA);
    PutU16(&out[1700], r.carriedB);
}

// The reverse of MeasPacket, with the same offsets, so a change to one layout needs the same
// change in the other. It reads up to byte 1701 without a length check, and leaves the number in
// bytes 2 and 3 to the caller.
tLXSIM_RECORD FromMeasPacket(const uint8_t* in)
{
    tLXSIM_RECORD r = {};
    for (int i = 0; i < 421; ++i) r.spectrum[i] = GetF32(&in[4 + 4 * i]);
    r.year = static_cast<uint16_t>(GetU16(&in[1688]));
    r.month = in[1690];
    r.day = in[1691];
    r.hour = in[1692];
    r.minute = in[1693];
    r.second = in[1694];
    r.observer = in[1696];
    r.carriedC = in[1697];
    r.carriedA = static_cast<uint16_t>(GetU16(&in[1698]));
    r.carriedB = static_cast<uint16_t>(GetU16(&in[1700]));
    return r;
}

// A measurement record (leading exposure time, 132 floats) as nine data reports of kind 2.
void PushReading(CReportQueue& q, uint32_t leading, const float* values)
{
    // 4 bytes of exposure and 132 * 4 bytes of values make 532; the ninth report carries the last
    // 52.
    uint8_t block[532];
    PutU32(&block[0], leading);
    for (int i = 0; i < 132; ++i) PutF32(&block[4 + 4 * i], values[i]);
    PushBlock(q, 2, block, sizeof(block));
}

} // namespace

CInstrument::CInstrument(const std::string& serialNumber) : serial(serialNumber)
{
    ResetContents();
}

// Puts contents and running state back to their defaults. It also drops a half-received request
// and unread answers, so nothing from before can be taken for the answer to a later command.
void CInstrument::ResetContents()
{
    BuildFactoryData(*this);
    DefaultRecords(records);
    DefaultLamp(lamp);
    firmware[0] = 1;
    firmware[1] = 12;
    firmware[2] = 5;
    settings.clear();
    for (auto& t : targets) t.clear();
    for (auto& u : userCal) u.clear();
    for (auto& r : ranks) r.clear();
    // Slot 1 holds a rank that passes the library's checks: a square around the white point.
    ranks[0].assign(208, 0);
    // Byte 1 is the slot number, the same place where command 22 looks for it.
    ranks[0][1] = 1;
    ranks[0][3] = 4;
    // Copies the five letters without a terminator; the zero fill above supplies it.
    std::memcpy(&ranks[0][4], "White", 5);
    ranks[0][44] = 1;
    // Four x, y pairs, the corners of the square, stored from byte 48 on.
    const float pts[8] = {0.30f, 0.31f, 0.34f, 0.31f, 0.34f, 0.35f, 0.30f, 0.35f};
    for (int i = 0; i < 8; ++i) PutF32(&ranks[0][48 + 4 * i], pts[i]);
    supportData.assign(8012, 0);
    PutU32(&supportData[4], 0x01020304u);
    PutU32(&supportData[8], 0x05060708u);
    // A ramp from 0 to 3999 that fills the block exactly to its end: 12 + 2 * 4000 = 8012.
    for (int i = 0; i < 4000; ++i) PutU16(&supportData[12 + 2 * i], static_cast<uint32_t>(i));
    memory.assign(kMemorySize, 0);
    remote = 0;
    measuring = measured = manual = calibrating = false;
    exposeState = 1;
    exposeReads = 0;
    stream.clear();
    // -1 means that no multi-report request is open; Write tests for it before accepting a
    // continuation.
    streamCode = -1;
    cmdIn.Clear();
    dataIn.Clear();
    endless = false;
}

// Finds a fault due at this counter value and removes it, so it strikes once. value is written
// only when 1 is returned. Of two equal entries only the first is taken.
int CSimulator::TakeFault(int kind, long long target, int* value)
{
    for (size_t i = 0; i < faults.size(); ++i)
        if (faults[i].kind == kind && faults[i].target == target) {
            *value = faults[i].value;
            faults.erase(faults.begin() + static_cast<long>(i));
            return 1;
        }
    return 0;
}

// Takes one 64-byte report: code in byte 0, packet type in byte 1, parameters from byte 4. A
// complete request goes to Request, which queues the answer for later reads. The index must belong
// to an attached instrument, as it is not checked here.
tDICOM_ERROR_TYPE CSimulator::Write(int index, const Report& rep)
{
    CInstrument& inst = *instruments[static_cast<size_t>(index)];
    // Counted before the fault check, so the first report is number 1 and a failing one uses up
    // its number too. A failing report is neither logged nor delivered.
    const long long n = ++writes;
    int value = 0;
    if (TakeFault(LXSIM_FAULT_WRITE_REPORT, n, &value)) return static_cast<tDICOM_ERROR_TYPE>(value);
    Log(index, LXSIM_PIPE_CMD_OUT, rep);

    const int code = rep[0];
    const int type = rep[1];
    const uint8_t* params = &rep[4];
    // Memory chunks carry their own packet types; each is answered on its own.
    if (code == 177 || code == 179) {
        // Passes all 64 bytes, because the handler needs the order number in bytes 2 and 3 to
        // place the chunk.
        Request(inst, code, rep.data(), 64);
        return DICOM_SUCCESS;
    }
    switch (type) {
    case 4:
        // A single-report request is complete in itself and discards an unfinished stream.
        inst.stream.clear();
        inst.streamCode = -1;
        Request(inst, code, params, 60);
        break;
    case 1:
        // A first report starts afresh, replacing an unfinished stream. Nothing is answered until
        // the report of type 3 arrives.
        inst.stream.assign(params, params + 60);
        inst.streamCode = code;
        break;
    case 2:
    case 3:
        // A continuation without a first report is refused: code -1 matches no command and ends in
        // the default branch of Handle.
        if (inst.streamCode < 0) {
            Request(inst, -1, params, 60);
            break;
        }
        // A stream that would pass the limit is dropped and refused. Its remaining reports then
        // find no open stream and are refused one by one.
        if (inst.stream.size() + 60 > kStreamLimit) {
            inst.stream.clear();
            inst.streamCode = -1;
            Request(inst, -1, params, 60);
            break;
        }
        inst.stream.insert(inst.stream.end(), params, params + 60);
        if (type == 3) {
            // The code of the first report decides the command. Stream and code are taken out of
            // the instrument before the request runs, which leaves it ready for the next stream.
            const int streamCode = inst.streamCode;
            inst.streamCode = -1;
            std::vector<uint8_t> whole;
            whole.swap(inst.stream);
            Request(inst, streamCode, whole.data(), whole.size());
        }
        break;
    default:
        Request(inst, -1, params, 60);
        break;
    }
    return DICOM_SUCCESS;
}

// Delivers the oldest queued report of one pipe. An injected failure returns before the queue is
// touched, so the report it hit is still there for the next read.
tDICOM_ERROR_TYPE CSimulator::Read(int index, bool dataPipe, Report* out)
{
    CInstrument& inst = *instruments[static_cast<size_t>(index)];
    const long long n = dataPipe ? ++dataReads : ++cmdReads;
    int value = 0;
    if (TakeFault(dataPipe ? LXSIM_FAULT_READ_DATA_REPORT : LXSIM_FAULT_READ_CMD_REPORT, n, &value))
        return static_cast<tDICOM_ERROR_TYPE>(value);
    CReportQueue& q = dataPipe ? inst.dataIn : inst.cmdIn;
    if (!q.Pop(out)) {
        // An answer that never ends keeps coming as middle reports.
        if (!inst.endless || (inst.endlessCode == 1) != dataPipe) return DICOM_ERR_TIMEOUT;
        Report rep{};
        rep[0] = 1;
        rep[1] = 2;
        // The order numbers carry on from the queued part of the answer and wrap to 0 after 65535.
        PutU16(&rep[2], inst.endlessOrder++);
        *out = rep;
    }
    Log(index, dataPipe ? LXSIM_PIPE_DATA_IN : LXSIM_PIPE_CMD_IN, *out);
    return DICOM_SUCCESS;
}

// Empties one pipe, and ends an endless answer whichever pipe it runs on; otherwise reads would go
// on producing reports after the flush.
void CSimulator::Flush(int index, bool dataPipe)
{
    CInstrument& inst = *instruments[static_cast<size_t>(index)];
    (dataPipe ? inst.dataIn : inst.cmdIn).Clear();
    inst.endless = false;
}

// Runs one complete request: Handle queues the answer, a scripted answer may replace it, and then
// the faults set for this exchange alter what was queued. Refused requests count as exchanges too.
void CSimulator::Request(CInstrument& inst, int code, const uint8_t* p, size_t n)
{
    const long long exchange = ++exchanges;
    inst.endless = false;
    // Unread reports of earlier answers may still be queued. These marks limit everything below to
    // the reports this request adds.
    const size_t cmdStart = inst.cmdIn.Size();
    const size_t dataStart = inst.dataIn.Size();
    int value = 0;
    size_t blockLimit = static_cast<size_t>(-1);
    // The limit applies only to answers sent through the block helper in Handle. A negative value
    // counts as 0, which leaves one report of zeros.
    if (TakeFault(LXSIM_FAULT_SHORT_BLOCK, exchange, &value)) blockLimit = static_cast<size_t>(std::max(0, value));

    uint8_t padded[60] = {};
    // Handlers read parameters up to byte 59 without asking, so a shorter request is padded with
    // zeros.
    if (n < 60) {
        std::memcpy(padded, p, n);
        p = padded;
        n = 60;
    }
    Handle(inst, code, p, n, blockLimit);
    for (int pipe = 0; pipe < 2; ++pipe) {
        if (!scriptedSet[pipe]) continue;
        CReportQueue& sq = pipe == 0 ? inst.cmdIn : inst.dataIn;
        const size_t start = pipe == 0 ? cmdStart : dataStart;
        while (sq.Size() > start) sq.DropBack();
        // A script serves one request and is then cleared. It is put in before the faults are
        // applied, so they bend a scripted answer as well.
        for (const Report& r : scripted[pipe]) sq.Push(r);
        scripted[pipe].clear();
        scriptedSet[pipe] = false;
    }

    // Faults that bend the answer of this exchange (on the command pipe).
    CReportQueue& q = inst.cmdIn;
    const size_t cmdEnd = q.Size();
    if (TakeFault(LXSIM_FAULT_RETURN_CODE, exchange, &value))
        for (size_t i = cmdStart; i < cmdEnd; ++i) q.At(i)[0] = static_cast<uint8_t>(value);
    // Starts at the second report, so an answer of one report stays as it is although the fault is
    // used up.
    if (TakeFault(LXSIM_FAULT_LATER_RETURN_CODE, exchange, &value))
        for (size_t i = cmdStart + 1; i < cmdEnd; ++i) q.At(i)[0] = static_cast<uint8_t>(value);
    // The value packs position and content: 0x0705 sets parameter byte 7 to 5. Positions from 60
    // on are ignored, as they lie outside the report.
    if (cmdEnd > cmdStart && TakeFault(LXSIM_FAULT_ANSWER_BYTE, exchange, &value) && (value >> 8) < 60)
        q.At(cmdStart)[4 + (value >> 8)] = static_cast<uint8_t>(value & 0xff);
    if (cmdEnd > cmdStart && TakeFault(LXSIM_FAULT_ANSWER_TYPE, exchange, &value))
        q.At(cmdStart)[1] = static_cast<uint8_t>(value);
    // The former last report must stop closing the answer before more are added. With value 2, a
    // single report of type 4 becomes types 1, 2, 3 with order numbers 0, 1, 2.
    if (cmdEnd > cmdStart && TakeFault(LXSIM_FAULT_EXTRA_REPORTS, exchange, &value) && value > 0) {
        Report& last = q.At(cmdEnd - 1);
        if (cmdEnd - cmdStart == 1 && last[1] == 4) last[1] = 1;
        else last[1] = 2;
        const Report proto = last;
        for (int i = 0; i < value; ++i) {
            Report extra = proto;
            extra[1] = i + 1 == value ? 3 : 2;
            PutU16(&extra[2], static_cast<uint32_t>(cmdEnd - cmdStart + static_cast<size_t>(i)));
            q.Push(extra);
        }
    }
    // A non-zero value makes the data pipe endless, 0 the command pipe. Read then invents further
    // reports once the queue is empty, until a flush or the next request.
    if (TakeFault(LXSIM_FAULT_ENDLESS, exchange, &value)) {
        CReportQueue& eq = value ? inst.dataIn : inst.cmdIn;
        const size_t start = value ? dataStart : cmdStart;
        if (eq.Size() > start) eq.At(eq.Size() - 1)[1] = 2;
        if (eq.Size() > start && eq.At(start)[1] == 4) eq.At(start)[1] = 1;
        inst.endless = true;
        inst.endlessCode = static_cast<uint8_t>(value ? 1 : 0);
        // Numbering continues after the reports queued for this request: after nine, numbered 0 to
        // 8, the next is 9.
        inst.endlessOrder = static_cast<uint16_t>(eq.Size() - start);
    }
}

// Carries out one command and queues its answer. p must hold at least 60 bytes, or the whole
// 64-byte report for codes 177 and 179. Byte 0 is usually the sub-command. Longer writes check n
// before they copy.
void CSimulator::Handle(CInstrument& inst, int code, const uint8_t* p, size_t n, size_t blockLimit)
{
    CReportQueue& q = inst.cmdIn;
    auto block = [&](const uint8_t* bytes, size_t size) { PushBlock(q, kOk, bytes, std::min(size, blockLimit)); };
    uint8_t a[60] = {};
    const uint8_t sub = p[0];

    switch (code) {
    case 1:  // remote mode
        // Any other sub-command only reads. The answer carries the mode in force after the
        // command.
        if (sub == 1) inst.remote = p[1] ? 1 : 0;
        a[0] = sub;
        a[1] = inst.remote;
        PushSingle(q, kOk, a);
        return;
    case 16:  // zero calibration
        if (sub == 0) {
            inst.calibrating = true;
            inst.stepsLeft = measureSteps;
        } else if (sub == 1) {
            // State 3 is finished, 4 still running. With two steps, the status queries after a
            // start answer 4, 4, 3. Without a start the answer is 3 at once.
            a[1] = 3;
            if (inst.calibrating && timeNever) {
                a[1] = 4;
            } else if (inst.calibrating && inst.stepsLeft > 0) {
                a[1] = 4;
                --inst.stepsLeft;
            } else {
                inst.calibrating = false;
            }
            a[2] = 1;  // calibration state: a measurement is allowed
        } else if (sub == 3) {
            float values[132];
            uint32_t exposure = 0;
            RawReading(inst, true, (p[3] & 1) ? 1600 : 50000, values, &exposure);
            // The reading goes to the data pipe, while the command pipe still gets its own answer
            // below. A negative leading value is sent as its 32-bit pattern: -20 becomes FF FF FF
            // EC.
            PushReading(inst.dataIn, calibLeading ? static_cast<uint32_t>(calibLeading) : exposure, values);
        }
        PushSingle(q, kOk, a);
        return;
    case 17:  // measurement
        if (sub == 0 || sub == 4) {
            // With the no-time fault the measurement counts as finished from the start, so no
            // status query shows it running.
            inst.measuring = !noMeasureTime;
            inst.measured = noMeasureTime;
            inst.manual = sub == 4;
            inst.stepsLeft = measureSteps;
        } else if (sub == 1) {
            a[1] = 3;
            if (inst.measuring && timeNever) {
                a[1] = 4;
            } else if (inst.measuring && inst.stepsLeft > 0) {
                a[1] = 4;
                --inst.stepsLeft;
            } else if (inst.measuring) {
                inst.measuring = false;
                inst.measured = true;
            }
            // The time is present in every status answer, running or finished, unless one of the
            // two timing faults leaves it 0.
            if (!noMeasureTime && !timeNever) PutU32(&a[4], kMeasureTime);
        } else if (sub == 2) {
            inst.measuring = false;
        } else if (sub == 3) {
            float values[132];
            uint32_t exposure = 0;
            uint32_t wanted = 0;
            // Only a measurement started with sub-command 4 uses the exposure written with setting
            // 160, bytes 16 to 19. Otherwise wanted stays 0.
            if (inst.manual) {
                for (const auto& s : inst.settings)
                    if (s.first == (160u << 8)) wanted = GetU32(&s.second[16]);
            }
            RawReading(inst, false, wanted, values, &exposure);
            // Only the first 128 values are replaced; the last four of the 132 keep their reading.
            if (count20000)
                for (int i = 0; i < 128; ++i) values[i] = 20000.0f;
            // The fault value counts from 1, so 1 changes values[0]. It must not exceed 132.
            if (oneCount20000 > 0) values[oneCount20000 - 1] = 20000.0f;
            PushReading(inst.dataIn, exposure, values);
        }
        PushSingle(q, kOk, a);
        return;
    case 18: {  // factory memory
        const uint8_t op = sub;
        const uint8_t kind = p[1];
        if (kind > 3 || op > 4) {
            PushSingle(q, kRefused);
            return;
        }
        if (op == 0 || op == 2) {
            // The data follows a four-byte head that repeats the operation and the kind.
            std::vector<uint8_t> answer(4 + inst.kind[kind].size());
            answer[0] = op;
            answer[1] = kind;
            std::copy(inst.kind[kind].begin(), inst.kind[kind].end(), answer.begin() + 4);
            block(answer.data(), answer.size());
            return;
        }
        if (op == 1) {
            // Kind 2 cannot be written. The length check keeps the copy below from reading past
            // the request.
            if (kind == 2 || n < 4 + kKindSize[kind]) {
                PushSingle(q, kRefused);
                return;
            }
            inst.kind[kind].assign(p + 4, p + 4 + kKindSize[kind]);
        }
        PushSingle(q, kOk);
        return;
    }
    case 19: {  // stored measurements
        const uint32_t number = GetU16(&p[2]);
        const size_t count = inst.records.size();
        if (sub == 3) {
            // A negative storedCount means no fault, so 0 can be forced as a count as well.
            PutU16(&a[2], storedCount >= 0 ? static_cast<uint32_t>(storedCount) : static_cast<uint32_t>(count));
            PushSingle(q, kOk, a);
        } else if (sub == 0) {
            if (number < 1 || number > count) {
                PushSingle(q, kRefused);
                return;
            }
            uint8_t packet[1704];
            MeasPacket(inst.records[number - 1], number, packet);
            block(packet, sizeof(packet));
        } else if (sub == 1) {
            // Number count + 1 appends, a lower one overwrites. With 5 stored, 6 is accepted and 7
            // refused, which keeps the numbering without gaps; 100 is the upper end.
            if (n < 1704 || number < 1 || number > count + 1 || number > 100) {
                PushSingle(q, kRefused);
                return;
            }
            const tLXSIM_RECORD r = FromMeasPacket(p);
            if (number <= count) inst.records[number - 1] = r;
            else inst.records.push_back(r);
            PushSingle(q, kOk);
        } else if (sub == 2) {
            // Number 0 removes everything. Removing one moves the later ones down: after deleting
            // 2 of 3, the former 3 is number 2.
            if (number == 0) inst.records.clear();
            else if (number <= count) inst.records.erase(inst.records.begin() + static_cast<long>(number - 1));
            else {
                PushSingle(q, kRefused);
                return;
            }
            PushSingle(q, kOk);
        } else {
            PushSingle(q, kRefused);
        }
        return;
    }
    case 20:
    case 21:
    case 22: {  // targets, user calibrations, ranks
        const bool rank = code == 22;
        std::vector<uint8_t>* slots = code == 20 ? inst.targets : code == 21 ? inst.userCal : inst.ranks;
        const uint32_t limit = code == 21 ? 10 : 20;
        const size_t size = rank ? 208 : 1708;
        // Ranks carry their slot number in byte 1, the other two kinds in bytes 2 and 3.
        const uint32_t number = rank ? p[1] : GetU16(&p[2]);
        if (sub == 2 && number == 0) {
            for (uint32_t i = 0; i < limit; ++i) slots[i].clear();
            PushSingle(q, kOk);
            return;
        }
        if (number < 1 || number > limit) {
            PushSingle(q, kRefused);
            return;
        }
        std::vector<uint8_t>& slot = slots[number - 1];
        if (sub == 3) {
            a[4] = slot.empty() ? 0 : 1;
            PushSingle(q, kOk, a);
        } else if (sub == 0) {
            if (slot.empty()) PushSingle(q, kRefused);
            else block(slot.data(), slot.size());
        } else if (sub == 1) {
            // The stream arrives in steps of 60, so it may be longer than the record: 1708 bytes
            // take 29 reports, or 1740 bytes. Only the first size bytes are kept.
            if (n < size) {
                PushSingle(q, kRefused);
                return;
            }
            slot.assign(p, p + size);
            // Byte 0 held the write sub-command; it is cleared so that a later read does not
            // return it.
            slot[0] = 0;
            PushSingle(q, kOk);
        } else if (sub == 2) {
            slot.clear();
            PushSingle(q, kOk);
        } else {
            PushSingle(q, kRefused);
        }
        return;
    }
    case 144:  // support data
        if (sub == 0) {
            block(inst.supportData.data(), inst.supportData.size());
            return;
        }
        if (sub == 1 && n >= 8012) {
            inst.supportData.assign(p, p + 8012);
            inst.supportData[0] = 0;
            PushSingle(q, kOk);
            return;
        }
        PushSingle(q, kRefused);
        return;
    case 162:  // exposure control
        if (sub == 2) {
            a[0] = 1;
            // After a state was set, the first query answers 2 and the following ones 1. With the
            // fault set it stays at 2.
            if (exposeNever || inst.exposeReads > 0) {
                a[0] = 2;
                if (inst.exposeReads > 0) --inst.exposeReads;
            }
        } else {
            inst.exposeState = sub;
            inst.exposeReads = 1;
            a[0] = sub;
        }
        PushSingle(q, kOk, a);
        return;
    case 163: {  // raw data
        const uint32_t selector = GetU32(&p[0]);
        float values[132];
        uint32_t exposure = 0;
        // The exposure of the measuring factor when one was written, else the instrument's own.
        uint32_t wanted = 0;
        // Here a written exposure applies whether or not the last measurement was started with
        // sub-command 4.
        for (const auto& s : inst.settings)
            if (s.first == (160u << 8)) wanted = GetU32(&s.second[16]);
        RawReading(inst, false, wanted, values, &exposure);
        if (oneCount20000 > 0) values[oneCount20000 - 1] = 20000.0f;
        if (selector == 0) {
            // The count 132, then as many floats: 133 words of 4 bytes.
            uint8_t words[4 * 133];
            PutU32(&words[0], 132);
            for (int i = 0; i < 132; ++i) PutF32(&words[4 + 4 * i], values[i]);
            block(words, sizeof(words));
        } else {
            uint8_t shorts[2 * 130];
            PutU16(&shorts[0], selector);
            PutU16(&shorts[2], 128);
            // The fraction is cut off and the count shifted left by two: 100.7 gives 400. The cap
            // at 16383 keeps the result within 16 bits, at most 65532.
            for (int i = 0; i < 128; ++i)
                PutU16(&shorts[4 + 2 * i], static_cast<uint32_t>(std::min(values[i], 16383.0f)) << 2);
            block(shorts, sizeof(shorts));
        }
        return;
    }
    case 176:
    case 178:  // announce a memory transfer
        // The chunks that follow carry only an order number and rely on this address, so the
        // announcement has to come first.
        inst.memoryAddress = GetU32(&p[4]);
        inst.memoryLength = GetU32(&p[8]);
        PushSingle(q, kOk);
        return;
    case 177:
    case 179: {  // memory chunks (p is the whole report here)
        const uint32_t order = GetU16(&p[2]);
        // With address 256, chunk 2 starts at byte 376. A chunk that does not fit whole into the
        // memory is refused.
        const size_t offset = static_cast<size_t>(inst.memoryAddress) + 60u * order;
        uint8_t* where = offset + 60 <= inst.memory.size() ? &inst.memory[offset] : nullptr;
        if (!where) {
            PushSingle(q, kRefused);
            return;
        }
        Report rep{};
        rep[0] = kOk;
        rep[1] = 4;
        // The order number is returned so that the host can match the answer to its chunk.
        PutU16(&rep[2], order);
        if (code == 177) std::memcpy(where, &p[4], 60);
        else std::memcpy(&rep[4], where, 60);
        q.Push(rep);
        return;
    }
    case 193:  // battery
        a[0] = 3;
        PutU16(&a[4], 0x0E10);
        PushSingle(q, kOk, a);
        return;
    case 208:  // keys
        a[2] = 1;
        PushSingle(q, kOk, a);
        return;
    case 214:  // clock register
        a[0] = 0x12;
        a[1] = 0x34;
        a[2] = 0x56;
        PushSingle(q, kOk, a);
        return;
    case 224:  // echo on the command pipe
        PushSingle(q, kOk, p);
        return;
    case 225: {  // echo on the data pipe
        Report rep{};
        // Byte 0 repeats the command code instead of a return code, and the command pipe gets no
        // answer.
        rep[0] = 225;
        rep[1] = 4;
        std::memcpy(&rep[4], p, 60);
        inst.dataIn.Push(rep);
        return;
    }
    case 241:  // firmware version: three BCD version words
        a[0] = Bcd(inst.firmware[0]);
        a[1] = Bcd(inst.firmware[1]);
        // The revision takes two bytes because Bcd holds only two digits: 5 gives 00 05, 105 gives
        // 01 05.
        a[2] = Bcd(inst.firmware[2] / 100);
        a[3] = Bcd(inst.firmware[2] % 100);
        a[4] = 0x01;
        a[5] = 0x00;
        a[8] = 0x02;
        a[9] = 0x03;
        a[11] = 0x01;
        PushSingle(q, kOk, a);
        return;
    case 180:
    case 181:
    case 194:
    case 211:  // commands without data
        PushSingle(q, kOk);
        return;
    case 26: case 27: case 28: case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39:
    case 49: case 50: case 51: case 52: case 53: case 54: case 160: case 164: case 182: case 192:
    case 210: case 212: case 213: case 215: case 216: case 217: {  // plain settings
        const uint32_t key = SettingKey(code, p);
        auto it = std::find_if(inst.settings.begin(), inst.settings.end(),
                               [key](const auto& s) { return s.first == key; });
        if (sub == 1) {
            std::array<uint8_t, 60> value{};
            std::memcpy(value.data(), p, 60);
            // Clears the sub-command before storing, so a later read starts with 0 like an
            // unwritten default.
            value[0] = 0;
            if (it == inst.settings.end()) inst.settings.emplace_back(key, value);
            else it->second = value;
            PushSingle(q, kOk, value.data());
            return;
        }
        // Any sub-command but 1 reads. A default is built on the spot and not stored; the low byte
        // of the key gives back the selector.
        const std::array<uint8_t, 60> value =
            it == inst.settings.end() ? DefaultSetting(code, static_cast<uint8_t>(key & 0xff)) : it->second;
        PushSingle(q, kOk, value.data());
        return;
    }
    default:
        // Unknown codes end here, as do the malformed requests that Write passes on with code -1.
        PushSingle(q, kRefused);
        return;
    }
}

} // namespace lxsim
