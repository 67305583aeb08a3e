// CDocumentData: reading the whole store at start-up, and the repair and
// update of the pre-installed density charts.
#include "CDocumentData.h"

#include "CDocumentDataFiles.h"
#include "DurableSave.h"
#include "CModel.h"
#include "Paths.h"
#include "RecordHelpers.h"
#include "Units.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

using namespace DocumentStoreFiles;

// Empties the three lists and sets their number counters back to 1. Reading only appends and
// counts upward, so without this a second reading would list each record twice. The list of
// damaged files is not touched here.
void CDocumentData::ClearChart()
{
    m_designationCharts.clear();
    m_designationMeasures.clear();
    m_recognitionMeasures.clear();
    m_nextDesignationChartID = 1;
    m_nextDesignationMeasureID = 1;
    m_nextRecognitionMeasureID = 1;
}

void CDocumentData::ClearDensity()
{
    m_densityCharts.clear();
    m_densityMeasures.clear();
    m_nextDensityChartID = 1;
    m_nextDensityMeasureID = 1;
}

// Returns 0 even when a half of the reading fails, so callers learn the outcome from the signals:
// each one is emitted only if its own half succeeded. The recognition measurements are read even
// when the designation charts could not be.
FuncRetCode CDocumentData::ReadChart()
{
    // The job numbers are carried over a re-reading by file number. They must be collected before
    // ClearChart empties the list they come from; a chart that was not listed before keeps what
    // the scan gave it.
    QMap<int, unsigned int> jobs;
    for (const auto& record : m_designationCharts)
        jobs.insert(record.FileID, record.JobID);
    ClearChart();
    const FuncRetCode result = ReadDesignationChart();
    for (auto& record : m_designationCharts) {
        if (jobs.contains(record.FileID))
            record.JobID = jobs.value(record.FileID);
    }
    if (FuncSucceeded(result))
        emit ReadDesignationChartFinished(m_designationCharts, m_designationMeasures);
    if (FuncSucceeded(ReadRecognitionMeasure()))
        emit ReadRecognitionMeasureFinished(m_recognitionMeasures);
    return 0;
}

FuncRetCode CDocumentData::ReadDesignationChart()
{
    // The recognition folder is made before any chart is listed, and failing to make it ends the
    // reading with ErrorFolder and an empty chart list.
    const QString recognitionFolder = GetMeasurePath(ChartFolder(), RECOGNITION_FOLDER_ID);
    if (!CreateFolderDurably(recognitionFolder))
        return CDocumentFile::ErrorFolder;
    for (const QFileInfo& entry : ListFiles(ChartFolder())) {
        int id = 0;
        // A file with another suffix or a name that is no number is skipped silently; it does not
        // enter the list of damaged files.
        if (entry.suffix() != CDocumentFile::GetChartSuffix() || !FileNumber(entry, id))
            continue;
        tChartDesigData record;
        record.FileID = id;
        unsigned int unit = 0;
        // The number stays taken even when the file is passed over: a new
        // chart must neither overwrite it nor inherit its measurement folder.
        SetMaxID(m_nextDesignationChartID, id, -1);
        if (FuncFailed(CDocumentFile::ScanDesignationChart(record, unit, entry.filePath()))) {
            PassOver(entry.filePath());
            continue;
        }
        if (unit == 1) {
            // A chart kept in inches is converted and rewritten at once; a
            // failed rewrite is tried again at the next reading.
            tChartDesigData full;
            full.FileID = id;
            tChartDefinitionDataSheets chart;
            // If the full read fails, the record from the scan is kept and the chart is still
            // listed, unconverted.
            if (FuncSucceeded(CDocumentFile::ReadDesignationChart(full, chart, entry.filePath()))) {
                ConvertDesignationChart(entry.filePath(), full, chart);
                record = full;
            }
            // Runs after a failed read too, so whatever the read had already allocated is
            // released.
            FreeChart(chart);
        }
        m_designationCharts.append(record);
        CreateFolderDurably(GetMeasurePath(ChartFolder(), id));
        // Only reached for charts that were listed, so the measurements of a passed-over chart are
        // not listed either.
        ReadDesignationMeasure(id);
    }
    return 0;
}

