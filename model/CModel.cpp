// CModel: construction, selection, language, the error hand-shake, the settings, reference and diagnosis stores, signals.

#include "CModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMetaMethod>
#include <QThread>
#include <QTimer>
#include <QRegularExpression>
#include <QDir>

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
#include "CLXSDKController.h"
#include "MessageTables.h"
#include "Paths.h"

#include <VR8SDK.h>

namespace {

// How often a waiting caller looks at the acknowledgement: a thread other
// than the windows' sleeps between looks, the windows' own thread keeps its
// events flowing.
constexpr unsigned long ACKNOWLEDGE_POLL_MS = 500;
constexpr int ACKNOWLEDGE_POLL_GUI_MS = 20;

// Milliseconds of the system clock; both wait limits of the error hand-shake are measured with it.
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
    // A queued connection copies the arguments and looks up their types by name at run time. A
    // record type missing here would make Qt drop such a call with a warning.
    qRegisterMetaType<ChartDesigMeasureData*>("ChartDesigMeasureData*");
    qRegisterMetaType<ChartRecogData*>("ChartRecogData*");
    qRegisterMetaType<DensityBalanceData*>("DensityBalanceData*");
    qRegisterMetaType<QList<ChartDesigData>>("QList<ChartDesigData>");
    qRegisterMetaType<QList<ChartDesigMeasureData>>("QList<ChartDesigMeasureData>");
    qRegisterMetaType<QList<ChartRecogData>>("QList<ChartRecogData>");
    // The same type is registered under two names because the lookup uses the spelling in the
    // signal's declaration, with or without the leading "t".
    qRegisterMetaType<tSetting::DisplayDatalistColumn>("Setting::DisplayDatalistColumn");
    qRegisterMetaType<tSetting::DisplayDatalistColumn>("tSetting::DisplayDatalistColumn");
    qRegisterMetaType<ChartDefinitionDataSheets*>("ChartDefinitionDataSheets*");
    qRegisterMetaType<MeasurementData*>("MeasurementData*");

    qRegisterMetaType<tVR8_BarcodeData>("tVR8_BarcodeData");

    m_resources = new CResourceData(this);
    // IsPosGapEnable() reads m_arguments, which the initialiser list has already set.
    m_settings = new CApplicationData(this, IsPosGapEnable());
    m_documents = new CDocumentData(this);
    m_diagnosis = new CDiagnoseData(this);
    m_illuminants = new CIlluminantData(this);
    m_buffer = new CDataBuffer(this);
    m_files = new CIODataFile(this);
    m_vr8 = new CVR8SDKController(this);
    // The error hand-shake stops a measurement through m_vr8Run and not through m_vr8, so
    // SetVR8RunControl can put another control in its place.
    m_vr8Run = m_vr8;
    m_handyPatchPositions = new QList<tVRSDK_PatchPosition*>();
    m_handy = new CVRSDKController(this);
    m_lx = new CLXSDKController();

