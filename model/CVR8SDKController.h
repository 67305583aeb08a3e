#ifndef CVR8SDKCONTROLLER_H
#define CVR8SDKCONTROLLER_H

// The only code that talks to the VR-8 SDK.  It connects and disconnects the
// instrument, registers print jobs, drives every fed sheet from the events
// that the SDK hands to its one handler (VR8EventHandler), recognises the
// patches, fetches the measured data and computes colour values through the
// SDK.  Everything it learns goes to the model, which tells the windows.
//
// The SDK calls a plain function, so the controller's state is class-wide.
// The flags that the windows' side reads while the handler runs are atomic;
// the SDK's colour options are shared by the handler and the windows' side,
// so setting them and calculating under them is one locked step.

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>

#include "ChartRecords.h"
#include "CVR8RunControl.h"
#include "MeasureConditionSetting.h"
#include "ResultCodes.h"
#include "SettingRecords.h"
#include "VR8SDK.h"
#include "Vocabulary.h"

class CModel;

// The network settings of the instrument as the network dialog edits them.
struct tNetworkSetting
{
    QString NetworkName;
    int AddressMode = 0;
    QString IPAddress;
    QString SubnetMask;
    QString DefaultGateway;
};
using NetworkSetting = tNetworkSetting;

class CVR8SDKController : public QObject, public CVR8RunControl
{
public:
    // 0: the chart is unknown and the instrument finds the patches;
    // 1: a known chart is measured.
    enum MEASURE_METHOD { MEASURE_METHOD_RECOGNITION = 0, MEASURE_METHOD_DESIGNATION = 1 };

    // Reliability of a recognition result.
    enum ReliableResult { RELIABLE = 0, RELIABLE_COLOR_UNMATCH = 0x4000 };

    // Output of the colour calculations.
    enum DATA_TYPE { DATA_TYPE_LAB = 0, DATA_TYPE_LCH = 1, DATA_TYPE_XYZ = 2 };

    // Result codes of the controller.
    enum : FuncRetCode {
        ErrorNoSetting = 20001,
        ErrorConnect = 20002,
        ErrorDensity = 20006,
        ErrorSpectrumOption = 20013,
        ErrorSpectrum = 20014,
        ErrorColorCondition = 20015,
        ErrorRegisterJob = 20016,
        ErrorRegisterJobNotConnected = 20017,
        ErrorDeleteJob = 20018,
        ErrorDeleteJobNotConnected = 20019,
        ErrorSystemInfo = 20022,
        ErrorStatus = 20023,
        ErrorUserIlluminant = 20024,
        ErrorNetworkAddress = 20027,
        ErrorEventFatal = 20028,
        ErrorEventMemory = 20029,
        ErrorStartCapture = 20030,
        ErrorEventPrescan = 20031,
        ErrorEventMeasurement = 20032,
        ErrorEventSensor = 20033,
        ErrorNoPatchMeasured = 20036,
        ErrorClipping = 20040,
        ErrorEventTimeout = 20041,
        ErrorStop = 20042,
        ErrorClippingResult = 20043,
        ErrorChartImage = 20044,
        ErrorGetNetwork = 20045,
        ErrorSetNetwork = 20046,
        ErrorGetData = 20047,
        ErrorExit = 20049,
        ErrorOption = 20050,
        ErrorEventUnknown = 20053,
        ErrorColorSpectrumType = 20054,
        ErrorColorSpectrum = 20055,
        ErrorColorType = 20056,
        ErrorColor = 20057,
        ErrorDeviceList = 20059,
        ErrorDisconnect = 20061,
        ErrorUnregister = 20062,
        ErrorEventCalculation = 20065,
        ErrorEventTooLong = 20066,
        ErrorNotReady = 20067,
        ErrorMeasureCountMax = 20068,
        ErrorCaptureResult = 20070,
        ErrorCaptureImage = 20072,
        ErrorPreMeasurement = 20073,
        ErrorRecognitionResult = 20074,
        ErrorMeasurePoint = 20075,
        ErrorStartMeasurement = 20076,
        ErrorBarcodeImage = 20077,
        ErrorMeasuredCount = 20078,
        ErrorCoordinate = 20079,
        ErrorReliabilityLow = 20080,
        ErrorStartRecognition = 20081,
        ErrorEventTooWide = 20082
    };

