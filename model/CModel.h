#ifndef CMODEL_H
#define CMODEL_H

// The one door through which every window reaches data and instruments.  The
// model owns the stores, the working buffer, the file formats and the three
// instrument controllers, keeps the little state that ties them together
// (selection, application status, VR-8 status) and reports back to the
// windows through its signals only.
//
// Record pointers handed out by signals and getters point into the buffer or
// the document store; receivers must not free them.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

#include "ChartRecords.h"
#include "DiagnoseRecords.h"
#include "DurableSave.h"
#include "ResultCodes.h"
#include "SettingRecords.h"
#include "Vocabulary.h"
#include "DocumentIndexRecords.h"
#include "CResourceData.h"
#include "CIlluminantData.h"
#include "VR8SDK.h"

struct tImportedChartName;
struct CgatsSetsFault;
namespace IlluminantFile {
struct Fault;
}
class CLanguage;
class CResourceData;
class CApplicationData;
class CDocumentData;
class CDiagnoseData;
class CIlluminantData;
class CDataBuffer;
class CIODataFile;
class CVR8RunControl;
class CVR8SDKController;
class CVRSDKController;
class CLXSDKController;
struct tNetworkSetting;
class QMetaMethod;

// Position of a chart patch that the next handheld measurement measures; the
// handheld controller defines it.
struct tVRSDK_PatchPosition;
typedef tVRSDK_PatchPosition VRSDK_PatchPosition;

class CModel : public QObject
{
    Q_OBJECT

public:
    // Which window or dialog is in front; routes status and error signals.
    enum APP_STATUS {
        APP_STATUS_MAIN = 0,
        APP_STATUS_UNUSED_1 = 1,
        APP_STATUS_CREATE_CHART = 2,
        APP_STATUS_SETTING = 3,
        APP_STATUS_CONNECT = 4,
        APP_STATUS_NETWORK = 5,
        APP_STATUS_EDIT_POINTS = 6,
        APP_STATUS_DENSITY_CHART = 7,
        APP_STATUS_DENSITY = 8,
        APP_STATUS_UNUSED_9 = 9,
        APP_STATUS_UNUSED_10 = 10,
        APP_STATUS_UNUSED_11 = 11,
        APP_STATUS_DENSITY_SAVE = 12,
        APP_STATUS_DENSITY_CONNECT = 13,
        APP_STATUS_ABOUT = 14,
        APP_STATUS_DIAGNOSIS = 15,
        APP_STATUS_TILE_MEASURE = 16,
        APP_STATUS_STANDARD_SETTING = 17,
        APP_STATUS_TOLERANCE_SETTING = 18
    };

    // The VR-8 state shown to the user (texts with the VR-8 connection).
    enum VR8_STATUS {
        VR8_STATUS_DISCONNECTED = 0,
        VR8_STATUS_LOST = 1,
        VR8_STATUS_WAIT_SHEET = 2,
        VR8_STATUS_FEEDING = 3,
        VR8_STATUS_FATAL = 4,
        VR8_STATUS_PRESCANNING = 5,
        VR8_STATUS_PRESCANNED = 6,
        VR8_STATUS_MEASURING = 7,
        VR8_STATUS_WAIT_SHEET_8 = 8,
        VR8_STATUS_WAIT_NEXT_SHEET = 9,
        VR8_STATUS_COVER_OPEN = 10,
        VR8_STATUS_PAPER_JAM = 11,
        VR8_STATUS_OTHER_PC = 12
    };

    // 0: a recognition measurement (or nothing) is selected, a fed sheet is
    // recognised without a chart; 1: a chart is selected and measured against.
    enum SELECT_DATASTATE {
        SELECT_DATASTATE_RECOGNITION = 0,
        SELECT_DATASTATE_CHART = 1
    };

    // Source of the illuminant chosen in the illuminant dialog; any other
    // value means no source.
    enum SELECT_LIIUMINANT_KIND : int {
        SELECT_LIIUMINANT_NONE = 0,
        SELECT_LIIUMINANT_FILE = 1,
        SELECT_LIIUMINANT_VRSDK = 2,
        SELECT_LIIUMINANT_VADUD = 3
    };

    enum SDK_KIND {
        SDK_KIND_VR8 = 0,
        SDK_KIND_HANDHELD = 1,
        SDK_KIND_LX = 2
    };

    // Page of the main window's stack of chart canvases.
    enum CHART_CANVAS {
        CHART_CANVAS_LAYOUT = 0,
        CHART_CANVAS_MEASURED = 1
    };

    // Result codes of the model.
    enum : FuncRetCode {
        ErrorLanguageWrite = 10001,
        ErrorNoPreScanImage = 10001,
        ErrorPatchResult = 10002,
        ErrorSheetIndex = 10004,
        ErrorRecognitionMeasureName = 10024,
        ErrorChartName = 10025,
        ErrorMeasureName = 10026,
        ErrorSheetPage = 10017,
        ErrorNoPatches = 10029,
        ErrorJobChart = 10036,
        ErrorSheetRefused = 10092, // a page whose QR code names no sheet of the run under way
        ErrorMeasureCountMax = 10038,
        ErrorChartCountMax = 10039,
        ErrorOneDevice = 10042,
        ErrorDelete = 10045,
        ErrorOtherInstrument = 10046,
        ResultPasswordSentInClear = 10080, // a printer took its password readable (a warning)
        // Not a failure: a chart was stored under another name than the one
        // given (cleaned, cut, or with "-N" added), which is said.
        ChartNameTold = 10091
    };

    CModel(CLanguage* language, QStringList* arguments, QObject* parent = nullptr);
    ~CModel() override;

    FuncRetCode Initialize();
    bool AppDataLoadSuccess() const;
    FuncRetCode Finalize();
    // The store files that could not be read and were passed over so far
    // (language and settings files, charts and measurements, diagnosis and
    // illuminant files, in the order they are read at start-up), each with
    // the copy kept of it.
    QList<tDamagedStoreFile> GetDamagedStoreFiles() const;
    // The file of a listed document, for a message that names it.
    QString GetDocumentFilePath(DataType type, int fileID, int chartFileID) const;

    // Selection of a data item (the data list's current item).
    FuncRetCode SetSelectFileID(DataType type, int fileID, int chartID);
    FuncRetCode GetSelectFileID(int* fileID, DataType* type) const;
    bool IsEqualSelectDataFileID(unsigned fileID) const;
    int GetSelectChartID() const;
    FuncRetCode SetSelectDataState(SELECT_DATASTATE state);
    FuncRetCode GetSelectDataState(SELECT_DATASTATE* out) const;

    // Instrument identity and program options.
    QString GetSerial(SDK_KIND kind) const;
    bool IsPosGapEnable() const;

    // Language.
    bool SetLanguageCode(const QString& code);
    QString GetLanguageCode() const;
    QStringList GetLanguageDisplayNames() const;
    QString GetLanguageName() const;
    QString GetLanguageDefaultCode() const;

