// Measurement export: the ten formats byte for byte against golden files,
// their field lists, rows, orders and area numbers, the files checked by
// outside readers (xmllint against the CxF3 schema, LittleCMS's CGATS parser,
// Python's csv), and the failures that must leave old files alone.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <lcms2.h>

#include <ctime>

#include "CIODataFile.h"
#include "CModel.h"
#include "Cxf3Schema.h"
#include "ExportTestModel.h"
#include "NumberFormat.h"
#include "vxAPISimulator.h"

namespace {

// The exporter takes the creation time as local time in this layout. With the zone at UTC it comes
// out as "2024-03-01T09:30:00Z" in CGATS and CxF3, and as "20240301093000" in the plain text head.
const char* const CREATED = "2024/03/01 09:30:00";

// Sets the process's time zone (POSIX TZ rules, so no zone database is needed).
void SetTimeZone(const QByteArray& tz)
{
    // The C library keeps the zone it has read, so changing TZ has to be followed by tzset()
    // before local time conversions follow it. This changes the whole process, which is why
    // cleanup() sets UTC again after each test row.
    qputenv("TZ", tz);
    tzset();
}

QString GoldenPath(const QString& name)
{
    // MERVIK_TEST_DATA_DIR has to be a string literal macro, as it is joined to "/golden/" at
    // compile time.
    return QStringLiteral(MERVIK_TEST_DATA_DIR "/golden/") + name;
}

// The tables of a CGATS text as LittleCMS reads them: per table, the field
// names and the rows of values.
struct tCgatsTable
{
    // Position f here names value f of each row. A name can occur twice: LAB_L does when Lab and
    // LCh are both on.
    QStringList fields;
    QList<QStringList> rows;
    // The table's MEASUREMENT_SOURCE property, which names the measuring condition.
    QString source;
};

// Appends one entry to `tables` per table in the file and returns false if LittleCMS can't parse
// it. The handle has a current table, so each pass selects table t first and the calls after it
// read from that one.
bool ReadCgats(const QString& path, QList<tCgatsTable>& tables)
{
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, QFile::encodeName(path).constData());
    if (!it8) {
        return false;
    }
    for (cmsUInt32Number t = 0; t < cmsIT8TableCount(it8); ++t) {
        cmsIT8SetTable(it8, t);
        tCgatsTable table;
        // LittleCMS points `names` at its own list, which belongs to the handle and must not be
        // freed here. The texts are copied into QStrings before cmsIT8Free() releases them.
        char** names = nullptr;
        const int fieldCount = cmsIT8EnumDataFormat(it8, &names);
        for (int f = 0; f < fieldCount; ++f) {
            table.fields << QString::fromUtf8(names[f]);
        }
        // The row count is the one the file states, so a wrong NUMBER_OF_SETS shows up as a wrong
        // number of rows or as empty values in the comparisons.
        const double sets = cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS");
        for (int r = 0; r < int(sets); ++r) {
            QStringList row;
            for (int f = 0; f < fieldCount; ++f) {
                row << QString::fromUtf8(cmsIT8GetDataRowCol(it8, r, f));
            }
            table.rows << row;
        }
        table.source = QString::fromUtf8(cmsIT8GetProperty(it8, "MEASUREMENT_SOURCE"));
        tables << table;
    }
    cmsIT8Free(it8);
    return true;
}

// A row as LittleCMS gives it back against the row written.  LittleCMS
// prints numbers anew ("80.00" comes back as "80"), so numbers are compared
// as numbers; and its tokenizer (2.14) keeps the text of the previous token
// before a value that starts with digits and goes on with letters, so "1A1"
// comes back as "BEGIN_DATA1A1" or "31A1".
void CompareCgatsRow(const QStringList& fields, const QStringList& read, const QStringList& written)
{
    // The sizes are compared first because the loop indexes `read` and `fields` by the positions
    // of `written`. A failed QCOMPARE here leaves just this helper: the test is marked as failed,
    // but the calling loop goes on to its next row.
    QCOMPARE(read.size(), written.size());
    for (int f = 0; f < written.size(); ++f) {
        if (fields.at(f) == QLatin1String("SAMPLE_LOC")) {
            // Comparing the end lets the stray prefix through: "31A1" ends with the written "1A1".
            // The two texts are both printed on failure, since QVERIFY2 alone would not show them.
            QVERIFY2(read.at(f).endsWith(written.at(f)), qPrintable(read.at(f) + " / " + written.at(f)));
            continue;
        }
        // A written value that is no number fails at once. Otherwise an unreadable text on both
        // sides would turn into 0 twice and pass as equal.
        bool ok = false;
        const double value = written.at(f).toDouble(&ok);
        QVERIFY2(ok, qPrintable(written.at(f)));
        QCOMPARE(read.at(f).toDouble(), value);
    }
}

// One row of a sample-location export as a file holds it: the patch ID,
// the sample location and the spectral values.
struct tExportedRow
{
    // Kept as text, so that rows are compared as the file spells them.
    QString id;
    QString location;
    // The values in column order, in the spelling of the file. It stays empty when the export
    // holds no spectra.
    QStringList spectrum;
};

// The rows of a CGATS text, CGATS XML or CxF3 file, read plainly (LittleCMS
// garbles sample locations, see above).
QList<tExportedRow> ReadExportedRows(const QString& path, int format)
{
    // `format % 5` gives the file type, as formats 5 to 9 repeat 0 to 4 in patch-ID order. Type 3
    // is read line by line and the rest go through the XML reader, so this is for CGATS text,
    // CGATS XML and CxF3, not for the plain text types. The rows of all tables end up in one list,
    // in file order.
    QList<tExportedRow> rows;
    const QByteArray bytes = ReadAll(path);
    // CGATS text calls its spectral columns "nm380", CGATS XML calls them "SPECTRAL_NM380"; both
    // count here.
    auto isSpectral = [](const QString& field) {
        return field.startsWith(QLatin1String("nm")) || field.startsWith(QLatin1String("SPECTRAL_NM"));
    };
    // Matches values to fields by position and stops at the shorter list, so a row with missing
    // values gives a partly filled entry instead of an index out of range. Columns other than ID,
    // location and spectrum are passed over.
    auto rowOf = [&](const QStringList& fields, const QStringList& values) {
        tExportedRow row;
        for (int f = 0; f < fields.size() && f < values.size(); ++f) {
            if (fields.at(f) == QLatin1String("SAMPLE_ID")) {
                row.id = values.at(f);
            } else if (fields.at(f) == QLatin1String("SAMPLE_LOC")) {
                row.location = values.at(f);
            } else if (isSpectral(fields.at(f))) {
                row.spectrum << values.at(f);
            }
        }
        return row;
    };
    // The text is read as a small state machine: the line after BEGIN_DATA_FORMAT holds the field
    // names, and lines between BEGIN_DATA and END_DATA are rows. `fields` is replaced at the next
    // BEGIN_DATA_FORMAT, so each table is read with its own columns.
    if (format % 5 == MeasureFileFormatCgatsTxt) {
        const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        QStringList fields;
        bool data = false;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i) == QLatin1String("BEGIN_DATA_FORMAT") && i + 1 < lines.size()) {
                fields = lines.at(i + 1).split(QLatin1Char('\t'));
            } else if (lines.at(i) == QLatin1String("BEGIN_DATA")) {
                data = true;
            } else if (lines.at(i) == QLatin1String("END_DATA")) {
                data = false;
            } else if (data) {
                rows << rowOf(fields, lines.at(i).split(QLatin1Char('\t')));
            }
        }
        return rows;
    }
    // Handles CGATS XML and CxF3 in one loop, since their element names don't clash. CGATS XML
    // collects names from field_info and values from td; a CxF3 row is put together from the
    // attributes of an object and the spectrum inside it.
    QXmlStreamReader xml(bytes);
    QStringList fields;
    QStringList values;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QString name = xml.qualifiedName().toString();
        // A CGATS XML row is complete at its closing tag, when all its td values have been
        // collected. This test has to come before the one below, which skips whatever is not a
        // start tag.
        if (token == QXmlStreamReader::EndElement && name == QLatin1String("tr")) {
            rows << rowOf(fields, values);
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        // A new table begins its own field list; without the clear its names would be added to
        // those of the table before and the values would be matched to the wrong columns.
        if (name == QLatin1String("data_format")) {
            fields.clear();
        } else if (name == QLatin1String("field_info")) {
            fields << xml.attributes().value(QLatin1String("name")).toString();
        } else if (name == QLatin1String("tr")) {
            values.clear();
        } else if (name == QLatin1String("td")) {
            // readElementText() moves on to the closing td tag, so the next readNext() continues
            // behind the cell.
            values << xml.readElementText();
        } else if (name == QLatin1String("cc:Object")) {
            // Object Ids are "CS<condition>_<patch ID>".
            tExportedRow row;
            // Takes the part between the first and second underscore: "CS1_42" gives "42".
            row.id = xml.attributes().value(QLatin1String("Id")).toString().section(QLatin1Char('_'), 1, 1);
            row.location = xml.attributes().value(QLatin1String("Name")).toString();
            // The row is added as soon as the object opens, without its spectrum. The spectrum
            // element comes later inside the object and is filled into the last row of the list.
            rows << row;
        } else if (name == QLatin1String("cc:ReflectanceSpectrum") && !rows.isEmpty()) {
            rows.last().spectrum = xml.readElementText().split(QLatin1Char(' '));
        }
    }
    // Malformed XML drops the rows read so far, so a damaged file can't pass on the part before
    // the error. The warning tells where the reader stopped.
    if (xml.hasError()) {
        qWarning("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
        return QList<tExportedRow>();
    }
    return rows;
}