    explicit CVR8SDKController(CModel* model);
    ~CVR8SDKController() override;

    CVR8SDKController(const CVR8SDKController&) = delete;
    CVR8SDKController& operator=(const CVR8SDKController&) = delete;

    // The handler registered with the SDK.
    static void VR8EventHandler(VR8_eSDKStatus event, unsigned int jobId, unsigned int sheet,
                                unsigned int count);

    // Connection and status.
    FuncRetCode Connect(const tConnectSetting* setting);
    FuncRetCode Disconnect();
    FuncRetCode GetDeviceList(QList<tVR8_DeviceData>& list);
    int GetConnectStatus() const;
    FuncRetCode GetStatus(tVR8_Status* status);
    FuncRetCode GetSystemInfo(tVR8_SystemInfo* info);
    QString GetSerial();
    bool IsAutoFeedMeasureContinue() override;

    // Print jobs.
    FuncRetCode RegisterJob(unsigned* jobId, const tChartDefinitionDataSheets* chart);
    FuncRetCode DeleteJob(unsigned jobId);

    // Measurement control.
    FuncRetCode StopMeasurement(bool nextFeed) override;
    FuncRetCode ExitMeasurement();
    // Ends the sheet under way without measuring it and without ending the
    // run it was fed in: the run's sheets and QR codes stay, and the feeder
    // goes on with the next sheet (a page the run cannot take).
    FuncRetCode RefuseSheet();
    bool GetStopMeasurement() const override;
    MEASURE_METHOD GetMeasureMethod() const;
    void SetMeasureMethodChange(bool changed);
    bool GetMeasureMethodChange() const;
    void SetSearchDensityChartFlag(bool search);
    bool GetSearchDensityChartFlag() const;
    void SetDensityChartType(int type);
    int GetDensityChartType() const;
    void SetMeasureCompletion(int completion);
    int GetMeasureCompletion() const;
    void SetExitMeasurement(int exit);
    int GetExitMeasurement() const;
    VR8_ePremeasurementError GetPreMeasurementError() const;
    static bool SdkFailed(int result, const char* call = nullptr);
    static bool SdkSucceeded(int result);
    FuncRetCode StartCapture();
    FuncRetCode SaveMeasurePatchData(unsigned count);
    FuncRetCode SaveMeasureErrorData();
    FuncRetCode GetMeasureData(tVR8_PatchPosition* out, float* data, unsigned count,
                               const tVR8_PatchPosition& request);

    // Images.
    FuncRetCode SetCISImage();
    FuncRetCode GetCISImage(tVR8_Image& out) const;
    FuncRetCode GetBarcodeData(VR8_eBarcodeResult& result, tVR8_BarcodeData& payload);
    static void UncompressChartImage(tVR8_Image& out, const tVR8_Image& in);
    FuncRetCode CreateBarcodeImage(const QString& path, tVR8_BarcodeData& payload);

    // Manual clipping of a fed sheet.  An area of a chart holds at most 250
    // rows of 60 columns; a recognised or clipped area larger than that is
    // the instrument's error.
    static constexpr long long MAX_AREA_CELLS = 250 * 60;
    FuncRetCode ClippingChart(const tVR8_ClipRects* rects);
    // The clipping's coordinate; ErrorClippingResult also when its counts
    // disagree (IsClippingResultConsistent).
    FuncRetCode GetPatchRecogResult(unsigned* codeFound, tVR8_BarcodeData* payload,
                                    tVR8_ChartCoordinate* coordinate);
    // At most 50 areas of at most MAX_AREA_CELLS cells, patches adding up to
    // the patch count, at most 50 clip quadrilaterals.
    static bool IsClippingResultConsistent(const tVR8_ChartCoordinate& coordinate);
    // The sheet image into `image` (its Width x Height bytes, or 3638 x 19000
    // when both are 0) and the points into `points`; *count: the room in, the
    // points written out.  An image or a count larger than the room given is
    // the instrument's error (ErrorChartImage).
    FuncRetCode GetChartImage(tVR8_Image* image, tVR8_PatchMeasurePoint* points, unsigned* count);

