// The USB backend of liblxhid: a real LX-610K through hidapi (hidraw).
//
// How the instrument's pipes map onto HID, decided here and nowhere else:
//  - an LX-610K presents two HID interfaces with the configured vendor and product identifiers;
//    interface 0 carries the command pipe (output reports out, input reports back), interface 1 the
//    data pipe (input reports only);
//  - reports are unnumbered: hidapi is given a report-ID byte of 0 in front of the 64 bytes when
//    writing, and delivers the 64 bytes without it when reading;
//  - the two interfaces of one instrument share its USB serial string (or, without one, the USB path
//    up to the interface part), which groups them.
// A read that delivers anything but 64 bytes is a failure.
#include "LxhidBackend.h"

#include <hidapi/hidapi.h>

#include <cstring>
#include <string>
#include <vector>

namespace lxhid {

namespace {

constexpr int kCommandInterface = 0;
constexpr int kDataInterface = 1;

hid_device* Dev(void* p)
{
    return static_cast<hid_device*>(p);
}

// The part of a hidraw path that both interfaces of one instrument share: its serial, or the path
// without the interface suffix.
std::string GroupKey(const hid_device_info* info)
{
    if (info->serial_number && *info->serial_number) {
        std::string key = "s:";
        for (const wchar_t* c = info->serial_number; *c; ++c) key += static_cast<char>(*c & 0x7f);
        return key;
    }
    std::string path = info->path ? info->path : "";
    const auto colon = path.rfind(':');
    return "p:" + (colon == std::string::npos ? path : path.substr(0, colon));
}

class CHidapiBackend final : public CBackend {
public:
    CHidapiBackend(uint16_t vendorId, uint16_t productId) : m_vendor(vendorId), m_product(productId) {}
    ~CHidapiBackend() override { hid_exit(); }

    const char* Name() const override { return "usb"; }

    tDICOM_ERROR_TYPE Open(tagDICOM_INTERFACE& slot, const tagDICOM_INTERFACE* slots, int count) override
    {
        // Identifiers of 0 are "not configured": hid_enumerate(0, 0) would match every device.
        if (!Configured()) return DICOM_ERR_NO_DEVICE;
        hid_device_info* all = hid_enumerate(m_vendor, m_product);
        tDICOM_ERROR_TYPE result = DICOM_ERR_NO_DEVICE;
        for (hid_device_info* info = all; info; info = info->next) {
            if (info->vendor_id != m_vendor || info->product_id != m_product) continue;
            if (info->interface_number != kCommandInterface) continue;
            const std::string key = GroupKey(info);
            bool taken = false;
            for (int i = 0; i < count; ++i)
                if (slots[i].used && slots[i].key == key) taken = true;
            if (taken) continue;
            const hid_device_info* data = nullptr;
            for (hid_device_info* other = all; other; other = other->next)
                if (other->vendor_id == m_vendor && other->product_id == m_product &&
                    other->interface_number == kDataInterface && GroupKey(other) == key)
                    data = other;
            if (!data) continue;
            hid_device* cmd = hid_open_path(info->path);
            hid_device* dat = cmd ? hid_open_path(data->path) : nullptr;
            if (!cmd || !dat) {
                if (cmd) hid_close(cmd);
                result = DICOM_ERR_IO;
                continue;
            }
            slot.cmdDevice = cmd;
            slot.dataDevice = dat;
            slot.key = key;
            result = DICOM_SUCCESS;
            break;
        }
        hid_free_enumeration(all);
        return result;
    }

    void Close(tagDICOM_INTERFACE& slot) override
    {
        if (slot.cmdDevice) hid_close(Dev(slot.cmdDevice));
        if (slot.dataDevice) hid_close(Dev(slot.dataDevice));
        slot.cmdDevice = slot.dataDevice = nullptr;
    }

    tDICOM_ERROR_TYPE Serial(tagDICOM_INTERFACE& slot, wchar_t* buffer, size_t capacity) override
    {
        wchar_t serial[128] = {};
        if (hid_get_serial_number_string(Dev(slot.cmdDevice), serial, 127) != 0) return DICOM_ERR_IO;
        serial[127] = L'\0';
        CopySerial(serial, buffer, capacity);
        return DICOM_SUCCESS;
    }

    tDICOM_ERROR_TYPE Write(tagDICOM_INTERFACE& slot, const uint8_t* report, uint32_t /*timeoutMs*/) override
    {
        unsigned char out[DICOM_REPORT_SIZE + 1];
        out[0] = 0;  // unnumbered report
        std::memcpy(out + 1, report, DICOM_REPORT_SIZE);
        const int n = hid_write(Dev(slot.cmdDevice), out, sizeof(out));
        if (n < 0) return DICOM_ERR_IO;
        return n == static_cast<int>(sizeof(out)) ? DICOM_SUCCESS : DICOM_ERR_REPORT_SIZE;
    }

    tDICOM_ERROR_TYPE Read(tagDICOM_INTERFACE& slot, Pipe pipe, uint8_t* report, uint32_t timeoutMs) override
    {
        hid_device* dev = Dev(pipe == Pipe::CmdIn ? slot.cmdDevice : slot.dataDevice);
        unsigned char in[DICOM_REPORT_SIZE + 1];
        const int ms = timeoutMs > 0x7fffffffu ? 0x7fffffff : static_cast<int>(timeoutMs);
        const int n = hid_read_timeout(dev, in, sizeof(in), ms);
        if (n < 0) return DICOM_ERR_IO;
        if (n == 0) return DICOM_ERR_TIMEOUT;
        if (n != DICOM_REPORT_SIZE) return DICOM_ERR_REPORT_SIZE;
        std::memcpy(report, in, DICOM_REPORT_SIZE);
        return DICOM_SUCCESS;
    }

    void Flush(tagDICOM_INTERFACE& slot, Pipe pipe) override
    {
        hid_device* dev = Dev(pipe == Pipe::CmdIn ? slot.cmdDevice : slot.dataDevice);
        unsigned char in[DICOM_REPORT_SIZE + 1];
        // Pending input is bounded by the kernel's queue; stop at the first empty read.
        for (int i = 0; i < 4096 && hid_read_timeout(dev, in, sizeof(in), 0) > 0; ++i) {
        }
    }

    tDICOM_ERROR_TYPE NumConnected(uint32_t* count) override
    {
        if (!Configured()) return DICOM_SUCCESS;
        hid_device_info* all = hid_enumerate(m_vendor, m_product);
        for (hid_device_info* info = all; info; info = info->next)
            if (info->vendor_id == m_vendor && info->product_id == m_product &&
                info->interface_number == kCommandInterface)
                ++*count;
        hid_free_enumeration(all);
        return DICOM_SUCCESS;
    }

    bool IsConnected(tagDICOM_INTERFACE& slot) override
    {
        if (!Configured()) return false;
        bool found = false;
        hid_device_info* all = hid_enumerate(m_vendor, m_product);
        for (hid_device_info* info = all; info; info = info->next)
            if (info->interface_number == kCommandInterface && GroupKey(info) == slot.key) found = true;
        hid_free_enumeration(all);
        return found;
    }

private:
    bool Configured() const { return m_vendor != 0 && m_product != 0; }

    uint16_t m_vendor;
    uint16_t m_product;
};

} // namespace

CBackend* CreateHidapiBackend(uint16_t vendorId, uint16_t productId, tDICOM_ERROR_TYPE* error)
{
    if (hid_init() != 0) {
        *error = DICOM_ERR_BACKEND;
        return nullptr;
    }
    return new CHidapiBackend(vendorId, productId);
}

} // namespace lxhid
