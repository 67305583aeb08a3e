// liblxhid's calls: the choice of backend, the interface slots and the argument checks.
#include "LxhidBackend.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace lxhid {

namespace {

// More interfaces than the 127 instruments one multi-device measurement of liblxAPI takes: its refusal
// of a larger registry is a case it meets.
constexpr int kSlots = 256;
// An interface handed to a caller is the address of one of these entries, so the table must stay a
// fixed array: moving it would break each pointer still held outside.
tagDICOM_INTERFACE g_slots[kSlots];
// Null until DICOM_Initialize succeeds and again after DICOM_Exit; calls that need a backend then
// answer DICOM_ERR_NOT_INITIALIZED.
std::unique_ptr<CBackend> g_backend;

// A pointer is an interface only when it is an open slot of this table.
tagDICOM_INTERFACE* Slot(tagDICOM_INTERFACE* iface)
{
    if (!iface || !g_backend) return nullptr;
    const auto* begin = &g_slots[0];
    // The range test comes before any read through the pointer, so a pointer from outside the
    // table is refused without being dereferenced.
    if (iface < begin || iface >= begin + kSlots) return nullptr;
    return iface->used ? iface : nullptr;
}

// No exception leaves a call of this C interface.
template <typename F>
tDICOM_ERROR_TYPE Guarded(F call)
{
    // The backend calls that yield a result run through here as lambdas; whatever they throw,
    // bad_alloc included, becomes DICOM_ERR_INTERNAL.
    try {
        return call();
    } catch (...) {
        return DICOM_ERR_INTERNAL;
    }
}

// Needs g_backend still in place, because each open slot is closed through it. The try sits inside
// the loop so that one failing Close neither stops the others nor keeps its own slot in use.
void CloseAll()
{
    for (auto& slot : g_slots)
        if (slot.used) {
            try {
                if (g_backend) g_backend->Close(slot);
            } catch (...) {
            }
            slot = tagDICOM_INTERFACE();
        }
}

} // namespace

// Frees the open slots whose instrument index is 0 or higher without calling the backend's Close.
// Their pointers are then refused by Slot() until the entry is opened again.
void ForgetSimulatorInterfaces()
{
    for (auto& slot : g_slots)
        if (slot.used && slot.instrument >= 0) slot = tagDICOM_INTERFACE();
}

void CopySerial(const std::wstring& serial, wchar_t* buffer, size_t capacity)
{
    // Capacity 0 must leave here: capacity - 1 below is unsigned and would wrap to a huge limit.
    if (!buffer || capacity == 0) return;
    // One place is kept for the terminator, and a longer serial is cut. Eight digits need capacity
    // 9; with capacity 5 the first four are copied and buffer[4] gets the terminator.
    const size_t n = serial.size() < capacity - 1 ? serial.size() : capacity - 1;
    for (size_t i = 0; i < n; ++i) buffer[i] = serial[i];
    buffer[n] = L'\0';
}

} // namespace lxhid

using namespace lxhid;

// The simulator can make any call answer a chosen result (LXSim_FailCall).
#define FORCED(name)                                                                                          \
    do {                                                                                                      \
        tDICOM_ERROR_TYPE forced_;                                                                            \
        if (ForcedResult(name, &forced_)) return forced_;                                                     \
    } while (0)

extern "C" {

LXHID_API tDICOM_ERROR_TYPE DICOM_Initialize(uint16_t vendorId, uint16_t productId, uint64_t /*reserved*/)
{
    FORCED("DICOM_Initialize");
    try {
        // Starting again drops the earlier backend and its interfaces, even if the new choice then
        // fails. A forced result returns before this point and leaves them as they were.
        DICOM_Exit();
        const char* choice = std::getenv("MERVIK_LX610K");
        // Stands as the answer when the variable holds neither "usb" nor "simulator", since no
        // backend is then created. An unset or empty variable selects USB.
        tDICOM_ERROR_TYPE error = DICOM_ERR_BACKEND;
        // No silent fallback: a program that finds no instrument must not import invented spectra.
        if (!choice || !*choice || std::strcmp(choice, "usb") == 0)
            g_backend.reset(CreateHidapiBackend(vendorId, productId, &error));
        else if (std::strcmp(choice, "simulator") == 0)
            g_backend.reset(CreateSimulatorBackend());
        return g_backend ? DICOM_SUCCESS : error;
    } catch (...) {
        // Leaves the library uninitialised after an exception, the same state as after DICOM_Exit.
        g_backend.reset();
        return DICOM_ERR_INTERNAL;
    }
}

LXHID_API tDICOM_ERROR_TYPE DICOM_Exit(void)
{
    // Slots go first: once the backend is reset, CloseAll could only clear them, not close their
    // devices.
    CloseAll();
    g_backend.reset();
    return DICOM_SUCCESS;
}

LXHID_API const char* DICOM_GetBackendName(void)
{
    return g_backend ? g_backend->Name() : "";
}

LXHID_API tDICOM_ERROR_TYPE DICOM_EnumDevice(tagDICOM_INTERFACE** iface)
{
    FORCED("DICOM_EnumDevice");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    if (!iface) return DICOM_ERR_ARGUMENT;
    // Takes the lowest free slot, so an entry released by DICOM_CloseDevice is reused and a later
    // interface can have the same address as an earlier one.
    for (auto& slot : g_slots) {
        if (slot.used) continue;
        try {
            // The slot is not yet marked used while Open runs; the backend receives it together
            // with the whole table.
            const tDICOM_ERROR_TYPE result = g_backend->Open(slot, g_slots, kSlots);
            if (result != DICOM_SUCCESS) {
                // Wipes anything Open stored before it failed, so the next attempt starts from an
                // empty slot.
                slot = tagDICOM_INTERFACE();
                return result;
            }
        } catch (...) {
            slot = tagDICOM_INTERFACE();
            return DICOM_ERR_INTERNAL;
        }
        // Marked only after Open succeeded; from here Slot() accepts the pointer.
        slot.used = true;
        *iface = &slot;
        return DICOM_SUCCESS;
    }
    // Reached only when all 256 slots are in use; the backend is not asked in that case.
    return DICOM_ERR_NO_DEVICE;
}

LXHID_API tDICOM_ERROR_TYPE DICOM_CloseDevice(tagDICOM_INTERFACE* iface)
{
    FORCED("DICOM_CloseDevice");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot) return DICOM_ERR_ARGUMENT;
    try {
        // A throwing Close is ignored and the slot is freed regardless, so closing the same
        // pointer a second time gives DICOM_ERR_ARGUMENT.
        g_backend->Close(*slot);
    } catch (...) {
    }
    *slot = tagDICOM_INTERFACE();
    return DICOM_SUCCESS;
}