    // The windows see one source: the handheld's and the stores' events come
    // out of the model under the same names.
    connect(m_handy, &CVRSDKController::HandyMeasurementFinished, this, &CModel::HandyMeasurementFinished);
    // A loss during an awaited reading takes the way through ReportHandyInstrumentLost, while
    // HandyInstrumentGone below is passed straight to the windows' signal.
    connect(m_handy, &CVRSDKController::HandyInstrumentLost, this, &CModel::ReportHandyInstrumentLost);
    connect(m_handy, &CVRSDKController::HandyInstrumentBack, this, &CModel::HandyInstrumentBack);
    // Gone while no reading was awaited: the windows show it, nothing is reported.
    connect(m_handy, &CVRSDKController::HandyInstrumentGone, this, &CModel::HandyInstrumentLost);
    // Connected to the method below, which reads the chart and density lists again.
    connect(m_settings, &CApplicationData::CurrentUserEnvironmentChanged, this,
            &CModel::CurrentUserEnvironmentChanged);
    connect(m_settings, &CApplicationData::UpdateDatalistColumn, this, &CModel::UpdateDatalistColumn);
    connect(m_documents, &CDocumentData::CreateDesignationChartFinished, this,
            &CModel::CreateDesignationChartFinished);
    connect(m_documents, &CDocumentData::UpdateDesignationChartFinished, this,
            &CModel::UpdateDesignationChartFinished);
    // This one goes to a method instead of straight to the model's signal, because
    // FindDesignationChart may first have to break off a run.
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

// Starts the stores one after the other and returns 1 at the first failure, leaving the later ones
// unstarted. The order matters: the group recovery has to precede the document store, and the
// colour condition is read from settings that must be loaded by then. m_dataLoaded becomes true at
// the very end, so AppDataLoadSuccess() stands for the whole sequence.
FuncRetCode CModel::Initialize()
{
    if (FuncFailed(m_resources->Initialize())) {
        return 1;
    }
    // Taken before the settings and documents start: if one of them created the home directory, a
    // later test could no longer tell a first run.
    const bool firstRun = !QDir(GetHomeDirectory()).exists();
    if (FuncFailed(m_settings->Initialize())) {
        return 1;
    }
    // A renaming of data groups cut short is settled before the groups are
    // listed; the main window says how once it is up.
    m_groupRenameRecovery = m_documents->RecoverGroupRenames();
    if (FuncFailed(m_documents->Initialize(firstRun))) {
        return 1;
    }
    if (FuncFailed(m_diagnosis->Initialize()) || FuncFailed(m_illuminants->Initialize())) {
        return 1;
    }
    // The VR-8's colour options follow the main window's measuring conditions.
    const FuncRetCode colour = m_vr8->SetColorCondition(&GetMeasureConditionSetting(MainWindow),
                                                        MeasureConditionM1);
    // Unlike the store failures above, this one is also reported through CheckError, with code 9,
    // before Initialize gives up.
    if (FuncFailed(colour)) {
        CheckError(colour, 9);
        return 1;
    }
    m_dataLoaded = true;
    return 0;
}

// The stores finish in the reverse of their starting order, the settings last. The chain of ||
// ends at the first failure: if the diagnosis store fails, documents and settings are not
// finalized and the result is 2.
FuncRetCode CModel::Finalize()
{
    // A chart still waiting for the colours of a sheet never measured has none: it is not kept.
    DiscardChartColouredByMeasurement();
    if (FuncFailed(m_illuminants->Finalize()) || FuncFailed(m_diagnosis->Finalize())
        || FuncFailed(m_documents->Finalize()) || FuncFailed(m_settings->Finalize())) {
        return 2;
    }
    return 0;
}

QString CModel::GetDocumentFilePath(DataType type, int fileID, int chartFileID) const
{
    return m_documents->GetDocumentFilePath(type, fileID, chartFileID);
}

// Gathers the damaged files of the language, settings, document, diagnosis and illuminant stores
// in this order. An entry with an empty Path means that the store has nothing to tell and is left
// out.
QList<tDamagedStoreFile> CModel::GetDamagedStoreFiles() const
{
    QList<tDamagedStoreFile> files;
    const auto add = [&files](const tDamagedStoreFile& file) {
        if (!file.Path.isEmpty())
            files << file;
    };
    if (m_language)
        add(m_language->GetDamagedFile());
    add(m_settings->GetDamagedFile());
    for (const tDamagedStoreFile& file : m_documents->GetDamagedFiles())
        add(file);
    add(m_diagnosis->GetDamagedFile());
    add(m_illuminants->GetDamagedFile());
    return files;
}

// Runs when the settings store signals a changed user environment. The density list is read after
// the charts and is skipped if they fail, so at most one failure reaches CheckError; a result of 0
// reports nothing there.
void CModel::CurrentUserEnvironmentChanged()
{
    FuncRetCode result = m_documents->ReadChart();
    if (FuncSucceeded(result)) {
        result = m_documents->ReadDensity();
    }
    CheckError(result, 3);
}

// The run control is cleared first, so an error reported during the teardown finds no control and
// does not reach for a deleted VR-8 controller. The controllers then go in the reverse of their
// creation, before the buffer that was created ahead of them. An object set through
// SetVR8RunControl is not deleted here; it belongs to its caller.
CModel::~CModel()
{
    m_vr8Run = nullptr;
    // Has to run while the list still exists: the list holds plain pointers, and deleting it would
    // not free what they point to.
    ClearHandyPatchPositions();
    delete m_handyPatchPositions;
    m_handyPatchPositions = nullptr;
    delete m_lx;
    m_lx = nullptr;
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
    // A recognition measurement is selected without a chart ID; any chartID passed with it is not
    // remembered.
    if (type == DataTypeRecognitionMeasure) {
        m_selectChartID = 0;
    } else {
        // Without a chart ID the file ID takes its place: file 12 with chart 0 remembers chart 12,
        // file 12 with chart 5 remembers chart 5.
        m_selectChartID = chartID > 0 ? chartID : fileID;
    }
    // An ID of 0 or less changes the model's selection and leaves the buffer's records as they
    // are. The buffer gets chartID as it was passed, without the replacement above.
    if (fileID > 0) {
        return m_buffer->SetSelectData(type, fileID, chartID);
    }
    return 0;
}

// Hands the remembered selection to the buffer once more, which makes it select the same data
// again. Nothing happens while no file is selected, and a failure is not passed on to the caller.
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

// The sign is tested before the conversion: a selection of -1 turned into unsigned would equal
// 4294967295 and could match an ID by accident.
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
    case SDK_KIND_LX:
        return m_lx->GetSerial();
    default:
        return QString();
    }
}

