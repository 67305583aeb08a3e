// CModel: the chart and measurement documents: checked renames and deletes, creating, reading and listing them.

#include "CModel.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "CDataBuffer.h"
#include "CDocumentData.h"
#include "CIODataFile.h"
#include "CVR8SDKController.h"
#include "MessageTables.h"
#include "RecordHelpers.h"
#include "TextChecks.h"
#include "Units.h"
#include "Vocabulary.h"

// ---------------------------------------------------------------------------
// Checked document operations

namespace {

// Counted in QString characters, not bytes. It bounds the names of charts and measurements alike;
// a chart with Barcode 1 must also keep to CHART_BARCODE_NAME_MAX.
constexpr int NAME_LENGTH_MAX = 100;

bool IsNameLengthValid(const QString& name)
{
    return !name.isEmpty() && name.size() <= NAME_LENGTH_MAX;
}

} // namespace

// Gives the name a rename would end in. A name equal to the one the buffered chart already carries
// comes back as it is, without asking the documents to convert it. The result therefore depends on
// the buffer as well as on m_selectFileID.
QString CModel::StoredDesignationChartName(const QString& name) const
{
    const tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart && chart->ChartName == name) {
        return name;
    }
    return m_documents->ConvertDesignationChartName(name, m_selectFileID);
}

FuncRetCode CModel::CheckDesignationChartName(const QString& name)
{
    const tChartDefinitionDataSheets& chart = *m_buffer->GetChart();
    // The checks apply to the name the chart would be stored under: with
    // "-N" added when another chart has the name.
    const QString stored = StoredDesignationChartName(name);
    // Covers a typed name that has a valid length itself and outgrows the limit only through the
    // added "-N". With a limit of 100, a typed name of 100 characters stored with "-2" has 102 and
    // is refused here, with a message giving both names and the limit. Other cases go on to the
    // general checks below.
    if (stored != name && IsNameLengthValid(name)) {
        const int limit = chart.Barcode == 1 ? CHART_BARCODE_NAME_MAX : NAME_LENGTH_MAX;
        if (stored.size() > limit) {
            CheckError(ErrorChartName, MessageChartNameTakenTooLong,
                       QStringList { name, stored, QString::number(limit) });
            return ErrorChartName;
        }
    }
    return CheckDesignationChartName(stored, chart);
}

// Tests length, then characters, then the demands of the QR code; the first test that fails
// reports its message and ends the check. It works on the chart passed in and not on the buffer.
FuncRetCode CModel::CheckDesignationChartName(const QString& name, const tChartDefinitionDataSheets& chart)
{
    if (!IsNameLengthValid(name)) {
        CheckError(ErrorChartName, 6);
        return ErrorChartName;
    }
    // The name is printed into the QR code: letters, digits, the blank and
    // $ % + -, and the underscore only on charts without a QR code.
    const bool barcode = chart.Barcode != 0;
    static const QRegularExpression withQr(QStringLiteral("^[A-Za-z0-9 $%+\\-]+$"));
    // The hyphen has to stay escaped: between "+" and "_" a bare one would form a range and let in
    // characters such as "/", ":" and "<".
    static const QRegularExpression withoutQr(QStringLiteral("^[A-Za-z0-9 $%+\\-_]+$"));
    if (!CheckAsciiString(name) || !(barcode ? withQr : withoutQr).match(name).hasMatch()) {
        CheckError(ErrorChartName, 47);
        return ErrorChartName;
    }
    // Barcode is tested in two ways: any value but 0 asks for the stricter character set above,
    // while only the value 1 goes on to the length and patch tests below.
    if (chart.Barcode != 1) {
        return 0;
    }
    // Its pages could not be printed with a longer name.
    if (name.size() > CHART_BARCODE_NAME_MAX) {
        CheckError(ErrorChartName, MessageBarcodeNameTooLong);
        return ErrorChartName;
    }
    // The code's size follows the name: a longer one may need the next size,
    // whose white block reaches over patches beside the code.  A chart whose
    // code covers patches already is not held to it here.
    tChartDefinitionDataSheets renamed = chart;  // a view sharing the sheets, never freed
    renamed.ChartName = name;
    if (m_files->IsChartDefinitionBarcodeOverPatch(renamed) && !m_files->IsChartDefinitionBarcodeOverPatch(chart)) {
        CheckError(ErrorChartName, MessageBarcodeNameOverPatch);
        return ErrorChartName;
    }
    return 0;
}

