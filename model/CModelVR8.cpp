// CModel: the VR-8: finding, connecting and its status, and the print jobs it measures.

#include "CModel.h"

#include <QMetaMethod>

#include <cstring>
#include <vector>

#include "CApplicationData.h"
#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"

#include <VR8SDK.h>

// ---------------------------------------------------------------------------
// VR-8 connection and status

namespace {

// A field filled to its last byte may have no terminator, so the search for one stops at size and
// the whole field is taken when none is found. In a field of 16 bytes, "AB" followed by zeros
// gives 2 characters, and 16 characters without a zero give 16.
QString DeviceText(const char* field, std::size_t size)
{
    const char* end = static_cast<const char*>(std::memchr(field, 0, size));
    return QString::fromLocal8Bit(field, int(end ? end - field : std::ptrdiff_t(size)));
}

// Gives the numbers that tConnectSetting's ConnectKind uses: 0 for USB and 1 for any other
// connection type, which is then treated as the network.
int ConnectKindOf(const tVR8_DeviceData& device)
{
    return device.ConnectionType == VR8_CONNECTION_USB ? 0 : 1;
}

} // namespace

CVR8SDKController* CModel::GetVR8Controller() const
{
    return m_vr8;
}

CVRSDKController* CModel::GetHandyController() const
{
    return m_handy;
}

// The result is returned unchanged whether or not it is reported; report only decides if a failure
// also goes to the user as message 56.
FuncRetCode CModel::GetDeviceList(QList<tVR8_DeviceData>& list, bool report)
{
    const FuncRetCode result = m_vr8->GetDeviceList(list);
    if (report) {
        CheckError(result, 56);
    }
    return result;
}

// Looks for the instrument with the stored serial number in two passes. The first wants the same
// connection kind too and hands back the stored setting as it is. The second accepts the serial
// number alone and takes over the kind and address found, so an instrument moved from USB to the
// network is still recognised. When the answer is false, out is untouched.
bool CModel::FindDevice(tConnectSetting& out)
{
    QList<tVR8_DeviceData> list;
    // The result needs no test here: the controller clears the list first and fills it only after
    // success, so a failure arrives as an empty list.
    m_vr8->GetDeviceList(list);
    if (list.isEmpty()) {
        return false;
    }
    tConnectSetting copy = GetConnectSetting();
    // Without a stored serial number there is nothing to identify an instrument by, and a listed
    // device whose serial field is empty would otherwise count as a match.
    if (copy.SerialNumber.isEmpty()) {
        return false;
    }
    for (const tVR8_DeviceData& device : list) {
        if (DeviceText(device.SerialNumber, sizeof device.SerialNumber) == copy.SerialNumber
            && ConnectKindOf(device) == copy.ConnectKind) {
            out = copy;
            return true;
        }
    }
    for (const tVR8_DeviceData& device : list) {
        if (DeviceText(device.SerialNumber, sizeof device.SerialNumber) != copy.SerialNumber) {
            continue;
        }
        copy.ConnectKind = ConnectKindOf(device);
        const QString text = DeviceText(device.Port, sizeof device.Port);
        if (copy.ConnectKind == 1) {
            // Address kind 1 makes the controller's Connect read IPAddress, the field filled next;
            // with kind 0 it would connect to the old NetworkName.
            copy.AddressKind = 1;
            copy.IPAddress = text;
        } else {
            copy.UsbDevice = text;
        }
        out = copy;
        return true;
    }
    return false;
}

