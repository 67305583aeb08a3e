// Appending a sheet to a stored designation or density measurement without
// reading the stored scans: the file must come out byte for byte as the
// whole-file writer would write it (a density file's print ID and address
// included), a file of an older layout is rewritten in the current one, and a
// damaged file must be refused and left alone.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <cstring>

#include "CDocumentFile.h"
#include "StoreFile.h"

namespace {

// Allocates the scan and the point array with new[]; they stay with the sheet until the test
// passes the whole measurement to FreeMeasure. Only the first `measured` points get factors, so a
// sheet may hold more points than measured ones.
void FillSheet(tMeasurementData& sheet, int page, int points, int measured)
{
    sheet.Page = page;
    sheet.PatchCount = points;
    sheet.MeasuredCount = measured;
    sheet.ImageWidth = 40;
    sheet.ImageHeight = 30;
    sheet.BitPerPixel = 8;
    sheet.ImageDPI = 300;
    sheet.ImageData = new unsigned char[40 * 30];
    for (int i = 0; i < 40 * 30; ++i) {
        // The factor depends on the page (4 for page 1, 5 for page 2), so a scan stored under the
        // wrong sheet changes the bytes. The cast keeps the low eight bits: on page 1, i = 64
        // gives 256, stored as 0.
        sheet.ImageData[i] = static_cast<unsigned char>(i * (page + 3));
    }
    // The parentheses value-initialise the points. The loop leaves the factors of unmeasured
    // points alone, and the tests compare files byte for byte, so those must not hold leftover
    // memory.
    sheet.MeasureData = new tMeasurementData::tMeasureData[points]();
    for (int p = 0; p < points; ++p) {
        auto& point = sheet.MeasureData[p];
        point.ID = p + 1;
        // Three points to a row, counted from 0, while ID counts from 1: p = 4 becomes ID 5 at row
        // 1, column 1.
        point.Row = p / 3;
        point.Column = p % 3;
        point.ColorSpace = 1;
        point.ColorValue[0] = float(page);
        if (p < measured) {
            for (int v = 0; v < PRE_RAD_FACTOR_COUNT; ++v) {
                // Page, point and factor index all enter the value, so a mix-up of any of them
                // shows: page 2, p = 3, v = 5 gives 0.08 + 2 = 2.08.
                point.PreRadFactor.Value[v] = 0.01f * float(v + p) + float(page);
            }
        }
    }
}

// Pages count from 1, and each sheet has 6 points. The caller releases the result with
// FreeMeasure.
tMeasurementDataSheets MakeMeasure(int sheets)
{
    tMeasurementDataSheets measure;
    measure.SheetCount = unsigned(sheets);
    measure.MeasurementDiameter = 2;
    measure.SerialNumber = QStringLiteral("V8000001");
    measure.Sheets = new tMeasurementData[sheets]();
    for (int s = 0; s < sheets; ++s) {
        // The last sheet is left partly measured, 4 of 6, so that a count of points and a count of
        // measured points come out different.
        FillSheet(measure.Sheets[s], s + 1, 6, s == sheets - 1 ? 4 : 6);
    }
    return measure;
}

// MeasuredCount is not set here; tests that depend on the total set it themselves before or after
// the first write.
tChartDesigMeasureData Record()
{
    tChartDesigMeasureData record;
    record.FileID = 7;
    record.ChartFileID = 3;
    record.Name = QStringLiteral("Meas00007");
    record.Date = QStringLiteral("2026/12/17 04:00:00");
    record.MeasurementDiameter = 2;
    return record;
}

// The writers, readers and appenders of the two measurement kinds.
FuncRetCode WriteWhole(bool density, const QString& path, tChartDesigMeasureData& record,
                       const tMeasurementDataSheets& measure)
{
    // The fourth argument can carry one extra sheet to be written after those in measure. With
    // nullptr the file gets the sheets of measure alone.
    return density ? CDocumentFile::WriteDensityMeasure(path, record, measure, nullptr, -1)
                   : CDocumentFile::WriteDesignationMeasure(path, record, measure, nullptr, -1);
}

// A successful append returns 0 and raises record.MeasuredCount in place, so one record can be
// passed through a series of appends.
FuncRetCode Append(bool density, const QString& path, tChartDesigMeasureData& record, const tMeasurementData& sheet)
{
    return density ? CDocumentFile::AppendDensityMeasure(path, record, sheet)
                   : CDocumentFile::AppendDesignationMeasure(path, record, sheet);
}

// The readers take the path last and fill record and measure, the reverse of the writers' order.
FuncRetCode ReadWhole(bool density, const QString& path, tChartDesigMeasureData& record,
                      tMeasurementDataSheets& measure)
{
    return density ? CDocumentFile::ReadDensityMeasure(record, measure, path)
                   : CDocumentFile::ReadDesignationMeasure(record, measure, path);
}

// A file that cannot be opened gives an empty array, just like an empty file. Two failed reads
// would therefore compare equal, which is why the tests check the return code of a write before
// they compare bytes.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestMeasureAppend : public QObject
{
    Q_OBJECT

private slots:
    void appendMatchesWholeFileWriter_data();
    void appendMatchesWholeFileWriter();
    void olderDensityLayoutIsRewritten();
    void damagedFileIsRefused_data();
    void damagedFileIsRefused();
    void totalBeyondRangeIsRefused_data();
    void totalBeyondRangeIsRefused();

private:
    // Shared by all data rows, which reuse the same file names. Each row therefore starts with a
    // whole-file write that replaces what the row before left behind.
    QTemporaryDir m_dir;
};

void TestMeasureAppend::appendMatchesWholeFileWriter_data()
{
    QTest::addColumn<bool>("density");
    QTest::addColumn<int>("sheets"); // sheets in the measurement after the last append
    QTest::addColumn<QString>("printID");
    QTest::addColumn<QString>("address");
    QTest::newRow("designation, second sheet") << false << 2 << QString() << QString();
    QTest::newRow("designation, fifth sheet") << false << 5 << QString() << QString();
    QTest::newRow("density, second sheet") << true << 2 << QStringLiteral("T00000000A")
                                           << QStringLiteral("127.0.0.1");
    QTest::newRow("density, fifth sheet") << true << 5 << QStringLiteral("PID01") << QStringLiteral("10.1.2.3");
    // An empty address must still be stored and read back as empty, with the print ID beside it
    // intact.
    QTest::newRow("density without address") << true << 3 << QStringLiteral("PID01") << QString();
}

void TestMeasureAppend::appendMatchesWholeFileWriter()
{
    QFETCH(bool, density);
    QFETCH(int, sheets);
    QFETCH(QString, printID);
    QFETCH(QString, address);
    tMeasurementDataSheets measure = MakeMeasure(sheets);
    // A density file keeps its print ID in MeasureName and the address in MeasureDate; the
    // read-back below checks them under these names.
    measure.MeasureName = printID;
    measure.MeasureDate = address;
    const QString appended = m_dir.filePath(QStringLiteral("appended.mvmeas"));
    const QString whole = m_dir.filePath(QStringLiteral("whole.mvmeas"));

    // Page by page, as a run saves them.
    tChartDesigMeasureData record = Record();
    record.MeasuredCount = measure.Sheets[0].MeasuredCount; // as a new measurement starts
    // Lowering SheetCount limits the write to the first sheet. FreeMeasure is called on measure
    // alone, not on this reduced value.
    tMeasurementDataSheets first = measure;
    first.SheetCount = 1;
    QCOMPARE(WriteWhole(density, appended, record, first), 0);
    for (int s = 1; s < sheets; ++s) {
        QCOMPARE(Append(density, appended, record, measure.Sheets[s]), 0);
    }

    // Every appended sheet adds its points to the listed count.
    QCOMPARE(record.MeasuredCount, 6 * sheets);
    // The whole-file call gets no extra sheet, so the final total is set beforehand. Both files
    // then come from equal records.
    tChartDesigMeasureData wholeRecord = Record();
    wholeRecord.MeasuredCount = record.MeasuredCount;
    QCOMPARE(WriteWhole(density, whole, wholeRecord, measure), 0);
    QCOMPARE(Bytes(appended), Bytes(whole));

    tChartDesigMeasureData readRecord;
    tMeasurementDataSheets back;
    QCOMPARE(ReadWhole(density, appended, readRecord, back), 0);
    QCOMPARE(back.SheetCount, unsigned(sheets));
    QCOMPARE(back.Sheets[sheets - 1].MeasuredCount, 4);
    // Index 3 is the last measured point of the partly measured sheet, so this reads the far end
    // of the appended data.
    QCOMPARE(back.Sheets[sheets - 1].MeasureData[3].PreRadFactor.Value[5],
             measure.Sheets[sheets - 1].MeasureData[3].PreRadFactor.Value[5]);
    // The first sheet was written before any append, so its scan shows that later appends left
    // earlier data in place.
    QCOMPARE(std::memcmp(back.Sheets[0].ImageData, measure.Sheets[0].ImageData, 40 * 30), 0);
    if (density) {
        QCOMPARE(back.MeasureName, printID);
        QCOMPARE(back.MeasureDate, address);
    }
    FreeMeasure(back);
    FreeMeasure(measure);
}

// A density file of the layout before the print ID and address were kept is
// taken whole once and written in the current layout with the new sheet.
void TestMeasureAppend::olderDensityLayoutIsRewritten()
{
    tMeasurementDataSheets measure = MakeMeasure(2);
    const QString path = m_dir.filePath(QStringLiteral("older.mvmeas"));
    tChartDesigMeasureData record = Record();
    record.MeasuredCount = 6;
    tMeasurementDataSheets first = measure;
    first.SheetCount = 1;
    // The older density layout is the designation layout under version 2.0.
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(path, record, first, nullptr, -1), 0);
    QByteArray older = Bytes(path);
    // The first byte is the major version. Checking it here makes sure that the append below
    // really meets the older layout.
    QCOMPARE(older.at(0), char(2));
    QCOMPARE(CDocumentFile::AppendDensityMeasure(path, record, measure.Sheets[1]), 0);
    // The rewrite counts like a plain append: 6 points listed before plus the 6 of the new sheet.
    QCOMPARE(record.MeasuredCount, 12);

