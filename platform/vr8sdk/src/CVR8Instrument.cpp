/*
 * Simulates the instrument behind the VR8 SDK calls. Sheets wait in m_feeder; MaybeFeedNext moves
 * one into m_sheet when nothing prevents it, and m_phase then goes from Fed through Captured,
 * Recognised and Measuring to SheetDone and back to Idle. Steps report through m_queue, which
 * DeliverNext empties on the handler's thread; after the handler returns, AfterDelivered starts
 * the next patches or the next sheet. m_mutex guards the state and is released while the handler
 * runs. m_token separates the events of the current sheet from those of an abandoned one. Helpers
 * such as Enqueue, AbortSheet and EndRun expect the lock to be held.
 */
#include "CVR8Instrument.h"

#include "CVR8Clipping.h"
#include "CVR8EventPump.h"
#include "CVR8Page.h"
#include "CVR8TileStrips.h"
#include "CVR8Tray.h"
#include "SpectralBlock.h"

#include <lxcolor.h>

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Every function of VR8SDK.h, for the call record and failure scripts.
const char* const kFunctions[] = {
    "VR8_RegisterDeviceEventHandler", "VR8_GetDeviceList", "VR8_Connect", "VR8_Disconnect", "VR8_GetStatus",
    "VR8_GetSystemInfo", "VR8_GetNetworkSetting", "VR8_SetNetworkSetting", "VR8_RegisterJob", "VR8_DeleteJob",
    "VR8_StartCapture", "VR8_GetCaptureResult", "VR8_StartPatchRecognition", "VR8_GetPremeasurementError",
    "VR8_GetPatchRecognitionResult2", "VR8_GetMeasurePoint", "VR8_StartMeasurement2", "VR8_GetData",
    "VR8_StopMeasurement", "VR8_ExitMeasurement", "VR8_ClippingChart", "VR8_GetPatchRecogResult",
    "VR8_GetChartImage", "VR8_SetOption", "VR8_CalculateData", "VR8_RegisterUserIlluminant",
    "VR8_CreateBarcodeImage", "JIG_TileMeasurement", "JIG_CalculateDeltaE2000"};

// Limits the log only; the counts per function go on beyond it.
const unsigned kMaxCallLog = 200000;
// Limits the points built from a layout and the patches accepted from a recognition or a clipping.
const unsigned kMaxPatches = 5000;
const unsigned kA4Width = 2480, kA4Height = 3508; // pixels at 300 dpi

unsigned ToPixels(int hundredthsOfMm)
{
    // Zero and negative lengths end here, before the conversion to unsigned. A4 gives 21000 ->
    // 2480 and 29700 -> 3508 pixels, the same as the constants above.
    if (hundredthsOfMm <= 0)
        return 0;
    return static_cast<unsigned>(std::lround(hundredthsOfMm / 2540.0 * 300.0));
}

// Relies on the numbering of the events: a code above VR8_SDK_PATCH_DATA counts as an error, and
// RaiseEvent then aborts the sheet for it.
bool IsErrorEvent(unsigned event)
{
    return event == VR8_SDK_ANOTHER_CLIENT || event > VR8_SDK_PATCH_DATA;
}

// A flat reflectance of 0.5 turned into a block. BuildPoints gives it to points that come without
// a block of their own.
tVR8Block GreyBlock()
{
    float reflectance[SPECTRAL_BLOCK_REFLECTANCE_36];
    std::fill(std::begin(reflectance), std::end(reflectance), 0.5f);
    tVR8Block block{};
    SpectralBlockFromReflectance36(block.data(), reflectance, SPECTRAL_SOURCE_VR8);
    return block;
}

// Reading order: area, then row, then column. Measurement follows it, because m_measured counts
// from the front of the sorted points.
bool PointLess(const tVR8_PatchMeasurePoint& a, const tVR8_PatchMeasurePoint& b)
{
    if (a.Area != b.Area)
        return a.Area < b.Area;
    if (a.Row != b.Row)
        return a.Row < b.Row;
    return a.Column < b.Column;
}

// The patch centres of a layout, area by area, row by row, column by column.
std::vector<tVR8_PatchMeasurePoint> LayoutPoints(const tVR8_ChartCoordinate& layout)
{
    std::vector<tVR8_PatchMeasurePoint> points;
    // The clamp keeps a wrong area count from reading outside the layout's arrays.
    const int areas = std::clamp(layout.AreaCount, 0, int(VR8_MAX_AREAS));
    for (int a = 0; a < areas; ++a) {
        const tVR8_AreaLayout& l = layout.AreaLayout[a];
        const auto& c = layout.AreaCoordinate[a];
        const int rows = std::max(0, l.RowCount), columns = std::max(0, l.ColumnCount);
        int patches = std::max(0, l.PatchCount);
        // The patch count runs down across the rows, so the last row may be short: 7 patches in 3
        // columns fill rows 0 and 1 and put one patch into row 2.
        for (int r = 0; r < rows && patches > 0; ++r)
            for (int col = 0; col < columns && patches > 0; ++col, --patches) {
                if (points.size() >= kMaxPatches)
                    return points;
                tVR8_PatchMeasurePoint p{};
                // The gap fields are steps from one left edge to the next. With a left edge of
                // 1000, a step of 800 and a width of 700, column 2 has its centre at 1000 + 1600 +
                // 350 = 2950.
                p.X = c.LeftTopX + col * c.PatchWidthGap + c.PatchWidth / 2;
                p.Y = c.LeftTopY + r * c.PatchHeightGap + c.PatchHeight / 2;
                p.Area = a;
                p.Row = r;
                p.Column = col;
                points.push_back(p);
            }
    }
    return points;
}

bool ValidMask(const uint8_t mask[4])
{
    const uint32_t m = (uint32_t(mask[0]) << 24) | (uint32_t(mask[1]) << 16) | (uint32_t(mask[2]) << 8) | mask[3];
    return m != 0 && ((~m + 1) & ~m) == 0; // contiguous ones from the top
}

bool AllBytes(const uint8_t a[4], uint8_t v)
{
    return a[0] == v && a[1] == v && a[2] == v && a[3] == v;
}

} // namespace

CVR8Instrument& CVR8Instrument::Instance()
{
    // A static local is initialised once even when several threads arrive together. The object is
    // not deleted, so its destructor does not run during program exit.
    static CVR8Instrument* instrument = new CVR8Instrument; // lives until the process ends
    return *instrument;
}

CVR8Instrument::CVR8Instrument()
{
    // Reset builds the same single device again, so a change here belongs there too.
    tVR8_DeviceData d{};
    d.ConnectionType = VR8_CONNECTION_USB;
    std::strncpy(d.Port, "vr8sim0", sizeof d.Port);
    std::memcpy(d.SerialNumber, "V8000001", 8);
    m_devices.push_back(MakeDevice(d));
}

// The network name is "VR8-" followed by the eight serial number bytes, for example VR8-V8000001.
// Connect accepts it instead of the port for an Ethernet device.
CVR8Instrument::Device CVR8Instrument::MakeDevice(const tVR8_DeviceData& data)
{
    Device device{};
    device.Data = data;
    std::memcpy(device.Network.NetworkName, "VR8-", 4);
    std::memcpy(device.Network.NetworkName + 4, data.SerialNumber, 8);
    device.Network.AddressMode = 0;
    if (data.ConnectionType == VR8_CONNECTION_ETHERNET) {
        // An instrument on the network keeps the address it answers at as its fixed address.
        unsigned b[4] = {0, 0, 0, 0};
        // One byte longer than what is copied, so the text is terminated even when the port fills
        // all 32 bytes.
        char text[33] = {};
        std::memcpy(text, data.Port, 32);
        // A port that does not read as four numbers below 256 leaves the address mode at 0 and the
        // addresses at zero.
        if (std::sscanf(text, "%u.%u.%u.%u", &b[0], &b[1], &b[2], &b[3]) == 4 && b[0] < 256 && b[1] < 256
            && b[2] < 256 && b[3] < 256) {
            device.Network.AddressMode = 1;
            for (int i = 0; i < 4; ++i)
                device.Network.IPAddress[i] = uint8_t(b[i]);
            const uint8_t mask[4] = {255, 255, 255, 0};
            std::memcpy(device.Network.SubnetMask, mask, 4);
            // Three bytes of the address and a final 1 put the gateway into the network that the
            // mask describes.
            std::memcpy(device.Network.DefaultGateway, device.Network.IPAddress, 3);
            device.Network.DefaultGateway[3] = 1;
        }
    }
    return device;
}

