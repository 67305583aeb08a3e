// The five store file kinds against byte sequences built by hand from their
// layout, old versions, and damaged files.

#include "CDocumentFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <functional>

namespace {

// Big-endian bytes written by hand, independent of QDataStream.
struct Bytes
{
    // Holds the bytes gathered so far. Each append method returns the object itself, so a record
    // can be written as one chain in file order.
    QByteArray data;

    // Keeps the low 8 bits, so a version such as 0xFF can be passed as a plain int.
    Bytes& i8(int v)
    {
        data.append(char(v & 0xFF));
        return *this;
    }
    // Takes 64 bits so that a negative number and an unsigned marker can both be passed. The cast
    // to quint32 wraps modulo 2^32, so -1 and 0xFFFFFFFF both give FF FF FF FF. The highest byte
    // goes first: 300 becomes 00 00 01 2C.
    Bytes& i32(qint64 v)
    {
        const quint32 u = quint32(v);
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((u >> shift) & 0xFF));
        return *this;
    }
    // Copies the bit pattern into an integer and shifts that out from the top byte down, so the
    // result does not depend on the byte order of the machine running the test.
    Bytes& f64(double v)
    {
        quint64 u = 0;
        std::memcpy(&u, &v, 8);
        for (int shift = 56; shift >= 0; shift -= 8)
            data.append(char((u >> shift) & 0xFF));
        return *this;
    }
    // The length counts bytes, not characters, at two per UTF-16 unit: "Proof" is the number 10
    // followed by 10 bytes. A null string is the marker 0xFFFFFFFF with no body, while an empty
    // one is a length of 0. floatsAndStringsRoundTrip relies on that difference.
    Bytes& str(const QString& s)
    {
        if (s.isNull())
            return i32(0xFFFFFFFF);
        i32(s.size() * 2);
        for (const QChar c : s) {
            data.append(char(c.unicode() >> 8));
            data.append(char(c.unicode() & 0xFF));
        }
        return *this;
    }
    // A 32-bit count and then 8 bytes per value, so a list of two takes 20 bytes. Values that are
    // float in memory appear here as doubles.
    Bytes& list(const QList<double>& values)
    {
        i32(values.size());
        for (double v : values)
            f64(v);
        return *this;
    }
    Bytes& raw(const QByteArray& bytes)
    {
        data.append(bytes);
        return *this;
    }
};

// Gives an empty array when the file cannot be opened. Compared with expected bytes, that fails
// the test just as wrong content would.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// QVERIFY and QCOMPARE leave the function they stand in, here only this helper: the calling test
// is marked as failed but runs on. The file is closed when the helper returns, so the bytes are on
// disk before a reader opens it.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// The explicit length keeps the array at 8 bytes without looking for a terminating zero. It
// matches both scan sizes in use, 4 x 2 and 2 x 4 pixels at 8 bits each.
const QByteArray IMAGE_8("\x01\x02\x03\x04\x05\x06\x07\x08", 8);

// One sheet: A4, one area of 2 rows x 2 columns holding 3 patches, one clip
// quadrilateral and a 4 x 2 pixel scan; patches of colour spaces 0, 1 and 2.
void FillSheet(tChartDefinitionData& sheet, int patchBase)
{
    // The values set here must stay in step with AppendSheetBytes, which spells out the same sheet
    // as bytes. Changing one without the other breaks the byte comparisons.
    sheet.Width = 21000;
    sheet.Height = 29700;
    sheet.PatchCount = 3;
    sheet.AreaCount = 1;
    sheet.AreaLayout[0].RowCount = 2;
    sheet.AreaLayout[0].ColumnCount = 2;
    sheet.AreaLayout[0].PatchCount = 3;
    sheet.AreaCoordinate[0] = {1000, 2000, 600, 700, 650, 750};
    sheet.Clip = 1;
    sheet.ClipAreaCount = 1;
    sheet.ClipArea[0] = {1, 2, 3, 4, 5, 6, 7, 8};
    sheet.ImageWidth = 4;
    sheet.ImageHeight = 2;
    sheet.BitPerPixel = 8;
    // Allocated with new[] and released by FreeChart along with the chart that holds the sheet.
    sheet.ImageData = new unsigned char[8];
    std::memcpy(sheet.ImageData, IMAGE_8.constData(), 8);
    sheet.PatchColors = new tChartDefinitionData::PatchColor[3]();
    // The patches use 2, 3 and 4 of these values, as their colour spaces 0, 1 and 2 call for. The
    // fraction 0.5 is exact in both float and double, so its stored form can be written by hand.
    const float values[3][4] = {{10, 20, 0, 0}, {255, 128, 0.5f, 0}, {0, 25, 50, 100}};
    for (int i = 0; i < 3; ++i) {
        auto& patch = sheet.PatchColors[i];
        patch.ID = patchBase + i;
        patch.Area = 0;
        // Fills the 2 x 2 area row by row: patches 0, 1 and 2 land on (0,0), (0,1) and (1,0),
        // which leaves the last cell empty.
        patch.Row = i / 2;
        patch.Column = i % 2;
        patch.ColorSpace = i;
        std::memcpy(patch.ColorValue, values[i], sizeof(values[i]));
        patch.ColorValue[7] = 99.0f; // beyond the significant values: not stored
    }
    // The QR rectangle and the resolution are not part of the sheet's own bytes. A designation
    // chart stores them after all its sheets, depending on the version, and the other kinds with a
    // chart leave them out.
    sheet.BarcodeCoordinate = {100, 200, 1000, 1000};
    sheet.ImageDPI = 300;
}

// Writes what FillSheet sets, in file order: size and counts, areas, clip quadrilaterals, scan,
// patches. damagedFiles_data computes its offsets from this order, so a field added here moves
// them.
void AppendSheetBytes(Bytes& b, int patchBase)
{
    b.i32(21000).i32(29700).i32(3).i32(1);
    // One area takes 36 bytes: rows, columns and patch count, followed by its six coordinates.
    b.i32(2).i32(2).i32(3).i32(1000).i32(2000).i32(600).i32(700).i32(650).i32(750);
    b.i32(1).i32(1).i32(1).i32(2).i32(3).i32(4).i32(5).i32(6).i32(7).i32(8);
    // Width, height, bits per pixel and the length in bytes, then the pixels: 4 x 2 at 8 bits
    // gives the 8.
    b.i32(4).i32(2).i32(8).i32(8).raw(IMAGE_8);
    // A patch is its ID, area, row, column and colour space, then a list of just the significant
    // values. The three patches therefore differ in length: 40, 48 and 56 bytes.
    b.i32(patchBase).i32(0).i32(0).i32(0).i32(0).list({10, 20});
    b.i32(patchBase + 1).i32(0).i32(0).i32(1).i32(1).list({255, 128, 0.5});
    b.i32(patchBase + 2).i32(0).i32(1).i32(0).i32(2).list({0, 25, 50, 100});
}

