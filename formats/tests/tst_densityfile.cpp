// The density-balance file against hand-written expected texts: the spectral
// text form, the rotated form of a VR-3, the colorimetric layout with its
// column letters, empty measurements, odd dates and instruments, the file of
// a run stopped part-way read back by the CGATS reader, sheets stored out of
// page order, and the failures that must leave no file behind.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "CIODataFile.h"
#include "CModel.h"
#include "CgatsText.h"
#include "ExportTestModel.h"
#include "SpectralBlock.h"

namespace {

// Slash-separated form handed to the writer as the measurement date; the CREATED line is expected
// to show it as 2024-03-01T09:30:00. Streaming a const char* into a test row stores a QString, so
// it fits the QString columns of the tables below.
const char* const DATE = "2024/03/01 09:30:00";

// A reading is tied to its patch by position only: it has no ID, and the fields run area, row,
// column, while tPatch puts the ID first. Both are filled from brace lists, so the field order
// here is part of each table of the tests.
struct tEntry
{
    int area, row, column;
    float reflectance; // 0: an entry never measured (display colour space 0)
};

// All positions are 0-based within their area. The written name counts rows from 1 and columns
// across the areas, so area 1, row 3, column 1 behind a first area of three columns becomes E4.
struct tPatch
{
    int id, area, row, column;
};

// One chart sheet: area column counts, then the patches in list order.
void FillChartSheet(tChartDefinitionData& sheet, const QVector<int>& columns, const QVector<tPatch>& patches)
{
    // The fixed nine rows per area limit patch rows to 0..8. An area's PatchCount is the full
    // grid, while the sheet's own PatchCount is the length of the list; a test may therefore list
    // only a few patches of a large layout.
    sheet.AreaCount = unsigned(columns.size());
    for (int a = 0; a < columns.size(); ++a) {
        sheet.AreaLayout[a].ColumnCount = unsigned(columns[a]);
        sheet.AreaLayout[a].RowCount = 9;
        sheet.AreaLayout[a].PatchCount = unsigned(columns[a] * 9);
    }
    sheet.PatchCount = unsigned(patches.size());
    // The trailing parentheses zero the fields that are not set below. The sheet holds this array
    // by raw pointer, and the tests hand it back through FreeChart.
    sheet.PatchColors = new tChartDefinitionData::PatchColor[patches.size()]();
    for (int i = 0; i < patches.size(); ++i) {
        sheet.PatchColors[i].ID = patches[i].id;
        sheet.PatchColors[i].Area = patches[i].area;
        sheet.PatchColors[i].Row = patches[i].row;
        sheet.PatchColors[i].Column = patches[i].column;
        sheet.PatchColors[i].ColorSpace = ColorSpaceCMYK;
    }
}

// A measured sheet of chart sheet `page` (1-based; 0: a sheet that names none).
void FillMeasureSheet(tMeasurementData& sheet, const QVector<tEntry>& entries, int page = 1)
{
    // The page is what ties a measured sheet to its chart sheet; sheetsPairWithTheirPages stores
    // sheets out of order, and with page 0, to check this.
    sheet.Page = page;
    sheet.PatchCount = entries.size();
    // Zeroing matters here: an entry with reflectance 0 is skipped below and must keep colour
    // space 0, which is what marks it as never measured.
    sheet.MeasureData = new tMeasurementData::tMeasureData[entries.size()]();
    for (int i = 0; i < entries.size(); ++i) {
        tMeasurementData::tMeasureData& e = sheet.MeasureData[i];
        e.Area = entries[i].area;
        e.Row = entries[i].row;
        e.Column = entries[i].column;
        // An entry becomes a measured one by its colour space, its block tag and its spectrum
        // together, and MeasuredCount grows only for these. Six entries of which two have a
        // reflectance give PatchCount 6 and MeasuredCount 2.
        if (entries[i].reflectance > 0) {
            e.ColorSpace = ColorSpaceRGB;
            e.PreRadFactor.Value[SPECTRAL_BLOCK_TAG] = SPECTRAL_BLOCK_LAYOUT_V1;
            // The spectrum rises by 0.001 per band, so 0.5 gives 0.500 in band 0 and 0.510 in band
            // 10. With a flat spectrum, bands written in the wrong order would go unnoticed.
            for (int b = 0; b < SPECTRAL_BLOCK_BANDS; ++b)
                e.PreRadFactor.Value[SPECTRAL_BLOCK_REFLECTANCE + b] = entries[i].reflectance + 0.001f * float(b);
            ++sheet.MeasuredCount;
        }
    }
}

// A file that cannot be opened reads as empty, so a missing output shows up as a failed comparison
// and not as a separate error.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Undoes the rotation of the written file, in which each byte is turned right by one bit. Example:
// 0xB0 shifted left is 0x160, the cast drops the ninth bit to leave 0x60, and the old top bit
// comes back as bit 0, giving 0x61, the letter a.
QByteArray RotateLeft(const QByteArray& bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        // The byte must be unsigned before the shift: where char is signed, 0xB0 is negative, and
        // shifting it right by 7 would give -1 and set every bit of the result.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = char(static_cast<unsigned char>((b << 1) | (b >> 7)));
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first and
// cleanupTestCase last, and calls a slot once per row of the slot with the same name plus _data. A
// test builds a chart and a measurement by hand, lets CIODataFile write them into m_dir, and
// compares the bytes with text put together by Header and Row. The tests share only the running
// model and the folder.
class TestDensityFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void layouts_data();
    void layouts();
    void columnLetters();
    void stoppedRunReadsBack_data();
    void stoppedRunReadsBack();
    void sheetsPairWithTheirPages_data();
    void sheetsPairWithTheirPages();
    void rotation_data();
    void rotation();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();

private:
    // Values the program's one colour engine gives for an entry.
    tMeasurementValue Values(float reflectance);
    // The name is used in the colorimetric layout only; spectral rows go from the ID straight to
    // the bands.
    QString Row(int id, float reflectance, bool spectral, const QString& name, const QString& lineEnd);
    QString Header(const QString& created, const QString& device, const QString& serial, bool spectral,
                   unsigned sets, const QString& lineEnd);

    // Both the writer under test and Values take their numbers from this one model. The tests thus
    // check which reading lands in which row and how it is printed, not whether the colour
    // calculation is right.
    CExportTestModel m_rig;
    // The folder goes away with the test object. Several table rows write to the same file name in
    // it, so each must overwrite or remove what the row before it left.
    QTemporaryDir m_dir;
};

void TestDensityFile::initTestCase()
{
    // Header expects this name in the FILE_DESCRIPTOR line, so it has to be set before the first
    // file is written.
    QCoreApplication::setApplicationName(QStringLiteral("Mervik"));
    // A failed check in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a started model.
    QVERIFY(m_rig.Start(ColorSpaceCMYK));
    QVERIFY(m_dir.isValid());
}

void TestDensityFile::cleanupTestCase()
{
    m_rig.Stop();
}

// Puts one reading through FillMeasureSheet, so the factor block is built exactly as in the sheets
// the tests write, and then through the model's calculation with default settings under M1.
tMeasurementValue TestDensityFile::Values(float reflectance)
{
    tMeasurementData sheet;
    FillMeasureSheet(sheet, { { 0, 0, 0, reflectance } });
    tMeasurementValue value;
    const tMeasureConditionSetting setting;
    const FuncRetCode result =
        m_rig.model->CalculateMeasureData(&value, sheet.MeasureData[0].PreRadFactor.Value, &setting, MeasureConditionM1);
    // This sheet stands alone, outside a tMeasurementDataSheets record, so its array is freed by
    // hand here and not by FreeMeasure.
    delete[] sheet.MeasureData;
    // QVERIFY returns without a value and cannot be used in a function that returns one, so a
    // failure is only logged here.
    if (result != 0)
        qWarning("calculation failed: %d", result);
    return value;
}

QString TestDensityFile::Row(int id, float reflectance, bool spectral, const QString& name, const QString& lineEnd)
{
    const tMeasurementValue v = Values(reflectance);
    QString row = QString::number(id);
    // Spectral values carry four decimals, which still shows the 0.001 step between bands. The
    // colorimetric row is ID, name, XYZ and Lab, eight fields as Header states, with seven
    // decimals for the values.
    if (spectral) {
        for (float s : v.Spectrum)
            row += QLatin1Char('\t') + QString::number(double(s), 'f', 4);
    } else {
        row += QLatin1Char('\t') + name;
        for (float x : v.XYZ)
            row += QLatin1Char('\t') + QString::number(double(x), 'f', 7);
        for (float l : v.Lab)
            row += QLatin1Char('\t') + QString::number(double(l), 'f', 7);
    }
    return row + lineEnd;
}

QString TestDensityFile::Header(const QString& created, const QString& device, const QString& serial, bool spectral,
                                unsigned sets, const QString& e)
{
    QString fields = QStringLiteral("SAMPLE_ID");
    if (spectral) {
        // From 380 to 730 in steps of 10 there are 36 bands; with SAMPLE_ID that makes the 37
        // fields stated under NUMBER_OF_FIELDS.
        for (int nm = 380; nm <= 730; nm += 10)
            fields += QStringLiteral("\tnm%1").arg(nm);
    } else {
        fields += QStringLiteral("\tSAMPLE_NAME\tXYZ_X\tXYZ_Y\tXYZ_Z\tLAB_L\tLAB_A\tLAB_B");
    }
    // The two WEIGHTING_FUNCTION lines are both expected, in this order. The caller chooses the
    // line end, because the rotated form uses CR LF where the plain one uses LF, and passes the
    // row count, because it can differ from the stored count.
    return "ORIGINATOR\t\"QELVARIN, INC.\"" + e + "FILE_DESCRIPTOR\t\"Mervik\"" + e + "CREATED\t\"" + created + "\"" + e
        + "INSTRUMENTATION\t\"QELVARIN, INC. " + device + "\"" + e + "SERIAL\t\"" + serial + "\"" + e
        + "MEASUREMENT_GEOMETRY\t\"45/0\"" + e + "MEASUREMENT_SOURCE\t\"ILLUMINANT, D50\"" + e
        + "WEIGHTING_FUNCTION\t\"ILLUMINANT, D50\"" + e + "WEIGHTING_FUNCTION\t\"Observer, 2 degree\"" + e
        + "NUMBER_OF_FIELDS\t" + (spectral ? "37" : "8") + e + "BEGIN_DATA_FORMAT" + e + fields + e + "END_DATA_FORMAT"
        + e + "NUMBER_OF_SETS\t" + QString::number(sets) + e + "BEGIN_DATA" + e;
}

void TestDensityFile::layouts_data()
{
    // Template type 0 selects the spectral layout, while 1 and 2 both give the colorimetric one.
    // Device numbers 0 to 3 stand for VR-8, VR-6, VR-3 and VR-3 WL.
    QTest::addColumn<int>("templateType");
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("expectedDevice");
    QTest::addColumn<QString>("expectedCreated");

    QTest::newRow("VR-8 spectral") << 0 << 0 << DATE << 1 << "VR-8" << "2024-03-01T09:30:00";
    QTest::newRow("VR-6 spectral") << 0 << 1 << DATE << 1 << "VR-6" << "2024-03-01T09:30:00";
    QTest::newRow("VR-8 colorimetric") << 2 << 0 << DATE << 1 << "VR-8" << "2024-03-01T09:30:00";
    QTest::newRow("VR-3 colorimetric is never rotated") << 1 << 2 << DATE << 1 << "VR-3" << "2024-03-01T09:30:00";
    QTest::newRow("VR-3 spectral rotated") << 0 << 2 << DATE << 1 << "VR-3" << "2024-03-01T09:30:00";
    QTest::newRow("VR-3 WL spectral rotated") << 0 << 3 << DATE << 1 << "VR-3 WL" << "2024-03-01T09:30:00";
    // A date that does not parse still gives a file: CREATED is written with empty quotes and the
    // call returns 0.
    QTest::newRow("unparsable date") << 0 << 0 << "01.03.2024 09:30" << 1 << "VR-8" << "";
    // For a device number without a name the text after the maker's name is empty, so the
    // INSTRUMENTATION value ends in a space.
    QTest::newRow("unknown instrument") << 0 << 7 << DATE << 1 << "" << "2024-03-01T09:30:00";
    // Without sheets the result is still a complete file: header, NUMBER_OF_SETS 0, and END_DATA
    // directly after BEGIN_DATA.
    QTest::newRow("zero sheets") << 0 << 0 << DATE << 0 << "VR-8" << "2024-03-01T09:30:00";
    QTest::newRow("zero sheets colorimetric") << 1 << 0 << DATE << 0 << "VR-8" << "2024-03-01T09:30:00";
}

void TestDensityFile::layouts()
{
    QFETCH(int, templateType);
    QFETCH(int, device);
    QFETCH(QString, date);
    QFETCH(int, sheets);
    QFETCH(QString, expectedDevice);
    QFETCH(QString, expectedCreated);

    // Sheet 0: patches 3, 1, 2 in list order (two areas of 3 and 2 columns),
    // a patch never measured (ID 4), a patch without an entry (ID 6), two
    // patches of ID 5, and an entry that lies at no patch.
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 1;
    chart.Sheets = new tChartDefinitionData[1]();
    FillChartSheet(chart.Sheets[0], { 3, 2 },
                   { { 3, 0, 0, 0 }, { 1, 0, 0, 2 }, { 2, 1, 3, 1 }, { 4, 0, 1, 0 }, { 6, 0, 2, 2 }, { 5, 1, 0, 0 },
                     { 5, 0, 0, 1 } });
    tMeasurementDataSheets measurement;
    measurement.MeasureDevice = device;
    measurement.SerialNumber = QStringLiteral("SN-0042");
    // A record holds exactly SheetCount sheets (none: Sheets is null), as the store and the data buffer
    // make them; FreeMeasure frees what SheetCount names.
    measurement.SheetCount = unsigned(sheets);
    if (sheets > 0) {
        measurement.Sheets = new tMeasurementData[1]();
        // Matched by position, the readings belong to IDs 3, 1, 2, 4 (never measured), 5 in area 1
        // and 5 in area 0; the last lies at row 5, column 5, where the chart has no patch. Each
        // reading has its own reflectance, so a swapped row changes the text.
        FillMeasureSheet(measurement.Sheets[0], { { 0, 0, 0, 0.30f }, { 0, 0, 2, 0.123456f }, { 1, 3, 1, 0.5f },
                                                  { 0, 1, 0, 0.0f }, { 1, 0, 0, 0.7f }, { 0, 0, 1, 0.8f },
                                                  { 0, 5, 5, 0.9f } });
    }
    // The store's count differs from the rows the file holds: NUMBER_OF_SETS
    // gives the rows (five on sheet 0: patches 4 and 6 and the entry at no
    // patch give none, the two patches of ID 5 one each).
    measurement.MeasuredCount = 17;

    const bool spectral = templateType == 0;
    // Rotation needs both the spectral layout and one of the two VR-3 devices. The line end
    // follows the same condition.
    const bool rotated = spectral && (device == 2 || device == 3);
    const QString e = rotated ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString expected =
        Header(expectedCreated, expectedDevice, QStringLiteral("SN-0042"), spectral, sheets > 0 ? 5 : 0, e);
    if (sheets > 0) {
        // ID order; of the two ID 5 patches the sort leaves the later one first.
        expected += Row(1, 0.123456f, spectral, QStringLiteral("C1"), e);
        // E4: area 1 starts after the three columns of area 0, so its column 1 is the fifth
        // letter, and row 3 is written as 4.
        expected += Row(2, 0.5f, spectral, QStringLiteral("E4"), e);
        expected += Row(3, 0.30f, spectral, QStringLiteral("A1"), e);
        // Equal IDs leave the order of the two rows to the sort, so it is taken from
        // CreateSortPatchColor itself. The area then tells the two apart: area 1 is D1 with 0.7,
        // area 0 is B1 with 0.8.
        const QVector<tChartDefinitionData::PatchColor> order = CIODataFile::CreateSortPatchColor(chart.Sheets[0]);
        for (const auto& p : order) {
            if (p.ID == 5)
                expected += p.Area == 1 ? Row(5, 0.7f, spectral, QStringLiteral("D1"), e)
                                        : Row(5, 0.8f, spectral, QStringLiteral("B1"), e);
        }
    }
    expected += "END_DATA" + e;

    const QString path = m_dir.filePath(QStringLiteral("layout.txt"));
    // The same name serves each row of the table; without the removal, a run that wrote nothing
    // could be compared against the previous row's file.
    QFile::remove(path);
    CIODataFile files(m_rig.model.get());
    const tMeasureConditionSetting setting;
    QCOMPARE(files.OutputDensityMeasurement(path, date, templateType, setting, measurement, chart), 0);
    const QByteArray bytes = ReadBytes(path);
    QCOMPARE(QString::fromUtf8(rotated ? RotateLeft(bytes) : bytes), expected);
    // QString::fromUtf8 drops a leading byte order mark, so the comparison above would pass with
    // one present. That is why the raw bytes are checked.
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    FreeChart(chart);
    FreeMeasure(measurement);
}

void TestDensityFile::columnLetters()
{
    // 30 columns in two areas: the 27th column is "[", the 28th "\".
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 2;
    chart.Sheets = new tChartDefinitionData[2]();
    // Area 1 starts at column index 20, so its column 6 has index 26, and A (65) plus 26 is 91,
    // the code of "[". Column 7 gives 92, the backslash.
    FillChartSheet(chart.Sheets[0], { 20, 10 }, { { 1, 1, 0, 6 }, { 2, 1, 1, 7 }, { 3, 0, 8, 0 } });
    FillChartSheet(chart.Sheets[1], { 2 }, { { 4, 0, 0, 1 } });
    tMeasurementDataSheets measurement;
    measurement.SheetCount = 2;
    measurement.Sheets = new tMeasurementData[2]();
    FillMeasureSheet(measurement.Sheets[0], { { 1, 0, 6, 0.4f }, { 1, 1, 7, 0.4f }, { 0, 8, 0, 0.4f } });
    FillMeasureSheet(measurement.Sheets[1], { { 0, 0, 1, 0.4f } }, 2);
    measurement.MeasuredCount = 4;

    const QString path = m_dir.filePath(QStringLiteral("letters.txt"));
    CIODataFile files(m_rig.model.get());
    QCOMPARE(files.OutputDensityMeasurement(path, QString::fromLatin1(DATE), 1, tMeasureConditionSetting(), measurement,
                                            chart),
             0);
    QStringList names;
    const QStringList lines = QString::fromUtf8(ReadBytes(path)).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Only data rows and the line of field names have eight tab-separated fields; the other
        // header lines have two or fewer. Leaving out the SAMPLE_ID line keeps just the rows.
        if (fields.size() == 8 && fields[0] != QLatin1String("SAMPLE_ID"))
            names << fields[0] + QLatin1Char(':') + fields[1];
    }
    // The run restarts at A on the second sheet.
    QCOMPARE(names, QStringList({ "1:[1", "2:\\2", "3:A9", "4:B1" }));
    FreeChart(chart);
    FreeMeasure(measurement);
}