// Tells one thing at most, in the order cleaned, cut, taken: a name that was both cleaned and cut
// is reported as cleaned. Each message carries the stored name, so an added "-N" is visible in it
// whichever case applies.
void CModel::TellImportedChartName(const tImportedChartName& imported, const QString& stored)
{
    if (imported.cleaned) {
        CheckError(ChartNameTold, MessageChartNameCleaned, QStringList { stored });
    } else if (imported.cut) {
        CheckError(ChartNameTold, MessageChartNameCut,
                   QStringList { stored, QString::number(CIODataFile::CHART_NAME_MAX) });
    } else if (!imported.name.isEmpty() && stored != imported.name) {
        CheckError(ChartNameTold, MessageChartNameTaken, QStringList { stored });
    }
}

FuncRetCode CModel::UpdateDesignationChart(const QString& name)
{
    const FuncRetCode checked = CheckDesignationChartName(name);
    if (FuncFailed(checked)) {
        return checked;
    }
    // Worked out before the buffer changes, because StoredDesignationChartName compares with the
    // buffered name. The buffer takes the new name only after the documents accepted it, so a
    // failed update leaves the buffered name as it was.
    const QString stored = StoredDesignationChartName(name);
    const FuncRetCode result = m_documents->UpdateDesignationChart(m_selectFileID, stored);
    if (FuncFailed(result)) {
        return result;
    }
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart->ChartName != stored) {
        chart->ChartName = stored;
    }
    if (stored != name) {
        CheckError(ChartNameTold, MessageChartNameTaken, QStringList { stored });
    }
    return 0;
}

// Here the name goes to the documents as typed, and the name really stored is read back from the
// record afterwards. With tellTaken false only the message about a changed name is dropped; the
// buffer still takes the stored name.
FuncRetCode CModel::UpdateDensityChart(const QString& name, bool tellTaken)
{
    if (!IsNameLengthValid(name)) {
        CheckError(ErrorChartName, 6);
        return ErrorChartName;
    }
    if (!CheckAsciiString(name)) {
        CheckError(ErrorChartName, 47);
        return ErrorChartName;
    }
    const FuncRetCode result = m_documents->UpdateDensityChart(m_selectFileID, name);
    if (FuncFailed(result)) {
        CheckError(result, 6);
        return result;
    }
    // Two charts of one template never carry the same name: the store may
    // have told this one apart with "-N".
    const tDensityBalanceData& record = m_documents->GetDensityChart(m_selectFileID);
    // The getter returns a reference whatever the ID, so the record's own FileID is compared
    // before its name is believed. If it differs, or the name is empty, the typed name is used.
    const QString stored = record.FileID == m_selectFileID && !record.Name.isEmpty() ? record.Name : name;
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart->ChartName != stored) {
        chart->ChartName = stored;
    }
    if (tellTaken && stored != name) {
        CheckError(ChartNameTold, MessageChartNameTaken, QStringList { stored });
    }
    return 0;
}

// Returns the first file name that would be too long, or an empty string when all fit. The path is
// built without a folder, since only the length of the file name counts.
QString CModel::FindTooLongMeasureExportFile(const QString& name)
{
    // The longest extension of the export formats, and the files of the
    // main window's measuring conditions as an export by hand names them.
    QString extension;
    // The format of a later export is not known at the rename, so the longest extension stands for
    // all: a name that fits with it fits with the shorter ones too.
    const int formats = GetMeasureFileFormatStringList().size();
    for (int format = 0; format < formats; ++format) {
        const QString candidate = GetMeasfileExtension(unsigned(format));
        if (candidate.size() > extension.size()) {
            extension = candidate;
        }
    }
    const QString path = SafeFileName(name) + extension;
    // With OutputMethod 1 a single file takes all conditions, so no condition's name is added.
    // Otherwise each selected condition lengthens the name by "_" and its display name, and the
    // check covers the conditions selected at this moment.
    if (GetSetting().OutputMethod == 1) {
        return FindTooLongFileName({ path });
    }
    const tMeasureConditionSetting& conditions = GetMeasureConditionSetting(MainWindow);
    return FindTooLongFileName(
        CreateMeasureConditionFilePaths(path, GetMeasureConditionIndexList(conditions.MeasureConditionFlag)));
}