    // Network settings of the instrument.
    FuncRetCode GetNetworkSetting(tNetworkSetting& setting);
    FuncRetCode SetNetworkSetting(const tNetworkSetting& setting);

    // Recognition and the start of measuring.
    FuncRetCode StartRecognition(MEASURE_METHOD method);
    FuncRetCode StartPatchRecognition(VR8_eRecogMode mode, const tVR8_ChartCoordinate* coordinate,
                                      const tVR8_PatchColors* colors);
    FuncRetCode ConvertChartDefToChartCoordinate(tVR8_ChartCoordinate& coordinate, tVR8_PatchColors& colors,
                                                 const tChartDefinitionData* sheet);
    FuncRetCode EventWaitPatchrecogCompletion();
    // withColours false: the chart's colours are not its own yet, and none are
    // handed to the instrument to compare with the sheet.
    FuncRetCode RecognitionModifySequence(MEASURE_METHOD method, bool withColours = true);
    FuncRetCode DesignationChartColorSequence();
    FuncRetCode StartMeasurement2(unsigned area, bool noPositionCorrection);
    void SetMeasureMethod(MEASURE_METHOD method);

    // Colour calculation.
    FuncRetCode SetColorCondition(const tMeasureConditionSetting* setting, MeasureConditionIndex condition);
    FuncRetCode SetOption(unsigned option, unsigned value);
    FuncRetCode RegisterUserIlluminat(const tIlluminantData* illuminant);
    FuncRetCode CalculateDensity(float* out, unsigned outCount, const float* in, unsigned inCount,
                                 const tMeasureConditionSetting* setting, MeasureConditionIndex condition);
    FuncRetCode CalculateSpectrum(float* out, unsigned outCount, const float* in, unsigned inCount,
                                  const tMeasureConditionSetting* setting, MeasureConditionIndex condition);
    FuncRetCode CalculateColorFromPreRad(float* out, const float* in, const tMeasureConditionSetting* setting,
                                         MeasureConditionIndex condition, DATA_TYPE type);
    // Sets the colour condition and output type, then computes three values
    // from inCount inputs; an option or SDK failure returns failure.
    FuncRetCode CalculateColorUnderCondition(float* out, const float* in, unsigned inCount,
                                             const tMeasureConditionSetting* setting, MeasureConditionIndex condition,
                                             DATA_TYPE type, FuncRetCode failure);
    FuncRetCode CalculateColorFromSpectrum(float* out, const float* in, const tMeasureConditionSetting* setting,
                                           MeasureConditionIndex condition, DATA_TYPE type);
    FuncRetCode CalculateColor(float* out, const float* in, const tMeasureConditionSetting* setting,
                               MeasureConditionIndex condition, DATA_TYPE type);
    FuncRetCode CalculateMeasureData(tMeasurementValue& value, const float* in,
                                     const tMeasureConditionSetting* setting, MeasureConditionIndex condition);
    void CalculateWhiterBase(tMeasurementValue& value, MeasureConditionIndex condition) const;
    FuncRetCode SetPaperWhiteBase(const float* in, const tMeasureConditionSetting* setting,
                                  const QVector<MeasureConditionIndex>& conditions);
    FuncRetCode CalculateSpectrumTileMeasurement(float* out, unsigned outCount, const float* in, unsigned inCount,
                                                 MeasureConditionIndex condition);
    FuncRetCode CalculateMeasureSpectrumDataTileMeasurement(float* out, const float* in,
                                                            MeasureConditionIndex condition);
    FuncRetCode CalculateColorFromPreRadTileMeasurement(float* out, const float* in, MeasureConditionIndex condition,
                                                        ColorIlluminantIndex illuminant, ColorViewIndex observer);
    FuncRetCode CalculateColorTileMeasurement(float* out, const float* in, MeasureConditionIndex condition,
                                              ColorIlluminantIndex illuminant, ColorViewIndex observer);

private:
    // Steps of one sheet, run by the handler.
    static FuncRetCode EventWaitFeedCompletion();
    static FuncRetCode EventWaitCaptureCompletion(unsigned jobId);
    static void EventSheetFinished(unsigned count);
    static void EventError(FuncRetCode code, ErrorCode message);
    static void LeaveMeasuringMode();
    static void ReportSheetWaiting();

