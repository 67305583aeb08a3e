// CDocumentData: folders, index lists, and creating, renaming and deleting charts and measurements.
#include "CDocumentData.h"

#include "CDocumentDataFiles.h"
#include "CModel.h"
#include "ColorConversion.h"
#include "DurableSave.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "Units.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <QUuid>

#include <climits>
#include <cstring>
#include <vector>

using namespace DocumentStoreFiles;

namespace {

// These limits are only reported, by the IsMaxCount methods below; the create methods do not test
// them, so callers must ask first.
constexpr int MAX_CHART_COUNT = 600;
constexpr int MAX_MEASURE_COUNT = 6000;
constexpr int UNIQUE_NAME_TRIES = 599;
// The longest name a chart is stored under.
constexpr int STORED_NAME_MAX = 100;

// A chart's file and the folder of its measurements are both named from this, which is how one
// chart ID leads to both.
QString FiveDigits(int id)
{
    return GetBaseName(id, 5);
}

// A QR payload read from paper: its counts must fit the record before any of
// them is used.
bool IsPayloadInRange(const tVR8_BarcodeData& payload)
{
    // Sheet numbers count from 1, so sheet 3 of 2 is refused. The area count is held to the size
    // of the payload's layout table because IsMatchDesignationChart indexes that table with it.
    return payload.SheetCount >= 1 && payload.SheetNumber >= 1 && payload.SheetNumber <= payload.SheetCount
        && payload.PatchCount >= 0 && payload.AreaCount >= 0 && payload.AreaCount <= VR8_BARCODE_AREA_MAX;
}

// The pointer leads into the list itself: changes through it are changes to the stored record, and
// it must not be kept across an append or a removal.
template <typename Record>
Record* FindByID(QList<Record>& list, int fileID)
{
    for (auto& record : list) {
        if (record.FileID == fileID)
            return &record;
    }
    return nullptr;
}

// Gives the position where a removal needs it, or -1 when no record has the ID.
template <typename Record>
int IndexOfID(const QList<Record>& list, int fileID)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].FileID == fileID)
            return i;
    }
    return -1;
}

// A folder and those of its parents below stop that are empty now.
void RemoveEmptyFolders(const QString& folder, const QString& stop)
{
    QDir dir;
    // Both paths are cleaned first, since the comparison below works on plain text and a doubled
    // or trailing slash would defeat it.
    QString path = QDir::cleanPath(folder);
    const QString limit = QDir::cleanPath(stop);
    // The added slash keeps a sibling such as "Chart2" from passing as a folder below "Chart". The
    // climb ends at the stop folder, which is itself never removed.
    while (path.startsWith(limit + QLatin1Char('/')) && path != limit) {
        // rmdir refuses a folder that is not empty, so the first one still in use ends the climb
        // and no document can be lost.
        if (!dir.rmdir(path))
            return;
        path = QFileInfo(path).path();
    }
}

// Renames a stored document. A rename that cannot be written keeps the old name, in memory too.
template <typename Record, typename ReadWrite, typename Finished>
FuncRetCode RenameDocument(Record* record, const QString& name, ReadWrite readWrite, Finished finished)
{
    // Callers pass the result of a Find method straight in, so an unknown ID arrives here as null.
    if (!record)
        return CDocumentFile::ErrorOpen;
    if (record->Name == name)
        return 0;
    // The new name goes to the file through a copy, and the listed record is replaced only after
    // that succeeded; list and file thus keep telling the same name.
    Record renamed = *record;
    renamed.Name = name;
    const FuncRetCode result = readWrite(renamed);
    if (FuncFailed(result))
        return result;
    *record = renamed;
    // Called with the record in the list, already renamed, so listeners see the new name.
    finished(record);
    return 0;
}

// Deletes a stored measurement's file and then its record; a file that cannot be removed keeps both.
template <typename Record, typename PathOf>
bool DeleteMeasureRecord(QList<Record>& records, int fileID, PathOf pathOf)
{
    const int index = IndexOfID(records, fileID);
    if (index < 0)
        return false;
    // The file goes first. Were the record dropped first and the removal then failed, the
    // measurement would vanish from the list but remain on disk. An empty path also ends here, as
    // QFile refuses to remove a file without a name.
    if (!QFile::remove(pathOf(records[index])))
        return false;
    records.removeAt(index);
    return true;
}

} // namespace

// The model becomes the QObject parent and so deletes this object. Nothing is read from disk until
// Initialize.
CDocumentData::CDocumentData(CModel* model)
    : QObject(model)
    , m_model(model)
    , m_home(GetHomeDirectory())
{
}

CDocumentData::~CDocumentData() = default;

// ---------------------------------------------------------------------------
// Start-up

FuncRetCode CDocumentData::Initialize(bool firstRun)
{
    // The one step that makes Initialize fail: without the initial data a first run stops before
    // anything is read.
    if (firstRun && !CopyRecursively(GetInitialDataPath(), m_home))
        return CDocumentFile::ErrorInitialCopy;
    ReadUserEnvironment();
    ReplaceFaultData();
    // The density lists are emptied before they are filled from disk; the same pair of calls is
    // repeated wherever the folder's contents are taken in anew.
    ClearDensity();
    ReadDensityChart();
    if (m_model->IsDensityPreInstallChartUpdated())
        return 0;
    // With charts already in the folder they are updated in place; only an empty folder gets the
    // initial data copied again.
    if (!ListFiles(DensityFolder()).isEmpty()) {
        UpdateDensityChart();
        return 0;
    }
    // A copy that fails here is not reported: Initialize still returns 0, with the lists as read
    // before.
    if (CopyRecursively(GetInitialDataPath(), m_home)) {
        ClearDensity();
        ReadDensityChart();
    }
    return 0;
}

// Takes in the density folder again after start-up and returns 0 in every case, so the answer
// tells nothing about what was found.
FuncRetCode CDocumentData::ReadDensity()
{
    ClearDensity();
    ReadDensityChart();
    return 0;
}

FuncRetCode CDocumentData::Finalize()
{
    return 0;
}

QString CDocumentData::GetHomePath() const
{
    return m_home;
}

// ---------------------------------------------------------------------------
// Paths

QString CDocumentData::CurrentUserEnvironment() const
{
    // The environment's name becomes a folder name, so an invalid one is turned into an empty
    // string. That emptiness travels through GetDataPath, GetMeasurePath and GetMeasureFilePath,
    // and the callers that test for it return an error instead of touching a wrong folder.
    const QString group = m_model->GetSetting().Environment;
    return IsValidUserEnvironmentName(group) ? group : QString();
}