// ---- Call record and failures -----------------------------------------------------------------------

bool CVR8Instrument::IsKnownFunction(const char* function) const
{
    if (!function)
        return false;
    // Reads a constant table and no member, so it does not depend on the lock.
    for (const char* f : kFunctions)
        if (std::strcmp(f, function) == 0)
            return true;
    return false;
}

int CVR8Instrument::Enter(const char* function)
{
    QMutexLocker lock(&m_mutex);
    // The log keeps the pointer and not the text, so the name has to outlive the log, as a string
    // literal does.
    if (m_callLog.size() < kMaxCallLog)
        m_callLog.push_back(function);
    ++m_callCounts[function];
    auto it = m_failures.find(function);
    if (it == m_failures.end())
        return 0;
    // The result is read first because the erase below invalidates the iterator.
    const int result = it->second.Result;
    // A script for 2 calls fails two of them: Times goes 2, 1, 0 and the entry is removed. A Times
    // of -1 is not counted down and lasts until it is cleared or replaced.
    if (it->second.Times > 0 && --it->second.Times == 0)
        m_failures.erase(it);
    return result;
}

int CVR8Instrument::FailCall(const char* function, int result, int times)
{
    QMutexLocker lock(&m_mutex);
    if (!IsKnownFunction(function))
        return -1;
    // A result of 0 or zero times takes an existing script away; a negative number of times is
    // stored as -1, without an end.
    if (result == 0 || times == 0)
        m_failures.erase(function);
    else
        m_failures[function] = Failure{result, times < 0 ? -1 : times};
    return 0;
}

void CVR8Instrument::ClearFailures()
{
    QMutexLocker lock(&m_mutex);
    m_failures.clear();
}

unsigned CVR8Instrument::CallCount(const char* function)
{
    QMutexLocker lock(&m_mutex);
    if (!function)
        return 0;
    // Looked up with find, so that asking about a function that was not called adds no entry.
    auto it = m_callCounts.find(function);
    return it == m_callCounts.end() ? 0 : it->second;
}

unsigned CVR8Instrument::CallLogSize()
{
    QMutexLocker lock(&m_mutex);
    return unsigned(m_callLog.size());
}

const char* CVR8Instrument::CallLogAt(unsigned index)
{
    QMutexLocker lock(&m_mutex);
    return index < m_callLog.size() ? m_callLog[index] : nullptr;
}

void CVR8Instrument::ClearCallLog()
{
    QMutexLocker lock(&m_mutex);
    // Log and counts go together, while failure scripts stay in force.
    m_callLog.clear();
    m_callCounts.clear();
}

// ---- Events -----------------------------------------------------------------------------------------

bool CVR8Instrument::Enqueue(unsigned event, unsigned jobId, unsigned sheet, unsigned count, unsigned token)
{
    // The result matters to the callers that store it in m_holdFeed or m_waitingRaised: an event
    // that was not queued will not be delivered, so nothing may wait for it.
    if (!m_handler || !m_pump)
        return false; // nobody listens: the instrument raises into the void
    m_queue.push_back(QueuedEvent{event, jobId, sheet, count, token});
    PostLocked();
    return true;
}

void CVR8Instrument::EnqueueSheetEvent(unsigned event, unsigned count)
{
    // Carries the current token, so the event is dropped if the sheet is aborted before delivery.
    // Events queued with token 0 belong to no sheet and survive that.
    Enqueue(event, m_sheet.JobId, m_runSheet, count, m_token);
}

void CVR8Instrument::PostLocked()
{
    // Nothing is posted while a handler runs, because DeliverNext posts once it returns. This
    // keeps deliveries from nesting when the handler spins an event loop of its own.
    if (m_pump && !m_delivering)
        m_pump->Post();
}

// Runs on the pump's thread and hands over at most one event per call. The lock is held to choose
// the event and again for what follows, but not during the handler.
void CVR8Instrument::DeliverNext(CVR8EventPump* pump)
{
    QueuedEvent event{};
    VR8_DeviceEventHandler handler = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // A Qt event that still arrives at a replaced pump is ignored here.
        if (pump != m_pump || m_delivering)
            return; // the one running delivery re-posts when its handler returns
        for (;;) {
            // There can be more posts than queued events, since the loop may drop several in one
            // call, so an empty queue is a normal case.
            if (m_queue.empty() || !m_handler)
                return;
            event = m_queue.front();
            m_queue.pop_front();
            // An event with token 4 is skipped once m_token is 5, and the loop goes on to the next
            // one.
            if (event.Token == 0 || event.Token == m_token)
                break; // events of a sheet that has been stopped since are dropped
        }
        handler = m_handler;
        // Set before the lock is released: while it is true, CanFeedLocked refuses a new sheet and
        // PostLocked stays quiet.
        m_delivering = true;
        // Stored before the handler runs, so a GetStatus call from inside it reports this event.
        m_lastEvent = event.Event;
    }
    // The lock is free here, which lets the handler call back into the instrument.
    handler(static_cast<VR8_eSDKStatus>(event.Event), event.JobId, event.Sheet, event.Count);
    QMutexLocker lock(&m_mutex);
    // Has to be cleared before AfterDelivered, which may feed a sheet or post an event and could
    // do neither otherwise.
    m_delivering = false;
    AfterDelivered(event);
    // Events queued during the handler were not posted, so one post restarts the chain. A surplus
    // post does no more than find an empty queue.
    if (!m_queue.empty())
        PostLocked();
}

void CVR8Instrument::AfterDelivered(const QueuedEvent& delivered)
{
    // The patches are measured one event after another, so that whatever the handler does in between
    // (stop, inject an error) takes effect before the next patch.
    if (delivered.Event == VR8_SDK_PATCH_DATA && delivered.Token == m_token && m_phase == Phase::Measuring) {
        // With 50 points and 20 patches per event the counts reported are 20, 40 and 50, and the
        // delivery of the last one brings sheet done. The token and phase tests above end this
        // chain after a stop or an error.
        const unsigned total = unsigned(m_points.size());
        if (m_measured < total) {
            // At least one patch is added, so a PatchesPerEvent of 0 still reaches the end.
            m_measured = std::min(total, m_measured + std::max(1u, m_sheet.PatchesPerEvent));
            EnqueueSheetEvent(VR8_SDK_PATCH_DATA, m_measured);
        } else {
            m_phase = Phase::SheetDone;
            EnqueueSheetEvent(VR8_SDK_SHEET_DONE, m_measured);
        }
    }
    // The program has now heard of the error or stop, so the hold that RaiseErrorLocked,
    // StopMeasurement or ExitMeasurement placed on the feeder ends.
    if (delivered.Token == 0 && (IsErrorEvent(delivered.Event) || delivered.Event == VR8_SDK_MEASUREMENT_STOPPED))
        m_holdFeed = false;
    // Tried after each delivery, because feeding was refused while the handler ran.
    MaybeFeedNext();
}

unsigned CVR8Instrument::PendingEvents()
{
    QMutexLocker lock(&m_mutex);
    return unsigned(m_queue.size());
}

void CVR8Instrument::RaiseEvent(unsigned event, unsigned jobId, unsigned sheet, unsigned count)
{
    QMutexLocker lock(&m_mutex);
    // An error changes the instrument's state as a real one would. Other codes are only reported,
    // with token 0, so a change of sheet does not drop them.
    if (IsErrorEvent(event)) {
        RaiseErrorLocked(event, jobId, sheet, count);
        return;
    }
    Enqueue(event, jobId, sheet, count, 0);
}

void CVR8Instrument::RaiseErrorLocked(unsigned event, unsigned jobId, unsigned sheet, unsigned count)
{
    // The instrument gives up the sheet inside and reports why.
    const bool hadSheet = InSheet();
    // hadSheet has to be read before this call, which sets the phase to Idle.
    AbortSheet();
    m_lastError = event;
    // The error report itself tells that the sheet is over: no waiting for a sheet is raised after it
    // until a condition that kept the instrument from being ready (the cover) is cleared.
    m_waitingRaised = true;
    // A jam lasts until StopMeasurement, ExitMeasurement, Connect or Reset clears it; a fatal
    // error lasts until Connect or Reset.
    if (event == VR8_SDK_PAPER_JAM)
        m_paperJam = true;
    if (event == VR8_SDK_FATAL_ERROR)
        m_fatal = true;
    // The run survives only when a sheet was inside, more pages are waiting, and the code lies at
    // VR8_SDK_PRESCAN_FAILURE or above without being the fatal one. Otherwise the feeder is
    // emptied.
    const bool continues = hadSheet && GoesOnAfterErrorLocked() && event >= VR8_SDK_PRESCAN_FAILURE
                           && event != VR8_SDK_FATAL_ERROR;
    if (!continues)
        EndRun();
    // Keeps the next sheet out until the program has been told of the error. Without a handler
    // Enqueue returns false and nothing is held.
    m_holdFeed = Enqueue(event, jobId, sheet, count, 0);
}