    // Error hand-shake and application status.
    int CheckError(int result, ErrorCode code, bool noStop = false);
    // The same for a message whose text takes arguments: its %1, %2 ... are
    // filled with `args` where the window shows it (ErrorMessageText).
    int CheckError(int result, ErrorCode code, const QStringList& args, bool noStop = false);
    // After a file written for the person failed with a cause the system
    // gave (70001, 70002): tells which file was not written and why
    // (MessageFilesNotWritten) and returns true; false, saying nothing, for
    // any other result.
    bool ReportFileNotWritten(FuncRetCode result, const QString& path);
    // The text of message `code` as a window shows it: with the arguments it
    // was last reported with.
    QString ErrorMessageText(int code) const;
    void ErrorMessagePushOK();
    void WaitErrorMessagePushOK();
    void UpdateAppStatus(APP_STATUS status);
    APP_STATUS GetAppStatus() const;
    bool IsMeasureReady() const;
    void MatchingMessage(int result);

    // VR-8 status as the windows show it.
    void UpdateVR8Status(VR8_STATUS status);
    VR8_STATUS GetVR8Status() const;

    // What the error hand-shake asks of a running VR-8 measurement.  Not owned;
    // null while no VR-8 measurement can run.
    void SetVR8RunControl(CVR8RunControl* control);
    // Upper bounds of the hand-shake's waits, in milliseconds: how long a
    // message waits for its acknowledgement, and how long a message parked
    // while a measurement stops waits for the stop report.
    void SetErrorWaitLimits(int acknowledgeMs, int parkedMs);

    // Checked document operations.
    // Whether the selected designation chart may take the name: 0, or
    // ErrorChartName after its message was shown (a length out of range, a
    // character its QR code or the store cannot take, a QR chart's name
    // longer than its pages can print, a name whose larger QR code would
    // print over a patch).  UpdateDesignationChart checks the same.
    // The checks apply to the name the chart would be stored under (with
    // "-N" when another chart has the name); one that the added number makes
    // too long is refused with MessageChartNameTakenTooLong.
    FuncRetCode CheckDesignationChartName(const QString& name);
    // Tells, in the window in front, the name a chart read from a file was
    // stored under when it is not the name the file gave: cleaned of
    // characters a chart name cannot hold, cut, or told apart from another.
    void TellImportedChartName(const tImportedChartName& imported, const QString& stored);
    // The name the selected designation chart would be stored under if named `name`.
    QString StoredDesignationChartName(const QString& name) const;
    // The same check of `name` for `chart` as it is being designed (its QR
    // flag and pages), which need not be the selected one.
    FuncRetCode CheckDesignationChartName(const QString& name, const tChartDefinitionDataSheets& chart);
    FuncRetCode UpdateDesignationChart(const QString& name);
    FuncRetCode UpdateDesignationMeasure(const QString& name);
    FuncRetCode UpdateRecognitionMeasure(const QString& name);
    // Renames the selected density chart; the store tells it apart from
    // another chart of its template with "-N", which is said unless
    // tellTaken is false (the caller then tells the name stored).
    FuncRetCode UpdateDensityChart(const QString& name, bool tellTaken = true);
    FuncRetCode UpdateDensityMeasure(const QString& name);
    FuncRetCode UpdateDesignationChart(unsigned diameter);
    FuncRetCode UpdateDesignationChartBarcode();
    FuncRetCode DeleteDesignationChart(int fileID);
    FuncRetCode DeleteDensityChart(int fileID);
    FuncRetCode DeleteDesignationMeasure(int fileID);
    FuncRetCode DeleteRecognitionMeasure(int fileID);
    FuncRetCode DeleteDensityMeasure(int fileID);
    bool CheckDesignationCountMax();
    bool CheckAdjustDensityCountMax();
    bool IsUpdateDesignationChartName(const QString& name) const;
    bool IsDesignationMeasureNotCompete(int fileID);