// A chart of one-patch areas, `areas` on each of `pages` sheets, and its
// measurement; the patch IDs count the areas as the chart orders them (page
// by page, area by area, from 1), and the records of a sheet come from its
// last area to its first.
void MakeAreaChart(int pages, int areas, tChartDefinitionDataSheets& chart, tMeasurementDataSheets& measurement)
{
    // Both structures must come in freshly constructed, as the totals at the end are added to what
    // they hold. The sheet, patch and record arrays are allocated here with new[] and not freed
    // here. The empty parentheses value-initialise them, which leaves the Row and Column of the
    // records at 0; that is why each location ends in "A1".
    chart.SheetCount = unsigned(pages);
    chart.ChartName = QStringLiteral("Areas");
    chart.CreateTime = QStringLiteral("2024/03/01 09:00:00");
    chart.MeasurementDiameter = 1;
    chart.Recog = 4;
    chart.Sheets = new tChartDefinitionData[std::size_t(pages)]();
    measurement.MeasureDevice = 0;
    measurement.SerialNumber = QStringLiteral("V8000001");
    measurement.SheetCount = unsigned(pages);
    measurement.MeasurementDiameter = 1;
    measurement.Sheets = new tMeasurementData[std::size_t(pages)]();
    for (int p = 0; p < pages; ++p) {
        tChartDefinitionData& sheet = chart.Sheets[p];
        sheet.Width = 21000;
        sheet.Height = 29700;
        sheet.AreaCount = unsigned(areas);
        sheet.PatchCount = unsigned(areas);
        sheet.PatchColors = new tChartDefinitionData::PatchColor[std::size_t(areas)]();
        tMeasurementData& measured = measurement.Sheets[p];
        // Page counts from 1, while the loop and the area keys count pages from 0.
        measured.Page = p + 1;
        measured.PatchCount = areas;
        measured.MeasuredCount = areas;
        measured.MeasureData = new tMeasurementData::tMeasureData[std::size_t(areas)]();
        for (int a = 0; a < areas; ++a) {
            sheet.AreaLayout[a].RowCount = 1;
            sheet.AreaLayout[a].ColumnCount = 1;
            sheet.AreaLayout[a].PatchCount = 1;
            sheet.AreaCoordinate[a].LeftTopX = 1000 + (a % 4) * 4000;
            sheet.AreaCoordinate[a].LeftTopY = 2000 + (a / 4) * 4000;
            sheet.AreaCoordinate[a].PatchWidth = 600;
            sheet.AreaCoordinate[a].PatchHeight = 600;
            sheet.AreaCoordinate[a].PatchWidthGap = 700;
            sheet.AreaCoordinate[a].PatchHeightGap = 700;
            tChartDefinitionData::PatchColor& patch = sheet.PatchColors[a];
            // Runs on over the pages: with 11 areas a sheet, the first area of the second sheet
            // gets 1 * 11 + 0 + 1 = 12. As each area has one patch, the ID is also the number the
            // area should get in the sample location.
            patch.ID = p * areas + a + 1;
            patch.Area = a;
            patch.ColorSpace = ColorSpaceCMYK;
            FixtureColour(patch.ID, ColorSpaceCMYK, patch.ColorValue);
            // Fills the records from the back, so area 0 is in the last one. An exporter that
            // numbered areas in the order of the records would give them wrong numbers. record.ID
            // is the position in the array plus one, not the patch ID.
            tMeasurementData::tMeasureData& record = measured.MeasureData[areas - 1 - a];
            record.ID = areas - a;
            record.Area = a;
            FixtureBlock(patch, record.PreRadFactor.Value);
        }
        // The totals over all sheets must agree with the sheets' own counts.
        chart.ChartPatchCount += sheet.PatchCount;
        measurement.MeasuredCount += unsigned(areas);
    }
}

} // namespace

// Qt Test runs each private slot once per row of the slot with the same name and "_data", and
// cleanup() after each run. The tests share one fixture model and one temporary folder; they begin
// by starting the fixture for their colour space or giving it a chart of their own, then export
// and read the file back.
class TestMeasurementExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void goldenFiles_data();
    void goldenFiles();
    void fieldNames_data();
    void fieldNames();
    void rowLocations_data();
    void rowLocations();
    void numbersIgnoreTheInterfaceLanguage();
    void patchIdOrderFollowsQtSort();
    void areaNumbersFollowTheChart_data();
    void areaNumbersFollowTheChart();
    void sampleLocationsFollowTheChart_data();
    void sampleLocationsFollowTheChart();
    void spectraWheneverAskedFor_data();
    void spectraWheneverAskedFor();
    void sheetsFoundByPage_data();
    void sheetsFoundByPage();
    void failedCalculationKeepsOldFile_data();
    void failedCalculationKeepsOldFile();
    void unopenableFileKeepsOldFile_data();
    void unopenableFileKeepsOldFile();
    void cxf3Validates_data();
    void cxf3Validates();
    void cgatsReadByLittleCms_data();
    void cgatsReadByLittleCms();
    void csvKeepsFieldCounts_data();
    void csvKeepsFieldCounts();
    void conditionTexts_data();
    void conditionTexts();
    void hostileNamesKeepStructure_data();
    void hostileNamesKeepStructure();
    void emptyConditionList_data();
    void emptyConditionList();
    void unknownFormatWritesNothing();
    void countsAreTheRowsWritten();
    void densityStatuses_data();
    void densityStatuses();
    void userIlluminantCondition_data();
    void userIlluminantCondition();

private:
    // Exports the fixture's current measurement and chart and returns the path of the file.
    // `result` receives the exporter's code; tests preset it to the opposite of what they expect,
    // so that an unset code can't pass.
    QString Write(int format, const tMeasureConditionSetting& setting, const QVector<MeasureConditionIndex>& conditions,
                  FuncRetCode* result = nullptr, const QString& created = QString::fromLatin1(CREATED));
    // Turns a bit mask into the list of conditions, where bit n stands for the condition with
    // index n: 0x3 gives M0 and M1, 0x10 gives D65, 0x8000 the first user illuminant.
    static QVector<MeasureConditionIndex> Conditions(int mask) { return GetMeasureConditionIndexList(mask); }

    // Holds the model, chart and measurement that the tests export. It outlives the single test,
    // so tests that alter a measurement work on a copy.
    CExportTestModel m_fixture;
    // Removed with its files when the test object goes. Names repeat between tests, so a later
    // test may find and replace the file of an earlier one.
    QTemporaryDir m_dir;
};

void TestMeasurementExport::initTestCase()
{
    // QSettings and the standard paths are built from these two names, so they are set before a
    // test creates the model.
    QCoreApplication::setOrganizationName(QStringLiteral("QELVARIN"));
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    SetTranslateError();
    SetTimeZone("UTC0");
}

void TestMeasurementExport::cleanupTestCase()
{
    // Stops the model while the application object still exists, instead of leaving it to the
    // destruction of the test object.
    m_fixture.Stop();
}

void TestMeasurementExport::cleanup()
{
    // Simulated failures, the time zone and the default locale all apply to the whole process.
    // They are reset here and not at the end of the tests, because a failed check returns from a
    // test early, while cleanup() still runs.
    VR8Sim_ClearFailures();
    SetTimeZone("UTC0");
    QLocale::setDefault(QLocale::c());
}

QString TestMeasurementExport::Write(int format, const tMeasureConditionSetting& setting,
                                     const QVector<MeasureConditionIndex>& conditions, FuncRetCode* result,
                                     const QString& created)
{
    // Types 2 and 4 are the XML ones and get "xml", the others "txt". One name per format: format
    // 7 becomes "out7.xml", and a second call with the same format writes over it.
    const QString path = m_dir.filePath(QStringLiteral("out%1.%2").arg(format).arg(format % 5 == 2 || format % 5 == 4 ? "xml" : "txt"));
    CIODataFile files(m_fixture.model.get());
    // The fixture must have been started, or given a chart with Store(), before this is called, as
    // the model, the measurement and the chart all come from it.
    const FuncRetCode written = files.OutputMeasurement(path, MeasureFileFormatIndex(format), created, setting,
                                                        conditions, m_fixture.Measurement(), m_fixture.Chart());
    if (result) {
        *result = written;
    }
    return path;
}

void TestMeasurementExport::goldenFiles_data()
{
    QTest::addColumn<QString>("golden");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<QByteArray>("timeZone");
    QTest::addColumn<QString>("created");
    QTest::addColumn<bool>("german");
    QTest::addColumn<bool>("allOn");

    // The position is the format number: 0 CSV, 1 text, 2 CGATS XML, 3 CGATS text and 4 CxF3 in
    // layout order, then 5 to 9 the same types in patch-ID order. The loop below passes the index
    // on as the format, so the order must stay.
    const QStringList names = { "layout.csv", "layout.txt", "layout-cgats.xml", "layout-cgats.txt", "layout-cxf3.xml",
                                "id.csv",     "id.txt",     "id-cgats.xml",     "id-cgats.txt",     "id-cxf3.xml" };
    for (int format = 0; format < 10; ++format) {
        QTest::newRow(qPrintable(names.at(format)))
            << names.at(format) << format << int(ColorSpaceCMYK) << QByteArray("UTC0") << QString(CREATED) << false
            << true;
    }
    // Nine hours east of UTC; summer time in central Europe; a German interface.
    QTest::newRow("east cgats txt") << "east-cgats.txt" << 3 << int(ColorSpaceRGB) << QByteArray("JST-9")
                                    << QString(CREATED) << false << false;
    // POSIX zone texts count hours westward, so the minus in "JST-9" means nine hours ahead of
    // UTC. The creation time then falls on 00:30 UTC of the same day.
    QTest::newRow("east cxf3") << "east-cxf3.xml" << 4 << int(ColorSpaceRGB) << QByteArray("JST-9") << QString(CREATED)
                               << false << false;
    // The rule starts summer time on the last Sunday of March and ends it on the last Sunday of
    // October. July lies inside it, two hours ahead of UTC, while the 1 March of the other rows
    // with this zone is still winter time, one hour ahead.
    QTest::newRow("summer cgats xml") << "summer-cgats.xml" << 2 << int(ColorSpace6Colors)
                                      << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2024/07/15 14:05:09" << false
                                      << false;
    QTest::newRow("summer cgats txt 6 inks") << "summer-cgats.txt" << 3 << int(ColorSpace6Colors)
                                             << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << "2024/07/15 14:05:09"
                                             << false << false;
    // Format 0 separates its fields with commas, so a decimal comma from the German locale would
    // break up its numbers.
    QTest::newRow("german csv") << "german.csv" << 0 << int(ColorSpaceCMYK) << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3")
                                << QString(CREATED) << true << false;
    QTest::newRow("german cgats xml") << "german-cgats.xml" << 7 << int(ColorSpace5Colors)
                                      << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << QString(CREATED) << true << false;
    // Without a colour space there are no patch colour columns to write, even though everything is
    // switched on.
    QTest::newRow("no colour space cxf3") << "none-cxf3.xml" << 9 << int(ColorSpaceNone) << QByteArray("UTC0")
                                          << QString(CREATED) << false << true;
}