// ---- Feeder and sheets ------------------------------------------------------------------------------

void CVR8Instrument::AbortSheet()
{
    // The new token makes DeliverNext drop what is still queued for this sheet. Points and
    // measured blocks are left alone, so GetData goes on answering for them.
    if (m_phase != Phase::Idle)
        ++m_token;
    m_phase = Phase::Idle;
}

void CVR8Instrument::EndRun()
{
    m_feeder.clear(); // the remaining sheets go back to the user
    // The next sheet fed counts as sheet 1 of a new run.
    m_runSheet = 0;
}

bool CVR8Instrument::GoesOnAfterErrorLocked() const
{
    // The feeder goes on with its sheets when the instrument is set to; the tray always feeds the pages
    // that lie in it, one after the other, whatever became of the page before.
    return (m_continueAfterError && !m_feeder.empty()) || (m_tray && m_tray->PagesLying() > 0);
}

bool CVR8Instrument::CanFeedLocked() const
{
    // After the handler returns, after the stop or error has been delivered, and only when ready with no
    // sheet inside.
    return !m_delivering && !m_holdFeed && m_connected && !m_linkLost && !m_coverOpen && !m_paperJam && !m_fatal
           && m_phase == Phase::Idle && m_handler;
}

void CVR8Instrument::MaybeFeedNext()
{
    // Called after changes that could make the instrument ready; it does nothing while one of the
    // conditions is missing.
    if (!CanFeedLocked())
        return;
    // Ready with no sheet inside: the instrument says once that it waits for a sheet.
    if (!m_waitingRaised)
        m_waitingRaised = Enqueue(VR8_SDK_WAIT_SHEET, 0, 0, 0, 0);
    // Comes after the waiting event, so the program hears that the instrument waits before it
    // hears that a sheet is in.
    if (!m_feeder.empty())
        FeedNextLocked();
}

void CVR8Instrument::FeedNextLocked()
{
    m_sheet = std::move(m_feeder.front());
    m_feeder.pop_front();
    // The new token has to be in place before the feed event below is queued, or that event would
    // carry the old one.
    ++m_token;
    ++m_runSheet;
    m_phase = Phase::Fed;
    // The results of the sheet before are cleared here and not when it ends, which is what keeps
    // its data readable in between.
    m_recognitions = 0;
    m_reliability = 0;
    m_premeasurementError = 0;
    m_clipped = false;
    m_clipLayout = tVR8_ChartCoordinate{};
    m_clipPoints.clear();
    m_measured = 0;
    m_points.clear();
    m_pointBlocks.clear();
    m_recognised = tVR8_ChartCoordinate{};
    m_image.clear();
    m_imageWidth = m_imageHeight = 0;
    m_waitingRaised = false; // waiting again once this sheet is done
    EnqueueSheetEvent(VR8_SDK_FEED_DONE, 0);
}

int CVR8Instrument::FeedSheet(const VR8Sim_Sheet& sheet)
{
    QMutexLocker lock(&m_mutex);
    // The sheet is taken even without a connection or a handler; Connect and RegisterHandler call
    // MaybeFeedNext and pick it up later.
    m_feeder.push_back(sheet);
    MaybeFeedNext();
    return 0;
}

bool CVR8Instrument::ReadyForSheet()
{
    QMutexLocker lock(&m_mutex);
    // The feeder has to be empty as well, so true means that a sheet laid in now would be fed at
    // once.
    return CanFeedLocked() && m_feeder.empty();
}

unsigned CVR8Instrument::FeederCount()
{
    QMutexLocker lock(&m_mutex);
    return unsigned(m_feeder.size());
}

// ---- Connection -------------------------------------------------------------------------------------

int CVR8Instrument::CheckConnected() const
{
    // After the link is lost m_connected stays true, so the program gets the connection lost code
    // until it disconnects. The callers' short form "if (int r = ...)" relies on VR8_OK being 0.
    // The lock has to be held.
    if (!m_connected)
        return VR8_ERR_NOT_CONNECTED;
    if (m_linkLost)
        return VR8_ERR_CONNECTION_LOST;
    return VR8_OK;
}

int CVR8Instrument::RegisterHandler(VR8_DeviceEventHandler handler)
{
    QMutexLocker lock(&m_mutex);
    if (!handler) {
        m_handler = nullptr;
        // Nobody is left to take the queued events. The hold goes with them, since the event that
        // would have ended it is no longer there.
        m_queue.clear();
        m_holdFeed = false;
        if (m_pump)
            m_pump->deleteLater();
        m_pump = nullptr;
        return VR8_OK;
    }
    // The pump depends on Qt's event delivery, which needs an application object.
    if (!QCoreApplication::instance())
        return VR8_ERR_STATE;
    // A QObject receives its events on the thread it lives on, so a registration from another
    // thread needs a new pump. Registering again on the same thread keeps the old one.
    if (!m_pump || m_pump->thread() != QThread::currentThread()) {
        // Deleted later and not at once, because the old pump may belong to another thread or be
        // inside its event function.
        if (m_pump)
            m_pump->deleteLater();
        m_pump = new CVR8EventPump; // on this thread; deleted when the handler goes
    }
    m_handler = handler;
    // Posts made to an earlier pump are ignored by DeliverNext, so queued events need a new one.
    // One is enough, as each delivery posts for the next.
    if (!m_queue.empty())
        PostLocked();
    // A sheet may have been waiting for a handler to be registered.
    MaybeFeedNext();
    return VR8_OK;
}

int CVR8Instrument::GetDeviceList(tVR8_DeviceData* list, unsigned* count, unsigned capacity)
{
    QMutexLocker lock(&m_mutex);
    // Entries beyond the caller's capacity are left out, and the count returned is the number
    // written.
    const unsigned n = std::min<unsigned>(capacity, unsigned(m_devices.size()));
    for (unsigned i = 0; i < n; ++i)
        list[i] = m_devices[i].Data;
    *count = n;
    return VR8_OK;
}

int CVR8Instrument::Connect(const tVR8_DeviceData& device, const char* clientName)
{
    QMutexLocker lock(&m_mutex);
    if (m_connected)
        return VR8_ERR_ALREADY_CONNECTED;
    // The first matching device wins. The connection type has to agree, and an empty port matches
    // nothing.
    int found = -1;
    for (size_t i = 0; i < m_devices.size() && found < 0; ++i) {
        const Device& d = m_devices[i];
        if (d.Data.ConnectionType != device.ConnectionType)
            continue;
        if (std::strncmp(d.Data.Port, device.Port, sizeof device.Port) == 0 && device.Port[0] != 0)
            found = int(i);
        else if (device.ConnectionType == VR8_CONNECTION_ETHERNET && device.Port[0] != 0
                 && std::strncmp(d.Network.NetworkName, device.Port, sizeof d.Network.NetworkName) == 0
                 && (std::strlen(device.Port) <= sizeof d.Network.NetworkName))
            found = int(i);
    }
    if (found < 0)
        return VR8_ERR_DEVICE_NOT_FOUND;
    m_connected = true;
    // Link, error, jam and fatal state start afresh with a connection. An open cover is not
    // touched and still blocks feeding.
    m_linkLost = false;
    m_device = found;
    CVR8TileStrips::Instance().Connected();
    m_clientName = clientName ? QByteArray(clientName).left(255) : QByteArray();
    m_lastError = 0;
    m_fatal = false;
    m_paperJam = false;
    m_waitingRaised = false;
    // Started before MaybeFeedNext and under the lock, so a page that the tray's thread wants to
    // feed waits until Connect has finished.
    if (!m_tray)
        m_tray = CVR8Tray::Start();
    MaybeFeedNext();
    // A calibration that is due is a notice and not a failure: the connection stands in both
    // cases.
    return m_calibrationDue ? VR8_RESULT_CALIBRATION_DUE : VR8_OK;
}

