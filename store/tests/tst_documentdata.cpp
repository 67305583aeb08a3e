// The chart and measurement store in a temporary home folder: documents of
// every kind with their names and signals, reading the store, data groups,
// the first run and the repair of pre-installed charts, QR lookups and the
// chart built from recognition measurements.

#include "CDocumentData.h"
#include "CModel.h"
#include "Paths.h"
#include "common/tests/FsyncRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// A chart of the given sheets; each sheet one area of rows x columns, full.
tChartDefinitionDataSheets MakeChart(const QString& name, int sheets, int rows = 2, int columns = 3)
{
    tChartDefinitionDataSheets chart;
    chart.ChartName = name;
    chart.SheetCount = unsigned(sheets);
    // With the defaults of two rows by three columns, two sheets give 2 * 2 * 3 = 12 patches for
    // the chart and 6 for each sheet.
    chart.ChartPatchCount = unsigned(sheets * rows * columns);
    chart.Recog = 4;
    // Sheets and patches are plain arrays from new[]; whoever calls MakeChart releases them
    // through FreeChart. The empty parentheses start every field not set below at its default
    // value.
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        tChartDefinitionData& sheet = chart.Sheets[s];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.PatchCount = unsigned(rows * columns);
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = {rows, columns, rows * columns};
        sheet.AreaCoordinate[0] = {1000, 1000, 600, 600, 600, 600};
        sheet.PatchColors = new tChartDefinitionData::PatchColor[rows * columns]();
        for (int p = 0; p < rows * columns; ++p) {
            auto& patch = sheet.PatchColors[p];
            // Patch IDs start at 1 and run on over the sheets: with 2 x 3 patches, the first patch
            // of the second sheet gets 1 * 6 + 0 + 1 = 7. chartFromRecognitionMeasurements expects
            // the same numbering of a chart the store builds itself.
            patch.ID = s * rows * columns + p + 1;
            // Rows and columns count from zero, row by row: with three columns, the patch at index
            // 4 lies at row 1, column 1.
            patch.Row = p / columns;
            patch.Column = p % columns;
            patch.ColorSpace = 1;
            patch.ColorValue[0] = 255;
        }
    }
    return chart;
}

// A measured sheet with one point per patch of a rows x columns area.
void FillMeasureSheet(tMeasurementData& sheet, int page, int points, int measured, int columns = 3)
{
    sheet.Page = page;
    sheet.PatchCount = points;
    // points is how many points the sheet holds, measured how many of them it claims as measured.
    // measurementsOfEveryKind passes 6 and 4 to see which of the two the store counts.
    sheet.MeasuredCount = measured;
    sheet.ImageDPI = 300;
    // The array belongs to the caller. Sheets inside a tMeasurementDataSheets go with FreeMeasure;
    // a single sheet filled on its own needs delete[] on MeasureData after use.
    sheet.MeasureData = new tMeasurementData::tMeasureData[points]();
    for (int p = 0; p < points; ++p) {
        auto& point = sheet.MeasureData[p];
        point.Row = p / columns;
        point.Column = p % columns;
        point.ColorSpace = 1;
        // The colour tells where a point came from: page 3, point 5 gives 30, 5, 0.
        point.ColorValue[0] = float(10 * page);
        point.ColorValue[1] = float(p);
        point.ColorValue[2] = 0;
        // Carries the page number inside the points themselves, so sortMeasurementByItsPages can
        // tell whether the points moved along with their sheet's Page.
        point.PreRadFactor.Value[0] = float(page);
    }
}

tMeasurementDataSheets MakeMeasure(int sheets, int points = 6)
{
    tMeasurementDataSheets measure;
    measure.SheetCount = unsigned(sheets);
    measure.MeasurementDiameter = 2;
    measure.SerialNumber = QStringLiteral("12345678");
    measure.Sheets = new tMeasurementData[sheets]();
    // Pages count from 1 and every point counts as measured, so MakeMeasure(2) holds 12 measured
    // points on pages 1 and 2.
    for (int s = 0; s < sheets; ++s)
        FillMeasureSheet(measure.Sheets[s], s + 1, points, points);
    return measure;
}

tVR8_BarcodeData Payload(const char* chartId, int sheetCount, int sheetNumber, int patches, int rows, int columns)
{
    tVR8_BarcodeData payload;
    // Zeroes the whole payload, so the area layouts after the first are zero and no stray stack
    // bytes reach a comparison.
    std::memset(&payload, 0, sizeof(payload));
    std::strncpy(payload.ChartId, chartId, sizeof(payload.ChartId));
    payload.SheetCount = sheetCount;
    payload.SheetNumber = sheetNumber;
    payload.PatchCount = patches;
    payload.AreaCount = 1;
    // The same order of rows, columns and count that MakeChart puts into a sheet's layout, so a
    // payload with equal arguments describes a sheet of such a chart.
    payload.AreaLayout[0] = {rows, columns, patches};
    return payload;
}

} // namespace

// Each test gets an empty home folder, a new CModel and one store on it through init. Tests that
// need a restart make a second store with NewStore on the same model and folder and let it read
// what the first one wrote.
class TestDocumentData : public QObject
{
    Q_OBJECT

    // Where a file is cut short.
    enum Cut { CutInFirstField, CutEightBytes, CutToHalf };

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstChartAndMeasurementNames();
    void uniqueChartNames_data();
    void uniqueChartNames();
    void renamesAndTheirSignals();
    void densityChartNamesDifferUnderATemplate();
    void failedRenameKeepsTheOldName();
    void measurementsOfEveryKind();
    void densityMeasurePageIsChecked();
    void deleteKeepsMeasurementsOfAChart();
    void lookupsReportMissingIDs();
    void limits();
    void readingTheStore();
    void recognitionScanPassesOverABadName();
    void damagedFilesAreSkipped();
    void passedOverFilesAreKeptAndNamed_data();
    void passedOverFilesAreKeptAndNamed();
    void newFoldersAreFlushed_data();
    void newFoldersAreFlushed();
    void inchChartIsConvertedOnRead();
    void dataGroupsFromFolders();
    void groupNamesThatAreNoFolderNames_data();
    void groupNamesThatAreNoFolderNames();
    void groupNamesTheStoreUsesItself_data();
    void groupNamesTheStoreUsesItself();
    void renameDataGroupMovesBothFolders();
    void renameDataGroup_data();
    void renameDataGroup();
    void renameMovesOnlyTheGroupsOwnFolders();
    void groupRenamesAllOrNone_data();
    void groupRenamesAllOrNone();
    void firstRunCopiesInitialDataOnce();
    void firstRunFailsOnAnExistingFile();
    void repairReplacesFaultyCharts_data();
    void repairReplacesFaultyCharts();
    void newerPreInstalledChartsAreAdded();
    void qrLookupFindsChart();
    void qrLookupRefusesOutOfRangePayloads_data();
    void qrLookupRefusesOutOfRangePayloads();
    void densityQrLookup();
    void sortOrderIsAPermutation_data();
    void sortOrderIsAPermutation();
    void sortMeasurementByItsPages();
    void chartFromRecognitionMeasurements();
    void partlyMeasuredRecognitionSheetGetsWhitePatches();

private:
    QString Home() const { return GetHomeDirectory(); }
    CDocumentData* NewStore();
    // One more document of a kind (DataType) in the current data group; the
    // measurements go to chart 1 of their kind.
    FuncRetCode CreateDocument(CDocumentData* store, int kind, int& id);
    // Right only for documents in the data group Data and for measurements of chart 1, which is
    // where CreateDocument puts them while Data is the current group.
    QString DocumentPath(int kind, int id) const;
    static bool IsListed(CDocumentData* store, int kind, int id);

    // CModel gets a pointer to this list, so it is declared before m_model and destroyed after it.
    QStringList m_arguments;
    std::unique_ptr<CModel> m_model;
    CDocumentData* m_store = nullptr;
};

void TestDocumentData::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    // Test mode points the writable locations of QStandardPaths to folders apart from the user's
    // own. It is switched on before the first init, because init removes Home() with everything in
    // it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDocumentData::init()
{
    // Removed here as well as in cleanup, so files left by a run that was broken off cannot change
    // file numbers or lists.
    QDir(Home()).removeRecursively();
    QVERIFY(QDir().mkpath(Home()));
    m_model.reset(new CModel(nullptr, &m_arguments));
    // Names the current data group. Tests that do not change it expect their measurement folders
    // below Chart/Data and Density/Data.
    m_model->GetSetting().Environment = QStringLiteral("Data");
    m_store = NewStore();
}

void TestDocumentData::cleanup()
{
    m_model.reset();
    m_store = nullptr;
    QDir(Home()).removeRecursively();
}

CDocumentData* TestDocumentData::NewStore()
{
    // A second store on the same model and folder stands for a restart of the program, as it has
    // to build its lists from the files.
    return new CDocumentData(m_model.get());
}

void TestDocumentData::firstChartAndMeasurementNames()
{
    QSignalSpy created(m_store, &CDocumentData::CreateDesignationChartFinished);
    // An empty chart name asks the store for a generated one; it has to be the very name that the
    // next line sees announced before the chart exists.
    tChartDefinitionDataSheets chart = MakeChart(QString(), 1);
    QCOMPARE(m_store->GetNextDesignationChartNmae(), QString("Chart00001"));
    QCOMPARE(m_store->CreateDesignationChart(chart, true), 0);
    QCOMPARE(created.count(), 1);
    // The spy has kept the pointer that was emitted and not a copy of the record.
    const ChartDesigData* record = created.at(0).at(0).value<ChartDesigData*>();
    QCOMPARE(record->FileID, 1);
    QCOMPARE(record->Name, QString("Chart00001"));
    QCOMPARE(record->SheetCount, 1);
    QVERIFY(QUuid(record->UUID) != QUuid());
    QVERIFY(QFile::exists(Home() + "/Chart/00001.mvchart"));
    // The measurement folder is made together with the chart, before there is a measurement to put
    // in it.
    QVERIFY(QDir(Home() + "/Chart/Data/00001").exists());

    QSignalSpy measured(m_store, &CDocumentData::CreateDesignationMeasureFinished);
    tMeasurementDataSheets measure = MakeMeasure(2);
    int id = 0;
    QCOMPARE(m_store->CreateDesignationMeasure(id, 1, measure), 0);
    QCOMPARE(id, 1);
    QCOMPARE(measured.count(), 1);
    QCOMPARE(m_store->GetDesignationMeasure(1).Name, QString("Meas00001"));
    // Both sheets of the measurement together have 12 points; 6 is the first sheet alone, which
    // the read below confirms from the file.
    QCOMPARE(m_store->GetDesignationMeasure(1).MeasuredCount, 6);
    // Only the first sheet of a new measurement is stored.
    tMeasurementDataSheets back;
    QCOMPARE(m_store->ReadDesignationMeasure(back, 1, 1), 0);
    QCOMPARE(back.SheetCount, 1u);
    QCOMPARE(back.MeasuredCount, 6u);
    FreeMeasure(back);
    FreeMeasure(measure);
    FreeChart(chart);
}

