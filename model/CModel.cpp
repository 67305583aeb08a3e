#include "CModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>
#include <QRegularExpression>
#include <QDir>

#include <algorithm>
#include <cstring>
#include <vector>
#include <utility>

#include "CApplicationData.h"
#include "CDataBuffer.h"
#include "CIODataFile.h"
#include "CDiagnoseData.h"
#include "CDocumentData.h"
#include "CIlluminantData.h"
#include "CLanguage.h"
#include "CVR8RunControl.h"
#include "CVR8SDKController.h"
#include "CVRSDKController.h"
#include "MessageTables.h"
#include "TextChecks.h"
#include "Units.h"
#include "Paths.h"
#include "RecordHelpers.h"

#include <VR8SDK.h>

namespace {

// How often a waiting caller looks at the acknowledgement: a thread other
// than the windows' sleeps between looks, the windows' own thread keeps its
// events flowing.
constexpr unsigned long ACKNOWLEDGE_POLL_MS = 500;
constexpr int ACKNOWLEDGE_POLL_GUI_MS = 20;

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

CModel::CModel(CLanguage* language, QStringList* arguments, QObject* parent)
    : QObject(parent)
    , m_language(language)
    , m_arguments(arguments)
{
    // Record-carrying signals may reach the windows queued when a store emits
    // off the windows' thread; their argument types are known by these names.
    qRegisterMetaType<ChartDesigData*>("ChartDesigData*");
    qRegisterMetaType<ChartDesigMeasureData*>("ChartDesigMeasureData*");
    qRegisterMetaType<ChartRecogData*>("ChartRecogData*");
    qRegisterMetaType<DensityBalanceData*>("DensityBalanceData*");
    qRegisterMetaType<QList<ChartDesigData>>("QList<ChartDesigData>");
    qRegisterMetaType<QList<ChartDesigMeasureData>>("QList<ChartDesigMeasureData>");
    qRegisterMetaType<QList<ChartRecogData>>("QList<ChartRecogData>");
    qRegisterMetaType<tSetting::DisplayDatalistColumn>("Setting::DisplayDatalistColumn");
    qRegisterMetaType<tSetting::DisplayDatalistColumn>("tSetting::DisplayDatalistColumn");
    qRegisterMetaType<ChartDefinitionDataSheets*>("ChartDefinitionDataSheets*");
    qRegisterMetaType<MeasurementData*>("MeasurementData*");

    qRegisterMetaType<tVR8_BarcodeData>("tVR8_BarcodeData");

    m_resources = new CResourceData(this);
    m_settings = new CApplicationData(this, IsPosGapEnable());
    m_documents = new CDocumentData(this);
    m_diagnosis = new CDiagnoseData(this);
    m_illuminants = new CIlluminantData(this);
    m_buffer = new CDataBuffer(this);
    m_files = new CIODataFile(this);
    m_vr8 = new CVR8SDKController(this);
    m_vr8Run = m_vr8;
    m_handyPatchPositions = new QList<tVRSDK_PatchPosition*>();
    m_handy = new CVRSDKController(this);

    // The windows see one source: the handheld's and the stores' events come
    // out of the model under the same names.
    connect(m_handy, &CVRSDKController::HandyMeasurementFinished, this, &CModel::HandyMeasurementFinished);
    connect(m_settings, &CApplicationData::CurrentUserEnvironmentChanged, this,
            &CModel::CurrentUserEnvironmentChanged);
    connect(m_settings, &CApplicationData::UpdateDatalistColumn, this, &CModel::UpdateDatalistColumn);
    connect(m_documents, &CDocumentData::CreateDesignationChartFinished, this,
            &CModel::CreateDesignationChartFinished);
    connect(m_documents, &CDocumentData::UpdateDesignationChartFinished, this,
            &CModel::UpdateDesignationChartFinished);
    connect(m_documents, &CDocumentData::FindDesignationChartFound, this, &CModel::FindDesignationChart);
    connect(m_documents, &CDocumentData::CreateDesignationMeasureFinished, this,
            &CModel::CreateDesignationMeasureFinished);
    connect(m_documents, &CDocumentData::UpdateDesignationMeasureFinished, this,
            &CModel::UpdateDesignationMeasureFinished);
    connect(m_documents, &CDocumentData::CreateRecognitionMeasureFinished, this,
            &CModel::CreateRecognitionMeasureFinished);
    connect(m_documents, &CDocumentData::UpdateRecognitionMeasureFinished, this,
            &CModel::UpdateRecognitionMeasureFinished);
    connect(m_documents, &CDocumentData::CreateDensityChartFinished, this,
            &CModel::CreateDensityChartFinished);
    connect(m_documents, &CDocumentData::UpdateDensityChartFinished, this,
            &CModel::UpdateDensityChartFinished);
    connect(m_documents, &CDocumentData::FindDensityChartFound, this, &CModel::FindDensityChartFound);
    connect(m_documents, &CDocumentData::CreateDensityMeasureFinished, this,
            &CModel::CreateDensityMeasureFinished);
    connect(m_documents, &CDocumentData::UpdateDensityMeasureFinished, this,
            &CModel::UpdateDensityMeasureFinished);
    connect(m_documents, &CDocumentData::ReadDesignationChartFinished, this,
            &CModel::ReadDesignationChartFinished);
    connect(m_documents, &CDocumentData::ReadRecognitionMeasureFinished, this,
            &CModel::ReadRecognitionMeasureFinished);
}

FuncRetCode CModel::Initialize()
{
    if (FuncFailed(m_resources->Initialize())) {
        return 1;
    }
    const bool firstRun = !QDir(GetHomeDirectory()).exists();
    if (FuncFailed(m_settings->Initialize())) {
        return 1;
    }
    if (FuncFailed(m_documents->Initialize(firstRun))) {
        return 1;
    }
    if (FuncFailed(m_diagnosis->Initialize()) || FuncFailed(m_illuminants->Initialize())) {
        return 1;
    }
    // The VR-8's colour options follow the main window's measuring conditions.
    const FuncRetCode colour = m_vr8->SetColorCondition(&GetMeasureConditionSetting(MainWindow),
                                                        MeasureConditionM1);
    if (FuncFailed(colour)) {
        CheckError(colour, 9);
        return 1;
    }
    m_dataLoaded = true;
    return 0;
}

FuncRetCode CModel::Finalize()
{
    if (FuncFailed(m_illuminants->Finalize()) || FuncFailed(m_diagnosis->Finalize())
        || FuncFailed(m_documents->Finalize()) || FuncFailed(m_settings->Finalize())) {
        return 2;
    }
    return 0;
}

void CModel::CurrentUserEnvironmentChanged()
{
    FuncRetCode result = m_documents->ReadChart();
    if (FuncSucceeded(result)) {
        result = m_documents->ReadDensity();
    }
    CheckError(result, 3);
}



CModel::~CModel()
{
    m_vr8Run = nullptr;
    delete m_handyPatchPositions;
    m_handyPatchPositions = nullptr;
    delete m_handy;
    m_handy = nullptr;
    delete m_vr8;
    m_vr8 = nullptr;
    delete m_files;
    m_files = nullptr;
    delete m_buffer;
    m_buffer = nullptr;
}

bool CModel::AppDataLoadSuccess() const
{
    return m_dataLoaded;
}

// ---------------------------------------------------------------------------
// Selection

FuncRetCode CModel::SetSelectFileID(DataType type, int fileID, int chartID)
{
    m_selectDataType = type;
    m_selectFileID = fileID;
    if (type == DataTypeRecognitionMeasure) {
        m_selectChartID = 0;
    } else {
        m_selectChartID = chartID > 0 ? chartID : fileID;
    }
    if (fileID > 0) {
        return m_buffer->SetSelectData(type, fileID, chartID);
    }
    return 0;
}

void CModel::ResetSelectFileID()
{
    if (m_selectFileID >= 1) {
        m_buffer->SetSelectData(m_selectDataType, m_selectFileID, m_selectChartID);
    }
}

FuncRetCode CModel::GetSelectFileID(int* fileID, DataType* type) const
{
    if (fileID) {
        *fileID = m_selectFileID;
    }
    if (type) {
        *type = m_selectDataType;
    }
    return 0;
}

bool CModel::IsEqualSelectDataFileID(unsigned fileID) const
{
    return m_selectFileID >= 0 && unsigned(m_selectFileID) == fileID;
}

int CModel::GetSelectChartID() const
{
    return m_selectChartID;
}

FuncRetCode CModel::SetSelectDataState(SELECT_DATASTATE state)
{
    m_selectDataState = state;
    return 0;
}

FuncRetCode CModel::GetSelectDataState(SELECT_DATASTATE* out) const
{
    if (out) {
        *out = m_selectDataState;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Instrument identity and program options

QString CModel::GetSerial(SDK_KIND kind) const
{
    switch (kind) {
    case SDK_KIND_VR8:
        return m_vr8 ? m_vr8->GetSerial() : QString();
    case SDK_KIND_HANDHELD:
        return m_handy->GetSerial();
    default:
        // The LX-610K reports no serial number until its controller is
        // attached.
        return QString();
    }
}

bool CModel::IsPosGapEnable() const
{
    return m_arguments && m_arguments->size() > 1
        && m_arguments->at(1) == QLatin1String("/PosGap");
}

// ---------------------------------------------------------------------------
// Language

bool CModel::SetLanguageCode(const QString& code)
{
    if (!m_language) {
        return true;
    }
    m_language->SetCode(code);
    if (!m_language->Write()) {
        CheckError(ErrorLanguageWrite, 2);
    }
    return true;
}

QString CModel::GetLanguageCode() const
{
    return m_language ? m_language->GetCode() : QString();
}

QStringList CModel::GetLanguageDisplayNames() const
{
    return m_language ? m_language->GetDisplayNames() : QStringList();
}

QString CModel::GetLanguageName() const
{
    return m_language ? m_language->FindName(m_language->GetCode()) : QString();
}

QString CModel::GetLanguageDefaultCode() const
{
    return m_language ? m_language->GetDefaultCode() : QStringLiteral("eng");
}

// ---------------------------------------------------------------------------
// Error hand-shake and application status

CModel::Route CModel::ErrorRoute(int status)
{
    switch (status) {
    case APP_STATUS_MAIN:
    case APP_STATUS_CREATE_CHART:
    case APP_STATUS_SETTING:
    case APP_STATUS_CONNECT:
    case APP_STATUS_NETWORK:
    case APP_STATUS_EDIT_POINTS:
    case APP_STATUS_DENSITY_SAVE:
    case APP_STATUS_ABOUT:
    case APP_STATUS_DIAGNOSIS:
    case APP_STATUS_TILE_MEASURE:
    case APP_STATUS_STANDARD_SETTING:
    case APP_STATUS_TOLERANCE_SETTING:
        return Route::Main;
    case APP_STATUS_DENSITY_CHART:
    case APP_STATUS_DENSITY:
    case APP_STATUS_DENSITY_CONNECT:
        return Route::Density;
    default:
        return Route::Nowhere;
    }
}

CModel::Route CModel::VR8StatusRoute(int status)
{
    if ((status >= APP_STATUS_MAIN && status <= APP_STATUS_EDIT_POINTS)
        || (status >= APP_STATUS_ABOUT && status <= APP_STATUS_TOLERANCE_SETTING)) {
        return Route::Main;
    }
    if (status >= APP_STATUS_DENSITY_CHART && status <= APP_STATUS_DENSITY_CONNECT) {
        return Route::Density;
    }
    return Route::Nowhere;
}

int CModel::CheckError(int result, ErrorCode code, bool noStop)
{
    // 1. The code to report.  A message parked while a measurement stops wins
    // over later failures of the same run until the stop is reported.
    if (code != 0) {
        if (m_parkedCode.load() != 0) {
            if (NowMs() - m_parkedSince.load() < m_parkedLimitMs) {
                return 0;
            }
            // The stop report never came: show the parked message now rather
            // than silencing every later failure.
            const int stale = m_parkedCode.exchange(0);
            if (stale != 0) {
                ReportError(stale, true);
            }
        }
        if (result == 0) {
            return 0;
        }
    } else {
        code = m_parkedCode.exchange(0);
        if (code == 0) {
            return 0;
        }
    }
    ReportError(code, noStop);
    return 0;
}

void CModel::ReportError(ErrorCode code, bool noStop)
{
    // 2. A running VR-8 measurement is stopped first; the message waits for
    // the instrument's stop report (CheckError(0, 0)).
    if (m_vr8Run && !noStop && !m_vr8Run->GetStopMeasurement()) {
        if (FuncSucceeded(m_vr8Run->StopMeasurement(false))) {
            m_parkedSince.store(NowMs());
            m_parkedCode.store(code);
            return;
        }
        // The instrument refused to stop, so no stop report will follow:
        // the message is shown now.
    }

    // 3. During a continuing automatic sheet feed only the messages marked for
    // it are shown.
    const int vr8Status = m_vr8Status.load();
    if (m_vr8Run && vr8Status != VR8_STATUS_WAIT_SHEET && vr8Status != VR8_STATUS_FEEDING
        && m_vr8Run->IsAutoFeedMeasureContinue()) {
        if (!m_vr8Run->IsAutoFeedMeasureContinue()) {
            return;
        }
        if (!GetErrorData(code).showDuringAutoFeed) {
            return;
        }
    }

    // 4. The window in front shows it.
    const Route route = ErrorRoute(m_appStatus.load());
    if (route == Route::Nowhere) {
        return;
    }
    const unsigned ticket = ++m_errorTickets;
    QMetaMethod signal;
    if (route == Route::Main) {
        signal = QMetaMethod::fromSignal(&CModel::ErrorMessage);
        emit ErrorMessage(code);
    } else {
        signal = QMetaMethod::fromSignal(&CModel::ErrorMessageDensity);
        emit ErrorMessageDensity(code);
    }

    // 5.-7. Wait for the acknowledgement while a window listens.
    WaitForAcknowledgement(ticket, signal);
}

bool CModel::IsGuiThread() const
{
    return QThread::currentThread() == thread();
}

bool CModel::WaitForAcknowledgement(unsigned ticket, const QMetaMethod& signal)
{
    const qint64 deadline = NowMs() + m_acknowledgeLimitMs;
    const bool gui = IsGuiThread() && QCoreApplication::instance();
    while (m_errorAcknowledged.load() < ticket) {
        if (!isSignalConnected(signal)) {
            // Nobody shows the message, so nobody will acknowledge it.
            ++m_errorAcknowledged;
            return false;
        }
        if (NowMs() >= deadline) {
            // The message stays on the screen; a late acknowledgement still
            // counts for it.
            return false;
        }
        if (gui) {
            // A window slot that was queued must be able to run here.
            QEventLoop loop;
            QTimer::singleShot(ACKNOWLEDGE_POLL_GUI_MS, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(ACKNOWLEDGE_POLL_MS);
        }
    }
    return true;
}

void CModel::ErrorMessagePushOK()
{
    ++m_errorAcknowledged;
}

void CModel::WaitErrorMessagePushOK()
{
    const unsigned ticket = m_errorTickets.load();
    const qint64 deadline = NowMs() + m_acknowledgeLimitMs;
    while (m_errorAcknowledged.load() < ticket && NowMs() < deadline) {
        QThread::msleep(ACKNOWLEDGE_POLL_MS);
    }
}

void CModel::UpdateAppStatus(APP_STATUS status)
{
    m_appStatus.store(status);
}

CModel::APP_STATUS CModel::GetAppStatus() const
{
    return APP_STATUS(m_appStatus.load());
}

bool CModel::IsMeasureReady() const
{
    const int status = m_appStatus.load();
    return status == APP_STATUS_MAIN || status == APP_STATUS_DENSITY_CHART
        || status == APP_STATUS_DENSITY;
}

void CModel::MatchingMessage(int result)
{
    const int status = m_appStatus.load();
    if (status == APP_STATUS_MAIN) {
        emit MatchingMessageBox(result);
    } else if (status == APP_STATUS_DENSITY_CHART) {
        emit MatchingMessageBoxDensity(result);
    }
}

void CModel::UpdateVR8Status(VR8_STATUS status)
{
    m_vr8Status.store(status);
    switch (VR8StatusRoute(m_appStatus.load())) {
    case Route::Main:
        emit UpdateVR8Status(int(status));
        break;
    case Route::Density:
        emit UpdateVR8StatusDensity(int(status));
        break;
    case Route::Nowhere:
        break;
    }
}

CModel::VR8_STATUS CModel::GetVR8Status() const
{
    return VR8_STATUS(m_vr8Status.load());
}

void CModel::SetVR8RunControl(CVR8RunControl* control)
{
    m_vr8Run = control;
}

void CModel::SetErrorWaitLimits(int acknowledgeMs, int parkedMs)
{
    m_acknowledgeLimitMs = acknowledgeMs;
    m_parkedLimitMs = parkedMs;
}

// ---------------------------------------------------------------------------
// Checked document operations

namespace {

constexpr int NAME_LENGTH_MAX = 100;

bool IsNameLengthValid(const QString& name)
{
    return !name.isEmpty() && name.size() <= NAME_LENGTH_MAX;
}

} // namespace

FuncRetCode CModel::UpdateDesignationChart(const QString& name)
{
    if (!IsNameLengthValid(name)) {
        CheckError(ErrorChartName, 6);
        return ErrorChartName;
    }
    // The name is printed into the QR code: letters, digits, the blank and
    // $ % + -, and the underscore only on charts without a QR code.
    const bool barcode = m_buffer->GetChart()->Barcode != 0;
    static const QRegularExpression withQr(QStringLiteral("^[A-Za-z0-9 $%+\\-]+$"));
    static const QRegularExpression withoutQr(QStringLiteral("^[A-Za-z0-9 $%+\\-_]+$"));
    if (!CheckAsciiString(name) || !(barcode ? withQr : withoutQr).match(name).hasMatch()) {
        CheckError(ErrorChartName, 47);
        return ErrorChartName;
    }
    const FuncRetCode result = m_documents->UpdateDesignationChart(m_selectFileID, name);
    if (FuncFailed(result)) {
        return result;
    }
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart->ChartName != name) {
        chart->ChartName = name;
    }
    return 0;
}

FuncRetCode CModel::UpdateDensityChart(const QString& name)
{
    if (!IsNameLengthValid(name) || !CheckAsciiString(name)) {
        CheckError(ErrorChartName, 6);
        return ErrorChartName;
    }
    const FuncRetCode result = m_documents->UpdateDensityChart(m_selectFileID, name);
    if (FuncFailed(result)) {
        CheckError(result, 6);
        return result;
    }
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart->ChartName != name) {
        chart->ChartName = name;
    }
    return 0;
}

FuncRetCode CModel::UpdateDesignationMeasure(const QString& name)
{
    const FuncRetCode result = IsNameLengthValid(name)
        ? m_documents->UpdateDesignationMeasure(m_selectFileID, name)
        : FuncRetCode(ErrorMeasureName);
    CheckError(result, 6);
    return result;
}

FuncRetCode CModel::UpdateDensityMeasure(const QString& name)
{
    const FuncRetCode result = IsNameLengthValid(name)
        ? m_documents->UpdateDensityMeasure(m_selectFileID, name)
        : FuncRetCode(ErrorMeasureName);
    CheckError(result, 6);
    return result;
}

FuncRetCode CModel::UpdateRecognitionMeasure(const QString& name)
{
    const FuncRetCode result = IsNameLengthValid(name)
        ? m_documents->UpdateRecognitionMeasure(m_selectFileID, name)
        : FuncRetCode(ErrorRecognitionMeasureName);
    CheckError(result, 6);
    return result;
}

FuncRetCode CModel::UpdateDesignationChart(unsigned diameter)
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart->MeasurementDiameter != int(diameter)) {
        chart->MeasurementDiameter = int(diameter);
    }
    return m_documents->UpdateDesignationChart(m_selectFileID, diameter);
}