void TestDensityFile::stoppedRunReadsBack_data()
{
    QTest::addColumn<int>("templateType");
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("sheets");        // chart sheets, all fed but the last stopped part-way
    QTest::addColumn<int>("measuredOnLast"); // patches of the last sheet measured before the stop
    QTest::addColumn<QList<int>>("ids");    // the IDs of the rows read back, in order

    // Each sheet has six patches; sheet s holds the IDs 10 * s + 1 .. 10 * s + 6.
    QTest::newRow("one sheet, spectral text") << 0 << 0 << 1 << 2 << QList<int>({ 1, 2 });
    QTest::newRow("one sheet, colorimetric") << 1 << 0 << 1 << 3 << QList<int>({ 1, 2, 3 });
    QTest::newRow("two sheets, spectral rotated") << 0 << 2 << 2 << 1
                                                  << QList<int>({ 1, 2, 3, 4, 5, 6, 11 });
    // Device 3 together with a colorimetric template must stay unrotated, so this row is parsed
    // from the bytes as written.
    QTest::newRow("two sheets, colorimetric") << 2 << 3 << 2 << 4
                                              << QList<int>({ 1, 2, 3, 4, 5, 6, 11, 12, 13, 14 });
    // With nothing measured the file has no rows, yet the reader must still accept it with
    // NUMBER_OF_SETS 0.
    QTest::newRow("stopped before the first patch") << 0 << 0 << 1 << 0 << QList<int>();
    QTest::newRow("complete run") << 1 << 0 << 2 << 6
                                  << QList<int>({ 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16 });
}