// Patch IDs run on across sheets, so three sheets carry 1 to 3, 4 to 6 and 7 to 9. The caller
// releases the result with FreeChart.
tChartDefinitionDataSheets MakeChart(int sheets)
{
    tChartDefinitionDataSheets chart;
    chart.Kind = 0;
    chart.SheetCount = unsigned(sheets);
    chart.ChartPatchCount = unsigned(3 * sheets);
    chart.UNIT = 0;
    chart.Barcode = 1;
    chart.Recog = 3;
    chart.Sheets = new tChartDefinitionData[sheets]();
    for (int i = 0; i < sheets; ++i)
        FillSheet(chart.Sheets[i], 1 + 3 * i);
    return chart;
}

// One measured sheet of two points with a 2 x 4 scan.
void FillMeasureSheet(tMeasurementData& sheet, int page)
{
    // Must stay in step with AppendMeasureSheetBytes, which holds the same sheet as bytes.
    sheet.ImageWidth = 2;
    sheet.ImageHeight = 4;
    sheet.BitPerPixel = 8;
    sheet.ImageData = new unsigned char[8];
    std::memcpy(sheet.ImageData, IMAGE_8.constData(), 8);
    sheet.Page = page;
    sheet.PatchCount = 2;
    sheet.MeasuredCount = 1;
    sheet.MeasureData = new tMeasurementData::tMeasureData[2]();
    for (int i = 0; i < 2; ++i) {
        auto& point = sheet.MeasureData[i];
        point.ID = 0;
        point.Area = 0;
        point.Row = 0;
        point.Column = i;
        // The two points differ in column and X position, 1300 and 1301, so a test can tell
        // whether the second point was read from the right place.
        point.PositionX = 1300 + i;
        point.PositionY = 2350;
        point.ColorSpace = 1;
        point.ColorValue[0] = 12;
        point.ColorValue[1] = 34;
        point.ColorValue[2] = 56;
    }
    // Gives spectral values to the first point alone; the bytes expect zeros for the second.
    // Multiples of 0.25 are exact in float as well as in double, so the expected bytes can be
    // computed in double.
    for (int k = 0; k < PRE_RAD_FACTOR_COUNT; ++k)
        sheet.MeasureData[0].PreRadFactor.Value[k] = 0.25f * float(k);
    sheet.ImageDPI = 300;
}

// Unlike a chart sheet, a measured sheet carries its own resolution, as its last four bytes.
// DesignationMeasureBytes relies on that position to build a version 1 file.
void AppendMeasureSheetBytes(Bytes& b, int page)
{
    b.i32(2).i32(4).i32(8).i32(8).raw(IMAGE_8);
    b.i32(page).i32(2).i32(1);
    for (int i = 0; i < 2; ++i) {
        // ID, area, row, column and the two positions take 24 bytes, so the count of spectral
        // values sits at offset 24 of a point.
        b.i32(0).i32(0).i32(0).i32(i).i32(1300 + i).i32(2350);
        QList<double> spectrum;
        for (int k = 0; k < PRE_RAD_FACTOR_COUNT; ++k)
            spectrum.append(i == 0 ? 0.25 * k : 0.0);
        b.list(spectrum);
        b.i32(1).list({12, 34, 56});
    }
    b.i32(300);
}

// MeasuredCount here adds up the sheets' own MeasuredCount of 1 each. The index record that a test
// writes next to it counts points instead, two per sheet. The caller releases the result with
// FreeMeasure.
tMeasurementDataSheets MakeMeasure(int sheets)
{
    tMeasurementDataSheets measure;
    measure.MeasureDevice = 0;
    measure.SerialNumber = QStringLiteral("VR8-1234567");
    measure.SheetCount = unsigned(sheets);
    measure.MeasuredCount = unsigned(sheets);
    measure.MeasurementDiameter = 2;
    // This name and date reach the disk in density measurements only, behind the last sheet. The
    // date is an arbitrary string and need not look like one.
    measure.MeasureName = QStringLiteral("P42");
    measure.MeasureDate = QStringLiteral("192.168.0.9");
    measure.Sheets = new tMeasurementData[sheets]();
    for (int i = 0; i < sheets; ++i)
        FillMeasureSheet(measure.Sheets[i], i + 1);
    return measure;
}

// Sheet count, instrument and serial number, followed by sheets whose pages rise from firstPage.
// The serial number is stored whole, although reading a measurement back may shorten it.
void AppendMeasureBlock(Bytes& b, int sheets, int firstPage = 1)
{
    b.i32(sheets).i32(0).str(QStringLiteral("VR8-1234567"));
    for (int i = 0; i < sheets; ++i)
        AppendMeasureSheetBytes(b, firstPage + i);
}

// Builds the file as the given major version had it. The header and sheets are the same for each;
// the tail grows with the version, so version 3 has the QR rectangle but neither the resolution
// nor the recognition mode.
QByteArray DesignationChartBytes(int major = 5)
{
    Bytes b;
    // Version, name, date, patch total, measuring diameter, UUID and QR flag; the sheet count and
    // unit follow in the next statement.
    b.i8(major).i8(0).str("Proof").str("2024/05/06 07:08:09").i32(3).i32(2).str("{uuid}").i32(1);
    b.i32(1).i32(0);
    AppendSheetBytes(b, 1);
    if (major >= 2)
        b.i32(100).i32(200).i32(1000).i32(1000);
    if (major >= 4)
        b.i32(300);
    if (major >= 5)
        b.i32(3);
    return b.data;
}

// The template and instrument numbers come before the name here, so offsets worked out for a
// designation chart do not apply. The tail never holds a QR rectangle or a resolution, just the
// recognition mode from version 2 on.
QByteArray DensityChartBytes(int major = 2)
{
    Bytes b;
    b.i8(major).i8(0).i32(7).i32(0).str("A4_1 copy").str("2018/01/02 03:04:05").i32(3).i32(0).str("{d}");
    b.i32(1).i32(0);
    AppendSheetBytes(b, 1);
    if (major >= 2)
        b.i32(2);
    return b.data;
}

// The count in the header is the number of points, 2, and not of sheets.
QByteArray DesignationMeasureBytes(int major = 2)
{
    Bytes b;
    b.i8(major).i8(0).str("Meas00001").str("2024/05/06 07:08:09").i32(2).i32(2);
    b.i32(1).i32(0).str(QStringLiteral("VR8-1234567"));
    // The sheet is built on its own so that the resolution can be cut from its end. This works
    // because the file has a single sheet; with more, each would need its own cut.
    Bytes sheet;
    AppendMeasureSheetBytes(sheet, 1);
    QByteArray sheetBytes = sheet.data;
    if (major < 2)
        sheetBytes.chop(4); // no resolution before version 2
    b.raw(sheetBytes);
    return b.data;
}

// A designation chart of `sheets` sheets without areas, patches or scan.
QByteArray ManyEmptySheetsChart(int sheets)
{
    // The header announces 0 patches in total, in agreement with the sheets, so the number of
    // sheets is what stands out in this file.
    Bytes b;
    b.i8(5).i8(0).str("Proof").str("2024/05/06 07:08:09").i32(0).i32(2).str("{uuid}").i32(0);
    b.i32(sheets).i32(0);
    // Nine integers per sheet, one less than the fixed fields in AppendSheetBytes: a scan of size
    // 0 has no length field after its bits per pixel.
    for (int i = 0; i < sheets; ++i)
        b.i32(21000).i32(29700).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    // The tail is stored block by block, not sheet by sheet: first the QR rectangles of all
    // sheets, then all resolutions. With the sheet itself that makes 36 + 16 + 4 = 56 bytes a
    // sheet, or about 280,000 bytes for 5000.
    for (int i = 0; i < sheets; ++i)
        b.i32(0).i32(0).i32(0).i32(0);
    for (int i = 0; i < sheets; ++i)
        b.i32(300);
    b.i32(3);
    return b.data;
}