FuncRetCode CModel::UpdateDesignationChartBarcode()
{
    tChartDefinitionDataSheets chart;
    FuncRetCode result = m_documents->ReadDesignationChart(chart, m_selectFileID);
    if (FuncFailed(result) || chart.Barcode != 1 || !chart.Sheets) {
        FreeChart(chart);
        return result;
    }
    // Each sheet's QR code is as large as the instrument draws it for that
    // sheet's payload, at 300 dpi.
    for (unsigned i = 0; i < chart.SheetCount; ++i) {
        const int side = GetBarcodeSize(CreateBarcodeData(chart, int(i)));
        const int size = ConvertUnitDataFromPixel(0, side, 300);
        chart.Sheets[i].BarcodeCoordinate.Width = size;
        chart.Sheets[i].BarcodeCoordinate.Height = size;
    }
    result = m_documents->WriteDesignationChart(m_selectFileID, chart);
    if (FuncSucceeded(result)) {
        result = m_buffer->SetSelectData(m_selectDataType, m_selectFileID, 0);
    }
    FreeChart(chart);
    if (FuncSucceeded(result)) {
        emit UpdatedBarcodeData();
    }
    return result;
}

FuncRetCode CModel::DeleteDesignationChart(int fileID)
{
    // A print job registered for the chart goes first; a chart whose job
    // cannot be deleted is kept.
    const tChartDesigData* record = m_documents->FindDesignationChart(fileID);
    if (record && record->JobID != 0) {
        const FuncRetCode result = m_vr8->DeleteJob(record->JobID);
        if (FuncFailed(result)) {
            return result;
        }
    }
    return m_documents->DeleteDesignationChart(fileID) ? 0 : FuncRetCode(ErrorDelete);
}