// The switch counts only as the first argument after the program name and in exactly this
// spelling; at a later position it has no effect. The constructor calls this, so it must not
// depend on any store.
bool CModel::IsPosGapEnable() const
{
    return m_arguments && m_arguments->size() > 1
        && m_arguments->at(1) == QLatin1String("/PosGap");
}

// ---------------------------------------------------------------------------
// Language

bool CModel::SetLanguageCode(const QString& code)
{
    // A model built without a language object accepts every code and stores none; the getters
    // below then answer with empty values, or "eng" for the default code.
    if (!m_language) {
        return true;
    }
    m_language->SetCode(code);
    // The new code is already set in memory when writing fails. The failure is shown as a message
    // and the return value stays true, so the caller cannot learn of it from there.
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
    // The status tells which window stands in front. ReportError drops a message whose status
    // leads to Nowhere, so a new status that should show errors has to be added to one of the two
    // groups.
    switch (status) {
    case APP_STATUS_MAIN:
    case APP_STATUS_CREATE_CHART:
    case APP_STATUS_SETTING:
    case APP_STATUS_CONNECT:
    case APP_STATUS_NETWORK:
    case APP_STATUS_EDIT_POINTS:
    case APP_STATUS_ABOUT:
    case APP_STATUS_DIAGNOSIS:
    case APP_STATUS_TILE_MEASURE:
    case APP_STATUS_STANDARD_SETTING:
    case APP_STATUS_TOLERANCE_SETTING:
        return Route::Main;
    case APP_STATUS_DENSITY_CHART:
    case APP_STATUS_DENSITY:
    case APP_STATUS_DENSITY_SAVE: // the save dialog stands in front of the density window
    case APP_STATUS_DENSITY_CONNECT:
        return Route::Density;
    default:
        return Route::Nowhere;
    }
}

// Differs from ErrorRoute in that it compares ranges, so it depends on the numeric order of the
// APP_STATUS values. A status inserted between two existing ones joins the window of the range
// around it without any change here.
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
    return CheckError(result, code, QStringList(), noStop);
}

// A code other than 0 reports that code if result is not 0: CheckError(5, 3) shows message 3, and
// CheckError(0, 3) shows nothing of its own. Code 0 is the instrument's stop report and releases
// the parked message. Every path returns 0, so a caller must act on its own result and not on this
// one.
int CModel::CheckError(int result, ErrorCode code, const QStringList& args, bool noStop)
{
    // 1. The code to report.  A message parked while a measurement stops wins
    // over later failures of the same run until the stop is reported.
    if (code != 0) {
        // Tested before result, so even a successful call brings out a parked message that is
        // overdue. Within the limit a new failure is dropped, because the parked one is taken as
        // the first cause.
        if (m_parkedCode.load() != 0) {
            if (NowMs() - m_parkedSince.load() < m_parkedLimitMs) {
                return 0;
            }
            // The stop report never came: show the parked message now rather
            // than silencing every later failure.
            const int stale = m_parkedCode.exchange(0);
            // The exchange lets a single thread take the message; any other gets 0 here. It is
            // reported with noStop set, since without it ReportError could ask for a stop and park
            // the message again. Afterwards the call goes on with its own result.
            if (stale != 0) {
                ReportError(stale, true, TakeParkedArgs());
            }
        }
        if (result == 0) {
            return 0;
        }
    } else {
        // Reading and clearing in one step keeps two stop reports from showing the message twice.
        // A stop report with nothing parked ends here.
        code = m_parkedCode.exchange(0);
        if (code == 0) {
            return 0;
        }
        ReportError(code, noStop, TakeParkedArgs());
        return 0;
    }
    ReportError(code, noStop, args);
    return 0;
}