    // Settings (the settings store).
    FuncRetCode SetSavePath(const QString& path);
    FuncRetCode SetSetting(const tSetting& setting);
    FuncRetCode SetAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting);
    FuncRetCode SetMeasureConditionSetting(const tMeasureConditionSetting& setting, MainWindowType window);
    FuncRetCode SetNextRegularCalibrationDateTime(const QString& dateTime);
    void SetGeometry(const QByteArray& geometry, MainWindowType window);
    void SetState(const QByteArray& state, MainWindowType window);
    void SetItemState(const QByteArray& state, MainWindowType window);
    const QString& GetSavePath() const;
    const QByteArray& GetGeometry(MainWindowType window) const;
    const QByteArray& GetState(MainWindowType window) const;
    const QByteArray& GetItemState(MainWindowType window) const;
    const tSetting& GetSetting() const;
    tSetting& GetSetting();
    const tAdjustDensitySaveSetting& GetAdjustDensitySaveSetting() const;
    const tMeasureConditionSetting& GetMeasureConditionSetting(MainWindowType window) const;
    const QString& GetNextRegularCalibrationDateTime() const;
    bool SearchPrinterSetting(tPrinterSetting& out, QString ipAddress);
    bool IsPrinterSettingCountMaX() const;
    void SetFormatInputChart(int format);
    int GetFormatInputChart() const;
    void SetFormatOutputMeasure(int format);
    int GetFormatOutputMeasure() const;
    bool IsDensityPreInstallChartUpdated() const;
    int GetDensityPreInstallChartCurrentVersion() const;
    int GetDensityPreInstallChartLatestVersion() const;

    // Printer passwords and the keyring (CModelKeyring.cpp).
    // True once per run, after the keyring failed to give or keep a
    // registered printer's password (it is then held for this run only); the
    // window tells the user.  Saving the settings never fails for it.
    bool TakePrinterPasswordReport();

    // Reference lists.
    QStringList GetBarcodeNames() const;
    QStringList GetTemplateNames() const;
    QStringList GetInstrumentNames() const;
    QStringList GetPageSizeNames() const;
    int GetBarcodeSize(const tVR8_BarcodeData& data) const;
    int GetBarcodeImageMargin() const;
    int GetTemplateType(int index) const;
    int GetAdjustmentType(int index) const;
    QList<unsigned> GetInstrumentNos(int index) const;
    QString GetPageSizeName(int index) const;
    int GetPageSizeWidthMin(int index) const;
    int GetPageSizeHeightMin(int index) const;
    int GetPageSizeWidthMax(int index) const;
    int GetPageSizeHeightMax(int index) const;
    bool IsPageSizeCustom(int index) const;
    int SearchPageSize(unsigned unit, int width, int height) const;
    int SearchPageSize(int width, int height) const;
    int SearchPageSizeWithin(int width, int height) const;
    int GetLeftTopXMin() const;
    int GetLeftTopXMax() const;
    int GetLeftTopYMin() const;
    int GetLeftTopYMax() const;
    int GetPatchCountRowMin() const;
    int GetPatchCountRowMax() const;
    int GetPatchCountColumnMin() const;
    int GetPatchCountColumnMax() const;
    QStringList GetColorSpaceTitles(unsigned colorSpace) const;
    float GetColorSpaceMin(unsigned colorSpace) const;
    float GetColorSpaceMax(unsigned colorSpace) const;
    float GetColorSpaceInit(unsigned colorSpace) const;
    QList<tSetting::Channel> GetChannels() const;
    QString GetAddFileName(const QString& key) const;
    QPoint GetPatchLocation(int patchID, PatchLocationType type) const;
    int GetPatchLocationRowNumber() const;
    int GetPatchLocationColumnNumber() const;
    QString GetBarcodeColorDensityControlKey(const tVR8_BarcodeData& data) const;
    QString GetBarcodeDensityBalanceKey(const tVR8_BarcodeData& data) const;

    // Documents (the chart and measurement store); the buffer reads through these.
    // Hands the edited list of data groups to the store (renames all or
    // none, new groups with their folders) and shows what failed; the
    // settings name the current group under its new name at once.  0, or the
    // store's result when anything failed.
    FuncRetCode SetUserEnvironments(const QStringList& names);
    QStringList& GetUserEnvironments();
    // The group named in the last failure of SetUserEnvironments (the
    // messages MessageDataGroupRenameFailed and MessageDataGroupAddFailed).
    const tUserEnvironmentFailure& GetUserEnvironmentFailure() const { return m_userEnvironmentFailure; }
    // Whether a data group may not take the name: the store names its own
    // files or folders so (CDocumentData::IsReservedUserEnvironmentName).
    static bool IsReservedUserEnvironmentName(const QString& name);
    // Has the settings name the current data group `name` (it was renamed):
    // written at once; quietly (at start-up, before the groups are listed)
    // without reloading the lists and without a message.  False when the
    // settings could not be written.
    bool RenameCurrentUserEnvironment(const QString& name, bool quietly);
    // How a renaming of data groups cut short at the last end of the program
    // was settled at this start.
    const tGroupRenameRecovery& GetGroupRenameRecovery() const { return m_groupRenameRecovery; }
    // Its message, texts filled in; code 0 and no text when none was cut short.
    QString GroupRenameRecoveryMessage(ErrorCode* code) const;
    QList<tChartDesigData>& GetDesignationChart();
    QList<tChartDesigMeasureData>& GetDesignationMeasure();
    QList<tDensityBalanceData>& GetDensityChart();
    QList<tChartDesigMeasureData>& GetDensityMeasure();
    tChartDesigData& GetSelectDesignationChart();
    tChartDesigMeasureData& GetSelectDesignationMeasure();
    tChartRecogData& GetSelectRecognitionMeasure();
    tDensityBalanceData& GetSelectDensityChart();
    tChartDesigMeasureData& GetSelectDensityMeasure();
    bool IsMaxCountMeasureAll() const;
    bool IsMaxCountDesignationChart() const;
    bool IsDesignationMeasure(int chartFileID) const;
    bool IsDensityMeasure(int chartFileID) const;
    FuncRetCode CreateDesignationChart(const tChartDefinitionDataSheets& chart);
    FuncRetCode UpdateDesignationChart(const tChartDefinitionDataSheets& chart);
    FuncRetCode CreateDesignationChartFromRecognitionMeasure(const QList<int>& recognitionIDs);
    FuncRetCode CreateDensityChart(unsigned templateNo, unsigned instrumentNo,
                                   const tChartDefinitionDataSheets& chart);
    FuncRetCode ReadChart();
    FuncRetCode ReadDensity();
    QString GetNextDesignationChartName() const;
    FuncRetCode ReadDesignationChart(tChartDefinitionDataSheets& chart, int fileID);
    FuncRetCode ReadDesignationMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID);
    FuncRetCode ReadRecognitionMeasure(tChartDefinitionDataSheets& chart, tMeasurementDataSheets& measure,
                                       int fileID);
    FuncRetCode ReadDensityChart(tChartDefinitionDataSheets& chart, int fileID);
    FuncRetCode ReadDensityMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID);

    // Diagnosis (the diagnosis store).
    FuncRetCode SetVerificationHistoryData(unsigned count, tVerificationHistoryData* records);
    FuncRetCode GetVerificationHistoryData(unsigned* count, tVerificationHistoryData** records);
    FuncRetCode SetStandardData(unsigned count, tInstrumentStandardData* values);
    FuncRetCode GetStandardData(unsigned* count, tInstrumentStandardData** values);
    FuncRetCode SetInstrumentStandardInfo(const tInstrumentStandardInfo& info);
    tInstrumentStandardInfo& GetInstrumentStandardInfo();
    FuncRetCode SetToleranceData(unsigned count, tToleranceSetting* items);
    FuncRetCode GetToleranceData(unsigned* count, tToleranceSetting** items);

    // Diagnosis tile conversions (CModelDiagnosis.cpp): one 152-value raw tile
    // block into L*, a*, b* or into 36 reflectances (380..730 nm); option
    // failures are reported with message 9.
    FuncRetCode CalculateColorFromPreRadTileMeasurement(float* lab, const float* raw, MeasureConditionIndex condition,
                                                        ColorIlluminantIndex illuminant, ColorViewIndex observer);
    FuncRetCode CalculateMeasureSpectrumDataTileMeasurement(float* spectrum, const float* raw,
                                                            MeasureConditionIndex condition);

    // Buffer.
    CDataBuffer* GetDataBuffer() const;
    void SetChartSheets(int sheets);
    void SetChartCurrentPageNo(int page);
    int GetChartCurrentPageNo() const;
    bool IsFirstPage() const;
    bool IsLastPage() const;
    QList<int> GetChartPages() const;
    QList<int> GetMeasurePages() const;
    int GetSavedPatchNumber() const;
    bool EqualMeasuredCountAllPatchCount() const;
    tChartDefinitionDataSheets* GetSelectChartDefinition() const;
    FuncRetCode GetDesigChartData(tChartDefinitionDataSheets** chart) const;
    FuncRetCode GetAdjustDensityChartData(tChartDefinitionDataSheets** chart) const;
    FuncRetCode GetSelectMeasurementData(tMeasurementDataSheets** measure) const;
    FuncRetCode GetDesigMeasureData(tMeasurementDataSheets** measure) const;
    FuncRetCode GetAdjustDensityMeasureData(tMeasurementDataSheets** measure) const;
    tChartDefinitionDataSheets GetResisterChart() const;
    FuncRetCode ConvertValidRegion(tChartDefinitionData* outSheet, tMeasurementData* outMeasure,
                                   const tChartDefinitionData* sheet, const tMeasurementData* measure,
                                   const QList<tChartDefinitionData::PatchColor>* invalid);
    void CopyMeasureData();
    void RestoreMeasureData();
    void CopyChartData();
    void RestoreChartData();
    void ClearClipData(unsigned index);
    int SaveChartPage(const tChartDefinitionData& sheet, unsigned index);
    int SaveMeasurePage(const tMeasurementData& sheet, unsigned index);
    void SetChartRotated(bool rotated);
    bool GetChartRotated() const;
    FuncRetCode GetSelectChartCurrentSheet(tChartDefinitionData** sheet) const;
    FuncRetCode ConvertChart(tChartDefinitionDataSheets** chart, tMeasurementDataSheets** measure,
                             const QList<tChartDefinitionData::PatchColor>* patches, unsigned sheet);

    // Handheld chart view.
    void GetHandyPatchPosition(QList<tVRSDK_PatchPosition*>** out);
    bool GetHandyScanMode() const;

    // Handheld instrument.
    enum : FuncRetCode {
        ErrorMissingResult = 10002,
        ErrorPageIndex = 10017
    };
    FuncRetCode ConnectVRSDK(unsigned* kind, unsigned* serial);
    FuncRetCode DisconnectVRSDK();
    void StopHandyMeasurementWait();
    void DoHandyMeasurementWait();
    bool IsConnectVRSDK();
    bool IsHandyMeasurement() const;
    // Prepares the sheet of the chart page set with SetChartCurrentPageNo; the
    // first sheet of a run begins the run, which ends once it has stored as
    // many sheets as the chart has.
    FuncRetCode SavePreMeasurementResultVRSDK();
    // The chart page (0-based) the next handheld measurement measures: the
    // page shown, unless the run under way has stored it already; then the
    // first page the run has not stored.
    int GetHandyMeasurePage(int shownPage) const;
    // The selected density measurement lacks sheets of its chart (a
    // handheld run left between its sheets): a run begins that measures
    // the missing sheets into it.  Fails when it lacks none.
    FuncRetCode ResumeHandyMeasure();
    // Ends a handheld run between its sheets (another item chosen, the window
    // closed): the sheets stored so far stay one measurement.
    void EndHandyRun();
    // One handheld sample, stored as the patch at `position`; sample is the
    // patch's index in the list of patches measured.
    FuncRetCode SaveMeasureResultVRSDK(unsigned sample, const tVRSDK_PatchPosition* position,
                                       const tPreRadFactorValue* value, const tFakeColorValue* colour,
                                       unsigned sampleCount);

    // User illuminants.
    enum : FuncRetCode {
        ErrorIlluminantFromList = 10018,
        ErrorNoIlluminantSource = 10019,
        ErrorHandheldNotConnected = 10020,
        ErrorLXNotConnected = 10021,
        ErrorIlluminantNameLength = 10027,
        ErrorIlluminantNameCharacter = 10041,
        ErrorIlluminantNameStandard = 10067, // the name of a standard illuminant or measuring condition
        ErrorIlluminantNameTaken = 10068,    // another user illuminant's name
        ErrorIlluminantUnusable = 10069,     // a stored illuminant colours cannot be calculated under
        ErrorIlluminantFileUnusable = 10070, // an illuminant file whose light cannot be calculated under
        ErrorIlluminantReadingUnusable = 10072, // an instrument's reading whose light cannot be calculated under
        // Not a failure: an imported illuminant was stored under its file's name
        // cleaned or shortened, which is said (MessageIlluminantNameCleaned).
        IlluminantNameCleaned = 10090,
        // Not a failure: an instrument's reading was stored with its values a
        // hair below 0 taken as 0, which is said (MessageIlluminantReadingClamped).
        IlluminantReadingClamped = 10073,
        ErrorRegisterIlluminant = 20024,
        // A deleted user illuminant was named by saved measuring conditions.
        ErrorDeletedIlluminantInUse = 10060
    };
    FuncRetCode SetSelectIlluminantFileID(SELECT_LIIUMINANT_KIND kind, int index);
    FuncRetCode GetSelectIlluminantFileID(SELECT_LIIUMINANT_KIND* kind, int* index) const;
    void GetIlluminantData();
    FuncRetCode GetSelectIlluminantData(tIlluminantData* out);
    FuncRetCode AddIlluminantData(tIlluminantDataList::Data* entry);
    FuncRetCode DeleteIlluminantData();
    FuncRetCode EditIlluminanceItem(QString& name);
    FuncRetCode SaveIlluminantData();
    tIlluminantDataList& GetIlluminantDataList();
    // Registers the stored illuminant `index` with the VR-8.  One that colours
    // cannot be calculated under (a spectrum kept by an older version) gives
    // ErrorIlluminantUnusable, said once until the illuminants change.
    FuncRetCode RegisterUserIlluminant(int index);
    tIlluminantData GetUserIlluminantData(unsigned illuminant, MeasureConditionIndex condition);
    // The name of the stored user illuminant that keeps the values under
    // `condition` with `setting` from being calculated (the condition's own
    // or the setting's illuminant); empty when neither is such a one.
    QString UnusableUserIlluminantName(const tMeasureConditionSetting& setting, MeasureConditionIndex condition);
    // 0 for a usable illuminant name (1 to 100 characters, none of / \ : * ? " < > |,
    // not the name of a standard illuminant), else ErrorIlluminantNameLength,
    // ErrorIlluminantNameCharacter or ErrorIlluminantNameStandard.
    static FuncRetCode CheckIlluminantName(const QString& name);

    // Density-balance measuring: the window's template, the density chart of
    // a fed sheet, the sheets of a VR-8 or handheld density run and the
    // density-balance file (CModelDensity.cpp).
    enum : FuncRetCode {
        ErrorNoBarcodeEntries = 10047,   // no QR reference entries for the key
        ErrorNoDensityChart = 10048,     // no stored density chart for the entries
        ErrorNoSingleSheetChart = 10049, // none of those charts has exactly one sheet
        ErrorPrintID = 10065,            // the print ID cannot name a file
        ErrorNoSheetChart = 10066        // a sheet that names no density chart, and none is selected
    };
    void SetTemplateNo(int templateNo);
    int GetTemplateNo() const;
    // Saves the current sheet of a VR-8 density run; after the last sheet
    // writes and sends the density-balance file (or asks for the save
    // dialog).  stopped: the user stopped the run; what was measured is
    // kept, the run ends here and nothing is sent automatically.
    FuncRetCode SaveDensityMeasureData(bool stopped = false);
    FuncRetCode SaveHandyMeasureData();
    FuncRetCode UpdateSaveHandyMeasureData();
    // The density-balance file for a print ID and a density chart's name,
    // inside the application-data folder; empty when the print ID (or the
    // name it makes) may not name a file.
    QString GetDensityOutputPath(const QString& printID, const QString& chartName) const;
    // Settings dialogs: illuminant files, the LX-610K's illuminants, data groups (CModelSettings.cpp).
    enum : FuncRetCode {
        ErrorUserEnvironment = 10061 // a data group could not be renamed or added
    };
    FuncRetCode OutputFileIlluminantData(const QString& path, unsigned format);
    FuncRetCode InputFileIlluminantData(tIlluminantData& record, int index, const QString& path, unsigned format);
    FuncRetCode InputFileIlluminantData(tIlluminantDataList::Data* entry, const QString& path, unsigned format);

    // LX-610K: connection and the spectra stored in it (CModelLX610K.cpp).
    FuncRetCode ConnectVADUD(unsigned* kind, unsigned* serial);
    FuncRetCode DisconnectVADUD();
    bool IsConnectVADUD() const;
    FuncRetCode GetIlluminantDataListVADUD(tIlluminantData** list, int* count);

    // Small emitting operations of the recognition sequence and controller.
    void SetMainWindowChartCanvas(CHART_CANVAS page);
    void DisplayReliableLowMessage();
    void DisplayPatchColorUnmatchMessage();
    void SetMeasurementRestartEnable(bool enable);
    void SetDesignationMeasureItemBackColor();

    // VR-8 connection and status.  ConnectVR8 accepts an instrument with
    // another serial number than the stored one only when the caller says so
    // (acceptOther), after asking the user: see DifferentVR8Answered.
    FuncRetCode ConnectVR8(bool search, bool acceptOther = false);
    bool FindDevice(tConnectSetting& out);
    FuncRetCode GetOneDeviceSetting(tConnectSetting& out);
    FuncRetCode GetDeviceList(QList<tVR8_DeviceData>& list, bool report);
    const tConnectSetting& GetConnectSetting(bool* valid = nullptr) const;
    FuncRetCode SetConnectSetting(const tConnectSetting& setting);
    FuncRetCode DisconnectVR8();
    bool GetVR8ConnectStatus() const;
    FuncRetCode GetSystemInfo(tVR8_SystemInfo* info);
    FuncRetCode GetVR8Status(tVR8_Status* status);
    FuncRetCode GetNetworkSetting(tNetworkSetting& setting);
    FuncRetCode SetNetworkSetting(const tNetworkSetting& setting);
    bool IsCompletePremesurement() const;
    bool IsInsertPaper() const;
    static QString GetUpdateVR8StatusMessage(VR8_STATUS status);
    CVR8SDKController* GetVR8Controller() const;
    CVRSDKController* GetHandyController() const;

    // The chart and measurement store.
    CDocumentData* GetDocumentData() const;

    // VR-8 print jobs of the selected chart (or of all charts).
    FuncRetCode RegisterJob();
    FuncRetCode RegisterDensityJob();
    FuncRetCode CancelJob();
    FuncRetCode CancelDensityJob();
    FuncRetCode CancelAllJob();

    // Steps of a fed sheet that the main window asks for (method: 0 recognition,
    // 1 designation, as CVR8SDKController::MEASURE_METHOD).
    FuncRetCode StartRecognition(int method);
    FuncRetCode RecognitionModifySequence(int method);
    // The chart `chartFileID` was registered from a fed sheet before its
    // patches were measured: it has no colours of its own yet.  Measuring that
    // sheet against it (RecognitionModifySequence with 1) hands no colours to
    // compare, and the sheet's measured colours become the chart's, as a chart
    // registered from a measurement takes them.  0: no such chart.
    void SetChartColouredByMeasurement(int chartFileID);
    int GetChartColouredByMeasurement() const { return m_chartColouredByMeasurement.load(); }
    // The measurement that was to colour that chart ended without measuring
    // it (cancelled, or the program ends): the chart, which has no colours of
    // its own, is removed from the store.  Its file ID (0 when there was none),
    // or -1 when it could not be removed; the mark is cleared either way.
    int DiscardChartColouredByMeasurement();
    // The colour a chart registered from a measured sheet takes from the
    // patch measured at its place (`block`, its spectral block): its colour
    // under M1 (D50) in the chart colour space of the settings, as the
    // program and the instrument read a chart's colours, so that the chart
    // printed, or its own page fed again, gives the sheet's colours.  False,
    // and `patch` as it was, when the block gives no colour.
    bool MeasuredChartColour(const float* block, tChartDefinitionData::PatchColor& patch);
    FuncRetCode DesignationChartColorSequence();
    FuncRetCode StartMeasurement2VR8(unsigned int measuringArea, bool noCompensation);
    int GetPreMeasurementError() const;
    FuncRetCode CancelAllDensityJob();

    // Recognition of a fed sheet within rectangles drawn by the user.
    FuncRetCode GetClippingChartResult(const tVR8_ClipRects* rects, tVR8_ChartCoordinate& layout,
                                       QList<tVR8_PatchMeasurePoint>& points);

    // Values of the selected patch and the paper-white base.
    FuncRetCode GetSelectPatchMeasureData(tMeasurementValue* out, bool& measured, unsigned page, int area, int row,
                                          int column, MeasureConditionIndex condition,
                                          const tMeasureConditionSetting& conditions);
    FuncRetCode GetSelectPatchValueData(tPatchValue* value);
    FuncRetCode GetSelectPatchAverageData(tPatchValue* value, QVector<MeasureConditionIndex> conditions,
                                          const tMeasureConditionSetting& setting);
    FuncRetCode CalculateMeasureData(tMeasurementValue* out, const float* block,
                                     const tMeasureConditionSetting* setting, MeasureConditionIndex condition);
    // The paper white of the buffered measurement as the base of densities
    // under the conditions given (the front window's when null).
    bool SetPaperWhiteBase(const tMeasureConditionSetting* conditions = nullptr);
    static bool IsPatchWhite(const tChartDefinitionData::PatchColor& patch);

    // Steps of a VR-8 sheet run that the controller calls.
    void ClearMeasureData();
    void ClearBarcodeData();
    bool IsBarcodeData() const;
    // True when a QR record of the run under way was printed on sheet sheetNo (1-based).
    bool IsPageBarcodeData(unsigned sheetNo) const;
    bool IsMatchBarcodeData(const tVR8_BarcodeData& record) const;
    FuncRetCode SetSelectDataListFromJobID(unsigned jobID);
    bool CheckMeasurementBarcodeData(const tVR8_BarcodeData& record);
    // A new sheet was fed: nothing is known of it yet.
    void SheetFed();
    // A sheet that failed in a run set to go on after errors: true when it has
    // a place in the run (its own QR code named its sheet, or the chart's pages
    // carry no QR code and it is the next sheet); LeaveOutFailedSheet then
    // keeps nothing of it.
    bool FailedSheetHasPlace() const;
    void LeaveOutFailedSheet();
    // A sheet whose QR code was not read, fed for the selected chart: when the
    // chart's pages carry QR codes nothing says which sheet it is, so it is
    // refused (true) and a run under way waits for its own sheets.
    bool RefuseSheetWithoutCode();
    FuncRetCode SearchNearDensityChart(int width, int height, const QString& key);
    FuncRetCode GetSelectChartInfo(unsigned* diameter, unsigned* sheetCount, unsigned* unit, int* recog) const;
    FuncRetCode SavePreMeasurementResult(const tVR8_ChartCoordinate* layout, const tVR8_Image* image,
                                         const tVR8_PatchMeasurePoint* points, unsigned count);
    FuncRetCode SaveMeasureResult(unsigned index, const tVR8_PatchPosition* position,
                                  const tPreRadFactorValue* value, const tFakeColorValue* colour);
    FuncRetCode SaveMeasureResultDensity(unsigned index, const tVR8_PatchPosition* position,
                                         const tPreRadFactorValue* value, const tFakeColorValue* colour);
    FuncRetCode SaveMeasureErrorData(const tVR8_Image* image, SELECT_DATASTATE state);
    FuncRetCode SaveDesigMeasureData(bool keptFailedSheet);
    FuncRetCode SaveRecogMeasureData();
    FuncRetCode AutoSaveMeasureData();
    FuncRetCode AutoCancelJob();

    // Measurement export (CModelFiles.cpp): the buffered measurement written
    // to a chosen file in one of the ten formats (reported with message 2),
    // the automatic export after a run is AutoSaveMeasureData above, and the
    // file name of one measuring condition in a one-file-per-condition export.
    enum : FuncRetCode {
        ErrorNoMeasurement = 10012,      // no measurement selected
        ErrorAutoSave = 10040,           // automatic export off, or its folder unusable
        ErrorExportNoCondition = 10062,  // no measuring condition to export
        ErrorExportFormat = 10063,       // an export format outside the ten
        ErrorExportFileName = 10064,     // a file name that leaves the export folder
        ErrorExportNameTooLong = 10071   // a file name longer than a file system takes
    };
    FuncRetCode OutputFileMeasureData(const QString& path, MeasureFileFormatIndex format, const QString& dateText);
    // path with "_" and the condition's display name put before the last "."
    // of its file name (appended when the file name has none); characters a
    // file name cannot hold are replaced in the inserted name.
    QString CreateMeasureConditionFilePath(const QString& path, MeasureConditionIndex condition);
    // The files of an export with one file per condition, in list order.
    // Each condition keeps a file of its own: where two names give the same
    // file name (ignoring case, as some file systems do) - two user
    // illuminants of one name, a user illuminant named like a standard
    // condition - the later one's name gets "_UserIlluminant<n>" for user
    // illuminant n, and "_2", "_3" ... where that is taken too.
    QStringList CreateMeasureConditionFilePaths(const QString& path, const QVector<MeasureConditionIndex>& conditions);
    // A text made usable as part of a file name: separators, characters
    // file systems refuse and control characters become "_".
    static QString SafeFileNamePart(const QString& text);
    // A text made usable as a file's name or the start of one: as above,
    // and leading dots become "_", so that no file comes out hidden.
    static QString SafeFileName(const QString& text);
    // The automatic export's files for `setting` under the base name `base`
    // (no folder, no extension): one file, or one per measuring condition of
    // `conditions`.
    QStringList AutoExportFilePaths(const tSetting& setting, const QString& base,
                                    const QVector<MeasureConditionIndex>& conditions);
    // The measuring conditions the automatic export writes with `setting`:
    // those of the setting itself or those of the main window.
    tMeasureConditionSetting AutoExportConditions(const tSetting& setting);
    // The base name of the running number `number` after `name`.
    static QString AutoExportNumberedBase(const QString& name, int number);
    // The first of `paths` whose file name is longer than a file name may be
    // (FILE_NAME_BYTES_MAX bytes); empty when all fit.
    static QString FindTooLongFileName(const QStringList& paths);
    // The first file of the automatic export under `base` (as
    // AutoExportFilePaths) whose name is too long, empty when all fit; with
    // illuminant, also the name of the user illuminant that makes it so when
    // only the files of user illuminants come out too long (else empty).
    QString FindTooLongAutoExportFile(const tSetting& setting, const QString& base,
                                      const QVector<MeasureConditionIndex>& conditions, QString* illuminant);
    static constexpr int FILE_NAME_BYTES_MAX = 255;

    // Density data out: the density-balance file of the selected density
    // measurement, printer registration and the packed save setting
    // (CModelDensityOut.cpp).
    FuncRetCode OutputDensityMeasurement(const QString& path, const QString& dateText, int templateType,
                                         const tMeasureConditionSetting& conditions);
    // Registers a printer (at most five) and stores the settings at once, the
    // password in the keyring; 0 or the store's write failure.
    FuncRetCode AddPrinterSetting(tPrinterSetting& printer);
    // After an upload that sent the password of the printer at ipAddress
    // and port readable (Basic authentication): shows once per printer and
    // run of the program that the printer asked for it so (named by name).
    void WarnPasswordSentInClear(const QString& name, const QString& ipAddress, const QString& port);
    // The folders and printers moved down to slot 0 in their order, with
    // their counts; empty folders and printers without a name are dropped.
    static tAdjustDensitySaveSetting PackAdjustDensitySaveSetting(const tAdjustDensitySaveSetting& setting);
    // The end-of-saving hand-shake with the VR-8: 1 once the measurement has
    // ended and waits for saving to end; the exit request asks the model to
    // end the measurement mode itself when the measurement ends.
    int GetMeasureCompletion() const;
    void SetMeasureCompletion(int completion);
    void SetExitMeasurement(int exit);
    FuncRetCode ExitMeasurement();
    // Chart files (CModelCharts.cpp): the import of a chart file, the two
    // re-imports of a CGATS file without layout and the one of a target
    // description, each with the layout the user gave (results unreported),
    // and the chart saved as the program's own XML (reported with message 2).
    // setsFault as CIODataFile::InputChartDefinition's.
    FuncRetCode InputChartDefinition(tChartDefinitionDataSheets& sheets, InputFileFormatType& kind, int& patchCount,
                                     const QString& path, int filterIndex, CgatsSetsFault* setsFault = nullptr);
    FuncRetCode InputChartDefinitionXmlFormatVRCUnknown(tChartDefinitionDataSheets& sheets, const QString& path,
                                                        int rows, int columns);
    FuncRetCode InputChartDefinitionCgatsFormatUnknown(tChartDefinitionDataSheets& sheets, const QString& path,
                                                       int rows, int columns);
    FuncRetCode InputChartDefinitionCgatsFormatIso12642(tChartDefinitionDataSheets& sheets, const QString& path,
                                                        PatchLocationType type);
    FuncRetCode OutputFileChartData(const QString& path, const tChartDefinitionDataSheets& chart);
    // Chart pages as TIFF images for printing (CModelTiff.cpp).
    // One TIFF file per sheet: 0 or the code of COutputImage.
    // `written` gets the page files written, `failed` the page not written
    // with its cause ("file: cause"), when given.
    FuncRetCode OutputFileChartDataTiff(const QString& path, const tChartDefinitionDataSheets& chart,
                                        QStringList* written = nullptr, QStringList* failed = nullptr);
    // The file that OutputFileChartDataTiff writes sheet `sheet` (from 0) to:
    // "_001" ... before the last "." of the file name given.
    QString GetTiffPagePath(const QString& path, unsigned sheet) const;
    // False when a sheet's QR code would print cut at its page's edge (the
    // output refuses such a chart); true for a chart without QR code.
    bool IsChartBarcodeOnPage(const tChartDefinitionDataSheets& chart);
    // True when a sheet's QR code, in the white block it prints in for the
    // chart's name, would cover a patch (the output refuses such a chart);
    // false for a chart without QR code.
    bool IsChartBarcodeOverPatch(const tChartDefinitionDataSheets& chart);
    // The QR image of a payload written to `path` by the VR-8 layer: 0 or 20077.
    FuncRetCode CreateBarcodeImage(const QString& path, tVR8_BarcodeData payload);