FuncRetCode CModel::DeleteDensityChart(int fileID)
{
    const tDensityBalanceData* record = m_documents->FindDensityChart(fileID);
    if (record && record->JobID != 0) {
        const FuncRetCode result = m_vr8->DeleteJob(record->JobID);
        if (FuncFailed(result)) {
            return result;
        }
    }
    return m_documents->DeleteDensityChart(fileID) ? 0 : FuncRetCode(ErrorDelete);
}

FuncRetCode CModel::DeleteDesignationMeasure(int fileID)
{
    return m_documents->DeleteDesignationMeasure(fileID) ? 0 : FuncRetCode(ErrorDelete);
}

FuncRetCode CModel::DeleteRecognitionMeasure(int fileID)
{
    return m_documents->DeleteRecognitionMeasure(fileID) ? 0 : FuncRetCode(ErrorDelete);
}

FuncRetCode CModel::DeleteDensityMeasure(int fileID)
{
    return m_documents->DeleteDensityMeasure(fileID) ? 0 : FuncRetCode(ErrorDelete);
}

bool CModel::CheckDesignationCountMax()
{
    if (m_documents->IsMaxCountDesignationChart()) {
        CheckError(ErrorChartCountMax, 53);
        return true;
    }
    return false;
}

bool CModel::CheckAdjustDensityCountMax()
{
    if (m_documents->IsMaxCountDensityChart()) {
        CheckError(ErrorChartCountMax, 53);
        return true;
    }
    return false;
}

bool CModel::IsUpdateDesignationChartName(const QString& name) const
{
    return m_buffer->GetChart()->ChartName != name;
}

bool CModel::IsDesignationMeasureNotCompete(int fileID)
{
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    const FuncRetCode result = m_documents->ReadRecognitionMeasure(chart, measure, fileID);
    const bool incomplete = FuncSucceeded(result) && chart.ChartPatchCount != measure.MeasuredCount;
    FreeChart(chart);
    FreeMeasure(measure);
    return incomplete;
}

// ---------------------------------------------------------------------------
// Settings

FuncRetCode CModel::SetSavePath(const QString& path) { return m_settings->SetSavePath(path); }
FuncRetCode CModel::SetSetting(const tSetting& setting) { return m_settings->SetSetting(setting); }

FuncRetCode CModel::SetAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting)
{
    return m_settings->SetAdjustDensitySaveSetting(setting);
}

FuncRetCode CModel::SetMeasureConditionSetting(const tMeasureConditionSetting& setting,
                                               MainWindowType window)
{
    return m_settings->SetMeasureConditionSetting(setting, window);
}

FuncRetCode CModel::SetNextRegularCalibrationDateTime(const QString& dateTime)
{
    const FuncRetCode result = m_settings->SetNextRegularCalibrationDateTime(dateTime);
    CheckError(result, 2);
    return result;
}

void CModel::SetGeometry(const QByteArray& geometry, MainWindowType window) { m_settings->SetGeometry(geometry, window); }
void CModel::SetState(const QByteArray& state, MainWindowType window) { m_settings->SetState(state, window); }
void CModel::SetItemState(const QByteArray& state, MainWindowType window) { m_settings->SetItemState(state, window); }
const QString& CModel::GetSavePath() const { return m_settings->GetSavePath(); }
const QByteArray& CModel::GetGeometry(MainWindowType window) const { return m_settings->GetGeometry(window); }
const QByteArray& CModel::GetState(MainWindowType window) const { return m_settings->GetState(window); }
const QByteArray& CModel::GetItemState(MainWindowType window) const { return m_settings->GetItemState(window); }
const tSetting& CModel::GetSetting() const { return m_settings->GetSetting(); }

tSetting& CModel::GetSetting()
{
    // The document store sets the current data group in memory; the settings
    // file follows with its next write.
    return const_cast<tSetting&>(m_settings->GetSetting());
}

const tAdjustDensitySaveSetting& CModel::GetAdjustDensitySaveSetting() const
{
    return m_settings->GetAdjustDensitySaveSetting();
}

const tMeasureConditionSetting& CModel::GetMeasureConditionSetting(MainWindowType window) const
{
    return m_settings->GetMeasureConditionSetting(window);
}

const QString& CModel::GetNextRegularCalibrationDateTime() const
{
    return m_settings->GetNextRegularCalibrationDateTime();
}

bool CModel::SearchPrinterSetting(tPrinterSetting& out, QString ipAddress)
{
    return m_settings->SearchPrinterSetting(out, ipAddress);
}

void CModel::AddPrinterSetting(tPrinterSetting& printer) { m_settings->AddPrinterSetting(printer); }
bool CModel::IsPrinterSettingCountMaX() const { return m_settings->IsPrinterSettingCountMaX(); }
void CModel::SetFormatInputChart(int format) { m_settings->SetFormatInputChart(format); }
int CModel::GetFormatInputChart() const { return m_settings->GetFormatInputChart(); }
void CModel::SetFormatOutputMeasure(int format) { m_settings->SetFormatOutputMeasure(format); }
int CModel::GetFormatOutputMeasure() const { return m_settings->GetFormatOutputMeasure(); }
bool CModel::IsDensityPreInstallChartUpdated() const { return m_settings->IsDensityPreInstallChartUpdated(); }

int CModel::GetDensityPreInstallChartCurrentVersion() const
{
    return m_settings->GetDensityPreInstallChartCurrentVersion();
}

int CModel::GetDensityPreInstallChartLatestVersion() const
{
    return m_settings->GetDensityPreInstallChartLatestVersion();
}

// ---------------------------------------------------------------------------
// Reference lists; QR codes are sized for error-correction level index 1 and
// 7 pixels per module, as the instrument draws them.

namespace {
constexpr int BARCODE_LEVEL = 1;
constexpr int BARCODE_PIXELS_PER_MODULE = 7;
} // namespace

QStringList CModel::GetBarcodeNames() const { return m_resources->GetBarcodeNames(); }
QStringList CModel::GetTemplateNames() const { return m_resources->GetTemplateNames(); }
QStringList CModel::GetInstrumentNames() const { return m_resources->GetInstrumentNames(); }
QStringList CModel::GetPageSizeNames() const { return m_resources->GetPageSizeNames(); }

int CModel::GetBarcodeSize(const tVR8_BarcodeData& data) const
{
    return m_resources->GetBarcodeSize(data, BARCODE_LEVEL, BARCODE_PIXELS_PER_MODULE);
}

int CModel::GetBarcodeImageMargin() const
{
    return m_resources->GetBarcodeImageMargin(BARCODE_PIXELS_PER_MODULE);
}

int CModel::GetTemplateType(int index) const { return m_resources->GetTemplateType(index); }
int CModel::GetAdjustmentType(int index) const { return m_resources->GetAdjustmentType(index); }
QList<unsigned> CModel::GetInstrumentNos(int index) const { return m_resources->GetInstrumentNos(index); }
QString CModel::GetPageSizeName(int index) const { return m_resources->GetPageSizeName(index); }
int CModel::GetPageSizeWidthMin(int index) const { return m_resources->GetPageSizeWidthMin(index); }
int CModel::GetPageSizeHeightMin(int index) const { return m_resources->GetPageSizeHeightMin(index); }
int CModel::GetPageSizeWidthMax(int index) const { return m_resources->GetPageSizeWidthMax(index); }
int CModel::GetPageSizeHeightMax(int index) const { return m_resources->GetPageSizeHeightMax(index); }
bool CModel::IsPageSizeCustom(int index) const { return m_resources->IsPageSizeCustom(index); }

int CModel::SearchPageSize(unsigned unit, int width, int height) const
{
    return m_resources->SearchPageSize(unit, width, height);
}

int CModel::SearchPageSize(int width, int height) const { return m_resources->SearchPageSize(width, height); }

int CModel::SearchPageSizeWithin(int width, int height) const
{
    return m_resources->SearchPageSizeWithin(width, height);
}

int CModel::GetLeftTopXMin() const { return m_resources->GetLeftTopXMin(); }
int CModel::GetLeftTopXMax() const { return m_resources->GetLeftTopXMax(); }
int CModel::GetLeftTopYMin() const { return m_resources->GetLeftTopYMin(); }
int CModel::GetLeftTopYMax() const { return m_resources->GetLeftTopYMax(); }
int CModel::GetPatchCountRowMin() const { return m_resources->GetPatchCountRowMin(); }
int CModel::GetPatchCountRowMax() const { return m_resources->GetPatchCountRowMax(); }
int CModel::GetPatchCountColumnMin() const { return m_resources->GetPatchCountColumnMin(); }
int CModel::GetPatchCountColumnMax() const { return m_resources->GetPatchCountColumnMax(); }

QStringList CModel::GetColorSpaceTitles(unsigned colorSpace) const
{
    return m_resources->GetColorSpaceTitles(colorSpace);
}