// Shared by designation and density measurements, which differ only in the folder, the scan
// function, the counter and the list passed in. The counter and list run on across the folders of
// all charts, so the list must be emptied before a whole reading, not between charts.
void CDocumentData::ReadMeasureFolder(const QString& folder, int chartFileID,
                                      FuncRetCode (*scan)(tChartDesigMeasureData&, const QString&), int& nextID,
                                      QList<tChartDesigMeasureData>& list)
{
    if (chartFileID < 1)
        return;
    for (const QFileInfo& entry : ListFiles(GetMeasurePath(folder, chartFileID))) {
        int id = 0;
        if (entry.suffix() != CDocumentFile::GetMeasureSuffix() || !FileNumber(entry, id))
            continue;
        tChartDesigMeasureData record;
        record.FileID = id;
        record.ChartFileID = chartFileID;
        // Counted before the scan, so that a damaged measurement keeps its number as well.
        SetMaxID(nextID, id, -1);
        if (FuncFailed(scan(record, entry.filePath()))) {
            PassOver(entry.filePath());
            continue;
        }
        list.append(record);
    }
}

FuncRetCode CDocumentData::ReadDesignationMeasure(int chartFileID)
{
    ReadMeasureFolder(ChartFolder(), chartFileID, &CDocumentFile::ScanDesignationMeasure, m_nextDesignationMeasureID,
                      m_designationMeasures);
    return 0;
}

FuncRetCode CDocumentData::ReadRecognitionMeasure()
{
    for (const QFileInfo& entry : ListFiles(GetMeasurePath(ChartFolder(), RECOGNITION_FOLDER_ID))) {
        if (entry.suffix() != CDocumentFile::GetMeasureSuffix())
            continue;
        // The program names its measurements by number only: a file named
        // otherwise is passed over and named like a damaged one, and the
        // measurements after it are still listed.
        int id = 0;
        if (!FileNumber(entry, id)) {
            PassOver(entry.filePath());
            continue;
        }
        tChartRecogData record;
        record.FileID = id;
        // These measurements belong to no chart; the folder's own number stands in the place of
        // the chart number.
        record.ChartFileID = RECOGNITION_FOLDER_ID;
        SetMaxID(m_nextRecognitionMeasureID, id, -1);
        if (FuncFailed(CDocumentFile::ScanRecognitionMeasure(record, entry.filePath()))) {
            PassOver(entry.filePath());
            continue;
        }
        m_recognitionMeasures.append(record);
    }
    return 0;
}

// Appends to the density lists without emptying them, unlike ReadChart, so ClearDensity has to
// come first when the store is read again. Each listed chart brings in its measurements straight
// away.
FuncRetCode CDocumentData::ReadDensityChart()
{
    for (const QFileInfo& entry : ListFiles(DensityFolder())) {
        int id = 0;
        if (entry.suffix() != CDocumentFile::GetChartSuffix() || !FileNumber(entry, id))
            continue;
        tDensityBalanceData record;
        record.FileID = id;
        SetMaxID(m_nextDensityChartID, id, -1);
        if (FuncFailed(CDocumentFile::ScanDensityChart(record, entry.filePath()))) {
            PassOver(entry.filePath());
            continue;
        }
        // Set after the scan, so a listed density chart starts with 0 whatever the scan left
        // there.
        record.Recog = 0;
        m_densityCharts.append(record);
        CreateFolderDurably(GetMeasurePath(DensityFolder(), id));
        ReadDensityMeasure(id);
    }
    return 0;
}

FuncRetCode CDocumentData::ReadDensityMeasure(int chartFileID)
{
    ReadMeasureFolder(DensityFolder(), chartFileID, &CDocumentFile::ScanDensityMeasure, m_nextDensityMeasureID,
                      m_densityMeasures);
    return 0;
}

void CDocumentData::PassOver(const QString& path)
{
    // The file stays where it is, untouched, and keeps its number (the scans
    // count it before reading it).
    for (const tDamagedStoreFile& known : m_damagedFiles) {
        // The list outlives a re-reading, so a file that is still damaged the next time would
        // otherwise be entered once more.
        if (known.Path == path)
            return;
    }
    m_damagedFiles.append(KeepDamagedStoreFile(path));
}

const QList<tDamagedStoreFile>& CDocumentData::GetDamagedFiles() const
{
    return m_damagedFiles;
}