int CVR8Instrument::Disconnect()
{
    CVR8Tray* tray = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_connected)
            return VR8_ERR_NOT_CONNECTED;
        // The feeder is not emptied, so its sheets wait for the next connection.
        AbortSheet();
        m_connected = false;
        m_linkLost = false;
        m_device = -1;
        m_clientName.clear();
        // Taking the pointer out under the lock means that a second caller finds null and does not
        // stop the same tray again.
        std::swap(tray, m_tray);
    }
    CVR8Tray::Stop(tray); // the tray's thread may be waiting for the lock to feed a page
    return VR8_OK;
}

int CVR8Instrument::GetStatus(tVR8_Status& status)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    const uint32_t keep = status.PeriodicCalibration; // the program's own word
    status = tVR8_Status{};
    status.PeriodicCalibration = keep;
    status.FeederSheets = uint32_t(m_feeder.size());
    status.MeasuringMode = InSheet() ? 1 : 0;
    status.LastEvent = m_lastEvent;
    status.LastError = m_lastError;
    // The order is the priority: a fatal error hides an open cover, which hides a jam, which hides
    // the phase. Fed, Captured and Recognised share the last state.
    if (m_fatal)
        status.State = VR8_STATE_FATAL;
    else if (m_coverOpen)
        status.State = VR8_STATE_COVER_OPEN;
    else if (m_paperJam)
        status.State = VR8_STATE_PAPER_JAM;
    else if (m_phase == Phase::Idle)
        status.State = VR8_STATE_STANDBY;
    else if (m_phase == Phase::Measuring)
        status.State = VR8_STATE_MEASURING;
    else if (m_phase == Phase::SheetDone)
        status.State = VR8_STATE_SHEET_DONE;
    else
        status.State = VR8_STATE_SHEET;
    status.AutoFeedContinue = GoesOnAfterErrorLocked() ? 1 : 0;
    // Scripted words go in after the calculated ones and replace them. SetStatusWord has already
    // limited the offsets to aligned words of the status.
    for (const auto& [offset, value] : m_statusOverrides)
        std::memcpy(reinterpret_cast<char*>(&status) + offset, &value, 4);
    // Comes last, so it is given the state word as the overrides left it.
    CVR8TileStrips::Instance().ApplyScriptedState(status.State);
    return VR8_OK;
}

int CVR8Instrument::GetSystemInfo(tVR8_SystemInfo& info)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // The index is valid here: wherever m_device becomes -1 the connection is closed or marked
    // lost, and CheckConnected has then returned.
    const Device& d = m_devices[size_t(m_device)];
    info = tVR8_SystemInfo{};
    std::memcpy(info.Model, "VR-8", 4);
    info.Firmware[0] = 1;
    info.Firmware[1] = 4;
    info.Firmware[2] = 0;
    std::memcpy(info.SerialNumber, d.Data.SerialNumber, 8);
    info.ConnectionType = d.Data.ConnectionType;
    std::memcpy(info.Port, d.Data.Port, sizeof info.Port);
    return VR8_OK;
}

int CVR8Instrument::GetNetworkSetting(tVR8_NetworkSetting& setting)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    setting = m_devices[size_t(m_device)].Network;
    return VR8_OK;
}

int CVR8Instrument::SetNetworkSetting(const tVR8_NetworkSetting& setting)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // The instrument takes a name of letters, digits, '-' and '.', not digits and dots alone.
    size_t length = 0;
    bool onlyDigitsAndDots = true;
    // Ends at the first zero byte or at the end of the field, so a name that fills the field needs
    // no terminator.
    for (; length < sizeof setting.NetworkName && setting.NetworkName[length]; ++length) {
        const char c = setting.NetworkName[length];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                        || c == '.';
        if (!ok)
            return VR8_ERR_ARGUMENT;
        if (!((c >= '0' && c <= '9') || c == '.'))
            onlyDigitsAndDots = false;
    }
    // A name such as 12.5 could be taken for an address and is refused, while a12.5 passes.
    if (length == 0 || onlyDigitsAndDots || setting.AddressMode > 1)
        return VR8_ERR_ARGUMENT;
    // Address and mask are examined for a fixed address only; in mode 0 they are stored as given.
    if (setting.AddressMode == 1
        && (AllBytes(setting.IPAddress, 0) || AllBytes(setting.IPAddress, 255) || !ValidMask(setting.SubnetMask)))
        return VR8_ERR_ARGUMENT;
    tVR8_NetworkSetting stored = setting;
    // Clears what the caller's buffer held after the end of the name, so the setting reads back
    // without leftovers.
    for (size_t i = length; i < sizeof stored.NetworkName; ++i)
        stored.NetworkName[i] = 0;
    m_devices[size_t(m_device)].Network = stored; // in effect after the instrument restarts
    return VR8_OK;
}

// ---- Jobs -------------------------------------------------------------------------------------------

int CVR8Instrument::RegisterJob(unsigned* jobId, const char* name, unsigned sheets)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    if (sheets == 0)
        return VR8_ERR_ARGUMENT;
    // The limit also guarantees that the search for a free id below comes to an end.
    if (m_jobs.size() >= VR8_MAX_JOBS)
        return VR8_ERR_JOB_TABLE_FULL;
    // Job ids count up, skip 0 when they wrap and never repeat one that is registered.
    unsigned id = m_nextJobId;
    while (id == 0 || m_jobs.count(id))
        ++id;
    // After id 0xFFFFFFFF this wraps to 0, which the loop above skips next time, giving 1 unless
    // that id is registered.
    m_nextJobId = id + 1;
    Job job{};
    // Copies the full size of the field, so the name has to be a buffer of at least that size and
    // not just a short string.
    std::memcpy(job.Name, name, sizeof job.Name);
    job.Sheets = sheets;
    m_jobs[id] = job;
    *jobId = id;
    return VR8_OK;
}

int CVR8Instrument::DeleteJob(unsigned jobId)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    return m_jobs.erase(jobId) ? VR8_OK : VR8_ERR_UNKNOWN_JOB;
}

// ---- One sheet --------------------------------------------------------------------------------------

int CVR8Instrument::StartCapture()
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // A sheet is captured once: after success the phase is Captured, and a second call is refused.
    if (m_phase != Phase::Fed)
        return VR8_ERR_STATE;
    // An image given with the sheet goes before the page, and the page before a white sheet of the
    // layout's size, or A4 without one.
    if (m_sheet.Page && !m_sheet.HasImage) {
        m_imageWidth = m_sheet.Page->GreyWidth();
        m_imageHeight = m_sheet.Page->GreyHeight();
        // An oversized page is not copied, but its size is kept so that the tests below can refuse
        // it.
        if (m_imageHeight <= VR8_IMAGE_MAX_HEIGHT && m_imageWidth <= VR8_IMAGE_MAX_WIDTH)
            m_image = m_sheet.Page->Grey();
    } else if (m_sheet.HasImage) {
        m_imageWidth = m_sheet.ImageWidth;
        m_imageHeight = m_sheet.ImageHeight;
        m_image = m_sheet.Pixels;
    } else {
        m_imageWidth = kA4Width;
        m_imageHeight = kA4Height;
        if (m_sheet.HasLayout && m_sheet.Layout.Width > 0 && m_sheet.Layout.Height > 0) {
            // The width is held to the largest the feeder takes and the length is not, so a long
            // layout still ends in the too long error.
            m_imageWidth = std::min<unsigned>(ToPixels(m_sheet.Layout.Width), VR8_IMAGE_MAX_WIDTH);
            m_imageHeight = ToPixels(m_sheet.Layout.Height);
        }
        if (m_imageHeight <= VR8_IMAGE_MAX_HEIGHT)
            m_image = QByteArray(int(m_imageWidth * m_imageHeight), char(255));
    }
    // A sheet wider than the feeder is refused before its length is looked at.
    if (m_imageWidth > VR8_IMAGE_MAX_WIDTH) {
        // The call itself succeeds, as the refusal reaches the program as an event.
        // RaiseErrorLocked has already put the phase back to Idle.
        RaiseErrorLocked(VR8_SDK_CHART_TOO_WIDE, 0, 0, 0);
        return VR8_OK;
    }
    if (m_imageHeight > VR8_IMAGE_MAX_HEIGHT) {
        RaiseErrorLocked(VR8_SDK_CHART_TOO_LONG, 0, 0, 0);
        return VR8_OK;
    }
    // The pre-scan finds nothing on a sheet that has nothing printed on it: the sheet fails as a whole, so
    // that an auto-feed run set to go on after errors goes on with the next sheet.
    if (m_sheet.Page && !m_sheet.HasImage && m_sheet.Page->Blank()) {
        // Stored apart from the event; aborting the sheet does not clear it, so
        // GetPremeasurementError can still tell the reason.
        m_premeasurementError = VR8_PREMEAS_DETECTION_FAILED;
        RaiseErrorLocked(VR8_SDK_PRESCAN_FAILURE, 0, 0, 0);
        return VR8_OK;
    }
    // Set before the event is queued, so the program finds the capture ready when it hears of it.
    m_phase = Phase::Captured;
    EnqueueSheetEvent(VR8_SDK_CAPTURE_DONE, 0);
    return VR8_OK;
}