// A run stopped with Cancel keeps the entries of its last sheet that were
// never measured, and the store counts the chart's patches: the file states
// the rows it holds, so that a CGATS reader takes it.
void TestDensityFile::stoppedRunReadsBack()
{
    QFETCH(int, templateType);
    QFETCH(int, device);
    QFETCH(int, sheets);
    QFETCH(int, measuredOnLast);
    QFETCH(QList<int>, ids);

    tChartDefinitionDataSheets chart;
    chart.SheetCount = unsigned(sheets);
    chart.Sheets = new tChartDefinitionData[sheets]();
    tMeasurementDataSheets measurement;
    measurement.MeasureDevice = device;
    measurement.SheetCount = unsigned(sheets);
    measurement.Sheets = new tMeasurementData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        QVector<tPatch> patches;
        QVector<tEntry> entries;
        for (int p = 0; p < 6; ++p) {
            // Six patches fill two rows of three columns. For s = 1 and p = 4 this gives ID 15 at
            // row 1, column 1.
            patches.append({ 10 * s + p + 1, 0, p / 3, p % 3 });
            // Sheets before the last are complete; on the last, only the first measuredOnLast
            // patches have a reading. The rest keep an entry with reflectance 0, as a stopped run
            // leaves them.
            const bool measured = s < sheets - 1 || p < measuredOnLast;
            entries.append({ 0, p / 3, p % 3, measured ? 0.2f + 0.1f * float(p) : 0.0f });
        }
        FillChartSheet(chart.Sheets[s], { 3 }, patches);
        FillMeasureSheet(measurement.Sheets[s], entries, s + 1);
    }
    // Deliberately the patch count of the chart and not the number of readings: with one sheet and
    // two patches measured this is 6, while the file must state 2.
    measurement.MeasuredCount = 6 * sheets;

    const QString path = m_dir.filePath(QStringLiteral("stopped.txt"));
    CIODataFile files(m_rig.model.get());
    QCOMPARE(files.OutputDensityMeasurement(path, QString::fromLatin1(DATE), templateType, tMeasureConditionSetting(),
                                            measurement, chart),
             0);
    const QByteArray bytes = ReadBytes(path);
    const bool rotated = templateType == 0 && (device == 2 || device == 3);
    // The reader works on plain text, so a rotated file has to be turned back first, under the
    // same condition as in layouts.
    const CCgatsText cgats = CCgatsText::Parse(QString::fromUtf8(rotated ? RotateLeft(bytes) : bytes), 1000);
    QVERIFY(!cgats.setsMismatch);
    QVERIFY(!cgats.Refused());
    QCOMPARE(cgats.KeywordNumber(QStringLiteral("NUMBER_OF_SETS")), ids.size());
    QList<int> read;
    for (const QStringList& row : cgats.rows) {
        // Each row must be as wide as the header says: 37 fields in the spectral layout, 8 in the
        // colorimetric one.
        QCOMPARE(row.size(), cgats.KeywordNumber(QStringLiteral("NUMBER_OF_FIELDS")));
        read << row.value(0).toInt();
    }
    QCOMPARE(read, ids);
    FreeChart(chart);
    FreeMeasure(measurement);
}