void TestDocumentData::uniqueChartNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("free") << QStringList {"Other"} << "Proof" << "Proof";
    QTest::newRow("case-blind clash") << QStringList {"PROOF"} << "Proof" << "Proof-1";
    QTest::newRow("next free number") << QStringList {"PROOF", "proof-1"} << "Proof" << "Proof-2";
    // proof-2 is free although Proof-02 exists, as names are compared as text and not by the
    // number at their end. The search starts at 1, so the gap is taken before a number after
    // proof-3.
    QTest::newRow("first gap") << QStringList {"Proof", "PROOF-1", "proof-3", "Proof-02"} << "proof" << "proof-2";
    QTest::newRow("upper after mixed") << QStringList {"Proof"} << "PROOF" << "PROOF-1";
    // A name of the longest length stays within it: its end makes room for the number.
    QTest::newRow("longest name") << QStringList { QString(100, 'n') } << QString(100, 'n')
                                  << QString(98, 'n') + "-1";
}

void TestDocumentData::uniqueChartNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    // The existing charts go through the same creation, so each row lists names that do not clash
    // with one another; otherwise the store would rename them before the case under test begins.
    for (const QString& other : existing) {
        tChartDefinitionDataSheets chart = MakeChart(other, 1);
        QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
        FreeChart(chart);
    }
    tChartDefinitionDataSheets chart = MakeChart(name, 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    QCOMPARE(m_store->GetDesignationChart().last().Name, stored);
    FreeChart(chart);
}

void TestDocumentData::renamesAndTheirSignals()
{
    // The charts get the IDs 1 to 5 in this order: X is chart 3 and X-1 is chart 5.
    for (const char* name : {"A", "B", "X", "D", "X-1"}) {
        tChartDefinitionDataSheets chart = MakeChart(name, 1);
        QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
        FreeChart(chart);
    }
    QSignalSpy updated(m_store, &CDocumentData::UpdateDesignationChartFinished);
    // Chart 5 renamed X while chart 3 is X: candidates count chart 5 too.
    QCOMPARE(m_store->UpdateDesignationChart(5, QString("X")), 0);
    // X belongs to chart 3, and X-1, chart 5's own name until now, counts as taken too; the first
    // free candidate is X-2.
    QCOMPARE(m_store->GetDesignationChart(5).Name, QString("X-2"));
    QCOMPARE(updated.count(), 1);
    // The same name: nothing written, nothing emitted.
    const QDateTime before = QFileInfo(Home() + "/Chart/00001.mvchart").lastModified();
    QCOMPARE(m_store->UpdateDesignationChart(1, QString("A")), 0);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(QFileInfo(Home() + "/Chart/00001.mvchart").lastModified(), before);
    // Another case is another name.
    QCOMPARE(m_store->UpdateDesignationChart(1, QString("a")), 0);
    QCOMPARE(updated.count(), 2);
    tChartDefinitionDataSheets back;
    QCOMPARE(m_store->ReadDesignationChart(back, 1), 0);
    // Read from the file, so the new spelling has to be on disk and not just in the record.
    QCOMPARE(back.ChartName, QString("a"));
    FreeChart(back);
    // The measuring area.
    QCOMPARE(m_store->UpdateDesignationChart(1, 3u), 0);
    // The unsigned 3u picks the overload for the measuring diameter; a QString argument picks the
    // one that renames.
    QCOMPARE(m_store->GetDesignationChart(1).MeasurementDiameter, 3);
    QCOMPARE(updated.count(), 3);
}

void TestDocumentData::densityChartNamesDifferUnderATemplate()
{
    // Two charts of template 7 and one of template 8, renamed as Add Chart does.
    for (const unsigned templateNo : { 7u, 7u, 8u }) {
        tChartDefinitionDataSheets chart = MakeChart("any", 1);
        QCOMPARE(m_store->CreateDensityChart(templateNo, 0, chart), 0);
        FreeChart(chart);
    }
    // Indexed from the end, so the three new charts are found whatever stands before them in the
    // list.
    const QList<tDensityBalanceData>& charts = m_store->GetDensityChart();
    const int first = charts.at(charts.size() - 3).FileID;
    const int second = charts.at(charts.size() - 2).FileID;
    const int other = charts.last().FileID;
    QCOMPARE(m_store->UpdateDensityChart(first, QString("D")), 0);
    QCOMPARE(m_store->UpdateDensityChart(second, QString("d")), 0);
    // Names are unique among the charts of one template, without regard to case: D and d clash
    // here and the second becomes d-1.
    QCOMPARE(m_store->GetDensityChart(second).Name, QString("d-1"));
    // Another template's chart may carry the name.
    QCOMPARE(m_store->UpdateDensityChart(other, QString("D")), 0);
    QCOMPARE(m_store->GetDensityChart(other).Name, QString("D"));
    // A chart keeps its own name, in another case too.
    QCOMPARE(m_store->UpdateDensityChart(first, QString("d")), 0);
    QCOMPARE(m_store->GetDensityChart(first).Name, QString("d"));
}

void TestDocumentData::failedRenameKeepsTheOldName()
{
    tChartDefinitionDataSheets chart = MakeChart("Keep", 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    FreeChart(chart);
    QSignalSpy updated(m_store, &CDocumentData::UpdateDesignationChartFinished);
    // With the file gone the rename cannot be written. The record then has to keep the old name
    // and no signal may go out, or the list would show a name that no file holds.
    QVERIFY(QFile::remove(Home() + "/Chart/00001.mvchart"));
    QCOMPARE(m_store->UpdateDesignationChart(1, QString("New")), CDocumentFile::ErrorOpen);
    QCOMPARE(m_store->GetDesignationChart(1).Name, QString("Keep"));
    QCOMPARE(updated.count(), 0);

    int id = 0;
    tMeasurementDataSheets measure = MakeMeasure(1);
    tChartDefinitionDataSheets other = MakeChart("Other", 1);
    // Chart 1 still has its record although its file was removed, so this chart gets ID 2 and its
    // measurement folder is Data/00002.
    QCOMPARE(m_store->CreateDesignationChart(other, false), 0);
    QCOMPARE(m_store->CreateDesignationMeasure(id, 2, measure), 0);
    QVERIFY(QFile::remove(Home() + "/Chart/Data/00002/00001.mvmeas"));
    QCOMPARE(m_store->UpdateDesignationMeasure(id, QString("Renamed")), CDocumentFile::ErrorOpen);
    QCOMPARE(m_store->GetDesignationMeasure(id).Name, QString("Meas00001"));
    FreeChart(other);
    FreeMeasure(measure);
}

void TestDocumentData::measurementsOfEveryKind()
{
    tChartDefinitionDataSheets chart = MakeChart("C", 2);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);

    // Designation measurement: append counts the points of the sheet.
    int meas = 0;
    tMeasurementDataSheets measure = MakeMeasure(1);
    QCOMPARE(m_store->CreateDesignationMeasure(meas, 1, measure), 0);
    QSignalSpy measUpdated(m_store, &CDocumentData::UpdateDesignationMeasureFinished);
    tMeasurementData second;
    // Holds six points but claims four as measured; the count of 12 below is 6 for the first sheet
    // plus the 6 points here, not 6 + 4.
    FillMeasureSheet(second, 2, 6, 4);
    QCOMPARE(m_store->AppendDesignationMeasure(meas, second), 0);
    QCOMPARE(measUpdated.count(), 1);
    QCOMPARE(m_store->GetDesignationMeasure(meas).MeasuredCount, 12);
    QCOMPARE(m_store->UpdateDesignationMeasure(meas, QString("Run 1")), 0);
    QCOMPARE(measUpdated.count(), 2);

    // Recognition measurement.
    QSignalSpy recogCreated(m_store, &CDocumentData::CreateRecognitionMeasureFinished);
    QSignalSpy recogUpdated(m_store, &CDocumentData::UpdateRecognitionMeasureFinished);
    int recog = 0;
    tChartDefinitionDataSheets recogChart = MakeChart(QString(), 1);
    QCOMPARE(m_store->CreateRecognitionMeasure(recog, recogChart, measure), 0);
    QCOMPARE(recogCreated.count(), 1);
    QCOMPARE(m_store->GetRecognitionMeasure(recog).Name, QString("Recog00001"));
    QCOMPARE(m_store->UpdateRecognitionMeasure(recog, QString("Scan")), 0);
    QCOMPARE(recogUpdated.count(), 1);

    // Density chart and measurement.
    QSignalSpy densityCreated(m_store, &CDocumentData::CreateDensityChartFinished);
    QSignalSpy densityUpdated(m_store, &CDocumentData::UpdateDensityChartFinished);
    tChartDefinitionDataSheets density = MakeChart("Ignored", 1);
    // A density chart takes its date from CreateTime, while the chart name is passed over and
    // DensityChart00001 is generated instead.
    density.CreateTime = "2020/01/01 00:00:00";
    QCOMPARE(m_store->CreateDensityChart(3, 1, density), 0);
    QCOMPARE(densityCreated.count(), 1);
    QCOMPARE(m_store->GetDensityChart(1).Name, QString("DensityChart00001"));
    QCOMPARE(m_store->GetDensityChart(1).TemplateNo, 3u);
    QCOMPARE(m_store->GetDensityChart(1).Date, QString("2020/01/01 00:00:00"));
    QCOMPARE(m_store->UpdateDensityChart(1, QString("A4_1 (copy)")), 0);
    QCOMPARE(densityUpdated.count(), 1);
    QSignalSpy densityMeasCreated(m_store, &CDocumentData::CreateDensityMeasureFinished);
    QSignalSpy densityMeasUpdated(m_store, &CDocumentData::UpdateDensityMeasureFinished);
    int densityMeas = 0;
    QCOMPARE(m_store->CreateDensityMeasure(densityMeas, 1, measure), 0);
    QCOMPARE(densityMeasCreated.count(), 1);
    QCOMPARE(m_store->GetDensityMeasure(densityMeas).Name, QString("DensityMeas00001"));
    QCOMPARE(m_store->AppendDensityMeasure(densityMeas, second), 0);
    QCOMPARE(m_store->UpdateDensityMeasure(densityMeas, QString("Print 7")), 0);
    QCOMPARE(densityMeasUpdated.count(), 2);

    // Everything reads back after a fresh start.
    CDocumentData* fresh = NewStore();
    QSignalSpy read(fresh, &CDocumentData::ReadDesignationChartFinished);
    QSignalSpy readRecog(fresh, &CDocumentData::ReadRecognitionMeasureFinished);
    // ReadChart covers the designation and recognition side and ReadDensity the density side, so
    // the lookups below need both calls.
    QCOMPARE(fresh->ReadChart(), 0);
    QCOMPARE(fresh->ReadDensity(), 0);
    QCOMPARE(read.count(), 1);
    QCOMPARE(readRecog.count(), 1);
    QCOMPARE(fresh->GetDesignationMeasure(meas).Name, QString("Run 1"));
    QCOMPARE(fresh->GetDesignationMeasure(meas).MeasuredCount, 12);
    QCOMPARE(fresh->GetRecognitionMeasure(recog).Name, QString("Scan"));
    QCOMPARE(fresh->GetDensityChart(1).Name, QString("A4_1 (copy)"));
    QCOMPARE(fresh->GetDensityMeasure(densityMeas).Name, QString("Print 7"));
    QCOMPARE(fresh->GetDensityMeasure(densityMeas).MeasuredCount, 12);

    // Deleting.
    QVERIFY(m_store->DeleteDesignationMeasure(meas));
    QVERIFY(!m_store->DeleteDesignationMeasure(meas));
    QVERIFY(m_store->DeleteRecognitionMeasure(recog));
    QVERIFY(m_store->DeleteDensityMeasure(densityMeas));
    // Its only measurement was deleted just before, so the chart's folder is empty and goes with
    // it. deleteKeepsMeasurementsOfAChart covers the folder that is not empty.
    QVERIFY(m_store->DeleteDensityChart(1));
    QVERIFY(!QFile::exists(Home() + "/Density/00001.mvchart"));
    QVERIFY(!QDir(Home() + "/Density/Data/00001").exists());

    // second was filled on its own and belongs to no tMeasurementDataSheets, so FreeMeasure does
    // not reach its points.
    delete[] second.MeasureData;
    FreeChart(density);
    FreeChart(recogChart);
    FreeMeasure(measure);
    FreeChart(chart);
}

