#include "CVRSDKController.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <vxAPI.h>

#include "CModel.h"
#include "ColorConversion.h"
#include "Vocabulary.h"

namespace {

// What the controller writes before every poll: property 0 the mode, then
// the illuminant (D50), observer (2 degree), density status (I), condition
// (M2), averaging (2 readings) and beep (off) of the instrument.
const int MEASURE_PROPERTIES[] = {2, 0, 3, 2, 2, 0};

} // namespace

CModel* CVRSDKController::m_pModel = nullptr;
CVRSDKController::SleepFunction CVRSDKController::s_sleep;
CVRSDKController::WarningFunction CVRSDKController::s_warning;

CVRSDKController::CVRSDKController(CModel* model)
{
    m_pModel = model;
    m_timer = new QTimer(this);
    m_timer->setSingleShot(false);
    m_timer->setInterval(PollIntervalMs);
    m_watch = new QTimer(this);
    m_watch->setSingleShot(false);
    m_watch->setInterval(PollIntervalMs);
    connect(m_watch, &QTimer::timeout, this, &CVRSDKController::watchTimeout);
}

CVRSDKController::~CVRSDKController()
{
    m_watch->stop();
    StopTimer();
    if (m_handle) {
        bool closeFailed = false;
        CloseInstrument(&closeFailed);
    }
}

void CVRSDKController::SetSleepFunction(SleepFunction sleep)
{
    s_sleep = std::move(sleep);
}

void CVRSDKController::SetWarningFunction(WarningFunction warning)
{
    s_warning = std::move(warning);
}

unsigned CVRSDKController::InstrumentOfModel(quint32 modelNumber)
{
    switch (modelNumber) {
    case DI_MODEL_VR6: return InstrumentVR6;
    case DI_MODEL_VR3: return InstrumentVR3;
    case DI_MODEL_VR3WL: return InstrumentVR3WL;
    default: return InstrumentNone;
    }
}

bool CVRSDKController::IsPolling() const
{
    return m_timer->isActive();
}

bool CVRSDKController::IsWatching() const
{
    return m_watch->isActive();
}

// ---------------------------------------------------------------------------
// Connection

FuncRetCode CVRSDKController::Connect(unsigned* kind, unsigned* serial)
{
    FuncRetCode result = 0;
    if (m_handle) {
        result = ErrorAlreadyConnected;
    } else {
        quint32 serialNumber = 0;
        quint32 modelNumber = 0;
        result = OpenInstrument(&serialNumber, &modelNumber);
        if (FuncSucceeded(result)) {
            const unsigned instrument = InstrumentOfModel(modelNumber);
            if (kind && instrument != InstrumentNone) {
                *kind = instrument;
            }
            if (serial) {
                *serial = serialNumber;
            }
            // The windows show the instrument as connected: they are told
            // when it goes away, also while no reading is awaited.
            m_watch->start();
        }
    }
    m_measured = false;
    m_armed = true;
    m_stopRequest = false;
    return result;
}

FuncRetCode CVRSDKController::OpenInstrument(quint32* serial, quint32* model)
{
    DIHANDLE handle = nullptr;
    if (DIEnumDevice(&handle) != DI_OK || !handle) {
        return ErrorNoInstrument;
    }
    m_handle = handle;
    const int on = 1;
    FuncRetCode result = 0;
    if (DISetProperty(m_handle, DI_PROPERTY_PC_MODE, &on) != DI_OK) {
        result = ErrorPcMode;
    } else if (!ReadDeviceInformation(serial, model)) {
        result = ErrorDeviceInformation;
    }
    if (FuncFailed(result)) {
        // A half-made connection is not kept: the instrument would count as
        // connected without answering to its button, and a second attempt
        // would report success without trying.
        bool closeFailed = false;
        CloseInstrument(&closeFailed);
    }
    return result;
}