    const QString whole = m_dir.filePath(QStringLiteral("older-whole.mvmeas"));
    tChartDesigMeasureData wholeRecord = Record();
    wholeRecord.MeasuredCount = 12;
    QCOMPARE(CDocumentFile::WriteDensityMeasure(whole, wholeRecord, measure, nullptr, -1), 0);
    QCOMPARE(Bytes(path), Bytes(whole));
    QCOMPARE(Bytes(path).at(0), char(CDocumentFile::GetMajorVersion(CDocumentFile::KindDensityMeas)));
    FreeMeasure(measure);
}

void TestMeasureAppend::damagedFileIsRefused_data()
{
    QTest::addColumn<bool>("density");
    QTest::addColumn<int>("cut"); // bytes cut from the end of a two-sheet file
    QTest::newRow("designation, last byte") << false << 1;
    QTest::newRow("designation, inside the second scan") << false << 2000;
    QTest::newRow("density, inside the trailer") << true << 3;
    QTest::newRow("density, inside the second scan") << true << 2000;
}

void TestMeasureAppend::damagedFileIsRefused()
{
    QFETCH(bool, density);
    QFETCH(int, cut);
    // Three sheets are made so that two can go into the file and the third is left to append.
    tMeasurementDataSheets measure = MakeMeasure(3);
    measure.MeasureName = QStringLiteral("PID01");
    measure.MeasureDate = QStringLiteral("127.0.0.1");
    const QString path = m_dir.filePath(QStringLiteral("damaged.mvmeas"));
    tChartDesigMeasureData record = Record();
    tMeasurementDataSheets two = measure;
    two.SheetCount = 2;
    QCOMPARE(WriteWhole(density, path, record, two), 0);
    QByteArray bytes = Bytes(path);
    bytes.chop(cut);
    {
        // The inner block destroys the QFile, which flushes and closes it, before the append opens
        // the same path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    const int before = record.MeasuredCount;
    QVERIFY(Append(density, path, record, measure.Sheets[2]) != 0);
    QCOMPARE(Bytes(path), bytes);
    QCOMPARE(record.MeasuredCount, before);
    // An append needs an existing file; it does not start a new one in place of a missing file.
    QVERIFY(Append(density, m_dir.filePath(QStringLiteral("missing.mvmeas")), record, measure.Sheets[2]) != 0);
    FreeMeasure(measure);
}

void TestMeasureAppend::totalBeyondRangeIsRefused_data()
{
    // The listed total comes from the file, which may be damaged: adding a
    // sheet's points to it must not wrap around.
    QTest::addColumn<int>("stored");   // the index record's total
    QTest::addColumn<int>("writer");   // 0 append, 1 whole designation file, 2 density file, 3 chart
    QTest::newRow("append to INT_MAX - 2") << (INT_MAX - 2) << 0;
    QTest::newRow("whole file at INT_MAX") << INT_MAX << 1;
    // The tightest case: the added sheet has 6 points, so the sum is one above INT_MAX. Its 4
    // measured points would still fit, so the row also shows that all points are counted.
    QTest::newRow("density file at INT_MAX - 5") << (INT_MAX - 5) << 2;
    QTest::newRow("chart at INT_MAX - 1") << (INT_MAX - 1) << 3;
}

void TestMeasureAppend::totalBeyondRangeIsRefused()
{
    QFETCH(int, stored);
    QFETCH(int, writer);
    tMeasurementDataSheets measure = MakeMeasure(2);
    const QString path = m_dir.filePath(QStringLiteral("total.mvmeas"));
    tChartDesigMeasureData record = Record();
    tMeasurementDataSheets one = measure;
    one.SheetCount = 1;
    QCOMPARE(CDocumentFile::WriteDesignationMeasure(path, record, one, nullptr, -1), 0);
    const QByteArray before = Bytes(path);

    // Set after the file was written, so the file itself is good and the record's total is the one
    // reason for refusal.
    record.MeasuredCount = stored;
    FuncRetCode result = 0;
    if (writer == 0) {
        result = CDocumentFile::AppendDesignationMeasure(path, record, measure.Sheets[1]);
    } else if (writer == 1) {
        result = CDocumentFile::WriteDesignationMeasure(path, record, one, &measure.Sheets[1], -1);
    } else if (writer == 2) {
        result = CDocumentFile::WriteDensityMeasure(path, record, one, &measure.Sheets[1], -1);
    } else {
        tChartDesigData chartRecord;
        chartRecord.PatchCount = stored;
        tChartDefinitionDataSheets chart;
        // The chart itself is empty and the extra sheet would be its first, so the overflow comes
        // from 3 patches added to the stored total.
        chart.SheetCount = 0;
        tChartDefinitionData sheet;
        sheet.AreaCount = 1;
        sheet.AreaLayout[0] = {1, 3, 3};
        sheet.PatchCount = 3;
        sheet.PatchColors = new tChartDefinitionData::PatchColor[3]();
        for (int p = 0; p < 3; ++p)
            sheet.PatchColors[p].Column = p;
        result = CDocumentFile::WriteDesignationChart(path, chartRecord, chart, &sheet, -1);
        // A chart keeps its total in its own record, so it is checked here; the check of record
        // after the branches does not cover this case.
        QCOMPARE(chartRecord.PatchCount, stored);
        delete[] sheet.PatchColors;
    }
    QCOMPARE(result, FuncRetCode(CDocumentFile::ErrorContent));
    QCOMPARE(record.MeasuredCount, stored);
    // The refusal has to come before the path is opened for writing, since truncating it would
    // already lose the earlier measurement.
    QCOMPARE(Bytes(path), before);
    FreeMeasure(measure);
}

QTEST_MAIN(TestMeasureAppend)
#include "tst_measureappend.moc"