signals:
    void CheckOffDensityBalanceFromFileID(int fileID);
    void MeasurementFinished(int dataType, int fileID);
    void UpdatedBarcodeData();
    void SetMainWindowChartCanvas(int page);
    void DisplayMainWindowReliableLowMessage();
    void SetDesignationErrorDisplay(int pageIndex);
    void SetDesignationMeasureItemBackColor(int fileID);
    void DisplayMainWindowPatchColorUnmatchMessage();
    void DisplayDensityMeasureContinue(int fileID);
    void UpdateDatalistColumn(Setting::DisplayDatalistColumn column);
    void CreateDesignationChartFinished(ChartDesigData* data);
    void UpdateDesignationChartFinished(ChartDesigData* data);
    void FindDesignationChartFound(int fileID, int pageNo);
    void CreateDesignationMeasureFinished(ChartDesigMeasureData* data);
    void UpdateDesignationMeasureFinished(ChartDesigMeasureData* data);
    void CreateRecognitionMeasureFinished(ChartRecogData* data);
    void UpdateRecognitionMeasureFinished(ChartRecogData* data);
    void CreateDensityChartFinished(DensityBalanceData* data);
    void UpdateDensityChartFinished(DensityBalanceData* data);
    void FindDensityChartFound(int fileID);
    void CreateDensityMeasureFinished(ChartDesigMeasureData* data);
    void UpdateDensityMeasureFinished(ChartDesigMeasureData* data);
    void ReadDesignationChartFinished(QList<ChartDesigData> charts, QList<ChartDesigMeasureData> measures);
    void ReadRecognitionMeasureFinished(QList<ChartRecogData> measures);
    void UpdateVR8Status(int status);
    void UpdateVR8StatusDensity(int status);
    void SetChartDisplay(ChartDefinitionDataSheets* chart, uint sheetNo, uint unit, uint patchCount,
                         uint measureMethod);
    void SetChartDisplayDensity(ChartDefinitionDataSheets* chart, uint sheetNo, uint unit);
    void SetMeasuredPointDisplay(MeasurementData* sheet, uint sheetNo, uint sheetCount);
    void SetMeasurePointDisplayDensity(MeasurementData* sheet, uint sheetNo, uint sheetCount);
    void SetPatchColorDisplay(uint measuredIndex, uint patchCount, int area, int row, int column,
                              uint colorSpace, float c1, float c2, float c3, float c4, float c5,
                              float c6, float c7, float c8);
    void SetPatchColorDisplayDensity(uint measuredIndex, uint patchCount, int area, int row,
                                     int column, uint colorSpace, float c1, float c2, float c3,
                                     float c4, float c5, float c6, float c7, float c8);
    void AppendDesigMeasureData(int fileID, uint sheet, uint count);
    void SelectDesigChartFromFileID(int fileID);
    void SelectDensityChartFromFileID(int fileID);
    void ErrorMessage(int errorCode);
    void ErrorMessageDensity(int errorCode);
    void SetHandyPatchColorDisplay(uint measuredIndex, uint patchCount, int area, int row, int column,
                                   uint colorSpace, float c1, float c2, float c3, float c4, float c5,
                                   float c6, float c7, float c8, uint sampleCount);
    void MatchingMessageBox(int result);
    void MatchingMessageBoxDensity(int result);
    void CheckOffDesigChartFromFileID(int fileID);
    void HandyMeasurementFinished();
    // The handheld went away (while a reading was awaited it is reported
    // with a message too), and an instrument attached again took its place;
    // kind and serial as ConnectVRSDK gives them.
    void HandyInstrumentLost();
    void HandyInstrumentBack(uint kind, uint serial);
    void DetectPeriodCalibration();
    void MeasureDataPrinterSave(QString ipAddress, QString filePath);
    void MeasureDataSave();
    void setMeasurementRestartEnable(bool enable);
    // A connection reached an instrument whose serial number differs from
    // the stored one; it was closed again.  The window asks the user and, to
    // take the new instrument, calls ConnectVR8(false, true).
    void DifferentVR8Answered(QString storedSerial, QString connectedSerial);