void TestDocumentData::densityMeasurePageIsChecked()
{
    // The chart has two sheets but the stored measurement has one, so page 2 is refused below even
    // though the chart has such a sheet.
    tChartDefinitionDataSheets density = MakeChart("D", 2);
    QCOMPARE(m_store->CreateDensityChart(0, 0, density), 0);
    tMeasurementDataSheets measure = MakeMeasure(1);
    int id = 0;
    QCOMPARE(m_store->CreateDensityMeasure(id, 1, measure), 0);
    const QByteArray before = [&] {
        QFile f(Home() + "/Density/Data/00001/00001.mvmeas");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (int page : {0, 2, -5, 1000000}) {
        tMeasurementData sheet;
        FillMeasureSheet(sheet, page, 6, 6);
        QCOMPARE(m_store->UpdateDensityMeasure(id, sheet), CDocumentFile::ErrorContent);
        delete[] sheet.MeasureData;
    }
    QFile after(Home() + "/Density/Data/00001/00001.mvmeas");
    QVERIFY(after.open(QIODevice::ReadOnly));
    // A refused page must leave no trace: the file is compared byte by byte with its state before
    // the four attempts.
    QCOMPARE(after.readAll(), before);
    tMeasurementData sheet;
    // Page 1 exists, and a valid update replaces the sheet: the count falls from 6 to 4 and does
    // not grow to 10.
    FillMeasureSheet(sheet, 1, 4, 4);
    QCOMPARE(m_store->UpdateDensityMeasure(id, sheet), 0);
    QCOMPARE(m_store->GetDensityMeasure(id).MeasuredCount, 4);
    delete[] sheet.MeasureData;
    FreeMeasure(measure);
    FreeChart(density);
}

void TestDocumentData::deleteKeepsMeasurementsOfAChart()
{
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    // Chart 1 will have a measurement and chart 2 none, which decides what deleting each of them
    // leaves on disk.
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    tMeasurementDataSheets measure = MakeMeasure(1);
    int id = 0;
    QCOMPARE(m_store->CreateDesignationMeasure(id, 1, measure), 0);
    QVERIFY(m_store->IsDesignationMeasure(1));
    QVERIFY(!m_store->IsDesignationMeasure(2));
    QVERIFY(m_store->DeleteDesignationChart(1));
    QVERIFY(!QFile::exists(Home() + "/Chart/00001.mvchart"));
    // The chart file is gone while the measurement stays, because its folder is not empty; the
    // empty folder of chart 2 is removed.
    QVERIFY(QFile::exists(Home() + "/Chart/Data/00001/00001.mvmeas"));
    QVERIFY(m_store->DeleteDesignationChart(2));
    QVERIFY(!QDir(Home() + "/Chart/Data/00002").exists());
    QVERIFY(!m_store->DeleteDesignationChart(2));
    // The counter does not go back within a run.
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    // Both charts are deleted and the next one is still 3. After ReadChart the count starts from
    // the files instead, as readingTheStore shows.
    QCOMPARE(m_store->GetDesignationChart().last().FileID, 3);
    FreeMeasure(measure);
    FreeChart(chart);
}

void TestDocumentData::lookupsReportMissingIDs()
{
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    // 77 is a job ID, not a file ID. The lookup takes an int as a file ID and an unsigned as a job
    // ID, so the u suffix below decides which field is searched.
    m_store->GetDesignationChart(1).JobID = 77;
    QVERIFY(m_store->FindDesignationChart(1));
    QVERIFY(!m_store->FindDesignationChart(2));
    // A failed lookup yields a record with FileID 0 instead of an error; created charts start at
    // 1, so the two cannot be confused.
    QCOMPARE(m_store->GetDesignationChart(2).FileID, 0);
    QCOMPARE(m_store->GetDesignationChart(77u).FileID, 1);
    QCOMPARE(m_store->GetDesignationChart(78u).FileID, 0);
    QVERIFY(!m_store->FindDensityChartByJob(77));
    // Writing through a missing record changes no stored record.
    m_store->GetDesignationChart(2).Name = "Ghost";
    QCOMPARE(m_store->GetDesignationChart(1).Name, QString("C"));
    // The name written to the missing record is gone at the next lookup, so one failed lookup does
    // not affect the following one.
    QCOMPARE(m_store->GetDesignationChart(2).Name, QString());
    QCOMPARE(m_store->UpdateDesignationChart(9, QString("X")), CDocumentFile::ErrorOpen);
    FreeChart(chart);
}

void TestDocumentData::limits()
{
    QList<tChartDesigMeasureData>& measures = m_store->GetDesignationMeasure();
    // The limit covers both kinds together: 5999 designation measurements are below it, and a
    // single recognition measurement makes it 6000. The records go straight into the list, without
    // files.
    for (int i = 0; i < 5999; ++i)
        measures.append(tChartDesigMeasureData());
    QVERIFY(!m_store->IsMaxCountMeasureAll());
    m_store->GetRecognitionMeasure().append(tChartRecogData());
    QVERIFY(m_store->IsMaxCountMeasureAll());
    for (int i = 0; i < 599; ++i)
        m_store->GetDesignationChart().append(tChartDesigData());
    // The chart limit is reached at 600 records, not above it: 599 still leaves room for one more.
    QVERIFY(!m_store->IsMaxCountDesignationChart());
    m_store->GetDesignationChart().append(tChartDesigData());
    QVERIFY(m_store->IsMaxCountDesignationChart());
}

void TestDocumentData::readingTheStore()
{
    QVERIFY(QDir().mkpath(Home() + "/Chart"));
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    // Written out of order and past the store, so the sorted list further down has to come from
    // reading the folder.
    for (int id : {3, 7, 5}) {
        tChartDesigData record;
        record.FileID = id;
        record.Name = QString("C%1").arg(id);
        QCOMPARE(CDocumentFile::WriteDesignationChart(Home() + QString("/Chart/%1.mvchart").arg(GetBaseName(id, 5)),
                                                      record, chart, nullptr, -1),
                 0);
    }
    // Neither copy is a document: Notes is no number, and 00004 has the extension in capitals.
    // Both are sound charts inside, so it is the file name alone that keeps them out.
    QVERIFY(QFile::copy(Home() + "/Chart/00003.mvchart", Home() + "/Chart/Notes.mvchart"));
    QVERIFY(QFile::copy(Home() + "/Chart/00003.mvchart", Home() + "/Chart/00004.MVCHART"));
    QCOMPARE(m_store->ReadChart(), 0);
    QList<int> ids;
    for (const auto& record : m_store->GetDesignationChart())
        ids.append(record.FileID);
    QCOMPARE(ids, QList<int>({3, 5, 7}));
    // The next number is the highest one present plus one, 7 + 1; the missing 4 and 6 are not
    // filled.
    QCOMPARE(m_store->GetNextDesignationChartNmae(), QString("Chart00008"));
    // Folder 00000 takes the recognition measurements, which belong to no chart; a listed chart
    // gets a folder of its own number.
    QVERIFY(QDir(Home() + "/Chart/Data/00000").exists());
    QVERIFY(QDir(Home() + "/Chart/Data/00005").exists());

    // Job IDs survive a reload while the file is there.
    m_store->GetDesignationChart(5).JobID = 42;
    QVERIFY(QFile::remove(Home() + "/Chart/00007.mvchart"));
    QCOMPARE(m_store->ReadChart(), 0);
    // The job ID was set in memory after the first read, so the reload has to carry it over from
    // the old record of chart 5.
    QCOMPARE(m_store->GetDesignationChart(5).JobID, 42u);
    QVERIFY(!m_store->FindDesignationChart(7));
    // With file 7 gone the count falls back to 5 + 1, which a deletion without a reload does not
    // cause.
    QCOMPARE(m_store->GetNextDesignationChartNmae(), QString("Chart00006"));
    FreeChart(chart);
}

void TestDocumentData::recognitionScanPassesOverABadName()
{
    tChartDefinitionDataSheets chart = MakeChart(QString(), 1);
    tMeasurementDataSheets measure = MakeMeasure(1);
    QVERIFY(QDir().mkpath(Home() + "/Chart/Data/00000"));
    for (const char* name : {"00001", "00009"}) {
        tChartRecogData record;
        QCOMPARE(CDocumentFile::WriteRecognitionMeasure(Home() + "/Chart/Data/00000/" + name + ".mvmeas", record,
                                                        chart, measure),
                 0);
    }
    // A file the program did not name sorts between them; it is passed over,
    // named once, and the measurements after it are listed all the same.
    const QString stray = Home() + "/Chart/Data/00000/00005x.mvmeas";
    QVERIFY(QFile::copy(Home() + "/Chart/Data/00000/00001.mvmeas", stray));
    QSignalSpy read(m_store, &CDocumentData::ReadRecognitionMeasureFinished);
    QCOMPARE(m_store->ReadChart(), 0);
    QCOMPARE(read.count(), 1);
    QCOMPARE(m_store->GetRecognitionMeasure().size(), 2);
    // The file ID comes from the file name; the records written above did not set one.
    QCOMPARE(m_store->GetRecognitionMeasure().last().FileID, 9);
    QCOMPARE(m_store->GetDamagedFiles().size(), 1);
    QCOMPARE(m_store->GetDamagedFiles().first().Path, stray);
    QVERIFY(QFile::exists(stray));
    // Empties the lists and reads the recognition side alone; the stray file must not be named a
    // second time for it.
    m_store->ClearChart();
    QCOMPARE(m_store->ReadRecognitionMeasure(), 0);
    QCOMPARE(m_store->GetRecognitionMeasure().size(), 2);
    QCOMPARE(m_store->GetDamagedFiles().size(), 1);
    FreeMeasure(measure);
    FreeChart(chart);
}

void TestDocumentData::damagedFilesAreSkipped()
{
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    tMeasurementDataSheets measure = MakeMeasure(1);
    int id = 0;
    QCOMPARE(m_store->CreateDesignationMeasure(id, 1, measure), 0);
    QCOMPARE(m_store->CreateDesignationMeasure(id, 1, measure), 0);
    // A truncated chart and a measurement with a huge sheet count.
    QFile chartFile(Home() + "/Chart/00001.mvchart");
    QVERIFY(chartFile.open(QIODevice::ReadWrite));
    QVERIFY(chartFile.resize(chartFile.size() / 2));
    chartFile.close();
    QFile measFile(Home() + "/Chart/Data/00002/00001.mvmeas");
    // Chart 2 gets its measurement as a copy of a sound one from chart 1, so the single changed
    // byte is the only damage.
    QVERIFY(QFile::copy(Home() + "/Chart/Data/00001/00001.mvmeas", measFile.fileName()));
    QVERIFY(measFile.open(QIODevice::ReadWrite));
    QByteArray bytes = measFile.readAll();
    // The terms add up to 74, the offset of the byte that is overwritten. The file keeps its
    // length, so a check of the size alone would not find it.
    const int block = 2 + 4 + 18 + 4 + 38 + 8;
    bytes[block] = char(0x7F);
    // readAll left the position at the end; without going back, the changed bytes would be
    // appended.
    QVERIFY(measFile.seek(0));
    QCOMPARE(measFile.write(bytes), qint64(bytes.size()));
    measFile.close();
    // A measurement cut inside its points: the start-up scan passes it over
    // as it does the others, and reading it whole refuses it.
    QFile cutFile(Home() + "/Chart/Data/00002/00002.mvmeas");
    QVERIFY(QFile::copy(Home() + "/Chart/Data/00001/00001.mvmeas", cutFile.fileName()));
    QVERIFY(cutFile.open(QIODevice::ReadWrite));
    QVERIFY(cutFile.resize(cutFile.size() - 10));
    cutFile.close();

    CDocumentData* fresh = NewStore();
    QCOMPARE(fresh->ReadChart(), 0);
    QCOMPARE(fresh->GetDesignationChart().size(), 1);
    QCOMPARE(fresh->GetDesignationChart().first().FileID, 2);
    // The damaged files stay on disk, untouched.
    QVERIFY(QFile::exists(Home() + "/Chart/00001.mvchart"));
    // Chart 1 has two sound measurements on disk, but with the chart itself passed over they are
    // not listed; the two of chart 2 are both damaged.
    QVERIFY(fresh->GetDesignationMeasure().isEmpty());
    tMeasurementDataSheets back;
    QCOMPARE(fresh->ReadDesignationMeasure(back, 1, 2), CDocumentFile::ErrorContent);
    // A failed read leaves no sheets behind, so there is nothing to free and back can be used for
    // the next read.
    QVERIFY(!back.Sheets);
    const qint64 cutSize = QFileInfo(cutFile.fileName()).size();
    QCOMPARE(fresh->ReadDesignationMeasure(back, 2, 2), CDocumentFile::ErrorContent);
    QVERIFY(!back.Sheets);
    QCOMPARE(QFileInfo(cutFile.fileName()).size(), cutSize);
    FreeMeasure(measure);
    FreeChart(chart);
}

FuncRetCode TestDocumentData::CreateDocument(CDocumentData* store, int kind, int& id)
{
    tChartDefinitionDataSheets chart = MakeChart(QString(), 1);
    tMeasurementDataSheets measure = MakeMeasure(1);
    FuncRetCode result = 0;
    switch (kind) {
    case DataTypeDesignationChart:
        result = store->CreateDesignationChart(chart, false);
        // Chart creation returns only a code, so the ID is taken from the record just appended;
        // measurement creation fills id itself.
        id = result == 0 ? store->GetDesignationChart().last().FileID : 0;
        break;
    case DataTypeDensityChart:
        result = store->CreateDensityChart(0, 0, chart);
        id = result == 0 ? store->GetDensityChart().last().FileID : 0;
        break;
    case DataTypeDesignationMeasure:
        result = store->CreateDesignationMeasure(id, 1, measure);
        break;
    case DataTypeDensityMeasure:
        result = store->CreateDensityMeasure(id, 1, measure);
        break;
    // Recognition measurements come here. They need no chart in the store, since their chart is
    // passed along with the measurement.
    default:
        result = store->CreateRecognitionMeasure(id, chart, measure);
        break;
    }
    FreeMeasure(measure);
    FreeChart(chart);
    return result;
}

QString TestDocumentData::DocumentPath(int kind, int id) const
{
    // File names are the ID padded to five digits, 1 as 00001.
    const QString name = GetBaseName(id, 5);
    switch (kind) {
    // Charts lie directly in the store folder, shared by the data groups; measurements lie inside
    // a group's folder, under the chart's number.
    case DataTypeDesignationChart:
        return Home() + "/Chart/" + name + ".mvchart";
    case DataTypeDensityChart:
        return Home() + "/Density/" + name + ".mvchart";
    case DataTypeDesignationMeasure:
        return Home() + "/Chart/Data/00001/" + name + ".mvmeas";
    case DataTypeDensityMeasure:
        return Home() + "/Density/Data/00001/" + name + ".mvmeas";
    default:
        return Home() + "/Chart/Data/00000/" + name + ".mvmeas";
    }
}

bool TestDocumentData::IsListed(CDocumentData* store, int kind, int id)
{
    // Asks the store's lists and not the disk, as a damaged file stays on disk while its record is
    // missing.
    switch (kind) {
    case DataTypeDesignationChart:
        return store->FindDesignationChart(id);
    case DataTypeDensityChart:
        return store->FindDensityChart(id);
    case DataTypeDesignationMeasure:
        return store->FindDesignationMeasure(id);
    case DataTypeDensityMeasure:
        return store->FindDensityMeasure(id);
    default:
        return store->FindRecognitionMeasure(id);
    }
}

void TestDocumentData::passedOverFilesAreKeptAndNamed_data()
{
    QTest::addColumn<int>("kind");
    // The Cut value goes through the data table as an int, which needs no metatype registration of
    // the enum.
    QTest::addColumn<int>("cut");
    const struct
    {
        const char* name;
        int kind;
    } kinds[] = {
        {"designation chart", DataTypeDesignationChart},
        {"designation measurement", DataTypeDesignationMeasure},
        {"recognition measurement", DataTypeRecognitionMeasure},
        {"density chart", DataTypeDensityChart},
        {"density measurement", DataTypeDensityMeasure},
    };
    // Five kinds with three cuts each make 15 rows.
    for (const auto& kind : kinds) {
        QTest::addRow("%s, ends inside its first field", kind.name) << kind.kind << int(CutInFirstField);
        QTest::addRow("%s, 8 bytes short", kind.name) << kind.kind << int(CutEightBytes);
        QTest::addRow("%s, cut to half its length", kind.name) << kind.kind << int(CutToHalf);
    }
}

void TestDocumentData::passedOverFilesAreKeptAndNamed()
{
    QFETCH(int, kind);
    QFETCH(int, cut);
    int id = 0;
    // Chart 1 of each store has to exist before measurements of it can be created. For the chart
    // kinds sound and damaged then become 2 and 3, for the measurement kinds 1 and 2.
    QCOMPARE(CreateDocument(m_store, DataTypeDesignationChart, id), 0);
    QCOMPARE(CreateDocument(m_store, DataTypeDensityChart, id), 0);
    int sound = 0;
    int damaged = 0;
    QCOMPARE(CreateDocument(m_store, kind, sound), 0);
    QCOMPARE(CreateDocument(m_store, kind, damaged), 0);
    QVERIFY(damaged > sound);

    // A sound store names nothing.
    CDocumentData* clean = NewStore();
    QCOMPARE(clean->ReadChart(), 0);
    QCOMPARE(clean->ReadDensity(), 0);
    QVERIFY(clean->GetDamagedFiles().isEmpty());

    const QString path = DocumentPath(kind, damaged);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // Above 16 bytes the three cuts leave three different lengths: 17 bytes, for example, become
    // 6, 9 and 8. A smaller file could even grow to 6.
    QVERIFY(size > 16);
    QVERIFY(file.resize(cut == CutInFirstField ? 6 : cut == CutEightBytes ? size - 8 : size / 2));
    // The cut file as it now stands; the damaged file and its copy are compared with these bytes
    // after reading and again after a further document is created.
    const QByteArray bytes = file.readAll();
    file.close();

    CDocumentData* fresh = NewStore();
    QCOMPARE(fresh->ReadChart(), 0);
    QCOMPARE(fresh->ReadDensity(), 0);
    QVERIFY(IsListed(fresh, kind, sound));
    QVERIFY(!IsListed(fresh, kind, damaged));
    QCOMPARE(fresh->GetDamagedFiles().size(), 1);
    const tDamagedStoreFile passed = fresh->GetDamagedFiles().first();
    QCOMPARE(passed.Path, path);
    QCOMPARE(passed.CopyPath, path + ".damaged");
    QFile copy(passed.CopyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    copy.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    file.close();

    // Read again (another data group chosen and back): still named once.
    QCOMPARE(fresh->ReadChart(), 0);
    QCOMPARE(fresh->ReadDensity(), 0);
    QCOMPARE(fresh->GetDamagedFiles().size(), 1);

    // The passed-over file keeps its number: the next new document takes the
    // one after it and neither the file nor its copy is touched.
    int next = 0;
    QCOMPARE(CreateDocument(fresh, kind, next), 0);
    // For a measurement kind this is 3, for a chart kind 4. Using the damaged file's number again
    // would write the new document over it.
    QCOMPARE(next, damaged + 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
    file.close();
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
}

void TestDocumentData::newFoldersAreFlushed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("top"); // the store folder that holds the data groups
    QTest::newRow("designation chart") << int(DataTypeDesignationChart) << "Chart";
    QTest::newRow("designation measurement") << int(DataTypeDesignationMeasure) << "Chart";
    QTest::newRow("recognition measurement") << int(DataTypeRecognitionMeasure) << "Chart";
    QTest::newRow("density chart") << int(DataTypeDensityChart) << "Density";
    QTest::newRow("density measurement") << int(DataTypeDensityMeasure) << "Density";
}

void TestDocumentData::newFoldersAreFlushed()
{
    // A document created in a data group that has no folder yet: the group's
    // folder and the one made in it for the document are flushed where their
    // names lie; a flush that fails is a failed creation.
    QFETCH(int, kind);
    QFETCH(QString, top);
    int id = 0;
    QCOMPARE(CreateDocument(m_store, DataTypeDesignationChart, id), 0);
    QCOMPARE(CreateDocument(m_store, DataTypeDensityChart, id), 0);
    // The recorded folders are compared as text, so symbolic links in the home path are resolved
    // first.
    const QString folder = QFileInfo(Home()).canonicalFilePath() + "/" + top;

    m_model->GetSetting().Environment = QStringLiteral("New");
    // Reset after the setup, so that just the flushes of the one creation below are recorded.
    FsyncRecorder::Reset();
    QCOMPARE(CreateDocument(m_store, kind, id), 0);
    // The store folder holds the name of the new group, and the group's folder holds the name of
    // the folder made for the document. A new name is sure to be on disk only once the folder that
    // holds it has been flushed.
    QVERIFY2(FsyncRecorder::Flushed().contains(folder), qPrintable(FsyncRecorder::Flushed().join(' ')));
    QVERIFY2(FsyncRecorder::Flushed().contains(folder + "/New"), qPrintable(FsyncRecorder::Flushed().join(' ')));

    const int made = id;
    m_model->GetSetting().Environment = QStringLiteral("Other");
    // Lets the flush of the next new group's folder fail, the second of the two folders checked
    // above.
    FsyncRecorder::Failing() = folder + "/Other";
    QCOMPARE(CreateDocument(m_store, kind, id), FuncRetCode(CDocumentFile::ErrorFolder));
    FsyncRecorder::Reset();
    // made + 1 is the ID the refused document would have had, and no record may stand under it.
    QVERIFY(!IsListed(m_store, kind, made + 1));
}

void TestDocumentData::inchChartIsConvertedOnRead()
{
    QVERIFY(QDir().mkpath(Home() + "/Chart"));
    tChartDefinitionDataSheets chart = MakeChart("Inch", 1);
    // Unit 1 goes with thousandths of an inch and unit 0 with hundredths of a millimetre, as the
    // A4 sizes before and after show: 8268 x 11693 has to become 21000 x 29700.
    chart.UNIT = 1;
    chart.Sheets[0].Width = 8268;
    chart.Sheets[0].Height = 11693;
    chart.Sheets[0].AreaCoordinate[0] = {394, 394, 236, 236, 236, 236};
    tChartDesigData record;
    record.Name = "Inch";
    QCOMPARE(CDocumentFile::WriteDesignationChart(Home() + "/Chart/00001.mvchart", record, chart, nullptr, -1), 0);
    QCOMPARE(m_store->ReadChart(), 0);
    QCOMPARE(m_store->GetDesignationChart().size(), 1);
    tChartDesigData read;
    tChartDefinitionDataSheets back;
    QCOMPARE(CDocumentFile::ReadDesignationChart(read, back, Home() + "/Chart/00001.mvchart"), 0);
    QCOMPARE(back.UNIT, 0u);
    QCOMPARE(back.Sheets[0].Width, 21000);
    QCOMPARE(back.Sheets[0].Height, 29700);
    QCOMPARE(back.Sheets[0].AreaCoordinate[0].PatchWidth, 600);
    // 394 * 2.54 is 1000.76 and 1001 is expected; 236 * 2.54 is 599.44 and 600 is expected; the
    // width, 8268 * 2.54 = 21000.72, must become 21000. No single rounding rule gives all three,
    // so area coordinates and sheet size are not converted alike.
    QCOMPARE(back.Sheets[0].AreaCoordinate[0].LeftTopX, 1001);
    FreeChart(back);
    FreeChart(chart);
}

void TestDocumentData::dataGroupsFromFolders()
{
    m_model->GetSetting().Environment = QStringLiteral("Elsewhere");
    m_store->ReadUserEnvironment();
    // No group folder exists at all: the list falls back to Data, and the setting follows even
    // though it named Elsewhere. Once there are folders, a name without one is kept, as Lab is
    // further down.
    QCOMPARE(m_store->GetUserEnvironments(), QStringList {"Data"});
    QCOMPARE(m_model->GetSetting().Environment, QString("Data"));

    QVERIFY(QDir().mkpath(Home() + "/Chart/Zeta"));
    QVERIFY(QDir().mkpath(Home() + "/Chart/Alpha"));
    // Folders with a leading dot are no groups; the list below has only Alpha and Zeta.
    QVERIFY(QDir().mkpath(Home() + "/Chart/.hidden"));
    m_model->GetSetting().Environment.clear();
    m_store->ReadUserEnvironment();
    QCOMPARE(m_store->GetUserEnvironments(), QStringList({"Alpha", "Zeta"}));
    // An empty setting is filled with the last name of the sorted list, Zeta, not the first.
    QCOMPARE(m_model->GetSetting().Environment, QString("Zeta"));

    // A group named in the settings without a folder is kept.
    m_model->GetSetting().Environment = QStringLiteral("Lab");
    m_store->ReadUserEnvironment();
    QCOMPARE(m_model->GetSetting().Environment, QString("Lab"));

    // Added names come after the present ones, each with its folder, so
    // that the next start lists them.
    QCOMPARE(m_store->SetUserEnvironments({"Alpha", "Zeta", "New"}), 0);
    QCOMPARE(m_store->GetUserEnvironments(), QStringList({"Alpha", "Zeta", "New"}));
    QVERIFY(QDir(Home() + "/Chart/New").exists());
    m_store->ReadUserEnvironment();
    // New stood last when it was added; read from the folders, the groups are sorted by name.
    // Positions can therefore change between two reads, which matters because SetUserEnvironments
    // goes by position.
    QCOMPARE(m_store->GetUserEnvironments(), QStringList({"Alpha", "New", "Zeta"}));

    // A group whose folder cannot be made is not added, and is named.
    QFile blocker(Home() + "/Chart/Blocked");
    // A plain file where the group's folder should go makes the creation of that folder fail.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    tUserEnvironmentFailure failure;
    QCOMPARE(m_store->SetUserEnvironments({"Alpha", "New", "Zeta", "Blocked", "Later"}, &failure),
             CDocumentFile::ErrorGroupAdd);
    // One group that cannot be added does not hold up the next: Later is in the list although
    // Blocked is not.
    QCOMPARE(m_store->GetUserEnvironments(), QStringList({"Alpha", "New", "Zeta", "Later"}));
    // An empty From marks a failed addition; for a failed rename it holds the old name, as the
    // rows of groupRenamesAllOrNone_data expect.
    QCOMPARE(failure.From, QString());
    QCOMPARE(failure.To, QString("Blocked"));
}

void TestDocumentData::groupNamesThatAreNoFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString("");
    QTest::newRow("dot") << QString(".");
    QTest::newRow("dot dot") << QString("..");
    QTest::newRow("leading dot") << QString(".secret");
    QTest::newRow("slash") << QString("a/b");
    QTest::newRow("climbing") << QString("../../etc");
    QTest::newRow("backslash") << QString("a\\b");
    // Built from a QChar, because a string made from a literal would end at the NUL.
    QTest::newRow("NUL") << QString(QChar(0)) + "x";
    QTest::newRow("line feed") << QString("a\nb");
    QTest::newRow("DEL") << QString("a") + QChar(0x7F);
}

void TestDocumentData::groupNamesThatAreNoFolderNames()
{
    QFETCH(QString, name);
    QVERIFY(!CDocumentData::IsValidUserEnvironmentName(name));
    QVERIFY(QDir().mkpath(Home() + "/Chart/Data"));
    QVERIFY(QDir().mkpath(Home() + "/Density/Data"));
    m_store->ReadUserEnvironment();
    // Neither a rename nor a new group takes the name.
    m_store->SetUserEnvironments({name, name});
    // The list given above goes by position: its first entry would rename Data and its second
    // would add a group, and both are refused.
    QCOMPARE(m_store->GetUserEnvironments(), QStringList {"Data"});
    QVERIFY(QDir(Home() + "/Chart/Data").exists());
    // MoveData checks the name too, so a caller that goes past SetUserEnvironments is refused as
    // well.
    QVERIFY(!m_store->MoveData("Data", name));
    // A current group with such a name builds no path: nothing is written
    // outside the store's folders.
    m_model->GetSetting().Environment = name;
    // An empty path is the sign for an unusable group; creating and reading then return
    // ErrorFolder and build no path from the name.
    QCOMPARE(m_store->GetDataPath(Home() + "/Chart"), QString());
    QCOMPARE(m_store->GetMeasurePath(Home() + "/Chart", 1), QString());
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), CDocumentFile::ErrorFolder);
    QCOMPARE(m_store->ReadDesignationChart(), CDocumentFile::ErrorFolder);
    // Reading the groups again repairs the setting.
    m_store->ReadUserEnvironment();
    QCOMPARE(m_model->GetSetting().Environment, QString("Data"));
    FreeChart(chart);
    QVERIFY(CDocumentData::IsValidUserEnvironmentName("Lab 2 (proof)"));
}

