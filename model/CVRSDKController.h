#ifndef CVRSDKCONTROLLER_H
#define CVRSDKCONTROLLER_H

// The handheld spectrodensitometers VR-6, VR-3 and VR-3 WL, reached through
// libvxAPI.  The density-balance window measures density charts with them,
// one patch per button press (spot mode) or a strip of patches per scan
// (scan mode); the user-illuminant dialog reads the light source stored in
// them.  The controller never waits for the user: while a measurement is
// awaited it polls the instrument's button every 500 ms on the GUI thread,
// hands every measured patch to the model and emits
// HandyMeasurementFinished() when the patches asked for are all stored.
// While connected and no reading is awaited it looks every 500 ms whether
// the instrument is still there, says when it went away and opens it again
// once it is back.  Only CModel calls it.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "ResultCodes.h"
#include "SettingRecords.h"

class CModel;
class QTimer;
struct DI_DEVICE;

// A chart patch (area, row, column) that the next handheld measurement
// measures.  The density window hands the model a list of them in measuring
// order; the controller reads it and never changes it.
struct tVRSDK_PatchPosition
{
    quint32 Area = 0;
    quint32 Row = 0;
    quint32 Column = 0;
};
typedef tVRSDK_PatchPosition VRSDK_PatchPosition;

class CVRSDKController : public QObject
{
    Q_OBJECT

public:
    enum : FuncRetCode {
        ErrorAlreadyConnected = 30001,
        ErrorNoInstrument = 30002,
        ErrorClose = 30003,
        ErrorNotConnected = 30004,
        ErrorIlluminant = 30005,
        ErrorSample = 30006,          // a sample's spectral block could not be read
        ErrorPcMode = 30007,
        ErrorDeviceInformation = 30008,
        ErrorPosition = 30009,        // no patch position for a sample
        ErrorInstrumentLost = 30010   // the instrument went away while a reading was awaited
    };

    // Instrument kinds of measurement records.
    enum : unsigned {
        InstrumentNone = 0,
        InstrumentVR6 = 1,
        InstrumentVR3 = 2,
        InstrumentVR3WL = 3
    };

    static const int PollIntervalMs = 500;
    static const unsigned long SettleTimeMs = 1000;

    explicit CVRSDKController(CModel* model);
    ~CVRSDKController() override;

    FuncRetCode Connect(unsigned* kind, unsigned* serial);
    FuncRetCode Disconnect();
    // Asks the instrument whether it is still there; one that went away is
    // closed (HandyInstrumentGone outside a wait), and the button poll stops
    // unless a reading is awaited.  True while a handle is held.
    bool IsConnect();
    // True once a measurement was taken since the last Connect.
    bool IsMeasurement() const;

    void DoMeasurementWait();
    void StopMeasurementWait();
    void SetProperty(bool scanMode);
    void DoMeasurement();
    FuncRetCode SaveMeasurement(int sample, int position, QList<tVRSDK_PatchPosition*>* list,
                                unsigned count);

    // The handheld canvas chose other patches to measure: a spot reading
    // with a column chosen begins again at the column's first patch.
    void ResetSpotOfColumn();

    FuncRetCode GetIlluminantData(tIlluminantData* data);
    // 1 VR-6, 2 VR-3, 3 VR-3 WL; 0 when not connected, unreadable or another model.
    unsigned GetInstrument();
    // The serial number in decimal; empty when not connected or unreadable.
    QString GetSerial();

    // The instrument kind of a model number of the device information.
    static unsigned InstrumentOfModel(quint32 modelNumber);

    // How the controller lets the instrument settle after closing it
    // (default: the calling thread sleeps), and how it shows its one warning
    // (default: a message box when the program has windows).  Tests replace
    // both; an empty function restores the default.
    using SleepFunction = std::function<void(unsigned long ms)>;
    using WarningFunction = std::function<void(const QString& text)>;
    static void SetSleepFunction(SleepFunction sleep);
    static void SetWarningFunction(WarningFunction warning);

    bool IsPolling() const;
    // True from Connect until Disconnect: the instrument is watched, and one
    // that went away is looked for until it is attached again.
    bool IsWatching() const;

signals:
    void HandyMeasurementFinished();
    // The instrument stopped answering while a reading was awaited: it has
    // been closed, and the poll looks for it again until the wait ends.
    void HandyInstrumentLost();
    // An instrument attached after a loss was opened by the poll (kind as
    // GetInstrument gives it); the awaited reading is taken from it.
    void HandyInstrumentBack(unsigned kind, unsigned serial);
    // The instrument went away while no reading was awaited: it has been
    // closed, and the watch opens it again once it is attached.
    void HandyInstrumentGone();

public slots:
    void waitTimeout();
    // One look at the connected instrument while no reading is awaited.
    void watchTimeout();

private:
    FuncRetCode OpenInstrument(quint32* serial, quint32* model);
    void CloseInstrument(bool* closeFailed);
    void DropPendingReading();
    void ReopenInstrument();
    // Closes an instrument that went away and says so: HandyInstrumentLost
    // while a reading is awaited, else HandyInstrumentGone.
    void LoseInstrument(bool awaited);
    void MeasureOnce();
    // A spot reading (the button pressed, no strip) while a column is
    // chosen: the column's next patch, the column done after its last.
    void MeasureSpotOfColumn();
    void StopTimer();
    void ShowWarning();
    bool ReadDeviceInformation(quint32* serial, quint32* model);

    static CModel* m_pModel;
    static SleepFunction s_sleep;
    static WarningFunction s_warning;

    DI_DEVICE* m_handle = nullptr;
    bool m_measured = false;
    QTimer* m_timer = nullptr;
    QTimer* m_watch = nullptr;  // runs from Connect until Disconnect
    bool m_scanMode = false;
    bool m_armed = true;
    bool m_stopRequest = false;
    bool m_waiting = false;     // a reading is awaited (DoMeasurementWait until StopMeasurementWait)
    bool m_busy = false;        // a measurement, its warning or the report of a lost instrument is under way
    int m_spotOfColumn = 0;     // the patch of the chosen column the next spot reading measures
};

#endif // CVRSDKCONTROLLER_H