int CVR8Instrument::GetCaptureResult(VR8_eBarcodeResult* result, tVR8_BarcodeData* payload, unsigned* size,
                                     tVR8_Image* image)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    if (m_phase == Phase::Idle || m_phase == Phase::Fed)
        return VR8_ERR_STATE;
    // One byte per pixel: A4 needs 2480 x 3508 = 8699840 bytes.
    const unsigned bytes = m_imageWidth * m_imageHeight;
    if (image) {
        // *size is the capacity on the way in. On a refusal it is left as it was, and result and
        // payload are not written.
        if (!size || *size < bytes || !image->pData)
            return VR8_ERR_BUFFER_TOO_SMALL;
        image->Width = m_imageWidth;
        image->Height = m_imageHeight;
        image->BitPerPixel = 8;
        std::memcpy(image->pData, m_image.constData(), bytes);
    }
    // Without an image the caller learns here how large its buffer has to be.
    if (size)
        *size = bytes;
    if (result)
        *result = m_sheet.BarcodeResult;
    if (payload)
        *payload = m_sheet.Payload;
    return VR8_OK;
}

void CVR8Instrument::BuildPoints(const tVR8_ChartCoordinate& layout, const std::vector<tVR8_PatchMeasurePoint>& given,
                                 const std::vector<tVR8Block>& blocks)
{
    // Points given with the sheet go before those calculated from the layout.
    m_points = given.empty() ? LayoutPoints(layout) : given;
    if (m_points.size() > kMaxPatches)
        m_points.resize(kMaxPatches);
    // Indexes are sorted instead of points, because a block belongs to the point at the same
    // position in the order given.
    std::vector<size_t> order(m_points.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // The stable sort keeps points with the same area, row and column in the order they were
    // given.
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return PointLess(m_points[a], m_points[b]); });
    std::vector<tVR8_PatchMeasurePoint> sorted;
    m_pointBlocks.clear();
    const tVR8Block grey = GreyBlock();
    for (size_t i : order) {
        sorted.push_back(m_points[i]);
        // Afterwards m_pointBlocks[k] belongs to m_points[k] and both have the same length, which
        // GetData and MeasurePage depend on. Points beyond the given blocks get grey.
        m_pointBlocks.push_back(i < blocks.size() ? blocks[i] : grey);
    }
    m_points = std::move(sorted);
}

int CVR8Instrument::StartPatchRecognition(unsigned mode, const tVR8_ChartCoordinate* coordinate,
                                          const tVR8_PatchColors* colors, const unsigned* rows,
                                          const unsigned* columns)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // Recognition may be repeated on the same sheet until the measurement starts.
    if (m_phase != Phase::Captured && m_phase != Phase::Recognised)
        return VR8_ERR_STATE;
    if (mode > VR8_RECOG_COMBINE)
        return VR8_ERR_ARGUMENT;
    if ((mode == VR8_RECOG_DEFINITION || mode == VR8_RECOG_COORDINATE) && !coordinate)
        return VR8_ERR_ARGUMENT;
    if (mode == VR8_RECOG_MATRIX && (!rows || !columns))
        return VR8_ERR_ARGUMENT;
    // Calls refused above are neither remembered as the last mode nor counted as a recognition.
    m_lastMode = int(mode);
    ++m_recognitions;
    m_premeasurementError = 0;

    // An error scripted for the sheet comes before anything that could be found on it. After that
    // the sheet's layout goes before its page, and the page before the program's coordinate.
    unsigned error = m_sheet.PremeasurementError;
    tVR8_ChartCoordinate found{};
    unsigned pageReliability = 0;
    if (!error) {
        if (m_sheet.HasLayout)
            found = m_sheet.Layout;
        else if (m_sheet.Page)
            error = RecognisePage(mode, coordinate, rows, columns, found, pageReliability);
        else if (coordinate && mode != VR8_RECOG_AUTO && mode != VR8_RECOG_MATRIX)
            found = *coordinate; // the patches are where the program says
        else
            error = VR8_PREMEAS_DETECTION_FAILED;
    }
    if (!error && (found.AreaCount < 0 || found.AreaCount > VR8_MAX_AREAS))
        error = VR8_PREMEAS_TOO_MANY_AREAS;
    if (!error && (found.PatchCount < 0 || unsigned(found.PatchCount) > kMaxPatches))
        error = VR8_PREMEAS_TOO_MANY_PATCHES;
    if (error) {
        // Codes above the highest known one are reported as unexpected. The phase does not change,
        // so the program can try again with another mode.
        m_premeasurementError = std::min(error, unsigned(VR8_PREMEAS_UNEXPECTED));
        return VR8_RESULT_PREMEASUREMENT_ERROR;
    }
    // The layout may be a copy of the program's own structure, and its image pointer must not be
    // kept beyond this call.
    found.Image = tVR8_Image{};
    m_recognised = found;
    BuildPoints(found, m_sheet.HasLayout ? m_sheet.Points : std::vector<tVR8_PatchMeasurePoint>(), m_sheet.Blocks);
    const auto& r = m_sheet.Reliability;
    // One value per attempt, the last one repeating: with the values 2 and 0 the first recognition
    // reports 2, the second and later ones 0. The counter is at least 1 here, so the index cannot
    // drop below zero.
    m_reliability = r.empty() ? 0u : r[std::min<size_t>(m_recognitions, r.size()) - 1];
    if (m_sheet.Page && !m_sheet.HasLayout) {
        m_reliability = pageReliability;
        // Needs the points from BuildPoints and has to come before the colour comparison, which
        // reads the blocks it fills.
        MeasurePage();
        // Given the patch colours, the instrument notices a sheet whose patches are not those colours.
        if (colors && colors->Count && colors->pColors && PageColoursMismatch(*colors))
            m_reliability = VR8_RELIABILITY_COLOR_MISMATCH;
    }
    m_phase = Phase::Recognised;
    EnqueueSheetEvent(VR8_SDK_RECOGNITION_DONE, 0);
    return VR8_OK;
}

unsigned CVR8Instrument::RecognisePage(unsigned mode, const tVR8_ChartCoordinate* coordinate, const unsigned* rows,
                                       const unsigned* columns, tVR8_ChartCoordinate& found, unsigned& reliability)
{
    // The callers make sure that the sheet has a page; null is not tested here.
    const CVR8Page& page = *m_sheet.Page;
    // A coordinate without areas counts as none, so Combine then falls through to the search for
    // printed grids.
    const bool given = coordinate && coordinate->AreaCount > 0
                       && (mode == VR8_RECOG_DEFINITION || mode == VR8_RECOG_COORDINATE || mode == VR8_RECOG_COMBINE);
    if (given) {
        // The patches are where the program says, as long as they lie on the page.
        found = *coordinate;
        if (found.AreaCount > VR8_MAX_AREAS)
            return VR8_PREMEAS_TOO_MANY_AREAS;
        // The patch centres are tested, not the edges, so a patch may reach over the border as
        // long as its centre is on the page.
        for (const tVR8_PatchMeasurePoint& p : LayoutPoints(found))
            if (p.X < 0 || p.Y < 0 || p.X >= page.WidthUnits() || p.Y >= page.HeightUnits())
                return VR8_PREMEAS_AREA_SIZE_MISMATCH;
        return VR8_PREMEAS_NONE;
    }
    if (mode == VR8_RECOG_MATRIX) {
        // The upper limits also keep the conversion to int below within range.
        if (*rows == 0 || *columns == 0 || *rows > kMaxPatches || *columns > kMaxPatches)
            return VR8_PREMEAS_DETECTION_FAILED;
        return page.FindGrids(nullptr, int(*rows), int(*columns), found, reliability);
    }
    // Auto, and Combine without a coordinate: the grids printed on the page, numbered as the program's
    // coordinate or else the QR code lays them out.
    tVR8_ChartCoordinate fromCode{};
    // Stays null when neither the program nor the code describes areas.
    const tVR8_ChartCoordinate* reference = nullptr;
    const tVR8_BarcodeData& payload = page.Payload();
    if (coordinate && coordinate->AreaCount > 0) {
        reference = coordinate;
    } else if (page.BarcodeRead() && payload.AreaCount > 0) {
        // The count comes from the code's contents, so it is limited to what the array holds.
        fromCode.AreaCount = std::min(payload.AreaCount, int(VR8_MAX_AREAS));
        for (int a = 0; a < fromCode.AreaCount; ++a)
            fromCode.AreaLayout[a] = tVR8_AreaLayout{payload.AreaLayout[a].RowCount, payload.AreaLayout[a].ColumnCount,
                                                     payload.AreaLayout[a].PatchCount};
        reference = &fromCode;
    }
    return page.FindGrids(reference, 0, 0, found, reliability);
}

