#ifndef CVR8INSTRUMENT_H
#define CVR8INSTRUMENT_H

#include "CVR8ColourEngine.h"
#include "VR8SDKSimulator.h"

#include <QByteArray>
#include <QMutex>
#include <QPointer>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CVR8EventPump;
class CVR8Page;
class CVR8Tray;

using tVR8Block = std::array<float, VR8_BLOCK_VALUES>;

// A sheet as the feeder holds it (the hooks' VR8Sim_Sheet).
struct VR8Sim_Sheet {
    unsigned JobId = 0;
    VR8_eBarcodeResult BarcodeResult = VR8_BARCODE_NONE;
    tVR8_BarcodeData Payload{};
    bool HasImage = false;
    unsigned ImageWidth = 0, ImageHeight = 0;
    QByteArray Pixels;
    bool HasLayout = false;
    tVR8_ChartCoordinate Layout{};
    std::vector<tVR8_PatchMeasurePoint> Points; // as given; empty: the layout's patch centres
    std::vector<unsigned> Reliability;
    unsigned PremeasurementError = 0;
    std::vector<tVR8Block> Blocks;              // in the order of Points
    unsigned PatchesPerEvent = 1;
    std::shared_ptr<const CVR8Page> Page;     // a page from the tray: captured, recognised and measured
};

// The simulated VR-8: connection, feeder, the steps of one sheet, jobs, options and the event queue.
// Every public operation locks the one mutex; the handler is called without it.
class CVR8Instrument
{
public:
    static CVR8Instrument& Instance();

    // Records the call and answers an injected failure (non-zero) when one is scripted.
    int Enter(const char* function);

    // SDK calls (VR8SDK.h); arguments are checked by the caller.
    int RegisterHandler(VR8_DeviceEventHandler handler);
    int GetDeviceList(tVR8_DeviceData* list, unsigned* count, unsigned capacity);
    int Connect(const tVR8_DeviceData& device, const char* clientName);
    int Disconnect();
    int GetStatus(tVR8_Status& status);
    int GetSystemInfo(tVR8_SystemInfo& info);
    int GetNetworkSetting(tVR8_NetworkSetting& setting);
    int SetNetworkSetting(const tVR8_NetworkSetting& setting);
    int RegisterJob(unsigned* jobId, const char* name, unsigned sheets);
    int DeleteJob(unsigned jobId);
    int StartCapture();
    int GetCaptureResult(VR8_eBarcodeResult* result, tVR8_BarcodeData* payload, unsigned* size, tVR8_Image* image);
    int StartPatchRecognition(unsigned mode, const tVR8_ChartCoordinate* coordinate, const tVR8_PatchColors* colors,
                              const unsigned* rows,
                              const unsigned* columns);
    int GetPremeasurementError();
    int GetPatchRecognitionResult(unsigned* reliability, tVR8_ChartCoordinate* coordinate);
    int GetMeasurePoint(tVR8_PatchMeasurePoint* points, unsigned* count);
    int StartMeasurement(unsigned areaCode);
    int GetData(tVR8_PatchPosition* position, float* data, unsigned* count, const tVR8_PatchPosition& request);
    int StopMeasurement(bool nextFeed);
    int ExitMeasurement();
    int ClippingChart(const tVR8_ClipRects& rects);
    int GetPatchRecogResult(unsigned* codeFound, tVR8_BarcodeData* payload, tVR8_ChartCoordinate* coordinate);
    int GetChartImage(tVR8_Image& image, tVR8_PatchMeasurePoint* points, unsigned* count);
    int SetOption(unsigned option, unsigned value);
    int CalculateData(float* out, unsigned* outCount, const float* in, unsigned inCount);
    int RegisterUserIlluminant(const float* spd);
    int TileMeasurement(float* out, int count);

    // Hooks (VR8SDKSimulator.h).
    void Reset();
    void SetDevices(const tVR8_DeviceData* devices, unsigned count);
    void Unplug();
    void SetCalibrationDue(bool due);
    void SetContinueAfterError(bool on);
    int SetStatusWord(unsigned offset, uint32_t value);
    void ClearStatusWords();
    void SetCoverOpen(bool open);
    int SetTileStrip(const float* blocks, unsigned count);
    int FeedSheet(const VR8Sim_Sheet& sheet);
    unsigned FeederCount();
    // True when a sheet laid in now would be fed at once: ready, no sheet inside, the feeder empty.
    bool ReadyForSheet();
    int FailCall(const char* function, int result, int times);
    void ClearFailures();
    void RaiseEvent(unsigned event, unsigned jobId, unsigned sheet, unsigned count);
    unsigned PendingEvents();
    unsigned CallCount(const char* function);
    unsigned CallLogSize();
    const char* CallLogAt(unsigned index);
    void ClearCallLog();
    int GetJob(unsigned jobId, char* name, unsigned* sheets);
    unsigned JobCount();
    void SetNextJobId(unsigned jobId);
    int GetClientName(char* buffer, unsigned size);
    unsigned LastAreaCode();
    int LastRecognitionMode();