// Shared body of the three measurement renames below. They differ in the CDocumentData method that
// stores the name and in the code returned for an invalid one; the ID is m_selectFileID in each
// case.
FuncRetCode CModel::RenameSelectedMeasure(const QString& name,
                                          FuncRetCode (CDocumentData::*rename)(int, const QString&),
                                          FuncRetCode invalidName)
{
    if (!IsNameLengthValid(name)) {
        CheckError(invalidName, 6);
        return invalidName;
    }
    // The name becomes the name of its export files: one no file can carry
    // is refused here, not at the export.
    const QString tooLong = FindTooLongMeasureExportFile(name);
    if (!tooLong.isEmpty()) {
        // The size told is in encoded bytes, the unit FindTooLongFileName measures in. In UTF-8,
        // 100 characters of three bytes each make 300 bytes before any extension, although the
        // length check above let them pass.
        CheckError(invalidName, MessageMeasureNameTooLongForFile,
                   QStringList { QFileInfo(tooLong).fileName(),
                                 QString::number(QFile::encodeName(QFileInfo(tooLong).fileName()).size()) });
        return invalidName;
    }
    const FuncRetCode result = (m_documents->*rename)(m_selectFileID, name);
    CheckError(result, 6);
    return result;
}

FuncRetCode CModel::UpdateDesignationMeasure(const QString& name)
{
    return RenameSelectedMeasure(name, &CDocumentData::UpdateDesignationMeasure, ErrorMeasureName);
}

FuncRetCode CModel::UpdateDensityMeasure(const QString& name)
{
    return RenameSelectedMeasure(name, &CDocumentData::UpdateDensityMeasure, ErrorMeasureName);
}

FuncRetCode CModel::UpdateRecognitionMeasure(const QString& name)
{
    return RenameSelectedMeasure(name, &CDocumentData::UpdateRecognitionMeasure, ErrorRecognitionMeasureName);
}

FuncRetCode CModel::UpdateDesignationChart(unsigned diameter)
{
    tChartDefinitionDataSheets* chart = m_buffer->GetChart();
    if (chart->MeasurementDiameter != int(diameter)) {
        chart->MeasurementDiameter = int(diameter);
    }
    return m_documents->UpdateDesignationChart(m_selectFileID, diameter);
}