void CVRSDKController::CloseInstrument(bool* closeFailed)
{
    const int off = 0;
    DISetProperty(m_handle, DI_PROPERTY_PC_MODE, &off);
    *closeFailed = DICloseDevice(m_handle) != DI_OK;
    m_handle = nullptr;
    // Give the instrument time to leave PC mode before anyone opens it again.
    if (s_sleep) {
        s_sleep(SettleTimeMs);
    } else {
        QThread::msleep(SettleTimeMs);
    }
}

void CVRSDKController::StopTimer()
{
    if (m_timer->isActive()) {
        m_timer->stop();
    }
}

FuncRetCode CVRSDKController::Disconnect()
{
    FuncRetCode result = 0;
    if (m_handle) {
        bool closeFailed = false;
        CloseInstrument(&closeFailed);
        if (closeFailed) {
            result = ErrorClose;
        }
    }
    m_watch->stop();
    StopTimer();
    return result;
}

bool CVRSDKController::IsConnect()
{
    int mode = 0;
    if (DIGetProperty(m_handle, DI_PROPERTY_PC_MODE, &mode) != DI_OK) {
        // The instrument went away (or was never there).
        if (m_handle && !m_waiting && !m_busy) {
            LoseInstrument(false);
        } else if (m_handle) {
            bool closeFailed = false;
            CloseInstrument(&closeFailed);
        }
        // While a reading is awaited the poll goes on: it opens the
        // instrument again once one is attached, and a connection made
        // meanwhile (Instrument > Connect) is polled at once.
        if (!m_waiting) {
            StopTimer();
        }
    }
    return m_handle != nullptr;
}

bool CVRSDKController::IsMeasurement() const
{
    return m_measured;
}

bool CVRSDKController::ReadDeviceInformation(quint32* serial, quint32* model)
{
    if (!m_handle) {
        return false;
    }
    DI_DEVINFO info;
    memset(&info, 0, sizeof(info));
    if (DIGetDevInfo(m_handle, &info) != DI_OK) {
        return false;
    }
    *serial = info.SerialNumber;
    *model = info.ModelNumber;
    return true;
}

unsigned CVRSDKController::GetInstrument()
{
    quint32 serial = 0;
    quint32 model = 0;
    if (!ReadDeviceInformation(&serial, &model)) {
        return InstrumentNone;
    }
    return InstrumentOfModel(model);
}

QString CVRSDKController::GetSerial()
{
    quint32 serial = 0;
    quint32 model = 0;
    if (!ReadDeviceInformation(&serial, &model)) {
        return QString();
    }
    return QString::number(serial);
}

// ---------------------------------------------------------------------------
// The button poll

void CVRSDKController::DoMeasurementWait()
{
    m_armed = true;
    m_stopRequest = false;
    m_waiting = true;
    DropPendingReading();
    connect(m_timer, &QTimer::timeout, this, &CVRSDKController::waitTimeout, Qt::UniqueConnection);
    m_timer->start(PollIntervalMs);
}

void CVRSDKController::StopMeasurementWait()
{
    m_stopRequest = true;
    m_waiting = false;
    disconnect(m_timer, &QTimer::timeout, this, &CVRSDKController::waitTimeout);
}

void CVRSDKController::DropPendingReading()
{
    // The instrument keeps a strip scanned, and a press not yet seen, until
    // the program asks for them; taken while no reading was awaited (before
    // the run, or after a cancelled one) they belong to no patch of this run.
    if (!m_handle) {
        return;
    }
    SetProperty(true); // scan mode: DIDoMeasurement takes the waiting strip
    uint32_t status[2] = {0, 0};
    if (DIGetButtonStatus(m_handle, status) != DI_OK) {
        return;
    }
    if (status[0] != 0) {
        DIDoMeasurement(m_handle); // its samples are never read
    }
    if (status[1] != 0) {
        // A press under way counts once it has ended and begun anew.
        m_armed = false;
    }
}

void CVRSDKController::ReopenInstrument()
{
    quint32 serial = 0;
    quint32 model = 0;
    if (FuncFailed(OpenInstrument(&serial, &model))) {
        return; // not back yet: the next poll looks again
    }
    m_armed = true;
    DropPendingReading();
    m_busy = true;
    emit HandyInstrumentBack(InstrumentOfModel(model), serial);
    m_busy = false;
}