float CModel::GetColorSpaceMin(unsigned colorSpace) const { return m_resources->GetColorSpaceMin(colorSpace); }
float CModel::GetColorSpaceMax(unsigned colorSpace) const { return m_resources->GetColorSpaceMax(colorSpace); }
float CModel::GetColorSpaceInit(unsigned colorSpace) const { return m_resources->GetColorSpaceInit(colorSpace); }
QList<tSetting::Channel> CModel::GetChannels() const { return CResourceData::GetChannels(); }
QString CModel::GetAddFileName(const QString& key) const { return m_resources->GetAddFileName(key); }

QPoint CModel::GetPatchLocation(int patchID, PatchLocationType type) const
{
    return m_resources->GetPatchLocation(patchID, type);
}

int CModel::GetPatchLocationRowNumber() const { return m_resources->GetPatchLocationRowNumber(); }
int CModel::GetPatchLocationColumnNumber() const { return m_resources->GetPatchLocationColumnNumber(); }

QString CModel::GetBarcodeColorDensityControlKey(const tVR8_BarcodeData& data) const
{
    return m_resources->GetBarcodeColorDensityControlKey(data);
}

QString CModel::GetBarcodeDensityBalanceKey(const tVR8_BarcodeData& data) const
{
    return m_resources->GetBarcodeDensityBalanceKey(data);
}

// ---------------------------------------------------------------------------
// Documents

void CModel::SetUserEnvironments(const QStringList& names) { m_documents->SetUserEnvironments(names); }
QStringList& CModel::GetUserEnvironments() { return m_documents->GetUserEnvironments(); }
QList<tChartDesigData>& CModel::GetDesignationChart() { return m_documents->GetDesignationChart(); }
QList<tChartDesigMeasureData>& CModel::GetDesignationMeasure() { return m_documents->GetDesignationMeasure(); }
QList<tDensityBalanceData>& CModel::GetDensityChart() { return m_documents->GetDensityChart(); }
QList<tChartDesigMeasureData>& CModel::GetDensityMeasure() { return m_documents->GetDensityMeasure(); }
tChartDesigData& CModel::GetSelectDesignationChart() { return m_documents->GetDesignationChart(m_selectFileID); }
tChartDesigMeasureData& CModel::GetSelectDesignationMeasure() { return m_documents->GetDesignationMeasure(m_selectFileID); }
tChartRecogData& CModel::GetSelectRecognitionMeasure() { return m_documents->GetRecognitionMeasure(m_selectFileID); }
tDensityBalanceData& CModel::GetSelectDensityChart() { return m_documents->GetDensityChart(m_selectFileID); }
tChartDesigMeasureData& CModel::GetSelectDensityMeasure() { return m_documents->GetDensityMeasure(m_selectFileID); }

bool CModel::IsMaxCountMeasureAll() const { return m_documents->IsMaxCountMeasureAll(); }
bool CModel::IsMaxCountDesignationChart() const { return m_documents->IsMaxCountDesignationChart(); }
bool CModel::IsDesignationMeasure(int chartFileID) const { return m_documents->IsDesignationMeasure(chartFileID); }
bool CModel::IsDensityMeasure(int chartFileID) const { return m_documents->IsDensityMeasure(chartFileID); }

FuncRetCode CModel::CreateDesignationChart(const tChartDefinitionDataSheets& chart)
{
    return m_documents->CreateDesignationChart(chart, true);
}

FuncRetCode CModel::UpdateDesignationChart(const tChartDefinitionDataSheets& chart)
{
    return m_documents->UpdateDesignationChart(m_selectChartID, chart);
}

FuncRetCode CModel::CreateDesignationChartFromRecognitionMeasure(const QList<int>& recognitionIDs)
{
    return m_documents->CreateDesignationChartFromRecognitionMeasure(recognitionIDs);
}

FuncRetCode CModel::CreateDensityChart(unsigned templateNo, unsigned instrumentNo,
                                       const tChartDefinitionDataSheets& chart)
{
    return m_documents->CreateDensityChart(templateNo, instrumentNo, chart);
}

FuncRetCode CModel::ReadChart() { return m_documents->ReadChart(); }
FuncRetCode CModel::ReadDensity() { return m_documents->ReadDensity(); }
QString CModel::GetNextDesignationChartName() const { return m_documents->GetNextDesignationChartNmae(); }

FuncRetCode CModel::ReadDesignationChart(tChartDefinitionDataSheets& chart, int fileID)
{
    return m_documents->ReadDesignationChart(chart, fileID);
}

FuncRetCode CModel::ReadDesignationMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID)
{
    return m_documents->ReadDesignationMeasure(measure, fileID, chartFileID);
}

FuncRetCode CModel::ReadRecognitionMeasure(tChartDefinitionDataSheets& chart, tMeasurementDataSheets& measure,
                                           int fileID)
{
    return m_documents->ReadRecognitionMeasure(chart, measure, fileID);
}

FuncRetCode CModel::ReadDensityChart(tChartDefinitionDataSheets& chart, int fileID)
{
    return m_documents->ReadDensityChart(chart, fileID);
}

FuncRetCode CModel::ReadDensityMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID)
{
    return m_documents->ReadDensityMeasure(measure, fileID, chartFileID);
}
// ---------------------------------------------------------------------------
// Diagnosis

FuncRetCode CModel::SetVerificationHistoryData(unsigned count, tVerificationHistoryData* records)
{
    return m_diagnosis->SetVerificationHistoryData(count, records);
}

FuncRetCode CModel::GetVerificationHistoryData(unsigned* count, tVerificationHistoryData** records)
{
    m_diagnosis->GetVerificationHistoryData(count, records);
    return 0;
}

FuncRetCode CModel::SetStandardData(unsigned count, tInstrumentStandardData* values)
{
    return m_diagnosis->SetStandardData(count, values);
}

FuncRetCode CModel::GetStandardData(unsigned* count, tInstrumentStandardData** values)
{
    m_diagnosis->GetStandardData(count, values);
    return 0;
}

FuncRetCode CModel::SetInstrumentStandardInfo(const tInstrumentStandardInfo& info)
{
    return m_diagnosis->SetInstrumentStandardInfo(info);
}

tInstrumentStandardInfo& CModel::GetInstrumentStandardInfo()
{
    return m_diagnosis->GetInstrumentStandardInfo();
}

FuncRetCode CModel::SetToleranceData(unsigned count, tToleranceSetting* items)
{
    return m_diagnosis->SetToleranceData(count, items);
}

FuncRetCode CModel::GetToleranceData(unsigned* count, tToleranceSetting** items)
{
    m_diagnosis->GetToleranceData(count, items);
    return 0;
}

// ---------------------------------------------------------------------------
// Buffer

CDataBuffer* CModel::GetDataBuffer() const
{
    return m_buffer;
}

void CModel::SetChartSheets(int sheets)
{
    m_buffer->SetChartSheets(sheets);
}

void CModel::SetChartCurrentPageNo(int page)
{
    m_buffer->SetChartCurrentPageNo(page);
}

int CModel::GetChartCurrentPageNo() const
{
    return m_buffer->GetChartCurrentPageNo();
}

bool CModel::IsFirstPage() const
{
    return m_buffer->IsFirstPage();
}

bool CModel::IsLastPage() const
{
    return m_buffer->IsLastPage();
}

QList<int> CModel::GetChartPages() const
{
    return m_buffer->GetChartPages();
}

QList<int> CModel::GetMeasurePages() const
{
    return m_buffer->GetMeasurePages();
}

int CModel::GetSavedPatchNumber() const
{
    return m_buffer->GetSavedPatchNumber();
}

bool CModel::EqualMeasuredCountAllPatchCount() const
{
    return m_buffer->EqualMeasuredCountAllPatchCount();
}

tChartDefinitionDataSheets* CModel::GetSelectChartDefinition() const
{
    return m_buffer->GetChart();
}

FuncRetCode CModel::GetDesigChartData(tChartDefinitionDataSheets** chart) const
{
    if (chart) {
        *chart = m_buffer->GetChart();
    }
    return 0;
}

FuncRetCode CModel::GetAdjustDensityChartData(tChartDefinitionDataSheets** chart) const
{
    return GetDesigChartData(chart);
}

FuncRetCode CModel::GetSelectMeasurementData(tMeasurementDataSheets** measure) const
{
    return m_buffer->GetMeasure(measure);
}

FuncRetCode CModel::GetDesigMeasureData(tMeasurementDataSheets** measure) const
{
    return m_buffer->GetMeasure(measure);
}

FuncRetCode CModel::GetAdjustDensityMeasureData(tMeasurementDataSheets** measure) const
{
    return m_buffer->GetMeasure(measure);
}

tChartDefinitionDataSheets CModel::GetResisterChart() const
{
    return m_buffer->GetResisterChart();
}

FuncRetCode CModel::ConvertValidRegion(tChartDefinitionData* outSheet, tMeasurementData* outMeasure,
                                       const tChartDefinitionData* sheet,
                                       const tMeasurementData* measure,
                                       const QList<tChartDefinitionData::PatchColor>* invalid)
{
    return m_buffer->ConvertValidRegion(outSheet, outMeasure, sheet, measure, invalid);
}

void CModel::CopyMeasureData()
{
    m_buffer->CopyMeasureData();
}

void CModel::RestoreMeasureData()
{
    m_buffer->RestoreMeasureData();
}

void CModel::CopyChartData()
{
    m_buffer->CopyChartData();
}

void CModel::RestoreChartData()
{
    m_buffer->RestoreChartData();
}

void CModel::ClearClipData(unsigned index)
{
    m_buffer->ClearClipData(index);
}

int CModel::SaveChartPage(const tChartDefinitionData& sheet, unsigned index)
{
    return m_buffer->SaveChartPage(sheet, index);
}

int CModel::SaveMeasurePage(const tMeasurementData& sheet, unsigned index)
{
    return m_buffer->SaveMeasurePage(sheet, index);
}

void CModel::SetChartRotated(bool rotated)
{
    m_buffer->m_bChartRotated = rotated;
}

bool CModel::GetChartRotated() const
{
    return m_buffer->m_bChartRotated;
}

FuncRetCode CModel::GetSelectChartCurrentSheet(tChartDefinitionData** sheet) const
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int page = m_buffer->GetChartCurrentPageNo();
    if (page < 0 || unsigned(page) >= chart->SheetCount || !chart->Sheets) {
        return ErrorSheetIndex;
    }
    if (sheet) {
        *sheet = &chart->Sheets[page];
    }
    return 0;
}