// A designation measurement of one sheet of `points` points with empty lists.
QByteArray ManyEmptyPointsMeasure(int points)
{
    Bytes b;
    b.i8(2).i8(0).str("Meas00001").str("2024/05/06 07:08:09").i32(points).i32(2);
    b.i32(1).i32(0).str(QStringLiteral("VR8-1234567"));
    // A scan of size 0 without a length field, then page 1 and both point counts.
    b.i32(0).i32(0).i32(0).i32(1).i32(points).i32(points);
    // Nine integers, 36 bytes, for each point: the six position fields, an empty spectral list,
    // the colour space and an empty colour list. 26000 points make 936,000 bytes.
    for (int p = 0; p < points; ++p)
        b.i32(p + 1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    b.i32(300);
    return b.data;
}

// Each sheet holds its resolution whatever major says; the version decides about the name and date
// at the end.
QByteArray DensityMeasureBytes(int major = 3)
{
    Bytes b;
    b.i8(major).i8(0).str("DensityMeas00001").str("2024/05/06 07:08:09").i32(2).i32(2);
    AppendMeasureBlock(b, 1);
    if (major >= 3)
        b.str("P42").str("192.168.0.9");
    return b.data;
}

// A measurement whose points are not all of one length: on its first sheet
// the middle one of three points has two colour values where the others have
// three, and the points of its second sheet carry no spectral values.
QByteArray MixedPointsMeasureBytes(bool density)
{
    // The total of 5 is the three points of the first sheet plus the two of the second.
    Bytes b;
    b.i8(density ? 3 : 2).i8(0).str("Meas00001").str("2024/05/06 07:08:09").i32(5).i32(2);
    b.i32(2).i32(0).str(QStringLiteral("VR8-1234567"));
    // Both scan sizes are 0, so page 1 follows the bits per pixel directly with no length in
    // between.
    b.i32(0).i32(0).i32(8).i32(1).i32(3).i32(3);
    for (int i = 0; i < 3; ++i) {
        b.i32(0).i32(0).i32(0).i32(i).i32(1300 + i).i32(2350);
        QList<double> spectrum;
        for (int k = 0; k < PRE_RAD_FACTOR_COUNT; ++k)
            spectrum.append(0.5 * k);
        b.list(spectrum);
        // The middle point is one double shorter: 1268 bytes against 1276 for its neighbours. A
        // reader that took the first point's length for all of them would lose its place at the
        // third.
        if (i == 1)
            b.i32(0).list({40, 50});
        else
            b.i32(1).list({12, 34, 56});
    }
    b.i32(300);
    b.i32(0).i32(0).i32(8).i32(2).i32(2).i32(2);
    // With an empty spectral list and three colour values, a point shrinks to 60 bytes, so the
    // length found on the first sheet does not carry over either.
    for (int i = 0; i < 2; ++i)
        b.i32(0).i32(0).i32(0).i32(i).i32(1300 + i).i32(2350).list({}).i32(1).list({1, 2, 3});
    b.i32(300);
    if (density)
        b.str("P42").str("192.168.0.9");
    return b.data;
}

// A chart block without any tail, followed directly by a measurement block. The header's 1 is the
// measured count. Passing page 2 gives a measured sheet that refers to a page its one-sheet chart
// does not have.
QByteArray RecognitionBytes(int page = 1)
{
    Bytes b;
    b.i8(2).i8(0).str("Recog00001").str("2024/05/06 07:08:09").i32(1).i32(2);
    b.i32(1).i32(0);
    AppendSheetBytes(b, 1);
    AppendMeasureBlock(b, 1, page);
    return b.data;
}

// Runs both readers of a kind on a file and returns both results.
struct Results
{
    // The result of the whole-file reader, or -1 when that reader failed and still left sheets
    // behind.
    FuncRetCode full;
    // The result of the start-up scan, which fills an index record without building any sheets.
    FuncRetCode scan;
};

enum Kind { Chart, DensityChart, Meas, DensityMeas, Recog };

// Each reader gets fresh objects, so nothing from the first call can help the second. A refused
// file leaves no sheets, and the free functions are called all the same, so they have to accept an
// object without them.
Results ReadBoth(Kind kind, const QString& path)
{
    Results r {0, 0};
    switch (kind) {
    case Chart: {
        tChartDesigData record;
        tChartDefinitionDataSheets chart;
        r.full = CDocumentFile::ReadDesignationChart(record, chart, path);
        if (r.full != 0 && chart.Sheets)
            r.full = -1; // a rejected chart must be left without sheets
        FreeChart(chart);
        tChartDesigData scanned;
        // This scan reports the unit through a parameter of its own; the tests compare only its
        // return code.
        unsigned int unit = 0;
        r.scan = CDocumentFile::ScanDesignationChart(scanned, unit, path);
        break;
    }
    case DensityChart: {
        tDensityBalanceData record;
        tChartDefinitionDataSheets chart;
        r.full = CDocumentFile::ReadDensityChart(record, chart, path);
        if (r.full != 0 && chart.Sheets)
            r.full = -1;
        FreeChart(chart);
        tDensityBalanceData scanned;
        r.scan = CDocumentFile::ScanDensityChart(scanned, path);
        break;
    }
    case Meas:
    case DensityMeas: {
        tChartDesigMeasureData record;
        tMeasurementDataSheets measure;
        // Both measurement kinds share their record and sheet types, so one branch serves them and
        // just the functions called differ.
        r.full = kind == Meas ? CDocumentFile::ReadDesignationMeasure(record, measure, path)
                              : CDocumentFile::ReadDensityMeasure(record, measure, path);
        if (r.full != 0 && measure.Sheets)
            r.full = -1;
        FreeMeasure(measure);
        tChartDesigMeasureData scanned;
        r.scan = kind == Meas ? CDocumentFile::ScanDesignationMeasure(scanned, path)
                              : CDocumentFile::ScanDensityMeasure(scanned, path);
        break;
    }
    case Recog: {
        tChartRecogData record;
        tChartDefinitionDataSheets chart;
        tMeasurementDataSheets measure;
        r.full = CDocumentFile::ReadRecognitionMeasure(record, chart, measure, path);
        if (r.full != 0 && measure.Sheets)
            r.full = -1;
        FreeChart(chart);
        FreeMeasure(measure);
        tChartRecogData scanned;
        r.scan = CDocumentFile::ScanRecognitionMeasure(scanned, path);
        break;
    }
    }
    return r;
}

// The sound file of a kind in the version its writer produces, which is what the builders' default
// arguments give.
QByteArray GoldenBytes(Kind kind)
{
    switch (kind) {
    case Chart:
        return DesignationChartBytes();
    case DensityChart:
        return DensityChartBytes();
    case Meas:
        return DesignationMeasureBytes();
    case DensityMeas:
        return DensityMeasureBytes();
    case Recog:
        return RecognitionBytes();
    }
    return QByteArray();
}

// The bytes with the integer at offset, which must hold was, replaced by
// value; empty when the offset does not hold the expected integer.
QByteArray Patched(QByteArray bytes, int offset, qint64 was, qint64 value)
{
    // Both numbers go through Bytes::i32, so the old value is compared in its stored form. An
    // offset past the end gives fewer than four bytes from mid() and is refused in the same way.
    Bytes old;
    old.i32(was);
    if (bytes.mid(offset, 4) != old.data)
        return QByteArray();
    Bytes b;
    b.i32(value);
    // Four bytes replace four, so the file keeps its length and a refusal comes from the value,
    // not from a cut.
    bytes.replace(offset, 4, b.data);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row.
    void init();
    void designationChartGoldenBytes();
    void designationChartReadsGolden();
    void densityChartGoldenBytes();
    void designationMeasureGoldenBytes();
    void designationMeasureReadsGolden();
    void densityMeasureGoldenBytes();
    void recognitionGoldenBytes();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void olderVersions_data();
    void olderVersions();
    void truncatedFilesAreRejected_data();
    void truncatedFilesAreRejected();
    void damagedFiles_data();
    void damagedFiles();
    void trailingBytes_data();
    void trailingBytes();
    void substitutedAndAppendedSheets();
    void writerRefusesWhatNoReaderAccepts_data();
    void writerRefusesWhatNoReaderAccepts();
    void failedWriteKeepsPreviousFile();
    void floatsAndStringsRoundTrip();
    void scanSizeWithoutPixelsReadsBlank();

private:
    // Usable only after init() has created the folder.
    QString Path(const QString& name) const { return m_dir->filePath(name); }
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestDocumentFile::init()
{
    // Replacing the pointer deletes the previous QTemporaryDir and with it the files of the last
    // run, so fixed names such as "cut" or "old" cannot carry content over.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestDocumentFile::designationChartGoldenBytes()
{
    tChartDefinitionDataSheets chart = MakeChart(1);
    tChartDesigData record;
    record.Name = "Proof";
    record.Date = "2024/05/06 07:08:09";
    record.PatchCount = 3;
    record.MeasurementDiameter = 2;
    record.UUID = "{uuid}";
    // The null sheet and -1 mean that nothing is substituted or appended, so the chart is written
    // as it stands.
    QCOMPARE(CDocumentFile::WriteDesignationChart(Path("00001.mvchart"), record, chart, nullptr, -1), 0);
    // Comparing the whole file also catches a missing or extra byte at the end. The expected bytes
    // do not come from the writer, so an error made alike in writing and reading cannot cancel
    // out.
    QCOMPARE(ReadAll(Path("00001.mvchart")), DesignationChartBytes());
    FreeChart(chart);
}

void TestDocumentFile::designationChartReadsGolden()
{
    // The input is built by hand and not by the writer, so reader and writer are tested apart from
    // each other.
    WriteAll(Path("c.mvchart"), DesignationChartBytes());
    tChartDesigData record;
    tChartDefinitionDataSheets chart;
    QCOMPARE(CDocumentFile::ReadDesignationChart(record, chart, Path("c.mvchart")), 0);
    QCOMPARE(record.Name, QString("Proof"));
    // The name is stored once, in the header, and reaches both the record and the chart.
    QCOMPARE(chart.ChartName, QString("Proof"));
    QCOMPARE(record.SheetCount, 1);
    QCOMPARE(record.PatchCount, 3);
    QCOMPARE(chart.ChartPatchCount, 3u);
    QCOMPARE(record.Recog, 3);
    QCOMPARE(chart.Recog, 3);
    QCOMPARE(chart.Barcode, 1);
    QCOMPARE(record.UUID, QString("{uuid}"));
    QVERIFY(chart.Sheets);
    const tChartDefinitionData& sheet = chart.Sheets[0];
    // Scans and clip areas never come back from a chart file; the
    // resolution and the QR rectangle do.
    QCOMPARE(sheet.Clip, 0);
    QCOMPARE(sheet.ClipAreaCount, 0u);
    QVERIFY(!sheet.ImageData);
    QCOMPARE(sheet.ImageWidth, 0u);
    QCOMPARE(sheet.ImageDPI, 300u);
    QCOMPARE(sheet.BarcodeCoordinate.Width, 1000);
    // The last of the area's six coordinates, which shows that the whole group was read in order.
    QCOMPARE(sheet.AreaCoordinate[0].PatchHeightGap, 750);
    QCOMPARE(sheet.PatchColors[1].ColorValue[2], 0.5f);
    QCOMPARE(sheet.PatchColors[2].ColorValue[3], 100.0f);
    // The file holds four values for this patch; the places behind them read as 0.
    QCOMPARE(sheet.PatchColors[2].ColorValue[7], 0.0f);
    FreeChart(chart);
}

void TestDocumentFile::densityChartGoldenBytes()
{
    tChartDefinitionDataSheets chart = MakeChart(1);
    // MakeChart sets 3. A different value here shows that the mode in the file's tail is taken
    // from the chart.
    chart.Recog = 2;
    tDensityBalanceData record;
    record.TemplateNo = 7;
    record.InstrumentNo = 0;
    record.Name = "A4_1 copy";
    record.Date = "2018/01/02 03:04:05";
    record.PatchCount = 3;
    record.UUID = "{d}";
    QCOMPARE(CDocumentFile::WriteDensityChart(Path("d.mvchart"), record, chart, nullptr, -1), 0);
    QCOMPARE(ReadAll(Path("d.mvchart")), DensityChartBytes());
    FreeChart(chart);

    tDensityBalanceData read;
    // A marker set before the read, which must survive it.
    read.Recog = 9;
    tChartDefinitionDataSheets back;
    QCOMPARE(CDocumentFile::ReadDensityChart(read, back, Path("d.mvchart")), 0);
    // MakeChart gave the chart Kind 0, yet both objects come back with 1.
    QCOMPARE(read.Kind, 1);
    QCOMPARE(back.Kind, 1);
    QCOMPARE(read.TemplateNo, 7u);
    QCOMPARE(back.Recog, 2);
    QCOMPARE(read.Recog, 9); // the index record keeps its own value
    QCOMPARE(read.SheetCount, 1);
    FreeChart(back);
}

void TestDocumentFile::designationMeasureGoldenBytes()
{
    tMeasurementDataSheets measure = MakeMeasure(1);
    tChartDesigMeasureData record;
    record.Name = "Meas00001";
    record.Date = "2024/05/06 07:08:09";
    // The record counts points, two here, while the MeasuredCount inside measure is 1. The
    // expected header holds the record's value.
    record.MeasuredCount = 2;
    record.MeasurementDiameter = 2;
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(Path("m.mvmeas"), record, measure, nullptr, -1), 0);
    QCOMPARE(ReadAll(Path("m.mvmeas")), DesignationMeasureBytes());
    FreeMeasure(measure);
}

void TestDocumentFile::designationMeasureReadsGolden()
{
    WriteAll(Path("m.mvmeas"), DesignationMeasureBytes());
    tChartDesigMeasureData record;
    tMeasurementDataSheets measure;
    QCOMPARE(CDocumentFile::ReadDesignationMeasure(record, measure, Path("m.mvmeas")), 0);
    QCOMPARE(record.MeasuredCount, 2);
    // Comes from the header's count of points. The measurement built by MakeMeasure had 1 in this
    // field.
    QCOMPARE(measure.MeasuredCount, 2u);
    QCOMPARE(measure.MeasurementDiameter, 2);
    QCOMPARE(measure.SerialNumber, QString("VR8-1234")); // the first 8 characters
    QCOMPARE(measure.SheetCount, 1u);
    const tMeasurementData& sheet = measure.Sheets[0];
    QVERIFY(sheet.ImageData); // measurement scans are kept
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sheet.ImageData), 8), IMAGE_8);
    // The last of the 152 spectral values, 37.75. Checking the far end shows that the whole list
    // was read.
    QCOMPARE(sheet.MeasureData[0].PreRadFactor.Value[151], 0.25f * 151);
    QCOMPARE(sheet.MeasureData[1].PositionX, 1301);
    QCOMPARE(sheet.ImageDPI, 300);

    // The scan runs into a fresh record and must agree with the full read on the fields that an
    // index needs.
    tChartDesigMeasureData scanned;
    QCOMPARE(CDocumentFile::ScanDesignationMeasure(scanned, Path("m.mvmeas")), 0);
    QCOMPARE(scanned.Name, record.Name);
    QCOMPARE(scanned.MeasuredCount, 2);
    FreeMeasure(measure);
}

