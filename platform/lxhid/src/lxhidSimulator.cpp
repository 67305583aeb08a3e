// The simulator backend of liblxhid and the hooks of lxhidSimulator.h.
#include "LxhidBackend.h"
#include "SimInstrument.h"

#include <cstring>
#include <string>

namespace lxsim {

// The list lives outside CSimulator so that forced results can be set and looked up without
// building the simulator. The constructor of CSimulator clears it through Reset, so it is built
// first and destroyed last.
std::vector<CSimulator::CForced>& ForcedCalls()
{
    static std::vector<CSimulator::CForced> calls;
    return calls;
}

CSimulator& Sim()
{
    static CSimulator simulator;
    return simulator;
}

// Runs while the static in Sim() is still being initialized, so nothing reached from Reset may
// call Sim() again; Reset, Plug and UnplugAll work on the members directly for that reason.
CSimulator::CSimulator()
{
    Reset();
}

CSimulator::~CSimulator()
{
    UnplugAll();
}

// Brings back the state of a fresh process: the old instruments are gone, and one new instrument
// stands at index 0. Interfaces opened before are no longer known afterwards, so callers must
// enumerate again.
void CSimulator::Reset()
{
    UnplugAll();
    // Log writes by position and never grows the vector, so it needs its full size before the
    // first report.
    log.assign(kLogCapacity, tLXSIM_LOGENTRY{});
    logTotal = logCleared = 0;
    writes = cmdReads = dataReads = exchanges = exchangesCleared = 0;
    faults.clear();
    ForcedCalls().clear();
    measureSteps = 2;
    count20000 = false;
    calibLeading = 0;
    exposeNever = false;
    noMeasureTime = false;
    timeNever = false;
    oneCount20000 = 0;
    // Off is -1 here, not 0 as with the other standing faults; with it the instrument reports its
    // true number of records.
    storedCount = -1;
    for (int pipe = 0; pipe < 2; ++pipe) {
        scripted[pipe].clear();
        scriptedSet[pipe] = false;
    }
    Plug("61000001");
}

// Accepts exactly eight decimal digits and returns the index of the new instrument, or -1. After
// Reset, "12345678" gets index 1 and "1234567" is turned down.
int CSimulator::Plug(const std::string& serial)
{
    if (serial.size() != 8) return -1;
    for (char c : serial)
        if (c < '0' || c > '9') return -1;
    instruments.push_back(new CInstrument(serial));
    return static_cast<int>(instruments.size()) - 1;
}

void CSimulator::UnplugAll()
{
    // Interfaces refer to instruments by index alone, so they are dropped before the list empties;
    // a stale index would otherwise match whatever is plugged in next.
    lxhid::ForgetSimulatorInterfaces();
    for (CInstrument* inst : instruments) delete inst;
    instruments.clear();
}

// The log is a ring: entry number logTotal goes to slot logTotal modulo kLogCapacity, so a full
// log overwrites its oldest entry.
void CSimulator::Log(int index, int pipe, const Report& report)
{
    tLXSIM_LOGENTRY& e = log[static_cast<size_t>(logTotal % static_cast<long long>(kLogCapacity))];
    e.instrument = index;
    e.pipe = pipe;
    std::memcpy(e.report, report.data(), DICOM_REPORT_SIZE);
    // Counts up last, because the old value is the slot number just used. It does not wrap with
    // the ring, which lets LXSim_LogCount and LXSim_LogEntry work out what is still held.
    ++logTotal;
}

} // namespace lxsim

namespace lxhid {

using lxsim::Sim;

namespace {

// Tells whether the index names a plugged instrument; it does not look at the open flag. The sign
// is tested first, since a negative index would turn into a huge one in the cast.
bool Valid(const tagDICOM_INTERFACE& slot)
{
    return slot.instrument >= 0 && static_cast<size_t>(slot.instrument) < Sim().instruments.size();
}

// Keeps no state of its own: slot.instrument is the index into Sim().instruments, and each call
// looks the instrument up afresh.
class CSimulatorBackend final : public CBackend {
public:
    const char* Name() const override { return "simulator"; }