FuncRetCode CModel::GetSelectChartInfo(unsigned* diameter, unsigned* sheetCount, unsigned* unit,
                                       int* recog) const
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (sheetCount) {
        *sheetCount = chart->SheetCount;
    }
    if (unit) {
        *unit = chart->UNIT;
    }
    if (recog) {
        *recog = chart->Recog;
    }
    if (diameter) {
        // The measuring area is the chart's, as its index record holds it; a
        // chart that is in the buffer only keeps its own.
        int value = qMax(0, chart->MeasurementDiameter);
        auto take = [&value](int recordID, int wantedID, int recordValue) {
            if (wantedID > 0 && recordID == wantedID) {
                value = recordValue;
            }
        };
        switch (m_selectDataType) {
        case DataTypeDensityMeasure: {
            const tDensityBalanceData& record = m_documents->GetDensityChart(m_selectChartID);
            take(record.FileID, m_selectChartID, record.MeasurementDiameter);
            break;
        }
        case DataTypeDesignationMeasure: {
            const tChartDesigData& record = m_documents->GetDesignationChart(m_selectChartID);
            take(record.FileID, m_selectChartID, record.MeasurementDiameter);
            break;
        }
        case DataTypeDensityChart: {
            const tDensityBalanceData& record = m_documents->GetDensityChart(m_selectFileID);
            take(record.FileID, m_selectFileID, record.MeasurementDiameter);
            break;
        }
        default: {
            const tChartDesigData& record = m_documents->GetDesignationChart(m_selectFileID);
            take(record.FileID, m_selectFileID, record.MeasurementDiameter);
            break;
        }
        }
        *diameter = unsigned(value);
    }
    return 0;
}

FuncRetCode CModel::ConvertChart(tChartDefinitionDataSheets** chart, tMeasurementDataSheets** measure,
                                 const QList<tChartDefinitionData::PatchColor>* patches, unsigned sheet)
{
    tChartDefinitionDataSheets* bufferChart = m_buffer->GetChart();
    tMeasurementDataSheets* bufferMeasure = nullptr;
    m_buffer->GetMeasure(&bufferMeasure);
    if (sheet >= bufferChart->SheetCount || !bufferChart->Sheets
        || sheet >= bufferMeasure->SheetCount || !bufferMeasure->Sheets) {
        return ErrorSheetIndex;
    }
    tChartDefinitionData* chartSheet = &bufferChart->Sheets[sheet];
    tMeasurementData* measureSheet = &bufferMeasure->Sheets[sheet];
    const FuncRetCode result =
        m_buffer->ConvertValidRegion(chartSheet, measureSheet, chartSheet, measureSheet, patches);
    if (FuncFailed(result)) {
        return result;
    }
    unsigned patchCount = 0;
    for (unsigned i = 0; i < bufferChart->SheetCount; ++i) {
        patchCount += bufferChart->Sheets[i].PatchCount;
    }
    bufferChart->ChartPatchCount = patchCount;
    unsigned measured = 0;
    for (unsigned i = 0; i < bufferMeasure->SheetCount; ++i) {
        measured += unsigned(qMax(0, bufferMeasure->Sheets[i].PatchCount));
    }
    bufferMeasure->MeasuredCount = measured;
    if (chart) {
        *chart = bufferChart;
    }
    if (measure) {
        *measure = bufferMeasure;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Handheld chart view

void CModel::SetHandyScanMode(bool scanMode)
{
    m_handyScanMode = scanMode;
}

bool CModel::GetHandyScanMode() const
{
    return m_handyScanMode;
}

void CModel::SetHandyPatchPosition(QList<VRSDK_PatchPosition*>& listPatchPosition)
{
    *m_handyPatchPositions = listPatchPosition;
}

void CModel::GetHandyPatchPosition(QList<tVRSDK_PatchPosition*>** out)
{
    if (out) {
        *out = m_handyPatchPositions;
    }
}

// ---------------------------------------------------------------------------
// Handheld instrument

FuncRetCode CModel::ConnectVRSDK(unsigned* kind, unsigned* serial)
{
    if (m_handy->IsConnect()) {
        return 0;
    }
    const FuncRetCode result = m_handy->Connect(kind, serial);
    CheckError(result, 10);
    return result;
}

FuncRetCode CModel::DisconnectVRSDK()
{
    m_handy->StopMeasurementWait();
    return m_handy->Disconnect();
}

void CModel::StopHandyMeasurementWait()
{
    m_handy->StopMeasurementWait();
}

void CModel::DoHandyMeasurementWait()
{
    m_handy->DoMeasurementWait();
}

bool CModel::IsConnectVRSDK()
{
    return m_handy->IsConnect();
}

bool CModel::IsHandyMeasurement() const
{
    return m_handy->IsMeasurement();
}

FuncRetCode CModel::SavePreMeasurementResultVRSDK()
{
    return m_buffer->SavePreMeasurementResultVRSDK(m_handy->GetInstrument());
}

FuncRetCode CModel::SaveMeasureResultVRSDK(unsigned sample, const tVRSDK_PatchPosition* position,
                                           const tPreRadFactorValue* value, const tFakeColorValue* colour,
                                           unsigned sampleCount)
{
    if (!position || !value || !colour) {
        return ErrorMissingResult;
    }
    const FuncRetCode result =
        m_buffer->SaveMeasureResultVRSDK(sample, int(position->Area), int(position->Row), int(position->Column),
                                         value, colour, CDataBuffer::SAVETO_MEASURE);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int page = m_buffer->GetMeasureCurrentPageNo();
    if (page < 0 || unsigned(page) >= chart->SheetCount || !chart->Sheets) {
        return ErrorPageIndex;
    }
    if (FuncFailed(result)) {
        return result;
    }
    const float* c = colour->MeasureColor.ColorValue;
    emit SetHandyPatchColorDisplay(sample, chart->Sheets[page].PatchCount, int(position->Area),
                                   int(position->Row), int(position->Column),
                                   uint(colour->MeasureColor.ColorSpace), c[0], c[1], c[2], c[3], c[4],
                                   c[5], c[6], c[7], sampleCount);
    return 0;
}

// ---------------------------------------------------------------------------
// User illuminants

FuncRetCode CModel::CheckIlluminantName(const QString& name)
{
    if (name.size() < 1 || name.size() > 100) {
        return ErrorIlluminantNameLength;
    }
    // The name becomes part of export file names.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (const QChar c : name) {
        if (forbidden.contains(c)) {
            return ErrorIlluminantNameCharacter;
        }
    }
    return 0;
}

FuncRetCode CModel::SetSelectIlluminantFileID(SELECT_LIIUMINANT_KIND kind, int index)
{
    m_illuminantKind = kind;
    m_illuminantIndex = index;
    return 0;
}

FuncRetCode CModel::GetSelectIlluminantFileID(SELECT_LIIUMINANT_KIND* kind, int* index) const
{
    if (kind) {
        *kind = m_illuminantKind;
    }
    if (index) {
        *index = m_illuminantIndex;
    }
    return 0;
}

void CModel::GetIlluminantData()
{
    m_illuminantCache.clear();
    unsigned count = 0;
    tIlluminantData* records = nullptr;
    m_illuminants->GetIlluminantData(&count, &records);
    for (unsigned i = 0; records && i < count; ++i) {
        m_illuminantCache.append(records[i]);
    }
}

FuncRetCode CModel::GetSelectIlluminantData(tIlluminantData* out)
{
    GetIlluminantData();
    switch (m_illuminantKind) {
    case SELECT_LIIUMINANT_FILE:
        if (out && m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
            *out = m_illuminantCache.at(m_illuminantIndex);
        }
        return 0;
    case SELECT_LIIUMINANT_VRSDK:
        if (m_handy->IsConnect()) {
            return m_handy->GetIlluminantData(out);
        }
        return 0;
    case SELECT_LIIUMINANT_VADUD:
        // The LX-610K is never connected here: its library is not part of
        // this program yet.
        return 0;
    default:
        return ErrorNoIlluminantSource;
    }
}

FuncRetCode CModel::AddIlluminantData(tIlluminantDataList::Data* entry)
{
    if (m_illuminantKind == SELECT_LIIUMINANT_FILE) {
        return ErrorIlluminantFromList;
    }
    tIlluminantData record;
    if (m_illuminantKind == SELECT_LIIUMINANT_VRSDK) {
        if (!m_handy->IsConnect()) {
            return ErrorHandheldNotConnected;
        }
    } else if (m_illuminantKind == SELECT_LIIUMINANT_VADUD) {
        return ErrorLXNotConnected;
    }
    const FuncRetCode read = GetSelectIlluminantData(&record);
    if (FuncFailed(read)) {
        return read;
    }
    tIlluminantDataList::Data named;
    m_illuminantIndex = m_illuminantCache.size();
    m_illuminants->AddIlluminantData(entry ? entry : &named, &record, QString(), m_illuminants->GetFileID());
    m_illuminantCache.append(record);
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
}

FuncRetCode CModel::DeleteIlluminantData()
{
    // Work on what is stored, not on a copy the dialog may not have read yet.
    GetIlluminantData();
    if (m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
        m_illuminantCache.removeAt(m_illuminantIndex);
    }
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
}

FuncRetCode CModel::EditIlluminanceItem(QString& name)
{
    const FuncRetCode check = CheckIlluminantName(name);
    if (check == ErrorIlluminantNameLength) {
        CheckError(check, 6);
        return check;
    }
    if (check == ErrorIlluminantNameCharacter) {
        CheckError(check, 47);
        return check;
    }
    GetIlluminantData();
    m_illuminants->EditIlluminantData(name, m_illuminantIndex);
    if (m_illuminantIndex >= 0 && m_illuminantIndex < m_illuminantCache.size()) {
        m_illuminantCache[m_illuminantIndex].Name = name;
    }
    SaveIlluminantData();
    return m_illuminants->SetIlluminantDataList();
}

FuncRetCode CModel::SaveIlluminantData()
{
    const int count = m_illuminantCache.size();
    tIlluminantData* records = count > 0 ? new tIlluminantData[count] : nullptr;
    for (int i = 0; i < count; ++i) {
        records[i] = m_illuminantCache.at(i);
    }
    return m_illuminants->SetIlluminantData(unsigned(count), records);
}

tIlluminantDataList& CModel::GetIlluminantDataList()
{
    return m_illuminants->GetIlluminantDataList();
}

FuncRetCode CModel::RegisterUserIlluminant(int index)
{
    FuncRetCode result = ErrorRegisterIlluminant;
    if (const tIlluminantData* stored = m_illuminants->GetRegisterIlluminantData(index)) {
        // The VR-8 controller is the only caller of the SDK; it keeps the
        // registration apart from a colour calculation on another thread.
        const tIlluminantData record = *stored;
        if (FuncSucceeded(m_vr8->RegisterUserIlluminat(&record))) {
            result = 0;
        }
    }
    CheckError(result, 15);
    return result;
}

tIlluminantData CModel::GetUserIlluminantData(unsigned illuminant, MeasureConditionIndex condition)
{
    tIlluminantData empty;
    const tIlluminantDataList list = m_illuminants->GetIlluminantDataList();
    if (IsObserverIlluminantAuto(illuminant)
        && IsObserverIlluminantUser(unsigned(GetIlluminantAutoIndex(condition)))) {
        illuminant = unsigned(GetIlluminantAutoIndex(condition));
    } else if (!IsObserverIlluminantUser(illuminant)) {
        return empty;
    }
    const int slot = GetObserverIlluminantDataIndex(illuminant);
    if (slot < 0 || slot >= ILLUMINANT_LIST_COUNT || list.List[slot].Index < 0) {
        return empty;
    }
    const tIlluminantData* stored = m_illuminants->GetRegisterIlluminantData(list.List[slot].Index);
    return stored ? *stored : empty;
}

// ---------------------------------------------------------------------------
// Small emitting operations

void CModel::SetMainWindowChartCanvas(CHART_CANVAS page)
{
    emit SetMainWindowChartCanvas(int(page));
}

void CModel::DisplayReliableLowMessage()
{
    emit DisplayMainWindowReliableLowMessage();
}

void CModel::DisplayPatchColorUnmatchMessage()
{
    emit DisplayMainWindowPatchColorUnmatchMessage();
}

void CModel::SetMeasurementRestartEnable(bool enable)
{
    emit setMeasurementRestartEnable(enable);
}

void CModel::SetDesignationMeasureItemBackColor()
{
    emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
}

void CModel::FindDesignationChart(int fileID, int pageNo)
{
    if (!m_buffer->IsFirstPage()) {
        // The QR code of a fed sheet named another chart in the middle of a
        // multi-sheet run: the run under way is broken off.
        emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
        m_buffer->ClearCurrentPageNo();
    }
    emit FindDesignationChartFound(fileID, pageNo);
}

// ---------------------------------------------------------------------------
// VR-8 connection and status

namespace {

QString DeviceText(const char* field, std::size_t size)
{
    const char* end = static_cast<const char*>(std::memchr(field, 0, size));
    return QString::fromLocal8Bit(field, int(end ? end - field : std::ptrdiff_t(size)));
}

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

FuncRetCode CModel::GetDeviceList(QList<tVR8_DeviceData>& list, bool report)
{
    const FuncRetCode result = m_vr8->GetDeviceList(list);
    if (report) {
        CheckError(result, 56);
    }
    return result;
}

bool CModel::FindDevice(tConnectSetting& out)
{
    QList<tVR8_DeviceData> list;
    m_vr8->GetDeviceList(list);
    if (list.isEmpty()) {
        return false;
    }
    tConnectSetting copy = GetConnectSetting();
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
        out.IPAddress = text;
        out.NetworkName = text;
    }
    return 0;
}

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

FuncRetCode CModel::ConnectVR8(bool search, bool acceptOther)
{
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
                SetConnectSetting(found);
            }
        }
        if (!connected || !m_vr8->GetConnectStatus()) {
            const tConnectSetting stored = GetConnectSetting();
            result = m_vr8->Connect(&stored);
            if (FuncSucceeded(result)) {
                connectedSerial = m_vr8->GetSerial();
                if (connectedSerial != stored.SerialNumber) {
                    m_vr8->Disconnect();
                    result = ErrorOtherInstrument;
                    otherInstrument = !stored.SerialNumber.isEmpty();
                }
            }
        }
    } else {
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
                copy.SerialNumber = connectedSerial;
                SetConnectSetting(copy);
            }
        }
    }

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
    return QString();
}