// Works on its own copy read from the documents, not on the buffered chart. The copy is written
// back, the same document is then selected again in the buffer, and the signal goes out only when
// both steps succeeded.
FuncRetCode CModel::UpdateDesignationChartBarcode()
{
    tChartDefinitionDataSheets chart;
    FuncRetCode result = m_documents->ReadDesignationChart(chart, m_selectFileID);
    // A chart that was read but has another Barcode value or no sheets is not an error: the
    // successful read result is returned, nothing is written and no signal is sent. The copy is
    // freed on this way out too.
    if (FuncFailed(result) || chart.Barcode != 1 || !chart.Sheets) {
        FreeChart(chart);
        return result;
    }
    // Each sheet's QR code is as large as the instrument draws it for that
    // sheet's payload, at 300 dpi.
    for (unsigned i = 0; i < chart.SheetCount; ++i) {
        // The payload is made for each sheet by its index, so sheets of one chart can get codes of
        // different sizes. The code is square: one side, counted in pixels, serves as width and
        // height, and 300 pixels make one inch.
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
    // A null record or a JobID of 0 means there is no job to remove. The delete below is still
    // tried, and its outcome decides the result.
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
    // Same order as for designation charts: the job goes first, and if that fails its code is
    // returned and the chart stays.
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
    // Only a run that has pages and fills this very measurement is ended. That happens before the
    // delete, so the run stays ended even when the delete then fails.
    if (!m_handyRunPages.isEmpty() && fileID == m_runningMeasureID) {
        // The measurement a handheld run is filling goes: its next sheet
        // begins a new one.
        EndRun();
    }
    return m_documents->DeleteDensityMeasure(fileID) ? 0 : FuncRetCode(ErrorDelete);
}

// True means the limit is reached and the caller should not go on; the message has then been given
// already. IsMaxCountDesignationChart asks the same question without a message.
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

// Needs a chart in the buffer. The comparison is exact, so a change of case alone counts as a new
// name.
bool CModel::IsUpdateDesignationChartName(const QString& name) const
{
    return m_buffer->GetChart()->ChartName != name;
}

// The ID is looked up among the recognition measurements. True means that the counts differ, for
// example 80 measured of 100 patches; a failed read gives false, just as a complete measurement
// does. Both structures are freed in either case.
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
// Documents

QStringList& CModel::GetUserEnvironments() { return m_documents->GetUserEnvironments(); }
// The list getters pass on modifiable references, not copies. A change made through one reaches
// the list m_documents returned, without the name checks of the methods above.
QList<tChartDesigData>& CModel::GetDesignationChart() { return m_documents->GetDesignationChart(); }
QList<tChartDesigMeasureData>& CModel::GetDesignationMeasure() { return m_documents->GetDesignationMeasure(); }
QList<tDensityBalanceData>& CModel::GetDensityChart() { return m_documents->GetDensityChart(); }
QList<tChartDesigMeasureData>& CModel::GetDensityMeasure() { return m_documents->GetDensityMeasure(); }
// One m_selectFileID serves every kind of document, so the caller has to choose the getter that
// fits the selected type, as AutoSaveMeasureData does from m_selectDataType.
tChartDesigData& CModel::GetSelectDesignationChart() { return m_documents->GetDesignationChart(m_selectFileID); }
tChartDesigMeasureData& CModel::GetSelectDesignationMeasure() { return m_documents->GetDesignationMeasure(m_selectFileID); }
tChartRecogData& CModel::GetSelectRecognitionMeasure() { return m_documents->GetRecognitionMeasure(m_selectFileID); }
tDensityBalanceData& CModel::GetSelectDensityChart() { return m_documents->GetDensityChart(m_selectFileID); }
tChartDesigMeasureData& CModel::GetSelectDensityMeasure() { return m_documents->GetDensityMeasure(m_selectFileID); }

bool CModel::IsMaxCountMeasureAll() const { return m_documents->IsMaxCountMeasureAll(); }
bool CModel::IsMaxCountDesignationChart() const { return m_documents->IsMaxCountDesignationChart(); }
bool CModel::IsDesignationMeasure(int chartFileID) const { return m_documents->IsDesignationMeasure(chartFileID); }
bool CModel::IsDensityMeasure(int chartFileID) const { return m_documents->IsDensityMeasure(chartFileID); }

// This wrapper does not test the number of charts; CheckDesignationCountMax is a separate call.
FuncRetCode CModel::CreateDesignationChart(const tChartDefinitionDataSheets& chart)
{
    return m_documents->CreateDesignationChart(chart, true);
}

// This overload writes to m_selectChartID, while those for name and diameter use m_selectFileID.
// It leaves the buffered chart alone.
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

// The caller has to release the filled chart with FreeChart, as UpdateDesignationChartBarcode does
// even after a failed read.
FuncRetCode CModel::ReadDesignationChart(tChartDefinitionDataSheets& chart, int fileID)
{
    return m_documents->ReadDesignationChart(chart, fileID);
}

// Needs the chart's ID besides the measurement's own, whereas ReadRecognitionMeasure gets by with
// one ID and fills the chart as well.
FuncRetCode CModel::ReadDesignationMeasure(tMeasurementDataSheets& measure, int fileID, int chartFileID)
{
    return m_documents->ReadDesignationMeasure(measure, fileID, chartFileID);
}

// Fills two structures, to be released separately with FreeChart and FreeMeasure;
// IsDesignationMeasureNotCompete shows the pattern.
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