void TestDocumentData::renameDataGroupMovesBothFolders()
{
    QVERIFY(QDir().mkpath(Home() + "/Chart/Data/00001"));
    QVERIFY(QDir().mkpath(Home() + "/Density/Data/00002"));
    m_store->ReadUserEnvironment();
    // The list keeps its length and only the name at position 0 differs, which makes it a rename
    // and not a new group.
    m_store->SetUserEnvironments({"Lab"});
    QCOMPARE(m_store->GetUserEnvironments(), QStringList {"Lab"});
    QVERIFY(QDir(Home() + "/Chart/Lab/00001").exists());
    QVERIFY(QDir(Home() + "/Density/Lab/00002").exists());
    QVERIFY(!QDir(Home() + "/Chart/Data").exists());
    QVERIFY(!QDir(Home() + "/Density/Data").exists());
}

void TestDocumentData::renameDataGroup_data()
{
    QTest::addColumn<bool>("chartFolder");
    QTest::addColumn<bool>("densityFolder");
    QTest::addColumn<QString>("taken"); // a folder that exists under the new name
    QTest::addColumn<bool>("renamed");
    QTest::newRow("chart and density folders") << true << true << QString() << true;
    // A store without density charts has no density folder for the group.
    QTest::newRow("no density folder") << true << false << QString() << true;
    QTest::newRow("only a density folder") << false << true << QString() << true;
    // A group added and never made current has no folder yet.
    QTest::newRow("no folder") << false << false << QString() << true;
    // An existing target folder is never merged into, in either store.
    QTest::newRow("target taken in the chart store") << true << true << "/Chart/Lab" << false;
    QTest::newRow("target taken in the density store") << true << true << "/Density/Lab" << false;
    QTest::newRow("target taken, no density folder") << true << false << "/Density/Lab" << false;
}

