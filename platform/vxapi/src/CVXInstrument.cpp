/*
 * Plays the part of a handheld measuring instrument in memory, behind one mutex. A public method
 * takes the lock; those that stand for instrument calls then go through Enter(), which counts the
 * call, applies waiting control file commands and may answer a scripted failure, and most go on to
 * Check() for the handle. A scan or spot sample is first held in m_device, DoMeasurement() turns
 * it into the current samples, and the read-out calls work on those. The hooks change the same
 * state directly. The mutex is not recursive, so code that already holds it must use the ...Locked
 * helpers and not the public hooks.
 */
#include "CVXInstrument.h"

#include "CVXSampleLibrary.h"
#include "SpectralBlock.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// FailCall() accepts only these names. They must stay the same as the strings the calls pass to
// Enter(), or a scripted failure would never match.
const char* const kFunctions[] = {
    "DIEnumDevice", "DICloseDevice", "DISetProperty", "DIGetProperty", "DIGetDevInfo", "DIGetButtonStatus",
    "DIDoMeasurement", "DIGetNumSamples", "DIGetPreRadianceFactor", "DIGetColor", "DIGetUserIlluminant"};

bool IsFunction(const char* name)
{
    if (!name)
        return false;
    for (const char* function : kFunctions)
        if (std::strcmp(function, name) == 0)
            return true;
    return false;
}

// Lowest and highest value of each property; property 7 does not exist.
struct tRange {
    bool known;
    int low;
    int high;
};

// Indexed by property number, so the order of the entries matters. The dummy entry at index 7
// keeps property 8 in its place.
const tRange kRanges[9] = {
    {true, 0, 1}, {true, 0, 3}, {true, 0, 1}, {true, 0, 3}, {true, 0, 2},
    {true, 1, 4}, {true, 0, 1}, {false, 0, 0}, {true, 0, 1}};

// Same order as kRanges, and each existing property's default lies within its range there.
const int kDefaults[9] = {0, 2, 0, 3, 1, 1, 1, 0, 0};

const char* ModelName(unsigned model)
{
    switch (model) {
    case DI_MODEL_VR6: return "VR-6";
    case DI_MODEL_VR3: return "VR-3";
    case DI_MODEL_VR3WL: return "VR-3 WL";
    default: return "VR";
    }
}

// The model a person names, in any case, with or without the hyphen and blank: "VR-6", "vr3", "VR-3 WL".
unsigned ModelFromName(std::string name)
{
    // Only letters and digits count, in upper case: "VR-3 WL" and "vr3wl" both become "VR3WL".
    // Anything else gives 0, which callers take as "no such model".
    std::string key;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            key += char(std::toupper(static_cast<unsigned char>(c)));
    if (key == "VR6")
        return DI_MODEL_VR6;
    if (key == "VR3")
        return DI_MODEL_VR3;
    if (key == "VR3WL")
        return DI_MODEL_VR3WL;
    return 0;
}

// Callers pass only models that ModelFromName() knows, so the default case is the VR-3 WL.
uint32_t DemoSerial(unsigned model)
{
    switch (model) {
    case DI_MODEL_VR6: return 60012345u;
    case DI_MODEL_VR3: return 30012345u;
    default: return 31012345u;
    }
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // A character other than a blank or tab was found above, so this search succeeds too and the
    // length below is at least 1.
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Patches a person may ask a demo strip to cover.
const unsigned kMaxDemoStripPatches = 500;

} // namespace

CVXInstrument& CVXInstrument::Instance()
{
    // Constructed on first use, and the language makes sure that only one thread does it. The demo
    // environment is therefore read once per process.
    static CVXInstrument instrument;
    return instrument;
}

CVXInstrument::CVXInstrument()
{
    ApplyDemoEnvironment();
}

// ---- Demo mode ----------------------------------------------------------------------------------------

void CVXInstrument::ApplyDemoEnvironment()
{
    const char* named = std::getenv("MERVIK_HANDHELD");
    if (!named)
        return;
    // An unrecognised model name leaves the desk empty, and no control file is watched either.
    const unsigned model = ModelFromName(named);
    if (model == 0)
        return;
    // The lock is not needed here: this runs from the constructor, before any other thread can
    // reach the instance.
    PlugLocked(model, DemoSerial(model));
    m_device.hasIlluminant = CVXSampleLibrary::DemoIlluminant(m_device.illuminant.data());

    const char* control = std::getenv("MERVIK_HANDHELD_CONTROL");
    // An empty MERVIK_HANDHELD_CONTROL counts as unset and falls through to the runtime directory.
    // With neither variable usable, the demo instrument runs without a control file.
    if (control && *control) {
        m_control.SetPath(control);
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) {
        if (*runtime)
            m_control.SetPath(std::string(runtime) + "/mervik-handheld");
    }
}