// The files as the formats lay them out, compared byte for byte; with
// MERVIK_UPDATE_GOLDEN=1 the golden files are written instead (then read
// them through before committing them).
void TestMeasurementExport::goldenFiles()
{
    QFETCH(QString, golden);
    QFETCH(int, format);
    QFETCH(int, colorSpace);
    QFETCH(QByteArray, timeZone);
    QFETCH(QString, created);
    QFETCH(bool, german);
    QFETCH(bool, allOn);

    // The time zone and the locale are changed after the fixture has started, so they are in force
    // for the export.
    QVERIFY(m_fixture.Start(colorSpace));
    SetTimeZone(timeZone);
    if (german) {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    // Two conditions in one file; with everything on, the paper-white base
    // of the chart's white patch is in use.
    tMeasureConditionSetting setting = AllOnSetting(0x1 | 0x10);
    // The second variant: absolute densities of status T, no LCh, no spectra, and the illuminant
    // chosen by the condition. With "auto", M0 is reported under D50 and D65 under D65, so the two
    // tables of one file differ in it.
    if (!allOn) {
        setting.DensityWhiteBase = 0;
        setting.DensityStatus = 0;
        setting.LChEnable = 0;
        setting.SpectralEnable = 0;
        setting.Observer = 1;
        setting.Illuminant = ColorIlluminantAuto;
    }
    FuncRetCode result = -1;
    const QString path = Write(format, setting, Conditions(setting.MeasureConditionFlag), &result, created);
    QCOMPARE(result, 0);
    const QByteArray bytes = ReadAll(path);
    QVERIFY(!bytes.isEmpty());
    // No byte order mark, line feeds alone and a closing line feed. These checks stand before the
    // update branch, so a file that breaks them can't become a golden file.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!bytes.contains('\r'));
    QVERIFY(bytes.endsWith('\n'));
    // In update mode the row ends here without comparing anything, so a pass in this mode says
    // nothing about the contents.
    if (qEnvironmentVariableIntValue("MERVIK_UPDATE_GOLDEN") == 1) {
        QFile out(GoldenPath(golden));
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        return;
    }
    // A golden file that is missing or empty is reported by its path, not as a difference in the
    // first line.
    const QByteArray expected = ReadAll(GoldenPath(golden));
    QVERIFY2(!expected.isEmpty(), qPrintable(GoldenPath(golden)));
    // The bytes decide whether the files are equal; the split into lines just makes the failure
    // readable, as it stops at the first line that differs and shows both versions.
    if (bytes != expected) {
        const QList<QByteArray> got = bytes.split('\n');
        const QList<QByteArray> want = expected.split('\n');
        for (int i = 0; i < qMin(got.size(), want.size()); ++i) {
            QCOMPARE(QString::fromUtf8(got.at(i)), QString::fromUtf8(want.at(i)));
        }
        // Reached when the shared lines agree, so that one file being longer than the other still
        // fails.
        QCOMPARE(got.size(), want.size());
    }
}

void TestMeasurementExport::fieldNames_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<QString>("switches"); // d density, c colour values, l Lab, h LCh, x XYZ, s spectral, p patch colour
    QTest::addColumn<QStringList>("expected");

    QStringList spectral;
    QStringList shortSpectral;
    // From 380 to 730 in steps of 10 gives (730 - 380) / 10 + 1 = 36 names, one per spectral
    // value.
    for (int nm = 380; nm <= 730; nm += 10) {
        spectral << QStringLiteral("SPECTRAL_NM%1").arg(nm);
        shortSpectral << QStringLiteral("nm%1").arg(nm);
    }
    // Style 0 gives the location as four separate columns, styles 1 and 2 as one SAMPLE_LOC. The
    // spelling "colomn" and its place before "row" are part of the file layout, so readers of
    // existing files depend on both.
    QTest::newRow("text, location only") << 0 << 2 << "" << QStringList { "ID", "sheet", "area", "colomn", "row" };
    QTest::newRow("cgats, cmyk and densities")
        << 2 << 2 << "pd"
        << QStringList { "SAMPLE_ID", "SAMPLE_LOC", "CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K", "D_RED", "D_GREEN",
                         "D_BLUE", "D_VIS" };
    // Lab and LCh each bring their own lightness column, so LAB_L occurs twice. A reader has to go
    // by position to tell them apart.
    QTest::newRow("xml, rgb, Lab and LCh repeat L")
        << 1 << 1 << "pclh"
        << QStringList { "SAMPLE_ID", "SAMPLE_LOC", "RGB_R", "RGB_G", "RGB_B", "LAB_L", "LAB_A", "LAB_B",
                         "LAB_L", "LAB_C", "LAB_H" };
    QTest::newRow("six inks") << 1 << 4 << "p"
                              << QStringList { "SAMPLE_ID", "SAMPLE_LOC", "PC6_1", "PC6_2", "PC6_3", "PC6_4",
                                               "PC6_5", "PC6_6" };
    QTest::newRow("no colour space") << 0 << 0 << "p" << QStringList { "ID", "sheet", "area", "colomn", "row" };
    // The colour value switch governs Lab, LCh and XYZ together: with it off they give no columns,
    // whatever their own switches say. Density, spectra and patch colour don't depend on it.
    QTest::newRow("colour values off hides triples")
        << 2 << 2 << "lhx" << QStringList { "SAMPLE_ID", "SAMPLE_LOC" };
    QTest::newRow("XYZ") << 2 << 2 << "cx" << QStringList { "SAMPLE_ID", "SAMPLE_LOC", "XYZ_X", "XYZ_Y", "XYZ_Z" };
    // The short "nm" names belong to style 2; styles 1 and 0 below write the long ones.
    QTest::newRow("cgats text spectra") << 2 << 2 << "s" << (QStringList { "SAMPLE_ID", "SAMPLE_LOC" } + shortSpectral);
    QTest::newRow("xml spectra") << 1 << 2 << "s" << (QStringList { "SAMPLE_ID", "SAMPLE_LOC" } + spectral);
    QTest::newRow("text spectra") << 0 << 2 << "s"
                                  << (QStringList { "ID", "sheet", "area", "colomn", "row" } + spectral);
}

void TestMeasurementExport::fieldNames()
{
    QFETCH(int, style);
    QFETCH(int, colorSpace);
    QFETCH(QString, switches);
    QFETCH(QStringList, expected);
    tMeasureConditionSetting setting;
    // Each switch is on exactly when its letter is in the text; "cx" gives XYZ columns, "x" alone
    // gives none.
    setting.DensityEnable = switches.contains('d');
    setting.ColorValueEnable = switches.contains('c');
    setting.LabEnable = switches.contains('l');
    setting.LChEnable = switches.contains('h');
    setting.XYZEnable = switches.contains('x');
    setting.SpectralEnable = switches.contains('s');
    setting.PatchColorEnable = switches.contains('p');
    // The order of the names is compared too, since the values of a row are written in the same
    // order without names beside them.
    QCOMPARE(CIODataFile::CreateMeasurementField(style, setting, unsigned(colorSpace)), expected);
}

void TestMeasurementExport::rowLocations_data()
{
    QTest::addColumn<QStringList>("areas");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("location");
    // Keys are "<page index>-<area index>", both from 0. The number of an area is the position of
    // its key plus one, so "1-0" at position 3 is area 4.
    const QStringList areas = { "0-0", "0-1", "0-2", "1-0" };
    // With an empty key list the location is four numbers, each index plus one: page, area,
    // column, row. Row 3 and column 2 therefore give "3" and then "4".
    QTest::newRow("four numbers") << QStringList() << 0 << 0 << 3 << 2 << QStringList { "1", "1", "3", "4" };
    QTest::newRow("second page") << QStringList() << 1 << 2 << 0 << 0 << QStringList { "2", "3", "1", "1" };
    QTest::newRow("1A1") << areas << 0 << 0 << 0 << 0 << QStringList { "1A1" };
    // Column letters run like those of a spreadsheet: 25 is the last single letter, 26 becomes
    // "AA".
    QTest::newRow("Z") << areas << 0 << 1 << 0 << 25 << QStringList { "2Z1" };
    QTest::newRow("AA") << areas << 0 << 1 << 0 << 26 << QStringList { "2AA1" };
    QTest::newRow("AZ") << areas << 0 << 1 << 1 << 51 << QStringList { "2AZ2" };
    // 52 / 26 = 2 gives the first letter "B", as there is no letter for zero, and the remainder 0
    // gives "A".
    QTest::newRow("BA") << areas << 0 << 1 << 1 << 52 << QStringList { "2BA2" };
    // The last column with two letters: 701 = 26 * 26 + 25.
    QTest::newRow("ZZ") << areas << 0 << 1 << 1 << 701 << QStringList { "2ZZ2" };
    QTest::newRow("third key, AB5") << areas << 0 << 2 << 4 << 27 << QStringList { "3AB5" };
    // Page 1 and area 0 make the key "1-0", found at position 3, so the area is 4, and column 1 is
    // "B".
    QTest::newRow("page index in the key") << areas << 1 << 0 << 0 << 1 << QStringList { "4B1" };
    // The key "1-7" is not in the list, so its position is -1 and the number written is 0. The row
    // is still given, without an error.
    QTest::newRow("key not listed") << areas << 1 << 7 << 0 << 0 << QStringList { "0A1" };
}

