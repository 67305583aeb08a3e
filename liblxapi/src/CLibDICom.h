// CLibDICom: the thin wrapper around liblxhid through which liblxAPI reaches every instrument.
#pragma once

#include "lxhid.h"

#include <cstdint>

// Wrapper error numbers (the values of the last-error field).
enum eDICOM_WRAPPER_ERROR : int32_t {
    DICOMW_SUCCESS = 0,
    DICOMW_ARGUMENT = 3,         // a required pointer is missing
    DICOMW_NOT_INITIALIZED = 5,  // liblxhid was not (successfully) initialised
    DICOMW_UNKNOWN = -1
};

class CLibDICom {
public:
    // The serial buffer holds 32 wide characters and a terminator.
    static constexpr int kSerialChars = 32;

    CLibDICom(uint16_t productId, uint16_t vendorId, uint64_t reserved);
    ~CLibDICom();
    CLibDICom(const CLibDICom&) = delete;
    CLibDICom& operator=(const CLibDICom&) = delete;

    void Initialize(uint16_t vendorId, uint16_t productId, uint64_t reserved);
    int32_t EnumDevice(tagDICOM_INTERFACE** iface);
    int32_t CloseDevice(tagDICOM_INTERFACE* iface);
    // The interface's serial number (at most 32 wide characters, terminated), or null.
    const wchar_t* GetSerialNumber(tagDICOM_INTERFACE* iface);
    int32_t WriteCmd(tagDICOM_INTERFACE* iface, const uint8_t* report, uint32_t* transferred, uint32_t timeoutMs);
    int32_t ReadCmd(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred, uint32_t timeoutMs);
    int32_t ReadData(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred, uint32_t timeoutMs);
    int32_t FlashCmdBuffer(tagDICOM_INTERFACE* iface);
    int32_t FlashDataBuffer(tagDICOM_INTERFACE* iface);
    int32_t GetNumConnected(uint32_t unused);
    bool IsConnected(tagDICOM_INTERFACE* iface);
    const tDICOM_VERSION* GetVersion();
    int32_t Exit();
    bool TranslateError(int result);

    bool IsInitialized() const { return m_initialized; }
    int32_t GetLastErr() const { return m_lastError; }
    void SetLastErr(int32_t error) { m_lastError = error; }
    uint16_t GetVendorID() const { return m_vendorId; }
    uint16_t GetProductID() const { return m_productId; }

    // The wrapper number of a liblxhid result.
    static int32_t Translate(int result);

private:
    int32_t Check(tagDICOM_INTERFACE* iface, const void* buffer = reinterpret_cast<const void*>(1),
                  const void* count = reinterpret_cast<const void*>(1));
    int32_t Store(int result);

    int32_t m_lastError = 0;
    bool m_initialized = false;
    uint16_t m_vendorId = 0;
    uint16_t m_productId = 0;
};