void TestDocumentFile::densityMeasureGoldenBytes()
{
    tMeasurementDataSheets measure = MakeMeasure(1);
    tChartDesigMeasureData record;
    record.Name = "DensityMeas00001";
    record.Date = "2024/05/06 07:08:09";
    record.MeasuredCount = 2;
    record.MeasurementDiameter = 2;
    QCOMPARE(CDocumentFile::WriteDensityMeasure(Path("dm.mvmeas"), record, measure, nullptr, -1), 0);
    QCOMPARE(ReadAll(Path("dm.mvmeas")), DensityMeasureBytes());
    FreeMeasure(measure);

    tChartDesigMeasureData read;
    tMeasurementDataSheets back;
    QCOMPARE(CDocumentFile::ReadDensityMeasure(read, back, Path("dm.mvmeas")), 0);
    // These two strings lie behind the last sheet, so reading them correctly also proves that the
    // sheet before them was consumed exactly.
    QCOMPARE(back.MeasureName, QString("P42"));
    QCOMPARE(back.MeasureDate, QString("192.168.0.9"));
    FreeMeasure(back);
}

void TestDocumentFile::recognitionGoldenBytes()
{
    tChartDefinitionDataSheets chart = MakeChart(1);
    tMeasurementDataSheets measure = MakeMeasure(1);
    tChartRecogData record;
    record.Name = "Recog00001";
    record.Date = "2024/05/06 07:08:09";
    // Set to 1 here, where the other measurement tests use the two points; the value goes to the
    // header as given.
    record.MeasuredCount = 1;
    record.MeasurementDiameter = 2;
    QCOMPARE(CDocumentFile::WriteRecognitionMeasure(Path("r.mvmeas"), record, chart, measure), 0);
    QCOMPARE(ReadAll(Path("r.mvmeas")), RecognitionBytes());
    FreeChart(chart);
    FreeMeasure(measure);

    tChartRecogData read;
    tChartDefinitionDataSheets backChart;
    tMeasurementDataSheets backMeasure;
    QCOMPARE(CDocumentFile::ReadRecognitionMeasure(read, backChart, backMeasure, Path("r.mvmeas")), 0);
    QCOMPARE(backChart.ChartName, QString("Recog00001"));
    // The header of this kind holds no patch total, so the 3 has to come from the chart's sheets.
    QCOMPARE(backChart.ChartPatchCount, 3u);
    // The one diameter in the header is handed to the chart as well as to the measurement.
    QCOMPARE(backChart.MeasurementDiameter, 2);
    QCOMPARE(backMeasure.MeasurementDiameter, 2);
    QCOMPARE(backMeasure.MeasuredCount, 1u);
    QCOMPARE(backMeasure.Sheets[0].Page, 1);
    FreeChart(backChart);
    FreeMeasure(backMeasure);
}