void TestDocumentData::renameDataGroup()
{
    QFETCH(bool, chartFolder);
    QFETCH(bool, densityFolder);
    QFETCH(QString, taken);
    QFETCH(bool, renamed);
    // Keeps the group list from being empty in the rows without Chart/Data, where the store would
    // otherwise fall back to Data by itself.
    QVERIFY(QDir().mkpath(Home() + "/Chart/Other"));
    if (chartFolder) {
        QVERIFY(QDir().mkpath(Home() + "/Chart/Data/00001"));
        QFile measure(Home() + "/Chart/Data/00001/00001.mvmeas");
        QVERIFY(measure.open(QIODevice::WriteOnly));
        measure.write("measured");
    }
    if (densityFolder)
        QVERIFY(QDir().mkpath(Home() + "/Density/Data/00002"));
    m_store->ReadUserEnvironment();
    QStringList groups = m_store->GetUserEnvironments();
    if (!groups.contains("Data"))
        groups.append("Data"); // added in this run, no folder made
    // Puts Data into the list past SetUserEnvironments, which would make a folder for it.
    m_store->GetUserEnvironments() = groups;
    // Data is at 0 when it came from its folder and at the end when it was appended, so the new
    // name has to go to the position found.
    const int position = groups.indexOf("Data");
    if (!taken.isEmpty())
        QVERIFY(QDir().mkpath(Home() + taken));

    QStringList wanted = groups;
    wanted[position] = QStringLiteral("Lab");
    m_store->SetUserEnvironments(wanted);
    QCOMPARE(m_store->GetUserEnvironments(), renamed ? wanted : groups);
    // The group's data are under one name only: the new one, or the old
    // one when the rename was refused.
    const QString kept = renamed ? QStringLiteral("Lab") : QStringLiteral("Data");
    const QString gone = renamed ? QStringLiteral("Data") : QStringLiteral("Lab");
    QCOMPARE(QFileInfo(Home() + "/Chart/" + kept + "/00001/00001.mvmeas").isFile(), chartFolder);
    QCOMPARE(QDir(Home() + "/Density/" + kept + "/00002").exists(), densityFolder);
    // The unused name may exist only as the folder planted by the row: with /Chart/Lab taken, Lab
    // is the gone name and is still there, in the chart store only.
    QCOMPARE(QFileInfo::exists(Home() + "/Chart/" + gone), taken == "/Chart/" + gone);
    QCOMPARE(QFileInfo::exists(Home() + "/Density/" + gone), taken == "/Density/" + gone);
    // A taken folder stays as it was: empty.
    if (!taken.isEmpty())
        QVERIFY(QDir(Home() + taken).isEmpty());
    QVERIFY(QDir(Home() + "/Chart/Other").exists());
}