    // Called by the pump on its thread.
    void DeliverNext(CVR8EventPump* pump);

private:
    enum class Phase { Idle, Fed, Captured, Recognised, Measuring, SheetDone };

    struct QueuedEvent {
        unsigned Event, JobId, Sheet, Count;
        unsigned Token; // 0: not tied to a sheet; else the sheet it belongs to
    };
    struct Job {
        char Name[16];
        unsigned Sheets;
    };
    struct Failure {
        int Result;
        int Times;
    };
    struct Device {
        tVR8_DeviceData Data;
        tVR8_NetworkSetting Network;
    };

    CVR8Instrument();

    bool IsKnownFunction(const char* function) const;
    int CheckConnected() const;
    bool InSheet() const { return m_phase != Phase::Idle; }
    bool Enqueue(unsigned event, unsigned jobId, unsigned sheet, unsigned count, unsigned token);
    void EnqueueSheetEvent(unsigned event, unsigned count);
    void PostLocked();
    void AbortSheet();
    void EndRun();
    // An error on a sheet of an auto-feed run ends the sheet, not the run: a next sheet waits.
    bool GoesOnAfterErrorLocked() const;
    bool CanFeedLocked() const;
    void MaybeFeedNext();
    void FeedNextLocked();
    void AfterDelivered(const QueuedEvent& delivered);
    void RaiseErrorLocked(unsigned event, unsigned jobId, unsigned sheet, unsigned count);
    void BuildPoints(const tVR8_ChartCoordinate& layout, const std::vector<tVR8_PatchMeasurePoint>& given,
                     const std::vector<tVR8Block>& blocks);
    static Device MakeDevice(const tVR8_DeviceData& data);
    unsigned RecognisePage(unsigned mode, const tVR8_ChartCoordinate* coordinate, const unsigned* rows,
                           const unsigned* columns, tVR8_ChartCoordinate& found, unsigned& reliability);
    void MeasurePage();
    bool PageColoursMismatch(const tVR8_PatchColors& colors) const;

    mutable QMutex m_mutex;

    // Call record and scripted failures.
    std::vector<const char*> m_callLog;
    std::map<std::string, unsigned> m_callCounts;
    std::map<std::string, Failure> m_failures;

    // Instruments and connection.
    std::vector<Device> m_devices;
    bool m_connected = false;
    bool m_linkLost = false;
    int m_device = -1;
    QByteArray m_clientName;
    bool m_calibrationDue = false;
    bool m_continueAfterError = false;
    bool m_coverOpen = false;
    bool m_paperJam = false;
    bool m_fatal = false;
    std::map<unsigned, uint32_t> m_statusOverrides;
    unsigned m_lastEvent = 0;
    unsigned m_lastError = 0;

    // Jobs.
    std::map<unsigned, Job> m_jobs;
    unsigned m_nextJobId = 1;

    // Feeder and the sheet inside.
    std::deque<VR8Sim_Sheet> m_feeder;
    Phase m_phase = Phase::Idle;
    VR8Sim_Sheet m_sheet;
    unsigned m_token = 0;       // of the sheet inside; changes at every feed and stop
    unsigned m_runSheet = 0;    // 1-based number of the sheet within the auto-feed run
    unsigned m_recognitions = 0;
    unsigned m_reliability = 0;
    unsigned m_premeasurementError = 0;
    int m_lastMode = -1;
    unsigned m_areaCode = 0;
    bool m_clipped = false;
    tVR8_ChartCoordinate m_clipLayout{};              // what the last manual clipping found
    std::vector<tVR8_PatchMeasurePoint> m_clipPoints; // its patch centres, area-row-column order
    tVR8_ChartCoordinate m_recognised{};
    std::vector<tVR8_PatchMeasurePoint> m_points; // area-row-column order
    std::vector<tVR8Block> m_pointBlocks;         // beside m_points
    unsigned m_measured = 0;    // patches measured on the sheet (readable with VR8_GetData)
    unsigned m_imageWidth = 0, m_imageHeight = 0;
    QByteArray m_image;

    // Colour calculation.
    tVR8ColourOptions m_options;
    bool m_hasUserIlluminant = false;
    std::array<float, VR8_USER_ILLUMINANT_VALUES> m_userIlluminant{};

    // The sheet tray, watched while connected.
    CVR8Tray* m_tray = nullptr;

    // Events.
    VR8_DeviceEventHandler m_handler = nullptr;
    QPointer<CVR8EventPump> m_pump;
    std::deque<QueuedEvent> m_queue;
    bool m_delivering = false;
    bool m_holdFeed = false; // the next sheet waits until the stop or error event is delivered
    bool m_waitingRaised = false; // event 1 raised since the instrument last became ready and idle
};

#endif