// Succeeds only when exactly one instrument is listed; none, several or a failed query all give
// ErrorOneDevice and leave out untouched. Only the kind and the address are written, so the serial
// number in out remains whatever the caller put there.
FuncRetCode CModel::GetOneDeviceSetting(tConnectSetting& out)
{
    QList<tVR8_DeviceData> list;
    if (FuncFailed(m_vr8->GetDeviceList(list)) || list.size() != 1) {
        return ErrorOneDevice;
    }
    const tVR8_DeviceData& device = list.first();
    out.ConnectKind = ConnectKindOf(device);
    const QString text = DeviceText(device.Port, sizeof device.Port);
    if (out.ConnectKind == 0) {
        out.UsbDevice = text;
    } else {
        // Both address fields get the text, so the setting works whichever AddressKind out already
        // carries.
        out.IPAddress = text;
        out.NetworkName = text;
    }
    return 0;
}

// When asked for, valid tells whether the one address that the kinds select is present; its form
// is not examined. For example, ConnectKind 1 with AddressKind 0 and an empty NetworkName gives
// false even if IPAddress is filled. Combinations of kinds not listed here count as valid.
const tConnectSetting& CModel::GetConnectSetting(bool* valid) const
{
    const tConnectSetting& s = m_settings->GetConnectSetting();
    if (valid) {
        *valid = true;
        if (s.ConnectKind == 0) {
            *valid = !s.UsbDevice.isEmpty();
        } else if (s.ConnectKind == 1 && s.AddressKind == 1) {
            *valid = !s.IPAddress.isEmpty();
        } else if (s.ConnectKind == 1 && s.AddressKind == 0) {
            *valid = !s.NetworkName.isEmpty();
        }
    }
    return s;
}

FuncRetCode CModel::SetConnectSetting(const tConnectSetting& setting)
{
    const FuncRetCode result = m_settings->SetConnectSetting(setting);
    CheckError(result, 2);
    return result;
}

// With search, the instrument is first looked for by serial number and the stored address is the
// fallback; without it, the stored address is used directly. Either way the serial number that
// answers is compared with the stored one, because an address may meanwhile belong to another
// instrument. acceptOther matters only without search, where it lets the new instrument replace
// the stored one.
FuncRetCode CModel::ConnectVR8(bool search, bool acceptOther)
{
    // Has to be read before Connect, which answers 0 at once on an existing connection. Later it
    // keeps such a call from comparing serial numbers or announcing the calibration a second time.
    const bool wasConnected = m_vr8->GetConnectStatus() != 0;
    FuncRetCode result = 0;
    bool otherInstrument = false;
    QString connectedSerial;
    if (search) {
        tConnectSetting found;
        bool connected = false;
        if (FindDevice(found)) {
            result = m_vr8->Connect(&found);
            if (FuncSucceeded(result)) {
                connected = true;
                // The setting is stored with the address just found, so the next attempt starts
                // from there.
                SetConnectSetting(found);
            }
        }
        if (!connected || !m_vr8->GetConnectStatus()) {
            const tConnectSetting stored = GetConnectSetting();
            result = m_vr8->Connect(&stored);
            if (FuncSucceeded(result)) {
                connectedSerial = m_vr8->GetSerial();
                // In this branch a different serial number always ends the connection. With an
                // empty stored number otherInstrument stays false, so the failure is shown as an
                // ordinary error and not as a question to the user.
                if (connectedSerial != stored.SerialNumber) {
                    m_vr8->Disconnect();
                    result = ErrorOtherInstrument;
                    otherInstrument = !stored.SerialNumber.isEmpty();
                }
            }
        }
    } else {
        // This is a copy because the serial number of the instrument that answers is written into
        // it before it is stored.
        tConnectSetting copy = GetConnectSetting();
        result = m_vr8->Connect(&copy);
        if (FuncSucceeded(result)) {
            connectedSerial = m_vr8->GetSerial();
            if (!wasConnected && !acceptOther && !copy.SerialNumber.isEmpty()
                && connectedSerial != copy.SerialNumber) {
                // Another instrument answers at the stored address: it is
                // taken only after the user has agreed.
                m_vr8->Disconnect();
                result = ErrorOtherInstrument;
                otherInstrument = true;
            } else {
                // Reached when the serial numbers agree, none was stored, the connection existed
                // already or the user accepted the other instrument. Its number becomes the one
                // that later connections are compared with.
                copy.SerialNumber = connectedSerial;
                SetConnectSetting(copy);
            }
        }
    }

    // With no receiver the signal would go unheard, so the failure then takes the usual way
    // through CheckError.
    if (otherInstrument && isSignalConnected(QMetaMethod::fromSignal(&CModel::DifferentVR8Answered))) {
        // The window asks the user instead of showing a failure.
        emit DifferentVR8Answered(GetConnectSetting().SerialNumber, connectedSerial);
    } else {
        CheckError(result, 4);
    }
    if (FuncFailed(result)) {
        UpdateVR8Status(VR8_STATUS_DISCONNECTED);
    }
    if (wasConnected) {
        return result;
    }
    if (FuncSucceeded(result)) {
        tVR8_Status status;
        std::memset(&status, 0, sizeof status);
        result = m_vr8->GetStatus(&status);
        // The controller fills PeriodicCalibration from the answer that Connect got, so the notice
        // belongs to the connection just made.
        if (FuncSucceeded(result) && status.PeriodicCalibration != 0) {
            emit DetectPeriodCalibration();
        }
    }
    return result;
}