void TestDocumentFile::olderVersions_data()
{
    // Each row gives a file of some version and the values its reader must supply where the file
    // has none: resolution 0 and recognition mode 4 for charts, resolution 150 for measurements.
    // Columns that do not apply to a kind hold 0 and are not compared.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expectedDpi");
    QTest::addColumn<int>("expectedRecog");
    QTest::addColumn<int>("expectedQrWidth");

    QTest::newRow("chart 1: no QR, no resolution, mode 4") << DesignationChartBytes(1) << int(Chart) << 0 << 4 << 0;
    QTest::newRow("chart 3: QR only") << DesignationChartBytes(3) << int(Chart) << 0 << 4 << 1000;
    QTest::newRow("chart 4: QR and resolution") << DesignationChartBytes(4) << int(Chart) << 300 << 4 << 1000;
    QByteArray newest = DesignationChartBytes(5);
    // Byte 0 is the major version. The rest stays in the version 5 layout, so a newer number must
    // be read by the newest known layout.
    newest[0] = char(7);
    QTest::newRow("chart 7 reads as 5") << newest << int(Chart) << 300 << 3 << 1000;
    // As a signed char this byte is -1. The row makes sure that it counts as a high version and
    // not as one below 1.
    newest[0] = char(0xFF);
    QTest::newRow("chart 0xFF reads as 5") << newest << int(Chart) << 300 << 3 << 1000;
    QTest::newRow("density chart 1: mode 4") << DensityChartBytes(1) << int(DensityChart) << 0 << 4 << 0;
    QTest::newRow("measurement 1: resolution 150") << DesignationMeasureBytes(1) << int(Meas) << 150 << 0 << 0;
}

void TestDocumentFile::olderVersions()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, kind);
    QFETCH(int, expectedDpi);
    QFETCH(int, expectedRecog);
    QFETCH(int, expectedQrWidth);
    WriteAll(Path("old"), bytes);
    if (kind == Chart) {
        tChartDesigData record;
        tChartDefinitionDataSheets chart;
        QCOMPARE(CDocumentFile::ReadDesignationChart(record, chart, Path("old")), 0);
        QCOMPARE(int(chart.Sheets[0].ImageDPI), expectedDpi);
        QCOMPARE(chart.Recog, expectedRecog);
        QCOMPARE(record.Recog, expectedRecog);
        QCOMPARE(chart.Sheets[0].BarcodeCoordinate.Width, expectedQrWidth);
        FreeChart(chart);
    } else if (kind == DensityChart) {
        tDensityBalanceData record;
        tChartDefinitionDataSheets chart;
        QCOMPARE(CDocumentFile::ReadDensityChart(record, chart, Path("old")), 0);
        QCOMPARE(chart.Recog, expectedRecog);
        FreeChart(chart);
    } else {
        tChartDesigMeasureData record;
        tMeasurementDataSheets measure;
        QCOMPARE(CDocumentFile::ReadDesignationMeasure(record, measure, Path("old")), 0);
        QCOMPARE(measure.Sheets[0].ImageDPI, expectedDpi);
        FreeMeasure(measure);
    }
    // The scan must accept the same old files. ReadBoth repeats the full read, but its result was
    // already checked above.
    QCOMPARE(ReadBoth(Kind(kind), Path("old")).scan, 0);
}