void CVR8Instrument::MeasurePage()
{
    const CVR8Page& page = *m_sheet.Page;
    for (size_t i = 0; i < m_points.size(); ++i) {
        const tVR8_PatchMeasurePoint& p = m_points[i];
        // The clamp is needed because a point carries its own area number. For the side below, a
        // patch of 200 by 700 gives min(150, 100, 350) = 100, which is 1 mm.
        const auto& area = m_recognised.AreaCoordinate[std::clamp(p.Area, 0, int(VR8_MAX_AREAS) - 1)];
        // The aperture: 1.5 mm, or half the patch when the patch is smaller.
        const int side = std::max(1, std::min({150, area.PatchWidth / 2, area.PatchHeight / 2}));
        // When the page cannot measure the spot, the block set by BuildPoints stays.
        CVR8PrintingModel::tBlock block{};
        if (page.Measure(p.X, p.Y, side, block))
            std::copy(block.begin(), block.end(), m_pointBlocks[i].begin());
    }
}

bool CVR8Instrument::PageColoursMismatch(const tVR8_PatchColors& colors) const
{
    const CVR8Page& page = *m_sheet.Page;
    // Only colours of the page's own kind are compared: multi-ink patches come as a rough sRGB.
    const bool rgb = colors.ColorType == 1 && page.ColourKind() == CVR8Page::Kind::Rgb;
    const bool cmyk = colors.ColorType == 0 && page.ColourKind() == CVR8Page::Kind::Inks && page.Channels() == 4;
    if (!rgb && !cmyk)
        return false;
    const double kMismatch = 10.0; // mean dE*ab above which the sheet is not the chart's
    double sum = 0.0;
    unsigned compared = 0;
    for (unsigned i = 0; i < colors.Count && i < kMaxPatches; ++i) {
        const tVR8_PatchColor& c = colors.pColors[i];
        // Colours are matched by area, row and column and not by position in the list. One without
        // a patch on the sheet is passed over and does not enter the mean.
        for (size_t p = 0; p < m_points.size(); ++p) {
            if (unsigned(m_points[p].Area) != c.Area || unsigned(m_points[p].Row) != c.Row
                || unsigned(m_points[p].Column) != c.Column)
                continue;
            CVR8PrintingModel::tBlock measuredBlock{};
            std::copy(m_pointBlocks[p].begin(), m_pointBlocks[p].end(), measuredBlock.begin());
            // The expected colour is printed by the same model and goes through the same LabM1
            // conversion, so both sides are on one scale.
            const CVR8PrintingModel::tBlock expectedBlock =
                rgb ? CVR8PrintingModel::PrintRgb(c.Color) : CVR8PrintingModel::PrintInks(c.Color, 4, {});
            float measured[3], expected[3];
            if (CVR8PrintingModel::LabM1(measuredBlock, measured) && CVR8PrintingModel::LabM1(expectedBlock, expected)) {
                // The straight distance in L*a*b*: differences of 3, 4 and 0 make 5.
                sum += std::sqrt(double(measured[0] - expected[0]) * (measured[0] - expected[0])
                                 + double(measured[1] - expected[1]) * (measured[1] - expected[1])
                                 + double(measured[2] - expected[2]) * (measured[2] - expected[2]));
                ++compared;
            }
            break;
        }
    }
    // With nothing compared there is no mismatch, which also avoids a division by zero. A mean of
    // exactly 10 still passes.
    return compared > 0 && sum / compared > kMismatch;
}

int CVR8Instrument::GetPremeasurementError()
{
    QMutexLocker lock(&m_mutex);
    // Asks for no connection, so the reason can be read after the link is gone.
    return int(m_premeasurementError);
}

int CVR8Instrument::GetPatchRecognitionResult(unsigned* reliability, tVR8_ChartCoordinate* coordinate)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // The result is available from recognition until the program leaves the finished sheet.
    if (m_phase != Phase::Recognised && m_phase != Phase::Measuring && m_phase != Phase::SheetDone)
        return VR8_ERR_STATE;
    if (reliability)
        *reliability = m_reliability;
    if (coordinate)
        *coordinate = m_recognised;
    return VR8_OK;
}

int CVR8Instrument::GetMeasurePoint(tVR8_PatchMeasurePoint* points, unsigned* count)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    if (m_phase != Phase::Recognised && m_phase != Phase::Measuring && m_phase != Phase::SheetDone)
        return VR8_ERR_STATE;
    const unsigned n = unsigned(m_points.size());
    // With room for 10 of 50 points the first 10 are written, *count becomes 10 and the return
    // value tells that there are more.
    const unsigned written = std::min(*count, n);
    std::copy(m_points.begin(), m_points.begin() + written, points);
    *count = written;
    return written < n ? VR8_ERR_BUFFER_TOO_SMALL : VR8_OK;
}

int CVR8Instrument::StartMeasurement(unsigned areaCode)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // With the position correction flag masked out, the area code has to be 0 to 4.
    if ((areaCode & ~unsigned(VR8_AREA_NO_POSITION_CORRECTION)) > 4)
        return VR8_ERR_ARGUMENT;
    if (m_phase != Phase::Recognised)
        return VR8_ERR_STATE;
    m_areaCode = areaCode;
    m_phase = Phase::Measuring;
    m_measured = 0;
    // The chain in AfterDelivered is driven by patch events. Without a point there would be none,
    // so the sheet is finished here.
    if (m_points.empty()) {
        m_phase = Phase::SheetDone;
        EnqueueSheetEvent(VR8_SDK_SHEET_DONE, 0);
    } else {
        // The first patches count as measured before their event is delivered, so the handler can
        // read them as soon as it is called.
        m_measured = std::min(unsigned(m_points.size()), std::max(1u, m_sheet.PatchesPerEvent));
        EnqueueSheetEvent(VR8_SDK_PATCH_DATA, m_measured);
    }
    return VR8_OK;
}

int CVR8Instrument::GetData(tVR8_PatchPosition* position, float* data, unsigned* count,
                            const tVR8_PatchPosition& request)
{
    tVR8Block block{};
    tVR8ColourOptions options;
    std::array<float, VR8_USER_ILLUMINANT_VALUES> user{};
    bool hasUser = false;
    {
        QMutexLocker lock(&m_mutex);
        if (int r = CheckConnected())
            return r;
        // The data of the last measured sheet stays readable until the next sheet is fed.
        size_t index = m_points.size();
        // Row and column with all bits set make Area a running index into the sorted points.
        if (request.Row == 0xFFFFFFFFu && request.Column == 0xFFFFFFFFu) {
            index = request.Area;
        } else {
            // The loop does not stop at a match, so of several points with the same position the
            // last one is used.
            for (size_t i = 0; i < m_points.size(); ++i)
                if (unsigned(m_points[i].Area) == request.Area && unsigned(m_points[i].Row) == request.Row
                    && unsigned(m_points[i].Column) == request.Column)
                    index = i;
        }
        // Covers a position that was not found, where index is still the size, and a patch whose
        // turn has not come yet.
        if (index >= m_points.size() || index >= m_measured)
            return VR8_ERR_NO_DATA;
        // Block, options and illuminant are copied under the lock, so the calculation afterwards
        // runs without it and sees one consistent set.
        block = m_pointBlocks[index];
        options = m_options;
        hasUser = m_hasUserIlluminant;
        user = m_userIlluminant;
        // Filled before the calculation, and so also when that fails.
        if (position) {
            position->Area = unsigned(m_points[index].Area);
            position->Row = unsigned(m_points[index].Row);
            position->Column = unsigned(m_points[index].Column);
        }
    }
    return CVR8ColourEngine::Calculate(options, hasUser ? user.data() : nullptr, block.data(), VR8_BLOCK_VALUES,
                                       data, count);
}