void CVXInstrument::ApplyCommand(const std::string& line)
{
    // Runs inside Enter(), with the lock held. Blank lines, comments, unknown verbs and bad
    // arguments are ignored silently, since there is nobody to report them to.
    const std::string command = Trimmed(line);
    if (command.empty() || command[0] == '#')
        return;
    std::istringstream words(command);
    std::string verb;
    words >> verb;
    verb = Lower(verb);
    std::string rest;
    // The rest of the line is taken as one piece because a model name may contain a blank, as in
    // "plug VR-3 WL".
    std::getline(words, rest);
    rest = Trimmed(rest);

    if (verb == "press") {
        // With nothing attached a press has no effect.
        m_device.pressed = m_device.attached;
        m_device.releaseAfterReport = false;
    } else if (verb == "release") {
        m_device.pressed = false;
        m_device.releaseAfterReport = false;
    } else if (verb == "click") {
        m_device.pressed = m_device.attached;
        // The button stays down until GetButtonStatus() has reported it once, so a caller that
        // polls slowly still sees the click.
        m_device.releaseAfterReport = m_device.attached;
    } else if (verb == "scan") {
        char* end = nullptr;
        const unsigned long patches = std::strtoul(rest.c_str(), &end, 10);
        // The whole argument must be a number: "24" passes, while "24x" stops before the end and
        // is dropped. "scan 24" makes 26 blocks, the extra two being the paper before and after.
        if (!rest.empty() && end && *end == '\0' && patches >= 1 && patches <= kMaxDemoStripPatches)
            ScanStripLocked(nullptr, unsigned(patches) + 2);
    } else if (verb == "unplug") {
        UnplugLocked();
    } else if (verb == "plug") {
        const unsigned model = ModelFromName(rest);
        if (model != 0) {
            PlugLocked(model, DemoSerial(model));
            m_device.hasIlluminant = CVXSampleLibrary::DemoIlluminant(m_device.illuminant.data());
        }
    }
}

// ---- Bookkeeping --------------------------------------------------------------------------------------

bool CVXInstrument::Enter(const char* function, int* result)
{
    // Counted before the failure is looked up, so failing calls appear in the record as well.
    ++m_calls[function];
    // Commands are applied before the call does its work, so a "plug" line already counts for the
    // DIEnumDevice that picks it up.
    for (const std::string& line : m_control.Take())
        ApplyCommand(line);
    auto failure = m_failures.find(function);
    if (failure == m_failures.end() || failure->second.times == 0)
        return false;
    // A positive count runs down to 0 and the entry then stays without effect: with times 2, two
    // calls fail and the third goes through. A negative count is left alone and fails until
    // cleared.
    if (failure->second.times > 0)
        --failure->second.times;
    *result = failure->second.result;
    return true;
}

// The order of the tests decides the answer: an unknown handle is reported first, then a missing
// instrument, then PC mode being off.
int CVXInstrument::Check(DIHANDLE handle, bool needRemote) const
{
    const uintptr_t number = reinterpret_cast<uintptr_t>(handle);
    if (number == 0 || number != m_openHandle)
        return DI_ERR_HANDLE;
    // The flag is needed besides attached: after an unplug and a new plug an instrument is there
    // again, but the old handle must not reach it.
    if (m_openInstrumentGone || !m_device.attached)
        return DI_ERR_NO_DEVICE;
    if (needRemote && m_device.properties[DI_PROPERTY_PC_MODE] == 0)
        return DI_ERR_NOT_REMOTE;
    return DI_OK;
}

int CVXInstrument::BlockSource() const
{
    switch (m_device.model) {
    case DI_MODEL_VR6: return SPECTRAL_SOURCE_VR6;
    case DI_MODEL_VR3: return SPECTRAL_SOURCE_VR3;
    case DI_MODEL_VR3WL: return SPECTRAL_SOURCE_VR3WL;
    default: return SPECTRAL_SOURCE_UNKNOWN;
    }
}

int CVXInstrument::PlugLocked(unsigned model, uint32_t serial)
{
    // Refused before the unplugging below, so a bad model number leaves the present instrument
    // attached.
    if (model == 0)
        return -1;
    // Must come before the new state is set, because it marks an open handle as belonging to the
    // instrument that went away.
    UnplugLocked();
    m_device = tDevice();
    m_device.attached = true;
    m_device.model = model;
    m_device.serial = serial;
    // A fresh tDevice has zeros for properties, which is not valid for property 5 (1 to 4).
    std::copy(std::begin(kDefaults), std::end(kDefaults), m_device.properties.begin());
    return 0;
}