void TestDocumentData::groupNamesTheStoreUsesItself_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("a chart file") << "00001.mvchart" << true;
    QTest::newRow("a measurement file") << "00002.mvmeas" << true;
    QTest::newRow("a chart to come") << "00007.mvchart" << true;
    QTest::newRow("in capitals") << "00001.MVCHART" << true;
    // A dot at the end does not free a reserved name, just as capitals do not in the row before.
    QTest::newRow("with a dot at the end") << "00001.mvchart." << true;
    QTest::newRow("a copy kept of a damaged file") << "00001.mvchart.damaged" << true;
    QTest::newRow("a temporary of a chart") << "00001.mvchart.Xa3kQz" << true;
    QTest::newRow("a measurement folder") << "00001" << true;
    QTest::newRow("a number") << "42" << true;
    // Reserved are names shaped like the store's files and bare numbers; the same word or digits
    // inside a longer name do not count.
    QTest::newRow("the word inside a name") << "mvchart notes" << false;
    QTest::newRow("dots and numbers") << "Lab 2.1 (proof)" << false;
    QTest::newRow("a year") << "Press 2026" << false;
}

void TestDocumentData::groupNamesTheStoreUsesItself()
{
    QFETCH(QString, name);
    QFETCH(bool, reserved);
    QCOMPARE(CDocumentData::IsReservedUserEnvironmentName(name), reserved);
    // A chart and a pre-installed density chart numbered 1 are in the store.
    QVERIFY(QDir().mkpath(Home() + "/Chart/Data"));
    QVERIFY(QDir().mkpath(Home() + "/Density/Data"));
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    // Puts 00001.mvchart into the chart store, so that for some rows the wanted folder name is
    // already taken by a file.
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    QFile density(Home() + "/Density/00001.mvchart");
    QVERIFY(density.open(QIODevice::WriteOnly));
    density.write("density chart");
    density.close();
    m_store->ReadUserEnvironment();

    // Neither a new group nor a rename takes a reserved name.
    m_store->SetUserEnvironments({"Data", name});
    QCOMPARE(m_store->GetUserEnvironments(), reserved ? QStringList {"Data"} : QStringList({"Data", name}));
    // QDir::exists is false for a plain file, so the chart 00001.mvchart does not pass for a
    // group's folder here.
    QCOMPARE(QDir(Home() + "/Chart/" + name).exists(), !reserved);
    // Undoes the addition, on disk here and in the list on the next line, so the rename starts
    // from Data alone. rmdir removes only an empty folder and leaves the chart files alone.
    QDir().rmdir(Home() + "/Chart/" + name);
    m_store->GetUserEnvironments() = QStringList {"Data"};
    m_store->SetUserEnvironments({name});
    QCOMPARE(m_store->GetUserEnvironments(), QStringList {reserved ? QString("Data") : name});
    QCOMPARE(QDir(Home() + "/Chart/Data").exists(), reserved);

    // The store's own files are where they were, whatever the answer.
    QVERIFY(QFileInfo(Home() + "/Chart/00001.mvchart").isFile());
    QVERIFY(QFileInfo(Home() + "/Density/00001.mvchart").isFile());
    tChartDefinitionDataSheets second = MakeChart("D", 1);
    // The next chart has to find its place 00002.mvchart free, which a group folder of such a name
    // would have blocked.
    QCOMPARE(m_store->CreateDesignationChart(second, false), 0);
    QVERIFY(QFileInfo(Home() + "/Chart/00002.mvchart").isFile());
    FreeChart(chart);
    FreeChart(second);
}

void TestDocumentData::renameMovesOnlyTheGroupsOwnFolders()
{
    // A group named like a chart file by an earlier version: its folder
    // stands where the first chart would go, and a pre-installed density
    // chart bears its name in the density store.
    QVERIFY(QDir().mkpath(Home() + "/Chart/00001.mvchart/00000"));
    QFile measure(Home() + "/Chart/00001.mvchart/00000/00001.mvmeas");
    QVERIFY(measure.open(QIODevice::WriteOnly));
    measure.write("recognition");
    measure.close();
    QFile density(Home() + "/Density/00001.mvchart");
    QVERIFY(QDir().mkpath(Home() + "/Density"));
    QVERIFY(density.open(QIODevice::WriteOnly));
    density.write("density chart");
    density.close();
    m_model->GetSetting().Environment = QStringLiteral("00001.mvchart");
    m_store->ReadUserEnvironment();
    // The odd name is still read as a group because its folder exists; the rule on reserved names
    // applies to names to be given, not to groups already on disk.
    QCOMPARE(m_store->GetUserEnvironments(), QStringList {"00001.mvchart"});

    m_store->SetUserEnvironments({"Lab"});
    QCOMPARE(m_store->GetUserEnvironments(), QStringList {"Lab"});
    QVERIFY(QFileInfo(Home() + "/Chart/Lab/00000/00001.mvmeas").isFile());
    QFile kept(Home() + "/Density/00001.mvchart");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The density store's entry of that name is a file and not the group's folder, so the rename
    // has to leave it where it is.
    QCOMPARE(kept.readAll(), QByteArray("density chart"));
    // The group had no folder in the density store, so none may appear there under the new name.
    QVERIFY(!QFileInfo::exists(Home() + "/Density/Lab"));

    // The first chart's place is free again.
    m_model->GetSetting().Environment = QStringLiteral("Lab");
    tChartDefinitionDataSheets chart = MakeChart("C", 1);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    QVERIFY(QFileInfo(Home() + "/Chart/00001.mvchart").isFile());
    FreeChart(chart);
}

void TestDocumentData::groupRenamesAllOrNone_data()
{
    QTest::addColumn<QStringList>("present");
    // Matched with present by position, so each pair at one index is a rename: Data, Xm to Xm,
    // Data means that both groups change names. An entry past the end of present is a new group.
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QStringList>("strays"); // files that stand in the store besides the groups
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("failedFrom");
    QTest::addColumn<QString>("failedTo");
    const QStringList none;
    // Neither folder can go straight to its new name, since the other still has it; one has to
    // step aside first.
    QTest::newRow("two names swapped") << QStringList({"Data", "Xm"}) << QStringList({"Xm", "Data"}) << none << 0
                                       << QString() << QString();
    QTest::newRow("three names rotated") << QStringList({"A", "B", "C"}) << QStringList({"B", "C", "A"}) << none
                                         << 0 << QString() << QString();
    // A can become B only once B has become C, so the folders cannot simply be moved in list
    // order.
    QTest::newRow("a chain into a free name") << QStringList({"A", "B"}) << QStringList({"B", "C"}) << none << 0
                                              << QString() << QString();
    QTest::newRow("a swap and a new group") << QStringList({"A", "B"}) << QStringList({"B", "A", "New"}) << none
                                            << 0 << QString() << QString();
    // The swap is under way when the second group meets the file: every
    // folder moved so far goes back.
    QTest::newRow("a swap that meets a file") << QStringList({"Data", "Xm"}) << QStringList({"Xm", "Data"})
                                              << QStringList {"/Density/Data"} << int(CDocumentFile::ErrorGroupRename)
                                              << "Xm" << "Data";
    // The stray is a file at Density/Lab: B cannot get its new name in the density store, so A to
    // B is called off as well, in both stores.
    QTest::newRow("a chain whose end is taken") << QStringList({"A", "B"}) << QStringList({"B", "Lab"})
                                                << QStringList {"/Density/Lab"}
                                                << int(CDocumentFile::ErrorGroupRename) << "B" << "Lab";
    // The bad name is meant for B alone, yet A keeps its name too, and the failure names the pair
    // that caused it.
    QTest::newRow("a chain with an unusable name") << QStringList({"A", "B"}) << QStringList({"B", "x/y"}) << none
                                                   << int(CDocumentFile::ErrorGroupName) << "B" << "x/y";
    // B stays B, so its name is not free for A; two groups would share one folder.
    QTest::newRow("a rename onto a group that stays") << QStringList({"A", "B"}) << QStringList({"B", "B"})
                                                      << none << int(CDocumentFile::ErrorGroupName) << "A" << "B";
}