void TestDensityFile::sheetsPairWithTheirPages_data()
{
    QTest::addColumn<QList<int>>("pages");    // the Page of each measured sheet, in stored order
    QTest::addColumn<QList<int>>("measured"); // the chart sheets (0-based) the written rows come from, in order

    QTest::newRow("in page order") << QList<int>({ 1, 2 }) << QList<int>({ 0, 1 });
    QTest::newRow("second page measured first") << QList<int>({ 2, 1 }) << QList<int>({ 0, 1 });
    // There may be fewer measured sheets than chart sheets. The single sheet sits at place 0 but
    // names page 2, so pairing by place would give it the IDs 1 to 3 where 11 to 13 are expected.
    QTest::newRow("second page alone") << QList<int>({ 2 }) << QList<int>({ 1 });
    QTest::newRow("sheets naming no page pair by their place") << QList<int>({ 0, 0 }) << QList<int>({ 0, 1 });
}

// Sheets are stored in the order they were measured: each row carries the ID
// of the chart sheet the sheet's page names, and the rows follow the chart.
void TestDensityFile::sheetsPairWithTheirPages()
{
    QFETCH(QList<int>, pages);
    QFETCH(QList<int>, measured);

    // Two chart sheets of the same layout: sheet s holds the IDs 10 * s + 1 .. 10 * s + 3.  A measured
    // sheet's readings tell the chart sheet it measured (reflectance 0.2 + 0.3 * s + 0.05 * p).
    auto reflectance = [](int sheet, int p) { return 0.2f + 0.3f * float(sheet) + 0.05f * float(p); };
    tChartDefinitionDataSheets chart;
    chart.SheetCount = 2;
    chart.Sheets = new tChartDefinitionData[2]();
    for (int s = 0; s < 2; ++s)
        FillChartSheet(chart.Sheets[s], { 3 }, { { 10 * s + 1, 0, 0, 0 }, { 10 * s + 2, 0, 0, 1 }, { 10 * s + 3, 0, 0, 2 } });
    tMeasurementDataSheets measurement;
    measurement.SheetCount = unsigned(pages.size());
    measurement.Sheets = new tMeasurementData[pages.size()]();
    for (int i = 0; i < pages.size(); ++i) {
        // Finds the chart sheet a stored sheet was measured from, so that its readings can be made
        // to match. With pages 2, 1 the sheet stored first belongs to chart sheet 1 and gets 0.50,
        // 0.55 and 0.60; page 0 falls back to the place in the list.
        const int sheet = pages[i] > 0 ? pages[i] - 1 : i;
        FillMeasureSheet(measurement.Sheets[i],
                         { { 0, 0, 0, reflectance(sheet, 0) }, { 0, 0, 1, reflectance(sheet, 1) },
                           { 0, 0, 2, reflectance(sheet, 2) } },
                         pages[i]);
    }
    measurement.MeasuredCount = 3 * unsigned(pages.size());

    QString expected;
    // Rows are expected in chart order, not in stored order. Chart sheet 1 with p = 2 gives ID 13,
    // reflectance 0.60 and the name C1.
    for (int sheet : measured) {
        for (int p = 0; p < 3; ++p)
            expected += Row(10 * sheet + p + 1, reflectance(sheet, p), false, QString(QChar('A' + p)) + QLatin1Char('1'),
                            QStringLiteral("\n"));
    }
    const QString path = m_dir.filePath(QStringLiteral("pages.txt"));
    CIODataFile files(m_rig.model.get());
    QCOMPARE(files.OutputDensityMeasurement(path, QString::fromLatin1(DATE), 1, tMeasureConditionSetting(), measurement,
                                            chart),
             0);
    const QString text = QString::fromUtf8(ReadBytes(path));
    // The line feed is part of the search text so that BEGIN_DATA_FORMAT does not match; END_DATA
    // below is told from END_DATA_FORMAT in the same way. Only the rows between the two marks are
    // compared.
    const int begin = text.indexOf(QStringLiteral("BEGIN_DATA\n")) + int(qstrlen("BEGIN_DATA\n"));
    const int end = text.indexOf(QStringLiteral("END_DATA\n"), begin);
    QVERIFY(begin > 0 && end >= begin);
    QCOMPARE(text.mid(begin, end - begin), expected);
    FreeChart(chart);
    FreeMeasure(measurement);
}