LXHID_API tDICOM_ERROR_TYPE DICOM_GetSerialNumber(tagDICOM_INTERFACE* iface, wchar_t* buffer, size_t capacity)
{
    FORCED("DICOM_GetSerialNumber");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot || !buffer || capacity == 0) return DICOM_ERR_ARGUMENT;
    return Guarded([&] { return g_backend->Serial(*slot, buffer, capacity); });
}

LXHID_API tDICOM_ERROR_TYPE DICOM_GetNumConnected(uint32_t* count, uint32_t /*reserved*/)
{
    FORCED("DICOM_GetNumConnected");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    if (!count) return DICOM_ERR_ARGUMENT;
    *count = 0;
    // The count is already 0 here, so an exception thrown before the backend writes it leaves 0
    // with the caller.
    return Guarded([&] { return g_backend->NumConnected(count); });
}

LXHID_API tDICOM_ERROR_TYPE DICOM_IsConnected(tagDICOM_INTERFACE* iface)
{
    FORCED("DICOM_IsConnected");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot) return DICOM_ERR_ARGUMENT;
    return Guarded([&] { return g_backend->IsConnected(*slot) ? DICOM_SUCCESS : DICOM_ERR_DISCONNECTED; });
}

LXHID_API tDICOM_ERROR_TYPE DICOM_WriteCmd(tagDICOM_INTERFACE* iface, const uint8_t* report, uint32_t* transferred,
                                           uint32_t timeoutMs)
{
    FORCED("DICOM_WriteCmd");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot || !report || !transferred) return DICOM_ERR_ARGUMENT;
    *transferred = 0;
    const tDICOM_ERROR_TYPE result = Guarded([&] { return g_backend->Write(*slot, report, timeoutMs); });
    // The count is all or nothing: DICOM_REPORT_SIZE on success, 0 when the backend fails.
    if (result == DICOM_SUCCESS) *transferred = DICOM_REPORT_SIZE;
    return result;
}

// Shared by both read calls, which differ only in the pipe. Each applies FORCED under its own name
// first, so a result can be forced for one pipe alone.
static tDICOM_ERROR_TYPE ReadPipe(tagDICOM_INTERFACE* iface, Pipe pipe, uint8_t* report, uint32_t* transferred,
                                  uint32_t timeoutMs)
{
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot || !report || !transferred) return DICOM_ERR_ARGUMENT;
    *transferred = 0;
    const tDICOM_ERROR_TYPE result = Guarded([&] { return g_backend->Read(*slot, pipe, report, timeoutMs); });
    if (result == DICOM_SUCCESS) *transferred = DICOM_REPORT_SIZE;
    return result;
}

LXHID_API tDICOM_ERROR_TYPE DICOM_ReadCmd(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred,
                                          uint32_t timeoutMs)
{
    FORCED("DICOM_ReadCmd");
    return ReadPipe(iface, Pipe::CmdIn, report, transferred, timeoutMs);
}

LXHID_API tDICOM_ERROR_TYPE DICOM_ReadData(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred,
                                           uint32_t timeoutMs)
{
    FORCED("DICOM_ReadData");
    return ReadPipe(iface, Pipe::DataIn, report, transferred, timeoutMs);
}

LXHID_API tDICOM_ERROR_TYPE DICOM_FlashCmdBuffer(tagDICOM_INTERFACE* iface)
{
    FORCED("DICOM_FlashCmdBuffer");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot) return DICOM_ERR_ARGUMENT;
    return Guarded([&] {
        g_backend->Flush(*slot, Pipe::CmdIn);
        return tDICOM_ERROR_TYPE(DICOM_SUCCESS);
    });
}

LXHID_API tDICOM_ERROR_TYPE DICOM_FlashDataBuffer(tagDICOM_INTERFACE* iface)
{
    FORCED("DICOM_FlashDataBuffer");
    if (!g_backend) return DICOM_ERR_NOT_INITIALIZED;
    tagDICOM_INTERFACE* slot = Slot(iface);
    if (!slot) return DICOM_ERR_ARGUMENT;
    return Guarded([&] {
        g_backend->Flush(*slot, Pipe::DataIn);
        return tDICOM_ERROR_TYPE(DICOM_SUCCESS);
    });
}

// Needs no backend, so it also answers before DICOM_Initialize.
LXHID_API tDICOM_ERROR_TYPE DICOM_GetVersion(tDICOM_VERSION* version)
{
    FORCED("DICOM_GetVersion");
    if (!version) return DICOM_ERR_ARGUMENT;
    version->major = 1;
    version->minor = 0;
    version->revision = 0;
    return DICOM_SUCCESS;
}

} // extern "C"
