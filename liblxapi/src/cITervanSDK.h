// cITervanSDK: the device object of one opened LX-610K.  This part holds the transport side - opening,
// status, the command engine, factory data and the service commands; the measuring, settings, stored
// records, ranks and colour members join it with the exported interface.
#pragma once

#include "CLibDICom.h"
#include "LxProtocol.h"
#include "LxRecords.h"
#include "LxResultPool.h"
#include "lxAPI.h"

#include <cstdint>

class cITervanSDK {
public:
    explicit cITervanSDK(CLibDICom* dicom);
    cITervanSDK(const cITervanSDK&) = delete;
    cITervanSDK& operator=(const cITervanSDK&) = delete;

    // ---- Opening ----
    bool Open();
    bool Close();
    bool isOpened() const { return m_opened; }
    tagDICOM_INTERFACE* GetInterface() const { return m_interface; }
    const wchar_t* GetSerialNumber() const { return m_serial; }
    CLibDICom* GetDICom() const { return m_dicom; }

    // ---- Status ----
    void ClearStatus();
    void clearPrevError();
    void clearWarning() { m_warning = 0; }
    void setPrevError(int32_t code);
    int32_t GetPrevError(tER_LIST* list) const;
    // The warning of the last operation; needs remote mode (10001 otherwise).
    int32_t GetWarning(tWR_CODE* warning);
    tWR_CODE Warning() const { return m_warning; }
    void SetWarning(tWR_CODE warning) { m_warning = warning; }

    // ---- Remote mode (query, and the switch with the factory-data reload) ----
    int32_t CtrlRemoteMode(bool get, uint32_t* mode);
    bool isRemoteON();
    int32_t GetProfileData(uint32_t selector);

    // ---- Command engine ----
    int32_t ExecCommand(CmdPacket& cmd, ResPacket& res);
    int32_t ExecCommand(CmdPacket& cmd, unsigned char* block, int size);
    int32_t ExecCommand(CmdPacket& cmd, cDataStream<ResPacket>& stream);
    int32_t ExecCommand_Calib(CmdPacket& cmd, ResPacket& res);
    // One data report, converted to host order by its data kind.
    int32_t Read(void* destination, int length, uint32_t* transferred, uint32_t timeoutMs);

    // ---- Factory and calibration data ----
    int32_t CtrlFactoryData(tDEVIOFACTORYDATA* request);
    int32_t setReqFactoryParam(tConfDataFactory* header, const tDEVIOFACTORYDATA* request);
    int32_t CtrlSupportData(bool read, tDEVIOCRECORD* record);
    int32_t GetFactoryDataSDK(tFACTORYDATA* destination) const;
    int32_t GetCalibDataSDK(tCALIBDATA* destination) const;
    int32_t SetCalibDataSDK(const tCALIBDATA* source);

    // ---- Service commands ----
    int32_t SetGetMeasFactor(bool read, tMEASFACTOR* factor);
    int32_t CtrlExpose(bool read, tEXPOSE* expose);
    // Writes state 0, mode 2, flag 0 and reads until the instrument answers state 1 (bounded).
    int32_t WaitExposeReady();
    int32_t QueryRawData(tRAWDATA* raw);
    int32_t QueryAvgRawData(tRAWDATA* raw);
    int32_t QueryRawData(int selector, cDataStream<unsigned short>& values, const tMEASFACTOR& factor);
    int32_t NotifyMemory(uint32_t address, uint32_t length, bool read, uint32_t reserved);
    int32_t WriteMemory(uint32_t address, const uint8_t* data, uint32_t length);
    int32_t ReadMemory(uint32_t address, uint8_t* buffer, uint32_t length);
    int32_t CtrlLED(bool read, tLED_STATUS* status);
    int32_t InitSettings();
    int32_t ResetPeriodicCalInfo();
    int32_t SetBatteryExchangedDate(const tLX_DEVDATETIME* date);
    int32_t GetBatteryExchangedDate(tLX_DEVDATETIME* date);
    int32_t CtrlPower(bool read, tPWRICPARM* param);
    int32_t CtrlPower(bool read, tPWRSUPPLYPARM* param);
    int32_t CtrlPower(bool read, unsigned int* autoPowerOff);
    int32_t GetBettery(tBATTERY* battery);
    int32_t CtrlStandby(tSTANDBY_TYPES type);
    int32_t TestLCD(tLCDTEST_TYPES pattern);
    int32_t CtrlBeep(bool read, eBEEP* value);
    int32_t CtrlRTCRegister(unsigned char* destination);
    int32_t SetGetIOPort(bool read, int port, int* value);
    int32_t ExecEchoBack(int pipe, const uint8_t* input, uint8_t* output);
    int32_t GetVersion(tVERSION* version);
    int32_t CtrlListItem(bool read, tLIST_TYPES* item, tDISP_TYPES* state);

    // ---- Members used by the measuring operations ----
    cProperties& Properties() { return m_properties; }
    cResultDataPool& Results() { return m_results; }
    const tFACTORYDATA& FactoryData() const { return m_factory; }
    const tCALIBDATA& CalibData() const { return m_calib; }

    // A bound on the reads of the exposure wait (the instrument is expected to answer state 1 soon).
    static constexpr int kExposeWaitReads = 1000;

private:
    // One single-report exchange of the common pattern: code, the parameter bytes, the answer.
    int32_t Exchange(uint8_t code, const uint8_t* params, int length, ResPacket& answer);
    // Sends a single-report request and takes its one-report answer: the translated return code, or
    // sendFailed, + 1 (no complete answer), + 2 (more than one report).
    int32_t SingleAnswer(CmdPacket& cmd, ResPacket& res, int32_t sendFailed);
    // Command 163 with a selector; the answer stays in stream, a failure is recorded.
    int32_t RawExchange(uint32_t selector, cDataStream<ResPacket>& stream);
    int32_t SendDate(uint8_t code, uint8_t byte1, const tLX_DEVDATETIME* date, ResPacket& answer);

    tFACTORYDATA m_factory;
    tCALIBDATA m_calib;
    cProperties m_properties;
    cResultDataPool m_results;
    CLibDICom* m_dicom;
    tagDICOM_INTERFACE* m_interface = nullptr;
    wchar_t m_serial[CLibDICom::kSerialChars + 1] = {};
    bool m_opened = false;
    bool m_manual = false;
    tWR_CODE m_warning = 0;
    int32_t m_errors[10];
    int32_t m_errorCount = 0;
};