// Converts all sheets from inches to millimetres in place. It does not check the unit itself: a
// second call would convert values that are already in millimetres, so the caller must test UNIT
// first.
void CDocumentData::ConvertChart(tChartDefinitionDataSheets& chart)
{
    chart.UNIT = 0;
    const int xMin = m_model->GetLeftTopXMin();
    const int xMax = m_model->GetLeftTopXMax();
    const int yMin = m_model->GetLeftTopYMin();
    const int yMax = m_model->GetLeftTopYMax();
    for (unsigned int i = 0; i < chart.SheetCount && chart.Sheets; ++i) {
        tChartDefinitionData& sheet = chart.Sheets[i];
        // The page size is looked up while width and height are both still in inches; after the
        // next statement the pair would no longer match.
        const int size = m_model->SearchPageSize(1u, sheet.Width, sheet.Height);
        sheet.Width = ConvertUnitDataToMM(1u, sheet.Width, m_model->GetPageSizeWidthMin(size),
                                          m_model->GetPageSizeWidthMax(size));
        sheet.Height = ConvertUnitDataToMM(1u, sheet.Height, m_model->GetPageSizeHeightMin(size),
                                           m_model->GetPageSizeHeightMax(size));
        // The count comes from the chart data and may exceed the array, so it is capped at
        // CHART_AREA_MAX to keep the loop inside AreaCoordinate.
        const unsigned int areas = qMin(sheet.AreaCount, unsigned(CHART_AREA_MAX));
        for (unsigned int k = 0; k < areas; ++k) {
            auto& area = sheet.AreaCoordinate[k];
            area.LeftTopX = ConvertUnitDataToMM(1u, area.LeftTopX, xMin, xMax);
            area.LeftTopY = ConvertUnitDataToMM(1u, area.LeftTopY, yMin, yMax);
            // Patch sizes and gaps take fixed limits, while the positions above take theirs from
            // the model.
            area.PatchWidth = ConvertUnitDataToMM(1u, area.PatchWidth, 600, 3000);
            area.PatchHeight = ConvertUnitDataToMM(1u, area.PatchHeight, 600, 3000);
            area.PatchWidthGap = ConvertUnitDataToMM(1u, area.PatchWidthGap, 600, 3200);
            area.PatchHeightGap = ConvertUnitDataToMM(1u, area.PatchHeightGap, 600, 3200);
        }
        auto& rect = sheet.BarcodeCoordinate;
        rect.LeftTopX = ConvertUnitDataToMM(1u, rect.LeftTopX, xMin, xMax);
        rect.LeftTopY = ConvertUnitDataToMM(1u, rect.LeftTopY, yMin, yMax);
        rect.Width = ConvertUnitData(0u, ConvertUnitDataToMM(1u, rect.Width));
        rect.Height = ConvertUnitData(0u, ConvertUnitDataToMM(1u, rect.Height));
    }
}

// A chart not in inches is left alone and its file is not rewritten. Otherwise the chart in memory
// is converted first and then written to the same path, with UNIT now 0, so the next reading does
// not convert it again. If the write fails, the chart in memory is converted all the same.
FuncRetCode CDocumentData::ConvertDesignationChart(const QString& path, tChartDesigData& record,
                                                   tChartDefinitionDataSheets& chart)
{
    if (chart.UNIT != 1)
        return 0;
    ConvertChart(chart);
    return CDocumentFile::WriteDesignationChart(path, record, chart, nullptr, -1);
}

// ---------------------------------------------------------------------------
// Pre-installed density charts

void CDocumentData::ReplaceFaultData()
{
    // A rule applies only when name, date, template, instrument and patch count all match. The
    // work is done on the files and not on the loaded lists, so the density charts must be read
    // afterwards for a replacement to show.
    struct FaultRule
    {
        const char* name;
        const char* date;
        bool exactDate;
        unsigned int templateNo;
        unsigned int instrumentNo;
        int patchCount;             // -1: any
        int replacement;
    };
    // The names differ, so at most one rule can match a chart. For example, file 12 named A4_2,
    // dated in 2018, with template 7, instrument 0 and 506 patches, receives the contents of
    // initial chart 258 but stays file 12.
    static const FaultRule RULES[] = {
        {"Type2_SRA3", "2015/01/01 00:00:00", true, 1, 1, -1, 77},
        {"A4_1", "2018/", false, 7, 0, 506, 257},
        {"A4_2", "2018/", false, 7, 0, 506, 258},
        {"A4_3", "2018/", false, 7, 0, 506, 259},
        {"A4_4", "2018/", false, 7, 0, 506, 260},
    };
    const QString initialDensity = GetDensityPath(GetInitialDataPath());
    for (const QFileInfo& entry : ListFiles(DensityFolder())) {
        int id = 0;
        if (entry.suffix() != CDocumentFile::GetChartSuffix() || !FileNumber(entry, id))
            continue;
        tDensityBalanceData record;
        // An unreadable file cannot be matched and is left as it is; ReadDensityChart enters it
        // among the damaged ones.
        if (FuncFailed(CDocumentFile::ScanDensityChart(record, entry.filePath())))
            continue;
        for (const FaultRule& rule : RULES) {
            const QString date = QString::fromLatin1(rule.date);
            if (record.Name != QLatin1String(rule.name))
                continue;
            // An exact rule needs the whole date and time, the others only the given part: "2018/"
            // matches any date text containing it.
            if (rule.exactDate ? record.Date != date : !record.Date.contains(date))
                continue;
            if (record.TemplateNo != rule.templateNo || record.InstrumentNo != rule.instrumentNo)
                continue;
            if (rule.patchCount >= 0 && record.PatchCount != rule.patchCount)
                continue;
            const QString source = GetChartFilePath(initialDensity, rule.replacement);
            // Only a replacement that reads as a density chart takes the
            // place of the user's file.
            tDensityBalanceData check;
            // The user's file is replaced only once its replacement is
            // completely written beside it (the rename is atomic).
            if (FuncSucceeded(CDocumentFile::ScanDensityChart(check, source)))
                CopyFileDurably(source, entry.filePath());
            break;
        }
    }
}