// ---------------------------------------------------------------------------
// Steps of a VR-8 sheet run

void CModel::ClearMeasureData()
{
    EndRun();
}

void CModel::EndRun()
{
    m_buffer->ClearCurrentPageNo();
    m_buffer->SetChartSheets(0);
    m_barcodeList.clear();
}

void CModel::ClearBarcodeData()
{
    if (!m_barcodeList.isEmpty()) {
        if (!m_buffer->IsFirstPage()) {
            emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
        }
        m_buffer->ClearCurrentPageNo();
    }
    m_barcodeList.clear();
}

bool CModel::IsBarcodeData() const
{
    return !m_barcodeList.isEmpty();
}

namespace {

// A QR record read from a sheet is outside input: its numbers are used only
// when they describe a possible sheet.
bool IsPlausibleBarcode(const tVR8_BarcodeData& record)
{
    return record.SheetCount >= 1 && record.SheetNumber >= 1 && record.SheetNumber <= record.SheetCount
        && record.AreaCount >= 0 && record.AreaCount <= VR8_MAX_AREAS && record.PatchCount >= 0;
}

QByteArray ChartIdOf(const tVR8_BarcodeData& record)
{
    const char* end = static_cast<const char*>(std::memchr(record.ChartId, 0, sizeof record.ChartId));
    return QByteArray(record.ChartId, int(end ? end - record.ChartId : std::ptrdiff_t(sizeof record.ChartId)));
}

} // namespace

bool CModel::IsMatchBarcodeData(const tVR8_BarcodeData& record) const
{
    if (m_barcodeList.isEmpty() || !IsPlausibleBarcode(record)) {
        return false;
    }
    const tVR8_BarcodeData& first = m_barcodeList.first();
    if (ChartIdOf(record) != ChartIdOf(first) || record.SheetCount != first.SheetCount) {
        return false;
    }
    for (const tVR8_BarcodeData& seen : m_barcodeList) {
        if (seen.SheetNumber == record.SheetNumber) {
            return false;
        }
    }
    return true;
}

FuncRetCode CModel::SetSelectDataListFromJobID(unsigned jobID)
{
    if (!m_buffer->IsFirstPage()) {
        return 0;
    }
    // Job IDs reported with a sheet are outside input: only a chart that
    // holds the job is selected, never a stand-in for an unknown job.
    const int status = m_appStatus.load();
    int fileID = 0;
    DataType chartType = DataTypeDesignationChart;
    if (status == APP_STATUS_DENSITY_CHART) {
        const tDensityBalanceData* record = jobID != 0 ? m_documents->FindDensityChartByJob(jobID) : nullptr;
        fileID = record ? record->FileID : 0;
        chartType = DataTypeDensityChart;
    } else if (status == APP_STATUS_MAIN) {
        const tChartDesigData* record = jobID != 0 ? m_documents->FindDesignationChartByJob(jobID) : nullptr;
        fileID = record ? record->FileID : 0;
    }
    if (fileID <= 0) {
        return ErrorJobChart;
    }
    // Only the chart itself counts as selected: a measurement that happens to
    // have the same file ID is measured against another chart.
    if (m_selectDataType == chartType && m_selectFileID == fileID) {
        return 0;
    }
    m_buffer->InitializeReadingStatus();
    if (chartType == DataTypeDensityChart) {
        emit SelectDensityChartFromFileID(fileID);
    } else {
        emit SelectDesigChartFromFileID(fileID);
    }
    FuncRetCode result = 0;
    for (int i = 0; i < 10 && m_buffer->IsReadingData(); ++i) {
        QThread::msleep(10);
    }
    if (m_buffer->IsReadingData()) {
        result = ErrorJobChart;
    }
    if (m_selectDataType != chartType || m_selectFileID != fileID) {
        return ErrorJobChart;
    }
    return result;
}

bool CModel::CheckMeasurementBarcodeData(const tVR8_BarcodeData& record)
{
    const int status = m_appStatus.load();
    if (status == APP_STATUS_DENSITY_CHART || status == APP_STATUS_DENSITY) {
        // The density-balance window's charts are found by their own search.
        return true;
    }
    if (status != APP_STATUS_MAIN) {
        ClearBarcodeData();
        return false;
    }
    if (!IsPlausibleBarcode(record)) {
        // Not a sheet of any chart: measured like a sheet without a QR code.
        return true;
    }
    if (!m_barcodeList.isEmpty()) {
        if (IsMatchBarcodeData(record)) {
            if (!m_documents->IsMatchDesignationChart(record, m_selectChartID)) {
                ClearBarcodeData();
                return false;
            }
            m_buffer->SetChartCurrentPageNo(record.SheetNumber - 1);
            m_vr8->StartRecognition(CVR8SDKController::MEASURE_METHOD_DESIGNATION);
            m_barcodeList.append(record);
            return true;
        }
        ClearBarcodeData();
    }
    if (m_documents->FindDesignationChart(record)) {
        m_barcodeList.append(record);
        return true;
    }
    // The QR code names a chart that is not stored.  Without a selected chart
    // the sheet is recognised as it is; it is never measured against a
    // selected chart that is not its own.
    if (m_selectDataState == SELECT_DATASTATE_CHART) {
        CheckError(ErrorJobChart, 24);
        return false;
    }
    return true;
}

FuncRetCode CModel::SearchNearDensityChart(int width, int height, const QString& key)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(key);
    return ErrorJobChart;
}