void CVXInstrument::UnplugLocked()
{
    // The handle number is kept, so that later calls answer DI_ERR_NO_DEVICE and not
    // DI_ERR_HANDLE, and CloseDevice() still accepts it.
    if (m_openHandle != 0)
        m_openInstrumentGone = true;
    m_device = tDevice();
}

int CVXInstrument::ScanStripLocked(const float* blocks, unsigned count)
{
    if (!m_device.attached)
        return -1;
    // A strip that was scanned but not yet measured is replaced; only one can wait.
    m_device.strip.assign(size_t(count) * DI_BLOCK_VALUES, 0.0f);
    for (unsigned i = 0; i < count; ++i) {
        float* block = m_device.strip.data() + size_t(i) * DI_BLOCK_VALUES;
        if (blocks) {
            std::copy(blocks + size_t(i) * DI_BLOCK_VALUES, blocks + size_t(i + 1) * DI_BLOCK_VALUES, block);
        } else {
            // Paper before and after the strip, demo patches (not the paper) in between.
            const bool paper = i == 0 || i + 1 == count;
            // Cycles through patches 1 to 12 of the 13, leaving out 0, the paper. For example, i =
            // 12 gives 1 + 11 % 12 = 12, and i = 13 gives 1 + 12 % 12 = 1 again.
            const unsigned patch = paper ? 0 : 1 + (i - 1) % (CVXSampleLibrary::PatchCount - 1);
            CVXSampleLibrary::DemoPatch(patch, BlockSource(), block);
        }
    }
    m_device.stripPending = true;
    return 0;
}

// ---- The calls of vxAPI.h -----------------------------------------------------------------------------

int CVXInstrument::EnumDevice(DIHANDLE* handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIEnumDevice", &result))
        return result;
    if (!handle)
        return DI_ERR_ARGUMENT;
    *handle = nullptr;
    if (!m_device.attached)
        return DI_ERR_NO_DEVICE;
    // A handle whose instrument went away does not block a new open. It is replaced below, and its
    // number is unknown from then on.
    if (m_openHandle != 0 && !m_openInstrumentGone)
        return DI_ERR_BUSY;
    // Handles are plain numbers dressed as pointers (0x1000, 0x1010, ...) and are not
    // dereferenced. Counting on, even across Reset(), keeps a closed handle from matching a later
    // one.
    m_openHandle = m_nextHandle;
    m_nextHandle += 0x10;
    m_openInstrumentGone = false;
    *handle = reinterpret_cast<DIHANDLE>(m_openHandle);
    return DI_OK;
}

int CVXInstrument::CloseDevice(DIHANDLE handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DICloseDevice", &result))
        return result;
    const uintptr_t number = reinterpret_cast<uintptr_t>(handle);
    // Check() is not used here, since it would refuse a handle whose instrument is gone, and
    // closing must still work then. A second close answers DI_ERR_HANDLE.
    if (number == 0 || number != m_openHandle)
        return DI_ERR_HANDLE;
    m_openHandle = 0;
    m_openInstrumentGone = false;
    return DI_OK;
}

int CVXInstrument::SetProperty(DIHANDLE handle, int property, const int* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DISetProperty", &result))
        return result;
    // PC mode is not required, as this is the call that switches it on.
    if (const int status = Check(handle, false))
        return status;
    if (!value)
        return DI_ERR_ARGUMENT;
    // The bounds are tested first because they guard the table index. A refused value leaves the
    // property as it was.
    if (property < 0 || property > DI_PROPERTY_PC_MODE || !kRanges[property].known
        || *value < kRanges[property].low || *value > kRanges[property].high)
        return DI_ERR_PROPERTY;
    m_device.properties[size_t(property)] = *value;
    return DI_OK;
}

int CVXInstrument::GetProperty(DIHANDLE handle, int property, int* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIGetProperty", &result))
        return result;
    if (const int status = Check(handle, false))
        return status;
    if (!value)
        return DI_ERR_ARGUMENT;
    if (property < 0 || property > DI_PROPERTY_PC_MODE || !kRanges[property].known)
        return DI_ERR_PROPERTY;
    *value = m_device.properties[size_t(property)];
    return DI_OK;
}