    // Takes the first instrument in plugging order that is not open. With two plugged, successive
    // calls give 0, then 1, then DICOM_ERR_NO_DEVICE until one is closed; on that error the slot
    // is left as it was.
    tDICOM_ERROR_TYPE Open(tagDICOM_INTERFACE& slot, const tagDICOM_INTERFACE*, int) override
    {
        auto& list = Sim().instruments;
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i]->open) {
                list[i]->open = true;
                slot.instrument = static_cast<int>(i);
                return DICOM_SUCCESS;
            }
        return DICOM_ERR_NO_DEVICE;
    }

    // A slot without a plugged instrument is ignored, so closing after UnplugAll does nothing.
    void Close(tagDICOM_INTERFACE& slot) override
    {
        if (!Valid(slot)) return;
        lxsim::CInstrument& inst = *Sim().instruments[static_cast<size_t>(slot.instrument)];
        // The instrument keeps its remote mode and memory; pending answers are gone.
        inst.open = false;
        inst.cmdIn.Clear();
        inst.dataIn.Clear();
        inst.endless = false;
    }

    tDICOM_ERROR_TYPE Serial(tagDICOM_INTERFACE& slot, wchar_t* buffer, size_t capacity) override
    {
        if (!Valid(slot)) return DICOM_ERR_DISCONNECTED;
        const std::string& s = Sim().instruments[static_cast<size_t>(slot.instrument)]->serial;
        // Widening char by char is enough because Plug lets only digits through.
        CopySerial(std::wstring(s.begin(), s.end()), buffer, capacity);
        return DICOM_SUCCESS;
    }

    // The caller's buffer must hold DICOM_REPORT_SIZE bytes. The timeout is ignored, as the
    // simulator has nothing to wait for.
    tDICOM_ERROR_TYPE Write(tagDICOM_INTERFACE& slot, const uint8_t* report, uint32_t) override
    {
        if (!Valid(slot)) return DICOM_ERR_DISCONNECTED;
        lxsim::Report r;
        std::memcpy(r.data(), report, DICOM_REPORT_SIZE);
        return Sim().Write(slot.instrument, r);
    }

    tDICOM_ERROR_TYPE Read(tagDICOM_INTERFACE& slot, Pipe pipe, uint8_t* report, uint32_t) override
    {
        if (!Valid(slot)) return DICOM_ERR_DISCONNECTED;
        lxsim::Report r;
        const tDICOM_ERROR_TYPE result = Sim().Read(slot.instrument, pipe == Pipe::DataIn, &r);
        // The caller's buffer is written only on success and keeps its old bytes on an error.
        if (result == DICOM_SUCCESS) std::memcpy(report, r.data(), DICOM_REPORT_SIZE);
        return result;
    }

    void Flush(tagDICOM_INTERFACE& slot, Pipe pipe) override
    {
        if (Valid(slot)) Sim().Flush(slot.instrument, pipe == Pipe::DataIn);
    }

    // Counts plugged instruments, whether open or not.
    tDICOM_ERROR_TYPE NumConnected(uint32_t* count) override
    {
        *count = static_cast<uint32_t>(Sim().instruments.size());
        return DICOM_SUCCESS;
    }

    bool IsConnected(tagDICOM_INTERFACE& slot) override { return Valid(slot); }
};

} // namespace

CBackend* CreateSimulatorBackend()
{
    // Builds the simulator now. Its constructor clears the forced calls, so building it later, at
    // the first use, would wipe out failures set in the meantime with LXSim_FailCall.
    Sim();
    return new CSimulatorBackend();
}