FuncRetCode CModel::SavePreMeasurementResult(const tVR8_ChartCoordinate* layout, const tVR8_Image* image,
                                             const tVR8_PatchMeasurePoint* points, unsigned count)
{
    if (!image) {
        return ErrorNoPreScanImage;
    }
    unsigned aperture = 0;
    const int method = m_vr8->GetMeasureMethod();
    if (method == CVR8SDKController::MEASURE_METHOD_RECOGNITION) {
        aperture = unsigned(qMax(0, GetSetting().Diameter));
    } else if (method == CVR8SDKController::MEASURE_METHOD_DESIGNATION) {
        aperture = unsigned(qMax(0, m_buffer->GetChart()->MeasurementDiameter));
    }
    const FuncRetCode result = m_buffer->SavePreMeasurementResult(layout, image, points, count, aperture);
    if (FuncFailed(result)) {
        return result;
    }
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    if (chartPage >= 0 && measurePage >= 0 && unsigned(chartPage) < chart->SheetCount
        && unsigned(measurePage) < chart->SheetCount && measure && unsigned(measurePage) < measure->SheetCount) {
        const int status = m_appStatus.load();
        MeasurementData* sheet = &measure->Sheets[measurePage];
        if (status == APP_STATUS_DENSITY_CHART) {
            emit SetMeasurePointDisplayDensity(sheet, uint(chartPage + 1), chart->SheetCount);
            emit SetChartDisplayDensity(chart, uint(chartPage + 1), chart->UNIT);
        } else if (status == APP_STATUS_MAIN) {
            emit SetMeasuredPointDisplay(sheet, uint(chartPage + 1), chart->SheetCount);
            emit SetChartDisplay(chart, uint(chartPage + 1), chart->UNIT, count, uint(method));
        }
    }
    return 0;
}

FuncRetCode CModel::SaveMeasureResult(unsigned index, const tVR8_PatchPosition* position,
                                      const tPreRadFactorValue* value, const tFakeColorValue* colour)
{
    if (!position || !value || !colour) {
        return ErrorPatchResult;
    }
    // The instrument reports positions of the sheet as it lay; on a sheet fed
    // turned by 90 degrees the chart's rows are its columns.
    tVR8_PatchPosition place = *position;
    if (m_buffer->m_bChartRotated) {
        std::swap(place.Row, place.Column);
    }
    position = &place;
    FuncRetCode result = 0;
    bool stored = false;
    const int method = m_vr8->GetMeasureMethod();
    if (m_vr8->GetMeasureMethodChange() || method == CVR8SDKController::MEASURE_METHOD_RECOGNITION) {
        result = m_buffer->SaveMeasureResult(index, position, value, colour, CDataBuffer::SAVETO_BOTH);
        stored = true;
    } else if (method == CVR8SDKController::MEASURE_METHOD_DESIGNATION) {
        result = m_buffer->SaveMeasureResult(index, position, value, colour, CDataBuffer::SAVETO_MEASURE);
        stored = true;
    }
    CheckError(result, 24);
    const int measured = m_buffer->GetSavedPatchNumber();
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    if (stored && FuncSucceeded(result)
        && (chartPage < 0 || measurePage < 0 || unsigned(chartPage) >= chart->SheetCount
            || unsigned(measurePage) >= chart->SheetCount || !measure || unsigned(measurePage) >= measure->SheetCount)) {
        result = ErrorSheetPage;
    }
    if (FuncFailed(result) || m_vr8->GetStopMeasurement() || !stored) {
        return result;
    }
    const tMeasurementData& sheet = measure->Sheets[measurePage];
    const float* c = colour->MeasureColor.ColorValue;
    emit SetPatchColorDisplay(index, uint(sheet.PatchCount), int(position->Area), int(position->Row),
                              int(position->Column), uint(colour->MeasureColor.ColorSpace), c[0], c[1], c[2], c[3],
                              c[4], c[5], c[6], c[7]);
    if (measured == int(chart->Sheets[chartPage].PatchCount) || measured == sheet.PatchCount) {
        result = method == CVR8SDKController::MEASURE_METHOD_DESIGNATION ? SaveDesigMeasureData(false)
                                                                         : SaveRecogMeasureData();
        CheckError(result, 51);
    }
    return result;
}

FuncRetCode CModel::SaveMeasureResultDensity(unsigned index, const tVR8_PatchPosition* position,
                                             const tPreRadFactorValue* value, const tFakeColorValue* colour)
{
    if (!position || !value || !colour) {
        return ErrorPatchResult;
    }
    const FuncRetCode result =
        m_buffer->SaveMeasureResult(index, position, value, colour, CDataBuffer::SAVETO_MEASURE);
    CheckError(result, 24);
    return result;
}

FuncRetCode CModel::SaveMeasureErrorData(const tVR8_Image* image, SELECT_DATASTATE state)
{
    return m_buffer->SaveMeasureErrorData(image, unsigned(state));
}

FuncRetCode CModel::SaveDesigMeasureData(bool keptFailedSheet)
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int chartPage = m_buffer->GetChartCurrentPageNo();
    const int measurePage = m_buffer->GetMeasureCurrentPageNo();
    const bool chartPageValid = chartPage >= 0 && unsigned(chartPage) < chart->SheetCount && chart->Sheets;
    FuncRetCode result = 0;
    if (m_vr8->GetMeasureMethodChange()) {
        // A sheet pre-scanned for recognition and then measured against the
        // chart: the chart takes the sheet as it was recognised.
        result = chartPageValid
            ? m_documents->UpdateDesignationChart(m_selectChartID, chart->Sheets[chartPage], chartPage, false)
            : FuncRetCode(ErrorSheetPage);
    } else if (!chartPageValid || measurePage < 0 || unsigned(measurePage) >= chart->SheetCount) {
        return ErrorSheetPage;
    }
    if (FuncFailed(result)) {
        return result;
    }
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    if (!measure || !measure->Sheets || measurePage < 0 || unsigned(measurePage) >= measure->SheetCount) {
        return ErrorSheetPage;
    }
    measure->Sheets[measurePage].Page = chartPage + 1;
    if (m_buffer->IsFirstPage()) {
        int newID = 0;
        result = m_documents->CreateDesignationMeasure(newID, m_selectChartID, *measure);
        if (FuncSucceeded(result)) {
            m_runningMeasureID = newID;
            m_selectFileID = newID;
            m_selectDataType = DataTypeDesignationMeasure;
        }
    } else {
        result = m_documents->AppendDesignationMeasure(m_runningMeasureID, measure->Sheets[measurePage]);
    }
    if (FuncFailed(result)) {
        // The page counters stay: the sheet was not saved.
        return result;
    }
    m_buffer->IncremenetCurrentPageNo();
    if (m_buffer->IsLastPage()) {
        m_vr8->SetMeasureMethodChange(false);
        if (m_barcodeList.size() > 1) {
            result = m_documents->SortDeignationMeasure(m_runningMeasureID, m_barcodeList);
        }
        emit MeasurementFinished(int(m_selectDataType), m_runningMeasureID);
        EndRun();
        if (IsMaxCountMeasureAll()) {
            CheckError(ErrorMeasureCountMax, 52);
        }
    } else if (keptFailedSheet) {
        emit SetDesignationErrorDisplay(m_buffer->GetMeasureCurrentPageNo() - 1);
    }
    return result;
}

FuncRetCode CModel::SaveRecogMeasureData()
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (measure && measure->SheetCount > 0 && measure->Sheets && chart->SheetCount > 0) {
        measure->Sheets[0].Page = 1;
    }
    int newID = 0;
    FuncRetCode result = measure ? m_documents->CreateRecognitionMeasure(newID, *chart, *measure)
                                 : FuncRetCode(ErrorSheetPage);
    if (FuncSucceeded(result)) {
        m_selectFileID = newID;
        m_selectDataType = DataTypeRecognitionMeasure;
        m_selectChartID = 0;
        emit MeasurementFinished(int(DataTypeRecognitionMeasure), newID);
    } else {
        emit MeasurementFinished(int(m_selectDataType), m_runningMeasureID);
    }
    EndRun();
    if (IsMaxCountMeasureAll()) {
        CheckError(ErrorMeasureCountMax, 52);
    }
    return result;
}

FuncRetCode CModel::AutoCancelJob()
{
    if (!GetSetting().DeleteJob) {
        return 0;
    }
    int chartID = 0;
    switch (m_selectDataType) {
    case DataTypeDesignationChart:
    case DataTypeDensityChart:
        chartID = m_selectFileID;
        break;
    case DataTypeDesignationMeasure:
    case DataTypeDensityMeasure:
        chartID = m_selectChartID;
        break;
    default:
        return 0;
    }
    const bool density = m_selectDataType == DataTypeDensityChart || m_selectDataType == DataTypeDensityMeasure;
    unsigned jobID = 0;
    if (density) {
        const tDensityBalanceData* record = m_documents->FindDensityChart(chartID);
        jobID = record ? record->JobID : 0;
    } else {
        const tChartDesigData* record = m_documents->FindDesignationChart(chartID);
        jobID = record ? record->JobID : 0;
    }
    if (jobID == 0) {
        return 0;
    }
    const FuncRetCode result = m_vr8->DeleteJob(jobID);
    if (FuncSucceeded(result)) {
        if (density) {
            emit CheckOffDensityBalanceFromFileID(chartID);
        } else {
            emit CheckOffDesigChartFromFileID(chartID);
        }
    }
    return result;
}

// ---------------------------------------------------------------------------
// Stopping a run