// The row begins with the patch ID and the location; with only the patch
// colour on, the colour values follow (2 decimals).
void TestMeasurementExport::rowLocations()
{
    QFETCH(QStringList, areas);
    QFETCH(int, page);
    QFETCH(int, area);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QStringList, location);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // The patch has three RGB values although the fixture runs with CMYK: the patch's own colour
    // space decides how many colour values are written.
    tChartDefinitionData::PatchColor patch;
    patch.ID = 42;
    patch.ColorSpace = ColorSpaceRGB;
    patch.ColorValue[0] = 255.0f;
    patch.ColorValue[1] = 12.345f;
    patch.ColorValue[2] = 0.0f;
    tMeasurementData::tMeasureData record;
    record.Area = area;
    record.Row = row;
    record.Column = column;
    FixtureBlock(patch, record.PreRadFactor.Value);
    tMeasureConditionSetting setting;
    // The other switches stay at their defaults, so the row is just the ID, the location and the
    // patch colour.
    setting.PatchColorEnable = 1;
    CIODataFile files(m_fixture.model.get());
    QStringList values;
    QCOMPARE(files.CreateMeasurementData(values, setting, MeasureConditionM1, page, record, patch, areas), 0);
    // 12.345f is stored as about 12.34500027, so two decimals round it up to "12.35".
    const QStringList expected = QStringList { "42" } + location + QStringList { "255.00", "12.35", "0.00" };
    QCOMPARE(values, expected);
}

// Densities with 3 decimals, colour values with 2 and spectra with 7, from
// the single-precision value widened: whatever the interface's language.
void TestMeasurementExport::numbersIgnoreTheInterfaceLanguage()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // A German default locale writes a decimal comma wherever text is made through QLocale's
    // default, which is what the exporter must not do.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const tChartDefinitionData::PatchColor& patch = m_fixture.Chart().Sheets[0].PatchColors[0];
    tMeasurementData::tMeasureData record;
    record.Area = patch.Area;
    FixtureBlock(patch, record.PreRadFactor.Value);
    tMeasureConditionSetting setting = AllOnSetting(0x2);
    // With the paper base off the densities are absolute, in the row as well as in the direct
    // calculation below.
    setting.DensityWhiteBase = 0;
    setting.PatchColorEnable = 0;
    CIODataFile files(m_fixture.model.get());
    QStringList row;
    QCOMPARE(files.CreateMeasurementData(row, setting, MeasureConditionM1, 0, record, patch, QStringList()), 0);
    tMeasurementValue value;
    // The expected numbers come from calling the model directly with the same spectrum and
    // setting, so this test checks the formatting and the order, not the colour calculation.
    QCOMPARE(m_fixture.model->CalculateMeasureData(&value, record.PreRadFactor.Value, &setting, MeasureConditionM1), 0);
    // Patch ID 3, then page, area, column and row, which are all 1 because the record's indexes
    // are 0 and no area list is given.
    QStringList expected = { "3", "1", "1", "1", "1" };
    // QString::asprintf() ignores the locale, so the expected texts have a decimal point even
    // while German is set.
    for (float d : value.Density) {
        expected << QString::asprintf("%.3f", double(d));
    }
    // Lab, LCh, XYZ is the column order of the field list, so this order is part of what is
    // checked.
    for (const float* triple : { value.Lab, value.LCh, value.XYZ }) {
        for (int i = 0; i < 3; ++i) {
            expected << QString::asprintf("%.2f", double(triple[i]));
        }
    }
    for (float s : value.Spectrum) {
        expected << QString::asprintf("%.7f", double(s));
    }
    QCOMPARE(row, expected);
    // States the rule on its own, so it doesn't rest on how the expected texts were made.
    for (const QString& text : row) {
        QVERIFY2(!text.contains(','), qPrintable(text));
    }
}

void TestMeasurementExport::patchIdOrderFollowsQtSort()
{
    // Builds a chart from lists of patch IDs, one list per sheet. An empty list gives a sheet
    // without patches and a null array. The returned chart holds plain pointers, so the caller has
    // to release it with FreeChart().
    auto chartOf = [](const QList<QList<int>>& ids) {
        tChartDefinitionDataSheets chart;
        chart.SheetCount = unsigned(ids.size());
        chart.Sheets = new tChartDefinitionData[ids.size()]();
        for (int s = 0; s < ids.size(); ++s) {
            chart.Sheets[s].PatchCount = unsigned(ids[s].size());
            chart.Sheets[s].PatchColors = ids[s].isEmpty() ? nullptr : new tChartDefinitionData::PatchColor[ids[s].size()]();
            for (int p = 0; p < ids[s].size(); ++p) {
                chart.Sheets[s].PatchColors[p].ID = ids[s][p];
            }
        }
        return chart;
    };
    // Reduces the sorted patches to pairs of sheet index and patch ID, so it can be seen which of
    // two equal IDs came first.
    auto order = [](const tChartDefinitionDataSheets& chart) {
        QList<QPair<int, int>> pairs;
        for (const auto& entry : CIODataFile::CreateSortPatchColor(chart)) {
            pairs << qMakePair(int(entry.first), entry.second.ID);
        }
        return pairs;
    };
    using P = QPair<int, int>;
    // Patches of all sheets are sorted together by ID. ID 1 is on both sheets, and the one of the
    // second sheet comes first.
    tChartDefinitionDataSheets chart = chartOf({ { 3, 1, 2 }, { 1, 5 } });
    QCOMPARE(order(chart), (QList<P> { { 1, 1 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 5 } }));
    FreeChart(chart);
    // Equal IDs have no simple rule: for 1 and 2 the second sheet comes first, for 3 the first
    // one. A stable sort would put sheet 0 first in all three cases and change the row order of
    // the files, so replacing the sort algorithm fails here.
    chart = chartOf({ { 1, 2, 3 }, { 1, 2, 3 } });
    QCOMPARE(order(chart), (QList<P> { { 1, 1 }, { 0, 1 }, { 1, 2 }, { 0, 2 }, { 0, 3 }, { 1, 3 } }));
    FreeChart(chart);
    // A sheet without patches gives no entries and doesn't shift the sheet index of the others.
    // The overload for a single sheet gives an empty list for it.
    chart = chartOf({ {}, { 2, 1 } });
    QCOMPARE(order(chart), (QList<P> { { 1, 1 }, { 1, 2 } }));
    QVERIFY(CIODataFile::CreateSortPatchColor(chart.Sheets[0]).isEmpty());
    const auto sheet = CIODataFile::CreateSortPatchColor(chart.Sheets[1]);
    QCOMPARE(sheet.size(), 2);
    QCOMPARE(sheet[0].ID, 1);
    QCOMPARE(sheet[1].ID, 2);
    FreeChart(chart);
}

void TestMeasurementExport::areaNumbersFollowTheChart_data()
{
    QTest::addColumn<QStringList>("sheets"); // per measurement sheet "page:area,area,..." of its records
    QTest::addColumn<int>("chartSheets");    // 0: no chart given
    QTest::addColumn<QStringList>("keys");
    // Sorted as text, "0-10" would come before "0-2"; the keys have to be ordered as numbers. Page
    // 3 gives page index 2, and no key is made up for the page that wasn't measured.
    QTest::newRow("twelve areas, records from the last")
        << QStringList { "1:11,10,9,8,7,6,5,4,3,2,1,0", "3:0" } << 0
        << QStringList { "0-0", "0-1", "0-2", "0-3", "0-4", "0-5", "0-6", "0-7", "0-8", "0-9", "0-10", "0-11", "2-0" };
    // The sheets are ordered by their page number, not by their place in the array, and page 11
    // comes after page 10, not after page 1.
    QTest::newRow("eleven pages")
        << QStringList { "11:0", "1:0", "2:0", "3:0", "4:0", "5:0", "6:0", "7:0", "8:0", "9:0", "10:0" } << 0
        << QStringList { "0-0", "1-0", "2-0", "3-0", "4-0", "5-0", "6-0", "7-0", "8-0", "9-0", "10-0" };
    // An area occurs once in the list however many records it has, and areas without records don't
    // take a number: area 3 is the first of its page here.
    QTest::newRow("areas repeated, pages out of order")
        << QStringList { "2:1,1,0", "1:20,3,20" } << 0 << QStringList { "0-3", "0-20", "1-0", "1-1" };
    // With a chart of two sheets, page 3 gets no key. Without a chart, as in the rows above, no
    // page is left out.
    QTest::newRow("a page beyond the chart is left out")
        << QStringList { "1:10,2", "3:0", "2:0" } << 2 << QStringList { "0-2", "0-10", "1-0" };
}

// The area numbers count as the chart does: page by page, area by area,
// from 1 (the position of a key in the list).
void TestMeasurementExport::areaNumbersFollowTheChart()
{
    QFETCH(QStringList, sheets);
    QFETCH(int, chartSheets);
    QFETCH(QStringList, keys);
    tMeasurementDataSheets measurement;
    measurement.SheetCount = unsigned(sheets.size());
    measurement.Sheets = new tMeasurementData[sheets.size()]();
    for (int s = 0; s < sheets.size(); ++s) {
        // "1:10,2" splits into page 1 before the colon and one record each for areas 10 and 2
        // after it.
        const QStringList areas = sheets.at(s).section(':', 1).split(',');
        tMeasurementData& sheet = measurement.Sheets[s];
        sheet.Page = sheets.at(s).section(':', 0, 0).toInt();
        sheet.PatchCount = areas.size();
        sheet.MeasureData = new tMeasurementData::tMeasureData[areas.size()]();
        for (int i = 0; i < areas.size(); ++i) {
            sheet.MeasureData[i].Area = areas.at(i).toInt();
        }
    }
    tChartDefinitionDataSheets chart;
    // The chart has a sheet count and no sheets, so there is nothing to free for it.
    // CreateAreaNo() gets it just to know which pages exist.
    chart.SheetCount = unsigned(chartSheets);
    const QStringList written = CIODataFile::CreateAreaNo(measurement, chartSheets > 0 ? &chart : nullptr);
    // Freed before the comparison, as a failed QCOMPARE would return and leave the arrays behind.
    FreeMeasure(measurement);
    QCOMPARE(written, keys);
}