FuncRetCode CModel::DisconnectVR8()
{
    return m_vr8->Disconnect();
}

bool CModel::GetVR8ConnectStatus() const
{
    return m_vr8->GetConnectStatus() != 0;
}

FuncRetCode CModel::GetSystemInfo(tVR8_SystemInfo* info)
{
    return m_vr8->GetSystemInfo(info);
}

FuncRetCode CModel::GetVR8Status(tVR8_Status* status)
{
    return m_vr8->GetStatus(status);
}

FuncRetCode CModel::GetNetworkSetting(tNetworkSetting& setting)
{
    const FuncRetCode result = m_vr8->GetNetworkSetting(setting);
    CheckError(result, 19);
    return result;
}

FuncRetCode CModel::SetNetworkSetting(const tNetworkSetting& setting)
{
    // Every address part the instrument takes must be a number from 0 to
    // 255: a larger one is refused before anything is sent, never cut.
    for (const QString* address : { &setting.IPAddress, &setting.SubnetMask, &setting.DefaultGateway }) {
        const QStringList parts = address->split(QLatin1Char('.'));
        for (int i = 0; i < 4 && i < parts.size(); ++i) {
            bool ok = false;
            const int value = parts.at(i).toInt(&ok, 10);
            if (!ok || value < 0 || value > 255) {
                CheckError(CVR8SDKController::ErrorNetworkAddress, 19);
                return CVR8SDKController::ErrorNetworkAddress;
            }
        }
    }
    const FuncRetCode result = m_vr8->SetNetworkSetting(setting);
    CheckError(result, 19);
    return result;
}

bool CModel::IsCompletePremesurement() const
{
    return m_vr8Status.load() == VR8_STATUS_PRESCANNED;
}

bool CModel::IsInsertPaper() const
{
    return m_vr8Status.load() == VR8_STATUS_FEEDING;
}

QString CModel::GetUpdateVR8StatusMessage(VR8_STATUS status)
{
    switch (status) {
    case VR8_STATUS_DISCONNECTED:
    case VR8_STATUS_LOST:
        return QStringLiteral("");
    case VR8_STATUS_WAIT_SHEET:
    case VR8_STATUS_WAIT_SHEET_8:
    case VR8_STATUS_WAIT_NEXT_SHEET:
        return tr("Waiting. please insert chart.");
    case VR8_STATUS_FEEDING:
        return tr("Feeding paper...");
    case VR8_STATUS_FATAL:
        return tr("A fatal error has occurred.");
    case VR8_STATUS_PRESCANNING:
        return tr("Pre-scanning...");
    case VR8_STATUS_PRESCANNED:
        return tr("Pre-scanning completed.");
    case VR8_STATUS_MEASURING:
        return tr("Now measuring...");
    case VR8_STATUS_COVER_OPEN:
        return tr("Cover is opened.");
    case VR8_STATUS_PAPER_JAM:
        return tr("Paper is jammed.");
    case VR8_STATUS_OTHER_PC:
        return tr("Another PC is connecting.");
    }
    // A status without a case of its own ends here with a null string, so a new status shows no
    // text until it is given one.
    return QString();
}