public slots:
    void CurrentUserEnvironmentChanged();
    void ResetSelectFileID();
    void SetHandyScanMode(bool scanMode);
    void SetHandyPatchPosition(QList<VRSDK_PatchPosition*>& listPatchPosition);
    void FindDesignationChart(int fileID, int pageNo);
    // Stops a running VR-8 measurement and saves what can be saved.
    void StopMeasurementVR8(bool bNextFeed = false);

private:
    enum class Route { Main, Density, Nowhere };
    static Route ErrorRoute(int status);
    static Route VR8StatusRoute(int status);
    void ReportError(ErrorCode code, bool noStop, const QStringList& args);
    // The parked message's arguments, taken as it is reported.
    QStringList TakeParkedArgs();
    void EndRun();
    // Writes a sheet measured with its recognition changed into page `page` of
    // the stored chart `chartID`, every patch keeping its designed colour, or
    // taking the colour measured at its place when the chart is the one
    // coloured by measurement (SetChartColouredByMeasurement).
    FuncRetCode UpdateChartSheetLayout(int chartID, const tChartDefinitionData& measured, int page);
    // The colours measured on the current sheet at the patches' places.
    void TakeMeasuredColours(std::vector<tChartDefinitionData::PatchColor>& patches);
    FuncRetCode RegisterJobOf(unsigned* jobID);
    FuncRetCode CancelJobOf(unsigned& jobID);
    bool WaitForAcknowledgement(unsigned ticket, const QMetaMethod& signal);
    // True while message `ticket` waits for its acknowledgement.
    bool IsErrorOpen(unsigned ticket) const;
    bool IsGuiThread() const;
    // Density-balance measuring (CModelDensity.cpp).
    bool CheckDensityBarcodeData(const tVR8_BarcodeData& record);
    FuncRetCode FinishDensityRun(bool stopped);
    void ClearHandyPatchPositions();
    // Relays the handheld's loss to the windows and reports it (CModelHandheld.cpp).
    void ReportHandyInstrumentLost();
    FuncRetCode SendDensityMeasureData();

    // User illuminants: after a delete, the saved measuring conditions follow the illuminants that moved up a slot.
    void MoveUserIlluminantReferences(int deleted);
    // Shows why the illuminant store refused a name (ILLUMINANT_NAME_STANDARD
    // or ILLUMINANT_NAME_TAKEN) and returns the model's code for it; 0 for
    // any other result.
    FuncRetCode ReportIlluminantNameRefused(FuncRetCode storeResult);
    // Shows why an illuminant file was refused: the count of values it holds,
    // the line of a value that is no number, or message 14.  Returns result.
    FuncRetCode ReportIlluminantFileRefused(FuncRetCode result, const IlluminantFile::Fault& fault);
    // Refuses an imported illuminant whose light colours cannot be calculated
    // under, saying why: ErrorIlluminantFileUnusable, or 0 for a sound one.
    FuncRetCode RefuseUnusableIlluminant(const tIlluminantData& record);
    // Says why colours cannot be calculated under `record` (`fault` and
    // `index` as CheckIlluminantSpectrum gave them) with the messages of its
    // source (`other`: a fault without a message of its own) and returns
    // `result`; 0, and nothing said, for a sound one.
    struct tIlluminantFaultMessages
    {
        ErrorCode negative; // %1 the value, %2 its wavelength
        ErrorCode dark;
        ErrorCode unseen;   // %1 X, Y or Z, %2 the observer
        ErrorCode other;
    };
    FuncRetCode ReportIlluminantFault(FuncRetCode result, const tIlluminantData& record,
                                      IlluminantSpectrumFault fault, int index,
                                      const tIlluminantFaultMessages& messages);
    // The tristimulus value (X, Y or Z) and the observer (2° or 10°) of an
    // unseen light's fault detail (CheckIlluminantSpectrum), as messages
    // name them.
    static QStringList UnseenLightArguments(int detail);
    // An instrument's reading taken as a user illuminant (source 2 or 3):
    // values a hair below 0 (measuring noise, down to 1 % of the reading's
    // largest value below 0) become 0, counted in *clamped with the lowest
    // and its wavelength; a reading that colours still cannot be calculated
    // under is refused, saying why (ErrorIlluminantReadingUnusable).
    FuncRetCode TakeIlluminantReading(tIlluminantData& record, QStringList* clamped);

    // The first file of an export of a measurement named `name` (as an
    // export by hand proposes it, with the main window's measuring
    // conditions and the longest extension) whose name would be longer than
    // a file name may be; empty when all fit.
    QString FindTooLongMeasureExportFile(const QString& name);
    // Measurement renames: checks the name (its length, and that its export
    // files can be named), renames the selected file's measurement in the
    // store and reports a failure.
    FuncRetCode RenameSelectedMeasure(const QString& name, FuncRetCode (CDocumentData::*rename)(int, const QString&),
                                      FuncRetCode invalidName);

    CResourceData* m_resources = nullptr;
    CLanguage* m_language = nullptr;
    CApplicationData* m_settings = nullptr;
    CDocumentData* m_documents = nullptr;
    CDiagnoseData* m_diagnosis = nullptr;
    CIlluminantData* m_illuminants = nullptr;
    CDataBuffer* m_buffer = nullptr;
    // Exchange files: the file-format service, made after the buffer.
    CIODataFile* m_files = nullptr;
    // The running number the automatic export used last, ahead of the
    // settings until the GUI thread has stored it (ApplyFileNumber).
    std::atomic<int> m_exportFileNumber { -1 };
    void ApplyFileNumber(int number);
    // What an export wrote: the files written, and those not written, each
    // with its cause ("file: cause"), in the order of the conditions.
    struct tExportOutcome
    {
        QStringList written;
        QStringList failed;
        QStringList leftOut; // conditions left out of a one-file export, each with its cause
    };
    // Writes the buffered measurement: one file, or one per condition, going
    // on past a file that fails; the first failure is returned.  One file for
    // all conditions leaves out those colours cannot be calculated under
    // (ErrorIlluminantUnusable, when it was written with the others).
    FuncRetCode WriteMeasurementFiles(const QString& path, MeasureFileFormatIndex format, const QString& dateText,
                                      const tMeasureConditionSetting& conditions, bool singleFile,
                                      tExportOutcome* outcome);
    // The cause of an export failure under the user illuminant `name`.
    static QString UnusableIlluminantCause(const QString& name);
    // Why the export of `conditions` into `path` failed with `result`.
    QString ExportFailureCause(FuncRetCode result, const tMeasureConditionSetting& setting,
                               const QVector<MeasureConditionIndex>& conditions);
    // Stored illuminants found unusable and said so, one bit per stored
    // index, until the illuminants change (SaveIlluminantData).
    std::atomic<unsigned> m_unusableIlluminantsReported { 0 };
    DataType m_selectDataType = DataTypeRecognitionMeasure;
    int m_selectFileID = 0;
    int m_selectChartID = 0;
    int m_runningMeasureID = -1;
    std::atomic<int> m_chartColouredByMeasurement { 0 };
    std::atomic<int> m_appStatus { APP_STATUS_MAIN };
    std::atomic<int> m_vr8Status { VR8_STATUS_DISCONNECTED };
    SELECT_DATASTATE m_selectDataState = SELECT_DATASTATE_RECOGNITION;
    SELECT_LIIUMINANT_KIND m_illuminantKind = SELECT_LIIUMINANT_NONE;
    int m_illuminantIndex = 0;
    bool m_dataLoaded = false;
    QList<tVRSDK_PatchPosition*>* m_handyPatchPositions = nullptr;
    QList<int> m_handyRunPages;   // chart pages (0-based) a handheld run has stored
    CVRSDKController* m_handy = nullptr;
    QList<tIlluminantData> m_illuminantCache;
    tUserEnvironmentFailure m_userEnvironmentFailure;
    tGroupRenameRecovery m_groupRenameRecovery;
    bool m_handyScanMode = false;
    int m_densityTemplateNo = 0;
    QStringList* m_arguments = nullptr;
    // Printers ("address:port", plain numbers) already named as sending
    // their password readable.
    QSet<QString> m_clearPasswordPrinters;

    // The error hand-shake.  Every emitted message takes the next ticket and
    // stays open until a window acknowledges it; its wait ends then.  A
    // window acknowledges the message whose box it has just closed: on the
    // GUI thread the innermost message still being delivered there (a box
    // opened while another one is open closes first), otherwise the oldest
    // open one.  An acknowledgement with no message open ends the next
    // message's wait at once.  Guarded by m_errorAckMutex.
    mutable QMutex m_errorAckMutex;
    unsigned m_errorTickets = 0;
    QList<unsigned> m_openErrorTickets;
    QList<unsigned> m_deliveringErrorTickets; // GUI thread, innermost last
    int m_spareErrorAcknowledgements = 0;
    std::atomic<int> m_parkedCode { 0 };
    std::atomic<qint64> m_parkedSince { 0 };
    // The arguments each message was last reported with, and those of the
    // parked message; reported from any thread, read by the windows.
    mutable QMutex m_errorArgsMutex;
    QHash<int, QStringList> m_errorArgs;
    QStringList m_parkedArgs;
    CVR8RunControl* m_vr8Run = nullptr;

    CVR8SDKController* m_vr8 = nullptr;
    QList<tVR8_BarcodeData> m_barcodeList;
    // The sheet under way was taken into the run by its own QR code.
    std::atomic<bool> m_sheetByCode { false };
    // Ends the sheet under way unmeasured, the run kept, with message `code`.
    void RefuseSheet(ErrorCode code, const QStringList& args);
    // The selected chart's pages, or those of the run under way, name their
    // sheets by QR code.
    bool SheetsNamedByCode() const;
    int m_acknowledgeLimitMs = 10 * 60 * 1000;
    int m_parkedLimitMs = 30 * 1000;

    // LX-610K controller (CModelLX610K.cpp); owned.
    CLXSDKController* m_lx = nullptr;
};

#endif // CMODEL_H