void TestMeasurementExport::sampleLocationsFollowTheChart_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("areas");
    // Eleven is enough to pass from one digit to two, where ordering as text and ordering as
    // numbers part.
    QTest::newRow("cgats text, eleven areas") << 3 << 1 << 11;
    QTest::newRow("cgats text, eleven pages") << 3 << 11 << 1;
    QTest::newRow("cgats xml id order, two pages of eleven areas") << 7 << 2 << 11;
    QTest::newRow("cxf3, eleven areas") << 4 << 1 << 11;
    QTest::newRow("cxf3 id order, eleven pages") << 9 << 11 << 1;
}

// Through the store and the writers: the sample location (and the CxF3
// object's name) of the n-th area of the chart, counted page by page, is
// "<n>A1", also from the tenth area on.
void TestMeasurementExport::sampleLocationsFollowTheChart()
{
    QFETCH(int, format);
    QFETCH(int, pages);
    QFETCH(int, areas);
    // The model is made without the usual fixture data, because the test stores its own chart and
    // measurement, which Write() then picks up from the fixture.
    QVERIFY(m_fixture.MakeModel());
    tChartDefinitionDataSheets chart;
    tMeasurementDataSheets measurement;
    MakeAreaChart(pages, areas, chart, measurement);
    QVERIFY(m_fixture.Store(chart, measurement));
    tMeasureConditionSetting setting = AllOnSetting(0x2);
    setting.DensityWhiteBase = 0;
    FuncRetCode result = -1;
    const QString path = Write(format, setting, Conditions(setting.MeasureConditionFlag), &result);
    QCOMPARE(result, 0);
    QStringList locations;
    QStringList expected;
    for (const tExportedRow& row : ReadExportedRows(path, format)) {
        // With one patch per area the ID equals the area number, so each row is checked against
        // itself: patch 12 must be at "12A1". The ID in front shows which row failed.
        locations << row.id + QLatin1Char(' ') + row.location;
        expected << row.id + QLatin1Char(' ') + row.id + QStringLiteral("A1");
    }
    // The number of rows is checked as well, since two empty lists would compare as equal.
    QCOMPARE(locations.size(), pages * areas);
    QCOMPARE(locations, expected);
}

void TestMeasurementExport::spectraWheneverAskedFor_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("switches"); // d density, c colour values, l Lab, s spectral, p patch colour
    QTest::newRow("cxf3, spectra only") << 4 << "s";
    QTest::newRow("cxf3 id order, spectra and densities") << 9 << "ds";
    // L*a*b* is switched on without the colour values, so it gives no columns, but the spectra
    // must still be written.
    QTest::newRow("cxf3, spectra, patch colour, L*a*b* without colour values") << 4 << "spl";
    QTest::newRow("cxf3, spectra with colour values") << 4 << "dcls";
    QTest::newRow("cgats text, spectra only") << 3 << "s";
    QTest::newRow("cgats xml id order, spectra only") << 7 << "s";
}

// Every format that is asked for the spectra writes them, with the colour
// values or without them: each patch's 36 values, as the rows hold them.
void TestMeasurementExport::spectraWheneverAskedFor()
{
    QFETCH(int, format);
    QFETCH(QString, switches);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    tMeasureConditionSetting setting;
    setting.MeasureConditionFlag = 0x2;
    setting.DensityEnable = switches.contains('d');
    setting.DensityWhiteBase = 0;
    setting.ColorValueEnable = switches.contains('c');
    setting.LabEnable = switches.contains('l');
    setting.SpectralEnable = switches.contains('s');
    setting.PatchColorEnable = switches.contains('p');
    FuncRetCode result = -1;
    const QString path = Write(format, setting, { MeasureConditionM1 }, &result);
    QCOMPARE(result, 0);

    // Builds the same rows once more straight from the row builders and compares the spectra read
    // from the file with them, text for text.
    CIODataFile files(m_fixture.model.get());
    const QStringList areaList = CIODataFile::CreateAreaNo(m_fixture.Measurement(), &m_fixture.Chart());
    QList<QStringList> rows;
    // Formats below 5 are in layout order and use the raster builder, the others use the patch-ID
    // builder. The wrong builder would give the right rows in the wrong order.
    QCOMPARE(format < 5 ? files.CreateMeasurementDataRaster(rows, setting, MeasureConditionM1,
                                                            m_fixture.Measurement(), m_fixture.Chart(), areaList)
                        : files.CreateMeasurementDataID(rows, setting, MeasureConditionM1, m_fixture.Measurement(),
                                                        m_fixture.Chart(), areaList),
             0);
    QStringList expected;
    for (const QStringList& row : rows) {
        // Column 1 is the sample location, as an area list is given, and the spectrum is the end
        // of the row, as the spectral fields come last.
        expected << row.at(1) + QLatin1Char(' ') + row.mid(row.size() - MEASURE_SPECTRUM_COUNT).join(' ');
    }
    QStringList written;
    for (const tExportedRow& row : ReadExportedRows(path, format)) {
        QCOMPARE(row.spectrum.size(), MEASURE_SPECTRUM_COUNT);
        written << row.location + QLatin1Char(' ') + row.spectrum.join(' ');
    }
    // Guards against a comparison of two empty lists.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(written, expected);

    // Last, as it may skip: a CxF3 file is valid.
    if (format % 5 != MeasureFileFormatCxF3Xml) {
        return;
    }
    MERVIK_CXF3_SCHEMA_OR_SKIP(schema);
    QProcess lint;
    lint.start(QStandardPaths::findExecutable(QStringLiteral("xmllint")), { "--noout", "--schema", schema, path });
    // Waits up to a minute; a program that can't be started fails here too, as it never finishes.
    // The error output of xmllint then tells which rule of the schema was broken.
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
}

void TestMeasurementExport::sheetsFoundByPage_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("layout order") << 3;
    QTest::newRow("patch-ID order") << 8;
}

// A measurement of page 2 alone keeps its rows in both orders, its sample
// locations numbered by page; a sheet naming a page the chart lacks is left
// out; the counts written are the rows written.
void TestMeasurementExport::sheetsFoundByPage()
{
    QFETCH(int, format);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    tMeasurementDataSheets measurement = CopyMeasure(m_fixture.Measurement());
    // The sheets must be found by their Page and not by their index: page 2 is now first in the
    // array, and the other sheet claims page 7, which the chart doesn't have.
    std::swap(measurement.Sheets[0], measurement.Sheets[1]);
    measurement.Sheets[1].Page = 7;
    // No values are switched on, so the rows hold the ID and the location alone, as the expected
    // rows below do.
    tMeasureConditionSetting setting;
    setting.MeasureConditionFlag = 0x2;
    CIODataFile files(m_fixture.model.get());
    const QString path = m_dir.filePath(QStringLiteral("page2.txt"));
    QCOMPARE(files.OutputMeasurement(path, MeasureFileFormatIndex(format), CREATED, setting, { MeasureConditionM1 },
                                     measurement, m_fixture.Chart()),
             0);
    QList<tCgatsTable> tables;
    QVERIFY(ReadCgats(path, tables));
    QCOMPARE(tables.size(), 1);
    // Page 2 is the only page that counts, so its area is number 1. The columns A, B and C go with
    // IDs 1, 9 and 10, which makes the rows the same in layout order and in ID order.
    const QList<QStringList> expected = { QStringList { "1", "1A1" }, QStringList { "9", "1B1" },
                                          QStringList { "10", "1C1" } };
    QCOMPARE(tables[0].rows.size(), expected.size());
    for (int r = 0; r < expected.size(); ++r) {
        CompareCgatsRow(tables[0].fields, tables[0].rows[r], expected[r]);
    }
    FreeMeasure(measurement);
}

void TestMeasurementExport::failedCalculationKeepsOldFile_data()
{
    QTest::addColumn<int>("format");
    for (int format = 0; format < 10; ++format) {
        QTest::newRow(qPrintable(QString::number(format))) << format;
    }
}

void TestMeasurementExport::failedCalculationKeepsOldFile()
{
    QFETCH(int, format);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // The first export is there to get the path; its contents are then replaced by a known text
    // that no export would write. The inner block closes that file before the next export.
    const QString path = Write(format, AllOnSetting(0x2), { MeasureConditionM1 });
    const QByteArray old = "an earlier export\n";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(old);
    }
    // Makes the simulator's calculation fail during the export. The setting stays until cleanup()
    // clears it, so it can't reach the next row even when a check fails.
    VR8Sim_FailCall("VR8_CalculateData", 5, -1);
    FuncRetCode result = 0;
    Write(format, AllOnSetting(0x2), { MeasureConditionM1 }, &result);
    // The failure has to be reported, and the old file has to be unchanged to the byte: the output
    // must not be opened for truncation before all values have been calculated.
    QVERIFY(FuncFailed(result));
    QCOMPARE(ReadAll(path), old);
    // No temporary file is left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList(QStringList { QFileInfo(path).fileName() + ".*" }, QDir::Files),
             QStringList());
}

void TestMeasurementExport::unopenableFileKeepsOldFile_data()
{
    QTest::addColumn<int>("format");
    for (int format = 0; format < 10; ++format) {
        QTest::newRow(qPrintable(QString::number(format))) << format;
    }
}