// The swap empties the parked list under the lock, so the arguments cannot turn up again with a
// later message that has none.
QStringList CModel::TakeParkedArgs()
{
    QMutexLocker lock(&m_errorArgsMutex);
    QStringList args;
    args.swap(m_parkedArgs);
    return args;
}

QString CModel::ErrorMessageText(int code) const
{
    // The arguments come from the last report of this code: if the same code is reported twice
    // before the text is fetched, both fetches show the later arguments.
    const QString text = GetErrorData(code).message;
    QStringList args;
    {
        QMutexLocker lock(&m_errorArgsMutex);
        args = m_errorArgs.value(code);
    }
    // In one pass, so that an argument holding "%2" stays as it is.
    switch (args.size()) {
    case 0:
        return text;
    case 1:
        return text.arg(args.at(0));
    case 2:
        return text.arg(args.at(0), args.at(1));
    // Three or more arguments end here, and those beyond the third are not used.
    default:
        return text.arg(args.at(0), args.at(1), args.at(2));
    }
}

// Either parks the message until the VR-8 has stopped, drops it, or shows it and blocks the caller
// until it is acknowledged, nobody listens or the time limit passes. It takes m_errorArgsMutex and
// m_errorAckMutex itself, and slots run inside the emit, so it must not be called with either of
// them held.
void CModel::ReportError(ErrorCode code, bool noStop, const QStringList& args)
{
    // 2. A running VR-8 measurement is stopped first; the message waits for
    // the instrument's stop report (CheckError(0, 0)).
    if (m_vr8Run && !noStop && !m_vr8Run->GetStopMeasurement()) {
        // Asked for when no stop is under way yet. If GetStopMeasurement() is already true, no
        // second stop is requested and the message goes on to step 3.
        if (FuncSucceeded(m_vr8Run->StopMeasurement(false))) {
            {
                QMutexLocker lock(&m_errorArgsMutex);
                m_parkedArgs = args;
            }
            // Arguments and time are stored before the code, because a parked code other than 0
            // tells CheckError that both are ready. With the code first, a stop report on another
            // thread could take the message without its arguments, or judge it by an old time.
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
    // The status was read once, so both comparisons see the same value. While the instrument waits
    // for a sheet or feeds one, the filter does not apply and unmarked messages are shown too.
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
    // The route follows the status at this moment. A parked message is therefore shown by the
    // window in front when the stop is reported, not by the one in front when the error happened.
    if (route == Route::Nowhere) {
        return;
    }
    {
        // Stored before the signal goes out, because a slot may ask ErrorMessageText(code) for the
        // finished text at once.
        QMutexLocker lock(&m_errorArgsMutex);
        m_errorArgs.insert(code, args);
    }
    const bool gui = IsGuiThread();
    unsigned ticket = 0;
    {
        QMutexLocker lock(&m_errorAckMutex);
        ticket = ++m_errorTickets;
        // An acknowledgement that found no open ticket is used up here. With one spare, ticket 5
        // is not added to the open list, the wait below finds it closed and ends at once, and the
        // spare count is back at 0.
        if (m_spareErrorAcknowledgements > 0) {
            --m_spareErrorAcknowledgements;
        } else {
            m_openErrorTickets << ticket;
        }
        // On the windows' thread a directly connected slot can open its box inside the emit, and
        // further errors can nest in that box's event loop. The list keeps the tickets in the
        // order of nesting, which ErrorMessagePushOK needs.
        if (gui) {
            m_deliveringErrorTickets << ticket;
        }
    }
    // The signal is remembered so that the wait can keep asking whether a window is still
    // connected to it.
    QMetaMethod signal;
    if (route == Route::Main) {
        signal = QMetaMethod::fromSignal(&CModel::ErrorMessage);
        emit ErrorMessage(code);
    } else {
        signal = QMetaMethod::fromSignal(&CModel::ErrorMessageDensity);
        emit ErrorMessageDensity(code);
    }
    // The emit has returned, so the ticket no longer counts as being delivered. It may still be
    // open, for instance if the slot was queued, and is then answered as the oldest open one when
    // its turn comes.
    if (gui) {
        QMutexLocker lock(&m_errorAckMutex);
        m_deliveringErrorTickets.removeOne(ticket);
    }

    // 5.-7. Wait for the acknowledgement while a window listens.
    WaitForAcknowledgement(ticket, signal);
}

// The thread the model lives in is taken as the windows' thread. Moving the model to another
// thread would give the waits the wrong manner of waiting.
bool CModel::IsGuiThread() const
{
    return QThread::currentThread() == thread();
}

bool CModel::IsErrorOpen(unsigned ticket) const
{
    QMutexLocker lock(&m_errorAckMutex);
    return m_openErrorTickets.contains(ticket);
}

// Returns true once the ticket is answered, false when nobody listens or the limit is reached. The
// two failures treat the ticket differently: without a listener it is removed, so it cannot
// swallow an answer meant for another message; after the limit it stays open, so a late answer is
// booked to it and does not become a spare.
bool CModel::WaitForAcknowledgement(unsigned ticket, const QMetaMethod& signal)
{
    const qint64 deadline = NowMs() + m_acknowledgeLimitMs;
    // The event loop needs a running application object; without one the wait falls back to
    // sleeping.
    const bool gui = IsGuiThread() && QCoreApplication::instance();
    while (IsErrorOpen(ticket)) {
        // Asked again in every round, so a window that disconnects during the wait ends it too.
        if (!isSignalConnected(signal)) {
            // Nobody shows the message, so nobody will acknowledge it.
            QMutexLocker lock(&m_errorAckMutex);
            m_openErrorTickets.removeOne(ticket);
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
            // A sleeping thread looks again after 500 ms, so it can notice an answer, or pass the
            // deadline, by up to about half a second late.
            QThread::msleep(ACKNOWLEDGE_POLL_MS);
        }
    }
    return true;
}

void CModel::ErrorMessagePushOK()
{
    QMutexLocker lock(&m_errorAckMutex);
    // A box shown inside another one's event loop closes before it: the
    // innermost message delivered on this thread is the one answered.
    // Counting answers in order instead would leave that message waiting for
    // the outer box, which cannot return before the inner wait ends.
    if (IsGuiThread()) {
        // With message 1 on the screen and message 2 raised inside its box, both lists hold 1, 2.
        // The first OK closes ticket 2, the second ticket 1. Tickets in delivery that are no
        // longer open are passed over.
        for (int i = m_deliveringErrorTickets.size() - 1; i >= 0; --i) {
            if (m_openErrorTickets.removeOne(m_deliveringErrorTickets[i])) {
                return;
            }
        }
    }
    // Reached from another thread, or when no message in delivery is still open: the oldest open
    // ticket is answered.
    if (!m_openErrorTickets.isEmpty()) {
        m_openErrorTickets.removeFirst();
    } else {
        // The answer came while no ticket was open. It is kept for the next ReportError, which
        // then does not wait.
        ++m_spareErrorAcknowledgements;
    }
}

// Waits for the messages reported before this call and not for later ones, so a steady flow of new
// errors cannot prolong it. It sleeps without running events: on the windows' thread it would hold
// up the very answer it waits for until the limit passes.
void CModel::WaitErrorMessagePushOK()
{
    unsigned last = 0;
    {
        QMutexLocker lock(&m_errorAckMutex);
        last = m_errorTickets;
    }
    const auto anyOpen = [this, last] {
        QMutexLocker lock(&m_errorAckMutex);
        for (const unsigned ticket : m_openErrorTickets) {
            // With last = 3 and tickets 2 and 4 open, the wait ends as soon as 2 is answered,
            // although 4 is still on the screen.
            if (ticket <= last) {
                return true;
            }
        }
        return false;
    };
    const qint64 deadline = NowMs() + m_acknowledgeLimitMs;
    while (anyOpen() && NowMs() < deadline) {
        QThread::msleep(ACKNOWLEDGE_POLL_MS);
    }
}

// The status decides where errors and VR-8 status changes go. It is atomic because ReportError may
// read it on any thread.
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

// The result is passed to the main or the density chart window. In every other status it is
// dropped, even in APP_STATUS_DENSITY, which IsMeasureReady() accepts.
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
    // Stored before the signal and also when no window is told, because GetVR8Status() and the
    // automatic feed filter in ReportError rely on it.
    m_vr8Status.store(status);
    switch (VR8StatusRoute(m_appStatus.load())) {
    case Route::Main:
        // The cast selects the signal, which takes an int. Without it the call would match this
        // method itself and recurse without end.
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

// The model keeps the pointer without owning it, so the control has to outlive its use here. With
// null, ReportError neither stops a measurement nor filters messages during automatic feed. m_vr8
// is unaffected and goes on answering GetSerial.
void CModel::SetVR8RunControl(CVR8RunControl* control)
{
    m_vr8Run = control;
}

// Both limits are in milliseconds. With an acknowledge limit of 0, a message is shown and its wait
// ends in the first round; with a parked limit of 0, the next CheckError with a code shows the
// parked message without waiting for the stop report.
void CModel::SetErrorWaitLimits(int acknowledgeMs, int parkedMs)
{
    m_acknowledgeLimitMs = acknowledgeMs;
    m_parkedLimitMs = parkedMs;
}

// ---------------------------------------------------------------------------
// Settings

FuncRetCode CModel::SetSavePath(const QString& path) { return m_settings->SetSavePath(path); }
FuncRetCode CModel::SetSetting(const tSetting& setting) { return m_settings->SetSetting(setting); }

FuncRetCode CModel::SetAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting)
{
    // The settings store takes the packed form, so the conversion has to happen on the way in;
    // GetAdjustDensitySaveSetting hands out what the store holds.
    return m_settings->SetAdjustDensitySaveSetting(PackAdjustDensitySaveSetting(setting));
}

FuncRetCode CModel::SetMeasureConditionSetting(const tMeasureConditionSetting& setting,
                                               MainWindowType window)
{
    return m_settings->SetMeasureConditionSetting(setting, window);
}

FuncRetCode CModel::SetNextRegularCalibrationDateTime(const QString& dateTime)
{
    // A failure is both reported here with code 2 and returned, so a caller that reports it again
    // would show it twice.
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
    // Has to use the same pixels per module as GetBarcodeSize, otherwise the margin would not fit
    // the size of the code.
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
// Diagnosis

FuncRetCode CModel::SetVerificationHistoryData(unsigned count, tVerificationHistoryData* records)
{
    return m_diagnosis->SetVerificationHistoryData(count, records);
}

// The result is 0 in every case, as in the two other getters of this section, so it says nothing
// about whether records exist.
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

// The reference can be written to, and such a change goes past SetInstrumentStandardInfo and
// whatever that does with new values.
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
// Small emitting operations

void CModel::SetMainWindowChartCanvas(CHART_CANVAS page)
{
    // The cast to int selects the signal of the same name. With the enum value the call would come
    // back to this method without end.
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
    // The signal's name differs from this method's in the case of its first letter alone; writing
    // the capital S here would make the method call itself.
    emit setMeasurementRestartEnable(enable);
}

void CModel::SetDesignationMeasureItemBackColor()
{
    // The overload with an ID is the signal; the windows are told the ID of the running
    // measurement.
    emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
}

// Stands between the document store's signal and the windows' signal of nearly the same name. On
// the first page of a run nothing has to be undone and the find is simply passed on.
void CModel::FindDesignationChart(int fileID, int pageNo)
{
    if (!m_buffer->IsFirstPage()) {
        // The QR code of a fed sheet named another chart in the middle of a
        // multi-sheet run: the run under way is broken off.
        emit SetDesignationMeasureItemBackColor(m_runningMeasureID);
        // Cleared before the find is passed on, so a window that asks for the page numbers in its
        // slot does not meet those of the broken-off run.
        m_buffer->ClearCurrentPageNo();
    }
    emit FindDesignationChartFound(fileID, pageNo);
}