int CVR8Instrument::StopMeasurement(bool nextFeed)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // Read before AbortSheet clears the phase; the stop event is raised only if a sheet was
    // inside.
    const bool hadSheet = InSheet();
    AbortSheet();
    m_paperJam = false;
    // With nextFeed the remaining sheets stay in the feeder and the run keeps its numbering.
    if (!nextFeed)
        EndRun();
    if (hadSheet) {
        // The next sheet has to wait until the program has received the stop event.
        m_holdFeed = Enqueue(VR8_SDK_MEASUREMENT_STOPPED, 0, 0, 0, 0);
        m_waitingRaised = true; // event 10 tells that the instrument is idle
    }
    // Does nothing while the stop event is pending. Without a sheet inside or a listener it can
    // feed at once.
    MaybeFeedNext();
    return VR8_OK;
}

int CVR8Instrument::ExitMeasurement()
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    m_paperJam = false;
    // The normal end of a sheet. The token is not raised, so events still queued for it are
    // delivered, and the run number goes on while sheets are left.
    if (m_phase == Phase::SheetDone) {
        m_phase = Phase::Idle; // the sheet's data stays readable
        if (m_feeder.empty())
            m_runSheet = 0;
    } else if (InSheet()) {
        // Leaving a sheet before it is done ends the whole run, as StopMeasurement does without
        // nextFeed.
        AbortSheet();
        EndRun();
        m_holdFeed = Enqueue(VR8_SDK_MEASUREMENT_STOPPED, 0, 0, 0, 0);
        m_waitingRaised = true; // event 10 tells that the instrument is idle
    }
    MaybeFeedNext();
    return VR8_OK;
}

// ---- Manual clipping --------------------------------------------------------------------------------

int CVR8Instrument::ClippingChart(const tVR8_ClipRects& rects)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    // The capture outlives its sheet until the next one is fed, so this test asks for the image
    // and not for a phase.
    if (m_image.isEmpty())
        return VR8_ERR_STATE;
    // The earlier clipping is forgotten first. If this call fails, GetPatchRecogResult and
    // GetChartImage refuse instead of answering with old areas.
    m_clipped = false;
    m_clipLayout = tVR8_ChartCoordinate{};
    m_clipPoints.clear();
    const int width = int(m_imageWidth), height = int(m_imageHeight);
    std::vector<CVR8Clipping::Box> boxes;
    if (int r = CVR8Clipping::Boxes(rects, width, height, boxes))
        return r;
    // Each quadrilateral as the camera sees it: the page's ink, the layout given through the hooks, or
    // else the grey capture itself.
    tVR8_ChartCoordinate found{};
    // A size worked out from the pixels, replaced below when the layout or the page knows its own.
    found.Width = VR8Camera::Units(width);
    found.Height = VR8Camera::Units(height);
    if (m_sheet.HasLayout) {
        if (m_sheet.Layout.Width > 0 && m_sheet.Layout.Height > 0) {
            found.Width = m_sheet.Layout.Width;
            found.Height = m_sheet.Layout.Height;
        }
        CVR8Clipping::FindAreas(m_sheet.Layout, boxes, found);
    } else if (m_sheet.Page && m_sheet.Page->Ink().size() == size_t(width) * size_t(height)) {
        found.Width = m_sheet.Page->WidthUnits();
        found.Height = m_sheet.Page->HeightUnits();
        // The page's mask is used only when its size equals that of the capture, because the boxes
        // are counted in pixels of the capture.
        CVR8Clipping::FindGrids(m_sheet.Page->Ink().data(), width, height, boxes, found);
    } else if (size_t(m_image.size()) >= size_t(width) * size_t(height)) {
        const std::vector<uint8_t> ink = CVR8Clipping::InkOfGrey(
            reinterpret_cast<const unsigned char*>(m_image.constData()), width, height);
        CVR8Clipping::FindGrids(ink.data(), width, height, boxes, found);
    }
    // m_clipped is still false here, so the oversized layout cannot be fetched.
    if (found.PatchCount < 0 || unsigned(found.PatchCount) > kMaxPatches) {
        m_premeasurementError = VR8_PREMEAS_TOO_MANY_PATCHES;
        return VR8_RESULT_PREMEASUREMENT_ERROR;
    }
    m_clipLayout = found;
    m_clipPoints = LayoutPoints(found);
    m_clipped = true;
    return VR8_OK;
}

int CVR8Instrument::GetPatchRecogResult(unsigned* codeFound, tVR8_BarcodeData* payload,
                                        tVR8_ChartCoordinate* coordinate)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    if (!m_clipped)
        return VR8_ERR_STATE;
    // A code that was not read is told by the return value and an empty payload; the areas found
    // are handed out in both cases.
    const bool read = m_sheet.BarcodeResult == VR8_BARCODE_READ;
    if (codeFound)
        *codeFound = read ? 1 : 0;
    if (payload)
        *payload = read ? m_sheet.Payload : tVR8_BarcodeData{};
    if (coordinate)
        *coordinate = m_clipLayout; // no clip data and no image: the image comes with VR8_GetChartImage
    return read ? VR8_OK : VR8_RESULT_NO_BARCODE;
}

int CVR8Instrument::GetChartImage(tVR8_Image& image, tVR8_PatchMeasurePoint* points, unsigned* count)
{
    QMutexLocker lock(&m_mutex);
    if (int r = CheckConnected())
        return r;
    if (!m_clipped)
        return VR8_ERR_STATE;
    if (!image.pData)
        return VR8_ERR_ARGUMENT;
    // The caller's width and height describe its buffer; with either of them 0 the buffer has to
    // hold the largest image. The products are 64 bits wide so that large values do not wrap.
    const uint64_t capacity = (image.Width && image.Height)
                                  ? uint64_t(image.Width) * image.Height
                                  : uint64_t(VR8_IMAGE_MAX_WIDTH) * VR8_IMAGE_MAX_HEIGHT;
    const uint64_t bytes = uint64_t(m_imageWidth) * m_imageHeight;
    if (bytes > capacity)
        return VR8_ERR_BUFFER_TOO_SMALL;
    std::memcpy(image.pData, m_image.constData(), size_t(bytes));
    image.Width = m_imageWidth;
    image.Height = m_imageHeight;
    image.BitPerPixel = 8;
    // The image is already in the caller's buffer at this point, so this result reports missing
    // points and not a failed call.
    if (!points || !count || *count == 0)
        return VR8_RESULT_NO_POINTS;
    const unsigned n = unsigned(m_clipPoints.size());
    const unsigned written = std::min(*count, n);
    std::copy(m_clipPoints.begin(), m_clipPoints.begin() + written, points);
    *count = written;
    return written < n ? VR8_ERR_BUFFER_TOO_SMALL : VR8_OK;
}

// ---- Colour calculation -----------------------------------------------------------------------------

int CVR8Instrument::SetOption(unsigned option, unsigned value)
{
    QMutexLocker lock(&m_mutex);
    if (!CVR8ColourEngine::IsValidOption(option, value))
        return VR8_ERR_OPTION;
    switch (option) {
    case VR8_OPTION_CONDITION: m_options.Condition = value; break;
    case VR8_OPTION_ILLUMINANT: m_options.Illuminant = value; break;
    case VR8_OPTION_OBSERVER: m_options.Observer = value; break;
    // IsValidOption has refused unknown options, so the one left here is the output kind.
    default: m_options.Output = value; break;
    }
    return VR8_OK;
}

int CVR8Instrument::CalculateData(float* out, unsigned* outCount, const float* in, unsigned inCount)
{
    tVR8ColourOptions options;
    std::array<float, VR8_USER_ILLUMINANT_VALUES> user{};
    bool hasUser = false;
    {
        // Takes a copy of the settings and lets go of the lock, so a change by another thread does
        // not reach a calculation that is already running.
        QMutexLocker lock(&m_mutex);
        options = m_options;
        hasUser = m_hasUserIlluminant;
        user = m_userIlluminant;
    }
    return CVR8ColourEngine::Calculate(options, hasUser ? user.data() : nullptr, in, inCount, out, outCount);
}