void TestMeasurementExport::unopenableFileKeepsOldFile()
{
    QFETCH(int, format);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    CIODataFile files(m_fixture.model.get());
    // The folder doesn't exist, and the export must report this instead of creating it.
    const QString missing = m_dir.filePath(QStringLiteral("no/such/folder/out.txt"));
    QCOMPARE(files.OutputMeasurement(missing, MeasureFileFormatIndex(format), CREATED, AllOnSetting(0x2),
                                     { MeasureConditionM1 }, m_fixture.Measurement(), m_fixture.Chart()),
             FuncRetCode(CIODataFile::ErrorFileOpen));
    QVERIFY(!QFileInfo::exists(missing));

    // A folder the user may not write to keeps its file.
    QTemporaryDir locked;
    const QString path = locked.filePath(QStringLiteral("old.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    // Taking the write permission from the folder stops new files from being created in it,
    // temporary ones as well, while the old file can still be read.
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Some users, root for one, can write regardless of the permission bits, and then the case
    // can't be produced. The permissions are put back before skipping so that the temporary folder
    // can be removed.
    if (QFileInfo(locked.path()).isWritable()) {
        QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSKIP("running with rights that write into read-only folders");
    }
    const FuncRetCode result = files.OutputMeasurement(path, MeasureFileFormatIndex(format), CREATED, AllOnSetting(0x2),
                                                       { MeasureConditionM1 }, m_fixture.Measurement(),
                                                       m_fixture.Chart());
    // Put back before the checks, since a failed check returns at once and QTemporaryDir couldn't
    // delete the file from a read-only folder.
    QFile::setPermissions(locked.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(result, FuncRetCode(CIODataFile::ErrorFileOpen));
    QCOMPARE(ReadAll(path), QByteArray("old\n"));
}

void TestMeasurementExport::cxf3Validates_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("conditions");
    QTest::addColumn<int>("illuminant");
    QTest::addColumn<bool>("allOn");
    QTest::newRow("default three conditions") << 4 << int(ColorSpaceCMYK) << 0x7 << int(ColorIlluminantD50) << true;
    // Two sheets may use the same patch ID, so the objects of such patches must still get distinct
    // Ids for the document to be valid.
    QTest::newRow("id order, repeated IDs") << 9 << int(ColorSpaceCMYK) << 0x3 << int(ColorIlluminantAuto) << true;
    // Bits 0 to 14 set: all conditions apart from the user illuminant at bit 15, which has a test
    // of its own.
    QTest::newRow("rgb, every condition") << 4 << int(ColorSpaceRGB) << 0x7FFF << int(ColorIlluminantAuto) << true;
    QTest::newRow("eight inks, ID50") << 9 << int(ColorSpace8Colors) << 0x20 << int(ColorIlluminantID50) << false;
    QTest::newRow("no colour space, UVCUT") << 4 << int(ColorSpaceNone) << 0x4 << int(ColorIlluminantUVCUT) << true;
    QTest::newRow("F6 and F8") << 4 << int(ColorSpace5Colors) << 0x500 << int(ColorIlluminantAuto) << false;
    // A file without any condition still has to be a valid document.
    QTest::newRow("no condition") << 4 << int(ColorSpaceCMYK) << 0 << int(ColorIlluminantD50) << true;
}

void TestMeasurementExport::cxf3Validates()
{
    QFETCH(int, format);
    QFETCH(int, colorSpace);
    QFETCH(int, conditions);
    QFETCH(int, illuminant);
    QFETCH(bool, allOn);
    // A missing schema skips the test, a missing xmllint fails it.
    MERVIK_CXF3_SCHEMA_OR_SKIP(schema);
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    QVERIFY2(!xmllint.isEmpty(), "xmllint (libxml2-utils) is needed");
    QVERIFY(m_fixture.Start(colorSpace));
    tMeasureConditionSetting setting = AllOnSetting(conditions);
    setting.Illuminant = illuminant;
    // The reduced variant drops densities and Lab and takes the other observer, so the schema is
    // also tried on documents that lack these parts.
    if (!allOn) {
        setting.DensityEnable = 0;
        setting.LabEnable = 0;
        setting.Observer = 1;
    }
    FuncRetCode result = -1;
    const QString path = Write(format, setting, Conditions(conditions), &result);
    QCOMPARE(result, 0);
    QProcess lint;
    lint.start(xmllint, { "--noout", "--schema", schema, path });
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
}

void TestMeasurementExport::cgatsReadByLittleCms_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("colorSpace");
    QTest::addColumn<int>("conditions");
    QTest::newRow("layout, cmyk, M0 and M1") << 3 << int(ColorSpaceCMYK) << 0x3;
    QTest::newRow("id order, cmyk, D65") << 8 << int(ColorSpaceCMYK) << 0x10;
    QTest::newRow("layout, seven inks, F11") << 3 << int(ColorSpace7Colors) << 0x2000;
    // The bits 0x4, 0x8 and 0x40 aren't neighbours, so the tables must follow the list of
    // conditions and not a running index.
    QTest::newRow("id order, rgb, M2 C ID65") << 8 << int(ColorSpaceRGB) << (0x4 | 0x8 | 0x40);
}

// Every table LittleCMS reads holds the fields and rows the row builders
// give for its condition, and its source names the condition.
void TestMeasurementExport::cgatsReadByLittleCms()
{
    QFETCH(int, format);
    QFETCH(int, colorSpace);
    QFETCH(int, conditions);
    QVERIFY(m_fixture.Start(colorSpace));
    const tMeasureConditionSetting setting = AllOnSetting(conditions);
    FuncRetCode result = -1;
    const QString path = Write(format, setting, Conditions(conditions), &result);
    QCOMPARE(result, 0);
    QList<tCgatsTable> tables;
    QVERIFY(ReadCgats(path, tables));
    const QVector<MeasureConditionIndex> list = Conditions(conditions);
    // One table per condition in the order of the list, so table t can be compared with condition
    // t below.
    QCOMPARE(tables.size(), list.size());
    CIODataFile files(m_fixture.model.get());
    // No chart is passed here, which gives the same numbers because the pages of the fixture's
    // measurement are all in its chart.
    const QStringList areas = CIODataFile::CreateAreaNo(m_fixture.Measurement());
    for (int t = 0; t < list.size(); ++t) {
        QList<QStringList> rows;
        const FuncRetCode built = format == 3
            ? files.CreateMeasurementDataRaster(rows, setting, list[t], m_fixture.Measurement(), m_fixture.Chart(), areas)
            : files.CreateMeasurementDataID(rows, setting, list[t], m_fixture.Measurement(), m_fixture.Chart(), areas);
        QCOMPARE(built, 0);
        // Fixed at ten, so that a builder and a writer that both lost a row wouldn't agree
        // unnoticed.
        QCOMPARE(rows.size(), 10);
        QCOMPARE(tables[t].fields, CIODataFile::CreateMeasurementField(2, setting, unsigned(colorSpace)));
        QCOMPARE(tables[t].rows.size(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            CompareCgatsRow(tables[t].fields, tables[t].rows[r], rows[r]);
        }
        QCOMPARE(tables[t].source, GetMeasureConditionOutput(list[t], m_fixture.model->GetIlluminantDataList()));
    }
}

void TestMeasurementExport::csvKeepsFieldCounts_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("csv layout") << 0;
    QTest::newRow("csv id order") << 5;
}

void TestMeasurementExport::csvKeepsFieldCounts()
{
    QFETCH(int, format);
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed");
    QVERIFY(m_fixture.Start(ColorSpace6Colors));
    FuncRetCode result = -1;
    // Two conditions give two tables, so the script must report two lines' worth of counts.
    const QString path = Write(format, AllOnSetting(0x3), Conditions(0x3), &result);
    QCOMPARE(result, 0);
    // Prints the field count of the field line and of every data line of
    // every table, one table per line.
    const char* script = "import csv,sys\n"
                         "out=[];cur=None\n"
                         "for row in csv.reader(open(sys.argv[1],newline='',encoding='utf-8')):\n"
                         "  if row[:1]==['#BEGIN_MEASUREMENT_DATA']: cur=[]; continue\n"
                         "  if row[:1]==['#END_MEASUREMENT_DATA']: out.append(cur); cur=None; continue\n"
                         "  if cur is not None: cur.append(len(row))\n"
                         "print(';'.join(','.join(map(str,t)) for t in out))\n";
    QProcess process;
    // With "-c" the script's own name takes argv[0], so the path is argv[1].
    process.start(python, { "-c", script, path });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // The reader splits at commas and honours quotes, so a count that differs from the field list
    // means an unquoted comma or a missing value.
    const int fields = CIODataFile::CreateMeasurementField(0, AllOnSetting(0x3), ColorSpace6Colors).size();
    QStringList table;
    // Eleven counts per table: the line with the field names and ten rows.
    for (int i = 0; i <= 10; ++i) {
        table << QString::number(fields);
    }
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), table.join(',') + ';' + table.join(','));
}

void TestMeasurementExport::conditionTexts_data()
{
    QTest::addColumn<int>("condition");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("deviceIllumination");
    QTest::addColumn<QString>("autoIlluminant");
    // The source and the illuminant are different things: M0 is measured under A but evaluated for
    // D50 when the illuminant is left to the condition. From C on, the condition's own light is
    // used for both.
    QTest::newRow("M0") << int(MeasureConditionM0) << "A" << "M0_Incandescent" << "D50";
    QTest::newRow("M1") << int(MeasureConditionM1) << "D50" << "M1_Daylight" << "D50";
    QTest::newRow("M2") << int(MeasureConditionM2) << "UVCUT" << "M2_UVExcluded" << "D50";
    QTest::newRow("C") << int(MeasureConditionC) << "C" << "Custom C" << "C";
    QTest::newRow("D65") << int(MeasureConditionD65) << "D65" << "Custom D65" << "D65";
    // The expected text joins the element's value and its name attribute: "Custom ID50" is the
    // value "Custom" with the name "ID50". C and D65 have a value of their own as illuminant, but
    // not as device illumination.
    QTest::newRow("ID50") << int(MeasureConditionID50) << "ID50" << "Custom ID50" << "Custom ID50";
    QTest::newRow("ID65") << int(MeasureConditionID65) << "ID65" << "Custom ID65" << "Custom ID65";
    QTest::newRow("F2") << int(MeasureConditionF2) << "F2" << "Custom F2" << "F2";
    QTest::newRow("F6") << int(MeasureConditionF6) << "F6" << "Custom F6" << "Custom F6";
    QTest::newRow("F7") << int(MeasureConditionF7) << "F7" << "Custom F7" << "F7";
    QTest::newRow("F8") << int(MeasureConditionF8) << "F8" << "Custom F8" << "Custom F8";
    QTest::newRow("F12") << int(MeasureConditionF12) << "F12" << "Custom F12" << "F12";
}

