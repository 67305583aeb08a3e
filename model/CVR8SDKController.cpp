// CVR8SDKController: the VR-8 SDK's connection, jobs, measurement control, images, network settings, events and recognition.

#include "CVR8SDKController.h"

#include <QCoreApplication>
#include <QRecursiveMutex>
#include <QStringList>
#include <QSysInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "CCheckChartCoordinate.h"
#include "CModel.h"
#include "ColorConversion.h"
#include "MessageTables.h"
#include "RecordHelpers.h"
#include "Units.h"
#include "VR8SdkOptionLock.h"

// ---------------------------------------------------------------------------
// Class-wide state

CVR8SDKController* CVR8SDKController::s_instance = nullptr;
// The SDK calls a plain function that gets no pointer to an object, so the event handler reaches
// the model and the controller through class-wide members.
CModel* CVR8SDKController::m_model = nullptr;
std::atomic<int> CVR8SDKController::m_bConnect { 0 };
// Connect notes here whether the instrument answered that its calibration is due, and GetStatus
// passes that on.
std::atomic<bool> CVR8SDKController::m_periodicalCalibration { false };
// True while no sheet is being measured. Each fed sheet sets it to false, and stopping, refusing,
// leaving the measuring mode or disconnecting sets it to true. The event steps test it between
// their SDK calls, which is how a stop from the windows reaches them.
std::atomic<bool> CVR8SDKController::m_bStopMeasure { true };
std::atomic<int> CVR8SDKController::m_measureMethod { MEASURE_METHOD_RECOGNITION };
std::atomic<bool> CVR8SDKController::m_bMeasureChanged { false };
// Raised by RecognitionModifySequence. It makes the repeated recognition use the coordinate mode
// and sends its result to DesignationSequence, which lowers it again and takes the diameter from
// the settings.
std::atomic<bool> CVR8SDKController::m_bRecognitionChartModify { false };
std::atomic<bool> CVR8SDKController::m_bChartWithoutColours { false };
// Marks that the recognition under way is already a repeat, which limits the repeats after a low
// reliability to one per sheet.
std::atomic<bool> CVR8SDKController::m_bSecondPatchrecognition { false };
// A request for one search: the next sheet with an accepted code looks for a density chart by size
// and key, and lowers the flag before it does so.
std::atomic<bool> CVR8SDKController::m_bSearchDensityChart { false };
// Says which key that search uses, 0 or 1; with any other value, such as the -1 of the idle state,
// the sheet is stopped.
std::atomic<int> CVR8SDKController::m_bDensityChartType { -1 };
// Together with m_fExitMeasurement this forms a hand-shake for density sheets. A 1 here says that
// the sheet is finished and the instrument still in measuring mode. A 1 in m_fExitMeasurement, set
// before the sheet is finished, asks the handler to leave that mode by itself.
std::atomic<int> CVR8SDKController::m_fMeasureCompletion { 0 };
std::atomic<int> CVR8SDKController::m_fExitMeasurement { 0 };
// Holds the last event whose handling has ended. While an event is being handled, this is
// therefore the one before it.
std::atomic<int> CVR8SDKController::m_sdkEvent { 0 };
// Tells the stop that RefuseSheet asked for from other stops, so that the run keeps waiting for
// its own page.
std::atomic<bool> CVR8SDKController::m_bSheetRefused { false };
// Owns its pixels as an array from new[]; SetCISImage and the destructor release them, and other
// code works on copies.
tVR8_Image CVR8SDKController::m_cisImage {};

// The SDK keeps one set of colour options for the process; a calculation
// depends on the options it set itself.
QRecursiveMutex& SdkOptionLock()
{
    // The lock is recursive, so a calculation that holds it can call another one that takes it as
    // well.
    static QRecursiveMutex lock;
    return lock;
}

namespace {

constexpr unsigned SCAN_DPI = 300;
constexpr unsigned DEVICE_LIST_CAPACITY = 10;
// Fills the other two fields of a request that names a patch by its running index alone.
constexpr unsigned NO_INDEX = 0xFFFFFFFFu;
constexpr char INSTRUMENT_SIGNATURE[] = "VR-8";

// The first factor is widened so that the product is not formed in 32 bits where size_t is larger.
// An image of 2480 x 3508 pixels at 8 bits gives 8,699,840 bytes. Depths below 8 bits give 0
// through the whole-number division, which callers treat as an image without pixels.
std::size_t ImageBytes(const tVR8_Image& image)
{
    return std::size_t(image.Width) * image.Height * (image.BitPerPixel / 8);
}

// Copies text into a fixed field, truncated, without a terminator when full.
void CopyField(char* field, std::size_t size, const QByteArray& text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.constData(), std::min<std::size_t>(size, std::size_t(text.size())));
}

// Reads what CopyField writes: a full field has no terminator, so its size is the limit.
QString FieldText(const char* field, std::size_t size)
{
    const char* end = static_cast<const char*>(std::memchr(field, 0, size));
    return QString::fromLocal8Bit(field, int(end ? end - field : std::ptrdiff_t(size)));
}

bool HasSignature(const tVR8_BarcodeData& payload)
{
    return std::memcmp(payload.Instrument, INSTRUMENT_SIGNATURE, 4) == 0;
}

// Looks at the first four bytes of the record as they stand, the same place where a code of this
// program carries its signature.
bool BeginsWithFail(const tVR8_BarcodeData& payload)
{
    return std::memcmp(&payload, "FAIL", 4) == 0;
}

// A recognised coordinate is used only when every count in it can be an
// index: at most 50 areas, no negative grid, every area filled row by row
// (rows x columns patches, or fewer in its last row only, as a chart's areas
// are) and no larger than a chart's area can be, and the patches of all
// areas add up to the patch count.
bool IsConsistent(const tVR8_ChartCoordinate& c)
{
    if (c.AreaCount < 0 || c.AreaCount > VR8_MAX_AREAS || c.PatchCount < 0) {
        return false;
    }
    // The counts come from outside, so they are added in a wider type; fifty large int values
    // could overflow an int.
    long long sum = 0;
    for (int a = 0; a < c.AreaCount; ++a) {
        const tVR8_AreaLayout& l = c.AreaLayout[a];
        if (l.RowCount < 0 || l.ColumnCount < 0 || l.PatchCount < 0) {
            return false;
        }
        // The cast stands before the multiplication: 100,000 rows by 100,000 columns would
        // overflow as int and might then look like a permitted size.
        const long long cells = (long long)l.RowCount * l.ColumnCount;
        if (cells > CVR8SDKController::MAX_AREA_CELLS) {
            return false;
        }
        // With 5 rows of 10 columns there are 50 cells. Counts from 41 to 49 mean a short last row
        // and 50 a full area, while 40 is refused because those patches would fill only 4 rows.
        const bool lastRowShort = l.RowCount > 0 && l.PatchCount > cells - l.ColumnCount && l.PatchCount < cells;
        if (l.PatchCount != cells && !lastRowShort) {
            return false;
        }
        sum += l.PatchCount;
    }
    return sum == c.PatchCount;
}

// A picture together with the pixels it points to. The copy stays valid for as long as this object
// lives, even if the next capture replaces m_cisImage.
struct ImageCopy
{
    tVR8_Image image {};
    std::unique_ptr<unsigned char[]> pixels;
};

} // namespace

// ---------------------------------------------------------------------------
// Life

CVR8SDKController::CVR8SDKController(CModel* model)
    : QObject(nullptr)
{
    std::memset(m_paperWhiteDensity, 0, sizeof m_paperWhiteDensity);
    // The program makes one controller; its class-wide state starts afresh.
    m_bConnect = 0;
    m_periodicalCalibration = false;
    m_bStopMeasure = true;
    m_measureMethod = MEASURE_METHOD_RECOGNITION;
    m_bMeasureChanged = false;
    m_bRecognitionChartModify = false;
    m_bChartWithoutColours = false;
    m_bSecondPatchrecognition = false;
    m_bSearchDensityChart = false;
    m_bDensityChartType = -1;
    m_fMeasureCompletion = 0;
    m_fExitMeasurement = 0;
    m_sdkEvent = 0;
    m_bSheetRefused = false;
    // The model is set before the instance; until both are there, the event handler does no more
    // than note the event.
    m_model = model;
    s_instance = this;
}

