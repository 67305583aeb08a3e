// CLXSDKController: connection to the LX-610K and the import of its stored spectra through liblxAPI.
#include "CLXSDKController.h"

#include "lxAPI.h"

#include <cstring>

namespace {

constexpr unsigned kLX610KModel = 100;
// The instrument measures from 360 nm; a user illuminant starts at 300 nm in 5 nm steps.
constexpr int kFirstMeasuredStep = 12;

} // namespace

CLXSDKController::CLXSDKController() = default;

CLXSDKController::~CLXSDKController() = default;

// A failure after the open leaves m_handle set, so IsConnect() is true although Connect returned
// an error. The caller has to call Disconnect before trying again, otherwise the next Connect ends
// at once with ErrorAlreadyConnected. kind and serial may be null and are written on success
// alone.
FuncRetCode CLXSDKController::Connect(unsigned* kind, unsigned* serial)
{
    if (m_handle) {
        return ErrorAlreadyConnected;
    }
    void* handle = nullptr;
    if (LXOpenDevice(&handle) != 0 || !handle) {
        return ErrorOpen;
    }
    // From here on the instrument counts as connected: Disconnect closes it.
    m_handle = handle;
    if (LXSetRemoteMode(m_handle, LX_REMOTE_ON) != 0) {
        return ErrorRemoteMode;
    }
    tLX_DEVID id;
    std::memset(&id, 0, sizeof(id));
    if (LXGetDeviceID(m_handle, &id) != 0) {
        return ErrorDeviceID;
    }
    if (kind) {
        *kind = id.modelNumber == kLX610KModel ? KindLX610K : KindOther;
    }
    if (serial) {
        *serial = id.serialNumber;
    }
    return 0;
}

// Without a connection this succeeds and does nothing. The handle is dropped even when closing
// fails, so after ErrorClose the controller can connect again. The list read earlier is kept.
FuncRetCode CLXSDKController::Disconnect()
{
    if (!m_handle) {
        return 0;
    }
    // The result is ignored so that a failing switch cannot keep the device from being closed.
    LXSetRemoteMode(m_handle, LX_REMOTE_OFF);
    const int32_t closed = LXCloseDevice(m_handle);
    m_handle = nullptr;
    return closed == 0 ? 0 : ErrorClose;
}

bool CLXSDKController::IsConnect() const
{
    return m_handle != nullptr;
}

// The old list is freed first, which makes earlier *list pointers invalid even if this read fails.
// On failure list and count stay untouched and GetIlluminantData answers ErrorNoList.
FuncRetCode CLXSDKController::GetIlluminantDataList(tIlluminantData** list, int* count)
{
    FreeList();
    int n = 0;
    if (!m_handle || LXGetDeviceStoredDataNum(m_handle, &n) != 0 || n < 1) {
        return ErrorNoStoredData;
    }
    std::vector<tLX_LISTDATA> records(static_cast<size_t>(n));
    std::memset(records.data(), 0, records.size() * sizeof(tLX_LISTDATA));
    if (LXGetDeviceStoredData(m_handle, records.data(), LX_CS_SPECTRUM, n) != 0) {
        return ErrorStoredData;
    }
    std::vector<tIlluminantData> built(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const tLX_LISTDATA& record = records[static_cast<size_t>(i)];
        tIlluminantData& out = built[static_cast<size_t>(i)];
        out.StartWavelength = 300;
        out.Pitch = 5;
        out.EndWavelength = 780;
        out.Device = IlluminantDevice;
        out.Date = QString::asprintf("%04u%02u%02u%02u%02u%02u", record.date.year, record.date.month,
                                     record.date.day, record.date.hour, record.date.minute, record.date.second);
        // Step j stands for 300 + 5 * j nm. Steps 0 to 11 (300 to 355 nm) are filled with zero; j
        // = 12 (360 nm) takes value[0], j = 13 (365 nm) value[5].
        for (int j = 0; j < ILLUMINANT_SPECTRUM_COUNT; ++j) {
            out.Spectrum[j] = j < kFirstMeasuredStep
                ? 0.0f
                : record.value[5 * (j - kFirstMeasuredStep)] * 1000.0f;
        }
    }
    m_list = std::move(built);
    if (list) {
        *list = m_list.data();
    }
    if (count) {
        *count = n;
    }
    return 0;
}

// Copies from the last list read and needs no connection. index counts from 0.
FuncRetCode CLXSDKController::GetIlluminantData(tIlluminantData* data, int index) const
{
    if (m_list.empty()) {
        return ErrorNoList;
    }
    if (index < 0 || index >= static_cast<int>(m_list.size())) {
        return ErrorIndex;
    }
    if (data) {
        *data = m_list[static_cast<size_t>(index)];
    }
    return 0;
}

QString CLXSDKController::GetSerial() const
{
    if (!m_handle) {
        return QString();
    }
    tLX_DEVID id;
    std::memset(&id, 0, sizeof(id));
    if (LXGetDeviceID(m_handle, &id) != 0) {
        return QString();
    }
    return QString::number(id.serialNumber);
}

void CLXSDKController::FreeList()
{
    m_list.clear();
    m_list.shrink_to_fit();
}