void TestDocumentData::groupRenamesAllOrNone()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, wanted);
    QFETCH(QStringList, strays);
    QFETCH(int, code);
    QFETCH(QString, failedFrom);
    QFETCH(QString, failedTo);
    // Each group holds a measurement that names it, in both stores.
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    QVERIFY(QDir().mkpath(Home() + "/Density"));
    for (const QString& stray : strays)
        write(Home() + stray, "stray");
    for (const QString& group : present) {
        write(Home() + "/Chart/" + group + "/00001/00001.mvmeas", group.toUtf8());
        // A stray file occupies this name in the density store, so the group has no folder there.
        if (!strays.contains("/Density/" + group))
            write(Home() + "/Density/" + group + "/00002/00001.mvmeas", group.toUtf8());
    }
    m_store->ReadUserEnvironment();
    // ReadUserEnvironment sorts by name, so each row has to give present in that order for the
    // positions to match.
    QCOMPARE(m_store->GetUserEnvironments(), present);

    tUserEnvironmentFailure failure;
    QCOMPARE(m_store->SetUserEnvironments(wanted, &failure), code);
    QCOMPARE(failure.From, failedFrom);
    QCOMPARE(failure.To, failedTo);
    // On a failure the list is the old one throughout, including groups whose own rename had
    // nothing wrong with it.
    const QStringList listed = code == 0 ? wanted : present;
    QCOMPARE(m_store->GetUserEnvironments(), listed);
    // Every group's data lie under its listed name, and nowhere else.
    const auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    for (int i = 0; i < present.size(); ++i) {
        // The content is the group's first name: after the swap of Data and Xm, the file below Xm
        // holds the text Data. Folders under the right names with their contents mixed up would
        // fail here.
        QCOMPARE(read(Home() + "/Chart/" + listed[i] + "/00001/00001.mvmeas"), present[i]);
        if (!strays.contains("/Density/" + present[i]))
            QCOMPARE(read(Home() + "/Density/" + listed[i] + "/00002/00001.mvmeas"), present[i]);
    }
    for (const QString& stray : strays)
        QCOMPARE(read(Home() + stray), QStringLiteral("stray"));
    for (const QString& base : {QStringLiteral("/Chart"), QStringLiteral("/Density")}) {
        // A new group has its folder under Chart only; no temporary name is left.
        QStringList expected = base == "/Chart" ? listed : QStringList();
        // Density folders are expected just for groups that had one: a stray at a group's name
        // left it without, and a new group gets none there.
        for (int i = 0; base == "/Density" && i < present.size(); ++i) {
            if (!strays.contains(base + "/" + present[i]))
                expected << listed[i];
        }
        for (const QString& stray : strays) {
            // Cuts off the store folder and the slash: /Density is 8 characters long, so
            // /Density/Lab from position 9 leaves Lab.
            if (stray.startsWith(base + "/"))
                expected << stray.mid(base.size() + 1);
        }
        // Hidden entries are listed too, so a leftover temporary name that starts with a dot would
        // be seen.
        QStringList found = QDir(Home() + base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        expected.sort();
        found.sort();
        QCOMPARE(found, expected);
    }
    // The next start finds the groups under the same names.
    m_store->ReadUserEnvironment();
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(m_store->GetUserEnvironments(), sorted);
}

void TestDocumentData::firstRunCopiesInitialDataOnce()
{
    // Counted from the installation and not fixed here, so another pre-installed chart does not
    // change what the test expects.
    const int installed = QDir(GetInitialDataPath() + "/Density").entryList(QDir::Files).size();
    QVERIFY(installed > 0);
    QCOMPARE(m_store->Initialize(true), 0);
    QCOMPARE(m_store->GetDensityChart().size(), installed);
    QVERIFY(QDir(Home() + "/Density/Data/00001").exists());

    // The user deletes a chart of the first set; the next start does not
    // bring it back.
    QVERIFY(m_store->DeleteDensityChart(1));
    CDocumentData* second = NewStore();
    QCOMPARE(second->Initialize(false), 0);
    QCOMPARE(second->GetDensityChart().size(), installed - 1);
    QVERIFY(!QFile::exists(Home() + "/Density/00001.mvchart"));
}

void TestDocumentData::firstRunFailsOnAnExistingFile()
{
    QVERIFY(QDir().mkpath(Home() + "/Density"));
    QFile mine(Home() + "/Density/00001.mvchart");
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("mine");
    mine.close();
    // The first copy does not write over a file already there; the start reports the error and the
    // content stays as it was.
    QCOMPARE(m_store->Initialize(true), CDocumentFile::ErrorInitialCopy);
    QVERIFY(mine.open(QIODevice::ReadOnly));
    QCOMPARE(mine.readAll(), QByteArray("mine"));
}

void TestDocumentData::repairReplacesFaultyCharts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("templateNo");
    QTest::addColumn<int>("instrumentNo");
    QTest::addColumn<int>("patches");
    // Number of the installed chart that has to take the file's place, 0 for a chart that stays as
    // it is.
    QTest::addColumn<int>("replacement");
    QTest::newRow("A4_2 of 2018") << "A4_2" << "2018/03/04 05:06:07" << 7 << 0 << 506 << 258;
    // Each row that stays differs in one property from a row that is replaced: 505 patches instead
    // of 506, 2019 instead of 2018, instrument 0 instead of 1. A match by name alone must not
    // replace a chart.
    QTest::newRow("A4_2 with 505 patches") << "A4_2" << "2018/03/04 05:06:07" << 7 << 0 << 505 << 0;
    QTest::newRow("A4_2 of 2019") << "A4_2" << "2019/03/04 05:06:07" << 7 << 0 << 506 << 0;
    QTest::newRow("Type2_SRA3") << "Type2_SRA3" << "2015/01/01 00:00:00" << 1 << 1 << 12 << 77;
    QTest::newRow("Type2_SRA3, other instrument") << "Type2_SRA3" << "2015/01/01 00:00:00" << 1 << 0 << 12 << 0;
}

void TestDocumentData::repairReplacesFaultyCharts()
{
    QFETCH(QString, name);
    QFETCH(QString, date);
    QFETCH(int, templateNo);
    QFETCH(int, instrumentNo);
    QFETCH(int, patches);
    QFETCH(int, replacement);
    QVERIFY(QDir().mkpath(Home() + "/Density"));
    // The file keeps its number 31 whatever the replacement is numbered: the row with 258 expects
    // the bytes of the installed 00258.mvchart under the name 00031.mvchart.
    const QString target = Home() + "/Density/00031.mvchart";
    // One row with as many columns as patches, so that the chart and the record's PatchCount
    // agree.
    tChartDefinitionDataSheets chart = MakeChart(name, 1, 1, patches);
    tDensityBalanceData record;
    record.Name = name;
    record.Date = date;
    record.TemplateNo = unsigned(templateNo);
    record.InstrumentNo = unsigned(instrumentNo);
    record.PatchCount = patches;
    QCOMPARE(CDocumentFile::WriteDensityChart(target, record, chart, nullptr, -1), 0);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    m_store->ReplaceFaultData();
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    file.close();
    if (replacement == 0) {
        QCOMPARE(after, before);
    } else {
        QFile installed(GetInitialDataPath() + QString("/Density/%1.mvchart").arg(GetBaseName(replacement, 5)));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        QCOMPARE(after, installed.readAll());
    }
    // No temporary file is left behind.
    QCOMPARE(QDir(Home() + "/Density").entryList(QDir::Files), QStringList {"00031.mvchart"});
    FreeChart(chart);
}

void TestDocumentData::newerPreInstalledChartsAreAdded()
{
    QVERIFY(QDir().mkpath(Home() + "/Density"));
    // The folder is empty, so the numbering is at its start and the first chart copied below
    // becomes file 1, whatever number it has in the installation.
    m_store->ReadDensity();
    m_store->CopyDensityChart(241);
    QStringList names;
    for (const auto& record : m_store->GetDensityChart())
        names.append(record.Name);
    // The six names stand in file order, so the last chart is number 6 and has its measurement
    // folder 00006.
    QCOMPARE(names, QStringList({"Type5_A3", "A4_1", "A4_2", "A4_3", "A4_4", "Type6_A4"}));
    QCOMPARE(m_store->GetDensityChart().first().FileID, 1);
    QVERIFY(QDir(Home() + "/Density/Data/00006").exists());
    // A second pass finds them all present.
    m_store->CopyDensityChart(241);
    QCOMPARE(m_store->GetDensityChart().size(), 6);
}

void TestDocumentData::qrLookupFindsChart()
{
    tChartDefinitionDataSheets chart = MakeChart("proof", 2, 2, 3);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    QCOMPARE(m_store->ReadChart(), 0);
    QSignalSpy found(m_store, &CDocumentData::FindDesignationChartFound);
    // The stored chart is named proof and the payload asks for PROOF, so case does not matter. The
    // signal gives chart ID 1 and, for sheet number 2, the value 1.
    QVERIFY(m_store->FindDesignationChart(Payload("PROOF", 2, 2, 6, 2, 3)));
    QCOMPARE(found.count(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), 1);
    QCOMPARE(found.at(0).at(1).toInt(), 1);
    // Another layout or another sheet count finds nothing.
    QVERIFY(!m_store->FindDesignationChart(Payload("PROOF", 2, 2, 6, 3, 2)));
    QVERIFY(!m_store->FindDesignationChart(Payload("PROOF", 3, 2, 6, 2, 3)));
    // One letter more in the ID is another chart; the beginning alone is not enough for a match.
    QVERIFY(!m_store->FindDesignationChart(Payload("PROOFS", 2, 2, 6, 2, 3)));
    QCOMPARE(found.count(), 1);
    // The question here is about one chart given by its ID, so the payload's X is not held against
    // the name proof; sheet count and layout still have to fit. No chart has ID 0.
    QVERIFY(m_store->IsMatchDesignationChart(Payload("X", 2, 1, 6, 2, 3), 1));
    QVERIFY(!m_store->IsMatchDesignationChart(Payload("X", 2, 1, 6, 2, 3), 0));
    FreeChart(chart);
}

void TestDocumentData::qrLookupRefusesOutOfRangePayloads_data()
{
    QTest::addColumn<int>("sheetCount");
    QTest::addColumn<int>("sheetNumber");
    QTest::addColumn<int>("areaCount");
    QTest::addColumn<int>("patches");
    // Each row spoils one argument of a payload that otherwise fits the stored chart of 2 sheets
    // with one area of 6 patches, so a refusal can be traced to that argument.
    QTest::newRow("sheet 0") << 2 << 0 << 1 << 6;
    QTest::newRow("sheet beyond the count") << 2 << 3 << 1 << 6;
    QTest::newRow("negative sheet") << 2 << -1 << 1 << 6;
    QTest::newRow("51 areas") << 2 << 1 << 51 << 6;
    QTest::newRow("negative areas") << 2 << 1 << -1 << 6;
    QTest::newRow("negative patches") << 2 << 1 << 1 << -6;
}

void TestDocumentData::qrLookupRefusesOutOfRangePayloads()
{
    QFETCH(int, sheetCount);
    QFETCH(int, sheetNumber);
    QFETCH(int, areaCount);
    QFETCH(int, patches);
    tChartDefinitionDataSheets chart = MakeChart("proof", 2, 2, 3);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    QCOMPARE(m_store->ReadChart(), 0);
    tVR8_BarcodeData payload = Payload("PROOF", sheetCount, sheetNumber, patches, 2, 3);
    // Set afterwards, because Payload fixes the area count at 1.
    payload.AreaCount = areaCount;
    QSignalSpy found(m_store, &CDocumentData::FindDesignationChartFound);
    QVERIFY(!m_store->FindDesignationChart(payload));
    QVERIFY(!m_store->IsMatchDesignationChart(payload, 1));
    QCOMPARE(found.count(), 0);
    FreeChart(chart);
}