void TestDocumentFile::truncatedFilesAreRejected_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("whole");
    QTest::newRow("designation chart") << int(Chart) << GoldenBytes(Chart);
    QTest::newRow("density chart") << int(DensityChart) << GoldenBytes(DensityChart);
    QTest::newRow("designation measurement") << int(Meas) << GoldenBytes(Meas);
    QTest::newRow("density measurement") << int(DensityMeas) << GoldenBytes(DensityMeas);
    // Its chart's patches differ in length.
    QTest::newRow("recognition measurement") << int(Recog) << GoldenBytes(Recog);
    QTest::newRow("designation measurement, points of different lengths")
        << int(Meas) << MixedPointsMeasureBytes(false);
    QTest::newRow("density measurement, points of different lengths")
        << int(DensityMeas) << MixedPointsMeasureBytes(true);
}

void TestDocumentFile::truncatedFilesAreRejected()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, whole);
    WriteAll(Path("whole"), whole);
    // Reading the complete file first shows that the bytes are sound; otherwise a refusal of the
    // cuts would prove nothing.
    const Results ok = ReadBoth(Kind(kind), Path("whole"));
    QCOMPARE(ok.full, 0);
    QCOMPARE(ok.scan, 0);
    // Every cut, even inside a value, is refused by the whole-file reader
    // and by the start-up scan.
    for (int length = 0; length < whole.size(); ++length) {
        WriteAll(Path("cut"), whole.left(length));
        const Results r = ReadBoth(Kind(kind), Path("cut"));
        QVERIFY2(r.full == CDocumentFile::ErrorContent, qPrintable(QString("length %1").arg(length)));
        QVERIFY2(r.scan == CDocumentFile::ErrorContent, qPrintable(QString("scan, length %1").arg(length)));
    }
    // A file that does not exist gives a different code from one that is damaged.
    QCOMPARE(ReadBoth(Kind(kind), Path("missing")).full, CDocumentFile::ErrorOpen);
}

void TestDocumentFile::damagedFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("scanSees"); // the damage lies in the index fields, a sheet's head or a length

    // Each row changes one integer of a sound file, so the refusal can be put down to that
    // integer. The offsets follow the builders' field order and build on one another.
    const QByteArray chart = DesignationChartBytes();
    // Header: 2 version bytes, "Proof" (4 + 10), date (4 + 38), total, diameter, uuid (4 + 12), barcode.
    const int barcode = 2 + 14 + 42 + 4 + 4 + 16;
    // The header ends at 82 with the QR flag, so the sheet count is at 86, the unit at 90 and the
    // first sheet at 94.
    const int sheets = barcode + 4;
    const int sheetStart = sheets + 8;
    QTest::newRow("QR flag 2") << int(Chart) << Patched(chart, barcode, 1, 2) << true;
    QTest::newRow("negative sheet count") << int(Chart) << Patched(chart, sheets, 1, -1) << true;
    QTest::newRow("huge sheet count") << int(Chart) << Patched(chart, sheets, 1, 0x7FFFFFFF) << true;
    QTest::newRow("unit 2") << int(Chart) << Patched(chart, sheets + 4, 0, 2) << true;
    QTest::newRow("huge patch count") << int(Chart) << Patched(chart, sheetStart + 8, 3, 0x7FFFFFFF) << true;
    QTest::newRow("51 areas") << int(Chart) << Patched(chart, sheetStart + 12, 1, 51) << true;
    // Skips the four leading integers, the 36 bytes of the single area and the clip flag: 94 + 16
    // + 36 + 4 = 150.
    const int clipCount = sheetStart + 16 + 36 + 4;
    QTest::newRow("51 clip areas") << int(Chart) << Patched(chart, clipCount, 1, 51) << true;
    const int imageWidth = clipCount + 4 + 32;
    // 0x40000000 x 2 pixels at one byte each is 2^31 bytes, one more than a signed 32-bit integer
    // can hold.
    QTest::newRow("image size overflows 32 bits") << int(Chart) << Patched(chart, imageWidth, 4, 0x40000000) << true;
    QTest::newRow("negative image width") << int(Chart) << Patched(chart, imageWidth, 4, -4) << true;
    QTest::newRow("image length differs from its size")
        << int(Chart) << Patched(chart, imageWidth + 12, 8, 7) << true;
    // Behind the four scan integers and 8 pixels, at 210. Within a patch the area is at +4, the
    // row at +8, the column at +12, the colour space at +16 and the number of values at +20.
    const int firstPatch = imageWidth + 16 + 8;
    // The sheet has one area, so 0 is the only valid index and 1 is the first one outside.
    QTest::newRow("patch area outside the sheet") << int(Chart) << Patched(chart, firstPatch + 4, 0, 1) << true;
    QTest::newRow("patch row equal to the row count") << int(Chart) << Patched(chart, firstPatch + 8, 0, 2) << true;
    QTest::newRow("negative patch column") << int(Chart) << Patched(chart, firstPatch + 12, 0, -1) << true;
    QTest::newRow("colour space 7") << int(Chart) << Patched(chart, firstPatch + 16, 0, 7) << true;
    QTest::newRow("nine colour values") << int(Chart) << Patched(chart, firstPatch + 20, 2, 9) << true;
    QTest::newRow("huge value list") << int(Chart) << Patched(chart, firstPatch + 20, 2, 0x7FFFFFFF) << true;

    const QByteArray meas = DesignationMeasureBytes();
    // Header: 2, name (4 + 18), date (4 + 38), count, diameter.
    const int block = 2 + 22 + 42 + 8;
    QTest::newRow("negative measurement sheets") << int(Meas) << Patched(meas, block, 1, -1) << true;
    QTest::newRow("huge measurement sheets") << int(Meas) << Patched(meas, block, 1, 0x7FFFFFFF) << true;
    QTest::newRow("instrument 4") << int(Meas) << Patched(meas, block + 4, 0, 4) << true;
    // The block starts at 74. Sheet count and instrument take 8 bytes and the 11-character serial
    // number 4 + 22, which puts the first sheet at 108.
    const int mSheet = block + 8 + 4 + 22;
    QTest::newRow("negative scan height") << int(Meas) << Patched(meas, mSheet + 4, 4, -2) << true;
    QTest::newRow("scan overflows 32 bits") << int(Meas) << Patched(meas, mSheet, 2, 0x7FFFFFFF) << true;
    QTest::newRow("scan length too short") << int(Meas) << Patched(meas, mSheet + 12, 8, 4) << true;
    // The scan is expected to accept this file: a page number does not change where the following
    // data lies.
    QTest::newRow("negative page") << int(Meas) << Patched(meas, mSheet + 24, 1, -1) << false;
    QTest::newRow("negative point count") << int(Meas) << Patched(meas, mSheet + 28, 2, -1) << true;
    QTest::newRow("huge point count") << int(Meas) << Patched(meas, mSheet + 28, 2, 0x7FFFFFFF) << true;
    // Past the scan header (16), the pixels (8) and the page and two counts (12), at 144.
    const int point = mSheet + 36;
    // One more value than the file holds moves all that follows by 8 bytes, so the scan notices it
    // as well.
    QTest::newRow("153 spectral values") << int(Meas) << Patched(meas, point + 24, 152, 153) << true;
    // The colour space lies behind 24 bytes of position fields, the 4-byte count and 152 doubles.
    // It changes no length, so the scan does not report it.
    QTest::newRow("point colour space 7") << int(Meas) << Patched(meas, point + 28 + 152 * 8, 1, 7) << false;

    // Files that are sound in form but would take far more memory than they
    // hold: empty sheets and empty points in their tens of thousands.
    QTest::newRow("5000 empty chart sheets") << int(Chart) << ManyEmptySheetsChart(5000) << true;
    // Unlike the empty chart sheets, these points pass the scan and are refused only when the file
    // is read whole.
    QTest::newRow("26000 empty measuring points") << int(Meas) << ManyEmptyPointsMeasure(26000) << false;

    // Its chart's patches differ in length, so the scan walks them all.
    QTest::newRow("recognition page beyond its chart") << int(Recog) << RecognitionBytes(2) << true;
}

