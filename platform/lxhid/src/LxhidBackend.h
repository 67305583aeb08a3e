// The two backends of liblxhid behind one small interface, and the interface slots they fill.
#pragma once

#include "lxhid.h"

#include <cstdint>
#include <string>

struct tagDICOM_INTERFACE {
    bool used = false;
    int instrument = -1;        // simulator: index of the instrument
    void* cmdDevice = nullptr;  // hidapi: the command-pipe interface
    void* dataDevice = nullptr; // hidapi: the data-pipe interface
    std::string key;            // hidapi: the instrument's USB serial (or path) that groups its interfaces
};

namespace lxhid {

enum class Pipe { CmdIn, DataIn };

class CBackend {
public:
    virtual ~CBackend() = default;
    virtual const char* Name() const = 0;
    // Opens the next instrument not yet open into slot (all other slots are given for the check).
    virtual tDICOM_ERROR_TYPE Open(tagDICOM_INTERFACE& slot, const tagDICOM_INTERFACE* slots, int count) = 0;
    virtual void Close(tagDICOM_INTERFACE& slot) = 0;
    virtual tDICOM_ERROR_TYPE Serial(tagDICOM_INTERFACE& slot, wchar_t* buffer, size_t capacity) = 0;
    virtual tDICOM_ERROR_TYPE Write(tagDICOM_INTERFACE& slot, const uint8_t* report, uint32_t timeoutMs) = 0;
    virtual tDICOM_ERROR_TYPE Read(tagDICOM_INTERFACE& slot, Pipe pipe, uint8_t* report, uint32_t timeoutMs) = 0;
    virtual void Flush(tagDICOM_INTERFACE& slot, Pipe pipe) = 0;
    virtual tDICOM_ERROR_TYPE NumConnected(uint32_t* count) = 0;
    virtual bool IsConnected(tagDICOM_INTERFACE& slot) = 0;
};

// Creates the backend; null with *error set when it cannot start.
CBackend* CreateHidapiBackend(uint16_t vendorId, uint16_t productId, tDICOM_ERROR_TYPE* error);
CBackend* CreateSimulatorBackend();

// The simulator's own hooks reach the slot table to forget its interfaces on reset.
void ForgetSimulatorInterfaces();

// Copies a narrow or wide string into a caller's buffer: at most capacity - 1 characters, terminated.
void CopySerial(const std::wstring& serial, wchar_t* buffer, size_t capacity);

} // namespace lxhid

namespace lxhid {
// True when the simulator's hooks scripted a result for this call (LXSim_FailCall); it is then in *result.
bool ForcedResult(const char* function, tDICOM_ERROR_TYPE* result);
} // namespace lxhid
