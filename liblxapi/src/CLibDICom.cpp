// CLibDICom: argument checks, one liblxhid call each, translation of its result.
#include "CLibDICom.h"

#include "LxResultPool.h"

// Wraps liblxhid so that the device operations follow one pattern: check the arguments, make one
// library call, turn its result into a wrapper number. Check refuses a call before the library
// sees it, Store translates what the library answered, and both record the outcome in m_lastError
// for GetLastErr. Initialize has to succeed first; after Exit the device operations answer
// DICOMW_NOT_INITIALIZED. Translate maps by position: result 4 becomes 8 and 6 becomes 3, while 5,
// 8 and anything outside 0 to 9 become -1.
int32_t CLibDICom::Translate(int result)
{
    static const int32_t table[10] = {0, 2, 6, 7, 8, -1, 3, 1, -1, 4};
    return result >= 0 && result < 10 ? table[result] : -1;
}

CLibDICom::CLibDICom(uint16_t productId, uint16_t vendorId, uint64_t reserved)
{
    syslog.Trace(0, "CLibDICom::CLibDICom(%04x, %04x)", productId, vendorId);
    // The constructor takes the product first but Initialize takes the vendor first, so the two
    // 16-bit numbers change places here; the compiler would not notice a mix-up.
    Initialize(vendorId, productId, reserved);
}

CLibDICom::~CLibDICom()
{
    DICOM_Exit();
    m_initialized = false;
    m_lastError = 0;
}

void CLibDICom::Initialize(uint16_t vendorId, uint16_t productId, uint64_t reserved)
{
    syslog.Trace(0, "CLibDICom::Initialize(%04x, %04x)", vendorId, productId);
    // A repeated call closes the running library session before the new identifiers are stored and
    // opened.
    if (m_initialized) {
        DICOM_Exit();
        m_initialized = false;
        m_lastError = 0;
    }
    m_vendorId = vendorId;
    m_productId = productId;
    m_initialized = DICOM_Initialize(vendorId, productId, reserved) == DICOM_SUCCESS;
    // Every failure is recorded as 1; the library's own code does not go through Translate here.
    m_lastError = m_initialized ? 0 : 1;
}

int32_t CLibDICom::Store(int result)
{
    m_lastError = Translate(result);
    return m_lastError;
}

// Buffer and count default to a non-null dummy address that is only compared, so calls without a
// buffer test just the interface. Success leaves m_lastError alone, because the Store that follows
// sets it.
int32_t CLibDICom::Check(tagDICOM_INTERFACE* iface, const void* buffer, const void* count)
{
    if (!m_initialized) {
        syslog.Trace(0, "CLibDICom::IsInitialized() failed.\n");
        return m_lastError = DICOMW_NOT_INITIALIZED;
    }
    if (!iface || !buffer || !count) return m_lastError = DICOMW_ARGUMENT;
    return DICOMW_SUCCESS;
}

int32_t CLibDICom::EnumDevice(tagDICOM_INTERFACE** iface)
{
    syslog.Trace(0, "CLibDICom::EnumDevice(%p)", static_cast<void*>(iface));
    if (!m_initialized) {
        syslog.Trace(0, "CLibDICom::IsInitialized() failed.\n");
        return m_lastError = DICOMW_NOT_INITIALIZED;
    }
    if (!iface) return m_lastError = DICOMW_ARGUMENT;
    return Store(DICOM_EnumDevice(iface));
}

int32_t CLibDICom::CloseDevice(tagDICOM_INTERFACE* iface)
{
    syslog.Trace(0, "CLibDICom::CloseDevice(%p)", static_cast<void*>(iface));
    if (const int32_t e = Check(iface)) return e;
    return Store(DICOM_CloseDevice(iface));
}

const wchar_t* CLibDICom::GetSerialNumber(tagDICOM_INTERFACE* iface)
{
    // One static buffer serves all objects and calls: the next call overwrites the text, so a
    // caller that keeps it must copy it.
    static wchar_t serial[kSerialChars + 1];
    if (Check(iface) != DICOMW_SUCCESS) return nullptr;
    serial[0] = L'\0';
    if (Store(DICOM_GetSerialNumber(iface, serial, kSerialChars + 1)) != DICOMW_SUCCESS) return nullptr;
    serial[kSerialChars] = L'\0';
    return serial;
}

int32_t CLibDICom::WriteCmd(tagDICOM_INTERFACE* iface, const uint8_t* report, uint32_t* transferred,
                            uint32_t timeoutMs)
{
    if (const int32_t e = Check(iface, report, transferred)) return e;
    return Store(DICOM_WriteCmd(iface, report, transferred, timeoutMs));
}

int32_t CLibDICom::ReadCmd(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred, uint32_t timeoutMs)
{
    if (const int32_t e = Check(iface, report, transferred)) return e;
    return Store(DICOM_ReadCmd(iface, report, transferred, timeoutMs));
}

int32_t CLibDICom::ReadData(tagDICOM_INTERFACE* iface, uint8_t* report, uint32_t* transferred, uint32_t timeoutMs)
{
    if (const int32_t e = Check(iface, report, transferred)) return e;
    return Store(DICOM_ReadData(iface, report, transferred, timeoutMs));
}

int32_t CLibDICom::FlashCmdBuffer(tagDICOM_INTERFACE* iface)
{
    if (const int32_t e = Check(iface)) return e;
    return Store(DICOM_FlashCmdBuffer(iface));
}

int32_t CLibDICom::FlashDataBuffer(tagDICOM_INTERFACE* iface)
{
    if (const int32_t e = Check(iface)) return e;
    return Store(DICOM_FlashDataBuffer(iface));
}

int32_t CLibDICom::GetNumConnected(uint32_t /*unused*/)
{
    uint32_t count = 0;
    if (!m_initialized) {
        m_lastError = DICOMW_NOT_INITIALIZED;
        // Count and failure share the return value: 0 is a valid count, -1 sends the caller to
        // GetLastErr.
        return -1;
    }
    return Store(DICOM_GetNumConnected(&count, 0)) == DICOMW_SUCCESS ? static_cast<int32_t>(count) : -1;
}

bool CLibDICom::IsConnected(tagDICOM_INTERFACE* iface)
{
    if (Check(iface) != DICOMW_SUCCESS) return false;
    return Store(DICOM_IsConnected(iface)) == DICOMW_SUCCESS;
}

// Needs no initialised library and leaves m_lastError alone; the result points to a static
// structure that each call refills.
const tDICOM_VERSION* CLibDICom::GetVersion()
{
    static tDICOM_VERSION version;
    DICOM_GetVersion(&version);
    return &version;
}

int32_t CLibDICom::Exit()
{
    DICOM_Exit();
    m_initialized = false;
    m_lastError = 0;
    return 0;
}

bool CLibDICom::TranslateError(int result)
{
    Store(result);
    return result == 0;
}