void TestDocumentFile::damagedFiles()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, scanSees);
    // Patched returns nothing when an offset no longer fits the layout. An empty file would be
    // refused with the same error, and the row would pass without testing its damage.
    QVERIFY2(!bytes.isEmpty(), "the fixture does not hold the value to damage");
    WriteAll(Path("damaged"), bytes);
    const Results r = ReadBoth(Kind(kind), Path("damaged"));
    QCOMPARE(r.full, CDocumentFile::ErrorContent);
    // Damage to the values of a measurement's points is found when it is
    // read whole, not by the start-up scan.
    QCOMPARE(r.scan, scanSees ? FuncRetCode(CDocumentFile::ErrorContent) : 0);
}

void TestDocumentFile::trailingBytes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("scanExpected");
    // This kind alone must end exactly at its last sheet; the others tolerate what follows their
    // last field.
    QTest::newRow("designation measurement ends after its sheets")
        << int(Meas) << int(CDocumentFile::ErrorContent) << int(CDocumentFile::ErrorContent);
    QTest::newRow("density measurement") << int(DensityMeas) << 0 << 0;
    QTest::newRow("designation chart") << int(Chart) << 0 << 0;
    QTest::newRow("density chart") << int(DensityChart) << 0 << 0;
    QTest::newRow("recognition measurement") << int(Recog) << 0 << 0;
}

void TestDocumentFile::trailingBytes()
{
    QFETCH(int, kind);
    QFETCH(int, expected);
    QFETCH(int, scanExpected);
    // One zero byte behind an otherwise sound file is enough to tell the two behaviours apart.
    WriteAll(Path("extra"), GoldenBytes(Kind(kind)) + QByteArray(1, '\0'));
    const Results r = ReadBoth(Kind(kind), Path("extra"));
    QCOMPARE(r.full, expected);
    QCOMPARE(r.scan, scanExpected);
}

void TestDocumentFile::substitutedAndAppendedSheets()
{
    tChartDefinitionDataSheets chart = MakeChart(3);
    // Three different counts, 180 in all, so that the totals checked below show which sheet was
    // replaced.
    const unsigned counts[3] = {40, 60, 80};
    for (int i = 0; i < 3; ++i) {
        tChartDefinitionData& sheet = chart.Sheets[i];
        // FillSheet allocated three patches. The old array has to go before a larger one takes its
        // place, or it would leak.
        delete[] sheet.PatchColors;
        sheet.PatchCount = counts[i];
        sheet.AreaLayout[0] = {10, 10, int(counts[i])};
        sheet.PatchColors = new tChartDefinitionData::PatchColor[counts[i]]();
        for (unsigned p = 0; p < counts[i]; ++p) {
            // Ten patches to a row keeps them inside the 10 x 10 area: the last of 80, with p =
            // 79, sits at row 7, column 9.
            sheet.PatchColors[p].Row = int(p / 10);
            sheet.PatchColors[p].Column = int(p % 10);
        }
    }
    // Belongs to no chart, so its patches are deleted by hand at the end of the test. The unusual
    // width 12345 identifies the sheet when it is read back.
    tChartDefinitionData replacement;
    replacement.PatchCount = 50;
    replacement.AreaCount = 1;
    replacement.AreaLayout[0] = {5, 10, 50};
    replacement.Width = 12345;
    replacement.PatchColors = new tChartDefinitionData::PatchColor[50]();
    for (int p = 0; p < 50; ++p) {
        replacement.PatchColors[p].Row = p / 10;
        replacement.PatchColors[p].Column = p % 10;
    }

    tChartDesigData record;
    record.PatchCount = 180;
    // Index 1 puts the replacement in the place of the second sheet. The total becomes 180 - 60 +
    // 50 = 170, and the writer puts it into the caller's record as well as into the file.
    QCOMPARE(CDocumentFile::WriteDesignationChart(Path("s.mvchart"), record, chart, &replacement, 1), 0);
    QCOMPARE(record.PatchCount, 170);
    tChartDesigData read;
    tChartDefinitionDataSheets back;
    QCOMPARE(CDocumentFile::ReadDesignationChart(read, back, Path("s.mvchart")), 0);
    QCOMPARE(back.SheetCount, 3u);
    QCOMPARE(read.PatchCount, 170);
    QCOMPARE(back.Sheets[1].Width, 12345);
    QCOMPARE(back.Sheets[2].PatchCount, 80u);
    FreeChart(back);

    // The first write left 170 in the record, so the starting total must be set again.
    record.PatchCount = 180;
    // A sheet given together with -1 is appended: 180 + 50 = 230 patches on four sheets. The chart
    // in memory still has its own three, as the substitution took place in the file alone.
    QCOMPARE(CDocumentFile::WriteDesignationChart(Path("a.mvchart"), record, chart, &replacement, -1), 0);
    QCOMPARE(record.PatchCount, 230);
    tChartDesigData appended;
    QCOMPARE(CDocumentFile::ReadDesignationChart(appended, back, Path("a.mvchart")), 0);
    QCOMPARE(back.SheetCount, 4u);
    QCOMPARE(back.Sheets[3].Width, 12345);
    // The replacement never set a QR rectangle, and one of zeros is stored for it.
    QCOMPARE(back.Sheets[3].BarcodeCoordinate.Width, 0);
    FreeChart(back);

    // A page the chart does not have is refused and changes nothing.
    record.PatchCount = 180;
    // Pages count from 0, so 3 is the first one that a chart of three sheets lacks.
    QCOMPARE(CDocumentFile::WriteDesignationChart(Path("x.mvchart"), record, chart, &replacement, 3),
             CDocumentFile::ErrorContent);
    QCOMPARE(record.PatchCount, 180);
    QVERIFY(!QFile::exists(Path("x.mvchart")));

    // Measurements count the points of the sheets.
    tMeasurementDataSheets measure = MakeMeasure(2);
    // Stands outside measure, so FreeMeasure does not reach its two arrays and they are deleted
    // separately below.
    tMeasurementData extra;
    FillMeasureSheet(extra, 3);
    tChartDesigMeasureData mrecord;
    mrecord.MeasuredCount = 4;
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(Path("m.mvmeas"), mrecord, measure, &extra, -1), 0);
    // Two sheets of two points plus the two appended points. The sheets' own MeasuredCount of 1
    // would have given a different sum.
    QCOMPARE(mrecord.MeasuredCount, 6);
    tChartDesigMeasureData mread;
    tMeasurementDataSheets mback;
    QCOMPARE(CDocumentFile::ReadDesignationMeasure(mread, mback, Path("m.mvmeas")), 0);
    QCOMPARE(mback.SheetCount, 3u);
    QCOMPARE(mback.Sheets[2].Page, 3);
    FreeMeasure(mback);
    delete[] extra.ImageData;
    delete[] extra.MeasureData;
    FreeMeasure(measure);
    delete[] replacement.PatchColors;
    FreeChart(chart);
}