// The condition's names in each format: the CGATS source, the XML source and
// the CxF3 device illumination and illuminant ("Custom" with the name in an
// attribute where the schema lists no such value).
void TestMeasurementExport::conditionTexts()
{
    QFETCH(int, condition);
    QFETCH(QString, source);
    QFETCH(QString, deviceIllumination);
    QFETCH(QString, autoIlluminant);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // The flag in the setting and the one-element list must name the same condition.
    tMeasureConditionSetting setting = AllOnSetting(1 << condition);
    setting.Illuminant = ColorIlluminantAuto;
    const QVector<MeasureConditionIndex> list = { MeasureConditionIndex(condition) };

    const QByteArray text = ReadAll(Write(3, setting, list));
    QVERIFY(text.contains("MEASUREMENT_SOURCE\t\"" + source.toUtf8() + "\"\n"));
    // CGATS has no "Custom", so the last word is compared: "Custom ID50" gives "ID50", and "D50"
    // stays as it is.
    QVERIFY(text.contains("WEIGHTING_FUNCTION\t\"ILLUMINANT," + autoIlluminant.split(' ').last().toUtf8() + "\"\n"));

    QXmlStreamReader cgats(ReadAll(Write(2, setting, list)));
    QString xmlSource;
    // readNextStartElement() also returns false at a closing tag, so the loop goes on until the
    // reader is at its end, and the start tag is checked for inside. An error in the document
    // counts as the end and stops the loop.
    while (cgats.readNextStartElement() || !cgats.atEnd()) {
        if (cgats.isStartElement() && cgats.name() == QLatin1String("measurement_source")) {
            xmlSource = cgats.readElementText();
        }
    }
    QCOMPARE(xmlSource, source);

    QXmlStreamReader cxf(ReadAll(Write(4, setting, list)));
    QString device;
    QString illuminant;
    while (!cxf.atEnd()) {
        if (cxf.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (cxf.qualifiedName() == QLatin1String("cc:DeviceIllumination")) {
            // The attribute is read before the text, because readElementText() moves the reader on
            // to the closing tag. trimmed() removes the blank left over when there is no
            // attribute.
            const QString type = cxf.attributes().value("CustomType").toString();
            device = (cxf.readElementText() + ' ' + type).trimmed();
        } else if (cxf.qualifiedName() == QLatin1String("cc:Illuminant")) {
            const QString name = cxf.attributes().value("Name").toString();
            illuminant = (cxf.readElementText() + ' ' + name).trimmed();
        }
    }
    QVERIFY2(!cxf.hasError(), qPrintable(cxf.errorString()));
    QCOMPARE(device, deviceIllumination);
    QCOMPARE(illuminant, autoIlluminant);
}

void TestMeasurementExport::hostileNamesKeepStructure_data()
{
    QTest::addColumn<QString>("serial");
    QTest::newRow("markup") << "V8<&>\"'0001";
    QTest::newRow("line breaks and tabs") << "V8\n0001\tX\r\"Y\"";
    // XML 1.0 allows none of these three characters, not even escaped, so they can't just be
    // passed on to the file.
    QTest::newRow("control characters") << QString::fromUtf8("V8\x01\x1b") + QChar(0xFFFF);
}

// A serial number with markup, quotes, tabs or line breaks neither breaks the
// XML nor adds lines or fields to the texts.
void TestMeasurementExport::hostileNamesKeepStructure()
{
    QFETCH(QString, serial);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // The serial number is changed in a copy, so the fixture's measurement stays as it was.
    tMeasurementDataSheets measurement = CopyMeasure(m_fixture.Measurement());
    measurement.SerialNumber = serial;
    CIODataFile files(m_fixture.model.get());
    tMeasureConditionSetting setting;
    setting.MeasureConditionFlag = 0x2;
    for (int format : { 2, 4 }) {
        const QString path = m_dir.filePath(QStringLiteral("hostile.xml"));
        QCOMPARE(files.OutputMeasurement(path, MeasureFileFormatIndex(format), CREATED, setting, { MeasureConditionM1 },
                                         measurement, m_fixture.Chart()),
                 0);
        // Reads to the end without looking at the contents: the reader stops at the first place
        // where the document isn't well formed.
        QXmlStreamReader reader(ReadAll(path));
        while (!reader.atEnd()) {
            reader.readNext();
        }
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    }
    const QString text = m_dir.filePath(QStringLiteral("hostile.txt"));
    QCOMPARE(files.OutputMeasurement(text, MeasureFileFormatCgatsTxt, CREATED, setting, { MeasureConditionM1 },
                                     measurement, m_fixture.Chart()),
             0);
    const QList<QByteArray> lines = ReadAll(text).split('\n');
    // The serial number has a fixed place, the sixth line. Exactly two quotes and one tab mean the
    // key, a tab and one quoted value; a quote or tab from the name would raise the counts.
    const QByteArray serialLine = lines.at(5);
    QVERIFY(serialLine.startsWith("SERIAL\t\""));
    QCOMPARE(serialLine.count('"'), 2);
    QCOMPARE(serialLine.count('\t'), 1);
    QList<tCgatsTable> tables;
    QVERIFY(ReadCgats(text, tables));
    QCOMPARE(tables.size(), 1);
    QCOMPARE(tables[0].rows.size(), 10);

    const QString csv = m_dir.filePath(QStringLiteral("hostile.csv"));
    QCOMPARE(files.OutputMeasurement(csv, MeasureFileFormatTxt, CREATED, setting, { MeasureConditionM1 }, measurement,
                                     m_fixture.Chart()),
             0);
    const QList<QByteArray> csvLines = ReadAll(csv).split('\n');
    int serialAt = -1;
    // The condition on serialAt ends the loop at the first match.
    for (int i = 0; i < csvLines.size() && serialAt < 0; ++i) {
        serialAt = csvLines.at(i).startsWith("#SERIAL") ? i : -1;
    }
    QVERIFY(serialAt > 0);
    QCOMPARE(csvLines.at(serialAt).count('\t'), 1);
    // The head puts a blank line after each entry. Finding it directly below shows that no line
    // break of the serial number reached the file.
    QCOMPARE(csvLines.at(serialAt + 1), QByteArray());
    FreeMeasure(measurement);
}

void TestMeasurementExport::emptyConditionList_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("expected");
    // With no condition just the general head is written, without a table. The creation time is
    // reduced to its digits here.
    QTest::newRow("text") << 1
                          << QByteArray("#DATA_IDENTIFIER\tMEASUREMENT_DATA\n\n#FORMAT_VERSION\t01.00\n\n"
                                        "#CREATE_TIME\t20240301093000\n\n");
    QTest::newRow("cgats") << 3
                           << QByteArray("CGATS.17\nORIGINATOR\t\"QELVARIN, INC.\"\nFILE_DESCRIPTOR\t\"Mervik\"\n"
                                         "CREATED\t\"2024-03-01T09:30:00Z\"\n");
    QTest::newRow("cxf3") << 4
                          << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\" "
                                        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                        "  <cc:FileInformation>\n"
                                        "    <cc:Creator>QELVARIN, INC.</cc:Creator>\n"
                                        "    <cc:CreationDate>2024-03-01T09:30:00Z</cc:CreationDate>\n"
                                        "    <cc:Description>Mervik</cc:Description>\n"
                                        "    <cc:Tag Name=\"28178_TargetType\" Value=\"CGATS.17\"/>\n"
                                        "  </cc:FileInformation>\n"
                                        "</cc:CxF>\n");
}

void TestMeasurementExport::emptyConditionList()
{
    QFETCH(int, format);
    QFETCH(QByteArray, expected);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    FuncRetCode result = -1;
    // Write() runs while the first argument is evaluated, so `result` is set by the time it is
    // checked below.
    QCOMPARE(ReadAll(Write(format, AllOnSetting(0), {}, &result)), expected);
    QCOMPARE(result, 0);
}

void TestMeasurementExport::unknownFormatWritesNothing()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    FuncRetCode result = -1;
    // 10 is one past the last format. The path is "out10.txt", which no other test writes, so a
    // file found there could come from this call alone. Not knowing the format is no error: the
    // code returned is 0.
    const QString path = Write(10, AllOnSetting(0x2), { MeasureConditionM1 }, &result);
    QCOMPARE(result, 0);
    QVERIFY(!QFileInfo::exists(path));
}

// The counts a file states are the rows it holds: the record outside the
// layout and the unmeasured patch count in the sheets' measured counts but
// give no row.
void TestMeasurementExport::countsAreTheRowsWritten()
{
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    // One more than the rows written, so a writer that used this count for its head would state 11
    // instead of 10.
    QCOMPARE(CIODataFile::GetMeasuredPatchCount(m_fixture.Measurement()), 11u);
    tMeasureConditionSetting setting;
    setting.MeasureConditionFlag = 0x2;
    const QByteArray text = ReadAll(Write(1, setting, { MeasureConditionM1 }));
    QVERIFY(text.contains("#MEASUREMENT_PATCH_COUNT\t10\n"));
    const int begin = text.indexOf("#BEGIN_MEASUREMENT_DATA\n");
    const int end = text.indexOf("#END_MEASUREMENT_DATA\n");
    QVERIFY(begin >= 0 && end > begin);
    // Counted from the opening marker: the marker's own line, the line of field names and ten
    // rows.
    QCOMPARE(text.mid(begin, end - begin).count('\n'), 1 + 1 + 10);
    QVERIFY(ReadAll(Write(2, setting, { MeasureConditionM1 })).contains("<number_of_sets>10</number_of_sets>"));
}

void TestMeasurementExport::densityStatuses_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("whiteBase");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::newRow("T absolute") << 0 << 0 << "T" << "Absolute";
    QTest::newRow("E paper") << 1 << 1 << "E" << "Paper";
    QTest::newRow("A absolute") << 2 << 0 << "A" << "Absolute";
    QTest::newRow("I paper") << 3 << 1 << "I" << "Paper";
    QTest::newRow("DIN absolute") << 4 << 0 << "DIN" << "Absolute";
}