    // Branches after a recognition.
    FuncRetCode DesignationSequence(unsigned reliability, const tVR8_ChartCoordinate& coordinate,
                                    const tVR8_PatchMeasurePoint* points, const tVR8_Image& image);
    FuncRetCode RecognitionSequence(unsigned reliability, const tVR8_ChartCoordinate& coordinate,
                                    const tVR8_PatchMeasurePoint* points, const tVR8_Image& image);
    FuncRetCode DesignationReliabilityLowSequence(unsigned reliability, const tVR8_ChartCoordinate& coordinate,
                                                  const tVR8_PatchMeasurePoint* points, const tVR8_Image& image,
                                                  const tChartDefinitionData& sheet, unsigned area);
    FuncRetCode ReStartPatchRecognition(const tChartDefinitionData& sheet);
    FuncRetCode StartMeasurementWithArea(unsigned area);
    unsigned MeasureAreaOf(unsigned diameter) const;
    bool AutoFeedContinuesWithChart();
    FuncRetCode RegisterUserIlluminantSlot(int slot);

    // The one controller the handler works with.
    static CVR8SDKController* s_instance;

    // Paper-white densities per measuring condition.
    float m_paperWhiteDensity[MEASURE_CONDITION_COUNT][4];

public:
    // Class-wide state, shared by the instance and the static event handler
    // (the handler may run on the SDK's thread, hence the atomics).
    // The model the handler reports to; null until the controller is made.
    static CModel* m_model;
    // 1 while connected to an instrument, 0 otherwise.
    static std::atomic<int> m_bConnect;
    // The instrument answered at connection that its calibration is due.
    static std::atomic<bool> m_periodicalCalibration;
    // A stop was asked for: patch data that still arrives is dropped.
    static std::atomic<bool> m_bStopMeasure;
    // How the current sheet is measured: against a chart (designation) or by
    // recognising its patches (recognition).
    static std::atomic<int> m_measureMethod;
    // Set only while a sheet pre-scanned for recognition is measured against
    // a chart (RecognitionModifySequence); every newly fed sheet clears it.
    static std::atomic<bool> m_bMeasureChanged;
    // The recognised layout of the fed sheet is measured as edited by hand.
    static std::atomic<bool> m_bRecognitionChartModify;
    // A second patch recognition (after "Clipping Chart") is under way.
    static std::atomic<bool> m_bSecondPatchrecognition;
    // The sheet is recognised again against a chart that has no colours of
    // its own yet (RecognitionModifySequence); every newly fed sheet clears it.
    static std::atomic<bool> m_bChartWithoutColours;
    // The density window looks for its chart by the sheet's printer code.
    static std::atomic<bool> m_bSearchDensityChart;
    // Kind of printer code looked for, the template's adjustment type: 0
    // density balance, 1 colour density control, -1 none.
    static std::atomic<int> m_bDensityChartType;
    // 1 once a sheet of a printer run is measured and waits for the window's
    // decision to leave measuring mode.
    static std::atomic<int> m_fMeasureCompletion;
    // 1 when the window asked to leave measuring mode after this sheet.
    static std::atomic<int> m_fExitMeasurement;
    // The last event the handler received.
    static std::atomic<int> m_sdkEvent;
    // The sheet under way was refused (RefuseSheet): its stop report leaves
    // the run waiting for its next sheet.
    static std::atomic<bool> m_bSheetRefused;
    // The scan of the fed sheet, owned here (freed by SetCISImage/Disconnect).
    static tVR8_Image m_cisImage;
};

#endif // CVR8SDKCONTROLLER_H
