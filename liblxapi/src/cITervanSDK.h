// cITervanSDK: the device object of one opened LX-610K: opening, status, remote mode, the command
// engine, factory data, service commands, identity, settings, the records stored in the instrument
// (targets, user calibrations, ranks, measurements) and the colour of stored spectra.  The measuring
// operations join it with the measurement interface.
#pragma once

#include "CLibDICom.h"
#include "LxProtocol.h"
#include "LxRecords.h"
#include "LxColour.h"
#include "LxResultPool.h"
#include "LxMeasuring.h"
#include "cMeasDataMng.h"
#include "cRank.h"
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

    // ---- Identity, properties, keys, versions, periodic-calibration dates (cITervanSDKIdentity.cpp) ----
    int32_t GetDeviceID(tLX_DEVID* id);
    int32_t GetProperty(int32_t property, int* value);
    int32_t SetProperty(int32_t property, int value);
    bool isFirmVersionNewerThan(const tVERSION* version);
    static int32_t GetSDKVersion(tLX_SDK_VERSION* versions);
    int32_t GetButton(tLX_KEYINFO* keys);
    int32_t GetPeriodicCalDate(int32_t type, tLX_DEVDATETIME* date);
    int32_t SetPeriodicCalDate(const tLX_DEVDATETIME* date);

    // ---- Settings (cITervanSDKSettings.cpp) ----
    int32_t CtrlSystemSetting(bool get, int32_t type, tLX_SYSTEMSETTING* value);
    int32_t CtrlMeasSetting(bool get, int32_t type, tLX_MEASSETTING* value);
    int32_t CtrlDispType(bool get, tLX_MEASSETTING* value);
    int32_t CtrlObserver(bool get, tLX_MEASSETTING* value);
    int32_t CtrlColorSpace(bool get, tLX_MEASSETTING* value);
    int32_t CtrlIlluminantUnit(bool get, tLX_MEASSETTING* value);
    int32_t CtrlExposureTime(bool get, tLX_MEASSETTING* value);
    int32_t CtrlUserCalibCh(bool get, tLX_MEASSETTING* value);
    int32_t CtrlTargetNo(bool get, tLX_MEASSETTING* value);
    int32_t CtrlUserCustom(bool get, tLX_MEASSETTING* value);
    int32_t CtrlMeasMode(bool get, tLX_MEASSETTING* value);
    int32_t CtrlTimerConf(bool get, tLX_MEASSETTING* value);
    int32_t CtrlUserWavelength(bool get, tLX_MEASSETTING* value);
    int32_t CtrlRTCDatatime(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlLCDViewDirection(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlBeepSetting(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlLangMode(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlDateFromat(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlUCalLimit(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlAutoPowerOff(bool get, tLX_SYSTEMSETTING* value);
    int32_t CtrlPeriodicCalibNotify(bool get, tLX_SYSTEMSETTING* value);
    uint32_t ExposureSetting() const { return m_exposureSetting; }

    // ---- Targets, user calibrations, ranks (cITervanSDKRecords.cpp) ----
    int32_t SetTargetData(int number, const tLX_TARGET_DATA* target);
    int32_t GetTargetData(int number, tLX_TARGET_DATA* target);
    int32_t DeleteTargetData(int number);
    int32_t reloadCurrentTargetData();
    int32_t SetUserCalibrationData(int channel, const tLX_USERCALIB_DATA* record);
    int32_t GetUserCalibrationData(int channel, tLX_USERCALIB_DATA* record);
    int32_t DeleteUserCalibrationData(int channel);
    static int32_t CalcUserCalibrationData(tLX_SPCDATA* factors, const tLX_SPCDATA* target,
                                           const tLX_SPCDATA* measured);
    int32_t reloadCurrentUserCalibData();
    int32_t SetRankData(int slot, const tLX_RANK_DATA* rank);
    int32_t GetRankData(int slot, tLX_RANK_DATA* rank);
    int32_t DeleteRankData(int slot);
    int32_t readDeviceRankData();
    const tLX_USERCALIB_DATA& CurrentUserCalibration() const { return m_userCalib; }
    int CurrentUserCalibrationChannel() const { return m_userCalibChannel; }
    const tLX_TARGET_DATA& CurrentTarget() const { return m_target; }
    int CurrentTargetNumber() const { return m_targetNumber; }
    cRank& Ranks() { return m_rank; }

    // ---- Measurements stored in the instrument (cITervanSDKStored.cpp) ----
    int32_t GetDeviceStoredDataNum(int* count);
    int32_t GetDeviceStoredData(tLX_LISTDATA* records, int32_t space, int capacity);
    int32_t DeleteDeviceStoredData(int number);
    int32_t SetDeviceStoredData(const tLX_LISTDATA* records, int count);
    int32_t readDeviceMeasData();
    const cMeasDataMng& StoredCopy() const { return m_measData; }

    // ---- Results of the last measurement (cITervanSDKResults.cpp) ----
    int32_t GetMeasData(int32_t space, tLX_MEASDATA* data);
    int32_t GetColorDifference(int32_t space, tLX_DIFFDATA* diff);
    int32_t SortOutRank(tLX_RANK* rank);
    int32_t GetCorrectedCountValuesSDK(tAVGRAWDATA* raw, int factor);

    // ---- Measurement and zero calibration (cITervanSDKMeasure.cpp) ----
    int32_t DoMeasurement(int* measureTime);
    int32_t PollingMeasure(int32_t* status);
    int32_t StopMeasurement();
    int32_t SetManualMeasParameters(uint32_t exposureTime, uint32_t cumulativeNum);
    int32_t DoManualMeasurement(uint32_t exposureTime, uint32_t cumulativeNum);
    void SetExposureTime(uint32_t t) { m_manualExposure = t; }
    void SetCumulativeNum(uint32_t n) { m_manualCumulative = n; }
    int32_t StartMeasure();
    int32_t StartManualMeasure();
    int32_t GetMeasureTime(int* time);
    int32_t StartCalibration();
    int32_t PollingCalibration(int32_t* status);
    int32_t GetCalibrateStatus(int32_t* state);
    bool IsManual() const { return m_manual; }
    uint32_t ManualExposure() const { return m_manualExposure; }
    uint32_t ManualCumulative() const { return m_manualCumulative; }

    // ---- Maintenance measurement and raw records (cITervanSDKMaintenance.cpp) ----
    int32_t ManualMeasurement(uint32_t factor, uint32_t exposure, uint32_t cumulative);
    int32_t GetRawDataSDK(tAVGRAWDATA* destination, int* exposure, int capacity, int* count);

    // ---- Members used by the measuring operations ----
    cProperties& Properties() { return m_properties; }
    cResultDataPool& Results() { return m_results; }
    const tFACTORYDATA& FactoryData() const { return m_factory; }
    const tCALIBDATA& CalibData() const { return m_calib; }

    // A bound on the reads of the exposure wait (the instrument is expected to answer state 1 soon).
    static constexpr int kExposeWaitReads = 1000;
    static constexpr int kExposeWaitMs = 30000;

private:
    friend class OperationIrrad;
    friend class OperationCalibrate;
    // Calibration data complete: the wavelength-shift and dark-calibration flags both set.
    bool CalibrationComplete() const { return (m_calib.flags & 3u) == 3u; }

    // One single-report exchange of the common pattern: code, the parameter bytes, the answer.
    int32_t Exchange(uint8_t code, const uint8_t* params, int length, ResPacket& answer);
    // Sends a single-report request and takes its one-report answer: the translated return code, or
    // sendFailed, + 1 (no complete answer), + 2 (more than one report).
    int32_t SingleAnswer(CmdPacket& cmd, ResPacket& res, int32_t sendFailed);
    // Command 163 with a selector; the answer stays in stream, a failure is recorded.
    int32_t RawExchange(uint32_t selector, cDataStream<ResPacket>& stream);
    int32_t SendDate(uint8_t code, uint8_t byte1, const tLX_DEVDATETIME* date, ResPacket& answer);

    // Records stored in the instrument: parameter bytes of a request (number in bytes 2 and 3, or
    // the rank slot in byte 1), the information query (presence byte), a block read, a stream write
    // (answers writeBase, + 1 no answer, + 2 refused with the translated code recorded) and a delete.
    static void RecordParams(uint8_t code, uint8_t subCommand, int number, uint8_t params[4]);
    int32_t cmdRecordInfo(uint8_t code, int number, uint8_t* presence);
    int32_t cmdRecordRead(uint8_t code, int number, uint8_t* wire, int size);
    int32_t cmdRecordWrite(uint8_t code, const uint8_t* wire, int size, int32_t writeBase);
    int32_t cmdRecordDelete(uint8_t code, int number);
    // Reading and writing a target or user calibration, with the codes of the calling operation.
    struct ReadCodes {
        int32_t infoCommand, infoFailed, empty, readCommand, readFailed;
    };
    struct WriteCodes {
        int32_t dateInvalid, nameInvalid, writeBase, writeFailed;
    };
    int32_t ReadReference(uint8_t code, int number, tLX_TARGET_DATA* record, const ReadCodes& codes);
    int32_t WriteReference(uint8_t code, int number, const tLX_TARGET_DATA& record, const WriteCodes& codes);
    int32_t cmdGetListNum(int* count);
    // Colour values of a stored spectrum into values (the first ones of a caller's record): 0, 5807, 5808.
    int32_t StoredColour(const tLX_LISTDATA& stored, int32_t space, float* values);
    // A setting of one parameter byte (byte 1) in the range 0..max; codes as range/read/write.
    int32_t SettingByte(bool get, uint8_t code, uint32_t* field, uint32_t max, int32_t range, int32_t read,
                        int32_t write, bool signedByte = false);
    // A setting exchange: read (byte 0 = 0) or write (byte 0 = 1 with the given parameter bytes).
    int32_t SettingExchange(bool get, uint8_t code, uint8_t* params, ResPacket& answer);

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
    tLX_USERCALIB_DATA m_userCalib;
    int m_userCalibChannel = 0;
    tLX_TARGET_DATA m_target;
    int m_targetNumber = 0;
    cMeasDataMng m_measData;
    cRank m_rank;
    cColorFunction m_colour;
    cColorDiffFunction m_colourDiff;
    uint32_t m_exposureSetting = 2;
    OperationIrrad m_irrad;
    OperationCalibrate m_calibOp;
    uint32_t m_manualExposure = 0;
    uint32_t m_manualCumulative = 0;
};