// Returns true and fills the result when a failure is set for this function; otherwise the result
// is left untouched.
bool ForcedResult(const char* function, tDICOM_ERROR_TYPE* result)
{
    auto& forced = lxsim::ForcedCalls();
    for (size_t i = 0; i < forced.size(); ++i) {
        if (forced[i].function != function) continue;
        *result = static_cast<tDICOM_ERROR_TYPE>(forced[i].result);
        // A positive count runs down and the entry goes at zero: with times 1 the first call fails
        // and the second is normal. A negative count never runs down and lasts until it is cleared
        // or replaced. Erasing inside the loop is fine because the function returns right after.
        if (forced[i].times > 0 && --forced[i].times == 0) forced.erase(forced.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

} // namespace lxhid

using lxsim::Sim;

namespace {

// Gives nullptr for an index out of range, which the hooks turn into -1. The pointer holds only
// until UnplugAll or Reset deletes the instrument.
lxsim::CInstrument* Instrument(int index)
{
    auto& list = Sim().instruments;
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
}

} // namespace

extern "C" {

LXHID_API void LXSim_Reset(void)
{
    // Exceptions are stopped here and in the other hooks that allocate, since they must not leave
    // through the C interface.
    try {
        Sim().Reset();
    } catch (...) {
    }
}

LXHID_API int LXSim_Plug(const char* serial)
{
    try {
        return serial ? Sim().Plug(serial) : -1;
    } catch (...) {
        return -1;
    }
}

LXHID_API void LXSim_UnplugAll(void)
{
    Sim().UnplugAll();
}

LXHID_API int LXSim_Count(void)
{
    return static_cast<int>(Sim().instruments.size());
}

LXHID_API int LXSim_RemoteMode(int instrument)
{
    const lxsim::CInstrument* inst = Instrument(instrument);
    return inst ? inst->remote : -1;
}

LXHID_API int LXSim_ClearRecords(int instrument)
{
    lxsim::CInstrument* inst = Instrument(instrument);
    if (!inst) return -1;
    inst->records.clear();
    return 0;
}

// Returns the number of records held. At 100 the memory is full: a further record is not stored
// and the result stays 100.
LXHID_API int LXSim_AddRecord(int instrument, const tLXSIM_RECORD* record)
{
    lxsim::CInstrument* inst = Instrument(instrument);
    if (!inst || !record) return -1;
    try {
        if (inst->records.size() < 100) inst->records.push_back(*record);
    } catch (...) {
        return -1;
    }
    return static_cast<int>(inst->records.size());
}

// Records are numbered from 1, so number 1 is records[0] and 0 is refused.
LXHID_API int LXSim_GetRecord(int instrument, int number, tLXSIM_RECORD* record)
{
    const lxsim::CInstrument* inst = Instrument(instrument);
    if (!inst || !record || number < 1 || static_cast<size_t>(number) > inst->records.size()) return -1;
    *record = inst->records[static_cast<size_t>(number - 1)];
    return 0;
}

LXHID_API int LXSim_RecordCount(int instrument)
{
    const lxsim::CInstrument* inst = Instrument(instrument);
    return inst ? static_cast<int>(inst->records.size()) : -1;
}

// A null spectrum brings back the default lamp; any other must hold as many values as the
// instrument's lamp array.
LXHID_API int LXSim_SetLamp(int instrument, const float* spectrum)
{
    lxsim::CInstrument* inst = Instrument(instrument);
    if (!inst) return -1;
    if (spectrum) std::memcpy(inst->lamp, spectrum, sizeof(inst->lamp));
    else lxsim::DefaultLamp(inst->lamp);
    return 0;
}

LXHID_API void LXSim_DefaultLamp(float* spectrum)
{
    if (spectrum) lxsim::DefaultLamp(spectrum);
}

LXHID_API int LXSim_SetFirmware(int instrument, unsigned major, unsigned minor, unsigned revision)
{
    lxsim::CInstrument* inst = Instrument(instrument);
    // The limits are the largest numbers that fit two, two and four BCD digits, the form in which
    // the firmware answer carries them.
    if (!inst || major > 99 || minor > 99 || revision > 9999) return -1;
    inst->firmware[0] = major;
    inst->firmware[1] = minor;
    inst->firmware[2] = revision;
    return 0;
}

// Copies exactly four bytes and looks for no terminator, so the argument must have four readable
// bytes.
LXHID_API int LXSim_SetSignature(int instrument, const char* signature4)
{
    lxsim::CInstrument* inst = Instrument(instrument);
    if (!inst || !signature4) return -1;
    std::memcpy(&inst->kind[0][20], signature4, 4);
    return 0;
}

// Packs the four decimal digits two to a byte: 6109 becomes 0x61 and 0x09. Above 9999 the
// thousands would no longer fit their half byte.
LXHID_API int LXSim_SetModel(int instrument, unsigned model)
{
    lxsim::CInstrument* inst = Instrument(instrument);
    if (!inst || model > 9999) return -1;
    inst->kind[0][6] = static_cast<uint8_t>((model / 1000) << 4 | (model / 100) % 10);
    inst->kind[0][7] = static_cast<uint8_t>(((model / 10) % 10) << 4 | model % 10);
    return 0;
}

// Entries since the last LXSim_ClearLog, but no more than the ring still holds.
LXHID_API int LXSim_LogCount(void)
{
    const long long n = Sim().logTotal - Sim().logCleared;
    const long long cap = static_cast<long long>(lxsim::CSimulator::kLogCapacity);
    return static_cast<int>(n < cap ? n : cap);
}

// Index 0 is the oldest entry still held. If three more reports than the capacity were logged and
// none cleared, first is 3, and slot 3 is the oldest one not overwritten.
LXHID_API int LXSim_LogEntry(int index, tLXSIM_LOGENTRY* entry)
{
    if (!entry || index < 0 || index >= LXSim_LogCount()) return -1;
    const long long first = Sim().logTotal - LXSim_LogCount();
    *entry = Sim().log[static_cast<size_t>((first + index) % static_cast<long long>(lxsim::CSimulator::kLogCapacity))];
    return 0;
}

// Only moves the marks and leaves the totals alone, because faults already set are stored as
// positions in those totals.
LXHID_API void LXSim_ClearLog(void)
{
    Sim().logCleared = Sim().logTotal;
    Sim().exchangesCleared = Sim().exchanges;
}

LXHID_API int LXSim_ExchangeCount(void)
{
    return static_cast<int>(Sim().exchanges - Sim().exchangesCleared);
}

static int SetFault(int kind, int k, int value);

LXHID_API int LXSim_SetFault(int kind, int k, int value)
{
    try {
        return SetFault(kind, k, value);
    } catch (...) {
        return -1;
    }
}

// Faults on reports and exchanges are stored as absolute positions, the current total plus k, so k
// counts from now: for command reads, 1 is the next report. The standing faults ignore k and hold
// until set again or cleared.
static int SetFault(int kind, int k, int value)
{
    lxsim::CSimulator& s = Sim();
    switch (kind) {
    case LXSIM_FAULT_WRITE_REPORT: s.faults.push_back({kind, s.writes + k, value}); return 0;
    case LXSIM_FAULT_READ_CMD_REPORT: s.faults.push_back({kind, s.cmdReads + k, value}); return 0;
    case LXSIM_FAULT_READ_DATA_REPORT: s.faults.push_back({kind, s.dataReads + k, value}); return 0;
    case LXSIM_FAULT_RETURN_CODE:
    case LXSIM_FAULT_ANSWER_TYPE:
    case LXSIM_FAULT_EXTRA_REPORTS:
    case LXSIM_FAULT_SHORT_BLOCK:
    case LXSIM_FAULT_ENDLESS:
    case LXSIM_FAULT_LATER_RETURN_CODE:
    case LXSIM_FAULT_ANSWER_BYTE: s.faults.push_back({kind, s.exchanges + k, value}); return 0;
    case LXSIM_FAULT_COUNT_20000: s.count20000 = value != 0; return 0;
    case LXSIM_FAULT_CALIB_LEADING: s.calibLeading = value; return 0;
    case LXSIM_FAULT_EXPOSE_NEVER_READY: s.exposeNever = value != 0; return 0;
    case LXSIM_FAULT_NO_MEASURE_TIME: s.noMeasureTime = value != 0; return 0;
    case LXSIM_FAULT_STORED_COUNT: s.storedCount = value; return 0;
    case LXSIM_FAULT_TIME_NEVER: s.timeNever = value != 0; return 0;
    // Values outside 0 to 128 switch the fault off.
    case LXSIM_FAULT_ONE_COUNT_20000: s.oneCount20000 = value >= 0 && value <= 128 ? value : 0; return 0;
    default: return -1;
    }
}

// Replaces the script of one pipe. A null pointer is allowed only with count 0, which sets an
// empty script.
LXHID_API int LXSim_ScriptAnswer(int pipe, const uint8_t* reports, int count)
{
    if ((pipe != LXSIM_PIPE_CMD_IN && pipe != LXSIM_PIPE_DATA_IN) || (!reports && count > 0) || count < 0) return -1;
    const int index = pipe == LXSIM_PIPE_CMD_IN ? 0 : 1;
    auto& list = Sim().scripted[index];
    list.clear();
    try {
        for (int i = 0; i < count; ++i) {
            lxsim::Report r;
            std::memcpy(r.data(), reports + static_cast<size_t>(i) * DICOM_REPORT_SIZE, DICOM_REPORT_SIZE);
            list.push_back(r);
        }
    } catch (...) {
        list.clear();
        return -1;
    }
    // The flag tells an empty script from none at all, and is set only once every report has been
    // copied.
    Sim().scriptedSet[index] = true;
    return 0;
}

// Unlike Reset, this leaves the instruments, their records, the log and the measuring steps as
// they are, and open interfaces stay usable.
LXHID_API void LXSim_ClearFaults(void)
{
    lxsim::CSimulator& s = Sim();
    s.scripted[0].clear();
    s.scripted[1].clear();
    s.scriptedSet[0] = s.scriptedSet[1] = false;
    s.faults.clear();
    lxsim::ForcedCalls().clear();
    s.count20000 = false;
    s.calibLeading = 0;
    s.exposeNever = false;
    s.noMeasureTime = false;
    s.timeNever = false;
    s.oneCount20000 = 0;
    s.storedCount = -1;
}

// A name not in the list gives -1, so a misspelt function is noticed instead of never failing. A
// result or count of 0 just removes the earlier setting.
LXHID_API int LXSim_FailCall(const char* function, int result, int times)
{
    static const char* const names[] = {"DICOM_Initialize", "DICOM_EnumDevice", "DICOM_CloseDevice",
                                        "DICOM_GetSerialNumber", "DICOM_GetNumConnected", "DICOM_IsConnected",
                                        "DICOM_WriteCmd", "DICOM_ReadCmd", "DICOM_ReadData",
                                        "DICOM_FlashCmdBuffer", "DICOM_FlashDataBuffer", "DICOM_GetVersion"};
    if (!function) return -1;
    bool known = false;
    for (const char* n : names) known = known || std::strcmp(n, function) == 0;
    if (!known) return -1;
    auto& forced = lxsim::ForcedCalls();
    // Dropping the earlier entry first keeps at most one per function, so a new setting replaces
    // the old one.
    for (size_t i = 0; i < forced.size(); ++i)
        if (forced[i].function == function) forced.erase(forced.begin() + static_cast<long>(i));
    try {
        if (result != 0 && times != 0) forced.push_back({function, result, times});
    } catch (...) {
        return -1;
    }
    return 0;
}

LXHID_API void LXSim_SetMeasureSteps(int steps)
{
    Sim().measureSteps = steps < 0 ? 0 : steps;
}

} // extern "C"
