// CLXSDKController: the LX-610K through liblxAPI - connection, identity and the spectra stored in the
// instrument as user illuminants.
#pragma once

#include "ResultCodes.h"
#include "SettingRecords.h"

#include <QString>

#include <vector>

class CLXSDKController
{
public:
    enum : FuncRetCode {
        ErrorAlreadyConnected = 40001,
        ErrorOpen = 40002,
        ErrorDeviceID = 40003,
        ErrorClose = 40004,
        ErrorNoStoredData = 40005,
        ErrorStoredData = 40007,
        ErrorIndex = 40009,
        ErrorNoList = 40010,
        ErrorRemoteMode = 40011
    };
    // Kind reported by Connect: 3 for the LX-610K (model number 100), else 0.
    enum : unsigned { KindLX610K = 3, KindOther = 0 };
    // Source device written into the illuminants it builds.
    static constexpr int IlluminantDevice = 3;

    CLXSDKController();
    virtual ~CLXSDKController();
    CLXSDKController(const CLXSDKController&) = delete;
    CLXSDKController& operator=(const CLXSDKController&) = delete;

    FuncRetCode Connect(unsigned* kind, unsigned* serial);
    FuncRetCode Disconnect();
    bool IsConnect() const;
    // Reads every stored measurement; *list stays owned by the controller until the next call.
    FuncRetCode GetIlluminantDataList(tIlluminantData** list, int* count);
    FuncRetCode GetIlluminantData(tIlluminantData* data, int index) const;
    QString GetSerial() const;

private:
    void FreeList();

    void* m_handle = nullptr;
    // The illuminants of the last list read; empty when none.
    std::vector<tIlluminantData> m_list;
};