CVR8SDKController::~CVR8SDKController()
{
    // A later controller owns the shared link now: leave it alone.
    if (s_instance == this) {
        // Cleared before the SDK is disconnected, so an event that arrives meanwhile ends at the
        // handler's first test and does not reach the model.
        m_model = nullptr;
    }
    if (m_bConnect.load()) {
        if (SdkSucceeded(VR8_Disconnect())) {
            VR8_RegisterDeviceEventHandler(nullptr);
        }
    }
    m_bConnect = 0;
    delete[] m_cisImage.pData;
    m_cisImage = tVR8_Image {};
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

bool CVR8SDKController::SdkFailed(int result, const char* call)
{
    // The name only documents the call at the place where it is made; the test rests on the result
    // alone.
    Q_UNUSED(call);
    return result != 0;
}

bool CVR8SDKController::SdkSucceeded(int result)
{
    return result == 0;
}

// ---------------------------------------------------------------------------
// Connection and status

FuncRetCode CVR8SDKController::Connect(const tConnectSetting* setting)
{
    if (!setting) {
        return ErrorNoSetting;
    }
    // An existing connection is kept without comparing it with the setting. To change to another
    // instrument or address, Disconnect has to come first.
    if (m_bConnect.load()) {
        return 0;
    }
    // Registered before the connection is made, so that no event of the new connection is missed.
    // The failure path below takes the registration back.
    int answer = VR8_RegisterDeviceEventHandler(&CVR8SDKController::VR8EventHandler);
    if (SdkSucceeded(answer)) {
        tVR8_DeviceData device;
        std::memset(&device, 0, sizeof device);
        if (setting->ConnectKind == 0) {
            device.ConnectionType = VR8_CONNECTION_USB;
            CopyField(device.Port, sizeof device.Port, setting->UsbDevice.toLocal8Bit());
        } else {
            device.ConnectionType = VR8_CONNECTION_ETHERNET;
            const QString& address = setting->AddressKind == 1 ? setting->IPAddress : setting->NetworkName;
            CopyField(device.Port, sizeof device.Port, address.toLocal8Bit());
        }
        // Names this computer to the instrument as the application's name followed by the host
        // name in brackets.
        const QByteArray client = (QCoreApplication::applicationName() + QStringLiteral(" (")
                                   + QSysInfo::machineHostName() + QStringLiteral(")"))
                                      .toLocal8Bit();
        answer = VR8_Connect(&device, client.constData());
        m_periodicalCalibration = answer == VR8_RESULT_CALIBRATION_DUE;
        // A due calibration still means that the connection stands. It is noted for GetStatus and
        // then counted as success.
        if (answer == VR8_RESULT_CALIBRATION_DUE) {
            answer = 0;
        }
    }
    if (SdkSucceeded(answer)) {
        m_bConnect = 1;
        return 0;
    }
    // Both a refused registration and a refused connection end here, so the handler is removed in
    // either case.
    m_bStopMeasure = true;
    VR8_RegisterDeviceEventHandler(nullptr);
    return ErrorConnect;
}

FuncRetCode CVR8SDKController::Disconnect()
{
    if (!m_bConnect.load()) {
        return 0;
    }
    // If the instrument refuses, the state stays connected and the call can be repeated. Once it
    // has accepted, the connection counts as ended even when removing the handler fails.
    if (SdkFailed(VR8_Disconnect(), "VR8_Disconnect")) {
        return ErrorDisconnect;
    }
    FuncRetCode result = 0;
    if (SdkFailed(VR8_RegisterDeviceEventHandler(nullptr), "VR8_RegisterDeviceEventHandler")) {
        result = ErrorUnregister;
    }
    m_bConnect = 0;
    m_bStopMeasure = true;
    if (m_model) {
        m_model->UpdateVR8Status(CModel::VR8_STATUS_DISCONNECTED);
    }
    return result;
}

// The list is emptied before the SDK is asked, so after a failure it holds no devices from an
// earlier search. CModel's FindDevice relies on this.
FuncRetCode CVR8SDKController::GetDeviceList(QList<tVR8_DeviceData>& list)
{
    list.clear();
    tVR8_DeviceData devices[DEVICE_LIST_CAPACITY];
    std::memset(devices, 0, sizeof devices);
    unsigned count = 0;
    const unsigned capacity = DEVICE_LIST_CAPACITY;
    if (SdkFailed(VR8_GetDeviceList(devices, &count, &capacity), "VR8_GetDeviceList")) {
        return ErrorDeviceList;
    }
    // The number reported is limited to the array's capacity, so a larger count cannot lead past
    // its end.
    for (unsigned i = 0; i < std::min(count, capacity); ++i) {
        list.append(devices[i]);
    }
    return 0;
}

int CVR8SDKController::GetConnectStatus() const
{
    return m_bConnect.load();
}

FuncRetCode CVR8SDKController::GetStatus(tVR8_Status* status)
{
    if (!m_bConnect.load() || !status) {
        return ErrorStatus;
    }
    // The instrument writes only the fields it knows.
    std::memset(status, 0, sizeof *status);
    const int answer = VR8_GetStatus(status);
    // Overwrites the field with what Connect noted, after the SDK call so that the instrument's
    // record cannot replace it. The answer returned is the SDK's own code.
    status->PeriodicCalibration = m_periodicalCalibration.load() ? 1 : 0;
    return answer;
}

FuncRetCode CVR8SDKController::GetSystemInfo(tVR8_SystemInfo* info)
{
    if (!m_bConnect.load() || !info) {
        return ErrorSystemInfo;
    }
    std::memset(info, 0, sizeof *info);
    return VR8_GetSystemInfo(info);
}

// Without a connection or an answer the result is an empty string. ConnectVR8 compares it with the
// stored serial number, so an instrument that does not tell its number counts as a different one
// there.
QString CVR8SDKController::GetSerial()
{
    if (!m_bConnect.load()) {
        return QString();
    }
    tVR8_SystemInfo info;
    std::memset(&info, 0, sizeof info);
    if (FuncFailed(GetSystemInfo(&info))) {
        return QString();
    }
    return FieldText(info.SerialNumber, sizeof info.SerialNumber);
}

// Both sides must agree: the instrument reports that its feed goes on, and the settings ask to
// continue after a faulty chart. The instrument is asked on each call, and a missing connection or
// a failed query means no.
bool CVR8SDKController::IsAutoFeedMeasureContinue()
{
    if (!m_bConnect.load() || !m_model) {
        return false;
    }
    tVR8_Status status;
    std::memset(&status, 0, sizeof status);
    if (FuncFailed(GetStatus(&status))) {
        return false;
    }
    return status.AutoFeedContinue == 1 && m_model->GetSetting().ErrorChart == 1;
}

// ---------------------------------------------------------------------------
// Print jobs

FuncRetCode CVR8SDKController::RegisterJob(unsigned* jobId, const tChartDefinitionDataSheets* chart)
{
    if (!m_bConnect.load()) {
        return ErrorRegisterJobNotConnected;
    }
    if (!jobId || !chart) {
        return ErrorRegisterJob;
    }
    // The field has a fixed length and no terminator when full: a chart name of 20 bytes is sent
    // as its first 16.
    char name[16];
    CopyField(name, sizeof name, chart->ChartName.toLocal8Bit());
    const unsigned sheets = chart->SheetCount;
    if (SdkFailed(VR8_RegisterJob(jobId, name, &sheets, nullptr), "VR8_RegisterJob")) {
        return ErrorRegisterJob;
    }
    return 0;
}

FuncRetCode CVR8SDKController::DeleteJob(unsigned jobId)
{
    if (!m_bConnect.load()) {
        return ErrorDeleteJobNotConnected;
    }
    if (SdkFailed(VR8_DeleteJob(&jobId), "VR8_DeleteJob")) {
        return ErrorDeleteJob;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Measurement control

FuncRetCode CVR8SDKController::StopMeasurement(bool nextFeed)
{
    const int answer = VR8_StopMeasurement(&nextFeed);
    // Set whatever the instrument answered, so the event steps under way end at their next test
    // even if the SDK call failed.
    m_bStopMeasure = true;
    // The code of the stopped sheet is forgotten, so the next sheet is not taken for its chart.
    if (m_model) {
        m_model->ClearBarcodeData();
    }
    return SdkFailed(answer, "VR8_StopMeasurement") ? ErrorStop : 0;
}

// Stops the sheet and lets the feed go on like StopMeasurement(true), but keeps the code data and
// marks the stop as a refusal. The stop event then reports that the run under way still waits for
// its page.
FuncRetCode CVR8SDKController::RefuseSheet()
{
    bool nextFeed = true;
    // Raised before the SDK call because the stop event may arrive before that call returns. When
    // the stop is refused the flag is lowered again, or a later stop would be taken for this
    // refusal.
    m_bSheetRefused = true;
    const int answer = VR8_StopMeasurement(&nextFeed);
    m_bStopMeasure = true;
    if (SdkFailed(answer, "VR8_StopMeasurement")) {
        m_bSheetRefused = false;
        return ErrorStop;
    }
    return 0;
}

FuncRetCode CVR8SDKController::ExitMeasurement()
{
    m_bStopMeasure = true;
    const unsigned zero = 0;
    return SdkFailed(VR8_ExitMeasurement(&zero, nullptr), "VR8_ExitMeasurement") ? ErrorExit : 0;
}

bool CVR8SDKController::GetStopMeasurement() const { return m_bStopMeasure.load(); }
CVR8SDKController::MEASURE_METHOD CVR8SDKController::GetMeasureMethod() const
{
    return MEASURE_METHOD(m_measureMethod.load());
}
void CVR8SDKController::SetMeasureMethodChange(bool changed) { m_bMeasureChanged = changed; }
bool CVR8SDKController::GetMeasureMethodChange() const { return m_bMeasureChanged.load(); }
void CVR8SDKController::SetSearchDensityChartFlag(bool search) { m_bSearchDensityChart = search; }
bool CVR8SDKController::GetSearchDensityChartFlag() const { return m_bSearchDensityChart.load(); }
void CVR8SDKController::SetDensityChartType(int type) { m_bDensityChartType = type; }
int CVR8SDKController::GetDensityChartType() const { return m_bDensityChartType.load(); }
void CVR8SDKController::SetMeasureCompletion(int completion) { m_fMeasureCompletion = completion; }
int CVR8SDKController::GetMeasureCompletion() const { return m_fMeasureCompletion.load(); }
void CVR8SDKController::SetExitMeasurement(int exit) { m_fExitMeasurement = exit; }
int CVR8SDKController::GetExitMeasurement() const { return m_fExitMeasurement.load(); }

VR8_ePremeasurementError CVR8SDKController::GetPreMeasurementError() const
{
    // The instrument's answer becomes a reason only when it names one.
    const int reason = VR8_GetPremeasurementError(nullptr, nullptr);
    return reason >= VR8_PREMEAS_NONE && reason <= VR8_PREMEAS_UNEXPECTED ? VR8_ePremeasurementError(reason)
                                                                          : VR8_PREMEAS_UNEXPECTED;
}

FuncRetCode CVR8SDKController::StartCapture()
{
    if (SdkFailed(VR8_StartCapture(), "VR8_StartCapture")) {
        return ErrorStartCapture;
    }
    // The status changes only after the instrument has accepted the capture.
    if (m_model) {
        m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNING);
    }
    return 0;
}

FuncRetCode CVR8SDKController::GetMeasureData(tVR8_PatchPosition* out, float* data, unsigned count,
                                              const tVR8_PatchPosition& request)
{
    // The SDK takes the number of values through a pointer, so it works on a copy of the argument.
    unsigned n = count;
    if (SdkFailed(VR8_GetData(out, data, &n, &request), "VR8_GetData")) {
        if (m_model) {
            m_model->CheckError(ErrorGetData, 28, false);
        }
        return ErrorGetData;
    }
    return 0;
}

// count is the total measured so far on the sheet, not the number of new patches. Fetching begins
// at the number already saved: with 120 saved and a count of 150, patches 120 to 149 are read.
// Each one is fetched twice, once as a block of values and once as XYZ for its colours, and is
// then handed to the model.
FuncRetCode CVR8SDKController::SaveMeasurePatchData(unsigned count)
{
    if (count == 0 || !m_model) {
        return 0;
    }
    const tSetting& setting = m_model->GetSetting();
    // A copy, so that setting the illuminant to D65 leaves the shared default condition as it is.
    tMeasureConditionSetting condition = *GetDefaultMeasureConditionSetting();
    condition.Illuminant = ColorIlluminantD65;

    const int first = std::max(0, m_model->GetSavedPatchNumber());
    for (unsigned i = unsigned(first); i < count; ++i) {
        // A stop from the windows' side ends the fetching: nothing measured
        // after a stop is kept.
        if (m_bStopMeasure.load()) {
            break;
        }
        tVR8_PatchPosition position {};
        const tVR8_PatchPosition request { i, NO_INDEX, NO_INDEX };
        tPreRadFactorValue block;
        float xyz[3] = {};
        {
            // The lock covers the condition, the output option and both fetches. If another
            // calculation changed the option in between, a fetch would return a different kind of
            // value than its buffer is meant for. It is released before the conversion and saving.
            QMutexLocker locker(&SdkOptionLock());
            SetColorCondition(&condition, MeasureConditionD65);
            unsigned n = VR8_BLOCK_VALUES;
            // A refused option is reported by SetOption; the fetch decides.
            SetOption(VR8_OPTION_OUTPUT, VR8_OUTPUT_BLOCK);
            if (SdkFailed(VR8_GetData(&position, block.Value, &n, &request), "VR8_GetData")) {
                m_model->CheckError(ErrorGetData, 28, false);
                return ErrorGetData;
            }
            // The same patch is read again with another output, now as three values.
            SetOption(VR8_OPTION_OUTPUT, VR8_OUTPUT_XYZ);
            tVR8_PatchPosition xyzPosition {};
            n = 3;
            if (SdkFailed(VR8_GetData(&xyzPosition, xyz, &n, &request), "VR8_GetData")) {
                m_model->CheckError(ErrorGetData, 28, false);
                return ErrorGetData;
            }
        }
        // Both colours come from the same XYZ values: the measured colour as RGB, the chart colour
        // in the colour system chosen in the settings.
        tFakeColorValue colours;
        colours.MeasureColor.ColorSpace = ColorSpaceRGB;
        ConvertColorSpaceData(colours.MeasureColor.ColorValue, ColorSpaceRGB, xyz,
                              m_model->GetColorSpaceInit(ColorSpaceRGB));
        colours.ChartColor.ColorSpace = setting.ColorSystem;
        ConvertColorSpaceData(colours.ChartColor.ColorValue, unsigned(setting.ColorSystem), xyz,
                              m_model->GetColorSpaceInit(unsigned(setting.ColorSystem)));

        FuncRetCode result = 0;
        // The application's state decides which kind of chart receives the patch. In other states
        // the values were fetched but are not kept.
        switch (m_model->GetAppStatus()) {
        case CModel::APP_STATUS_MAIN:
            result = m_model->SaveMeasureResult(i, &position, &block, &colours);
            break;
        case CModel::APP_STATUS_DENSITY_CHART:
            result = m_model->SaveMeasureResultDensity(i, &position, &block, &colours);
            break;
        default:
            break;
        }
        if (FuncFailed(result)) {
            return result;
        }
    }
    return 0;
}

// Keeps a place for a sheet that failed while the automatic feed goes on, so that the pages after
// it still meet their own pages of the chart. It needs a selected chart and a sheet whose page is
// known; the two early exits deal with the rest.
FuncRetCode CVR8SDKController::SaveMeasureErrorData()
{
    if (!m_model) {
        return 0;
    }
    CModel::SELECT_DATASTATE state = CModel::SELECT_DATASTATE_RECOGNITION;
    m_model->GetSelectDataState(&state);
    if (state != CModel::SELECT_DATASTATE_CHART) {
        // Without a chart the failed sheet has nothing to be kept against: a recognition measurement
        // holds the chart recognised on its sheet, and this one has none.  The run ends here.
        m_model->ClearMeasureData();
        return 0;
    }
    if (!m_model->FailedSheetHasPlace()) {
        // The chart's pages carry QR codes and this one's was not read: no code says which sheet it
        // was, so it takes none; a run under way waits for its sheets.
        m_model->LeaveOutFailedSheet();
        return 0;
    }
    // The event being handled has not been stored yet, so this is the one before the failure.
    // After a finished capture or a started recognition the scan exists but the model has not been
    // given it, so it is passed along. In other cases the picture pointer stays null.
    const int last = m_sdkEvent.load();
    ImageCopy copy;
    const tVR8_Image* image = nullptr;
    if (last == VR8_SDK_CAPTURE_DONE || last == VR8_SDK_RECOGNITION_START) {
        copy.image = m_cisImage;
        // The pointer is cleared first, so the copy does not refer to the shared buffer when there
        // are no pixels to copy.
        copy.image.pData = nullptr;
        const std::size_t bytes = ImageBytes(m_cisImage);
        if (m_cisImage.pData && bytes) {
            copy.pixels.reset(new unsigned char[bytes]);
            std::memcpy(copy.pixels.get(), m_cisImage.pData, bytes);
            copy.image.pData = copy.pixels.get();
        }
        image = &copy.image;
    }
    m_model->SaveMeasureErrorData(image, state);
    return m_model->SaveDesigMeasureData(true);
}

// ---------------------------------------------------------------------------
// Images

FuncRetCode CVR8SDKController::SetCISImage()
{
    // The old scan is released before the new one is requested. If a step below fails, an empty
    // image remains and the previous sheet's picture cannot be taken for this one.
    delete[] m_cisImage.pData;
    m_cisImage = tVR8_Image {};
    VR8_eBarcodeResult code = VR8_BARCODE_NONE;
    tVR8_BarcodeData payload;
    std::memset(&payload, 0, sizeof payload);
    unsigned size = 0;
    // The SDK is asked twice: without an image it tells the size needed, and the second call fills
    // a buffer of that size.
    if (SdkFailed(VR8_GetCaptureResult(&code, &payload, &size, nullptr), "VR8_GetCaptureResult")) {
        return ErrorCaptureResult;
    }
    tVR8_Image image {};
    // A lack of memory comes back as a null pointer and becomes an error code, where an exception
    // would leave through the SDK's callback. A size of 0 still gets one byte.
    image.pData = new (std::nothrow) unsigned char[std::max(1u, size)]();
    if (!image.pData) {
        return ErrorCaptureImage;
    }
    // The dimensions must fit the buffer, because later copies take their length from ImageBytes
    // and not from the size reported here.
    if (SdkFailed(VR8_GetCaptureResult(&code, &payload, &size, &image), "VR8_GetCaptureResult")
        || ImageBytes(image) > size) {
        delete[] image.pData;
        return ErrorCaptureImage;
    }
    // From here m_cisImage owns the pixels; on the failure paths above they were released on the
    // spot.
    m_cisImage = image;
    return 0;
}

// Meant to be called twice: with a null pData it gives only the dimensions, from which the caller
// sizes a buffer, and the second call copies the pixels. The buffer's size is not checked here.
FuncRetCode CVR8SDKController::GetCISImage(tVR8_Image& out) const
{
    out.Width = m_cisImage.Width;
    out.Height = m_cisImage.Height;
    out.BitPerPixel = m_cisImage.BitPerPixel;
    if (out.pData && m_cisImage.pData) {
        std::memcpy(out.pData, m_cisImage.pData, ImageBytes(m_cisImage));
    }
    return 0;
}

// A readable code without this program's signature is reported as no code, so a foreign QR code on
// the sheet selects no chart. The payload stays filled, since the caller still looks at its first
// characters for "FAIL".
FuncRetCode CVR8SDKController::GetBarcodeData(VR8_eBarcodeResult& result, tVR8_BarcodeData& payload)
{
    unsigned size = 0;
    if (SdkFailed(VR8_GetCaptureResult(&result, &payload, &size, nullptr), "VR8_GetCaptureResult")) {
        return ErrorCaptureResult;
    }
    if (result == VR8_BARCODE_READ && (BeginsWithFail(payload) || !HasSignature(payload))) {
        result = VR8_BARCODE_NONE;
    }
    return 0;
}

// Doubles width and height by writing each pixel as a block of 2 x 2. The pixel at column 3 of row
// 0 goes to columns 6 and 7 of rows 0 and 1. It steps one byte per pixel, so it needs 8-bit images
// and an output buffer four times the size of the input. Without a buffer only the dimensions are
// set.
void CVR8SDKController::UncompressChartImage(tVR8_Image& out, const tVR8_Image& in)
{
    out.Width = in.Width * 2;
    out.Height = in.Height * 2;
    out.BitPerPixel = in.BitPerPixel;
    if (!out.pData || !in.pData) {
        return;
    }
    for (unsigned y = 0; y < in.Height; ++y) {
        const unsigned char* source = in.pData + std::size_t(y) * in.Width;
        unsigned char* top = out.pData + std::size_t(2 * y) * out.Width;
        unsigned char* bottom = top + out.Width;
        for (unsigned x = 0; x < in.Width; ++x) {
            top[2 * x] = top[2 * x + 1] = bottom[2 * x] = bottom[2 * x + 1] = source[x];
        }
    }
}

// Changes the caller's payload: its first four bytes get the signature that GetBarcodeData looks
// for later, and the next four get the characters "0000".
FuncRetCode CVR8SDKController::CreateBarcodeImage(const QString& path, tVR8_BarcodeData& payload)
{
    std::memcpy(payload.Instrument, INSTRUMENT_SIGNATURE, 4);
    std::memcpy(reinterpret_cast<char*>(&payload) + 4, "0000", 4);
    const QByteArray file = path.toLocal8Bit();
    const int level = 1;
    const int pixels = 7;
    if (SdkFailed(VR8_CreateBarcodeImage(file.constData(), &payload, &level, &pixels), "VR8_CreateBarcodeImage")) {
        return ErrorBarcodeImage;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Manual clipping

FuncRetCode CVR8SDKController::ClippingChart(const tVR8_ClipRects* rects)
{
    return SdkFailed(VR8_ClippingChart(rects), "VR8_ClippingChart") ? ErrorClipping : 0;
}

bool CVR8SDKController::IsClippingResultConsistent(const tVR8_ChartCoordinate& coordinate)
{
    // The number of clip areas is examined only when clipping is switched on; otherwise the field
    // is ignored.
    if (coordinate.Clip == 1 && (coordinate.ClipAreaCount < 0 || coordinate.ClipAreaCount > VR8_MAX_AREAS)) {
        return false;
    }
    return IsConsistent(coordinate);
}

FuncRetCode CVR8SDKController::GetPatchRecogResult(unsigned* codeFound, tVR8_BarcodeData* payload,
                                                   tVR8_ChartCoordinate* coordinate)
{
    const int answer = VR8_GetPatchRecogResult(codeFound, payload, nullptr, coordinate);
    // A sheet without a code still has a valid layout, so this answer counts as success alongside
    // 0.
    const bool answered = answer == 0 || answer == VR8_RESULT_NO_BARCODE;
    // The counts of the answer size the point buffer that follows: an answer
    // whose counts do not fit it is the instrument's error.
    if (answered && coordinate && !IsClippingResultConsistent(*coordinate)) {
        return ErrorClippingResult;
    }
    if (codeFound && *codeFound && payload) {
        // Only a code with this program's signature counts; any other is reported as not found.
        if (HasSignature(*payload)) {
            return 0;
        }
        *codeFound = 0;
    }
    // In this state a chart has to be named by a code of this program, so a layout without one is
    // a failure.
    if (m_model && m_model->GetAppStatus() == CModel::APP_STATUS_DENSITY) {
        return ErrorClippingResult;
    }
    return answered ? 0 : ErrorClippingResult;
}

FuncRetCode CVR8SDKController::GetChartImage(tVR8_Image* image, tVR8_PatchMeasurePoint* points, unsigned* count)
{
    if (!image) {
        return ErrorChartImage;
    }
    const unsigned capacity = count ? *count : 0;
    // The room has to be worked out before the call, because the SDK writes the delivered
    // dimensions into the same structure. If the caller leaves a dimension at 0, the buffer must
    // have room for the largest image the SDK can give.
    const std::uint64_t room = (image->Width && image->Height)
                                   ? std::uint64_t(image->Width) * image->Height
                                   : std::uint64_t(VR8_IMAGE_MAX_WIDTH) * VR8_IMAGE_MAX_HEIGHT;
    unsigned n = capacity;
    const int answer = VR8_GetChartImage(image, points, &n);
    // The answer that there are no points is acceptable only to a caller who asked for none; one
    // who passed a buffer with room gets a failure.
    const bool delivered = answer == 0 || (answer == VR8_RESULT_NO_POINTS && (capacity == 0 || !points));
    // The image and the points must lie inside the buffers given.
    if (!delivered || image->BitPerPixel != 8 || std::uint64_t(image->Width) * image->Height > room
        || (answer == 0 && n > capacity)) {
        if (count) {
            *count = 0;
        }
        return ErrorChartImage;
    }
    if (count) {
        *count = answer == 0 ? n : 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Network settings

FuncRetCode CVR8SDKController::GetNetworkSetting(tNetworkSetting& setting)
{
    tVR8_NetworkSetting record;
    std::memset(&record, 0, sizeof record);
    if (SdkFailed(VR8_GetNetworkSetting(&record), "VR8_GetNetworkSetting")) {
        return ErrorGetNetwork;
    }
    // One byte longer than the field, so a name that fills it completely still ends with a zero.
    char name[sizeof record.NetworkName + 1] = {};
    std::memcpy(name, record.NetworkName, sizeof record.NetworkName);
    setting.NetworkName = QString::fromUtf8(name);
    setting.AddressMode = int(record.AddressMode);
    auto text = [](const uint8_t* bytes) {
        return QStringLiteral("%1.%2.%3.%4")
            .arg(unsigned(bytes[0])).arg(unsigned(bytes[1])).arg(unsigned(bytes[2])).arg(unsigned(bytes[3]));
    };
    setting.IPAddress = text(record.IPAddress);
    setting.SubnetMask = text(record.SubnetMask);
    setting.DefaultGateway = text(record.DefaultGateway);
    return 0;
}

FuncRetCode CVR8SDKController::SetNetworkSetting(const tNetworkSetting& setting)
{
    tVR8_NetworkSetting record;
    std::memset(&record, 0, sizeof record);
    CopyField(record.NetworkName, sizeof record.NetworkName, setting.NetworkName.toLocal8Bit());
    record.AddressMode = uint32_t(setting.AddressMode);
    // Missing parts keep the 0 of the cleared record. The model refuses numbers outside 0 to 255
    // beforehand; a caller who comes here directly gets the low byte only, so 300 would become 44.
    auto bytes = [](const QString& address, uint8_t* out) {
        const QStringList parts = address.split(QLatin1Char('.'));
        for (int i = 0; i < 4 && i < parts.size(); ++i) {
            bool ok = false;
            const int value = parts.at(i).toInt(&ok, 10);
            if (!ok) {
                return false;
            }
            out[i] = uint8_t(value & 0xFF);
        }
        return true;
    };
    // All three addresses are converted before anything is sent, so one that cannot be read leaves
    // the instrument's setting unchanged.
    if (!bytes(setting.IPAddress, record.IPAddress) || !bytes(setting.SubnetMask, record.SubnetMask)
        || !bytes(setting.DefaultGateway, record.DefaultGateway)) {
        return ErrorNetworkAddress;
    }
    return SdkFailed(VR8_SetNetworkSetting(&record), "VR8_SetNetworkSetting") ? ErrorSetNetwork : 0;
}

// ---------------------------------------------------------------------------
// The event handler

void CVR8SDKController::ReportSheetWaiting()
{
    // After a run's last page the instrument waits for the first sheet of a new run, before that
    // for the next page of the same one; the windows show different states for the two.
    m_model->UpdateVR8Status(m_model->IsLastPage() ? CModel::VR8_STATUS_WAIT_SHEET
                                                   : CModel::VR8_STATUS_WAIT_NEXT_SHEET);
}

// The flag is raised before the SDK call so that a patch loop still running ends at its next test.
// The SDK's answer is not passed on; ExitMeasurement does the same for callers who need it.
void CVR8SDKController::LeaveMeasuringMode()
{
    m_bStopMeasure = true;
    const unsigned zero = 0;
    VR8_ExitMeasurement(&zero, nullptr);
}

// Receives the SDK's events and carries a sheet through its stages: feed, capture, recognition,
// patch data, finish. Each completed stage starts the next one, and its result goes to CheckError
// here. Failure events end in EventError, which decides whether the run goes on.
void CVR8SDKController::VR8EventHandler(VR8_eSDKStatus event, unsigned int jobId, unsigned int sheet,
                                        unsigned int count)
{
    Q_UNUSED(sheet);
    CModel* model = m_model;
    CVR8SDKController* self = s_instance;
    // Before a controller exists and while it is being destroyed there is nobody to act, so the
    // event is only noted.
    if (!model || !self) {
        m_sdkEvent = int(event);
        return;
    }
    // Switching on the number lets a value outside the enumeration reach the default case, where
    // it is reported as unknown.
    switch (int(event)) {
    case VR8_SDK_ANOTHER_CLIENT:
        // The instrument ended the sheet for the other computer.
        m_bStopMeasure = true;
        // A run that already has pages cannot be completed now, so its data are dropped.
        if (!model->IsFirstPage()) {
            model->SetDesignationMeasureItemBackColor();
            model->ClearMeasureData();
        }
        model->UpdateVR8Status(CModel::VR8_STATUS_OTHER_PC);
        break;
    case VR8_SDK_WAIT_SHEET:
        ReportSheetWaiting();
        break;
    case VR8_SDK_FEED_START:
    case VR8_SDK_CAPTURE_START:
    case VR8_SDK_RECOGNITION_START:
    case VR8_SDK_MEASUREMENT_START:
        break;
    case VR8_SDK_FEED_DONE:
        model->CheckError(EventWaitFeedCompletion(), 24, false);
        break;
    case VR8_SDK_CAPTURE_DONE: {
        const FuncRetCode result = EventWaitCaptureCompletion(jobId);
        // An error found before measuring has a message of its own; the other failures of this
        // stage share the general one.
        model->CheckError(result, result == ErrorPreMeasurement ? 23 : 24, false);
        // The hand-shake starts afresh with each captured sheet, so an answer left over from the
        // previous one has no effect.
        m_fExitMeasurement = 0;
        m_fMeasureCompletion = 0;
        break;
    }
    case VR8_SDK_RECOGNITION_DONE:
        model->CheckError(self->EventWaitPatchrecogCompletion(), 24, false);
        break;
    case VR8_SDK_SHEET_DONE:
        EventSheetFinished(count);
        break;
    case VR8_SDK_MEASUREMENT_STOPPED:
        LeaveMeasuringMode();
        model->CheckError(0, 0, false);
        // The exchange reads and lowers the flag in one step, so a refusal applies to a single
        // stop event.
        if (m_bSheetRefused.exchange(false) && !model->IsFirstPage()) {
            // A refused page: the run it came into waits for its own sheets.
            ReportSheetWaiting();
        } else {
            model->UpdateVR8Status(CModel::VR8_STATUS_WAIT_SHEET);
        }
        break;
    case VR8_SDK_PATCH_DATA:
        // Patch data that arrive after a stop belong to a sheet already given up and are not
        // fetched.
        if (!m_bStopMeasure.load()) {
            model->CheckError(self->SaveMeasurePatchData(count), 24, false);
        }
        break;
    case VR8_SDK_COVER_OPEN:
        model->UpdateVR8Status(CModel::VR8_STATUS_COVER_OPEN);
        LeaveMeasuringMode();
        break;
    case VR8_SDK_PAPER_JAM:
        model->UpdateVR8Status(CModel::VR8_STATUS_PAPER_JAM);
        LeaveMeasuringMode();
        break;
    case VR8_SDK_CONNECTION_TIMEOUT:
        EventError(ErrorEventTimeout, 31);
        break;
    case VR8_SDK_PRESCAN_FAILURE:
        EventError(ErrorEventPrescan, 23);
        break;
    case VR8_SDK_MEASUREMENT_FAILURE:
        EventError(ErrorEventMeasurement, 24);
        break;
    case VR8_SDK_SENSOR_NO_RESPONSE:
        EventError(ErrorEventSensor, 25);
        break;
    case VR8_SDK_CALCULATION_FAILURE:
        EventError(ErrorEventCalculation, 34);
        break;
    case VR8_SDK_CHART_TOO_LONG:
        EventError(ErrorEventTooLong, 35);
        break;
    case VR8_SDK_OUT_OF_MEMORY:
        EventError(ErrorEventMemory, 54);
        break;
    case VR8_SDK_CHART_TOO_WIDE:
        EventError(ErrorEventTooWide, MessageChartTooWide);
        break;
    case VR8_SDK_FATAL_ERROR:
        EventError(ErrorEventFatal, 20);
        break;
    default:
        EventError(ErrorEventUnknown, 61);
        break;
    }
    // Stored after the handling, since SaveMeasureErrorData, called from the cases above, needs to
    // see the previous event.
    m_sdkEvent = int(event);
}

// Common end of all failures, which first leaves the measuring mode. A timeout shows the lost
// connection and drops the data without a message. Otherwise the error is reported. With a
// continuing automatic feed the failed sheet is then recorded and the run waits for the next one;
// without it the run's data are cleared and the state returns to waiting.
void CVR8SDKController::EventError(FuncRetCode code, ErrorCode message)
{
    CModel* model = m_model;
    LeaveMeasuringMode();
    if (message == 31) {
        // The connection timed out: the windows show the lost connection.
        model->UpdateVR8Status(CModel::VR8_STATUS_LOST);
        model->ClearMeasureData();
        return;
    }
    model->CheckError(code, message, false);
    // The connection is tested first, because the question about the feed has to be answered by
    // the instrument.
    if (s_instance && m_bConnect.load() && s_instance->IsAutoFeedMeasureContinue()) {
        s_instance->SaveMeasureErrorData();
        ReportSheetWaiting();
        return;
    }
    model->SetDesignationMeasureItemBackColor();
    model->UpdateVR8Status(CModel::VR8_STATUS_WAIT_SHEET);
    model->ClearMeasureData();
}

// Ends a sheet in three steps: it checks that all patches arrived, leaves the measuring mode or
// holds it for the density window, and after the run's last page saves the data and cancels the
// job.
void CVR8SDKController::EventSheetFinished(unsigned count)
{
    CModel* model = m_model;
    // A sheet stopped on purpose may lack patches, so both completeness checks apply only to one
    // that ran to its end. The value is read first because the calls below raise the flag
    // themselves.
    const bool stopped = m_bStopMeasure.load();
    if (count == 0 && !stopped) {
        EventError(ErrorNoPatchMeasured, 30);
        return;
    }
    if (!stopped && !model->EqualMeasuredCountAllPatchCount()) {
        EventError(ErrorMeasuredCount, 24);
        return;
    }
    ReportSheetWaiting();
    const int status = model->GetAppStatus();
    if (status == CModel::APP_STATUS_DENSITY_CHART || status == CModel::APP_STATUS_DENSITY) {
        tMeasurementDataSheets* measure = nullptr;
        if (FuncFailed(model->GetAdjustDensityMeasureData(&measure)) || !measure
            || measure->MeasureDate.isEmpty() || !model->IsFirstPage()) {
            // No printer to hand the measurement to, or a sheet of a run that
            // goes on (the page counter is reset only when the run has ended):
            // the window decides only after the run's last sheet, and the
            // instrument feeds the next sheet once this one has left the
            // measuring mode.
            LeaveMeasuringMode();
        } else if (m_fExitMeasurement.load() == 1) {
            LeaveMeasuringMode();
            m_fExitMeasurement = 0;
            m_fMeasureCompletion = 0;
        } else {
            // The instrument stays in measuring mode, and the window finds by this 1 that the
            // sheet is finished and the decision is its own.
            m_fMeasureCompletion = 1;
        }
    } else {
        LeaveMeasuringMode();
    }
    if (model->IsLastPage()) {
        // Automatic saving belongs to the main window's measurements; the print job is cancelled
        // for every kind.
        if (status == CModel::APP_STATUS_MAIN) {
            model->AutoSaveMeasureData();
        }
        model->AutoCancelJob();
    }
}

FuncRetCode CVR8SDKController::EventWaitFeedCompletion()
{
    CModel* model = m_model;
    // Cleared before any other step. A stop from the windows during the rest of this method then
    // raises the flag again and is seen by the test before the capture.
    m_bStopMeasure = false;
    m_bSheetRefused = false;
    model->SheetFed();
    model->UpdateVR8Status(CModel::VR8_STATUS_FEEDING);
    FuncRetCode result = 0;
    // Neither check returns at once. When both apply, the user sees the message about the limit
    // and the caller gets ErrorNotReady; either result prevents the capture.
    if (model->IsLastPage() && model->IsMaxCountMeasureAll()) {
        model->CheckError(ErrorMeasureCountMax, 52, false);
        result = ErrorMeasureCountMax;
    }
    if (!model->IsMeasureReady()) {
        result = ErrorNotReady;
    }
    // A stop from the windows while the sheet was fed has left the measuring
    // mode already; capturing now would only fail.
    if (FuncSucceeded(result) && s_instance && !m_bStopMeasure.load()) {
        result = s_instance->StartCapture();
    }
    return result;
}

// Decides what the scanned sheet is measured as. A print job named by the instrument comes first,
// then the QR code on the sheet, then the chart selected in the program, and without any of these
// the sheet is recognised on its own. A sheet with an accepted code leaves early, because the
// model starts its recognition.
FuncRetCode CVR8SDKController::EventWaitCaptureCompletion(unsigned jobId)
{
    CModel* model = m_model;
    CVR8SDKController* self = s_instance;
    tVR8_BarcodeData payload;
    std::memset(&payload, 0, sizeof payload);
    VR8_eBarcodeResult code = VR8_BARCODE_NONE;

    // The scan is fetched first, since the search for a density chart below uses its dimensions
    // and the recognition stage hands its pixels to the model.
    const FuncRetCode imageResult = self->SetCISImage();
    model->CheckError(imageResult, 27, false);
    if (FuncFailed(imageResult)) {
        // The failure has already been reported with a message of its own; returning 0 keeps the
        // event handler from reporting it again.
        return 0;
    }

    if (jobId != 0) {
        // The instrument names the print job; a job the program does not
        // know selects nothing (the model answers with a failure).
        const FuncRetCode selected = model->SetSelectDataListFromJobID(jobId);
        if (FuncFailed(selected)) {
            return selected;
        }
        m_measureMethod = MEASURE_METHOD_DESIGNATION;
    } else {
        const FuncRetCode read = self->GetBarcodeData(code, payload);
        if (FuncFailed(read)) {
            return read;
        }
        if (code == VR8_BARCODE_READ) {
            // A code that the model does not accept ends this sheet, while the feed may bring the
            // next one.
            if (!model->CheckMeasurementBarcodeData(payload)) {
                return self->StopMeasurement(true);
            }
            if (model->IsBarcodeData()) {
                if (m_bSearchDensityChart.load()) {
                    // Lowered before the search, so a failed search is not repeated with the
                    // following sheet.
                    m_bSearchDensityChart = false;
                    // The search compares sheet sizes as lengths, so the pixels of the scan are
                    // converted at its 300 dpi.
                    const int width = ConvertUnitDataFromPixel(0, m_cisImage.Width, SCAN_DPI);
                    const int height = ConvertUnitDataFromPixel(0, m_cisImage.Height, SCAN_DPI);
                    QString key;
                    // The key as the template's charts are listed in Barcode.lst:
                    // density balance (adjustment type 0) by the print ID's 1st
                    // and 10th characters, colour density control (1) by its
                    // 3rd and 4th.
                    const int type = m_bDensityChartType.load();
                    if (type == 0) {
                        key = model->GetBarcodeDensityBalanceKey(payload);
                    } else if (type == 1) {
                        key = model->GetBarcodeColorDensityControlKey(payload);
                    } else {
                        return self->StopMeasurement(true);
                    }
                    m_bDensityChartType = -1;
                    const FuncRetCode found = model->SearchNearDensityChart(width, height, key);
                    if (FuncFailed(found)) {
                        // No stored chart of this template shares the code's
                        // key: the code was read, but it names no chart to
                        // measure the sheet as.
                        model->CheckError(found, 63, false);
                        return self->StopMeasurement(true);
                    }
                }
                // The model starts recognition once the QR code's chart is
                // selected.
                m_measureMethod = MEASURE_METHOD_DESIGNATION;
                return 0;
            }
        } else if (BeginsWithFail(payload)) {
            model->SearchNearDensityChart(0, 0, QString());
            return self->StopMeasurement(true);
        }
        if (code != VR8_BARCODE_READ || !model->IsBarcodeData()) {
            if (model->GetAppStatus() == CModel::APP_STATUS_DENSITY) {
                // The density window measures density charts only, and it
                // cannot keep or edit a sheet recognised on its own: without
                // a printer's code naming its chart and without a chart
                // selected in the list, the sheet has nothing to be measured as.
                model->CheckError(CModel::ErrorNoSheetChart, 62, false);
                return self->StopMeasurement(true);
            }
            // When the model refuses a sheet without a code it has dealt with it, and nothing is
            // left to start or to report.
            if (model->RefuseSheetWithoutCode()) {
                return 0;
            }
            CModel::SELECT_DATASTATE state = CModel::SELECT_DATASTATE_RECOGNITION;
            model->GetSelectDataState(&state);
            // With a selected chart the sheet is compared with its definition; without one its
            // layout is taken from the scan.
            m_measureMethod = state == CModel::SELECT_DATASTATE_CHART ? MEASURE_METHOD_DESIGNATION
                                                                       : MEASURE_METHOD_RECOGNITION;
        }
    }
    // A stop may have come while the code was being evaluated; the recognition is then not
    // started.
    if (m_bStopMeasure.load()) {
        return 0;
    }
    return self->StartRecognition(MEASURE_METHOD(m_measureMethod.load()));
}

// ---------------------------------------------------------------------------
// Recognition

void CVR8SDKController::SetMeasureMethod(MEASURE_METHOD method)
{
    // Values from 2 upwards are ignored and the method in force stays.
    if (int(method) < 2) {
        m_measureMethod = method;
    }
}

// The matrix mode is given only the rows and columns of the first area, while the other modes get
// the whole coordinate and the colours. An empty colour table is passed as null. An error found
// before measuring keeps its own code, because the event handler chooses the message by it.
FuncRetCode CVR8SDKController::StartPatchRecognition(VR8_eRecogMode mode, const tVR8_ChartCoordinate* coordinate,
                                                     const tVR8_PatchColors* colors)
{
    const unsigned recogMode = unsigned(mode);
    int answer;
    if (mode == VR8_RECOG_MATRIX) {
        // A missing coordinate or a negative count is sent as 0, since a negative number would
        // turn into a huge unsigned one.
        const unsigned rows = coordinate ? unsigned(std::max(0, coordinate->AreaLayout[0].RowCount)) : 0;
        const unsigned columns = coordinate ? unsigned(std::max(0, coordinate->AreaLayout[0].ColumnCount)) : 0;
        answer = VR8_StartPatchRecognition(&recogMode, nullptr, nullptr, &rows, &columns);
    } else {
        const unsigned zero = 0;
        const tVR8_PatchColors* given = colors && colors->Count > 0 ? colors : nullptr;
        answer = VR8_StartPatchRecognition(&recogMode, coordinate, given, &zero, &zero);
    }
    if (answer == 0) {
        return 0;
    }
    return answer == VR8_RESULT_PREMEASUREMENT_ERROR ? ErrorPreMeasurement : ErrorStartRecognition;
}

// Copies layout, clip areas and colours of a definition sheet into the SDK's structures. Colours
// are optional: the caller provides an array with one entry per patch and sets Count to the
// sheet's patch count, and if these differ the colours are left out. A null sheet changes nothing.
FuncRetCode CVR8SDKController::ConvertChartDefToChartCoordinate(tVR8_ChartCoordinate& coordinate,
                                                                tVR8_PatchColors& colors,
                                                                const tChartDefinitionData* sheet)
{
    if (!sheet) {
        return 0;
    }
    // Areas beyond the SDK's fixed arrays are cut off, so the loops below stay inside them.
    const unsigned areas = std::min<unsigned>(sheet->AreaCount, VR8_MAX_AREAS);
    coordinate.AreaCount = int32_t(sheet->AreaCount > VR8_MAX_AREAS ? VR8_MAX_AREAS : sheet->AreaCount);
    coordinate.PatchCount = int32_t(sheet->PatchCount);
    coordinate.Width = sheet->Width;
    coordinate.Height = sheet->Height;
    for (unsigned a = 0; a < areas; ++a) {
        const auto& layout = sheet->AreaLayout[a];
        coordinate.AreaLayout[a] = { layout.RowCount, layout.ColumnCount, layout.PatchCount };
        const auto& from = sheet->AreaCoordinate[a];
        coordinate.AreaCoordinate[a] = { from.LeftTopX, from.LeftTopY, from.PatchWidth,
                                         from.PatchHeight, from.PatchWidthGap, from.PatchHeightGap };
    }
    // Clip areas refer to positions in the picture, so they are passed on only together with one.
    if (sheet->Clip == 1 && sheet->ImageData) {
        coordinate.Clip = 1;
        coordinate.ClipAreaCount = int32_t(std::min<unsigned>(sheet->ClipAreaCount, VR8_MAX_AREAS));
        for (int i = 0; i < coordinate.ClipAreaCount; ++i) {
            const ::ClipArea& c = sheet->ClipArea[i];
            coordinate.ClipArea[i] = { c.LeftTopX, c.LeftTopY, c.RightTopX, c.RightTopY,
                                       c.LeftBottomX, c.LeftBottomY, c.RightBottomX, c.RightBottomY };
        }
        coordinate.Image.Width = sheet->ImageWidth;
        coordinate.Image.Height = sheet->ImageHeight;
        coordinate.Image.BitPerPixel = unsigned(sheet->BitPerPixel);
        // The pointer is borrowed, not copied: the sheet must keep its image until the recognition
        // call has returned.
        coordinate.Image.pData = sheet->ImageData;
    }

    if (colors.Count == 0 || !colors.pColors || colors.Count != sheet->PatchCount || !sheet->PatchColors) {
        return 0;
    }
    // The first patch stands for the whole sheet: without a colour space there, no colours are
    // sent, and its space decides the colour type.
    const int colorSpace = sheet->PatchColors[0].ColorSpace;
    if (colorSpace == ColorSpaceNone) {
        return 0;
    }
    colors.ColorType = colorSpace == ColorSpaceCMYK ? 0 : 1;
    const QList<tSetting::Channel> channels = m_model ? m_model->GetSetting().Channels : QList<tSetting::Channel>();
    // The entries are written without gaps in the order area, row, column. A cell without a patch,
    // as in a short last row, is passed over and uses no entry.
    unsigned next = 0;
    for (unsigned a = 0; a < areas; ++a) {
        const auto& layout = sheet->AreaLayout[a];
        for (int r = 0; r < layout.RowCount; ++r) {
            for (int c = 0; c < layout.ColumnCount; ++c) {
                const tChartDefinitionData::PatchColor* patch = nullptr;
                // The sheet may list its patches in any order, so each cell is looked up by its
                // position. With 1000 cells and 1000 patches that means at most a million
                // comparisons.
                for (unsigned p = 0; p < sheet->PatchCount; ++p) {
                    const auto& candidate = sheet->PatchColors[p];
                    if (candidate.Area == int(a) && candidate.Row == r && candidate.Column == c) {
                        patch = &candidate;
                        break;
                    }
                }
                if (!patch || next >= colors.Count) {
                    continue;
                }
                tVR8_PatchColor& entry = colors.pColors[next++];
                entry.Area = a;
                entry.Row = unsigned(r);
                entry.Column = unsigned(c);
                if (patch->ColorSpace == ColorSpaceRGB || patch->ColorSpace == ColorSpaceCMYK) {
                    std::copy(patch->ColorValue, patch->ColorValue + 4, entry.Color);
                } else {
                    // Other colour spaces, such as tone values, are converted to sRGB with the
                    // channels from the settings, and the fourth value is set to 0.
                    float rgb[3] = {};
                    CalculateTONEtoSRGB(rgb, unsigned(patch->ColorSpace), patch->ColorValue, channels);
                    entry.Color[0] = rgb[0];
                    entry.Color[1] = rgb[1];
                    entry.Color[2] = rgb[2];
                    entry.Color[3] = 0.0f;
                }
            }
        }
    }
    return 0;
}

namespace {

// Coordinate and colours of a definition sheet, ready for the instrument; a
// 150-dpi clip image is doubled to 300 dpi into a buffer of its own.
struct RecognitionInput
{
    tVR8_ChartCoordinate coordinate {};
    tVR8_PatchColors colors {};
    // Holds the memory that colors.pColors points to. It must not be resized once the pointer is
    // set, and it has to live until the SDK call has returned.
    std::vector<tVR8_PatchColor> entries;
    // Holds the doubled clip image, so the definition's own picture stays as it is.
    std::vector<unsigned char> doubled;
};

} // namespace

// Starts the first recognition of a captured sheet. The recognition method needs no chart and lets
// the SDK find the layout; the designation method sends the selected chart's layout, clip image
// and colours. EventWaitPatchrecogCompletion goes on when the instrument reports the end.
FuncRetCode CVR8SDKController::StartRecognition(MEASURE_METHOD method)
{
    m_bSecondPatchrecognition = false;
    m_bRecognitionChartModify = false;
    m_bChartWithoutColours = false;
    // A sheet recognised from the start is measured as it was recognised,
    // whatever the sheet before it was: only a sheet pre-scanned for
    // recognition and then measured against a chart changes its method.
    m_bMeasureChanged = false;
    SetMeasureMethod(method);
    if (!m_model) {
        return 0;
    }

    if (method == MEASURE_METHOD_RECOGNITION) {
        const FuncRetCode result = StartPatchRecognition(VR8_RECOG_AUTO, nullptr, nullptr);
        if (FuncSucceeded(result)) {
            // No chart says how many pages there are, so a recognised sheet is a run of one.
            m_model->SetChartSheets(1);
        }
        return result;
    }
    if (method != MEASURE_METHOD_DESIGNATION) {
        return 0;
    }

    unsigned diameter = 0;
    unsigned sheets = 0;
    unsigned unit = 0;
    int recog = VR8_RECOG_COMBINE;
    if (FuncFailed(m_model->GetSelectChartInfo(&diameter, &sheets, &unit, &recog))) {
        // Set once more because the failed query may have changed the value.
        recog = VR8_RECOG_COMBINE;
    }
    tChartDefinitionData* sheet = nullptr;
    m_model->GetSelectChartCurrentSheet(&sheet);

    auto input = std::make_unique<RecognitionInput>();
    // The array is prepared only for a sheet whose first patch has a colour space. Otherwise Count
    // stays 0 and the conversion leaves the colours out.
    if (sheet && sheet->PatchColors && sheet->PatchCount > 0 && sheet->PatchColors[0].ColorSpace != 0) {
        input->entries.assign(sheet->PatchCount, tVR8_PatchColor {});
        input->colors.Count = sheet->PatchCount;
        input->colors.pColors = input->entries.data();
    }
    ConvertChartDefToChartCoordinate(input->coordinate, input->colors, sheet);
    if (sheet && GetCisImageDpi(sheet->ImageDPI) == 150 && input->coordinate.Clip == 1) {
        const tVR8_Image source = input->coordinate.Image;
        // Twice the width and twice the height need four times the bytes.
        input->doubled.assign(ImageBytes(source) * 4, 0);
        tVR8_Image doubled {};
        doubled.pData = input->doubled.data();
        UncompressChartImage(doubled, source);
        input->coordinate.Image = doubled;
    }

    FuncRetCode result;
    // The main window uses the recognition mode stored with the chart, limited to the range 0 to
    // 4. Elsewhere the matrix and combined modes both become a matrix recognition without colours,
    // and the remaining modes use the chart's definition.
    if (m_model->GetAppStatus() == CModel::APP_STATUS_MAIN) {
        result = StartPatchRecognition(VR8_eRecogMode(std::clamp(recog, 0, 4)), &input->coordinate,
                                       &input->colors);
    } else if (recog == VR8_RECOG_MATRIX || recog == VR8_RECOG_COMBINE) {
        result = StartPatchRecognition(VR8_RECOG_MATRIX, &input->coordinate, nullptr);
    } else {
        result = StartPatchRecognition(VR8_RECOG_DEFINITION, &input->coordinate, &input->colors);
    }
    if (FuncSucceeded(result)) {
        m_model->SetChartSheets(int(sheets));
    }
    return result;
}

// Runs the recognition again on the scan already taken, so the sheet is not captured anew. It
// serves both the single repeat after a low reliability and a chart changed by the user; the flag
// for changed charts selects the coordinate mode in place of the definition mode.
FuncRetCode CVR8SDKController::ReStartPatchRecognition(const tChartDefinitionData& sheet)
{
    auto input = std::make_unique<RecognitionInput>();
    if (!m_bChartWithoutColours.load() && sheet.PatchColors && sheet.PatchCount > 0
        && sheet.PatchColors[0].ColorSpace != 0) {
        input->entries.assign(sheet.PatchCount, tVR8_PatchColor {});
        input->colors.Count = sheet.PatchCount;
        input->colors.pColors = input->entries.data();
    }
    ConvertChartDefToChartCoordinate(input->coordinate, input->colors, &sheet);
    // Raised so that a second low reliability is treated as final and does not lead to yet another
    // repeat.
    m_bSecondPatchrecognition = true;
    if (GetCisImageDpi(sheet.ImageDPI) == 150 && input->coordinate.Clip == 1 && input->coordinate.Image.pData) {
        const tVR8_Image source = input->coordinate.Image;
        input->doubled.assign(ImageBytes(source) * 4, 0);
        tVR8_Image doubled {};
        doubled.pData = input->doubled.data();
        UncompressChartImage(doubled, source);
        input->coordinate.Image = doubled;
    }
    return StartPatchRecognition(m_bRecognitionChartModify.load() ? VR8_RECOG_COORDINATE : VR8_RECOG_DEFINITION,
                                 &input->coordinate, &input->colors);
}

// Collects the layout, the scan and the measuring points of a finished recognition and hands them
// to the sequence for a chart or for a free sheet. That sequence starts the measurement, asks the
// user or stops the sheet.
FuncRetCode CVR8SDKController::EventWaitPatchrecogCompletion()
{
    if (!m_model) {
        return 0;
    }
    // Cleared for each recognition; DesignationSequence sets it again if this sheet lies rotated.
    m_model->SetChartRotated(false);
    unsigned reliability = 0;
    auto coordinate = std::make_unique<tVR8_ChartCoordinate>();
    std::memset(coordinate.get(), 0, sizeof *coordinate);
    if (SdkFailed(VR8_GetPatchRecognitionResult2(&reliability, nullptr, coordinate.get()),
                  "VR8_GetPatchRecognitionResult2")) {
        m_model->CheckError(ErrorRecognitionResult, 26, false);
        return ErrorRecognitionResult;
    }
    // The counts size the point buffer and serve as indexes from here on, so a contradictory
    // answer is refused before they are used.
    if (!IsConsistent(*coordinate)) {
        m_model->CheckError(ErrorCoordinate, 26, false);
        return ErrorCoordinate;
    }
    for (int a = 0; a < coordinate->AreaCount; ++a) {
        auto& area = coordinate->AreaCoordinate[a];
        // A corner found slightly outside the scan, for example at -3, is moved to the edge at 0.
        area.LeftTopX = std::max(0, area.LeftTopX);
        area.LeftTopY = std::max(0, area.LeftTopY);
    }

    ImageCopy image;
    image.image = m_cisImage;
    image.image.pData = nullptr;
    if (m_cisImage.pData && ImageBytes(m_cisImage)) {
        image.pixels.reset(new unsigned char[ImageBytes(m_cisImage)]);
        std::memcpy(image.pixels.get(), m_cisImage.pData, ImageBytes(m_cisImage));
        image.image.pData = image.pixels.get();
    }

    std::vector<tVR8_PatchMeasurePoint> points;
    // Without patches no points are requested, and the sequences get a null pointer together with
    // a count of 0.
    if (coordinate->PatchCount > 0) {
        points.assign(std::size_t(coordinate->PatchCount), tVR8_PatchMeasurePoint {});
        unsigned n = unsigned(points.size());
        if (SdkFailed(VR8_GetMeasurePoint(points.data(), &n), "VR8_GetMeasurePoint")) {
            return ErrorMeasurePoint;
        }
    }
    const tVR8_PatchMeasurePoint* pointData = points.empty() ? nullptr : points.data();
    // A sheet recognised freely but then given an edited chart is also compared with a chart,
    // whatever its method says.
    if (m_measureMethod.load() == MEASURE_METHOD_DESIGNATION || m_bRecognitionChartModify.load()) {
        const unsigned given = m_model->GetAppStatus() == CModel::APP_STATUS_DENSITY_CHART ? 0 : reliability;
        return DesignationSequence(given, *coordinate, pointData, image.image);
    }
    return RecognitionSequence(reliability, *coordinate, pointData, image.image);
}

// Adds the offset for switched-off position correction to the diameter. StartMeasurement2 adds the
// same offset for its flag, so a value from here must not be passed on with that flag set, or it
// would be counted twice.
unsigned CVR8SDKController::MeasureAreaOf(unsigned diameter) const
{
    unsigned area = diameter;
    if (m_model && m_model->GetSetting().CorrectionPosGapOff) {
        area += VR8_AREA_NO_POSITION_CORRECTION;
    }
    return area;
}

bool CVR8SDKController::AutoFeedContinuesWithChart()
{
    return IsAutoFeedMeasureContinue();
}

FuncRetCode CVR8SDKController::StartMeasurementWithArea(unsigned diameter)
{
    // Stopped while the sheet was being recognised: nothing is to measure.
    if (m_bStopMeasure.load()) {
        return 0;
    }
    return StartMeasurement2(diameter, m_model && m_model->GetSetting().CorrectionPosGapOff);
}

FuncRetCode CVR8SDKController::StartMeasurement2(unsigned area, bool noPositionCorrection)
{
    const unsigned code = area + (noPositionCorrection ? VR8_AREA_NO_POSITION_CORRECTION : 0);
    const unsigned one = 1;
    if (SdkFailed(VR8_StartMeasurement2(&code, &one), "VR8_StartMeasurement2")) {
        return ErrorStartMeasurement;
    }
    // The windows show the measuring state only once the instrument has accepted the start.
    if (m_model) {
        m_model->UpdateVR8Status(CModel::VR8_STATUS_MEASURING);
    }
    return 0;
}

// Compares the recognised layout with the selected chart's current page and starts the measurement
// if they agree. A low reliability leads to a sequence of its own, and a mismatch is either
// recorded for a continuing feed or shown to the user.
FuncRetCode CVR8SDKController::DesignationSequence(unsigned reliability, const tVR8_ChartCoordinate& coordinate,
                                                   const tVR8_PatchMeasurePoint* points, const tVR8_Image& image)
{
    tChartDefinitionData* sheet = nullptr;
    const FuncRetCode sheetResult = m_model->GetSelectChartCurrentSheet(&sheet);
    if (FuncFailed(sheetResult) || !sheet) {
        return FuncFailed(sheetResult) ? sheetResult : ErrorCoordinate;
    }
    unsigned area = 0;
    // For a chart edited by the user the diameter comes from the settings; for a stored chart it
    // comes with the chart. The flag is lowered because it applies to this one recognition.
    if (m_bRecognitionChartModify.load()) {
        m_bRecognitionChartModify = false;
        area = unsigned(std::max(0, m_model->GetSetting().Diameter));
    } else {
        unsigned sheets = 0;
        unsigned unit = 0;
        int recog = 0;
        m_model->GetSelectChartInfo(&area, &sheets, &unit, &recog);
    }
    const unsigned patchCount = unsigned(coordinate.PatchCount);
    // Branches off before anything is saved, since a repeated recognition would replace this
    // result anyway.
    if (reliability != RELIABLE) {
        return DesignationReliabilityLowSequence(reliability, coordinate, points, image, *sheet, area);
    }
    int match = CCheckChartCoordinate(coordinate, sheet).GetChartCheckResult();
    // A sheet fed the other way round is accepted: the model notes the rotation, and the match
    // then counts as a normal one.
    if (match == CCheckChartCoordinate::MATCH_ROTATED) {
        m_model->SetChartRotated(true);
        match = CCheckChartCoordinate::MATCH_SAME;
    }
    // Saved before the match is judged, so that a sheet that does not match can be recorded or
    // shown as well. The coordinate is null because the layout is that of the chart.
    const FuncRetCode saved = m_model->SavePreMeasurementResult(nullptr, &image, points, patchCount);
    if (FuncFailed(saved)) {
        return saved;
    }
    if (IsMatchingResultError(match)) {
        // With a continuing feed nobody is asked: the sheet is stored as it is and the next one is
        // requested.
        if (AutoFeedContinuesWithChart()) {
            m_model->SaveDesigMeasureData(false);
            return StopMeasurement(true);
        }
        m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNED);
        m_model->MatchingMessage(match);
        return 0;
    }
    m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNED);
    return StartMeasurementWithArea(area);
}

// Handles a sheet without a chart: what was recognised becomes its layout, so the coordinate is
// saved with it. A reliable result is measured at once unless the user wants to confirm charts.
// Otherwise the sheet is displayed and the method ends without starting a measurement.
FuncRetCode CVR8SDKController::RecognitionSequence(unsigned reliability, const tVR8_ChartCoordinate& coordinate,
                                                   const tVR8_PatchMeasurePoint* points, const tVR8_Image& image)
{
    const unsigned patchCount = unsigned(coordinate.PatchCount);
    const FuncRetCode saved = m_model->SavePreMeasurementResult(&coordinate, &image, points, patchCount);
    if (FuncFailed(saved)) {
        return saved;
    }
    m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNED);
    const tSetting& setting = m_model->GetSetting();
    const unsigned diameter = unsigned(std::max(0, setting.Diameter));
    const bool reliable = reliability == RELIABLE && patchCount > 0;
    // The automatic feed does not wait for a confirmation: a reliable sheet is measured, and any
    // other is stored and stopped so that the next can follow.
    if (AutoFeedContinuesWithChart()) {
        if (reliable) {
            return StartMeasurementWithArea(diameter);
        }
        m_model->SaveRecogMeasureData();
        return StopMeasurement(true);
    }
    if (reliable && !setting.ConfirmChart) {
        return StartMeasurementWithArea(diameter);
    }
    m_model->SetMainWindowChartCanvas(CModel::CHART_CANVAS_MEASURED);
    // With no patch recognised there is nothing to measure, so the restart is blocked until the
    // layout has been corrected.
    if (patchCount == 0) {
        m_model->SetMeasurementRestartEnable(false);
    }
    if (reliability != RELIABLE) {
        m_model->DisplayReliableLowMessage();
    }
    return 0;
}

// Separates two cases. If only the colours differ, the layout was found and the sheet can still be
// measured. For every other reason the recognition is repeated once on the same scan, and a second
// failure ends the attempt.
FuncRetCode CVR8SDKController::DesignationReliabilityLowSequence(unsigned reliability,
                                                                 const tVR8_ChartCoordinate& coordinate,
                                                                 const tVR8_PatchMeasurePoint* points,
                                                                 const tVR8_Image& image,
                                                                 const tChartDefinitionData& sheet, unsigned area)
{
    const unsigned patchCount = unsigned(coordinate.PatchCount);
    if (reliability != RELIABLE_COLOR_UNMATCH) {
        if (!m_bSecondPatchrecognition.load()) {
            // The result of the repeat arrives with the next recognition event and passes through
            // DesignationSequence again.
            return ReStartPatchRecognition(sheet);
        }
        // Lowered so that the next sheet has its own repeat.
        m_bSecondPatchrecognition = false;
        if (AutoFeedContinuesWithChart()) {
            m_model->SavePreMeasurementResult(nullptr, &image, points, patchCount);
            m_model->SaveDesigMeasureData(false);
            return StopMeasurement(true);
        }
        m_model->CheckError(ErrorReliabilityLow, 24, false);
        return ErrorReliabilityLow;
    }

    m_bSecondPatchrecognition = false;
    const FuncRetCode saved = m_model->SavePreMeasurementResult(nullptr, &image, points, patchCount);
    m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNED);
    // The user is asked only if the settings leave the colour warning on and no automatic feed is
    // running; the measurement then waits for the answer.
    if (!m_model->GetSetting().NoChartDefColorWarning && !AutoFeedContinuesWithChart()) {
        m_model->DisplayPatchColorUnmatchMessage();
        return saved;
    }
    return StartMeasurementWithArea(area);
}

// Takes up a pre-scanned sheet again after its chart was edited or chosen by the user: it sets the
// flags that steer the next recognition and repeats it with the current page of the selected
// chart. Without such a page nothing is started.
FuncRetCode CVR8SDKController::RecognitionModifySequence(MEASURE_METHOD method, bool withColours)
{
    if (!m_model) {
        return 0;
    }
    tChartDefinitionData* sheet = nullptr;
    FuncRetCode result = m_model->GetSelectChartCurrentSheet(&sheet);
    if (FuncSucceeded(result) && sheet) {
        // These flags must be set before the recognition is repeated, which reads them to choose
        // its mode and to decide about the colours.
        m_bRecognitionChartModify = true;
        m_bChartWithoutColours = !withColours;
        // Worked out before the method is overwritten below. It is true only when a sheet scanned
        // for free recognition is now to be measured against a chart.
        m_bMeasureChanged = method == MEASURE_METHOD_DESIGNATION
            && m_measureMethod.load() == MEASURE_METHOD_RECOGNITION;
        SetMeasureMethod(method);
        result = ReStartPatchRecognition(*sheet);
    }
    m_model->CheckError(result, 24, false);
    return result;
}

// Starts the measurement of the selected chart with the recognition already made, without
// comparing layout or colours again.
FuncRetCode CVR8SDKController::DesignationChartColorSequence()
{
    if (!m_model) {
        return 0;
    }
    tChartDefinitionData* sheet = nullptr;
    const FuncRetCode result = m_model->GetSelectChartCurrentSheet(&sheet);
    if (FuncFailed(result)) {
        return result;
    }
    m_model->UpdateVR8Status(CModel::VR8_STATUS_PRESCANNED);
    tChartDefinitionDataSheets* chart = nullptr;
    m_model->GetDesigChartData(&chart);
    // A missing chart or a negative diameter is passed on as 0.
    return StartMeasurementWithArea(chart ? unsigned(std::max(0, chart->MeasurementDiameter)) : 0);
}