void TestDensityFile::rotation_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Rotating right by one bit moves the lowest bit to the top: a is 0x61, odd, and becomes 0xB0,
    // while b is 0x62, even, and simply halves to 0x31.
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("\xB0\x31\xB1");
    QTest::newRow("CR LF") << QByteArray("\r\n") << QByteArray("\x86\x05");
    QTest::newRow("TAB") << QByteArray("\t") << QByteArray("\x84");
    // Edge values: 0xFF stays as it is, 0x01 wraps round to 0x80, and 0x80 moves down to 0x40
    // without its sign being copied.
    QTest::newRow("high bit") << QByteArray("\xFF\x01\x80") << QByteArray("\xFF\x80\x40");
}

void TestDensityFile::rotation()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CIODataFile::RotateDensityBytes(text), bytes);
    // Checks the helper of this test as well, since layouts and stoppedRunReadsBack rely on it to
    // read rotated files.
    QCOMPARE(RotateLeft(bytes), text);
}

void TestDensityFile::failuresLeaveNoFile_data()
{
    QTest::addColumn<int>("chartSheets");
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<int>("result");
    // The measurement always has two sheets here, so a chart with one leaves the second without a
    // partner.
    QTest::newRow("chart with fewer sheets") << 1 << false << int(CIODataFile::ErrorDensitySheets);
    QTest::newRow("folder missing") << 2 << true << int(CIODataFile::ErrorFileOpen);
}