// The status and white base named in the text head and in every CxF3
// density; the densities differ from status to status, and paper white
// reads 0 against itself.
void TestMeasurementExport::densityStatuses()
{
    QFETCH(int, status);
    QFETCH(int, whiteBase);
    QFETCH(QString, name);
    QFETCH(QString, base);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    tMeasureConditionSetting setting;
    setting.DensityEnable = 1;
    setting.DensityStatus = status;
    setting.DensityWhiteBase = whiteBase;
    setting.MeasureConditionFlag = 0x2;
    const QByteArray text = ReadAll(Write(1, setting, { MeasureConditionM1 }));
    QVERIFY(text.contains(("#CONCENTRATION\t" + base + "\t" + name + "\n").toUtf8()));
    // The row of patch 8, the fixture's paper white: page 1, area 2, column 2, row 1, then four
    // densities. Relative to the paper they are all zero; in absolute terms they must not be,
    // which is why the check goes both ways.
    const bool paperAtZero = text.contains("\n8\t1\t2\t2\t1\t0.000\t0.000\t0.000\t0.000\n");
    QCOMPARE(paperAtZero, whiteBase == 1);

    QXmlStreamReader cxf(ReadAll(Write(4, setting, { MeasureConditionM1 })));
    QStringList statuses;
    while (!cxf.atEnd()) {
        if (cxf.readNext() == QXmlStreamReader::StartElement && cxf.qualifiedName() == QLatin1String("cc:Status")) {
            statuses << cxf.readElementText();
        }
    }
    // Four densities for each of the ten patches, each naming its status. After duplicates are
    // removed one name may be left.
    QCOMPARE(statuses.size(), 4 * 10);
    statuses.removeDuplicates();
    QCOMPARE(statuses, QStringList { name });
}

void TestMeasurementExport::userIlluminantCondition_data()
{
    QTest::addColumn<float>("first");
    QTest::addColumn<bool>("spdList");
    QTest::newRow("positive spectrum") << 0.25f << true;
    // The VR-8 computes nothing under such a light: the measurement has no
    // measured patch, the document still describes the condition.
    QTest::newRow("spectrum with a zero, nothing measured") << 0.0f << false;
}

// A user illuminant as measuring condition: its registered name in every
// format, "Custom" device illumination and illuminant in CxF3 with the
// spectrum in the program's own custom resources, and a valid document.
void TestMeasurementExport::userIlluminantCondition()
{
    QFETCH(float, first);
    QFETCH(bool, spdList);
    QVERIFY(m_fixture.Start(ColorSpaceCMYK));
    CModel* model = m_fixture.model.get();
    // The VR-8 computes under a user illuminant registered with it.
    tConnectSetting connection;
    connection.ConnectKind = 0;
    connection.UsbDevice = QStringLiteral("vr8sim0");
    connection.SerialNumber = QStringLiteral("V8000001");
    model->SetConnectSetting(connection);
    QCOMPARE(model->ConnectVR8(false), 0);
    // The simulated instrument has to be plugged in before ConnectVRSDK() can find it, as its
    // spectrum is the source of the user illuminant.
    VXSim_Plug(DI_MODEL_VR3, 30004567);
    unsigned kind = 0;
    unsigned serial = 0;
    QCOMPARE(model->ConnectVRSDK(&kind, &serial), 0);
    std::vector<float> spd(ILLUMINANT_SPECTRUM_COUNT);
    for (int i = 0; i < ILLUMINANT_SPECTRUM_COUNT; ++i) {
        // Value i is 10 + 0.5 * i apart from the first, which the test row chooses. The spectrum
        // starts at 300 in steps of 5 and ends in 58.0, which is i = 96, so it has 97 values and
        // reaches 780.
        spd[std::size_t(i)] = i == 0 ? first : 10.0f + 0.5f * float(i);
    }
    VXSim_SetUserIlluminant(spd.data());
    // The source is selected before AddIlluminantData() is called, which then takes the spectrum
    // from it; the name is given in a second step.
    model->SetSelectIlluminantFileID(CModel::SELECT_LIIUMINANT_VRSDK, 0);
    tIlluminantDataList::Data entry;
    QCOMPARE(model->AddIlluminantData(&entry), 0);
    // Holds an ampersand for XML, a comma for CSV and CGATS, and a tab that would split a field.
    // The model keeps the name as it is, so each writer has to adapt it to its own format.
    QString name = QStringLiteral("Shop & Co, Inc\tA");
    QCOMPARE(model->EditIlluminanceItem(name), 0);
    QCOMPARE(model->GetIlluminantDataList().List[0].Name, name);

    tMeasureConditionSetting setting = AllOnSetting(0x2 | 0x8000);
    setting.Illuminant = ColorIlluminantAuto;
    const QVector<MeasureConditionIndex> list = Conditions(setting.MeasureConditionFlag);
    // Bit 15 stands for the first user illuminant, and the list follows the order of the bits.
    QCOMPARE(list, (QVector<MeasureConditionIndex> { MeasureConditionM1, MeasureConditionUserIlluminant1 }));
    tMeasurementDataSheets measurement = CopyMeasure(m_fixture.Measurement());
    // For the spectrum with a zero, each record's measured values are emptied, so that no patch
    // counts as measured. The loop doesn't run in the other case.
    for (unsigned s = 0; !spdList && s < measurement.SheetCount; ++s) {
        for (int i = 0; i < measurement.Sheets[s].PatchCount; ++i) {
            measurement.Sheets[s].MeasureData[i].PreRadFactor = tPreRadFactorValue();
        }
    }
    CIODataFile files(model);
    const QString text = m_dir.filePath(QStringLiteral("user.txt"));
    QCOMPARE(files.OutputMeasurement(text, MeasureFileFormatCgatsTxt, CREATED, setting, list, measurement,
                                     m_fixture.Chart()),
             0);
    const QByteArray cgats = ReadAll(text);

    QVERIFY(cgats.contains("MEASUREMENT_SOURCE\t\"Shop & Co, Inc A\"\n"));
    QVERIFY(cgats.contains("WEIGHTING_FUNCTION\t\"ILLUMINANT,Shop & Co, Inc A\"\n"));
    // The line feed in the search text keeps BEGIN_DATA_FORMAT from being counted. With nothing
    // measured the condition's head is there, but no data block.
    QCOMPARE(cgats.count("BEGIN_DATA\n"), spdList ? 2 : 0);
    // In a file name the tab becomes an underscore, while in the CGATS text above it becomes a
    // blank. The ampersand, commas and blanks stay.
    QCOMPARE(model->CreateMeasureConditionFilePath("/out/run.txt", MeasureConditionUserIlluminant1),
             QStringLiteral("/out/run_Shop & Co, Inc_A.txt"));

    const QString path = m_dir.filePath(QStringLiteral("user.xml"));
    QCOMPARE(files.OutputMeasurement(path, MeasureFileFormatCxF3Xml, CREATED, setting, list, measurement,
                                     m_fixture.Chart()),
             0);
    FreeMeasure(measurement);

    QXmlStreamReader cxf(ReadAll(path));
    QStringList custom;
    QString ownList;
    int spdLists = 0;
    int customResources = 0;
    int objects = 0;
    while (!cxf.atEnd()) {
        if (cxf.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString element = cxf.qualifiedName().toString();
        const QXmlStreamAttributes attributes = cxf.attributes();
        // M1 has a device illumination of its own without this attribute, so just the user
        // illuminant gets into the list.
        if (element == "cc:DeviceIllumination" && attributes.hasAttribute("CustomType")) {
            custom << "device " + attributes.value("CustomType").toString();
        } else if (element == "cc:CustomIlluminant") {
            custom << QStringLiteral("illuminant %1 %2 %3")
                          .arg(attributes.value("Name").toString(), attributes.value("WLStart").toString(),
                               attributes.value("List_Increment").toString());
        } else if (element == "cc:SPDList") {
            ++spdLists;
            QCOMPARE(cxf.readElementText().split(' ').size(), ILLUMINANT_SPECTRUM_COUNT);
        } else if (element == "cc:CustomResources") {
            ++customResources;
        } else if (element == "cc:Object") {
            ++objects;
        } else if (element == "mervik:CustomDeviceIlluminant") {
            // The attribute is spelled "List_Incriment" in the program's own element and
            // "List_Increment" in the CxF3 one above. Both spellings belong to the file format and
            // must be kept.
            custom << QStringLiteral("resource %1 %2 %3")
                          .arg(attributes.value("Name").toString(), attributes.value("WLStart").toString(),
                               attributes.value("List_Incriment").toString());
        } else if (element == "mervik:SPDList") {
            ownList = cxf.readElementText();
        }
    }
    QVERIFY2(!cxf.hasError(), qPrintable(cxf.errorString()));
    // Two conditions with ten patches each, or none when nothing was measured.
    QCOMPARE(objects, spdList ? 20 : 0);
    // The order is that of the document, so this also checks where the parts stand. The illuminant
    // and the resource both carry the start 300 and the step 5.
    QCOMPARE(custom, (QStringList { "illuminant " + name + " 300 5", "device " + name, "resource " + name + " 300 5" }));
    // A spectrum with a zero is left out of the CxF3 element but still written in full to the
    // program's own resource, which the checks on `ownList` below show.
    QCOMPARE(spdLists, spdList ? 1 : 0);
    QCOMPARE(customResources, 1);
    const QStringList values = ownList.split(' ');
    QCOMPARE(values.size(), ILLUMINANT_SPECTRUM_COUNT);
    // Seven decimals, as for the measured spectra, so the values can be read back with little
    // loss.
    QCOMPARE(values.first(), FixedText(first, 7));
    QCOMPARE(values.last(), QStringLiteral("58.0000000"));

    // Last, as it may skip: the file is valid CxF3.
    MERVIK_CXF3_SCHEMA_OR_SKIP(schema);
    QProcess lint;
    lint.start(QStandardPaths::findExecutable(QStringLiteral("xmllint")), { "--noout", "--schema", schema, path });
    QVERIFY(lint.waitForFinished(60000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included at the
// end because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestMeasurementExport)
#include "tst_measurementexport.moc"