void TestDocumentData::densityQrLookup()
{
    tChartDefinitionDataSheets chart = MakeChart("x", 1, 2, 5);
    QCOMPARE(m_store->CreateDensityChart(4, 0, chart), 0);
    QCOMPARE(m_store->CreateDensityChart(4, 0, chart), 0);
    QCOMPARE(m_store->UpdateDensityChart(1, QString("a4_1")), 0);
    QCOMPARE(m_store->UpdateDensityChart(2, QString("A4_1 (copy)")), 0);
    QSignalSpy found(m_store, &CDocumentData::FindDensityChartFound);
    QVERIFY(m_store->FindDensityChart(Payload("A4_1", 1, 1, 10, 2, 5), 4));
    // The payload A4_1 picks chart 2, named A4_1 (copy), and not chart 1, named a4_1; spelled
    // a4_1, as in the candidates below, it picks chart 1. The suffix of a copy does not keep it
    // from being found.
    QCOMPARE(found.at(0).at(0).toInt(), 2);
    // The refusals differ from the hit in one thing each: 11 patches, template 3, and a longer ID
    // that merely begins with A4_1.
    QVERIFY(!m_store->FindDensityChart(Payload("A4_1", 1, 1, 11, 2, 5), 4));
    QVERIFY(!m_store->FindDensityChart(Payload("A4_1", 1, 1, 10, 2, 5), 3));
    QVERIFY(!m_store->FindDensityChart(Payload("A4_10", 1, 1, 10, 2, 5), 4));
    QCOMPARE(found.count(), 1);

    QList<QPair<QString, tVR8_BarcodeData>> candidates;
    candidates.append({"k", Payload("a4_1", 1, 1, 10, 2, 5)});
    candidates.append({"k", Payload("nothing", 1, 1, 10, 2, 5)});
    candidates.append({"k", Payload("a4_1", 1, 1, 10, 2, 5)});
    // One ID per candidate that fits, repeats included: the middle candidate has no chart and
    // drops out, the other two both give 1.
    QCOMPARE(m_store->GetDensityChartFileIDs(candidates, 4), QList<int>({1, 1}));
    FreeChart(chart);
}

void TestDocumentData::sortOrderIsAPermutation_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<QList<int>>("order");
    // Place k of the order holds the index of the sheet with page k + 1: for pages 2, 3, 1, page 1
    // is at index 2, page 2 at 0 and page 3 at 1, which gives 2, 0, 1.
    QTest::newRow("measured 2, 3, 1") << 3 << QList<int>({2, 3, 1}) << QList<int>({2, 0, 1});
    QTest::newRow("in order") << 2 << QList<int>({1, 2}) << QList<int>({0, 1});
    // The first sheet with page 2 gets that place, and the second one fills the place left open
    // for page 3.
    QTest::newRow("a page twice") << 3 << QList<int>({2, 2, 1}) << QList<int>({2, 0, 1});
    // Index 0 goes to the third place, and the unused indices 1 and 2 fill the first two in turn.
    // Each index appears once whatever the pages say, so no sheet is lost or doubled by sorting.
    QTest::newRow("a page missing") << 3 << QList<int>({3, 3, 3}) << QList<int>({1, 2, 0});
    QTest::newRow("pages out of range") << 2 << QList<int>({0, 99}) << QList<int>({0, 1});
    // Sheets without a payload are treated as left over: page 2 is at index 0, then 1 and 2 fill
    // the other places.
    QTest::newRow("fewer payloads than sheets") << 3 << QList<int>({2}) << QList<int>({1, 0, 2});
    QTest::newRow("more payloads than sheets") << 2 << QList<int>({2, 1, 1, 2}) << QList<int>({1, 0});
}

void TestDocumentData::sortOrderIsAPermutation()
{
    QFETCH(int, sheets);
    QFETCH(QList<int>, pages);
    QFETCH(QList<int>, order);
    QCOMPARE(CDocumentData::SortOrder(sheets, pages), order);
}

void TestDocumentData::sortMeasurementByItsPages()
{
    tChartDefinitionDataSheets chart = MakeChart("C", 3);
    QCOMPARE(m_store->CreateDesignationChart(chart, false), 0);
    tMeasurementDataSheets measure = MakeMeasure(1);
    // MakeMeasure numbered the sheet as page 1; both the page and the marker in its first point
    // are changed to 2. With the sheets appended below, the measurement holds pages 2, 3, 1 before
    // sorting.
    measure.Sheets[0].Page = 2;
    measure.Sheets[0].MeasureData[0].PreRadFactor.Value[0] = 2;
    int id = 0;
    QCOMPARE(m_store->CreateDesignationMeasure(id, 1, measure), 0);
    for (int page : {3, 1}) {
        tMeasurementData sheet;
        FillMeasureSheet(sheet, page, 6, 6);
        QCOMPARE(m_store->AppendDesignationMeasure(id, sheet), 0);
        delete[] sheet.MeasureData;
    }
    QCOMPARE(m_store->SortDeignationMeasure(id), 0);
    tMeasurementDataSheets back;
    QCOMPARE(m_store->ReadDesignationMeasure(back, id, 1), 0);
    QCOMPARE(back.SheetCount, 3u);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(back.Sheets[i].Page, i + 1);
        // The marker has to arrive with its page, which shows that whole sheets are moved and not
        // just the page numbers rewritten.
        QCOMPARE(back.Sheets[i].MeasureData[0].PreRadFactor.Value[0], float(i + 1));
    }
    FreeMeasure(back);
    FreeMeasure(measure);
    FreeChart(chart);
}

void TestDocumentData::chartFromRecognitionMeasurements()
{
    // Two recognition measurements of one sheet with 20 patches each.
    tChartDefinitionDataSheets chart = MakeChart(QString(), 1, 4, 5);
    chart.CreateTime = "2024/01/02 03:04:05";
    tMeasurementDataSheets measure = MakeMeasure(1, 20);
    // MakeMeasure laid the points out in three columns, but the chart has five. Point 7 moves from
    // row 2, column 1 to row 1, column 2.
    for (int p = 0; p < 20; ++p)
        measure.Sheets[0].MeasureData[p].Column = p % 5;
    for (int p = 0; p < 20; ++p)
        measure.Sheets[0].MeasureData[p].Row = p / 5;
    int first = 0, second = 0, third = 0;
    QCOMPARE(m_store->CreateRecognitionMeasure(first, chart, measure), 0);
    QCOMPARE(m_store->CreateRecognitionMeasure(second, chart, measure), 0);
    QCOMPARE(m_store->CreateRecognitionMeasure(third, chart, measure), 0);
    // Takes chart ID 1, so the chart built from measurements has to become 2 and get the name
    // Chart00002.
    tChartDefinitionDataSheets placeholder = MakeChart("Placeholder", 1);
    QCOMPARE(m_store->CreateDesignationChart(placeholder, false), 0);
    FreeChart(placeholder);

    QSignalSpy created(m_store, &CDocumentData::CreateDesignationChartFinished);
    // The IDs need not be adjacent: each one given becomes one sheet, here two sheets with 2 * 20
    // = 40 patches.
    QCOMPARE(m_store->CreateDesignationChartFromRecognitionMeasure({first, third}), 0);
    QCOMPARE(created.count(), 1);
    const ChartDesigData* record = created.at(0).at(0).value<ChartDesigData*>();
    QCOMPARE(record->FileID, 2);
    QCOMPARE(record->Name, QString("Chart00002"));
    QCOMPARE(record->PatchCount, 40);
    QCOMPARE(record->SheetCount, 2);
    QCOMPARE(record->MeasurementDiameter, 1);
    // The new chart takes over the date of the first measurement given, not the time at which it
    // is built.
    QCOMPARE(record->Date, m_store->GetRecognitionMeasure(first).Date);
    tChartDefinitionDataSheets back;
    QCOMPARE(m_store->ReadDesignationChart(back, 2), 0);
    QCOMPARE(back.SheetCount, 2u);
    QCOMPARE(back.ChartPatchCount, 40u);
    QCOMPARE(back.Recog, 4);
    QCOMPARE(back.Sheets[1].PatchColors[0].ID, 21);
    QCOMPARE(back.Sheets[1].PatchColors[19].ID, 40);
    // The patches are stored in the colour space of the current setting, whichever one the
    // measurement points name.
    QCOMPARE(back.Sheets[0].PatchColors[0].ColorSpace, m_model->GetSetting().ColorSystem);
    FreeChart(back);

    // A missing or empty recognition measurement creates nothing.
    QCOMPARE(m_store->CreateDesignationChartFromRecognitionMeasure({first, 99}), CDocumentFile::ErrorOpen);
    QCOMPARE(m_store->CreateDesignationChartFromRecognitionMeasure({}), CDocumentFile::ErrorNoSheet);
    // The placeholder and the one chart built above; the two refused calls added nothing.
    QCOMPARE(m_store->GetDesignationChart().size(), 2);
    FreeMeasure(measure);
    FreeChart(chart);
}

void TestDocumentData::partlyMeasuredRecognitionSheetGetsWhitePatches()
{
    // Set here because patches are written in the colour space of the setting; with RGB, the
    // numbers put in can be compared with those that come out.
    m_model->GetSetting().ColorSystem = 1;
    tChartDefinitionDataSheets chart = MakeChart(QString(), 1, 1, 3);
    tMeasurementData measured;
    FillMeasureSheet(measured, 1, 2, 2);
    measured.MeasureData[0].Column = 2; // measures patch (0, 2)
    measured.MeasureData[0].ColorValue[0] = 12;
    // Point 1 measures column 0 and point 0 column 2, so the points stand in the opposite order to
    // the patches and column 1 has none. Patches must be matched by row and column, not by index.
    measured.MeasureData[1].Column = 0;
    measured.MeasureData[1].ColorValue[0] = 34;
    measured.MeasureData[1].ColorValue[1] = 0;
    m_store->CreateDesignationChartColorFromRecognitionMeasure(chart.Sheets[0], measured);
    // RGB colour space: the display colour comes back unchanged (within the
    // round trip through XYZ); the unmeasured patch is white.
    QCOMPARE(qRound(chart.Sheets[0].PatchColors[0].ColorValue[0]), 34);
    // MakeChart already gave this channel 255, so the next check is the telling one: the second
    // channel becomes 255 only if the patch is really set to white.
    QCOMPARE(qRound(chart.Sheets[0].PatchColors[1].ColorValue[0]), 255);
    QCOMPARE(qRound(chart.Sheets[0].PatchColors[1].ColorValue[1]), 255);
    QCOMPARE(qRound(chart.Sheets[0].PatchColors[2].ColorValue[0]), 12);
    delete[] measured.MeasureData;
    FreeChart(chart);
}

QTEST_GUILESS_MAIN(TestDocumentData)
#include "tst_documentdata.moc"