void TestDensityFile::failuresLeaveNoFile()
{
    QFETCH(int, chartSheets);
    QFETCH(bool, folderMissing);
    QFETCH(int, result);
    tChartDefinitionDataSheets chart;
    chart.SheetCount = unsigned(chartSheets);
    chart.Sheets = new tChartDefinitionData[chartSheets]();
    for (int s = 0; s < chartSheets; ++s)
        FillChartSheet(chart.Sheets[s], { 2 }, { { 1, 0, 0, 0 } });
    tMeasurementDataSheets measurement;
    measurement.SheetCount = 2;
    measurement.Sheets = new tMeasurementData[2]();
    for (int s = 0; s < 2; ++s)
        FillMeasureSheet(measurement.Sheets[s], { { 0, 0, 0, 0.5f } }, s + 1);

    const QString folder = m_dir.filePath(folderMissing ? QStringLiteral("gone") : QStringLiteral("kept"));
    // Only the folder "kept" is made. The path through "gone" therefore has no parent folder, and
    // opening the file has to fail.
    QDir().mkpath(m_dir.filePath(QStringLiteral("kept")));
    // Covers both layouts with a plain and a rotating device, so the spectral, rotated and
    // colorimetric forms each have to fail without leaving a file.
    for (int templateType : { 0, 1 }) {
        for (int device : { 0, 2 }) {
            const QString path = folder + QStringLiteral("/A12.txt");
            QFile::remove(path);
            CIODataFile files(m_rig.model.get());
            measurement.MeasureDevice = device;
            QCOMPARE(files.OutputDensityMeasurement(path, QString::fromLatin1(DATE), templateType,
                                                    tMeasureConditionSetting(), measurement, chart),
                     result);
            QVERIFY(!QFile::exists(path));
        }
    }
    // An old file of that name stays as it was.
    if (!folderMissing) {
        const QString path = folder + QStringLiteral("/old.txt");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        // Closing flushes the text to disk before the writer is given the same path.
        old.close();
        CIODataFile files(m_rig.model.get());
        // This call fails for the missing chart sheet. The device is still 2 from the loop above,
        // so with template 0 it is the rotated form that is tried.
        QVERIFY(files.OutputDensityMeasurement(path, QString::fromLatin1(DATE), 0, tMeasureConditionSetting(), measurement,
                                               chart)
                != 0);
        // A writer that emptied the target before finding the error would leave nothing to read
        // here, so the old text shows that the failure did not touch the file.
        QCOMPARE(ReadBytes(path), QByteArray("old"));
    }
    FreeChart(chart);
    FreeMeasure(measurement);
}

// Supplies main and the application object. The class with Q_OBJECT is declared in a .cpp file, so
// its generated moc code has to be included after it, or the program would not link.
QTEST_MAIN(TestDensityFile)
#include "tst_densityfile.moc"