QString CDocumentData::CurrentTime() const
{
    // Local time on a 24-hour clock. Case matters in the pattern: MM is the month, mm the minutes.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

QString CDocumentData::GetChartPath(const QString& base) const
{
    return base + QStringLiteral("/Chart");
}

QString CDocumentData::GetDensityPath(const QString& base) const
{
    return base + QStringLiteral("/Density");
}

// Measurements lie one level deeper than charts: a chart file sits directly in the base folder,
// its measurements in base/environment/chart. Charts are therefore shared by all environments
// while measurements belong to one.
QString CDocumentData::GetDataPath(const QString& base) const
{
    const QString group = CurrentUserEnvironment();
    if (group.isEmpty() || base.isEmpty())
        return QString();
    return base + QLatin1Char('/') + group;
}

QString CDocumentData::GetMeasurePath(const QString& base, int chartFileID) const
{
    const QString data = GetDataPath(base);
    // Only negative IDs are refused here, because recognition measurements come through with
    // RECOGNITION_FOLDER_ID. DesignationMeasureFile and DensityMeasureFile set the stricter limit
    // of 1 themselves.
    if (data.isEmpty() || chartFileID < 0)
        return QString();
    return data + QLatin1Char('/') + FiveDigits(chartFileID);
}

QString CDocumentData::GetChartFilePath(const QString& base, int fileID) const
{
    // File IDs start at 1; anything lower gives an empty path, which the read and write methods
    // answer with ErrorOpen.
    if (fileID < 1)
        return QString();
    return base + QLatin1Char('/') + CDocumentFile::GetChartFileName(FiveDigits(fileID));
}

QString CDocumentData::GetMeasureFilePath(const QString& base, int fileID, int chartFileID) const
{
    const QString folder = GetMeasurePath(base, chartFileID);
    // Empty when the environment is invalid, the chart ID is negative or the file ID is below 1.
    if (folder.isEmpty() || fileID < 1)
        return QString();
    return folder + QLatin1Char('/') + CDocumentFile::GetMeasureFileName(FiveDigits(fileID));
}

QString CDocumentData::ChartFolder() const
{
    return GetChartPath(m_home);
}

QString CDocumentData::DensityFolder() const
{
    return GetDensityPath(m_home);
}

QString CDocumentData::DesignationChartFile(int fileID) const
{
    return GetChartFilePath(ChartFolder(), fileID);
}

QString CDocumentData::DensityChartFile(int fileID) const
{
    return GetChartFilePath(DensityFolder(), fileID);
}

QString CDocumentData::DesignationMeasureFile(int fileID, int chartFileID) const
{
    // The chart ID is tested before the path is built, so a measurement without a chart gets no
    // path at all.
    return chartFileID < 1 ? QString() : GetMeasureFilePath(ChartFolder(), fileID, chartFileID);
}

QString CDocumentData::DensityMeasureFile(int fileID, int chartFileID) const
{
    return chartFileID < 1 ? QString() : GetMeasureFilePath(DensityFolder(), fileID, chartFileID);
}

QString CDocumentData::RecognitionMeasureFile(int fileID) const
{
    // Recognition measurements have no chart file of their own, so all of them share one fixed
    // folder beside the designation charts' folders.
    return GetMeasureFilePath(ChartFolder(), fileID, RECOGNITION_FOLDER_ID);
}

QString CDocumentData::GetDocumentFilePath(DataType type, int fileID, int chartFileID) const
{
    // The chart ID matters just for the two measurement types that belong to a chart; the other
    // types ignore it. A value outside the enumeration falls through to an empty path.
    switch (type) {
    case DataTypeDesignationChart:
        return DesignationChartFile(fileID);
    case DataTypeDesignationMeasure:
        return DesignationMeasureFile(fileID, chartFileID);
    case DataTypeDensityChart:
        return DensityChartFile(fileID);
    case DataTypeDensityMeasure:
        return DensityMeasureFile(fileID, chartFileID);
    case DataTypeRecognitionMeasure:
        return RecognitionMeasureFile(fileID);
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Lists and lookups

QList<tChartRecogData>& CDocumentData::GetRecognitionMeasure()
{
    // The list itself is handed out, not a copy. Adding or removing records through it changes the
    // store's index without touching any file.
    return m_recognitionMeasures;
}

QList<tChartDesigData>& CDocumentData::GetDesignationChart()
{
    return m_designationCharts;
}

QList<tChartDesigMeasureData>& CDocumentData::GetDesignationMeasure()
{
    return m_designationMeasures;
}

QList<tDensityBalanceData>& CDocumentData::GetDensityChart()
{
    return m_densityCharts;
}

QList<tChartDesigMeasureData>& CDocumentData::GetDensityMeasure()
{
    return m_densityMeasures;
}

// Null when the ID is unknown, unlike GetRecognitionMeasure(int), which answers with a blank
// record.
tChartRecogData* CDocumentData::FindRecognitionMeasure(int fileID)
{
    return FindByID(m_recognitionMeasures, fileID);
}

tChartDesigData* CDocumentData::FindDesignationChart(int fileID)
{
    return FindByID(m_designationCharts, fileID);
}

tChartDesigMeasureData* CDocumentData::FindDesignationMeasure(int fileID)
{
    return FindByID(m_designationMeasures, fileID);
}

tDensityBalanceData* CDocumentData::FindDensityChart(int fileID)
{
    return FindByID(m_densityCharts, fileID);
}

tChartDesigMeasureData* CDocumentData::FindDensityMeasure(int fileID)
{
    return FindByID(m_densityMeasures, fileID);
}

// Charts are created with JobID 0, so asking for job 0 finds the first chart without a job rather
// than nothing.
tChartDesigData* CDocumentData::FindDesignationChartByJob(unsigned int jobID)
{
    for (auto& record : m_designationCharts) {
        if (record.JobID == jobID)
            return &record;
    }
    return nullptr;
}

tDensityBalanceData* CDocumentData::FindDensityChartByJob(unsigned int jobID)
{
    for (auto& record : m_densityCharts) {
        if (record.JobID == jobID)
            return &record;
    }
    return nullptr;
}

tChartDesigData& CDocumentData::GetDesignationChart(int fileID)
{
    // The caller gets a reference in either case. To tell a missing chart from a stored one, use
    // FindDesignationChart and test for null.
    if (tChartDesigData* record = FindDesignationChart(fileID))
        return *record;
    m_missingChart = tChartDesigData();
    return m_missingChart;
}

tChartDesigMeasureData& CDocumentData::GetDesignationMeasure(int fileID)
{
    if (tChartDesigMeasureData* record = FindDesignationMeasure(fileID))
        return *record;
    m_missingMeasure = tChartDesigMeasureData();
    return m_missingMeasure;
}

tChartRecogData& CDocumentData::GetRecognitionMeasure(int fileID)
{
    if (tChartRecogData* record = FindRecognitionMeasure(fileID))
        return *record;
    m_missingRecognition = tChartRecogData();
    return m_missingRecognition;
}

tDensityBalanceData& CDocumentData::GetDensityChart(int fileID)
{
    if (tDensityBalanceData* record = FindDensityChart(fileID))
        return *record;
    m_missingDensityChart = tDensityBalanceData();
    return m_missingDensityChart;
}

tChartDesigMeasureData& CDocumentData::GetDensityMeasure(int fileID)
{
    if (tChartDesigMeasureData* record = FindDensityMeasure(fileID))
        return *record;
    m_missingMeasure = tChartDesigMeasureData();
    return m_missingMeasure;
}

tChartDesigData& CDocumentData::GetDesignationChart(unsigned int jobID)
{
    // The argument's type chooses between the overloads: an int is taken as a file ID, an unsigned
    // int as a job ID. GetDesignationChart(5) and GetDesignationChart(5u) can thus return
    // different charts.
    if (tChartDesigData* record = FindDesignationChartByJob(jobID))
        return *record;
    m_missingChart = tChartDesigData();
    return m_missingChart;
}

tDensityBalanceData& CDocumentData::GetDensityChart(unsigned int jobID)
{
    // As for designation charts, the unsigned overload searches by job and not by file ID.
    if (tDensityBalanceData* record = FindDensityChartByJob(jobID))
        return *record;
    m_missingDensityChart = tDensityBalanceData();
    return m_missingDensityChart;
}

// ---------------------------------------------------------------------------
// Names and limits

QString CDocumentData::GetDesignationChartName(int id) const
{
    // Default names are the kind's version name followed by the ID's digits, so different IDs of
    // one kind get different names.
    return CDocumentFile::GetVersionName(CDocumentFile::KindChart) + FiveDigits(id);
}

QString CDocumentData::GetDesignationMeasureName(int id) const
{
    return CDocumentFile::GetVersionName(CDocumentFile::KindMeas) + FiveDigits(id);
}

QString CDocumentData::GetRecognitionMeasureName(int id) const
{
    return CDocumentFile::GetVersionName(CDocumentFile::KindRecog) + FiveDigits(id);
}

QString CDocumentData::GetDensityChartName(int id) const
{
    return CDocumentFile::GetVersionName(CDocumentFile::KindDensityChart) + FiveDigits(id);
}

QString CDocumentData::GetDensityMeasureName(int id) const
{
    return CDocumentFile::GetVersionName(CDocumentFile::KindDensityMeas) + FiveDigits(id);
}

QString CDocumentData::GetNextDesignationChartNmae() const
{
    // A preview that neither reserves the ID nor moves the counter; the number is settled when
    // CreateDesignationChart runs.
    return GetDesignationChartName(m_nextDesignationChartID);
}

bool CDocumentData::IsSameDesignationChartName(const QString& name, int fileID) const
{
    // Names are compared without regard to case, so "Proof" and "PROOF" count as the same.
    const QString upper = name.toUpper();
    for (const auto& record : m_designationCharts) {
        // The chart being named is left out, otherwise it would clash with itself and could not
        // keep its own name.
        if (record.FileID == fileID)
            continue;
        if (record.Name.toUpper() == upper)
            return true;
    }
    return false;
}

namespace {

// name, or name with "-N" for the first N from 1 that no name of `names`
// (upper-cased) is, the stem cut so that the whole stays within
// STORED_NAME_MAX characters when name does; name itself when all are taken.
QString UniqueName(const QString& name, const QSet<QString>& names)
{
    for (int n = 1; n <= UNIQUE_NAME_TRIES; ++n) {
        const QString suffix = QLatin1Char('-') + QString::number(n);
        // The suffix grows with N and the room shrinks with it: "-1" leaves 98 characters, "-10"
        // leaves 97.
        const int room = std::max(0, STORED_NAME_MAX - int(suffix.size()));
        // A 99-character name loses one character for "-1" and ends at exactly 100. A name already
        // beyond 100 is not cut at all, so it just grows by the suffix.
        const QString candidate = (name.size() > room && name.size() <= STORED_NAME_MAX ? name.left(room) : name)
            + suffix;
        // The set holds upper-cased names, so the candidate is upper-cased for the look-up but
        // returned as typed.
        if (!names.contains(candidate.toUpper()))
            return candidate;
    }
    return name;
}

} // namespace

QString CDocumentData::ConvertDesignationChartName(const QString& name, int fileID) const
{
    // A name that no other chart has is returned untouched; the set below is built only after a
    // clash.
    if (!IsSameDesignationChartName(name, fileID))
        return name;
    // The names in use (every chart, the one with fileID included), upper-cased once: each
    // candidate is then one look-up, so the search stays linear in the number of charts.
    QSet<QString> taken;
    taken.reserve(m_designationCharts.size());
    for (const auto& record : m_designationCharts)
        taken.insert(record.Name.toUpper());
    return UniqueName(name, taken);
}

QString CDocumentData::ConvertDensityChartName(const QString& name, int fileID) const
{
    const int index = IndexOfID(m_densityCharts, fileID);
    // An ID that is not in the list falls back to template 0, and the name is then compared with
    // the charts of that template.
    const unsigned templateNo = index >= 0 ? m_densityCharts[index].TemplateNo : 0u;
    // The names of the other charts of the template, upper-cased.
    const QString upper = name.toUpper();
    bool same = false;
    QSet<QString> taken;
    for (const auto& record : m_densityCharts) {
        // Names need to differ only within one template, so the charts of other templates are
        // passed over.
        if (record.TemplateNo != templateNo)
            continue;
        const QString other = record.Name.toUpper();
        taken.insert(other);
        // The chart's own name is among the taken ones but does not count as a clash. With charts
        // "A" and "B" in a template, renaming "B" to "a" gives "a-1", while "b" is accepted as it
        // stands.
        same = same || (record.FileID != fileID && other == upper);
    }
    return same ? UniqueName(name, taken) : name;
}

bool CDocumentData::IsMaxCountDesignationChart() const
{
    // True from the limit itself: with 600 charts stored, no further one fits.
    return m_designationCharts.size() >= MAX_CHART_COUNT;
}

bool CDocumentData::IsMaxCountDensityChart() const
{
    return m_densityCharts.size() >= MAX_CHART_COUNT;
}

bool CDocumentData::IsMaxCountMeasureAll() const
{
    // Recognition, designation and density measurements share one limit; 2000 of each reach it
    // together.
    return m_recognitionMeasures.size() + m_designationMeasures.size() + m_densityMeasures.size()
        >= MAX_MEASURE_COUNT;
}

// ---------------------------------------------------------------------------
// Designation charts

FuncRetCode CDocumentData::CreateDesignationChart(const tChartDefinitionDataSheets& definition, bool emitSignal)
{
    // The ID names the chart's file and its measurement folder and, without a given name, the
    // chart itself.
    const int id = GetMaxID(m_nextDesignationChartID, -1);
    tChartDesigData record;
    record.FileID = id;
    record.JobID = 0;
    record.Kind = 0;
    record.SheetCount = int(definition.SheetCount);
    record.PatchCount = int(definition.ChartPatchCount);
    record.MeasurementDiameter = definition.MeasurementDiameter;
    record.Reserved = 0;
    record.Recog = 0;
    // The new chart is not in the list yet, so its name is compared with that of every stored
    // chart and gets a suffix when taken.
    record.Name = definition.ChartName.isEmpty() ? GetDesignationChartName(id)
                                                 : ConvertDesignationChartName(definition.ChartName, id);
    record.Date = definition.CreateTime.isEmpty() ? CurrentTime() : definition.CreateTime;
    // The record always gets a fresh UUID; one carried by the definition is not used for it.
    record.UUID = QUuid::createUuid().toString();

    const QString folder = GetMeasurePath(ChartFolder(), id);
    // No valid environment means no folder, and the chart is refused before anything is written.
    if (folder.isEmpty())
        return CDocumentFile::ErrorFolder;
    // Noted before the folder is created. Afterwards there would be no telling which folders were
    // there already, and the clean-up below must undo only what this call made.
    const bool folderExisted = QFileInfo::exists(folder);
    const bool groupExisted = QFileInfo::exists(GetDataPath(ChartFolder()));
    if (!CreateFolderDurably(folder))
        return CDocumentFile::ErrorFolder;
    const FuncRetCode result = WriteDesignationChart(record, definition, nullptr, -1);
    if (FuncFailed(result)) {
        // rmdir takes away an empty folder only, so files that arrived in the meantime keep it.
        if (!folderExisted)
            QDir().rmdir(folder);
        // The environment's folder was created along with the chart's folder, so it goes too if it
        // is empty now.
        if (!groupExisted)
            RemoveEmptyFolders(GetDataPath(ChartFolder()), ChartFolder());
        return result;
    }
    // Listed only once the file exists, so that no record points to a chart that could not be
    // written.
    m_designationCharts.append(record);
    // The pointer sent leads into the list, so listeners should take the ID or a copy and not keep
    // the pointer past the next change of the list.
    if (emitSignal)
        emit CreateDesignationChartFinished(&m_designationCharts.last());
    return 0;
}

// The common way to the file for all chart changes. Null with page -1 writes the chart as passed
// in; UpdateDesignationChart instead names a sheet with its page, or with -1 when called to
// append.
FuncRetCode CDocumentData::WriteDesignationChart(tChartDesigData& record, const tChartDefinitionDataSheets& chart,
                                                 const tChartDefinitionData* sheet, int page)
{
    const QString path = DesignationChartFile(record.FileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::WriteDesignationChart(path, record, chart, sheet, page);
}

FuncRetCode CDocumentData::WriteDesignationChart(int fileID, const tChartDefinitionDataSheets& chart)
{
    tChartDesigData* found = FindDesignationChart(fileID);
    if (!found)
        return CDocumentFile::ErrorOpen;
    // Name, date, patch count, diameter and UUID come from the chart, the remaining fields from
    // the listed record. All this happens on a copy, so a failed write leaves the list as it was.
    // No signal is sent.
    tChartDesigData record = *found;
    record.Name = chart.ChartName;
    record.Date = chart.CreateTime;
    record.PatchCount = int(chart.ChartPatchCount);
    record.MeasurementDiameter = chart.MeasurementDiameter;
    record.UUID = chart.UUID;
    const FuncRetCode result = WriteDesignationChart(record, chart, nullptr, -1);
    if (FuncSucceeded(result))
        *found = record;
    return result;
}

// The record read from the file is dropped; the caller gets just the sheets. It must release them
// with FreeChart, as the callers here do after a failed read as well.
FuncRetCode CDocumentData::ReadDesignationChart(tChartDefinitionDataSheets& chart, int fileID)
{
    tChartDesigData record;
    const QString path = DesignationChartFile(fileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::ReadDesignationChart(record, chart, path);
}

// Changes the stored header by reading the whole chart and writing it back with the record passed
// in. The list is not touched; updating it after success is the caller's task.
FuncRetCode CDocumentData::ReadWriteDesignationChart(tChartDesigData& record)
{
    tChartDefinitionDataSheets chart;
    FuncRetCode result = ReadDesignationChart(chart, record.FileID);
    if (FuncSucceeded(result))
        result = WriteDesignationChart(record, chart, nullptr, -1);
    // Reached on success and failure alike, since a read that broke off may have allocated some
    // sheets.
    FreeChart(chart);
    return result;
}

FuncRetCode CDocumentData::UpdateDesignationChart(int fileID, const tChartDefinitionData& sheet, int page,
                                                  bool emitSignal)
{
    tChartDesigData* record = FindDesignationChart(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    tChartDefinitionDataSheets chart;
    FuncRetCode result = ReadDesignationChart(chart, fileID);
    if (FuncSucceeded(result)) {
        // Pages count from 0 here: a chart of three sheets accepts 0 to 2, and 3 gives
        // ErrorContent. A negative page passes, being the mark for appending.
        if (page >= 0 && unsigned(page) >= chart.SheetCount)
            result = CDocumentFile::ErrorContent;
        else
            result = WriteDesignationChart(*record, chart, &sheet, page);
    }
    // Freed before the signal, because the signal carries the record and not the sheets.
    FreeChart(chart);
    if (FuncSucceeded(result) && emitSignal)
        emit UpdateDesignationChartFinished(record);
    return result;
}

FuncRetCode CDocumentData::AppendDesignationChart(int fileID, const tChartDefinitionData& sheet)
{
    // Page -1 marks the sheet as new instead of naming one to replace.
    return UpdateDesignationChart(fileID, sheet, -1, true);
}

FuncRetCode CDocumentData::UpdateDesignationChart(int fileID, const tChartDefinitionDataSheets& definition)
{
    tChartDesigData* found = FindDesignationChart(fileID);
    if (!found)
        return CDocumentFile::ErrorOpen;
    // Replaces the contents while keeping the stored name, diameter and UUID. The date is set to
    // now, whatever creation time the definition holds.
    tChartDesigData record = *found;
    record.Date = CurrentTime();
    record.PatchCount = int(definition.ChartPatchCount);
    const FuncRetCode result = WriteDesignationChart(record, definition, nullptr, -1);
    if (FuncFailed(result))
        return result;
    *found = record;
    tChartDesigData copy = record;
    // The signal carries a pointer to a local copy, which is gone when this method returns;
    // listeners must copy what they need during the call.
    emit UpdateDesignationChartFinished(&copy);
    return 0;
}

FuncRetCode CDocumentData::UpdateDesignationChart(int fileID, const QString& name)
{
    tChartDesigData* record = FindDesignationChart(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    // Asking for the present name ends here, with neither a write nor a signal.
    if (record->Name == name)
        return 0;
    // A rename that cannot be written keeps the old name, in memory too.
    tChartDesigData renamed = *record;
    // The name stored may differ from the one asked for, when a suffix was needed. Callers should
    // read it back from the record.
    renamed.Name = ConvertDesignationChartName(name, fileID);
    const FuncRetCode result = ReadWriteDesignationChart(renamed);
    if (FuncFailed(result))
        return result;
    *record = renamed;
    emit UpdateDesignationChartFinished(record);
    return 0;
}

FuncRetCode CDocumentData::UpdateDesignationChart(int fileID, unsigned int diameter)
{
    tChartDesigData* record = FindDesignationChart(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    // An unchanged diameter costs no rewrite of the file and sends no signal.
    if (record->MeasurementDiameter == int(diameter))
        return 0;
    tChartDesigData changed = *record;
    // Set on a copy, in the same way as a rename: the listed record changes only after the file
    // was written.
    changed.MeasurementDiameter = int(diameter);
    const FuncRetCode result = ReadWriteDesignationChart(changed);
    if (FuncFailed(result))
        return result;
    *record = changed;
    emit UpdateDesignationChartFinished(record);
    return 0;
}

bool CDocumentData::DeleteDesignationChart(int fileID)
{
    const int index = IndexOfID(m_designationCharts, fileID);
    if (index < 0)
        return false;
    // If the chart's file cannot be removed, folder and record stay, so the chart remains usable
    // and the deletion can be tried again.
    if (!QFile::remove(DesignationChartFile(fileID)))
        return false;
    const QString folder = GetMeasurePath(ChartFolder(), fileID);
    // Works on the current environment's folder and only when it is empty; stored measurements
    // keep it in place. Callers can ask IsDesignationMeasure beforehand.
    if (!folder.isEmpty())
        QDir().rmdir(folder);
    m_designationCharts.removeAt(index);
    return true;
}

bool CDocumentData::IsDesignationMeasure(int chartFileID) const
{
    const QString name = FiveDigits(chartFileID);
    // Each environment's folder is searched, not just the current one, since charts are shared and
    // another environment may hold measurements of this chart.
    const QStringList groups = QDir(ChartFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& group : groups) {
        const QDir folder(ChartFolder() + QLatin1Char('/') + group + QLatin1Char('/') + name);
        // Hidden and system files count as well: they too would keep the folder from being removed
        // as empty.
        if (folder.exists() && !folder.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Designation measurements

FuncRetCode CDocumentData::CreateDesignationMeasure(int& newID, int chartFileID,
                                                    const tMeasurementDataSheets& measure)
{
    const int id = GetMaxID(m_nextDesignationMeasureID, -1);
    // Set before anything can fail, so a caller must go by the return code and not by newID.
    newID = id;
    tChartDesigMeasureData record;
    record.FileID = id;
    record.ChartFileID = chartFileID;
    record.Name = GetDesignationMeasureName(id);
    record.Date = CurrentTime();
    record.MeasurementDiameter = measure.MeasurementDiameter;
    // Both parts are needed: a count above zero with a null array would otherwise be dereferenced
    // on the next line.
    const bool hasSheet = measure.SheetCount > 0 && measure.Sheets;
    record.MeasuredCount = hasSheet ? measure.Sheets[0].MeasuredCount : 0;

    // The file holds the first sheet only.
    tMeasurementDataSheets first = measure;
    // Only this header copy says one sheet; its sheet pointer is still the caller's array, so
    // nothing is freed here and the caller's measurement stays as it is.
    first.SheetCount = hasSheet ? 1 : 0;
    first.MeasuredCount = quint32(record.MeasuredCount);
    const QString path = DesignationMeasureFile(id, chartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    // A measurement is never lost to a folder that went missing.
    if (!CreateFolderDurably(QFileInfo(path).path()))
        return CDocumentFile::ErrorFolder;
    const FuncRetCode result = CDocumentFile::WriteDesignationMeasure(path, record, first, nullptr, -1);
    if (FuncFailed(result))
        return result;
    // Appended after the file is written, so the pointer in the signal belongs to a measurement
    // that can already be read back.
    m_designationMeasures.append(record);
    emit CreateDesignationMeasureFinished(&m_designationMeasures.last());
    return 0;
}

// The folder follows from the record's ChartFileID, so a record with the wrong chart would be
// written into another chart's folder.
FuncRetCode CDocumentData::WriteDesignationMeasure(tChartDesigMeasureData& record,
                                                   const tMeasurementDataSheets& measure,
                                                   const tMeasurementData* sheet, int page)
{
    const QString path = DesignationMeasureFile(record.FileID, record.ChartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::WriteDesignationMeasure(path, record, measure, sheet, page);
}

// Needs the chart's ID besides the measurement's, as it gives the folder. The caller releases the
// sheets with FreeMeasure.
FuncRetCode CDocumentData::ReadDesignationMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID)
{
    tChartDesigMeasureData record;
    const QString path = DesignationMeasureFile(fileID, chartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::ReadDesignationMeasure(record, measure, path);
}

// Rewrites the measurement with the header passed in; its sheets are taken from disk unchanged.
// UpdateDesignationMeasure uses it to store a new name.
FuncRetCode CDocumentData::ReadWriteDesignationMeasure(tChartDesigMeasureData& record)
{
    tMeasurementDataSheets measure;
    FuncRetCode result = ReadDesignationMeasure(measure, record.FileID, record.ChartFileID);
    if (FuncSucceeded(result))
        result = WriteDesignationMeasure(record, measure, nullptr, -1);
    FreeMeasure(measure);
    return result;
}

FuncRetCode CDocumentData::AppendDesignationMeasure(int fileID, const tMeasurementData& sheet)
{
    tChartDesigMeasureData* record = FindDesignationMeasure(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    // The path is built from the listed record, so the caller needs to know the measurement's ID
    // only.
    const QString path = DesignationMeasureFile(record->FileID, record->ChartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    // A run appends page after page: the stored pages are copied, not read.
    const FuncRetCode result = CDocumentFile::AppendDesignationMeasure(path, *record, sheet);
    if (FuncSucceeded(result))
        emit UpdateDesignationMeasureFinished(record);
    return result;
}

// Unlike charts, measurements may share a name: it goes to RenameDocument without a search for
// duplicates.
FuncRetCode CDocumentData::UpdateDesignationMeasure(int fileID, const QString& name)
{
    return RenameDocument(
        FindDesignationMeasure(fileID), name, [this](tChartDesigMeasureData& renamed) { return ReadWriteDesignationMeasure(renamed); },
        [this](tChartDesigMeasureData* record) { emit UpdateDesignationMeasureFinished(record); });
}

// Removes the measurement's file alone; the chart's folder stays even when this was the last file
// in it.
bool CDocumentData::DeleteDesignationMeasure(int fileID)
{
    return DeleteMeasureRecord(m_designationMeasures, fileID, [this](const tChartDesigMeasureData& record) {
        return DesignationMeasureFile(record.FileID, record.ChartFileID);
    });
}

// ---------------------------------------------------------------------------
// Recognition measurements

FuncRetCode CDocumentData::CreateRecognitionMeasure(int& newID, const tChartDefinitionDataSheets& chart,
                                                    const tMeasurementDataSheets& measure)
{
    const int id = GetMaxID(m_nextRecognitionMeasureID, -1);
    newID = id;
    tChartRecogData record;
    record.FileID = id;
    // The fixed folder ID takes the place of a chart ID, since a recognition measurement stores
    // its chart inside its own file.
    record.ChartFileID = RECOGNITION_FOLDER_ID;
    record.Name = GetRecognitionMeasureName(id);
    record.Date = CurrentTime();
    // The diameter is taken from the chart and not from the measurement, unlike in the other two
    // create methods for measurements.
    record.MeasurementDiameter = chart.MeasurementDiameter;
    // Zero unless both parts have a sheet, so an empty chart or measurement never leads to a read
    // from a missing array.
    record.MeasuredCount = (chart.SheetCount > 0 && measure.SheetCount > 0 && measure.Sheets)
        ? measure.Sheets[0].MeasuredCount
        : 0;
    if (!CreateFolderDurably(GetMeasurePath(ChartFolder(), RECOGNITION_FOLDER_ID)))
        return CDocumentFile::ErrorFolder;
    const FuncRetCode result = WriteRecognitionMeasure(record, chart, measure);
    if (FuncFailed(result))
        return result;
    m_recognitionMeasures.append(record);
    emit CreateRecognitionMeasureFinished(&m_recognitionMeasures.last());
    return 0;
}

// Chart and measurement go into one file, so both have to be passed even when just the record
// changed.
FuncRetCode CDocumentData::WriteRecognitionMeasure(const tChartRecogData& record,
                                                   const tChartDefinitionDataSheets& chart,
                                                   const tMeasurementDataSheets& measure)
{
    const QString path = RecognitionMeasureFile(record.FileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::WriteRecognitionMeasure(path, record, chart, measure);
}

// Fills two structures, and the caller has to release both, with FreeChart and FreeMeasure.
FuncRetCode CDocumentData::ReadRecognitionMeasure(tChartDefinitionDataSheets& chart,
                                                  tMeasurementDataSheets& measure, int fileID)
{
    tChartRecogData record;
    const QString path = RecognitionMeasureFile(fileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::ReadRecognitionMeasure(record, chart, measure, path);
}

FuncRetCode CDocumentData::ReadWriteRecognitionMeasure(const tChartRecogData& record)
{
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measure;
    FuncRetCode result = ReadRecognitionMeasure(chart, measure, record.FileID);
    if (FuncSucceeded(result))
        result = WriteRecognitionMeasure(record, chart, measure);
    // Both are freed whatever the result, because the read may have filled one of them before it
    // failed.
    FreeChart(chart);
    FreeMeasure(measure);
    return result;
}

// Runs through RenameDocument, so the list keeps the old name whenever the file could not be
// rewritten.
FuncRetCode CDocumentData::UpdateRecognitionMeasure(int fileID, const QString& name)
{
    return RenameDocument(
        FindRecognitionMeasure(fileID), name, [this](tChartRecogData& renamed) { return ReadWriteRecognitionMeasure(renamed); },
        [this](tChartRecogData* record) { emit UpdateRecognitionMeasureFinished(record); });
}

bool CDocumentData::DeleteRecognitionMeasure(int fileID)
{
    const int index = IndexOfID(m_recognitionMeasures, fileID);
    if (index < 0)
        return false;
    // The file is removed before the record, in the same order as for the other documents: a
    // failed removal leaves the measurement listed.
    if (!QFile::remove(RecognitionMeasureFile(fileID)))
        return false;
    m_recognitionMeasures.removeAt(index);
    return true;
}

// ---------------------------------------------------------------------------
// Density charts

FuncRetCode CDocumentData::CreateDensityChart(unsigned int templateNo, unsigned int instrumentNo,
                                              const tChartDefinitionDataSheets& definition)
{
    const int id = GetMaxID(m_nextDensityChartID, -1);
    tDensityBalanceData record;
    record.FileID = id;
    record.JobID = 0;
    // Density charts carry Kind 1, designation charts Kind 0.
    record.Kind = 1;
    record.TemplateNo = templateNo;
    record.InstrumentNo = instrumentNo;
    record.SheetCount = int(definition.SheetCount);
    record.PatchCount = int(definition.ChartPatchCount);
    record.MeasurementDiameter = definition.MeasurementDiameter;
    record.Reserved = 0;
    record.Recog = 0;
    // The default name is always used; a name in the definition is not looked at. The creation
    // time, in contrast, is taken over even when it is empty.
    record.Name = GetDensityChartName(id);
    record.Date = definition.CreateTime;
    record.UUID = QUuid::createUuid().toString();

    const QString folder = GetMeasurePath(DensityFolder(), id);
    if (folder.isEmpty())
        return CDocumentFile::ErrorFolder;
    // Remembered so that a failed write removes the folder only if this call created it.
    const bool folderExisted = QFileInfo::exists(folder);
    if (!CreateFolderDurably(folder))
        return CDocumentFile::ErrorFolder;
    const FuncRetCode result = WriteDensityChart(record, definition, nullptr, -1);
    if (FuncFailed(result)) {
        if (!folderExisted)
            QDir().rmdir(folder);
        return result;
    }
    // The record joins the list after the file is in place, and the signal then points to the
    // listed record.
    m_densityCharts.append(record);
    emit CreateDensityChartFinished(&m_densityCharts.last());
    return 0;
}

FuncRetCode CDocumentData::WriteDensityChart(tDensityBalanceData& record, const tChartDefinitionDataSheets& chart,
                                             const tChartDefinitionData* sheet, int page)
{
    const QString path = DensityChartFile(record.FileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::WriteDensityChart(path, record, chart, sheet, page);
}

// Overloads the parameterless method that fills the chart list; this one loads the sheets of a
// single chart, which the caller frees.
FuncRetCode CDocumentData::ReadDensityChart(tChartDefinitionDataSheets& chart, int fileID)
{
    tDensityBalanceData record;
    const QString path = DensityChartFile(fileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::ReadDensityChart(record, chart, path);
}

// Reads and rewrites the whole chart to store a changed record. The sheets come from disk, the
// header from the argument.
FuncRetCode CDocumentData::ReadWriteDensityChart(tDensityBalanceData& record)
{
    tChartDefinitionDataSheets chart;
    FuncRetCode result = ReadDensityChart(chart, record.FileID);
    if (FuncSucceeded(result))
        result = WriteDensityChart(record, chart, nullptr, -1);
    FreeChart(chart);
    return result;
}

// The name is made unique before RenameDocument compares it with the present one, so asking for
// the chart's own unclashing name writes nothing.
FuncRetCode CDocumentData::UpdateDensityChart(int fileID, const QString& name)
{
    // Two charts of one template never carry the same name.
    return RenameDocument(
        FindDensityChart(fileID), ConvertDensityChartName(name, fileID), [this](tDensityBalanceData& renamed) { return ReadWriteDensityChart(renamed); },
        [this](tDensityBalanceData* record) { emit UpdateDensityChartFinished(record); });
}

bool CDocumentData::DeleteDensityChart(int fileID)
{
    const int index = IndexOfID(m_densityCharts, fileID);
    if (index < 0)
        return false;
    // Same order as for designation charts: file, then the folder if empty, then the record.
    if (!QFile::remove(DensityChartFile(fileID)))
        return false;
    const QString folder = GetMeasurePath(DensityFolder(), fileID);
    if (!folder.isEmpty())
        QDir().rmdir(folder);
    m_densityCharts.removeAt(index);
    return true;
}

bool CDocumentData::IsDensityMeasure(int chartFileID) const
{
    const QString name = FiveDigits(chartFileID);
    // Goes through all environments, as IsDesignationMeasure does, because a density chart too is
    // shared between them.
    const QStringList groups = QDir(DensityFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& group : groups) {
        const QDir folder(DensityFolder() + QLatin1Char('/') + group + QLatin1Char('/') + name);
        if (folder.exists() && !folder.entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Density measurements

FuncRetCode CDocumentData::CreateDensityMeasure(int& newID, int chartFileID, const tMeasurementDataSheets& measure)
{
    const int id = GetMaxID(m_nextDensityMeasureID, -1);
    newID = id;
    // A density measurement without a sheet is refused, whereas CreateDesignationMeasure stores
    // one with no sheets. The ID has been drawn and handed to newID by then.
    if (measure.SheetCount == 0 || !measure.Sheets)
        return CDocumentFile::ErrorNoSheet;
    tChartDesigMeasureData record;
    record.FileID = id;
    record.ChartFileID = chartFileID;
    record.Name = GetDensityMeasureName(id);
    record.Date = CurrentTime();
    record.MeasurementDiameter = measure.MeasurementDiameter;
    // Counts the sheet's patches, not its measured points as the designation counterpart does.
    record.MeasuredCount = measure.Sheets[0].PatchCount;
    record.SheetCount = 1;

    tMeasurementDataSheets first = measure;
    // The file gets the first sheet alone, whatever the caller's measurement holds; the array
    // itself remains the caller's.
    first.SheetCount = 1;
    first.MeasuredCount = quint32(record.MeasuredCount);
    const QString path = DensityMeasureFile(id, chartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    // The folder is made again if it has gone missing since the chart was created.
    if (!CreateFolderDurably(QFileInfo(path).path()))
        return CDocumentFile::ErrorFolder;
    const FuncRetCode result = CDocumentFile::WriteDensityMeasure(path, record, first, nullptr, -1);
    if (FuncFailed(result))
        return result;
    m_densityMeasures.append(record);
    emit CreateDensityMeasureFinished(&m_densityMeasures.last());
    return 0;
}

FuncRetCode CDocumentData::WriteDensityMeasure(tChartDesigMeasureData& record,
                                               const tMeasurementDataSheets& measure,
                                               const tMeasurementData* sheet, int page)
{
    const QString path = DensityMeasureFile(record.FileID, record.ChartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::WriteDensityMeasure(path, record, measure, sheet, page);
}

FuncRetCode CDocumentData::ReadDensityMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID)
{
    tChartDesigMeasureData record;
    const QString path = DensityMeasureFile(fileID, chartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    return CDocumentFile::ReadDensityMeasure(record, measure, path);
}

// Rewrites the file around the sheets read from it, so the record passed in must already hold the
// final header values.
FuncRetCode CDocumentData::ReadWriteDensityMeasure(tChartDesigMeasureData& record)
{
    tMeasurementDataSheets measure;
    FuncRetCode result = ReadDensityMeasure(measure, record.FileID, record.ChartFileID);
    if (FuncSucceeded(result))
        result = WriteDensityMeasure(record, measure, nullptr, -1);
    FreeMeasure(measure);
    return result;
}

FuncRetCode CDocumentData::AppendDensityMeasure(int fileID, const tMeasurementData& sheet)
{
    tChartDesigMeasureData* record = FindDensityMeasure(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    // The listed record supplies the chart's ID, without which the folder could not be found.
    const QString path = DensityMeasureFile(record->FileID, record->ChartFileID);
    if (path.isEmpty())
        return CDocumentFile::ErrorOpen;
    // A run appends page after page: the stored pages are copied, not read.
    const FuncRetCode result = CDocumentFile::AppendDensityMeasure(path, *record, sheet);
    if (FuncSucceeded(result))
        emit UpdateDensityMeasureFinished(record);
    return result;
}

FuncRetCode CDocumentData::UpdateDensityMeasure(int fileID, const tMeasurementData& sheet)
{
    tChartDesigMeasureData* record = FindDensityMeasure(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    tMeasurementDataSheets measure;
    FuncRetCode result = ReadDensityMeasure(measure, record->FileID, record->ChartFileID);
    if (FuncSucceeded(result)) {
        // The sheet replaces the stored sheet of its page; a page that the
        // measurement does not hold is refused, never used as an index.
        const int page = sheet.Page - 1;
        // Sheet.Page counts from 1 and the index from 0: in a measurement of two sheets, pages 1
        // and 2 become 0 and 1, while 0 and 3 are refused. Page 0 needs its own test, as it would
        // give -1.
        if (sheet.Page < 1 || unsigned(page) >= measure.SheetCount)
            result = CDocumentFile::ErrorContent;
        else
            result = WriteDensityMeasure(*record, measure, &sheet, page);
    }
    // Released after the write, which still needs the other sheets of the measurement.
    FreeMeasure(measure);
    if (FuncSucceeded(result))
        emit UpdateDensityMeasureFinished(record);
    return result;
}

// The overloads differ in the second argument: a name renames the measurement, a sheet replaces
// one of its pages.
FuncRetCode CDocumentData::UpdateDensityMeasure(int fileID, const QString& name)
{
    return RenameDocument(
        FindDensityMeasure(fileID), name, [this](tChartDesigMeasureData& renamed) { return ReadWriteDensityMeasure(renamed); },
        [this](tChartDesigMeasureData* record) { emit UpdateDensityMeasureFinished(record); });
}

// Finds the file through the record's own chart ID and gives false for an unknown measurement or a
// file that cannot be removed.
bool CDocumentData::DeleteDensityMeasure(int fileID)
{
    return DeleteMeasureRecord(m_densityMeasures, fileID, [this](const tChartDesigMeasureData& record) {
        return DensityMeasureFile(record.FileID, record.ChartFileID);
    });
}

// ---------------------------------------------------------------------------
// QR lookups

bool CDocumentData::IsMatchDesignationChart(const tVR8_BarcodeData& payload, int fileID)
{
    if (fileID < 1 || !IsPayloadInRange(payload))
        return false;
    tChartDefinitionDataSheets chart;
    // The chart is freed after a failed read too, as part of it may have been loaded.
    if (FuncFailed(ReadDesignationChart(chart, fileID))) {
        FreeChart(chart);
        return false;
    }
    bool match = false;
    // The sheet number comes from paper: it is checked before it is used.
    if (unsigned(payload.SheetNumber) <= chart.SheetCount) {
        const tChartDefinitionData& sheet = chart.Sheets[payload.SheetNumber - 1];
        // The area counts must agree before the loop runs, which makes the payload's count a valid
        // bound for the sheet's layout as well.
        match = unsigned(payload.PatchCount) == sheet.PatchCount && unsigned(payload.AreaCount) == sheet.AreaCount;
        // Ends at the first area that differs in rows, columns or patches; a sheet without areas
        // matches by its patch count alone.
        for (int k = 0; match && k < payload.AreaCount; ++k) {
            match = payload.AreaLayout[k].RowCount == sheet.AreaLayout[k].RowCount
                && payload.AreaLayout[k].ColumnCount == sheet.AreaLayout[k].ColumnCount
                && payload.AreaLayout[k].PatchCount == sheet.AreaLayout[k].PatchCount;
        }
    }
    FreeChart(chart);
    return match;
}

bool CDocumentData::FindDesignationChart(const tVR8_BarcodeData& payload)
{
    // Tested here once, so a payload out of range does not cost a walk through the list.
    if (!IsPayloadInRange(payload))
        return false;
    for (const auto& record : m_designationCharts) {
        // Name and sheet count are compared first because they are in memory. Only charts that
        // pass both are read from disk for the full comparison.
        if (!EqualChartId(record.Name.toUpper(), payload.ChartId))
            continue;
        if (payload.SheetCount != record.SheetCount)
            continue;
        if (!IsMatchDesignationChart(payload, record.FileID))
            continue;
        // The QR code's sheet number counts from 1, the signal's page from 0. The first match in
        // list order wins, and the signal is the only way the caller learns which chart it was.
        emit FindDesignationChartFound(record.FileID, payload.SheetNumber - 1);
        return true;
    }
    return false;
}

bool CDocumentData::FindDensityChart(const tVR8_BarcodeData& payload, int templateNo)
{
    if (payload.PatchCount < 0)
        return false;
    for (const auto& record : m_densityCharts) {
        // Just the part of the name before the first space is compared, so words a user adds after
        // a space do not break the match.
        const QString firstWord = record.Name.split(QLatin1Char(' ')).first();
        if (!EqualChartId(firstWord, payload.ChartId))
            continue;
        // Decided from the list alone: patch count and template stand in for the layout comparison
        // of designation charts, and no file is read.
        if (payload.PatchCount != record.PatchCount || record.TemplateNo != unsigned(templateNo))
            continue;
        emit FindDensityChartFound(record.FileID);
        return true;
    }
    return false;
}

QList<int> CDocumentData::SortOrder(int sheetCount, const QList<int>& sheetNumbers)
{
    // Stored sheet j carries sheetNumbers[j].  Sheet i of the result is the
    // first unused stored sheet that names page i + 1; sheets whose page is
    // missing, repeated or out of range keep their relative order in the
    // places left over, so no sheet is ever lost or stored twice.
    QList<int> order;
    QVector<bool> used(qMax(0, sheetCount), false);
    QList<int> pending;
    for (int page = 1; page <= sheetCount; ++page) {
        int found = -1;
        // Also bounded by the length of the number list, so sheets beyond it count as having no
        // page and are placed later.
        for (int j = 0; j < sheetCount && j < sheetNumbers.size(); ++j) {
            if (!used[j] && sheetNumbers[j] == page) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            used[found] = true;
            order.append(found);
        } else {
            // Marks a page that no stored sheet names; the place is filled from the leftovers
            // below.
            order.append(-1);
        }
    }
    for (int j = 0; j < sheetCount; ++j) {
        if (!used[j])
            pending.append(j);
    }
    for (int& slot : order) {
        // There is a leftover for each open place: every match uses up one sheet and one place, so
        // the two numbers stay equal. For pages 2, 2, 1 the matches give 2, 0, -1; stored sheet 1
        // is left over and the result is 2, 0, 1.
        if (slot < 0)
            slot = pending.takeFirst();
    }
    return order;
}

FuncRetCode CDocumentData::SortDeignationMeasure(int fileID)
{
    tChartDesigMeasureData* record = FindDesignationMeasure(fileID);
    if (!record)
        return CDocumentFile::ErrorOpen;
    tMeasurementDataSheets measure;
    FuncRetCode result = ReadDesignationMeasure(measure, record->FileID, record->ChartFileID);
    // Also on this early way out the sheets read so far have to be released.
    if (FuncFailed(result)) {
        FreeMeasure(measure);
        return result;
    }
    // Each sheet was saved with the page of the chart it was measured as,
    // also a failed sheet kept in a run, which has no QR code of its own.
    QList<int> numbers;
    // A null sheet array yields no numbers, and SortOrder then keeps the stored order.
    for (unsigned i = 0; measure.Sheets && i < measure.SheetCount; ++i)
        numbers.append(measure.Sheets[i].Page);
    const QList<int> order = SortOrder(int(measure.SheetCount), numbers);
    bool inOrder = true;
    for (int i = 0; i < order.size(); ++i)
        inOrder = inOrder && order[i] == i;
    // A measurement already in page order is not rewritten, so sorting it again costs only the
    // read.
    if (!inOrder) {
        // The sorted record is a view on the same sheets in another order.
        tMeasurementDataSheets sorted = measure;
        std::vector<tMeasurementData> sheets;
        // These are flat copies: their arrays still belong to the measurement, which therefore
        // must not be freed before the write is done. The vector must live as long, because the
        // sorted record points into it.
        sheets.reserve(size_t(order.size()));
        for (const int from : order)
            sheets.push_back(measure.Sheets[from]);
        sorted.Sheets = sheets.empty() ? nullptr : sheets.data();
        // A copy of the listed record serves as header, so whatever the write does to it does not
        // reach the list.
        tChartDesigMeasureData header = *record;
        result = WriteDesignationMeasure(header, sorted, nullptr, -1);
    }
    // Frees each sheet once through the original measurement; the reordered view must not be freed
    // as well.
    FreeMeasure(measure);
    return result;
}

void CDocumentData::CreateDesignationChartColorDataFromRecognitionMeasureColorData(unsigned int colorSpace,
                                                                                   float* values, float* rgb)
{
    // Goes by way of XYZ: the display colour is first turned into XYZ and then into the colour
    // space asked for, with the model's settings for that space.
    float xyz[3] = {};
    CalculateSRGBtoXYZ(xyz, rgb);
    ConvertColorSpaceData(values, colorSpace, xyz, m_model->GetColorSpaceInit(colorSpace));
}

void CDocumentData::CreateDesignationChartColorFromRecognitionMeasure(tChartDefinitionData& sheet,
                                                                      tMeasurementData& measured)
{
    const unsigned int colorSpace = unsigned(m_model->GetSetting().ColorSystem);
    // Without point data the number of points is 0, whatever the patch count says, so no later
    // step reads from a null array.
    const int points = measured.MeasureData ? qMax(0, measured.PatchCount) : 0;
    // The stored count of measured points is held between 0 and the points that exist, as it
    // bounds the search below.
    const int measuredCount = qBound(0, measured.MeasuredCount, points);
    // With 24 patches, 24 points and all 24 measured, patch i simply takes point i. If only 20
    // were measured, the positions no longer have to agree and each patch is looked up by its
    // place.
    const bool oneToOne = sheet.PatchCount == unsigned(points) && sheet.PatchCount == unsigned(measured.MeasuredCount);
    for (unsigned int i = 0; i < sheet.PatchCount && sheet.PatchColors; ++i) {
        auto& patch = sheet.PatchColors[i];
        const tMeasurementData::tMeasureData* point = oneToOne ? &measured.MeasureData[i] : nullptr;
        for (int p = 0; !oneToOne && p < measuredCount; ++p) {
            const auto& candidate = measured.MeasureData[p];
            // Area, row and column together identify a patch; the first point with all three equal
            // is taken.
            if (candidate.Area == patch.Area && candidate.Row == patch.Row && candidate.Column == patch.Column) {
                point = &candidate;
                break;
            }
        }
        // The colour measured at the patch's place, read as the program reads
        // a chart's colours, so that the chart matches its own page; the
        // display colour when the point gives none, white without a point.
        if (point && m_model->MeasuredChartColour(point->PreRadFactor.Value, patch))
            continue;
        // Stays white if no point was found for the patch.
        float rgb[3] = {255.0f, 255.0f, 255.0f};
        if (point)
            std::memcpy(rgb, point->ColorValue, sizeof(rgb));
        // The colour space is set along with the values, since the numbers mean nothing without
        // it. When the model supplied the colour, this is skipped and the patch stays as that call
        // left it.
        patch.ColorSpace = int(colorSpace);
        CreateDesignationChartColorDataFromRecognitionMeasureColorData(colorSpace, patch.ColorValue, rgb);
    }
}

FuncRetCode CDocumentData::CreateDesignationChartFromRecognitionMeasure(const QList<int>& recognitionIDs)
{
    if (recognitionIDs.isEmpty())
        return CDocumentFile::ErrorNoSheet;
    tChartDefinitionDataSheets definition;
    FuncRetCode result = 0;
    for (int i = 0; i < recognitionIDs.size(); ++i) {
        tChartDefinitionDataSheets chart;
        tMeasurementDataSheets measure;
        result = ReadRecognitionMeasure(chart, measure, recognitionIDs[i]);
        // Both sheets 0 are used below, so a file that lacks either of them ends the whole run.
        if (FuncSucceeded(result) && (chart.SheetCount == 0 || measure.SheetCount == 0))
            result = CDocumentFile::ErrorNoSheet;
        if (FuncFailed(result)) {
            FreeChart(chart);
            FreeMeasure(measure);
            break;
        }
        // The first recognition file supplies the chart's header; later ones add only a sheet and
        // their patch count.
        if (i == 0) {
            definition.Kind = chart.Kind;
            definition.ChartPatchCount = chart.ChartPatchCount;
            definition.UUID = chart.UUID;
            definition.CreateTime = chart.CreateTime;
            definition.UNIT = chart.UNIT;
            definition.Barcode = chart.Barcode;
            // The empty name makes CreateDesignationChart fall back to the default name built from
            // the new ID.
            definition.ChartName.clear();
            definition.SheetCount = unsigned(recognitionIDs.size());
            definition.MeasurementDiameter = 1;
            definition.Recog = 4;
            // Zeroed, so that after an early break the sheets not reached yet hold null pointers
            // and FreeChart can release the definition.
            definition.Sheets = new tChartDefinitionData[definition.SheetCount]();
        }
        // The sheet takes over the chart's first sheet with its arrays.
        tChartDefinitionData& sheet = definition.Sheets[i];
        sheet = chart.Sheets[0];
        // The arrays now belong to the definition. Clearing the old pointers keeps
        // FreeChart(chart) from deleting them while the definition still uses them.
        chart.Sheets[0].ImageData = nullptr;
        chart.Sheets[0].PatchColors = nullptr;
        CreateDesignationChartColorFromRecognitionMeasure(sheet, measure.Sheets[0]);
        if (i > 0) {
            // Patch IDs and totals come from the files: sums beyond the
            // 32-bit range mark a damaged file rather than wrap.
            const qint64 total = qint64(definition.ChartPatchCount) + chart.ChartPatchCount;
            // The sum is formed in 64 bits and tested before use. INT_MAX is the limit because the
            // patch IDs and the record's patch count are ints.
            bool fits = total <= INT_MAX;
            for (unsigned int p = 0; fits && p < sheet.PatchCount && sheet.PatchColors; ++p) {
                const qint64 id = qint64(sheet.PatchColors[p].ID) + definition.ChartPatchCount;
                fits = id >= INT_MIN && id <= INT_MAX;
            }
            // The sheet was already taken over by the definition, so it is freed at the end with
            // the others.
            if (!fits) {
                result = CDocumentFile::ErrorContent;
                FreeChart(chart);
                FreeMeasure(measure);
                break;
            }
            // Makes patch IDs run on across sheets: after a first chart of 100 patches, ID 1 of
            // the second becomes 101. The total must be raised after this loop, as the old one is
            // the offset.
            for (unsigned int p = 0; p < sheet.PatchCount && sheet.PatchColors; ++p)
                sheet.PatchColors[p].ID += int(definition.ChartPatchCount);
            definition.ChartPatchCount = unsigned(total);
        }
        FreeChart(chart);
        FreeMeasure(measure);
    }
    if (FuncSucceeded(result)) {
        // The chart is created silently and the signal sent here after success, so listeners hear
        // of it once.
        result = CreateDesignationChart(definition, false);
        if (FuncSucceeded(result))
            emit CreateDesignationChartFinished(&m_designationCharts.last());
    }
    // Releases the sheets collected so far, also after a failure halfway through the list.
    FreeChart(definition);
    return result;
}

int CDocumentData::CopyMeasureCisImageToChartCisImage(tChartDefinitionDataSheets& chart,
                                                      const tMeasurementDataSheets& measure)
{
    // Sheets without a scan of their own in the measurement are left as they are.
    const unsigned int count = measure.Sheets ? qMin(chart.SheetCount, measure.SheetCount) : 0;
    for (unsigned int i = 0; i < count && chart.Sheets; ++i) {
        tChartDefinitionData& sheet = chart.Sheets[i];
        const tMeasurementData& scan = measure.Sheets[i];
        sheet.Clip = 1;
        // The scan's sizes are signed and the chart's are not, so a negative value becomes 0
        // instead of a huge number.
        sheet.ImageWidth = unsigned(qMax(0, scan.ImageWidth));
        sheet.ImageHeight = unsigned(qMax(0, scan.ImageHeight));
        sheet.BitPerPixel = qMax(0, scan.BitPerPixel);
        sheet.ImageDPI = unsigned(qMax(0, scan.ImageDPI));
        // The sheet owns its old image, which is released before the pointer is overwritten. A
        // scan without any bytes leaves the sheet with no image.
        delete[] sheet.ImageData;
        sheet.ImageData = nullptr;
        const std::size_t bytes = MeasureImageByteCount(scan);
        if (bytes > 0) {
            // Zero-filled, so a scan that has a size but no pixel data still yields a buffer of
            // the full length.
            sheet.ImageData = new unsigned char[bytes]();
            if (scan.ImageData)
                std::memcpy(sheet.ImageData, scan.ImageData, bytes);
        }
    }
    // The chart's number of sheets, not the number of images copied, which is smaller when the
    // measurement has fewer sheets.
    return int(chart.SheetCount);
}