void CVRSDKController::LoseInstrument(bool awaited)
{
    bool closeFailed = false;
    CloseInstrument(&closeFailed);
    // The report may open a message box, whose event loop runs further polls:
    // they wait until the person has read it.
    m_busy = true;
    if (awaited) {
        emit HandyInstrumentLost();
    } else {
        emit HandyInstrumentGone();
    }
    m_busy = false;
}

void CVRSDKController::watchTimeout()
{
    if (m_waiting || m_busy) {
        // The button poll of a run looks after the instrument.
        return;
    }
    if (!m_handle) {
        // Gone: opened again as soon as an instrument is attached.
        ReopenInstrument();
        return;
    }
    int mode = 0;
    if (DIGetProperty(m_handle, DI_PROPERTY_PC_MODE, &mode) != DI_OK) {
        LoseInstrument(false);
    }
}

void CVRSDKController::SetProperty(bool scanMode)
{
    int value = scanMode ? 1 : 0;
    DISetProperty(m_handle, DI_PROPERTY_MODE, &value);
    for (int property = 1; property <= 6; ++property) {
        value = MEASURE_PROPERTIES[property - 1];
        DISetProperty(m_handle, property, &value);
    }
}

void CVRSDKController::waitTimeout()
{
    if (m_stopRequest) {
        m_stopRequest = false;
        return;
    }
    if (m_busy) {
        // A poll that arrives while the warning of a measurement, or the
        // report of a lost instrument, is open.
        return;
    }
    if (!m_handle) {
        // The instrument went away during this wait: it is opened again as
        // soon as one is attached, and the wait goes on.
        ReopenInstrument();
        if (m_timer->isActive()) {
            m_timer->start(PollIntervalMs);
        }
        return;
    }
    m_scanMode = m_pModel->GetHandyScanMode();
    SetProperty(m_scanMode);
    uint32_t status[2] = {0, 0};
    if (DIGetButtonStatus(m_handle, status) != DI_OK) {
        int mode = 0;
        if (DIGetProperty(m_handle, DI_PROPERTY_PC_MODE, &mode) != DI_OK) {
            LoseInstrument(true);
            if (m_timer->isActive()) {
                m_timer->start(PollIntervalMs);
            }
            return;
        }
    }

    if (m_scanMode) {
        if (status[0] != 0) {
            m_armed = false;
            MeasureOnce();
            return;
        }
        // No strip, but the button pressed: a spot reading of the column's
        // patches one after the other.
        const bool pressed = status[1] != 0;
        if (m_armed && pressed) {
            m_armed = false;
            MeasureSpotOfColumn();
            return;
        }
        if (!m_armed && !pressed) {
            m_armed = true;
        }
    } else {
        const bool pressed = status[1] != 0;
        if (m_armed && pressed) {
            m_armed = false;
            MeasureOnce();
            return;
        }
        if (!m_armed && !pressed) {
            m_armed = true;
        }
    }
    if (m_timer->isActive()) {
        m_timer->start(PollIntervalMs);
    }
}

void CVRSDKController::MeasureOnce()
{
    m_busy = true;
    DoMeasurement();
    m_busy = false;
}

void CVRSDKController::ResetSpotOfColumn()
{
    m_spotOfColumn = 0;
}

void CVRSDKController::MeasureSpotOfColumn()
{
    QList<tVRSDK_PatchPosition*>* list = nullptr;
    m_pModel->GetHandyPatchPosition(&list);
    const int positions = list ? list->size() : 0;
    if (positions == 0) {
        return;
    }
    if (m_spotOfColumn < 0 || m_spotOfColumn >= positions) {
        m_spotOfColumn = 0;
    }
    m_busy = true;
    SetProperty(false); // the one patch under the aperture
    const bool read = DIDoMeasurement(m_handle) == DI_OK && DIGetNumSamples(m_handle) > 0;
    if (read) {
        m_measured = true;
        if (FuncFailed(SaveMeasurement(0, m_spotOfColumn, list, 1))) {
            // Nothing was stored: the same patch is read again next.
            ShowWarning();
        } else if (++m_spotOfColumn >= positions) {
            m_spotOfColumn = 0;
            emit HandyMeasurementFinished();
        }
    }
    m_busy = false;
}