// ---------------------------------------------------------------------------
// Print jobs

CDocumentData* CModel::GetDocumentData() const
{
    return m_documents;
}

FuncRetCode CModel::RegisterJobOf(unsigned* jobID)
{
    return m_vr8->RegisterJob(jobID, m_buffer->GetChart());
}

// A job ID of 0 means that no job is registered. The ID is cleared through the reference even if
// the instrument refuses the deletion, so a record asks for the deletion of its job once and not
// again.
FuncRetCode CModel::CancelJobOf(unsigned& jobID)
{
    if (jobID == 0) {
        return 0;
    }
    const FuncRetCode result = m_vr8->DeleteJob(jobID);
    jobID = 0;
    return result;
}

// The chart sent to the instrument comes from m_buffer, while the record that keeps the job ID is
// found by m_selectFileID. Both must stand for the same chart when this is called, or the ID ends
// up with the wrong record.
FuncRetCode CModel::RegisterJob()
{
    unsigned jobID = 0;
    const FuncRetCode result = RegisterJobOf(&jobID);
    if (FuncSucceeded(result)) {
        if (tChartDesigData* record = m_documents->FindDesignationChart(m_selectFileID)) {
            record->JobID = jobID;
        }
    }
    CheckError(result, 7);
    return result;
}

FuncRetCode CModel::RegisterDensityJob()
{
    unsigned jobID = 0;
    const FuncRetCode result = RegisterJobOf(&jobID);
    if (FuncSucceeded(result)) {
        if (tDensityBalanceData* record = m_documents->FindDensityChart(m_selectFileID)) {
            record->JobID = jobID;
        }
    }
    CheckError(result, 7);
    return result;
}

FuncRetCode CModel::CancelJob()
{
    tChartDesigData* record = m_documents->FindDesignationChart(m_selectFileID);
    return record ? CancelJobOf(record->JobID) : 0;
}

FuncRetCode CModel::CancelDensityJob()
{
    tDensityBalanceData* record = m_documents->FindDensityChart(m_selectFileID);
    return record ? CancelJobOf(record->JobID) : 0;
}

// Method 1 measures against the selected chart; every other value counts as recognition without a
// chart.
FuncRetCode CModel::StartRecognition(int method)
{
    return m_vr8->StartRecognition(CVR8SDKController::MEASURE_METHOD(method == 1 ? 1 : 0));
}

FuncRetCode CModel::RecognitionModifySequence(int method)
{
    const bool designation = method == 1;
    // The ID 0 means that no chart is noted, so it is ruled out before the comparison; otherwise a
    // selection of 0 would match it. For the noted chart the controller is told to repeat the
    // recognition without the chart's colours.
    const bool uncoloured = designation && m_chartColouredByMeasurement.load() != 0
        && m_selectChartID == m_chartColouredByMeasurement.load();
    return m_vr8->RecognitionModifySequence(CVR8SDKController::MEASURE_METHOD(designation ? 1 : 0), !uncoloured);
}

void CModel::SetChartColouredByMeasurement(int chartFileID)
{
    m_chartColouredByMeasurement = chartFileID;
}

// Answers 0 when no chart was noted, the chart's ID when it was deleted and -1 when the deletion
// failed. The exchange reads and clears the note in one step, so two calls close together cannot
// both try to delete the same chart.
int CModel::DiscardChartColouredByMeasurement()
{
    const int chartID = m_chartColouredByMeasurement.exchange(0);
    if (chartID == 0)
        return 0;
    return FuncSucceeded(DeleteDesignationChart(chartID)) ? chartID : -1;
}