void CModel::StopMeasurementVR8(bool bNextFeed)
{
    const bool pending = m_buffer->IsSaveMeasureData() && !m_buffer->IsSavedMeasureData();
    if (m_vr8->GetStopMeasurement()) {
        if (m_vr8Status.load() != VR8_STATUS_WAIT_NEXT_SHEET) {
            return;
        }
        UpdateVR8Status(VR8_STATUS_WAIT_SHEET);
        if (pending) {
            emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
            if (m_buffer->IsLastPage() && IsMaxCountMeasureAll()) {
                CheckError(ErrorMeasureCountMax, 52);
            }
        }
        EndRun();
        return;
    }
    m_vr8->StopMeasurement(bNextFeed);
    // Only a sheet with measured patches is kept; a sheet stopped before its
    // first patch would be saved as an empty page.
    if (pending && m_buffer->GetSavedPatchNumber() > 0) {
        FuncRetCode result = 0;
        if (m_vr8->GetMeasureMethod() == CVR8SDKController::MEASURE_METHOD_DESIGNATION) {
            if (m_appStatus.load() == APP_STATUS_MAIN) {
                result = SaveDesigMeasureData(false);
                emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
            }
        } else {
            result = SaveRecogMeasureData();
        }
        CheckError(result, 51);
    } else if (pending && !m_buffer->IsFirstPage()) {
        emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
    }
    if (!m_buffer->IsLastPage() && IsMaxCountMeasureAll()) {
        CheckError(ErrorMeasureCountMax, 52);
    }
    EndRun();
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

FuncRetCode CModel::CancelJobOf(unsigned& jobID)
{
    if (jobID == 0) {
        return 0;
    }
    const FuncRetCode result = m_vr8->DeleteJob(jobID);
    jobID = 0;
    return result;
}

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

FuncRetCode CModel::StartRecognition(int method)
{
    return m_vr8->StartRecognition(CVR8SDKController::MEASURE_METHOD(method == 1 ? 1 : 0));
}

FuncRetCode CModel::RecognitionModifySequence(int method)
{
    return m_vr8->RecognitionModifySequence(CVR8SDKController::MEASURE_METHOD(method == 1 ? 1 : 0));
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
    if (FuncSucceeded(result) && layout.PatchCount <= 0) {
        result = ErrorNoPatches;
    }
    if (FuncSucceeded(result)) {
        constexpr int IMAGE_WIDTH = 3638;
        constexpr int IMAGE_HEIGHT = 19000;
        std::vector<unsigned char> pixels(std::size_t(IMAGE_WIDTH) * IMAGE_HEIGHT, 0);
        std::vector<tVR8_PatchMeasurePoint> found(std::size_t(layout.PatchCount));
        std::memset(found.data(), 0, found.size() * sizeof(tVR8_PatchMeasurePoint));
        tVR8_Image image;
        std::memset(&image, 0, sizeof image);
        image.Width = IMAGE_WIDTH;
        image.Height = IMAGE_HEIGHT;
        image.BitPerPixel = 8;
        image.pData = pixels.data();
        result = m_vr8->GetChartImage(&image, found.data(), unsigned(found.size()));
        if (FuncSucceeded(result)) {
            for (const tVR8_PatchMeasurePoint& point : found) {
                points.append(point);
            }
        }
    }
    CheckError(result, 29, true);
    return result;
}

// ---------------------------------------------------------------------------
// Selected-patch values and the paper-white base

bool CModel::IsPatchWhite(const tChartDefinitionData::PatchColor& patch)
{
    if (patch.ColorSpace == -2) {
        return true;
    }
    if (patch.ColorSpace == 0) {
        return false;
    }
    if (patch.ColorSpace == 1) {
        return patch.ColorValue[0] == 255.0f && patch.ColorValue[1] == 255.0f && patch.ColorValue[2] == 255.0f;
    }
    const int count = patch.ColorSpace + 2;
    if (count <= 0 || count > PATCH_COLOR_VALUE_MAX) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (patch.ColorValue[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

FuncRetCode CModel::CalculateMeasureData(tMeasurementValue* out, const float* block,
                                         const tMeasureConditionSetting* setting, MeasureConditionIndex condition)
{
    if (!out) {
        return ErrorPatchResult;
    }
    return m_vr8->CalculateMeasureData(*out, block, setting, condition);
}

FuncRetCode CModel::GetSelectPatchMeasureData(tMeasurementValue* out, bool& measured, unsigned page, int area,
                                              int row, int column, MeasureConditionIndex condition,
                                              const tMeasureConditionSetting& conditions)
{
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    if (!measure || !measure->Sheets || area < 0 || row < 0 || column < 0) {
        return 0;
    }
    for (unsigned s = 0; s < measure->SheetCount; ++s) {
        const tMeasurementData& sheet = measure->Sheets[s];
        if (sheet.Page < 0 || unsigned(sheet.Page) != page) {
            continue;
        }
        if (!sheet.MeasureData || sheet.PatchCount <= 0) {
            return 0;
        }
        tMeasurementData::tMeasureData point;
        if (!GetPatchMeasureData(point, sheet.MeasureData, unsigned(sheet.PatchCount), unsigned(area),
                                 unsigned(row), unsigned(column))) {
            return 0;
        }
        measured = IsPatchMeasured(point.PreRadFactor.Value);
        if (!measured) {
            return 0;
        }
        return CalculateMeasureData(out, point.PreRadFactor.Value, &conditions, condition);
    }
    return 0;
}

FuncRetCode CModel::GetSelectPatchValueData(tPatchValue* value)
{
    if (!value) {
        return ErrorPatchResult;
    }
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    const int page = m_buffer->GetChartCurrentPageNo();
    if (page < 0 || unsigned(page) >= chart->SheetCount || !chart->Sheets) {
        return ErrorSheetIndex;
    }
    const tChartDefinitionData& sheet = chart->Sheets[page];
    tChartDefinitionData::PatchColor patch;
    const bool found = value->Area >= 0 && value->Row >= 0 && value->Column >= 0 && sheet.PatchColors
        && GetPatchColorData(patch, sheet.PatchColors, sheet.PatchCount, unsigned(value->Area),
                             unsigned(value->Row), unsigned(value->Column));
    value->ID = found ? patch.ID : 0;
    value->ColorSpace = found ? patch.ColorSpace : 0;
    for (int i = 0; i < PATCH_COLOR_VALUE_MAX; ++i) {
        value->ColorValue[i] = found ? patch.ColorValue[i] : 0.0f;
    }
    return 0;
}

namespace {

void AddMeasurementValue(tMeasurementValue& sum, const tMeasurementValue& add)
{
    for (int i = 0; i < 4; ++i) {
        sum.Density[i] += add.Density[i];
    }
    for (int i = 0; i < 3; ++i) {
        sum.Lab[i] += add.Lab[i];
        sum.LCh[i] += add.LCh[i];
        sum.XYZ[i] += add.XYZ[i];
    }
    for (int i = 0; i < MEASURE_SPECTRUM_COUNT; ++i) {
        sum.Spectrum[i] += add.Spectrum[i];
    }
}

void DivideMeasurementValue(tMeasurementValue& value, float count)
{
    for (float& v : value.Density) {
        v /= count;
    }
    for (int i = 0; i < 3; ++i) {
        value.Lab[i] /= count;
        value.LCh[i] /= count;
        value.XYZ[i] /= count;
    }
    for (float& v : value.Spectrum) {
        v /= count;
    }
}

} // namespace

FuncRetCode CModel::GetSelectPatchAverageData(tPatchValue* value, QVector<MeasureConditionIndex> conditions,
                                              const tMeasureConditionSetting& setting)
{
    if (!value) {
        return ErrorPatchResult;
    }
    const int used = qMin(conditions.size(), PATCH_VALUE_CONDITION_MAX);
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    FuncRetCode result = 0;
    int counted = 0;
    if (measure && measure->Sheets && chart->Sheets) {
        for (unsigned s = 0; s < measure->SheetCount; ++s) {
            const tMeasurementData& sheet = measure->Sheets[s];
            if (sheet.Page < 1 || unsigned(sheet.Page) > chart->SheetCount || !sheet.MeasureData
                || sheet.PatchCount <= 0) {
                continue;
            }
            const tChartDefinitionData& chartSheet = chart->Sheets[sheet.Page - 1];
            if (!chartSheet.PatchColors) {
                continue;
            }
            const unsigned areas = qMin(chartSheet.AreaCount, unsigned(CHART_AREA_MAX));
            for (unsigned a = 0; a < areas; ++a) {
                const int rows = chartSheet.AreaLayout[a].RowCount;
                const int columns = chartSheet.AreaLayout[a].ColumnCount;
                for (int r = 0; r < rows; ++r) {
                    for (int c = 0; c < columns; ++c) {
                        tChartDefinitionData::PatchColor patch;
                        tMeasurementData::tMeasureData point;
                        if (!GetPatchColorData(patch, chartSheet.PatchColors, chartSheet.PatchCount, a, unsigned(r),
                                               unsigned(c))
                            || !GetPatchMeasureData(point, sheet.MeasureData, unsigned(sheet.PatchCount), a,
                                                    unsigned(r), unsigned(c))
                            || !IsPatchMeasured(point.PreRadFactor.Value)
                            || !std::equal(patch.ColorValue, patch.ColorValue + PATCH_COLOR_VALUE_MAX,
                                           value->ColorValue)) {
                            continue;
                        }
                        for (int k = 0; k < used; ++k) {
                            tMeasurementValue computed;
                            result = CalculateMeasureData(&computed, point.PreRadFactor.Value, &setting,
                                                          conditions[k]);
                            AddMeasurementValue(value->AverageValue[k], computed);
                        }
                        ++counted;
                    }
                }
            }
        }
    }
    if (counted > 0) {
        for (int k = 0; k < used; ++k) {
            DivideMeasurementValue(value->AverageValue[k], float(counted));
        }
        if (counted > 1) {
            value->Averaged = true;
        }
    }
    return result;
}

bool CModel::SetPaperWhiteBase(const tMeasureConditionSetting* conditions)
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    tMeasurementDataSheets* measure = nullptr;
    m_buffer->GetMeasure(&measure);
    const tMeasureConditionSetting& setting = conditions ? *conditions
        : GetMeasureConditionSetting(m_appStatus.load() == APP_STATUS_MAIN ? MainWindow : DensityBalanceWindow);
    const QVector<MeasureConditionIndex> list = GetMeasureConditionIndexList(setting.MeasureConditionFlag);
    if (!measure || !measure->Sheets || !chart->Sheets) {
        return false;
    }
    for (unsigned k = 0; k < chart->SheetCount; ++k) {
        const tChartDefinitionData& chartSheet = chart->Sheets[k];
        if (!chartSheet.PatchColors) {
            continue;
        }
        for (unsigned s = 0; s < measure->SheetCount; ++s) {
            const tMeasurementData& sheet = measure->Sheets[s];
            if (sheet.Page != int(k + 1) || !sheet.MeasureData) {
                continue;
            }
            const int looked = qBound(0, sheet.MeasuredCount, qMax(0, sheet.PatchCount));
            for (unsigned p = 0; p < chartSheet.PatchCount; ++p) {
                const tChartDefinitionData::PatchColor& patch = chartSheet.PatchColors[p];
                if (!IsPatchWhite(patch)) {
                    continue;
                }
                for (int i = 0; i < looked; ++i) {
                    if (!EqualPatchPosition(patch, sheet.MeasureData[i])) {
                        continue;
                    }
                    if (FuncSucceeded(m_vr8->SetPaperWhiteBase(sheet.MeasureData[i].PreRadFactor.Value, &setting,
                                                               list))) {
                        return true;
                    }
                    break;
                }
            }
        }
    }
    return false;
}