int CVXInstrument::GetDevInfo(DIHANDLE handle, DI_DEVINFO* info)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIGetDevInfo", &result))
        return result;
    if (const int status = Check(handle, false))
        return status;
    // The caller gives the structure's size or 0; another size would mean a different layout, and
    // the memset below could write past its end.
    if (!info || (info->StructSize != 0 && info->StructSize != sizeof(DI_DEVINFO)))
        return DI_ERR_ARGUMENT;
    std::memset(info, 0, sizeof(DI_DEVINFO));
    info->StructSize = sizeof(DI_DEVINFO);
    info->FirmwareVersion = 120;
    info->SerialNumber = m_device.serial;
    // Copying at most size - 1 characters into zeroed memory leaves the text terminated even if it
    // is cut.
    std::strncpy(info->ModelName, ModelName(m_device.model), sizeof(info->ModelName) - 1);
    std::strncpy(info->CalibrationDate, "2026-01-15", sizeof(info->CalibrationDate) - 1);
    info->ModelNumber = m_device.model;
    return DI_OK;
}

int CVXInstrument::GetButtonStatus(DIHANDLE handle, uint32_t status[2])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIGetButtonStatus", &result))
        return result;
    if (const int check = Check(handle, true))
        return check;
    if (!status)
        return DI_ERR_ARGUMENT;
    status[0] = m_device.stripPending ? 1u : 0u;
    status[1] = m_device.pressed ? 1u : 0u;
    // A click is used up here, after status was filled: this read reports 1 and the next one 0. A
    // call that failed earlier does not use it up.
    if (m_device.pressed && m_device.releaseAfterReport) {
        m_device.pressed = false;
        m_device.releaseAfterReport = false;
    }
    return DI_OK;
}

int CVXInstrument::DoMeasurement(DIHANDLE handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIDoMeasurement", &result))
        return result;
    if (const int check = Check(handle, true))
        return check;
    if (m_device.properties[DI_PROPERTY_MODE] == 1) {
        // The samples of the previous measurement stay readable when no strip is waiting.
        if (!m_device.stripPending)
            return DI_ERR_NO_MEASUREMENT;
        m_device.samples = std::move(m_device.strip);
        // A moved-from vector has unspecified contents, so it is emptied explicitly.
        m_device.strip.clear();
        m_device.stripPending = false;
    } else {
        // Outside mode 1 a measurement yields exactly one block. A sample that was set is returned
        // again on each reading; otherwise the demo patches advance by one, starting with the
        // paper after a plug, and DemoPatch() wraps the index.
        m_device.samples.assign(DI_BLOCK_VALUES, 0.0f);
        if (m_device.spotSet)
            std::copy(m_device.spot.begin(), m_device.spot.end(), m_device.samples.begin());
        else
            CVXSampleLibrary::DemoPatch(m_device.nextDemoPatch++, BlockSource(), m_device.samples.data());
    }
    // The settings are frozen with the samples, so changing a property afterwards does not alter
    // what GetColor() computes until the next measurement.
    m_device.sampleCondition = m_device.properties[DI_PROPERTY_CONDITION];
    m_device.sampleIlluminant = m_device.properties[DI_PROPERTY_ILLUMINANT];
    m_device.sampleObserver = m_device.properties[DI_PROPERTY_OBSERVER];
    return DI_OK;
}

int CVXInstrument::GetNumSamples(DIHANDLE handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = 0;
    // This call returns a count and not a status, so a scripted result is handed out as the number
    // of samples.
    if (Enter("DIGetNumSamples", &result))
        return result;
    // Errors cannot be told apart here: a bad handle, a missing instrument and PC mode being off
    // all read as no samples.
    if (Check(handle, true) != DI_OK)
        return 0;
    return int(m_device.samples.size() / DI_BLOCK_VALUES);
}

int CVXInstrument::GetPreRadianceFactor(DIHANDLE handle, unsigned sample, float* block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIGetPreRadianceFactor", &result))
        return result;
    if (const int check = Check(handle, true))
        return check;
    if (!block)
        return DI_ERR_ARGUMENT;
    // Before the first measurement there are 0 blocks, so even sample 0 is refused. With 304
    // values stored, samples 0 and 1 exist.
    if (size_t(sample) >= m_device.samples.size() / DI_BLOCK_VALUES || m_failedSamples.count(sample))
        return DI_ERR_SAMPLE;
    const float* source = m_device.samples.data() + size_t(sample) * DI_BLOCK_VALUES;
    std::copy(source, source + DI_BLOCK_VALUES, block);
    return DI_OK;
}