FuncRetCode CModel::DesignationChartColorSequence()
{
    return m_vr8->DesignationChartColorSequence();
}

FuncRetCode CModel::StartMeasurement2VR8(unsigned int measuringArea, bool noCompensation)
{
    return m_vr8->StartMeasurement2(measuringArea, noCompensation);
}

int CModel::GetPreMeasurementError() const
{
    return int(m_vr8->GetPreMeasurementError());
}

FuncRetCode CModel::CancelAllJob()
{
    FuncRetCode result = 0;
    // The records are walked by reference so that CancelJobOf can set the JobID in the record
    // itself to 0.
    for (tChartDesigData& record : m_documents->GetDesignationChart()) {
        if (record.JobID != 0) {
            result = CancelJobOf(record.JobID);
        }
    }
    return result;
}

FuncRetCode CModel::CancelAllDensityJob()
{
    FuncRetCode result = 0;
    for (tDensityBalanceData& record : m_documents->GetDensityChart()) {
        if (record.JobID != 0) {
            result = CancelJobOf(record.JobID);
        }
    }
    return result;
}

// The three SDK steps build on each other: clipping comes first, then the layout with its patch
// count, and that count sizes the buffer for the points read with the image. On success the points
// are appended to the list, so a caller who wants only these passes an empty one.
FuncRetCode CModel::GetClippingChartResult(const tVR8_ClipRects* rects, tVR8_ChartCoordinate& layout,
                                           QList<tVR8_PatchMeasurePoint>& points)
{
    FuncRetCode result = m_vr8->ClippingChart(rects);
    if (FuncSucceeded(result)) {
        unsigned found = 0;
        tVR8_BarcodeData payload;
        std::memset(&payload, 0, sizeof payload);
        result = m_vr8->GetPatchRecogResult(&found, &payload, &layout);
    }
    // A clipping without patches ends here, before the large image buffer is allocated.
    if (FuncSucceeded(result) && layout.PatchCount <= 0) {
        result = ErrorNoPatches;
    }
    if (FuncSucceeded(result)) {
        // The controller has bounded the patch count by the coordinate's
        // areas (at most 50 of at most 250 x 60 cells), so the point buffer
        // stays small; the SDK writes no more points than it has room for.
        constexpr int IMAGE_WIDTH = 3638;
        constexpr int IMAGE_HEIGHT = 19000;
        // At one byte per pixel this is 3638 x 19000 = 69,122,000 bytes, held only during this
        // call. The pixels are dropped afterwards; only the points go back to the caller.
        std::vector<unsigned char> pixels(std::size_t(IMAGE_WIDTH) * IMAGE_HEIGHT, 0);
        std::vector<tVR8_PatchMeasurePoint> found(std::size_t(layout.PatchCount));
        std::memset(found.data(), 0, found.size() * sizeof(tVR8_PatchMeasurePoint));
        tVR8_Image image;
        std::memset(&image, 0, sizeof image);
        // The controller takes width times height as the room in the buffer, so both have to
        // describe the allocation above.
        image.Width = IMAGE_WIDTH;
        image.Height = IMAGE_HEIGHT;
        image.BitPerPixel = 8;
        image.pData = pixels.data();
        // Goes in as the capacity of the point buffer and comes back as the number of points
        // delivered.
        unsigned written = unsigned(found.size());
        result = m_vr8->GetChartImage(&image, found.data(), &written);
        if (FuncSucceeded(result)) {
            for (unsigned i = 0; i < written && i < found.size(); ++i) {
                points.append(found[i]);
            }
        }
    }
    if (FuncFailed(result)) {
        std::memset(&layout, 0, sizeof layout); // nothing of a failed answer is used
    }
    CheckError(result, 29, true);
    return result;
}