void TestDocumentFile::writerRefusesWhatNoReaderAccepts_data()
{
    // The number selects a case of the switch in the test function, so the rows and the cases must
    // be changed together.
    QTest::addColumn<int>("damage");
    QTest::newRow("patch row outside its area") << 0;
    QTest::newRow("colour space 7") << 1;
    QTest::newRow("51 areas") << 2;
    QTest::newRow("patches announced but missing") << 3;
    QTest::newRow("unit 2") << 4;
    QTest::newRow("QR flag 2") << 5;
}

void TestDocumentFile::writerRefusesWhatNoReaderAccepts()
{
    QFETCH(int, damage);
    // A sound file is already in place under the target name, so the test can see whether a
    // refused write touches it.
    WriteAll(Path("keep.mvchart"), DesignationChartBytes());
    tChartDefinitionDataSheets chart = MakeChart(1);
    tChartDefinitionData& sheet = chart.Sheets[0];
    switch (damage) {
    case 0:
        // The area has 2 rows, so 0 and 1 are valid and 2 is the first row outside.
        sheet.PatchColors[2].Row = 2;
        break;
    case 1:
        sheet.PatchColors[0].ColorSpace = 7;
        break;
    case 2:
        sheet.AreaCount = 51;
        break;
    case 3:
        delete[] sheet.PatchColors;
        // PatchCount stays at 3 with no array behind it. The null also keeps FreeChart from
        // deleting the old array a second time.
        sheet.PatchColors = nullptr;
        break;
    case 4:
        chart.UNIT = 2;
        break;
    case 5:
        chart.Barcode = 2;
        break;
    }
    tChartDesigData record;
    record.PatchCount = 3;
    QCOMPARE(CDocumentFile::WriteDesignationChart(Path("keep.mvchart"), record, chart, nullptr, -1),
             CDocumentFile::ErrorContent);
    // The refused chart must leave the earlier file as it was, byte for byte.
    QCOMPARE(ReadAll(Path("keep.mvchart")), DesignationChartBytes());
    // Puts the real number of areas back before the chart is released.
    if (damage == 2)
        sheet.AreaCount = 1;
    FreeChart(chart);
}

void TestDocumentFile::failedWriteKeepsPreviousFile()
{
    tMeasurementDataSheets measure = MakeMeasure(1);
    tChartDesigMeasureData record;
    record.MeasuredCount = 2;
    // A folder in the way: the file cannot be written at all.
    QVERIFY(QDir(m_dir->path()).mkdir("busy.mvmeas"));
    // A sheet is passed for appending because success would raise the count to 4. The 2 checked
    // next therefore shows that a failed write leaves the record alone.
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(Path("busy.mvmeas"), record, measure, &measure.Sheets[0], -1),
             CDocumentFile::ErrorOpen);
    QCOMPARE(record.MeasuredCount, 2);
    // A missing folder.
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(Path("no/such/folder.mvmeas"), record, measure, nullptr, -1),
             CDocumentFile::ErrorOpen);
    FreeMeasure(measure);
}

void TestDocumentFile::floatsAndStringsRoundTrip()
{
    tChartDefinitionDataSheets chart = MakeChart(1);
    // Neither 0.1 nor one third has an exact binary form. Each float still survives being stored
    // as a double, since widening loses nothing and narrowing gives the same float back.
    chart.Sheets[0].PatchColors[0].ColorValue[0] = 0.1f;
    chart.Sheets[0].PatchColors[0].ColorValue[1] = 1.0f / 3.0f;
    tChartDesigData record;
    record.Name = QString(); // null on disk, read back empty
    record.Date = QString("");
    QCOMPARE(CDocumentFile::WriteDesignationChart(Path("f.mvchart"), record, chart, nullptr, -1), 0);
    const QByteArray bytes = ReadAll(Path("f.mvchart"));
    // Skips the two version bytes. The null name is the marker FF FF FF FF, and the empty date is
    // a length of 0.
    QCOMPARE(bytes.mid(2, 8), QByteArray("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8));
    tChartDesigData read;
    tChartDefinitionDataSheets back;
    QCOMPARE(CDocumentFile::ReadDesignationChart(read, back, Path("f.mvchart")), 0);
    // isEmpty() is true for null strings too, so the test does not ask for the difference to
    // survive reading.
    QVERIFY(read.Name.isEmpty());
    QVERIFY(read.Date.isEmpty());
    QCOMPARE(back.Sheets[0].PatchColors[0].ColorValue[0], 0.1f);
    QCOMPARE(back.Sheets[0].PatchColors[0].ColorValue[1], 1.0f / 3.0f);
    FreeChart(back);
    FreeChart(chart);
}

void TestDocumentFile::scanSizeWithoutPixelsReadsBlank()
{
    tMeasurementDataSheets measure = MakeMeasure(1);
    // The sheet now announces 100 x 50 pixels at 8 bits, which is 5000 bytes, but has none in
    // memory. The pointer is set to null so that FreeMeasure does not release the old array again.
    delete[] measure.Sheets[0].ImageData;
    measure.Sheets[0].ImageData = nullptr;
    measure.Sheets[0].ImageWidth = 100;
    measure.Sheets[0].ImageHeight = 50;
    tChartDesigMeasureData record;
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(Path("blank.mvmeas"), record, measure, nullptr, -1), 0);
    tChartDesigMeasureData read;
    tMeasurementDataSheets back;
    QCOMPARE(CDocumentFile::ReadDesignationMeasure(read, back, Path("blank.mvmeas")), 0);
    QVERIFY(back.Sheets[0].ImageData);
    // The missing pixels come back as zeros in the full announced size.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(back.Sheets[0].ImageData), 5000), QByteArray(5000, '\0'));
    // The points lie behind the scan in the file, so a correct position shows that the blank area
    // has the length its header states.
    QCOMPARE(back.Sheets[0].MeasureData[1].PositionX, 1301);
    FreeMeasure(back);
    FreeMeasure(measure);
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDocumentFile)
#include "tst_documentfile.moc"