void CVRSDKController::ShowWarning()
{
    const QString text = tr("One or more patches could not be measured.");
    if (s_warning) {
        s_warning(text);
    } else if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox::warning(nullptr, QString(), text, QMessageBox::Ok);
    }
}

void CVRSDKController::DoMeasurement()
{
    if (DIDoMeasurement(m_handle) != DI_OK) {
        return;
    }
    m_measured = true;
    const int samples = DIGetNumSamples(m_handle);
    QList<tVRSDK_PatchPosition*>* list = nullptr;
    m_pModel->GetHandyPatchPosition(&list);
    const int positions = list ? list->size() : 0;
    if (positions == 0) {
        return;
    }

    if (m_scanMode) {
        // The first and the last sample of a scan lie on the paper around the
        // patches.
        if (samples < 3) {
            return;
        }
        const int patches = samples - 2;
        const int count = qMin(patches, positions);
        for (int i = 0; i < count; ++i) {
            if (FuncFailed(SaveMeasurement(i + 1, i, list, unsigned(count)))) {
                // The patches stored so far stay; the window keeps its
                // selection so that the strip can be scanned again.
                ShowWarning();
                return;
            }
        }
        if (patches != positions) {
            ShowWarning();
            return;
        }
        emit HandyMeasurementFinished();
        return;
    }

    if (samples <= 0) {
        return;
    }
    if (FuncFailed(SaveMeasurement(0, 0, list, 1))) {
        // Nothing was stored: the position stays selected for a new reading.
        ShowWarning();
        return;
    }
    emit HandyMeasurementFinished();
}

FuncRetCode CVRSDKController::SaveMeasurement(int sample, int position, QList<tVRSDK_PatchPosition*>* list,
                                              unsigned count)
{
    tPreRadFactorValue block;
    tFakeColorValue colour;
    tVRSDK_PatchPosition patch;

    if (sample < 0 || DIGetPreRadianceFactor(m_handle, unsigned(sample), block.Value) != DI_OK) {
        return ErrorSample;
    }
    if (!list || position < 0 || position >= list->size() || !list->at(position)) {
        return ErrorPosition;
    }
    const tVRSDK_PatchPosition* source = list->at(position);
    patch.Area = source->Area;
    patch.Row = source->Row;
    patch.Column = source->Column;

    float xyz[3] = {0.0f, 0.0f, 0.0f};
    DIGetColor(m_handle, unsigned(sample), xyz);
    colour.MeasureColor.ColorSpace = ColorSpaceRGB;
    ConvertColorSpaceData(colour.MeasureColor.ColorValue, ColorSpaceRGB, xyz,
                          m_pModel->GetColorSpaceInit(ColorSpaceRGB));

    // The buffer checks the index against the sheet's patches: it is the
    // patch's position in the list, so that a strip over a whole sheet
    // stores its last patch too.
    return m_pModel->SaveMeasureResultVRSDK(unsigned(position), &patch, &block, &colour, count);
}

// ---------------------------------------------------------------------------
// User illuminant

FuncRetCode CVRSDKController::GetIlluminantData(tIlluminantData* data)
{
    if (!m_handle) {
        return ErrorNotConnected;
    }
    if (!data) {
        return ErrorIlluminant;
    }
    float spectrum[DI_ILLUMINANT_VALUES];
    if (DIGetUserIlluminant(m_handle, spectrum) != DI_OK) {
        return ErrorIlluminant;
    }
    std::copy(spectrum, spectrum + DI_ILLUMINANT_VALUES, data->Spectrum);
    data->StartWavelength = 300;
    data->Pitch = 5;
    data->EndWavelength = 780;
    data->Date = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    data->Device = int(GetInstrument());
    return 0;
}