int CVXInstrument::GetColor(DIHANDLE handle, unsigned sample, float* xyz)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIGetColor", &result))
        return result;
    if (const int check = Check(handle, true))
        return check;
    if (!xyz)
        return DI_ERR_ARGUMENT;
    if (size_t(sample) >= m_device.samples.size() / DI_BLOCK_VALUES || m_failedSamples.count(sample))
        return DI_ERR_SAMPLE;
    const float* block = m_device.samples.data() + size_t(sample) * DI_BLOCK_VALUES;
    // Fails for settings that Tristimulus() cannot compute, such as a condition above 2, and when
    // a light source table is not found.
    if (!CVXSampleLibrary::Tristimulus(block, m_device.sampleCondition, m_device.sampleIlluminant,
                                       m_device.sampleObserver, xyz))
        return DI_ERR_CALCULATION;
    return DI_OK;
}

int CVXInstrument::GetUserIlluminant(DIHANDLE handle, float* spd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = DI_OK;
    if (Enter("DIGetUserIlluminant", &result))
        return result;
    // Readable without PC mode, unlike the samples.
    if (const int check = Check(handle, false))
        return check;
    if (!spd)
        return DI_ERR_ARGUMENT;
    if (!m_device.hasIlluminant)
        return DI_ERR_NO_DATA;
    std::copy(m_device.illuminant.begin(), m_device.illuminant.end(), spd);
    return DI_OK;
}

// ---- The hooks ----------------------------------------------------------------------------------------

void CVXInstrument::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The environment is not read again, as only the constructor does that, so the desk stays
    // empty until the next plug.
    m_device = tDevice();
    m_openHandle = 0;
    m_openInstrumentGone = false;
    m_failures.clear();
    m_failedSamples.clear();
    m_calls.clear();
    m_control.SetPath(std::string());
}

int CVXInstrument::Plug(unsigned model, uint32_t serial)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return PlugLocked(model, serial);
}

void CVXInstrument::Unplug()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UnplugLocked();
}

int CVXInstrument::IsOpen()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_openHandle != 0 && !m_openInstrumentGone && m_device.attached ? 1 : 0;
}

int CVXInstrument::PeekProperty(int property, int* value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!value || !m_device.attached || property < 0 || property > DI_PROPERTY_PC_MODE
        || !kRanges[property].known)
        return -1;
    *value = m_device.properties[size_t(property)];
    return 0;
}

void CVXInstrument::PressButton()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_device.pressed = m_device.attached;
    // Turns a click that has not been reported yet into a lasting press.
    m_device.releaseAfterReport = false;
}

void CVXInstrument::ReleaseButton()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_device.pressed = false;
    m_device.releaseAfterReport = false;
}

void CVXInstrument::SetSpotSample(const float* block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Held in m_device, so plugging or unplugging discards it; set it after the plug.
    m_device.spotSet = block != nullptr;
    if (block)
        std::copy(block, block + DI_BLOCK_VALUES, m_device.spot.begin());
}

int CVXInstrument::ScanStrip(const float* blocks, unsigned count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ScanStripLocked(blocks, count);
}

int CVXInstrument::SetUserIlluminant(const float* spd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_device.attached)
        return -1;
    m_device.hasIlluminant = spd != nullptr;
    if (spd)
        std::copy(spd, spd + DI_ILLUMINANT_VALUES, m_device.illuminant.begin());
    return 0;
}

int CVXInstrument::FailCall(const char* function, int result, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A misspelt name is refused, because it would otherwise be stored and never take effect.
    if (!IsFunction(function))
        return -1;
    // A new script replaces the earlier one for that function; the counts are not added up.
    if (result == 0 || times == 0)
        m_failures.erase(function);
    else
        m_failures[function] = tFailure{result, times};
    return 0;
}

void CVXInstrument::FailSample(unsigned sample)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept by number outside m_device, so it also applies to later measurements and to another
    // instrument, until ClearFailures() or Reset().
    m_failedSamples.insert(sample);
}

void CVXInstrument::ClearFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.clear();
    m_failedSamples.clear();
}

unsigned CVXInstrument::CallCount(const char* function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The map's key is a std::string, which must not be built from a null pointer.
    if (!function)
        return 0;
    const auto found = m_calls.find(function);
    return found == m_calls.end() ? 0 : found->second;
}

void CVXInstrument::ClearCallLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
}

int CVXInstrument::SetControlFile(const char* path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty path is an error and keeps the current file, whereas null switches reading off.
    if (path && !*path)
        return -1;
    m_control.SetPath(path ? std::string(path) : std::string());
    return 0;
}