int CVR8Instrument::RegisterUserIlluminant(const float* spd)
{
    // The instrument takes the lights that liblxcolor can calculate colours under, and no other.
    if (CheckUserIlluminant(spd, VR8_USER_ILLUMINANT_VALUES, nullptr, nullptr) != CALCOLOR_SUCCESS)
        return VR8_ERR_ARGUMENT;
    // The lock is taken after the check, so a refused spectrum leaves the registered one in place.
    QMutexLocker lock(&m_mutex);
    std::copy(spd, spd + VR8_USER_ILLUMINANT_VALUES, m_userIlluminant.begin());
    m_hasUserIlluminant = true;
    return VR8_OK;
}

int CVR8Instrument::TileMeasurement(float* out, int count)
{
    {
        // The lock covers the state tests only. The measurement can block, and holding the lock
        // meanwhile would stop event delivery and the other calls.
        QMutexLocker lock(&m_mutex);
        if (int r = CheckConnected())
            return r;
        if (m_coverOpen)
            return VR8_ERR_COVER_OPEN;
        if (InSheet())
            return VR8_ERR_STATE;
    }
    return CVR8TileStrips::Instance().Measure(out, count); // may block for the measuring time
}

// ---- Hooks ------------------------------------------------------------------------------------------

void CVR8Instrument::Reset()
{
    // The tray is stopped without the lock, as in Disconnect, and before the state is cleared, so
    // that it does not lay a page into the fresh feeder.
    CVR8Tray* tray = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        std::swap(tray, m_tray);
    }
    CVR8Tray::Stop(tray);
    QMutexLocker lock(&m_mutex);
    m_callLog.clear();
    m_callCounts.clear();
    m_failures.clear();
    m_devices.clear();
    tVR8_DeviceData d{};
    d.ConnectionType = VR8_CONNECTION_USB;
    std::strncpy(d.Port, "vr8sim0", sizeof d.Port);
    std::memcpy(d.SerialNumber, "V8000001", 8);
    m_devices.push_back(MakeDevice(d));
    m_connected = m_linkLost = false;
    m_device = -1;
    m_clientName.clear();
    m_calibrationDue = m_continueAfterError = m_coverOpen = m_paperJam = m_fatal = false;
    m_statusOverrides.clear();
    CVR8TileStrips::Instance().Reset();
    m_lastEvent = m_lastError = 0;
    m_jobs.clear();
    m_nextJobId = 1;
    m_feeder.clear();
    // Raises the token if a sheet was inside instead of setting it back, so a delivery in progress
    // does not take its event for one of the current sheet.
    AbortSheet();
    m_sheet = VR8Sim_Sheet{};
    m_runSheet = m_recognitions = m_reliability = m_premeasurementError = 0;
    m_lastMode = -1;
    m_areaCode = 0;
    m_clipped = false;
    m_clipLayout = tVR8_ChartCoordinate{};
    m_clipPoints.clear();
    m_points.clear();
    m_pointBlocks.clear();
    m_measured = 0;
    m_image.clear();
    m_imageWidth = m_imageHeight = 0;
    m_options = tVR8ColourOptions{};
    m_hasUserIlluminant = false;
    m_userIlluminant.fill(0.0f);
    // Handler and pump go too, so the program has to register again before sheets are fed.
    m_handler = nullptr;
    m_queue.clear();
    m_holdFeed = false;
    m_waitingRaised = false;
    if (m_pump)
        m_pump->deleteLater();
    m_pump = nullptr;
}

void CVR8Instrument::SetDevices(const tVR8_DeviceData* devices, unsigned count)
{
    QMutexLocker lock(&m_mutex);
    tVR8_DeviceData connected{};
    // A lost link is not brought back by a new list; the program has to disconnect first.
    const bool wasConnected = m_connected && !m_linkLost && m_device >= 0;
    if (wasConnected)
        connected = m_devices[size_t(m_device)].Data;
    std::vector<Device> list;
    // MakeDevice gives the entries their initial network setting, so one stored by
    // SetNetworkSetting does not carry over.
    for (unsigned i = 0; i < count; ++i)
        list.push_back(MakeDevice(devices[i]));
    m_devices = std::move(list);
    if (!wasConnected)
        return;
    // Type, port and serial number have to be the same byte for byte. The device may have moved in
    // the list, so the index is set again.
    for (size_t i = 0; i < m_devices.size(); ++i)
        if (std::memcmp(&m_devices[i].Data, &connected, sizeof connected) == 0) {
            m_device = int(i);
            return;
        }
    // The connected instrument is no longer there: the connection is lost until the program disconnects.
    m_device = -1;
    // Set before the error is raised, so nothing is fed on the dead link.
    m_linkLost = true;
    RaiseErrorLocked(VR8_SDK_CONNECTION_TIMEOUT, 0, 0, 0);
}

void CVR8Instrument::Unplug()
{
    QMutexLocker lock(&m_mutex);
    if (!m_connected || m_linkLost)
        return;
    if (m_device >= 0 && size_t(m_device) < m_devices.size())
        m_devices.erase(m_devices.begin() + m_device);
    // The erased entry would leave the index pointing at another device or past the end.
    m_device = -1;
    m_linkLost = true;
    RaiseErrorLocked(VR8_SDK_CONNECTION_TIMEOUT, 0, 0, 0);
}

void CVR8Instrument::SetCalibrationDue(bool due)
{
    QMutexLocker lock(&m_mutex);
    m_calibrationDue = due;
}

void CVR8Instrument::SetContinueAfterError(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_continueAfterError = on;
}

int CVR8Instrument::SetStatusWord(unsigned offset, uint32_t value)
{
    // Only aligned words up to offset 28 are taken, because GetStatus copies 4 bytes to this
    // place. The calibration word belongs to the program and is refused.
    if (offset > 28 || offset % 4 != 0 || offset == offsetof(tVR8_Status, PeriodicCalibration))
        return -1;
    QMutexLocker lock(&m_mutex);
    m_statusOverrides[offset] = value;
    return 0;
}

void CVR8Instrument::ClearStatusWords()
{
    QMutexLocker lock(&m_mutex);
    m_statusOverrides.clear();
}

void CVR8Instrument::SetCoverOpen(bool open)
{
    QMutexLocker lock(&m_mutex);
    // Setting the same state twice raises no second event.
    if (open == m_coverOpen)
        return;
    m_coverOpen = open;
    if (!open)
        m_waitingRaised = false; // ready again: waiting for a sheet
    // The event is raised only when a sheet is interrupted. Otherwise an open cover shows in the
    // status alone, and CanFeedLocked refuses feeding until it is closed.
    if (open && m_connected && !m_linkLost && InSheet())
        RaiseErrorLocked(VR8_SDK_COVER_OPEN, 0, 0, 0);
    else
        MaybeFeedNext();
}

int CVR8Instrument::SetTileStrip(const float* blocks, unsigned count)
{
    return CVR8TileStrips::Instance().Lay(blocks, count);
}

int CVR8Instrument::GetJob(unsigned jobId, char* name, unsigned* sheets)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_jobs.find(jobId);
    if (it == m_jobs.end())
        return -1;
    // The whole field is copied and no terminator is added, so the buffer needs the full size of
    // the name field.
    if (name)
        std::memcpy(name, it->second.Name, sizeof it->second.Name);
    if (sheets)
        *sheets = it->second.Sheets;
    return 0;
}

unsigned CVR8Instrument::JobCount()
{
    QMutexLocker lock(&m_mutex);
    return unsigned(m_jobs.size());
}

void CVR8Instrument::SetNextJobId(unsigned jobId)
{
    QMutexLocker lock(&m_mutex);
    // Any value will do: RegisterJob skips 0 and ids that are in use.
    m_nextJobId = jobId;
}

int CVR8Instrument::GetClientName(char* buffer, unsigned size)
{
    QMutexLocker lock(&m_mutex);
    if (!m_connected || !buffer || size == 0)
        return -1;
    // Leaves room for the terminator: a buffer of 4 bytes gets the first three characters and a
    // zero.
    const unsigned n = std::min<unsigned>(size - 1, unsigned(m_clientName.size()));
    std::memcpy(buffer, m_clientName.constData(), n);
    buffer[n] = 0;
    return 0;
}

unsigned CVR8Instrument::LastAreaCode()
{
    QMutexLocker lock(&m_mutex);
    // The code as StartMeasurement accepted it, with the position correction flag still included.
    return m_areaCode;
}

int CVR8Instrument::LastRecognitionMode()
{
    QMutexLocker lock(&m_mutex);
    // Kept from sheet to sheet; Reset puts it back to -1, meaning no recognition yet.
    return m_lastMode;
}