void CDocumentData::UpdateDensityChart()
{
    // Indexed by the installed version: version 2 gives 241, so initial charts numbered 241 and
    // above are considered. The range check below must grow along with this table.
    static const int FIRST_FILE_IDS[] = {120, 232, 241, 310};
    const int version = m_model->GetDensityPreInstallChartCurrentVersion();
    if (version < 0 || version > 3)
        return;
    CopyDensityChart(FIRST_FILE_IDS[version]);
}

// Needs the density charts to be loaded already: the comparison looks through m_densityCharts, and
// the new numbers come from the counter that the reading advanced.
void CDocumentData::CopyDensityChart(int firstFileID)
{
    const QString initialDensity = GetDensityPath(GetInitialDataPath());
    CreateFolderDurably(DensityFolder());
    for (const QFileInfo& entry : ListFiles(initialDensity)) {
        int number = 0;
        if (!FileNumber(entry, number) || number < firstFileID)
            continue;
        if (ExistSameDensityChart(entry.filePath()))
            continue;
        // The copy gets the next free number of the store, not its number in the initial data,
        // which a chart of the user may already hold.
        const int id = m_nextDensityChartID;
        const QString target = DensityChartFile(id);
        if (!CopyRecursively(entry.filePath(), target))
            continue;
        tDensityBalanceData record;
        record.FileID = id;
        tChartDefinitionDataSheets chart;
        // The copy is read in full, not just scanned, and is listed only if that succeeds. The
        // sheets are freed at once, since only the record is kept.
        const FuncRetCode result = CDocumentFile::ReadDensityChart(record, chart, target);
        FreeChart(chart);
        if (FuncFailed(result))
            continue;
        record.Recog = 0;
        // The counter must move on before the next file, or that one would be copied to the same
        // target. Since the record joins the list here, a later initial file with the same data is
        // recognised as present.
        SetMaxID(m_nextDensityChartID, id, -1);
        m_densityCharts.append(record);
        CreateFolderDurably(GetMeasurePath(DensityFolder(), id));
    }
}

// Charts are compared by name, patch count, date, instrument and template. The file number is left
// out because a copy receives a new one. An unreadable file counts as not present, which leaves
// the decision to the caller's full read.
bool CDocumentData::ExistSameDensityChart(const QString& path)
{
    tDensityBalanceData read;
    if (FuncFailed(CDocumentFile::ScanDensityChart(read, path)))
        return false;
    for (const auto& record : m_densityCharts) {
        if (record.Name == read.Name && record.PatchCount == read.PatchCount && record.Date == read.Date
            && record.InstrumentNo == read.InstrumentNo && record.TemplateNo == read.TemplateNo)
            return true;
    }
    return false;
}

// For each candidate the first matching chart in list order is taken. Candidates without a match
// add nothing, so the result can be shorter than the input and positions do not correspond; two
// candidates matching the same chart give its number twice.
QList<int> CDocumentData::GetDensityChartFileIDs(const QList<QPair<QString, tVR8_BarcodeData>>& candidates,
                                                 unsigned int templateNo) const
{
    QList<int> ids;
    for (const auto& candidate : candidates) {
        const tVR8_BarcodeData& payload = candidate.second;
        for (const auto& record : m_densityCharts) {
            if (EqualChartId(record.Name, payload.ChartId) && payload.PatchCount == record.PatchCount
                && record.TemplateNo == templateNo) {
                ids.append(record.FileID);
                // Ends only the search for this candidate; further charts with the same data are
                // not reported.
                break;
            }
        }
    }
    return ids;
}
